// SPDX-License-Identifier: GPL-3.0-or-later

#include <charconv>
#include <cmath>
#include <numbers>

#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include "analysis/analysiswindow.h"
#include "analysis/chartlook.h"
#include "analysis/gatestrip.h"
#include "analysis/schematic.h"
#include "command/commandcircuit.h"
#include "thyristor/analysis.h"
#include "thyristor/waveform.h"
#include "ui/analysisservices.h"
#include "contrast.h"
#include "analysiswindowfixture.h"
#include "filebytes.h"
#include "findcontrol.h"
#include "modalwatcher.h"
#include "numericlocale.h"

using analysis::AnalysisWindow;
using simulation::CircuitParameters;
using thyristor::Kind;

Q_DECLARE_METATYPE(thyristor::Kind)

namespace {

// A textbook exercise: 120 V rms, 60 Hz, R = 20 Ω, L = 0.04 H (θ ≈ 37°), at α = 45°.
const CircuitParameters kExercise{120 * std::numbers::sqrt2, 60, 45, 20, 0.04, 320};

const QString kBeta = QStringLiteral("Ángulo de extinción β");
const QString kRms = QStringLiteral("Corriente eficaz");
const QString kVoAverage = QStringLiteral("Tensión media en la carga");

bool Agrees(double shown, double exact)
{
    return std::abs(shown - exact) <= 5e-6 * std::max(std::abs(exact), 1e-300) + 1e-12;
}

int CountColour(const QImage& image, const QRect& area, QRgb colour)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return count;
}

// The gate signal's rule, written out: T1's group from α to the end of the
// half period α falls in, every period; the other group 180° later.
bool GateOn(double degrees, double alpha, int group)
{
    const double shifted = std::fmod(degrees - (group == 2 ? 180 : 0) + 720, 360.0);
    const double end = alpha < 180 ? 180 : 360;
    return shifted > alpha && shifted < end;
}

} // namespace

class TestAnalysisCircuit : public QObject, AnalysisWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void circuitList_data();
    void circuitList();
    void diodeAndEmfWhereAdmitted();
    void emfField_data();
    void emfField();
    void waveformAdditions_data();
    void waveformAdditions();
    void conductingAtTheCursor_data();
    void conductingAtTheCursor();
    void cursorKeysAndDrag();
    void schematicReadable_data();
    void schematicReadable();
    void figureNamesTheCircuit();

private:
    void Choose(Kind kind);
    // The exercise at this angle, in this circuit.
    CircuitParameters OpenAs(Kind kind, double alpha);
    void Type(const char* field, const QString& text);
    QLineSeries* Series(const QString& name);
    // The window as the screen shows it, once two grabs in a row agree.
    QImage Painted(QWidget* widget);
    // A click on the waveform plot at ωt.
    void ClickAt(double degrees);
};

void TestAnalysisCircuit::initTestCase()
{
    VerifyNumericLocale();
}

void TestAnalysisCircuit::init()
{
    MakeWindow();
}

void TestAnalysisCircuit::cleanup()
{
    m_window.reset();
}

void TestAnalysisCircuit::Choose(Kind kind)
{
    // As the user does: the list opened from the keyboard, an entry chosen with the arrows.
    auto* list = Control<QComboBox>("circuit");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    for (int k = 0; k < static_cast<int>(kind); ++k)
        QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentIndex(), static_cast<int>(kind));
}

CircuitParameters TestAnalysisCircuit::OpenAs(Kind kind, double alpha)
{
    CircuitParameters p = kExercise;
    p.alpha = alpha;
    Open(p);
    Choose(kind);
    return p;
}

