// SPDX-License-Identifier: GPL-3.0-or-later

#include <charconv>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include <QAbstractScrollArea>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QGraphicsLineItem>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include "analysis/analysiswindow.h"
#include "analysis/chartlook.h"
#include "command/commandcircuit.h"
#include "thyristor/analysis.h"
#include "thyristor/waveform.h"
#include "ui/analysisservices.h"
#include "contrast.h"
#include "analysiswindowfixture.h"
#include "filebytes.h"
#include "findcontrol.h"
#include "menuchoice.h"
#include "modalwatcher.h"
#include "numericlocale.h"
#include "smalldisk.h"

using analysis::AnalysisWindow;
using simulation::CircuitParameters;

namespace {

// Rows of the quantities' table, as the window names them.
const QString kAlpha = QStringLiteral("Ángulo de disparo α");
// With the freewheeling diode the row's name goes on after this text: diodeCheckBox finds the row
// by this constant and expects its name to end in «del tiristor». That is why copySelection looks
// for the row with startsWith and not by equality.
const QString kBeta = QStringLiteral("Ángulo de extinción β");
const QString kGamma = QStringLiteral("Ángulo de conducción γ");
const QString kAverage = QStringLiteral("Corriente media");
const QString kRms = QStringLiteral("Corriente eficaz");
const QString kVoAverage = QStringLiteral("Tensión media en la carga");
const QString kPowerFactor = QStringLiteral("Factor de potencia");
const QString kConduction = QStringLiteral("Conducción de la carga");

// The expected values come from the same model the window uses, called directly, so these tests
// prove that the window passes values through and shows them, not that the formulas are right. The
// angle is an argument of its own because the tests move the window's angle while p keeps the
// command's.
thyristor::Quantities Expected(const CircuitParameters& p, double alpha, bool diode = false)
{
    return thyristor::Analyse(command::CircuitOf(p, alpha, diode));
}

// To the six significant digits shown.
bool Agrees(double shown, double exact)
{
    // Rounding to six digits is worst, in proportion, just above a power of ten: 1.00000 may stand
    // for a value 5e-6 away, hence the relative 5e-6. For an exact value of 90 that allows 4.5e-4.
    // The added 1e-12 lets an exact 0 match a shown 0 with a trace of noise. A NaN on either side
    // makes the comparison false, so a cell that is no number fails.
    return std::abs(shown - exact) <= 5e-6 * std::max(std::abs(exact), 1e-300) + 1e-12;
}

// The whole text has to be the number: from_chars ignores the locale and stops at the first
// character it can't use, so "1,5" ends at the comma and gives NaN instead of 1. NaN then fails
// the comparison with any finite expected value, which spares the callers an error flag.
double Parse(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nan("");
    return value;
}

// The shortest text that reads back as the same double, as the points' CSV writes it.
bool Shortest(std::string_view text)
{
    // A round trip decides it: "0.10" parses to 0.1, is written again as "0.1" and differs from
    // the text, so it is refused. Text that loses digits fails elsewhere, where exportData
    // compares the parsed value with the model's.
    const double value = Parse(text);
    // The shortest form of a double takes at most 24 characters, as in a negative number with 17
    // digits and a three-digit exponent, so to_chars can't run out of room here or in ShortestQ.
    char again[32];
    const auto end = std::to_chars(std::begin(again), std::end(again), value).ptr;
    return std::string_view(again, static_cast<std::size_t>(end - again)) == text;
}

// An empty string stands for a program that would not start, ran longer than 30 seconds or ended
// with a non-zero code, but also for one that succeeded and printed nothing. Callers that expect
// text fail on it by themselves; those that run pdftoppm, which is silent on success, must look at
// the image it should have written.
QString Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The shortest text that reads back as the value, as the window writes the command's values.
QString ShortestQ(double value)
{
    // No terminating zero is written by to_chars, so the length has to be passed on when the
    // string is made.
    char text[32];
    const auto end = std::to_chars(std::begin(text), std::end(text), value).ptr;
    return QString::fromLatin1(text, end - text);
}

constexpr double kPi = std::numbers::pi;

// The labels of a chart's marks as it draws them, left to right.
QList<QGraphicsSimpleTextItem*> MarkTexts(QChart* chart)
{
    // Only direct children of the chart are looked at, and the tag "mark" under data key 0 tells
    // these labels from other simple texts. Hidden labels are left out because a mark that doesn't
    // apply, such as β when nothing conducts, counts as absent.
    QList<QGraphicsSimpleTextItem*> labels;
    for (QGraphicsItem* item : chart->childItems()) {
        auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item);
        if (text && text->isVisible() && text->data(0).toString() == QLatin1String("mark"))
            labels << text;
    }
    // The order of childItems says nothing about position. All these items have the chart as their
    // parent, so their x values are in one coordinate system and can be compared;
    // waveformsAndMarks relies on the resulting order α, β, α + 360°, β + 360°.
    std::sort(labels.begin(), labels.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    return labels;
}

} // namespace

// Lets the type travel through the QVariant-based storage behind QTest::addColumn and QFETCH. The
// macro specialises a template and so has to stand outside the unnamed namespace, before the first
// use as a column.
Q_DECLARE_METATYPE(CircuitParameters)
Q_DECLARE_METATYPE(analysis::LookKind)

class TestAnalysisWindow : public QObject, AnalysisWindowFixture {
    Q_OBJECT

private slots:
    // QtTest runs initTestCase once before everything else, and init and cleanup around every row
    // of every test, so each row starts with a window of its own.
    void initTestCase();
    void init();
    void cleanup();

    // A slot whose name ends in _data is not a test: QtTest calls it to fill the rows for the slot
    // of the same name without the ending. The two are paired by name alone, so renaming one
    // without the other leaves the test without its data.
    void showsTheCommand_data();
    void showsTheCommand();
    void sliderDragUpdatesLive();
    void spinBoxAndSliderFollowEachOther_data();
    void spinBoxAndSliderFollowEachOther();
    void diodeCheckBox();
    void circuitFields_data();
    void circuitFields();
    void waveformsAndMarks_data();
    void waveformsAndMarks();
    void marksPaintedAsTheyAre_data();
    void marksPaintedAsTheyAre();
    void marksApart_data();
    void marksApart();
    void refusedValues_data();
    void refusedValues();
    void copyTable();
    void copySelection();
    void saveFigure_data();
    void saveFigure();
    void saveFigureRefused_data();
    void saveReport_data();
    void saveReport();
    void referenceKept_data();
    void referenceKept();
    void saveFigureRefused();
    void exportData_data();
    void exportData();
    void waveformBeyondADoubleOffersNoExport();
    void exportDataFails_data();
    void exportDataFails();
    void legendTogglesASeries();
    void looksReadable_data();
    void looksReadable();
    void darkPalette();
    void crispAtTheScreensPixels();

private:
    void Adjust(analysis::WindowServices& services) override;
    QLineSeries* Series(const char* view, const QString& name);
    QStringList MarkLabels(const char* view);
    QImage Painted();

    // One folder for the whole run, so files stay in it from test to test. A test that uses it
    // first writes the files it depends on, and the tests that list a folder's contents make a
    // temporary folder of their own.
    QTemporaryDir m_folder;
    QStringList m_helpAsked; // the guide's sections asked for
};

void TestAnalysisWindow::initTestCase()
{
    VerifyNumericLocale();
    // A failure here keeps QtTest from running any test, which is better than having each one that
    // writes to the folder fail for a reason of its own.
    QVERIFY(m_folder.isValid());
}

void TestAnalysisWindow::init()
{
    // A new window for each row keeps the angle, the edited fields and a kept reference of one row
    // from reaching the next.
    MakeWindow();
}

// A guide that remembers where it was asked to open.
void TestAnalysisWindow::Adjust(analysis::WindowServices& services)
{
    services.showHelp = [this](QWidget*, const QString& heading) { m_helpAsked << heading; };
}

void TestAnalysisWindow::cleanup()
{
    // The window goes first, so that what is checked afterwards is a dialog that outlived it. A
    // modal dialog left open would block the input meant for the next test's window; checked here,
    // the failure is charged to the test that left it.
    m_window.reset();
    QVERIFY(!QApplication::activeModalWidget());
}

// Finds a curve by the name it carries in the chart, the first one if several share it. The result
// is also null when that name belongs to a series that is not a line series, and in that case no
// warning is given.
QLineSeries* TestAnalysisWindow::Series(const char* view, const QString& name)
{
    for (QAbstractSeries* series : Control<QChartView>(view)->chart()->series())
        if (series->name() == name)
            return qobject_cast<QLineSeries*>(series);
    // The callers use the pointer at once, so this line in the log is what tells which name was
    // not found.
    qWarning("no series %s", qPrintable(name));
    return nullptr;
}

// The labels of the marked angles, as drawn over the plot.
QStringList TestAnalysisWindow::MarkLabels(const char* view)
{
    // Keeps the order from left to right that MarkTexts gives, so that a test can compare the
    // whole list with the labels it expects.
    QStringList labels;
    for (const QGraphicsSimpleTextItem* label : MarkTexts(Control<QChartView>(view)->chart()))
        labels << label->text();
    return labels;
}

void TestAnalysisWindow::showsTheCommand_data()
{
    QTest::addColumn<CircuitParameters>("command");
    QTest::addColumn<double>("alpha"); // as the analysis takes it
    QTest::addColumn<QString>("conduction");

    // The parameters are listed in the order Vm, f, α, R and L, with one more value at the end.
    // The angle column differs from the third parameter wherever the window has to bring it into
    // one turn.
    QTest::newRow("defaults") << kDefaults << 90.0 << "discontinua";
    // 400° is a whole turn past 40°, and so must be analysed and shown as 40°.
    QTest::newRow("α beyond a turn") << CircuitParameters{2000, 0.165, 400, 1000, 100, 320} << 40.0 << "discontinua";
    // −30° becomes −30 + 360 = 330°. There the source is in its negative half, so the thyristor
    // can't start and the conduction reads «nula».
    QTest::newRow("negative α") << CircuitParameters{2000, 0.165, -30, 1000, 100, 320} << 330.0 << "nula";
    // Two decimals are more than the slider can hold, which shows whether its rounding finds its
    // way back into the analysis.
    QTest::newRow("α between two tenths") << CircuitParameters{100, 50, 30.04, 10, 0.05, 320} << 30.04 << "discontinua";
}

