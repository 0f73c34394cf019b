// SPDX-License-Identifier: GPL-3.0-or-later

#include "analysis/waveformcursor.h"

#include <algorithm>
#include <cmath>

#include <QChart>
#include <QChartView>
#include <QGraphicsLineItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPen>

namespace analysis {

namespace {

// Over the series (Qt Charts draws them from 4 on), under the legend's.
constexpr qreal kCursorDepth = 6;
constexpr double kStep = 1;
constexpr double kLongStep = 10;

} // namespace

WaveformCursor::WaveformCursor(QChartView& view, double first, double last, Moved moved)
    : QObject(&view)
    , m_view(view)
    , m_viewport(view.viewport())
    , m_chart(view.chart())
    , m_first(first)
    , m_last(last)
    , m_moved(std::move(moved))
    , m_line(new QGraphicsLineItem(m_chart))
{
    m_line->setData(0, QStringLiteral("cursor"));
    m_line->setZValue(kCursorDepth);
    m_line->hide();
    view.setFocusPolicy(Qt::StrongFocus);
    view.installEventFilter(this);
    m_viewport->installEventFilter(this);
    connect(m_chart, &QChart::plotAreaChanged, this, [this] { Place(); });
}

void WaveformCursor::SetColour(const QColor& colour)
{
    m_line->setPen(QPen(colour, 1, Qt::DotLine));
}

void WaveformCursor::Set(std::optional<double> degrees)
{
    if (degrees)
        degrees = std::clamp(*degrees, m_first, m_last);
    if (degrees == m_angle)
        return;
    m_angle = degrees;
    Place();
    if (m_moved)
        m_moved(m_angle);
}

std::optional<double> WaveformCursor::AngleAt(const QPoint& point) const
{
    const QRectF plot = m_chart->plotArea();
    const QPointF at = m_chart->mapFromScene(m_view.mapToScene(point));
    if (!plot.contains(at) || plot.width() <= 0)
        return std::nullopt;
    return m_first + (at.x() - plot.left()) / plot.width() * (m_last - m_first);
}

void WaveformCursor::Place()
{
    if (!m_angle) {
        m_line->hide();
        return;
    }
    const QRectF plot = m_chart->plotArea();
    const qreal x = std::floor(plot.left() + (*m_angle - m_first) / (m_last - m_first) * plot.width()) + 0.5;
    m_line->setLine(x, plot.top(), x, plot.bottom());
    m_line->show();
}

bool WaveformCursor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_viewport && m_viewport) {
        const auto* mouse = dynamic_cast<QMouseEvent*>(event);
        if (!mouse)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton) {
                if (const std::optional<double> picked = AngleAt(mouse->position().toPoint())) {
                    m_dragging = true;
                    m_view.setFocus(Qt::MouseFocusReason);
                    Set(picked);
                    return true;
                }
            }
            break;
        case QEvent::MouseMove:
            if (m_dragging && (mouse->buttons() & Qt::LeftButton)) {
                const QRectF plot = m_chart->plotArea();
                const QPointF at = m_chart->mapFromScene(m_view.mapToScene(mouse->position().toPoint()));
                // A drag beyond the plot's ends stops there.
                Set(m_first + (at.x() - plot.left()) / plot.width() * (m_last - m_first));
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_dragging) {
                m_dragging = false;
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }
    if (watched == &m_view && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const double step = key->modifiers() & Qt::ShiftModifier ? kLongStep : kStep;
        const double from = m_angle.value_or(m_start);
        switch (key->key()) {
        case Qt::Key_Left:
            Set(m_angle ? from - step : from);
            return true;
        case Qt::Key_Right:
            Set(m_angle ? from + step : from);
            return true;
        case Qt::Key_Home:
            Set(m_first);
            return true;
        case Qt::Key_End:
            Set(m_last);
            return true;
        case Qt::Key_Escape:
            if (m_angle) {
                Set(std::nullopt);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace analysis
