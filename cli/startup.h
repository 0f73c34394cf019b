// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>

#include "cli/commandline.h"

class QIODevice;

namespace cli {

// For help, version and usage errors, and a window without a display:
// writes the text and gives the exit status. Nothing for a window that can
// be shown or a batch run, which need the toolkit.
std::optional<int> AnswerWithoutDisplay(const CommandLine& line, QIODevice& out, QIODevice& err);
std::optional<int> AnswerWithoutDisplay(const CommandLine& line);

// What must be settled before the application object exists: a batch run
// draws offscreen, a closed standard output is a failed write, not a signal,
// and a signal that ends the program leaves no temp file of a save behind.
void PrepareProcess(const CommandLine& line);

// Removes the runtime folder PrepareProcess made for the toolkit, with
// whatever anything made in it, once the toolkit has started; nothing when
// it made none.
void RemoveRuntimeFolder();

} // namespace cli
