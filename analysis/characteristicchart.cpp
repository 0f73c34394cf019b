// SPDX-License-Identifier: GPL-3.0-or-later

#include "characteristicchart.h"

#include <algorithm>
#include <array>

#include <QGraphicsEllipseItem>
#include <QLegend>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

#include "chartlook.h"

namespace analysis {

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
    for (QGraphicsEllipseItem*& dot : m_dots) {
        constexpr qreal kRadius = 3.5;
        dot = new QGraphicsEllipseItem(-kRadius, -kRadius, 2 * kRadius, 2 * kRadius, this);
        dot->setData(0, QStringLiteral("dot"));
        dot->setZValue(10); // over the curves
        dot->hide();
    }
    connect(this, &QChart::plotAreaChanged, this, &CharacteristicChart::PlaceDots);
    legend()->setAlignment(Qt::AlignBottom);
    ToggleSeriesFromLegend(*this);
    SetRoundRange(*m_voltage, 0, false);
    SetRoundRange(*m_current, 0, false);
}

void CharacteristicChart::Show(const std::vector<thyristor::Quantities>& rows)
{
    QList<QPointF> vo;
    QList<QPointF> ioAverage;
    QList<QPointF> ioRms;
    double voltage = 0;
    double current = 0;
    for (const thyristor::Quantities& row : rows) {
        vo.append({row.alphaDegrees, row.voAverage});
        ioAverage.append({row.alphaDegrees, row.ioAverage});
        ioRms.append({row.alphaDegrees, row.ioRms});
        voltage = std::max(voltage, row.voAverage);
        current = std::max({current, row.ioAverage, row.ioRms});
    }
    m_voAverage->replace(vo);
    m_ioAverage->replace(ioAverage);
    m_ioRms->replace(ioRms);
    SetRoundRange(*m_voltage, voltage, false);
    SetRoundRange(*m_current, current, false);
}

void CharacteristicChart::MarkAngle(const thyristor::Quantities& at)
{
    const double alpha = at.alphaDegrees;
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
    const std::array<std::pair<double, QLineSeries*>, 3> values{
        {{m_at->voAverage, m_voAverage}, {m_at->ioAverage, m_ioAverage}, {m_at->ioRms, m_ioRms}}};
    for (std::size_t k = 0; k < m_dots.size(); ++k) {
        const QPointF at = mapToPosition(QPointF(m_at->alphaDegrees, values[k].first), values[k].second);
        if (m_dots[k]->pos() != at)
            m_dots[k]->setPos(at);
    }
}

void CharacteristicChart::Unmark()
{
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
    ApplyLook(*this, look);
    const std::array<QLineSeries*, 3> curves{m_voAverage, m_ioAverage, m_ioRms};
    // Io average is Vo average over R: dashed over it, where the scales make
    // the two coincide.
    for (std::size_t k = 0; k < curves.size(); ++k)
        curves[k]->setPen(CurvePen(look.characteristic[k], curves[k] == m_ioAverage, curves[k] == m_ioAverage ? 1 : 2));
    for (QGraphicsEllipseItem* dot : m_dots) {
        dot->setBrush(look.mark);
        dot->setPen(QPen(look.background, 1));
    }
    m_marks->SetLook(look);
}

} // namespace analysis
