// SPDX-License-Identifier: GPL-3.0-or-later

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QGraphicsTextItem>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QTableWidget>
#include <QValueAxis>
#include <QtTest>

#include "analysis/analysiswindow.h"
#include "analysis/characteristicchart.h"
#include "analysis/chartlook.h"
#include "analysis/marks.h"
#include "analysis/quantitiestable.h"
#include "analysis/spectrumchart.h"
#include "command/commandcircuit.h"
#include "thyristor/analysis.h"
#include "thyristor/harmonics.h"
#include "ui/analysisservices.h"
#include "analysiswindowfixture.h"
#include "filebytes.h"
#include "findcontrol.h"
#include "menuchoice.h"
#include "modalwatcher.h"
#include "numericlocale.h"

using analysis::AnalysisWindow;
using analysis::SpectrumChart;
using simulation::CircuitParameters;
using thyristor::Kind;

namespace {

// Whether the segment passes through the box, or ends in it.
bool Crosses(const QLineF& segment, const QRectF& box)
{
    // QRectF::contains counts the border as inside. This test also catches a segment that lies
    // wholly within the box, which meets none of the four edges below.
    if (box.contains(segment.p1()) || box.contains(segment.p2()))
        return true;
    const QLineF edges[] = {{box.topLeft(), box.topRight()}, {box.topRight(), box.bottomRight()}, {box.bottomRight(), box.bottomLeft()}, {box.bottomLeft(), box.topLeft()}};
    // BoundedIntersection means the meeting point lies on both segments. An unbounded one would
    // lie only on their extensions, and counting it would report segments that pass well clear of
    // the box.
    return std::any_of(std::begin(edges), std::end(edges),
                       [&segment](const QLineF& edge) { return segment.intersects(edge) == QLineF::BoundedIntersection; });
}

// A textbook exercise's circuit of each kind: 120 V rms, 60 Hz, R–L, with E where the circuit takes one.
thyristor::Circuit Exercise(Kind kind, double alpha, double emf = 0, bool diode = false)
{
    // Fields not set here keep the defaults of thyristor::Circuit. Rows that need another
    // inductance change c.l on the returned copy.
    thyristor::Circuit c;
    // The model takes the amplitude, not the rms value: 120 · √2 ≈ 169.7 V.
    c.vm = 120 * std::sqrt(2.0);
    c.f = 60;
    c.alphaDegrees = alpha;
    c.r = 20;
    // With R = 20 Ω at 60 Hz this gives ωL ≈ 15.08 Ω, so a load angle of atan(15.08 / 20) ≈ 37.0°.
    c.l = 0.04;
    c.kind = kind;
    c.emf = emf;
    c.freewheelingDiode = diode;
    return c;
}

// Whatever is pending drawn, then the widget as it is on the screen, twice alike.
QImage Painted(QWidget* widget)
{
    QImage shown;
    QImage again;
    // The first pass has nothing to compare with, so at least two pictures are taken unless the
    // time runs out. The loop ends when two in a row are equal, which means layout and repaints
    // have settled. After ten seconds the last picture is returned as it is, and the caller's own
    // comparisons decide.
    QDeadlineTimer deadline(10000);
    do {
        shown = again;
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        // RGB32 has no alpha channel, so pictures compare by colour alone and pixel() gives opaque
        // values that can be matched with QColor::rgb().
        again = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    } while ((shown.isNull() || shown != again) && !deadline.hasExpired());
    return again;
}

// The same widget laid out anew: a pixel wider and back.
QImage PaintedAfterRelayout(QWidget* window, QWidget* widget)
{
    // The size is kept so that the second resize restores it exactly; only pictures of the same
    // size can be equal. The Painted call between the two resizes lets the wider layout take place
    // before it is undone. A caller that gets the same picture as before knows that nothing stale
    // was left on the widget.
    const QSize size = window->size();
    window->resize(size + QSize(1, 0));
    Painted(widget);
    window->resize(size);
    return Painted(widget);
}

// How many pixels of the image's column x are of `colour`.
int PixelsOfColour(const QImage& image, int x, QRgb colour)
{
    // x counts the image's own pixels, not the widget's logical ones, and must lie inside the
    // image. The match is exact, so blended pixels at an antialiased edge are not counted and
    // callers need some tolerance.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        count += image.pixel(x, y) == colour;
    return count;
}

// The chart's items of this kind and tag that are shown.
template <typename Item>
QList<Item*> ItemsOf(QChart* chart, const char* tag)
{
    // The tag is what the item holds under data key 0. Items of different types may share a tag,
    // as a boundary's line and its label do, and the type asked for tells them apart. Only direct
    // children of the chart are looked at, in the order childItems gives them, and callers that
    // index the result rely on that order.
    QList<Item*> items;
    for (QGraphicsItem* item : chart->childItems())
        if (auto* kind = dynamic_cast<Item*>(item); kind && kind->isVisible() && item->data(0) == QLatin1String(tag))
            items << kind;
    return items;
}

} // namespace

// Lets a QVariant hold a circuit, which addColumn and QFETCH need. The macro has to stand outside
// any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(thyristor::Circuit)

class TestAnalysisData : public QObject, AnalysisWindowFixture {
    Q_OBJECT

private slots:
    // QtTest calls initTestCase once, and init and cleanup around every data row of every test. It
    // finds them by these exact names.
    void initTestCase();
    void init();
    void cleanup();

    // QtTest pairs each test with the function of the same name ending in _data, which fills its
    // rows. Renaming one without the other leaves the test without its data.
    void spectrumOfEveryCircuit_data();
    void spectrumOfEveryCircuit();
    void spectrumFollowsAlpha_data();
    void spectrumFollowsAlpha();
    void characteristicOfEveryCircuit_data();
    void characteristicOfEveryCircuit();
    void tableOfEveryCircuit_data();
    void tableOfEveryCircuit();
    void tableNamesWhole_data();
    void tableNamesWhole();
    void exportsInEitherFormat_data();
    void exportsInEitherFormat();

private:
    // Kept out of the private slots, since QtTest would run a slot as a test of its own.
    void SetAngle(double alpha);
};

