// SPDX-License-Identifier: GPL-3.0-or-later

#include "figure.h"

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

#include "characteristicchart.h"
#include "chartlook.h"
#include "pngwrite.h"
#include "waveform.h"
#include "waveformchart.h"

namespace analysis {

namespace {

// Text sizes of a figure; the charts keep their own.
constexpr qreal kMargin = 16;
constexpr qreal kTitlePixels = 20;
constexpr qreal kLinePixels = 13;
// Fonts in points and lengths in pixels agree at this resolution, as on screen.
constexpr int kDotsPerInch = 96;

QFont FigureFont(qreal pixels, bool bold)
{
    QFont font;
    font.setPixelSize(static_cast<int>(pixels));
    font.setBold(bold);
    return font;
}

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

// Paints the figure on the device, scaled; or says why it cannot.
std::optional<QString> Paint(QPaintDevice& device, const Figure& figure, qreal scale = 1)
{
    QPainter painter;
    if (!painter.begin(&device))
        return QStringLiteral("no se pudo dibujar la figura");
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    PaintFigure(painter, figure);
    painter.end();
    return std::nullopt;
}

} // namespace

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
    return {figure.chartSize.width(), TextHeight(figure) + 2 * figure.chartSize.height()};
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
    WaveformChart waveform;
    CharacteristicChart characteristic;
    waveform.SetLook(look);
    characteristic.SetLook(look);
    characteristic.Show(figure.characteristic);
    characteristic.MarkAngle(figure.wave.quantities());
    waveform.Show(figure.wave, figure.characteristic);
    QGraphicsScene scene;
    scene.addItem(&waveform);
    scene.addItem(&characteristic);
    const qreal top = TextHeight(figure);
    waveform.setGeometry(QRectF(QPointF(0, 0), figure.chartSize));
    characteristic.setGeometry(QRectF(QPointF(0, figure.chartSize.height()), figure.chartSize));
    for (QChart* chart : std::initializer_list<QChart*>{&waveform, &characteristic})
        chart->layout()->activate();
    const QRectF charts(0, 0, figure.chartSize.width(), 2 * figure.chartSize.height());
    scene.render(&painter, charts.translated(0, top), charts);
    // The scene must not delete charts that live on this stack.
    scene.removeItem(&waveform);
    scene.removeItem(&characteristic);
}

std::optional<QString> SaveFigure(const QString& path, FigureFormat format, const Figure& figure,
                                  const AtomicSave& saveAtomically)
{
    const QSizeF size = FigureSize(figure);
    return saveAtomically(path, [&](QIODevice& device) -> std::optional<QString> {
        switch (format) {
        case FigureFormat::Png: {
            constexpr qreal kRatio = 2;
            QImage image((size * kRatio).toSize(), QImage::Format_RGB32);
            image.setDevicePixelRatio(kRatio);
            if (std::optional<QString> failure = Paint(image, figure))
                return failure;
            if (!output::WritePng(device, image))
                return QStringLiteral("no se pudo codificar la imagen como PNG");
            return std::nullopt;
        }
        case FigureFormat::Svg: {
            QSvgGenerator svg;
            svg.setOutputDevice(&device);
            svg.setResolution(kDotsPerInch);
            svg.setSize(size.toSize());
            svg.setViewBox(QRectF(QPointF(0, 0), size));
            svg.setTitle(figure.title);
            svg.setDescription(figure.lines.join(QLatin1Char('\n')));
            return Paint(svg, figure);
        }
        case FigureFormat::Pdf: {
            QPdfWriter pdf(&device);
            pdf.setResolution(kDotsPerInch);
            pdf.setTitle(figure.title);
            pdf.setCreator(QStringLiteral("Control de fase del SCR"));
            // A page of the figure's own size, as the PNG and the SVG have.
            pdf.setPageSize(QPageSize(size / kDotsPerInch, QPageSize::Inch, QString(), QPageSize::ExactMatch));
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            const qreal scale = std::min(pdf.width() / size.width(), pdf.height() / size.height());
            return Paint(pdf, figure, scale);
        }
        }
        return std::nullopt;
    });
}

} // namespace analysis
