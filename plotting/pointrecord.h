// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "plotting/viewport.h"

namespace plotting {

// A point as it was drawn: its user coordinates in the single precision the
// surface was given.
struct DrawnPoint {
    float x;
    float y;
};

// The last point drawn on each pixel of an area. Its size is the area's, not
// the number of points, so a run of any length keeps it bounded.
//
// Consecutive points mostly fall on one pixel, so the latest point is held
// apart and goes into the table only when a point lands on another pixel:
// the common case is one store at a fixed place.
class PointRecord {
public:
    // Forgets every point.
    void Resize(int width, int height);
    void Clear();

    // A point on a pixel inside the area (PixelAt of a viewport of the same
    // size gives only such pixels).
    void Record(PixelPoint pixel, DrawnPoint point);
    // A point on the pixel of the last one recorded. Inline: it runs for most
    // points of a run.
    void Replace(DrawnPoint point) { m_latest = point; }

    // Empty where nothing was drawn since the last Clear, or outside the area.
    std::optional<DrawnPoint> At(PixelPoint pixel) const;

private:
    // All zero bits for a pixel without a point, so the table starts as the
    // system's zeroed pages and costs memory only where points land: x is
    // kept with its bits inverted, and a drawn x is finite, never all ones.
    struct Entry {
        std::uint32_t xInverted;
        float y;
    };
    struct Free {
        void operator()(Entry* entries) const { std::free(entries); }
    };

    bool HasLatest() const { return m_latestPixel.x >= 0; }

    std::size_t m_width = 0;
    std::size_t m_height = 0;
    std::unique_ptr<Entry[], Free> m_entries;
    PixelPoint m_latestPixel{-1, -1};
    DrawnPoint m_latest{0, 0};
    // The rows that may hold points, so Clear need not wipe the whole table.
    std::size_t m_usedFrom = 0;
    std::size_t m_usedTo = 0;
};

} // namespace plotting
