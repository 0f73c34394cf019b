// SPDX-License-Identifier: GPL-3.0-or-later

#include "plotting/scalecheck.h"

namespace plotting {

// Both surfaces are cleared before the callback runs, so they are already blank while the user is
// told that the scale was refused.
void ApplyScale(double scale, PlotSurface& pic1, PlotSurface& pic2, const std::function<void()>& refused)
{
    if (scale > 20 || scale <= 0) {
        pic1.Cls();
        pic2.Cls();
        refused();
        return;
    }
    const auto s = static_cast<float>(scale);
    pic1.Scale(-s, s, s, -s);
    pic2.Scale(-s, s, s, -s);
}

} // namespace plotting
