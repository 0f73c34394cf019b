// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandline.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "analysisbatch.h"
#include "descriptordevice.h"
#include "fieldcheck.h"
#include "batchrun.h"
#include "form1.h"
#include "nativepath.h"
#include "nodisplay.h"
#include "outputpath.h"
#include "pngwrite.h"
#include "pointexport.h"
#include "programinfo.h"
#include "runerrormessage.h"
#include "savefile.h"
#include "tempfile.h"

namespace cli {

namespace {

struct FieldOption {
    const char* option;
    const char* field;
    const char* caption;
    ui::FieldNeeds needs = ui::FieldNeeds::AnyNumber;
};

constexpr std::array<FieldOption, 7> kFieldOptions = {{
    {"amplitud", "T2", "Amplitud (V)"},
    {"frecuencia", "T3", "Frecuencia (Hz)"},
    {"angulo", "T4", "Angulo (grados)"},
    {"resistencia", "T5", "Resistencia (Ohms)"},
    {"inductancia", "T6", "Inductancia (H)"},
    {"escala", "T7", "Escala"},
    {"iteraciones", "T8", "Iteraciones", ui::FieldNeeds::FiniteNumber},
}};

struct CsvFormatName {
    const char* name;
    output::CsvFormat format;
};

constexpr std::array<CsvFormatName, 2> kCsvFormats = {{
    {"normal", output::CsvFormat::Plain},
    {"hoja", output::CsvFormat::Spreadsheet},
}};

// The options with their help, in the order the help lists them.
struct Options {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Muestra esta ayuda y termina.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Muestra el nombre y la versión y termina.")};
    QList<QCommandLineOption> fields;
    QCommandLineOption graficar{QStringLiteral("graficar"),
                                QStringLiteral("Con la ventana: oprime «Graficar» en cuanto se muestra.")};
    QCommandLineOption csv{QStringLiteral("csv"),
                           QStringLiteral("Sin ventana: hace la gráfica y escribe sus puntos como CSV "
                                          "en ARCHIVO («-»: la salida estándar)."),
                           QStringLiteral("ARCHIVO")};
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

    Options()
    {
        for (const FieldOption& field : kFieldOptions)
            fields.append(QCommandLineOption(
                QLatin1String(field.option),
                QStringLiteral("Texto del campo «%1», leído como si se escribiera en él.")
                    .arg(QLatin1String(field.caption)),
                QStringLiteral("TEXTO")));
    }

