// SPDX-License-Identifier: GPL-3.0-or-later

#include <cmath>

#include <sys/resource.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <benchmark/benchmark.h>

#include "output/pointcsv.h"
#include "simulation/circuitrun.h"
#include "simulation/vectorstate.h"
#include "ui/form1.h"
#include "offscreenmain.h"

namespace {

using simulation::CircuitParameters;

CircuitParameters Parameters(benchmark::State& state)
{
    return {2000, 0.165, 90, 1000, 100, static_cast<double>(state.range(0))};
}

void ReportPerStep(benchmark::State& state)
{
    const double steps = static_cast<double>(state.range(0) + 1);
    state.counters["per_step"] = benchmark::Counter(
        steps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peakRSS_KiB"] = static_cast<double>(usage.ru_maxrss);
}

// The loop's arithmetic alone, with the run's formulas and no checks or drawing:
// the floor that the real run is measured against.
void BM_BareArithmetic(benchmark::State& state)
{
    const CircuitParameters p = Parameters(state);
    for (auto _ : state) {
        simulation::CleanVectorState(); // as the run does, so that both start alike
        const double omega = p.f * 6.2832;
        const double h = 3.1416 / p.N;
        double t = 0, i = 0, sum = 0;
        for (double n = 0; n <= p.N; n += 1) {
            const double k1 = (std::sin(omega * t) * p.Vm - p.R * i) / p.L * h;
            const double k2 = (std::sin((0.5 * h + t) * omega) * p.Vm - (0.5 * k1 + i) * p.R) / p.L * h;
            const double k3 = (std::sin((0.5 * h + t) * omega) * p.Vm - (0.5 * k2 + i) * p.R) / p.L * h;
            const double k4 = (std::sin((h + t) * omega) * p.Vm - (i + k3) * p.R) / p.L * h;
            i = (2 * k2 + k1 + 2 * k3 + k4) * (1.0 / 6.0) + i;
            t = 0 + n * h;
            sum += (3.1416 / 180) * p.alpha >= omega * t ? i : -i;
        }
        benchmark::DoNotOptimize(sum);
    }
    ReportPerStep(state);
}

class DiscardSurface : public plotting::PlotSurface {
public:
    void Scale(float, float, float, float) override {}
    void Cls() override {}
    void Line(float, float, float, float, std::optional<plotting::Colour>) override {}
    void PSet(float x, float y, plotting::Colour colour) override
    {
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
        benchmark::DoNotOptimize(colour);
    }
    void CurrentX(float) override {}
    void CurrentY(float) override {}
    void Print(int) override {}
};

void BM_RunCircuitDiscarding(benchmark::State& state)
{
    const CircuitParameters p = Parameters(state);
    DiscardSurface pic1, pic2;
    for (auto _ : state)
        simulation::RunCircuit(p, pic1, pic2);
    ReportPerStep(state);
}

// The same run with every point written as CSV into a sink that drops the
// chunks: the cost of the export over the run itself. Timed by the clock on
// the wall, as the text is written by helper threads; with no processor to
// spare for them (taskset to one core) it is some three times the run. The
// second argument is the format: 0 the plain CSV, 1 the spreadsheet's.
void BM_RunCircuitCsvDiscarding(benchmark::State& state)
{
    const CircuitParameters p = Parameters(state);
    const auto format = state.range(1) == 0 ? output::CsvFormat::Plain : output::CsvFormat::Spreadsheet;
    DiscardSurface pic1, pic2;
    std::size_t bytes = 0;
    for (auto _ : state) {
        output::PointCsvWriter csv(
            [&](std::string_view chunk) {
                bytes += chunk.size();
                return true;
            },
            format);
        simulation::RunCircuit(p, pic1, pic2, {}, &csv);
        csv.Finish();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    ReportPerStep(state);
}

// The whole plot command on the real window, offscreen: clearing, scale,
// axes and labels, reading the fields, the run drawing into the plot widgets.
// With N = -1 the run makes no steps, which leaves the command's fixed cost.
void BM_PlotCommand(benchmark::State& state)
{
    ui::Form1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        state.SkipWithError("the window was not shown");
    form.findChild<QLineEdit*>(QStringLiteral("T8"))->setText(QString::number(state.range(0)));
    auto* graficar = form.findChild<QPushButton*>(QStringLiteral("OnGraficar"));
    for (auto _ : state) {
        graficar->click();
        QCoreApplication::processEvents(); // the plots' one repaint
    }
    if (state.range(0) < 0)
        state.SetLabel("fixed cost");
    else
        ReportPerStep(state);
}

// Creating the window and showing it, in a running application.
void BM_WindowShown(benchmark::State& state)
{
    for (auto _ : state) {
        ui::Form1 form;
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            state.SkipWithError("the window was not shown");
    }
}

} // namespace

BENCHMARK(BM_BareArithmetic)->Arg(1000)->Arg(100000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunCircuitDiscarding)->Arg(1000)->Arg(100000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunCircuitCsvDiscarding)->ArgsProduct({{1000, 100000, 10000000}, {0, 1}})->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlotCommand)->Arg(-1)->Arg(1000)->Arg(100000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowShown)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarksWithWidgets(argc, argv);
}
