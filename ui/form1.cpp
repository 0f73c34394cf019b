// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/form1.h"

#include <array>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

#include "analysis/fieldcheck.h"
#include "command/fieldtexts.h"
#include "command/plotcommand.h"
#include "command/programinfo.h"
#include "command/resultnames.h"
#include "command/runerrormessage.h"
#include "simulation/circuitrun.h"
#include "ui/helpwindow.h"
#include "ui/longrunprogress.h"
#include "ui/plotmenu.h"
#include "ui/plotreadout.h"
#include "ui/plotwidget.h"
#include "ui/pointexportdialog.h"
#include "ui/thyristoractions.h"
#include "ui/windowactions.h"
#include "ui/windowshortcuts.h"

namespace ui {

namespace {

template <typename Widget>
Widget* Place(Widget* widget, const char* name, int left, int top, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(Form1::Twips(left), Form1::Twips(top), Form1::Twips(width),
                        Form1::Twips(height));
    return widget;
}

// Where a field of the command and its caption stand, in twips, in the order
// of kPlotFields.
struct FieldPlace {
    const char* captionName;
    int captionLeft, captionTop, captionWidth;
    int left, top;
};

constexpr std::array<FieldPlace, 7> kFieldPlaces = {{
    {"Label1", 600, 6240, 975, 1920, 6240},
    {"Label2", 600, 6720, 1215, 1920, 6720},
    {"Label3", 600, 7200, 1215, 1920, 7200},
    {"Label4", 2880, 6240, 1455, 4440, 6240},
    {"Label5", 2880, 6720, 1215, 4440, 6720},
    {"Label6", 5400, 6240, 615, 6360, 6240},
    {"Label7", 5400, 6720, 855, 6360, 6720},
}};

// The fields before the two commands in the tab order; «Iteraciones» comes after them.
constexpr std::size_t kFieldsBeforeCommands = 6;
constexpr std::size_t kStepsField = 6;
static_assert(command::kPlotFields[kStepsField].text == &command::FieldTexts::N);

// Empty until the fonts are fitted: a line edit lays its text out again with
// every change of font, and each layout loads the glyphs of that size.
QLineEdit* Field(QWidget* parent, const command::FieldEntry<command::FieldTexts>& field, const FieldPlace& place)
{
    auto* edit = Place(new QLineEdit(parent), field.objectName, place.left, place.top, 615, 285);
    edit->setMaxLength(field.longestText);
    return edit;
}

QLabel* Caption(QWidget* parent, const command::FieldEntry<command::FieldTexts>& field, const FieldPlace& place)
{
    return Place(new QLabel(QLatin1String(field.caption), parent), place.captionName, place.captionLeft,
                 place.captionTop, place.captionWidth, 255);
}

QLabel* Heading(QWidget* parent, const char* name, const QString& text, int left)
{
    return Place(new QLabel(text, parent), name, left, 960, 1575, 255);
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text, int left)
{
    auto* button = Place(new QPushButton(text, parent), name, left, 6240, 1095, 735);
    button->setAutoDefault(false);
    return button;
}

QString Instructions()
{
    return QStringLiteral("Introduzca los valores de las variables en los encasillados y oprima el botón "
                          "para graficar. Para terminar oprima el botón de salir. ");
}

// The largest size, at most the font's own, at which every text fits its width.
// The result is complete in itself, so a child does not take its parent's weight.
QFont FittingFont(QFont font, const QList<QPair<QString, int>>& textsAndWidths)
{
    constexpr qreal kSmallest = 6;
    font.setResolveMask(QFont::AllPropertiesResolved);
    for (qreal size = font.pointSizeF(); size > kSmallest; size -= 0.25) {
        font.setPointSizeF(size);
        const QFontMetrics metrics(font);
        bool fits = true;
        for (const auto& [text, width] : textsAndWidths)
            fits = fits && metrics.horizontalAdvance(text) <= width;
        if (fits)
            return font;
    }
    font.setPointSizeF(kSmallest);
    return font;
}

// Restores the wait cursor of a running command when it goes out of scope.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

Form1::Form1(Use use, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral(
        "PROGRAMA PARA GRAFICAR EL FIRING DELAY ANGLE Y EL CONDUCTING ANGLE DEL SCR"));
    setFixedSize(Twips(11655), Twips(7695));
    if (use == Use::Batch)
        setUpdatesEnabled(false);

