// SPDX-License-Identifier: GPL-3.0-or-later

#include <random>

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "command/runerrormessage.h"
#include "command/textnumber.h"
#include "ui/form1.h"
#include "ui/plotwidget.h"
#include "filedialogwatcher.h"
#include "modalwatcher.h"
#include "plotexpectations.h"
#include "residentmemory.h"

using simulation::CircuitParameters;

namespace {

// Texts a user could type or paste into any field.
const QStringList kNasty = {
    QString(),
    QStringLiteral("-"),
    QStringLiteral("."),
    QStringLiteral("1e999"),
    QStringLiteral("-1e999"),
    QStringLiteral("nan"),
    QStringLiteral("inf"),
    QStringLiteral("0x10"),
    QStringLiteral("1e-320"),
    QStringLiteral("   7"),
    QStringLiteral("7   "),
    QString(400, QLatin1Char('9')),
    QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QStringLiteral("1"),
    QStringLiteral("ñandú"),
    QStringLiteral("€5"),
    QStringLiteral("2,5"),
    QStringLiteral("0"),
    QStringLiteral("-3"),
    QStringLiteral("0.5"),
    QStringLiteral("1e308"),
    QStringLiteral("-1e-300"),
    QStringLiteral("\t12"),
    QStringLiteral("1.5e3abc"),
};

// Steps that finish quickly, whatever they give.
const QStringList kSteps = {
    QStringLiteral("0"),
    QStringLiteral("-5"),
    QStringLiteral("10.5"),
    QStringLiteral("0.5"),
    QStringLiteral("320"),
    QStringLiteral("3000"),
    QStringLiteral("1e-320"),
    QStringLiteral("abc"),
    QString(),
    QStringLiteral("-1e999"),
    QStringLiteral("2,5"),
};

// Steps that would run for hours: the test cancels them through the dialog.
const QStringList kEndless = {QStringLiteral("1e10"), QStringLiteral("1e999"), QStringLiteral("1e300")};

const char* const kFields[] = {"T2", "T3", "T4", "T5", "T6", "T7", "T8"};
const char* const kDefaults[] = {"2000", "0.165", "90", "1000", "100", "4", "320"};

} // namespace

// Presses "Graficar" a few thousand times on one window with random field
// texts and checks each outcome against what those texts must give.
class TestManyCommands : public QObject {
    Q_OBJECT

private slots:
    void manyCommandsInARow();
    void manyExportsInARow();
};