void TestAnalysisWindow::showsTheCommand()
{
    QFETCH(CircuitParameters, command);
    QFETCH(double, alpha);
    QFETCH(QString, conduction);

    Open(command);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Análisis del tiristor"));
    QVERIFY(m_window->isWindow());
    QCOMPARE(m_window->alpha(), alpha);
    // The controls show it to the tenth; the analysis keeps every digit.
    QCOMPARE(Control<QLineEdit>("alphaBox")->text(), ShortestQ(alpha));
    // The slider counts whole tenths of a degree: for 30.04 it stands at lround(300.4) = 300. The
    // box and alpha() have to keep 30.04 all the same, so setting the slider from the angle must
    // not set the angle from the slider.
    QCOMPARE(Control<QSlider>("alphaSlider")->value(), static_cast<int>(std::lround(alpha * 10)));
    const thyristor::Quantities q = Expected(command, alpha);
    QVERIFY2(Agrees(Value(kAlpha), alpha), qPrintable(Cell(kAlpha)));
    QVERIFY2(Agrees(Value(kBeta), q.betaDegrees), qPrintable(Cell(kBeta)));
    QVERIFY2(Agrees(Value(kAverage), q.ioAverage), qPrintable(Cell(kAverage)));
    QVERIFY2(Agrees(Value(kRms), q.ioRms), qPrintable(Cell(kRms)));
    QVERIFY2(Agrees(Value(kPowerFactor), q.powerFactor), qPrintable(Cell(kPowerFactor)));
    // This row holds a word and not a number, so it is compared as text, while the rows above go
    // through Value and a tolerance.
    QCOMPARE(Cell(kConduction), conduction);
    QCOMPARE(Cell(kAverage, 2), QStringLiteral("A"));
    QCOMPARE(Cell(kVoAverage, 2), QStringLiteral("V"));
    // Where the values come from, as read.
    const QString source = Control<QLabel>("source")->text();
    QVERIFY2(source.contains(QStringLiteral("«Graficar»")), qPrintable(source));
    QVERIFY2(source.contains(QStringLiteral("f = %1 Hz").arg(ShortestQ(command.f))), qPrintable(source));
    // And what differs from the main window.
    const QString explanation = Control<QLabel>("explanation")->text();
    for (const char* part : {"senoide completa desde t = 0", "bloquea hasta", "se apaga en β"})
        QVERIFY2(explanation.contains(QString::fromUtf8(part)), qPrintable(explanation));
}

void TestAnalysisWindow::sliderDragUpdatesLive()
{
    Open(kDefaults);
    auto* slider = Control<QSlider>("alphaSlider");
    // The option is filled by hand because QSlider's own initStyleOption is protected. The style
    // needs the range and the position to tell where it draws the handle, and that differs from
    // style to style.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->value();
    const QPoint handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();

    // The press has to land on the handle. On the groove beside it, a press moves the slider by a
    // page or a jump and starts no drag at all.
    QTest::mousePress(slider, Qt::LeftButton, {}, handle);
    QList<double> seen;
    for (int step = 1; step <= 4; ++step) {
        // Each step moves by about a 64th of the slider's width, roughly 5.6° on a range that ends
        // at 360°. Multiplying before dividing keeps the integer rounding from adding up: the
        // fourth step is a sixteenth of the width and not four times a rounded 64th.
        QTest::mouseMove(slider, handle + QPoint(step * slider->width() / 64, 0));
        // Proves that the button is still held, so everything compared in this loop was updated
        // during the drag and not by its end.
        QVERIFY(slider->isSliderDown());
        const double alpha = slider->value() / 10.0;
        QVERIFY(alpha > 90);
        // Before the button is let go: the table, the spin box and the characteristic's mark.
        QCOMPARE(m_window->alpha(), alpha);
        QCOMPARE(Control<QLineEdit>("alphaBox")->text(), ShortestQ(alpha));
        QVERIFY2(Agrees(Value(kAlpha), alpha), qPrintable(Cell(kAlpha)));
        QVERIFY2(Agrees(Value(kBeta), Expected(kDefaults, alpha).betaDegrees), qPrintable(Cell(kBeta)));
        const QStringList marks = MarkLabels("characteristicView");
        QCOMPARE(marks.size(), 1);
        // Takes the number out of a label such as "α = 95.6°": the part after the second space is
        // "95.6°", and dropping its last character leaves "95.6". The label has one decimal, so
        // the expected angle is rounded to a tenth as well.
        QVERIFY2(QLocale::c().toDouble(marks.first().section(QLatin1Char(' '), 2).chopped(1)) == std::round(alpha * 10) / 10,
                 qPrintable(marks.first()));
        seen << alpha;
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, handle + QPoint(4 * slider->width() / 64, 0));
    // As many distinct angles as steps: a slider that jumped once and then stood still would pass
    // the comparisons in the loop but not this one.
    QCOMPARE(QSet<double>(seen.begin(), seen.end()).size(), seen.size());
}

void TestAnalysisWindow::spinBoxAndSliderFollowEachOther_data()
{
    QTest::addColumn<QString>("typed");   // into the box, or empty for the slider's keys
    QTest::addColumn<QList<int>>("keys"); // pressed on the slider
    QTest::addColumn<double>("alpha");    // analysed
    QTest::addColumn<int>("tenths");      // on the slider
    QTest::addColumn<QString>("mark");    // the box's explanation, where it was not read whole

    // An empty list of the column's exact type, since the values streamed into a row must have the
    // types the columns were declared with.
    const QList<int> none;
    QTest::newRow("typed with a point") << "30.5" << none << 30.5 << 305 << QString();
    QTest::newRow("typed: nothing conducts") << "250" << none << 250.0 << 2500 << QString();
    // 360° is the same firing angle as 0°, so the analysis takes 0 while the slider stays at its
    // end, 3600. Sending it back to 0 would pull the control from under the user's hand.
    QTest::newRow("typed: the end of the range, the same as 0") << "360" << none << 0.0 << 3600 << QString();
    // The number is read up to the first character that doesn't belong to it, so "45,5" gives 45
    // and not 45.5. The box is then marked and its tooltip offers the spelling with a point.
    QTest::newRow("typed with a comma: read to it, and said")
        << "45,5" << none << 45.0 << 450 << "Se leyó 45: la coma no es separador decimal; escriba 45.5";
    QTest::newRow("typed with a letter") << "60x" << none << 60.0 << 600 << "Se leyó 60: «x» no forma parte del número";
    // A page is 100 tenths, that is 10°, so three of them take the slider from the command's 900
    // to 1200.
    QTest::newRow("slider, three pages up") << QString() << QList<int>{Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageUp} << 120.0 << 1200 << QString();
    QTest::newRow("slider, End: the same as 0") << QString() << QList<int>{Qt::Key_End} << 0.0 << 3600 << QString();
}

void TestAnalysisWindow::spinBoxAndSliderFollowEachOther()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, keys);
    QFETCH(double, alpha);
    QFETCH(int, tenths);
    QFETCH(QString, mark);

    Open(kDefaults);
    auto* box = Control<QLineEdit>("alphaBox");
    auto* slider = Control<QSlider>("alphaSlider");
    // Read before anything is typed, because marking the box changes this colour and removing the
    // mark has to bring the same colour back.
    const QColor base = box->palette().color(QPalette::Base);
    if (!typed.isEmpty()) {
        box->setFocus();
        box->selectAll();
        // Every key is a change of its own: on the way to 30.5 the window analyses 3, 30 and "30."
        // as well. What is compared below is the state after the last key.
        QTest::keyClicks(box, typed);
        QCOMPARE(box->text(), typed); // kept as typed, as a field keeps it
    } else {
        for (const int key : keys)
            QTest::keyClick(slider, static_cast<Qt::Key>(key));
        // Moving the slider rewrites the box from the slider's position and not from the analysed
        // angle: after End it reads 360 although the angle analysed is 0.
        QCOMPARE(box->text(), ShortestQ(tenths / 10.0));
    }
    QCOMPARE(m_window->alpha(), alpha);
    QCOMPARE(slider->value(), tenths);
    // Marked and explained as the main window marks a field.
    QCOMPARE(box->toolTip(), mark);
    // The colour and the explanation go together: the background differs from the plain one
    // exactly when there is a tooltip to explain why.
    QCOMPARE(box->palette().color(QPalette::Base) != base, !mark.isEmpty());
    // The rows are compared with a fresh analysis, and then with each other. To six digits an
    // angle of 100° or more is rounded by at most 0.0005°, and a smaller one by less, so the three
    // angles in γ = β − α can add up to 0.0015° of error, which the 2e-3 below covers.
    const thyristor::Quantities q = Expected(kDefaults, alpha);
    QVERIFY2(Agrees(Value(kAlpha), alpha), qPrintable(Cell(kAlpha)));
    QVERIFY2(Agrees(Value(kBeta), q.betaDegrees), qPrintable(Cell(kBeta)));
    QVERIFY2(Agrees(Value(kGamma), q.gammaDegrees), qPrintable(Cell(kGamma)));
    QVERIFY2(Agrees(Value(kAverage), q.ioAverage), qPrintable(Cell(kAverage)));
    // γ = β − α on the row shown.
    QVERIFY2(std::abs(Value(kBeta) - Value(kAlpha) - Value(kGamma)) <= 2e-3, qPrintable(Cell(kGamma)));
    // The analysis alone: the command's values stay as they were.
    QVERIFY(Control<QLabel>("source")->text().contains(QStringLiteral("α = 90°")));
    // The source is positive only up to 180°, and a thyristor fired later finds a reverse voltage
    // and stays off. The row typed as 360 counts as conducting here, since its angle was read as
    // 0.
    const bool conducts = alpha < 180;
    QCOMPARE(Cell(kConduction), conducts ? QStringLiteral("discontinua") : QStringLiteral("nula"));
    // Said in words, not as an error.
    auto* message = Control<QLabel>("message");
    if (!conducts) {
        QVERIFY(message->isVisible());
        // An angle at which nothing conducts is a valid input with a result of zero current, so
        // the message must explain it and must not use the words of a refusal, «No se puede».
        QVERIFY2(message->text().contains(QStringLiteral("no conduce")), qPrintable(message->text()));
        QVERIFY(!message->text().contains(QStringLiteral("No se puede")));
    }
    if (alpha == 0)
        QVERIFY2(message->text().contains(QStringLiteral("Con α = 0")), qPrintable(message->text()));
    // Corrected, the mark goes.
    if (!mark.isEmpty()) {
        // Selecting everything first makes the new keys replace the rejected text instead of being
        // added to it.
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("45.5"));
        QCOMPARE(m_window->alpha(), 45.5);
        QCOMPARE(box->toolTip(), QString());
        QCOMPARE(box->palette().color(QPalette::Base), base);
    }
}

void TestAnalysisWindow::diodeCheckBox()
{
    Open(kDefaults);
    // The curve without the diode is kept for two uses: it has to differ from the one with the
    // diode, and it has to come back when the box is clicked a second time.
    const QList<QPointF> before = Series("characteristicView", QStringLiteral("Vo media"))->points();
    Control<QCheckBox>("diode")->click();
    const thyristor::Quantities q = Expected(kDefaults, 90, true);
    QVERIFY2(Agrees(Value(kVoAverage), q.voAverage), qPrintable(Cell(kVoAverage)));
    // The freewheeling diode takes over the load current as soon as the source turns negative, so
    // the thyristor goes off at 180° whatever R and L are. Without the diode the inductance holds
    // the current beyond that point.
    QVERIFY2(Agrees(Value(kBeta), 180), qPrintable(Cell(kBeta)));
    QVERIFY(Cell(kBeta, 0).endsWith(QStringLiteral("del tiristor")));
    // The characteristic is the diode's too: Vo average = Vm (1 + cos α) / 2π.
    const QList<QPointF> after = Series("characteristicView", QStringLiteral("Vo media"))->points();
    // One point for each whole degree from 0 to 180, both ends included.
    QCOMPARE(after.size(), 181);
    QVERIFY(after != before);
    // The load sees the sine from α to 180° and nothing for the rest of the turn, which gives the
    // formula above. At α = 90° it is 2000 · 1 / 2π, about 318.3 V; at 0° it is twice that, and at
    // 180° it is 0.
    for (const QPointF& point : after)
        QVERIFY(std::abs(point.y() - 2000 * (1 + std::cos(point.x() * kPi / 180)) / (2 * kPi)) < 1e-9 * 2000);
    Control<QCheckBox>("diode")->click();
    QCOMPARE(Series("characteristicView", QStringLiteral("Vo media"))->points(), before);
}

