// SPDX-License-Identifier: GPL-3.0-or-later

#include "analysis/analysiswindow.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include <QAction>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "analysis/anglecontrol.h"
#include "analysis/characteristicchart.h"
#include "analysis/chartlook.h"
#include "analysis/fieldcheck.h"
#include "analysis/figure.h"
#include "analysis/gatestrip.h"
#include "analysis/marks.h"
#include "analysis/quantitiestable.h"
#include "analysis/report.h"
#include "analysis/schematic.h"
#include "analysis/spectrumchart.h"
#include "analysis/waveformchart.h"
#include "analysis/waveformcursor.h"
#include "command/commandcircuit.h"
#include "command/refusalmessage.h"
#include "command/resultnames.h"
#include "command/textnumber.h"
#include "output/csvfilter.h"
#include "output/nonfinite.h"
#include "output/shortesttext.h"
#include "output/thyristorcsv.h"
#include "thyristor/harmonics.h"

namespace analysis {

namespace {

// The waveform's file has as many samples as the command line writes by default.
constexpr int kWaveformSamples = 3601;

// A value of the circuit that the window's fields change.
struct CircuitField {
    const char* name; // of its line edit
    const char* label;
    const char* unit;
    // A pointer to member, so that one row of the table serves to fill the field, to read it back
    // and to compare it with the command's value.
    double simulation::CircuitParameters::*value;
};
// The position in this table is the field's number everywhere: m_fields[k], FromField(k) and the
// grid's columns rely on it. The ampersand in a label marks its Alt key, so a new label needs a
// letter that no other control uses.
constexpr std::array<CircuitField, AnalysisWindow::kFields> kCircuitFields{{
    {"vmField", "V&m", "V", &simulation::CircuitParameters::Vm},
    {"fField", "&f", "Hz", &simulation::CircuitParameters::f},
    {"rField", "&R", "Ω", &simulation::CircuitParameters::R},
    {"lField", "&L", "H", &simulation::CircuitParameters::L},
}};

// The figure's formats, one filter each, and the suffix each adds to a name without one.
struct FigureFilter {
    FigureFormat format;
    const char* filter;
    const char* suffix;
};
// The first entry is the default: AskFormatPath opens with it and falls back to it when the chosen
// filter's text matches none.
constexpr std::array<FigureFilter, 3> kFigureFilters{{
    {FigureFormat::Png, "Figura PNG (*.png)", "png"},
    {FigureFormat::Svg, "Figura SVG (*.svg)", "svg"},
    {FigureFormat::Pdf, "Figura PDF (*.pdf)", "pdf"},
}};
constexpr std::array<FigureFilter, 1> kReportFilters{{
    {FigureFormat::Pdf, "Informe PDF (*.pdf)", "pdf"},
}};

// Asks for a file in one of the filters' formats until a name says one, or
// has no suffix and takes the chosen filter's; nothing when the user cancels.
std::optional<std::pair<QString, FigureFormat>> AskFormatPath(QWidget* parent, const WindowServices& services,
                                                              const QString& caption, const QString& proposedName,
                                                              std::span<const FigureFilter> offered, const QString& refusal)
{
    QStringList filters;
    for (const FigureFilter& filter : offered)
        filters << QString::fromUtf8(filter.filter);
    // Declared outside the loop, like the proposed name, so that after a refusal the dialog is
    // asked again with the filter last chosen.
    QString chosen = filters.first();
    QString proposed = proposedName;
    for (;;) {
        QString path = services.askSaveFileName(parent, caption, proposed, filters.join(QStringLiteral(";;")), &chosen);
        if (path.isEmpty())
            return std::nullopt;
        // The name has precedence over the filter: "a.svg" with the PNG filter chosen gives an
        // SVG. An empty optional equals no format, so a name that says none finds nothing in the
        // search below.
        const std::optional<FigureFormat> named = FigureFormatOf(path);
        auto filter = std::find_if(offered.begin(), offered.end(),
                                   [&named](const FigureFilter& f) { return named == f.format; });
        if (filter != offered.end())
            return std::pair(path, filter->format);
        // Only a name with no suffix at all takes the filter's: "tiristor" with the PDF filter
        // becomes "tiristor.pdf". A suffix of another kind, or of a format not offered here, such
        // as .png for the report, goes on to the refusal.
        if (!named && QFileInfo(path).suffix().isEmpty()) {
            filter = std::find_if(offered.begin(), offered.end(),
                                  [&chosen](const FigureFilter& f) { return chosen == QString::fromUtf8(f.filter); });
            if (filter == offered.end())
                filter = offered.begin();
            return std::pair(path + QLatin1Char('.') + QLatin1String(filter->suffix), filter->format);
        }
        QMessageBox::warning(parent, services.messageCaption, refusal);
        // Without its folder and last suffix, so that the name can be accepted as it stands on the
        // next round: "curva.v2.bmp" is proposed as "curva.v2".
        proposed = QFileInfo(path).completeBaseName();
    }
}

// A value as a field's text that reads back as the same value: an infinity
// as a number beyond the doubles' range.
QString FieldText(double value)
{
    // An infinity has no digits to write, but a number such as 1e999 overflows to one when it is
    // read, with its sign kept.
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("1e999") : QStringLiteral("-1e999");
    return output::ShortestText(value);
}

// The circuits in words, in the model's order.
constexpr std::array<const char*, 4> kCircuitNames{"Media onda", "Puente completo", "Semipuente",
                                                   "Controlador de alterna"};
// What the figure's title calls each.
constexpr std::array<const char*, 4> kCircuitTitles{"rectificador controlado de media onda",
                                                    "puente rectificador totalmente controlado",
                                                    "puente rectificador semicontrolado", "controlador de alterna"};

// Whether the model takes the circuit with the diode, or with an E, at all:
// its refusal names the circuit or E, not a value.
bool Admits(thyristor::Kind kind, bool diode, double emf)
{
    try {
        // The numbers are only sample values. The kind, the diode and E are what is being asked
        // about; the real values are judged when the circuit is analysed.
        thyristor::Validate({1, 1, 90, 1, 0, diode, kind, emf});
    } catch (const thyristor::InvalidCircuit& refused) {
        // A refusal over any other field still counts as admitted, since it would say nothing
        // about whether the circuit takes a diode or an E.
        return refused.field() != thyristor::Field::Kind && refused.field() != thyristor::Field::Emf;
    }
    return true;
}

// Whether two circuits have the same characteristic: all but the angle alike.
bool SameCharacteristic(const thyristor::Circuit& a, const thyristor::Circuit& b)
{
    // Exact comparison is wanted, as the values are copies of each other when nothing has changed.
    // A NaN equals nothing, itself included, so a circuit that holds one never matches and its
    // rows are computed anew.
    return a.vm == b.vm && a.f == b.f && a.r == b.r && a.l == b.l && a.freewheelingDiode == b.freewheelingDiode
        && a.kind == b.kind && a.emf == b.emf;
}

// The waveform chart's angles, in degrees.
constexpr double kWaveformLast = WaveformChart::kLastAngle;

// The guide's section on this window.
const char* const kHelpHeading = "Análisis del tiristor";

// The view takes ownership of the chart, which is why the charts are created without a parent. The
// chart must exist before its view, so in the class the chart members have to be declared before
// the view members.
QChartView* ViewOf(QChart* chart, const char* name, QWidget* parent)
{
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QLatin1String(name));
    // One repaint of the rectangle around what changed, where the minimal
    // region would be dozens of small ones; lines on whole pixels, cheaper
    // than antialiased ones. The saved figure is drawn antialiased.
    view->setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    view->setRenderHint(QPainter::Antialiasing, false);
    view->setMinimumSize(420, 220);
    return view;
}

QPushButton* Button(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Builds the widgets, lays them out and connects most of their signals last, so that filling the
// lists does not start an analysis. Nothing is analysed here: the first values come with
// ShowCommand. The field check, the gate strip and the cursor are made in the body because they
// need widgets that must exist first.
AnalysisWindow::AnalysisWindow(WindowServices services, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_services(std::move(services))
    , m_source(new QLabel(this))
    , m_message(new QLabel(this))
    , m_angle(new AngleControl(this))
    , m_diode(new QCheckBox(QStringLiteral("&Diodo de libre circulación"), this))
    , m_circuit(new QComboBox(this))
    , m_emfField(new QLineEdit(this))
    , m_schematic(new Schematic(this))
    , m_waveform(new WaveformChart)
    , m_characteristic(new CharacteristicChart)
    , m_spectrum(new SpectrumChart)
    , m_waveformView(ViewOf(m_waveform, "waveformView", this))
    , m_characteristicView(ViewOf(m_characteristic, "characteristicView", this))
    , m_spectrumView(ViewOf(m_spectrum, "spectrumView", this))
    , m_spectrumOf(new QComboBox(this))
    , m_table(new QuantitiesTable(this))
    , m_copy(Button(QStringLiteral("&Copiar tabla"), "copyTable", this))
    , m_saveFigure(Button(QStringLiteral("&Guardar figura…"), "saveFigure", this))
    , m_saveReport(Button(QStringLiteral("&Informe…"), "saveReport", this))
    , m_setReference(Button(QStringLiteral("Fi&jar como referencia"), "setReference", this))
    , m_clearReference(Button(QStringLiteral("&Quitar referencia"), "clearReference", this))
    , m_exportData(Button(QStringLiteral("&Exportar datos…"), "exportData", this))
    , m_takeValues(Button(QStringLiteral("&Tomar de la ventana principal"), "takeValues", this))
    , m_fieldCheck(nullptr)
{
    setObjectName(QStringLiteral("analysisWindow"));
    setWindowTitle(QStringLiteral("Análisis del tiristor"));
    resize(1120, 760);

    auto* explanation = new QLabel(
        QStringLiteral("En la ventana principal se dibuja la corriente de la carga R–L alimentada por la "
                       "senoide completa desde t = 0, coloreada según su fase: el ángulo de disparo solo "
                       "decide el color de cada punto. Aquí actúa un tiristor real, que bloquea hasta el "
                       "disparo en α y se apaga en β, cuando su corriente llega a cero; las curvas y los "
                       "valores son los del régimen permanente."),
        this);
    explanation->setObjectName(QStringLiteral("explanation"));
    explanation->setWordWrap(true);
    m_source->setObjectName(QStringLiteral("source"));
    m_source->setWordWrap(true);
    m_source->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_diode->setObjectName(QStringLiteral("diode"));
    m_table->setObjectName(QStringLiteral("quantities"));

    // The menu's three actions are kept in local variables until the connections at the end of the
    // constructor; the menu owns them.
    auto* exportMenu = new QMenu(m_exportData);
    QAction* waveform = exportMenu->addAction(QStringLiteral("Forma de onda (CSV)…"));
    waveform->setObjectName(QStringLiteral("exportWaveform"));
    QAction* characteristic = exportMenu->addAction(QStringLiteral("Característica de control (CSV)…"));
    characteristic->setObjectName(QStringLiteral("exportCharacteristic"));
    QAction* harmonics = exportMenu->addAction(QStringLiteral("Armónicos (CSV)…"));
    harmonics->setObjectName(QStringLiteral("exportHarmonics"));
    m_exportData->setMenu(exportMenu);

    // The values as a row of fields, each with its name and unit.
    auto* values = new QGridLayout;
    // Each value takes three columns of the grid, for label, field and unit: the third one, k = 2,
    // fills columns 6, 7 and 8.
    for (std::size_t k = 0; k < kFields; ++k) {
        const CircuitField& shown = kCircuitFields[k];
        auto* field = new QLineEdit(this);
        field->setObjectName(QLatin1String(shown.name));
        // Wide enough for the sample text in the widget's own font, plus 16 pixels for the frame
        // and margins.
        field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0.000000000")) + 16);
        auto* label = new QLabel(QString::fromUtf8(shown.label) + QLatin1Char(':'), this);
        label->setBuddy(field);
        const int column = 3 * static_cast<int>(k);
        values->addWidget(label, 0, column);
        values->addWidget(field, 0, column + 1);
        values->addWidget(new QLabel(QString::fromUtf8(shown.unit), this), 0, column + 2);
        values->setColumnMinimumWidth(column + 2, 24);
        m_fields[k] = field;
    }
    // E, after the values the main window has too.
    {
        m_emfField->setObjectName(QStringLiteral("emfField"));
        // Taken from the first field, whose width the loop above has already fixed, so that all
        // the fields are alike.
        m_emfField->setFixedWidth(m_fields[0]->width());
        // No key of its own: Alt+E is the export's.
        auto* label = new QLabel(QStringLiteral("E:"), this);
        label->setBuddy(m_emfField);
        const int column = 3 * static_cast<int>(kFields);
        values->addWidget(label, 0, column);
        values->addWidget(m_emfField, 0, column + 1);
        values->addWidget(new QLabel(QStringLiteral("V"), this), 0, column + 2);
    }
    QList<QLineEdit*> checked(m_fields.begin(), m_fields.end());
    checked << m_emfField;
    m_fieldCheck = new analysis::FieldCheck(checked, {}, this);
    // After the field check's own, which sees every change of the text.
    for (std::size_t k = 0; k < kFields; ++k) {
        // The slot does nothing while m_filling is set, so texts written by TakeCommandValues do
        // not each start an analysis. The number k is captured by value because the loop's
        // variable is gone when the slot runs.
        connect(m_fields[k], &QLineEdit::textChanged, this, [this, k] {
            if (!m_filling)
                FromField(k);
        });
    }
    connect(m_emfField, &QLineEdit::textChanged, this, [this] {
        if (!m_filling)
            FromEmfField();
    });
    // The column after E's unit, 3 · 4 + 3 = 15 with four fields, takes the spare width, so that
    // the fields stay together at the left.
    values->setColumnStretch(3 * static_cast<int>(kFields) + 3, 1);
    m_circuit->setObjectName(QStringLiteral("circuit"));
    // Adding the first item changes the current index from -1 to 0 and emits the signal for it.
    // The connection to UpdateCircuit is made further down, so no analysis starts from here.
    for (const char* name : kCircuitNames)
        m_circuit->addItem(QString::fromUtf8(name));
    auto* circuitLabel = new QLabel(QStringLiteral("Circ&uito:"), this);
    circuitLabel->setBuddy(m_circuit);
    m_schematic->setObjectName(QStringLiteral("schematic"));
    m_gates = new GateStrip(*m_waveformView, kWaveformLast, this);
    m_gates->setObjectName(QStringLiteral("gates"));
    // The cursor's angle goes to the schematic only while there is a wave to look it up in; after
    // a refusal m_wave is empty and the cursor's moves are ignored.
    m_cursor = new WaveformCursor(*m_waveformView, 0, kWaveformLast, [this](std::optional<double> degrees) {
        if (m_wave)
            m_schematic->ShowAt(degrees);
    });
    auto* circuit = new QHBoxLayout;
    circuit->addLayout(values, 1);
    circuit->addSpacing(16);
    circuit->addWidget(m_takeValues);
    auto* controls = new QHBoxLayout;
    controls->addWidget(m_angle, 1);
    controls->addWidget(m_setReference);
    controls->addWidget(m_clearReference);
    m_clearReference->setEnabled(false);
    m_spectrumOf->setObjectName(QStringLiteral("spectrumOf"));
    // The order matters: index 0 is the source current and any other is the load voltage, as the
    // slot for this list reads it.
    m_spectrumOf->addItem(QStringLiteral("Espectro de la corriente de la fuente is"));
    m_spectrumOf->addItem(QStringLiteral("Espectro de la tensión en la carga vo"));
    // Side by side under the waveforms, in the width they take.
    for (QChartView* view : {m_characteristicView, m_spectrumView})
        view->setMinimumWidth(300);
    auto* spectrum = new QVBoxLayout;
    spectrum->addWidget(m_spectrumOf);
    spectrum->addWidget(m_spectrumView, 1);
    auto* lower = new QHBoxLayout;
    lower->addWidget(m_characteristicView, 1);
    lower->addLayout(spectrum, 1);
    auto* charts = new QVBoxLayout;
    // No gap between the waveforms and the gate strip, which belongs directly beneath them; the
    // space before the lower charts is added by hand instead.
    charts->setSpacing(0);
    charts->addWidget(m_waveformView, 1);
    charts->addWidget(m_gates);
    charts->addSpacing(6);
    charts->addLayout(lower, 1);
    // The circuit chosen, its diode, and its drawing beside the list.
    auto* kind = new QHBoxLayout;
    kind->addWidget(circuitLabel);
    kind->addWidget(m_circuit, 1);
    auto* side = new QVBoxLayout;
    side->addLayout(kind);
    side->addWidget(m_diode);
    side->addWidget(m_schematic);
    side->addWidget(m_table, 1);
    side->addWidget(m_copy);
    auto* body = new QHBoxLayout;
    body->addLayout(charts, 1);
    body->addLayout(side);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_saveFigure);
    buttons->addWidget(m_saveReport);
    buttons->addWidget(m_exportData);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(m_source);
    layout->addLayout(circuit);
    layout->addLayout(controls);
    layout->addWidget(m_message);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    // An angle change goes to UpdateAngle and not to UpdateCircuit: the characteristic's rows do
    // not depend on the angle chosen, so they are kept.
    connect(m_angle, &AngleControl::angleChanged, this, [this](double degrees) {
        // 360° fires where 0° does: the same row in every quantity.
        m_alpha = command::ControlAngle(degrees);
        UpdateAngle();
    });
    // Only the fields and E go back to the command's values. The angle, the circuit and the diode
    // stay as they were set in this window.
    connect(m_takeValues, &QPushButton::clicked, this, [this] {
        TakeCommandValues();
        UpdateCircuit();
    });
    auto* help = new QAction(QStringLiteral("Ayuda"), this);
    help->setObjectName(QStringLiteral("help"));
    help->setShortcut(QKeySequence::HelpContents);
    addAction(help);
    // The program may leave the help callback empty, and calling an empty std::function would
    // throw.
    connect(help, &QAction::triggered, this, [this] {
        if (m_services.showHelp)
            m_services.showHelp(this, QString::fromUtf8(kHelpHeading));
    });
    connect(m_diode, &QCheckBox::toggled, this, &AnalysisWindow::UpdateCircuit);
    connect(m_spectrumOf, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_spectrum->SetOf(index == 0 ? SpectrumChart::Of::SourceCurrent : SpectrumChart::Of::LoadVoltage);
    });
    connect(m_circuit, &QComboBox::currentIndexChanged, this, &AnalysisWindow::UpdateCircuit);
    connect(m_copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_table->TabSeparated()); });
    connect(m_saveFigure, &QPushButton::clicked, this, &AnalysisWindow::SaveFigureAs);
    connect(m_saveReport, &QPushButton::clicked, this, &AnalysisWindow::SaveReportAs);
    connect(m_setReference, &QPushButton::clicked, this, [this] { SetReference(true); });
    connect(m_clearReference, &QPushButton::clicked, this, [this] { SetReference(false); });
    connect(waveform, &QAction::triggered, this, &AnalysisWindow::ExportWaveform);
    connect(characteristic, &QAction::triggered, this, &AnalysisWindow::ExportCharacteristic);
    connect(harmonics, &QAction::triggered, this, &AnalysisWindow::ExportHarmonics);
    // Last, because it colours the gate strip and the cursor, which exist only after the body
    // above has made them.
    ApplyLook();
}

