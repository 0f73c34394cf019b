// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "plotting/plotsurface.h"

namespace plotting {

// A surface for runs whose points are wanted, not their picture: it draws
// nothing, but refuses a range without extent as the window's plots do, with
// RunTimeError of kind SurfaceFailure.
class NoDrawing : public PlotSurface {
public:
    void Scale(float x1, float y1, float x2, float y2) override;
    void Cls() override {}
    void Line(float /*x1*/, float /*y1*/, float /*x2*/, float /*y2*/,
              std::optional<Colour> /*colour*/) override {}
    void PSet(float /*x*/, float /*y*/, Colour /*colour*/) override {}
    void CurrentX(float /*x*/) override {}
    void CurrentY(float /*y*/) override {}
    void Print(int /*value*/) override {}
};

} // namespace plotting
