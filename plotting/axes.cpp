// SPDX-License-Identifier: GPL-3.0-or-later

#include "plotting/axes.h"

namespace plotting {

void DrawAxes(PlotSurface& pic1, PlotSurface& pic2)
{
    for (PlotSurface* pic : {&pic1, &pic2}) {
        pic->Line(-20, 0, 20, 0, kRed);
        pic->Line(0, 20, 0, -20, kRed);
    }
    // The offsets keep their historical precision: 0.2 and 0.3 are single
    // constants, -0.2, -0.3 and k -/+ 0.2 are doubles narrowed on the way in.
    for (int k = -20; k <= 20; k += 2) {
        const auto tick = static_cast<float>(k);
        for (PlotSurface* pic : {&pic1, &pic2}) {
            pic->Line(tick, static_cast<float>(-0.2), tick, 0.2f);
            pic->Line(static_cast<float>(-0.2), tick, 0.2f, tick);
            pic->CurrentX(static_cast<float>(k - 0.2));
            pic->CurrentY(static_cast<float>(-0.3));
            pic->Print(k);
            pic->CurrentX(0.3f);
            pic->CurrentY(static_cast<float>(k + 0.2));
            pic->Print(k);
        }
    }
}

std::string LabelText(int value)
{
    return std::to_string(value); // integers print the same in every locale
}

} // namespace plotting