// Takes over the program's values and either analyses them at once, when the window is visible, or
// leaves the work to showEvent. In the second case the characteristic's rows are started on a
// thread, and UpdateCircuit collects them.
void AnalysisWindow::ShowCommand(const simulation::CircuitParameters& command, Source source)
{
    m_command = command;
    m_from = source;
    m_alpha = command::ControlAngle(command.alpha);
    m_angle->SetAngle(m_alpha);
    TakeCommandValues();
    // While this is set, UpdateAngle returns at once and showEvent knows that it has an analysis
    // to do; UpdateCircuit clears it.
    m_stale = true;
    if (isVisible()) {
        UpdateCircuit();
        return;
    }
    // Its longest part, on a thread of its own while the window is laid out and polished.
    m_comingFor = CurrentCircuit();
    // The thread works on its own copy of the circuit and touches no member. An exception in it is
    // kept in the future and comes out of get() in UpdateCircuit. If an earlier future from
    // std::async is still held, this assignment waits for its thread to end.
    m_comingRows = std::async(std::launch::async, [circuit = m_comingFor] {
        return CharacteristicChart::RowsOf(circuit);
    });
}

void AnalysisWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events also come when a window is restored or shown again; with nothing new to analyse,
    // the results already there are kept.
    if (m_stale)
        UpdateCircuit();
}

void AnalysisWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The charts' colours are set by hand and do not follow the palette, so they are chosen again
    // when it changes, as when the desktop switches between light and dark.
    if (event->type() == QEvent::PaletteChange)
        ApplyLook();
}

void AnalysisWindow::ApplyLook()
{
    const ChartLook& look = LookOf(LookFor(palette()));
    m_waveform->SetLook(look);
    m_characteristic->SetLook(look);
    m_spectrum->SetLook(look);
    // The current's path in the load current's colour; the groups' gates in vo's and vT's.
    m_schematic->SetHighlight(look.waveform[3]);
    m_gates->SetColours(look.waveform[1], look.waveform[2]);
    m_cursor->SetColour(look.text);
}

// Everything that is analysed passes through here. It relies on the enabled state of the diode and
// E, so ApplyCircuitRules must have run for the chosen circuit; UpdateCircuit does that before it
// analyses. For rows begun earlier, the comparison there catches any difference.
thyristor::Circuit AnalysisWindow::CurrentCircuit() const
{
    // A diode or an E the circuit does not admit is kept for the next circuit, not analysed.
    return command::CircuitOf(m_values, m_alpha, m_diode->isChecked() && m_diode->isEnabled(), CurrentKind(),
                              m_emfField->isEnabled() ? m_emf : 0);
}