void TestAnalysisCircuit::Type(const char* field, const QString& text)
{
    auto* edit = Control<QLineEdit>(field);
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

QLineSeries* TestAnalysisCircuit::Series(const QString& name)
{
    for (QAbstractSeries* series : Control<QChartView>("waveformView")->chart()->series())
        if (series->name() == name)
            return qobject_cast<QLineSeries*>(series);
    qWarning("no series %s", qPrintable(name));
    return nullptr;
}

QImage TestAnalysisCircuit::Painted(QWidget* widget)
{
    // The widget's part of the window as the screen has it, in the widget's
    // logical pixels; a blinking text cursor elsewhere in the window is left out.
    const auto part = [this, widget] {
        const QImage window = m_window->screen()->grabWindow(m_window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const double ratio = static_cast<double>(window.width()) / m_window->width();
        // The offscreen screen gives a scaled window back in logical pixels,
        // filtered: there the widget's own drawing, in the device's pixels.
        if (std::abs(ratio - widget->devicePixelRatioF()) > 1e-9)
            return widget->grab().toImage().convertToFormat(QImage::Format_RGB32).scaled(widget->size());
        const QRect logical(widget->mapTo(m_window.get(), QPoint(0, 0)), widget->size());
        const QRect physical(QPoint(qRound(logical.left() * ratio), qRound(logical.top() * ratio)),
                             QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio)));
        return window.copy(physical).scaled(widget->size());
    };
    QImage shown;
    QImage again;
    QDeadlineTimer deadline(10000);
    do {
        shown = again;
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        again = part();
    } while ((shown.isNull() || shown != again) && !deadline.hasExpired());
    return again;
}

void TestAnalysisCircuit::ClickAt(double degrees)
{
    auto* view = Control<QChartView>("waveformView");
    const QRectF plot = view->chart()->plotArea();
    const QPointF scene = view->chart()->mapToScene(
        QPointF(plot.left() + degrees / 720 * plot.width(), plot.center().y()));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(scene));
}

void TestAnalysisCircuit::circuitList_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<bool>("rmsVoltage");

    // The characteristic's voltage: the RMS value where the mean is always 0.
    QTest::newRow("half-wave") << Kind::HalfWave << "Media onda" << QStringList{"T1"} << false;
    QTest::newRow("full bridge") << Kind::FullBridge << "Puente completo" << QStringList{"T1", "T2", "T3", "T4"} << false;
    QTest::newRow("half bridge") << Kind::HalfBridge << "Semipuente" << QStringList{"T1", "T2", "D1", "D2"} << false;
    QTest::newRow("AC controller") << Kind::AcController << "Controlador de alterna" << QStringList{"T1", "T2"} << true;
}

// Choosing a circuit analyses it at once: the table, the waveforms, the
// characteristic, and its drawing.
void TestAnalysisCircuit::circuitList()
{
    QFETCH(Kind, kind);
    QFETCH(QString, name);
    QFETCH(QStringList, devices);
    QFETCH(bool, rmsVoltage);

    Open(kExercise);
    auto* list = Control<QComboBox>("circuit");
    QCOMPARE(list->count(), 4);
    const QList<QPointF> characteristicBefore =
        qobject_cast<QLineSeries*>(Control<QChartView>("characteristicView")->chart()->series().first())->points();
    Choose(kind);
    QCOMPARE(list->currentText(), name);
    const thyristor::Circuit circuit = command::CircuitOf(kExercise, 45, false, kind);
    const thyristor::Quantities q = thyristor::Analyse(circuit);
    QVERIFY2(Agrees(Value(kRms), q.ioRms), qPrintable(Cell(kRms)));
    QVERIFY2(Agrees(Value(kVoAverage), q.voAverage), qPrintable(Cell(kVoAverage)));
    const thyristor::Waveform wave(circuit);
    const QList<QPointF> vo = Series(QStringLiteral("vo (carga)"))->points();
    QVERIFY(vo.size() > 300);
    for (const QPointF& point : vo)
        QCOMPARE(point.y(), wave.AtAngle(point.x()).vo);
    // The characteristic is the chosen circuit's: its rows at 0°, 1°, …
    const QList<QPointF> characteristic =
        qobject_cast<QLineSeries*>(Control<QChartView>("characteristicView")->chart()->series().first())->points();
    QVERIFY(!characteristic.isEmpty());
    QCOMPARE(characteristic != characteristicBefore, kind != Kind::HalfWave);
    for (const QPointF& point : characteristic.mid(0, 40)) {
        thyristor::Circuit at = circuit;
        at.alphaDegrees = point.x();
        const thyristor::Quantities row = thyristor::Analyse(at);
        QVERIFY(Agrees(point.y(), rmsVoltage ? row.voRms : row.voAverage));
    }
    auto* schematic = Control<analysis::Schematic>("schematic");
    for (const char* device : {"T1", "T2", "T3", "T4", "D1", "D2", "D"})
        QCOMPARE(!schematic->DeviceRect(QLatin1String(device)).isEmpty(), devices.contains(QLatin1String(device)));
}

