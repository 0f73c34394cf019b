// SPDX-License-Identifier: GPL-3.0-or-later

#include "thyristor/steadystate.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include <boost/math/special_functions/gamma.hpp>
#include <boost/math/tools/toms748_solve.hpp>

#include "thyristor/degrees.h"

namespace thyristor {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRadiansPerDegree = kPi / 180;
// Beyond these ratios R/ωL the other element changes no digit of a double.
constexpr double kResistiveRatio = 1e20;
// Boost would compute in long double: slower, and no digit better here.
constexpr auto kInDouble = boost::math::policies::policy<boost::math::policies::promote_double<false>>();

// The source's sine weighted by the decay of the load's own current:
// WeightedSine(U) = ∫₀ᵁ e^(−kw) sin w dw, as a sum of terms that are never
// negative, so that it keeps its digits for short intervals and any k.
double WeightedSine(double k, double U)
{
    const double decay = std::exp(-k * U);
    const double half = std::sin(U / 2);
    // 1 − (1 + kU)·e^(−kU), the regularised incomplete gamma function P(2, kU).
    const double growth = boost::math::gamma_p(2.0, k * U, kInDouble);
    return (growth + 2 * decay * half * half + k * decay * YMinusSin(U)) / (1 + k * k);
}

// ∫₀ᵁ e^(−kw) cos w dw; its terms are never negative up to U = π.
double WeightedCosine(double k, double U)
{
    const double decay = std::exp(-k * U);
    const double half = std::sin(U / 2);
    return (k * (-std::expm1(-k * U) + 2 * decay * half * half) + decay * std::sin(U)) / (1 + k * k);
}

double SourceCosine(const SteadyState& state, double u)
{
    const double phase = state.alpha + u;
    if (phase < kPi / 2)
        return std::cos(phase);
    return -std::cos(state.epsilon - u);
}

// The current from zero at the firing, in Vm/ωL: ∫₀ᵘ e^(−k(u−s)) sin(α + s) ds,
// written as sin(α + u)·C(u) − cos(α + u)·S(u) so that it has no cancellation
// but at its own zero.
double CurrentFromZero(const SteadyState& state, double u)
{
    return SourceSine(state, u) * WeightedCosine(state.k, u) - SourceCosine(state, u) * WeightedSine(state.k, u);
}

// The conduction after the source's zero, v = β − π, is the zero of the current
// from zero at u = ε + v; there sin(α + u) = −sin v and cos(α + u) = −cos v.
double SolveTail(double k, double epsilon)
{
    const auto current = [k, epsilon](double v) {
        return std::cos(v) * WeightedSine(k, epsilon + v) - std::sin(v) * WeightedCosine(k, epsilon + v);
    };
    const double atEnd = current(epsilon);
    // Without resistance the current ends at 2π − α; a resistance too small
    // to move that end within a double leaves it there.
    if (atEnd >= 0)
        return epsilon;
    std::uintmax_t iterations = 200;
    const auto [low, high] = boost::math::tools::toms748_solve(current, 0.0, epsilon, current(0.0), atEnd,
                                                               boost::math::tools::eps_tolerance<double>(), iterations);
    return low + (high - low) / 2;
}

} // namespace

SteadyState Solve(const Circuit& given)
{
    const Circuit circuit = WithoutNegativeZeros(given);
    Validate(circuit);
    SteadyState state;
    state.diode = circuit.freewheelingDiode;
    state.vm = circuit.vm;
    state.r = circuit.r;
    state.omega = 2 * kPi * circuit.f;
    state.reactance = state.omega * circuit.l;
    state.theta = std::atan2(state.reactance, circuit.r);
    state.alphaDegrees = ReducedDegrees(circuit.alphaDegrees);
    state.alpha = state.alphaDegrees * kRadiansPerDegree;
    // Exact for α >= 90°, where ε is small enough for the difference to matter.
    state.epsilon = (180 - state.alphaDegrees) * kRadiansPerDegree;
    if (state.alphaDegrees >= 180 || circuit.vm == 0)
        return state;

    if (state.reactance == 0 || circuit.r / state.reactance > kResistiveRatio) {
        state.load = SteadyState::Load::Resistive;
        state.currentUnit = circuit.vm / circuit.r;
        state.gamma = state.epsilon;
        return state;
    }
    state.k = circuit.r / state.reactance;
    state.currentUnit = circuit.vm / state.reactance;
    if (circuit.r == 0) {
        state.load = SteadyState::Load::Inductive;
        state.tail = state.epsilon;
        state.gamma = 2 * state.epsilon;
        return state;
    }
    state.load = SteadyState::Load::General;
    if (state.diode) {
        // The thyristor hands the current to the diode at the source's zero;
        // it then decays until the next firing. Periodic: i(0) = i(ε)·e^(−k(2π−ε)).
        // However long the time constant, the current stays within a few
        // times its average, Vm/R·(1 + cos α)/2π: Vm/R is the unit, and R/ωL
        // may round to 0 without the current doing so.
        state.currentUnit = circuit.vm / circuit.r;
        state.drivenInUnits = state.k;
        state.gamma = state.epsilon;
        state.atHandover = WeightedSine(state.k, state.epsilon) / DecayedSpan(state.k, 2 * kPi);
        state.atFiring = state.atHandover * std::exp(-state.k * (2 * kPi - state.epsilon));
    } else {
        state.tail = SolveTail(state.k, state.epsilon);
        state.gamma = state.epsilon + state.tail;
    }
    return state;
}

double SourceSine(const SteadyState& state, double u)
{
    const double phase = state.alpha + u;
    if (phase < kPi / 2)
        return std::sin(phase);
    const double fromHalf = state.epsilon - u; // π − (α + u)
    if (fromHalf >= -kPi / 2)
        return std::sin(fromHalf);
    return -std::sin((kPi - u) + state.epsilon);
}

double ConductingCurrent(const SteadyState& state, double u)
{
    switch (state.load) {
    case SteadyState::Load::None:
        return 0;
    case SteadyState::Load::Resistive:
        return SourceSine(state, u);
    case SteadyState::Load::Inductive: {
        // cos α − cos(α + u)
        return 2 * std::sin(state.epsilon - u / 2) * std::sin(u / 2);
    }
    case SteadyState::Load::General:
        break;
    }
    const double fromZero = CurrentFromZero(state, u);
    if (!state.diode)
        return fromZero;
    return state.atFiring * std::exp(-state.k * u) + state.drivenInUnits * fromZero;
}

double ConductingSlope(const SteadyState& state, double u)
{
    // d/du of e^(−ku)·i(0) + ∫₀ᵘ e^(−kw) sin(α + u − w) dw.
    const double decay = std::exp(-state.k * u);
    const double driven = decay * std::sin(state.epsilon) + SourceCosine(state, u) * WeightedCosine(state.k, u)
        + SourceSine(state, u) * WeightedSine(state.k, u);
    return state.drivenInUnits * driven - state.k * state.atFiring * decay;
}

double FreewheelingCurrent(const SteadyState& state, double w)
{
    return state.atHandover * std::exp(-state.k * w);
}

} // namespace thyristor