thyristor::Kind AnalysisWindow::CurrentKind() const
{
    // The list's order must be that of kKinds, as the index is used directly; kCircuitTitles is
    // read by the same index. A list with no selection gives -1, which is taken as the first
    // circuit.
    return thyristor::kKinds[static_cast<std::size_t>(std::max(0, m_circuit->currentIndex()))];
}

void AnalysisWindow::ApplyCircuitRules()
{
    const thyristor::Kind kind = CurrentKind();
    // The diode is tried without an E and the E without a diode, so that a refusal of one is not
    // caused by the other. Disabling leaves the tick and the text alone, and emits neither toggled
    // nor textChanged, so this does not run UpdateCircuit again.
    m_diode->setEnabled(Admits(kind, true, 0));
    m_emfField->setEnabled(Admits(kind, false, 1));
}

void AnalysisWindow::FromEmfField()
{
    // E has a member of its own, since the command's parameters have no place for it.
    m_emf = command::TextToNumber(m_emfField->text());
    m_fieldCheck->MarkUnread();
    m_source->setText(ValuesText());
    UpdateCircuit();
}

// Makes the fields and the values behind them equal to the last command. It does not analyse: the
// caller runs UpdateCircuit, or marks the window stale first, once all the values are in place.
void AnalysisWindow::TakeCommandValues()
{
    m_values = m_command;
    // Without this each setText below would run FromField, and the window would analyse circuits
    // made half of old and half of new values.
    m_filling = true;
    for (std::size_t k = 0; k < kFields; ++k)
        m_fields[k]->setText(FieldText(m_command.*kCircuitFields[k].value));
    // The command has no E, so taking its values means none. The text is written while m_filling
    // is still set, and so must agree with the member by itself.
    m_emf = 0;
    m_emfField->setText(QStringLiteral("0"));
    m_filling = false;
    m_fieldCheck->MarkUnread();
    m_source->setText(ValuesText());
}

