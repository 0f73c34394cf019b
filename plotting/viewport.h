// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cmath>
#include <optional>

namespace plotting {

struct PixelPoint {
    int x;
    int y;
};

// A position in user coordinates, in double precision.
struct UserPoint {
    double x;
    double y;
};

struct PixelSegment {
    PixelPoint from;
    PixelPoint to;
};

// The linear map from a surface's user coordinates to its pixels: pixel
// (0, 0) is the top-left one and pixel (i, j) covers [i, i+1) x [j, j+1) of
// the continuous pixel plane. Everything returned lies within reach of the
// area, so callers can hand it to a rasteriser whatever the user range or the
// coordinates were (huge, infinite, NaN, or a range of zero width).
class Viewport {
public:
    Viewport(int width, int height);

    void SetScale(float x1, float y1, float x2, float y2);
    // A new size for the area; the user range stays.
    void SetSize(int width, int height);

    // False for a range of zero width or height, or with a bound that is not
    // finite; such a range has NaN scales.
    bool usable() const { return !std::isnan(m_sx); }

    // The pixel under (x, y); empty when it lies outside the area. Inline:
    // it runs once per step of a run.
    std::optional<PixelPoint> PixelAt(float x, float y) const
    {
        const double px = MapX(x);
        const double py = MapY(y);
        // Written so that NaN fails too; an unusable range has NaN scales, so it maps nothing.
        if (!(px >= 0 && px < m_width && py >= 0 && py < m_height))
            return std::nullopt;
        return PixelPoint{static_cast<int>(px), static_cast<int>(py)};
    }

    // The user coordinates of a position in the continuous pixel plane: the
    // inverse of the map, so the centre of pixel (i, j) is UserAt(i + 0.5, j + 0.5).
    // NaN for an unusable range.
    UserPoint UserAt(double px, double py) const { return {px / m_sx + m_x1, py / m_sy + m_y1}; }
    // The extent of one pixel in user units, per axis (negative where the axis points up).
    UserPoint PixelExtent() const { return {1 / m_sx, 1 / m_sy}; }

    // The part of the segment inside the area, grown by one pixel on each
    // side so that a line ending just outside still reaches the edge.
    std::optional<PixelSegment> ClipLine(float x1, float y1, float x2, float y2) const;

    // Where a text anchored at (x, y) starts, when it can still show any of
    // itself (texts are far smaller than the margin used).
    std::optional<PixelPoint> TextAnchor(float x, float y) const;

private:
    void Update();
    double MapX(float x) const { return (static_cast<double>(x) - m_x1) * m_sx; }
    double MapY(float y) const { return (static_cast<double>(y) - m_y1) * m_sy; }

    double m_width; // doubles, for PixelAt's compares
    double m_height;
    float m_bounds[4] = {0, 0, 0, 0}; // x1, y1, x2, y2 as given to SetScale
    double m_x1 = 0;
    double m_y1 = 0;
    double m_sx = 1;
    double m_sy = 1;
};

} // namespace plotting