    LayOut();
    FitFonts();
    // The fields' first texts, in the fonts just chosen.
    Text1->setText(Instructions());
    Text1->setCursorPosition(0);
    const command::FieldTexts initial = command::InitialFieldTexts();
    for (std::size_t k = 0; k < m_fields.size(); ++k)
        m_fields[k]->setText(initial.*command::kPlotFields[k].text);
    Wire(use);
}

void Form1::LayOut()
{
    // Created in tab order, so the focus chain follows by itself.
    Frame1 = Place(new QGroupBox(QStringLiteral("Instrucciones: "), this), "Frame1", 240, 120, 9375, 615);
    Text1 = Place(new QLineEdit(Frame1), "Text1", 120, 240, 9015, 285);
    // Instructions, not input: read-only, without a frame, and skipped by Tab.
    Text1->setReadOnly(true);
    Text1->setFrame(false);
    Text1->setFocusPolicy(Qt::NoFocus);
    QPalette instructions = Text1->palette();
    instructions.setColor(QPalette::Base, instructions.color(QPalette::Button));
    Text1->setPalette(instructions);

    const QSize plotSize(Twips(5535), Twips(4695));
    Pic1 = Place(new PlotWidget(plotSize, this), "Pic1", 240, 1320, 5535, 4695);
    Pic2 = Place(new PlotWidget(plotSize, this), "Pic2", 5880, 1320, 5535, 4695);

    for (std::size_t k = 0; k < kFieldsBeforeCommands; ++k)
        m_captions[k] = Caption(this, command::kPlotFields[k], kFieldPlaces[k]);
    for (std::size_t k = 0; k < kFieldsBeforeCommands; ++k)
        m_fields[k] = Field(this, command::kPlotFields[k], kFieldPlaces[k]);
    OnGraficar = Button(this, "OnGraficar", QStringLiteral("Graficar"), 7560);
    OnSalir = Button(this, "OnSalir", QStringLiteral("Salir"), 9000);
    for (std::size_t k = kFieldsBeforeCommands; k < m_fields.size(); ++k) {
        m_fields[k] = Field(this, command::kPlotFields[k], kFieldPlaces[k]);
        m_captions[k] = Caption(this, command::kPlotFields[k], kFieldPlaces[k]);
    }
    Label8 = Heading(this, "Label8", QStringLiteral("Firing Delay Angle"), 360);
    Label9 = Heading(this, "Label9", QStringLiteral("Conducting Angle"), 6000);

    // Each caption names its field, for the keyboard and for screen readers.
    for (std::size_t k = 0; k < m_fields.size(); ++k) {
        m_captions[k]->setBuddy(m_fields[k]);
        m_fields[k]->setAccessibleName(m_captions[k]->text());
    }
    // And each plot is named by its heading, for screen readers.
    Pic1->setAccessibleName(Label8->text());
    Pic1->setAccessibleDescription(QStringLiteral("Corriente i (A) frente al tiempo t (s): en cian, los puntos cuya "
                                                  "fase ω·t no ha pasado el ángulo de disparo."));
    Pic2->setAccessibleName(Label9->text());
    Pic2->setAccessibleDescription(QStringLiteral("Corriente i (A) frente al tiempo t (s): en magenta, los puntos "
                                                  "cuya fase ω·t ya pasó el ángulo de disparo."));
}

void Form1::Wire(Use use)
{
    QList<QLineEdit*> finite;
    for (std::size_t k = 0; k < m_fields.size(); ++k) {
        connect(m_fields[k], &QLineEdit::returnPressed, OnGraficar, &QPushButton::click);
        if (command::kPlotFields[k].finiteOnly)
            finite.append(m_fields[k]);
    }
    m_fieldCheck = new analysis::FieldCheck({m_fields.begin(), m_fields.end()}, finite, this);

    connect(OnGraficar, &QPushButton::clicked, this, &Form1::OnGraficar_Click);
    connect(OnSalir, &QPushButton::clicked, this, &Form1::OnSalir_Click);
    // Owned by the button, so it stays live with it while a run holds the window's input.
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), OnSalir, OnSalir, &QPushButton::click,
                  Qt::ApplicationShortcut);

    m_exportPoints = new QAction(QStringLiteral("Exportar puntos…"), this);
    m_exportPoints->setObjectName(QStringLiteral("exportPoints"));
    m_exportPoints->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    m_exportPoints->setEnabled(false); // nothing to export before the first plot
    addAction(m_exportPoints);
    connect(m_exportPoints, &QAction::triggered, this, &Form1::ExportPoints);

    // The circuit with a real thyristor, beside the plots.
    m_thyristor = new ThyristorActions(
        this, [this] { return m_lastPlot ? m_lastPlot->ReadParameters() : std::nullopt; },
        [this] { return ReadFields(); });
    if (use == Use::Interactive) {
        AttachPlotTools();
        LetWindowShortcutsWin(this);
    }
    // An image of the whole window on Ctrl+S.
    CreateWindowImageAction(this, [this] {
        return command::ResultFileName(QStringLiteral("ventana"), m_lastPlot ? m_lastPlot->ReadParameters() : std::nullopt, QStringLiteral("png"));
    });
}