void TestAnalysisData::initTestCase()
{
    VerifyNumericLocale();
}

void TestAnalysisData::init()
{
    MakeWindow();
}

void TestAnalysisData::cleanup()
{
    // QtTest calls cleanup after a failed row too, so a window left in an odd state by one row
    // does not reach the next.
    m_window.reset();
}

void TestAnalysisData::SetAngle(double alpha)
{
    // The slider counts tenths of a degree, so 30° is set as 300. Rounding matters because alpha *
    // 10 may come out just under the whole number, and a plain cast would then land a tenth too
    // low.
    Control<QSlider>("alphaSlider")->setValue(static_cast<int>(std::lround(alpha * 10)));
    QCOMPARE(m_window->alpha(), alpha);
}

void TestAnalysisData::spectrumOfEveryCircuit_data()
{
    // The names and types of the columns must match the QFETCH lines of the test, and each row
    // must give its values in this order.
    QTest::addColumn<thyristor::Circuit>("circuit");
    QTest::addColumn<bool>("voltage");

    QTest::newRow("half wave, is") << Exercise(Kind::HalfWave, 45) << false;
    QTest::newRow("half wave with the diode, vo") << Exercise(Kind::HalfWave, 45, 0, true) << true;
    QTest::newRow("full bridge, is") << Exercise(Kind::FullBridge, 30) << false;
    // Past 90° the bridge's average voltage turns negative. With continuous conduction it would be
    // 2 · 169.7 / π · cos 150° ≈ −93.6 V, still above E = −100 V, so E can drive current and feed
    // power back to the source.
    QTest::newRow("full bridge as an inverter, vo") << Exercise(Kind::FullBridge, 150, -100) << true;
    QTest::newRow("half bridge, is") << Exercise(Kind::HalfBridge, 60, 20) << false;
    QTest::newRow("AC controller, is") << Exercise(Kind::AcController, 90) << false;
    QTest::newRow("AC controller, vo") << Exercise(Kind::AcController, 90) << true;
}

// Every bar is the model's harmonic, inside the axis, and the title gives the source's factors.
void TestAnalysisData::spectrumOfEveryCircuit()
{
    QFETCH(thyristor::Circuit, circuit);
    QFETCH(bool, voltage);

    // The view takes ownership of the chart, so the bare new needs no delete: the chart goes when
    // the view leaves scope.
    auto* chart = new SpectrumChart;
    QChartView view(chart);
    chart->SetLook(analysis::LookOf(analysis::LookKind::Light));
    // The position in this vector is the harmonic's order: index 0 is the constant part and index
    // 1 the fundamental. The loop below relies on this when it pairs bars[n] with harmonics[n].
    const std::vector<thyristor::Harmonic> harmonics = thyristor::Harmonics(circuit, SpectrumChart::kLastHarmonic);
    const thyristor::Quantities q = thyristor::Analyse(circuit);
    chart->SetCircuit(circuit);
    chart->Show(harmonics, q);
    // The chart starts on the source current, so only the voltage rows switch it. Switching after
    // Show means that the chart has to rebuild its bars from the data it was already given.
    if (voltage)
        chart->SetOf(SpectrumChart::Of::LoadVoltage);

    const auto& bars = chart->bars();
    auto* axis = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).first());
    // The axis is fetched after the switch to the load voltage, so its range has to have followed
    // the quantity now shown.
    for (std::size_t n = 0; n < bars.size(); ++n) {
        const thyristor::Harmonic& h = harmonics[n];
        QCOMPARE(bars[n], voltage ? h.voRms : h.isRms);
        QVERIFY2(bars[n] >= axis->min() && bars[n] <= axis->max(), qPrintable(QString::number(n)));
    }
    // A current that flows has a fundamental.
    if (!voltage)
        QVERIFY(bars[1] > 0);
    const QList<QGraphicsSimpleTextItem*> titles = ItemsOf<QGraphicsSimpleTextItem>(chart, "title");
    // Checked before titles.first(), which needs a list that is not empty.
    QCOMPARE(titles.size(), qsizetype(1));
    const QString title = titles.first()->text();
    QVERIFY2(title.startsWith(voltage ? QStringLiteral("Armónicos de la tensión en la carga vo")
                                      : QStringLiteral("Armónicos de la corriente de la fuente is")),
             qPrintable(title));
    // The three factors belong to the source current and are expected in the title even when the
    // bars show the load voltage. The first element spells out std::pair so that the type of the
    // whole list can be deduced.
    for (const auto& [name, value] : {std::pair{"THD de is = ", q.thd}, {"factor de distorsión = ", q.distortionFactor}, {"factor de desplazamiento = ", q.displacementFactor}}) {
        const QString label = QString::fromUtf8(name);
        const qsizetype at = title.indexOf(label);
        QVERIFY2(at >= 0, qPrintable(title));
        // Takes the run of digits, signs, points and e right after the label and stops at the
        // first other character, so a separator or line break behind the number does no harm.
        const QString shown = QRegularExpression(QStringLiteral("^[-0-9.e]+")).match(title.mid(at + label.size())).captured();
        QVERIFY(value.has_value());
        // The tolerance fits a number written with six significant digits, whose rounding error is
        // at most 5e-6 of its value. For instance 0.483426 shown for 0.4834257 is off by 3e-7,
        // where about 2.4e-6 is allowed.
        QVERIFY2(std::abs(QLocale::c().toDouble(shown) - *value) <= 5e-6 * std::abs(*value), qPrintable(title));
    }
}

