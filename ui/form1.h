// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <functional>
#include <optional>

#include <QMessageBox>
#include <QWidget>

#include "output/plotrecord.h"
#include "simulation/circuitparameters.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace analysis {
class FieldCheck;
}

namespace command {
struct FieldTexts;
}

namespace ui {

class PlotWidget;
class ThyristorActions;

// The program's only window: instructions, the two plots with their headings,
// the seven captioned fields and the two commands.
class Form1 : public QWidget {
    Q_OBJECT

public:
    // A window for a user, or one that a batch command only has draw. Nobody
    // sees or points at that one: it paints only when its image is taken
    // (a repaint would bring a backing store the size of the window), and its
    // plots get neither menus nor readouts.
    enum class Use { Interactive,
                     Batch };
    explicit Form1(Use use = Use::Interactive, QWidget* parent = nullptr);

    // Layout lengths are given in twips; 15 of them make one logical pixel.
    static constexpr int Twips(int twips) { return twips / 15; }

    // The last plot command, empty before the first.
    const std::optional<output::PlotRecord>& lastPlot() const { return m_lastPlot; }
    // Takes the texts that would be shown in a message box, instead of the box.
    void SetMessageHandler(std::function<void(const QString&)> handler);
    // Every point the following plot commands draw goes to `points` as well,
    // as the run computes it (null: nowhere else).
    void SetPointSink(simulation::PointSink* points);
    // The fields hold these texts, as if typed in: a field whose text is
    // already that is left as it is.
    void TypeTexts(const command::FieldTexts& texts);
    // "Graficar" pressed, as by the user.
    void PressGraficar();

private:
    // The controls where they stand, then what they do.
    void LayOut();
    void Wire(Use use);
    void OnGraficar_Click();
    void OnSalir_Click();
    void FitFonts();
    void ShowMessage(QMessageBox::Icon icon, const QString& text);
    void ExportPoints();
    void AttachPlotTools();
    // The six circuit fields as the plot command reads them.
    simulation::CircuitParameters ReadFields() const;
    command::FieldTexts Texts() const;

    QGroupBox* Frame1;
    QLineEdit* Text1;
    PlotWidget* Pic1;
    PlotWidget* Pic2;
    // The command's fields (T2 ... T8) and their captions (Label1 ... Label7),
    // in the order of kPlotFields.
    std::array<QLineEdit*, 7> m_fields;
    std::array<QLabel*, 7> m_captions;
    QPushButton* OnGraficar;
    QPushButton* OnSalir;
    QLabel* Label8;
    QLabel* Label9;
    analysis::FieldCheck* m_fieldCheck;

    QAction* m_exportPoints;
    ThyristorActions* m_thyristor;
    std::optional<output::PlotRecord> m_lastPlot;
    // The last command that got as far as its run: the plots' saved images
    // are named after it, and the readouts take the phase of its points.
    std::optional<simulation::CircuitParameters> m_plotted;
    std::function<void(const QString&)> m_messageHandler;
    simulation::PointSink* m_pointSink = nullptr;
};

} // namespace ui
