// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "simulation/circuitrun.h"

namespace output {

// Takes one chunk of bytes; returns false when it could not.
using ByteSink = std::function<bool(std::string_view bytes)>;

// Plain: "," between the fields and "." as the decimal point. Spreadsheet:
// ";" and the decimal comma, the same digits otherwise, which a spreadsheet
// in a decimal-comma language reads as numbers.
enum class CsvFormat { Plain,
                       Spreadsheet };

// The points of a run as CSV: the line "t_s,i_A,grafica", then one line per
// point with t and i as the shortest text that reads back as the same double,
// and the plot, 1 or 2. LF line ends; the separator and the decimal point are
// the format's whatever the locale.
//
// Turning a double into its shortest text costs more than a step of the run,
// so the points go in blocks to helper threads that write their text, while
// the run goes on; the chunks reach the sink in order, on the caller's thread.
// Where the process may use one processor only, there are no helpers: the
// caller's thread writes the text itself.
// A fixed number of blocks is under way at any time, so memory stays the same
// for any number of points.
class PointCsvWriter : public simulation::PointSink {
public:
    explicit PointCsvWriter(ByteSink out, CsvFormat format = CsvFormat::Plain);
    ~PointCsvWriter() override;
    PointCsvWriter(const PointCsvWriter&) = delete;
    PointCsvWriter& operator=(const PointCsvWriter&) = delete;

    // False once the byte sink has failed, which stops the run. A t or an i
    // that is not finite throws NonFiniteValue; the run never hands one over,
    // as it stops at the fault that makes it.
    bool Point(double t, double i, int plot) override;
    // Hands over everything still under way; false if the sink failed at any time.
    bool Finish();

    static constexpr std::size_t kBlockPoints = 1024;
    // The longest line: two doubles of at most 24 characters each, the plot and the separators.
    static constexpr std::size_t kLongestLine = 24 + 1 + 24 + 1 + 1 + 1;
    // No chunk handed to the sink is larger.
    static constexpr std::size_t kChunkSize = 16 + kBlockPoints * kLongestLine;

    struct Block;
    class Workers;

private:
    void Submit();
    // Writes the oldest block under way; with `wait`, waits for its text first.
    bool WriteOldest(bool wait);

    ByteSink m_out;
    CsvFormat m_format;
    std::unique_ptr<Workers> m_workers;
    std::shared_ptr<Block> m_current;
    std::deque<std::shared_ptr<Block>> m_underWay;
    std::vector<std::shared_ptr<Block>> m_spare;
    std::size_t m_submitted = 0;
    std::uint64_t m_points = 0;
    bool m_failed = false;
};

} // namespace output