void TestAnalysisData::spectrumFollowsAlpha_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<bool>("diode");
    QTest::addColumn<bool>("voltage");

    // The angle moves down in one row and up in the others, so the bars and their axis have to
    // follow changes in both directions.
    QTest::newRow("is, 90 to 30") << 90.0 << 30.0 << false << false;
    QTest::newRow("is, 30 to 150 with the diode") << 30.0 << 150.0 << true << false;
    QTest::newRow("vo, 45 to 120") << 45.0 << 120.0 << false << true;
}

// After a move of α, the painted bars are the new analysis' and what a new layout paints.
void TestAnalysisData::spectrumFollowsAlpha()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(bool, diode);
    QFETCH(bool, voltage);

    OpenAt(from, diode);
    // Entry 1 of the box is the load voltage and entry 0, the one it opens on, is the source
    // current.
    if (voltage)
        Control<QComboBox>("spectrumOf")->setCurrentIndex(1);
    auto* view = Control<QChartView>("spectrumView");
    // Focus is settled before the first picture, so that no change of focus falls between the
    // pictures compared.
    Control<QSlider>("alphaSlider")->setFocus();
    const QImage before = Painted(view);
    SetAngle(to);
    const QImage after = Painted(view);
    // Both comparisons are needed. This one fails if the move changed nothing on the screen; the
    // next fails if only part of the view was redrawn, since a fresh layout would then paint
    // something different.
    QVERIFY(after != before);
    QCOMPARE(after, PaintedAfterRelayout(m_window.get(), view));

    // The bars as painted, n = 1 and 3: as tall as the model's values on the axis.
    const std::vector<thyristor::Harmonic> harmonics =
        thyristor::Harmonics(command::CircuitOf(kDefaults, to, diode), SpectrumChart::kLastHarmonic);
    QChart* chart = view->chart();
    const QList<QGraphicsPathItem*> bars = ItemsOf<QGraphicsPathItem>(chart, "bars");
    // All the bars are drawn as a single path item, so its brush gives the one colour to look for.
    QCOMPARE(bars.size(), qsizetype(1));
    const QRgb colour = bars.first()->brush().color().rgb();
    // Chart and view positions are logical pixels while the grabbed image holds device pixels, so
    // lengths and positions are multiplied by this ratio before they are compared with the
    // picture.
    const qreal ratio = after.devicePixelRatio();
    // The axes' scales over the plot.
    auto* order = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).first());
    auto* axis = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).first());
    const QRectF plot = chart->plotArea();
    // Places a point by linear interpolation along each axis. With an axis from 0 to 4 and a plot
    // 200 high, a value of 1 lands 50 above the bottom edge; the subtraction is there because y
    // grows downwards. mapFromScene returns whole pixels, so each end of a bar may be off by up to
    // half a logical pixel.
    const auto position = [&](double n, double value) {
        return view->mapFromScene(QPointF(plot.left() + (n - order->min()) / (order->max() - order->min()) * plot.width(),
                                          plot.bottom() - (value - axis->min()) / (axis->max() - axis->min()) * plot.height()));
    };
    for (const int n : {1, 3}) {
        const double value = voltage ? harmonics[std::size_t(n)].voRms : harmonics[std::size_t(n)].isRms;
        const QPointF top = position(n, value);
        const QPointF foot = position(n, 0);
        // The column of pixels runs through the middle of the bar, where its sides cannot blend
        // in. What is counted is therefore the bar's height.
        const int painted = PixelsOfColour(after, static_cast<int>(std::lround(top.x() * ratio)), colour);
        const double expected = (foot.y() - top.y()) * ratio;
        // The allowance covers the rounding of both ends and the blended edge pixels: 3 px at a
        // ratio of 1, 5 px at a ratio of 2.
        QVERIFY2(std::abs(painted - expected) <= 2 * ratio + 1,
                 qPrintable(QStringLiteral("n = %1: %2 px painted, %3 px expected").arg(n).arg(painted).arg(expected)));
    }
    // The title whole inside the chart, above the plot, at the default size.
    const QList<QGraphicsSimpleTextItem*> titles = ItemsOf<QGraphicsSimpleTextItem>(chart, "title");
    QCOMPARE(titles.size(), qsizetype(1));
    const QRectF title = titles.first()->sceneBoundingRect();
    // The rectangle starts at the origin because the view places the chart there, so scene and
    // chart coordinates agree.
    QVERIFY(QRectF(QPointF(0, 0), chart->size()).contains(title));
    QVERIFY(title.bottom() <= chart->plotArea().top());
    // Two line breaks, so the title takes three lines.
    QCOMPARE(titles.first()->text().count(QLatin1Char('\n')), 2);
    // The distortion expected is the one at the new angle, so a title left over from the old angle
    // fails here.
    QVERIFY(titles.first()->text().contains(analysis::ValueText(*thyristor::Analyse(command::CircuitOf(kDefaults, to, diode)).thd)));
    // An aid for looking at the result by eye: with SAVE_GRABS set to an existing folder the whole
    // window is saved there. Every row writes the same file name, so the last row's picture
    // remains.
    if (!qEnvironmentVariableIsEmpty("SAVE_GRABS"))
        Painted(m_window.get()).save(qEnvironmentVariable("SAVE_GRABS") + QStringLiteral("/spectrum.png"));

    // Switched to the other quantity: its bars, painted as a new layout paints them.
    auto* spectrum = static_cast<SpectrumChart*>(chart);
    // The angle has not changed, so the harmonics computed above still hold and only the field
    // read from them is swapped.
    Control<QComboBox>("spectrumOf")->setCurrentIndex(voltage ? 0 : 1);
    for (std::size_t n = 0; n < spectrum->bars().size(); ++n)
        QCOMPARE(spectrum->bars()[n], voltage ? harmonics[n].isRms : harmonics[n].voRms);
    QVERIFY(ItemsOf<QGraphicsSimpleTextItem>(chart, "title").first()->text().startsWith(voltage ? QStringLiteral("Armónicos de la corriente de la fuente is") : QStringLiteral("Armónicos de la tensión en la carga vo")));
    const QImage switched = Painted(view);
    QVERIFY(switched != after);
    QCOMPARE(switched, PaintedAfterRelayout(m_window.get(), view));
}

