// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <optional>

#include <QObject>

#include "simulation/circuitparameters.h"

class QAction;
class QWidget;

namespace analysis {
struct ModuleEntry;
}

namespace plotting {
class PlotSurface;
}

namespace ui {

// The circuit with a real thyristor beside the plots: "Análisis del tiristor…"
// (Ctrl+T) opens its window, and the checkable "Superponer la corriente con
// tiristor", off at every start, draws its current over each new plot. Both
// are actions of the window, for its keys and the plots' menus.
class ThyristorActions : public QObject {
public:
    // `lastCommand` gives the values the last plot command read, if any;
    // `fields` the values the fields hold now.
    ThyristorActions(QWidget* window, std::function<std::optional<simulation::CircuitParameters>()> lastCommand,
                     std::function<simulation::CircuitParameters()> fields);

    QAction* analysisAction() const { return m_analysis; }
    QAction* overlayAction() const { return m_overlay; }

    // After a plot command's points, when the overlay is on. Values the model
    // refuses draw nothing: the analysis window says why.
    void DrawOverlay(const simulation::CircuitParameters& command, plotting::PlotSurface& pic1,
                     plotting::PlotSurface& pic2) const;
    // Each plot command that read the fields.
    void Follow(const simulation::CircuitParameters& command);

private:
    void Open();

    QWidget* m_window;
    QAction* m_analysis;
    QAction* m_overlay;
    // Loaded with the window, when it is first opened.
    const analysis::ModuleEntry* m_module = nullptr;
    QWidget* m_analysisWindow = nullptr;
    std::function<std::optional<simulation::CircuitParameters>()> m_lastCommand;
    std::function<simulation::CircuitParameters()> m_fields;
};

} // namespace ui
