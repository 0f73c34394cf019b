// SPDX-License-Identifier: GPL-3.0-or-later

#include "plotmenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>

#include "imageexport.h"
#include "plotwidget.h"

namespace ui {

namespace {

// Watches the whole application, since the key goes to whichever widget has
// the focus; only keyboard menu requests inside the window are taken.
class MenuKeyRouter : public QObject {
public:
    explicit MenuKeyRouter(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ContextMenu
            || static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Keyboard)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != m_window)
            return false;
        const QPoint pointer = QCursor::pos();
        for (PlotWidget* plot : m_window->findChildren<PlotWidget*>()) {
            if (plot->isVisible() && plot->rect().contains(plot->mapFromGlobal(pointer))) {
                plot->ShowMenu(pointer);
                return true;
            }
        }
        return false;
    }

private:
    QWidget* m_window;
};

} // namespace

QMenu* CreatePlotMenu(PlotWidget* plot)
{
    auto* menu = new QMenu(plot);
    QAction* copy = menu->addAction(QStringLiteral("Copiar imagen"));
    copy->setObjectName(QStringLiteral("copyImage"));
    QObject::connect(copy, &QAction::triggered, plot, [plot] { CopyImage(plot->image()); });
    QAction* save = menu->addAction(QStringLiteral("Guardar imagen…"));
    save->setObjectName(QStringLiteral("saveImage"));
    QObject::connect(save, &QAction::triggered, plot,
                     [plot] { SaveImageAs(plot, plot->image(), plot->ImageFileName()); });
    menu->addSeparator(); // hidden while nothing follows it
    return menu;
}

void RouteMenuKeyToPlots(QWidget* window)
{
    new MenuKeyRouter(window);
}

} // namespace ui
