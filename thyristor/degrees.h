// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cmath>

namespace thyristor {

// An angle in degrees as the same phase in [0, 360): a negative remainder
// moves up by a turn, and one so small that this rounds to 360 is 0. An angle
// that is not finite has no phase and reads 0.
inline double ReducedDegrees(double degrees)
{
    double reduced = std::fmod(degrees, 360.0);
    if (reduced < 0)
        reduced += 360;
    return reduced < 360 ? reduced : 0;
}

} // namespace thyristor
