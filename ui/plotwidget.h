// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>
#include <optional>

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <QWidget>

#include "plotting/plotsurface.h"
#include "plotting/pointrecord.h"
#include "plotting/viewport.h"

namespace ui {

// A plot surface on screen. The drawing lives in a backing image in device
// pixels; every operation paints into it and marks what changed, and one
// repaint per batch (when control returns to the event loop) copies the marked
// part to the screen. A repaint never re-runs anything. A menu or a readout is
// attached from outside.
class PlotWidget : public QWidget, public plotting::PlotSurface {
    Q_OBJECT

public:
    // The layout is fixed, so the size is given once.
    PlotWidget(const QSize& size, QWidget* parent);

    void Scale(float x1, float y1, float x2, float y2) override;
    void Cls() override;
    void Line(float x1, float y1, float x2, float y2,
              std::optional<plotting::Colour> colour) override;
    void PSet(float x, float y, plotting::Colour colour) override;
    void CurrentX(float x) override;
    void CurrentY(float y) override;
    void Print(int value) override;

    // Shows what has been drawn so far without waiting for the event loop.
    void Flush();

    QColor backgroundColour() const;
    QColor foregroundColour() const;

    // The drawing as it is, in device pixels.
    const QImage& image() const { return m_image; }
    // The user range in force over the logical pixels.
    const plotting::Viewport& viewport() const { return m_viewport; }
    // From now on the last point drawn on each logical pixel is kept, for a
    // readout; a plot that nobody points at keeps none.
    const plotting::PointRecord& RecordPoints();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ResizeImage();
    void MarkDirty(int left, int top, int right, int bottom);
    void MarkDirty(const QRect& logical);
    // After anything that may have reallocated or painted over the image's pixels.
    void TakePixels();
    // The painter on the backing image, opened if need be; fails as a run-time error.
    QPainter& Painter();
    // Before anything else fills or replaces the image.
    void EndPainting();
    // Out of line, so that the common path of PSet stays small.
    [[gnu::noinline]] void SetPixel(plotting::PixelPoint pixel, plotting::Colour colour,
                                    plotting::DrawnPoint point);
    void FillDevicePixels(plotting::PixelPoint pixel, QRgb rgb);
    void RequireImage() const;

    // Laying out a text is most of the cost of drawing the axes, and every
    // plot command prints the same few labels: each is laid out once per font.
    struct Label {
        QStaticText text;
        QSize size;
    };
    const Label& LabelFor(int value);

    QImage m_image;
    // The image's own pixels, written directly by PSet.
    uchar* m_pixels = nullptr;
    qsizetype m_bytesPerLine = 0;
    qreal m_ratio = 1;
    plotting::PixelPoint m_lastPoint{-1, -1};
    plotting::Colour m_lastColour = 0;
    // Until the first Scale, user coordinates are the widget's logical pixels.
    plotting::Viewport m_viewport;
    // Only once a readout asked for it.
    std::unique_ptr<plotting::PointRecord> m_points;
    float m_currentX = 0;
    float m_currentY = 0;
    // What changed since the last flush, in logical pixels, right and bottom exclusive.
    int m_dirtyLeft = 0;
    int m_dirtyTop = 0;
    int m_dirtyRight = 0;
    int m_dirtyBottom = 0;
    bool m_flushQueued = false;
    QHash<int, Label> m_labels;
    // One painter serves a whole batch: opening one for every line and label
    // would cost more than drawing them. Declared after the image, so that it
    // is closed before the image goes.
    QPainter m_painter;
    bool m_painterSetForLabels = false;
};

} // namespace ui