void TestAnalysisData::characteristicOfEveryCircuit_data()
{
    // boundaries is how many times conduction changes between continuous and discontinuous over
    // the sweep, and inverter tells whether the average voltage goes below zero. The angle of 0
    // given to Exercise is only a placeholder, as the sweep sets its own.
    QTest::addColumn<thyristor::Circuit>("circuit");
    QTest::addColumn<int>("boundaries");
    QTest::addColumn<bool>("inverter");

    thyristor::Circuit motor = Exercise(Kind::FullBridge, 0, -100);
    // The large inductance keeps the current flowing well past 90°. With continuous conduction the
    // average voltage is about 108 · cos α, which crosses zero at 90° and reaches E = −100 V near
    // 158°, where the current would die out.
    motor.l = 0.5;
    thyristor::Circuit charger = Exercise(Kind::HalfWave, 0, 60);
    // Without inductance the current is (vs − E) / R and flows only while vs is above 60 V,
    // between about 20.7° and 159.3°. It stops in every cycle, hence no boundary.
    charger.l = 0;
    thyristor::Circuit freewheeling = Exercise(Kind::HalfWave, 0, 0, true);
    // L / R is now 25 ms, longer than the 16.7 ms period, so the current through the diode can
    // last until the next firing. With the usual 0.04 H it would be 2 ms.
    freewheeling.l = 0.5;
    QTest::newRow("half wave: never continuous") << Exercise(Kind::HalfWave, 0) << 0 << false;
    QTest::newRow("half wave charging a battery") << charger << 0 << false;
    QTest::newRow("half wave with the diode, large L") << freewheeling << 1 << false;
    QTest::newRow("full bridge, R-L") << Exercise(Kind::FullBridge, 0) << 1 << false;
    QTest::newRow("full bridge driving a motor that regenerates") << motor << 1 << true;
    QTest::newRow("half bridge with E") << Exercise(Kind::HalfBridge, 0, 20) << 1 << false;
    QTest::newRow("AC controller: continuous up to the load angle") << Exercise(Kind::AcController, 0) << 1 << false;
}