void TestAnalysisWindow::circuitFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("read");
    QTest::addColumn<QString>("mark");    // the field's explanation; empty where it reads whole
    QTest::addColumn<QString>("message"); // what the window says instead of the analysis; empty: it analyses

    QTest::newRow("R") << "rField"
                       << "500" << 500.0 << QString() << QString();
    // Exponent notation has to be read whole: 2e1 is 20, and stopping at the letter would give 2
    // and a marked field.
    QTest::newRow("L in exponent form") << "lField"
                                        << "2e1" << 20.0 << QString() << QString();
    // A unit typed after the number marks the field but doesn't keep the window from analysing,
    // since 1500 is a usable amplitude.
    QTest::newRow("Vm with a unit") << "vmField"
                                    << "1500 V" << 1500.0 << "Se leyó 1500: «V» no forma parte del número" << QString();
    // Two things follow from one comma: the field is marked because only 0 was read, and the
    // analysis is refused because a frequency of 0 is not allowed.
    QTest::newRow("f with a comma: 0, refused")
        << "fField"
        << "0,5" << 0.0 << "Se leyó 0: la coma no es separador decimal; escriba 0.5"
        << "«Frecuencia (Hz)» debe ser mayor que 0.";
    // An empty field counts as 0 and is marked, yet the circuit is still analysed: with L at 100 a
    // resistance of 0 is allowed.
    QTest::newRow("R empty: 0") << "rField"
                                << "" << 0.0 << "Se leyó 0: el campo está vacío" << QString();
}

// The window's own values: each change analysed at once, read as the main
// window reads its fields, the angle kept; the main window's taken again.
void TestAnalysisWindow::circuitFields()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(double, read);
    QFETCH(QString, mark);
    QFETCH(QString, message);

    Open(kDefaults);
    auto* slider = Control<QSlider>("alphaSlider");
    // 45°, away from the command's 90°, so that an edit or a click on the button that went back to
    // the command's angle would be noticed.
    slider->setValue(450);
    auto* edit = Control<QLineEdit>(qPrintable(field));
    // Filled from the command, with units beside them.
    QCOMPARE(Control<QLineEdit>("vmField")->text(), QStringLiteral("2000"));
    QCOMPARE(Control<QLineEdit>("fField")->text(), QStringLiteral("0.165"));
    QCOMPARE(Control<QLineEdit>("rField")->text(), QStringLiteral("1000"));
    QCOMPARE(Control<QLineEdit>("lField")->text(), QStringLiteral("100"));
    const QColor base = edit->palette().color(QPalette::Base);
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    // Emptied with a key of its own because one row types nothing: keyClicks with an empty text
    // would leave the old value standing.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, typed);

    CircuitParameters expected = kDefaults;
    // Maps a field's object name to the parameter it edits. The same entry serves twice: to put
    // the typed value into the expected circuit, and further down to look up the command's value
    // that has to return.
    const QHash<QString, double CircuitParameters::*> members{{QStringLiteral("vmField"), &CircuitParameters::Vm},
                                                              {QStringLiteral("fField"), &CircuitParameters::f},
                                                              {QStringLiteral("rField"), &CircuitParameters::R},
                                                              {QStringLiteral("lField"), &CircuitParameters::L}};
    expected.*members.value(field) = read;
    // Editing a circuit value must leave the angle alone, in the analysis as well as on the
    // slider.
    QCOMPARE(m_window->alpha(), 45.0); // the angle stays
    QCOMPARE(slider->value(), 450);
    QCOMPARE(edit->toolTip(), mark);
    QCOMPARE(edit->palette().color(QPalette::Base) != base, !mark.isEmpty());
    auto* said = Control<QLabel>("message");
    if (message.isEmpty()) {
        const thyristor::Quantities q = Expected(expected, 45);
        QVERIFY2(Agrees(Value(kBeta), q.betaDegrees), qPrintable(Cell(kBeta)));
        QVERIFY2(Agrees(Value(kRms), q.ioRms), qPrintable(Cell(kRms)));
        // A message may be on show for other reasons, so what is ruled out is the wording of a
        // refusal and not the label itself.
        QVERIFY2(!said->isVisible() || !said->text().startsWith(QStringLiteral("No se puede")), qPrintable(said->text()));
    } else {
        QVERIFY(said->isVisible());
        QVERIFY2(said->text().contains(message), qPrintable(said->text()));
        // On a refusal the rows are emptied. Numbers left over from the last good circuit would
        // look as if they belonged to the values now in the fields.
        QCOMPARE(Cell(kBeta), QString());
    }
    // Said where the values come from, and named after them.
    const QString source = Control<QLabel>("source")->text();
    QVERIFY2(source.contains(QStringLiteral("Esta ventana analiza los valores de sus campos")), qPrintable(source));

    // The main window's values again, at the same angle.
    QTest::mouseClick(Control<QPushButton>("takeValues"), Qt::LeftButton);
    // The button takes back all that came from the edit, which means the text, the mark, the
    // colour and the line about the window's own values, but not the angle, which the user chose
    // here.
    QCOMPARE(edit->text(), ShortestQ(kDefaults.*members.value(field)));
    QCOMPARE(edit->toolTip(), QString());
    QCOMPARE(edit->palette().color(QPalette::Base), base);
    QCOMPARE(m_window->alpha(), 45.0);
    QCOMPARE(slider->value(), 450);
    QVERIFY2(Agrees(Value(kBeta), Expected(kDefaults, 45).betaDegrees), qPrintable(Cell(kBeta)));
    QVERIFY(!Control<QLabel>("source")->text().contains(QStringLiteral("Esta ventana analiza")));
}

void TestAnalysisWindow::waveformsAndMarks_data()
{
    QTest::addColumn<double>("alpha");
    QTest::addColumn<bool>("diode");
    QTest::newRow("α = 90°") << 90.0 << false;
    QTest::newRow("α = 30°") << 30.0 << false;
    // At 0° the thyristor fires where the sine starts, so there is no jump to look for, and the
    // checks at the firing are skipped for this row.
    QTest::newRow("α = 0°, the diode rectifier") << 0.0 << false;
    QTest::newRow("α = 90° with the diode") << 90.0 << true;
    // Without conduction there is no β to mark, so two marks are expected in place of four.
    QTest::newRow("α = 200°, nothing conducts") << 200.0 << false;
}

void TestAnalysisWindow::waveformsAndMarks()
{
    QFETCH(double, alpha);
    QFETCH(bool, diode);

    OpenAt(alpha, diode);
    const thyristor::Quantities q = Expected(kDefaults, alpha, diode);
    const double beta = q.betaDegrees;
    // A conduction angle of 0 means the thyristor never turned on. Every check that needs β
    // depends on this, since β marks nothing then.
    const bool conducts = q.gammaDegrees > 0;
    const QList<QPointF> vs = Series("waveformView", QStringLiteral("vs (fuente)"))->points();
    const QList<QPointF> vo = Series("waveformView", QStringLiteral("vo (carga)"))->points();
    const QList<QPointF> vt = Series("waveformView", QStringLiteral("vT (tiristor)"))->points();
    const QList<QPointF> i = Series("waveformView", QStringLiteral("i (carga)"))->points();
    QVERIFY(vs.size() > 360); // every second degree, and around the jumps
    // The curves are read by a common index from here on, which holds only if they were sampled at
    // the same angles.
    QCOMPARE(vo.size(), vs.size());
    QCOMPARE(vs.first().x(), 0.0);
    QCOMPARE(vs.last().x(), 720.0);
    for (qsizetype k = 0; k < vs.size(); ++k) {
        const double angle = vs[k].x();
        // Brings the second period onto the first, so that one pair of limits, α and β, serves
        // both. The last point, at 720°, falls on 0.
        const double phase = std::fmod(angle, 360);
        // The source's voltage is shared between the thyristor and the load at every angle, on or
        // off, so this is asked of every point, including those too near a jump for the checks
        // below.
        QCOMPARE(vo[k].y() + vt[k].y(), vs[k].y());
        QVERIFY(std::abs(vs[k].y() - 2000 * std::sin(angle * kPi / 180)) < 1e-9);
        QVERIFY(i[k].y() >= 0);
        // The thyristor blocks before α and after β: the load has no voltage then.
        // (The points that mark the jumps lie a hair from α and β, on either side.)
        const bool on = conducts && phase > alpha + 1e-3 && phase < beta - 1e-3;
        // This is not the opposite of the line above: a point within 0.001° of α or β is neither
        // on nor off, because which side of the jump it stands for can't be told from its angle.
        const bool off = !conducts || phase < alpha - 1e-3 || phase > beta + 1e-3;
        if (on)
            QCOMPARE(vt[k].y(), 0.0);
        if (off)
            QCOMPARE(vo[k].y(), 0.0);
        // With the diode the load current may go on while the thyristor is off, circulating
        // through the diode, so zero current is asked for only without it. The load's voltage is
        // zero in both cases.
        if (off && !diode)
            QCOMPARE(i[k].y(), 0.0);
        if (on)
            QVERIFY(i[k].y() > 0);
    }
    // At α = 0 the jump has no height and no point comes before it, so there would be nothing to
    // find.
    if (conducts && alpha > 0) {
        // vo jumps at the firing: a point on each side of it, at the same angle to a hair.
        const auto jump = std::find_if(vo.begin(), vo.end(), [&](const QPointF& point) { return point.x() == alpha; });
        // Exact equality is meant in the search: the point at α itself carries the voltage after
        // the firing, and its neighbour to the left still carries 0. Without that pair the rise
        // would be drawn as a slope from one sample to the next. The second half of the condition
        // makes jump - 1 a valid point.
        QVERIFY(jump != vo.end() && jump != vo.begin());
        QVERIFY(std::abs((jump - 1)->x() - alpha) < 1e-3);
        QCOMPARE((jump - 1)->y(), 0.0);
        QVERIFY(std::abs(jump->y() - 2000 * std::sin(alpha * kPi / 180)) < 1e-9);
    }
    // α and β marked in both periods, by lines from the bottom to the top of the voltage axis.
    QStringList expected{QStringLiteral("α = %1°").arg(QString::number(alpha, 'f', 1))};
    if (conducts)
        expected << QStringLiteral("β = %1°").arg(QString::number(beta, 'f', 1));
    expected << QStringLiteral("α + 360°");
    if (conducts)
        expected << QStringLiteral("β + 360°");
    QCOMPARE(MarkLabels("waveformView"), expected);
    QChart* chart = Control<QChartView>("waveformView")->chart();
    QList<QGraphicsLineItem*> lines;
    for (QGraphicsItem* item : chart->childItems()) {
        auto* line = dynamic_cast<QGraphicsLineItem*>(item);
        if (line && line->isVisible() && line->data(0).toString() == QLatin1String("mark"))
            lines << line;
    }
    // Sorted by the line's own x and not the item's position, because the coordinates are held in
    // the line.
    std::sort(lines.begin(), lines.end(), [](auto* a, auto* b) { return a->line().x1() < b->line().x1(); });
    // Built in the same order as the labels above, so that the line at index k belongs to the
    // angle at index k.
    QList<double> angles{alpha};
    if (conducts)
        angles << beta;
    angles << alpha + 360;
    if (conducts)
        angles << beta + 360;
    QCOMPARE(lines.size(), angles.size());
    const QRectF plot = chart->plotArea();
    for (qsizetype k = 0; k < lines.size(); ++k) {
        // Upright at the angle, to the pixel, across the plot.
        const QLineF drawn = lines[k]->line();
        // The chart itself converts the angle to a position, so the check holds for any window
        // size and axis layout. The 0 given as voltage has no bearing on x.
        const double x = chart->mapToPosition(QPointF(angles[k], 0), Series("waveformView", QStringLiteral("vo (carga)"))).x();
        QVERIFY2(drawn.x1() == drawn.x2() && std::abs(drawn.x1() - x) <= 1, qPrintable(QStringLiteral("%1: %2 for %3").arg(angles[k]).arg(drawn.x1()).arg(x)));
        QCOMPARE(drawn.y1(), plot.top());
        QCOMPARE(drawn.y2(), plot.bottom());
    }
    // The characteristic marks α only where it is drawn, 0 … 180°.
    QCOMPARE(MarkLabels("characteristicView").size(), alpha <= 180 ? 1 : 0);
}

