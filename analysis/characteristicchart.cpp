// SPDX-License-Identifier: GPL-3.0-or-later

#include "characteristicchart.h"

#include <algorithm>
#include <array>

#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>

#include "analysis.h"
#include "chartlook.h"

namespace analysis {

CharacteristicChart::CharacteristicChart()
    : m_voAverage(new QLineSeries(this))
    , m_ioAverage(new QLineSeries(this))
    , m_ioRms(new QLineSeries(this))
    , m_voMark(new QScatterSeries(this))
    , m_ioMarks(new QScatterSeries(this))
    , m_angle(new QValueAxis(this))
    , m_voltage(new QValueAxis(this))
    , m_current(new QValueAxis(this))
{
    m_voAverage->setName(QStringLiteral("Vo media"));
    m_ioAverage->setName(QStringLiteral("Io media"));
    m_ioRms->setName(QStringLiteral("Io eficaz"));
    AddAxes(*this, *m_angle, QStringLiteral("Ángulo de disparo α (°)"), kLastAngle, 7, *m_voltage,
            QStringLiteral("Tensión media (V)"), *m_current);
    m_marks.emplace(*this, *m_angle, *m_voltage, 1, QStringLiteral("Característica de control"));
    for (QXYSeries* series : std::initializer_list<QXYSeries*>{m_voAverage, m_ioRms, m_ioAverage, m_voMark, m_ioMarks}) {
        addSeries(series);
        series->attachAxis(m_angle);
        series->attachAxis(series == m_voAverage || series == m_voMark ? m_voltage : m_current);
    }
    // The points at the mark belong to the curves, not to the legend.
    for (QScatterSeries* mark : {m_voMark, m_ioMarks}) {
        mark->setMarkerSize(7);
        for (QLegendMarker* entry : legend()->markers(mark))
            entry->setVisible(false);
    }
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
    m_voMark->replace(QList<QPointF>{{alpha, at.voAverage}});
    m_ioMarks->replace(QList<QPointF>{{alpha, at.ioAverage}, {alpha, at.ioRms}});
    m_marks->Set({{QStringLiteral("α = %1°").arg(DegreesText(alpha)), alpha}});
}

void CharacteristicChart::Unmark()
{
    m_voMark->clear();
    m_ioMarks->clear();
    m_marks->Set({});
}

void CharacteristicChart::Clear()
{
    for (QXYSeries* series : std::initializer_list<QXYSeries*>{m_voAverage, m_ioAverage, m_ioRms, m_voMark, m_ioMarks})
        series->clear();
    m_marks->Set({});
}

void CharacteristicChart::SetLook(const ChartLook& look)
{
    ApplyLook(*this, look);
    const std::array<QLineSeries*, 3> curves{m_voAverage, m_ioAverage, m_ioRms};
    // Io average is Vo average over R: dashed over it, where the scales make
    // the two coincide.
    for (std::size_t k = 0; k < curves.size(); ++k)
        curves[k]->setPen(CurvePen(look.characteristic[k], curves[k] == m_ioAverage, curves[k] == m_ioAverage ? 1 : 2));
    for (QScatterSeries* mark : {m_voMark, m_ioMarks}) {
        mark->setColor(look.mark);
        mark->setBorderColor(look.background);
    }
    m_marks->SetLook(look);
}

} // namespace analysis
