// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>

#include "cli/commandline.h"

namespace cli {

// Needs no application object, never exits and takes any list; the first
// of `given` is the program's own name.
CommandLine ParseCommandLine(const QStringList& given);
QStringList ArgumentList(int argc, const char* const* argv);

} // namespace cli