// The diode and E are offered where the circuit admits them; a choice the
// circuit refuses is kept for the next, not analysed.
void TestAnalysisCircuit::diodeAndEmfWhereAdmitted()
{
    Open(kExercise);
    auto* diode = Control<QCheckBox>("diode");
    auto* emf = Control<QLineEdit>("emfField");
    QVERIFY(diode->isEnabled() && emf->isEnabled());
    diode->click();
    QVERIFY(!Control<analysis::Schematic>("schematic")->DeviceRect(QStringLiteral("D")).isEmpty());
    for (const Kind kind : {Kind::FullBridge, Kind::HalfBridge, Kind::AcController, Kind::HalfWave}) {
        Choose(kind);
        const bool diodeAdmitted = kind == Kind::HalfWave || kind == Kind::FullBridge;
        QCOMPARE(diode->isEnabled(), diodeAdmitted);
        QCOMPARE(emf->isEnabled(), kind != Kind::AcController);
        QVERIFY(diode->isChecked());
        const thyristor::Quantities q = thyristor::Analyse(command::CircuitOf(kExercise, 45, diodeAdmitted, kind));
        QVERIFY2(Agrees(Value(kRms), q.ioRms), qPrintable(Cell(kRms)));
        QVERIFY(!Control<QLabel>("message")->text().startsWith(QStringLiteral("No se puede")));
    }
    // E typed for the bridge, then the AC controller chosen: analysed without it.
    Choose(Kind::FullBridge);
    Type("emfField", QStringLiteral("60"));
    Choose(Kind::AcController);
    QVERIFY2(Agrees(Value(kRms), thyristor::Analyse(command::CircuitOf(kExercise, 45, false, Kind::AcController)).ioRms),
             qPrintable(Cell(kRms)));
    Choose(Kind::FullBridge);
    QVERIFY2(Agrees(Value(kRms), thyristor::Analyse(command::CircuitOf(kExercise, 45, true, Kind::FullBridge, 60)).ioRms),
             qPrintable(Cell(kRms)));
}

void TestAnalysisCircuit::emfField_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("read");
    QTest::addColumn<QString>("mark");    // the field's explanation; empty where it reads whole
    QTest::addColumn<QString>("message"); // the model's refusal; empty: it analyses

    QTest::newRow("battery charged by the half-wave circuit")
        << Kind::HalfWave << 45.0 << "60" << 60.0 << QString() << QString();
    QTest::newRow("negative E, bridge as an inverter")
        << Kind::FullBridge << 120.0 << "-120" << -120.0 << QString() << QString();
    QTest::newRow("exponent form") << Kind::HalfBridge << 45.0 << "5e1" << 50.0 << QString() << QString();
    QTest::newRow("with a unit: read up to it") << Kind::HalfWave << 45.0 << "60 V" << 60.0
                                                << "Se leyó 60: «V» no forma parte del número" << QString();
    QTest::newRow("two steady states: refused") << Kind::FullBridge << 200.0 << "-50" << -50.0 << QString()
                                                << "tiene dos regímenes permanentes";
}

