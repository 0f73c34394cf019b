// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

#include <unistd.h>

#include <QString>

#include "output/descriptordevice.h"

class QIODevice;

namespace cli {

void Write(QIODevice& device, const QString& text);

// Whole or not at all: a closed standard output is never opened (see StandardStreams).
bool WriteWhole(QIODevice& device, const QString& text);

// Says why the standard output took no more, unless its reader chose to stop.
void ReportStandardOutput(QIODevice& out, QIODevice& err);

// One output of a batch run: `toStream` writes it to an open stream (the
// standard output for «-») and says whether it could; `toFile` saves it
// atomically or throws SaveError.
bool WriteOutput(const QString& path, QIODevice& out, QIODevice& err,
                 const std::function<bool(QIODevice&)>& toStream,
                 const std::function<void(const QString&)>& toFile);

// Unbuffered: the writers hand over whole chunks, and a failed write must show at once.
// A standard output that takes no writes (closed when the program started,
// and so open for reading only) stays closed here.
struct StandardStreams {
    output::DescriptorDevice out{STDOUT_FILENO};
    output::DescriptorDevice err{STDERR_FILENO};

    StandardStreams();
};

} // namespace cli
