// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QWidget>

class QChart;
class QChartView;
class QGraphicsLineItem;

namespace analysis {

// An instant ωt picked on the waveform chart: a click or a drag on the plot
// puts it there; with the chart focused, Left and Right move it a degree
// (ten with Shift), Home and End to the ends, Escape takes it away. It is
// drawn as a dotted vertical line over the plot.
class WaveformCursor : public QObject {
public:
    using Moved = std::function<void(std::optional<double> degrees)>;

    // The chart's angle axis runs from `first` to `last` degrees.
    WaveformCursor(QChartView& view, double first, double last, Moved moved);

    std::optional<double> angle() const { return m_angle; }
    // Where the keys start when no instant is picked yet.
    void SetStart(double degrees) { m_start = degrees; }
    void Set(std::optional<double> degrees);
    void SetColour(const QColor& colour);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The angle under a point of the view's viewport, if it is over the plot.
    std::optional<double> AngleAt(const QPoint& point) const;
    void Place();

    QChartView& m_view;
    // Kept apart from the view, whose viewport and chart go before the
    // view's last events have come.
    QPointer<QWidget> m_viewport;
    QChart* m_chart;
    double m_first;
    double m_last;
    Moved m_moved;
    QGraphicsLineItem* m_line;
    std::optional<double> m_angle;
    double m_start = 0;
    bool m_dragging = false;
};

} // namespace analysis
