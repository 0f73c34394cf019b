// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/batchprogress.h"

#include <unistd.h>

#include <QIODevice>

#include "command/stepcount.h"
#include "output/descriptordevice.h"

namespace cli {

namespace {

constexpr qint64 kDelayMs = 1000;
constexpr qint64 kTerminalRefreshMs = 100;
constexpr qint64 kLogLineMs = 5000;

bool IsTerminal(QIODevice& device)
{
    // A device that is not a DescriptorDevice casts to null and counts as no terminal, so it gets
    // whole lines.
    const auto* stream = qobject_cast<output::DescriptorDevice*>(&device);
    return stream && ::isatty(stream->descriptor()) == 1;
}

} // namespace

BatchProgress::BatchProgress(QIODevice& err)
    : m_err(err)
    , m_terminal(IsTerminal(err))
{
    m_clock.start();
}

BatchProgress::~BatchProgress()
{
    // Writes to the device one last time, so it must outlive this object.
    Clear();
}

void BatchProgress::Show(const QString& task, std::size_t done, std::size_t total)
{
    // A new task is shown at once.
    const qint64 now = m_clock.elapsed();
    // A zero total must leave here, since the percentage below divides by it.
    if (total == 0 || now < kDelayMs || (now < m_nextMs && task == m_task))
        return;
    m_task = task;
    m_nextMs = now + (m_terminal ? kTerminalRefreshMs : kLogLineMs);
    // Integer division rounds down: 199 of 200 shows 99, and 100 appears only once done reaches
    // total.
    const QString line = QStringLiteral("%1: fila %2 de %3 (%4\u00A0%)")
                             .arg(task, command::StepCount(static_cast<double>(done)), command::StepCount(static_cast<double>(total)))
                             .arg(done * 100 / total);
    if (!m_terminal) {
        m_err.write((line + QLatin1Char('\n')).toUtf8());
        return;
    }
    // Spaces over whatever is left of a longer line before it.
    m_err.write((QLatin1Char('\r') + line.leftJustified(m_shown)).toUtf8());
    // The length without padding: after 40 characters, a line of 35 is padded to 40, but the next
    // need cover only 35.
    m_shown = line.size();
}

void BatchProgress::Clear()
{
    // Stays zero off a terminal, so a log gets no blanks or carriage returns.
    if (m_shown == 0)
        return;
    m_err.write((QLatin1Char('\r') + QString(m_shown, QLatin1Char(' ')) + QLatin1Char('\r')).toUtf8());
    m_shown = 0;
}

} // namespace cli
