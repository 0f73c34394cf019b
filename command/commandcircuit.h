// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cmath>

#include "simulation/circuitparameters.h"
#include "thyristor/circuit.h"

namespace command {

// A plot command's values as the circuit with a real thyristor: its amplitude,
// frequency, resistance and inductance, with a firing angle of the analysis'
// own and, where the analysis chooses them, another circuit and a counter-EMF.
// The number of steps belongs to the plot command's run only.
inline thyristor::Circuit CircuitOf(const simulation::CircuitParameters& command, double alphaDegrees,
                                    bool freewheelingDiode, thyristor::Kind kind = thyristor::Kind::HalfWave,
                                    double emf = 0)
{
    return {command.Vm, command.f, alphaDegrees, command.R, command.L, freewheelingDiode, kind, emf};
}

// The same phase in [0, 360), where the angle control can show it; an angle
// that is not finite stays as it is, for the analysis to refuse.
inline double ControlAngle(double degrees)
{
    if (!std::isfinite(degrees))
        return degrees;
    const double reduced = std::fmod(degrees, 360.0);
    return reduced < 0 ? reduced + 360 : reduced;
}

} // namespace command
