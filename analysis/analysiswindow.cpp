// SPDX-License-Identifier: GPL-3.0-or-later

#include "analysiswindow.h"

#include <utility>

#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "anglecontrol.h"
#include "characteristicchart.h"
#include "chartlook.h"
#include "commandcircuit.h"
#include "figure.h"
#include "marks.h"
#include "nonfinite.h"
#include "quantitiestable.h"
#include "resultnames.h"
#include "savefile.h"
#include "shortesttext.h"
#include "thyristorcsv.h"
#include "waveformchart.h"

namespace analysis {

namespace {

// The characteristic's angles, in degrees.
constexpr double kCharacteristicStep = 1;
// The waveform's file has as many samples as the command line writes by default.
constexpr int kWaveformSamples = 3601;

QChartView* ViewOf(QChart* chart, const char* name, QWidget* parent)
{
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing);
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

AnalysisWindow::AnalysisWindow(WindowServices services, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_services(std::move(services))
    , m_source(new QLabel(this))
    , m_message(new QLabel(this))
    , m_angle(new AngleControl(this))
    , m_diode(new QCheckBox(QStringLiteral("&Diodo de libre circulación"), this))
    , m_waveform(new WaveformChart)
    , m_characteristic(new CharacteristicChart)
    , m_waveformView(ViewOf(m_waveform, "waveformView", this))
    , m_characteristicView(ViewOf(m_characteristic, "characteristicView", this))
    , m_table(new QuantitiesTable(this))
    , m_copy(Button(QStringLiteral("&Copiar tabla"), "copyTable", this))
    , m_saveFigure(Button(QStringLiteral("&Guardar figura…"), "saveFigure", this))
    , m_exportData(Button(QStringLiteral("&Exportar datos…"), "exportData", this))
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
    m_table->setMinimumWidth(340);

    auto* exportMenu = new QMenu(m_exportData);
    QAction* waveform = exportMenu->addAction(QStringLiteral("Forma de onda (CSV)…"));
    waveform->setObjectName(QStringLiteral("exportWaveform"));
    QAction* characteristic = exportMenu->addAction(QStringLiteral("Característica de control (CSV)…"));
    characteristic->setObjectName(QStringLiteral("exportCharacteristic"));
    m_exportData->setMenu(exportMenu);

    auto* controls = new QHBoxLayout;
    controls->addWidget(m_angle, 1);
    controls->addSpacing(16);
    controls->addWidget(m_diode);
    auto* charts = new QVBoxLayout;
    charts->addWidget(m_waveformView, 1);
    charts->addWidget(m_characteristicView, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(m_table, 1);
    side->addWidget(m_copy);
    auto* body = new QHBoxLayout;
    body->addLayout(charts, 1);
    body->addLayout(side);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_saveFigure);
    buttons->addWidget(m_exportData);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(m_source);
    layout->addLayout(controls);
    layout->addWidget(m_message);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    connect(m_angle, &AngleControl::angleChanged, this, [this](double degrees) {
        m_alpha = degrees;
        UpdateAngle();
    });
    connect(m_diode, &QCheckBox::toggled, this, &AnalysisWindow::UpdateCircuit);
    connect(m_copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_table->TabSeparated()); });
    connect(m_saveFigure, &QPushButton::clicked, this, &AnalysisWindow::SaveFigureAs);
    connect(waveform, &QAction::triggered, this, &AnalysisWindow::ExportWaveform);
    connect(characteristic, &QAction::triggered, this, &AnalysisWindow::ExportCharacteristic);
    ApplyLook();
}

void AnalysisWindow::ShowCommand(const simulation::CircuitParameters& command, Source source)
{
    m_command = command;
    m_from = source;
    m_alpha = ControlAngle(command.alpha);
    m_angle->SetAngle(m_alpha);
    m_source->setText(ValuesText());
    m_stale = true;
    if (isVisible())
        UpdateCircuit();
}

void AnalysisWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_stale)
        UpdateCircuit();
}

void AnalysisWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        ApplyLook();
}

void AnalysisWindow::ApplyLook()
{
    const ChartLook& look = LookOf(LookFor(palette()));
    m_waveform->SetLook(look);
    m_characteristic->SetLook(look);
}

thyristor::Circuit AnalysisWindow::CurrentCircuit() const
{
    return CircuitOf(m_command, m_alpha, m_diode->isChecked());
}

void AnalysisWindow::UpdateCircuit()
{
    m_stale = false;
    try {
        m_rows = thyristor::Characteristic(CurrentCircuit(), 0, CharacteristicChart::kLastAngle, kCharacteristicStep);
    } catch (const std::exception& error) {
        m_rows.clear();
        m_characteristic->Clear();
        Refuse(QString::fromUtf8(error.what()));
        return;
    }
    m_characteristic->Show(m_rows);
    UpdateAngle();
}

void AnalysisWindow::UpdateAngle()
{
    if (m_stale)
        return; // the values are analysed when the window shows
    try {
        m_wave.emplace(CurrentCircuit());
    } catch (const std::exception& error) {
        Refuse(QString::fromUtf8(error.what()));
        return;
    }
    const thyristor::Quantities& q = m_wave->quantities();
    m_waveform->Show(*m_wave, m_rows);
    if (!m_rows.empty())
        m_characteristic->MarkAngle(q);
    m_table->Show(q, m_diode->isChecked());
    const QString remark = QString::fromStdString(thyristor::Remark(CurrentCircuit()));
    m_message->setText(remark);
    m_message->setVisible(!remark.isEmpty());
    QFont plain = m_message->font();
    plain.setBold(false);
    m_message->setFont(plain);
    m_saveFigure->setEnabled(!m_rows.empty());
    m_exportData->setEnabled(true);
}

