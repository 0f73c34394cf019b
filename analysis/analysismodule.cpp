// SPDX-License-Identifier: GPL-3.0-or-later

#include "analysis/analysismodule.h"

#include "analysis/analysiswindow.h"
#include "analysis/circuitreport.h"

namespace {

QWidget* CreateWindow(const analysis::WindowServices& services, QWidget* parent)
{
    return new analysis::AnalysisWindow(services, parent);
}

void ShowCommand(QWidget* window, const simulation::CircuitParameters& command, analysis::Source source)
{
    static_cast<analysis::AnalysisWindow*>(window)->ShowCommand(command, source);
}

} // namespace

// What the program looks up by name once it has loaded the module.
extern "C" Q_DECL_EXPORT const analysis::ModuleEntry control_fase_scr_analysis{
    analysis::kModuleVersion, CreateWindow, ShowCommand, analysis::WriteCircuitReport};
