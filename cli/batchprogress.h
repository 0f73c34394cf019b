// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>

#include <QElapsedTimer>
#include <QString>

class QIODevice;

namespace cli {

// The progress of a long batch run on standard error, as the window shows
// it for a long run: nothing during the first second; then, where standard
// error is a terminal, one line written over as the run goes on, or else (a
// log file, a pipe) a line at each new task and every five seconds.
class BatchProgress {
public:
    // The clock starts here.
    explicit BatchProgress(QIODevice& err);
    ~BatchProgress();
    BatchProgress(const BatchProgress&) = delete;
    BatchProgress& operator=(const BatchProgress&) = delete;

    // `task` has done `done` rows of `total`. Cheap between the times it writes.
    void Show(const QString& task, std::size_t done, std::size_t total);
    // Takes the terminal's line away, before a message or at the end.
    void Clear();

private:
    QIODevice& m_err;
    bool m_terminal;
    QElapsedTimer m_clock;
    qint64 m_nextMs = 0;
    QString m_task;
    qsizetype m_shown = 0; // the characters of the terminal's line
};

} // namespace cli
