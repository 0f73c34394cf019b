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

#include "thyristor/steadystate.h"

namespace thyristor {

namespace {

constexpr double kPi = std::numbers::pi;
// A closed form whose terms cancel to this fraction of their size leaves
// too few digits: the segment is integrated instead, the current's own closed
// form evaluated at the rule's points. As that form cancels there too, a
// deeper rule gains nothing: the depth stays small.
constexpr double kCancellation = 1e-4;
constexpr unsigned kFallbackDepth = 6;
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

} // namespace

double Integrate(const std::function<double(double)>& integrand, double from, double to, unsigned depth, double k)
{
    // Each piece is mapped onto −1 .. 1: the rule compares its error estimate,
    // taken on that interval, with the tolerance of the piece's own integral.
    const auto piece = [&integrand, depth](double a, double b) {
        using Rule = boost::math::quadrature::gauss_kronrod<double, 15>;
        const double half = (b - a) / 2;
        const auto mapped = [&](double t) { return half * integrand(a + half * (t + 1)); };
        return Rule::integrate(mapped, -1.0, 1.0, depth, 1e-13);
    };
    const double rise = 32 / k;
    if (rise > 0 && rise < (to - from) / 2)
        return piece(from, from + rise) + piece(from + rise, to);
    return piece(from, to);
}

Segment MakeSegment(const Load& load, Mode mode, int drive, double from, double to, double start)
{
    Segment s;
    s.from = from;
    s.to = to;
    s.mode = mode;
    if (mode == Mode::Off)
        return s;
    s.drive = mode == Mode::Source ? drive : 0;
    s.p = s.drive * load.vm;
    if (load.resistive) {
        s.q = -load.e;
        return s;
    }
    s.phi = load.cosine == 0 ? kPi / 2 : load.theta;
    s.c = start - s.p * std::sin(from - s.phi);
    // With R/ωL this small, E's part of the current, −E/R·(1 − e^(−kx)),
    // is the ramp −E/ωL·x to a double's digits, and E/R may not fit in one.
    if (load.k < kRamp)
        s.slope = -load.e / load.sine;
    else
        s.q = -load.e / load.cosine;
    return s;
}

double CurrentAt(const Load& load, const Segment& s, double x)
{
    if (s.mode == Mode::Off)
        return 0;
    const double u = x - s.from;
    const double forced = s.p * std::sin(x - s.phi) + s.slope * u;
    if (load.resistive)
        return forced + s.q;
    return forced + s.c * std::exp(-load.k * u) - s.q * std::expm1(-load.k * u);
}

double CurrentIntegral(const Load& load, const Segment& s)
{
    if (s.mode == Mode::Off)
        return 0;
    const double h = s.to - s.from;
    const double k = load.k;
    Terms terms;
    terms.Add(2 * s.p * std::sin((s.from + s.to) / 2 - s.phi) * std::sin(h / 2));
    terms.Add(s.slope * h * h / 2);
    if (load.resistive) {
        terms.Add(s.q * h);
    } else {
        terms.Add(s.c * DecayedSpan(k, h));
        terms.Add(s.q * GrowthIntegral(k, h));
    }
    if (!terms.Cancels())
        return terms.sum;
    return Integrate([&](double x) { return CurrentAt(load, s, x); }, s.from, s.to, kFallbackDepth, k);
}

double SquareIntegral(const Load& load, const Segment& s)
{
    if (s.mode == Mode::Off)
        return 0;
    const double h = s.to - s.from;
    const double k = load.k;
    const double psi = s.from - s.phi;
    const double middle = std::sin((s.from + s.to) / 2 - s.phi);
    // ∫ sin(x − φ) and ∫ sin²(x − φ) over the segment, without cancellation for short ones.
    const double sine = 2 * middle * std::sin(h / 2);
    const double sineSquare = (YMinusSin(h) + 2 * std::sin(h) * middle * middle) / 2;
    Terms terms;
    terms.Add(s.p * s.p * sineSquare);
    if (load.resistive) {
        terms.Add(2 * s.p * s.q * sine);
        terms.Add(s.q * s.q * h);
    } else {
        const double decaying = DecayingSine(k, psi, h);
        terms.Add(s.c * s.c * DecayedSpan(2 * k, h));
        terms.Add(s.q * s.q * GrowthSquareIntegral(k, h));
        terms.Add(2 * s.p * s.c * decaying);
        terms.Add(2 * s.p * s.q * (sine - decaying), 2 * s.p * s.q * (std::abs(sine) + std::abs(decaying)));
        const double both = DecayedSpan(k, h) - DecayedSpan(2 * k, h);
        terms.Add(2 * s.c * s.q * both, 2 * s.c * s.q * DecayedSpan(k, h));
        if (s.slope != 0) {
            // R/ωL below kRamp: e^(−kx) = 1, q = 0.
            terms.Add(s.slope * s.slope * h * h * h / 3);
            const double ramp = std::sin(psi + h) - std::sin(psi) - h * std::cos(psi + h);
            terms.Add(2 * s.p * s.slope * ramp, 2 * s.p * s.slope * (2 + h));
            terms.Add(s.c * s.slope * h * h);
        }
    }
    if (!terms.Cancels())
        return terms.sum;
    return Integrate([&](double x) { const double j = CurrentAt(load, s, x); return j * j; }, s.from, s.to, kFallbackDepth, k);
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
    const double h = s.to - s.from;
    switch (s.mode) {
    case Mode::Off:
        return load.e * h;
    case Mode::Source:
        return s.loadSign * s.drive * load.vm * 2 * std::sin((s.from + s.to) / 2) * std::sin(h / 2);
    case Mode::Freewheel:
        break;
    }
    return 0;
}

double VoltageSquareIntegral(const Load& load, const Segment& s)
{
    const double h = s.to - s.from;
    switch (s.mode) {
    case Mode::Off:
        return load.e * load.e * h;
    case Mode::Source: {
        const double middle = std::sin((s.from + s.to) / 2);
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
    const auto current = [&](double x) { return CurrentAt(load, s, x); };
    double peak = std::max(current(s.from), current(s.to));
    if (s.p == 0)
        return peak; // freewheeling: the current only decays or grows
    // Between the drive's crests the drive is monotone; where it falls, the
    // current's slope crosses 0 at most once, and downwards.
    std::vector<double> ends = Crossings(1, s.from, s.to);
    const std::vector<double> troughs = Crossings(-1, s.from, s.to);
    ends.insert(ends.end(), troughs.begin(), troughs.end());
    ends.push_back(s.from);
    ends.push_back(s.to);
    std::sort(ends.begin(), ends.end());
    const auto slope = [&](double x) { return s.p * std::sin(x) - load.e - load.cosine * current(x); };
    for (std::size_t n = 0; n + 1 < ends.size(); ++n) {
        const double low = ends[n];
        const double high = ends[n + 1];
        peak = std::max(peak, current(high));
        if (load.resistive || s.p * std::cos((low + high) / 2) >= 0)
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
            const auto fall = [&](double x) { return -current(x); };
            const auto [at, least] = boost::math::tools::brent_find_minima(fall, low, high, std::numeric_limits<double>::digits);
            peak = std::max(peak, -least);
            for (double d = high - low; low + d > low; d /= 2)
                peak = std::max(peak, current(low + d));
        }
    }
    return peak;
}

bool FirstZero(const Load& load, const Segment& s, double& at)
{
    if (s.mode == Mode::Off)
        return false;
    const auto current = [&](double x) { return CurrentAt(load, s, x); };
    // Where the drive is at most E the current falls; it cannot fall to 0 elsewhere.
    std::vector<double> ends;
    if (s.p != 0)
        ends = Crossings(load.e / s.p, s.from, s.to);
    ends.insert(ends.begin(), s.from);
    ends.push_back(s.to);
    for (std::size_t n = 0; n + 1 < ends.size(); ++n) {
        const double low = ends[n];
        if (s.p * std::sin((low + ends[n + 1]) / 2) - load.e > 0)
            continue;
        const double atLow = current(low);
        if (atLow <= 0 || load.resistive) {
            at = low;
            return true;
        }
        double high = ends[n + 1];
        double atHigh = current(high);
        // A current that follows (vs − E)/R but for its digits is 0 at both
        // crossings but for rounding, either side of 0; between them it is
        // well below 0, as the fall allows nothing else.
        if (atHigh >= 0) {
            const double middle = low + (high - low) / 2;
            const double atMiddle = current(middle);
            if (atMiddle < 0) {
                high = middle;
                atHigh = atMiddle;
            } else if (atHigh > 0) {
                continue;
            } else {
                at = high;
                return true;
            }
        }
        at = Root(current, low, high, atLow, atHigh);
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
