// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/batchrun.h"

#include <optional>

#include <unistd.h>

#include <QBuffer>
#include <QImage>

#include "cli/analysisbatch.h"
#include "cli/outputpath.h"
#include "cli/outputwriting.h"
#include "cli/startup.h"
#include "command/fieldtexts.h"
#include "command/plotcommand.h"
#include "command/runerrormessage.h"
#include "output/pngwrite.h"
#include "output/pointexport.h"
#include "output/savefile.h"
#include "plotting/nodrawing.h"

namespace cli {

command::FieldTexts TypedFieldTexts(const QList<QPair<QString, QString>>& typed)
{
    command::FieldTexts texts = command::InitialFieldTexts();
    for (const auto& [field, text] : typed) {
        if (QString* kept = texts.Named(field))
            *kept = text;
    }
    return texts;
}

output::PlotRecord PlotWithoutWindow(const QList<QPair<QString, QString>>& typed, simulation::PointSink* points,
                                     const std::function<void(const QString&)>& showMessage)
{
    const command::FieldTexts texts = TypedFieldTexts(typed);

    output::PlotRecord record;
    plotting::NoDrawing pic1, pic2;
    command::PlotSite site;
    site.show = [&](command::PlotMessage /*kind*/, const QString& text) { showMessage(text); };
    site.points = points;
    command::RunPlotCommand(texts, pic1, pic2, site, record);
    return record;
}

int RunBatch(const CommandLine& line, const WindowPlot& inWindow, const ReportMaker& makeReport, QIODevice& out, QIODevice& err)
{
    // The toolkit has looked into it; gone now, nothing is left of it if a signal ends the run.
    RemoveRuntimeFolder();
    for (const QString& warning : line.warnings)
        Write(err, warning + QLatin1Char('\n'));
    if (!line.analysis.isEmpty() || !line.waveform.isEmpty() || !line.harmonics.isEmpty() || !line.report.isEmpty()) {
        const auto write = [&](const QString& path, const auto& toStream, const auto& toFile) {
            return WriteOutput(path, out, err, toStream, toFile);
        };
        return RunAnalysisBatch(line, TypedFieldTexts(line.fields), err, write, makeReport);
    }
    const auto showMessage = [&err](const QString& text) { Write(err, text + QLatin1Char('\n')); };
    // The command's one run, its points to `points` when given: in the window
    // when its image is wanted, else with no window at all.
    QImage image;
    std::optional<output::PlotRecord> record;
    const auto plot = [&](simulation::PointSink* points) {
        if (line.png.isEmpty())
            record = PlotWithoutWindow(line.fields, points, showMessage);
        else
            record = inWindow(TypedFieldTexts(line.fields), points, showMessage, image);
        // Right after what the run itself said.
        if (const QString warning = command::UnstableStepWarning(*record, TypedFieldTexts(line.fields)); !warning.isEmpty())
            Write(err, QStringLiteral("aviso: %1\n").arg(warning));
    };

    bool written = true;
    if (line.csv.isEmpty()) {
        plot(nullptr);
    } else if (OpenStream(line.csv) == STDERR_FILENO) {
        // Into the messages' own stream the points come after them, as they
        // always did: made again from the record once the run has said all.
        plot(nullptr);
        const auto csvToStream = [&](QIODevice& device) { return output::WritePoints(*record, device, line.csvFormat) == output::PointsWritten::All; };
        const auto csvToFile = [&](const QString& path) { output::ExportPoints(*record, path, line.csvFormat); };
        written = WriteOutput(line.csv, out, err, csvToStream, csvToFile);
    } else {
        // The points go out as the run computes them. What went wrong with
        // their output is said after what the run said, even when it was
        // known before the run (a file that cannot be made).
        QBuffer csvProblems;
        csvProblems.open(QIODevice::WriteOnly);
        const auto streamed = [&](QIODevice& device) {
            return output::StreamPoints(device, line.csvFormat, [&](simulation::PointSink& points) { plot(&points); });
        };
        // A failed write is the save's to report: it refuses to commit.
        const auto csvToFile = [&](const QString& path) {
            output::SaveAtomically(path, [&](QIODevice& device) {
                streamed(device);
                return true;
            });
        };
        written = WriteOutput(line.csv, out, csvProblems, streamed, csvToFile);
        if (!record)
            plot(nullptr);
        err.write(csvProblems.data());
    }

    int status = record->error ? kExitRunTimeError : record->scaleRefused ? kExitScaleRefused
                                                                          : kExitDone;
    if (!written)
        status = kExitOutputFailed;
    if (!line.png.isEmpty()) {
        const auto pngToStream = [&](QIODevice& device) { return output::WritePng(device, image); };
        const auto pngToFile = [&](const QString& path) { output::SavePng(path, image); };
        if (!WriteOutput(line.png, out, err, pngToStream, pngToFile))
            status = kExitOutputFailed;
    }
    return status;
}

int RunBatch(const CommandLine& line, const WindowPlot& inWindow, const ReportMaker& makeReport)
{
    StandardStreams streams;
    return RunBatch(line, inWindow, makeReport, streams.out, streams.err);
}

} // namespace cli
