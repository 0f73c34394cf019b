#pragma once

#include <QString>

#include "circuitparameters.h"
#include "runtimeerror.h"

namespace ui {

// The real-axis stability limit of classical RK4: for h R / L beyond it the
// computed current grows without bound.
inline constexpr double kRk4StabilityLimit = 2.7853;

// What the user is told when a plot ends in a run-time error: its kind and,
// where the fields show a known cause, which field and what to do.
QString RunErrorMessage(plotting::RunTimeErrorKind kind, const simulation::CircuitParameters& p);

} // namespace ui
