// SPDX-License-Identifier: GPL-3.0-or-later

#include "analysis/chartlook.h"

#include <cmath>

#include <QAbstractAxis>
#include <QAbstractSeries>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QPalette>
#include <QValueAxis>

namespace analysis {

const ChartLook& LookOf(LookKind kind)
{
    // Each curve stands out from its background by at least 3 : 1 in
    // luminance, the text by at least 4.5 : 1.
    static const ChartLook kLight{QChart::ChartThemeLight,
                                  QColor(0xffffff),
                                  QColor(0x202020),
                                  QColor(0xd8d8d8),
                                  QColor(0x404040),
                                  {QColor(0x707070), QColor(0x1f5fbf), QColor(0xb85400), QColor(0xc0182a)},
                                  {QColor(0x1f5fbf), QColor(0xc0182a), QColor(0x2a7d2a)}};
    static const ChartLook kDark{
        QChart::ChartThemeDark,
        QColor(0x232629),
        QColor(0xe8e8e8),
        QColor(0x4a4e52),
        QColor(0xc8c8c8),
        {QColor(0xa8a8a8), QColor(0x74a9ff), QColor(0xffa54f), QColor(0xff7380)},
        {QColor(0x74a9ff), QColor(0xff7380), QColor(0x7fd67f)},
    };
    // Dark lines on white, which print in grey as well as in colour.
    static const ChartLook kPrint{
        QChart::ChartThemeLight,
        QColor(0xffffff),
        QColor(Qt::black),
        QColor(0xcccccc),
        QColor(Qt::black),
        {QColor(0x5a5a5a), QColor(0x003f9e), QColor(0xa04a00), QColor(0xa0001b)},
        {QColor(0x003f9e), QColor(0xa0001b), QColor(0x1d6b1d)},
    };
    switch (kind) {
    case LookKind::Dark:
        return kDark;
    case LookKind::Print:
        return kPrint;
    case LookKind::Light:
        break;
    }
    return kLight;
}

LookKind LookFor(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128 ? LookKind::Dark : LookKind::Light;
}

QColor ReferenceColour(const ChartLook& look)
{
    const auto half = [](int a, int b) { return (a + b) / 2; };
    return {half(look.text.red(), look.background.red()), half(look.text.green(), look.background.green()),
            half(look.text.blue(), look.background.blue())};
}

QPen CurvePen(const QColor& colour, bool dashed, qreal width)
{
    // One logical pixel: drawn directly, where a wider line is outlined and
    // filled segment by segment, at several times the cost. A dashed line is
    // drawn as one path, so its dashes run on across the segments.
    return {colour, width, dashed ? Qt::DashLine : Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin};
}

void ApplyLook(QChart& chart, const ChartLook& look)
{
    chart.setTheme(look.theme); // its fonts and margins; the colours follow
    chart.setBackgroundBrush(look.background);
    chart.setBackgroundPen(Qt::NoPen);
    // The theme's wide margins and rounded corners would take room from the plot.
    chart.setBackgroundRoundness(0);
    chart.setMargins(QMargins(4, 4, 4, 4));
    chart.layout()->setContentsMargins(0, 0, 0, 0);
    chart.setTitleBrush(look.text);
    chart.legend()->setLabelColor(look.text);
    // Hairlines: the painter draws them directly, where a line of a width
    // of its own would be outlined and filled, which costs far more.
    QPen line(look.text, 1);
    line.setCosmetic(true);
    QPen grid(look.grid, 1);
    grid.setCosmetic(true);
    for (QAbstractAxis* axis : chart.axes()) {
        axis->setLabelsColor(look.text);
        axis->setTitleBrush(look.text);
        axis->setLinePen(line);
        axis->setGridLinePen(grid);
    }
}

void ToggleSeriesFromLegend(QChart& chart)
{
    for (QLegendMarker* marker : chart.legend()->markers()) {
        QObject::connect(marker, &QLegendMarker::clicked, &chart, [marker] {
            QAbstractSeries* series = marker->series();
            series->setVisible(!series->isVisible());
            marker->setVisible(true); // hiding a series would hide its entry too
            const qreal opacity = series->isVisible() ? 1.0 : 0.4;
            QColor label = marker->labelBrush().color();
            label.setAlphaF(opacity);
            marker->setLabelBrush(label);
            QColor brush = marker->brush().color();
            brush.setAlphaF(opacity);
            marker->setBrush(brush);
        });
    }
}

void AddAxes(QChart& chart, QValueAxis& angle, const QString& angleTitle, double lastAngle, int angleTicks,
             QValueAxis& voltage, const QString& voltageTitle, QValueAxis& current)
{
    angle.setTitleText(angleTitle);
    angle.setRange(0, lastAngle);
    angle.setTickCount(angleTicks);
    angle.setLabelFormat(QStringLiteral("%.0f"));
    voltage.setTitleText(voltageTitle);
    current.setTitleText(QStringLiteral("Corriente (A)"));
    for (QValueAxis* axis : {&voltage, &current})
        axis->setLabelFormat(QStringLiteral("%g"));
    current.setGridLineVisible(false);
    chart.addAxis(&angle, Qt::AlignBottom);
    chart.addAxis(&voltage, Qt::AlignLeft);
    chart.addAxis(&current, Qt::AlignRight);
}

void SetRoundRange(QValueAxis& axis, double bound, bool symmetric)
{
    double round = 1;
    if (std::isfinite(bound) && bound > 0) {
        const double power = std::pow(10.0, std::floor(std::log10(bound)));
        round = 10 * power;
        for (const double mantissa : {1.0, 2.0, 4.0, 5.0}) {
            if (mantissa * power >= bound) {
                round = mantissa * power;
                break;
            }
        }
    }
    // Setting the same range again would still lay the chart out anew.
    const double low = symmetric ? -round : 0;
    if (axis.min() != low || axis.max() != round)
        axis.setRange(low, round);
    if (axis.tickCount() != 5)
        axis.setTickCount(5);
}

} // namespace analysis
