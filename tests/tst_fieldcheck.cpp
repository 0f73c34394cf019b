// SPDX-License-Identifier: GPL-3.0-or-later

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "fieldcheck.h"
#include "form1.h"
#include "modalwatcher.h"
#include "residentmemory.h"

// The marks on fields whose text was not read whole, and what a field keeps.
class TestFieldCheck : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void reasons_data();
    void reasons();
    void markedAfterPlot_data();
    void markedAfterPlot();
    void longPastesLeaveMemoryFlat();

private:
    QLineEdit* Field(const QString& name) { return m_form->findChild<QLineEdit*>(name); }
    QStringList Plot();

    std::unique_ptr<ui::Form1> m_form;
};

void TestFieldCheck::init()
{
    m_form = std::make_unique<ui::Form1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestFieldCheck::cleanup()
{
    m_form.reset();
}

QStringList TestFieldCheck::Plot()
{
    ModalWatcher watcher;
    QTest::mouseClick(m_form->findChild<QPushButton*>(QStringLiteral("OnGraficar")), Qt::LeftButton);
    QStringList shown;
    for (const auto& message : watcher.messages)
        shown << message.text;
    return shown;
}

void TestFieldCheck::reasons_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason"); // empty: read whole, no mark

    QTest::newRow("a number") << "0.165" << QString();
    QTest::newRow("blanks around it") << " \t7  " << QString();
    QTest::newRow("beyond the double range, but whole") << "1e999" << QString();
    QTest::newRow("decimal comma") << "2,5"
                                   << "Se leyó 2: la coma no es separador decimal; escriba 2.5";
    QTest::newRow("comma first") << ",5"
                                 << "Se leyó 0: la coma no es separador decimal; escriba .5";
    QTest::newRow("comma between groups of three")
        << "1,000"
        << "Se leyó 1: la coma no es separador decimal; escriba 1.000 (si son miles, escríbalos sin separador: 1000)";
    QTest::newRow("two commas") << "1,5,6"
                                << "Se leyó 1: la coma no es separador decimal";
    QTest::newRow("a leading zero is no thousand") << "0,165"
                                                   << "Se leyó 0: la coma no es separador decimal; escriba 0.165";
    QTest::newRow("thousands of thousands, negative")
        << "-12,345,678"
        << "Se leyó -12: la coma no es separador decimal (si son miles, escríbalos sin separador: -12345678)";
    QTest::newRow("empty") << ""
                           << "Se leyó 0: el campo está vacío";
    QTest::newRow("only blanks") << "   "
                                 << "Se leyó 0: el campo está vacío";
    QTest::newRow("a unit after the number") << "4 V"
                                             << "Se leyó 4: «V» no forma parte del número";
    QTest::newRow("letters after the number") << "4abc"
                                              << "Se leyó 4: «abc» no forma parte del número";
    QTest::newRow("letters first") << "abc"
                                   << "Se leyó 0: el texto no empieza con un número";
    QTest::newRow("blanks, then letters") << " \tabc"
                                          << "Se leyó 0: el texto no empieza con un número";
    QTest::newRow("a sign alone, then digits after a blank") << "- 4"
                                                             << "Se leyó 0: el texto no empieza con un número";
    QTest::newRow("blanks, then a comma") << "  ,5"
                                          << "Se leyó 0: la coma no es separador decimal; escriba .5";
    QTest::newRow("blank between digit groups") << "1 000"
                                                << "Se leyó 1: un espacio termina el número; escriba 1000";
    QTest::newRow("hexadecimal") << "0x10"
                                 << "Se leyó 0: «x10» no forma parte del número";
    QTest::newRow("infinite, then a letter") << "-1e999x"
                                             << "Se leyó menos infinito: «x» no forma parte del número";
    QTest::newRow("accented letter after digits") << "12ó"
                                                  << "Se leyó 12: «ó» no forma parte del número";
    QTest::newRow("accented letter first") << "ó12"
                                           << "Se leyó 0: el texto no empieza con un número";
}

