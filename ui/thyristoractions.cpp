// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/thyristoractions.h"

#include <utility>

#include <QAction>
#include <QMessageBox>
#include <QWidget>

#include "analysis/analysismodule.h"
#include "command/programinfo.h"
#include "thyristor/circuit.h"
#include "ui/analysisservices.h"
#include "ui/currentoverlay.h"
#include "ui/moduleloader.h"

namespace ui {

ThyristorActions::ThyristorActions(QWidget* window,
                                   std::function<std::optional<simulation::CircuitParameters>()> lastCommand,
                                   std::function<simulation::CircuitParameters()> fields)
    : QObject(window)
    , m_window(window)
    , m_analysis(new QAction(QStringLiteral("Análisis del tiristor…"), window))
    , m_overlay(new QAction(QStringLiteral("Superponer la corriente con tiristor"), window))
    , m_lastCommand(std::move(lastCommand))
    , m_fields(std::move(fields))
{
    m_analysis->setObjectName(QStringLiteral("thyristorAnalysis"));
    m_analysis->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    window->addAction(m_analysis);
    connect(m_analysis, &QAction::triggered, this, &ThyristorActions::Open);
    m_overlay->setObjectName(QStringLiteral("thyristorOverlay"));
    m_overlay->setCheckable(true);
}

void ThyristorActions::Open()
{
    if (!m_analysisWindow) {
        try {
            m_module = &LoadAnalysisModule(AnalysisModulePath());
        } catch (const ModuleError& error) {
            QMessageBox::warning(m_window, command::ProgramName(), QString::fromStdString(error.what()));
            return;
        }
        m_analysisWindow = m_module->createWindow(AnalysisServices(m_window, [this] { return m_analysisWindow; }), m_window);
        const std::optional<simulation::CircuitParameters> command = m_lastCommand();
        m_module->showCommand(m_analysisWindow, command ? *command : m_fields(),
                              command ? analysis::Source::PlotCommand : analysis::Source::Fields);
    } else if (!m_analysisWindow->isVisible() && !m_lastCommand()) {
        // Before the first plot the fields may have changed since it closed.
        m_module->showCommand(m_analysisWindow, m_fields(), analysis::Source::Fields);
    }
    m_analysisWindow->show();
    m_analysisWindow->raise();
    m_analysisWindow->activateWindow();
}

void ThyristorActions::DrawOverlay(const simulation::CircuitParameters& command, plotting::PlotSurface& pic1,
                                   plotting::PlotSurface& pic2) const
{
    if (!m_overlay->isChecked())
        return;
    try {
        DrawThyristorCurrent(command, {&pic1, &pic2});
    } catch (const thyristor::InvalidCircuit&) {
        // Nothing to draw; the plot command itself is unchanged.
    }
}

void ThyristorActions::Follow(const simulation::CircuitParameters& command)
{
    if (m_analysisWindow)
        m_module->showCommand(m_analysisWindow, command, analysis::Source::PlotCommand);
}

} // namespace ui
