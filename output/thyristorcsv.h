// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "analysis.h"
#include "waveform.h"

class QIODevice;

namespace output {

// Told how many rows are written so far, after each.
using RowsWritten = std::function<void(std::size_t rows)>;

// The thyristor's quantities as CSV, one line per analysis: the firing angle as
// given, the other angles in degrees over the period that starts at the
// firing, the currents, voltages and powers, and the conduction's name. The
// numbers as in the points' CSV: the shortest text that reads back as the same
// double, with ".". False when the device refused a write. A value that is
// not finite throws NonFiniteValue before anything is written.
bool WriteAnalysisCsv(const std::vector<thyristor::Quantities>& rows, QIODevice& device,
                      const RowsWritten& written = {});

// Samples of the waveform, one line each: ωt in degrees, t, vs, vo, vt, i.
bool WriteWaveformCsv(const std::vector<thyristor::Sample>& samples, QIODevice& device);

// The refusal of the writers alone: NonFiniteValue for the first value that
// is not finite, so that nothing of several outputs need be written.
void CheckAnalysisCsv(const std::vector<thyristor::Quantities>& rows);
void CheckWaveformCsv(const std::vector<thyristor::Sample>& samples);

} // namespace output
