// SPDX-License-Identifier: GPL-3.0-or-later

#include "thyristor/analysis.h"

#include <array>
#include <cmath>
#include <string>

namespace thyristor {

namespace {

// Turns a range of one circuit quantity into a list of values and analyses the circuit once for
// each. Sweep takes its values from SweepValues, which refuses a bad range by throwing
// InvalidSweep before any analysis runs, and returns one row per value in the same order.
// SweepAngles and Characteristic fix the quantity to the firing angle.
constexpr std::array<std::string_view, 6> kSweptNames = {"Alpha", "Vm", "F", "R", "L", "Emf"};
constexpr std::array<std::string_view, 4> kSweepRefusalNames = {"NotFinite", "NotPositive", "Reversed", "TooManyRows"};

// A name for every code.
static_assert(kSweptNames.size() == static_cast<std::size_t>(SweptValue::Emf) + 1);
static_assert(kSweepRefusalNames.size() == static_cast<std::size_t>(SweepRefusal::TooManyRows) + 1);

} // namespace

std::string_view SweptName(SweptValue value)
{
    return kSweptNames[static_cast<std::size_t>(value)];
}

std::string_view SweepRefusalName(SweepRefusal refusal)
{
    return kSweepRefusalNames[static_cast<std::size_t>(refusal)];
}

InvalidSweep::InvalidSweep(SweptValue value, SweepRefusal refusal)
    : std::invalid_argument("thyristor::InvalidSweep(" + std::string(SweptName(value)) + ", "
                            + std::string(SweepRefusalName(refusal)) + ")")
    , m_value(value)
    , m_refusal(refusal)
{
}

std::vector<double> SweepValues(double from, double to, double step, SweptValue value)
{
    // NaN fails every ordered comparison, so it would slip past the two tests below.
    if (!std::isfinite(from) || !std::isfinite(to) || !std::isfinite(step))
        throw InvalidSweep(value, SweepRefusal::NotFinite);
    if (step <= 0)
        throw InvalidSweep(value, SweepRefusal::NotPositive);
    if (from > to)
        throw InvalidSweep(value, SweepRefusal::Reversed);
    // A step that reaches the end but for rounding still counts it.
    constexpr double kReach = 1e-9;
    // From 0 to 0.3 by 0.1 the quotient falls just under 3 and floor alone would give 2; with
    // kReach it gives 3 steps, so 4 values. Equal ends give one value.
    const double steps = std::floor((to - from) / step + kReach);
    // Written negated so that an infinite quotient is refused as well, before the cast to an
    // integer.
    if (!(steps < static_cast<double>(kMaxSweepRows)))
        throw InvalidSweep(value, SweepRefusal::TooManyRows);
    const auto count = static_cast<std::size_t>(steps) + 1;
    std::vector<double> values(count);
    for (std::size_t n = 0; n < count; ++n)
        values[n] = from + static_cast<double>(n) * step;
    // In that example 0.30000000000000004 becomes 0.3; from 0 to 1 by 0.3 the last value stays
    // 0.9.
    if (std::abs(values.back() - to) <= kReach * step)
        values.back() = to;
    return values;
}

std::vector<double> SweepAngles(double fromDegrees, double toDegrees, double stepDegrees)
{
    return SweepValues(fromDegrees, toDegrees, stepDegrees, SweptValue::Alpha);
}

std::vector<Quantities> Sweep(Circuit circuit, SweptValue value, double from, double to, double step,
                              const AnglesAnalysed& analysed)
{
    // Indexed by SweptValue's number, so the order must follow the enumeration.
    double Circuit::*const fields[] = {&Circuit::alphaDegrees, &Circuit::vm, &Circuit::f,
                                       &Circuit::r, &Circuit::l, &Circuit::emf};
    const auto index = static_cast<std::size_t>(value);
    const std::vector<double> values = SweepValues(from, to, step, value);
    std::vector<Quantities> rows;
    rows.reserve(values.size());
    for (const double v : values) {
        circuit.*fields[index] = v;
        rows.push_back(Analyse(circuit));
        // The row is already stored, so the first call reports 1 and the last the total.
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
