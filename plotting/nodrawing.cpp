// SPDX-License-Identifier: GPL-3.0-or-later

#include "plotting/nodrawing.h"

#include "plotting/runtimeerror.h"
#include "plotting/viewport.h"

namespace plotting {

void NoDrawing::Scale(float x1, float y1, float x2, float y2)
{
    // Whether a range is usable does not depend on the size of the area.
    Viewport range(1, 1);
    range.SetScale(x1, y1, x2, y2);
    if (!range.usable())
        throw RunTimeError(RunTimeErrorKind::SurfaceFailure, "the user range has no extent");
}

} // namespace plotting
