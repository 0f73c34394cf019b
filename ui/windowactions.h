// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

#include <QString>

class QAction;
class QWidget;

namespace ui {

// "Acerca de…": the program's name, version and licence in a box over the window.
QAction* CreateAboutAction(QWidget* window);

// Ctrl+S anywhere in the window: an image of the whole window, in device
// pixels, saved as PNG under a name the dialog proposes.
QAction* CreateWindowImageAction(QWidget* window, std::function<QString()> proposedName);

} // namespace ui