// The boundaries and the inverter region are where the model puts them, and drawn there.
void TestAnalysisData::characteristicOfEveryCircuit()
{
    QFETCH(thyristor::Circuit, circuit);
    QFETCH(int, boundaries);
    QFETCH(bool, inverter);

    using analysis::CharacteristicChart;
    auto* chart = new CharacteristicChart;
    QChartView view(chart);
    // A fixed size makes the geometry the same on each run; whether a label fits the plot or
    // touches a curve depends on it.
    view.resize(520, 320);
    chart->SetLook(analysis::LookOf(analysis::LookKind::Light));
    // The sweep is asked for with a step of 1, while the boundaries are tested to a hundredth of a
    // degree. A boundary taken from the nearest row would therefore not be close enough.
    const std::vector<thyristor::Quantities> rows =
        thyristor::Characteristic(circuit, 0, CharacteristicChart::LastAngle(circuit), 1);
    chart->Show(rows);
    view.show();
    // The chart's positions mean something only once it has been laid out at its real size, so
    // everything that maps points waits for the window and the Painted call after it.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    Painted(&view);

    // Analyses the circuit afresh at any angle, also between rows, on a copy. This gives the
    // checks below a source that does not depend on the chart's own search.
    const auto at = [&circuit](double alpha) {
        thyristor::Circuit c = circuit;
        c.alphaDegrees = alpha;
        return thyristor::Analyse(c);
    };
    const auto continuous = [](const thyristor::Quantities& q) { return q.conduction == thyristor::Conduction::Continua; };
    auto* vo = qobject_cast<QLineSeries*>(chart->series().first());
    // The AC controller's output has a zero average, so its curve shows the rms value instead.
    const bool rms = circuit.kind == Kind::AcController;
    QCOMPARE(vo->name(), rms ? QStringLiteral("Vo eficaz") : QStringLiteral("Vo media"));
    auto* voltage = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).first());
    // Point k of the curve is row k, so the series has to hold the rows in order with none left
    // out.
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const double expected = rms ? rows[k].voRms : rows[k].voAverage;
        QCOMPARE(vo->at(qsizetype(k)).y(), expected);
        QVERIFY2(expected >= voltage->min() && expected <= voltage->max(), qPrintable(QString::number(k)));
    }

    const std::vector<CharacteristicChart::Boundary> found = CharacteristicChart::ConductionBoundaries(rows);
    // A wrong count ends the test here, which keeps the indexing of lines and labels below within
    // range.
    QCOMPARE(int(found.size()), boundaries);
    const QList<QGraphicsLineItem*> lines = ItemsOf<QGraphicsLineItem>(chart, "boundary");
    QCOMPARE(int(lines.size()), boundaries);
    for (std::size_t k = 0; k < found.size(); ++k) {
        const double b = found[k].degrees;
        // Continuous on the side the chart says, within a hundredth of a degree.
        QCOMPARE(continuous(at(b - 0.01)), found[k].continuousBelow);
        // For the AC controller row, whose load angle is about 37.0°, conduction is continuous
        // just below that angle and discontinuous just above it.
        QCOMPARE(continuous(at(b + 0.01)), !found[k].continuousBelow);
        // Only x matters, so any y will do. The vo series is passed because its axes define the
        // scale.
        const qreal x = chart->mapToPosition(QPointF(b, 0), vo).x();
        QVERIFY2(std::abs(lines[qsizetype(k)]->line().x1() - x) <= 1, qPrintable(QString::number(b)));
        QVERIFY(lines[qsizetype(k)]->pen().style() == Qt::DashLine);
    }
    // The labels say which side is which, whole inside the plot.
    const QList<QGraphicsSimpleTextItem*> labels = ItemsOf<QGraphicsSimpleTextItem>(chart, "boundary");
    QCOMPARE(int(labels.size()), boundaries);
    for (std::size_t k = 0; k < found.size(); ++k) {
        QGraphicsSimpleTextItem* label = labels[qsizetype(k)];
        // Angles grow to the right, so the word on the left describes the side below the boundary.
        QCOMPARE(label->text(), found[k].continuousBelow ? QStringLiteral("continua | discontinua") : QStringLiteral("discontinua | continua"));
        QVERIFY(chart->plotArea().contains(label->sceneBoundingRect()));
        // Readable: no curve runs through it, nor does the inverter's label.
        const QRectF box = label->sceneBoundingRect();
        // Each series is mapped through itself, as it may hang on a different vertical axis from
        // the others.
        for (QAbstractSeries* abstract : chart->series()) {
            auto* series = qobject_cast<QLineSeries*>(abstract);
            // Segments are tested rather than points: a curve may pass through the label with no
            // point of its own inside. Starting at 1 lets each step join a point to the one
            // before.
            for (qsizetype p = 1; p < series->count(); ++p) {
                const QLineF segment(chart->mapToPosition(series->at(p - 1), series), chart->mapToPosition(series->at(p), series));
                QVERIFY2(!Crosses(segment, box), qPrintable(QStringLiteral("%1 at α = %2").arg(series->name()).arg(series->at(p).x())));
            }
        }
        // Within this loop the name inverter is the label, hiding the test's bool of the same
        // name.
        for (QGraphicsSimpleTextItem* inverter : ItemsOf<QGraphicsSimpleTextItem>(chart, "inverter"))
            QVERIFY(!inverter->sceneBoundingRect().intersects(box));
    }

    const auto range = CharacteristicChart::InverterRange(rows);
    QCOMPARE(range.has_value(), inverter);
    const QList<QGraphicsRectItem*> shades = ItemsOf<QGraphicsRectItem>(chart, "inverter");
    // The shade and its label share a tag and are told apart by type; there must be one of each,
    // or neither.
    QCOMPARE(shades.size(), qsizetype(inverter ? 1 : 0));
    QCOMPARE(ItemsOf<QGraphicsSimpleTextItem>(chart, "inverter").size(), shades.size());
    if (inverter) {
        QGraphicsRectItem* shade = shades.first();
        const auto [from, to] = *range;
        // The region begins where the average voltage changes sign, so a hundredth of a degree to
        // either side must give different signs.
        QVERIFY(at(from - 0.01).voAverage >= 0);
        QVERIFY(at(from + 0.01).voAverage < 0);
        // The region may run to the end of the sweep, so the angle tested is held to 179° at most.
        QVERIFY(at(std::min(to, 179.0)).voAverage < 0);
        // rect() is in the item's own coordinates, so comparing it with chart positions holds
        // while the item stays at the chart's origin.
        QVERIFY(std::abs(shade->rect().left() - chart->mapToPosition(QPointF(from, 0), vo).x()) <= 1);
        QVERIFY(std::abs(shade->rect().right() - chart->mapToPosition(QPointF(to, 0), vo).x()) <= 1);
        // Painted: the shade darkens the plot's background between the grid lines.
        const QImage image = Painted(&view);
        const QPointF inside = view.mapFromScene(chart->mapToPosition(QPointF(0.5 * (from + to) + 3, voltage->max() * 0.9), vo));
        // Both samples are taken at the same height and moved 3° off the round angles. For a
        // region from 90° to 180° they fall at 138° and 48°, so the shade is what should tell them
        // apart.
        const QPointF outside = view.mapFromScene(chart->mapToPosition(QPointF(from / 2 + 3, voltage->max() * 0.9), vo));
        const qreal ratio = image.devicePixelRatio();
        QVERIFY(image.pixel((inside * ratio).toPoint()) != image.pixel((outside * ratio).toPoint()));
    }
}

void TestAnalysisData::tableOfEveryCircuit_data()
{
    QTest::addColumn<thyristor::Circuit>("circuit");
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("diode"); // the diode's group is shown

    thyristor::Circuit continuous = Exercise(Kind::FullBridge, 20, 0);
    // With ωL ≈ 377 Ω against 20 Ω the current hardly ripples, and conduction is continuous.
    continuous.l = 1;
    QTest::newRow("half wave") << Exercise(Kind::HalfWave, 45) << "Media onda" << false;
    QTest::newRow("half wave with the diode") << Exercise(Kind::HalfWave, 45, 0, true) << "Media onda" << true;
    QTest::newRow("full bridge, continuous") << continuous << "Puente completo" << false;
    QTest::newRow("full bridge with E") << Exercise(Kind::FullBridge, 60, 50) << "Puente completo" << false;
    // Exercise leaves freewheelingDiode false here, yet the diode's group is expected. The group's
    // visibility therefore cannot follow that flag alone.
    QTest::newRow("half bridge") << Exercise(Kind::HalfBridge, 60, 20) << "Semipuente" << true;
    QTest::newRow("AC controller: Vo average is 0") << Exercise(Kind::AcController, 90) << "Controlador de alterna" << false;
}