// The window as the platform holds it once every repaint asked for is done:
// what the user sees (on X, the server's own pixels).
QImage TestAnalysisWindow::Painted()
{
    // Grabs the window again and again until two pictures in a row are equal, which takes at least
    // two rounds since the first has nothing to be compared with. After ten seconds it returns the
    // last picture, so a window that never settles leads to a failed comparison and not to a hang.
    QImage shown;
    QImage again;
    QDeadlineTimer deadline(10000);
    do {
        shown = again;
        // The pending events are run before each grab, and then the posted ones are sent too,
        // because a repaint asked for during the first call may still be waiting in the queue.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        // Converted to a format without transparency so that pictures are compared by colour
        // alone.
        again = m_window->screen()->grabWindow(m_window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    } while ((shown.isNull() || shown != again) && !deadline.hasExpired());
    return again;
}

void TestAnalysisWindow::marksPaintedAsTheyAre_data()
{
    QTest::addColumn<QString>("how"); // "slider" or "box"
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<bool>("diode");

    QTest::newRow("slider, 90 to 30") << "slider" << 90.0 << 30.0 << false;
    QTest::newRow("slider, 30 to 90 with the diode") << "slider" << 30.0 << 90.0 << true;
    // The largest change of all: the waveform goes from four marks to two and the characteristic
    // loses its only one, so lines and labels have to be wiped and not just moved.
    QTest::newRow("slider, 0 to 359") << "slider" << 0.0 << 359.0 << false;
    // Typed into the box, so the window passes through 1, 17 and 179 on the way, and every
    // intermediate mark has to be gone from the final picture.
    QTest::newRow("box, 90 to 179.9") << "box" << 90.0 << 179.9 << false;
    QTest::newRow("box, 45 to 0") << "box" << 45.0 << 0.0 << false;
}

// What is painted after a change of the angle is what a new layout paints.
void TestAnalysisWindow::marksPaintedAsTheyAre()
{
    QFETCH(QString, how);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(bool, diode);

    OpenAt(from, diode);
    auto* box = Control<QLineEdit>("alphaBox");
    auto* slider = Control<QSlider>("alphaSlider");
    // The focus where the change is made, before the first picture: the slider repaints on a change of focus.
    if (how == QLatin1String("slider"))
        slider->setFocus();
    else
        QTest::mouseClick(box, Qt::LeftButton);
    // This picture is needed for one check only, that the change of angle can be seen at all.
    const QImage before = Painted();
    if (how == QLatin1String("slider")) {
        slider->setValue(static_cast<int>(std::lround(to * 10)));
    } else {
        box->selectAll();
        QTest::keyClicks(box, ShortestQ(to));
    }
    QCOMPARE(m_window->alpha(), to);
    QImage after = Painted();
    // Without this a grab that never showed the new angle would equal the later one, and the test
    // would prove nothing.
    QVERIFY(after != before);
    // Laid out again: a pixel wider and back.
    const QSize size = m_window->size();
    m_window->resize(size + QSize(1, 0));
    QTRY_COMPARE(m_window->size(), size + QSize(1, 0));
    // Called for its effect and not its result: the wider layout has to be carried out before the
    // old size comes back, or the two changes could cancel out and nothing would be laid out
    // again.
    Painted();
    m_window->resize(size);
    QTRY_COMPARE(m_window->size(), size);
    QImage laidOut = Painted();
    // The text cursor blinks in the box.
    const QRect cursor(box->mapTo(m_window.get(), QPoint(0, 0)) * after.devicePixelRatio(), box->size() * after.devicePixelRatio());
    // The box is blacked out in both pictures, so a text cursor caught on in one and off in the
    // other makes no difference.
    for (QImage* image : {&after, &laidOut}) {
        QPainter painter(image);
        painter.fillRect(cursor, Qt::black);
    }
    // With SAVE_GRABS naming a folder, both pictures are saved there. That is done ahead of the
    // comparison, since a failed check leaves the function at once.
    if (!qEnvironmentVariableIsEmpty("SAVE_GRABS")) {
        after.save(qEnvironmentVariable("SAVE_GRABS") + QStringLiteral("/after.png"));
        laidOut.save(qEnvironmentVariable("SAVE_GRABS") + QStringLiteral("/laidout.png"));
    }
    // Equal sizes come first because the loops below read both images at coordinates taken from
    // the first.
    QCOMPARE(after.size(), laidOut.size());
    // All differing pixels are counted instead of stopping at the first, so that a failure tells a
    // stray pixel from a mark left behind.
    int differ = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            differ += after.pixel(x, y) != laidOut.pixel(x, y);
    QCOMPARE(differ, 0);
}

void TestAnalysisWindow::marksApart_data()
{
    QTest::addColumn<double>("alpha");
    QTest::addColumn<bool>("diode");
    QTest::addColumn<int>("marks"); // on the waveform

    QTest::newRow("α = 0") << 0.0 << false << 4;
    QTest::newRow("α = 179.9") << 179.9 << false << 4;
    // α and β are 0.1° apart here, a 7200th of the axis's 720°, so both lines fall practically on
    // one spot and their labels have to be moved apart.
    QTest::newRow("α = 179.9 with the diode: β = 180") << 179.9 << true << 4;
    // The first angle at which nothing conducts, so the β marks are gone, while the characteristic
    // still shows its mark at the very end of its axis.
    QTest::newRow("α = 180") << 180.0 << false << 2;
    QTest::newRow("α = 359") << 359.0 << false << 2;
    // The second mark stands at 719.9° on an axis that ends at 720°. A label centred on it would
    // stick out on the right, so it has to be pulled in.
    QTest::newRow("α = 359.9") << 359.9 << false << 2;
}

// The labels over the plot, apart from each other, from the title and from
// the axes' tick labels, each above the plot and within its width.
void TestAnalysisWindow::marksApart()
{
    QFETCH(double, alpha);
    QFETCH(bool, diode);
    QFETCH(int, marks);

    OpenAt(alpha, diode);
    for (const char* view : {"waveformView", "characteristicView"}) {
        QChart* chart = Control<QChartView>(view)->chart();
        const QList<QGraphicsSimpleTextItem*> labels = MarkTexts(chart);
        QCOMPARE(labels.size(), view == QLatin1String("waveformView") ? marks : alpha <= 180 ? 1
                                                                                             : 0);
        // Everything is compared in scene coordinates, because the texts hang under different
        // parents and their own coordinates don't share an origin.
        const QRectF plot = chart->mapRectToScene(chart->plotArea());
        // Every other text the chart draws: the title, the axes' tick labels and titles, the legend.
        QList<QRectF> others;
        // Held in a std::function because the lambda calls itself for the children, and a plain
        // lambda has no name to do that with. The marks' labels are left out, or each would be
        // found to overlap itself.
        const std::function<void(QGraphicsItem*)> collect = [&](QGraphicsItem* item) {
            if (!labels.contains(item) && item->isVisible()
                && (dynamic_cast<QGraphicsTextItem*>(item) || dynamic_cast<QGraphicsSimpleTextItem*>(item)))
                others << item->sceneBoundingRect();
            for (QGraphicsItem* child : item->childItems())
                collect(child);
        };
        // scene()->items() lists nested items as well, so the walk starts at those without a
        // parent. Starting from every item would visit the deeper ones many times over.
        for (QGraphicsItem* item : chart->scene()->items())
            if (!item->parentItem())
                collect(item);
        // Guards against a search that finds nothing, with which the overlap checks below would
        // pass without having compared anything.
        QVERIFY(others.size() > 10);
        for (qsizetype k = 0; k < labels.size(); ++k) {
            const QRectF box = labels[k]->sceneBoundingRect();
            const QString what = QStringLiteral("%1 at %2, %3 – %4 (plot %5 – %6)")
                                     .arg(labels[k]->text())
                                     .arg(box.left())
                                     .arg(box.top())
                                     .arg(box.right())
                                     .arg(plot.left())
                                     .arg(plot.right());
            QVERIFY2(box.left() >= plot.left() && box.right() <= plot.right(), qPrintable(what));
            QVERIFY2(box.bottom() <= plot.top(), qPrintable(what));
            // Starting at k + 1 compares each pair once and never a label with itself.
            for (qsizetype j = k + 1; j < labels.size(); ++j)
                QVERIFY2(!box.intersects(labels[j]->sceneBoundingRect()), qPrintable(what + QStringLiteral(" over ") + labels[j]->text()));
            for (const QRectF& other : others)
                QVERIFY2(!box.intersects(other), qPrintable(what));
        }
    }
}

void TestAnalysisWindow::refusedValues_data()
{
    QTest::addColumn<CircuitParameters>("command");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("angleHelps"); // moving the angle control gives an analysis

    // The column angleHelps tells two kinds of refusal apart: a bad circuit value stays bad
    // whatever the angle, while a bad angle is cured by choosing another.
    QTest::newRow("f = 0") << CircuitParameters{2000, 0, 90, 1000, 100, 320}
                           << "«Frecuencia (Hz)» debe ser mayor que 0." << false;
    QTest::newRow("R < 0") << CircuitParameters{2000, 0.165, 90, -1, 100, 320}
                           << "«Resistencia (Ohms)» no puede ser negativa." << false;
    // R or L may be 0 alone, as circuitFields shows for R. Both together leave nothing to limit
    // the current.
    QTest::newRow("R = L = 0") << CircuitParameters{2000, 0.165, 90, 0, 0, 320}
                               << "no pueden ser ambas 0" << false;
    QTest::newRow("Vm infinite") << CircuitParameters{INFINITY, 0.165, 90, 1000, 100, 320}
                                 << "«Amplitud (V)» no es un número finito." << false;
    // The infinite angle came from the command. Moving the slider puts a finite one in its place,
    // which is all this circuit needs.
    QTest::newRow("α infinite") << CircuitParameters{2000, 0.165, INFINITY, 1000, 100, 320}
                                << "«Angulo (grados)» no es un número finito." << true;
}

void TestAnalysisWindow::refusedValues()
{
    QFETCH(CircuitParameters, command);
    QFETCH(QString, reason);
    QFETCH(bool, angleHelps);

    Open(command);
    auto* message = Control<QLabel>("message");
    QVERIFY(message->isVisible());
    QVERIFY2(message->text().startsWith(QStringLiteral("No se puede analizar el circuito")), qPrintable(message->text()));
    QVERIFY2(message->text().contains(reason), qPrintable(message->text()));
    QCOMPARE(Cell(kBeta), QString());
    // The curves have to be emptied along with the table, so that no drawing of another circuit
    // stands beside the refusal.
    QCOMPARE(Series("waveformView", QStringLiteral("i (carga)"))->count(), 0);
    QVERIFY(!Control<QPushButton>("saveFigure")->isEnabled());
    QVERIFY(!Control<QPushButton>("exportData")->isEnabled());

    Control<QSlider>("alphaSlider")->setValue(450);
    // True while the reason is still on show, which must be so exactly when the angle doesn't
    // help. Visibility is asked for too, because a hidden label may keep its old text.
    QCOMPARE(message->isVisible() && message->text().contains(reason), !angleHelps);
    QCOMPARE(Control<QPushButton>("saveFigure")->isEnabled(), angleHelps);
    if (angleHelps)
        QVERIFY2(Agrees(Value(kBeta), Expected(command, 45).betaDegrees), qPrintable(Cell(kBeta)));
}

void TestAnalysisWindow::copyTable()
{
    Open(kDefaults);
    // Cleared so that text left by an earlier test can't pass for the result of this click.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(Control<QPushButton>("copyTable"), Qt::LeftButton);
    const QString text = QGuiApplication::clipboard()->text();
    QVERIFY(text.endsWith(QLatin1Char('\n')));
    // The last line feed is dropped before splitting, otherwise the list would end in an empty
    // line.
    const QStringList lines = text.chopped(1).split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("Magnitud\tValor\tUnidad"));
    const thyristor::Quantities q = Expected(kDefaults, 90);
    // The quantities of the first table, each on a line of its own after its group's heading.
    const QList<std::pair<QString, double>> expected{
        {kAlpha, 90}, {kBeta, q.betaDegrees}, {kGamma, q.gammaDegrees}, {QStringLiteral("Ángulo de la carga θ"), q.thetaDegrees}, {kAverage, q.ioAverage}, {kRms, q.ioRms}, {QStringLiteral("Corriente de pico"), q.ioPeak}, {kVoAverage, q.voAverage}, {QStringLiteral("Tensión eficaz en la carga"), q.voRms}, {QStringLiteral("Potencia en R"), q.power}, {QStringLiteral("Potencia aparente"), q.apparentPower}, {kPowerFactor, q.powerFactor}};
    for (const auto& entry : expected) {
        const QString& name = entry.first;
        const double value = entry.second;
        // The tab is part of the search because one name can begin another: «Corriente media»
        // alone would also match «Corriente media del diodo».
        const auto line = std::find_if(lines.begin(), lines.end(), [&name](const QString& l) { return l.startsWith(name + QLatin1Char('\t')); });
        QVERIFY2(line != lines.end(), qPrintable(name));
        const QStringList cells = line->split(QLatin1Char('\t'));
        QCOMPARE(cells.size(), 3);
        // A number the spreadsheet reads in the system's language: its decimal sign, no groups.
        bool ok = false;
        // Read with the default locale, the way a spreadsheet set to that language would read it;
        // on a system with decimal commas "185,3" is a number and "185.3" is not what it expects.
        const double shown = QLocale().toDouble(cells[1], &ok);
        QVERIFY2(ok && Agrees(shown, value), qPrintable(*line));
        // Group separators need a check of their own, since QLocale accepts them when it reads a
        // number and the conversion above would not object.
        QVERIFY2(!cells[1].contains(QLocale().groupSeparator()) || QLocale().groupSeparator() == QLocale().decimalPoint(),
                 qPrintable(*line));
    }
    QVERIFY(lines.contains(QStringLiteral("Conducción de la carga\tdiscontinua\t")));
    // A heading stands alone on its line, so it can be found by equality. The position has to be
    // above 0 because the column titles come first.
    const qsizetype angles = lines.indexOf(QStringLiteral("Ángulos"));
    QVERIFY(angles > 0 && lines[angles + 1].startsWith(kAlpha + QLatin1Char('\t')));
    // Where the system writes decimal commas, so does the table.
    if (!qEnvironmentVariableIsEmpty("EXPECTED_NUMERIC_LOCALE"))
        QVERIFY2(text.contains(QStringLiteral("185,")), qPrintable(text));
}

