// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>

#include <QChart>
#include <QColor>
#include <QPen>

class QPalette;
class QValueAxis;

namespace analysis {

// The colours of the charts: on a light or a dark window, and on paper.
struct ChartLook {
    QChart::ChartTheme theme;
    QColor background;
    QColor text;
    QColor grid;
    QColor mark; // the lines at α and β
    // vs, vo, vT, i on the waveform; Vo average, Io average, Io RMS on the characteristic.
    std::array<QColor, 4> waveform;
    std::array<QColor, 3> characteristic;
};

enum class LookKind { Light,
                      Dark,
                      Print };

const ChartLook& LookOf(LookKind kind);
// Dark where the window's own background is.
LookKind LookFor(const QPalette& palette);

// A kept reference's thin lines: halfway between the text and the background.
QColor ReferenceColour(const ChartLook& look);

// A series' line, solid or dashed.
QPen CurvePen(const QColor& colour, bool dashed = false, qreal width = 1);

// The background, the title, the legend and every axis of the chart in the look.
void ApplyLook(QChart& chart, const ChartLook& look);

// A click on a series' entry in the legend hides the series or shows it again;
// the entry stays, dimmed while the series is hidden.
void ToggleSeriesFromLegend(QChart& chart);

// The angle axis along the bottom, from 0 to `lastAngle` in degrees; a voltage
// axis on the left; a current axis on the right, whose ticks fall on the
// voltage's grid lines, so that it draws none of its own.
void AddAxes(QChart& chart, QValueAxis& angle, const QString& angleTitle, double lastAngle, int angleTicks,
             QValueAxis& voltage, const QString& voltageTitle, QValueAxis& current);

// A range of the form ±b or 0 … b with b a round number (1, 2, 4, 5 times a
// power of ten) at least as large as `bound`, and ticks at its halves or
// quarters; 1 where nothing is to be shown.
void SetRoundRange(QValueAxis& axis, double bound, bool symmetric);

} // namespace analysis
