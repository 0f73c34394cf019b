// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/pointexport.h"

#include <QIODevice>

#include "output/savefile.h"
#include "plotting/nodrawing.h"
#include "plotting/runtimeerror.h"

namespace output {

namespace {

// Passes on as many points as a cancelled command drew, then stops the run.
class FirstPoints : public simulation::PointSink {
public:
    FirstPoints(simulation::PointSink& next, std::uint64_t count)
        : m_next(next)
        , m_left(count) {}

    bool Point(double t, double i, int plot) override
    {
        if (m_left == 0)
            return false;
        --m_left;
        return m_next.Point(t, i, plot);
    }

private:
    simulation::PointSink& m_next;
    std::uint64_t m_left;
};

ByteSink To(QIODevice& device)
{
    return [&device](std::string_view bytes) {
        const auto size = static_cast<qint64>(bytes.size());
        return device.write(bytes.data(), size) == size;
    };
}

} // namespace

bool StreamPoints(QIODevice& device, CsvFormat format, const std::function<void(simulation::PointSink& points)>& run)
{
    PointCsvWriter csv(To(device), format);
    run(csv);
    return csv.Finish();
}

PointsWritten WritePoints(const PlotRecord& record, QIODevice& device, CsvFormat format,
                          const simulation::ProgressObserver& progress)
{
    PointCsvWriter csv(To(device), format);
    FirstPoints drawn(csv, record.points.value_or(0));
    bool cancelled = false;
    const simulation::ProgressObserver observer = [&](double n, double N) {
        cancelled = progress && !progress(n, N);
        return !cancelled;
    };
    plotting::NoDrawing pic1, pic2;
    try {
        simulation::RunCircuit(record.parameters, pic1, pic2, observer,
                               record.points ? static_cast<simulation::PointSink*>(&drawn) : &csv);
    } catch (const plotting::RunTimeError&) {
        // The command ended at the same fault; its points are all written.
    }
    if (cancelled)
        return PointsWritten::Cancelled;
    return csv.Finish() ? PointsWritten::All : PointsWritten::DeviceFailed;
}

Saved ExportPoints(const PlotRecord& record, const QString& path, CsvFormat format,
                   const simulation::ProgressObserver& progress)
{
    // A device failure is not a cancel: the save fails on the device's error.
    return SaveAtomically(path, [&](QIODevice& device) {
        return WritePoints(record, device, format, progress) != PointsWritten::Cancelled;
    });
}

} // namespace output
