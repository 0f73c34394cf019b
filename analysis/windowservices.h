// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <optional>

#include <QString>

class QIODevice;
class QWidget;

namespace analysis {

// Fills the device of a save: nothing when it did, else why it could not
// (in Spanish, such as «no se pudo dibujar la figura»).
using SaveWriter = std::function<std::optional<QString>(QIODevice& device)>;

// The program's atomic save: writes through `write` into a temp file and puts
// it in place of `path`. Nothing once the file is written, else the message
// that names the file and says why it was not, in Spanish. Nothing is thrown
// across the module's boundary.
using AtomicSave = std::function<std::optional<QString>(const QString& path, const SaveWriter& write)>;

// What the window asks of the program around it.
struct WindowServices {
    // The save dialog: a path, or empty when the user cancels. It starts on
    // the filter `selectedFilter` names and gives back the one chosen.
    std::function<QString(QWidget* parent, const QString& caption, const QString& proposedName,
                          const QString& filter, QString* selectedFilter)>
        askSaveFileName;
    // The caption of the window's message boxes.
    QString messageCaption;
    // The program's own: only the program knows the temp files that a signal
    // must remove, and the module is not linked with the code that makes them.
    AtomicSave saveAtomically;
    // The program's guide, at the section with this heading.
    std::function<void(QWidget* parent, const QString& heading)> showHelp;
};

} // namespace analysis
