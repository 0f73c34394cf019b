// SPDX-License-Identifier: GPL-3.0-or-later

// Any argument list (the input's lines, after the program's name) given to
// the command line. It must end with a documented exit status and never
// crash; help, version and usage errors say something on the right stream;
// no field text is taken that the window's field would cut; a batch run warns
// once for each field text not read whole, before anything else; its CSV, to
// the standard output or to a file, in either format, must have the header and
// then one line per point the run drew, each number the shortest text of the
// very double the run computed, as an independent run gives them. The
// thyristor's analysis, waveform and harmonics, likewise, are the bytes of an
// independent analysis of the same field texts, circuit and sweep, or its
// refusal, with nothing written.
//
// Output files are never where the arguments say: each goes to a name of its
// own in a private folder, or in a folder there that does not exist.
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include "app/reportentry.h"
#include "cli/batchrun.h"
#include "cli/commandline.h"
#include "cli/parse.h"
#include "cli/startup.h"
#include "command/partreading.h"
#include "command/refusalmessage.h"
#include "command/runerrormessage.h"
#include "command/textnumber.h"
#include "output/nonfinite.h"
#include "output/thyristorcsv.h"
#include "plotting/runtimeerror.h"
#include "simulation/circuitrun.h"
#include "thyristor/harmonics.h"
#include "thyristor/waveform.h"
#include "ui/form1.h"
#include "ui/windowentry.h"
#include "recordingsurface.h"