void AnalysisWindow::Refuse(const QString& reason)
{
    m_wave.reset();
    m_waveform->Clear();
    m_characteristic->Unmark();
    m_table->Clear();
    m_message->setText(QStringLiteral("No se puede analizar el circuito: %1").arg(reason));
    m_message->show();
    QFont bold = m_message->font();
    bold.setBold(true);
    m_message->setFont(bold);
    m_saveFigure->setEnabled(false);
    m_exportData->setEnabled(false);
}

QString AnalysisWindow::ValuesText() const
{
    const QString values = QStringLiteral("Vm = %1 V, f = %2 Hz, R = %3 Ω, L = %4 H, α = %5°")
                               .arg(output::ShortestText(m_command.Vm), output::ShortestText(m_command.f),
                                    output::ShortestText(m_command.R), output::ShortestText(m_command.L),
                                    output::ShortestText(m_command.alpha));
    return m_from == Source::PlotCommand
        ? QStringLiteral("Valores de la última orden «Graficar»: %1. El ángulo de disparo de esta ventana "
                         "solo cambia el análisis.")
              .arg(values)
        : QStringLiteral("Valores de los campos (todavía no se ha graficado): %1.").arg(values);
}

QString AnalysisWindow::ProposedName(const QString& stem, const QString& extension) const
{
    simulation::CircuitParameters analysed = m_command;
    analysed.alpha = m_alpha;
    return output::ResultFileName(m_diode->isChecked() ? stem + QStringLiteral("-diodo") : stem, analysed, extension);
}

Figure AnalysisWindow::CurrentFigure() const
{
    const thyristor::Quantities& q = m_wave->quantities();
    const QString circuit = QStringLiteral("Vm = %1 V, f = %2 Hz, R = %3 Ω, L = %4 H, α = %5°, %6")
                                .arg(output::ShortestText(m_command.Vm), output::ShortestText(m_command.f),
                                     output::ShortestText(m_command.R), output::ShortestText(m_command.L),
                                     DegreesText(m_alpha),
                                     m_diode->isChecked() ? QStringLiteral("con diodo de libre circulación")
                                                          : QStringLiteral("sin diodo de libre circulación"));
    const QString results = QStringLiteral("β = %1°, γ = %2°, Io media = %3 A, Io eficaz = %4 A, Vo media = %5 V, "
                                           "factor de potencia = %6")
                                .arg(DegreesText(q.betaDegrees), DegreesText(q.gammaDegrees), ValueText(q.ioAverage),
                                     ValueText(q.ioRms), ValueText(q.voAverage), ValueText(q.powerFactor));
    return {QStringLiteral("Análisis del tiristor: rectificador controlado de media onda, carga R–L"),
            {circuit, results},
            *m_wave,
            m_rows,
            m_waveformView->size()};
}

void AnalysisWindow::SaveFigureAs()
{
    if (!m_wave || m_rows.empty())
        return;
    const QString path = m_services.askSaveFileName(this, QStringLiteral("Guardar figura"),
                                                    ProposedName(QStringLiteral("tiristor"), QStringLiteral("png")),
                                                    QStringLiteral("Figuras PNG, SVG o PDF (*.png *.svg *.pdf)"));
    if (path.isEmpty())
        return;
    const std::optional<FigureFormat> format = FigureFormatOf(path);
    if (!format) {
        Warn(QStringLiteral("La figura se guarda como PNG, SVG o PDF: elija un nombre que termine en .png, .svg "
                            "o .pdf."));
        return;
    }
    try {
        SaveFigure(path, *format, CurrentFigure(), m_services.saveAtomically);
    } catch (const output::SaveError& error) {
        Warn(QString::fromUtf8(error.what()));
    }
}

void AnalysisWindow::ExportWaveform()
{
    if (!m_wave)
        return;
    const std::vector<thyristor::Sample> samples = m_wave->TwoPeriods(kWaveformSamples);
    Export(QStringLiteral("forma-de-onda"), [&samples](QIODevice& device) { output::WriteWaveformCsv(samples, device); });
}

void AnalysisWindow::ExportCharacteristic()
{
    if (!m_rows.empty())
        Export(QStringLiteral("caracteristica"), [this](QIODevice& device) { output::WriteAnalysisCsv(m_rows, device); });
}

void AnalysisWindow::Export(const QString& stem, const std::function<void(QIODevice&)>& write)
{
    const QString path = m_services.askSaveFileName(this, QStringLiteral("Exportar datos"),
                                                    ProposedName(stem, QStringLiteral("csv")),
                                                    QStringLiteral("Archivos CSV (*.csv)"));
    if (path.isEmpty())
        return;
    try {
        // A failed write is remembered by the save and refused when it ends.
        m_services.saveAtomically(path, [&write](QIODevice& device) {
            write(device);
            return true;
        });
    } catch (const output::SaveError& error) {
        Warn(QString::fromUtf8(error.what()));
    } catch (const output::NonFiniteValue& refused) {
        // Refused before its first byte: an old file keeps its contents.
        Warn(QString::fromUtf8(refused.what()));
    }
}

void AnalysisWindow::Warn(const QString& text)
{
    QMessageBox::warning(this, m_services.messageCaption, text);
}

} // namespace analysis
