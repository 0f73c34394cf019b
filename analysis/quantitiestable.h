// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QTableWidget>

namespace thyristor {
struct Quantities;
}

namespace analysis {

// The quantities of one analysis, a row each, with their Spanish names and
// units; the cells can be selected and copied.
class QuantitiesTable : public QTableWidget {
public:
    explicit QuantitiesTable(QWidget* parent);

    // With the diode, the angles are the thyristor's, and the rows say so.
    void Show(const thyristor::Quantities& q, bool freewheelingDiode);
    // Every value blank, for values the analysis refused.
    void Clear();

    // The headers and every row as shown, a tab between cells and a line
    // feed after each row: what a spreadsheet pastes into cells, with the
    // system's decimal sign where the screen shows a point.
    QString TabSeparated() const;
    // The selected cells likewise, each row and column that holds one.
    QString SelectedTabSeparated() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetText(int row, int column, const QString& text);
    QString RowsText(const QList<int>& rows, const QList<int>& columns, bool headers) const;
};

} // namespace analysis