// Every quantity in its group with its definition; the copy holds the groups and the circuit's values.
void TestAnalysisData::tableOfEveryCircuit()
{
    QFETCH(thyristor::Circuit, circuit);
    QFETCH(QString, words);
    QFETCH(bool, diode);

    // The table is never shown, so the test asks whether rows are hidden rather than whether they
    // are visible.
    analysis::QuantitiesTable table(nullptr);
    const thyristor::Quantities q = thyristor::Analyse(circuit);
    table.Show(q, circuit.freewheelingDiode);

    // Extinction and conduction angles exist only when the model says β is defined; otherwise they
    // count as having no value.
    const auto angle = [&q](double degrees) { return q.betaDefined ? std::optional(degrees) : std::nullopt; };
    // Group, row and the model's value; a heading has none.
    struct Expected {
        QString group;
        QString name;
        std::optional<double> value;
    };
    // The test goes from this list to the table, so a quantity added to the table needs an entry
    // here to have its value compared.
    const QList<Expected> expected{
        {"Ángulos", "Ángulo de disparo α", q.alphaDegrees},
        {"Ángulos", "Ángulo de extinción β", angle(q.betaDegrees)},
        {"Ángulos", "Ángulo de conducción γ", angle(q.gammaDegrees)},
        {"Ángulos", "Ángulo de la carga θ", q.thetaDegrees},
        {"Carga", "Corriente media", q.ioAverage},
        {"Carga", "Corriente eficaz", q.ioRms},
        {"Carga", "Tensión media en la carga", q.voAverage},
        {"Carga", "Potencia en E", q.emfPower},
        {"Carga", "Factor de forma de vo", q.formFactor},
        {"Carga", "Factor de rizado de vo", q.rippleFactor},
        {"Fuente", "Potencia aparente", q.apparentPower},
        {"Fuente", "Factor de potencia", q.powerFactor},
        {"Fuente", "Corriente media de la fuente", q.isAverage},
        {"Fuente", "Corriente eficaz de la fuente", q.isRms},
        {"Fuente", "Corriente eficaz fundamental", q.is1Rms},
        {"Fuente", "Desfase de la fundamental φ1", q.fi1Degrees},
        {"Fuente", "Factor de desplazamiento", q.displacementFactor},
        {"Fuente", "Factor de distorsión", q.distortionFactor},
        {"Fuente", "Distorsión armónica total", q.thd},
        {"Tiristor T1", "Corriente media de T1", q.itAverage},
        {"Tiristor T1", "Corriente eficaz de T1", q.itRms},
        {"Tiristor T1", "Corriente de pico de T1", q.itPeak},
        {"Tiristor T1", "Tensión directa máxima", q.vtForwardMax},
        {"Tiristor T1", "Tensión inversa máxima", q.vtReverseMax},
        {"Diodo", "Corriente media del diodo", q.idAverage},
        {"Diodo", "Corriente eficaz del diodo", q.idRms},
    };
    // The screen: each row under its group's heading, its tooltip a definition with a formula or a rule.
    QString group;
    QHash<QString, QString> groupOf;
    QHash<QString, int> rowOf;
    for (int row = 0; row < table.rowCount(); ++row) {
        // With the diode, the angles are the thyristor's.
        QString name = table.item(row, 0)->text();
        // Row 0 is the heading of the angles and row 1 is α, so β and γ stand in rows 2 and 3.
        // Putting a row before them changes these numbers.
        if (circuit.freewheelingDiode && (row == 2 || row == 3)) {
            QVERIFY2(name.endsWith(QStringLiteral(" del tiristor")), qPrintable(name));
            // The suffix with its leading space has 13 characters. Without it the names match the
            // expected list whether or not there is a diode.
            name.chop(13);
        }
        // A heading is recognised by spanning all three columns. Rows are read from top to bottom,
        // so group is the heading last met.
        if (table.columnSpan(row, 0) == 3) {
            group = name;
            QVERIFY2(table.item(row, 0)->font().bold(), qPrintable(name));
            continue;
        }
        groupOf[name] = group;
        rowOf[name] = row;
        const QString tip = table.item(row, 0)->toolTip();
        QVERIFY2(tip.contains(QLatin1Char(':')) && tip.size() > name.size(), qPrintable(name + QStringLiteral(": ") + tip));
        QCOMPARE(table.item(row, 1)->toolTip(), tip);
    }
    QCOMPARE(table.item(rowOf[QStringLiteral("Potencia aparente")], 0)->toolTip(),
             QStringLiteral("Potencia aparente de la fuente: S = Vs,ef · Is,ef"));
    for (const Expected& e : expected) {
        // Must come before the lookups: operator[] on a missing key would insert row 0 and the
        // test would read the wrong cell.
        QVERIFY2(rowOf.contains(e.name), qPrintable(e.name));
        QCOMPARE(groupOf[e.name], e.group);
        const int row = rowOf[e.name];
        // The diode's rows are hidden, not removed, so the checks that follow read their texts in
        // either case.
        QCOMPARE(table.isRowHidden(row), e.group == QLatin1String("Diodo") && !diode);
        const QString shown = table.item(row, 1)->text();
        if (!e.value) {
            QCOMPARE(shown, QStringLiteral("—"));
            continue;
        }
        bool ok = false;
        const double value = QLocale::c().toDouble(shown, &ok); // the screen writes a point
        // Six significant digits again. For a value of 0 the relative part vanishes and only
        // 1e-300 is left, so the cell has to read as zero.
        QVERIFY2(ok && std::abs(value - *e.value) <= 5e-6 * std::abs(*e.value) + 1e-300, qPrintable(e.name + QStringLiteral(": ") + shown));
    }

    // The copy: the circuit's values as a group, then the groups shown, an undefined value an empty cell.
    const QStringList lines = table.TabSeparated().chopped(1).split(QLatin1Char('\n'));
    const QString comma = QLocale().decimalPoint();
    // to_chars gives the shortest text that reads back as the same double, such as 0.04, which
    // becomes 0,04 where the locale uses a comma. It writes no terminating zero, hence the
    // explicit length. The buffer is ample, as the longest such text has 24 characters.
    const auto read = [&comma](double value) {
        char text[32];
        const auto end = std::to_chars(std::begin(text), std::end(text), value).ptr;
        return QString::fromLatin1(text, end - text).replace(QLatin1Char('.'), comma);
    };
    const QStringList head{QStringLiteral("Magnitud\tValor\tUnidad"),
                           QStringLiteral("Circuito"),
                           QStringLiteral("Circuito\t") + words + QLatin1Char('\t'),
                           QStringLiteral("Amplitud Vm\t") + read(circuit.vm) + QStringLiteral("\tV"),
                           QStringLiteral("Frecuencia f\t") + read(circuit.f) + QStringLiteral("\tHz"),
                           QStringLiteral("Resistencia R\t") + read(circuit.r) + QStringLiteral("\tΩ"),
                           QStringLiteral("Inductancia L\t") + read(circuit.l) + QStringLiteral("\tH"),
                           QStringLiteral("FEM E\t") + read(circuit.emf) + QStringLiteral("\tV"),
                           QStringLiteral("Diodo de libre circulación\t") + (circuit.freewheelingDiode ? QStringLiteral("sí") : QStringLiteral("no")) + QLatin1Char('\t')};
    QCOMPARE(lines.mid(0, head.size()), head);
    // contains compares whole lines, so the circuit's own line about the diode is not mistaken for
    // the heading.
    QCOMPARE(lines.contains(QStringLiteral("Diodo")), diode);
    for (const QString& heading : {QStringLiteral("Ángulos"), QStringLiteral("Carga"), QStringLiteral("Fuente"), QStringLiteral("Tiristor T1")})
        QVERIFY2(lines.contains(heading), qPrintable(heading));
    for (const Expected& e : expected) {
        const QString own = circuit.freewheelingDiode && (e.name.endsWith(QStringLiteral("β")) || e.name.endsWith(QStringLiteral("γ"))) ? QStringLiteral(" del tiristor") : QString();
        // The tab after the name makes the match exact; without it, Corriente media would also
        // find Corriente media de T1.
        const auto line = std::find_if(lines.begin(), lines.end(), [&e, &own](const QString& l) { return l.startsWith(e.name + own + QLatin1Char('\t')); });
        // Unlike the screen, which hides the diode's rows, the copy leaves them out altogether.
        QCOMPARE(line != lines.end(), e.group != QLatin1String("Diodo") || diode);
        if (line == lines.end())
            continue;
        const QString cell = line->section(QLatin1Char('\t'), 1, 1);
        if (!e.value) {
            QCOMPARE(cell, QString());
            continue;
        }
        bool ok = false;
        // The copy follows the default locale's decimal sign, whereas the screen was read with the
        // C locale.
        const double value = QLocale().toDouble(cell, &ok);
        QVERIFY2(ok && std::abs(value - *e.value) <= 5e-6 * std::abs(*e.value) + 1e-300, qPrintable(*line));
        // The line follows its group's heading.
        QVERIFY(lines.indexOf(e.group) < lines.indexOf(*line));
    }
}

