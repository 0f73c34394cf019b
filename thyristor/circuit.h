// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace thyristor {

// The circuits of phase control, each fed by vs = Vm·sin(ωt):
// HalfWave: T1 in series with the load, fired at α;
// FullBridge: T1, T2 fired at α, T3, T4 at α + 180°;
// HalfBridge: T1 (α) and T2 (α + 180°) with common cathodes, D1 and D2 with
// common anodes, the load current freewheeling through a thyristor and the
// diode of its own leg;
// AcController: T1 (α) and T2 (α + 180°) in antiparallel, in series with the load.
enum class Kind { HalfWave,
                  FullBridge,
                  HalfBridge,
                  AcController };

// "media-onda", "puente", "semipuente", "alterna".
std::string_view KindName(Kind kind);
std::optional<Kind> KindNamed(std::string_view name);
inline constexpr Kind kKinds[] = {Kind::HalfWave, Kind::FullBridge, Kind::HalfBridge, Kind::AcController};

// A sine source Vm·sin(ωt), ω = 2π·f, feeding a series R–L–E load through
// ideal thyristors whose gate signals last from the firing angle to the end
// of its half period; optionally a freewheeling diode across the load.
struct Circuit {
    double vm = 0;           // source amplitude, volts
    double f = 0;            // source frequency, hertz
    double alphaDegrees = 0; // firing angle, degrees; a phase, taken modulo 360
    double r = 0;            // load resistance, ohms
    double l = 0;            // load inductance, henries
    bool freewheelingDiode = false;
    Kind kind = Kind::HalfWave;
    double emf = 0; // the load's counter-EMF E, volts, either sign
};

// The field a refused value came from.
enum class Field { Vm,
                   F,
                   Alpha,
                   R,
                   L,
                   Emf,
                   Kind };

// Why the model refuses a circuit's values, for the command room to word;
// with the field it names, the code says which sentence.
enum class Refusal { NotFinite,                 // any field
                     Negative,                  // Vm, R, L
                     NotPositive,               // f
                     NoImpedance,               // R = L = 0, named by R
                     DiodeBuiltIn,              // the half bridge's own diodes
                     DiodeNotAdmitted,          // the AC controller's
                     EmfNotAdmitted,            // E in the AC controller
                     UnboundedWithDiode,        // R = 0 with a freewheeling path
                     TwoSteadyStates,           // a bridge with E < 0 fired past 180°
                     OmegaBeyondDouble,         // 2π·f
                     ReactanceBeyondDouble,     // ωL
                     SteadyCurrentBeyondDouble, // R too small beside ωL
                     CurrentNeverEnds,          // R = 0 in a circuit whose current never returns to 0
                     ResultsBeyondDouble,       // currents or powers, named by Vm
                     TwoPeriodsBeyondDouble };  // 2/f, for the waveform

// The codes' own names, "Vm", "Negative": for a developer, not for the user.
std::string_view FieldName(Field field);
std::string_view RefusalName(Refusal refusal);

// Values the analysis is undefined for; what() names the field and the code
// for a developer: the user is told command::RefusalMessage.
class InvalidCircuit : public std::invalid_argument {
public:
    InvalidCircuit(Field field, Refusal refusal);

    Field field() const noexcept { return m_field; }
    Refusal refusal() const noexcept { return m_refusal; }

private:
    Field m_field;
    Refusal m_refusal;
};

// The same circuit with every −0 read as 0: a zero's sign is no value of its
// own, and it would reach the results (through atan2 and 1/x).
Circuit WithoutNegativeZeros(Circuit circuit);

// Throws InvalidCircuit for a non-finite value, Vm < 0, f <= 0, R < 0, L < 0,
// R = L = 0, R = 0 with a freewheeling path and E <= 0 (the current would grow
// without bound), E != 0 in the AC controller, the freewheeling diode where the
// circuit has one built in or none can go, a bridge with E < 0 fired between
// 180° and 360° (two steady states) and values whose reactance or currents do
// not fit in a double.
void Validate(const Circuit& circuit);

} // namespace thyristor
