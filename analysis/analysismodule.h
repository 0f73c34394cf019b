// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

#include <QString>

#include "circuitparameters.h"

class QIODevice;
class QWidget;

namespace analysis {

// The program's atomic save (output::SaveAtomically): writes through `write`
// into a temp file and puts it in place of `path`.
using AtomicSave = std::function<bool(const QString& path, const std::function<bool(QIODevice&)>& write)>;

// What the window asks of the program around it.
struct WindowServices {
    // The save dialog: a path, or empty when the user cancels. It starts on
    // the filter `selectedFilter` names and gives back the one chosen.
    std::function<QString(QWidget* parent, const QString& caption, const QString& proposedName,
                          const QString& filter, QString* selectedFilter)>
        askSaveFileName;
    // The caption of the window's message boxes.
    QString messageCaption;
    // The program's own: the window is loaded as a module with a copy of its
    // own of the output code, and only the program's copy knows the temp
    // files that a signal must remove.
    AtomicSave saveAtomically;
    // The program's guide, at the section with this heading.
    std::function<void(QWidget* parent, const QString& heading)> showHelp;
};

// Where a command's values came from, for the text that says so.
enum class Source { Fields,
                    PlotCommand };

// The analysis window is built as a module that the program loads when the
// window is first opened, so that Qt Charts and its libraries are not loaded
// before the main window shows. The module exports one of these.
struct ModuleEntry {
    // A new "Análisis del tiristor" window, hidden.
    QWidget* (*createWindow)(WindowServices services, QWidget* parent);
    // AnalysisWindow::ShowCommand of a window made by createWindow.
    void (*showCommand)(QWidget* window, const simulation::CircuitParameters& command, Source source);
};

// The exported name of the module's ModuleEntry.
inline constexpr char kModuleEntryName[] = "control_fase_scr_analysis";

} // namespace analysis
