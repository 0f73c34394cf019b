// SPDX-License-Identifier: GPL-3.0-or-later

#include "analysis/waveformchart.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

#include "analysis/chartlook.h"
#include "analysis/quantitiestable.h"
#include "thyristor/waveform.h"

namespace analysis {

namespace {

constexpr double kTwoPeriods = WaveformChart::kLastAngle;
// Between samples of the curves: at the default size a sample every two
// pixels or less, at 1920 pixels every four; a sine drawn so is smooth to the
// eye, and the repaint costs about half of one every degree.
constexpr int kSampleDegrees = 2;
// Half the width of a drawn jump: far below a pixel, far above the rounding of β.
constexpr double kJump = 1e-6;

} // namespace

WaveformChart::WaveformChart()
    : m_vs(new QLineSeries(this))
    , m_vo(new QLineSeries(this))
    , m_vt(new QLineSeries(this))
    , m_i(new QLineSeries(this))
    , m_is(new QLineSeries(this))
    , m_voAverage(new QLineSeries(this))
    , m_ioAverage(new QLineSeries(this))
    , m_referenceVo(new QLineSeries(this))
    , m_referenceI(new QLineSeries(this))
    , m_angle(new QValueAxis(this))
    , m_voltage(new QValueAxis(this))
    , m_current(new QValueAxis(this))
{
    m_vs->setName(QStringLiteral("vs (fuente)"));
    m_vo->setName(QStringLiteral("vo (carga)"));
    m_vt->setName(QStringLiteral("vT (tiristor)"));
    m_i->setName(QStringLiteral("i (carga)"));
    m_is->setName(QStringLiteral("is (fuente)"));
    m_voAverage->setName(QStringLiteral("Vo media"));
    m_ioAverage->setName(QStringLiteral("Io media"));
    AddAxes(*this, *m_angle, QStringLiteral("ωt (°)"), kTwoPeriods, 9, *m_voltage, QStringLiteral("Tensión (V)"),
            *m_current);
    m_marks.emplace(*this, *m_angle, 4, QStringLiteral("Dos períodos de la fuente, en régimen permanente"));
    // A kept reference first, under the curves that follow α; the source's
    // voltage last, dashed over vo and vT: one of them is often zero and the
    // other equal to it; the source's current under the load's, which it
    // equals while the source feeds the load.
    for (QLineSeries* series : {m_referenceVo, m_referenceI, m_voAverage, m_ioAverage, m_is, m_vo, m_vt, m_i, m_vs}) {
        addSeries(series);
        series->attachAxis(m_angle);
        series->attachAxis(series == m_i || series == m_is || series == m_ioAverage || series == m_referenceI ? m_current
                                                                                                              : m_voltage);
    }
    m_referenceVo->setVisible(false);
    m_referenceI->setVisible(false);
    legend()->setAlignment(Qt::AlignBottom);
    ToggleSeriesFromLegend(*this);
    SetRoundRange(*m_voltage, 0, true);
    SetRoundRange(*m_current, 0, true);
}

std::vector<double> WaveformChart::SampleAngles(double alphaDegrees, double betaDegrees, bool conducts)
{
    std::vector<double> angles;
    angles.reserve(static_cast<std::size_t>(kTwoPeriods) / kSampleDegrees + 9);
    for (int degree = 0; degree <= kTwoPeriods; degree += kSampleDegrees)
        angles.push_back(degree);
    if (conducts) {
        for (const double period : {0.0, 360.0}) {
            for (const double angle : {alphaDegrees + period - kJump, alphaDegrees + period,
                                       betaDegrees + period, betaDegrees + period + kJump}) {
                if (angle >= 0 && angle <= kTwoPeriods)
                    angles.push_back(angle);
            }
        }
    }
    std::sort(angles.begin(), angles.end());
    angles.erase(std::unique(angles.begin(), angles.end()), angles.end());
    return angles;
}

void WaveformChart::Show(const thyristor::Waveform& wave, const std::vector<thyristor::Quantities>& characteristic)
{
    const thyristor::Quantities& q = wave.quantities();
    double largestCurrent = std::max(q.ioPeak, m_referencePeak);
    for (const thyristor::Quantities& row : characteristic)
        largestCurrent = std::max(largestCurrent, row.ioPeak);
    const bool conducts = q.gammaDegrees > 0;
    const std::vector<double> angles = SampleAngles(q.alphaDegrees, q.betaDegrees, conducts);
    std::array<QList<QPointF>, 5> points;
    for (QList<QPointF>& curve : points)
        curve.reserve(static_cast<qsizetype>(angles.size()));
    for (const double angle : angles) {
        const thyristor::Sample sample = wave.AtAngle(angle);
        points[0].append({angle, sample.vs});
        points[1].append({angle, sample.vo});
        points[2].append({angle, sample.vt});
        points[3].append({angle, sample.i});
        points[4].append({angle, sample.is});
    }
    // The source does not depend on the firing angle; its points change only with them.
    if (m_vs->points() != points[0])
        m_vs->replace(points[0]);
    m_vo->replace(points[1]);
    m_vt->replace(points[2]);
    m_i->replace(points[3]);
    m_is->replace(points[4]);
    m_voAverage->replace({{0, q.voAverage}, {kTwoPeriods, q.voAverage}});
    m_ioAverage->replace({{0, q.ioAverage}, {kTwoPeriods, q.ioAverage}});
    // A counter-EMF larger than the source's amplitude is the load's voltage while nothing conducts.
    SetRoundRange(*m_voltage, std::max({wave.circuit().vm, std::abs(wave.circuit().emf), m_referenceVm}), true);
    SetRoundRange(*m_current, largestCurrent, true);
    Mark(q.alphaDegrees, q.betaDegrees, conducts);
}

QString WaveformChart::ReferenceText(const thyristor::Circuit& circuit)
{
    return QStringLiteral("α = %1°, %2%3")
        .arg(DegreesText(circuit.alphaDegrees), CircuitWords(circuit.kind),
             circuit.freewheelingDiode ? QStringLiteral(" con diodo") : QString());
}

void WaveformChart::SetReference(const thyristor::Waveform* wave)
{
    QList<QPointF> vo;
    QList<QPointF> i;
    m_referenceVm = 0;
    m_referencePeak = 0;
    if (wave) {
        const thyristor::Quantities& q = wave->quantities();
        for (const double angle : SampleAngles(q.alphaDegrees, q.betaDegrees, q.gammaDegrees > 0)) {
            const thyristor::Sample sample = wave->AtAngle(angle);
            vo.append({angle, sample.vo});
            i.append({angle, sample.i});
        }
        m_referenceVm = std::max(wave->circuit().vm, std::abs(wave->circuit().emf));
        m_referencePeak = q.ioPeak;
        // Short, where the legend's room is shared by all its entries; the figure's and the report's text name the circuit.
        m_referenceVo->setName(QStringLiteral("ref. α = %1°").arg(DegreesText(wave->circuit().alphaDegrees)));
    }
    m_referenceVo->replace(vo);
    m_referenceI->replace(i);
    // One entry in the legend names both, where two would leave even less room for their text.
    for (QLineSeries* series : {m_referenceVo, m_referenceI})
        series->setVisible(wave != nullptr);
    for (QLegendMarker* marker : legend()->markers(m_referenceI))
        marker->setVisible(false);
}

void WaveformChart::Clear()
{
    for (QLineSeries* series : {m_vs, m_vo, m_vt, m_i, m_is, m_voAverage, m_ioAverage})
        series->clear();
    m_marks->Set({});
}

void WaveformChart::Mark(double alphaDegrees, double betaDegrees, bool conducts)
{
    std::vector<AngleMark> marks{{QStringLiteral("α = %1°").arg(DegreesText(alphaDegrees)), alphaDegrees}};
    if (conducts)
        marks.push_back({QStringLiteral("β = %1°").arg(DegreesText(betaDegrees)), betaDegrees});
    marks.push_back({QStringLiteral("α + 360°"), alphaDegrees + 360});
    if (conducts)
        marks.push_back({QStringLiteral("β + 360°"), betaDegrees + 360});
    m_marks->Set(marks);
}

void WaveformChart::SetLook(const ChartLook& look)
{
    ApplyLook(*this, look);
    const std::array<QLineSeries*, 4> curves{m_vs, m_vo, m_vt, m_i};
    for (std::size_t k = 0; k < curves.size(); ++k)
        curves[k]->setPen(CurvePen(look.waveform[k], curves[k] == m_vs, curves[k] == m_i || curves[k] == m_vo ? 2 : 1));
    // The source's current in the colour of the characteristic's RMS current,
    // the averages dashed in their curves' colours.
    m_is->setPen(CurvePen(look.characteristic[2], false, 1));
    m_voAverage->setPen(CurvePen(look.waveform[1], true, 1));
    m_ioAverage->setPen(CurvePen(look.waveform[3], true, 1));
    m_marks->SetLook(look);
    m_referenceVo->setPen(CurvePen(ReferenceColour(look)));
    m_referenceI->setPen(CurvePen(ReferenceColour(look), true));
}

} // namespace analysis
