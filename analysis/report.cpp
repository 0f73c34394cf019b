// SPDX-License-Identifier: GPL-3.0-or-later

#include "analysis/report.h"

#include <algorithm>

#include <QDateTime>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPageSize>
#include <QPainter>
#include <QPalette>

#include "analysis/characteristicchart.h"
#include "analysis/chartlook.h"
#include "analysis/figure.h"
#include "analysis/marks.h"
#include "analysis/quantitiestable.h"
#include "analysis/schematic.h"
#include "analysis/waveformchart.h"
#include "output/shortesttext.h"
#include "thyristor/waveform.h"

namespace analysis {

namespace {

// Lays one analysis out on a single A4 page and writes it as a PDF. SaveReport hands the atomic
// save a callback that runs WriteReport, which in turn gives WritePdf a callback that runs
// PaintReport. PaintReport moves a running y down the page, every block starting from where the
// one before it ended, and then splits what is left between a column of drawings and the table.
// The schematic and the two lower charts are built afresh for the page, so no state passes from
// one report to the next. Report holds references and pointers, so what they refer to must outlive
// the call.
constexpr qreal kMargin = 36;
constexpr qreal kGap = 12;
constexpr qreal kWaveformHeight = 260;
constexpr qreal kChartHeight = 270;
constexpr qreal kSchematicHeight = 150;
// Of the column of the spectrum and the characteristic; the table takes the rest.
constexpr qreal kChartsWidth = 380;
// The tallest a row gets; DrawTable makes rows lower when the table would not fit otherwise.
constexpr qreal kRowHeight = 14;
constexpr qreal kValueWidth = 78;
constexpr qreal kUnitWidth = 42;

QSizeF PageSize()
{
    // A4 is about 8.27 by 11.69 inches, so at 96 dots per inch the page is about 794 by 1122
    // units.
    return QPageSize(QPageSize::A4).size(QPageSize::Inch) * kFigureDotsPerInch;
}

// Wrapped at words to the width; gives the bottom of what it drew.
qreal DrawText(QPainter& painter, const QString& text, const QFont& font, const QRectF& room)
{
    // The room's width decides where lines break; its height is a loose limit, and the box
    // returned has the height the text takes.
    const QRectF box = QFontMetricsF(font).boundingRect(room, Qt::TextWordWrap, text);
    painter.setFont(font);
    painter.drawText(box, Qt::TextWordWrap, text);
    return box.bottom();
}

// The table's rows in the room, one line each, a group's heading in bold on a band.
void DrawTable(QPainter& painter, const QList<QStringList>& rows, const QRectF& room, const ChartLook& look)
{
    // The column headings go in as the first line, so they count in the row height and the
    // division below never meets an empty list.
    QList<QStringList> lines{{QStringLiteral("Magnitud"), QStringLiteral("Valor"), QStringLiteral("Unidad")}};
    lines += rows;
    // With 71 lines in a room 700 high a row gets about 9.9; with 31 lines it would get 22.6 and
    // is held to 14. The font follows the row, so text shrinks along with it.
    const qreal height = std::min(kRowHeight, room.height() / static_cast<qreal>(lines.size()));
    const QFont plain = FigureFont(height * 0.72, false);
    const QFont bold = FigureFont(height * 0.72, true);
    const qreal nameWidth = room.width() - kValueWidth - kUnitWidth;
    qreal y = room.top();
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QStringList& cells = lines[k];
        // The column headings have three cells, so they are known by position, and a group's
        // heading by its single cell. Every row needs at least one cell, as cells[0] is read
        // unconditionally.
        const bool heading = k == 0 || cells.size() == 1;
        if (cells.size() == 1)
            painter.fillRect(QRectF(room.left(), y, room.width(), height), look.grid);
        painter.setFont(heading ? bold : plain);
        painter.setPen(look.text);
        const qreal left = room.left() + 2;
        painter.drawText(QRectF(left, y, nameWidth - 4, height), Qt::AlignLeft | Qt::AlignVCenter, cells[0]);
        if (cells.size() == 3) {
            painter.drawText(QRectF(left + nameWidth, y, kValueWidth - 6, height), Qt::AlignRight | Qt::AlignVCenter, cells[1]);
            painter.drawText(QRectF(left + nameWidth + kValueWidth, y, kUnitWidth - 2, height), Qt::AlignLeft | Qt::AlignVCenter, cells[2]);
        }
        y += height;
        if (k == 0) {
            painter.setPen(QPen(look.text, 0.5));
            painter.drawLine(QPointF(room.left(), y), QPointF(room.right(), y));
        }
    }
}

} // namespace

QString ReportTitle()
{
    return QStringLiteral("Informe del análisis del tiristor");
}

QString ReportDate(const QDateTime& when)
{
    // The locale is fixed, so the month comes out in Spanish whatever the system's language; the
    // quotes keep each «de» from being read as format letters.
    return QLocale(QLocale::Spanish, QLocale::Spain).toString(when, QStringLiteral("d 'de' MMMM 'de' yyyy, HH:mm"));
}

