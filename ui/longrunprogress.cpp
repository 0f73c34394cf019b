#include "longrunprogress.h"

#include <cmath>
#include <utility>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProgressDialog>

namespace ui {

namespace {

constexpr int kSteps = 1000;

LongRunProgress::Timing g_timing;

} // namespace

LongRunProgress::LongRunProgress(QWidget* parent, QString task)
    : m_parent(parent)
    , m_task(std::move(task))
{
    m_clock.start();
}

LongRunProgress::~LongRunProgress() = default;

void LongRunProgress::SetTiming(Timing timing)
{
    g_timing = timing;
}

simulation::ProgressObserver LongRunProgress::Observer()
{
    return [this](double n, double N) { return Tick(n, N); };
}

bool LongRunProgress::Tick(double n, double N)
{
    const qint64 now = m_clock.elapsed();
    if (now < g_timing.delayMs || now - m_lastShown < g_timing.refreshMs)
        return !(m_dialog && m_dialog->wasCanceled());
    m_lastShown = now;

    if (!m_dialog) {
        m_dialog = std::make_unique<QProgressDialog>(
            m_task + QStringLiteral("…"), QStringLiteral("Cancelar"), 0, kSteps, m_parent);
        m_dialog->setWindowTitle(QGuiApplication::applicationDisplayName());
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoReset(false);
        m_dialog->setAutoClose(false);
        // The run still works, but the window answers again.
        if (QGuiApplication::overrideCursor())
            QGuiApplication::changeOverrideCursor(Qt::BusyCursor);
    }
    const double fraction = n / N;
    if (std::isfinite(fraction) && fraction >= 0) {
        m_dialog->setLabelText(QStringLiteral("%1: paso %2 de %3")
                                   .arg(m_task, QString::number(n, 'f', 0), QString::number(N, 'g', 15)));
        m_dialog->setValue(static_cast<int>(std::fmin(fraction, 1.0) * kSteps));
    } else {
        m_dialog->setRange(0, 0); // no end in sight: a busy indicator
    }
    // setValue handles events only when the value changes, which on a very
    // long run can take minutes; the Cancel button must answer within a tick.
    QCoreApplication::processEvents();
    return !m_dialog->wasCanceled();
}

} // namespace ui
