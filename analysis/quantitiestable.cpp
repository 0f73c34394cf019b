// SPDX-License-Identifier: GPL-3.0-or-later

#include "quantitiestable.h"

#include <algorithm>
#include <array>
#include <numeric>

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QSet>

#include "analysis.h"
#include "marks.h"

namespace analysis {

namespace {

struct Row {
    const char* name;
    const char* unit;
};

// In the order of the table; the angles are over the period that starts at the firing.
const std::array<Row, 13> kRows{{
    {"Ángulo de disparo α", "°"},
    {"Ángulo de extinción β", "°"},
    {"Ángulo de conducción γ", "°"},
    {"Ángulo de la carga θ", "°"},
    {"Corriente media", "A"},
    {"Corriente eficaz", "A"},
    {"Corriente de pico", "A"},
    {"Tensión media en la carga", "V"},
    {"Tensión eficaz en la carga", "V"},
    {"Potencia en R", "W"},
    {"Potencia aparente", "VA"},
    {"Factor de potencia", ""},
    {"Conducción de la carga", ""},
}};

constexpr int kBeta = 1;
// A value cell's number, for the clipboard.
constexpr int kValueRole = Qt::UserRole;
constexpr int kGamma = 2;

QTableWidgetItem* Cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

QuantitiesTable::QuantitiesTable(QWidget* parent)
    : QTableWidget(static_cast<int>(kRows.size()), 3, parent)
{
    setHorizontalHeaderLabels({QStringLiteral("Magnitud"), QStringLiteral("Valor"), QStringLiteral("Unidad")});
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    for (int row = 0; row < rowCount(); ++row) {
        const Row& shown = kRows[static_cast<std::size_t>(row)];
        setItem(row, 0, Cell(QString::fromUtf8(shown.name)));
        auto* value = Cell(QString());
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setItem(row, 1, value);
        setItem(row, 2, Cell(QString::fromUtf8(shown.unit)));
    }
    // Widths fixed once for the longest value, so that a change of the values
    // lays nothing out again while the angle moves.
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    setColumnWidth(1, fontMetrics().horizontalAdvance(QStringLiteral("-8.88888e-888  ")) + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin));
}

void QuantitiesTable::Show(const thyristor::Quantities& q, bool freewheelingDiode)
{
    const std::array<double, 12> values{q.alphaDegrees, q.betaDegrees, q.gammaDegrees, q.thetaDegrees,
                                        q.ioAverage, q.ioRms, q.ioPeak, q.voAverage, q.voRms,
                                        q.power, q.apparentPower, q.powerFactor};
    for (std::size_t row = 0; row < values.size(); ++row) {
        SetText(static_cast<int>(row), 1, ValueText(values[row]));
        item(static_cast<int>(row), 1)->setData(kValueRole, values[row]);
    }
    const std::string_view conduction = thyristor::ConductionName(q.conduction);
    SetText(static_cast<int>(values.size()), 1, QString::fromUtf8(conduction.data(), static_cast<qsizetype>(conduction.size())));
    const QString own = freewheelingDiode ? QStringLiteral(" del tiristor") : QString();
    SetText(kBeta, 0, QString::fromUtf8(kRows[kBeta].name) + own);
    SetText(kGamma, 0, QString::fromUtf8(kRows[kGamma].name) + own);
}

void QuantitiesTable::Clear()
{
    for (int row = 0; row < rowCount(); ++row) {
        SetText(row, 1, QString());
        item(row, 1)->setData(kValueRole, {});
    }
}

void QuantitiesTable::SetText(int row, int column, const QString& text)
{
    // Each change repaints its cell; most stay as they were while the angle moves.
    QTableWidgetItem* cell = item(row, column);
    if (cell->text() != text)
        cell->setText(text);
}

QString QuantitiesTable::TabSeparated() const
{
    QList<int> rows(rowCount());
    std::iota(rows.begin(), rows.end(), 0);
    return RowsText(rows, {0, 1, 2}, true);
}

QString QuantitiesTable::SelectedTabSeparated() const
{
    QSet<int> rows;
    QSet<int> columns;
    for (const QModelIndex& index : selectedIndexes()) {
        rows.insert(index.row());
        columns.insert(index.column());
    }
    QList<int> sortedRows = rows.values();
    QList<int> sortedColumns = columns.values();
    std::sort(sortedRows.begin(), sortedRows.end());
    std::sort(sortedColumns.begin(), sortedColumns.end());
    return RowsText(sortedRows, sortedColumns, false);
}

QString QuantitiesTable::RowsText(const QList<int>& rows, const QList<int>& columns, bool headers) const
{
    QString text;
    const auto line = [&text](const QStringList& cells) { text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n'); };
    if (headers) {
        QStringList cells;
        for (const int column : columns)
            cells << horizontalHeaderItem(column)->text();
        line(cells);
    }
    for (const int row : rows) {
        QStringList cells;
        for (const int column : columns) {
            // A spreadsheet reads numbers with the system's decimal sign.
            const QVariant value = item(row, column)->data(kValueRole);
            cells << (value.isValid() ? ValueText(value.toDouble(), QLocale()) : item(row, column)->text());
        }
        line(cells);
    }
    return text;
}

void QuantitiesTable::keyPressEvent(QKeyEvent* event)
{
    // The whole selection, where the view would copy the current cell alone.
    if (event == QKeySequence::Copy) {
        QGuiApplication::clipboard()->setText(SelectedTabSeparated());
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

} // namespace analysis
