// SPDX-License-Identifier: GPL-3.0-or-later

#include <optional>

#include <QApplication>

#include "app/fontwarmup.h"
#include "app/heldstartmessages.h"
#include "app/reportentry.h"
#include "app/standarddescriptors.h"
#include "cli/batchrun.h"
#include "cli/commandline.h"
#include "cli/nodisplay.h"
#include "cli/parse.h"
#include "cli/startup.h"
#include "ui/appsetup.h"
#include "ui/form1.h"
#include "ui/windowentry.h"

int main(int argc, char* argv[])
{
    OpenClosedStandardDescriptors();
    // Help, version and usage errors are answered before the toolkit needs a display.
    const cli::CommandLine command = cli::ParseCommandLine(cli::ArgumentList(argc, argv));
    if (const std::optional<int> status = cli::AnswerWithoutDisplay(command))
        return *status;
    cli::PrepareProcess(command);
    // Only a window, an image or a report lays text out; the points alone need no font.
    std::future<void> fonts;
    if (command.action == cli::CommandLine::Action::Window || !command.png.isEmpty() || !command.report.isEmpty())
        fonts = LoadFontConfigurationAside();

    // The arguments were all ours: the toolkit gets none of them to interpret.
    int toolkitArgc = 1;
    // A display that is named but cannot be reached is known only once the toolkit tries it.
    std::optional<HeldStartMessages> held;
    if (command.action == cli::CommandLine::Action::Window)
        held.emplace(cli::NoDisplayText(cli::UnreachableDisplayReason()), cli::kExitNoDisplay);
    QApplication app(toolkitArgc, argv);
    held.reset();
    QApplication::setApplicationName(QStringLiteral("control-fase-scr"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));
    // Ties the window to its desktop entry, and so to its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.controlfasescr.ControlFaseScr"));
    ui::SetUpApplication();
    if (fonts.valid())
        fonts.wait();

    if (command.action == cli::CommandLine::Action::Batch)
        return cli::RunBatch(command, &ui::PlotInWindow, &app::ReportFromModule);
    ui::Form1 window;
    ui::StartWindow(window, cli::TypedFieldTexts(command.fields), command.graficar);
    return QApplication::exec();
}
