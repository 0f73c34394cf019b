// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <ctime>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// The processor time this process has used, all its threads, in milliseconds:
// the work a command does, which a busy machine does not stretch as it
// stretches the time on the clock.
inline qint64 ProcessCpuMs()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return qint64(used.tv_sec) * 1000 + used.tv_nsec / 1000000;
}

// Modal boxes block a test inside the click that opened them. A watcher polls
// for them while the click runs, records what they showed and closes them:
// a message box with its first button, a progress dialog with "Cancelar"
// (or Escape) once it has been up for cancelAfterMs.
class ModalWatcher : public QObject {
public:
    // How the progress dialog is cancelled: its button, or Escape with the
    // keyboard focus on the dialog, as a window manager gives a new window.
    // Should Escape not cancel, the button follows after two seconds of the
    // process's work (or a minute on the clock), so that the test fails on
    // the work done after the cancel instead of hanging.
    enum class Cancel { Button,
                        EscapeOnDialog };

    struct Message {
        QString text;
        QString title;
        QMessageBox::Icon icon;
        QStringList buttons;
    };

    // For a command that must run to its end however long a busy machine takes.
    static constexpr int kNeverCancel = 24 * 3600 * 1000;

    explicit ModalWatcher(int cancelAfterMs = 300, int pollMs = 20, Cancel cancel = Cancel::Button)
        : m_cancelAfterMs(cancelAfterMs)
        , m_cancel(cancel)
    {
        m_timer.setInterval(pollMs);
        connect(&m_timer, &QTimer::timeout, this, &ModalWatcher::Poll);
        m_timer.start();
        m_clock.start();
    }

    QList<Message> messages;
    qint64 progressShownAtMs = -1; // since the watcher started
    qint64 cancelledAtMs = -1;
    QString progressLabel;     // as last seen
    bool progressBusy = false; // a busy indicator instead of a percentage
    bool escapeWentToActiveDialog = false;

    qint64 elapsedMs() const { return m_clock.elapsed(); }
    // The process's work since the cancel: a command that kept running would
    // show here, however busy the machine.
    qint64 workSinceCancelMs() const { return ProcessCpuMs() - m_cancelledAtCpuMs; }

    // What the box shows; then it is closed with its first button.
    static Message RecordAndClose(QMessageBox* box)
    {
        QStringList buttons;
        for (QAbstractButton* button : box->buttons())
            buttons << button->text().remove(QLatin1Char('&'));
        Message message{box->text(), box->windowTitle(), box->icon(), buttons};
        if (!box->buttons().isEmpty())
            box->buttons().first()->click();
        else
            box->done(0); // never leave a test hanging on a box without buttons
        return message;
    }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && qobject_cast<QProgressDialog*>(top))
                    modal = top;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages.append(RecordAndClose(box));
        } else if (auto* progress = qobject_cast<QProgressDialog*>(modal)) {
            if (progressShownAtMs < 0)
                progressShownAtMs = m_clock.elapsed();
            progressLabel = progress->labelText();
            progressBusy = progress->maximum() == 0;
            if (cancelledAtMs < 0 && m_clock.elapsed() - progressShownAtMs >= m_cancelAfterMs) {
                if (m_cancel == Cancel::EscapeOnDialog) {
                    progress->activateWindow();
                    escapeWentToActiveDialog = QTest::qWaitForWindowActive(progress, 60000);
                    MarkCancel();
                    QTest::keyClick(progress, Qt::Key_Escape);
                } else {
                    MarkCancel();
                    ClickCancelar(progress);
                }
            } else if (cancelledAtMs >= 0 && (workSinceCancelMs() >= 2000 || m_clock.elapsed() - cancelledAtMs >= 60000)) {
                ClickCancelar(progress);
            }
        }
    }

    void MarkCancel()
    {
        cancelledAtMs = m_clock.elapsed();
        m_cancelledAtCpuMs = ProcessCpuMs();
    }

    static void ClickCancelar(QProgressDialog* progress)
    {
        for (QPushButton* button : progress->findChildren<QPushButton*>())
            if (button->text() == QLatin1String("Cancelar"))
                button->click();
    }

    int m_cancelAfterMs;
    Cancel m_cancel;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_cancelledAtCpuMs = 0;
};
