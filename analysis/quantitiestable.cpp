// SPDX-License-Identifier: GPL-3.0-or-later

#include "analysis/quantitiestable.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSet>
#include <QStyle>

#include "analysis/marks.h"
#include "output/shortesttext.h"
#include "thyristor/analysis.h"

namespace analysis {

namespace {

// The conduction as the table shows it, apart from the CSV's token.
QString ConductionText(thyristor::Conduction conduction)
{
    // No default case, so the cases list what is handled; a value outside them falls through to
    // the empty text below.
    switch (conduction) {
    case thyristor::Conduction::Nula:
        return QStringLiteral("nula");
    case thyristor::Conduction::Discontinua:
        return QStringLiteral("discontinua");
    case thyristor::Conduction::Continua:
        return QStringLiteral("continua");
    }
    return {};
}

using Value = std::optional<double> (*)(const thyristor::Quantities&);

// A row of the table: a group's heading when it has no value, else a quantity
// with its unit and what it is, in words and as a formula.
struct Row {
    // The texts are UTF-8 literals, so they are read with QString::fromUtf8 wherever they reach
    // the screen.
    const char* name;
    const char* unit;
    const char* definition;
    // Null for a heading, and also for the conduction row, whose text Show writes by itself;
    // IsHeading tells the two apart.
    Value value;
};

constexpr Value kHeading = nullptr;

// Gives no value when the analysis defines no extinction angle, so that Show writes a dash instead
// of a number without meaning.
std::optional<double> Angle(double degrees, const thyristor::Quantities& q)
{
    return q.betaDefined ? std::optional(degrees) : std::nullopt;
}

// In the order of the table; the angles are over the period that starts at the firing.
// Counted from the rows, so that no row is left empty.
const auto kRows = std::to_array<Row>({
    {"Ángulos", "", "", kHeading},
    {"Ángulo de disparo α", "°", "Ángulo de disparo: el de la señal de puerta de T1, en grados de ωt; el otro grupo se dispara en α + 180°",
     [](const thyristor::Quantities& q) { return std::optional(q.alphaDegrees); }},
    {"Ángulo de extinción β", "°", "Ángulo de extinción: el instante en que T1 deja de conducir, porque su corriente llega a cero o el otro grupo la toma; β = α + γ",
     [](const thyristor::Quantities& q) { return Angle(q.betaDegrees, q); }},
    {"Ángulo de conducción γ", "°", "Ángulo de conducción: el que T1 conduce, desde que empieza hasta β; γ = β − α",
     [](const thyristor::Quantities& q) { return Angle(q.gammaDegrees, q); }},
    {"Ángulo de la carga θ", "°", "Ángulo de la carga: θ = atan(ωL / R)",
     [](const thyristor::Quantities& q) { return std::optional(q.thetaDegrees); }},
    {"Carga", "", "", kHeading},
    {"Corriente media", "A", "Corriente media de la carga: Io = (1/2π) ∫ io dωt",
     [](const thyristor::Quantities& q) { return std::optional(q.ioAverage); }},
    {"Corriente eficaz", "A", "Corriente eficaz de la carga: Io,ef = √((1/2π) ∫ io² dωt)",
     [](const thyristor::Quantities& q) { return std::optional(q.ioRms); }},
    {"Corriente de pico", "A", "Corriente de pico de la carga: el mayor valor de io en el período",
     [](const thyristor::Quantities& q) { return std::optional(q.ioPeak); }},
    {"Tensión media en la carga", "V", "Tensión media en la carga R–L–E: Vo = (1/2π) ∫ vo dωt = R · Io + E",
     [](const thyristor::Quantities& q) { return std::optional(q.voAverage); }},
    {"Tensión eficaz en la carga", "V", "Tensión eficaz en la carga: Vo,ef = √((1/2π) ∫ vo² dωt)",
     [](const thyristor::Quantities& q) { return std::optional(q.voRms); }},
    {"Potencia en R", "W", "Potencia en la resistencia: P = R · Io,ef²",
     [](const thyristor::Quantities& q) { return std::optional(q.power); }},
    {"Potencia en E", "W", "Potencia que entra en la FEM: Pe = E · Io, negativa cuando E entrega potencia",
     [](const thyristor::Quantities& q) { return std::optional(q.emfPower); }},
    {"Factor de forma de vo", "", "Factor de forma de la tensión en la carga: FF = Vo,ef / Vo; no definido con Vo = 0",
     [](const thyristor::Quantities& q) { return q.formFactor; }},
    {"Factor de rizado de vo", "", "Factor de rizado de la tensión en la carga: FR = √(Vo,ef² − Vo²) / Vo; no definido con Vo = 0",
     [](const thyristor::Quantities& q) { return q.rippleFactor; }},
    {"Conducción de la carga", "", "Conducción de la carga: continua si su corriente no llega a cero en el período, discontinua si llega, nula si no conduce nada", kHeading},
    {"Fuente", "", "", kHeading},
    {"Potencia aparente", "VA", "Potencia aparente de la fuente: S = Vs,ef · Is,ef",
     [](const thyristor::Quantities& q) { return std::optional(q.apparentPower); }},
    {"Factor de potencia", "", "Factor de potencia: FP = (P + Pe) / S = factor de distorsión · factor de desplazamiento",
     [](const thyristor::Quantities& q) { return std::optional(q.powerFactor); }},
    {"Corriente media de la fuente", "A", "Corriente media de la fuente: Is = (1/2π) ∫ is dωt",
     [](const thyristor::Quantities& q) { return std::optional(q.isAverage); }},
    {"Corriente eficaz de la fuente", "A", "Corriente eficaz de la fuente: Is,ef = √((1/2π) ∫ is² dωt)",
     [](const thyristor::Quantities& q) { return std::optional(q.isRms); }},
    {"Corriente eficaz fundamental", "A", "Valor eficaz de la fundamental de la corriente de la fuente: Is1,ef, el del armónico n = 1",
     [](const thyristor::Quantities& q) { return std::optional(q.is1Rms); }},
    {"Desfase de la fundamental φ1", "°", "Retraso de la fundamental de is respecto de vs: φ1, positivo en retraso",
     [](const thyristor::Quantities& q) { return q.fi1Degrees; }},
    {"Factor de desplazamiento", "", "Factor de desplazamiento: cos φ1",
     [](const thyristor::Quantities& q) { return q.displacementFactor; }},
    {"Factor de distorsión", "", "Factor de distorsión: Is1,ef / Is,ef",
     [](const thyristor::Quantities& q) { return q.distortionFactor; }},
    {"Distorsión armónica total", "", "Distorsión armónica total de la corriente de la fuente: THD = √(Σ Is,n², n ≥ 2) / Is1,ef",
     [](const thyristor::Quantities& q) { return q.thd; }},
    {"Tiristor T1", "", "", kHeading},
    {"Corriente media de T1", "A", "Corriente media de T1: IT = (1/2π) ∫ iT dωt",
     [](const thyristor::Quantities& q) { return std::optional(q.itAverage); }},
    {"Corriente eficaz de T1", "A", "Corriente eficaz de T1: IT,ef = √((1/2π) ∫ iT² dωt)",
     [](const thyristor::Quantities& q) { return std::optional(q.itRms); }},
    {"Corriente de pico de T1", "A", "Corriente de pico de T1: el mayor valor de iT en el período",
     [](const thyristor::Quantities& q) { return std::optional(q.itPeak); }},
    {"Tensión directa máxima", "V", "Tensión directa máxima de T1: el mayor valor de vT = vánodo − vcátodo mientras bloquea",
     [](const thyristor::Quantities& q) { return std::optional(q.vtForwardMax); }},
    {"Tensión inversa máxima", "V", "Tensión inversa máxima de T1: el mayor valor de −vT en el período",
     [](const thyristor::Quantities& q) { return std::optional(q.vtReverseMax); }},
    {"Diodo", "", "", kHeading},
    {"Corriente media del diodo", "A", "Corriente media del diodo (el de libre circulación, o D1 del semipuente): ID = (1/2π) ∫ iD dωt",
     [](const thyristor::Quantities& q) { return std::optional(q.idAverage); }},
    {"Corriente eficaz del diodo", "A", "Corriente eficaz del diodo: ID,ef = √((1/2π) ∫ iD² dωt)",
     [](const thyristor::Quantities& q) { return std::optional(q.idRms); }},
});

// Index in kRows counted from 0, headings included: 0 is the heading of the angles, 1 is α, 2 is
// β. The row constants here are not derived from the table, so inserting or moving a row above one
// of them means changing it too.
constexpr int kBeta = 2;
constexpr int kGamma = 3;
// The row whose value is a name, not a number.
constexpr int kConduction = 15;
// Where the diode's group starts.
constexpr int kDiode = 32;
// A value cell's number, for the clipboard.
constexpr int kValueRole = Qt::UserRole;
// The longest names a row takes.
const char* const kOwnAngle = " del tiristor";

// Leaves out the editable flag, so the cell can be selected and copied but not typed into. The
// caller hands the new item to setItem, and the table then owns it.
QTableWidgetItem* Cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// A missing value function is not enough to tell: the conduction row has none either, yet it has a
// name, a value and a definition. Code that must treat that row as a quantity asks here and not
// the function pointer.
bool IsHeading(int row)
{
    return row != kConduction && kRows[static_cast<std::size_t>(row)].value == kHeading;
}

// The half bridge counts even without the freewheeling diode, because the diode's rows then
// describe its own D1.
bool HasDiode(const thyristor::Circuit& circuit)
{
    return circuit.freewheelingDiode || circuit.kind == thyristor::Kind::HalfBridge;
}

// A circuit's value as read, with the system's decimal sign, for a spreadsheet.
QString ReadText(double value)
{
    // Only the decimal sign is changed: where the system uses a comma, a point in the text becomes
    // one.
    return output::ShortestText(value).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

} // namespace

// The circuit in words, as its list names it.
QString CircuitWords(thyristor::Kind kind)
{
    switch (kind) {
    case thyristor::Kind::FullBridge:
        return QStringLiteral("Puente completo");
    case thyristor::Kind::HalfBridge:
        return QStringLiteral("Semipuente");
    case thyristor::Kind::AcController:
        return QStringLiteral("Controlador de alterna");
    case thyristor::Kind::HalfWave:
        // The half wave leaves the switch for the return below, which also serves a value that
        // matches no case, so the function always returns a name.
        break;
    }
    return QStringLiteral("Media onda");
}

// Walks the rows in table order and remembers the last heading, so each quantity carries the group
// it stands under. This relies on every group in kRows opening with its heading. The conduction
// row is included, since IsHeading does not count it.
std::vector<QuantityDefinition> QuantityDefinitions()
{
    std::vector<QuantityDefinition> definitions;
    QString group;
    for (int row = 0; row < static_cast<int>(kRows.size()); ++row) {
        const Row& shown = kRows[static_cast<std::size_t>(row)];
        if (IsHeading(row))
            group = QString::fromUtf8(shown.name);
        else
            definitions.push_back({group, QString::fromUtf8(shown.name), QString::fromUtf8(shown.unit), QString::fromUtf8(shown.definition)});
    }
    return definitions;
}

// Creates all the rows and cells once; Show and Clear afterwards only change texts, stored numbers
// and which rows are hidden.
QuantitiesTable::QuantitiesTable(QWidget* parent)
    : QTableWidget(static_cast<int>(kRows.size()), 3, parent)
{
    setHorizontalHeaderLabels({QStringLiteral("Magnitud"), QStringLiteral("Valor"), QStringLiteral("Unidad")});
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    QFont bold = font();
    bold.setBold(true);
    int longest = 0;
    // Every cell of every row gets an item, under the headings too, because the other methods use
    // item() without testing for null.
    for (int row = 0; row < rowCount(); ++row) {
        const Row& shown = kRows[static_cast<std::size_t>(row)];
        const QString name = QString::fromUtf8(shown.name);
        const QString definition = QString::fromUtf8(shown.definition);
        setItem(row, 0, Cell(name));
        auto* value = Cell(QString());
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setItem(row, 1, value);
        setItem(row, 2, Cell(QString::fromUtf8(shown.unit)));
        if (IsHeading(row)) {
            item(row, 0)->setFont(bold);
            // The heading covers the three columns, so its own text sits in column 0 and the two
            // cells behind it stay empty.
            setSpan(row, 0, 1, 3);
            longest = std::max(longest, QFontMetrics(bold).horizontalAdvance(name));
            // A heading has no definition to show as a tooltip, and its width was measured in the
            // bold font, so the rest of the loop does not apply.
            continue;
        }
        for (int column = 0; column < 3; ++column)
            item(row, column)->setToolTip(definition);
        // Show may add this suffix to the two angle names, so they are measured with it now;
        // otherwise the column could be too narrow once the diode is present.
        const QString own = row == kBeta || row == kGamma ? QString::fromUtf8(kOwnAngle) : QString();
        longest = std::max(longest, fontMetrics().horizontalAdvance(name + own));
    }
    // Widths fixed once for the longest value, so that a change of the values
    // lays nothing out again while the angle moves; the names' column as wide
    // as the longest name, the table as wide as its columns.
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Fixed, because resizing to contents would measure the cells again as the values change.
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    // A cell's text keeps a margin on both sides, and the grid line takes a pixel.
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 1;
    // The header's title has margins of its own, added to those of a cell.
    const int headerMargin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin) + margin;
    // A sample of the longest form ValueText gives: sign, six significant digits and a three-digit
    // exponent, with two spaces to spare.
    setColumnWidth(1, fontMetrics().horizontalAdvance(QStringLiteral("-8.88888e-888  ")) + margin);
    // The wider of the longest unit and the column's title, each measured in its own font and with
    // its own margin.
    setColumnWidth(2, std::max(fontMetrics().horizontalAdvance(QStringLiteral("VA")) + margin, horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("Unidad")) + headerMargin));
    // Room for the scroll bar is counted even while it is hidden, so that its appearance does not
    // take width from the names.
    setMinimumWidth(longest + margin + columnWidth(1) + columnWidth(2) + verticalScrollBar()->sizeHint().width() + 2 * frameWidth());
}

