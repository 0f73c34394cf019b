// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>

#include <QString>

namespace cli {

// The descriptor that an output's path names when it names a stream this
// process already has open: 1 for «-», N for /dev/fd/N or /proc/self/fd/N,
// and so on for /dev/stdout, /dev/stderr or any spelling or link that leads
// to one of them. Such an output is written to that stream, as the shell's
// redirection left it, not replaced.
std::optional<int> OpenStream(const QString& path);

// An output option of the command line ("csv") and its path, empty when not given.
struct OutputArgument {
    QString option;
    QString path;
};

// What is wrong with writing two outputs to these paths: both to the
// standard output, both to one open stream or one file by any path (a
// character device named twice is not one file: each writes through), or a
// descriptor past the standard three that is not open. Empty when nothing is. Asked before the
// program opens descriptors of its own.
QString OutputPathProblem(const OutputArgument& first, const OutputArgument& second);

} // namespace cli