namespace {

// Longer runs add time, not coverage; the plot command's fuzzer takes them.
constexpr double kMostSteps = 20000;
constexpr std::size_t kMostRows = 200;
constexpr int kMostSamples = 20000;

[[noreturn]] void Fail(const char* what, const QByteArray& detail = {})
{
    std::fprintf(stderr, "fuzz_commandline: %s\n%s\n", what, detail.constData());
    std::abort();
}

struct Drawn {
    double t;
    double i;
    int plot;
};

struct Recorder : simulation::PointSink {
    std::vector<Drawn> points;
    bool Point(double t, double i, int plot) override
    {
        points.push_back({t, i, plot});
        return true;
    }
};

// How the warning of a step beyond the method's stability limit begins.
constexpr const char* kStepWarning = "aviso: El paso es demasiado grueso";

// The options of the fields, in field order.
constexpr std::array<const char*, 7> kFieldOptions = {"--amplitud", "--frecuencia", "--angulo", "--resistencia",
                                                      "--inductancia", "--escala", "--iteraciones"};

// The window's field texts after the options have typed theirs.
std::array<QString, 7> FieldTexts(const cli::CommandLine& line)
{
    std::array<QString, 7> texts = {
        QStringLiteral("2000"),
        QStringLiteral("0.165"),
        QStringLiteral("90"),
        QStringLiteral("1000"),
        QStringLiteral("100"),
        QStringLiteral("4"),
        QStringLiteral("320"),
    };
    for (const auto& [field, text] : line.fields) {
        const int index = field.size() == 2 && field[0] == QLatin1Char('T') ? field[1].digitValue() - 2 : -1;
        if (index < 0 || index >= 7)
            Fail("an option typed into an unknown field", field.toUtf8());
        if (text.size() > command::kFieldLength)
            Fail("a field text taken that the field would cut", text.toUtf8());
        texts[std::size_t(index)] = text;
    }
    return texts;
}

// The points an independent run draws for these field texts, up to its fault.
std::vector<Drawn> ExpectedPoints(const std::array<QString, 7>& texts, bool& faulted)
{
    simulation::CircuitParameters p;
    p.Vm = command::TextToNumber(texts[0]);
    p.f = command::TextToNumber(texts[1]);
    p.alpha = command::TextToNumber(texts[2]);
    p.R = command::TextToNumber(texts[3]);
    p.L = command::TextToNumber(texts[4]);
    p.N = command::TextToNumber(texts[6]);
    RecordingSurface pic1, pic2;
    Recorder recorder;
    faulted = false;
    try {
        simulation::RunCircuit(p, pic1, pic2, {}, &recorder);
    } catch (const plotting::RunTimeError&) {
        faulted = true;
    }
    return std::move(recorder.points);
}

// The same bits: -0 is not 0.
bool SameDouble(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// A number of the CSV: the whole field, read back, and written back the same.
double Number(std::string_view field, const QByteArray& csv)
{
    double value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size())
        Fail("a CSV number that does not read back", csv.left(2000));
    std::array<char, 32> shortest{};
    const auto written = std::to_chars(shortest.data(), shortest.data() + shortest.size(), value).ptr;
    if (std::string_view(shortest.data(), std::size_t(written - shortest.data())) != field)
        Fail("a CSV number that is not the shortest text of its double", csv.left(2000));
    return value;
}

// The CSV's points: every line checked for its shape.
std::vector<Drawn> ParseCsv(const QByteArray& csv)
{
    const std::string_view header = "t_s,i_A,grafica\n";
    if (!csv.startsWith(QByteArray::fromRawData(header.data(), qsizetype(header.size()))))
        Fail("a CSV without its header", csv.left(200));
    if (!csv.endsWith('\n'))
        Fail("a CSV whose last line is not ended", csv.right(200));
    std::vector<Drawn> points;
    std::string_view rest(csv.constData() + header.size(), std::size_t(csv.size()) - header.size());
    while (!rest.empty()) {
        const std::string_view line = rest.substr(0, rest.find('\n'));
        rest.remove_prefix(line.size() + 1);
        const std::size_t first = line.find(',');
        const std::size_t second = line.find(',', first + 1);
        if (first == std::string_view::npos || second == std::string_view::npos
            || line.substr(second + 1).size() != 1 || (line.back() != '1' && line.back() != '2'))
            Fail("a CSV line that is not t,i,plot", QByteArray(line.data(), qsizetype(line.size())));
        points.push_back({Number(line.substr(0, first), csv), Number(line.substr(first + 1, second - first - 1), csv),
                          line.back() - '0'});
    }
    return points;
}

// The spreadsheet's CSV as the plain one: the same digits, other separators.
QByteArray AsPlainCsv(const QByteArray& spreadsheet)
{
    if (spreadsheet.contains('.'))
        Fail("a decimal point in the spreadsheet's CSV", spreadsheet.left(2000));
    QByteArray plain = spreadsheet;
    for (char& c : plain)
        c = c == ',' ? '.' : c == ';' ? ','
                                      : c;
    return plain;
}

// The text given to --fem, as the parser takes it: the last value of the
// option, every other option's value skipped; none when not given.
std::optional<QString> EmfText(const QStringList& arguments)
{
    static const QStringList kFlags{"-h", "--help", "-v", "--version", "--graficar", "--diodo-libre"};
    std::optional<QString> text;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.startsWith(QLatin1String("--fem="))) {
            text = argument.mid(6);
        } else if (argument.startsWith(QLatin1String("--")) && !argument.contains(QLatin1Char('=')) && !kFlags.contains(argument)
                   && i + 1 < arguments.size()) {
            ++i;
            if (argument == QLatin1String("--fem"))
                text = arguments[i];
        }
    }
    return text;
}

// The warnings that must open the messages, one for each field given a text
// that is not read whole, in field order, then one for --fem's text likewise;
// the rest of the messages after them.
QByteArray AfterWarnings(const QByteArray& messages, const cli::CommandLine& line, const std::optional<QString>& emf = {})
{
    std::array<std::optional<QString>, 7> given;
    for (const auto& [field, text] : line.fields)
        given[std::size_t(field[1].digitValue() - 2)] = text;
    std::vector<QByteArray> starts;
    for (std::size_t k = 0; k < given.size(); ++k) {
        if (given[k] && !command::UnreadReason(*given[k]).isEmpty())
            starts.push_back("aviso: " + QByteArray(kFieldOptions[k]) + " «" + given[k]->toUtf8() + "» se leyó como ");
    }
    if (emf && !command::UnreadReason(*emf).isEmpty())
        starts.push_back("aviso: --fem «" + emf->toUtf8() + "» se leyó como ");
    qsizetype at = 0;
    for (const QByteArray& start : starts) {
        const qsizetype end = messages.indexOf('\n', at);
        if (messages.mid(at, start.size()) != start || end < 0)
            Fail("a text read in part without its warning", messages);
        at = end + 1;
    }
    if (messages.mid(at).startsWith("aviso: ") && !messages.mid(at).startsWith(kStepWarning))
        Fail("a warning for a text read whole", messages);
    return messages.mid(at);
}