// Fills the table from one analysis: the numbers through each row's function, then the conduction,
// the two angle names and the rows of the diode.
void QuantitiesTable::Show(const thyristor::Quantities& q, bool freewheelingDiode)
{
    // Kept for TabSeparated, which writes the circuit's values above the quantities they produced.
    m_circuit = q.circuit;
    for (int row = 0; row < rowCount(); ++row) {
        const Row& shown = kRows[static_cast<std::size_t>(row)];
        // Skips the conduction row as well as the headings, since neither has a function to call;
        // its text is set after the loop.
        if (shown.value == kHeading)
            continue;
        const std::optional<double> value = shown.value(q);
        // An undefined quantity, such as the form factor when the mean voltage is 0, shows a dash.
        SetText(row, 1, value ? ValueText(*value) : QStringLiteral("—"));
        // The unrounded number is stored beside the text, so that copying can write it again in
        // the system's locale without reading back what is shown. An undefined value stores an
        // invalid variant, which also removes the number of an earlier analysis.
        item(row, 1)->setData(kValueRole, value ? QVariant(*value) : QVariant());
    }
    SetText(kConduction, 1, ConductionText(q.conduction));
    const QString own = freewheelingDiode ? QString::fromUtf8(kOwnAngle) : QString();
    // Built again from the name in kRows and not from the cell, so that repeated calls do not pile
    // up the suffix and a circuit without the diode gets the plain name back.
    SetText(kBeta, 0, QString::fromUtf8(kRows[kBeta].name) + own);
    SetText(kGamma, 0, QString::fromUtf8(kRows[kGamma].name) + own);
    // The diode's rows where the circuit has one.
    const bool diode = HasDiode(q.circuit);
    // Relies on the diode's group being the last one: everything from its heading to the end is
    // shown or hidden together.
    for (int row = kDiode; row < rowCount(); ++row) {
        // True only when the row is in the wrong state: hidden with a diode present, or visible
        // without one. Rows already right are left alone, which spares the view a layout on each
        // call.
        if (isRowHidden(row) == diode)
            setRowHidden(row, !diode);
    }
}

