// SPDX-License-Identifier: GPL-3.0-or-later

#include "analysis/figure.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QIODevice>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "analysis/characteristicchart.h"
#include "analysis/chartlook.h"
#include "analysis/gatestrip.h"
#include "analysis/marks.h"
#include "analysis/waveformchart.h"
#include "output/pngwrite.h"
#include "thyristor/waveform.h"

namespace analysis {

namespace {

// Text sizes of a figure; the charts keep their own.
constexpr qreal kMargin = 16;
constexpr qreal kTitlePixels = 20;
constexpr qreal kLinePixels = 13;
constexpr qreal kGatePixels = 11;
// The title, then each line, wrapped at words to the figure's width.
std::vector<std::pair<QString, QFont>> Texts(const Figure& figure)
{
    std::vector<std::pair<QString, QFont>> texts{{figure.title, FigureFont(kTitlePixels, true)}};
    for (const QString& line : figure.lines)
        texts.emplace_back(line, FigureFont(kLinePixels, false));
    return texts;
}

QRectF TextBox(const QString& text, const QFont& font, qreal width, qreal top)
{
    const QRectF room(kMargin, top, width - 2 * kMargin, 1e6);
    return QFontMetricsF(font).boundingRect(room, Qt::TextWordWrap, text);
}

qreal TextHeight(const Figure& figure)
{
    qreal y = kMargin;
    for (const auto& [text, font] : Texts(figure))
        y = TextBox(text, font, figure.chartSize.width(), y).bottom();
    return y + kMargin / 2;
}

// Paints on the device, scaled; or says why it cannot.
std::optional<QString> Paint(QPaintDevice& device, const std::function<void(QPainter&)>& paint, qreal scale = 1)
{
    QPainter painter;
    if (!painter.begin(&device))
        return QStringLiteral("no se pudo dibujar la figura");
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    paint(painter);
    painter.end();
    return std::nullopt;
}

} // namespace

QFont FigureFont(qreal pixels, bool bold)
{
    QFont font;
    font.setPixelSize(static_cast<int>(pixels));
    font.setBold(bold);
    return font;
}

QString ResultsLine(const thyristor::Quantities& q)
{
    return QStringLiteral("β = %1°, γ = %2°, Io media = %3 A, Io eficaz = %4 A, Vo media = %5 V, factor de potencia = %6")
        .arg(DegreesText(q.betaDegrees), DegreesText(q.gammaDegrees), ValueText(q.ioAverage), ValueText(q.ioRms),
             ValueText(q.voAverage), ValueText(q.powerFactor));
}

std::optional<FigureFormat> FigureFormatOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return FigureFormat::Png;
    if (suffix == QLatin1String("svg"))
        return FigureFormat::Svg;
    if (suffix == QLatin1String("pdf"))
        return FigureFormat::Pdf;
    return std::nullopt;
}

QSizeF FigureSize(const Figure& figure)
{
    return {figure.chartSize.width(), TextHeight(figure) + 2 * figure.chartSize.height() + GateStripHeight()};
}

void PaintFigure(QPainter& painter, const Figure& figure)
{
    const ChartLook& look = LookOf(LookKind::Print);
    const QSizeF size = FigureSize(figure);
    painter.fillRect(QRectF(QPointF(0, 0), size), look.background);

    painter.setPen(look.text);
    qreal y = kMargin;
    for (const auto& [text, font] : Texts(figure)) {
        const QRectF box = TextBox(text, font, size.width(), y);
        painter.setFont(font);
        painter.drawText(box, Qt::TextWordWrap, text);
        y = box.bottom();
    }

    // Charts of their own in the colours for paper; the window's stay as they are.
    const qreal top = TextHeight(figure);
    PaintWaveforms(painter, figure.wave, figure.characteristic, figure.reference, QRectF(QPointF(0, top), figure.chartSize));
    CharacteristicChart characteristic;
    characteristic.SetLook(look);
    characteristic.Show(figure.characteristic);
    characteristic.MarkAngle(figure.wave.quantities());
    const qreal below = top + figure.chartSize.height() + GateStripHeight();
    PaintChart(painter, characteristic, QRectF(QPointF(0, below), figure.chartSize));
}