// Carries one field's text into m_values and analyses again. The other values are not read back
// from their texts, so they keep their full value.
void AnalysisWindow::FromField(std::size_t field)
{
    // Read as the main window reads its fields; what is not read whole is marked.
    m_values.*kCircuitFields[field].value = command::TextToNumber(m_fields[field]->text());
    m_fieldCheck->MarkUnread();
    // Written before the analysis, so that the line on the values is right even when the circuit
    // is then refused.
    m_source->setText(ValuesText());
    UpdateCircuit();
}

// The full analysis, for a change of anything but the angle: it applies the circuit's rules, draws
// the schematic, obtains the characteristic's rows and ends in UpdateAngle for whatever depends on
// the angle. A refusal leaves the window with neither rows nor wave.
void AnalysisWindow::UpdateCircuit()
{
    // Cleared first, since UpdateAngle at the end would otherwise return without doing anything.
    m_stale = false;
    ApplyCircuitRules();
    {
        // Outside the try, so that the schematic is told of the chosen circuit even when its
        // values are refused below.
        const thyristor::Circuit drawn = CurrentCircuit();
        m_schematic->SetCircuit(drawn.kind, drawn.freewheelingDiode, drawn.emf != 0);
    }
    try {
        const thyristor::Circuit circuit = CurrentCircuit();
        // The rows begun by ShowCommand serve if only the angle has changed since. Then get()
        // waits for the thread if it is still working, throws what the thread threw, and leaves
        // the future invalid, so the check after this finds a valid one only when its rows were
        // not used.
        if (m_comingRows.valid() && SameCharacteristic(circuit, m_comingFor))
            m_rows = m_comingRows.get();
        else
            m_rows = CharacteristicChart::RowsOf(circuit);
        if (m_comingRows.valid())
            m_comingRows = {}; // waits for the one no longer wanted
    } catch (const std::exception& error) {
        // Emptied because the old rows belong to another circuit, and the figure, the report and
        // the characteristic's export all take empty rows as nothing to save. The chart is cleared
        // here and not in Refuse, which also serves refusals that leave the rows valid.
        m_rows.clear();
        m_characteristic->Clear();
        Refuse(command::RefusalMessage(error));
        return;
    }
    // The curves come before UpdateAngle, which marks the present angle on them.
    m_characteristic->Show(m_rows);
    m_spectrum->SetCircuit(CurrentCircuit());
    UpdateAngle();
}

