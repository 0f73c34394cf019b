// SPDX-License-Identifier: GPL-3.0-or-later

#include <QApplication>

#include "appsetup.h"
#include "commandline.h"
#include "form1.h"

int main(int argc, char* argv[])
{
    // Help, version and usage errors are answered before the toolkit needs a display.
    const ui::CommandLine command = ui::ParseCommandLine(ui::ArgumentList(argc, argv));
    if (const std::optional<int> status = ui::AnswerWithoutDisplay(command))
        return *status;
    ui::PrepareProcess(command);

    // The arguments were all ours: the toolkit gets none of them to interpret.
    int toolkitArgc = 1;
    QApplication app(toolkitArgc, argv);
    QApplication::setApplicationName(QStringLiteral("control-fase-scr"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));
    // Ties the window to its desktop entry, and so to its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.controlfasescr.ControlFaseScr"));
    ui::SetUpApplication();

    if (command.action == ui::CommandLine::Action::Batch)
        return ui::RunBatch(command);
    ui::Form1 window;
    ui::StartWindow(window, command);
    return QApplication::exec();
}
