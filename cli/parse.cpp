// SPDX-License-Identifier: GPL-3.0-or-later

#include "parse.h"

#include <optional>
#include <utility>

#include <QCommandLineParser>
#include <QFileInfo>

#include "command/partreading.h"
#include "command/programinfo.h"
#include "nativepath.h"
#include "options.h"
#include "outputpath.h"

namespace cli {

namespace {

// An argument as text: a byte that is not UTF-8 shows as U+FFFD, as fields
// and messages always had it; only the file names keep their bytes.
QString AsText(const QString& argument)
{
    return QString::fromUtf8(output::NativePath(argument));
}

CommandLine UsageError(const QString& program, const QString& what)
{
    CommandLine command;
    command.action = CommandLine::Action::UsageError;
    command.text = AsText(QStringLiteral("%1: %2\nPruebe «%1 --help» para ver las opciones.\n").arg(program, what));
    return command;
}

// QCommandLineParser words its errors in English, so they are worded again
// here: an unknown option, a value given to an option that takes none, or a
// missing value (which can only be that of the last argument).
QString ParseProblem(const QCommandLineParser& parser, const QStringList& arguments, const Options& options)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        return QStringLiteral("opción desconocida «%1»").arg(unknown.first());
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--"))
            break;
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const qsizetype dashes = argument.startsWith(QLatin1String("--")) ? 2 : 1;
        if (!argument.startsWith(QLatin1Char('-')) || equals < 0)
            continue;
        const QString name = argument.mid(dashes, equals - dashes);
        for (const QCommandLineOption& option : options.All()) {
            if (option.valueName().isEmpty() && option.names().contains(name))
                return QStringLiteral("«%1» no lleva valor").arg(argument.left(equals));
        }
    }
    return QStringLiteral("falta el valor de «%1»").arg(arguments.value(arguments.size() - 1));
}

} // namespace

QStringList ArgumentList(int argc, const char* const* argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << output::PathFromNative(argv[i]);
    return arguments;
}

CommandLine ParseCommandLine(const QStringList& given)
{
    // The parser wants the program's name first, and there may be none.
    const QStringList arguments = given.isEmpty() ? QStringList{QStringLiteral("control-fase-scr")} : given;
    const QString program = AsText(QFileInfo(arguments.first()).fileName());
    const Options options;
    QCommandLineParser parser;
    parser.addOptions(options.All());
    if (!parser.parse(arguments))
        return UsageError(program, ParseProblem(parser, arguments, options));
    if (!parser.positionalArguments().isEmpty())
        return UsageError(program, QStringLiteral("argumento de más «%1»").arg(parser.positionalArguments().first()));

    CommandLine command;
    if (parser.isSet(options.help)) {
        command.action = CommandLine::Action::Help;
        command.text = HelpText(options, program);
        return command;
    }
    if (parser.isSet(options.version)) {
        command.action = CommandLine::Action::Version;
        command.text = QStringLiteral("%1 %2\n").arg(ui::ProgramName(), ui::ProgramVersion());
        return command;
    }
    QString notFinite; // a batch run's usage error
    for (qsizetype i = 0; i < options.fields.size(); ++i) {
        if (!parser.isSet(options.fields[i]))
            continue;
        const ui::FieldEntry<ui::FieldTexts>& field = ui::kPlotFields[size_t(i)];
        const QString option = QStringLiteral("--") + QLatin1String(field.option);
        const QString text = AsText(parser.value(options.fields[i]));
        // The window would cut it and compute with what is left.
        if (text.size() > field.longestText)
            return UsageError(program, QStringLiteral("«%1» admite a lo sumo %2 caracteres, como su campo; se dieron %3").arg(option).arg(field.longestText).arg(text.size()));
        command.fields.append({QLatin1String(field.objectName), text});
        if (const std::optional<ui::PartReading> part = ui::ReadInPart(text))
            command.warnings << QStringLiteral("aviso: %1 «%2» se leyó como %3: %4").arg(option, text, part->read, part->why);
        if (const std::optional<ui::PartReading> endless = field.finiteOnly ? ui::ReadNotFinite(text) : std::nullopt)
            notFinite = QStringLiteral("«%1» «%2» se leyó como %3: %4").arg(option, text, endless->read, endless->why);
    }
    command.graficar = parser.isSet(options.graficar);
    for (const auto& [option, path] : {std::pair{&options.csv, &command.csv}, std::pair{&options.png, &command.png},
                                       std::pair{&options.analysis.analysis, &command.analysis},
                                       std::pair{&options.analysis.waveform, &command.waveform},
                                       std::pair{&options.analysis.harmonics, &command.harmonics}}) {
        if (!parser.isSet(*option))
            continue;
        *path = parser.value(*option);
        if (path->isEmpty())
            return UsageError(program, QStringLiteral("falta el nombre de archivo de «--%1»").arg(option->names().first()));
    }
    if (parser.isSet(options.csvFormat)) {
        const QString name = parser.value(options.csvFormat);
        const std::optional<output::CsvFormat> known = CsvFormatNamed(name);
        if (!known)
            return UsageError(program, QStringLiteral("«--formato-csv» admite «normal» u «hoja», no «%1»").arg(name));
        if (command.csv.isEmpty() && command.analysis.isEmpty() && command.waveform.isEmpty() && command.harmonics.isEmpty())
            return UsageError(program, QStringLiteral("«--formato-csv» va con «--csv», «--analisis», «--forma-de-onda» o «--armonicos»"));
        command.csvFormat = *known;
    }
    if (const QString problem = OutputPathProblem({QStringLiteral("csv"), command.csv}, {QStringLiteral("png"), command.png});
        !problem.isEmpty())
        return UsageError(program, problem);
    if (!command.csv.isEmpty() || !command.png.isEmpty())
        command.action = CommandLine::Action::Batch;
    if (const std::optional<QString> problem = options.analysis.Read(parser, command))
        return UsageError(program, *problem);
    // Without a window nothing could cancel a run of infinitely many steps.
    if (command.action == CommandLine::Action::Batch && !notFinite.isEmpty())
        return UsageError(program, notFinite);
    return command;
}

} // namespace cli
