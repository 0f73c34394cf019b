// SPDX-License-Identifier: GPL-3.0-or-later

#include "analysis/characteristicchart.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QFontMetricsF>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

#include "analysis/chartlook.h"

namespace analysis {

namespace {

// Halvings of a row's step that place a boundary: far below a pixel.
constexpr int kHalvings = 40;
// Over the grid, under the curves (see marks.cpp).
constexpr qreal kRegionDepth = 2.4;

// The angle between `from`, where `holds` is true, and `to`, where it is not,
// at which it changes, the circuit analysed at each trial.
template <typename Holds>
double Bisect(thyristor::Circuit circuit, double from, double to, const Holds& holds)
{
    // Each pass keeps `holds` true at `from` and false at `to`, so the change stays between them.
    // Forty halvings of a 1° step leave about 1e-12 of a degree. If the condition changes several
    // times in between, one of those changes is found.
    for (int k = 0; k < kHalvings; ++k) {
        const double middle = 0.5 * (from + to);
        circuit.alphaDegrees = middle;
        bool there = false;
        try {
            there = holds(thyristor::Analyse(circuit));
        } catch (const std::exception&) {
            return from; // the rows on both sides were analysed; a refusal between them is an edge of the range
        }
        (there ? from : to) = middle;
    }
    return 0.5 * (from + to);
}

bool Continuous(const thyristor::Quantities& q)
{
    return q.conduction == thyristor::Conduction::Continua;
}

// Strictly below 0: an average of exactly 0 is not inverting.
bool Inverting(const thyristor::Quantities& q)
{
    return q.voAverage < 0;
}

} // namespace

// The order of the steps matters: the axes join the chart before the series attach to them, and
// the series are added before ToggleSeriesFromLegend, which connects the legend markers that exist
// when it is called. The shade, labels and dots are plain graphics items placed in pixels, not
// chart data, so they need placing again whenever the plot area changes.
CharacteristicChart::CharacteristicChart()
    : m_voAverage(new QLineSeries(this))
    , m_ioAverage(new QLineSeries(this))
    , m_ioRms(new QLineSeries(this))
    , m_angle(new QValueAxis(this))
    , m_voltage(new QValueAxis(this))
    , m_current(new QValueAxis(this))
{
    m_voAverage->setName(QStringLiteral("Vo media"));
    m_ioAverage->setName(QStringLiteral("Io media"));
    m_ioRms->setName(QStringLiteral("Io eficaz"));
    AddAxes(*this, *m_angle, QStringLiteral("Ángulo de disparo α (°)"), kLastAngle, 7, *m_voltage,
            QStringLiteral("Tensión media (V)"), *m_current);
    m_marks.emplace(*this, *m_angle, 1, QStringLiteral("Característica de control"));
    for (QLineSeries* series : {m_voAverage, m_ioRms, m_ioAverage}) {
        addSeries(series);
        series->attachAxis(m_angle);
        series->attachAxis(series == m_voAverage ? m_voltage : m_current);
    }
    m_inverterShade = new QGraphicsRectItem(this);
    m_inverterShade->setData(0, QStringLiteral("inverter"));
    m_inverterShade->setZValue(kRegionDepth);
    m_inverterShade->setPen(Qt::NoPen);
    m_inverterLabel = new QGraphicsSimpleTextItem(QStringLiteral("Inversor (Vo < 0)"), this);
    m_inverterLabel->setData(0, QStringLiteral("inverter"));
    for (auto& [line, label] : m_boundaryItems) {
        line = new QGraphicsLineItem(this);
        line->setData(0, QStringLiteral("boundary"));
        line->setZValue(kRegionDepth);
        label = new QGraphicsSimpleTextItem(this);
        label->setData(0, QStringLiteral("boundary"));
    }
    for (QGraphicsEllipseItem*& dot : m_dots) {
        constexpr qreal kRadius = 3.5;
        dot = new QGraphicsEllipseItem(-kRadius, -kRadius, 2 * kRadius, 2 * kRadius, this);
        dot->setData(0, QStringLiteral("dot"));
        dot->setZValue(10); // over the curves
        dot->hide();
    }
    connect(this, &QChart::plotAreaChanged, this, [this] {
        PlaceDots();
        PlaceRegions();
    });
    // With no rows shown yet, this hides the shade and the boundary items.
    PlaceRegions();
    legend()->setAlignment(Qt::AlignBottom);
    ToggleSeriesFromLegend(*this);
    // A bound of 0 gives SetRoundRange's default range, 0 to 1, until Show sets real ones.
    SetRoundRange(*m_voltage, 0, false);
    SetRoundRange(*m_current, 0, false);
}

double CharacteristicChart::LastAngle(const thyristor::Circuit& circuit)
{
    const bool bridge = circuit.kind == thyristor::Kind::FullBridge || circuit.kind == thyristor::Kind::HalfBridge;
    // The half degree keeps such a bridge's rows short of 180°: they end at 179.5°.
    return bridge && circuit.emf < 0 ? kLastAngle - 0.5 : kLastAngle;
}

std::vector<thyristor::Quantities> CharacteristicChart::RowsOf(const thyristor::Circuit& circuit)
{
    constexpr double kStep = 1; // degrees
    return thyristor::Characteristic(circuit, 0, LastAngle(circuit), kStep);
}

// Compares each row with the one before, so a change that reverts within one step goes unseen.
// With continuous conduction at 62° and another kind at 63°, it bisects between the two and sets
// continuousBelow. Fewer than two rows give no boundary.
std::vector<CharacteristicChart::Boundary> CharacteristicChart::ConductionBoundaries(const std::vector<thyristor::Quantities>& rows)
{
    std::vector<Boundary> boundaries;
    for (std::size_t k = 1; k < rows.size(); ++k) {
        const thyristor::Quantities& before = rows[k - 1];
        const thyristor::Quantities& after = rows[k];
        if (Continuous(before) == Continuous(after))
            continue;
        const bool from = Continuous(before);
        // The condition is "same as the lower row", which is true at the lower angle and false at
        // the upper one whichever way the conduction turns, as Bisect requires.
        boundaries.push_back({Bisect(before.circuit, before.alphaDegrees, after.alphaDegrees,
                                     [from](const thyristor::Quantities& q) { return Continuous(q) == from; }),
                              from});
    }
    return boundaries;
}

// Gives the first unbroken run of rows with a negative average, its ends refined by Bisect. Empty
// rows, another kind of circuit or no negative row give nothing.
std::optional<std::pair<double, double>> CharacteristicChart::InverterRange(const std::vector<thyristor::Quantities>& rows)
{
    if (rows.empty() || rows.front().circuit.kind != thyristor::Kind::FullBridge)
        return std::nullopt;
    const auto first = std::find_if(rows.begin(), rows.end(), Inverting);
    if (first == rows.end())
        return std::nullopt;
    const auto last = std::find_if_not(first, rows.end(), Inverting);
    // Takes two neighbouring rows that differ in sign, lower angle first; the same condition then
    // serves for entering and for leaving the region.
    const auto edge = [](const thyristor::Quantities& a, const thyristor::Quantities& b) {
        const bool from = Inverting(a);
        return Bisect(a.circuit, a.alphaDegrees, b.alphaDegrees,
                      [from](const thyristor::Quantities& q) { return Inverting(q) == from; });
    };
    // If the first row already inverts, there is no row before it to bisect against, so its own
    // angle is the edge.
    const double from = first == rows.begin() ? first->alphaDegrees : edge(*(first - 1), *first);
    // A run that lasts to the final row extends to the end of the axis, even where the rows stop
    // at 179.5°.
    const double to = last == rows.end() ? kLastAngle : edge(*(last - 1), *last);
    return std::pair{from, to};
}

double CharacteristicChart::Voltage(const thyristor::Quantities& q) const
{
    return m_rmsVoltage ? q.voRms : q.voAverage;
}

// Replaces the curves, ranges and regions but does not move the dots. MarkAngle has to follow,
// because new ranges change where a value lies in the plot.
void CharacteristicChart::Show(const std::vector<thyristor::Quantities>& rows)
{
    // Set before the loop, since Voltage() chooses between RMS and average by it, for the rows
    // here and later for the dots.
    m_rmsVoltage = !rows.empty() && rows.front().circuit.kind == thyristor::Kind::AcController;
    const QString voltageName = m_rmsVoltage ? QStringLiteral("Vo eficaz") : QStringLiteral("Vo media");
    if (m_voAverage->name() != voltageName)
        m_voAverage->setName(voltageName);
    QList<QPointF> vo;
    QList<QPointF> ioAverage;
    QList<QPointF> ioRms;
    double voltage = 0;
    double current = 0;
    bool negative = false;
    for (const thyristor::Quantities& row : rows) {
        vo.append({row.alphaDegrees, Voltage(row)});
        ioAverage.append({row.alphaDegrees, row.ioAverage});
        ioRms.append({row.alphaDegrees, row.ioRms});
        voltage = std::max(voltage, std::abs(Voltage(row)));
        current = std::max({current, std::abs(row.ioAverage), row.ioRms});
        // One flag serves both axes. The RMS current needs no test, as it cannot be negative.
        negative = negative || Voltage(row) < 0 || row.ioAverage < 0;
    }
    m_voAverage->replace(vo);
    m_ioAverage->replace(ioAverage);
    m_ioRms->replace(ioRms);
    // Both axes about a zero at the same height, where either goes below it.
    SetRoundRange(*m_voltage, voltage, negative);
    // For example, with a negative value somewhere, a largest voltage of 207 gives -400 to 400 and
    // a largest current of 8.3 gives -10 to 10, so both zeros lie at mid-height.
    SetRoundRange(*m_current, current, negative);
    m_boundaries = ConductionBoundaries(rows);
    m_inverter = InverterRange(rows);
    // Called directly because plotAreaChanged need not fire when only the data change. It comes
    // last: it maps angles and curve points through the new ranges and reads the boundaries and
    // inverter range just stored.
    PlaceRegions();
}

void CharacteristicChart::PlaceRegions()
{
    const QRectF plot = plotArea();
    // Only the horizontal position is used, so the 0 passed as the value has no effect.
    const auto x = [this](double alpha) { return mapToPosition(QPointF(alpha, 0), m_voAverage).x(); };
    m_inverterShade->setVisible(m_inverter.has_value());
    m_inverterLabel->setVisible(m_inverter.has_value());
    if (m_inverter) {
        const QRectF shade(QPointF(x(m_inverter->first), plot.top()), QPointF(x(m_inverter->second), plot.bottom()));
        m_inverterShade->setRect(shade);
        const QRectF text = m_inverterLabel->boundingRect();
        m_inverterLabel->setPos(std::round(shade.center().x() - text.width() / 2), std::round(plot.top() + 4));
    }
    for (std::size_t k = 0; k < m_boundaryItems.size(); ++k) {
        auto [line, label] = m_boundaryItems[k];
        // Items are reused in order; those without a boundary are hidden. There are two, so a
        // third boundary would not be drawn.
        const bool shown = k < m_boundaries.size();
        line->setVisible(shown);
        label->setVisible(shown);
        if (!shown)
            continue;
        // The half pixel centres the one-pixel line on a pixel column: 250.3 becomes 250.5.
        const double at = std::round(x(m_boundaries[k].degrees)) + 0.5;
        line->setLine(at, plot.top(), at, plot.bottom());
        const bool continuousBefore = m_boundaries[k].continuousBelow;
        label->setText(continuousBefore ? QStringLiteral("continua | discontinua") : QStringLiteral("discontinua | continua"));
        const qreal bar = QFontMetricsF(label->font()).horizontalAdvance(continuousBefore ? QStringLiteral("continua ") : QStringLiteral("discontinua "));
        const qreal half = QFontMetricsF(label->font()).horizontalAdvance(QStringLiteral("|")) / 2;
        // Its bar on the line, inside the plot as far as it fits.
        const qreal width = label->boundingRect().width();
        const qreal first = std::ceil(plot.left());
        // Shifts the label left by the text before its bar and half the bar: a line at 250.5 with
        // widths 60 and 2 gives 188.5, rounded to 189. The inner max keeps the clamp's bounds in
        // order when the label is wider than the plot; its left edge then stays at the plot's.
        const qreal left = std::clamp(std::round(at - bar - half), first, std::max(first, std::floor(plot.right() - width)));
        // Low in the plot, else as low as no curve and no other label runs through it.
        const QSizeF size = label->boundingRect().size();
        // Without an inverter region the rectangle is null, which intersects nothing.
        const QRectF inverter = m_inverter ? m_inverterLabel->sceneBoundingRect() : QRectF();
        qreal top = std::round(plot.bottom() - size.height() - 4);
        // Climbs by half a label height: from 281 with a height of 15, it tries 281, 273, 265 and
        // so on. If no place is free, `top` keeps its lowest value and the label overlaps
        // something.
        for (qreal y = top; y >= plot.top() + 4; y -= std::ceil(size.height() / 2)) {
            const QRectF box(QPointF(left, y), size);
            if (!box.intersects(inverter) && !CrossesCurves(box)) {
                top = y;
                break;
            }
        }
        label->setPos(left, top);
    }
}

// Tests each curve segment by segment in pixels, since the box has a pixel size while the points
// are in axis units. A curve of fewer than two points crosses nothing.
bool CharacteristicChart::CrossesCurves(const QRectF& box)
{
    for (QLineSeries* series : {m_voAverage, m_ioAverage, m_ioRms}) {
        const QList<QPointF> points = series->points();
        for (qsizetype k = 1; k < points.size(); ++k) {
            const QPointF a = mapToPosition(points[k - 1], series);
            const QPointF b = mapToPosition(points[k], series);
            // The part of the segment over the box's width, and the heights it spans there.
            const qreal from = std::max(box.left(), std::min(a.x(), b.x()));
            const qreal to = std::min(box.right(), std::max(a.x(), b.x()));
            // The segment lies wholly to the left or right of the box.
            if (from > to)
                continue;
            // A vertical segment would divide by zero in the interpolation, so it is handled
            // apart: its whole height counts, from one end to the other.
            const auto y = [&](qreal x) { return a.x() == b.x() ? a.y() : a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()); };
            const qreal low = a.x() == b.x() ? std::min(a.y(), b.y()) : std::min(y(from), y(to));
            const qreal high = a.x() == b.x() ? std::max(a.y(), b.y()) : std::max(y(from), y(to));
            // Pixel y grows downwards, so top is the smaller bound. Merely touching the box counts
            // as crossing.
            if (high >= box.top() && low <= box.bottom())
                return true;
        }
    }
    return false;
}

