// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <vector>

#include <QSizeF>
#include <QStringList>

#include "windowservices.h"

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
    QSizeF chartSize; // of each chart, in logical pixels, as on screen
};

enum class FigureFormat { Png,
                          Svg,
                          Pdf };

// By the file name's suffix, in any case; none for any other.
std::optional<FigureFormat> FigureFormatOf(const QString& path);

// In logical pixels.
QSizeF FigureSize(const Figure& figure);
// From (0, 0) to FigureSize in the painter's coordinates, on a device of 96 dots per inch.
void PaintFigure(QPainter& painter, const Figure& figure);

// PNG in twice the logical pixels; SVG in logical pixels; PDF on one page
// of the figure's size. Written through the program's atomic
// save, `saveAtomically`: nothing once written, else the save's message.
std::optional<QString> SaveFigure(const QString& path, FigureFormat format, const Figure& figure,
                                  const AtomicSave& saveAtomically);

} // namespace analysis
