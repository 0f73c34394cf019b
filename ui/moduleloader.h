// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <stdexcept>

#include <QString>

namespace analysis {
struct ModuleEntry;
}

namespace ui {

// The analysis window's module is missing, damaged or of another build;
// what() says so in Spanish, naming the file.
class ModuleError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Beside the program, where the build and the package put it.
QString AnalysisModulePath();

// The module at `path`, once its file is checked (ModuleFileProblem), loaded
// and its entry found at this program's version; never unloaded. Throws
// ModuleError, and then leaves nothing of the file loaded that it can unload.
const analysis::ModuleEntry& LoadAnalysisModule(const QString& path);

} // namespace ui
