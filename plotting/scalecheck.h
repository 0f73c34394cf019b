// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <string>

#include "plotsurface.h"

namespace plotting {

inline constexpr const char* kScaleErrorMessage = "ERROR DE ESCALA";

// Gives both surfaces the range -scale .. scale on each axis, y upwards, when
// 0 < scale <= 20. Otherwise clears both and shows kScaleErrorMessage through
// showMessage, which returns once the user has closed it; the surfaces then
// keep the coordinate system they had.
void ApplyScale(double scale, PlotSurface& pic1, PlotSurface& pic2,
                const std::function<void(const std::string&)>& showMessage);

} // namespace plotting
