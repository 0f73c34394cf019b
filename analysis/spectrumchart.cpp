// SPDX-License-Identifier: GPL-3.0-or-later

#include "spectrumchart.h"

#include <algorithm>
#include <cmath>

#include <QBarSeries>
#include <QBarSet>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QPen>
#include <QValueAxis>

#include "chartlook.h"
#include "marks.h"

namespace analysis {

namespace {

// The text of a factor that may be undefined (no current flows).
QString FactorText(const std::optional<double>& value)
{
    return value ? ValueText(*value) : QStringLiteral("—");
}

// Above the title, in pixels.
constexpr qreal kEdge = 4;

std::size_t IndexOf(SpectrumChart::Of of)
{
    return of == SpectrumChart::Of::SourceCurrent ? 0 : 1;
}

} // namespace

SpectrumChart::SpectrumChart()
    : m_series(new QBarSeries(this))
    , m_bars(new QBarSet(QString(), this))
    , m_order(new QValueAxis(this))
    , m_value(new QValueAxis(this))
    , m_title(new QGraphicsSimpleTextItem(this))
{
    m_title->setData(0, QStringLiteral("title"));
    // The chart's size changes its plot area too.
    connect(this, &QChart::plotAreaChanged, this, &SpectrumChart::PlaceTitle);
    m_series->append(m_bars);
    m_series->setBarWidth(0.6);
    addSeries(m_series);
    // The bars stand at their index, which is the harmonic's order.
    m_order->setTitleText(QStringLiteral("Orden del armónico n (0: valor medio)"));
    m_order->setRange(-1, kLastHarmonic + 1);
    m_order->setTickType(QValueAxis::TicksDynamic);
    m_order->setTickAnchor(0);
    m_order->setTickInterval(5);
    m_order->setLabelFormat(QStringLiteral("%.0f"));
    m_value->setLabelFormat(QStringLiteral("%g"));
    addAxis(m_order, Qt::AlignBottom);
    addAxis(m_value, Qt::AlignLeft);
    m_series->attachAxis(m_order);
    m_series->attachAxis(m_value);
    legend()->hide();
    for (int n = 0; n <= kLastHarmonic; ++n)
        m_bars->append(0);
    SetOf(Of::SourceCurrent);
}

QString SpectrumChart::TitleText(const thyristor::Quantities& at, Of of)
{
    const QString what = of == Of::SourceCurrent ? QStringLiteral("Armónicos de la corriente de la fuente is")
                                                 : QStringLiteral("Armónicos de la tensión en la carga vo");
    return QStringLiteral("%1\nTHD de is = %2, factor de distorsión = %3\nfactor de desplazamiento = %4")
        .arg(what, FactorText(at.thd), FactorText(at.distortionFactor), FactorText(at.displacementFactor));
}

void SpectrumChart::SetCircuit(const thyristor::Circuit& circuit)
{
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

void SpectrumChart::SetOf(Of of)
{
    m_of = of;
    const std::size_t k = IndexOf(of);
    m_value->setTitleText(of == Of::SourceCurrent ? QStringLiteral("Valor eficaz (A)") : QStringLiteral("Valor eficaz (V)"));
    if (m_colours[k].isValid()) {
        m_bars->setColor(m_colours[k]);
        m_bars->setBorderColor(m_colours[k]);
    }
    ShowBars();
}

void SpectrumChart::ShowBars()
{
    const std::size_t k = IndexOf(m_of);
    for (int n = 0; n <= kLastHarmonic; ++n) {
        const auto at = static_cast<std::size_t>(n);
        double value = 0;
        if (at < m_harmonics.size())
            value = m_of == Of::SourceCurrent ? m_harmonics[at].isRms : m_harmonics[at].voRms;
        // Each change repaints the series; while α moves most bars change, the rest stay.
        if (m_bars->at(n) != value)
            m_bars->replace(n, value);
    }
    SetRoundRange(*m_value, m_bound[k], m_signed[k]);
    const QString title = m_at ? TitleText(*m_at, m_of) : QString();
    if (m_title->text() != title) {
        m_title->setText(title);
        PlaceTitle();
    }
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
    margins.setTop(static_cast<int>(std::ceil(2 * kEdge + 3 * QFontMetricsF(titleFont()).lineSpacing())));
    setMargins(margins);
    PlaceTitle();
    // The colours of the load's current and voltage on the waveforms.
    m_colours = {look.waveform[3], look.waveform[1]};
    SetOf(m_of);
}

} // namespace analysis
