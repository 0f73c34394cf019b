// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/parse.h"

#include <optional>
#include <utility>

#include <QCommandLineParser>
#include <QFileInfo>

#include "cli/options.h"
#include "cli/outputpath.h"
#include "command/partreading.h"
#include "command/programinfo.h"
#include "output/nativepath.h"

namespace cli {

namespace {

// An argument as text: a byte that is not UTF-8 shows as U+FFFD, as fields
// and messages always had it; only the file names keep their bytes.
QString AsText(const QString& argument)
{
    return QString::fromUtf8(output::NativePath(argument));
}

// Every usage error of ParseCommandLine is built here. The two-argument `arg` fills both places in
// one pass, so a «%1» or «%2» typed by the user and quoted in `what` is not itself filled in.
// AsText covers the whole message because `what` may quote a raw argument.
CommandLine UsageError(const QString& program, const QString& what)
{
    CommandLine line;
    line.action = CommandLine::Action::UsageError;
    line.text = AsText(QStringLiteral("%1: %2\nPruebe «%1 --help» para ver las opciones.\n").arg(program, what));
    return line;
}

// QCommandLineParser words its errors in English, so they are worded again
// here: an unknown option, a value given to an option that takes none, or a
// missing value (which can only be that of the last argument).
QString ParseProblem(const QCommandLineParser& parser, const QStringList& arguments, const Options& options)
{
    // Unknown options go first: the scan below looks only for names that are known.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        return QStringLiteral("opción desconocida «%1»").arg(unknown.first());
    // The program's own name is skipped, and after «--» nothing is an option any more, so an «=»
    // there proves nothing.
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--"))
            break;
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const qsizetype dashes = argument.startsWith(QLatin1String("--")) ? 2 : 1;
        if (!argument.startsWith(QLatin1Char('-')) || equals < 0)
            continue;
        // For «--help=1» the equals sign is at 6 and there are 2 dashes, so mid(2, 4) gives
        // «help», and left(6) quotes «--help» back to the user.
        const QString name = argument.mid(dashes, equals - dashes);
        for (const QCommandLineOption& option : options.All()) {
            if (option.valueName().isEmpty() && option.names().contains(name))
                return QStringLiteral("«%1» no lleva valor").arg(argument.left(equals));
        }
    }
    // What is left is a missing value. `value` gives an empty string for an index outside the
    // list, where `at` would need a valid one.
    return QStringLiteral("falta el valor de «%1»").arg(arguments.value(arguments.size() - 1));
}

} // namespace

// The names stay in the form PathFromNative gives, since an output path must lead back to the same
// bytes; ParseCommandLine applies AsText only to what is shown or read as a number. An `argc` of 0
// gives an empty list, which ParseCommandLine takes.
QStringList ArgumentList(int argc, const char* const* argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << output::PathFromNative(argv[i]);
    return arguments;
}

