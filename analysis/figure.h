// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include "analysis/windowservices.h"

class QChart;
class QIODevice;
class QPageSize;
class QPainter;

namespace thyristor {
struct Quantities;
class Waveform;
} // namespace thyristor

namespace analysis {

// The two charts as a figure for a report: a title and a few lines of text
// (the values analysed, the results) above them, in the colours for paper.
struct Figure {
    QString title;
    QStringList lines;
    const thyristor::Waveform& wave;
    const std::vector<thyristor::Quantities>& characteristic;
    QSizeF chartSize;                               // of each chart, in logical pixels, as on screen
    const thyristor::Waveform* reference = nullptr; // kept to compare, if any
};

enum class FigureFormat { Png,
                          Svg,
                          Pdf };

// Fonts in points and lengths in pixels agree at this resolution, as on screen.
constexpr int kFigureDotsPerInch = 96;

// A font of the system's family in pixels, for the texts a figure or a report writes.
QFont FigureFont(qreal pixels, bool bold);

// The results a figure and a report write under the circuit: β, γ, Io's
// average and RMS, Vo's average and the power factor, with the point.
QString ResultsLine(const thyristor::Quantities& q);

// By the file name's suffix, in any case; none for any other.
std::optional<FigureFormat> FigureFormatOf(const QString& path);

// In logical pixels.
QSizeF FigureSize(const Figure& figure);
// From (0, 0) to FigureSize in the painter's coordinates, on a device of 96 dots per inch.
void PaintFigure(QPainter& painter, const Figure& figure);

// The height of the gate strip under the waveform chart in a figure or a report.
qreal GateStripHeight();

// The waveform chart of `wave` in `chart`, in the look for paper, with the
// reference when given, and the gate strip under it, at chart.bottom(), on
// the chart's own ωt scale, as the window shows them.
void PaintWaveforms(QPainter& painter, const thyristor::Waveform& wave,
                    const std::vector<thyristor::Quantities>& characteristic, const thyristor::Waveform* reference,
                    const QRectF& chart);

// The chart, laid out at the target's size, drawn there: a chart of its own
// (in the look for paper), not one a window shows, which would be resized.
void PaintChart(QPainter& painter, QChart& chart, const QRectF& target);

// One page of the PDF, painted from (0, 0) to `size` in the painter's
// coordinates at kFigureDotsPerInch, scaled onto the page; its text is text,
// its fonts embedded. Nothing once painted, else why it could not be.
std::optional<QString> WritePdf(QIODevice& device, const QString& title, const QPageSize& page, const QSizeF& size,
                                const std::function<void(QPainter&)>& paint);

// PNG in twice the logical pixels; SVG in logical pixels; PDF on one page
// of the figure's size. Written through the program's atomic
// save, `saveAtomically`: nothing once written, else the save's message.
std::optional<QString> SaveFigure(const QString& path, FigureFormat format, const Figure& figure,
                                  const AtomicSave& saveAtomically);

} // namespace analysis
