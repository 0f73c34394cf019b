// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <vector>

#include <QTableWidget>

#include "thyristor/circuit.h"

namespace thyristor {
struct Quantities;
}

namespace analysis {

// A row's quantity as its tooltip defines it, with the group it is under: what
// the user's guide lists, from the table itself.
struct QuantityDefinition {
    QString group;
    QString name;
    QString unit;
    QString definition;
};
std::vector<QuantityDefinition> QuantityDefinitions();

// The quantities of one analysis in groups (the angles, the load, the
// source, T1 and the diode where the circuit has one), a row each with its
// Spanish name, unit and, as its tooltip, its definition and formula; the
// names' column is as wide as the longest name. The cells can be selected
// and copied.
// The circuit in words, as its list names it.
QString CircuitWords(thyristor::Kind kind);

class QuantitiesTable : public QTableWidget {
public:
    explicit QuantitiesTable(QWidget* parent);

    // With the diode, the angles are the thyristor's, and the rows say so.
    void Show(const thyristor::Quantities& q, bool freewheelingDiode);
    // Every value blank, for values the analysis refused.
    void Clear();

    // The headers, the circuit's values and every row shown, a group's
    // heading alone on its line, a tab between cells and a line feed after
    // each row: what a spreadsheet pastes into cells, with the system's
    // decimal sign where the screen shows a point and an empty cell where a
    // value is undefined.
    QString TabSeparated() const;
    // The selected cells likewise, each row and column that holds one.
    QString SelectedTabSeparated() const;
    // Every row shown as the screen writes it: a group's heading alone, else
    // the name, the value and the unit.
    QList<QStringList> ShownRows() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetText(int row, int column, const QString& text);
    QString RowsText(const QList<int>& rows, const QList<int>& columns, bool headers) const;

    std::optional<thyristor::Circuit> m_circuit; // of the values shown
};

} // namespace analysis