void TestFieldCheck::reasons()
{
    QFETCH(QString, text);
    QFETCH(QString, reason);
    QCOMPARE(ui::UnreadReason(text), reason);
}

void TestFieldCheck::markedAfterPlot_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("markedAfterBackspace"); // the text with its last character gone
    QTest::addColumn<QString>("corrected");
    QTest::addColumn<int>("messages"); // what the plot command itself shows

    QTest::newRow("frequency with a comma") << "T3"
                                            << "0,165" << true << "0.165" << 0;
    QTest::newRow("inductance with a comma, a run-time error") << "T6"
                                                               << "0,5" << true << "0.5" << 1;
    QTest::newRow("empty scale, refused") << "T7"
                                          << "" << true << "4" << 1;
    QTest::newRow("steps with a thousands comma") << "T8"
                                                  << "1,000" << true << "1000" << 0;
    QTest::newRow("amplitude with a unit") << "T2"
                                           << "2000 V" << false << "2000" << 0;
}

void TestFieldCheck::markedAfterPlot()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, markedAfterBackspace);
    QFETCH(QString, corrected);
    QFETCH(int, messages);

    QLineEdit* edit = Field(field);
    const QColor base = edit->palette().color(QPalette::Base);
    QVERIFY(base != ui::kUnreadColour);
    // A first command checks the fields as they start; the next must see what changed since.
    QVERIFY(Plot().isEmpty());
    edit->setText(text);
    QCOMPARE(edit->palette().color(QPalette::Base), base); // nothing checks while typing

    QCOMPARE(Plot().size(), messages);
    // Marked without a box of its own: the command's messages were all.
    QCOMPARE(edit->palette().color(QPalette::Base), ui::kUnreadColour);
    QCOMPARE(edit->toolTip(), ui::UnreadReason(text));
    QVERIFY(!edit->toolTip().isEmpty());
    for (const char* other : {"T2", "T3", "T4", "T5", "T6", "T7", "T8"}) {
        if (field != QLatin1String(other)) {
            QCOMPARE(Field(other)->palette().color(QPalette::Base), base);
            QCOMPARE(Field(other)->toolTip(), QString());
        }
    }

    // The mark follows the text: it says what the text reads now, and goes once it reads whole.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->palette().color(QPalette::Base), markedAfterBackspace ? ui::kUnreadColour : base);
    QCOMPARE(edit->toolTip(), ui::UnreadReason(edit->text()));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, corrected);
    QCOMPARE(edit->palette().color(QPalette::Base), base);
    QCOMPARE(edit->toolTip(), QString());

    // A second plot with the corrected text leaves it unmarked.
    Plot();
    QCOMPARE(edit->palette().color(QPalette::Base), base);
}

void TestFieldCheck::longPastesLeaveMemoryFlat()
{
    // A paste of a long text, over and over, into one field: each used to
    // keep its megabyte in the field's undo history.
    QLineEdit* edit = Field(QStringLiteral("T3"));
    QApplication::clipboard()->setText(QString(1 << 20, QLatin1Char('7')));
    edit->setFocus();
    qint64 residentAfterWarmUp = 0;
    for (int paste = 0; paste < 100; ++paste) {
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        if (paste == 9)
            residentAfterWarmUp = ResidentKiB();
    }
    const qint64 residentAtEnd = ResidentKiB();
    qInfo("resident memory after 10 long pastes: %lld KiB, after 100: %lld KiB", residentAfterWarmUp, residentAtEnd);
#if defined(__SANITIZE_ADDRESS__)
    Q_UNUSED(residentAfterWarmUp); // freed memory sits in quarantine there
#else
    QVERIFY2(residentAtEnd - residentAfterWarmUp < 2048,
             qPrintable(QStringLiteral("grew by %1 KiB").arg(residentAtEnd - residentAfterWarmUp)));
#endif
    QCOMPARE(edit->text(), QString(64, QLatin1Char('7')));
}

QTEST_MAIN(TestFieldCheck)
#include "tst_fieldcheck.moc"
