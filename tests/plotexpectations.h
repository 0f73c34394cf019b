// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cmath>
#include <optional>
#include <vector>

#include <QImage>
#include <QtTest>

#include "plotting/runtimeerror.h"
#include "simulation/circuitparameters.h"
#include "simulation/circuitrun.h"
#include "recordingsurface.h"

// What a plot must show for a set of circuit parameters, worked out apart
// from the window: the run on recording surfaces gives the points, a plain
// linear map gives their pixels (one pixel of rounding allowed).

inline const QRgb kCyanPixel = qRgb(0, 255, 255);
inline const QRgb kMagentaPixel = qRgb(255, 0, 255);
inline const QRgb kRedPixel = qRgb(255, 0, 0);
inline const QSize kPlotPixels(369, 313);

// The pixels alone: a PNG file or a grab may differ in format and keeps no
// device pixel ratio of its own.
inline QImage Rgb32(const QImage& image)
{
    QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    pixels.setDevicePixelRatio(1);
    return pixels;
}

struct Point {
    float t;
    float i;
    bool left;
};

struct Computed {
    std::vector<Point> points;
    std::optional<plotting::RunTimeErrorKind> fault;
};

// The points the run computes for these parameters, up to a fault if any.
inline Computed ComputedPoints(const simulation::CircuitParameters& p)
{
    RecordingSurface pic1, pic2;
    Computed computed;
    try {
        simulation::RunCircuit(p, pic1, pic2);
    } catch (const plotting::RunTimeError& error) {
        computed.fault = error.kind();
    }
    for (const Operation& op : pic1.operations)
        computed.points.push_back({op.a, op.b, true});
    for (const Operation& op : pic2.operations)
        computed.points.push_back({op.a, op.b, false});
    return computed;
}

// Where a point of the user range -s .. s falls on a plot, y upwards, when it
// falls inside it with a pixel to spare on every side.
inline std::optional<QPoint> VisiblePixelOf(double x, double y, double s)
{
    const double px = std::floor((x + s) / (2 * s) * kPlotPixels.width());
    const double py = std::floor((s - y) / (2 * s) * kPlotPixels.height());
    if (!(px >= 1 && px <= kPlotPixels.width() - 2 && py >= 1 && py <= kPlotPixels.height() - 2))
        return std::nullopt;
    return QPoint(int(px), int(py));
}

inline QPoint PixelOf(double x, double y, double s)
{
    return VisiblePixelOf(x, y, s).value_or(QPoint(-1, -1));
}

inline bool ColourNear(const QImage& image, QPoint at, QRgb colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (image.rect().contains(p) && image.pixel(p) == colour)
                return true;
        }
    return false;
}

inline int Count(const QImage& image, QRgb colour, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixel(x, y) == colour;
    return count;
}

// The axes on a plot of range -scale .. scale: a line through the centre,
// across and down. The tick at 0 is 0.4 units long and drawn after the axes
// in the foreground colour, so on small ranges it covers the red; labels cover
// a little more, and points drawn later may lie on the axes too.
inline void VerifyAxes(const QImage& image, QRgb foreground, double scale)
{
    const QPoint origin = PixelOf(0, 0, 1);
    const auto onAxis = [&](QRect band) {
        return Count(image, kRedPixel, band) + Count(image, foreground, band)
            + Count(image, kCyanPixel, band) + Count(image, kMagentaPixel, band);
    };
    const QRect across(0, origin.y() - 1, image.width(), 3);
    const QRect down(origin.x() - 1, 0, 3, image.height());
    QVERIFY2(onAxis(across) > image.width() * 3 / 4, "no horizontal axis");
    QVERIFY2(onAxis(down) > image.height() * 3 / 4, "no vertical axis");
    if (scale > 0.4) {
        QVERIFY2(Count(image, kRedPixel, across) > 0, "the horizontal axis is not red");
        QVERIFY2(Count(image, kRedPixel, down) > 0, "the vertical axis is not red");
    }
    // Ticks and labels in the foreground colour.
    QVERIFY(Count(image, foreground) > 50);
}

// Axes on both plots, every visible point of the run where it belongs and in
// its colour, and nothing of the other plot's colour on either. Counts the
// visible points into *visible.
inline void VerifyPicture(const QImage& left, const QImage& right, double scale,
                          const simulation::CircuitParameters& p, QRgb foreground, int* visible)
{
    *visible = 0;
    QCOMPARE(left.size(), kPlotPixels);
    VerifyAxes(left, foreground, scale);
    VerifyAxes(right, foreground, scale);
    for (const Point& point : ComputedPoints(p).points) {
        const auto at = VisiblePixelOf(point.t, point.i, scale);
        *visible += at.has_value();
        if (at && !ColourNear(point.left ? left : right, *at, point.left ? kCyanPixel : kMagentaPixel))
            QFAIL(qPrintable(QStringLiteral("no point near (%1, %2) for t = %3, i = %4")
                                 .arg(at->x())
                                 .arg(at->y())
                                 .arg(point.t)
                                 .arg(point.i)));
    }
    QCOMPARE(Count(left, kMagentaPixel), 0);
    QCOMPARE(Count(right, kCyanPixel), 0);
}
