// SPDX-License-Identifier: GPL-3.0-or-later

#include "analysis/spectrumchart.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QGraphicsPathItem>
#include <QPainterPath>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QPen>
#include <QValueAxis>

#include "analysis/chartlook.h"
#include "analysis/marks.h"

namespace analysis {

namespace {

// The text of a factor that may be undefined (no current flows).
QString FactorText(const std::optional<double>& value)
{
    return value ? ValueText(*value) : QStringLiteral("—");
}

// Above the title, in pixels.
constexpr qreal kEdge = 4;
// A bar's width, of the room between two orders.
constexpr qreal kBarWidth = 0.6;
// Over the grid, under the axes (see marks.cpp).
constexpr qreal kBarDepth = 2.6;

// The index shared by m_bound, m_signed and m_colours: 0 for the source's current, 1 for the
// load's voltage.
std::size_t IndexOf(SpectrumChart::Of of)
{
    return of == SpectrumChart::Of::SourceCurrent ? 0 : 1;
}

} // namespace

// The bars are no chart series but two path items, owned by the chart and placed by hand from the
// plot area and the axes' ranges. Whatever changes either has to end in PlaceBars: the signal
// below sees to the plot area, ShowBars to the value range.
SpectrumChart::SpectrumChart()
    : m_order(new QValueAxis(this))
    , m_value(new QValueAxis(this))
    , m_title(new QGraphicsSimpleTextItem(this))
    , m_bars(new QGraphicsPathItem(this))
    , m_referenceBars(new QGraphicsPathItem(this))
{
    m_title->setData(0, QStringLiteral("title"));
    m_bars->setData(0, QStringLiteral("bars"));
    m_bars->setZValue(kBarDepth);
    m_bars->setPen(Qt::NoPen);
    m_referenceBars->setData(0, QStringLiteral("referenceBars"));
    m_referenceBars->setZValue(kBarDepth);
    m_referenceBars->setBrush(Qt::NoBrush);
    // The chart's size changes its plot area too.
    connect(this, &QChart::plotAreaChanged, this, [this] {
        PlaceTitle();
        PlaceBars();
    });
    // The bars stand at their order.
    m_order->setTitleText(QStringLiteral("Orden del armónico n (0: valor medio)"));
    // One order of room at both ends keeps the bars at 0 and at the last harmonic whole, as each
    // reaches 0.3 to either side.
    m_order->setRange(-1, kLastHarmonic + 1);
    m_order->setTickType(QValueAxis::TicksDynamic);
    // Ticks count from 0 in steps of 5, not from the range's start at -1.
    m_order->setTickAnchor(0);
    m_order->setTickInterval(5);
    m_order->setLabelFormat(QStringLiteral("%.0f"));
    m_value->setLabelFormat(QStringLiteral("%g"));
    addAxis(m_order, Qt::AlignBottom);
    addAxis(m_value, Qt::AlignLeft);
    legend()->hide();
    SetOf(Of::SourceCurrent);
}

QString SpectrumChart::TitleText(const thyristor::Quantities& at, Of of)
{
    const QString what = of == Of::SourceCurrent ? QStringLiteral("Armónicos de la corriente de la fuente is")
                                                 : QStringLiteral("Armónicos de la tensión en la carga vo");
    // Three lines of text; SetLook reserves a top margin for exactly that many.
    return QStringLiteral("%1\nTHD de is = %2, factor de distorsión = %3\nfactor de desplazamiento = %4")
        .arg(what, FactorText(at.thd), FactorText(at.distortionFactor), FactorText(at.displacementFactor));
}

void SpectrumChart::SetCircuit(const thyristor::Circuit& circuit)
{
    // Bounds are taken over the firing angles from 0° to 350° in steps of 10°, so the value axis
    // holds still while α moves. They start from nothing here, which discards what Show or
    // SetReference added before. The bars and the axis change at the next ShowBars.
    m_bound = {};
    m_signed = {};
    thyristor::Circuit at = circuit;
    for (int degrees = 0; degrees < 360; degrees += 10) {
        at.alphaDegrees = degrees;
        try {
            Widen(thyristor::Harmonics(at, kLastHarmonic));
        } catch (const std::exception&) {
            // An angle the circuit refuses has no bars.
        }
    }
}

void SpectrumChart::Widen(const std::vector<thyristor::Harmonic>& harmonics)
{
    for (const thyristor::Harmonic& h : harmonics) {
        // The bounds only grow, so a harmonic that peaks between two of the sampled angles still
        // fits once shown. A negative value widens by its size and marks its quantity as signed,
        // so that the axis can reach below zero.
        m_bound = {std::max(m_bound[0], std::abs(h.isRms)), std::max(m_bound[1], std::abs(h.voRms))};
        m_signed = {m_signed[0] || h.isRms < 0, m_signed[1] || h.voRms < 0};
    }
}

void SpectrumChart::Show(const std::vector<thyristor::Harmonic>& harmonics, const thyristor::Quantities& at)
{
    m_harmonics = harmonics;
    m_at = at;
    Widen(harmonics);
    ShowBars();
}

void SpectrumChart::SetReference(const std::vector<thyristor::Harmonic>* harmonics)
{
    // The harmonics are copied, so the caller's need not outlive the call. Null takes the grey
    // bars away but leaves the bounds as wide as they were.
    m_reference = harmonics ? *harmonics : std::vector<thyristor::Harmonic>{};
    Widen(m_reference);
    ShowBars();
}

void SpectrumChart::SetOf(Of of)
{
    m_of = of;
    const std::size_t k = IndexOf(of);
    m_value->setTitleText(of == Of::SourceCurrent ? QStringLiteral("Valor eficaz (A)") : QStringLiteral("Valor eficaz (V)"));
    // The constructor calls this before any look has set the colours; an invalid one is not used
    // as a brush.
    if (m_colours[k].isValid())
        m_bars->setBrush(m_colours[k]);
    ShowBars();
}

void SpectrumChart::ShowBars()
{
    const std::size_t k = IndexOf(m_of);
    for (std::size_t n = 0; n < m_values.size(); ++n) {
        // Orders beyond the harmonics given stay at zero, which PlaceBars draws as nothing; this
        // also empties the chart after Clear.
        m_values[n] = 0;
        if (n < m_harmonics.size())
            m_values[n] = m_of == Of::SourceCurrent ? m_harmonics[n].isRms : m_harmonics[n].voRms;
    }
    // The range must be set before PlaceBars, which reads the axis's ends to find the pixels.
    SetRoundRange(*m_value, m_bound[k], m_signed[k]);
    PlaceBars();
    const QString title = m_at ? TitleText(*m_at, m_of) : QString();
    if (m_title->text() != title) {
        m_title->setText(title);
        PlaceTitle();
    }
}

void SpectrumChart::PlaceBars()
{
    const QRectF plot = plotArea();
    const auto x = [this, &plot](double order) {
        return plot.left() + (order - m_order->min()) / (m_order->max() - m_order->min()) * plot.width();
    };
    const auto y = [this, &plot](double value) {
        // Linear from the axis to the plot: on an axis from 0 to 10 in a plot 200 pixels high, 2.5
        // lies 50 above the bottom.
        return plot.bottom() - (value - m_value->min()) / (m_value->max() - m_value->min()) * plot.height();
    };
    // On whole pixels, where the bars' edges are crisp.
    const qreal foot = std::round(y(0));
    const auto path = [&](const auto& valueOf, std::size_t count) {
        QPainterPath bars;
        for (std::size_t n = 0; n < count; ++n) {
            const double order = static_cast<double>(n);
            const qreal top = std::round(y(valueOf(n)));
            // A value that rounds to the foot's own pixel gets no bar, so zeros leave no empty
            // rectangle outlined in the reference.
            if (top == foot)
                continue;
            // Taking the lesser and greater of top and foot lets a negative value hang below the
            // zero line as a proper rectangle.
            bars.addRect(QRectF(QPointF(std::round(x(order - kBarWidth / 2)), std::min(top, foot)),
                                QPointF(std::round(x(order + kBarWidth / 2)), std::max(top, foot))));
        }
        return bars;
    };
    m_bars->setPath(path([this](std::size_t n) { return m_values[n]; }, m_values.size()));
    const auto reference = [this](std::size_t n) {
        return m_of == Of::SourceCurrent ? m_reference[n].isRms : m_reference[n].voRms;
    };
    // The reference may have more or fewer orders than the bars; the smaller count keeps the reads
    // within it.
    m_referenceBars->setPath(path(reference, std::min(m_reference.size(), m_values.size())));
}

void SpectrumChart::PlaceTitle()
{
    // Centred in the chart as far as it fits, on whole pixels, where the text is crisp.
    const QPointF at(std::round(std::max(kEdge, (size().width() - m_title->boundingRect().width()) / 2)), kEdge);
    if (m_title->pos() != at)
        m_title->setPos(at);
}

void SpectrumChart::Clear()
{
    // The reference and the bounds stay, so the grey bars remain and the axis keeps its range.
    m_harmonics.clear();
    m_at.reset();
    ShowBars();
}

void SpectrumChart::SetLook(const ChartLook& look)
{
    ApplyLook(*this, look);
    m_title->setFont(titleFont());
    m_title->setBrush(look.text);
    m_title->setPen(Qt::NoPen);
    // Room for the title's three lines above the plot.
    QMargins margins = this->margins();
    // With a line spacing of 16 pixels this gives 56: three lines and an edge above and below.
    margins.setTop(static_cast<int>(std::ceil(2 * kEdge + 3 * QFontMetricsF(titleFont()).lineSpacing())));
    setMargins(margins);
    PlaceTitle();
    // The colours of the load's current and voltage on the waveforms.
    m_colours = {look.waveform[3], look.waveform[1]};
    m_referenceBars->setPen(QPen(ReferenceColour(look), 1));
    // Chosen again so that the bars take their brush from the new colours.
    SetOf(m_of);
}

} // namespace analysis
