// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

#include <QString>

#include "output/plotrecord.h"
#include "simulation/circuitrun.h"

class QImage;

namespace command {
struct FieldTexts;
}

namespace ui {

class Form1;

// The plot command in a window made only for its image (Form1::Use::Batch):
// the texts typed into its fields and "Graficar" pressed, what its message
// boxes would say given to `showMessage` instead, and the points it draws to
// `points` as well, when given. Returns the command's record; `image` gets
// the whole window as it was drawn.
output::PlotRecord PlotInWindow(const command::FieldTexts& texts, simulation::PointSink* points,
                                const std::function<void(const QString&)>& showMessage, QImage& image);

// The window as the user gets it, with the texts in its fields; with `plot`,
// "Graficar" is pressed once the event loop runs.
void StartWindow(Form1& window, const command::FieldTexts& texts, bool plot);

} // namespace ui
