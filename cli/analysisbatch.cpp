// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/analysisbatch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <QCommandLineParser>
#include <QIODevice>

#include "cli/batchprogress.h"
#include "cli/commandline.h"
#include "cli/outputpath.h"
#include "command/commandcircuit.h"
#include "command/fieldtexts.h"
#include "command/partreading.h"
#include "command/refusalmessage.h"
#include "command/textnumber.h"
#include "output/nonfinite.h"
#include "output/savefile.h"
#include "output/thyristorcsv.h"
#include "thyristor/analysis.h"
#include "thyristor/harmonics.h"
#include "thyristor/waveform.h"

namespace cli {

namespace {

constexpr int kMaxSamples = 1'000'000;

// The whole text as one number, read as a field is, blanks around it or
// not; none when anything else is left over.
std::optional<double> WholeNumber(const QString& text)
{
    if (!command::ReadsWhole(text))
        return std::nullopt;
    return command::TextToNumber(text);
}

// The values a sweep can vary, by the names of their options.
struct SweptName {
    const char* name;
    thyristor::SweptValue value;
};

constexpr std::array<SweptName, 6> kSweptNames = {{
    {"angulo", thyristor::SweptValue::Alpha},
    {"amplitud", thyristor::SweptValue::Vm},
    {"frecuencia", thyristor::SweptValue::F},
    {"resistencia", thyristor::SweptValue::R},
    {"inductancia", thyristor::SweptValue::L},
    {"fem", thyristor::SweptValue::Emf},
}};

// INICIO:FIN:PASO of `option`, the sweep of `name`.
std::optional<QString> ReadSweep(const QString& option, const QString& text, const SweptName& name, ValueSweep& sweep)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    std::vector<double> numbers;
    for (const QString& part : parts) {
        if (const std::optional<double> number = WholeNumber(part))
            numbers.push_back(*number);
    }
    if (parts.size() != 3 || numbers.size() != 3)
        return QStringLiteral("«%1» necesita INICIO:FIN:PASO, tres números%2 separados por «:», no «%3»")
            .arg(option, name.value == thyristor::SweptValue::Alpha ? QStringLiteral(" en grados") : QString(), text);
    sweep = {name.value, numbers[0], numbers[1], numbers[2]};
    try {
        thyristor::SweepValues(sweep.from, sweep.to, sweep.step, name.value);
    } catch (const thyristor::InvalidSweep& e) {
        return QStringLiteral("«%1 %2»: %3").arg(option, text, command::RefusalMessage(e));
    }
    return std::nullopt;
}

// NOMBRE=INICIO:FIN:PASO
std::optional<QString> ReadValueSweep(const QString& text, ValueSweep& sweep)
{
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    const QString name = text.left(std::max<qsizetype>(equals, 0));
    const auto known = std::find_if(kSweptNames.begin(), kSweptNames.end(),
                                    [&](const SweptName& swept) { return name == QLatin1String(swept.name); });
    if (equals < 0 || known == kSweptNames.end())
        return QStringLiteral("«--barrido» necesita NOMBRE=INICIO:FIN:PASO con NOMBRE angulo, amplitud, frecuencia, "
                              "resistencia, inductancia o fem, no «%1»")
            .arg(text);
    return ReadSweep(QStringLiteral("--barrido"), text.mid(equals + 1), *known, sweep);
}

std::optional<QString> ReadCount(const QString& option, const QString& text, int low, int high, int& count)
{
    const std::optional<double> number = WholeNumber(text);
    if (!number || *number != std::floor(*number) || *number < low || *number > high)
        return QStringLiteral("«%1» debe ser un número entero de %2 a %3, no «%4»").arg(option).arg(low).arg(high).arg(text);
    count = static_cast<int>(*number);
    return std::nullopt;
}

} // namespace

