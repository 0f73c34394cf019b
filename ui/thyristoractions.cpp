// SPDX-License-Identifier: GPL-3.0-or-later

#include "thyristoractions.h"

#include <stdexcept>
#include <utility>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMessageBox>
#include <QWidget>

#include "analysismodule.h"
#include "circuit.h"
#include "currentoverlay.h"
#include "helpwindow.h"
#include "programinfo.h"
#include "savedialog.h"
#include "savefile.h"

namespace ui {

namespace {

// The analysis window's module is missing or cannot be loaded.
class ModuleError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Beside the program, where the build and the package put it; never unloaded.
const analysis::ModuleEntry& LoadAnalysisModule()
{
    const QString path = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" ANALYSIS_MODULE_PATH));
    if (!QFileInfo::exists(path))
        throw ModuleError(QStringLiteral("No se pudo abrir el análisis del tiristor: falta su módulo, %1.")
                              .arg(QDir::toNativeSeparators(path))
                              .toStdString());
    QLibrary module(path);
    const auto* entry = reinterpret_cast<const analysis::ModuleEntry*>(module.resolve(analysis::kModuleEntryName));
    if (!entry)
        throw ModuleError(
            QStringLiteral("No se pudo abrir el análisis del tiristor: %1.").arg(module.errorString()).toStdString());
    return *entry;
}

} // namespace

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
            m_module = &LoadAnalysisModule();
        } catch (const ModuleError& error) {
            QMessageBox::warning(m_window, ProgramName(), QString::fromStdString(error.what()));
            return;
        }
        // What a save that went through has to tell is said over the window that saved.
        const auto save = [this](const QString& path, const std::function<bool(QIODevice&)>& write) {
            const output::Saved saved = output::SaveAtomically(path, write);
            if (!saved.notice.isEmpty())
                QMessageBox::warning(m_analysisWindow, ProgramName(), saved.notice);
            return saved.written;
        };
        // One guide for both windows, the main window's.
        const auto help = [window = m_window](QWidget*, const QString& heading) { ShowGuide(window, heading); };
        m_analysisWindow = m_module->createWindow({AskSaveFileName, ProgramName(), save, help}, m_window);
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