// Blanks the values but leaves the names and the hidden rows as the last Show set them, so the
// table keeps its shape until the next analysis.
void QuantitiesTable::Clear()
{
    // Without a circuit, TabSeparated leaves out the circuit's group, so a copy never pairs blank
    // values with old data.
    m_circuit.reset();
    for (int row = 0; row < rowCount(); ++row) {
        // Unlike the test in Show, this one lets the conduction row through, so its word is
        // cleared too.
        if (IsHeading(row))
            continue;
        SetText(row, 1, QString());
        // The stored number has to go with the text, because RowsText prefers it and would
        // otherwise still copy the old value.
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

// Joins three parts in order: the column titles, the circuit's data if there is an analysis, and
// the rows not hidden.
QString QuantitiesTable::TabSeparated() const
{
    // Hidden rows are left out here because RowsText writes whatever rows it is given.
    QList<int> rows;
    for (int row = 0; row < rowCount(); ++row)
        if (!isRowHidden(row))
            rows << row;
    // With no rows in the list, RowsText gives the line of titles alone.
    QString text = RowsText({}, {0, 1, 2}, true);
    // The circuit the values are of, as a group of its own.
    if (m_circuit) {
        const thyristor::Circuit& c = *m_circuit;
        // An empty third text keeps the trailing tab, so these lines have the same three columns
        // as the quantities. The single text that opens the list is the group's heading, alone as
        // RowsText writes the others.
        const QList<QStringList> lines{
            {QStringLiteral("Circuito")},
            {QStringLiteral("Circuito"), CircuitWords(c.kind), QString()},
            {QStringLiteral("Amplitud Vm"), ReadText(c.vm), QStringLiteral("V")},
            {QStringLiteral("Frecuencia f"), ReadText(c.f), QStringLiteral("Hz")},
            {QStringLiteral("Resistencia R"), ReadText(c.r), QStringLiteral("Ω")},
            {QStringLiteral("Inductancia L"), ReadText(c.l), QStringLiteral("H")},
            {QStringLiteral("FEM E"), ReadText(c.emf), QStringLiteral("V")},
            {QStringLiteral("Diodo de libre circulación"), c.freewheelingDiode ? QStringLiteral("sí") : QStringLiteral("no"), QString()},
        };
        for (const QStringList& line : lines)
            text += line.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text + RowsText(rows, {0, 1, 2}, false);
}

// Copies the full grid of the rows and columns touched, not just the cells picked: choosing column
// 0 of row 1 and column 1 of row 3 gives both columns of both rows. With nothing selected the text
// is empty.
QString QuantitiesTable::SelectedTabSeparated() const
{
    // Sets, because each selected cell brings its row and column again and they are wanted once.
    QSet<int> rows;
    QSet<int> columns;
    for (const QModelIndex& index : selectedIndexes()) {
        rows.insert(index.row());
        columns.insert(index.column());
    }
    QList<int> sortedRows = rows.values();
    QList<int> sortedColumns = columns.values();
    // A set has no order, and a selection can be made in any; sorting gives back the order on the
    // screen.
    std::sort(sortedRows.begin(), sortedRows.end());
    std::sort(sortedColumns.begin(), sortedColumns.end());
    return RowsText(sortedRows, sortedColumns, false);
}

// Takes the cells' texts and not the stored numbers, so values keep the point and an undefined one
// keeps its dash, unlike the text made for the clipboard.
QList<QStringList> QuantitiesTable::ShownRows() const
{
    QList<QStringList> rows;
    for (int row = 0; row < rowCount(); ++row) {
        if (isRowHidden(row))
            continue;
        if (IsHeading(row))
            rows.append({item(row, 0)->text()});
        else
            rows.append({item(row, 0)->text(), item(row, 1)->text(), item(row, 2)->text()});
    }
    return rows;
}

// Both copying methods write through here. The rows and columns come out in the order given, with
// no check for hidden ones, so the callers filter and sort.
QString QuantitiesTable::RowsText(const QList<int>& rows, const QList<int>& columns, bool headers) const
{
    QString text;
    // Tabs go between cells and not after the last, while the line feed ends every line, the final
    // one included.
    const auto line = [&text](const QStringList& cells) { text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n'); };
    if (headers) {
        QStringList cells;
        for (const int column : columns)
            cells << horizontalHeaderItem(column)->text();
        line(cells);
    }
    for (const int row : rows) {
        // A group's heading alone on its line.
        if (IsHeading(row)) {
            // The name is written whichever columns were asked for, because the heading spans them
            // all.
            line({item(row, 0)->text()});
            continue;
        }
        QStringList cells;
        for (const int column : columns) {
            // A spreadsheet reads numbers with the system's decimal sign; an
            // undefined value is an empty cell.
            const QVariant value = item(row, column)->data(kValueRole);
            // Only column 1 of a row with a defined number holds one in this role. Names, units
            // and the word for the conduction fall to the last branch as text; an undefined
            // quantity takes the middle one, so its dash is not copied.
            if (value.isValid())
                cells << ValueText(value.toDouble(), QLocale());
            else if (column == 1 && row != kConduction)
                cells << QString();
            else
                cells << item(row, column)->text();
        }
        line(cells);
    }
    return text;
}

void QuantitiesTable::keyPressEvent(QKeyEvent* event)
{
    // The whole selection, where the view would copy the current cell alone.
    if (event == QKeySequence::Copy) {
        // Replaces the clipboard's content with the selection as tab-separated text.
        QGuiApplication::clipboard()->setText(SelectedTabSeparated());
        // Accepted and finished here, so that the base class does not handle the same keys and
        // overwrite the clipboard.
        event->accept();
        return;
    }
    // Other keys, such as the arrows, keep the behaviour of the table view.
    QTableWidget::keyPressEvent(event);
}

} // namespace analysis
