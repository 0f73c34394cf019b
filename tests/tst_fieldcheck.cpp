// SPDX-License-Identifier: GPL-3.0-or-later

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "analysis/fieldcheck.h"
#include "command/runerrormessage.h"
#include "ui/form1.h"
#include "modalwatcher.h"
#include "residentmemory.h"

// The marks on fields whose text was not read whole, and what a field keeps.
class TestFieldCheck : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // QtTest pairs a slot with the one of the same name plus _data: the _data slot builds a table,
    // and its partner runs once for each row, reading the columns by name with QFETCH. A column
    // name or type that differs between the two fails at run time, not when compiling.
    void reasons_data();
    void reasons();
    void finiteReasons_data();
    void finiteReasons();
    void markedAfterPlot_data();
    void markedAfterPlot();
    void endlessStepsMarkedOnceCancelled();
    void stepBeyondStability_data();
    void stepBeyondStability();
    void contrastRatio_data();
    void contrastRatio();
    void unreadColourKeepsTextReadable_data();
    void unreadColourKeepsTextReadable();
    void markReadableInLightAndDarkPalettes_data();
    void markReadableInLightAndDarkPalettes();
    void longPastesLeaveMemoryFlat();

private:
    // Gives null when the window has no line edit of that object name. The callers use the result
    // unchecked, so renaming a field in the form crashes these tests instead of failing them.
    QLineEdit* Field(const QString& name) { return m_form->findChild<QLineEdit*>(name); }
    QStringList Plot();

    // Owned here and alive only between init() and cleanup(). Field pointers taken from it must
    // not outlive the test that took them.
    std::unique_ptr<ui::Form1> m_form;
};

// QtTest calls this before each test function and again before each data row, so a row starts with
// fresh field texts, no marks and no earlier plot.
void TestFieldCheck::init()
{
    m_form = std::make_unique<ui::Form1>();
    m_form->show();
    // A QVERIFY that fails here returns from init() and QtTest skips the test body. Waiting
    // matters because the tests send mouse and key events to the window and grab its pixels.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestFieldCheck::cleanup()
{
    // Destroys the window now, so that nothing of it is left when the next init() builds another.
    m_form.reset();
}

// Runs the plot command through its real button and returns the texts of the message boxes it
// showed, in the order the watcher holds them. An empty list means that the command ran without a
// word to the user.
QStringList TestFieldCheck::Plot()
{
    // Must exist before the click: the click is delivered synchronously, so the whole command,
    // boxes included, is over when mouseClick returns.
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
    // Whole reading is about the characters used, not the value: the text overflows to infinity,
    // yet nothing of it is left over. finiteReasons_data() has the same text for a field that does
    // not accept this.
    QTest::newRow("beyond the double range, but whole") << "1e999" << QString();
    QTest::newRow("decimal comma") << "2,5"
                                   << "Se leyó 2: la coma no es separador decimal; escriba 2.5";
    QTest::newRow("comma first") << ",5"
                                 << "Se leyó 0: la coma no es separador decimal; escriba .5";
    // A single comma before exactly three digits is ambiguous, so the reason offers both readings:
    // 1.000 as a decimal and 1000 as thousands.
    QTest::newRow("comma between groups of three")
        << "1,000"
        << "Se leyó 1: la coma no es separador decimal; escriba 1.000 (si son miles, escríbalos sin separador: 1000)";
    // Changing both commas to points would give 1.5.6, which is no number, and the groups are not
    // of three digits, so neither suggestion is made.
    QTest::newRow("two commas") << "1,5,6"
                                << "Se leyó 1: la coma no es separador decimal";
    // Three digits follow the comma here too, but a group of thousands does not begin with 0, so
    // only the decimal reading is offered.
    QTest::newRow("a leading zero is no thousand") << "0,165"
                                                   << "Se leyó 0: la coma no es separador decimal; escriba 0.165";
    // Two commas rule out a decimal reading, while the groups of three still allow thousands: only
    // -12345678 is suggested, with its sign kept.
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
    // Reading stops after the 0, as no hexadecimal is understood; the rest is quoted from the x
    // on.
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
    QCOMPARE(command::UnreadReason(text), reason);
}

void TestFieldCheck::finiteReasons_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason"); // for a field that needs a finite number; empty: no mark

    QTest::newRow("a number") << "320" << QString();
    // The upper edge of what passes: one step further and the text would read as infinity.
    QTest::newRow("the largest double") << "1.7976931348623157e308" << QString();
    QTest::newRow("beyond the double range") << "1e999"
                                             << "Se leyó infinito: hace falta un número finito";
    QTest::newRow("below minus the double range, blanks around") << " -1e999\t"
                                                                 << "Se leyó menos infinito: hace falta un número finito";
    // Both reasons apply to this text. The unread part wins, and the demand for a finite number is
    // not added to it.
    QTest::newRow("read in part: that reason first") << "1e999x"
                                                     << "Se leyó infinito: «x» no forma parte del número";
    QTest::newRow("empty") << ""
                           << "Se leyó 0: el campo está vacío";
}

