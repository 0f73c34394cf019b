// SPDX-License-Identifier: GPL-3.0-or-later

// Seven field texts cut from the input (one a line) typed into a real window,
// offscreen, and "Graficar" pressed; an eighth line, if any, steers the run:
//   a leading 1, 2, 3  press "Cancelar" at that refresh of the progress dialog
//                      (otherwise never, unless the run is long);
//   an 'm' in it       show the messages in real modal boxes, closed as a user
//                      would, instead of taking them straight from the window.
// The scale message and a run-time error report are normal outcomes; a crash,
// a sanitizer report, an exception that escapes, a leak, a message out of
// place, a window left open or the main window gone is not.
//
// One window serves every input, and the progress dialog appears at the first
// report of a run, so long runs are reached in a few milliseconds. The window
// is repainted after every eighth input only: every input still draws into
// the plots' images, and a repaint only copies those to the screen, at more
// cost than the command. Run it with QT_SCALE_FACTOR set to reach a device
// pixel ratio other than 1.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include "command/runerrormessage.h"
#include "command/textnumber.h"
#include "plotting/scalecheck.h"
#include "simulation/circuitrun.h"
#include "ui/form1.h"
#include "ui/longrunprogress.h"

namespace {

// A run of more steps than this is always cancelled through the dialog: the
// dialog has come up by then, and the steps beyond add time, not coverage.
constexpr double kMostUncancelledSteps = 2 * simulation::kProgressInterval;
constexpr int kInputsPerRepaint = 8;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_plotcommand: %s\n", what);
    std::abort();
}

double Read(const QLineEdit* field)
{
    return command::TextToNumber(field->text());
}

struct Session {
    Session()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_plotcommand";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        ui::LongRunProgress::SetTiming({0, 0});
        form = new ui::Form1;
        form->show();
        for (const char* name : {"T2", "T3", "T4", "T5", "T6", "T7", "T8"}) {
            auto* field = form->findChild<QLineEdit*>(QLatin1String(name));
            // Repainting the typed texts is the toolkit's work and would cost
            // more than the command itself.
            field->setUpdatesEnabled(false);
            fields.append(field);
        }
        graficar = form->findChild<QPushButton*>(QStringLiteral("OnGraficar"));
        std::fprintf(stderr, "fuzz_plotcommand: device pixel ratio %g\n", form->devicePixelRatioF());
        // Runs inside every pass of an event loop during the command: the
        // progress dialog's refreshes and the message boxes' own loops.
        QObject::connect(&watcher, &QTimer::timeout, [this] { Watch(); });
        watcher.setInterval(0);
    }

    void Watch()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            const bool scale = box->text() == command::ScaleErrorMessage();
            if (box->icon() != (scale ? QMessageBox::NoIcon : QMessageBox::Warning))
                Fail("a message box with the wrong icon");
            Record(box->text());
            if (box->buttons().isEmpty())
                box->done(0);
            else
                box->buttons().first()->click();
        } else if (QProgressDialog* progress = ShownProgress()) {
            if (++refreshes == cancelAt) {
                for (QPushButton* button : progress->findChildren<QPushButton*>())
                    if (button->text() == QLatin1String("Cancelar"))
                        button->click();
            }
        }
    }

    // The progress dialog is not modal: the run holds the window's input itself.
    static QProgressDialog* ShownProgress()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(window); progress && progress->isVisible())
                return progress;
        return nullptr;
    }

    void Record(const QString& text)
    {
        // At most the scale message first, then one run-time error report.
        if (text.isEmpty())
            Fail("an empty message");
        if (text == command::ScaleErrorMessage()) {
            if (messages != 0)
                Fail("the scale message out of place");
            scaleMessage = true;
        } else if (warned) {
            Fail("a message that is neither the scale message nor one error report");
        } else {
            warned = true;
        }
        ++messages;
    }

    QApplication* app;
    QPointer<ui::Form1> form;
    QList<QLineEdit*> fields;
    QPushButton* graficar;
    QTimer watcher;
    long long inputs = 0;
    int refreshes = 0;
    int cancelAt = 0;
    int messages = 0;
    bool scaleMessage = false;
    bool warned = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Session session;

    const QList<QByteArray> lines = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\n');
    // A field keeps the previous input's text where this one is the same, as
    // typing it again would: the field's own layout of a text costs more than
    // the plot command's reading of it.
    for (int i = 0; i < 7; ++i) {
        const QString text = i < lines.size() ? QString::fromUtf8(lines[i]) : QString();
        if (session.fields[i]->text() != text)
            session.fields[i]->setText(text);
    }
    const QByteArray control = lines.size() > 7 ? lines[7] : QByteArray();
    const bool boxes = control.contains('m');
    session.cancelAt = !control.isEmpty() && control[0] >= '1' && control[0] <= '3' ? control[0] - '0' : 0;
    // Read back as the window reads it: the field may not hold the input's bytes.
    if (!(std::fabs(Read(session.fields[6])) <= kMostUncancelledSteps) && session.cancelAt == 0)
        session.cancelAt = 1;
    session.refreshes = 0;
    session.messages = 0;
    session.scaleMessage = false;
    session.warned = false;

    if (boxes)
        session.form->SetMessageHandler({});
    else
        session.form->SetMessageHandler([](const QString& text) { session.Record(text); });
    session.form->setUpdatesEnabled(++session.inputs % kInputsPerRepaint == 0);
    session.watcher.start();
    session.graficar->click();
    session.watcher.stop();
    const double scale = Read(session.fields[5]);
    QCoreApplication::processEvents();

    if (session.scaleMessage != (scale > 20 || scale <= 0))
        Fail("the scale message where the scale is usable, or none where it is not");
    if (!session.form || !session.form->isVisible())
        Fail("the window is gone");
    if (QApplication::activeModalWidget())
        Fail("a modal window was left open");
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window != session.form && window->isVisible())
            Fail("a window was left open");
    if (QGuiApplication::overrideCursor())
        Fail("the wait cursor was left on");
    return 0;
}
