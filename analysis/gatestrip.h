// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <utility>
#include <vector>

#include <QColor>
#include <QWidget>

class QChartView;

namespace thyristor {
class Waveform;
}

namespace analysis {

// A thin strip under the waveform chart with the gate signals of both
// thyristor groups, g1 and g2, as pulses on the chart's own ωt scale.
class GateStrip : public QWidget {
public:
    // Under `view`, whose angle axis runs from 0 to `last` degrees.
    GateStrip(QChartView& view, double last, QWidget* parent);

    void Show(const thyristor::Waveform& wave);
    void Clear();
    void SetColours(const QColor& first, const QColor& second);

    // Where each group's gate signal is on, in degrees of ωt, in order.
    using Pulses = std::vector<std::pair<double, double>>;
    const Pulses& pulses(int group) const { return group == 1 ? m_first : m_second; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QChartView& m_view;
    double m_last;
    Pulses m_first;
    Pulses m_second;
    QColor m_firstColour = Qt::blue;
    QColor m_secondColour = Qt::red;
};

} // namespace analysis
