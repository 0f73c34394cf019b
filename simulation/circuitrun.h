// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

#include "plotting/plotsurface.h"
#include "simulation/circuitparameters.h"

namespace simulation {

// Called every kProgressInterval steps with the step counter n and N; the run
// stops early (keeping what it drew) when it returns false.
using ProgressObserver = std::function<bool(double n, double N)>;

inline constexpr int kProgressInterval = 4096;

// Receives every point the run drew, in drawing order, right after its PSet:
// the full double values of t and i (before their narrowing for drawing) and
// the plot, 1 or 2. Returning false stops the run there, keeping what it drew.
class PointSink {
public:
    virtual ~PointSink() = default;
    virtual bool Point(double t, double i, int plot) = 0;
};

// Integrates L di/dt + R i = Vm sin(wt), i(0) = 0, with classical RK4 over
// 0 .. 3.1416 s in N steps and draws every point as it is computed: while the
// phase wt has not passed the firing angle on pic1 in cyan, afterwards on pic2
// in magenta. A floating-point fault (invalid operation, division by zero,
// overflow) throws plotting::RunTimeError of that kind at once; what was drawn
// stays drawn.
void RunCircuit(const CircuitParameters& parameters, plotting::PlotSurface& pic1,
                plotting::PlotSurface& pic2, const ProgressObserver& progress = {},
                PointSink* points = nullptr);

} // namespace simulation