void TestAnalysisData::tableNamesWhole_data()
{
    QTest::addColumn<bool>("diode");
    QTest::newRow("without the diode") << false;
    QTest::newRow("with the diode: the thyristor's own angles") << true;
}

// At the window's default size every row's name and value are drawn whole.
void TestAnalysisData::tableNamesWhole()
{
    QFETCH(bool, diode);

    OpenAt(45, diode);
    // Column widths are final only after the pending layout has been done, so this comes before
    // any measuring.
    Painted(m_window.get());
    auto* table = Control<QTableWidget>("quantities");
    QCOMPARE(table->horizontalScrollBar()->isVisible(), false);
    // As the view draws a cell: inside its rectangle less the text's margins,
    // cut short with an ellipsis where it does not fit.
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->isRowHidden(row))
            continue;
        // A group's heading spans the row.
        const int columns = table->columnSpan(row, 0) == 3 ? 1 : 3;
        for (int column = 0; column < columns; ++column) {
            QTableWidgetItem* cell = table->item(row, column);
            // With a margin of 3, for example, a cell 80 wide leaves 74 for its text.
            const int room = table->visualItemRect(cell).width() - 2 * margin;
            // elidedText returns the text unchanged when it fits, so a name cut short fails and
            // both forms are reported.
            QCOMPARE(QFontMetrics(cell->font()).elidedText(cell->text(), Qt::ElideRight, room), cell->text());
        }
    }
    // The last column ends inside the viewport: nothing is scrolled out of sight.
    QVERIFY(table->columnViewportPosition(2) + table->columnWidth(2) <= table->viewport()->width());
}

void TestAnalysisData::exportsInEitherFormat_data()
{
    // The header is given with commas; the test swaps in the semicolon for the spreadsheet rows.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("spreadsheet");
    QTest::addColumn<QString>("header"); // the plain one
    QTest::addColumn<int>("lines");      // after the header

    const QString waveform = QStringLiteral("theta_grados,t_s,vs_V,vo_V,vt_V,i_A,is_A,id_A,g1,g2,circuito,alfa_grados,fem_V,vm_V,f_Hz,r_ohm,l_H,diodo_libre");
    const QString harmonics = QStringLiteral("n,frecuencia_Hz,is_eficaz_A,is_fase_grados,vo_eficaz_V,vo_fase_grados,circuito,alfa_grados,fem_V,vm_V,f_Hz,r_ohm,l_H,diodo_libre");
    QTest::newRow("waveform, plain") << "exportWaveform" << false << waveform << 3601;
    QTest::newRow("waveform, spreadsheet") << "exportWaveform" << true << waveform << 3601;
    // One line more than the last order, because the constant part, n = 0, has its own.
    QTest::newRow("harmonics, plain") << "exportHarmonics" << false << harmonics << SpectrumChart::kLastHarmonic + 1;
    QTest::newRow("harmonics, spreadsheet") << "exportHarmonics" << true << harmonics << SpectrumChart::kLastHarmonic + 1;
    // An empty header means that the first line is not compared as a whole; its names are still
    // used to find the columns.
    QTest::newRow("characteristic, spreadsheet") << "exportCharacteristic" << true << QString() << 181;
}