QStringList ReportLines(const thyristor::Waveform& wave, const thyristor::Waveform* reference)
{
    const thyristor::Circuit& c = wave.circuit();
    // All eight values go into one arg call, which fills the places in a single pass: a percent
    // sign inside a value could not be taken for another place.
    QStringList lines{QStringLiteral("Circuito: %1, %2 diodo de libre circulación. Vm = %3 V, f = %4 Hz, "
                                     "α = %5°, R = %6 Ω, L = %7 H, E = %8 V")
                          .arg(CircuitWords(c.kind), c.freewheelingDiode ? QStringLiteral("con") : QStringLiteral("sin"),
                               output::ShortestText(c.vm), output::ShortestText(c.f), DegreesText(c.alphaDegrees),
                               output::ShortestText(c.r), output::ShortestText(c.l), output::ShortestText(c.emf)),
                      ResultsLine(wave.quantities())};
    if (reference)
        lines << QStringLiteral("Referencia, en gris: %1").arg(WaveformChart::ReferenceText(reference->circuit()));
    return lines;
}

void PaintReport(QPainter& painter, const Report& report)
{
    const ChartLook& look = LookOf(LookKind::Print);
    const QSizeF page = PageSize();
    painter.fillRect(QRectF(QPointF(0, 0), page), look.background);
    const qreal width = page.width() - 2 * kMargin;
    const qreal bottom = page.height() - kMargin;

    // DrawText sets a font but no pen, so this colour holds for the title, the date and the lines.
    painter.setPen(look.text);
    qreal y = DrawText(painter, report.title, FigureFont(18, true), QRectF(kMargin, kMargin, width, bottom));
    y = DrawText(painter, report.date, FigureFont(11, false), QRectF(kMargin, y + 2, width, bottom));
    for (const QString& line : report.lines)
        y = DrawText(painter, line, FigureFont(11, false), QRectF(kMargin, y + 4, width, bottom));
    y += kGap / 2;

    // Charts of their own in the colours for paper, as the figure draws them.
    const thyristor::Quantities& q = report.wave.quantities();
    PaintWaveforms(painter, report.wave, report.characteristic, report.reference, QRectF(kMargin, y, width, kWaveformHeight));
    // The gate strip's height is added to that of the waveforms, so the next row starts below
    // both.
    y += kWaveformHeight + GateStripHeight() + kGap / 2;

    // The circuit's drawing, the spectrum and the characteristic in a column,
    // the table beside them. The drawing in ink on paper, what conducts at
    // the firing in the load current's colour.
    Schematic schematic(nullptr);
    QPalette paper = schematic.palette();
    paper.setColor(QPalette::WindowText, look.text);
    paper.setColor(QPalette::Window, look.background);
    schematic.setPalette(paper);
    schematic.SetHighlight(look.waveform[3]);
    const thyristor::Circuit& circuit = report.wave.circuit();
    schematic.SetCircuit(circuit.kind, circuit.freewheelingDiode, circuit.emf != 0);
    schematic.Show(report.wave);
    // Smaller than on screen: it scales, and the charts need the room more.
    schematic.setMinimumHeight(0);
    // The constructor's minimum height of 210 would hold this resize above 150, which is why the
    // minimum is lowered first.
    schematic.resize(static_cast<int>(kChartsWidth), static_cast<int>(kSchematicHeight));
    // Without the window background flag the page's own fill stays behind the drawing; the child
    // label with the reading is still rendered.
    schematic.render(&painter, QPoint(static_cast<int>(kMargin), static_cast<int>(y)), QRegion(), QWidget::DrawChildren);
    const qreal tableTop = y;
    y += kSchematicHeight;
    // The two charts share what is left above the bottom margin: 500 gives 250 each, while 600
    // would give 300 and is held to 270.
    const qreal chartHeight = std::min(kChartHeight, (bottom - y) / 2);
    SpectrumChart spectrum;
    spectrum.SetLook(look);
    spectrum.SetOf(report.spectrumOf);
    // SetCircuit starts the value axis's bounds anew, so it has to come before SetReference and
    // Show, which widen them.
    spectrum.SetCircuit(report.wave.circuit());
    spectrum.SetReference(report.referenceHarmonics);
    spectrum.Show(report.harmonics, q);
    PaintChart(painter, spectrum, QRectF(kMargin, y, kChartsWidth, chartHeight));
    CharacteristicChart characteristic;
    characteristic.SetLook(look);
    characteristic.Show(report.characteristic);
    characteristic.MarkAngle(q);
    PaintChart(painter, characteristic, QRectF(kMargin, y + chartHeight, kChartsWidth, chartHeight));

    // On A4 at 96 dots per inch the table starts at 428 and is about 330 wide, which leaves some
    // 210 for the names.
    const qreal tableLeft = kMargin + kChartsWidth + kGap;
    DrawTable(painter, report.table, QRectF(tableLeft, tableTop, kMargin + width - tableLeft, bottom - tableTop), look);
}

std::optional<QString> WriteReport(QIODevice& device, const Report& report)
{
    return WritePdf(device, report.title, QPageSize(QPageSize::A4), PageSize(),
                    [&report](QPainter& painter) { PaintReport(painter, report); });
}

std::optional<QString> SaveReport(const QString& path, const Report& report, const AtomicSave& saveAtomically)
{
    return saveAtomically(path, [&report](QIODevice& device) { return WriteReport(device, report); });
}

} // namespace analysis
