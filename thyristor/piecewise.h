// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <complex>
#include <functional>

namespace thyristor {

// The R–L–E load in units where it is near 1 whatever the values: voltages
// in units of max(Vm, |E|), currents in units of that over Z = |R + jωL|,
// angles in radians of ωt. Between two switching instants it obeys
// sin θ·dj/dωt + cos θ·j = v − e, v a sine of the source or 0, θ the load angle.
struct Load {
    double vm = 0;          // the source's amplitude
    double e = 0;           // the counter-EMF
    double cosine = 0;      // R/Z
    double sine = 0;        // ωL/Z
    double k = 0;           // R/ωL; infinite for L = 0
    double theta = 0;       // atan2(ωL, R)
    bool resistive = false; // L = 0: the current follows the voltage at once
};

// What carries the load current between two switching instants.
enum class Mode { Off,         // nothing: j = 0, the load's voltage is E
                  Source,      // a thyristor group: the load sees drive·vs
                  Freewheel }; // a freewheeling path: the load sees 0

// How T1's voltage follows the source's while T1 does not conduct.
enum class Blocking { Conducting,        // 0
                      Source,            // vs
                      SourceLessEmf,     // vs − E
                      HalfSource,        // vs/2: two thyristors in series share it
                      HalfSourceLessEmf, // (vs − E)/2
                      Clamped };         // the half-controlled bridge's diodes clamp

// An instant of ωt as a whole number of half turns of the source and what is
// left, |offset| <= π/2 but for a turn's rounding: the source's sine there,
// ±sin(offset), and the time between two instants near the same zero keep
// their digits, which radians of ωt lose by an ulp of the turn.
struct Instant {
    int halfTurns = 0;
    double offset = 0;

    double Radians() const;
    // The source's sine at the instant is Sign()·sin(offset).
    double Sign() const { return halfTurns % 2 == 0 ? 1 : -1; }
};

// The instant of `radians` of ωt; the instant `span` radians after `at`.
Instant InstantOf(double radians);
Instant Later(Instant at, double span);
// The radians from one instant to the other.
double Between(Instant from, Instant to);

// One interval of the steady state: j(x) = p·sin(x − φ) + q + slope·(x − from)
// + c·e^(−k(x − from)), φ the load angle (90° for R = 0, 0 for L = 0). Its
// own coordinate u = x − from, from its start and span, keeps the digits of
// a short interval; from and to are its ends in radians of ωt.
struct Segment {
    double from = 0;
    double to = 0;
    Instant start;
    double span = 0;
    double atStart = 0; // j at u = 0
    Mode mode = Mode::Off;
    int drive = 0;      // the load sees drive·vs in Source
    int loadSign = 1;   // the load current i = loadSign·j
    int sourceSign = 0; // the source's current is = sourceSign·j
    bool t1 = false;    // T1 carries j
    bool diode = false; // the diode that is reported carries j
    Blocking blocking = Blocking::Conducting;
    double p = 0, phi = 0, q = 0, slope = 0, c = 0;
};

// The interval from `from`, `span` radians long, in `mode`, with j = `start` at `from`.
Segment MakeSegment(const Load& load, Mode mode, int drive, Instant from, double span, double start);
// The same segment ending `span` after its start.
void EndAfter(Segment& segment, double span);

double CurrentAt(const Load& load, const Segment& segment, double x);
// j at u = x − from, from the closed form's terms, or where they cancel from
// the source's voltage weighted by the load's decay, whose terms do not.
double CurrentAfter(const Load& load, const Segment& segment, double u);
// ∫ j dx and ∫ j² dx over the segment: closed forms, with an adaptive
// Gauss–Kronrod rule where the closed form's terms cancel.
double CurrentIntegral(const Load& load, const Segment& segment);
double SquareIntegral(const Load& load, const Segment& segment);
// The load's voltage over the segment, in the load's units (E while off).
double VoltageAt(const Load& load, const Segment& segment, double sourceSine);
double VoltageIntegral(const Load& load, const Segment& segment);
double VoltageSquareIntegral(const Load& load, const Segment& segment);
// A bound on the rounding of VoltageIntegral: of the source's values at the
// ends whose difference it is, and of the end's instant.
double VoltageIntegralError(const Load& load, const Segment& segment);

// ∫ j·e^(inx) dx and ∫ vo·e^(inx) dx over the segment, given e^(in·from) and
// e^(in·to) (n >= 0). With `sineAlone`, of the drive's sine alone: for n > 0
// of a current that is nothing else beside its mean, whose terms would add
// only their rounding.
std::complex<double> CurrentHarmonic(const Load& load, const Segment& segment, int n, std::complex<double> atFrom,
                                     std::complex<double> atTo, std::complex<double> unitFrom,
                                     std::complex<double> unitTo, bool sineAlone = false);
std::complex<double> VoltageHarmonic(const Load& load, const Segment& segment, int n, std::complex<double> atFrom,
                                     std::complex<double> atTo, std::complex<double> unitFrom,
                                     std::complex<double> unitTo);

// ∫ integrand over [from, to] by an adaptive Gauss–Kronrod rule, for a smooth
// integrand, halving the interval at most `depth` times. Where a current's
// decay e^(−k(x − from)) is short against the interval, its rise after `from`
// is integrated apart, so that the rule need not find it.
double Integrate(const std::function<double(double)>& integrand, double from, double to, unsigned depth = 12,
                 double k = 0);

// The largest j over the segment: at an end, or where the current's slope
// falls through 0.
double PeakCurrent(const Load& load, const Segment& segment);
// The first u in (0, span] where j falls to 0, if it does; j(0) >= 0.
// The current can only fall to 0 where v <= e, and falls there throughout.
bool FirstZero(const Load& load, const Segment& segment, double& after);

// y − sin y, summed as a series where the difference would cancel.
double YMinusSin(double y);
// ∫₀ˢ e^(−kw) dw, (1 − e^(−ks))/k: s at k = 0, and no division by a k
// too small for its digits.
double DecayedSpan(double k, double span);

// T1's voltage as a function of the source's, in the load's units; it grows
// with vs, so its extremes over a segment are at the source's.
double BlockingVoltage(const Load& load, Blocking blocking, double vs);
// The source's smallest and largest value over [from, to], in units of Vm.
void SourceRange(double from, double to, double& low, double& high);

} // namespace thyristor
