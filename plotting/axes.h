#pragma once

#include "plotsurface.h"

namespace plotting {

// Red axes through the origin from -20 to 20, a tick every 2 units and a
// label at each tick, on both surfaces. The extents do not follow the scale:
// what lies outside the user range is clipped.
void DrawAxes(PlotSurface& pic1, PlotSurface& pic2);

} // namespace plotting