    QList<QCommandLineOption> All() const { return QList{help, version} + fields + QList{graficar, csv, csvFormat, png} + analysis.All(); }
};

QString HelpText(const Options& options, const QString& program)
{
    QString text = QStringLiteral("Uso: %1 [opciones]\n\n"
                                  "Estudio de un circuito RL controlado por SCR: grafica la corriente "
                                  "con su ángulo de disparo y de conducción.\n"
                                  "Sin --csv, --png, --analisis, --forma-de-onda ni --armonicos abre la ventana.\n"
                                  "Los circuitos de --circuito, todos con carga R–L–E (--fem) y vs = Vm·sen(ωt):\n"
                                  "  media-onda  T1 en serie con la carga; con --diodo-libre, un diodo en paralelo con ella\n"
                                  "  puente      puente totalmente controlado: T1 y T2 a α, T3 y T4 a α + 180°; admite\n"
                                  "              --diodo-libre; con E < 0 y α > 90° trabaja como inversor\n"
                                  "  semipuente  puente semicontrolado: T1 (α) y T2 (α + 180°) de cátodo común, D1 y D2\n"
                                  "              de ánodo común; la corriente circula por un tiristor y el diodo de su rama\n"
                                  "  alterna     controlador de alterna: T1 (α) y T2 (α + 180°) en antiparalelo en serie\n"
                                  "              con la carga R–L\n\nOpciones:\n")
                       .arg(program);
    for (const QCommandLineOption& option : options.All()) {
        QStringList names;
        for (const QString& name : option.names())
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        QString left = QStringLiteral("  ") + names.join(QStringLiteral(", "));
        if (!option.valueName().isEmpty())
            left += QStringLiteral(" <%1>").arg(option.valueName());
        text += left.leftJustified(26) + QLatin1Char(' ') + option.description() + QLatin1Char('\n');
    }
    text += QStringLiteral("\nEstado de salida:\n"
                           "  0  terminado, a lo sumo con avisos\n"
                           "  1  error en tiempo de ejecución (lo dibujado antes de él se escribe)\n"
                           "  2  error de uso: opción desconocida, falta un valor, argumento de más,\n"
                           "     texto de campo de más de %2 caracteres; sin ventana, iteraciones que\n"
                           "     no son un número finito\n"
                           "  3  escala rechazada (se escribe lo dibujado en el rango de -20 a 20)\n"
                           "  4  no se pudo escribir una salida\n"
                           "  5  el análisis del tiristor no está definido para esos valores\n"
                           "  6  no hay pantalla para la ventana\n"
                           "Si caben varios, vale el primero de 4, 1 y 3.\n"
                           "Los mensajes que la ventana mostraría van a la salida de errores.\n"
                           "Sin ventana, un texto que no se lee entero como número da un aviso en la\n"
                           "salida de errores («aviso: --angulo «97,5» se leyó como 97: …»), y también\n"
                           "un paso más grueso de lo que el método mantiene estable; ninguno cambia el\n"
                           "estado.\n\n"
                           "Ejemplos:\n"
                           "  %1 --inductancia 0.5 --iteraciones 2500 --csv corriente.csv\n"
                           "  %1 --angulo 45 --csv puntos.csv --formato-csv hoja\n"
                           "  %1 --barrido-angulo 0:180:1 --analisis caracteristica.csv\n"
                           "  %1 --amplitud 325.27 --frecuencia 50 --angulo 35 --resistencia 8 --inductancia 0 --fem 150 --analisis -\n"
                           "  %1 --circuito puente --amplitud 325.27 --frecuencia 50 --resistencia 10 --inductancia 0.05 --fem -150 --angulo 120 --analisis - --armonicos armonicos.csv\n"
                           "  %1 --circuito semipuente --amplitud 325.27 --frecuencia 50 --resistencia 10 --inductancia 0.05 --barrido fem=0:200:50 --analisis familia.csv\n"
                           "  %1 --circuito alterna --amplitud 325.27 --frecuencia 50 --angulo 45 --resistencia 20 --inductancia 0 --forma-de-onda onda.csv --formato-csv hoja\n")
                .arg(program, QString::number(ui::Form1::kFieldLength));
    return text;
}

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

void Write(QIODevice& device, const QString& text)
{
    device.write(text.toUtf8());
}

// Whole or not at all: a closed standard output is never opened (see StandardStreams).
bool WriteWhole(QIODevice& device, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return device.isOpen() && device.write(bytes) == bytes.size();
}

// The failure of a write to a reader that went away (`… | head`) is the
// reader's choice, not something to report.
bool ReaderWentAway(QIODevice& device)
{
    const auto* stream = qobject_cast<output::DescriptorDevice*>(&device);
    return stream && stream->errorNumber() == EPIPE;
}

// Says why the standard output took no more, unless its reader chose to stop.
void ReportStandardOutput(QIODevice& out, QIODevice& err)
{
    if (ReaderWentAway(out))
        return;
    const QString reason = out.isOpen() ? out.errorString() : QStringLiteral("está cerrada");
    Write(err, QStringLiteral("No se pudo escribir en la salida estándar: %1\n").arg(reason));
}

// One output of a batch run: `toStream` writes it to an open stream (the
// standard output for «-») and says whether it could; `toFile` saves it
// atomically or throws SaveError.
bool WriteOutput(const QString& path, QIODevice& out, QIODevice& err,
                 const std::function<bool(QIODevice&)>& toStream,
                 const std::function<void(const QString&)>& toFile)
{
    if (const std::optional<int> stream = OpenStream(path)) {
        output::DescriptorDevice other(*stream);
        QIODevice& device = *stream == 1 ? out : (*stream == 2 ? err : other);
        if (device.isOpen() && toStream(device))
            return true;
        if (*stream == 1)
            ReportStandardOutput(out, err);
        else if (!ReaderWentAway(device))
            Write(err, QStringLiteral("No se pudo escribir el archivo «%1»: %2\n").arg(output::DisplayPath(path), device.errorString()));
        return false;
    }
    try {
        toFile(path);
        return true;
    } catch (const output::SaveError& error) {
        Write(err, QString::fromStdString(error.what()) + QLatin1Char('\n'));
        return false;
    }
}

void TypeFields(ui::Form1& window, const CommandLine& command)
{
    for (const auto& [field, text] : command.fields)
        window.findChild<QLineEdit*>(field)->setText(text);
}

void PressGraficar(ui::Form1& window)
{
    window.findChild<QPushButton*>(QStringLiteral("OnGraficar"))->click();
}

// Unbuffered: the writers hand over whole chunks, and a failed write must show at once.
// A standard output that takes no writes (closed when the program started,
// and so open for reading only) stays closed here.
struct StandardStreams {
    output::DescriptorDevice out{STDOUT_FILENO};
    output::DescriptorDevice err{STDERR_FILENO};

