// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace plotting {

// Packed 0x00BBGGRR: blue in the high byte, red in the low byte.
using Colour = std::uint32_t;

inline constexpr Colour kRed = 0x0000FF;
inline constexpr Colour kCyan = 0xFFFF00;
inline constexpr Colour kMagenta = 0xFF00FF;

constexpr int RedOf(Colour c) { return static_cast<int>(c & 0xFFu); }
constexpr int GreenOf(Colour c) { return static_cast<int>((c >> 8) & 0xFFu); }
constexpr int BlueOf(Colour c) { return static_cast<int>((c >> 16) & 0xFFu); }

// Plot coordinates are single precision; a value beyond float's range is held
// at its edge (far outside any plot, so clipped) rather than converted with
// undefined behaviour, or narrowed into an infinity. Branch-free: a run takes
// it twice per step.
inline float Narrow(double value)
{
    constexpr double kMax = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(value, -kMax, kMax));
}

// A drawing area in user coordinates. Every drawing of the program goes
// through these seven operations; an implementation reports a failure by
// throwing RunTimeError of kind SurfaceFailure.
class PlotSurface {
public:
    virtual ~PlotSurface() = default;

    // Left edge x1, right edge x2, top edge y1, bottom edge y2; later drawing only.
    virtual void Scale(float x1, float y1, float x2, float y2) = 0;
    // Erases to the background; the coordinate system stays.
    virtual void Cls() = 0;
    // One pixel wide; without a colour, in the surface's foreground colour.
    virtual void Line(float x1, float y1, float x2, float y2,
                      std::optional<Colour> colour = std::nullopt) = 0;
    virtual void PSet(float x, float y, Colour colour) = 0;
    // Where the top-left corner of the next Print goes.
    virtual void CurrentX(float x) = 0;
    virtual void CurrentY(float y) = 0;
    // The number as text, foreground colour, background left as it is.
    virtual void Print(int value) = 0;
};

} // namespace plotting
