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

// One interval of the steady state: j(x) = p·sin(x − φ) + q + slope·(x − from)
// + c·e^(−k(x − from)), φ the load angle (90° for R = 0, 0 for L = 0).
struct Segment {
    double from = 0;
    double to = 0;
    Mode mode = Mode::Off;
    int drive = 0;      // the load sees drive·vs in Source
    int loadSign = 1;   // the load current i = loadSign·j
    int sourceSign = 0; // the source's current is = sourceSign·j
    bool t1 = false;    // T1 carries j
    bool diode = false; // the diode that is reported carries j
    Blocking blocking = Blocking::Conducting;
    double p = 0, phi = 0, q = 0, slope = 0, c = 0;
};

// The interval from `from` to `to` in `mode`, with j = `start` at `from`.
Segment MakeSegment(const Load& load, Mode mode, int drive, double from, double to, double start);

double CurrentAt(const Load& load, const Segment& segment, double x);
// ∫ j dx and ∫ j² dx over the segment: closed forms, with an adaptive
// Gauss–Kronrod rule where the closed form's terms cancel.
double CurrentIntegral(const Load& load, const Segment& segment);
double SquareIntegral(const Load& load, const Segment& segment);
// The load's voltage over the segment, in the load's units (E while off).
double VoltageAt(const Load& load, const Segment& segment, double sourceSine);
double VoltageIntegral(const Load& load, const Segment& segment);
double VoltageSquareIntegral(const Load& load, const Segment& segment);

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
// The first x in (from, to] where j falls to 0, if it does; j(from) >= 0.
// The current can only fall to 0 where v <= e, and falls there throughout.
bool FirstZero(const Load& load, const Segment& segment, double& at);

// T1's voltage as a function of the source's, in the load's units; it grows
// with vs, so its extremes over a segment are at the source's.
double BlockingVoltage(const Load& load, Blocking blocking, double vs);
// The source's smallest and largest value over [from, to], in units of Vm.
void SourceRange(double from, double to, double& low, double& high);

} // namespace thyristor
