// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

#include <QString>

#include "analysis/commandsource.h"
#include "analysis/windowservices.h"
#include "simulation/circuitparameters.h"

class QIODevice;
class QWidget;

namespace thyristor {
struct Circuit;
}

namespace analysis {

// The version of what crosses the boundary: this header, windowservices.h,
// commandsource.h and the types they name. Raise it with any change to them,
// so that a program and a module of different builds refuse each other
// instead of reading each other's memory wrongly.
inline constexpr std::uint32_t kModuleVersion = 4;

// What became of a report asked of the module.
enum class ReportMade { Written,
                        Undefined,    // the analysis is undefined for the circuit: nothing written
                        NotWritten }; // it could not be drawn or the device took less

// The analysis window is built as a module that the program loads when the
// window is first opened, so that Qt Charts and its libraries are not loaded
// before the main window shows. The module exports one of these.
struct ModuleEntry {
    // The module's kModuleVersion. First, so that the program can read it
    // whatever the rest of the entry holds.
    std::uint32_t version;
    // A new "Análisis del tiristor" window, hidden.
    QWidget* (*createWindow)(const WindowServices& services, QWidget* parent);
    // AnalysisWindow::ShowCommand of a window made by createWindow.
    void (*showCommand)(QWidget* window, const simulation::CircuitParameters& command, Source source);
    // The window's one-page report of the circuit, as «Informe…» writes it,
    // onto the device, without a window; `why` says why not, when not.
    // Needs an application object and a platform, which may be offscreen.
    ReportMade (*writeReport)(QIODevice& device, const thyristor::Circuit& circuit, QString& why);
};

// The exported name of the module's ModuleEntry, the only symbol it exports.
inline constexpr char kModuleEntryName[] = "control_fase_scr_analysis";

} // namespace analysis
