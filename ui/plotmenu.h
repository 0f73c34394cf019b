// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QMenu;
class QWidget;

namespace ui {

class PlotWidget;

// The context menu of a plot, owned by it: "Copiar imagen" and "Guardar
// imagen…" for that plot; window-wide commands are added after them.
QMenu* CreatePlotMenu(PlotWidget* plot);

// The Menu key opens the menu of the plot under the pointer, if any, instead
// of the menu of the field that has the keyboard focus. For as long as the
// window lives.
void RouteMenuKeyToPlots(QWidget* window);

} // namespace ui