void TestAnalysisWindow::copySelection()
{
    Open(kDefaults);
    auto* table = Control<QTableWidget>("quantities");
    table->setFocus();
    // The row is looked up by name, so that a heading or a quantity added above it doesn't break
    // the test.
    int beta = 0;
    while (!table->item(beta, 0)->text().startsWith(kBeta))
        ++beta;
    // Two rows, β and γ, by two columns, the name and the value. The unit is left out of the
    // selection, so it must be missing from the copied lines as well.
    table->setRangeSelected(QTableWidgetSelectionRange(beta, 0, beta + 1, 1), true);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QGuiApplication::clipboard()->text().chopped(1).split(QLatin1Char('\n'));
    // The selection alone is copied: no column titles and no group headings, unlike what the
    // copyTable button gives.
    QCOMPARE(lines.size(), 2);
    // With the system's decimal sign, for a spreadsheet, where the screen shows a point.
    QCOMPARE(lines[0], kBeta + QLatin1Char('\t') + QString(Cell(kBeta)).replace(QLatin1Char('.'), QLocale().decimalPoint()));
    QCOMPARE(lines[1], kGamma + QLatin1Char('\t') + QString(Cell(kGamma)).replace(QLatin1Char('.'), QLocale().decimalPoint()));
}

void TestAnalysisWindow::saveFigure_data()
{
    // Together the rows fix the rule for the format: a suffix in the typed name decides, whatever
    // its case, and the filter counts only when there is none. The starting filter is PNG.
    QTest::addColumn<QString>("typed");  // into the dialog
    QTest::addColumn<QString>("filter"); // chosen there; empty: the one it starts on
    QTest::addColumn<QString>("name");   // of the file written
    QTest::newRow("PNG") << "figura.png" << QString() << "figura.png";
    QTest::newRow("SVG") << "figura.svg" << QString() << "figura.svg";
    QTest::newRow("PDF") << "figura.PDF" << QString() << "figura.PDF";
    // The name asks for SVG and the filter for PDF; the name wins, and no second suffix is added.
    QTest::newRow("the name's suffix before the filter's") << "figura.svg"
                                                           << "Figura PDF (*.pdf)"
                                                           << "figura.svg";
    QTest::newRow("no suffix: the filter's") << "figura" << QString() << "figura.png";
    QTest::newRow("no suffix, SVG chosen") << "figura"
                                           << "Figura SVG (*.svg)"
                                           << "figura.svg";
    QTest::newRow("no suffix, PDF chosen") << "figura"
                                           << "Figura PDF (*.pdf)"
                                           << "figura.pdf";
}

void TestAnalysisWindow::saveFigure()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, name);

    Open(kDefaults);
    QTemporaryDir folder;
    // The answers for the dialog have to be in place before the button is clicked.
    m_nextPath = folder.filePath(typed);
    m_chosenFilter = filter;
    // The old file is put at the name that will be written, not the one typed: for "figura" that
    // is figura.png. Saving has to replace it, and the listing at the end shows that neither a
    // second name nor a temporary file is left.
    QVERIFY(WriteAll(folder.filePath(name), "old contents"));
    {
        // The block ends the watcher's life right after the save, so it covers this click and
        // nothing later in the test.
        ModalWatcher watcher;
        QTest::mouseClick(Control<QPushButton>("saveFigure"), Qt::LeftButton);
        QCOMPARE(watcher.messages.size(), 0);
    }
    // The proposed name is made of the circuit's amplitude and frequency and the angle, always
    // with the suffix of the starting filter.
    QCOMPARE(m_askedNames, QStringList{QStringLiteral("tiristor-2000V-0.165Hz-90grados.png")});
    // One filter for each format.
    QCOMPARE(m_askedFilters, QStringList{QStringLiteral("Figura PNG (*.png);;Figura SVG (*.svg);;Figura PDF (*.pdf) | Figura PNG (*.png)")});
    // From here on the path is that of the file written, which differs from the typed one where a
    // suffix was added.
    m_nextPath = folder.filePath(name);
    const QString format = QFileInfo(name).suffix().toLower();
    // Every text drawn is seen: no number that an axis kept out of sight.
    const auto hidden = [](const QStringList& words) {
        return words.contains(QStringLiteral("0.0")) || words.contains(QStringLiteral("1.0"));
    };
    const QSize chart = Control<QChartView>("waveformView")->size();
    const QString title = QStringLiteral("Análisis del tiristor");
    const QStringList axisNames{QStringLiteral("Tensión (V)"), QStringLiteral("Corriente (A)"), QStringLiteral("ωt (°)"),
                                QStringLiteral("Ángulo de disparo α (°)"), QStringLiteral("Tensión media (V)")};
    // Taken from the look for print, whatever look the window has, because a saved figure is drawn
    // for paper.
    const QColor ink = analysis::LookOf(analysis::LookKind::Print).waveform[3]; // the current, on paper
    if (format == QLatin1String("png")) {
        const QImage image(m_nextPath, "PNG");
        QVERIFY(!image.isNull());
        // Twice the screen's pixels: the charts' width, and both charts' heights with the text above them.
        QCOMPARE(image.width(), 2 * chart.width());
        // Two charts at twice their height make four chart heights, and the text above them has to
        // come on top of that.
        QVERIFY(image.height() > 4 * chart.height());
        QCOMPARE(QColor(image.pixel(2, 2)), QColor(Qt::white));
        // Counts only pixels of exactly the current's colour. Smoothed edges are blends and don't
        // count, so the limit is well below what a curve covers.
        int current = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                current += QColor(image.pixel(x, y)) == ink;
        QVERIFY2(current > 500, qPrintable(QString::number(current)));
        // The gate strip under the waveforms: T1's pulses, from α = 90° to 180°, as
        // blocks of their colour that start where the chart above has ωt = 90°.
        QChart* waveforms = Control<QChartView>("waveformView")->chart();
        // Chart coordinates are doubled because the image has two pixels for each of the screen's.
        const qreal firing = 2 * waveforms->mapToPosition(QPointF(90, 0), waveforms->series().first()).x();
        const qreal end = 2 * waveforms->mapToPosition(QPointF(180, 0), waveforms->series().first()).x();
        const QColor gate = analysis::LookOf(analysis::LookKind::Print).waveform[1];
        int rows = 0;
        // In each row of pixels the first run of the gate's colour is measured. The row counts if
        // the run starts and ends within 3 pixels of 90° and 180° and is longer than half that
        // span. A curve in the same colour gives short runs or runs elsewhere, and a row without
        // the colour gives a run of length 0.
        for (int y = 0; y < image.height(); ++y) {
            int x = 0;
            while (x < image.width() && QColor(image.pixel(x, y)) != gate)
                ++x;
            int run = x;
            while (run < image.width() && QColor(image.pixel(run, y)) == gate)
                ++run;
            rows += run - x > (end - firing) / 2 && std::abs(x - firing) <= 3 && std::abs(run - end) <= 3;
        }
        // Several such rows are asked for, because a pulse is drawn as a block with some height
        // and not as a single line.
        QVERIFY2(rows >= 6, qPrintable(QString::number(rows)));
    } else if (format == QLatin1String("svg")) {
        QXmlStreamReader svg(ReadAll(m_nextPath));
        QString text;
        QString root;
        QString svgTitle;
        QStringList runs;
        // The loop gathers the text twice: joined in one string, to find phrases that were split
        // into runs, and run by run, to find numbers that stand alone. The title element is
        // consumed by readElementText and so ends up in neither.
        while (!svg.atEnd()) {
            if (svg.readNext() == QXmlStreamReader::StartElement) {
                if (root.isEmpty())
                    root = svg.name().toString();
                if (svg.name() == QLatin1String("title"))
                    svgTitle = svg.readElementText();
            } else if (svg.isCharacters() && !svg.isWhitespace()) {
                text += svg.text(); // a run of text may be split where the script changes
                runs << svg.text().trimmed().toString();
            }
        }
        QVERIFY2(!hidden(runs), qPrintable(runs.join(QLatin1Char('|'))));
        // The reader also reports the end of the document after an error, so a broken file would
        // leave the loop quietly. This tells the two apart.
        QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));
        QCOMPARE(root, QStringLiteral("svg"));
        QVERIFY(svgTitle.startsWith(title));
        for (const QString& part : axisNames + QStringList{title, QStringLiteral("Vm = 2000 V"), QStringLiteral("α = 90.0°")})
            QVERIFY2(text.contains(part), qPrintable(part));
    } else {
        // The PDF is examined with Poppler's command line tools, which have to be installed where
        // the test runs. If one is missing, Run returns an empty string and the next check fails.
        const QString info = Run(QStringLiteral("pdfinfo"), {m_nextPath});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+") + title)), qPrintable(info));
        const QString text = Run(QStringLiteral("pdftotext"), {m_nextPath, QStringLiteral("-")});
        for (const QString& part : axisNames + QStringList{QStringLiteral("Vm = 2000 V")})
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" in:\n") + text));
        QVERIFY2(!hidden(text.split(QRegularExpression(QStringLiteral("\\s+")))), qPrintable(text));
        // A page of the figure's size: its width is the charts', at 72 points for 96 pixels.
        const QRegularExpressionMatch pageSize = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
        QVERIFY2(pageSize.hasMatch(), qPrintable(info));
        // A pixel of 1/96 inch is 0.75 of a point of 1/72 inch: a chart 800 pixels wide needs a
        // page 600 points wide. One point is allowed for rounding.
        QVERIFY2(std::abs(pageSize.captured(1).toDouble() - chart.width() * 0.75) <= 1, qPrintable(info));
        QVERIFY2(pageSize.captured(2).toDouble() > 2 * chart.height() * 0.75, qPrintable(info));
        // Drawn: the page as an image has the current's colour on it.
        QVERIFY(Run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-singlefile"), m_nextPath, folder.filePath(QStringLiteral("page"))})
                    .isEmpty());
        const QImage page(folder.filePath(QStringLiteral("page.png")));
        // Run returns an empty string on success and on failure alike, so it is this check that
        // shows the page was really rendered.
        QVERIFY(!page.isNull());
        int current = 0;
        // The renderer smooths and may shift colours a little, so a near match is accepted where
        // the PNG was held to the exact colour. A contrast close to 1 speaks of equal lightness
        // and not of hue; asking for red above 100 keeps out colours with little red in them.
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                current += Contrast(QColor(page.pixel(x, y)), ink) < 1.2 && QColor(page.pixel(x, y)).red() > 100;
        QVERIFY2(current > 100, qPrintable(QString::number(current)));
        // Drawn to the page's edges: the characteristic's legend in its last tenth, its axis by the right edge.
        const auto inked = [&page](const QRect& area) {
            int dark = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    dark += QColor(page.pixel(x, y)).lightness() < 128;
            return dark;
        };
        QVERIFY(inked(QRect(0, page.height() * 9 / 10, page.width(), page.height() / 10)) > 50);
        QVERIFY(inked(QRect(page.width() * 9 / 10, 0, page.width() / 10, page.height())) > 50);
    }
    // In place of the old file; nothing else left beside it.
    QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("figura*")}, QDir::Files), QStringList{name});
}