// The part of the analysis that depends on the angle: the wave, its harmonics, and everything
// drawn or listed from them. It takes m_rows as they are, so UpdateCircuit must have run since the
// circuit last changed.
void AnalysisWindow::UpdateAngle()
{
    if (m_stale)
        return; // the values are analysed when the window shows
    std::vector<thyristor::Harmonic> harmonics;
    try {
        // If the wave cannot be built the optional is left empty, and if the harmonics fail Refuse
        // empties it, so no wave of the former angle survives a refusal.
        m_wave.emplace(CurrentCircuit());
        harmonics = thyristor::Harmonics(CurrentCircuit(), SpectrumChart::kLastHarmonic);
    } catch (const std::exception& error) {
        Refuse(command::RefusalMessage(error));
        return;
    }
    // A reference into m_wave, good only until the next emplace or reset.
    const thyristor::Quantities& q = m_wave->quantities();
    m_waveform->Show(*m_wave, m_rows);
    m_spectrum->Show(harmonics, q);
    m_gates->Show(*m_wave);
    m_schematic->Show(*m_wave);
    m_cursor->SetStart(q.alphaDegrees);
    // After Show, so that the instant under the cursor is looked up in the new wave and not in the
    // former one.
    m_schematic->ShowAt(m_cursor->angle());
    if (!m_rows.empty())
        m_characteristic->MarkAngle(q);
    m_table->Show(q, m_diode->isChecked());
    const QString remark = command::NotesMessage(thyristor::Notes(CurrentCircuit()));
    m_message->setText(remark);
    m_message->setVisible(!remark.isEmpty());
    // Undoes the bold type that Refuse gives the message: a remark is not an error.
    QFont plain = m_message->font();
    plain.setBold(false);
    m_message->setFont(plain);
    // The figure and the report need the characteristic's rows as well as the wave; their slots
    // check the same two conditions. The reference needs the wave alone.
    m_saveFigure->setEnabled(!m_rows.empty());
    m_saveReport->setEnabled(!m_rows.empty());
    m_setReference->setEnabled(true);
    m_exportData->setEnabled(true);
}

// Keeps the present wave as the reference to compare with, or drops the one kept. Asked to keep
// when there is no wave, it ends with no reference.
void AnalysisWindow::SetReference(bool keep)
{
    m_reference.reset();
    m_referenceHarmonics.clear();
    if (keep && m_wave) {
        // A copy, so that the reference stays the same when UpdateAngle replaces m_wave.
        m_reference = m_wave;
        // Computed from the reference's own circuit, so that they stay its harmonics whatever the
        // fields say later.
        m_referenceHarmonics = thyristor::Harmonics(m_reference->circuit(), SpectrumChart::kLastHarmonic);
    }
    // The charts are given addresses of this window's members, so they have to be told again after
    // each change of the reference, with null when there is none.
    m_waveform->SetReference(m_reference ? &*m_reference : nullptr);
    m_spectrum->SetReference(m_reference ? &m_referenceHarmonics : nullptr);
    // The axes reach the reference too.
    if (m_wave)
        m_waveform->Show(*m_wave, m_rows);
    m_clearReference->setEnabled(m_reference.has_value());
}

