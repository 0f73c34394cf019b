// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace simulation {

// The plot command's value of π, to four decimals, and of 2π, as its run has
// always used them: the run covers 0 … kPi seconds, ω = kTwoPi·f, and degrees
// turn into radians by kPi / 180. Exactly twice each other in binary.
inline constexpr double kPi = 3.1416;
inline constexpr double kTwoPi = 6.2832;
static_assert(kTwoPi == 2 * kPi);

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
