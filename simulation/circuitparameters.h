// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace simulation {

// What the six circuit fields hold, read afresh for every plot.
struct CircuitParameters {
    double Vm = 0;    // source amplitude, volts
    double f = 0;     // source frequency, hertz
    double alpha = 0; // firing angle, degrees
    double R = 0;     // load resistance, ohms
    double L = 0;     // load inductance, henries
    double N = 0;     // number of steps; may be fractional or negative
};

} // namespace simulation
