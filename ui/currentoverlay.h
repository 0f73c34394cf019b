// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <initializer_list>

#include "plotting/plotsurface.h"
#include "simulation/circuitparameters.h"

namespace ui {

// Packed 0x00BBGGRR: red and green, no blue.
inline constexpr plotting::Colour kYellow = 0x00FFFF;

// The plot command's time span, as its run covers it.
inline constexpr double kCommandSpan = simulation::kPi;

// The current of the circuit with a real thyristor (no freewheeling diode) for
// the command's values, from the switch-on at t = 0 over 0 … 3.1416 s, drawn
// on each surface as a yellow line in user coordinates (time in seconds,
// current in amperes). Without the diode the first period is already the
// steady state, so this is the current a real circuit would carry from t = 0.
// Throws thyristor::InvalidCircuit, before drawing anything, for values the
// model refuses; a surface's failure is raised as it comes.
void DrawThyristorCurrent(const simulation::CircuitParameters& command,
                          std::initializer_list<plotting::PlotSurface*> surfaces);

// How many straight pieces make the line: at least one every half degree of
// the source's phase, and never fewer than 4096.
int OverlaySegments(double frequency);

} // namespace ui
