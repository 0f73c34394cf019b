// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

#include "plotting/plotsurface.h"

namespace plotting {

// Gives both surfaces the range -scale .. scale on each axis, y upwards, when
// 0 < scale <= 20. Otherwise clears both and calls `refused`, which returns
// once the user has been told; the surfaces then keep the coordinate system
// they had.
void ApplyScale(double scale, PlotSurface& pic1, PlotSurface& pic2, const std::function<void()>& refused);

} // namespace plotting
