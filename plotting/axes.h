// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include "plotting/plotsurface.h"

namespace plotting {

// Red axes through the origin from -20 to 20, a tick every 2 units and a
// label at each tick, on both surfaces. The extents do not follow the scale:
// what lies outside the user range is clipped.
void DrawAxes(PlotSurface& pic1, PlotSurface& pic2);

// How Print writes a label: the digits with a minus sign when negative, and
// no blank before or after ("-4", "0", "12").
std::string LabelText(int value);

} // namespace plotting