// Whether the step of these field texts is beyond the stability limit of the
// method, 2.7853 for h R / L, where the computed current grows without bound;
// the run's own values written out again, as the fuzzer's own reference.
bool BeyondStability(const std::array<QString, 7>& texts)
{
    const double N = command::TextToNumber(texts[6]);
    const double stiffness = 3.1416 / N * command::TextToNumber(texts[3]) / command::TextToNumber(texts[4]);
    return N > 0 && std::isfinite(stiffness) && stiffness > 2.7853;
}

// The messages without the warning of a step beyond the stability limit,
// which follows what the run said: only a failed output is reported after it.
QByteArray WithoutStepWarning(const QByteArray& messages, int status, bool& warned)
{
    qsizetype at = messages.startsWith(kStepWarning) ? 0 : messages.indexOf(QByteArray("\n") + kStepWarning);
    warned = at >= 0;
    if (!warned)
        return messages;
    at += at > 0 ? 1 : 0;
    const qsizetype end = messages.indexOf('\n', at) + 1;
    if (end == 0 || (end != messages.size() && status != cli::kExitOutputFailed))
        Fail("the step's warning is not the last message", messages);
    return messages.left(at) + messages.mid(end);
}

void CheckCsv(const QByteArray& csv, const std::vector<Drawn>& expected, bool complete)
{
    const std::vector<Drawn> points = ParseCsv(csv);
    // After a fault of the scale, before the run, nothing was drawn.
    if (complete ? points.size() != expected.size() : !points.empty() && points.size() != expected.size())
        Fail("a CSV with other points than the run drew", csv.left(2000));
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (!SameDouble(points[k].t, expected[k].t) || !SameDouble(points[k].i, expected[k].i)
            || points[k].plot != expected[k].plot)
            Fail("a CSV point that differs from the run's", csv.left(2000));
    }
}

// The thyristor's outputs of an independent analysis of the field texts, the
// circuit and the sweep: its CSVs in the line's format, or the refusal's
// sentence.
struct ExpectedAnalysis {
    QByteArray analysis;
    QByteArray waveform;
    QByteArray harmonics;
    QByteArray refusal;
};

ExpectedAnalysis AnalyseAlone(const std::array<QString, 7>& texts, const cli::CommandLine& line)
{
    thyristor::Circuit circuit{command::TextToNumber(texts[0]), command::TextToNumber(texts[1]), command::TextToNumber(texts[2]),
                               command::TextToNumber(texts[3]), command::TextToNumber(texts[4]), line.freewheelingDiode};
    circuit.kind = line.kind;
    circuit.emf = line.emf;
    ExpectedAnalysis expected;
    try {
        std::vector<thyristor::Quantities> rows;
        std::vector<thyristor::Sample> samples;
        std::vector<thyristor::Harmonic> harmonics;
        if (!line.analysis.isEmpty()) {
            rows = line.sweep ? thyristor::Sweep(circuit, line.sweep->value, line.sweep->from, line.sweep->to, line.sweep->step)
                              : std::vector{thyristor::Analyse(circuit)};
            output::CheckAnalysisCsv(rows);
        }
        if (!line.waveform.isEmpty()) {
            samples = thyristor::Waveform(circuit).TwoPeriods(line.samples);
            output::CheckWaveformCsv(samples);
        }
        if (!line.harmonics.isEmpty()) {
            harmonics = thyristor::Harmonics(circuit, line.harmonicsUpTo);
            output::CheckHarmonicsCsv(harmonics);
        }
        // The report analyses the circuit as the window does, its waveform first.
        if (!line.report.isEmpty())
            thyristor::Waveform{circuit};
        QBuffer analysis(&expected.analysis), waveform(&expected.waveform), spectrum(&expected.harmonics);
        analysis.open(QIODevice::WriteOnly);
        waveform.open(QIODevice::WriteOnly);
        spectrum.open(QIODevice::WriteOnly);
        output::WriteAnalysisCsv(rows, analysis, line.csvFormat);
        output::WriteWaveformCsv(samples, waveform, line.csvFormat);
        output::WriteHarmonicsCsv(harmonics, spectrum, line.csvFormat);
    } catch (const thyristor::InvalidCircuit& e) {
        expected.refusal = command::RefusalMessage(e).toUtf8() + '\n';
    } catch (const output::NonFiniteValue& e) {
        expected.refusal = QByteArray(e.what()) + '\n';
    }
    return expected;
}

