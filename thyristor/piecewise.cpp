// SPDX-License-Identifier: GPL-3.0-or-later

#include "thyristor/piecewise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <boost/math/tools/minima.hpp>
#include <boost/math/tools/toms748_solve.hpp>

namespace thyristor {

namespace {

constexpr double kPi = std::numbers::pi;
// A closed form whose terms cancel to this fraction of their size leaves
// too few digits: the segment is integrated instead, the current taken at the
// rule's points from a form that keeps its digits there (CurrentAfter), so
// that a deeper rule gains them.
constexpr double kCancellation = 1e-2;
constexpr unsigned kFallbackDepth = 12;
// Below this R/ωL, e^(−kx) is 1 − kx to a double's digits over any interval.
constexpr double kRamp = 1e-20;
// Beyond this R/ωL the current follows (vs − E)/R so closely that its slope,
// sin θ·dj/dx, is below the rounding of the terms it is taken from: a root
// of it may be anywhere the current is flat to its digits.
constexpr double kFollows = 1e12;

// A sum that remembers the size of its terms.
struct Terms {
    double sum = 0;
    double size = 0;

    void Add(double term, double magnitude)
    {
        sum += term;
        size += std::abs(magnitude);
    }
    void Add(double term) { Add(term, term); }
    bool Cancels() const { return std::abs(sum) < kCancellation * size; }
};

// Where the closed form's terms cancel to this fraction of their size, the
// current at a point is taken from its weighted form instead.
constexpr double kPointwise = 1.0 / 16;

// 1 − (1 + x)·e^(−x), as e^(−x)·Σ_{n≥2} xⁿ/n! where the difference would cancel.
double GrowthOfTwo(double x)
{
    if (x >= 1)
        return 1 - (1 + x) * std::exp(-x);
    double term = x * x / 2;
    double sum = term;
    for (int n = 3; n < 24 && term > 1e-17 * sum; ++n) {
        term *= x / n;
        sum += term;
    }
    return std::exp(-x) * sum;
}

// The source's sine weighted by the decay of the load's own current:
// ∫₀ᵁ e^(−kw) sin w dw, as a sum of terms that are never negative, so that
// it keeps its digits for short intervals and any k.
double WeightedSine(double k, double U)
{
    const double decay = std::exp(-k * U);
    const double half = std::sin(U / 2);
    return (GrowthOfTwo(k * U) + 2 * decay * half * half + k * decay * YMinusSin(U)) / (1 + k * k);
}

// ∫₀ᵁ e^(−kw) cos w dw; its terms are never negative up to U = π.
double WeightedCosine(double k, double U)
{
    const double decay = std::exp(-k * U);
    const double half = std::sin(U / 2);
    return (k * (-std::expm1(-k * U) + 2 * decay * half * half) + decay * std::sin(U)) / (1 + k * k);
}

// sin(x − φ) at u = x − from as the segment's start keeps it.
double Drive(const Segment& s, double u)
{
    return s.start.Sign() * std::sin(s.start.offset - s.phi + u);
}

// The source's sine at u.
double SourceSine(const Segment& s, double u)
{
    return s.start.Sign() * std::sin(s.start.offset + u);
}

// ∫₀ʰ (1 − e^(−ku)) du, as a series where the difference would cancel.
double GrowthIntegral(double k, double h)
{
    const double x = k * h;
    if (x >= 0.5)
        return h - DecayedSpan(k, h);
    // h·Σ (−1)^m x^(m+1)/(m+2)!
    double term = x / 2;
    double sum = term;
    for (int m = 1; m < 20; ++m) {
        term *= -x / (m + 2);
        sum += term;
    }
    return h * sum;
}

// ∫₀ʰ (1 − e^(−ku))² du = h·Σ_{m≥2} (−x)^m (2^m − 2)/(m+1)!, x = kh.
double GrowthSquareIntegral(double k, double h)
{
    const double x = k * h;
    if (x >= 1)
        return h - 2 * DecayedSpan(k, h) + DecayedSpan(2 * k, h);
    double power = 1; // (−x)^m/(m+1)!
    double twos = 1;  // 2^m
    double sum = 0;
    for (int m = 1; m < 40; ++m) {
        power *= -x / (m + 1);
        twos *= 2;
        sum += power * (twos - 2);
    }
    return h * sum;
}

// ∫₀ʰ sin(ψ + u)·e^(−ku) du
double DecayingSine(double k, double psi, double h)
{
    if (k == 0)
        return 2 * std::sin(psi + h / 2) * std::sin(h / 2);
    const double decay = std::exp(-k * h);
    return (k * std::sin(psi) + std::cos(psi) - decay * (k * std::sin(psi + h) + std::cos(psi + h))) / (1 + k * k);
}

// e^(imb) − e^(ima), b − a = h: where mh is small the two ends' difference
// cancels, and e^(ima)·(e^(imh) − 1) keeps the digits of a short segment.
std::complex<double> Rise(int m, double h, std::complex<double> atFrom, std::complex<double> atTo)
{
    const double x = m * h;
    if (std::abs(x) >= 1)
        return atTo - atFrom;
    const double half = std::sin(x / 2);
    return atFrom * std::complex<double>(-2 * half * half, std::sin(x));
}

// ∫_a^b e^(imx) dx from e^(ima) and e^(imb).
std::complex<double> Wave(int m, double h, std::complex<double> atFrom, std::complex<double> atTo)
{
    if (m == 0)
        return h;
    return Rise(m, h, atFrom, atTo) / std::complex<double>(0, m);
}

// ∫ sin(x − φ)·e^(inx) dx over the segment.
std::complex<double> SineHarmonic(int n, double phi, double h, std::complex<double> atFrom, std::complex<double> atTo,
                                  std::complex<double> unitFrom, std::complex<double> unitTo)
{
    const std::complex<double> up = Wave(n + 1, h, atFrom * unitFrom, atTo * unitTo);
    const std::complex<double> down = Wave(n - 1, h, atFrom / unitFrom, atTo / unitTo);
    const std::complex<double> shift = std::polar(1.0, phi);
    return (up / shift - down * shift) / std::complex<double>(0, 2);
}

double Root(const auto& function, double low, double high, double atLow, double atHigh)
{
    std::uintmax_t iterations = 200;
    const auto [a, b] = boost::math::tools::toms748_solve(function, low, high, atLow, atHigh,
                                                          boost::math::tools::eps_tolerance<double>(), iterations);
    return a + (b - a) / 2;
}

// The angles in (from, to) where sin x = ratio.
std::vector<double> Crossings(double ratio, double from, double to)
{
    std::vector<double> at;
    if (!(std::abs(ratio) <= 1))
        return at;
    const double first = std::asin(ratio);
    for (const double base : {first, kPi - first}) {
        double x = base + 2 * kPi * std::ceil((from - base) / (2 * kPi));
        for (; x < to; x += 2 * kPi) {
            if (x > from)
                at.push_back(x);
        }
    }
    std::sort(at.begin(), at.end());
    return at;
}

// The u in (0, span) of the segment where the source's sine is `ratio`,
// from the start's offset: a crossing by the source's zero keeps its digits.
std::vector<double> CrossingsAfter(const Segment& s, double ratio)
{
    const double sign = s.start.Sign();
    std::vector<double> at;
    if (!(std::abs(ratio) <= 1))
        return at;
    const double first = std::asin(sign * ratio);
    for (const double base : {first, kPi - first}) {
        const double u0 = base - s.start.offset;
        double u = u0 + 2 * kPi * std::ceil(-u0 / (2 * kPi));
        for (; u < s.span; u += 2 * kPi) {
            if (u > 0)
                at.push_back(u);
        }
    }
    std::sort(at.begin(), at.end());
    return at;
}

// The closed form's terms at u, for a segment that conducts.
Terms CurrentTerms(const Load& load, const Segment& s, double u)
{
    Terms terms;
    terms.Add(s.p * Drive(s, u), s.p);
    terms.Add(s.slope * u);
    if (load.resistive) {
        terms.Add(s.q);
        return terms;
    }
    terms.Add(s.c * std::exp(-load.k * u));
    // Without E there is no growth to take.
    if (s.q != 0)
        terms.Add(-s.q * std::expm1(-load.k * u));
    return terms;
}

// j(0)·e^(−ku) + 1/sin θ·∫₀ᵘ e^(−k(u−w))·(v(w) − e) dw, the source's part
// as v(u)·∫e^(−kw)cos w − v'(u)·∫e^(−kw)sin w over 0 .. u: terms that do not
// cancel where the current is small against the closed form's.
double WeightedCurrent(const Load& load, const Segment& s, double u)
{
    const double k = load.k;
    const double sign = s.start.Sign();
    const double phase = s.start.offset + u;
    const double driven = s.p * sign * (std::sin(phase) * WeightedCosine(k, u) - std::cos(phase) * WeightedSine(k, u));
    return s.atStart * std::exp(-k * u) + (driven - load.e * DecayedSpan(k, u)) / load.sine;
}

// The current at u from its closed form's terms there, or where they cancel
// from the weighted form.
double FromTerms(const Load& load, const Segment& s, double u, const Terms& terms)
{
    if (load.resistive || std::abs(terms.sum) >= kPointwise * terms.size)
        return terms.sum;
    return WeightedCurrent(load, s, u);
}

// The current's zero in [low, high], where it falls from atLow > 0 to
// atHigh < 0: found on the closed form, which is cheap, and polished by
// Newton's steps on the weighted form, which keeps the digits there.
double Zero(const Load& load, const Segment& s, double low, double high, double atLow, double atHigh)
{
    const auto current = [&](double u) { return CurrentAfter(load, s, u); };
    const auto closed = [&](double u) { return CurrentTerms(load, s, u).sum; };
    const double closedLow = closed(low);
    const double closedHigh = closed(high);
    if (!(closedLow > 0 && closedHigh < 0))
        return Root(current, low, high, atLow, atHigh);
    double at = Root(closed, low, high, closedLow, closedHigh);
    // sin θ·dj/du = v − e − cos θ·j
    const auto slope = [&](double u, double j) { return (s.p * SourceSine(s, u) - load.e - load.cosine * j) / load.sine; };
    // The closed form's rounding, over the slope, moves the zero by less
    // than a few of its own ulps: it stands.
    constexpr double kUlps = 16;
    if (CurrentTerms(load, s, at).size <= kUlps * std::abs(slope(at, 0)) * at)
        return at;
    for (int step = 0; step < 6; ++step) {
        const double j = current(at);
        if (j == 0)
            return at;
        const double fall = slope(at, j);
        const double next = at - j / fall;
        if (!(fall < 0) || !(next >= low && next <= high))
            return Root(current, low, high, atLow, atHigh);
        // Newton's step leaves an error of about its square times
        // |j''|/2|j'|, the curvature at most (|v'| + cos θ·|j'|)/sin θ:
        // below the root's rounding, the root stands.
        const double move = next - at;
        const double curvature = (std::abs(s.p) + load.cosine * std::abs(fall)) / load.sine;
        if (move * move * curvature <= 2 * std::abs(fall) * std::numeric_limits<double>::epsilon() * at)
            return next;
        at = next;
    }
    return Root(current, low, high, atLow, atHigh);
}

} // namespace

double Instant::Radians() const
{
    return halfTurns * kPi + offset;
}

Instant InstantOf(double radians)
{
    const double turns = std::round(radians / kPi);
    return {static_cast<int>(turns), radians - turns * kPi};
}

Instant Later(Instant at, double span)
{
    const double offset = at.offset + span;
    if (std::abs(offset) <= kPi / 2)
        return {at.halfTurns, offset};
    const double turns = std::round(offset / kPi);
    return {at.halfTurns + static_cast<int>(turns), offset - turns * kPi};
}

double Between(Instant from, Instant to)
{
    return (to.halfTurns - from.halfTurns) * kPi + (to.offset - from.offset);
}

double YMinusSin(double y)
{
    if (std::abs(y) >= 1)
        return y - std::sin(y);
    const double y2 = y * y;
    double term = y * y2 / 6;
    double sum = term;
    for (int n = 2; n < 12; ++n) {
        term *= -y2 / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

double DecayedSpan(double k, double span)
{
    const double x = k * span;
    // s·(1 − x/2 + x²/6 − …): the third term is below a double's rounding.
    if (x < 1e-8)
        return span * (1 - x / 2);
    return -std::expm1(-x) / k;
}

double Integrate(const std::function<double(double)>& integrand, double from, double to, unsigned depth, double k)
{
    // Each piece is mapped onto −1 .. 1: the rule compares its error estimate,
    // taken on that interval, with the tolerance of the piece's own integral.
    // An integrand whose own digits are few, as a current that cancels by
    // vs = E, has an error that no depth lowers: each deeper rule is taken
    // only while the one before it gained a tenth at least.
    const auto piece = [&integrand, depth](double a, double b) {
        using Rule = boost::math::quadrature::gauss_kronrod<double, 15>;
        constexpr double kTolerance = 1e-13;
        const double half = (b - a) / 2;
        const auto mapped = [&](double t) { return half * integrand(a + half * (t + 1)); };
        double estimate = 0;
        double before = INFINITY;
        for (const unsigned levels : {3u, 6u, depth}) {
            double error = 0;
            estimate = Rule::integrate(mapped, -1.0, 1.0, std::min(levels, depth), kTolerance, &error);
            if (levels >= depth || error <= kTolerance * std::abs(estimate) || error > before / 10)
                break;
            before = error;
        }
        return estimate;
    };
    const double rise = 32 / k;
    if (rise > 0 && rise < (to - from) / 2)
        return piece(from, from + rise) + piece(from + rise, to);
    return piece(from, to);
}

Segment MakeSegment(const Load& load, Mode mode, int drive, Instant from, double span, double start)
{
    Segment s;
    s.start = from;
    s.span = span;
    s.from = from.Radians();
    s.to = s.from + span;
    s.mode = mode;
    if (mode == Mode::Off)
        return s;
    s.atStart = start;
    s.drive = mode == Mode::Source ? drive : 0;
    s.p = s.drive * load.vm;
    if (load.resistive) {
        s.q = -load.e;
        return s;
    }
    s.phi = load.cosine == 0 ? kPi / 2 : load.theta;
    s.c = start - s.p * Drive(s, 0);
    // With R/ωL this small, E's part of the current, −E/R·(1 − e^(−kx)),
    // is the ramp −E/ωL·x to a double's digits, and E/R may not fit in one.
    if (load.k < kRamp)
        s.slope = -load.e / load.sine;
    else
        s.q = -load.e / load.cosine;
    return s;
}

void EndAfter(Segment& segment, double span)
{
    segment.span = span;
    segment.to = segment.from + span;
}

double CurrentAt(const Load& load, const Segment& s, double x)
{
    return CurrentAfter(load, s, x - s.from);
}

double CurrentAfter(const Load& load, const Segment& s, double u)
{
    if (s.mode == Mode::Off)
        return 0;
    if (u == 0 && !load.resistive)
        return s.atStart;
    return FromTerms(load, s, u, CurrentTerms(load, s, u));
}

double CurrentIntegral(const Load& load, const Segment& s)
{
    if (s.mode == Mode::Off)
        return 0;
    const double h = s.span;
    const double k = load.k;
    Terms terms;
    terms.Add(2 * s.p * Drive(s, h / 2) * std::sin(h / 2));
    terms.Add(s.slope * h * h / 2);
    if (load.resistive) {
        terms.Add(s.q * h);
    } else {
        terms.Add(s.c * DecayedSpan(k, h));
        terms.Add(s.q * GrowthIntegral(k, h));
    }
    if (!terms.Cancels())
        return terms.sum;
    return Integrate([&](double u) { return CurrentAfter(load, s, u); }, 0, h, kFallbackDepth, k);
}

double SquareIntegral(const Load& load, const Segment& s)
{
    if (s.mode == Mode::Off)
        return 0;
    const double h = s.span;
    const double k = load.k;
    // sin(x − φ) = sign·sin(ψ + u)
    const double sign = s.start.Sign();
    const double p = sign * s.p;
    const double psi = s.start.offset - s.phi;
    const double middle = std::sin(psi + h / 2);
    // ∫ sin(ψ + u) and ∫ sin²(ψ + u) over the segment, without cancellation for short ones.
    const double sine = 2 * middle * std::sin(h / 2);
    const double sineSquare = (YMinusSin(h) + 2 * std::sin(h) * middle * middle) / 2;
    Terms terms;
    terms.Add(p * p * sineSquare);
    if (load.resistive) {
        terms.Add(2 * p * s.q * sine);
        terms.Add(s.q * s.q * h);
    } else {
        const double decaying = DecayingSine(k, psi, h);
        terms.Add(s.c * s.c * DecayedSpan(2 * k, h));
        terms.Add(s.q * s.q * GrowthSquareIntegral(k, h));
        terms.Add(2 * p * s.c * decaying);
        terms.Add(2 * p * s.q * (sine - decaying), 2 * p * s.q * (std::abs(sine) + std::abs(decaying)));
        const double both = DecayedSpan(k, h) - DecayedSpan(2 * k, h);
        terms.Add(2 * s.c * s.q * both, 2 * s.c * s.q * DecayedSpan(k, h));
        if (s.slope != 0) {
            // R/ωL below kRamp: e^(−kx) = 1, q = 0.
            terms.Add(s.slope * s.slope * h * h * h / 3);
            const double ramp = std::sin(psi + h) - std::sin(psi) - h * std::cos(psi + h);
            terms.Add(2 * p * s.slope * ramp, 2 * p * s.slope * (2 + h));
            terms.Add(s.c * s.slope * h * h);
        }
    }
    if (!terms.Cancels())
        return terms.sum;
    return Integrate([&](double u) { const double j = CurrentAfter(load, s, u); return j * j; }, 0, h, kFallbackDepth, k);
}

double VoltageAt(const Load& load, const Segment& s, double sourceSine)
{
    switch (s.mode) {
    case Mode::Off:
        return load.e;
    case Mode::Source:
        return s.loadSign * s.drive * load.vm * sourceSine;
    case Mode::Freewheel:
        break;
    }
    return 0;
}

double VoltageIntegral(const Load& load, const Segment& s)
{
    const double h = s.span;
    switch (s.mode) {
    case Mode::Off:
        return load.e * h;
    case Mode::Source:
        return s.loadSign * s.drive * load.vm * 2 * SourceSine(s, h / 2) * std::sin(h / 2);
    case Mode::Freewheel:
        break;
    }
    return 0;
}

double VoltageIntegralError(const Load& load, const Segment& s)
{
    constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
    switch (s.mode) {
    case Mode::Off:
        return kEpsilon * std::abs(load.e * s.span);
    case Mode::Source: {
        const double a = s.start.offset;
        const double b = a + s.span;
        const double ends = std::abs(std::cos(a)) + std::abs(std::cos(b)) + s.span * std::abs(std::sin(b));
        return kEpsilon * std::abs(s.drive * load.vm) * ends;
    }
    case Mode::Freewheel:
        break;
    }
    return 0;
}

double VoltageSquareIntegral(const Load& load, const Segment& s)
{
    const double h = s.span;
    switch (s.mode) {
    case Mode::Off:
        return load.e * load.e * h;
    case Mode::Source: {
        const double middle = SourceSine(s, h / 2);
        return load.vm * load.vm * (YMinusSin(h) + 2 * std::sin(h) * middle * middle) / 2;
    }
    case Mode::Freewheel:
        break;
    }
    return 0;
}

std::complex<double> CurrentHarmonic(const Load& load, const Segment& s, int n, std::complex<double> atFrom,
                                     std::complex<double> atTo, std::complex<double> unitFrom,
                                     std::complex<double> unitTo, bool sineAlone)
{
    if (s.mode == Mode::Off)
        return 0;
    const double h = s.to - s.from;
    std::complex<double> sum = s.p * SineHarmonic(n, s.phi, h, atFrom, atTo, unitFrom, unitTo);
    if (sineAlone)
        return sum;
    const std::complex<double> plain = Wave(n, h, atFrom, atTo);
    if (load.resistive)
        return sum + s.q * plain;
    const double k = load.k;
    // For n = 0 the difference of the ends cancels where kh is small.
    const std::complex<double> decaying = n == 0 ? std::complex<double>(DecayedSpan(k, h))
                                                 : (atTo * std::exp(-k * h) - atFrom) / std::complex<double>(-k, n);
    // ∫ (1 − e^(−k(x − from)))·e^(inx) dx, written without the difference of
    // the two, which cancels where kh is small and q = −E/R is large.
    const std::complex<double> in(0, n);
    const std::complex<double> growth = n == 0 ? std::complex<double>(GrowthIntegral(k, h))
                                               : (-k * Rise(n, h, atFrom, atTo) / in - atTo * std::expm1(-k * h)) / (in - k);
    sum += s.c * decaying + s.q * growth;
    if (s.slope != 0) {
        const std::complex<double> ramp = n == 0 ? std::complex<double>(h * h / 2)
                                                 : h * atTo / std::complex<double>(0, n) + Rise(n, h, atFrom, atTo) / double(n * n);
        sum += s.slope * ramp;
    }
    return sum;
}

std::complex<double> VoltageHarmonic(const Load& load, const Segment& s, int n, std::complex<double> atFrom,
                                     std::complex<double> atTo, std::complex<double> unitFrom,
                                     std::complex<double> unitTo)
{
    const double h = s.to - s.from;
    switch (s.mode) {
    case Mode::Off:
        return load.e * Wave(n, h, atFrom, atTo);
    case Mode::Source:
        return double(s.loadSign * s.drive) * load.vm * SineHarmonic(n, 0, h, atFrom, atTo, unitFrom, unitTo);
    case Mode::Freewheel:
        break;
    }
    return 0;
}

double PeakCurrent(const Load& load, const Segment& s)
{
    if (s.mode == Mode::Off)
        return 0;
    const auto current = [&](double u) { return CurrentAfter(load, s, u); };
    double peak = current(0);
    // A value whose closed form leaves it below the peak so far, by more
    // than the form can lose, is not the peak: the weighted form, which the
    // current's zero at an end would take, is not needed there.
    const auto raise = [&](double u) {
        const Terms terms = CurrentTerms(load, s, u);
        if (terms.sum + kPointwise * terms.size < peak)
            return;
        peak = std::max(peak, FromTerms(load, s, u, terms));
    };
    if (s.p == 0) {
        raise(s.span);
        return peak; // freewheeling: the current only decays or grows
    }
    // Between the drive's crests the drive is monotone; where it falls, the
    // current's slope crosses 0 at most once, and downwards.
    std::vector<double> ends = CrossingsAfter(s, 1);
    const std::vector<double> troughs = CrossingsAfter(s, -1);
    ends.insert(ends.end(), troughs.begin(), troughs.end());
    ends.push_back(0);
    ends.push_back(s.span);
    std::sort(ends.begin(), ends.end());
    // sin θ times the slope: the source's voltage less E less R·j.
    const auto slope = [&](double u) { return s.p * SourceSine(s, u) - load.e - load.cosine * current(u); };
    for (std::size_t n = 0; n + 1 < ends.size(); ++n) {
        const double low = ends[n];
        const double high = ends[n + 1];
        if (load.resistive || s.p * std::cos(s.start.offset + (low + high) / 2) * s.start.Sign() >= 0)
            continue;
        const double atLow = slope(low);
        const double atHigh = slope(high);
        if (atLow > 0 && atHigh < 0 && load.k < kFollows) {
            peak = std::max(peak, current(Root(slope, low, high, atLow, atHigh)));
        } else if (atLow > 0) {
            // The slope is 0 but for rounding, with either sign, where the
            // current follows (vs − E)/R but for its digits: it rises and
            // then falls, its top found as such, or within a few ulps of the
            // start, where a short time constant puts it.
            const auto fall = [&](double u) { return -current(u); };
            const auto [at, least] = boost::math::tools::brent_find_minima(fall, low, high, std::numeric_limits<double>::digits);
            peak = std::max(peak, -least);
            for (double d = high - low; low + d > low; d /= 2)
                peak = std::max(peak, current(low + d));
        }
    }
    // The ends after the tops within, which are likelier the peak.
    for (std::size_t n = 1; n < ends.size(); ++n)
        raise(ends[n]);
    return peak;
}

bool FirstZero(const Load& load, const Segment& s, double& after)
{
    // A current that only decays never reaches 0, however far it underflows.
    if (s.mode == Mode::Off || (s.p == 0 && load.e == 0 && s.slope == 0 && !load.resistive))
        return false;
    const auto current = [&](double u) { return CurrentAfter(load, s, u); };
    // Where the drive is at most E the current falls; it cannot fall to 0 elsewhere.
    std::vector<double> ends;
    if (s.p != 0)
        ends = CrossingsAfter(s, load.e / s.p);
    ends.insert(ends.begin(), 0);
    ends.push_back(s.span);
    for (std::size_t n = 0; n + 1 < ends.size(); ++n) {
        const double low = ends[n];
        if (s.p * SourceSine(s, (low + ends[n + 1]) / 2) - load.e > 0)
            continue;
        const double atLow = current(low);
        if (atLow <= 0 || load.resistive) {
            after = low;
            return true;
        }
        double high = ends[n + 1];
        double atHigh = current(high);
        // A current that follows (vs − E)/R but for its digits is 0 at both
        // crossings but for rounding, either side of 0; between them it is
        // well below 0, as the fall allows nothing else. One that only
        // touches 0 as the segment ends, where the other group fires, is
        // handed over.
        if (atHigh >= 0) {
            const double middle = low + (high - low) / 2;
            const double atMiddle = current(middle);
            if (atMiddle < 0) {
                high = middle;
                atHigh = atMiddle;
            } else if (atHigh > 0 || high == s.span) {
                continue;
            } else {
                after = high;
                return true;
            }
        }
        after = Zero(load, s, low, high, atLow, atHigh);
        return true;
    }
    return false;
}

double BlockingVoltage(const Load& load, Blocking blocking, double vs)
{
    switch (blocking) {
    case Blocking::Conducting:
        return 0;
    case Blocking::Source:
        return vs;
    case Blocking::SourceLessEmf:
        return vs - load.e;
    case Blocking::HalfSource:
        return vs / 2;
    case Blocking::HalfSourceLessEmf:
        return (vs - load.e) / 2;
    case Blocking::Clamped:
        // The common anodes sit at the lower source terminal while the
        // diodes are forward biased, |vs| >= 2E; otherwise the thyristors
        // share the source's voltage.
        return std::abs(vs) >= 2 * load.e ? std::max(vs, 0.0) - load.e : vs / 2;
    }
    return 0;
}

void SourceRange(double from, double to, double& low, double& high)
{
    low = std::min(std::sin(from), std::sin(to));
    high = std::max(std::sin(from), std::sin(to));
    if (!Crossings(1, from, to).empty())
        high = 1;
    if (!Crossings(-1, from, to).empty())
        low = -1;
}

} // namespace thyristor