void TestAnalysisWindow::saveFigureRefused_data()
{
    // The last column tells whether the user is asked again. A wrong format can be put right by
    // another name, so a second dialog follows with the typed name less its suffix. A failed write
    // ends the attempt after the first.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("says");
    QTest::addColumn<QStringList>("asked"); // the names the dialog proposed, in turn
    QTest::newRow("another format: said, and asked again") << "saveFigure"
                                                           << "figura.jpg"
                                                           << "elija un nombre que termine en .png, .svg o .pdf"
                                                           << QStringList{"tiristor-2000V-0.165Hz-90grados.png", "figura"};
    // notas.txt is an ordinary file, so a path through it as if it were a folder can't be opened
    // on any system or by any user. Taking away permissions would not stop an administrator.
    QTest::newRow("a folder that is a file") << "saveFigure"
                                             << "notas.txt/figura.svg"
                                             << "No se pudo escribir el archivo"
                                             << QStringList{"tiristor-2000V-0.165Hz-90grados.png"};
    // A PNG is fine for a figure but not for a report, so the list of allowed formats depends on
    // the button.
    QTest::newRow("a report in a figure's format") << "saveReport"
                                                   << "informe.png"
                                                   << "El informe se guarda como PDF"
                                                   << QStringList{"informe-2000V-0.165Hz-90grados.pdf", "informe"};
    QTest::newRow("a report in a folder that is a file") << "saveReport"
                                                         << "notas.txt/informe.pdf"
                                                         << "No se pudo escribir el archivo"
                                                         << QStringList{"informe-2000V-0.165Hz-90grados.pdf"};
}

void TestAnalysisWindow::saveFigureRefused()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(QString, says);
    QFETCH(QStringList, asked);

    Open(kDefaults);
    QVERIFY(WriteAll(m_folder.filePath(QStringLiteral("notas.txt")), "notes"));
    m_nextPath = m_folder.filePath(name);
    ModalWatcher watcher;
    QTest::mouseClick(Control<QPushButton>(qPrintable(button)), Qt::LeftButton);
    // Waits for the message, which may come only after the event loop has run. Exactly one is
    // expected, so where the dialog opens a second time it must end without another.
    QTRY_COMPARE(watcher.messages.size(), 1);
    QVERIFY2(watcher.messages.first().text.contains(says), qPrintable(watcher.messages.first().text));
    QCOMPARE(watcher.messages.first().title, QStringLiteral("Control de fase del SCR"));
    QCOMPARE(watcher.messages.first().icon, QMessageBox::Warning);
    QCOMPARE(m_askedNames, asked);
    // The file used as a folder has to keep its contents: a failed save may not touch what stands
    // in its way.
    QCOMPARE(ReadAll(m_folder.filePath(QStringLiteral("notas.txt"))), QByteArray("notes"));
    QVERIFY(!QFileInfo::exists(m_folder.filePath(name)));
}

void TestAnalysisWindow::saveReport_data()
{
    QTest::addColumn<QString>("typed"); // into the dialog
    QTest::addColumn<bool>("diode");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("name"); // of the file written
    // The diode adds a word to the proposed name, so that reports on the two circuits don't
    // overwrite each other.
    QTest::newRow("half wave") << "informe.pdf" << false << "informe-2000V-0.165Hz-90grados.pdf"
                               << "informe.pdf";
    QTest::newRow("with the diode: its group too") << "informe.PDF" << true
                                                   << "informe-diodo-2000V-0.165Hz-90grados.pdf"
                                                   << "informe.PDF";
    QTest::newRow("no suffix: the PDF's") << "informe" << false << "informe-2000V-0.165Hz-90grados.pdf"
                                          << "informe.pdf";
}

void TestAnalysisWindow::saveReport()
{
    QFETCH(QString, typed);
    QFETCH(bool, diode);
    QFETCH(QString, proposed);
    QFETCH(QString, name);

    OpenAt(kDefaults.alpha, diode);
    QTemporaryDir folder;
    m_nextPath = folder.filePath(typed);
    QVERIFY(WriteAll(folder.filePath(name), "old contents"));
    {
        ModalWatcher watcher;
        QTest::mouseClick(Control<QPushButton>("saveReport"), Qt::LeftButton);
        QCOMPARE(watcher.messages.size(), 0);
    }
    QCOMPARE(m_askedNames, QStringList{proposed});
    // One filter only, and so the suffix added to a bare name can only be PDF's.
    QCOMPARE(m_askedFilters, QStringList{QStringLiteral("Informe PDF (*.pdf) | Informe PDF (*.pdf)")});
    const QString path = folder.filePath(name);
    QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("informe*")}, QDir::Files), QStringList{name});

    // One A4 page.
    const QString info = Run(QStringLiteral("pdfinfo"), {path});
    // The line feed in the pattern belongs to the check: without it a report of 10 pages would
    // match as well.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    // A4 is 595.28 by 841.89 points. The pattern takes the height as 841 or 842, with or without
    // decimals, since it may be rounded either way.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))), qPrintable(info));
    // Every font embedded: each line under the heading ends its name, type and encoding with "yes".
    const QStringList fonts = Run(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    // The first two lines of the output are the column titles and a rule, so they were dropped. An
    // empty remainder means either no fonts or a tool that failed, and the loop below would not
    // notice.
    QVERIFY(!fonts.isEmpty());
    // Three yes or no columns follow one another, and only the first, for embedding, has to be
    // yes. The pattern is tied to the end of the line by the two numbers of the object, so a
    // font's name can't be taken for a column.
    for (const QString& font : fonts)
        QVERIFY2(font.contains(QRegularExpression(QStringLiteral("\\s+yes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"))), qPrintable(font));

    // As text: the circuit's values, and every row of the table as the window shows it;
    // a ligature such as «ﬁ» read as its letters.
    const QString text = Run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).simplified().normalized(QString::NormalizationForm_KC);
    QStringList parts{QStringLiteral("Media onda"), QStringLiteral("Vm = 2000 V"), QStringLiteral("f = 0.165 Hz"),
                      QStringLiteral("α = 90.0°"), QStringLiteral("R = 1000 Ω"), QStringLiteral("L = 100 H"),
                      QStringLiteral("E = 0 V"),
                      diode ? QStringLiteral("con diodo de libre circulación") : QStringLiteral("sin diodo de libre circulación"),
                      QStringLiteral("Magnitud"), QStringLiteral("Unidad"), QStringLiteral("Tensión (V)"),
                      QStringLiteral("Tensión media (V)"), QStringLiteral("Ángulo de disparo α (°)"),
                      QStringLiteral("Orden del armónico n")};
    // The circuit's drawing names the load current; the strip under the waveforms, T1's gate.
    const QStringList textWords = text.split(QLatin1Char(' '));
    // Looked up as whole words, since "io" is also found inside "diodo".
    QVERIFY(textWords.contains(QStringLiteral("io")) && textWords.contains(QStringLiteral("g1")));
    auto* table = Control<QTableWidget>("quantities");
    int values = 0;
    // What has to be in the report is read from the window's table, so a quantity added there is
    // demanded of the report without a change to this test. Hidden rows are passed over, and of
    // the others only the cells with text.
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->isRowHidden(row))
            continue;
        QVERIFY2(!table->item(row, 0)->text().isEmpty(), qPrintable(QString::number(row))); // no empty row shown
        for (int column = 0; column < table->columnCount(); ++column)
            if (table->item(row, column) && !table->item(row, column)->text().isEmpty())
                parts << table->item(row, column)->text();
        values += table->item(row, 1) && !table->item(row, 1)->text().isEmpty();
    }
    // Keeps the comparison from passing on a table that is nearly empty.
    QVERIFY(values > 25);
    // Both sides get the same normalisation. It also turns look-alike characters into one, such as
    // the ohm sign and the Greek capital omega.
    for (const QString& part : parts)
        QVERIFY2(text.contains(part.normalized(QString::NormalizationForm_KC)), qPrintable(part + QStringLiteral(" in:\n") + text));
    // Works both ways: the diode's row has to be there with the diode and must be missing without
    // it.
    QCOMPARE(text.contains(QStringLiteral("Corriente media del diodo")), diode);

    // Nothing outside the page, nor in the quarter inch a printer may not reach: a
    // word off the page is not even extracted, and the text above would miss it.
    const QString boxes = Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    const QRegularExpression word(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)<"));
    int words = 0;
    for (const QRegularExpressionMatch& match : word.globalMatch(boxes)) {
        ++words;
        const QRectF box(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                         QPointF(match.captured(3).toDouble(), match.captured(4).toDouble()));
        // A quarter of an inch is 18 points, so each word's box has to lie within the page less 18
        // points on every side.
        QVERIFY2(QRectF(0, 0, 595.28, 841.89).adjusted(18, 18, -18, -18).contains(box), qPrintable(match.captured(5)));
    }
    // If the format of the tool's output changed, the pattern would match nothing and the loop
    // would check nothing; a full page has far more words than this.
    QVERIFY2(words > 200, qPrintable(QString::number(words)));

    // Drawn: the page as an image has the load current's colour on it.
    QVERIFY(Run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-singlefile"), path, folder.filePath(QStringLiteral("page"))})
                .isEmpty());
    const QImage page(folder.filePath(QStringLiteral("page.png")));
    // At 72 dots per inch one pixel is one point, so the image has the page's size in points,
    // rounded to 595 by 842.
    QCOMPARE(page.size(), QSize(595, 842));
    const QColor ink = analysis::LookOf(analysis::LookKind::Print).waveform[3];
    int current = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            current += Contrast(QColor(page.pixel(x, y)), ink) < 1.2 && QColor(page.pixel(x, y)).red() > 100;
    QVERIFY2(current > 100, qPrintable(QString::number(current)));
}