void Form1::AttachPlotTools()
{
    const QList<QAction*> windowActions = {m_exportPoints, m_thyristor->analysisAction(), m_thyristor->overlayAction(),
                                           CreateHelpAction(this), CreateAboutAction(this)};
    const std::pair<PlotWidget*, QString> plots[] = {{Pic1, QStringLiteral("disparo")}, {Pic2, QStringLiteral("conduccion")}};
    for (const auto& [pic, stem] : plots) {
        AttachPlotMenu(
            pic, [this, stem = stem] { return command::ResultFileName(stem, m_plotted, QStringLiteral("png")); }, windowActions);
        AttachReadout(pic, [this] { return m_plotted; });
    }
    RouteMenuKeyToPlots(this);
}

void Form1::SetMessageHandler(std::function<void(const QString&)> handler)
{
    m_messageHandler = std::move(handler);
}

void Form1::SetPointSink(simulation::PointSink* points)
{
    m_pointSink = points;
}

void Form1::TypeTexts(const command::FieldTexts& texts)
{
    for (std::size_t k = 0; k < m_fields.size(); ++k) {
        if (const QString& text = texts.*command::kPlotFields[k].text; m_fields[k]->text() != text)
            m_fields[k]->setText(text);
    }
}

void Form1::PressGraficar()
{
    OnGraficar->click();
}

command::FieldTexts Form1::Texts() const
{
    command::FieldTexts texts;
    for (std::size_t k = 0; k < m_fields.size(); ++k)
        texts.*command::kPlotFields[k].text = m_fields[k]->text();
    return texts;
}

void Form1::ExportPoints()
{
    if (m_lastPlot)
        AskAndExportPoints(
            this, *m_lastPlot, [this](const QString& text) { ShowMessage(QMessageBox::Warning, text); }, {OnSalir});
}

simulation::CircuitParameters Form1::ReadFields() const
{
    return command::ReadParameters(Texts());
}

void Form1::FitFonts()
{
    // The headings ask for their family by name and fall back to any sans serif.
    QFont heading(QStringLiteral("MS Sans Serif"));
    heading.setStyleHint(QFont::SansSerif);
    heading.setPointSizeF(8.25);
    heading.setWeight(QFont::Bold);
    // The layout is fixed and was drawn for small type: where the fonts of this
    // system are wider, they shrink until every caption fits its box.
    heading = FittingFont(heading, {{Label8->text(), Label8->contentsRect().width()}, {Label9->text(), Label9->contentsRect().width()}});
    for (QWidget* widget : {static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Label8),
                            static_cast<QWidget*>(Label9)})
        widget->setFont(heading);
    QList<QPair<QString, int>> captions;
    for (const QLabel* label : m_captions)
        captions.append({label->text(), label->contentsRect().width()});
    for (const QPushButton* button : {OnGraficar, OnSalir})
        captions.append({button->text(), button->width() - 8});
    const QFont window = FittingFont(font(), captions);
    for (QWidget* widget : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (widget != Frame1 && widget != Label8 && widget != Label9)
            widget->setFont(window);
    }
    // The instructions are one line; a margin of a few pixels stays for the edit's own padding.
    Text1->setFont(FittingFont(window, {{Instructions(), Text1->width() - 6}}));
}

void Form1::ShowMessage(QMessageBox::Icon icon, const QString& text)
{
    if (m_messageHandler) {
        m_messageHandler(text);
        return;
    }
    QMessageBox box(icon, command::ProgramName(), text, QMessageBox::Ok, this);
    // The command waits for the user here, so the pointer should not say busy.
    const bool busy = QGuiApplication::overrideCursor() != nullptr;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (busy)
        QGuiApplication::restoreOverrideCursor();
}

void Form1::OnGraficar_Click()
{
    const WaitCursor busy;
    m_lastPlot.emplace();
    m_exportPoints->setEnabled(true);
    command::PlotSite site;
    site.show = [this](command::PlotMessage kind, const QString& text) {
        ShowMessage(kind == command::PlotMessage::RunError ? QMessageBox::Warning : QMessageBox::NoIcon, text);
    };
    site.watch = [this](const auto& run) {
        m_plotted = m_lastPlot->parameters;
        LongRunProgress progress(this, QStringLiteral("Calculando la corriente"), {OnSalir});
        run(progress.Observer());
    };
    site.points = m_pointSink;
    site.completed = [this](const simulation::CircuitParameters& parameters) { m_thyristor->DrawOverlay(parameters, *Pic1, *Pic2); };
    site.failed = [this] {
        // What was drawn before the fault stays; the window carries on.
        Pic1->Flush();
        Pic2->Flush();
    };
    command::RunPlotCommand(Texts(), *Pic1, *Pic2, site, *m_lastPlot);
    // A step beyond the method's stability is the steps' field's to show, as a text read in part is.
    m_fieldCheck->MarkUnread({{m_fields[kStepsField], command::UnstableStepWarning(*m_lastPlot, Texts())}});
    if (const auto read = m_lastPlot->ReadParameters())
        m_thyristor->Follow(*read);
}

void Form1::OnSalir_Click()
{
    LongRunProgress::CancelActive(); // a run in progress returns to the event loop, which ends
    QCoreApplication::exit(0);
}

} // namespace ui