void TestFieldCheck::finiteReasons()
{
    QFETCH(QString, text);
    QFETCH(QString, reason);
    QCOMPARE(command::UnreadReason(text, command::FieldNeeds::FiniteNumber), reason);
}

void TestFieldCheck::markedAfterPlot_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("markedAfterBackspace"); // the text with its last character gone
    QTest::addColumn<QString>("corrected");
    QTest::addColumn<int>("messages"); // what the plot command itself shows

    // Traced through the test: "0,165" is marked after the plot, Backspace leaves "0,16", which
    // still has its comma and so its mark, and typing 0.165 clears it. The plot with the frequency
    // read as 0 shows no message.
    QTest::newRow("frequency with a comma") << "T3"
                                            << "0,165" << true << "0.165" << 0;
    // Only the 0 before the comma is read, so the run gets an inductance of 0 and reports its own
    // error. That one box is the command's, not the mark's.
    QTest::newRow("inductance with a comma, a run-time error") << "T6"
                                                               << "0,5" << true << "0.5" << 1;
    QTest::newRow("empty scale, refused") << "T7"
                                          << "" << true << "4" << 1;
    // Read as 12 steps, as few as the window's circuit keeps stable: fewer would be warned of too.
    QTest::newRow("steps with a thousands comma") << "T8"
                                                  << "12,000" << true << "12000" << 0;
    // The one row whose mark goes with Backspace: "2000 V" becomes "2000 ", and blanks around a
    // number do not keep it from being read whole.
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
    // Were the normal background equal to the mark's colour, the comparisons below could not tell
    // a marked field from an unmarked one.
    QVERIFY(base != analysis::kUnreadColour);
    // A first command checks the fields as they start; the next must see what changed since.
    QVERIFY(Plot().isEmpty());
    edit->setText(text);
    QCOMPARE(edit->palette().color(QPalette::Base), base); // nothing checks while typing

    QCOMPARE(Plot().size(), messages);
    // Marked without a box of its own: the command's messages were all.
    QCOMPARE(edit->palette().color(QPalette::Base), analysis::kUnreadColour);
    QCOMPARE(edit->toolTip(), command::UnreadReason(text));
    // UnreadReason() is empty for text read whole, so the comparison above would also hold with
    // both sides empty.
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
    QCOMPARE(edit->palette().color(QPalette::Base), markedAfterBackspace ? analysis::kUnreadColour : base);
    // The expected reason is worked out from the text as it now stands, so a tooltip left over
    // from before Backspace fails here.
    QCOMPARE(edit->toolTip(), command::UnreadReason(edit->text()));
    // Selecting everything first makes the first typed character replace the old text. Typing,
    // unlike setText(), goes through the field's own key handling.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, corrected);
    QCOMPARE(edit->palette().color(QPalette::Base), base);
    QCOMPARE(edit->toolTip(), QString());

    // A second plot with the corrected text leaves it unmarked.
    Plot();
    QCOMPARE(edit->palette().color(QPalette::Base), base);
}

