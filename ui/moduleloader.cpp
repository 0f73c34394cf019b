// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/moduleloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include "analysis/analysismodule.h"
#include "output/nativepath.h"
#include "ui/modulefile.h"

namespace ui {

namespace {

[[noreturn]] void Refuse(const QString& why)
{
    throw ModuleError(QStringLiteral("No se pudo abrir el análisis del tiristor: %1.").arg(why).toStdString());
}

} // namespace

QString AnalysisModulePath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" ANALYSIS_MODULE_PATH));
}

const analysis::ModuleEntry& LoadAnalysisModule(const QString& path)
{
    if (const std::optional<QString> problem = ModuleFileProblem(path))
        Refuse(*problem);
    const QString shown = QStringLiteral("«%1»").arg(output::DisplayPath(path));
    // The loader's own words are English, and say little more than the file's check did.
    QLibrary module(path);
    if (!module.load())
        Refuse(QStringLiteral("el sistema no pudo cargar su módulo, %1: puede que falte una de las bibliotecas "
                              "que usa (Qt Charts, Qt SVG) o que el archivo esté dañado")
                   .arg(shown));
    const auto* entry = reinterpret_cast<const analysis::ModuleEntry*>(module.resolve(analysis::kModuleEntryName));
    if (!entry) {
        module.unload();
        Refuse(QStringLiteral("%1 no es su módulo: no tiene la entrada «%2»").arg(shown, QLatin1String(analysis::kModuleEntryName)));
    }
    if (entry->version != analysis::kModuleVersion) {
        const std::uint32_t version = entry->version;
        module.unload();
        Refuse(QStringLiteral("su módulo, %1, es de otra versión del programa (la %2 de su entrada, y este programa "
                              "usa la %3): instale juntos el programa y su módulo, y vuelva a abrir el programa")
                   .arg(shown)
                   .arg(version)
                   .arg(analysis::kModuleVersion));
    }
    return *entry;
}

} // namespace ui
