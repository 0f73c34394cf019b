#pragma once

#include <memory>

#include <QElapsedTimer>
#include <QString>

#include "circuitrun.h"

class QProgressDialog;
class QWidget;

namespace ui {

// Keeps a long run answerable: after about a second a modal progress dialog
// with "Cancelar" appears; cancelling stops the run and keeps what it drew.
// A shorter run never sees it. `task` names what the run is for.
class LongRunProgress {
public:
    explicit LongRunProgress(QWidget* parent, QString task = QStringLiteral("Calculando la corriente"));
    ~LongRunProgress();

    simulation::ProgressObserver Observer();

    // How long a run goes before the dialog appears, and how often it is
    // brought up to date after that. The program keeps the defaults; a fuzzer
    // sets both to zero to reach the dialog on every run that reports progress.
    struct Timing {
        qint64 delayMs = 1000;
        qint64 refreshMs = 50;
    };
    static void SetTiming(Timing timing);

private:
    bool Tick(double n, double N);

    QWidget* m_parent;
    QString m_task;
    QElapsedTimer m_clock;
    qint64 m_lastShown = 0;
    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace ui