// Works in stages and returns at the first problem: syntax, extra arguments, help and version,
// fields, output files, then the checks that need the final action. So «--help» is answered even
// beside a field that is too long, but not beside an unknown option.
CommandLine ParseCommandLine(const QStringList& given)
{
    // The parser wants the program's name first, and there may be none.
    const QStringList arguments = given.isEmpty() ? QStringList{QStringLiteral("control-fase-scr")} : given;
    const QString program = AsText(QFileInfo(arguments.first()).fileName());
    const Options options;
    QCommandLineParser parser;
    parser.addOptions(options.All());
    // `parse` only reports failure; `process` would print its own message and end the program.
    if (!parser.parse(arguments))
        return UsageError(program, ParseProblem(parser, arguments, options));
    if (!parser.positionalArguments().isEmpty())
        return UsageError(program, QStringLiteral("argumento de más «%1»").arg(parser.positionalArguments().first()));

    CommandLine line;
    // Help wins when version is asked for as well.
    if (parser.isSet(options.help)) {
        line.action = CommandLine::Action::Help;
        line.text = HelpText(options, program);
        return line;
    }
    if (parser.isSet(options.version)) {
        line.action = CommandLine::Action::Version;
        line.text = QStringLiteral("%1 %2\n").arg(command::ProgramName(), command::ProgramVersion());
        return line;
    }
    QString notFinite; // a batch run's usage error
    for (qsizetype i = 0; i < options.fields.size(); ++i) {
        if (!parser.isSet(options.fields[i]))
            continue;
        // The index ties both lists together: options.fields must keep the order of kPlotFields
        // and have no more entries, or a value would land in another field.
        const command::FieldEntry<command::FieldTexts>& field = command::kPlotFields[size_t(i)];
        const QString option = QStringLiteral("--") + QLatin1String(field.option);
        // Converted before it is measured, so the limit counts the characters the field would
        // show.
        const QString text = AsText(parser.value(options.fields[i]));
        // The window would cut it and compute with what is left.
        if (text.size() > field.longestText)
            return UsageError(program, QStringLiteral("«%1» admite a lo sumo %2 caracteres, como su campo; se dieron %3").arg(option).arg(field.longestText).arg(text.size()));
        // Only fields given on the command line are listed, by object name: «--amplitud 5» becomes
        // T2 with «5».
        line.fields.append({QLatin1String(field.objectName), text});
        // A text read in part is a warning, not an error: the run goes on with the number that was
        // read.
        if (const std::optional<command::PartReading> part = command::ReadInPart(text))
            line.warnings << QStringLiteral("aviso: %1 «%2» se leyó como %3: %4").arg(option, text, part->read, part->why);
        // Only kept for now, because whether this is a batch run is not known until the output
        // options are read.
        if (const std::optional<command::PartReading> endless = field.finiteOnly ? command::ReadNotFinite(text) : std::nullopt)
            notFinite = QStringLiteral("«%1» «%2» se leyó como %3: %4").arg(option, text, endless->read, endless->why);
    }
    line.graficar = parser.isSet(options.graficar);
    // Each option is paired with the member of `line` that takes its path. The paths skip AsText,
    // so they keep their bytes.
    for (const auto& [option, path] : {std::pair{&options.csv, &line.csv}, std::pair{&options.png, &line.png},
                                       std::pair{&options.analysis.analysis, &line.analysis},
                                       std::pair{&options.analysis.waveform, &line.waveform},
                                       std::pair{&options.analysis.harmonics, &line.harmonics},
                                       std::pair{&options.analysis.report, &line.report}}) {
        if (!parser.isSet(*option))
            continue;
        *path = parser.value(*option);
        // «--csv=» counts as set but names nothing. It is refused here because the code below
        // takes an empty path to mean that the option was not given.
        if (path->isEmpty())
            return UsageError(program, QStringLiteral("falta el nombre de archivo de «--%1»").arg(option->names().first()));
    }
    if (parser.isSet(options.csvFormat)) {
        const QString name = parser.value(options.csvFormat);
        const std::optional<output::CsvFormat> known = CsvFormatNamed(name);
        if (!known)
            return UsageError(program, QStringLiteral("«--formato-csv» admite «normal» u «hoja», no «%1»").arg(name));
        // A format needs some CSV output to apply to; «--png» or the report alone does not count.
        if (line.csv.isEmpty() && line.analysis.isEmpty() && line.waveform.isEmpty() && line.harmonics.isEmpty())
            return UsageError(program, QStringLiteral("«--formato-csv» va con «--csv», «--analisis», «--forma-de-onda» o «--armonicos»"));
        line.csvFormat = *known;
    }
    if (const QString problem = OutputPathProblem({QStringLiteral("csv"), line.csv}, {QStringLiteral("png"), line.png});
        !problem.isEmpty())
        return UsageError(program, problem);
    // Either file makes this a batch run. It is set before the analysis options are read, since
    // Read is handed `line` as it stands, and the last check relies on the action being settled.
    if (!line.csv.isEmpty() || !line.png.isEmpty())
        line.action = CommandLine::Action::Batch;
    if (const std::optional<QString> problem = options.analysis.Read(parser, line))
        return UsageError(program, *problem);
    // Without a window nothing could cancel a run of infinitely many steps.
    if (line.action == CommandLine::Action::Batch && !notFinite.isEmpty())
        return UsageError(program, notFinite);
    return line;
}

} // namespace cli
