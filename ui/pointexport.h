// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

#include <QList>
#include <QString>

#include "circuitrun.h"
#include "plotrecord.h"

class QIODevice;
class QObject;
class QWidget;

namespace ui {

enum class PointsWritten { All,
                           Cancelled,
                           DeviceFailed };

// The CSV of a recorded plot command: its run made again from the recorded
// parameters into surfaces that draw nothing, stopped where the command
// stopped (the same fault, or the count of a cancel), and streamed to the
// device as it is computed.
PointsWritten WritePoints(const PlotRecord& record, QIODevice& device,
                          const simulation::ProgressObserver& progress = {});

// The same into a file, atomically. Throws SaveError naming the file and the
// reason; false when cancelled, which leaves any old file as it was.
bool ExportPoints(const PlotRecord& record, const QString& path,
                  const simulation::ProgressObserver& progress = {});

// "Exportar puntos…" of the window: asks for the file, writes it with a
// progress dialog that can cancel, and hands any failure to `report`.
void AskAndExportPoints(QWidget* parent, const PlotRecord& record,
                        const std::function<void(const QString&)>& report, const QList<QObject*>& stillLive);

} // namespace ui