// Leaves the window without results and says why. It is reached from UpdateCircuit and
// UpdateAngle, and the next successful UpdateAngle restores what it clears and disables. The
// reference is not touched, so it can be compared with the next valid circuit.
void AnalysisWindow::Refuse(const QString& reason)
{
    // The empty wave is the sign of a refused circuit: the cursor's callback, the saves, two of
    // the exports and SetReference all check it.
    m_wave.reset();
    m_waveform->Clear();
    m_spectrum->Clear();
    m_gates->Clear();
    m_schematic->Clear();
    // Only the mark goes, since the curves may still be right for the circuit when just the angle
    // was refused.
    m_characteristic->Unmark();
    m_table->Clear();
    m_message->setText(QStringLiteral("No se puede analizar el circuito: %1").arg(reason));
    m_message->show();
    QFont bold = m_message->font();
    bold.setBold(true);
    m_message->setFont(bold);
    m_saveFigure->setEnabled(false);
    m_saveReport->setEnabled(false);
    m_setReference->setEnabled(false);
    m_exportData->setEnabled(false);
}

// The line above the fields: the command's values as they came, angle included, and whether this
// window now analyses others. It has to be set again after any change to m_values, m_emf or the
// command.
QString AnalysisWindow::ValuesText() const
{
    const QString values = QStringLiteral("Vm = %1 V, f = %2 Hz, R = %3 Ω, L = %4 H, α = %5°")
                               .arg(output::ShortestText(m_command.Vm), output::ShortestText(m_command.f),
                                    output::ShortestText(m_command.R), output::ShortestText(m_command.L),
                                    output::ShortestText(m_command.alpha));
    bool changed = false;
    for (const CircuitField& field : kCircuitFields) {
        const double mine = m_values.*field.value;
        const double main = m_command.*field.value;
        // NaN differs from itself, so two of them are taken as equal here; otherwise a field just
        // filled from the command would count as changed.
        changed = changed || !(mine == main || (std::isnan(mine) && std::isnan(main)));
    }
    // The command has no E, so any value but zero makes this another circuit.
    changed = changed || m_emf != 0;
    const QString own = changed
        ? QStringLiteral(" Esta ventana analiza los valores de sus campos; «Tomar de la ventana principal» los devuelve.")
        : QStringLiteral(" Los campos y el ángulo de disparo de esta ventana solo cambian el análisis.");
    return (m_from == Source::PlotCommand
                ? QStringLiteral("Valores de la última orden «Graficar»: %1.").arg(values)
                : QStringLiteral("Valores de los campos (todavía no se ha graficado): %1.").arg(values))
        + own;
}

// The name is made from the values analysed and this window's angle, not from the command's. With
// the diode ticked, the stem "tiristor" becomes "tiristor-diodo".
QString AnalysisWindow::ProposedName(const QString& stem, const QString& extension) const
{
    simulation::CircuitParameters analysed = m_values;
    analysed.alpha = m_alpha;
    return command::ResultFileName(m_diode->isChecked() ? stem + QStringLiteral("-diodo") : stem, analysed, extension);
}

// Needs a wave, which it reads without checking; SaveFigureAs checks first. The reference goes in
// as a pointer to m_reference, so the figure should be used before the reference changes, as it is
// there, within one statement.
Figure AnalysisWindow::CurrentFigure() const
{
    const thyristor::Quantities& q = m_wave->quantities();
    const thyristor::Circuit analysed = CurrentCircuit();
    QString circuit = QStringLiteral("Vm = %1 V, f = %2 Hz, R = %3 Ω, L = %4 H")
                          .arg(output::ShortestText(m_values.Vm), output::ShortestText(m_values.f),
                               output::ShortestText(m_values.R), output::ShortestText(m_values.L));
    // Read from the analysed circuit and not from the field, so an E that the circuit does not
    // admit is left out of the caption.
    if (analysed.emf != 0)
        circuit += QStringLiteral(", E = %1 V").arg(output::ShortestText(analysed.emf));
    circuit += QStringLiteral(", α = %1°").arg(DegreesText(m_alpha));
    // Says nothing of the diode for a circuit that does not admit one; there the words "sin diodo"
    // would suggest a choice.
    if (m_diode->isEnabled())
        circuit += analysed.freewheelingDiode ? QStringLiteral(", con diodo de libre circulación")
                                              : QStringLiteral(", sin diodo de libre circulación");
    const auto kind = static_cast<std::size_t>(std::max(0, m_circuit->currentIndex()));
    return {QStringLiteral("Análisis del tiristor: %1, carga %2")
                .arg(QString::fromUtf8(kCircuitTitles[kind]),
                     analysed.emf != 0 ? QStringLiteral("R–L–E") : QStringLiteral("R–L")),
            {circuit, ResultsLine(q)},
            *m_wave,
            m_rows,
            m_waveformView->size(),
            m_reference ? &*m_reference : nullptr};
}

void AnalysisWindow::SaveFigureAs()
{
    // The button is disabled in this state too; the check here protects CurrentFigure, which reads
    // the wave directly.
    if (!m_wave || m_rows.empty())
        return;
    const auto chosen = AskFormatPath(this, m_services, QStringLiteral("Guardar figura"),
                                      ProposedName(QStringLiteral("tiristor"), QStringLiteral("png")), kFigureFilters,
                                      QStringLiteral("La figura se guarda como PNG, SVG o PDF: elija un nombre que termine en .png, "
                                                     ".svg o .pdf, o ninguna terminación para la del tipo elegido."));
    if (chosen)
        WarnIfFailed(SaveFigure(chosen->first, chosen->second, CurrentFigure(), m_services.saveAtomically));
}

