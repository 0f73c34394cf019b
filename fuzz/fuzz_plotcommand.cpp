// Seven field texts cut from the input (one a line) typed into a real window,
// offscreen, and "Graficar" pressed. The scale message and a run-time error
// report are normal outcomes; a crash, a sanitizer report, an exception that
// escapes or a leak is not.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "form1.h"
#include "textnumber.h"

namespace {

// Runs that would take more than a moment are left to the tests that cancel
// them through the progress dialog.
constexpr double kMostSteps = 20000;

struct Session {
    Session()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_plotcommand";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        form = new ui::Form1;
        form->show();
        graficar = form->findChild<QPushButton*>(QStringLiteral("OnGraficar"));
        // Closes every message box as soon as its own event loop runs.
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->done(0);
        });
        closer.setInterval(0);
    }

    QApplication* app;
    ui::Form1* form;
    QPushButton* graficar;
    QTimer closer;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Session session;
    static const char* const fields[] = {"T2", "T3", "T4", "T5", "T6", "T7", "T8"};

    const QList<QByteArray> lines = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\n');
    const QByteArray steps = lines.size() > 6 ? lines[6] : QByteArray();
    const double n = ui::TextToNumber({steps.constData(), static_cast<std::size_t>(steps.size())});
    if (!(std::fabs(n) <= kMostSteps))
        return 0;

    for (int i = 0; i < 7; ++i) {
        const QString text = i < lines.size() ? QString::fromUtf8(lines[i]) : QString();
        session.form->findChild<QLineEdit*>(QLatin1String(fields[i]))->setText(text);
    }
    session.closer.start();
    session.graficar->click();
    session.closer.stop();
    QCoreApplication::processEvents();
    if (QApplication::activeModalWidget() || !session.form->isVisible())
        std::abort();
    return 0;
}
