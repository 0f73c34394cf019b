// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

#include "analysis/windowservices.h"

class QWidget;

namespace ui {

// What the program gives the analysis window: its save dialog, its name as
// the caption of messages, its atomic save (output::SaveAtomically), whose
// temp files the program's signal thread removes, with its failure returned
// as a message rather than thrown into the module, and its guide. What a save
// that went through has to tell is said over `savingWindow()`; the guide is
// the one of `mainWindow`, for both windows.
analysis::WindowServices AnalysisServices(QWidget* mainWindow, std::function<QWidget*()> savingWindow);

} // namespace ui