void TestAnalysisWindow::referenceKept_data()
{
    // The expected text is the same in both rows: the reference is what was on show when it was
    // kept, at 90° and without the diode, whatever the window shows later.
    QTest::addColumn<bool>("diodeAfter");
    QTest::addColumn<int>("alphaAfter"); // in tenths of a degree
    QTest::addColumn<QString>("kept");   // as the report names it
    QTest::newRow("another α") << false << 300 << "α = 90.0°, Media onda";
    QTest::newRow("the diode and another α") << true << 1500 << "α = 90.0°, Media onda";
}

void TestAnalysisWindow::referenceKept()
{
    QFETCH(bool, diodeAfter);
    QFETCH(int, alphaAfter);
    QFETCH(QString, kept);

    Open(kDefaults);
    // The window is in its light look here, so the colour to search for on screen is the one
    // derived from that look.
    const QColor grey = analysis::ReferenceColour(analysis::LookOf(analysis::LookKind::Light));
    // The reference's colour as painted in a view's plot, where no text is.
    const auto greys = [this, &grey](const char* name) {
        auto* view = Control<QChartView>(name);
        // The plot's rectangle goes from the chart to the scene and from there to the view, since
        // the chart may lie anywhere in its scene. Leaving the area around it out matters: the
        // smoothed edges of black text can hit the very same grey.
        const QRect plot = view->mapFromScene(view->chart()->mapToScene(view->chart()->plotArea())).boundingRect();
        // The view's own drawing: a screen may be smaller than the window.
        Painted();
        const QImage drawn = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = drawn.devicePixelRatio();
        // The cut is made in the image's own pixels, so the view's coordinates are multiplied by
        // the device pixel ratio.
        const QImage image = drawn.copy(QRectF(QPointF(plot.topLeft()) * ratio, QSizeF(plot.size()) * ratio).toRect());
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += QColor(image.pixel(x, y)) == grey;
        return count;
    };
    const auto legend = [this] {
        QStringList names;
        // Markers that are hidden stay in the legend's list, so they are sorted out by visibility.
        for (QLegendMarker* marker : Control<QChartView>("waveformView")->chart()->legend()->markers())
            if (marker->isVisible())
                names << marker->label();
        return names;
    };
    // No pixel of this grey before a reference is kept: from then on every one that is counted can
    // be put down to it.
    QCOMPARE(greys("waveformView"), 0);
    QCOMPARE(greys("spectrumView"), 0);
    QVERIFY(!Control<QPushButton>("clearReference")->isEnabled());
    const QStringList before = legend();

    // The reference is kept first and the window changed afterwards, so that the two differ. Drawn
    // over an equal curve, the grey lines could be covered up.
    QTest::mouseClick(Control<QPushButton>("setReference"), Qt::LeftButton);
    if (diodeAfter)
        Control<QCheckBox>("diode")->click();
    Control<QSlider>("alphaSlider")->setValue(alphaAfter);
    QVERIFY(Control<QPushButton>("clearReference")->isEnabled());
    // Its lines and bars painted, and its entries beside the others.
    QVERIFY2(greys("waveformView") > 200, qPrintable(QString::number(greys("waveformView"))));
    QVERIFY2(greys("spectrumView") > 50, qPrintable(QString::number(greys("spectrumView"))));
    // One entry in front of the others, which keep their names and their order.
    QCOMPARE(legend(), QStringList{QStringLiteral("ref. α = 90.0°")} + before);

    // In the figure and the report.
    QTemporaryDir folder;
    m_nextPath = folder.filePath(QStringLiteral("figura.svg"));
    QTest::mouseClick(Control<QPushButton>("saveFigure"), Qt::LeftButton);
    // Drawn whole, not cut short for want of room; a run of text ends where the script changes.
    QXmlStreamReader svg(ReadAll(m_nextPath));
    QString drawn;
    while (!svg.atEnd())
        if (svg.readNext() == QXmlStreamReader::Characters && !svg.isWhitespace())
            drawn += svg.text();
    QVERIFY2(drawn.contains(QStringLiteral("ref. α = 90.0°")), qPrintable(drawn));
    m_askedNames.clear();
    m_nextPath = folder.filePath(QStringLiteral("informe.pdf"));
    QTest::mouseClick(Control<QPushButton>("saveReport"), Qt::LeftButton);
    const QString text = Run(QStringLiteral("pdftotext"), {m_nextPath, QStringLiteral("-")}).simplified();
    // Both parts speak of 90° while the window stands at another angle, so the report takes the
    // reference's own values and not the current ones.
    for (const QString& part : {QStringLiteral("Referencia, en gris: ") + kept, QStringLiteral("ref. α = 90.0°")})
        QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" in:\n") + text));

    // Removed: painted as before it was kept.
    QTest::mouseClick(Control<QPushButton>("clearReference"), Qt::LeftButton);
    QVERIFY(!Control<QPushButton>("clearReference")->isEnabled());
    // Legend and pixel counts have to be back to what they were, so nothing of the reference is
    // left behind, not even hidden under the curves.
    QCOMPARE(legend(), before);
    QCOMPARE(greys("waveformView"), 0);
    QCOMPARE(greys("spectrumView"), 0);
    m_askedNames.clear();
    QTest::mouseClick(Control<QPushButton>("saveReport"), Qt::LeftButton);
    QVERIFY(!Run(QStringLiteral("pdftotext"), {m_nextPath, QStringLiteral("-")}).contains(QStringLiteral("referencia")));
}

void TestAnalysisWindow::exportData_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("diode");
    QTest::addColumn<QString>("proposed");
    // The proposed name starts with the kind of data, so that the two exports of one circuit don't
    // claim the same file.
    QTest::newRow("waveform") << "exportWaveform" << false << "forma-de-onda-2000V-0.165Hz-90grados.csv";
    QTest::newRow("waveform with the diode") << "exportWaveform" << true << "forma-de-onda-diodo-2000V-0.165Hz-90grados.csv";
    QTest::newRow("characteristic") << "exportCharacteristic" << false << "caracteristica-2000V-0.165Hz-90grados.csv";
}

void TestAnalysisWindow::exportData()
{
    QFETCH(QString, action);
    QFETCH(bool, diode);
    QFETCH(QString, proposed);

    Open(kDefaults);
    if (diode)
        Control<QCheckBox>("diode")->click();
    m_nextPath = m_folder.filePath(QStringLiteral("datos.csv"));
    // An old file in place shows that the export replaces what is there and doesn't append to it;
    // a leftover would turn up as extra lines below.
    QVERIFY(WriteAll(m_nextPath, "old contents that are longer than nothing"));
    // From the button's menu, as a user picks it.
    ChooseWhenShown(action);
    ModalWatcher watcher;
    QTest::mouseClick(Control<QPushButton>("exportData"), Qt::LeftButton);
    QTRY_COMPARE(m_askedNames.size(), 1);
    QCOMPARE(watcher.messages.size(), 0);
    QCOMPARE(m_askedNames.first(), proposed);

    const QList<QByteArray> lines = ReadAll(m_nextPath).split('\n');
    // Splitting at each line feed leaves an empty piece after the last one. The counts below
    // therefore add 2 to the number of records, for the header and for this piece.
    QVERIFY(lines.last().isEmpty()); // LF after every line, the last one too
    const thyristor::Circuit circuit = command::CircuitOf(kDefaults, 90, diode);
    if (action == QLatin1String("exportWaveform")) {
        QCOMPARE(lines.first(), QByteArray("theta_grados,t_s,vs_V,vo_V,vt_V,i_A,is_A,id_A,g1,g2,"
                                           "circuito,alfa_grados,fem_V,vm_V,f_Hz,r_ohm,l_H,diodo_libre"));
        // Two periods, 720°, in 3600 steps of 0.2°, with both ends included.
        QCOMPARE(lines.size(), 3601 + 2);
        const thyristor::Waveform wave(circuit);
        // Starts after the header and stops before the empty last piece.
        for (qsizetype k = 1; k + 1 < lines.size(); ++k) {
            const QList<QByteArray> fields = lines[k].split(',');
            QCOMPARE(fields.size(), 18);
            // The circuit's values on every line.
            QCOMPARE(fields.mid(10), QByteArray("media-onda,90,0,2000,0.165,1000,100,").append(diode ? '1' : '0').split(','));
            for (const QByteArray& field : fields.mid(0, 10))
                QVERIFY2(Shortest(field.toStdString()), field.constData());
            const double theta = Parse(fields[0].toStdString());
            QCOMPARE(theta, 720.0 * static_cast<double>(k - 1) / 3600);
            // Every digit, as the model gives it, and vo + vT = vs to the last bit.
            const thyristor::Sample s = wave.AtAngle(theta);
            // Columns are picked by position: 5 is the current, 3 and 4 are the voltages of load
            // and thyristor, 2 is the source's. The header compared above fixes that order.
            QCOMPARE(Parse(fields[5].toStdString()), s.i);
            QCOMPARE(Parse(fields[3].toStdString()) + Parse(fields[4].toStdString()), Parse(fields[2].toStdString()));
        }
    } else {
        QCOMPARE(lines.first(), QByteArray("alfa_grados,beta_grados,gamma_grados,theta_grados,io_media_A,io_eficaz_A,"
                                           "io_pico_A,vo_media_V,vo_eficaz_V,p_W,s_VA,fp,conduccion,circuito,fem_V,pe_W,is_media_A,is_eficaz_A,"
                                           "is1_eficaz_A,fi1_grados,fdesplazamiento,fdistorsion,thd_is,it_media_A,it_eficaz_A,it_pico_A,"
                                           "vt_directa_max_V,vt_inversa_max_V,id_media_A,id_eficaz_A,ff_vo,fr_vo,vm_V,f_Hz,r_ohm,l_H,diodo_libre"));
        // One line for each whole degree from 0 to 180, whatever the window's own angle is.
        QCOMPARE(lines.size(), 181 + 2);
        for (qsizetype k = 1; k + 1 < lines.size(); ++k) {
            const QList<QByteArray> fields = lines[k].split(',');
            QCOMPARE(fields.size(), 37);
            QCOMPARE(Parse(fields[0].toStdString()), static_cast<double>(k - 1));
            // A copy of the circuit in which only the angle changes, so each line is compared with
            // an analysis at the angle of its own first column.
            thyristor::Circuit at = circuit;
            at.alphaDegrees = static_cast<double>(k - 1);
            const thyristor::Quantities q = thyristor::Analyse(at);
            QCOMPARE(Parse(fields[1].toStdString()), q.betaDegrees);
            QCOMPARE(Parse(fields[5].toStdString()), q.ioRms);
            QCOMPARE(Parse(fields[11].toStdString()), q.powerFactor);
            // The last line, at 180°, is the only one without conduction. Its values still have to
            // be written, so the file keeps its 181 records.
            QCOMPARE(fields[12], QByteArray(k - 1 == 180 ? "nula" : "discontinua"));
        }
    }
}

