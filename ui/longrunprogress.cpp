// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/longrunprogress.h"

#include <cmath>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QWidget>

#include "command/programinfo.h"

namespace ui {

namespace {

constexpr int kSteps = 1000;

LongRunProgress::Timing g_timing;

LongRunProgress* g_active = nullptr; // the innermost run of the GUI thread

bool IsInput(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

LongRunProgress::LongRunProgress(QWidget* parent, QString task, QList<QObject*> stillLive)
    : m_window(parent->window())
    , m_task(std::move(task))
    , m_live(std::move(stillLive))
    , m_outer(g_active)
{
    g_active = this;
    QCoreApplication::instance()->installEventFilter(this);
    m_clock.start();
}

LongRunProgress::~LongRunProgress()
{
    QCoreApplication::instance()->removeEventFilter(this);
    g_active = m_outer;
}

void LongRunProgress::CancelActive()
{
    for (LongRunProgress* run = g_active; run; run = run->m_outer)
        run->Cancel();
}

void LongRunProgress::SetTiming(Timing timing)
{
    g_timing = timing;
}

simulation::ProgressObserver LongRunProgress::Observer()
{
    return [this](double n, double N) { return Tick(n, N); };
}

bool LongRunProgress::Live(const QObject* object) const
{
    for (; object; object = object->parent()) {
        if (m_live.contains(object))
            return true;
    }
    return false;
}

bool LongRunProgress::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == m_window) {
        Cancel(); // the window goes, and the program with it: the run must not hold it
        return false;
    }
    if (!IsInput(event))
        return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Cancel();
        return true;
    }
    if (Live(watched))
        return false;
    // Shortcuts belong to no window of their own; only live ones may act.
    if (event->type() == QEvent::Shortcut)
        return true;
    const auto* widget = qobject_cast<const QWidget*>(watched);
    return widget && widget->window() == m_window;
}

bool LongRunProgress::Tick(double n, double N)
{
    const qint64 now = m_clock.elapsed();
    if (now - m_lastRefresh >= g_timing.refreshMs) {
        m_lastRefresh = now;
        if (now >= g_timing.delayMs)
            ShowProgress(n, N);
        // setValue handles events only when the value changes, which on a
        // very long run can take minutes; before the dialog there is none.
        QCoreApplication::processEvents();
    }
    return !m_cancelled && !(m_dialog && m_dialog->wasCanceled());
}

void LongRunProgress::ShowProgress(double n, double N)
{
    if (!m_dialog) {
        m_dialog = std::make_unique<QProgressDialog>(
            m_task + QStringLiteral("…"), QStringLiteral("Cancelar"), 0, kSteps, m_window);
        m_dialog->setWindowTitle(command::ProgramName());
        // Not modal: a modal dialog would make the toolkit drop the window's
        // close request. The event filter holds the window's input instead.
        m_dialog->setWindowModality(Qt::NonModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoReset(false);
        m_dialog->setAutoClose(false);
        // Its own input is live too: "Cancelar", and Escape, which it takes as a
        // shortcut of its own while it has the focus (as a window manager gives it).
        m_live.append(m_dialog.get());
        // The run still works, but the window answers again.
        if (QGuiApplication::overrideCursor())
            QGuiApplication::changeOverrideCursor(Qt::BusyCursor);
    }
    if (std::isfinite(N) && N >= 1) {
        m_dialog->setLabelText(QStringLiteral("%1: paso %2 de %3").arg(m_task, command::StepCount(n), command::StepCount(N)));
        m_dialog->setValue(static_cast<int>(std::fmin(n / N, 1.0) * kSteps));
    } else {
        // No end in sight: a busy indicator.
        m_dialog->setLabelText(QStringLiteral("%1: paso %2").arg(m_task, command::StepCount(n)));
        m_dialog->setRange(0, 0);
        m_dialog->setValue(0);
    }
}

} // namespace ui
