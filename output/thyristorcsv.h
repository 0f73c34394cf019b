// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "output/pointcsv.h"
#include "thyristor/analysis.h"
#include "thyristor/harmonics.h"
#include "thyristor/waveform.h"

class QIODevice;

namespace output {

// Told how many rows are written so far, after each.
using RowsWritten = std::function<void(std::size_t rows)>;

// The conduction's token in the analysis CSV: "nula", "discontinua", "continua".
std::string_view ConductionToken(thyristor::Conduction conduction);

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
// id and the two gate signals. Given a circuit, each line ends with its
// values, so that a file says what it is of: its name, α, E, Vm, f, R, L
// and the diode (kCircuitColumns); they are an analysed circuit's, finite.
bool WriteWaveformCsv(const std::vector<thyristor::Sample>& samples, QIODevice& device,
                      CsvFormat format = CsvFormat::Plain, const std::optional<thyristor::Circuit>& circuit = {});

// One line per harmonic n = 0 ... N: n, its frequency, the source current's
// and the load voltage's RMS value and phase; the means for n = 0; the
// circuit's values likewise.
bool WriteHarmonicsCsv(const std::vector<thyristor::Harmonic>& rows, QIODevice& device,
                       CsvFormat format = CsvFormat::Plain, const std::optional<thyristor::Circuit>& circuit = {});

// The names of a circuit's columns, after the waveform's or the harmonics'.
inline constexpr std::string_view kCircuitColumns = "circuito,alfa_grados,fem_V,vm_V,f_Hz,r_ohm,l_H,diodo_libre";

// The refusal of the writers alone: NonFiniteValue for the first value that
// is not finite, so that nothing of several outputs need be written.
void CheckAnalysisCsv(const std::vector<thyristor::Quantities>& rows);
void CheckWaveformCsv(const std::vector<thyristor::Sample>& samples);
void CheckHarmonicsCsv(const std::vector<thyristor::Harmonic>& rows);

} // namespace output
