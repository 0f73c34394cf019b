// SPDX-License-Identifier: GPL-3.0-or-later

#include "simulation/circuitrun.h"

#include <cmath>

#include "plotting/runtimeerror.h"
#include "simulation/vectorstate.h"

namespace simulation {

using plotting::RunTimeError;
using plotting::RunTimeErrorKind;

namespace {

// The faults are found from the values, not from the floating-point status
// flags: the optimiser may move arithmetic across fetestexcept. Within one
// group an invalid operation yields NaN and an overflow or a division by zero
// yields an infinity, and neither can turn finite again before the group's
// result, so looking at that result is enough.
//
// The raising half stays out of line so that the checks in the loop are one
// compare each and do not force the live values out of registers.
[[noreturn, gnu::cold, gnu::noinline]] void RaiseFor(double value)
{
    throw RunTimeError(std::isnan(value) ? RunTimeErrorKind::InvalidOperation
                                         : RunTimeErrorKind::Overflow);
}

// A quotient is infinite by division by zero when a finite dividend met a zero divisor.
[[noreturn, gnu::cold, gnu::noinline]] void RaiseForQuotient(double value, double dividend,
                                                             double divisor)
{
    if (std::isinf(value) && divisor == 0 && std::isfinite(dividend))
        throw RunTimeError(RunTimeErrorKind::DivisionByZero);
    RaiseFor(value);
}

inline void Check(double value)
{
    if (!std::isfinite(value)) [[unlikely]]
        RaiseFor(value);
}

inline void CheckQuotient(double value, double dividend, double divisor)
{
    if (!std::isfinite(value)) [[unlikely]]
        RaiseForQuotient(value, dividend, divisor);
}

// The loop comes twice, with and without a point sink, so that a run that
// only draws pays nothing for the sink: measured at some 5 % a step.
template <bool kWithPoints>
void Run(const CircuitParameters& parameters, plotting::PlotSurface& pic1,
         plotting::PlotSurface& pic2, const ProgressObserver& progress, PointSink* points)
{
    const double Vm = parameters.Vm;
    const double R = parameters.R;
    const double L = parameters.L;
    const double N = parameters.N;
    const double alpha = parameters.alpha;
    // Read once: the surfaces are called in between, and they could alias.
    const bool observed = static_cast<bool>(progress);

    const double omega = parameters.f * kTwoPi;
    Check(omega);
    const double h = kPi / N;
    CheckQuotient(h, kPi, N);

    pic1.PSet(0, 0, plotting::kCyan);
    if constexpr (kWithPoints) {
        if (!points->Point(0, 0, 1))
            return;
    }
    CleanVectorState();

    double t = 0;
    double i = 0;
    int untilProgress = kProgressInterval;
    for (double n = 0; n <= N; n += 1) {
        // Each slope is already multiplied by h: a current increment in amperes.
        const double arg1 = omega * t;
        Check(arg1);
        const double num1 = std::sin(arg1) * Vm - R * i;
        const double k1 = num1 / L * h; // k1 = h f(t, i)
        CheckQuotient(k1, num1, L);

        // k2 and k3 share their sine argument, so the sine is taken once.
        const double argMid = (0.5 * h + t) * omega;
        Check(argMid);
        const double sinMid = std::sin(argMid);
        const double num2 = sinMid * Vm - (0.5 * k1 + i) * R;
        const double k2 = num2 / L * h; // k2 = h f(t + h/2, i + k1/2)
        CheckQuotient(k2, num2, L);

        const double num3 = sinMid * Vm - (0.5 * k2 + i) * R;
        const double k3 = num3 / L * h; // k3 = h f(t + h/2, i + k2/2)
        CheckQuotient(k3, num3, L);

        const double arg4 = (h + t) * omega;
        Check(arg4);
        const double num4 = std::sin(arg4) * Vm - (i + k3) * R;
        const double k4 = num4 / L * h; // k4 = h f(t + h, i + k3)
        CheckQuotient(k4, num4, L);

        i = (2 * k2 + k1 + 2 * k3 + k4) * (1.0 / 6.0) + i; // i += (k1 + 2 k2 + 2 k3 + k4) / 6
        Check(i);

        // Computed from n rather than accumulated, so no rounding drifts in;
        // set after the step, so steps 0 and 1 both start from t = 0.
        t = 0 + n * h;

        const double theta = omega * t;
        Check(theta);
        const double alphaR = (kPi / 180) * alpha; // the same every step
        Check(alphaR);

        const bool delayed = alphaR >= theta;
        if (delayed)
            pic1.PSet(plotting::Narrow(t), plotting::Narrow(i), plotting::kCyan);
        else
            pic2.PSet(plotting::Narrow(t), plotting::Narrow(i), plotting::kMagenta);
        if constexpr (kWithPoints) {
            if (!points->Point(t, i, delayed ? 1 : 2))
                return;
        }

        if (observed && --untilProgress == 0) {
            untilProgress = kProgressInterval;
            if (!progress(n, N))
                return;
            CleanVectorState();
        }
    }
}

} // namespace

void RunCircuit(const CircuitParameters& parameters, plotting::PlotSurface& pic1,
                plotting::PlotSurface& pic2, const ProgressObserver& progress, PointSink* points)
{
    if (points)
        Run<true>(parameters, pic1, pic2, progress, points);
    else
        Run<false>(parameters, pic1, pic2, progress, points);
}

} // namespace simulation
