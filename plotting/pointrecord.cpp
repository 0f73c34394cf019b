#include "pointrecord.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plotting {

namespace {

constexpr DrawnPoint kNone{std::numeric_limits<float>::quiet_NaN(), 0};

} // namespace

void PointRecord::Resize(int width, int height)
{
    m_width = static_cast<std::size_t>(std::max(width, 0));
    m_height = static_cast<std::size_t>(std::max(height, 0));
    m_points.assign(m_width * m_height, kNone);
    m_usedFrom = m_usedTo = 0;
    m_latestPixel = {-1, -1};
}

void PointRecord::Clear()
{
    if (m_usedFrom < m_usedTo)
        std::fill(m_points.begin() + static_cast<std::ptrdiff_t>(m_usedFrom * m_width),
                  m_points.begin() + static_cast<std::ptrdiff_t>(m_usedTo * m_width), kNone);
    m_usedFrom = m_usedTo = 0;
    m_latestPixel = {-1, -1};
}

void PointRecord::Record(PixelPoint pixel, DrawnPoint point)
{
    if (HasLatest())
        m_points[static_cast<std::size_t>(m_latestPixel.y) * m_width + static_cast<std::size_t>(m_latestPixel.x)] = m_latest;
    const auto row = static_cast<std::size_t>(pixel.y);
    if (m_usedFrom == m_usedTo) {
        m_usedFrom = row;
        m_usedTo = row + 1;
    } else {
        m_usedFrom = std::min(m_usedFrom, row);
        m_usedTo = std::max(m_usedTo, row + 1);
    }
    m_latestPixel = pixel;
    m_latest = point;
}

std::optional<DrawnPoint> PointRecord::At(PixelPoint pixel) const
{
    if (pixel.x < 0 || pixel.y < 0 || static_cast<std::size_t>(pixel.x) >= m_width
        || static_cast<std::size_t>(pixel.y) >= m_height)
        return std::nullopt;
    if (HasLatest() && pixel.x == m_latestPixel.x && pixel.y == m_latestPixel.y)
        return m_latest;
    const DrawnPoint point = m_points[static_cast<std::size_t>(pixel.y) * m_width + static_cast<std::size_t>(pixel.x)];
    if (std::isnan(point.x))
        return std::nullopt;
    return point;
}

} // namespace plotting
