// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <vector>

#include <QChart>

#include "analysis/marks.h"

class QLineSeries;
class QValueAxis;

namespace thyristor {
struct Circuit;
struct Quantities;
class Waveform;
} // namespace thyristor

namespace analysis {

struct ChartLook;

// Two source periods from ωt = 0: vs, vo and vT on a voltage axis, i and the
// source's current is on a current axis whose zero lies level with the
// voltage's, the averages of vo and i as dashed levels, and the firing and
// extinction angles marked and labelled in both periods.
class WaveformChart : public QChart {
public:
    WaveformChart();

    // The voltage axis reaches ±Vm, the current axis the largest peak of the
    // characteristic, so that both stay put while α changes.
    void Show(const thyristor::Waveform& wave, const std::vector<thyristor::Quantities>& characteristic);
    void Clear();
    void SetLook(const ChartLook& look);
    // Keeps vo and i of this analysis as thin grey lines, named in one entry
    // of the legend by their α, under those that follow α; none removes them.
    void SetReference(const thyristor::Waveform* wave);

    // Where its angle axis ends: two periods, in degrees.
    static constexpr double kLastAngle = 720;

    // A kept analysis as the legend names it: its α and its circuit.
    static QString ReferenceText(const thyristor::Circuit& circuit);

    // The angles ωt, in degrees, at which the curves are sampled: every
    // second degree from 0 to 720, and on both sides of each jump of vo
    // and vT at the firing and the extinction.
    static std::vector<double> SampleAngles(double alphaDegrees, double betaDegrees, bool conducts);

private:
    void Mark(double alphaDegrees, double betaDegrees, bool conducts);

    QLineSeries* m_vs;
    QLineSeries* m_vo;
    QLineSeries* m_vt;
    QLineSeries* m_i;
    QLineSeries* m_is;
    QLineSeries* m_voAverage;
    QLineSeries* m_ioAverage;
    QLineSeries* m_referenceVo;
    QLineSeries* m_referenceI;
    // The reference's largest voltage and current, which the axes reach too.
    double m_referenceVm = 0;
    double m_referencePeak = 0;
    QValueAxis* m_angle;
    QValueAxis* m_voltage;
    QValueAxis* m_current;
    std::optional<AngleMarks> m_marks; // once the axes are the chart's
};

} // namespace analysis
