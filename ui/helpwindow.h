// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QAction;
class QString;
class QWidget;

namespace ui {

// "Ayuda" (F1): the user's guide, the README's own, in a window of its own
// beside the given one.
QAction* CreateHelpAction(QWidget* window);

// The guide of that window, made on first use, shown and scrolled so that the
// section under the heading starts at its top; at the start for none.
void ShowGuide(QWidget* window, const QString& heading);

} // namespace ui
