// SPDX-License-Identifier: GPL-3.0-or-later

#include "thyristor/circuit.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>

#include "thyristor/degrees.h"

namespace thyristor {

namespace {

// Gives the circuit's codes their names and decides which circuits the analysis accepts. Validate
// tests its rules in a fixed order and throws InvalidCircuit at the first one broken, with the
// field and the reason that the name tables put into what(). SolvePeriod passes a circuit through
// WithoutNegativeZeros, then Validate, before it computes anything.
constexpr std::array<std::string_view, 4> kKindNames = {"media-onda", "puente", "semipuente", "alterna"};

// Indexed by the enumerator's number: the order must follow Field, since the assertion below
// checks only the count.
constexpr std::array<std::string_view, 7> kFieldNames = {"Vm", "F", "Alpha", "R", "L", "Emf", "Kind"};

constexpr std::array<std::string_view, 15> kRefusalNames = {
    "NotFinite", "Negative", "NotPositive", "NoImpedance", "DiodeBuiltIn", "DiodeNotAdmitted",
    "EmfNotAdmitted", "UnboundedWithDiode", "TwoSteadyStates", "OmegaBeyondDouble", "ReactanceBeyondDouble",
    "SteadyCurrentBeyondDouble", "CurrentNeverEnds", "ResultsBeyondDouble", "TwoPeriodsBeyondDouble"};

// A name for every code.
static_assert(kFieldNames.size() == static_cast<std::size_t>(Field::Kind) + 1);
static_assert(kRefusalNames.size() == static_cast<std::size_t>(Refusal::TwoPeriodsBeyondDouble) + 1);

} // namespace

std::string_view KindName(Kind kind)
{
    return kKindNames[static_cast<std::size_t>(kind)];
}

std::optional<Kind> KindNamed(std::string_view name)
{
    // The match is exact, so "Puente" finds nothing; a kind left out of kKinds could not be found
    // by its name.
    for (const Kind kind : kKinds) {
        if (KindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

std::string_view FieldName(Field field)
{
    return kFieldNames[static_cast<std::size_t>(field)];
}

std::string_view RefusalName(Refusal refusal)
{
    return kRefusalNames[static_cast<std::size_t>(refusal)];
}

InvalidCircuit::InvalidCircuit(Field field, Refusal refusal)
    : std::invalid_argument("thyristor::InvalidCircuit(" + std::string(FieldName(field)) + ", "
                            + std::string(RefusalName(refusal)) + ")")
    , m_field(field)
    , m_refusal(refusal)
{
}

Circuit WithoutNegativeZeros(Circuit circuit)
{
    // x + 0 is x, but +0 for −0.
    for (double* value : {&circuit.vm, &circuit.f, &circuit.alphaDegrees, &circuit.r, &circuit.l})
        *value += 0.0;
    return circuit;
}

void Validate(const Circuit& circuit)
{
    const struct {
        Field field;
        double value;
    } fields[] = {
        {Field::Vm, circuit.vm},
        {Field::F, circuit.f},
        {Field::Alpha, circuit.alphaDegrees},
        {Field::R, circuit.r},
        {Field::L, circuit.l},
        {Field::Emf, circuit.emf},
    };
    // Runs before the range tests, which a NaN would pass. With several non-finite values the
    // first in the table is the one named.
    for (const auto& field : fields) {
        if (!std::isfinite(field.value))
            throw InvalidCircuit(field.field, Refusal::NotFinite);
    }
    if (circuit.vm < 0)
        throw InvalidCircuit(Field::Vm, Refusal::Negative);
    if (circuit.f <= 0)
        throw InvalidCircuit(Field::F, Refusal::NotPositive);
    if (circuit.r < 0)
        throw InvalidCircuit(Field::R, Refusal::Negative);
    if (circuit.l < 0)
        throw InvalidCircuit(Field::L, Refusal::Negative);
    // Z would be 0, and the unit of current is a voltage divided by Z.
    if (circuit.r == 0 && circuit.l == 0)
        throw InvalidCircuit(Field::R, Refusal::NoImpedance);
    if (circuit.freewheelingDiode && (circuit.kind == Kind::HalfBridge || circuit.kind == Kind::AcController))
        throw InvalidCircuit(Field::Kind, circuit.kind == Kind::HalfBridge ? Refusal::DiodeBuiltIn : Refusal::DiodeNotAdmitted);
    if (circuit.kind == Kind::AcController && circuit.emf != 0)
        throw InvalidCircuit(Field::Emf, Refusal::EmfNotAdmitted);
    const bool freewheels = circuit.freewheelingDiode || circuit.kind == Kind::HalfBridge;
    // With R = 0 the freewheeling current changes at −E/L, so only E > 0 brings it down. L is
    // above 0 here, as the NoImpedance test has passed.
    if (circuit.r == 0 && freewheels && circuit.emf <= 0)
        throw InvalidCircuit(Field::R, Refusal::UnboundedWithDiode);
    const bool bridge = circuit.kind == Kind::FullBridge || circuit.kind == Kind::HalfBridge;
    const double alpha = ReducedDegrees(circuit.alphaDegrees);
    // The test needs the reduced angle: 540° counts as 180° and is refused when E < 0, while 360°
    // counts as 0° and passes.
    if (bridge && circuit.emf < 0 && alpha >= 180 && alpha < 360)
        throw InvalidCircuit(Field::Alpha, Refusal::TwoSteadyStates);
    // Every circuit's load is in units of Z = |R + jωL|, whatever its L.
    const double omega = 2 * std::numbers::pi * circuit.f;
    // A finite f can still overflow here: 1e308 times 2π is beyond the largest double, about
    // 1.8e308.
    if (!std::isfinite(omega))
        throw InvalidCircuit(Field::F, Refusal::OmegaBeyondDouble);
    if (!std::isfinite(omega * circuit.l))
        throw InvalidCircuit(Field::L, Refusal::ReactanceBeyondDouble);
}

} // namespace thyristor
