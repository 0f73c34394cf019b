// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QWidget;

namespace ui {

// Qt's standard save dialog, started in the user's documents folder (the home
// folder where there is none) until a file is chosen, then in the last folder
// a file was chosen in (for this run of the program only: it keeps no
// settings, and neither does Qt's dialog). Empty when the user cancels, and
// when the path names something other than a regular file (a named pipe, a
// socket, a device), which is refused with a message over the parent before
// anything opens it. With `selectedFilter`, the dialog starts on that one of
// the ";;"-separated filters and gives back the one chosen.
QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& proposedName,
                        const QString& filter, QString* selectedFilter = nullptr);

} // namespace ui