void TestFieldCheck::endlessStepsMarkedOnceCancelled()
{
    // Infinitely many steps: the run goes on until it is cancelled, as any
    // long run, and then the steps' field says why; a field that takes any
    // number does not.
    QLineEdit* steps = Field(QStringLiteral("T8"));
    QLineEdit* amplitude = Field(QStringLiteral("T2"));
    const QColor base = steps->palette().color(QPalette::Base);
    steps->setText(QStringLiteral("1e999"));
    QTimer escape;
    int pressed = 0;
    // Plot() blocks until the run ends, so this timer can fire only if the run itself processes
    // events. It repeats because a single press might come before the run is ready to be
    // cancelled.
    connect(&escape, &QTimer::timeout, this, [&] {
        ++pressed;
        QTest::keyClick(m_form.get(), Qt::Key_Escape);
    });
    escape.start(200);
    QVERIFY(Plot().isEmpty());
    escape.stop();
    // No event loop runs between Plot() returning and stop(), so a press counted here happened
    // during the plot.
    QVERIFY(pressed > 0);
    QVERIFY(m_form->lastPlot()->points.has_value()); // cancelled, what was drawn kept
    QCOMPARE(steps->palette().color(QPalette::Base), analysis::kUnreadColour);
    QCOMPARE(steps->toolTip(), QStringLiteral("Se leyó infinito: hace falta un número finito"));

    // The amplitude takes any number, infinity included. Its plot's messages are ignored, since
    // only the missing mark matters here.
    amplitude->setText(QStringLiteral("1e999"));
    QTest::keyClick(steps, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(steps, QStringLiteral("320"));
    QCOMPARE(steps->palette().color(QPalette::Base), base);
    QCOMPARE(steps->toolTip(), QString());
    Plot();
    QCOMPARE(amplitude->palette().color(QPalette::Base), base);
    QCOMPARE(amplitude->toolTip(), QString());
}

void TestFieldCheck::stepBeyondStability_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("readInPart"); // the text's own reason, if any

    QTest::newRow("typed whole") << "500" << QString();
    QTest::newRow("read in part too") << "500,5"
                                      << "Se leyó 500: la coma no es separador decimal; escriba 500.5";
}

void TestFieldCheck::stepBeyondStability()
{
    QFETCH(QString, steps);
    QFETCH(QString, readInPart);

    // At 500 steps this circuit's computed current grows to 2.7e114 A without
    // a fault of the arithmetic: no message, but «Iteraciones» is marked.
    QLineEdit* N = Field(QStringLiteral("T8"));
    const QColor base = N->palette().color(QPalette::Base);
    // These give R/L = 20/0.04 = 500 per second. Over the command's 3.1416 s, the step times R/L
    // is about 3.14 at 500 steps and 2.79 at the 564 the warning asks for.
    for (const auto& [field, text] : {std::pair{"T3", "60"}, std::pair{"T5", "20"}, std::pair{"T6", "0.04"}})
        Field(field)->setText(text);
    N->setText(steps);
    QVERIFY(Plot().isEmpty());
    QVERIFY(m_form->lastPlot() && !m_form->lastPlot()->error);
    QCOMPARE(N->palette().color(QPalette::Base), analysis::kUnreadColour);
    // The same inputs as the window's, rebuilt as texts: T3 is f, T5 is R, T6 is L and T8 is N.
    // Fields not set here keep their initial texts on both sides, so a new field changed above has
    // to be changed here too.
    command::FieldTexts texts = command::InitialFieldTexts();
    texts.f = QStringLiteral("60");
    texts.R = QStringLiteral("20");
    texts.L = QStringLiteral("0.04");
    texts.N = steps;
    const QString warning = command::UnstableStepWarning(*m_form->lastPlot(), texts);
    // The expected tooltip is built from this same function, so a literal piece of it is checked
    // to pin down the number itself.
    QVERIFY(warning.contains(QStringLiteral("Use al menos 564 iteraciones.")));
    // The reason for the text comes first, then a blank line, then the warning. Only the first
    // part follows typing, which is why the warning stands alone after the edit below.
    const QString tooltip = readInPart.isEmpty() ? warning : readInPart + QStringLiteral("\n\n") + warning;
    QCOMPARE(N->toolTip(), tooltip);
    QCOMPARE(N->accessibleDescription(), tooltip);
    for (const char* other : {"T2", "T3", "T4", "T5", "T6", "T7"})
        QCOMPARE(Field(other)->toolTip(), QString());

    // The warning is the command's: it stays while the text is edited, until the next plot.
    N->setText(QStringLiteral("564"));
    QCOMPARE(N->palette().color(QPalette::Base), analysis::kUnreadColour);
    QCOMPARE(N->toolTip(), warning);
    QVERIFY(Plot().isEmpty());
    QCOMPARE(N->palette().color(QPalette::Base), base);
    QCOMPARE(N->toolTip(), QString());
    QCOMPARE(N->accessibleDescription(), QString());
}

