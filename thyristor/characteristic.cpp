// SPDX-License-Identifier: GPL-3.0-or-later

#include "analysis.h"

#include <cmath>

namespace thyristor {

std::vector<double> SweepAngles(double fromDegrees, double toDegrees, double stepDegrees)
{
    if (!std::isfinite(fromDegrees) || !std::isfinite(toDegrees) || !std::isfinite(stepDegrees))
        throw InvalidSweep("El barrido de ángulo necesita tres números finitos.");
    if (stepDegrees <= 0)
        throw InvalidSweep("El paso del barrido de ángulo debe ser mayor que 0.");
    if (fromDegrees > toDegrees)
        throw InvalidSweep("El barrido de ángulo debe empezar en un ángulo no mayor que el final.");
    // A step that reaches the end but for rounding still counts it.
    constexpr double kReach = 1e-9;
    const double steps = std::floor((toDegrees - fromDegrees) / stepDegrees + kReach);
    if (!(steps < static_cast<double>(kMaxSweepRows)))
        throw InvalidSweep("El barrido de ángulo daría más de 1000000 filas.");
    const auto count = static_cast<std::size_t>(steps) + 1;
    std::vector<double> angles(count);
    for (std::size_t n = 0; n < count; ++n)
        angles[n] = fromDegrees + static_cast<double>(n) * stepDegrees;
    if (std::abs(angles.back() - toDegrees) <= kReach * stepDegrees)
        angles.back() = toDegrees;
    return angles;
}

std::vector<Quantities> Characteristic(Circuit circuit, double fromDegrees, double toDegrees, double stepDegrees,
                                       const AnglesAnalysed& analysed)
{
    const std::vector<double> angles = SweepAngles(fromDegrees, toDegrees, stepDegrees);
    std::vector<Quantities> rows;
    rows.reserve(angles.size());
    for (const double angle : angles) {
        circuit.alphaDegrees = angle;
        rows.push_back(Analyse(circuit));
        if (analysed)
            analysed(rows.size(), angles.size());
    }
    return rows;
}

} // namespace thyristor
