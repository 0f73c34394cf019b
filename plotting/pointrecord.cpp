// SPDX-License-Identifier: GPL-3.0-or-later

#include "plotting/pointrecord.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace plotting {

// Keeps the last point drawn on each pixel, with the newest one in m_latest and older ones in a
// row-major table allocated by the first Record. Record files the previous latest point before
// taking the new one, whereas Replace touches m_latest alone, so At has to ask m_latest before the
// table. Resize drops the table; Clear keeps it and wipes just the used rows.
void PointRecord::Resize(int width, int height)
{
    m_width = static_cast<std::size_t>(std::max(width, 0));
    m_height = static_cast<std::size_t>(std::max(height, 0));
    m_entries.reset(); // until a point needs it: a plot that never draws one costs nothing
    m_usedFrom = m_usedTo = 0;
    m_latestPixel = {-1, -1};
}

void PointRecord::Clear()
{
    if (m_entries && m_usedFrom < m_usedTo)
        std::memset(m_entries.get() + m_usedFrom * m_width, 0, (m_usedTo - m_usedFrom) * m_width * sizeof(Entry));
    m_usedFrom = m_usedTo = 0;
    m_latestPixel = {-1, -1};
}

void PointRecord::Record(PixelPoint pixel, DrawnPoint point)
{
    if (!m_entries) {
        m_entries.reset(static_cast<Entry*>(std::calloc(m_width * m_height, sizeof(Entry))));
        if (!m_entries)
            throw std::bad_alloc();
    }
    // Must come before m_latestPixel changes below, since it files the outgoing point under its
    // own pixel.
    if (HasLatest()) {
        m_entries[static_cast<std::size_t>(m_latestPixel.y) * m_width + static_cast<std::size_t>(m_latestPixel.x)] = {
            ~std::bit_cast<std::uint32_t>(m_latest.x), m_latest.y};
    }
    const auto row = static_cast<std::size_t>(pixel.y);
    // An empty range takes this row alone. The row counts now, although its entry is written by a
    // later Record, so Clear will cover it.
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
    if (!m_entries)
        return std::nullopt;
    const Entry entry = m_entries[static_cast<std::size_t>(pixel.y) * m_width + static_cast<std::size_t>(pixel.x)];
    if (entry.xInverted == 0)
        return std::nullopt;
    return DrawnPoint{std::bit_cast<float>(~entry.xInverted), entry.y};
}

} // namespace plotting
