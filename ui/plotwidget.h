// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <QWidget>

class QAction;
class QMenu;

#include "circuitparameters.h"
#include "plotsurface.h"
#include "pointrecord.h"
#include "viewport.h"

namespace ui {

// A plot surface on screen. The drawing lives in a backing image in device
// pixels; every operation paints into it and marks what changed, and one
// repaint per batch (when control returns to the event loop) copies the marked
// part to the screen. A repaint never re-runs anything.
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
    const QImage& image();
    // The start of the names proposed for saved images of this plot.
    void SetImageStem(const QString& stem) { m_imageStem = stem; }
    QString ImageFileName() const;
    // The plot command about to draw here: the readout takes the phase of its
    // points from it, and saved images take their names.
    void SetCommand(const simulation::CircuitParameters& parameters);
    // Window-wide commands the context menu offers after the plot's own.
    void AddMenuActions(const QList<QAction*>& actions);
    void ShowMenu(const QPoint& globalPosition);
    // What the pointer reads at a position in logical pixels.
    QString ReadoutAt(QPointF position) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A drawing call as the plot received it, with the current position a
    // label reads. Compared bit for bit: the same bits draw the same pixels.
    struct Call {
        enum class Kind : std::uint32_t { Scale,
                                          Line,
                                          ForegroundLine,
                                          Print };
        Kind kind;
        std::array<std::uint32_t, 4> at; // the floats' bits: a range, a line's ends, a label's position
        std::uint32_t extra;             // a line's colour, a label's value
        bool operator==(const Call&) const = default;
    };
    // What one plot command drew between its Cls and its first point: the
    // axes. Kept only while the colours and the font stay as they were.
    struct Backdrop {
        std::optional<std::array<std::uint32_t, 4>> scale; // the range at the Cls
        std::vector<Call> calls;
        QImage image;
    };

    void DrawLine(float x1, float y1, float x2, float y2, std::optional<plotting::Colour> colour);
    void DrawLabel(int value, float x, float y);
    // False when the call is drawn; true when it repeats a kept backdrop so far,
    // and so is drawn only if the command stops repeating.
    bool Repeats(const Call& call);
    // The kept backdrop, for the state at the last Cls, whose first calls are
    // the count repeated since then, followed by next, or with nothing more
    // when next is null.
    std::optional<std::size_t> Matching(std::size_t count, const Call* next) const;
    void Record(const Call& call);
    // Brings the image up to the calls a repeating command has only counted so far.
    void PaintRepeated();
    // At the first point after a Cls: the drawing so far is kept.
    void KeepBackdrop();
    void DropBackdrops();
    void ResizeImage();
    void MarkDirty(int left, int top, int right, int bottom);
    void MarkDirty(const QRect& logical);
    // After anything that may have reallocated or painted over the image's pixels.
    void TakePixels();
    // The painter on the backing image, opened if need be; fails as a run-time error.
    QPainter& Painter();
    // Before anything else reads, fills or replaces the image.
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
    // The last point drawn on each logical pixel, for the readout.
    plotting::PointRecord m_points;
    std::optional<simulation::CircuitParameters> m_command;
    QString m_imageStem = QStringLiteral("grafica");
    QMenu* m_menu;
    float m_currentX = 0;
    float m_currentY = 0;
    // What changed since the last flush, in logical pixels, right and bottom exclusive.
    int m_dirtyLeft = 0;
    int m_dirtyTop = 0;
    int m_dirtyRight = 0;
    int m_dirtyBottom = 0;
    bool m_flushQueued = false;
    QHash<int, Label> m_labels;
    // Drawing the axes costs more than copying them, and most plot commands
    // draw the axes of one of the last few: those are kept, the most recent
    // first, and a command that repeats one call for call gets a copy.
    std::vector<Backdrop> m_backdrops;
    std::optional<std::array<std::uint32_t, 4>> m_scale; // the last range accepted
    QColor m_clsBackground;
    std::optional<std::array<std::uint32_t, 4>> m_clsScale;
    plotting::Viewport m_clsViewport;
    std::vector<Call> m_calls; // since the last Cls, while m_recording and not repeating
    bool m_recording = false;
    // While the calls since the last Cls repeat a kept backdrop's (m_leading
    // is one of those), how many were counted and not drawn; -1 otherwise.
    qsizetype m_repeated = -1;
    std::size_t m_leading = 0;
    // The kept backdrop the image was copied from or into (its cache key, 0
    // for none), and where points were drawn over it since: copying only
    // those back is enough to show it again.
    qint64 m_shownBackdrop = 0;
    QRect m_pointsSinceBackdrop;
    // One painter serves a whole batch: opening one for every line and label
    // would cost more than drawing them. Declared after the image, so that it
    // is closed before the image goes.
    QPainter m_painter;
    bool m_painterSetForLabels = false;
};

} // namespace ui
