// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <functional>
#include <future>
#include <optional>
#include <vector>

#include <QWidget>

#include "analysis/commandsource.h"
#include "analysis/windowservices.h"
#include "output/pointcsv.h"
#include "simulation/circuitparameters.h"
#include "thyristor/analysis.h"
#include "thyristor/harmonics.h"
#include "thyristor/waveform.h"

class QChartView;
class QIODevice;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace analysis {

class FieldCheck;
class AngleControl;
class CharacteristicChart;
class GateStrip;
class QuantitiesTable;
class Schematic;
class SpectrumChart;
class WaveformChart;
class WaveformCursor;
struct Figure;

// "Análisis del tiristor": the circuit of a plot command with a real
// thyristor, with values and a firing angle of the window's own. Its
// waveforms over two periods, its control characteristic and its quantities
// follow the angle control and the values' fields live; the figure and the
// data can be saved.
class AnalysisWindow : public QWidget {
    Q_OBJECT

public:
    using Source = analysis::Source;

    AnalysisWindow(WindowServices services, QWidget* parent);

    // Analyses these values from the command's own firing angle on; the
    // fields take them. While the window is hidden, the work waits until it
    // shows.
    void ShowCommand(const simulation::CircuitParameters& command, Source source);

    // The angle analysed, in [0, 360) unless the one given was not finite.
    double alpha() const { return m_alpha; }

    // The fields of the circuit's values, in the order shown.
    static constexpr std::size_t kFields = 4;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    thyristor::Circuit CurrentCircuit() const;
    thyristor::Kind CurrentKind() const;
    // The diode and E can be chosen where the circuit admits them.
    void ApplyCircuitRules();
    void FromEmfField();
    // The fields show the command's values, which the analysis takes.
    void TakeCommandValues();
    void FromField(std::size_t field);
    // After the values or the diode changed: the characteristic, then the angle's part.
    void UpdateCircuit();
    // After the angle changed: the waveforms, the table, the mark, the remark.
    void UpdateAngle();
    void Refuse(const QString& reason);
    void ApplyLook();
    QString ValuesText() const;
    QString ProposedName(const QString& stem, const QString& extension) const;
    Figure CurrentFigure() const;
    void SaveFigureAs();
    void SaveReportAs();
    // Keeps the present analysis drawn under those that follow, or none.
    void SetReference(bool keep);
    void ExportWaveform();
    void ExportCharacteristic();
    void ExportHarmonics();
    // Asks for a file and its format, plain or for a spreadsheet, proposing a
    // name from the stem, and writes it through the atomic save.
    void Export(const QString& stem, const std::function<void(QIODevice&, output::CsvFormat)>& write);
    // A save's message, if it failed.
    void WarnIfFailed(const std::optional<QString>& failure);
    void Warn(const QString& text);

    WindowServices m_services;
    QLabel* m_source;
    QLabel* m_message;
    AngleControl* m_angle;
    QCheckBox* m_diode;
    QComboBox* m_circuit;
    QLineEdit* m_emfField;
    Schematic* m_schematic;
    GateStrip* m_gates = nullptr;
    WaveformCursor* m_cursor = nullptr;
    WaveformChart* m_waveform;
    CharacteristicChart* m_characteristic;
    SpectrumChart* m_spectrum;
    QChartView* m_waveformView;
    QChartView* m_characteristicView;
    QChartView* m_spectrumView;
    QComboBox* m_spectrumOf;
    QuantitiesTable* m_table;
    QPushButton* m_copy;
    QPushButton* m_saveFigure;
    QPushButton* m_saveReport;
    QPushButton* m_setReference;
    QPushButton* m_clearReference;
    QPushButton* m_exportData;
    QPushButton* m_takeValues;
    std::array<QLineEdit*, kFields> m_fields{};
    analysis::FieldCheck* m_fieldCheck;
    bool m_filling = false; // the fields' texts are being set, not typed

    simulation::CircuitParameters m_command; // the main window's
    simulation::CircuitParameters m_values;  // analysed: the fields' and the angle control's
    double m_emf = 0;                        // the counter-EMF's field; the main window has none
    Source m_from = Source::Fields;
    double m_alpha = 0;
    std::vector<thyristor::Quantities> m_rows;
    // The characteristic of a command given while the window was hidden,
    // computed while the window gets ready to show, and its circuit.
    std::future<std::vector<thyristor::Quantities>> m_comingRows;
    thyristor::Circuit m_comingFor;
    std::optional<thyristor::Waveform> m_wave;
    std::optional<thyristor::Waveform> m_reference;
    std::vector<thyristor::Harmonic> m_referenceHarmonics;
    bool m_stale = true;
    QString m_csvFilter; // the last export's, which the next one offers
};

} // namespace analysis