// E is read as the other fields are, marked where not read whole, refused
// where the model refuses it, and set to 0 from the main window, which has none.
void TestAnalysisCircuit::emfField()
{
    QFETCH(Kind, kind);
    QFETCH(double, alpha);
    QFETCH(QString, typed);
    QFETCH(double, read);
    QFETCH(QString, mark);
    QFETCH(QString, message);

    const CircuitParameters p = OpenAs(kind, alpha);
    auto* edit = Control<QLineEdit>("emfField");
    QCOMPARE(edit->text(), QStringLiteral("0"));
    const QColor base = edit->palette().color(QPalette::Base);
    Type("emfField", typed);
    QCOMPARE(edit->toolTip(), mark);
    QCOMPARE(edit->palette().color(QPalette::Base) != base, !mark.isEmpty());
    auto* said = Control<QLabel>("message");
    if (message.isEmpty()) {
        const thyristor::Quantities q = thyristor::Analyse(command::CircuitOf(p, alpha, false, kind, read));
        QVERIFY2(Agrees(Value(kVoAverage), q.voAverage), qPrintable(Cell(kVoAverage)));
        QVERIFY2(Agrees(Value(kRms), q.ioRms), qPrintable(Cell(kRms)));
        QVERIFY(!said->isVisible() || !said->text().startsWith(QStringLiteral("No se puede")));
        // The averages' levels follow E.
        QCOMPARE(Series(QStringLiteral("Vo media"))->points().first().y(), q.voAverage);
    } else {
        QVERIFY(said->isVisible());
        QVERIFY2(said->text().startsWith(QStringLiteral("No se puede analizar")), qPrintable(said->text()));
        QVERIFY2(said->text().contains(message), qPrintable(said->text()));
        QCOMPARE(Cell(kBeta), QString());
        QVERIFY(Control<analysis::GateStrip>("gates")->pulses(1).empty());
    }
    QVERIFY(Control<QLabel>("source")->text().contains(QStringLiteral("Esta ventana analiza los valores de sus campos")));

    QTest::mouseClick(Control<QPushButton>("takeValues"), Qt::LeftButton);
    QCOMPARE(edit->text(), QStringLiteral("0"));
    QCOMPARE(edit->toolTip(), QString());
    QCOMPARE(Control<QComboBox>("circuit")->currentIndex(), static_cast<int>(kind));
    const thyristor::Quantities q = thyristor::Analyse(command::CircuitOf(p, alpha, false, kind));
    QVERIFY2(Agrees(Value(kRms), q.ioRms), qPrintable(Cell(kRms)));
}

void TestAnalysisCircuit::waveformAdditions_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<double>("alpha");

    QTest::newRow("half-wave") << Kind::HalfWave << 45.0;
    QTest::newRow("full bridge, continuous") << Kind::FullBridge << 30.0;
    QTest::newRow("half bridge, fired late") << Kind::HalfBridge << 250.0;
    QTest::newRow("AC controller") << Kind::AcController << 90.0;
}

// The source's current, the averages and the gate signals beside the curves;
// vs is seen over vo where they are equal.
void TestAnalysisCircuit::waveformAdditions()
{
    QFETCH(Kind, kind);
    QFETCH(double, alpha);

    const CircuitParameters p = OpenAs(kind, alpha);
    const thyristor::Waveform wave(command::CircuitOf(p, alpha, false, kind));
    const thyristor::Quantities& q = wave.quantities();
    for (const QPointF& point : Series(QStringLiteral("is (fuente)"))->points())
        QCOMPARE(point.y(), wave.AtAngle(point.x()).is);
    QCOMPARE(Series(QStringLiteral("is (fuente)"))->attachedAxes(), Series(QStringLiteral("i (carga)"))->attachedAxes());
    const QList<QPointF> voAverage = Series(QStringLiteral("Vo media"))->points();
    const QList<QPointF> ioAverage = Series(QStringLiteral("Io media"))->points();
    QCOMPARE(voAverage, (QList<QPointF>{{0, q.voAverage}, {720, q.voAverage}}));
    QCOMPARE(ioAverage, (QList<QPointF>{{0, q.ioAverage}, {720, q.ioAverage}}));
    QVERIFY(Series(QStringLiteral("Vo media"))->pen().style() == Qt::DashLine);
    QVERIFY(Series(QStringLiteral("Io media"))->pen().style() == Qt::DashLine);
    // Named in the legend, and shown there.
    QStringList legend;
    QChart* chart = Control<QChartView>("waveformView")->chart();
    for (QLegendMarker* marker : chart->legend()->markers())
        if (marker->isVisible())
            legend << marker->label();
    for (const char* name : {"vs (fuente)", "vo (carga)", "is (fuente)", "Vo media", "Io media"})
        QVERIFY2(legend.contains(QLatin1String(name)), qPrintable(legend.join(QLatin1Char(','))));
    // vs drawn last, over the others.
    QCOMPARE(chart->series().last()->name(), QStringLiteral("vs (fuente)"));

    // The gate signals, against the rule written out.
    auto* gates = Control<analysis::GateStrip>("gates");
    for (const int group : {1, 2}) {
        const analysis::GateStrip::Pulses& pulses = gates->pulses(group);
        for (double degrees = 0.25; degrees < 720; degrees += 0.5) {
            bool on = false;
            for (const auto& [from, to] : pulses)
                on = on || (degrees > from && degrees < to);
            const bool expected = (kind != Kind::HalfWave || group == 1) && GateOn(degrees, alpha, group);
            QVERIFY2(on == expected, qPrintable(QStringLiteral("g%1 at %2°").arg(group).arg(degrees)));
        }
    }
    // Painted under the chart on its ωt scale: g1's colour in the strip's top row
    // at the middle of its first pulse, and not halfway between two pulses.
    const QImage strip = Painted(gates);
    const analysis::ChartLook& look = analysis::LookOf(analysis::LookKind::Light);
    auto* view = Control<QChartView>("waveformView");
    const QRectF plot = chart->plotArea();
    const auto column = [&](double degrees) {
        const QPoint inView = view->mapFromScene(chart->mapToScene(QPointF(plot.left() + degrees / 720 * plot.width(), 0)));
        return gates->mapFrom(m_window.get(), view->mapTo(m_window.get(), inView)).x();
    };
    const analysis::GateStrip::Pulses& first = gates->pulses(1);
    QVERIFY(first.size() >= 2);
    const int half = strip.height() / 2;
    QVERIFY(CountColour(strip, QRect(column((first[0].first + first[0].second) / 2), 0, 1, half), look.waveform[1].rgb()) > 2);
    const double gap = (first[0].second + first[1].first) / 2;
    QCOMPARE(CountColour(strip, QRect(column(gap), 0, 1, half), look.waveform[1].rgb()), 0);
}

