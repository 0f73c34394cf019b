// SPDX-License-Identifier: GPL-3.0-or-later

#include "thyristor/waveform.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "thyristor/degrees.h"

namespace thyristor {

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180;

// The sine of an angle in [0, 360) degrees, taken from its nearest zero; the
// differences in degrees are exact.
double SineOfDegrees(double degrees)
{
    if (degrees <= 90)
        return std::sin(degrees * kRadiansPerDegree);
    if (degrees <= 270)
        return std::sin((180 - degrees) * kRadiansPerDegree);
    return -std::sin((360 - degrees) * kRadiansPerDegree);
}

// The gate signal of a group fired at `alpha`, both in [0, 360): from the
// firing to the end of its half period.
int Gate(double alpha, double reduced)
{
    const double end = alpha < 180 ? 180 : 360;
    return reduced >= alpha && reduced < end ? 1 : 0;
}

} // namespace

TooFewSamples::TooFewSamples(int samples)
    : std::invalid_argument("thyristor::TooFewSamples(" + std::to_string(samples) + ")")
{
}

Waveform::Waveform(const Circuit& circuit)
    : m_circuit(WithoutNegativeZeros(circuit))
    , m_period(SolvePeriod(m_circuit))
    , m_quantities(Analyse(m_circuit))
{
    // The last sample is two periods on, at 720°/(360°·f).
    if (!std::isfinite(720 / (360 * m_circuit.f)))
        throw InvalidCircuit(Field::F, Refusal::TwoPeriodsBeyondDouble);
}

Sample Waveform::AtAngle(double omegaTDegrees) const
{
    Sample sample;
    sample.thetaDegrees = omegaTDegrees;
    sample.t = omegaTDegrees / (360 * m_circuit.f);
    const double reduced = ReducedDegrees(omegaTDegrees);
    const double alpha = ReducedDegrees(m_circuit.alphaDegrees);
    sample.g1 = Gate(alpha, reduced);
    if (m_circuit.kind != Kind::HalfWave)
        sample.g2 = Gate(alpha, ReducedDegrees(reduced - 180));
    const double sine = SineOfDegrees(reduced);
    const Load& load = m_period.load;
    double x = 0;
    // In the period of the reduced angle, as vs is: ωt in radians loses the
    // phase of an angle of many turns.
    const Segment& s = SegmentAt(m_period, reduced * kRadiansPerDegree, x);
    // After the segment's start from the degrees, so that an instant by the
    // source's zero keeps its digits, in the turn that x gives.
    const double halfTurns = std::round(reduced / 180);
    const Instant at{static_cast<int>(halfTurns), (reduced - 180 * halfTurns) * kRadiansPerDegree};
    double u = Between(s.start, at);
    u -= 2 * std::numbers::pi * std::round((u - (x - s.from)) / (2 * std::numbers::pi));
    // Rounding may leave the current a hair below its zero.
    const double j = s.mode == Mode::Off ? 0 : std::max(0.0, m_period.amperes * CurrentAfter(load, s, u));
    // + 0: a product with a sign of −1 is never −0.
    sample.vs = m_circuit.vm * sine;
    sample.vo = m_period.volts * VoltageAt(load, s, sine) + 0.0;
    sample.vt = m_period.volts * BlockingVoltage(load, s.blocking, load.vm * sine) + 0.0;
    sample.i = s.loadSign * j + 0.0;
    sample.iThyristor = s.t1 ? j : 0;
    sample.is = s.sourceSign * j + 0.0;
    sample.id = s.diode ? j : 0;
    return sample;
}

Sample Waveform::AtTime(double seconds) const
{
    Sample sample = AtAngle(360 * m_circuit.f * seconds);
    sample.t = seconds;
    return sample;
}

std::vector<Sample> Waveform::TwoPeriods(int samples) const
{
    if (samples < kLeastSamples)
        throw TooFewSamples(samples);
    std::vector<Sample> wave;
    wave.reserve(static_cast<std::size_t>(samples));
    for (int j = 0; j < samples; ++j)
        wave.push_back(AtAngle(720.0 * j / (samples - 1)));
    return wave;
}

} // namespace thyristor
