// SPDX-License-Identifier: GPL-3.0-or-later

// Started by tst_moduleload: the analysis window loaded from the module the
// program's way, with the program's services and its signal handling, that
// saves to the file it is given, by the action or the button it is named:
//   analysis_save_child MODULE TARGET OBJECT-NAME
// It then goes on until a signal ends it.
#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "analysis/analysismodule.h"
#include "output/tempfile.h"
#include "ui/analysisservices.h"
#include "ui/moduleloader.h"

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fputs("usage: analysis_save_child MODULE TARGET OBJECT-NAME\n", stderr);
        return 2;
    }
    output::RemoveTempFilesOnSignals();
    QApplication app(argc, argv);
    QString target = QString::fromLocal8Bit(argv[2]);
    const QString control = QString::fromLocal8Bit(argv[3]);
    const analysis::ModuleEntry& entry = ui::LoadAnalysisModule(QString::fromLocal8Bit(argv[1]));
    QWidget* window = nullptr;
    analysis::WindowServices services = ui::AnalysisServices(nullptr, [&window] { return window; });
    services.askSaveFileName = [&target](QWidget*, const QString&, const QString&, const QString&, QString*) {
        return target;
    };
    window = entry.createWindow(services, nullptr);
    entry.showCommand(window, {2000, 0.165, 90, 1000, 100, 320}, analysis::Source::Fields);
    window->show();
    QTimer::singleShot(0, window, [window, control] {
        if (auto* action = window->findChild<QAction*>(control))
            action->trigger();
        else if (auto* button = window->findChild<QPushButton*>(control))
            button->click();
        else
            std::fputs("no such control\n", stderr);
    });
    return QApplication::exec();
}
