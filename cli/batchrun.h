// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

#include <QList>
#include <QPair>
#include <QString>

#include "cli/analysisbatch.h"
#include "cli/commandline.h"
#include "command/fieldtexts.h"
#include "output/plotrecord.h"
#include "simulation/circuitrun.h"

class QIODevice;
class QImage;

namespace cli {

// The plot command run in the program's window, for its image: the run's
// record from the fields' texts, its points to the sink when given, what the
// window would show in message boxes to the function, and the image of the
// whole window. The program gives it; the command line has no window.
using WindowPlot = std::function<output::PlotRecord(const command::FieldTexts& texts, simulation::PointSink* points,
                                                    const std::function<void(const QString&)>& showMessage, QImage& image)>;

// The texts the fields would hold once `typed` (a field's name, "T2" ... "T8",
// and its text) was typed into the window as it opens.
command::FieldTexts TypedFieldTexts(const QList<QPair<QString, QString>>& typed);

// The plot command as "Graficar" gives it, without a window: on the texts the
// fields would hold once `typed` (a field's name, "T2" ... "T8", and a text no
// longer than a field holds) was typed into them, with nothing drawn. The
// points the plots would get go to `points`, when given, and what the message
// boxes would say to `showMessage`.
output::PlotRecord PlotWithoutWindow(const QList<QPair<QString, QString>>& typed, simulation::PointSink* points,
                                     const std::function<void(const QString&)>& showMessage);

// The plot command and its outputs, in one run: `inWindow` runs it when the
// window's image is asked for, and `makeReport` makes the analysis window's
// report when that is; each must be given then. The points are written
// as they are computed. The messages the window would show go to `err`. Needs
// an application object. Returns the exit status.
int RunBatch(const CommandLine& line, const WindowPlot& inWindow, const ReportMaker& makeReport, QIODevice& out, QIODevice& err);
int RunBatch(const CommandLine& line, const WindowPlot& inWindow, const ReportMaker& makeReport);

} // namespace cli
