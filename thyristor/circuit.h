// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <stdexcept>
#include <string>

namespace thyristor {

// A sine source Vm·sin(ωt), ω = 2π·f, feeding a series R–L load through an
// ideal thyristor fired at ωt = α + 360°·k; optionally a freewheeling diode
// across the load.
struct Circuit {
    double vm = 0;           // source amplitude, volts
    double f = 0;            // source frequency, hertz
    double alphaDegrees = 0; // firing angle, degrees; a phase, taken modulo 360
    double r = 0;            // load resistance, ohms
    double l = 0;            // load inductance, henries
    bool freewheelingDiode = false;
};

// The field a refused value came from.
enum class Field { Vm,
                   F,
                   Alpha,
                   R,
                   L };

// Values the analysis is undefined for; what() is a Spanish sentence that
// names the field.
class InvalidCircuit : public std::invalid_argument {
public:
    InvalidCircuit(Field field, const std::string& message);

    Field field() const noexcept { return m_field; }

private:
    Field m_field;
};

// The same circuit with every −0 read as 0: a zero's sign is no value of its
// own, and it would reach the results (through atan2 and 1/x).
Circuit WithoutNegativeZeros(Circuit circuit);

// Throws InvalidCircuit for a non-finite value, Vm < 0, f <= 0, R < 0, L < 0,
// R = L = 0, R = 0 with the diode (the current would grow without bound) and
// values whose reactance or currents do not fit in a double.
void Validate(const Circuit& circuit);

} // namespace thyristor
