// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <stdexcept>
#include <vector>

#include "thyristor/analysis.h"
#include "thyristor/circuit.h"
#include "thyristor/converter.h"

namespace thyristor {

// The steady state at one instant. vt is T1's voltage, anode minus cathode;
// in the half-wave circuit without E, vo + vt == vs exactly, as computed.
struct Sample {
    double thetaDegrees = 0; // ωt, degrees
    double t = 0;            // seconds
    double vs = 0;           // source, volts
    double vo = 0;           // load, across R–L–E
    double vt = 0;           // T1
    double i = 0;            // load current, amperes
    double iThyristor = 0;   // T1's current
    double is = 0;           // the source's current
    double id = 0;           // one diode's current, 0 without a diode
    int g1 = 0;              // the gate signal of T1's group: 1 while on
    int g2 = 0;              // of the other group; 0 in the half-wave circuit
};

// The fewest samples of two periods: both ends.
inline constexpr int kLeastSamples = 2;

// Two periods asked for in fewer than kLeastSamples samples; what() is for a
// developer: the user is told command::RefusalMessage.
class TooFewSamples : public std::invalid_argument {
public:
    explicit TooFewSamples(int samples);
};

// The solved circuit, sampled at any angle or time of its periodic steady
// state. Construction validates (InvalidCircuit, also for a frequency whose
// two periods' time does not fit in a double) and analyses once.
class Waveform {
public:
    explicit Waveform(const Circuit& circuit);

    const Circuit& circuit() const noexcept { return m_circuit; }
    const Quantities& quantities() const noexcept { return m_quantities; }

    Sample AtAngle(double omegaTDegrees) const;
    Sample AtTime(double seconds) const;

    // Two source periods from ωt = 0: `samples` (at least kLeastSamples, or
    // TooFewSamples) equal steps from 0° to 720°, both ends included.
    std::vector<Sample> TwoPeriods(int samples) const;

private:
    Circuit m_circuit;
    Period m_period;
    Quantities m_quantities;
};

} // namespace thyristor