void TestFieldCheck::contrastRatio_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio"); // to two decimals
    // Luminance runs from 0 for black to 1 for white, and the ratio is (lighter + 0.05) / (darker
    // + 0.05): 1.05 / 0.05 = 21, the largest there is.
    QTest::newRow("black and white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("white and black, either order") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("one colour") << QColor(255, 220, 160) << QColor(255, 220, 160) << 1.0;
    // This grey and the next lie one step apart on either side of 4.5, the least contrast the
    // tests below accept.
    QTest::newRow("#767676 on white, just enough") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    QTest::newRow("#777777 on white, not enough") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
    QTest::newRow("blue on white") << QColor(Qt::blue) << QColor(Qt::white) << 8.59;
    QTest::newRow("the light mark under black") << analysis::kUnreadColour << QColor(Qt::black) << 16.00;
    QTest::newRow("the light mark under a dark palette's text") << analysis::kUnreadColour << QColor(239, 240, 241) << 1.15;
}

void TestFieldCheck::contrastRatio()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    // The expected values have two decimals, so the ratio is rounded to match; QCOMPARE on doubles
    // allows only a tiny relative difference.
    QCOMPARE(std::round(analysis::ContrastRatio(a, b) * 100) / 100, ratio);
}

void TestFieldCheck::unreadColourKeepsTextReadable_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<int>("lightness"); // against the light mark's: -1 darker, 0 the light mark itself, 1 lighter

    QTest::newRow("black text") << QColor(Qt::black) << 0;
    QTest::newRow("dark red text") << QColor(128, 0, 0) << 0;
    // The light mark's 16.00 against black puts its luminance plus 0.05 at 0.80. This grey's is
    // about 0.177, which gives 4.51, just enough; 110 in the next row gives about 3.9.
    QTest::newRow("grey text, just dark enough") << QColor(100, 100, 100) << 0;
    // Black itself would reach only about 4.1 against this grey, while white reaches 5.1, so a
    // readable mark can only be lighter.
    QTest::newRow("grey text, too light for the light mark") << QColor(110, 110, 110) << 1;
    // Both directions are open here, but barely: about 4.62 with black and 4.54 with white. The
    // row fixes the choice on the darker side.
    QTest::newRow("grey text between black and white") << QColor(118, 118, 118) << -1;
    QTest::newRow("white text") << QColor(Qt::white) << -1;
    QTest::newRow("light grey text") << QColor(220, 220, 220) << -1;
    QTest::newRow("near-white text") << QColor(239, 240, 241) << -1;
    QTest::newRow("yellow text") << QColor(Qt::yellow) << -1;
    QTest::newRow("light blue text") << QColor(120, 180, 255) << -1;
}

void TestFieldCheck::unreadColourKeepsTextReadable()
{
    QFETCH(QColor, text);
    QFETCH(int, lightness);
    const QColor mark = analysis::UnreadColour(text);
    QVERIFY2(analysis::ContrastRatio(mark, text) >= 4.5, qPrintable(QStringLiteral("%1 under %2: %3").arg(mark.name(), text.name()).arg(analysis::ContrastRatio(mark, text))));
    if (lightness == 0) {
        QCOMPARE(mark, analysis::kUnreadColour);
        return;
    }
    // For -1 this only says that the mark is not lighter, which the light mark itself would
    // satisfy; the next check rules that out.
    QCOMPARE(mark.lightnessF() > analysis::kUnreadColour.lightnessF(), lightness > 0);
    // Close to black or white, a colour of eight bits a channel has too few steps to hold its hue,
    // so the hue is compared only between those ends.
    QVERIFY(mark != analysis::kUnreadColour);
    // Still the warning's hue, short of near black or white.
    if (mark.lightnessF() > 0.05 && mark.lightnessF() < 0.95)
        QVERIFY2(std::abs(mark.hslHue() - analysis::kUnreadColour.hslHue()) <= 2, qPrintable(mark.name()));
}

