// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/plotwidget.h"

#include <algorithm>
#include <cmath>

#include <QPaintEvent>
#include <QPainter>

#include "plotting/axes.h"
#include "plotting/runtimeerror.h"

namespace ui {

namespace {

QRgb ToRgb(plotting::Colour colour)
{
    return qRgb(plotting::RedOf(colour), plotting::GreenOf(colour), plotting::BlueOf(colour));
}

[[noreturn]] void Fail(const char* what)
{
    throw plotting::RunTimeError(plotting::RunTimeErrorKind::SurfaceFailure, what);
}

} // namespace

PlotWidget::PlotWidget(const QSize& size, QWidget* parent)
    : QWidget(parent)
    , m_viewport(size.width(), size.height())
{
    setFixedSize(size);
    setAttribute(Qt::WA_StaticContents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    ResizeImage();
}

QColor PlotWidget::backgroundColour() const
{
    // The application-workspace grey.
    return palette().color(QPalette::Dark);
}

QColor PlotWidget::foregroundColour() const
{
    return palette().color(QPalette::WindowText);
}

void PlotWidget::Scale(float x1, float y1, float x2, float y2)
{
    plotting::Viewport scaled = m_viewport;
    scaled.SetScale(x1, y1, x2, y2);
    // A range without extent maps nothing anywhere: refused, and the old one stays.
    if (!scaled.usable())
        Fail("the user range has no extent");
    m_viewport = scaled;
}

void PlotWidget::Cls()
{
    RequireImage();
    EndPainting();
    m_image.fill(backgroundColour());
    if (m_points)
        m_points->Clear();
    TakePixels();
    MarkDirty(rect());
}

void PlotWidget::Line(float x1, float y1, float x2, float y2, std::optional<plotting::Colour> colour)
{
    RequireImage();
    const auto segment = m_viewport.ClipLine(x1, y1, x2, y2);
    if (!segment)
        return;
    const QPoint from(segment->from.x, segment->from.y);
    const QPoint to(segment->to.x, segment->to.y);
    const QColor penColour = colour ? QColor(ToRgb(*colour)) : foregroundColour();
    // The axes and their ticks are straight: at one device pixel per pixel a
    // filled rectangle sets the same pixels as the drawn line, at a fraction
    // of its cost.
    const QRect span(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                     QPoint(std::max(from.x(), to.x()), std::max(from.y(), to.y())));
    if (m_ratio == 1 && (from.x() == to.x() || from.y() == to.y())) {
        Painter().fillRect(span, QColor(penColour.rgb()));
    } else {
        QPainter& painter = Painter();
        painter.setPen(QPen(penColour, 1));
        m_painterSetForLabels = false;
        painter.drawLine(from, to);
    }
    // Not QRect::normalized(), which drops the end pixels of a reversed line.
    MarkDirty(span);
}

void PlotWidget::PSet(float x, float y, plotting::Colour colour)
{
    // This runs once per step of a run, so its common path is short: a point
    // on the pixel the previous one set, in the same colour, changes nothing
    // but the latest point of the record a readout reads, if there is one.
    const auto pixel = m_viewport.PixelAt(x, y);
    if (!pixel)
        return;
    if (pixel->x == m_lastPoint.x && pixel->y == m_lastPoint.y && colour == m_lastColour) {
        if (m_points)
            m_points->Replace({x, y});
        return;
    }
    SetPixel(*pixel, colour, {x, y});
}

void PlotWidget::SetPixel(plotting::PixelPoint pixel, plotting::Colour colour, plotting::DrawnPoint point)
{
    RequireImage();
    if (m_points)
        m_points->Record(pixel, point); // so Replace is only ever called on m_lastPoint's pixel
    m_lastPoint = pixel;
    m_lastColour = colour;
    const QRgb rgb = ToRgb(colour);
    if (m_ratio == 1)
        reinterpret_cast<QRgb*>(m_pixels + pixel.y * m_bytesPerLine)[pixel.x] = rgb;
    else
        FillDevicePixels(pixel, rgb);
    MarkDirty(pixel.x, pixel.y, pixel.x + 1, pixel.y + 1);
}

void PlotWidget::FillDevicePixels(plotting::PixelPoint pixel, QRgb rgb)
{
    const int left = int(std::floor(pixel.x * m_ratio));
    const int top = int(std::floor(pixel.y * m_ratio));
    const int right = std::min(int(std::floor((pixel.x + 1) * m_ratio)), m_image.width());
    const int bottom = std::min(int(std::floor((pixel.y + 1) * m_ratio)), m_image.height());
    for (int row = top; row < bottom; ++row) {
        auto* line = reinterpret_cast<QRgb*>(m_pixels + row * m_bytesPerLine);
        for (int column = left; column < right; ++column)
            line[column] = rgb;
    }
}

void PlotWidget::CurrentX(float x)
{
    m_currentX = x;
}

void PlotWidget::CurrentY(float y)
{
    m_currentY = y;
}

void PlotWidget::Print(int value)
{
    RequireImage();
    const auto anchor = m_viewport.TextAnchor(m_currentX, m_currentY);
    if (!anchor)
        return;
    const Label& label = LabelFor(value);
    const QRect box(QPoint(anchor->x, anchor->y), label.size);
    // Most labels of a small range fall far outside the plot. A glyph may
    // reach a little beyond its box, never by a whole line height.
    const int margin = label.size.height();
    if (!box.adjusted(-margin, -margin, margin, margin).intersects(rect()))
        return;
    QPainter& painter = Painter();
    // Labels come in runs; their font and pen stay set between them.
    if (!m_painterSetForLabels) {
        painter.setFont(font());
        painter.setPen(foregroundColour());
        m_painterSetForLabels = true;
    }
    painter.drawStaticText(box.topLeft(), label.text);
    MarkDirty(box);
}

const PlotWidget::Label& PlotWidget::LabelFor(int value)
{
    auto found = m_labels.constFind(value);
    if (found == m_labels.constEnd()) {
        const QString text = QString::fromStdString(plotting::LabelText(value));
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
        laidOut.prepare(QTransform(), font());
        const QFontMetrics metrics = fontMetrics();
        found = m_labels.insert(value, {laidOut, QSize(metrics.horizontalAdvance(text), metrics.height())});
    }
    return *found;
}

void PlotWidget::Flush()
{
    EndPainting();
    m_flushQueued = false;
    if (m_dirtyRight > m_dirtyLeft && m_dirtyBottom > m_dirtyTop)
        update(QRect(QPoint(m_dirtyLeft, m_dirtyTop), QPoint(m_dirtyRight - 1, m_dirtyBottom - 1)));
    m_dirtyLeft = m_dirtyTop = m_dirtyRight = m_dirtyBottom = 0;
}

void PlotWidget::paintEvent(QPaintEvent* event)
{
    EndPainting();
    QPainter painter(this);
    const QRect area = event->rect();
    const qreal ratio = m_image.devicePixelRatio();
    painter.drawImage(area, m_image,
                      QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio,
                             area.height() * ratio));
}

const plotting::PointRecord& PlotWidget::RecordPoints()
{
    if (!m_points) {
        m_points = std::make_unique<plotting::PointRecord>();
        m_points->Resize(width(), height());
        m_lastPoint = {-1, -1}; // the next point goes into the record with its pixel
    }
    return *m_points;
}

void PlotWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ResizeImage();
}

void PlotWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        EndPainting();
        m_labels.clear();
    }
}

void PlotWidget::ResizeImage()
{
    const qreal ratio = devicePixelRatioF();
    const QSize devicePixels = size() * ratio;
    if (!m_image.isNull() && m_image.size() == devicePixels)
        return;
    EndPainting();
    QImage resized(devicePixels, QImage::Format_RGB32);
    resized.setDevicePixelRatio(ratio);
    resized.fill(backgroundColour());
    if (!m_image.isNull()) {
        QPainter painter(&resized);
        painter.drawImage(QPoint(0, 0), m_image);
    }
    const bool resizedLogically = m_image.isNull() || m_image.deviceIndependentSize() != QSizeF(size());
    m_image = std::move(resized);
    TakePixels();
    m_viewport.SetSize(width(), height());
    if (resizedLogically && m_points)
        m_points->Resize(width(), height());
    update();
}

void PlotWidget::MarkDirty(const QRect& logical)
{
    const QRect changed = logical & rect();
    if (!changed.isEmpty())
        MarkDirty(changed.left(), changed.top(), changed.right() + 1, changed.bottom() + 1);
}

void PlotWidget::MarkDirty(int left, int top, int right, int bottom)
{
    if (m_dirtyRight <= m_dirtyLeft) {
        m_dirtyLeft = left;
        m_dirtyTop = top;
        m_dirtyRight = right;
        m_dirtyBottom = bottom;
    } else {
        m_dirtyLeft = std::min(m_dirtyLeft, left);
        m_dirtyTop = std::min(m_dirtyTop, top);
        m_dirtyRight = std::max(m_dirtyRight, right);
        m_dirtyBottom = std::max(m_dirtyBottom, bottom);
    }
    // One repaint per batch: the flush waits until control is back in the event loop.
    if (!m_flushQueued) {
        m_flushQueued = true;
        QMetaObject::invokeMethod(this, &PlotWidget::Flush, Qt::QueuedConnection);
    }
}

QPainter& PlotWidget::Painter()
{
    if (!m_painter.isActive()) {
        if (!m_painter.begin(&m_image))
            Fail("cannot paint on the plot");
        m_painterSetForLabels = false;
        TakePixels(); // beginning may have detached the image
    }
    m_lastPoint = {-1, -1}; // what is painted now may cover the last point
    return m_painter;
}

void PlotWidget::EndPainting()
{
    if (m_painter.isActive())
        m_painter.end();
}

void PlotWidget::TakePixels()
{
    m_lastPoint = {-1, -1};    // whatever was drawn may have covered the last point
    m_pixels = m_image.bits(); // detaches, so the writes stay this image's own
    m_bytesPerLine = m_image.bytesPerLine();
    m_ratio = m_image.devicePixelRatio();
}

void PlotWidget::RequireImage() const
{
    if (!m_pixels)
        Fail("the plot has no drawing area");
}

} // namespace ui
