// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/reportentry.h"

#include <QBuffer>

#include "analysis/analysismodule.h"
#include "ui/moduleloader.h"

namespace app {

cli::MadeReport ReportFromModule(const thyristor::Circuit& circuit)
{
    cli::MadeReport made;
    const analysis::ModuleEntry* entry = nullptr;
    try {
        entry = &ui::LoadAnalysisModule(ui::AnalysisModulePath());
    } catch (const ui::ModuleError& error) {
        made.failure = QString::fromUtf8(error.what());
        return made;
    }
    // Whole before anything is written: an undefined analysis leaves no output at all.
    QBuffer buffer(&made.pdf);
    buffer.open(QIODevice::WriteOnly);
    QString why;
    switch (entry->writeReport(buffer, circuit, why)) {
    case analysis::ReportMade::Written:
        break;
    case analysis::ReportMade::Undefined:
        made.undefined = why;
        break;
    case analysis::ReportMade::NotWritten:
        made.failure = QStringLiteral("No se pudo hacer el informe: %1.").arg(why);
        break;
    }
    buffer.close();
    if (!made.undefined.isEmpty() || !made.failure.isEmpty())
        made.pdf.clear();
    return made;
}

} // namespace app
