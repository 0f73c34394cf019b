// SPDX-License-Identifier: GPL-3.0-or-later

#include "thyristor/analysis.h"

#include <cmath>
#include <string>

namespace thyristor {

std::vector<double> SweepValues(double from, double to, double step, std::string_view what)
{
    const std::string sweep = "El barrido de " + std::string(what);
    if (!std::isfinite(from) || !std::isfinite(to) || !std::isfinite(step))
        throw InvalidSweep(sweep + " necesita tres números finitos.");
    if (step <= 0)
        throw InvalidSweep("El paso del barrido de " + std::string(what) + " debe ser mayor que 0.");
    if (from > to)
        throw InvalidSweep(sweep + " debe empezar en " + (what == "ángulo" ? "un ángulo" : "un valor") + " no mayor que el final.");
    // A step that reaches the end but for rounding still counts it.
    constexpr double kReach = 1e-9;
    const double steps = std::floor((to - from) / step + kReach);
    if (!(steps < static_cast<double>(kMaxSweepRows)))
        throw InvalidSweep(sweep + " daría más de 1000000 filas.");
    const auto count = static_cast<std::size_t>(steps) + 1;
    std::vector<double> values(count);
    for (std::size_t n = 0; n < count; ++n)
        values[n] = from + static_cast<double>(n) * step;
    if (std::abs(values.back() - to) <= kReach * step)
        values.back() = to;
    return values;
}

std::vector<double> SweepAngles(double fromDegrees, double toDegrees, double stepDegrees)
{
    return SweepValues(fromDegrees, toDegrees, stepDegrees, "ángulo");
}

std::vector<Quantities> Sweep(Circuit circuit, SweptValue value, double from, double to, double step,
                              const AnglesAnalysed& analysed)
{
    double Circuit::*const fields[] = {&Circuit::alphaDegrees, &Circuit::vm, &Circuit::f,
                                       &Circuit::r, &Circuit::l, &Circuit::emf};
    const char* const names[] = {"ángulo", "amplitud", "frecuencia", "resistencia", "inductancia", "fem"};
    const auto index = static_cast<std::size_t>(value);
    const std::vector<double> values = SweepValues(from, to, step, names[index]);
    std::vector<Quantities> rows;
    rows.reserve(values.size());
    for (const double v : values) {
        circuit.*fields[index] = v;
        rows.push_back(Analyse(circuit));
        if (analysed)
            analysed(rows.size(), values.size());
    }
    return rows;
}

std::vector<Quantities> Characteristic(Circuit circuit, double fromDegrees, double toDegrees, double stepDegrees,
                                       const AnglesAnalysed& analysed)
{
    return Sweep(circuit, SweptValue::Alpha, fromDegrees, toDegrees, stepDegrees, analysed);
}

} // namespace thyristor
