// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "circuit.h"

namespace thyristor {

// Of the load current: never zero, zero for part of each period, or zero
// throughout (the thyristor is reverse biased at the pulse, or Vm = 0).
enum class Conduction { Nula,
                        Discontinua,
                        Continua };

// "nula", "discontinua", "continua".
std::string_view ConductionName(Conduction conduction);

// The steady state over one source period. Angles are in degrees over the
// period that starts at the firing at α as given: β = α + γ, whatever turn
// α is in; with nothing conducting, β = α and γ = 0. With the diode, β and γ are the
// thyristor's own (it hands the current to the diode at ωt = 180°) and the
// source's current is the thyristor's.
struct Quantities {
    double alphaDegrees = 0; // as given
    double betaDegrees = 0;  // extinction angle
    double gammaDegrees = 0; // conduction angle, β − α
    double thetaDegrees = 0; // load angle atan2(ωL, R)
    double ioAverage = 0;    // load current, amperes
    double ioRms = 0;
    double ioPeak = 0;
    double voAverage = 0; // load voltage, volts
    double voRms = 0;
    double power = 0;         // in R, watts
    double apparentPower = 0; // Vm/√2 times the RMS source current, VA
    double powerFactor = 0;   // power over apparent power; 0 when nothing flows
    Conduction conduction = Conduction::Nula;
};

// Throws InvalidCircuit (see Validate).
Quantities Analyse(const Circuit& given);

// A Spanish sentence for the cases a student should be told about in words
// (no conduction, L = 0, R = 0, α = 0); empty otherwise.
std::string Remark(const Circuit& circuit);

// A refused angle sweep; what() is a Spanish sentence.
class InvalidSweep : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The firing angles from, from + step, ... up to `to`, both ends included
// when the steps reach them (within rounding). Throws InvalidSweep for a
// non-finite value, step <= 0, from > to or more than kMaxSweepRows angles.
std::vector<double> SweepAngles(double fromDegrees, double toDegrees, double stepDegrees);
inline constexpr std::size_t kMaxSweepRows = 1'000'000;

// Told after each angle how many of how many are analysed.
using AnglesAnalysed = std::function<void(std::size_t done, std::size_t total)>;

// Analyse at every angle of SweepAngles, the circuit's own α replaced.
std::vector<Quantities> Characteristic(Circuit circuit, double fromDegrees, double toDegrees,
                                       double stepDegrees, const AnglesAnalysed& analysed = {});

} // namespace thyristor
