// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "thyristor/circuit.h"

namespace thyristor {

// Of the load current: never zero, zero for part of each period, or zero
// throughout (the thyristor is reverse biased at the pulse, or Vm = 0).
enum class Conduction { Nula,
                        Discontinua,
                        Continua };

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
    double powerFactor = 0;   // (p + pe) over apparent power; 0 when nothing flows
    Conduction conduction = Conduction::Nula;

    // Where T1 never stops conducting, β and γ are not defined.
    bool betaDefined = true;
    double emfPower = 0; // into E, E·io_media, watts
    // The source's current: mean, RMS and its fundamental's RMS, amperes; the
    // fundamental's lag behind vs in degrees, cos of it, is1/is and the
    // harmonics' RMS over the fundamental's, none where no current flows.
    double isAverage = 0;
    double isRms = 0;
    double is1Rms = 0;
    std::optional<double> fi1Degrees;
    std::optional<double> displacementFactor;
    std::optional<double> distortionFactor;
    std::optional<double> thd;
    // T1's current, its largest forward-blocking and reverse voltages as
    // positive numbers, and one diode's current.
    double itAverage = 0;
    double itRms = 0;
    double itPeak = 0;
    double vtForwardMax = 0;
    double vtReverseMax = 0;
    double idAverage = 0;
    double idRms = 0;
    // vo_eficaz/vo_media and the ripple √(vo_eficaz² − vo_media²)/vo_media,
    // none where vo_media is 0.
    std::optional<double> formFactor;
    std::optional<double> rippleFactor;
    // The circuit as given.
    Circuit circuit;
};

// Throws InvalidCircuit (see Validate).
Quantities Analyse(const Circuit& given);

// What a student should be told of the half-wave circuit without E in words,
// for the command room to word; in the order they are told.
enum class Note { NoSource,      // Vm = 0: no current
                  ReverseBiased, // fired where the source is 0 or negative
                  FiredAtZero,   // α = 0: a diode's rectifier
                  Resistive,     // L = 0
                  Inductive };   // R = 0

// The notes of the circuit (no conduction, L = 0, R = 0, α = 0); none for any
// other circuit. Throws InvalidCircuit (see Validate).
std::vector<Note> Notes(const Circuit& circuit);

// The circuit's values a sweep can vary.
enum class SweptValue { Alpha,
                        Vm,
                        F,
                        R,
                        L,
                        Emf };

// Why a sweep is refused, for the command room to word.
enum class SweepRefusal { NotFinite,     // from, to or step
                          NotPositive,   // the step
                          Reversed,      // from > to
                          TooManyRows }; // more than kMaxSweepRows

// The codes' own names, "Alpha", "Reversed": for a developer, not for the user.
std::string_view SweptName(SweptValue value);
std::string_view SweepRefusalName(SweepRefusal refusal);

// A refused sweep; what() names the value and the code for a developer: the
// user is told command::RefusalMessage.
class InvalidSweep : public std::invalid_argument {
public:
    InvalidSweep(SweptValue value, SweepRefusal refusal);

    SweptValue value() const noexcept { return m_value; }
    SweepRefusal refusal() const noexcept { return m_refusal; }

private:
    SweptValue m_value;
    SweepRefusal m_refusal;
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

// The values from, from + step, ... up to `to`, as SweepAngles; InvalidSweep
// names `value`.
std::vector<double> SweepValues(double from, double to, double step, SweptValue value);
// Analyse at every value of the sweep, the circuit's own value replaced.
std::vector<Quantities> Sweep(Circuit circuit, SweptValue value, double from, double to, double step,
                              const AnglesAnalysed& analysed = {});

} // namespace thyristor
