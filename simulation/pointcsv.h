#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

#include "circuitrun.h"

namespace simulation {

// Takes one chunk of bytes; returns false when it could not.
using ByteSink = std::function<bool(std::string_view bytes)>;

// The points of a run as CSV: the line "t_s,i_A,grafica", then one line per
// point with t and i as the shortest text that reads back as the same double,
// and the plot, 1 or 2. LF line ends, "." as the decimal point whatever the
// locale. The text goes out in chunks of a fixed size, so memory stays the
// same for any number of points.
class PointCsvWriter : public PointSink {
public:
    explicit PointCsvWriter(ByteSink out);

    // False once the byte sink has failed, which stops the run.
    bool Point(double t, double i, int plot) override;
    // Hands over what is still buffered; false if the sink failed at any time.
    bool Finish();

    static constexpr std::size_t kChunkSize = std::size_t{64} * 1024;

private:
    bool Flush();

    ByteSink m_out;
    std::array<char, kChunkSize> m_buffer{};
    std::size_t m_used = 0;
    bool m_failed = false;
};

} // namespace simulation
