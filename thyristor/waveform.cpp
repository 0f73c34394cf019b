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
    , m_halfWave(m_circuit.kind == Kind::HalfWave && m_circuit.emf == 0)
    , m_state(m_halfWave ? Solve(m_circuit) : SteadyState{})
    , m_period(m_halfWave ? Period{} : SolvePeriod(m_circuit))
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
    const double alpha = m_halfWave ? m_state.alphaDegrees : m_period.alpha / kRadiansPerDegree;
    sample.g1 = Gate(alpha, reduced);
    if (m_circuit.kind != Kind::HalfWave)
        sample.g2 = Gate(alpha, ReducedDegrees(reduced - 180));
    const double sine = SineOfDegrees(reduced);
    if (!m_halfWave) {
        const Load& load = m_period.load;
        double x = 0;
        // In the period of the reduced angle, as vs is: ωt in radians loses the
        // phase of an angle of many turns.
        const Segment& s = SegmentAt(m_period, reduced * kRadiansPerDegree, x);
        // Rounding may leave the current a hair below its zero.
        const double j = s.mode == Mode::Off ? 0 : std::max(0.0, m_period.amperes * CurrentAt(load, s, x));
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
    sample.vs = m_state.vm * SineOfDegrees(reduced);
    double afterFiring = reduced - m_state.alphaDegrees;
    if (afterFiring < 0)
        afterFiring += 360;
    const double u = afterFiring * kRadiansPerDegree;
    if (m_state.load != SteadyState::Load::None && u <= m_state.gamma) {
        // The thyristor closes the circuit: the load has the source's voltage.
        // Rounding may leave the current a hair below its zero at β.
        sample.i = std::max(0.0, m_state.currentUnit * ConductingCurrent(m_state, u));
        sample.iThyristor = sample.i;
        sample.is = sample.i;
        sample.vo = sample.vs;
    } else {
        // The thyristor blocks; the load's voltage is zero, whether its current
        // is zero or flows on through the diode.
        if (m_state.diode && m_state.load == SteadyState::Load::General)
            sample.i = m_state.currentUnit * FreewheelingCurrent(m_state, u - m_state.epsilon);
        sample.id = sample.i;
        sample.vt = sample.vs;
    }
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