    StandardStreams()
    {
        const int outMode = fcntl(STDOUT_FILENO, F_GETFL);
        if (outMode == -1 || (outMode & O_ACCMODE) == O_RDONLY)
            out.close();
    }
};

// The platforms Qt chooses by itself, X11 and Wayland, need a display named
// in the environment; without one Qt aborts. Other platforms (offscreen,
// vnc, ...) named in QT_QPA_PLATFORM need none.
bool DisplayAvailable()
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    const QStringList platforms = qEnvironmentVariable("QT_QPA_PLATFORM").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return !platforms.isEmpty() && std::none_of(platforms.begin(), platforms.end(), [](const QString& platform) {
        return platform.startsWith(QLatin1String("xcb")) || platform.startsWith(QLatin1String("wayland"));
    });
}

// The runtime folder this process made for itself; empty when none.
QByteArray& RuntimeFolder()
{
    static QByteArray folder;
    return folder;
}

// Whatever anything made in it goes with it: it is the process's own.
void RemoveRuntimeFolder()
{
    if (RuntimeFolder().isEmpty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(RuntimeFolder().constData(), ignored);
    RuntimeFolder().clear();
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
        const FieldOption& field = kFieldOptions[size_t(i)];
        const QString option = QStringLiteral("--") + QLatin1String(field.option);
        const QString text = AsText(parser.value(options.fields[i]));
        // The window would cut it and compute with what is left.
        if (text.size() > ui::Form1::kFieldLength)
            return UsageError(program, QStringLiteral("«%1» admite a lo sumo %2 caracteres, como su campo; se dieron %3").arg(option).arg(ui::Form1::kFieldLength).arg(text.size()));
        command.fields.append({QLatin1String(field.field), text});
        if (const std::optional<ui::PartReading> part = ui::ReadInPart(text))
            command.warnings << QStringLiteral("aviso: %1 «%2» se leyó como %3: %4").arg(option, text, part->read, part->why);
        if (const std::optional<ui::PartReading> endless = field.needs == ui::FieldNeeds::FiniteNumber ? ui::ReadNotFinite(text) : std::nullopt)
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
        const auto known = std::find_if(kCsvFormats.begin(), kCsvFormats.end(),
                                        [&](const CsvFormatName& format) { return name == QLatin1String(format.name); });
        if (known == kCsvFormats.end())
            return UsageError(program, QStringLiteral("«--formato-csv» admite «normal» u «hoja», no «%1»").arg(name));
        if (command.csv.isEmpty() && command.analysis.isEmpty() && command.waveform.isEmpty() && command.harmonics.isEmpty())
            return UsageError(program, QStringLiteral("«--formato-csv» va con «--csv», «--analisis», «--forma-de-onda» o «--armonicos»"));
        command.csvFormat = known->format;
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

std::optional<int> AnswerWithoutDisplay(const CommandLine& command, QIODevice& out, QIODevice& err)
{
    switch (command.action) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        if (WriteWhole(out, command.text))
            return kExitDone;
        ReportStandardOutput(out, err);
        return kExitOutputFailed;
    case CommandLine::Action::UsageError:
        Write(err, command.text);
        return kExitUsage;
    case CommandLine::Action::Window:
        if (DisplayAvailable())
            break;
        Write(err, NoDisplayText(QStringLiteral("ni DISPLAY ni WAYLAND_DISPLAY nombran una")));
        return kExitNoDisplay;
    case CommandLine::Action::Batch:
        break;
    }
    return std::nullopt;
}

std::optional<int> AnswerWithoutDisplay(const CommandLine& command)
{
    StandardStreams streams;
    return AnswerWithoutDisplay(command, streams.out, streams.err);
}

void PrepareProcess(const CommandLine& command)
{
    std::signal(SIGPIPE, SIG_IGN);
    output::RemoveTempFilesOnSignals();
    if (command.action != CommandLine::Action::Batch)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt looks into the runtime folder at start and, where the variable that
    // names it is unset, warns on standard error, where a batch run keeps
    // only its own messages; so it does where the folder it would choose,
    // in the shared temp folder, belongs to someone else. A fresh private
    // one is made instead, and removed once the toolkit has started.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/control-fase-scr-XXXXXX";
        if (::mkdtemp(folder.data())) {
            RuntimeFolder() = folder;
            qputenv("XDG_RUNTIME_DIR", folder);
            std::atexit(RemoveRuntimeFolder);
        }
    }
}

void StartWindow(ui::Form1& window, const CommandLine& command)
{
    TypeFields(window, command);
    window.show();
    if (command.graficar)
        QTimer::singleShot(0, &window, [&window] { PressGraficar(window); });
}

int RunBatch(const CommandLine& command, QIODevice& out, QIODevice& err)
{
    // The toolkit has looked into it; gone now, nothing is left of it if a signal ends the run.
    RemoveRuntimeFolder();
    for (const QString& warning : command.warnings)
        Write(err, warning + QLatin1Char('\n'));
    if (!command.analysis.isEmpty() || !command.waveform.isEmpty() || !command.harmonics.isEmpty()) {
        return RunAnalysisBatch(command, TypedFieldTexts(command.fields), err, [&](const QString& path, const auto& toStream, const auto& toFile) {
            return WriteOutput(path, out, err, toStream, toFile);
        });
    }
    const auto showMessage = [&err](const QString& text) { Write(err, text + QLatin1Char('\n')); };
    // The command's one run, its points to `points` when given: in the window
    // when its image is wanted, else with no window at all.
    std::unique_ptr<ui::Form1> window;
    std::optional<output::PlotRecord> record;
    const auto plot = [&](simulation::PointSink* points) {
        if (command.png.isEmpty()) {
            record = PlotWithoutWindow(command.fields, points, showMessage);
        } else {
            window = std::make_unique<ui::Form1>(ui::Form1::Use::Batch);
            window->SetMessageHandler(showMessage);
            window->SetPointSink(points);
            TypeFields(*window, command);
            window->show(); // offscreen: laid out as on a screen, shown nowhere
            PressGraficar(*window);
            window->SetPointSink(nullptr); // the sink lives for this run only
            record = *window->lastPlot();
        }
        // Right after what the run itself said.
        if (const QString warning = ui::UnstableStepWarning(*record, TypedFieldTexts(command.fields)); !warning.isEmpty())
            Write(err, QStringLiteral("aviso: %1\n").arg(warning));
    };

    bool written = true;
    if (command.csv.isEmpty()) {
        plot(nullptr);
    } else if (OpenStream(command.csv) == STDERR_FILENO) {
        // Into the messages' own stream the points come after them, as they
        // always did: made again from the record once the run has said all.
        plot(nullptr);
        const auto csvToStream = [&](QIODevice& device) { return output::WritePoints(*record, device, command.csvFormat) == output::PointsWritten::All; };
        const auto csvToFile = [&](const QString& path) { output::ExportPoints(*record, path, command.csvFormat); };
        written = WriteOutput(command.csv, out, err, csvToStream, csvToFile);
    } else {
        // The points go out as the run computes them. What went wrong with
        // their output is said after what the run said, even when it was
        // known before the run (a file that cannot be made).
        QBuffer csvProblems;
        csvProblems.open(QIODevice::WriteOnly);
        const auto streamed = [&](QIODevice& device) {
            return output::StreamPoints(device, command.csvFormat, [&](simulation::PointSink& points) { plot(&points); });
        };
        // A failed write is the save's to report: it refuses to commit.
        const auto csvToFile = [&](const QString& path) {
            output::SaveAtomically(path, [&](QIODevice& device) {
                streamed(device);
                return true;
            });
        };
        written = WriteOutput(command.csv, out, csvProblems, streamed, csvToFile);
        if (!record)
            plot(nullptr);
        err.write(csvProblems.data());
    }

    int status = record->error ? kExitRunTimeError : record->scaleRefused ? kExitScaleRefused
                                                                          : kExitDone;
    if (!written)
        status = kExitOutputFailed;
    if (!command.png.isEmpty()) {
        window->setUpdatesEnabled(true); // a batch window paints only for its image
        const QImage image = window->grab().toImage();
        const auto pngToStream = [&](QIODevice& device) { return output::WritePng(device, image); };
        const auto pngToFile = [&](const QString& path) { output::SavePng(path, image); };
        if (!WriteOutput(command.png, out, err, pngToStream, pngToFile))
            status = kExitOutputFailed;
    }
    return status;
}

int RunBatch(const CommandLine& command)
{
    StandardStreams streams;
    return RunBatch(command, streams.out, streams.err);
}

} // namespace cli
