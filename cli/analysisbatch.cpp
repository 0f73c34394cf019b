// SPDX-License-Identifier: GPL-3.0-or-later

#include "analysisbatch.h"

#include <cmath>
#include <vector>

#include <QCommandLineParser>
#include <QIODevice>

#include "analysis.h"
#include "batchprogress.h"
#include "commandcircuit.h"
#include "commandline.h"
#include "fieldcheck.h"
#include "fieldtexts.h"
#include "nonfinite.h"
#include "outputpath.h"
#include "savefile.h"
#include "textnumber.h"
#include "thyristorcsv.h"
#include "waveform.h"

namespace cli {

namespace {

constexpr int kMaxSamples = 1'000'000;

// The whole text as one number, read as a field is, blanks around it or
// not; none when anything else is left over.
std::optional<double> WholeNumber(const QString& text)
{
    if (!ui::ReadsWhole(text))
        return std::nullopt;
    return ui::TextToNumber(text);
}

std::optional<QString> ReadSweep(const QString& text, AngleSweep& sweep)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    std::vector<double> numbers;
    for (const QString& part : parts) {
        if (const std::optional<double> number = WholeNumber(part))
            numbers.push_back(*number);
    }
    if (parts.size() != 3 || numbers.size() != 3)
        return QStringLiteral("«--barrido-angulo» necesita INICIO:FIN:PASO, tres números en grados separados por "
                              "«:», no «%1»")
            .arg(text);
    sweep = {numbers[0], numbers[1], numbers[2]};
    try {
        thyristor::SweepAngles(sweep.from, sweep.to, sweep.step);
    } catch (const thyristor::InvalidSweep& e) {
        return QStringLiteral("«--barrido-angulo %1»: %2").arg(text, QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

std::optional<QString> ReadSamples(const QString& text, int& samples)
{
    const std::optional<double> number = WholeNumber(text);
    if (!number || *number != std::floor(*number) || *number < 2 || *number > kMaxSamples)
        return QStringLiteral("«--muestras» debe ser un número entero de 2 a %1, no «%2»").arg(kMaxSamples).arg(text);
    samples = static_cast<int>(*number);
    return std::nullopt;
}

} // namespace

std::optional<QString> AnalysisOptions::Read(const QCommandLineParser& parser, CommandLine& command) const
{
    const bool analysing = !command.analysis.isEmpty();
    const bool sampling = !command.waveform.isEmpty();
    if (parser.isSet(diode) && !analysing && !sampling)
        return QStringLiteral("«--diodo-libre» solo vale con «--analisis» o «--forma-de-onda»");
    if (parser.isSet(sweep) && !analysing)
        return QStringLiteral("«--barrido-angulo» solo vale con «--analisis»");
    if (parser.isSet(samples) && !sampling)
        return QStringLiteral("«--muestras» solo vale con «--forma-de-onda»");
    if (!analysing && !sampling)
        return std::nullopt;
    if (!command.csv.isEmpty() || !command.png.isEmpty())
        return QStringLiteral("--analisis y --forma-de-onda no se combinan con --csv ni --png");
    if (QString problem = OutputPathProblem({QStringLiteral("analisis"), command.analysis},
                                            {QStringLiteral("forma-de-onda"), command.waveform});
        !problem.isEmpty())
        return problem;
    if (parser.isSet(sweep)) {
        AngleSweep angles;
        if (std::optional<QString> problem = ReadSweep(parser.value(sweep), angles))
            return problem;
        command.sweep = angles;
    }
    if (parser.isSet(samples)) {
        if (std::optional<QString> problem = ReadSamples(parser.value(samples), command.samples))
            return problem;
    }
    command.freewheelingDiode = parser.isSet(diode);
    command.action = CommandLine::Action::Batch;
    return std::nullopt;
}

int RunAnalysisBatch(const CommandLine& command, const ui::FieldTexts& fields, QIODevice& err, const OutputWriter& write)
{
    const simulation::CircuitParameters read = ui::ReadParameters(fields);
    const thyristor::Circuit circuit = analysis::CircuitOf(read, read.alpha, command.freewheelingDiode);
    // Everything is analysed, and every value checked, before anything is
    // written: an undefined analysis leaves no output at all.
    std::vector<thyristor::Quantities> rows;
    std::vector<thyristor::Sample> samples;
    BatchProgress progress(err);
    const auto undefined = [&](const char* why) {
        progress.Clear();
        err.write(QByteArray(why) + '\n');
        return kExitAnalysisUndefined;
    };
    try {
        if (!command.analysis.isEmpty()) {
            const auto analysed = [&progress](std::size_t done, std::size_t total) { progress.Show(QStringLiteral("Analizando el barrido"), done, total); };
            rows = command.sweep ? thyristor::Characteristic(circuit, command.sweep->from, command.sweep->to, command.sweep->step, analysed)
                                 : std::vector{thyristor::Analyse(circuit)};
            output::CheckAnalysisCsv(rows);
        }
        if (!command.waveform.isEmpty()) {
            samples = thyristor::Waveform(circuit).TwoPeriods(command.samples);
            output::CheckWaveformCsv(samples);
        }
    } catch (const thyristor::InvalidCircuit& e) {
        return undefined(e.what());
    } catch (const output::NonFiniteValue& e) {
        return undefined(e.what());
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
    output(command.analysis, [&](QIODevice& device) {
        // The line goes before any message of the output's.
        const auto written = [&](std::size_t done) { progress.Show(QStringLiteral("Escribiendo el análisis"), done, rows.size()); };
        const bool whole = output::WriteAnalysisCsv(rows, device, written);
        progress.Clear();
        return whole;
    });
    output(command.waveform, [&samples](QIODevice& device) { return output::WriteWaveformCsv(samples, device); });
    return status;
}

} // namespace cli
