// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "analysis.h"
#include "harmonics.h"
#include "pointcsv.h"
#include "waveform.h"

class QIODevice;

namespace output {

// Told how many rows are written so far, after each.
using RowsWritten = std::function<void(std::size_t rows)>;

// The thyristor's quantities as CSV, one line per analysis: the firing angle as
// given, the other angles in degrees over the period that starts at the
// firing, the currents, voltages and powers, and the conduction's name; then
// the circuit's name and E, the power into E, the source's current and its
// factors, T1's ratings, one diode's current, the load voltage's form and
// ripple factors and the circuit's values as read. A value the circuit does
// not define is an empty field. The numbers as in the points' CSV: the
// shortest text that reads back as the same double, with the format's
// separator and decimal point. False when the device refused a write. A
// value that is not finite throws NonFiniteValue before anything is written.
bool WriteAnalysisCsv(const std::vector<thyristor::Quantities>& rows, QIODevice& device,
                      CsvFormat format = CsvFormat::Plain, const RowsWritten& written = {});

// Samples of the waveform, one line each: ωt in degrees, t, vs, vo, vt, i, is,
// id and the two gate signals.
bool WriteWaveformCsv(const std::vector<thyristor::Sample>& samples, QIODevice& device,
                      CsvFormat format = CsvFormat::Plain);

// One line per harmonic n = 0 ... N: n, its frequency, the source current's
// and the load voltage's RMS value and phase; the means for n = 0.
bool WriteHarmonicsCsv(const std::vector<thyristor::Harmonic>& rows, QIODevice& device,
                       CsvFormat format = CsvFormat::Plain);

// The refusal of the writers alone: NonFiniteValue for the first value that
// is not finite, so that nothing of several outputs need be written.
void CheckAnalysisCsv(const std::vector<thyristor::Quantities>& rows);
void CheckWaveformCsv(const std::vector<thyristor::Sample>& samples);
void CheckHarmonicsCsv(const std::vector<thyristor::Harmonic>& rows);

} // namespace output