void TestAnalysisCircuit::conductingAtTheCursor_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<bool>("diode");
    QTest::addColumn<double>("at");
    QTest::addColumn<QStringList>("on");
    QTest::addColumn<bool>("sourceFeeds");

    // θ ≈ 37° here: the bridge fired at 30° conducts continuously.
    QTest::newRow("half-wave, vs positive") << Kind::HalfWave << 45.0 << false << 100.0 << QStringList{"T1"} << true;
    QTest::newRow("half-wave, L holds T1 on past 180°")
        << Kind::HalfWave << 45.0 << false << 190.0 << QStringList{"T1"} << true;
    QTest::newRow("half-wave, off before the firing") << Kind::HalfWave << 45.0 << false << 20.0 << QStringList{} << false;
    QTest::newRow("half-wave, the diode freewheels") << Kind::HalfWave << 45.0 << true << 200.0 << QStringList{"D"} << false;
    QTest::newRow("full bridge, first group") << Kind::FullBridge << 30.0 << false << 100.0 << QStringList{"T1", "T2"} << true;
    QTest::newRow("full bridge, second group")
        << Kind::FullBridge << 30.0 << false << 280.0 << QStringList{"T3", "T4"} << true;
    QTest::newRow("full bridge, second period")
        << Kind::FullBridge << 30.0 << false << 460.0 << QStringList{"T1", "T2"} << true;
    QTest::newRow("half bridge, from the source") << Kind::HalfBridge << 90.0 << false << 120.0 << QStringList{"T1", "D2"} << true;
    QTest::newRow("half bridge, T1 freewheels with D1")
        << Kind::HalfBridge << 90.0 << false << 200.0 << QStringList{"T1", "D1"} << false;
    QTest::newRow("half bridge, from the source reversed")
        << Kind::HalfBridge << 90.0 << false << 300.0 << QStringList{"T2", "D1"} << true;
    QTest::newRow("half bridge, T2 freewheels with D2")
        << Kind::HalfBridge << 90.0 << false << 380.0 << QStringList{"T2", "D2"} << false;
    QTest::newRow("AC controller, T1") << Kind::AcController << 90.0 << false << 120.0 << QStringList{"T1"} << true;
    QTest::newRow("AC controller, T2") << Kind::AcController << 90.0 << false << 300.0 << QStringList{"T2"} << true;
}

