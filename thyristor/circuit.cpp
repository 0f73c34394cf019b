// SPDX-License-Identifier: GPL-3.0-or-later

#include "circuit.h"

#include <cmath>
#include <initializer_list>

namespace thyristor {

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
    if (circuit.r == 0 && circuit.freewheelingDiode)
        throw InvalidCircuit(Field::R, "«Resistencia (Ohms)» debe ser mayor que 0 con el diodo de libre "
                                       "circulación: sin resistencia la corriente crece en cada periodo, sin límite.");
}

} // namespace thyristor
