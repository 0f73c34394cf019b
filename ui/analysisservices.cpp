// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/analysisservices.h"

#include <utility>

#include <QMessageBox>

#include "command/programinfo.h"
#include "output/savefile.h"
#include "ui/helpwindow.h"
#include "ui/savedialog.h"

namespace ui {

namespace {

std::optional<QString> SaveForTheWindow(const QString& path, const analysis::SaveWriter& write,
                                        const std::function<QWidget*()>& savingWindow)
{
    output::Saved saved;
    try {
        saved = output::SaveAtomically(path, [&](QIODevice& device) {
            // As a SaveError of its own, which a failed write then overrides.
            if (const std::optional<QString> reason = write(device))
                output::ThrowSaveError(path, *reason);
            return true;
        });
    } catch (const output::SaveError& error) {
        return QString::fromUtf8(error.what());
    }
    if (!saved.notice.isEmpty())
        QMessageBox::warning(savingWindow(), command::ProgramName(), saved.notice);
    return std::nullopt;
}

} // namespace

analysis::WindowServices AnalysisServices(QWidget* mainWindow, std::function<QWidget*()> savingWindow)
{
    const auto save = [savingWindow = std::move(savingWindow)](const QString& path, const analysis::SaveWriter& write) {
        return SaveForTheWindow(path, write, savingWindow);
    };
    const auto help = [mainWindow](QWidget*, const QString& heading) { ShowGuide(mainWindow, heading); };
    return {AskSaveFileName, command::ProgramName(), save, help};
}

} // namespace ui
