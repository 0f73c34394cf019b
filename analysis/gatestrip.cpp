// SPDX-License-Identifier: GPL-3.0-or-later

#include "analysis/gatestrip.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QChart>
#include <QChartView>
#include <QPainter>

#include "thyristor/waveform.h"

namespace analysis {

namespace {

// A gate signal changes only at the firing of a group or at the end of a half
// period: at α + k·180° or at k·180°.
GateStrip::Pulses GroupPulses(const thyristor::Waveform& wave, double last, int group)
{
    const double alpha = wave.quantities().alphaDegrees;
    std::vector<double> edges{0, last};
    for (double k = -4; k <= last / 180 + 1; ++k) {
        for (const double edge : {180 * k, alpha + 180 * k})
            if (edge > 0 && edge < last)
                edges.push_back(edge);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    GateStrip::Pulses pulses;
    for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
        // Constant between two edges: its value in the middle is the interval's.
        const thyristor::Sample sample = wave.AtAngle((edges[k] + edges[k + 1]) / 2);
        if ((group == 1 ? sample.g1 : sample.g2) == 0)
            continue;
        if (!pulses.empty() && pulses.back().second == edges[k])
            pulses.back().second = edges[k + 1];
        else
            pulses.emplace_back(edges[k], edges[k + 1]);
    }
    return pulses;
}

} // namespace

std::pair<GateStrip::Pulses, GateStrip::Pulses> GateStrip::PulsesOf(const thyristor::Waveform& wave, double last)
{
    return {GroupPulses(wave, last, 1), GroupPulses(wave, last, 2)};
}

GateStrip::GateStrip(QChartView& view, double last, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
    , m_last(last)
{
    connect(view.chart(), &QChart::plotAreaChanged, this, [this] { update(); });
}

QSize GateStrip::sizeHint() const
{
    return {200, HeightFor(fontMetrics())};
}

void GateStrip::Show(const thyristor::Waveform& wave)
{
    auto [first, second] = PulsesOf(wave, m_last);
    if (first == m_first && second == m_second)
        return;
    m_first = std::move(first);
    m_second = std::move(second);
    update();
}

void GateStrip::Clear()
{
    m_first.clear();
    m_second.clear();
    update();
}

void GateStrip::SetColours(const QColor& first, const QColor& second)
{
    m_firstColour = first;
    m_secondColour = second;
    update();
}

void GateStrip::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // The chart's plot in this widget's pixels, through the screen.
    const QRectF plot = m_view.chart()->plotArea();
    const QPoint left = mapFromGlobal(m_view.mapToGlobal(m_view.mapFromScene(m_view.chart()->mapToScene(plot.topLeft()))));
    const QPoint right = mapFromGlobal(m_view.mapToGlobal(m_view.mapFromScene(m_view.chart()->mapToScene(plot.topRight()))));
    Paint(painter, QRectF(rect()), left.x(), right.x(), m_last, {m_first, m_second}, palette().color(QPalette::WindowText),
          {m_firstColour, m_secondColour});
}

void GateStrip::Paint(QPainter& painter, const QRectF& strip, double left, double right, double last,
                      const std::pair<Pulses, Pulses>& pulses, const QColor& ink, const std::pair<QColor, QColor>& colours)
{
    const double width = right - left;
    if (width <= 0)
        return;
    const double row = std::floor(strip.height() / 2);
    const std::array<std::pair<const Pulses*, QColor>, 2> groups{{{&pulses.first, colours.first}, {&pulses.second, colours.second}}};
    for (int k = 0; k < 2; ++k) {
        const double top = strip.top() + k * row;
        painter.setPen(ink);
        painter.drawText(QRectF(strip.left(), top, left - strip.left() - 4, row), Qt::AlignRight | Qt::AlignVCenter,
                         k == 0 ? QStringLiteral("g1") : QStringLiteral("g2"));
        // The baseline, then each pulse as a filled step.
        painter.setPen(QPen(ink, 1));
        painter.drawLine(QPointF(left, top + row - 2.5), QPointF(right, top + row - 2.5));
        for (const auto& [from, to] : *groups[k].first) {
            const double a = std::round(left + from / last * width);
            const double b = std::round(left + to / last * width);
            painter.fillRect(QRectF(a, top + 3, std::max(1.0, b - a), row - 5), groups[k].second);
        }
    }
}

} // namespace analysis
