// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/startup.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <QDir>
#include <QFile>

#include "cli/nodisplay.h"
#include "cli/outputwriting.h"
#include "output/tempfile.h"

namespace cli {

namespace {

// The platforms Qt chooses by itself, X11 and Wayland, need a display named
// in the environment; without one Qt aborts. Other platforms (offscreen,
// vnc, ...) named in QT_QPA_PLATFORM need none.
bool DisplayAvailable()
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    const QStringList platforms = qEnvironmentVariable("QT_QPA_PLATFORM").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return !platforms.isEmpty() && std::none_of(platforms.begin(), platforms.end(), [](const QString& platform) {
        return platform.startsWith(QLatin1String("xcb")) || platform.startsWith(QLatin1String("wayland"));
    });
}

// The runtime folder this process made for itself; empty when none.
QByteArray& RuntimeFolder()
{
    static QByteArray folder;
    return folder;
}

} // namespace

// Whatever anything made in it goes with it: it is the process's own.
void RemoveRuntimeFolder()
{
    if (RuntimeFolder().isEmpty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(RuntimeFolder().constData(), ignored);
    RuntimeFolder().clear();
}

std::optional<int> AnswerWithoutDisplay(const CommandLine& line, QIODevice& out, QIODevice& err)
{
    switch (line.action) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        if (WriteWhole(out, line.text))
            return kExitDone;
        ReportStandardOutput(out, err);
        return kExitOutputFailed;
    case CommandLine::Action::UsageError:
        Write(err, line.text);
        return kExitUsage;
    case CommandLine::Action::Window:
        if (DisplayAvailable())
            break;
        Write(err, NoDisplayText(QStringLiteral("ni DISPLAY ni WAYLAND_DISPLAY nombran una")));
        return kExitNoDisplay;
    case CommandLine::Action::Batch:
        break;
    }
    return std::nullopt;
}

std::optional<int> AnswerWithoutDisplay(const CommandLine& line)
{
    StandardStreams streams;
    return AnswerWithoutDisplay(line, streams.out, streams.err);
}

void PrepareProcess(const CommandLine& line)
{
    std::signal(SIGPIPE, SIG_IGN);
    output::RemoveTempFilesOnSignals();
    if (line.action != CommandLine::Action::Batch)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt looks into the runtime folder at start and, where the variable that
    // names it is unset, warns on standard error, where a batch run keeps
    // only its own messages; so it does where the folder it would choose,
    // in the shared temp folder, belongs to someone else. A fresh private
    // one is made instead, and removed once the toolkit has started.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/control-fase-scr-XXXXXX";
        if (::mkdtemp(folder.data())) {
            RuntimeFolder() = folder;
            qputenv("XDG_RUNTIME_DIR", folder);
            std::atexit(RemoveRuntimeFolder);
        }
    }
}

} // namespace cli