void CharacteristicChart::MarkAngle(const thyristor::Quantities& at)
{
    const double alpha = at.alphaDegrees;
    // Written as a negated range so that an angle that is not a number fails it too and removes
    // the mark.
    if (!(alpha >= 0 && alpha <= kLastAngle)) {
        Unmark();
        return;
    }
    m_at = at;
    PlaceDots();
    m_marks->Set({{QStringLiteral("α = %1°").arg(DegreesText(alpha)), alpha}});
}

void CharacteristicChart::PlaceDots()
{
    for (QGraphicsEllipseItem* dot : m_dots)
        dot->setVisible(m_at.has_value());
    if (!m_at)
        return;
    // Each value is paired with its series because mapToPosition uses that series' axes: the
    // voltage reads on the left one, the currents on the right.
    const std::array<std::pair<double, QLineSeries*>, 3> values{
        {{Voltage(*m_at), m_voAverage}, {m_at->ioAverage, m_ioAverage}, {m_at->ioRms, m_ioRms}}};
    for (std::size_t k = 0; k < m_dots.size(); ++k) {
        const QPointF at = mapToPosition(QPointF(m_at->alphaDegrees, values[k].first), values[k].second);
        if (m_dots[k]->pos() != at)
            m_dots[k]->setPos(at);
    }
}