// A click on the waveform picks an instant: the schematic draws the devices
// that conduct then in the highlight colour, the others not, and says which
// and what the source delivers.
void TestAnalysisCircuit::conductingAtTheCursor()
{
    QFETCH(Kind, kind);
    QFETCH(double, alpha);
    QFETCH(bool, diode);
    QFETCH(double, at);
    QFETCH(QStringList, on);
    QFETCH(bool, sourceFeeds);

    const CircuitParameters p = OpenAs(kind, alpha);
    if (diode)
        Control<QCheckBox>("diode")->click();
    auto* schematic = Control<analysis::Schematic>("schematic");
    auto* reading = Control<QLabel>("conduction");
    // Without a cursor: the instant of the firing.
    QVERIFY2(reading->text().startsWith(QStringLiteral("ωt = %1.0° (disparo)").arg(alpha)), qPrintable(reading->text()));

    ClickAt(at);
    const QString text = reading->text();
    const QRegularExpressionMatch picked =
        QRegularExpression(QStringLiteral("^ωt = ([0-9.]+)°: (.*)$")).match(text);
    QVERIFY2(picked.hasMatch(), qPrintable(text));
    const double shown = picked.captured(1).toDouble();
    // Within the plot's pixel at that angle.
    QVERIFY2(std::abs(shown - at) < 2, qPrintable(text));
    const QString expected = on.isEmpty() ? QStringLiteral("no conduce ningún dispositivo")
        : on.size() == 1                  ? QStringLiteral("conduce %1").arg(on.first())
                                          : QStringLiteral("conducen %1 y %2").arg(on[0], on[1]);
    QVERIFY2(picked.captured(2).startsWith(expected + QLatin1Char(';')), qPrintable(text));
    // The source's current at that instant, with a decimal point.
    const thyristor::Waveform wave(command::CircuitOf(p, alpha, diode, kind));
    // The instant is shown to a tenth of a degree: the current lies between its values there.
    const double before = wave.AtAngle(shown - 0.05).is;
    const double after = wave.AtAngle(shown + 0.05).is;
    if (sourceFeeds) {
        const QRegularExpressionMatch amperes =
            QRegularExpression(QStringLiteral("la fuente entrega (-?[0-9.e+-]+) A\\.$")).match(text);
        QVERIFY2(amperes.hasMatch(), qPrintable(text));
        const double said = amperes.captured(1).toDouble();
        const double digits = 1e-5 * std::max(std::abs(before), std::abs(after));
        QVERIFY2(said >= std::min(before, after) - digits && said <= std::max(before, after) + digits, qPrintable(text));
        QVERIFY(before != 0 && after != 0);
    } else {
        QVERIFY2(text.endsWith(QStringLiteral("la fuente no entrega corriente.")), qPrintable(text));
    }
    // What is painted: the conducting devices filled with the highlight colour, the others not.
    const QImage drawn = Painted(schematic);
    const QRgb highlight = analysis::LookOf(analysis::LookKind::Light).waveform[3].rgb();
    for (const char* device : {"T1", "T2", "T3", "T4", "D1", "D2", "D"}) {
        const QRect where = schematic->DeviceRect(QLatin1String(device)).toAlignedRect();
        if (where.isEmpty())
            continue;
        const int lit = CountColour(drawn, where, highlight);
        if (on.contains(QLatin1String(device)))
            QVERIFY2(lit > 10, qPrintable(QStringLiteral("%1: %2").arg(device).arg(lit)));
        else
            QVERIFY2(lit == 0, qPrintable(QStringLiteral("%1: %2").arg(device).arg(lit)));
    }
}

