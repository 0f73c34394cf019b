// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <utility>
#include <vector>

#include <QColor>
#include <QWidget>

class QChartView;
class QFontMetrics;
class QPainter;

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

    // Both groups' pulses of the wave, from 0 to `last` degrees.
    static std::pair<Pulses, Pulses> PulsesOf(const thyristor::Waveform& wave, double last);
    // The strip in `strip`, in `ink` with its names in `font`, its ωt scale
    // from `left` (0°) to `right` (`last`) in the painter's coordinates, as
    // the chart above it has them: on screen, in a figure and in a report.
    static void Paint(QPainter& painter, const QRectF& strip, double left, double right, double last,
                      const std::pair<Pulses, Pulses>& pulses, const QColor& ink, const std::pair<QColor, QColor>& colours);
    // Its height for names in this font.
    static int HeightFor(const QFontMetrics& metrics) { return 2 * metrics.height() + 6; }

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
