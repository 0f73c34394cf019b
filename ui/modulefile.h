// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>

#include <QString>

namespace ui {

// What would keep the system's loader from loading the file at `path` as a
// library of this program, read from the file itself before anything maps
// it: that it is missing or unreadable, not an ELF file, of another word
// size, byte order or machine, not a shared library, or cut short, any of its
// header's tables or its program headers' segments reaching past its end (a
// mapped segment beyond the end would kill the program with SIGBUS when
// touched). In Spanish, naming the file («su módulo, «…», está cortado: …»);
// nothing when the loader may try it.
std::optional<QString> ModuleFileProblem(const QString& path);

} // namespace ui
