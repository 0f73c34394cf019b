// SPDX-License-Identifier: GPL-3.0-or-later

#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include <QBuffer>

#include "output/thyristorcsv.h"
#include "thyristor/analysis.h"
#include "thyristor/harmonics.h"
#include "thyristor/waveform.h"

namespace {

// The window's defaults, or ωτ = ωL/R set from the benchmark's arguments
// (ωτ = 10^(range(0)), α = range(1), with the diode when range(2) is 1).
thyristor::Circuit Circuit(const benchmark::State& state)
{
    if (state.range(0) == 99)
        return {2000, 0.165, 90, 1000, 100, false};
    const double omegaTau = std::pow(10.0, static_cast<double>(state.range(0)));
    return {2000, 0.165, static_cast<double>(state.range(1)), 1000, omegaTau * 1000 / (2 * std::numbers::pi * 0.165),
            state.range(2) == 1};
}

// One circuit of each kind at 230 V rms, 50 Hz, R = 10 Ω, L = 50 mH
// (θ = 57.5°), by range(0): 0 media-onda with E = 100 V, 1 with the diode
// and E = −100 V, 2 puente with E = −150 V at α = 120° (the inverter),
// 3 puente with the diode, 4 semipuente with E = 150 V, 5 alterna; α = range(1).
thyristor::Circuit Chapter(const benchmark::State& state)
{
    using thyristor::Kind;
    const double alpha = static_cast<double>(state.range(1));
    const double vm = 230 * std::numbers::sqrt2;
    switch (state.range(0)) {
    case 0:
        return {vm, 50, alpha, 10, 0.05, false, Kind::HalfWave, 100};
    case 1:
        return {vm, 50, alpha, 10, 0.05, true, Kind::HalfWave, -100};
    case 2:
        return {vm, 50, 120, 10, 0.05, false, Kind::FullBridge, -150};
    case 3:
        return {vm, 50, alpha, 10, 0.05, true, Kind::FullBridge, 0};
    case 4:
        return {vm, 50, alpha, 10, 0.05, false, Kind::HalfBridge, 150};
    default:
        return {vm, 50, alpha, 10, 0.05, false, Kind::AcController, 0};
    }
}

void BM_Analyse(benchmark::State& state)
{
    const thyristor::Circuit circuit = Circuit(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(thyristor::Analyse(circuit));
}
BENCHMARK(BM_Analyse)
    ->ArgNames({"log_wt", "alpha", "diode"})
    ->Args({99, 90, 0}) // the defaults
    ->Args({-4, 90, 0})
    ->Args({0, 90, 0})
    ->Args({4, 90, 0})
    ->Args({0, 179, 0})
    ->Args({0, 90, 1})
    ->Args({-4, 30, 1});

void BM_AnalyseChapter(benchmark::State& state)
{
    const thyristor::Circuit circuit = Chapter(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(thyristor::Analyse(circuit));
}
BENCHMARK(BM_AnalyseChapter)
    ->ArgNames({"circuit", "alpha"})
    ->Args({0, 30})
    ->Args({1, 60})
    ->Args({2, 120})
    ->Args({3, 60})
    ->Args({4, 45})
    ->Args({5, 30})
    ->Args({5, 90});

void BM_Harmonics40(benchmark::State& state)
{
    const thyristor::Circuit circuit = state.range(0) == 99 ? Circuit(state) : Chapter(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(thyristor::Harmonics(circuit, 40));
}
BENCHMARK(BM_Harmonics40)
    ->ArgNames({"circuit", "alpha"})
    ->Args({99, 90})
    ->Args({0, 30})
    ->Args({1, 60})
    ->Args({2, 120})
    ->Args({3, 60})
    ->Args({4, 45})
    ->Args({5, 90})
    ->Unit(benchmark::kMicrosecond);

// The control characteristic from 0 to 180° in steps of 1°: 181 rows.
void BM_Characteristic181(benchmark::State& state)
{
    const thyristor::Circuit circuit = Circuit(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(thyristor::Characteristic(circuit, 0, 180, 1));
    state.counters["per_row"] = benchmark::Counter(181, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Characteristic181)->ArgNames({"log_wt", "alpha", "diode"})->Args({99, 0, 0})->Args({0, 0, 1})->Unit(benchmark::kMillisecond);

void BM_Characteristic181Chapter(benchmark::State& state)
{
    thyristor::Circuit circuit = Chapter(state);
    if (circuit.kind == thyristor::Kind::FullBridge)
        circuit.emf = 0; // a sweep from 0° of the inverter's E < 0 would reach the refused 180°
    for (auto _ : state)
        benchmark::DoNotOptimize(thyristor::Characteristic(circuit, 0, 180, 1));
}
BENCHMARK(BM_Characteristic181Chapter)
    ->ArgNames({"circuit", "alpha"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Args({4, 0})
    ->Args({5, 0})
    ->Unit(benchmark::kMillisecond);

// Two periods of the waveform as the command line writes them by default.
void BM_TwoPeriods3601(benchmark::State& state)
{
    const thyristor::Waveform wave(Circuit(state));
    for (auto _ : state)
        benchmark::DoNotOptimize(wave.TwoPeriods(3601));
}
BENCHMARK(BM_TwoPeriods3601)->ArgNames({"log_wt", "alpha", "diode"})->Args({99, 90, 0})->Args({0, 90, 1})->Unit(benchmark::kMicrosecond);

// The CSV writers against a plain writer of the same bytes: to_chars
// straight into one byte buffer, handed to the device once.
class Plain {
public:
    explicit Plain(const char* header)
        : m_text(header)
    {
        m_text += '\n';
    }
    void Add(double value)
    {
        char text[32];
        Separate();
        m_text.append(text, std::to_chars(std::begin(text), std::end(text), value).ptr);
    }
    void Add(const std::optional<double>& value)
    {
        if (value)
            Add(*value);
        else
            Separate();
    }
    void Add(std::string_view text)
    {
        Separate();
        m_text += text;
    }
    void End()
    {
        m_text += '\n';
        m_first = true;
    }
    void Write(QIODevice& device) const { device.write(m_text.data(), static_cast<qint64>(m_text.size())); }
    const std::string& Text() const { return m_text; }

private:
    void Separate()
    {
        if (!m_first)
            m_text += ',';
        m_first = false;
    }
    std::string m_text;
    bool m_first = true;
};

template <typename Write>
void TimeWriter(benchmark::State& state, const Write& write)
{
    QByteArray bytes;
    for (auto _ : state) {
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        write(buffer);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}

const std::vector<thyristor::Quantities>& Rows()
{
    static const std::vector<thyristor::Quantities> rows = thyristor::Characteristic(
        {230 * std::numbers::sqrt2, 50, 0, 10, 0.05, false, thyristor::Kind::HalfBridge, 150}, 0, 180, 1);
    return rows;
}

Plain PlainAnalysis()
{
    Plain csv("alfa_grados,beta_grados,gamma_grados,theta_grados,io_media_A,io_eficaz_A,io_pico_A,"
              "vo_media_V,vo_eficaz_V,p_W,s_VA,fp,conduccion,"
              "circuito,fem_V,pe_W,is_media_A,is_eficaz_A,is1_eficaz_A,fi1_grados,fdesplazamiento,fdistorsion,"
              "thd_is,it_media_A,it_eficaz_A,it_pico_A,vt_directa_max_V,vt_inversa_max_V,id_media_A,id_eficaz_A,"
              "ff_vo,fr_vo,vm_V,f_Hz,r_ohm,l_H,diodo_libre");
    for (const thyristor::Quantities& q : Rows()) {
        for (const double v : {q.alphaDegrees, q.betaDegrees, q.gammaDegrees, q.thetaDegrees, q.ioAverage, q.ioRms,
                               q.ioPeak, q.voAverage, q.voRms, q.power, q.apparentPower, q.powerFactor})
            csv.Add(v);
        csv.Add(output::ConductionToken(q.conduction));
        csv.Add(thyristor::KindName(q.circuit.kind));
        for (const double v : {q.circuit.emf, q.emfPower, q.isAverage, q.isRms, q.is1Rms})
            csv.Add(v);
        for (const auto& v : {q.fi1Degrees, q.displacementFactor, q.distortionFactor, q.thd})
            csv.Add(v);
        for (const double v : {q.itAverage, q.itRms, q.itPeak, q.vtForwardMax, q.vtReverseMax, q.idAverage, q.idRms})
            csv.Add(v);
        csv.Add(q.formFactor);
        csv.Add(q.rippleFactor);
        for (const double v : {q.circuit.vm, q.circuit.f, q.circuit.r, q.circuit.l})
            csv.Add(v);
        csv.Add(q.circuit.freewheelingDiode ? "1" : "0");
        csv.End();
    }
    return csv;
}

void BM_AnalysisCsv181(benchmark::State& state)
{
    TimeWriter(state, [](QIODevice& device) { output::WriteAnalysisCsv(Rows(), device); });
}
BENCHMARK(BM_AnalysisCsv181)->Unit(benchmark::kMicrosecond);

void BM_AnalysisCsv181Plain(benchmark::State& state)
{
    TimeWriter(state, [](QIODevice& device) { PlainAnalysis().Write(device); });
}
BENCHMARK(BM_AnalysisCsv181Plain)->Unit(benchmark::kMicrosecond);

const std::vector<thyristor::Harmonic>& Spectrum()
{
    static const std::vector<thyristor::Harmonic> rows = thyristor::Harmonics(
        {230 * std::numbers::sqrt2, 50, 30, 10, 0.05, false, thyristor::Kind::HalfWave, 100}, thyristor::kMaxHarmonic);
    return rows;
}

void BM_HarmonicsCsv1000(benchmark::State& state)
{
    TimeWriter(state, [](QIODevice& device) { output::WriteHarmonicsCsv(Spectrum(), device); });
}
BENCHMARK(BM_HarmonicsCsv1000)->Unit(benchmark::kMicrosecond);

void BM_HarmonicsCsv1000Plain(benchmark::State& state)
{
    TimeWriter(state, [](QIODevice& device) {
        Plain csv("n,frecuencia_Hz,is_eficaz_A,is_fase_grados,vo_eficaz_V,vo_fase_grados");
        for (const thyristor::Harmonic& h : Spectrum()) {
            char n[16];
            csv.Add(std::string_view(n, std::to_chars(std::begin(n), std::end(n), h.n).ptr));
            csv.Add(h.frequency);
            csv.Add(h.isRms);
            csv.Add(h.isPhaseDegrees);
            csv.Add(h.voRms);
            csv.Add(h.voPhaseDegrees);
            csv.End();
        }
        csv.Write(device);
    });
}
BENCHMARK(BM_HarmonicsCsv1000Plain)->Unit(benchmark::kMicrosecond);

const std::vector<thyristor::Sample>& Samples()
{
    static const std::vector<thyristor::Sample> samples =
        thyristor::Waveform({230 * std::numbers::sqrt2, 50, 60, 10, 0.05, false, thyristor::Kind::FullBridge, 100}).TwoPeriods(3601);
    return samples;
}

void BM_WaveformCsv3601(benchmark::State& state)
{
    TimeWriter(state, [](QIODevice& device) { output::WriteWaveformCsv(Samples(), device); });
}
BENCHMARK(BM_WaveformCsv3601)->Unit(benchmark::kMicrosecond);

void BM_WaveformCsv3601Plain(benchmark::State& state)
{
    TimeWriter(state, [](QIODevice& device) {
        Plain csv("theta_grados,t_s,vs_V,vo_V,vt_V,i_A,is_A,id_A,g1,g2");
        for (const thyristor::Sample& s : Samples()) {
            for (const double v : {s.thetaDegrees, s.t, s.vs, s.vo, s.vt, s.i, s.is, s.id})
                csv.Add(v);
            csv.Add(s.g1 ? "1" : "0");
            csv.Add(s.g2 ? "1" : "0");
            csv.End();
        }
        csv.Write(device);
    });
}
BENCHMARK(BM_WaveformCsv3601Plain)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
