// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/windowshortcuts.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

namespace ui {

namespace {

bool Takes(const QList<QKeySequence>& shortcuts, const QKeySequence& pressed)
{
    // A partial match is the first key of a longer shortcut, which must reach it too.
    return std::any_of(shortcuts.cbegin(), shortcuts.cend(), [&pressed](const QKeySequence& shortcut) {
        return pressed.matches(shortcut) != QKeySequence::NoMatch;
    });
}

// Before a key press goes to the focus widget, the toolkit asks that widget,
// with a ShortcutOverride event, whether it wants the key for itself; a widget
// that accepts keeps it from every shortcut. For the keys of the window's
// shortcuts the question goes unanswered, so the shortcut acts.
class ShortcutPriority : public QObject {
public:
    explicit ShortcutPriority(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
        // The whole application, since the question goes to whichever widget has the focus.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != m_window)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
        if (!WindowTakes(pressed))
            return false;
        event->ignore();
        return true;
    }

private:
    bool WindowTakes(const QKeySequence& pressed) const
    {
        for (const QAction* action : m_window->actions()) {
            if (Takes(action->shortcuts(), pressed))
                return true;
        }
        for (const QAction* action : m_window->findChildren<QAction*>()) {
            if (InWindow(action) && Takes(action->shortcuts(), pressed))
                return true;
        }
        const QList<QShortcut*> shortcuts = m_window->findChildren<QShortcut*>();
        return std::any_of(shortcuts.cbegin(), shortcuts.cend(), [this, &pressed](const QShortcut* shortcut) {
            return InWindow(shortcut) && Takes(shortcut->keys(), pressed);
        });
    }

    // Not those of a dialog over the window, such as Escape on the progress dialog.
    bool InWindow(const QObject* object) const
    {
        for (; object; object = object->parent()) {
            if (const auto* widget = qobject_cast<const QWidget*>(object))
                return widget->window() == m_window;
        }
        return false;
    }

    QWidget* m_window;
};

} // namespace

void LetWindowShortcutsWin(QWidget* window)
{
    new ShortcutPriority(window);
}

} // namespace ui
