// SPDX-License-Identifier: GPL-3.0-or-later

// Any doubles as the circuit with a real thyristor, with and without the
// freewheeling diode: its analysis, a characteristic over a few firing angles
// and the waveform. The model either refuses them (InvalidCircuit,
// InvalidSweep) or gives finite values that keep the relations every periodic
// current and voltage keeps: 0 <= average <= RMS <= peak, the power factor
// within 0 .. 1, the current never negative nor above its peak.
//
// The input: five raw doubles (Vm, f, α, R, L), a byte of flags, three raw
// doubles of a sweep (start, step, end), a raw angle and a byte of samples;
// what is missing reads as zero bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "analysis.h"
#include "waveform.h"

namespace {

// The relations are checked to rounding where the values are well inside a
// double's normal range: a value below the smallest normal double has lost
// digits of its own. The RMS value's quadrature keeps thirteen digits, the
// peak's root all of them; one in 1e12 leaves room for both.
constexpr double kTolerance = 1e-12;
constexpr double kSmallest = 1e-300;
constexpr double kLargest = 1e300;
// A characteristic of more rows adds time, not coverage.
constexpr std::size_t kMostRows = 16;

std::string Describe(const thyristor::Circuit& c)
{
    char text[256];
    std::snprintf(text, sizeof text, "Vm=%.17g f=%.17g alpha=%.17g R=%.17g L=%.17g diode=%d", c.vm, c.f,
                  c.alphaDegrees, c.r, c.l, c.freewheelingDiode ? 1 : 0);
    return text;
}

[[noreturn]] void Fail(const char* what, const thyristor::Circuit& circuit, double value = 0)
{
    std::fprintf(stderr, "fuzz_thyristor: %s (%.17g)\n%s\n", what, value, Describe(circuit).c_str());
    std::abort();
}

bool Moderate(double value)
{
    return value == 0 || (std::abs(value) >= kSmallest && std::abs(value) <= kLargest);
}

// a <= b but for rounding, where both are moderate.
bool AtMost(double a, double b)
{
    if (!Moderate(a) || !Moderate(b))
        return true;
    return a <= b + kTolerance * std::abs(b);
}

void Check(const thyristor::Quantities& q, const thyristor::Circuit& c)
{
    for (const double value : {q.alphaDegrees, q.betaDegrees, q.gammaDegrees, q.thetaDegrees, q.ioAverage, q.ioRms,
                               q.ioPeak, q.voAverage, q.voRms, q.power, q.apparentPower, q.powerFactor}) {
        if (!std::isfinite(value))
            Fail("a value that is not finite", c, value);
    }
    for (const double value : {q.ioAverage, q.ioRms, q.ioPeak, q.voAverage, q.voRms, q.power, q.apparentPower, q.powerFactor}) {
        if (value < 0)
            Fail("a negative average, RMS value, peak or power", c, value);
    }
    if (!(q.gammaDegrees >= 0 && q.gammaDegrees <= 360))
        Fail("a conduction angle outside 0 .. 360°", c, q.gammaDegrees);
    if (!(q.thetaDegrees >= 0 && q.thetaDegrees <= 90))
        Fail("a load angle outside 0 .. 90°", c, q.thetaDegrees);
    if (!AtMost(q.ioAverage, q.ioRms))
        Fail("the current's average above its RMS value", c, q.ioAverage / q.ioRms);
    if (!AtMost(q.ioRms, q.ioPeak))
        Fail("the current's RMS value above its peak", c, q.ioRms / q.ioPeak);
    if (!AtMost(q.voAverage, q.voRms))
        Fail("the voltage's average above its RMS value", c, q.voAverage / q.voRms);
    // The load has the source's voltage or none: its RMS value is at most the source's.
    if (!AtMost(q.voRms, c.vm / std::sqrt(2.0)))
        Fail("the voltage's RMS value above the source's", c, q.voRms / c.vm);
    if (!AtMost(q.powerFactor, 1))
        Fail("a power factor above 1", c, q.powerFactor);
    // Vm/√2 times the source's RMS current, which is the load's or a part of it.
    if (!AtMost(q.apparentPower, c.vm / std::sqrt(2.0) * q.ioRms))
        Fail("an apparent power above the load current's", c, q.apparentPower);
    if (q.conduction == thyristor::Conduction::Nula && (q.ioRms != 0 || q.voRms != 0))
        Fail("a current or a voltage where nothing conducts", c, q.ioRms);
}

void Check(const thyristor::Sample& s, const thyristor::Quantities& q, const thyristor::Circuit& c, bool timed)
{
    for (const double value : {s.vs, s.vo, s.vt, s.i, s.iThyristor}) {
        if (!std::isfinite(value))
            Fail("a sample that is not finite", c, value);
    }
    if (timed && !std::isfinite(s.t))
        Fail("a sample's time that is not finite", c, s.thetaDegrees);
    if (s.vo + s.vt != s.vs)
        Fail("a sample whose load and thyristor voltages do not add up to the source's", c, s.thetaDegrees);
    if (s.i < 0 || s.iThyristor < 0)
        Fail("a negative current", c, s.thetaDegrees);
    if (!AtMost(s.i, q.ioPeak))
        Fail("a current above the peak", c, s.i / q.ioPeak);
    if (!AtMost(s.iThyristor, s.i))
        Fail("the source's current above the load's", c, s.thetaDegrees);
}

template <typename T>
T Take(const std::uint8_t*& data, std::size_t& size)
{
    T value{};
    const std::size_t n = std::min(size, sizeof value);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

void Run(const std::uint8_t* data, std::size_t size)
{
    thyristor::Circuit circuit;
    circuit.vm = Take<double>(data, size);
    circuit.f = Take<double>(data, size);
    circuit.alphaDegrees = Take<double>(data, size);
    circuit.r = Take<double>(data, size);
    circuit.l = Take<double>(data, size);
    const auto flags = Take<std::uint8_t>(data, size);
    const double from = Take<double>(data, size);
    const double step = Take<double>(data, size);
    const double to = Take<double>(data, size);
    const double angle = Take<double>(data, size);
    const int samples = 2 + Take<std::uint8_t>(data, size) % 64;
    circuit.freewheelingDiode = (flags & 1) != 0;

    try {
        const thyristor::Quantities q = thyristor::Analyse(circuit);
        Check(q, circuit);
        thyristor::Remark(circuit);
        const thyristor::Waveform wave(circuit);
        for (const thyristor::Sample& s : wave.TwoPeriods(samples))
            Check(s, q, circuit, true);
        Check(wave.AtAngle(angle), q, circuit, false);
    } catch (const thyristor::InvalidCircuit&) {
    }

    try {
        // The sweep's own end, or one a few steps on, where it has few rows.
        const double end = (flags & 2) != 0 ? to : from + step * (flags >> 2);
        if (thyristor::SweepAngles(from, end, step).size() > kMostRows)
            return;
        for (const thyristor::Quantities& q : thyristor::Characteristic(circuit, from, end, step))
            Check(q, circuit);
    } catch (const thyristor::InvalidCircuit&) {
    } catch (const thyristor::InvalidSweep&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        Run(data, size);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_thyristor: an exception escaped: %s\n", e.what());
        std::abort();
    }
    return 0;
}