struct Session {
    Session()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_commandline";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        if (!folder.isValid())
            Fail("no temporary folder");
    }

    // Where an output named `path` goes instead: `name` in the private
    // folder, or in one that does not exist when the path names a folder.
    // Nothing of an earlier input is left under that name.
    QString Redirect(const QString& path, const QString& name) const
    {
        QFile::remove(folder.filePath(name));
        if (path.isEmpty() || path == QLatin1String("-"))
            return path;
        return folder.filePath(path.contains(QLatin1Char('/')) ? QStringLiteral("no-existe/") + name : name);
    }

    // The bytes of an output written to `path` (after Redirect), or to the
    // standard output; none when no file is there.
    std::optional<QByteArray> Written(const QString& path, const QBuffer& out) const
    {
        if (path == QLatin1String("-"))
            return out.data();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }

    QApplication* app;
    QTemporaryDir folder;
};

// The analysis and the waveform: a documented status, the independent
// analysis' bytes where written, the refusal's sentence and no output where
// refused.
void CheckAnalysisRun(const Session& session, cli::CommandLine& line, const std::array<QString, 7>& texts,
                      const std::optional<QString>& emf, QBuffer& out, QBuffer& err)
{
    // Longer runs add time, not coverage.
    if (line.sweep && thyristor::SweepValues(line.sweep->from, line.sweep->to, line.sweep->step, line.sweep->value).size() > kMostRows)
        return;
    if (line.samples > kMostSamples)
        return;
    line.analysis = session.Redirect(line.analysis, QStringLiteral("analisis.csv"));
    line.waveform = session.Redirect(line.waveform, QStringLiteral("onda.csv"));
    line.harmonics = session.Redirect(line.harmonics, QStringLiteral("armonicos.csv"));
    line.report = session.Redirect(line.report, QStringLiteral("informe.pdf"));

    const int status = cli::RunBatch(line, &ui::PlotInWindow, &app::ReportFromModule, out, err);
    if (status != cli::kExitDone && status != cli::kExitOutputFailed && status != cli::kExitAnalysisUndefined)
        Fail("an analysis with an undocumented status");
    const QByteArray messages = AfterWarnings(err.data(), line, emf);
    if (messages.contains(kStepWarning))
        Fail("an analysis warned of the plot command's step", messages);
    if ((status == cli::kExitDone) != messages.isEmpty())
        Fail("an analysis that says something and ends as done, or the reverse", messages);
    // The report is the analysis module's, which need not be beside the
    // fuzzer: without it the run fails as an output does, and writes no report.
    if (!line.report.isEmpty() && status == cli::kExitOutputFailed) {
        if (line.report != QLatin1String("-") && QFile::exists(line.report))
            Fail("a report that failed and was written", messages);
        return;
    }
    const ExpectedAnalysis expected = AnalyseAlone(texts, line);
    const bool nothingWritten = out.data().isEmpty() && !QFile::exists(line.analysis) && !QFile::exists(line.waveform)
        && !QFile::exists(line.harmonics) && !QFile::exists(line.report);
    // The report's control characteristic analyses other angles too, which
    // this check does not: a refusal of one of them is the report's own.
    if (status == cli::kExitAnalysisUndefined && expected.refusal.isEmpty() && !line.report.isEmpty()) {
        if (messages.isEmpty() || !nothingWritten)
            Fail("a refused report without its sentence, or with an output", messages);
        return;
    }
    if ((status == cli::kExitAnalysisUndefined) != !expected.refusal.isEmpty())
        Fail("an analysis refused where the model analyses it, or the reverse", messages);
    if (status == cli::kExitAnalysisUndefined) {
        if (messages != expected.refusal)
            Fail("a refused analysis without the model's sentence", messages);
        if (!nothingWritten)
            Fail("a refused analysis that wrote something", out.data().left(200));
        return;
    }
    for (const auto& [path, bytes] : {std::pair{line.analysis, expected.analysis}, std::pair{line.waveform, expected.waveform},
                                      std::pair{line.harmonics, expected.harmonics}}) {
        if (path.isEmpty())
            continue;
        const std::optional<QByteArray> written = session.Written(path, out);
        if (status == cli::kExitDone && !written)
            Fail("an analysis' output reported written that is not there");
        if (written && *written != bytes)
            Fail("an analysis' output that differs from the model's", written->left(2000));
    }
    if (!line.report.isEmpty()) {
        const std::optional<QByteArray> written = session.Written(line.report, out);
        if (status == cli::kExitDone && !(written && written->startsWith("%PDF-")))
            Fail("a report reported written that is not a PDF there");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Session session;

    QStringList arguments{QStringLiteral("control-fase-scr")};
    if (size > 0) {
        for (const QByteArray& line : QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\n'))
            arguments << QString::fromUtf8(line);
    }
    cli::CommandLine line = cli::ParseCommandLine(arguments);

    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    if (const std::optional<int> status = cli::AnswerWithoutDisplay(line, out, err)) {
        const bool usage = line.action == cli::CommandLine::Action::UsageError;
        if (*status != (usage ? cli::kExitUsage : cli::kExitDone))
            Fail("help, version or a usage error with the wrong status");
        if ((usage ? err : out).data().isEmpty() || !(usage ? out : err).data().isEmpty())
            Fail("help, version or a usage error on the wrong stream");
        return 0;
    }
    const std::array<QString, 7> texts = FieldTexts(line);
    // The window itself is the plot command's fuzzer's.
    if (line.action != cli::CommandLine::Action::Batch)
        return 0;
    if (!line.analysis.isEmpty() || !line.waveform.isEmpty() || !line.harmonics.isEmpty() || !line.report.isEmpty()) {
        CheckAnalysisRun(session, line, texts, EmfText(arguments), out, err);
        return 0;
    }
    if (!(std::fabs(command::TextToNumber(texts[6])) <= kMostSteps))
        return 0;

    const bool csvToFile = !line.csv.isEmpty() && line.csv != QLatin1String("-");
    line.csv = session.Redirect(line.csv, QStringLiteral("salida.csv"));
    line.png = session.Redirect(line.png, QStringLiteral("salida.png"));

    const int status = cli::RunBatch(line, &ui::PlotInWindow, &app::ReportFromModule, out, err);
    if (status != cli::kExitDone && status != cli::kExitRunTimeError && status != cli::kExitScaleRefused
        && status != cli::kExitOutputFailed)
        Fail("a batch run with an undocumented status");
    bool warned = false;
    const QByteArray messages = WithoutStepWarning(AfterWarnings(err.data(), line), status, warned);
    if (status != cli::kExitOutputFailed && warned != (status != cli::kExitRunTimeError && BeyondStability(texts)))
        Fail("a step beyond the stability limit without its warning, or the reverse", err.data());
    if ((status == cli::kExitDone) != messages.isEmpty())
        Fail("a batch run that says something and ends as done, or the reverse", messages);
    if (status == cli::kExitScaleRefused && !messages.startsWith(command::ScaleErrorMessage().toUtf8()))
        Fail("a refused scale without its message", messages);
    if (status == cli::kExitOutputFailed)
        return 0;

    if (!line.csv.isEmpty()) {
        bool faulted = false;
        const std::vector<Drawn> expected = ExpectedPoints(texts, faulted);
        if (faulted && status != cli::kExitRunTimeError)
            Fail("a fault of the run that the batch run does not report", messages);
        QByteArray csv;
        if (csvToFile) {
            QFile file(line.csv);
            if (!file.open(QIODevice::ReadOnly))
                Fail("a CSV file reported written that is not there");
            csv = file.readAll();
        } else {
            csv = out.data();
        }
        if (line.csvFormat == output::CsvFormat::Spreadsheet)
            csv = AsPlainCsv(csv);
        CheckCsv(csv, expected, status != cli::kExitRunTimeError);
    }
    if (line.png == QLatin1String("-") && !out.data().startsWith("\x89PNG\r\n\x1a\n"))
        Fail("a PNG on the standard output without its signature");
    return 0;
}
