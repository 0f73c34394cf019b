// SPDX-License-Identifier: GPL-3.0-or-later

#include "thyristor/circuit.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "thyristor/degrees.h"

namespace thyristor {

namespace {

constexpr std::array<std::string_view, 4> kKindNames = {"media-onda", "puente", "semipuente", "alterna"};

} // namespace

std::string_view KindName(Kind kind)
{
    return kKindNames[static_cast<std::size_t>(kind)];
}

std::optional<Kind> KindNamed(std::string_view name)
{
    for (const Kind kind : kKinds) {
        if (KindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

InvalidCircuit::InvalidCircuit(Field field, const std::string& message)
    : std::invalid_argument(message)
    , m_field(field)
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
        const char* name;
    } fields[] = {
        {Field::Vm, circuit.vm, "Amplitud (V)"},
        {Field::F, circuit.f, "Frecuencia (Hz)"},
        {Field::Alpha, circuit.alphaDegrees, "Angulo (grados)"},
        {Field::R, circuit.r, "Resistencia (Ohms)"},
        {Field::L, circuit.l, "Inductancia (H)"},
        {Field::Emf, circuit.emf, "FEM (V)"},
    };
    for (const auto& field : fields) {
        if (!std::isfinite(field.value))
            throw InvalidCircuit(field.field, std::string("«") + field.name + "» no es un número finito.");
    }
    if (circuit.vm < 0)
        throw InvalidCircuit(Field::Vm, "«Amplitud (V)» no puede ser negativa.");
    if (circuit.f <= 0)
        throw InvalidCircuit(Field::F, "«Frecuencia (Hz)» debe ser mayor que 0.");
    if (circuit.r < 0)
        throw InvalidCircuit(Field::R, "«Resistencia (Ohms)» no puede ser negativa.");
    if (circuit.l < 0)
        throw InvalidCircuit(Field::L, "«Inductancia (H)» no puede ser negativa.");
    if (circuit.r == 0 && circuit.l == 0)
        throw InvalidCircuit(Field::R, "«Resistencia (Ohms)» e «Inductancia (H)» no pueden ser ambas 0: "
                                       "nada limitaría la corriente.");
    if (circuit.freewheelingDiode && (circuit.kind == Kind::HalfBridge || circuit.kind == Kind::AcController))
        throw InvalidCircuit(Field::Kind, circuit.kind == Kind::HalfBridge ? "El semipuente ya tiene sus diodos de libre circulación: no admite otro." : "El controlador de alterna no admite el diodo de libre circulación.");
    if (circuit.kind == Kind::AcController && circuit.emf != 0)
        throw InvalidCircuit(Field::Emf, "«FEM (V)» debe ser 0 en el controlador de alterna: su carga es R–L.");
    const bool freewheels = circuit.freewheelingDiode || circuit.kind == Kind::HalfBridge;
    if (circuit.r == 0 && freewheels && circuit.emf <= 0)
        throw InvalidCircuit(Field::R, "«Resistencia (Ohms)» debe ser mayor que 0 con el diodo de libre "
                                       "circulación: sin resistencia la corriente crece en cada periodo, sin límite.");
    const bool bridge = circuit.kind == Kind::FullBridge || circuit.kind == Kind::HalfBridge;
    const double alpha = ReducedDegrees(circuit.alphaDegrees);
    if (bridge && circuit.emf < 0 && alpha >= 180 && alpha < 360)
        throw InvalidCircuit(Field::Alpha, "Con «FEM (V)» negativa y «Angulo (grados)» entre 180° y 360° el puente "
                                           "tiene dos regímenes permanentes: el grupo que se dispara primero bloquea "
                                           "al otro para siempre.");
    // Every circuit's load is in units of Z = |R + jωL|, whatever its L.
    const double omega = 2 * std::numbers::pi * circuit.f;
    if (!std::isfinite(omega))
        throw InvalidCircuit(Field::F, "«Frecuencia (Hz)» es demasiado grande: ω = 2π·f no cabe en un número "
                                       "de doble precisión.");
    if (!std::isfinite(omega * circuit.l))
        throw InvalidCircuit(Field::L, "«Inductancia (H)» es demasiado grande para esta frecuencia: ωL no cabe en "
                                       "un número de doble precisión.");
}

} // namespace thyristor
