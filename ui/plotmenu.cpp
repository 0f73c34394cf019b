// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/plotmenu.h"

#include <utility>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QToolTip>

#include "ui/imageexport.h"
#include "ui/plotwidget.h"

namespace ui {

namespace {

const QString kMenuName = QStringLiteral("plotMenu");

void Popup(QMenu* menu, const QPoint& globalPosition)
{
    QToolTip::hideText(); // the readout would cover the menu
    menu->popup(globalPosition);
}

// The plot's own requests: the right button, or the Menu key while it has the focus.
class MenuOpener : public QObject {
public:
    explicit MenuOpener(QMenu* menu)
        : QObject(menu)
        , m_menu(menu)
    {
        menu->parentWidget()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ContextMenu)
            return false;
        Popup(m_menu, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }

private:
    QMenu* m_menu;
};

QMenu* MenuOf(PlotWidget* plot)
{
    return plot->isVisible() ? plot->findChild<QMenu*>(kMenuName, Qt::FindDirectChildrenOnly) : nullptr;
}

// Watches the whole application, since the key goes to whichever widget has
// the focus; only keyboard menu requests inside the window are taken.
class MenuKeyRouter : public QObject {
public:
    explicit MenuKeyRouter(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
        qApp->installEventFilter(this);
        // On X the Menu key comes as a menu request, Shift+F10 only as a key.
        auto* shortcut = new QAction(this);
        shortcut->setObjectName(QStringLiteral("plotMenuKey"));
        shortcut->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
        connect(shortcut, &QAction::triggered, this, &MenuKeyRouter::ShowMenu);
        window->addAction(shortcut);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool entered = event->type() == QEvent::Enter;
        if (!entered && event->type() != QEvent::ContextMenu)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != m_window)
            return false;
        if (auto* plot = qobject_cast<PlotWidget*>(widget))
            m_lastUsed = plot;
        if (entered || static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Keyboard)
            return false;
        ShowMenu();
        return true;
    }

private:
    // The menu of the plot under the pointer, at the pointer; else that of the
    // plot last used, or of the first one, over its middle.
    void ShowMenu()
    {
        const QPoint pointer = QCursor::pos();
        const QList<PlotWidget*> plots = m_window->findChildren<PlotWidget*>();
        for (PlotWidget* plot : plots) {
            QMenu* menu = MenuOf(plot);
            if (menu && plot->rect().contains(plot->mapFromGlobal(pointer))) {
                m_lastUsed = plot;
                Popup(menu, pointer);
                return;
            }
        }
        PlotWidget* plot = m_lastUsed ? m_lastUsed.data() : plots.value(0);
        if (QMenu* menu = plot ? MenuOf(plot) : nullptr)
            Popup(menu, plot->mapToGlobal(plot->rect().center()));
    }

    QWidget* m_window;
    QPointer<PlotWidget> m_lastUsed;
};

} // namespace

void AttachPlotMenu(PlotWidget* plot, std::function<QString()> imageName, const QList<QAction*>& windowActions)
{
    auto* menu = new QMenu(plot);
    menu->setObjectName(kMenuName);
    QAction* copy = menu->addAction(QStringLiteral("Copiar imagen"));
    copy->setObjectName(QStringLiteral("copyImage"));
    QObject::connect(copy, &QAction::triggered, plot, [plot] { CopyImage(plot->image()); });
    QAction* save = menu->addAction(QStringLiteral("Guardar imagen…"));
    save->setObjectName(QStringLiteral("saveImage"));
    QObject::connect(save, &QAction::triggered, plot,
                     [plot, imageName = std::move(imageName)] { SaveImageAs(plot, plot->image(), imageName()); });
    menu->addSeparator(); // hidden while nothing follows it
    menu->addActions(windowActions);
    new MenuOpener(menu);
}

void RouteMenuKeyToPlots(QWidget* window)
{
    new MenuKeyRouter(window);
}

} // namespace ui