void TestFieldCheck::markReadableInLightAndDarkPalettes_data()
{
    QTest::addColumn<QColor>("base"); // invalid: the style's own palette
    QTest::addColumn<QColor>("text");
    QTest::addColumn<bool>("lightMark");

    // Holds only where the style's text is dark enough to be read on the light mark; on a desktop
    // with a dark palette this row would expect the wrong mark.
    QTest::newRow("the style's own palette") << QColor() << QColor() << true;
    QTest::newRow("light, dark grey text") << QColor(Qt::white) << QColor(60, 60, 60) << true;
    QTest::newRow("dark, white text") << QColor(42, 42, 42) << QColor(Qt::white) << false;
    QTest::newRow("dark, light grey text") << QColor(30, 30, 30) << QColor(220, 220, 220) << false;
    QTest::newRow("dark, near-white text") << QColor(35, 38, 41) << QColor(239, 240, 241) << false;
}

void TestFieldCheck::markReadableInLightAndDarkPalettes()
{
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    QFETCH(bool, lightMark);
    if (base.isValid()) {
        // Starts from the window's current palette so that only these two roles change. Child
        // fields inherit them from the window, and this has to happen before the plot, which picks
        // the mark from the text colour.
        QPalette palette = m_form->palette();
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Text, text);
        m_form->setPalette(palette);
    }
    QLineEdit* edit = Field(QStringLiteral("T3"));
    edit->setText(QStringLiteral("0,165"));
    Plot();
    const QColor mark = edit->palette().color(QPalette::Base);
    QCOMPARE(mark == analysis::kUnreadColour, lightMark);

    // As drawn inside the frame: the background the mark, and the text's
    // pixels farthest from it far enough.
    const QImage image = edit->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // grab() returns device pixels while the widget's size is in logical ones. At a ratio of 2,
    // the three-pixel margin that leaves out the frame becomes six.
    const qreal ratio = image.devicePixelRatio();
    const QRect inside(QPoint(3, 3) * ratio, (edit->size() - QSize(6, 6)) * ratio);
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    // Zero has no alpha, so no pixel of the image can equal it; its count is 0 and the first
    // colour met replaces it. The loop ends with the most frequent colour, which is the background
    // as long as the text covers less area.
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    QCOMPARE(QColor(background), mark);
    // Smoothed glyph edges blend text and background, so many pixels have little contrast. The
    // largest value comes from the strokes' cores, closest to the real text colour.
    double contrast = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        contrast = std::max(contrast, analysis::ContrastRatio(QColor(background), QColor(it.key())));
    qInfo("mark %s under text %s: %.2f to 1 as drawn", qPrintable(mark.name()), qPrintable(text.name()), contrast);
    QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
}

void TestFieldCheck::longPastesLeaveMemoryFlat()
{
    // A paste of a long text, over and over, into one field: each used to
    // keep its megabyte in the field's undo history.
    QLineEdit* edit = Field(QStringLiteral("T3"));
    // 1 << 20 is 1048576 characters, far more than the field keeps.
    QApplication::clipboard()->setText(QString(1 << 20, QLatin1Char('7')));
    edit->setFocus();
    qint64 residentAfterWarmUp = 0;
    for (int paste = 0; paste < 100; ++paste) {
        // With the old text selected, the paste replaces it. Without this, the field would already
        // be full and later pastes would have nothing to do.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        // Index 9 is the tenth paste. Counting from there leaves out what the first pastes
        // allocate once, such as buffers and caches.
        if (paste == 9)
            residentAfterWarmUp = ResidentKiB();
    }
    const qint64 residentAtEnd = ResidentKiB();
    qInfo("resident memory after 10 long pastes: %lld KiB, after 100: %lld KiB", residentAfterWarmUp, residentAtEnd);
#if defined(__SANITIZE_ADDRESS__)
    Q_UNUSED(residentAfterWarmUp); // freed memory sits in quarantine there
#else
    // Ninety pastes lie between the two readings. Keeping even one megabyte for each would add
    // some 90 MiB, far over the 2 MiB allowed for noise.
    QVERIFY2(residentAtEnd - residentAfterWarmUp < 2048,
             qPrintable(QStringLiteral("grew by %1 KiB").arg(residentAtEnd - residentAfterWarmUp)));
#endif
    // Shows that the pastes did reach the field, without which flat memory would prove nothing,
    // and that it keeps 64 characters of them.
    QCOMPARE(edit->text(), QString(64, QLatin1Char('7')));
}

QTEST_MAIN(TestFieldCheck)
#include "tst_fieldcheck.moc"
