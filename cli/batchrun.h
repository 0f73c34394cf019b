// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

#include <QList>
#include <QPair>
#include <QString>

#include "circuitrun.h"
#include "command/fieldtexts.h"
#include "commandline.h"
#include "plotrecord.h"

class QIODevice;

namespace ui {
class Form1;
}

namespace cli {

// The texts the fields would hold once `typed` (a field's name, "T2" ... "T8",
// and its text) was typed into the window as it opens.
ui::FieldTexts TypedFieldTexts(const QList<QPair<QString, QString>>& typed);

// The plot command as "Graficar" gives it, without a window: on the texts the
// fields would hold once `typed` (a field's name, "T2" ... "T8", and a text no
// longer than a field holds) was typed into them, with nothing drawn. The
// points the plots would get go to `points`, when given, and what the message
// boxes would say to `showMessage`.
output::PlotRecord PlotWithoutWindow(const QList<QPair<QString, QString>>& typed, simulation::PointSink* points,
                                     const std::function<void(const QString&)>& showMessage);

// The window driven as the command line asks: the given texts typed into
// its fields, and "Graficar" pressed.
void TypeFields(ui::Form1& window, const CommandLine& command);
void PressGraficar(ui::Form1& window);

// The plot command and its outputs, in one run: the window is made, offscreen,
// only for its image; the points are written as they are computed. The
// messages the window would show go to `err`. Needs an application object.
// Returns the exit status.
int RunBatch(const CommandLine& command, QIODevice& out, QIODevice& err);
int RunBatch(const CommandLine& command);

} // namespace cli
