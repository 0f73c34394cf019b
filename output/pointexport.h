// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

#include <QString>

#include "output/plotrecord.h"
#include "output/pointcsv.h"
#include "output/savefile.h"
#include "simulation/circuitrun.h"

class QIODevice;

namespace output {

// The CSV of one run, streamed to the device as the run computes it: `run`
// makes the run, handing its points to the sink it is given. A failed write
// stops the run at once: nothing it computed after could be written.
// False when a write failed.
bool StreamPoints(QIODevice& device, CsvFormat format,
                  const std::function<void(simulation::PointSink& points)>& run);

enum class PointsWritten { All,
                           Cancelled,
                           DeviceFailed };

// The CSV of a recorded plot command: its run made again from the recorded
// parameters into surfaces that draw nothing, stopped where the command
// stopped (the same fault, or the count of a cancel), and streamed to the
// device as it is computed.
PointsWritten WritePoints(const PlotRecord& record, QIODevice& device, CsvFormat format,
                          const simulation::ProgressObserver& progress = {});

// The same into a file, atomically (see SaveAtomically). Throws SaveError
// naming the file and the reason; not written when cancelled, which leaves any
// old file as it was.
Saved ExportPoints(const PlotRecord& record, const QString& path, CsvFormat format,
                   const simulation::ProgressObserver& progress = {});

} // namespace output