void CharacteristicChart::Unmark()
{
    // Emptied before PlaceDots, which hides the dots when there is no analysis to mark.
    m_at.reset();
    PlaceDots();
    m_marks->Set({});
}

void CharacteristicChart::Clear()
{
    for (QLineSeries* series : {m_voAverage, m_ioAverage, m_ioRms})
        series->clear();
    Unmark();
}

void CharacteristicChart::SetLook(const ChartLook& look)
{
    // Comes first because setting the chart's theme restyles the series; pens set before it would
    // be lost.
    ApplyLook(*this, look);
    const std::array<QLineSeries*, 3> curves{m_voAverage, m_ioAverage, m_ioRms};
    // Io average is Vo average over R: dashed over it, where the scales make
    // the two coincide.
    for (std::size_t k = 0; k < curves.size(); ++k)
        curves[k]->setPen(CurvePen(look.characteristic[k], curves[k] == m_ioAverage, curves[k] == m_ioAverage ? 1 : 2));
    // The region takes the voltage curve's colour, thinned to 12 % so that the grid shows through.
    QColor shade = look.characteristic[0];
    shade.setAlphaF(0.12);
    m_inverterShade->setBrush(shade);
    m_inverterLabel->setBrush(look.text);
    QPen dashed(look.mark, 1, Qt::DashLine);
    dashed.setCosmetic(true);
    for (auto& [line, label] : m_boundaryItems) {
        line->setPen(dashed);
        label->setBrush(look.text);
    }
    for (QGraphicsEllipseItem* dot : m_dots) {
        dot->setBrush(look.mark);
        // The thin outline in the background's colour sets a dot apart from the curve beneath it.
        dot->setPen(QPen(look.background, 1));
    }
    m_marks->SetLook(look);
}

} // namespace analysis