void AnalysisWindow::SaveReportAs()
{
    if (!m_wave || m_rows.empty())
        return;
    const auto chosen = AskFormatPath(this, m_services, QStringLiteral("Informe"),
                                      ProposedName(QStringLiteral("informe"), QStringLiteral("pdf")), kReportFilters,
                                      QStringLiteral("El informe se guarda como PDF: elija un nombre que termine en .pdf, "
                                                     "o ninguno."));
    if (!chosen)
        return;
    // Computed again because UpdateAngle keeps its list only in a local variable. They are taken
    // from the wave's own circuit, so that they belong to the curves beside them.
    const std::vector<thyristor::Harmonic> harmonics = thyristor::Harmonics(m_wave->circuit(), SpectrumChart::kLastHarmonic);
    // The spectrum's choice and the table's rows are taken from the widgets, so that the report
    // shows what the window shows.
    const Report report{ReportTitle(),
                        ReportDate(QDateTime::currentDateTime()),
                        ReportLines(*m_wave, m_reference ? &*m_reference : nullptr),
                        *m_wave,
                        m_rows,
                        harmonics,
                        m_spectrum->of(),
                        m_table->ShownRows(),
                        m_reference ? &*m_reference : nullptr,
                        m_reference ? &m_referenceHarmonics : nullptr};
    WarnIfFailed(SaveReport(chosen->first, report, m_services.saveAtomically));
}

void AnalysisWindow::ExportWaveform()
{
    if (!m_wave)
        return;
    // Held in this function while Export runs: the callback takes them by reference and must not
    // be kept after it returns.
    const std::vector<thyristor::Sample> samples = m_wave->TwoPeriods(kWaveformSamples);
    Export(QStringLiteral("forma-de-onda"), [this, &samples](QIODevice& device, output::CsvFormat format) {
        output::WriteWaveformCsv(samples, device, format, m_wave->circuit());
    });
}

void AnalysisWindow::ExportCharacteristic()
{
    // Its lines hold the circuit's values already.
    if (!m_rows.empty())
        Export(QStringLiteral("caracteristica"),
               [this](QIODevice& device, output::CsvFormat format) { output::WriteAnalysisCsv(m_rows, device, format); });
}

void AnalysisWindow::ExportHarmonics()
{
    if (!m_wave)
        return;
    // Computed from the wave's circuit, which is also the one written to the file with them.
    const std::vector<thyristor::Harmonic> harmonics = thyristor::Harmonics(m_wave->circuit(), SpectrumChart::kLastHarmonic);
    Export(QStringLiteral("armonicos"), [this, &harmonics](QIODevice& device, output::CsvFormat format) {
        output::WriteHarmonicsCsv(harmonics, device, format, m_wave->circuit());
    });
}

// The common path of the three exports: it asks for the file, saves through the program's callback
// and reports a failure. The caller supplies only the name's stem and the function that writes the
// contents.
void AnalysisWindow::Export(const QString& stem, const std::function<void(QIODevice&, output::CsvFormat)>& write)
{
    // Empty only before the first export. Afterwards it holds the filter last chosen, which the
    // next export proposes again.
    if (m_csvFilter.isEmpty())
        m_csvFilter = output::CsvFilter(output::CsvFormat::Plain);
    const QString path = m_services.askSaveFileName(this, QStringLiteral("Exportar datos"),
                                                    ProposedName(stem, QStringLiteral("csv")),
                                                    output::CsvFilters(), &m_csvFilter);
    if (path.isEmpty())
        return;
    // The CSV's format comes from the filter chosen and not from the file's name.
    const output::CsvFormat format = output::CsvFormatOf(m_csvFilter);
    // A value that is not finite is refused before the file's first byte, so
    // that an old file keeps its contents; it is said as it is, not as a
    // failed write.
    std::optional<QString> refused;
    // In both directions an empty optional means success and a text means failure: the callback
    // tells the save, and the save tells this window.
    const std::optional<QString> failure =
        m_services.saveAtomically(path, [&write, &refused, format](QIODevice& device) -> std::optional<QString> {
            try {
                // A failed write is remembered by the save and refused when it ends.
                write(device, format);
            } catch (const output::NonFiniteValue& value) {
                refused = QString::fromUtf8(value.what());
                return refused;
            }
            return std::nullopt;
        });
    // The refusal goes first because the save also returns a failure when the callback refuses,
    // and the user should read the reason itself.
    WarnIfFailed(refused ? refused : failure);
}

// Takes the result of a save as it comes: empty means that it succeeded, and nothing is shown.
void AnalysisWindow::WarnIfFailed(const std::optional<QString>& failure)
{
    if (failure)
        Warn(*failure);
}

void AnalysisWindow::Warn(const QString& text)
{
    QMessageBox::warning(this, m_services.messageCaption, text);
}

} // namespace analysis