qreal GateStripHeight()
{
    return GateStrip::HeightFor(QFontMetrics(FigureFont(kGatePixels, false)));
}

void PaintWaveforms(QPainter& painter, const thyristor::Waveform& wave,
                    const std::vector<thyristor::Quantities>& characteristic, const thyristor::Waveform* reference,
                    const QRectF& chart)
{
    const ChartLook& look = LookOf(LookKind::Print);
    WaveformChart waveform;
    waveform.SetLook(look);
    waveform.SetReference(reference);
    waveform.Show(wave, characteristic);
    PaintChart(painter, waveform, chart);
    // Laid out at the chart's size: its plot's ends are those of the strip's scale.
    const QRectF plot = waveform.plotArea().translated(chart.topLeft());
    painter.setFont(FigureFont(kGatePixels, false));
    GateStrip::Paint(painter, QRectF(chart.left(), chart.bottom(), chart.width(), GateStripHeight()), plot.left(), plot.right(),
                     WaveformChart::kLastAngle, GateStrip::PulsesOf(wave, WaveformChart::kLastAngle), look.text,
                     {look.waveform[1], look.waveform[2]});
}

void PaintChart(QPainter& painter, QChart& chart, const QRectF& target)
{
    QGraphicsScene scene;
    scene.addItem(&chart);
    chart.setGeometry(QRectF(QPointF(0, 0), target.size()));
    chart.layout()->activate();
    scene.render(&painter, target, QRectF(QPointF(0, 0), target.size()));
    // The scene must not delete a chart it does not own.
    scene.removeItem(&chart);
}

std::optional<QString> WritePdf(QIODevice& device, const QString& title, const QPageSize& page, const QSizeF& size,
                                const std::function<void(QPainter&)>& paint)
{
    QPdfWriter pdf(&device);
    pdf.setResolution(kFigureDotsPerInch);
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("Control de fase del SCR"));
    pdf.setPageSize(page);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    // The device's whole pixels may fall a fraction short of the page.
    const qreal scale = std::min(pdf.width() / size.width(), pdf.height() / size.height());
    return Paint(pdf, paint, scale);
}

std::optional<QString> SaveFigure(const QString& path, FigureFormat format, const Figure& figure,
                                  const AtomicSave& saveAtomically)
{
    const QSizeF size = FigureSize(figure);
    const auto paint = [&figure](QPainter& painter) { PaintFigure(painter, figure); };
    return saveAtomically(path, [&](QIODevice& device) -> std::optional<QString> {
        switch (format) {
        case FigureFormat::Png: {
            constexpr qreal kRatio = 2;
            QImage image((size * kRatio).toSize(), QImage::Format_RGB32);
            image.setDevicePixelRatio(kRatio);
            if (std::optional<QString> failure = Paint(image, paint))
                return failure;
            if (!output::WritePng(device, image))
                return QStringLiteral("no se pudo codificar la imagen como PNG");
            return std::nullopt;
        }
        case FigureFormat::Svg: {
            QSvgGenerator svg;
            svg.setOutputDevice(&device);
            svg.setResolution(kFigureDotsPerInch);
            svg.setSize(size.toSize());
            svg.setViewBox(QRectF(QPointF(0, 0), size));
            svg.setTitle(figure.title);
            svg.setDescription(figure.lines.join(QLatin1Char('\n')));
            return Paint(svg, paint);
        }
        case FigureFormat::Pdf:
            // A page of the figure's own size, as the PNG and the SVG have.
            return WritePdf(device, figure.title,
                            QPageSize(size / kFigureDotsPerInch, QPageSize::Inch, QString(), QPageSize::ExactMatch), size, paint);
        }
        return std::nullopt;
    });
}

} // namespace analysis