// Each export in the format chosen, its lines with the circuit's values; the next export offers the same format.
void TestAnalysisData::exportsInEitherFormat()
{
    QFETCH(QString, action);
    QFETCH(bool, spreadsheet);
    QFETCH(QString, header);
    QFETCH(int, lines);

    QTemporaryDir folder;
    // The export is written to this path and read back from it; the folder and its contents go
    // when QTemporaryDir leaves scope.
    m_nextPath = folder.filePath(QStringLiteral("datos.csv"));
    const QString plainFilter = QStringLiteral("Valores separados por comas (*.csv)");
    const QString spreadsheetFilter = QStringLiteral("CSV para hoja de cálculo (punto y coma, coma decimal) (*.csv)");
    m_chosenFilter = spreadsheet ? spreadsheetFilter : plainFilter;
    OpenAt(60, true);
    // Set up before the click, so that the choice is ready when the button opens its menu.
    ChooseWhenShown(action);
    ModalWatcher watcher;
    QTest::mouseClick(Control<QPushButton>("exportData"), Qt::LeftButton);
    QTRY_COMPARE(m_askedNames.size(), 1);
    QCOMPARE(watcher.messages.size(), 0);
    // The first export starts on the plain format, whichever one is then chosen.
    QCOMPARE(m_startedOn, QStringList{plainFilter});

    const char separator = spreadsheet ? ';' : ',';
    const QList<QByteArray> written = ReadAll(m_nextPath).split('\n');
    // The header, the data lines and the empty piece after the final line break: 181 lines of data
    // give 183 pieces.
    QCOMPARE(written.size(), lines + 2);
    QVERIFY(written.last().isEmpty());
    QList<QByteArray> names = written.first().split(separator);
    if (!header.isEmpty())
        QCOMPARE(QString::fromLatin1(written.first()), QString(header).replace(QLatin1Char(','), QLatin1Char(separator)));
    const thyristor::Circuit circuit = command::CircuitOf(kDefaults, 60, true);
    const auto column = [&names](const char* name) { return names.indexOf(QByteArray(name)); };
    // The format's decimal sign, and no other; not a number otherwise.
    const auto number = [spreadsheet](QByteArray field) {
        // A point in a spreadsheet field yields NaN, which equals none of the finite values it is
        // compared with, so the wrong decimal sign fails the test.
        if (spreadsheet && field.contains('.'))
            return std::nan("");
        if (spreadsheet)
            field.replace(',', '.');
        bool ok = false;
        const double value = QLocale::c().toDouble(QString::fromLatin1(field), &ok);
        return ok ? value : std::nan("");
    };
    std::vector<thyristor::Harmonic> expected;
    // Stays empty for the other exports, which skips the comparison with the model at the end of
    // the loop.
    if (action == QLatin1String("exportHarmonics"))
        expected = thyristor::Harmonics(circuit, SpectrumChart::kLastHarmonic);
    // Starts past the header and stops before the empty last piece.
    for (qsizetype k = 1; k + 1 < written.size(); ++k) {
        const QList<QByteArray> fields = written[k].split(separator);
        // A decimal comma in the plain format would split a number in two and show up here as an
        // extra field.
        QCOMPARE(fields.size(), names.size());
        // The circuit's values as columns of every line.
        QCOMPARE(fields[column("circuito")], QByteArray("media-onda"));
        // QCOMPARE allows doubles a relative difference of about 1e-12, so the file has to carry
        // far more digits than the screen: 169.706 for 169.70563 would fail.
        QCOMPARE(number(fields[column("vm_V")]), circuit.vm);
        QCOMPARE(number(fields[column("f_Hz")]), circuit.f);
        QCOMPARE(number(fields[column("r_ohm")]), circuit.r);
        QCOMPARE(number(fields[column("l_H")]), circuit.l);
        QCOMPARE(number(fields[column("fem_V")]), circuit.emf);
        QCOMPARE(fields[column("diodo_libre")], QByteArray("1"));
        // The characteristic sweeps the angle, so its lines do not share the 60° of the window.
        if (action != QLatin1String("exportCharacteristic"))
            QCOMPARE(number(fields[column("alfa_grados")]), 60.0);
        if (!expected.empty()) {
            const thyristor::Harmonic& h = expected[std::size_t(k - 1)];
            QCOMPARE(number(fields[0]), double(h.n));
            // Fields 0, 2 and 4 are n, is_eficaz_A and vo_eficaz_V in the header expected above.
            QCOMPARE(number(fields[2]), h.isRms);
            QCOMPARE(number(fields[4]), h.voRms);
        }
    }

    // The next export starts on the format this one wrote.
    m_askedNames.clear();
    ChooseWhenShown(action);
    QTest::mouseClick(Control<QPushButton>("exportData"), Qt::LeftButton);
    // The list was emptied first, so a size of 1 can only come from this second export.
    QTRY_COMPARE(m_askedNames.size(), 1);
    QCOMPARE(m_startedOn.last(), m_chosenFilter);
}

// Supplies main with a QApplication, which the widgets need. The moc file is included because the
// Q_OBJECT class is declared in this source and not in a header, and it must come after the class.
QTEST_MAIN(TestAnalysisData)
#include "tst_analysisdata.moc"
