// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>

#include <QCommandLineOption>
#include <QList>
#include <QString>

#include "cli/analysisbatch.h"
#include "command/fieldtexts.h"
#include "output/pointcsv.h"

namespace cli {

// The options with their help, in the order the help lists them.
struct Options {
    // Two names make one option, so -h and --help set the same thing. With no value name it takes
    // no value.
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Muestra esta ayuda y termina.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Muestra el nombre y la versión y termina.")};
    // Empty until the constructor's body fills it, one option for each entry of
    // command::kPlotFields.
    QList<QCommandLineOption> fields;
    QCommandLineOption graficar{QStringLiteral("graficar"),
                                QStringLiteral("Con la ventana: oprime «Graficar» en cuanto se muestra.")};
    // The third argument, the value's name, is what makes the option take a value; the help shows
    // it as <ARCHIVO>.
    QCommandLineOption csv{QStringLiteral("csv"),
                           QStringLiteral("Sin ventana: hace la gráfica y escribe sus puntos como CSV "
                                          "en ARCHIVO («-»: la salida estándar)."),
                           QStringLiteral("ARCHIVO")};
    // The default is stated in the description only: no default value is set on the option, so its
    // value is empty when it is not given, and CsvFormatNamed returns none for an empty name.
    QCommandLineOption csvFormat{QStringLiteral("formato-csv"),
                                 QStringLiteral("Con cada CSV (--csv, --analisis, --forma-de-onda, --armonicos): «normal» (comas y punto decimal; el predeterminado) u "
                                                "«hoja» (punto y coma y coma decimal, para una hoja de cálculo que "
                                                "use la coma decimal)."),
                                 QStringLiteral("FORMATO")};
    QCommandLineOption png{QStringLiteral("png"),
                           QStringLiteral("Sin ventana: hace la gráfica y escribe la imagen de toda la "
                                          "ventana como PNG en ARCHIVO («-»: la salida estándar)."),
                           QStringLiteral("ARCHIVO")};
    AnalysisOptions analysis;

    Options();

    // The order here is the order of the help, with the analysis options last. HelpText lists what
    // this returns and nothing else, so a new member appears there only once it is added to this
    // list.
    QList<QCommandLineOption> All() const { return QList{help, version} + fields + QList{graficar, csv, csvFormat, png} + analysis.All(); }
};

// The whole text of --help, for the program of that name.
QString HelpText(const Options& options, const QString& program);

// The format --formato-csv names; none for a name it does not know.
std::optional<output::CsvFormat> CsvFormatNamed(const QString& name);

} // namespace cli
