// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <vector>

#include "analysis.h"
#include "circuit.h"
#include "steadystate.h"

namespace thyristor {

// The steady state at one instant. vt is the thyristor's voltage; vo + vt == vs
// exactly, as computed.
struct Sample {
    double thetaDegrees = 0; // ωt, degrees
    double t = 0;            // seconds
    double vs = 0;           // source, volts
    double vo = 0;           // load
    double vt = 0;           // thyristor
    double i = 0;            // load current, amperes
    double iThyristor = 0;   // the source's current; equals i without the diode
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

    // Two source periods from ωt = 0: `samples` (at least 2) equal steps from
    // 0° to 720°, both ends included.
    std::vector<Sample> TwoPeriods(int samples) const;

private:
    Circuit m_circuit;
    SteadyState m_state;
    Quantities m_quantities;
};

} // namespace thyristor
