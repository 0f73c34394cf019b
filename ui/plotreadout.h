// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <optional>

#include <QPointF>
#include <QString>

#include "plotting/pointrecord.h"
#include "plotting/viewport.h"
#include "simulation/circuitparameters.h"

namespace ui {

class PlotWidget;

// What the pointer reads on a plot.
struct Readout {
    plotting::UserPoint under;                 // user coordinates of the centre of the pixel under it
    plotting::UserPoint pixelExtent;           // one pixel in user units, for the digits worth showing
    std::optional<plotting::DrawnPoint> drawn; // the point drawn last on that pixel
    std::optional<double> omega;               // rad/s of the command that drew it
};

// The readout at a position in the plot's logical pixels.
Readout ReadoutAt(const plotting::Viewport& viewport, const plotting::PointRecord& points,
                  std::optional<double> omega, QPointF position);

// Its text: the time and current under the pointer to the pixel's resolution;
// then the drawn point as it was drawn, with its phase ω·t in degrees.
QString ReadoutText(const Readout& readout);

// The readout in a tooltip that follows the pointer over the plot and goes
// when it leaves. The plot keeps its points for it from now on; command gives
// the plot command that drew them, if any, for their phase.
void AttachReadout(PlotWidget* plot, std::function<std::optional<simulation::CircuitParameters>()> command);

} // namespace ui
