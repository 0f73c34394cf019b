// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "simulation/circuitparameters.h"

// The window's initial values, as the command line's tests compare with them.
inline const simulation::CircuitParameters kDefaults{2000, 0.165, 90, 1000, 100, 320};

inline simulation::CircuitParameters With(double simulation::CircuitParameters::*field, double value)
{
    simulation::CircuitParameters p = kDefaults;
    p.*field = value;
    return p;
}
