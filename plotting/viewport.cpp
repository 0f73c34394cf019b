// SPDX-License-Identifier: GPL-3.0-or-later

#include "plotting/viewport.h"

#include <cmath>
#include <limits>

namespace plotting {

namespace {

// Converts user coordinates to pixels by an offset and a factor per axis, which Update derives
// again whenever the range or the size changes. An unusable range is stored as NaN factors, and
// ClipLine and TextAnchor return empty on it. Both also bound their results, which keeps the final
// conversion to int in range.
constexpr double kTextMargin = 4096;

int Floor(double v) { return static_cast<int>(std::floor(v)); }

bool Within(double v, double low, double high) { return v >= low && v <= high; }

} // namespace

Viewport::Viewport(int width, int height)
    : m_width(width)
    , m_height(height)
{
    // Until a range is set, user units are pixels: for a non-empty area both factors come out as
    // 1.
    SetScale(0, 0, static_cast<float>(width), static_cast<float>(height));
}

void Viewport::SetScale(float x1, float y1, float x2, float y2)
{
    m_bounds[0] = x1;
    m_bounds[1] = y1;
    m_bounds[2] = x2;
    m_bounds[3] = y2;
    Update();
}

void Viewport::SetSize(int width, int height)
{
    m_width = width;
    m_height = height;
    Update();
}

void Viewport::Update()
{
    m_x1 = m_bounds[0];
    m_y1 = m_bounds[1];
    // With 400 pixels for -20 to 20 the factor is 10, so x = 5 maps to (5 + 20) * 10 = 250.
    // Subtracting in double keeps the span of two huge floats finite.
    m_sx = m_width / (static_cast<double>(m_bounds[2]) - m_bounds[0]);
    m_sy = m_height / (static_cast<double>(m_bounds[3]) - m_bounds[1]);
    // A range of zero width or a non-finite bound leaves nothing drawable.
    const bool drawable = std::isfinite(m_x1) && std::isfinite(m_y1) && std::isfinite(m_sx)
        && std::isfinite(m_sy) && m_sx != 0 && m_sy != 0;
    // Both factors become NaN together because usable() looks at m_sx alone.
    if (!drawable)
        m_sx = m_sy = std::numeric_limits<double>::quiet_NaN();
}

std::optional<PixelSegment> Viewport::ClipLine(float x1, float y1, float x2, float y2) const
{
    if (!usable())
        return std::nullopt;
    const double ax = MapX(x1), ay = MapY(y1);
    const double dx = MapX(x2) - ax, dy = MapY(y2) - ay;
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(dx) || !std::isfinite(dy))
        return std::nullopt;

    // Liang-Barsky against the area grown by one pixel. An end that was moved
    // onto a boundary takes the boundary's value itself: interpolating would
    // cancel catastrophically when the line's ends are far out.
    const double low[2] = {-1.0, -1.0};
    const double high[2] = {m_width + 1.0, m_height + 1.0};
    const double start[2] = {ax, ay};
    const double delta[2] = {dx, dy};
    double t0 = 0, t1 = 1;
    int axis0 = -1, axis1 = -1;
    double bound0 = 0, bound1 = 0;
    for (int axis = 0; axis < 2; ++axis) {
        // A line parallel to this axis's boundaries never crosses them, and dividing by its zero
        // delta would be meaningless; it is either inside for its whole length or not at all.
        if (delta[axis] == 0) {
            if (!Within(start[axis], low[axis], high[axis]))
                return std::nullopt;
            continue;
        }
        const double enter = delta[axis] > 0 ? low[axis] : high[axis];
        const double leave = delta[axis] > 0 ? high[axis] : low[axis];
        const double tEnter = (enter - start[axis]) / delta[axis];
        const double tLeave = (leave - start[axis]) / delta[axis];
        // t0 ends as the last entry and t1 as the first exit. With width 400, a line from pixel
        // 200 to 600 leaves at (401 - 200) / 400 = 0.5025, so its end becomes 401.
        if (tEnter > t0) {
            t0 = tEnter;
            axis0 = axis;
            bound0 = enter;
        }
        if (tLeave < t1) {
            t1 = tLeave;
            axis1 = axis;
            bound1 = leave;
        }
        if (t0 > t1)
            return std::nullopt;
    }
    double from[2], to[2];
    for (int axis = 0; axis < 2; ++axis) {
        from[axis] = axis == axis0 ? bound0 : start[axis] + t0 * delta[axis];
        to[axis] = axis == axis1 ? bound1 : start[axis] + t1 * delta[axis];
    }
    // Floor rather than truncation, so that -0.5 gives pixel -1 and not 0.
    return PixelSegment{{Floor(from[0]), Floor(from[1])}, {Floor(to[0]), Floor(to[1])}};
}

std::optional<PixelPoint> Viewport::TextAnchor(float x, float y) const
{
    if (!usable())
        return std::nullopt;
    const double px = MapX(x);
    const double py = MapY(y);
    // NaN fails these compares too, so it never reaches the conversion to int.
    if (!Within(px, -kTextMargin, m_width + kTextMargin)
        || !Within(py, -kTextMargin, m_height + kTextMargin))
        return std::nullopt;
    return PixelPoint{Floor(px), Floor(py)};
}

} // namespace plotting
