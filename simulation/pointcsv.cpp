#include "pointcsv.h"

#include <charconv>
#include <cstring>
#include <utility>

namespace simulation {

namespace {

constexpr std::string_view kHeader = "t_s,i_A,grafica\n";
// The longest line: two doubles of at most 24 characters each, the plot and
// the separators.
constexpr std::size_t kLongestLine = 24 + 1 + 24 + 1 + 1 + 1;

} // namespace

PointCsvWriter::PointCsvWriter(ByteSink out)
    : m_out(std::move(out))
{
    std::memcpy(m_buffer.data(), kHeader.data(), kHeader.size());
    m_used = kHeader.size();
}

bool PointCsvWriter::Point(double t, double i, int plot)
{
    if (m_buffer.size() - m_used < kLongestLine && !Flush())
        return false;
    char* at = m_buffer.data() + m_used;
    char* const end = m_buffer.data() + m_buffer.size();
    // Shortest round trip, and never the locale's decimal point.
    at = std::to_chars(at, end, t).ptr;
    *at++ = ',';
    at = std::to_chars(at, end, i).ptr;
    *at++ = ',';
    *at++ = plot == 1 ? '1' : '2';
    *at++ = '\n';
    m_used = static_cast<std::size_t>(at - m_buffer.data());
    return true;
}

bool PointCsvWriter::Flush()
{
    // After a failure the buffer stays full, so every later point asks here again.
    if (m_failed)
        return false;
    if (m_used > 0 && !m_out({m_buffer.data(), m_used})) {
        m_failed = true;
        return false;
    }
    m_used = 0;
    return true;
}

bool PointCsvWriter::Finish()
{
    return Flush();
}

} // namespace simulation