void TestManyCommands::manyCommandsInARow()
{
    const int commands = qEnvironmentVariableIntValue("MANY_COMMANDS") > 0
        ? qEnvironmentVariableIntValue("MANY_COMMANDS")
        : 2000;

    ui::Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* graficar = form.findChild<QPushButton*>(QStringLiteral("OnGraficar"));
    auto* pic1 = form.findChild<ui::PlotWidget*>(QStringLiteral("Pic1"));
    auto* pic2 = form.findChild<ui::PlotWidget*>(QStringLiteral("Pic2"));
    const QRgb foreground = pic1->foregroundColour().rgb();

    std::mt19937 random(20261218); // fixed, so that a failure can be replayed
    const auto pick = [&](const QStringList& list) {
        return list[std::uniform_int_distribution<int>(0, int(list.size()) - 1)(random)];
    };
    const auto chance = [&](double p) { return std::bernoulli_distribution(p)(random); };

    qint64 residentAfterWarmUp = 0;
    int endless = 0;
    int refusals = 0, errors = 0, clean = 0;
    for (int command = 0; command < commands; ++command) {
        QStringList texts;
        for (int field = 0; field < 7; ++field) {
            const bool steps = field == 6;
            texts << (chance(0.6) ? QString::fromLatin1(kDefaults[field]) : pick(steps ? kSteps : kNasty));
        }
        // A handful of runs with no end in sight, spread over the session.
        const bool cancel = command % (commands / 3 + 1) == commands / 6;
        if (cancel)
            texts[6] = kEndless[endless++ % kEndless.size()];
        for (int field = 0; field < 7; ++field) {
            auto* edit = form.findChild<QLineEdit*>(QLatin1String(kFields[field]));
            edit->setText(texts[field]);
            texts[field] = edit->text(); // what the field kept of a long text
        }

        const CircuitParameters p{command::TextToNumber(texts[0]), command::TextToNumber(texts[1]), command::TextToNumber(texts[2]),
                                  command::TextToNumber(texts[3]), command::TextToNumber(texts[4]), command::TextToNumber(texts[6])};
        const double scale = command::TextToNumber(texts[5]);
        const bool scaleRefused = scale > 20 || scale <= 0;
        // Accepted, but nothing is left of it in single precision: the plots refuse it.
        const bool scaleVanishes = !scaleRefused && static_cast<float>(scale) == 0;

        ModalWatcher watcher(100, 1);
        QTest::mouseClick(graficar, Qt::LeftButton);
        QCoreApplication::processEvents();
        const QString context = QStringLiteral("command %1: %2").arg(command).arg(texts.join(QStringLiteral(" | ")));

        QVERIFY2(form.isVisible(), qPrintable(context));
        QVERIFY2(!QApplication::activeModalWidget(), qPrintable(context));
        QStringList expected;
        if (scaleRefused)
            expected << QStringLiteral("ERROR DE ESCALA");
        const QImage left = pic1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage right = pic2->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const command::FieldTexts typed{texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6]};
        if (scaleVanishes) {
            expected << command::RunErrorMessage(plotting::RunTimeErrorKind::SurfaceFailure, p, typed);
        } else if (cancel) {
            QVERIFY2(watcher.cancelledAtMs > 0, qPrintable(context));
            VerifyAxes(left, foreground, scaleRefused ? 20.0 : scale);
            VerifyAxes(right, foreground, scaleRefused ? 20.0 : scale);
        } else {
            const Computed computed = ComputedPoints(p);
            if (computed.fault)
                expected << command::RunErrorMessage(*computed.fault, p, typed);
            int visible = 0;
            VerifyPicture(left, right, scaleRefused ? 20.0 : scale, p, foreground, &visible);
        }
        QStringList shown;
        for (const auto& message : watcher.messages)
            shown << message.text;
        QCOMPARE(shown, expected);
        refusals += scaleRefused;
        errors += expected.size() - scaleRefused;
        clean += expected.isEmpty() && !cancel;
        if (QTest::currentTestFailed())
            qFatal("%s", qPrintable(context));

        if (command == 99)
            residentAfterWarmUp = ResidentKiB();
    }
    QCOMPARE(endless, 3);
    // The session went through every kind of outcome.
    qInfo("%d commands: %d scale refusals, %d run-time errors, %d without any message, %d cancelled",
          commands, refusals, errors, clean, endless);
    QVERIFY(refusals > 0 && errors > 0 && clean > 0);

    // Nothing piles up from one command to the next.
    const qint64 residentAtEnd = ResidentKiB();
    qInfo("resident memory after 100 commands: %lld KiB, after %d: %lld KiB", residentAfterWarmUp,
          commands, residentAtEnd);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory back in quarantine, so resident
    // memory grows by design; LeakSanitizer checks this build instead.
    Q_UNUSED(residentAfterWarmUp);
#else
    QVERIFY2(residentAtEnd - residentAfterWarmUp < 1024,
             qPrintable(QStringLiteral("grew by %1 KiB").arg(residentAtEnd - residentAfterWarmUp)));
#endif
}

void TestManyCommands::manyExportsInARow()
{
    // "Exportar puntos…" and "Guardar imagen…" by turns, each through the save dialog.
    constexpr int kWarmUp = 20;
    constexpr int kExports = 200;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The dialog's own settings go to a home of this test's.
    qputenv("HOME", QFile::encodeName(folder.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath(QStringLiteral(".config"))));
    ui::Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    {
        ModalWatcher watcher;
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("OnGraficar")), Qt::LeftButton);
        QVERIFY(watcher.messages.isEmpty());
    }
    auto* field = form.findChild<QLineEdit*>(QStringLiteral("T2"));
    qint64 residentAfterWarmUp = 0;
    for (int n = 0; n < kWarmUp + kExports; ++n) {
        const bool points = n % 2 == 0;
        const QString path = folder.filePath(points ? QStringLiteral("puntos.csv") : QStringLiteral("ventana.png"));
        QFile::remove(path);
        // Without a window manager nothing gives the window back its activation after the dialog.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        FileDialogWatcher watcher(path);
        QTest::keyClick(field, points ? Qt::Key_E : Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path) && !QApplication::activeModalWidget(), 60000);
        QCOMPARE(watcher.proposed.size(), 1);
        QVERIFY(watcher.messages.isEmpty());
        if (n + 1 == kWarmUp)
            residentAfterWarmUp = LiveResidentKiB();
    }
    const qint64 residentAtEnd = LiveResidentKiB();
    qInfo("resident memory after %d exports: %lld KiB, after %d more: %lld KiB", kWarmUp, residentAfterWarmUp,
          kExports, residentAtEnd);
#if defined(__SANITIZE_ADDRESS__)
    Q_UNUSED(residentAfterWarmUp); // see manyCommandsInARow
#else
    QVERIFY2(residentAtEnd - residentAfterWarmUp < 2048,
             qPrintable(QStringLiteral("grew by %1 KiB").arg(residentAtEnd - residentAfterWarmUp)));
#endif
}

QTEST_MAIN(TestManyCommands)
#include "tst_manycommands.moc"
