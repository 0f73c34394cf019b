// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/pointcsv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <sched.h>

#include "output/nonfinite.h"
#include "simulation/vectorstate.h"

namespace output {

namespace {

constexpr std::string_view kHeader = "t_s,i_A,grafica\n";
// Blocks waiting for their text or for the sink, besides the one being filled.
constexpr std::size_t kMostUnderWay = 4;
// A short run is over before helper threads would have started.
constexpr std::size_t kBlocksBeforeHelpers = 4;

// The shortest text of `value`, written at `at`, with `kDecimal` as its point.
template <char kDecimal>
char* WriteNumber(char* at, char* end, double value)
{
    char* const start = at;
    at = std::to_chars(at, end, value).ptr;
    if constexpr (kDecimal != '.') {
        char* const point = std::find(start, at, '.');
        if (point != at)
            *point = kDecimal;
    }
    return at;
}

// The processors this process may run on. Under taskset or in a CPU set these
// are fewer than std::thread::hardware_concurrency(), which counts the machine's.
unsigned UsableProcessors()
{
    cpu_set_t usable;
    CPU_ZERO(&usable);
    if (sched_getaffinity(0, sizeof usable, &usable) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&usable)));
    // A machine of more processors than the set can name.
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

struct PointCsvWriter::Block {
    struct Entry {
        double t;
        double i;
        int plot;
    };
    const CsvFormat format;
    std::array<Entry, kBlockPoints> points;
    std::size_t count = 0;
    bool header = false;
    std::string text;
    bool done = false; // text written; guarded by the workers' mutex

    // Allocated here, on the caller's thread: the helpers then never allocate.
    explicit Block(CsvFormat format)
        : format(format)
    {
        text.reserve(kChunkSize);
    }

    void Format()
    {
        if (format == CsvFormat::Plain)
            FormatAs<',', '.'>();
        else
            FormatAs<';', ','>();
    }

    // Never the locale's decimal point: the format's.
    template <char kSeparator, char kDecimal>
    void FormatAs()
    {
        text.resize(kChunkSize);
        char* at = text.data();
        char* const end = at + text.size();
        if (header) {
            at = std::copy(kHeader.begin(), kHeader.end(), at);
            if constexpr (kSeparator != ',')
                std::replace(text.data(), at, ',', kSeparator);
        }
        for (std::size_t k = 0; k < count; ++k) {
            at = WriteNumber<kDecimal>(at, end, points[k].t);
            *at++ = kSeparator;
            at = WriteNumber<kDecimal>(at, end, points[k].i);
            *at++ = kSeparator;
            *at++ = points[k].plot == 1 ? '1' : '2';
            *at++ = '\n';
        }
        text.resize(static_cast<std::size_t>(at - text.data()));
    }
};

// A couple of threads that write the text of the blocks handed to them.
class PointCsvWriter::Workers {
public:
    explicit Workers(unsigned count)
    {
        for (unsigned k = 0; k < count; ++k)
            m_threads.emplace_back([this] { Work(); });
    }

    ~Workers()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_queue.clear();
        }
        m_ready.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    void Add(std::shared_ptr<Block> block)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(block));
        }
        m_ready.notify_one();
    }

    bool Done(const Block& block, bool wait)
    {
        std::unique_lock lock(m_mutex);
        if (wait)
            m_finished.wait(lock, [&] { return block.done; });
        return block.done;
    }

private:
    void Work()
    {
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            const std::shared_ptr<Block> block = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            block->Format();
            lock.lock();
            block->done = true;
            lock.unlock();
            m_finished.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_finished;
    std::deque<std::shared_ptr<Block>> m_queue;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
};

PointCsvWriter::PointCsvWriter(ByteSink out, CsvFormat format)
    : m_out(std::move(out))
    , m_format(format)
    , m_current(std::make_shared<Block>(format))
{
    m_current->header = true;
}

// The workers stop before the blocks they might still be writing go away.
PointCsvWriter::~PointCsvWriter()
{
    m_workers.reset();
}

bool PointCsvWriter::Point(double t, double i, int plot)
{
    ++m_points;
    if (!std::isfinite(t) || !std::isfinite(i)) [[unlikely]]
        throw NonFiniteValue("el CSV de los puntos", ColumnName(kHeader, std::isfinite(t) ? 1 : 0), m_points);
    if (m_current->count == kBlockPoints)
        Submit();
    m_current->points[m_current->count++] = {t, i, plot};
    return !m_failed;
}

void PointCsvWriter::Submit()
{
    // After a failure nothing more is written: the points are dropped.
    if (m_failed) {
        m_current->count = 0;
        m_current->header = false;
        return;
    }
    std::shared_ptr<Block> block = std::move(m_current);
    if (m_spare.empty()) {
        m_current = std::make_shared<Block>(m_format);
    } else {
        m_current = std::move(m_spare.back());
        m_spare.pop_back();
    }
    m_current->count = 0;
    m_current->header = false;
    m_current->done = false;

    // Only a long run starts the helpers; without a spare processor the text
    // is written right here.
    if (!m_workers && ++m_submitted > kBlocksBeforeHelpers) {
        const unsigned helpers = std::min(2u, UsableProcessors() - 1);
        if (helpers > 0)
            m_workers = std::make_unique<Workers>(helpers);
    }
    if (m_workers) {
        m_workers->Add(block);
    } else {
        block->Format();
        block->done = true;
    }
    m_underWay.push_back(std::move(block));

    // Hand over what is ready, and wait only when too much is under way.
    while (!m_underWay.empty() && WriteOldest(m_underWay.size() > kMostUnderWay)) {
    }
    // Back to the run, whose arithmetic the code of the handing over (the
    // helpers' wake-up, the device's write) may leave slower: 3 to 5 % of a
    // whole batch command, measured.
    simulation::CleanVectorState();
}

bool PointCsvWriter::WriteOldest(bool wait)
{
    Block& oldest = *m_underWay.front();
    if (m_workers && !m_workers->Done(oldest, wait))
        return false;
    if (!m_failed && !m_out(oldest.text))
        m_failed = true;
    m_spare.push_back(std::move(m_underWay.front()));
    m_underWay.pop_front();
    return true;
}

bool PointCsvWriter::Finish()
{
    if (m_current->count > 0 || m_current->header)
        Submit();
    while (!m_underWay.empty())
        WriteOldest(true);
    return !m_failed;
}

} // namespace output