// The keyboard moves the instant by a degree (ten with Shift), a drag follows
// the mouse, Escape goes back to the firing.
void TestAnalysisCircuit::cursorKeysAndDrag()
{
    Open(kExercise);
    Choose(Kind::FullBridge);
    auto* view = Control<QChartView>("waveformView");
    auto* reading = Control<QLabel>("conduction");
    const auto shownAngle = [reading] {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^ωt = ([0-9.]+)°")).match(reading->text());
        return m.hasMatch() ? m.captured(1).toDouble() : std::nan("");
    };
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Right); // starts at the firing
    QCOMPARE(shownAngle(), 45.0);
    QVERIFY(!reading->text().contains(QStringLiteral("disparo")));
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(shownAngle(), 46.0);
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(shownAngle(), 56.0);
    QTest::keyClick(view, Qt::Key_Left);
    QCOMPARE(shownAngle(), 55.0);
    QTest::keyClick(view, Qt::Key_End);
    QCOMPARE(shownAngle(), 720.0);
    // The slider keeps its own keys: α did not move.
    QCOMPARE(m_window->alpha(), 45.0);
    // A drag from 100° to 300° ends with the second group.
    const QRectF plot = view->chart()->plotArea();
    const auto pointAt = [&](double degrees) {
        return view->mapFromScene(
            view->chart()->mapToScene(QPointF(plot.left() + degrees / 720 * plot.width(), plot.center().y())));
    };
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, pointAt(100));
    QVERIFY2(reading->text().contains(QStringLiteral("conducen T1 y T2")), qPrintable(reading->text()));
    QMouseEvent move(QEvent::MouseMove, pointAt(300), view->viewport()->mapToGlobal(pointAt(300)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, pointAt(300));
    QVERIFY(std::abs(shownAngle() - 300) < 2);
    QVERIFY2(reading->text().contains(QStringLiteral("conducen T3 y T4")), qPrintable(reading->text()));
    // A change of α keeps the instant; Escape returns to the firing.
    Control<QSlider>("alphaSlider")->setValue(400);
    QVERIFY(std::abs(shownAngle() - 300) < 2);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY2(reading->text().startsWith(QStringLiteral("ωt = 40.0° (disparo)")), qPrintable(reading->text()));
}

void TestAnalysisCircuit::schematicReadable_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// In either palette the drawing's lines and names stand out from the window's
// background, and the current's path is in a colour that stands out too.
void TestAnalysisCircuit::schematicReadable()
{
    QFETCH(bool, dark);
    Open(kExercise);
    if (dark)
        m_window->setPalette(QPalette(QColor(0x2a, 0x2a, 0x2a)));
    auto* schematic = Control<analysis::Schematic>("schematic");
    const QColor background = schematic->palette().color(QPalette::Window);
    const QImage drawn = Painted(schematic);
    double strongest = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            strongest = std::max(strongest, Contrast(QColor(drawn.pixel(x, y)), background));
    QVERIFY2(strongest >= 7, qPrintable(QString::number(strongest)));
    const QColor highlight = analysis::LookOf(dark ? analysis::LookKind::Dark : analysis::LookKind::Light).waveform[3];
    QVERIFY(Contrast(highlight, background) >= 3);
    // T1 conducts at the firing: its path is painted in that colour.
    QVERIFY(CountColour(drawn, schematic->DeviceRect(QStringLiteral("T1")).toAlignedRect(), highlight.rgb()) > 10);
}

// The saved figure names the chosen circuit and its E.
void TestAnalysisCircuit::figureNamesTheCircuit()
{
    Open(kExercise);
    Choose(Kind::FullBridge);
    Type("emfField", QStringLiteral("12.5"));
    QTemporaryDir folder;
    m_nextPath = folder.filePath(QStringLiteral("puente.svg"));
    {
        ModalWatcher watcher;
        QTest::mouseClick(Control<QPushButton>("saveFigure"), Qt::LeftButton);
        QCOMPARE(watcher.messages.size(), 0);
    }
    QXmlStreamReader svg(ReadAll(folder.filePath(QStringLiteral("puente.svg"))));
    QString title;
    QString text;
    while (!svg.atEnd()) {
        if (svg.readNext() == QXmlStreamReader::StartElement && svg.name() == QLatin1String("title"))
            title = svg.readElementText();
        else if (svg.isCharacters() && !svg.isWhitespace())
            text += svg.text(); // a run of text may be split where the script changes
    }
    QCOMPARE(title, QStringLiteral("Análisis del tiristor: puente rectificador totalmente controlado, carga R–L–E"));
    QVERIFY2(text.contains(QStringLiteral("E = 12.5 V")), qPrintable(text.left(400)));
}

QTEST_MAIN(TestAnalysisCircuit)
#include "tst_analysiscircuit.moc"
