// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QChart>

#include "analysis.h"
#include "marks.h"

class QGraphicsEllipseItem;
class QLineSeries;
class QValueAxis;

namespace analysis {

struct ChartLook;

// The control characteristic: Vo average on a voltage axis, Io average and
// RMS on a current axis, against the firing angle from 0 to 180°; the
// analysis' own angle is marked with its values.
class CharacteristicChart : public QChart {
public:
    CharacteristicChart();

    void Show(const std::vector<thyristor::Quantities>& rows);
    // Where the analysis is now; beyond 180° nothing conducts and the mark goes.
    void MarkAngle(const thyristor::Quantities& at);
    void Unmark();
    void Clear();
    void SetLook(const ChartLook& look);

    static constexpr double kLastAngle = 180;

private:
    // The dots at the mark where the plot area now is.
    void PlaceDots();

    QLineSeries* m_voAverage;
    QLineSeries* m_ioAverage;
    QLineSeries* m_ioRms;
    // Vo average, Io average and Io RMS at the mark: items of the chart, which
    // repaint around themselves alone, where a series repaints its whole plot.
    std::array<QGraphicsEllipseItem*, 3> m_dots{};
    std::optional<thyristor::Quantities> m_at;
    QValueAxis* m_angle;
    QValueAxis* m_voltage;
    QValueAxis* m_current;
    std::optional<AngleMarks> m_marks; // once the axes are the chart's
};

} // namespace analysis