void TestAnalysisWindow::waveformBeyondADoubleOffersNoExport()
{
    // A frequency so low that t = θ / (360 f) is beyond the double range: the
    // window says why, and offers no export that could write «inf».
    CircuitParameters p = kDefaults;
    // Still above 0, so the check for a positive frequency lets it pass. At the end of the drawing
    // t would be 720 / (360 · 1e-310) = 2e310 s, past the largest double of about 1.8e308.
    p.f = 1e-310;
    Open(p);
    QVERIFY2(Control<QLabel>("message")->text().startsWith(QStringLiteral("No se puede analizar el circuito: «Frecuencia (Hz)» es demasiado pequeña")),
             qPrintable(Control<QLabel>("message")->text()));
    QVERIFY(!Control<QPushButton>("exportData")->isEnabled());
    QVERIFY(!Control<QPushButton>("saveFigure")->isEnabled());
}

void TestAnalysisWindow::exportDataFails_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("target"); // "full disk": over an old file on a disk with no room left
    QTest::addColumn<QString>("reason");
    // Each row brings its own reason for the failure, and the message has to give that reason and
    // not a general one.
    QTest::newRow("waveform into a folder that is a file") << "exportWaveform"
                                                           << "notas.txt/datos.csv"
                                                           << "Una parte de la ruta no es una carpeta";
    QTest::newRow("characteristic onto a folder") << "exportCharacteristic"
                                                  << "carpeta"
                                                  << "Es una carpeta";
    QTest::newRow("waveform on a full disk, old file kept") << "exportWaveform"
                                                            << "full disk"
                                                            << "No queda espacio en el disco";
}

void TestAnalysisWindow::exportDataFails()
{
    QFETCH(QString, action);
    QFETCH(QString, target);
    QFETCH(QString, reason);

    QTemporaryDir folder;
    QVERIFY(WriteAll(folder.filePath(QStringLiteral("notas.txt")), "notes"));
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("carpeta")));
    // Declared outside the branch so that the disk lives until the end of the test, where its
    // contents are listed; only one row makes one.
    std::unique_ptr<SmallDisk> disk;
    if (target == QLatin1String("full disk")) {
        disk = std::make_unique<SmallDisk>();
        // The small disk may not be available where the test runs. That says nothing about the
        // window, so the row is skipped and not failed.
        if (!disk->mounted())
            QSKIP(qPrintable(disk->whyNot()));
        m_nextPath = disk->filePath(QStringLiteral("datos.csv"));
        QVERIFY(WriteAll(m_nextPath, "old\n"));
        // The old file is written first, since there is no room for it once the disk has been
        // filled.
        QCOMPARE(disk->Fill(0), qint64(0));
    } else {
        m_nextPath = folder.filePath(target);
    }
    Open(kDefaults);
    ChooseWhenShown(action);
    ModalWatcher watcher;
    QTest::mouseClick(Control<QPushButton>("exportData"), Qt::LeftButton);
    QTRY_COMPARE(watcher.messages.size(), 1);
    // The whole sentence is compared, path included, so the user learns which file failed and why.
    QCOMPARE(watcher.messages.first().text,
             QStringLiteral("No se pudo escribir el archivo «%1»: %2").arg(m_nextPath, reason));
    QCOMPARE(watcher.messages.first().title, QStringLiteral("Control de fase del SCR"));
    QCOMPARE(watcher.messages.first().icon, QMessageBox::Warning);
    QCOMPARE(ReadAll(folder.filePath(QStringLiteral("notas.txt"))), QByteArray("notes"));
    // On the full disk the old file has to survive with its contents, which rules out emptying it
    // before the new data are known to fit. Hidden files are listed too, as a temporary file left
    // behind may be one.
    if (disk) {
        QCOMPARE(ReadAll(m_nextPath), QByteArray("old\n"));
        QCOMPARE(QDir(disk->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("datos.csv")});
    } else {
        // The folder must hold just what the test put there, with no partly written file beside
        // it.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("carpeta"), QStringLiteral("notas.txt")}));
    }
}

void TestAnalysisWindow::legendTogglesASeries()
{
    Open(kDefaults);
    auto* view = Control<QChartView>("waveformView");
    QLineSeries* current = Series("waveformView", QStringLiteral("i (carga)"));
    // The entry's text, where the legend draws it.
    QPoint at;
    // Walks through the legend's items to find the text that equals the series' name and keeps its
    // centre in the view's coordinates. The position is looked up because it depends on the font
    // and on the legend's layout.
    const std::function<void(QGraphicsItem*)> find = [&](QGraphicsItem* item) {
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->toPlainText() == current->name())
            at = view->mapFromScene(text->sceneBoundingRect().center());
        for (QGraphicsItem* child : item->childItems())
            find(child);
    };
    find(view->chart()->legend());
    // A QPoint starts as (0, 0), which counts as null, so this fails if no such text was found
    // instead of clicking in the corner.
    QVERIFY(!at.isNull());
    // Sent to the viewport, since that is the widget in a graphics view that receives the mouse.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(!current->isVisible());
    QVERIFY(view->chart()->legend()->markers(current).first()->isVisible()); // the entry stays, to bring it back
    // The same point has to work a second time, so hiding a curve must not make the legend
    // rearrange its entries.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(current->isVisible());
}

void TestAnalysisWindow::looksReadable_data()
{
    QTest::addColumn<analysis::LookKind>("kind");
    QTest::newRow("light") << analysis::LookKind::Light;
    QTest::newRow("dark") << analysis::LookKind::Dark;
    QTest::newRow("print") << analysis::LookKind::Print;
}

void TestAnalysisWindow::looksReadable()
{
    QFETCH(analysis::LookKind, kind);
    const analysis::ChartLook& look = analysis::LookOf(kind);
    // Text has to stand out more than marks and curves, 4.5 against 3, because its strokes are
    // thin and have to be read and not just seen.
    QVERIFY2(Contrast(look.text, look.background) >= 4.5, "text");
    QVERIFY2(Contrast(look.mark, look.background) >= 3, "marks");
    for (const QColor& curve : look.waveform)
        QVERIFY2(Contrast(curve, look.background) >= 3, qPrintable(curve.name()));
    for (const QColor& curve : look.characteristic)
        QVERIFY2(Contrast(curve, look.background) >= 3, qPrintable(curve.name()));
    // The curves drawn over each other stay apart.
    QVERIFY(Contrast(look.waveform[1], look.waveform[3]) > 1.3 || std::abs(look.waveform[1].hue() - look.waveform[3].hue()) > 90);
    // A grid that shows without drowning the curves.
    QVERIFY(Contrast(look.grid, look.background) > 1.1 && Contrast(look.grid, look.background) < 3);
}

void TestAnalysisWindow::darkPalette()
{
    Open(kDefaults);
    // A function and not a value, because the colour has to be read again after each change of
    // palette.
    const auto backgroundOf = [this] {
        return Control<QChartView>("waveformView")->chart()->backgroundBrush().color();
    };
    // The test starts from the light look, and so needs to run where the default palette is a
    // light one.
    QCOMPARE(backgroundOf(), analysis::LookOf(analysis::LookKind::Light).background);
    // From this single dark button colour QPalette works out the other colours, the window's
    // background among them.
    QPalette dark(QColor(0x2a, 0x2a, 0x2a));
    m_window->setPalette(dark);
    // The charts have to follow a change of palette while the window is open, without being opened
    // again.
    QCOMPARE(backgroundOf(), analysis::LookOf(analysis::LookKind::Dark).background);
    const QImage shown = Control<QChartView>("waveformView")->grab().toImage();
    // Looks at a pixel painted near the top edge, so that the colour is proved on the picture and
    // not only in the chart's settings.
    QVERIFY(QColor(shown.pixel(shown.width() / 2, 2)).lightness() < 64);
    QCOMPARE(Series("waveformView", QStringLiteral("i (carga)"))->pen().color(), analysis::LookOf(analysis::LookKind::Dark).waveform[3]);
    // The legend still lists the curves and the two averages alone, not the marks.
    int entries = 0;
    for (QLegendMarker* marker : Control<QChartView>("waveformView")->chart()->legend()->markers())
        entries += marker->isVisible();
    // The marks have entries in the legend's list too, though hidden. A change of look that showed
    // every marker again would raise this count.
    QCOMPARE(entries, 7);
    m_window->setPalette(QPalette());
    QCOMPARE(backgroundOf(), analysis::LookOf(analysis::LookKind::Light).background);
}

void TestAnalysisWindow::crispAtTheScreensPixels()
{
    Open(kDefaults);
    // The run may be started with a scale factor, and the variable tells which ratio to expect.
    // Without it the ratio is taken to be 1.
    const qreal ratio = qEnvironmentVariableIsSet("EXPECTED_DEVICE_PIXEL_RATIO")
        ? qEnvironmentVariable("EXPECTED_DEVICE_PIXEL_RATIO").toDouble()
        : 1.0;
    auto* view = Control<QChartView>("waveformView");
    // On screen on whole pixels, which repaints far faster; the figure is antialiased.
    QVERIFY(!view->renderHints().testFlag(QPainter::Antialiasing));
    const QImage shown = view->grab().toImage();
    QCOMPARE(shown.devicePixelRatio(), ratio);
    // The grabbed image has to have as many pixels as the device does: a view of 900 by 300 at a
    // ratio of 2 gives 1800 by 600.
    QCOMPARE(shown.size(), view->size() * ratio);
    // Below 2 a block would be a single pixel, which is uniform by nature, so the count that
    // follows could prove nothing.
    if (ratio < 2)
        return;
    // Drawn at the device's pixels, not enlarged from the logical ones: an
    // enlarged picture would be made of uniform blocks of ratio × ratio.
    int blocks = 0;
    int mixed = 0;
    const int step = static_cast<int>(ratio);
    // Goes through the image in whole blocks and leaves out an incomplete one at the right or
    // lower edge.
    for (int y = 0; y + step <= shown.height(); y += step)
        for (int x = 0; x + step <= shown.width(); x += step) {
            // Each pixel of the block is compared with its upper left one, and a single difference
            // makes the block mixed.
            bool uniform = true;
            for (int dy = 0; dy < step; ++dy)
                for (int dx = 0; dx < step; ++dx)
                    uniform = uniform && shown.pixel(x + dx, y + dy) == shown.pixel(x, y);
            ++blocks;
            mixed += !uniform;
        }
    // Most of a chart is plain background and uniform in any case, so a small share is enough: of
    // 100000 blocks more than 1000 have to be mixed, while an enlarged picture would have none.
    QVERIFY2(mixed > blocks / 100, qPrintable(QStringLiteral("%1 of %2").arg(mixed).arg(blocks)));
}

// Provides main with a QApplication, which the widgets need. The include after it brings in the
// meta-object code for the class, which has to be compiled here because a class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_MAIN(TestAnalysisWindow)
#include "tst_analysiswindow.moc"
