// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/pointexportdialog.h"

#include "command/resultnames.h"
#include "output/csvfilter.h"
#include "output/pointexport.h"
#include "output/savefile.h"
#include "ui/longrunprogress.h"
#include "ui/savedialog.h"

namespace ui {

void AskAndExportPoints(QWidget* parent, const output::PlotRecord& record,
                        const std::function<void(const QString&)>& report, const QList<QObject*>& stillLive)
{
    // The next export of this run offers the kind of file the last one wrote.
    static QString filter = output::CsvFilter(output::CsvFormat::Plain);
    // A command stopped before its run never read the fields to name the file after.
    const QString path = AskSaveFileName(parent, QStringLiteral("Exportar puntos"),
                                         command::ResultFileName(QStringLiteral("corriente"), record.ReadParameters(), QStringLiteral("csv")),
                                         output::CsvFilters(), &filter);
    if (path.isEmpty())
        return;
    const output::CsvFormat format = output::CsvFormatOf(filter);
    try {
        LongRunProgress progress(parent, QStringLiteral("Exportando los puntos"), stillLive);
        const output::Saved saved = output::ExportPoints(record, path, format, progress.Observer());
        if (!saved.notice.isEmpty())
            report(saved.notice);
    } catch (const output::SaveError& error) {
        report(QString::fromStdString(error.what()));
    }
}

} // namespace ui
