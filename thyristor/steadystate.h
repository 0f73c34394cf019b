// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "thyristor/circuit.h"
#include "thyristor/piecewise.h"

namespace thyristor {

// The circuit solved for its periodic steady state. Angles are in radians
// after the firing, u = ωt − α; currents are kept in units of Vm/ωL (of Vm/R
// for a resistive load and with the diode), where they stay near 1 whatever
// the values.
struct SteadyState {
    enum class Load { None,      // nothing conducts
                      Resistive, // L = 0
                      Inductive, // R = 0
                      General };
    Load load = Load::None;
    bool diode = false;
    double vm = 0;
    double r = 0;
    double omega = 0;        // rad/s
    double reactance = 0;    // ωL
    double theta = 0;        // atan2(ωL, R)
    double k = 0;            // R/ωL, 1/ωτ
    double alphaDegrees = 0; // reduced to [0, 360)
    double alpha = 0;
    double epsilon = 0;     // π − α, from the degrees without rounding the difference
    double gamma = 0;       // the thyristor's conduction
    double tail = 0;        // β − π: the conduction after the source's zero
    double atFiring = 0;    // load current at u = 0, with the diode
    double atHandover = 0;  // at u = ε, with the diode
    double currentUnit = 0; // amperes per unit
    // The current driven from zero at the firing, in units of Vm/ωL, is this
    // many currentUnit: 1, or k where the unit is Vm/R.
    double drivenInUnits = 1;
};

// Throws InvalidCircuit (see Validate).
SteadyState Solve(const Circuit& given);

// sin(α + u), with the argument taken from the nearest zero of the sine.
double SourceSine(const SteadyState& state, double u);
// The load current in currentUnit while the thyristor conducts, 0 <= u <= γ.
double ConductingCurrent(const SteadyState& state, double u);
// Its slope d/du, for a general load, written without the cancellation of
// sin(α + u) − k·i where the load is nearly a resistance.
double ConductingSlope(const SteadyState& state, double u);
// The load current in currentUnit with the diode, after the handover: w = u − ε.
double FreewheelingCurrent(const SteadyState& state, double w);

} // namespace thyristor
