// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include "command/stepcount.h"
#include "simulation/circuitrun.h"

class QProgressDialog;
class QWidget;

namespace ui {

// Keeps a long run answerable. Events are handled every few tens of
// milliseconds from the start, but input meant for the parent's window is held
// back, except for the objects named as still live (and their children): the
// window cannot start a second command inside the first. Escape anywhere, a
// close of the window, Cancel() or CancelActive() stop the run; after about a
// second a progress dialog with "Cancelar" appears. What the run drew stays.
// A shorter run never sees the dialog. `task` names what the run is for.
class LongRunProgress : public QObject {
public:
    LongRunProgress(QWidget* parent, QString task, QList<QObject*> stillLive = {});
    ~LongRunProgress() override;
    LongRunProgress(const LongRunProgress&) = delete;
    LongRunProgress& operator=(const LongRunProgress&) = delete;

    simulation::ProgressObserver Observer();

    // The run stops at its next tick.
    void Cancel() { m_cancelled = true; }
    bool Cancelled() const { return m_cancelled; }
    // Stops the run in progress, if there is one: for the exit command.
    static void CancelActive();

    // How long a run goes before the dialog appears, and how often it is
    // brought up to date after that. The program keeps the defaults; a fuzzer
    // sets both to zero to reach the dialog on every run that reports progress.
    struct Timing {
        qint64 delayMs = 1000;
        qint64 refreshMs = 50;
    };
    static void SetTiming(Timing timing);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Tick(double n, double N);
    void ShowProgress(double n, double N);
    bool Live(const QObject* object) const;

    QWidget* m_window;
    QString m_task;
    QList<QObject*> m_live;
    LongRunProgress* m_outer;
    bool m_cancelled = false;
    QElapsedTimer m_clock;
    qint64 m_lastRefresh = 0;
    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace ui