std::optional<QString> AnalysisOptions::Read(const QCommandLineParser& parser, CommandLine& line) const
{
    const bool analysing = !line.analysis.isEmpty();
    const bool sampling = !line.waveform.isEmpty();
    const bool spectrum = !line.harmonics.isEmpty();
    const bool reporting = !line.report.isEmpty();
    for (const QCommandLineOption* option : {&diode, &circuit, &emf}) {
        if (parser.isSet(*option) && !analysing && !sampling && !spectrum && !reporting)
            return QStringLiteral("«--%1» solo vale con «--analisis», «--forma-de-onda», «--armonicos» o «--informe»").arg(option->names().first());
    }
    if (parser.isSet(sweep) && !analysing)
        return QStringLiteral("«--barrido-angulo» solo vale con «--analisis»");
    if (parser.isSet(valueSweep) && !analysing)
        return QStringLiteral("«--barrido» solo vale con «--analisis»");
    if (parser.isSet(sweep) && parser.isSet(valueSweep))
        return QStringLiteral("«--barrido» y «--barrido-angulo» no se combinan: la tabla barre un solo valor");
    if (parser.isSet(samples) && !sampling)
        return QStringLiteral("«--muestras» solo vale con «--forma-de-onda»");
    if (parser.isSet(upTo) && !spectrum)
        return QStringLiteral("«--hasta» solo vale con «--armonicos»");
    if (!analysing && !sampling && !spectrum && !reporting)
        return std::nullopt;
    if (!line.csv.isEmpty() || !line.png.isEmpty())
        return QStringLiteral("--analisis, --forma-de-onda, --armonicos e --informe no se combinan con --csv ni --png");
    const OutputArgument outputs[] = {{QStringLiteral("analisis"), line.analysis},
                                      {QStringLiteral("forma-de-onda"), line.waveform},
                                      {QStringLiteral("armonicos"), line.harmonics},
                                      {QStringLiteral("informe"), line.report}};
    for (std::size_t a = 0; a < std::size(outputs); ++a) {
        for (std::size_t b = a + 1; b < std::size(outputs); ++b) {
            if (QString problem = OutputPathProblem(outputs[a], outputs[b]); !problem.isEmpty())
                return problem;
        }
    }
    if (parser.isSet(sweep)) {
        ValueSweep angles;
        if (std::optional<QString> problem = ReadSweep(QStringLiteral("--barrido-angulo"), parser.value(sweep), kSweptNames[0], angles))
            return problem;
        line.sweep = angles;
    }
    if (parser.isSet(valueSweep)) {
        ValueSweep values;
        if (std::optional<QString> problem = ReadValueSweep(parser.value(valueSweep), values))
            return problem;
        line.sweep = values;
    }
    if (parser.isSet(samples)) {
        if (std::optional<QString> problem = ReadCount(QStringLiteral("--muestras"), parser.value(samples), thyristor::kLeastSamples, kMaxSamples, line.samples))
            return problem;
    }
    if (parser.isSet(upTo)) {
        if (std::optional<QString> problem = ReadCount(QStringLiteral("--hasta"), parser.value(upTo), 1, thyristor::kMaxHarmonic, line.harmonicsUpTo))
            return problem;
    }
    if (parser.isSet(circuit)) {
        const QString name = parser.value(circuit);
        const std::optional<thyristor::Kind> kind = thyristor::KindNamed(name.toStdString());
        if (!kind)
            return QStringLiteral("«--circuito» admite «media-onda», «puente», «semipuente» o «alterna», no «%1»").arg(name);
        line.kind = *kind;
    }
    if (parser.isSet(emf)) {
        // As a field's text is read, with the same warning.
        const QString text = parser.value(emf);
        line.emf = command::TextToNumber(text);
        if (const std::optional<command::PartReading> part = command::ReadInPart(text))
            line.warnings << QStringLiteral("aviso: --fem «%1» se leyó como %2: %3").arg(text, part->read, part->why);
    }
    line.freewheelingDiode = parser.isSet(diode);
    line.action = CommandLine::Action::Batch;
    return std::nullopt;
}

int RunAnalysisBatch(const CommandLine& line, const command::FieldTexts& fields, QIODevice& err, const OutputWriter& write,
                     const ReportMaker& makeReport)
{
    const simulation::CircuitParameters read = command::ReadParameters(fields);
    thyristor::Circuit circuit = command::CircuitOf(read, read.alpha, line.freewheelingDiode);
    circuit.kind = line.kind;
    circuit.emf = line.emf;
    // Everything is analysed, and every value checked, before anything is
    // written: an undefined analysis leaves no output at all.
    std::vector<thyristor::Quantities> rows;
    std::vector<thyristor::Sample> samples;
    std::vector<thyristor::Harmonic> harmonics;
    MadeReport report;
    BatchProgress progress(err);
    const auto undefined = [&](const QString& why) {
        progress.Clear();
        err.write(why.toUtf8() + '\n');
        return kExitAnalysisUndefined;
    };
    try {
        if (!line.analysis.isEmpty()) {
            const auto analysed = [&progress](std::size_t done, std::size_t total) { progress.Show(QStringLiteral("Analizando el barrido"), done, total); };
            rows = line.sweep ? thyristor::Sweep(circuit, line.sweep->value, line.sweep->from, line.sweep->to, line.sweep->step, analysed)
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
    } catch (const thyristor::InvalidCircuit& e) {
        return undefined(command::RefusalMessage(e));
    } catch (const output::NonFiniteValue& e) {
        return undefined(QString::fromUtf8(e.what()));
    }
    if (!line.report.isEmpty()) {
        report = makeReport(circuit);
        if (!report.undefined.isEmpty())
            return undefined(report.undefined.toUtf8().constData());
    }

    int status = kExitDone;
    const auto output = [&](const QString& path, const std::function<bool(QIODevice&)>& csv) {
        if (path.isEmpty())
            return;
        // A failed write fails the save, whatever the writer returns.
        const auto toFile = [&csv](const QString& file) { output::SaveAtomically(file, [&csv](QIODevice& device) { csv(device); return true; }); };
        if (!write(path, csv, toFile))
            status = kExitOutputFailed;
    };
    const output::CsvFormat format = line.csvFormat;
    output(line.analysis, [&](QIODevice& device) {
        // The line goes before any message of the output's.
        const auto written = [&](std::size_t done) { progress.Show(QStringLiteral("Escribiendo el análisis"), done, rows.size()); };
        const bool whole = output::WriteAnalysisCsv(rows, device, format, written);
        progress.Clear();
        return whole;
    });
    output(line.waveform, [&](QIODevice& device) { return output::WriteWaveformCsv(samples, device, format); });
    output(line.harmonics, [&](QIODevice& device) { return output::WriteHarmonicsCsv(harmonics, device, format); });
    if (!report.failure.isEmpty()) {
        err.write(report.failure.toUtf8() + '\n');
        status = kExitOutputFailed;
    } else {
        output(line.report, [&report](QIODevice& device) { return device.write(report.pdf) == report.pdf.size(); });
    }
    return status;
}

} // namespace cli
