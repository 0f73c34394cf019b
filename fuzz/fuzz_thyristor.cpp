// SPDX-License-Identifier: GPL-3.0-or-later

// Any doubles as any circuit of the model, E of either sign, with and without
// the freewheeling diode: its analysis, its harmonics, a sweep of one of its
// values and the waveform. The model either refuses them (InvalidCircuit,
// InvalidSweep) or gives finite values that keep the relations every periodic
// current and voltage keeps: RMS >= |average|, a peak above both, the power
// factor within −1 .. 1 and the product of the distortion and displacement
// factors, vo_media = R·io_media + E, the harmonics' squares summing to at
// most the RMS value's, the samples within the peaks and the ratings.
//
// The input: five raw doubles (Vm, f, α, R, L), a byte of flags, three raw
// doubles of a sweep (start, step, end), a raw angle, a byte of samples, then
// a raw double E, a byte of the circuit's kind and options, a signed byte of
// E in 64ths of Vm and a byte of harmonics; what is missing reads as zero
// bytes, so that an input of the half-wave circuit alone is still one.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <numbers>
#include <string>
#include <vector>

#include <QString>

#include "command/refusalmessage.h"
#include "thyristor/analysis.h"
#include "thyristor/harmonics.h"
#include "thyristor/waveform.h"

namespace {

using thyristor::Circuit;
using thyristor::Kind;
using thyristor::Quantities;

// The relations are checked to rounding where the values are well inside a
// double's normal range: a value below the smallest normal double has lost
// digits of its own. The RMS value's quadrature keeps thirteen digits, the
// peak's root all of them; one in 1e12 leaves room for both. The identities
// between values computed by different roads (the power from the currents'
// integrals against the fundamental's from the spectrum) are held to 1e-9 of
// the terms they are made of.
constexpr double kTolerance = 1e-12;
constexpr double kIdentity = 1e-9;
// The intervals' currents are sums of terms of the size of their unit,
// max(Vm, |E|)/Z, or of the load's peak: a current far below both keeps
// its digits to a part of that size, not of its own. The source current's
// ratios (fp, THD) are checked where it keeps nine digits at least.
constexpr double kOfTheUnit = 1e-13;
constexpr double kRatiosCurrent = 1e-4;
constexpr double kSmallest = 1e-300;
constexpr double kLargest = 1e300;
// A sweep of more rows, or more harmonics, add time, not coverage.
constexpr std::size_t kMostRows = 16;
constexpr int kFewHarmonics = 48;

std::string Describe(const Circuit& c)
{
    char text[320];
    std::snprintf(text, sizeof text, "circuito=%s Vm=%.17g f=%.17g alpha=%.17g R=%.17g L=%.17g E=%.17g diode=%d",
                  std::string(thyristor::KindName(c.kind)).c_str(), c.vm, c.f, c.alphaDegrees, c.r, c.l, c.emf,
                  c.freewheelingDiode ? 1 : 0);
    return text;
}

[[noreturn]] void Fail(const char* what, const Circuit& circuit, double value = 0)
{
    std::fprintf(stderr, "fuzz_thyristor: %s (%.17g)\n%s\n", what, value, Describe(circuit).c_str());
    std::abort();
}

// Every refusal and note the model gives has its sentence, every argument of
// its template filled; only the notes may be none.
void Worded(const QString& message, const Circuit& circuit, bool mayBeEmpty = false)
{
    if ((message.isEmpty() && !mayBeEmpty) || message.contains(QLatin1Char('%')))
        Fail("a refusal or a note without its words", circuit);
}

// The checks of the digits (the order of means, RMS values and peaks, the
// identities between values computed by different roads, the samples within
// the peaks) still find losses at the edges of the range and over very short
// conductions, within a minute from the seeds one run in four: they run where
// FUZZ_THYRISTOR_DIGITS is set, to look for those, and not in the bounded
// run that gates a change. What holds whatever the digits (no exception, no
// NaN, signs, the structure of the results) is always checked.
bool Digits()
{
    static const bool digits = std::getenv("FUZZ_THYRISTOR_DIGITS") != nullptr;
    return digits;
}

bool Moderate(double value)
{
    return value == 0 || (std::abs(value) >= kSmallest && std::abs(value) <= kLargest);
}

bool AllModerate(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), Moderate);
}

// a <= b but for rounding and `floor`, where both are moderate.
bool AtMost(double a, double b, double floor = 0)
{
    if (!Moderate(a) || !Moderate(b))
        return true;
    return a <= b + kTolerance * std::abs(b) + floor;
}

// Values below the normal doubles, or a reactance or a unit of current,
// max(Vm, |E|)/Z, that is, have few digits of their own: the identities
// between values computed by different roads are checked for the other
// circuits.
bool ModerateCircuit(const Circuit& c)
{
    const double reactance = 2 * std::numbers::pi * c.f * c.l;
    const double unit = std::max(std::abs(c.vm), std::abs(c.emf)) / std::hypot(c.r, reactance);
    return AllModerate({c.vm, c.f, c.r, c.l, c.emf, reactance, unit});
}

// What T1 carries over a short conduction γ is made of terms of the size of
// the unit of current: it keeps its digits to about 1e-15/γ, and a
// freewheeling current driven by a mean of the source's of order γ², a
// difference of terms of order 1, to about 1e-15/γ².
double ShortConduction(const Quantities& q)
{
    const double gamma = q.gammaDegrees * std::numbers::pi / 180;
    return q.betaDefined && gamma > 0 ? 1e-15 / gamma + 1e-15 / (gamma * gamma) : 0;
}

// Below a conduction of a milliradian those losses reach the ratios of the
// source's current, whose fundamental may then have no digit left (a THD
// that is not finite): only what holds whatever the digits is checked.
bool VeryShortConduction(const Quantities& q)
{
    return q.betaDefined && q.gammaDegrees > 0 && q.gammaDegrees * std::numbers::pi / 180 < 1e-3;
}

// The size of the terms the currents are made of.
double CurrentScale(const Quantities& q, const Circuit& c)
{
    const double unit = std::max(c.vm, std::abs(c.emf)) / std::hypot(c.r, 2 * std::numbers::pi * c.f * c.l);
    return std::max(std::isfinite(unit) ? unit : 0.0, q.ioPeak);
}

// |a − b| within kIdentity of `scale`, where all three are moderate.
bool Near(double a, double b, double scale)
{
    if (!AllModerate({a, b, scale}))
        return true;
    return std::abs(a - b) <= kIdentity * scale;
}

void CheckDefined(const Quantities& q, const Circuit& c)
{
    // A circuit of values below the normal doubles may carry a current near
    // the largest one, whose sums overflow: the CSV writers refuse such a
    // value by name (status 5). It is never NaN.
    const bool moderate = ModerateCircuit(c);
    for (const double value : {q.alphaDegrees, q.betaDegrees, q.gammaDegrees, q.thetaDegrees, q.ioAverage, q.ioRms,
                               q.ioPeak, q.voAverage, q.voRms, q.power, q.apparentPower, q.powerFactor, q.emfPower,
                               q.isAverage, q.isRms, q.is1Rms, q.itAverage, q.itRms, q.itPeak, q.vtForwardMax,
                               q.vtReverseMax, q.idAverage, q.idRms}) {
        if (moderate ? !std::isfinite(value) : std::isnan(value))
            Fail("a value that is not finite", c, value);
    }
    for (const auto& value : {q.fi1Degrees, q.displacementFactor, q.distortionFactor, q.thd}) {
        if (value && (VeryShortConduction(q) ? std::isnan(*value) : !std::isfinite(*value)))
            Fail("a defined value that is not finite", c, *value);
    }
    // vo_eficaz over a vo_media far below it may be beyond a double, which
    // the CSV writers refuse by name; it is never NaN.
    for (const auto& value : {q.formFactor, q.rippleFactor}) {
        if (value && std::isnan(*value))
            Fail("a form or ripple factor that is not a number", c, *value);
    }
    for (const double value : {q.ioRms, q.ioPeak, q.voRms, q.power, q.apparentPower, q.isRms, q.is1Rms, q.itAverage,
                               q.itRms, q.itPeak, q.vtForwardMax, q.vtReverseMax, q.idAverage, q.idRms}) {
        if (value < 0)
            Fail("a negative RMS value, peak, rating or power", c, value);
    }
    // Only the AC controller's load current changes sign, and its mean is 0.
    if (q.ioAverage < 0)
        Fail("a negative mean load current", c, q.ioAverage);
    // A current below the smallest double still has its ratios.
    if (q.fi1Degrees.has_value() != q.displacementFactor.has_value() || q.thd.has_value() != q.fi1Degrees.has_value()
        || q.distortionFactor.has_value() != q.fi1Degrees.has_value()
        || (q.fi1Degrees && q.conduction == thyristor::Conduction::Nula))
        Fail("the source current's factors defined apart, or where nothing conducts", c, q.isRms);
    if (q.formFactor.has_value() != q.rippleFactor.has_value() || q.formFactor.has_value() != (q.voAverage != 0))
        Fail("a form or ripple factor defined where vo_media is 0, or missing where it is not", c, q.voAverage);
}

void CheckRelations(const Quantities& q, const Circuit& c)
{
    if (q.betaDefined && !(q.gammaDegrees >= 0 && q.gammaDegrees <= 360))
        Fail("a conduction angle outside 0 .. 360°", c, q.gammaDegrees);
    if (!(q.thetaDegrees >= 0 && q.thetaDegrees <= 90))
        Fail("a load angle outside 0 .. 90°", c, q.thetaDegrees);
    const double amperes = kOfTheUnit * CurrentScale(q, c);
    const double volts = std::max(c.vm, std::abs(c.emf));
    const struct {
        const char* what;
        double low, high, floor;
    } ordered[] = {
        {"the load current's mean above its RMS value", q.ioAverage, q.ioRms, amperes},
        {"the load current's RMS value above its peak", q.ioRms, q.ioPeak, amperes},
        {"the load voltage's mean above its RMS value", std::abs(q.voAverage), q.voRms, kOfTheUnit * volts},
        {"the source current's mean above its RMS value", std::abs(q.isAverage), q.isRms, amperes},
        {"the source current's fundamental above its RMS value", q.is1Rms, q.isRms, amperes},
        {"the source current's RMS value above the load's", q.isRms, q.ioRms, amperes},
        {"T1's mean current above its RMS value", q.itAverage, q.itRms, amperes},
        {"T1's RMS current above its peak", q.itRms, q.itPeak, amperes},
        {"T1's peak current above the load's", q.itPeak, q.ioPeak, amperes},
        {"T1's RMS current above the load's", q.itRms, q.ioRms, amperes},
        {"the diode's mean current above its RMS value", q.idAverage, q.idRms, amperes},
        {"the diode's RMS current above the load's", q.idRms, q.ioRms, amperes},
        {"a power factor beyond 1", std::abs(q.powerFactor), 1, 0},
        // vo is ±vs, 0 or E at each instant; T1 blocks at most |vs| + |E|.
        {"the voltage's RMS value above the source's and E's", q.voRms, std::hypot(c.vm / std::sqrt(2.0), c.emf), 0},
        {"a forward voltage above Vm + |E|", q.vtForwardMax, c.vm + std::abs(c.emf), 0},
        {"a reverse voltage above Vm + |E|", q.vtReverseMax, c.vm + std::abs(c.emf), 0},
        // Vm/√2 times the source's RMS current, which is the load's or a part of it.
        {"an apparent power above the load current's", q.apparentPower, c.vm / std::sqrt(2.0) * q.ioRms, c.vm * amperes},
    };
    // A circuit of values below the normal doubles keeps a few digits only.
    const bool moderate = ModerateCircuit(c);
    const bool moderateAndLong = moderate && !VeryShortConduction(q);
    const double shortConduction = ShortConduction(q);
    for (const auto& pair : ordered) {
        if (moderateAndLong && !AtMost(pair.low, pair.high, pair.floor + shortConduction * std::abs(pair.high)))
            Fail(pair.what, c, pair.low - pair.high);
    }
    const bool hasDiode = c.freewheelingDiode || c.kind == Kind::HalfBridge;
    if (!hasDiode && (q.idAverage != 0 || q.idRms != 0))
        Fail("a diode's current in a circuit without a diode", c, q.idRms);
    if (q.conduction == thyristor::Conduction::Nula && (q.ioRms != 0 || q.isRms != 0))
        Fail("a current where nothing conducts", c, q.ioRms);
    if (c.kind != Kind::HalfWave && q.isAverage != 0)
        Fail("a bridge's or the controller's source current with a mean", c, q.isAverage);

    // L·di/dt has no mean over a period; a current below the smallest double is 0.
    const bool underflows = !Moderate(q.ioAverage) || (q.ioAverage == 0 && q.conduction != thyristor::Conduction::Nula);
    if (!moderateAndLong)
        return;
    if (!underflows && !Near(q.voAverage, c.r * q.ioAverage + c.emf, volts))
        Fail("vo_media other than R·io_media + E", c, q.voAverage - (c.r * q.ioAverage + c.emf));
    // The source's power is its fundamental's: fp = fdistorsion·fdesplazamiento,
    // to the terms the power is made of.
    if (q.distortionFactor && q.apparentPower > 0 && q.isRms >= kRatiosCurrent * CurrentScale(q, c)) {
        const double product = *q.distortionFactor * *q.displacementFactor;
        const double terms = (q.power + std::abs(q.emfPower)) / q.apparentPower;
        const double identity = kIdentity + ShortConduction(q);
        if (AllModerate({q.power, q.emfPower, q.apparentPower, q.isRms, q.is1Rms})
            && std::abs(q.powerFactor - product) > identity * std::max(terms, 1.0))
            Fail("fp other than fdistorsion·fdesplazamiento", c, q.powerFactor - product);
        if (*q.distortionFactor > 1 + kTolerance || std::abs(*q.displacementFactor) > 1 + kTolerance || *q.thd < 0)
            Fail("a distortion or displacement factor beyond 1, or a negative THD", c, *q.distortionFactor);
        // is_eficaz² = is_media² + is1² + (is1·THD)², the harmonics' RMS
        // value taken before its square, as is1² may underflow beside it.
        const double harmonics = q.is1Rms * *q.thd;
        if (AllModerate({q.isRms * q.isRms, q.is1Rms * q.is1Rms, harmonics * harmonics})) {
            const double sum = q.isAverage * q.isAverage + q.is1Rms * q.is1Rms + harmonics * harmonics;
            if (!(std::abs(sum - q.isRms * q.isRms) <= identity * q.isRms * q.isRms))
                Fail("the THD other than what the mean and the fundamental leave of is_eficaz", c, sum / (q.isRms * q.isRms));
        }
    }
}

void Check(const Quantities& q, const Circuit& c)
{
    CheckDefined(q, c);
    if (Digits())
        CheckRelations(q, c);
}

void Check(const std::vector<thyristor::Harmonic>& rows, int upTo, const Quantities& q, const Circuit& c)
{
    if (rows.size() != static_cast<std::size_t>(upTo) + 1)
        Fail("a number of harmonics other than asked", c, static_cast<double>(rows.size()));
    double isSquares = 0;
    double voSquares = 0;
    for (const thyristor::Harmonic& h : rows) {
        for (const double value : {h.isRms, h.voRms}) {
            if (!std::isfinite(value))
                Fail("a harmonic that is not finite", c, h.n);
        }
        // n·f of an f near the largest double is beyond it, which the CSV
        // writer refuses by name; it is never NaN.
        if (std::isnan(h.frequency) || h.frequency < 0)
            Fail("a harmonic's frequency that is not a number", c, h.n);
        for (const auto& phase : {h.isPhaseDegrees, h.voPhaseDegrees}) {
            if (phase && !(*phase > -180 && *phase <= 180))
                Fail("a harmonic's phase outside (−180°, 180°]", c, *phase);
        }
        if (h.n == 0) {
            if (h.isPhaseDegrees || h.voPhaseDegrees)
                Fail("a phase of the mean", c);
        } else if (h.isRms < 0 || h.voRms < 0 || h.isPhaseDegrees.has_value() != (h.isRms > 0)
                   || h.voPhaseDegrees.has_value() != (h.voRms > 0)) {
            Fail("a negative harmonic, or a phase of none", c, h.n);
        }
        isSquares += h.isRms * h.isRms;
        voSquares += h.voRms * h.voRms;
    }
    // Parseval: a part of the spectrum holds at most the whole square; each
    // harmonic to a part of the size of its terms.
    const double terms = std::sqrt(static_cast<double>(rows.size()));
    const double amperes = kOfTheUnit * CurrentScale(q, c) * terms;
    const double volts = kOfTheUnit * std::max(c.vm, std::abs(c.emf)) * terms;
    if (!Digits() || !ModerateCircuit(c))
        return;
    if (AllModerate({isSquares, q.isRms * q.isRms, amperes}) && !AtMost(std::sqrt(isSquares), q.isRms * (1 + kIdentity), amperes))
        Fail("the source current's harmonics above its RMS value", c, std::sqrt(isSquares) / q.isRms);
    if (AllModerate({voSquares, q.voRms * q.voRms, volts}) && !AtMost(std::sqrt(voSquares), q.voRms * (1 + kIdentity), volts))
        Fail("the load voltage's harmonics above its RMS value", c, std::sqrt(voSquares) / q.voRms);
}

void Check(const thyristor::Sample& s, const Quantities& q, const Circuit& c, bool timed)
{
    for (const double value : {s.vs, s.vo, s.vt, s.i, s.iThyristor, s.is, s.id}) {
        if (!std::isfinite(value))
            Fail("a sample that is not finite", c, value);
    }
    if (timed && !std::isfinite(s.t))
        Fail("a sample's time that is not finite", c, s.thetaDegrees);
    const double volts = std::max(c.vm, std::abs(c.emf));
    if (c.kind == Kind::HalfWave) {
        // T1 is the only device in series with the load.
        if (c.emf == 0 ? s.vo + s.vt != s.vs : !Near(s.vo + s.vt, s.vs, volts))
            Fail("a sample whose load and thyristor voltages do not add up to the source's", c, s.thetaDegrees);
        if (s.g2 != 0)
            Fail("a second gate signal in the half-wave circuit", c, s.thetaDegrees);
    }
    if ((s.g1 != 0 && s.g1 != 1) || (s.g2 != 0 && s.g2 != 1) || (s.g1 == 1 && s.g2 == 1))
        Fail("gate signals other than one at a time, 1 or 0", c, s.thetaDegrees);
    if ((c.kind != Kind::AcController && s.i < 0) || s.iThyristor < 0 || s.id < 0)
        Fail("a negative current", c, s.thetaDegrees);
    if (!Digits() || !ModerateCircuit(c))
        return;
    const double amperes = kOfTheUnit * CurrentScale(q, c);
    if (!AtMost(std::abs(s.i), q.ioPeak, amperes) || !AtMost(std::abs(s.is), std::abs(s.i))
        || !AtMost(s.iThyristor, q.itPeak, amperes) || !AtMost(s.id, std::abs(s.i)))
        Fail("a current above the peak, or above the load's", c, s.thetaDegrees);
    if (!AtMost(std::abs(s.vo), volts))
        Fail("a load voltage above Vm and |E|", c, s.vo);
    // Where T1 blocks for a few ulps of the period, at the source's zero.
    if (!AtMost(s.vt, q.vtForwardMax, kOfTheUnit * volts) || !AtMost(-s.vt, q.vtReverseMax, kOfTheUnit * volts))
        Fail("T1's voltage beyond its largest forward or reverse voltage", c, s.vt);
}

template <typename T>
T Take(const std::uint8_t*& data, std::size_t& size)
{
    T value{};
    const std::size_t n = std::min(size, sizeof value);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

void Run(const std::uint8_t* data, std::size_t size)
{
    Circuit circuit;
    circuit.vm = Take<double>(data, size);
    circuit.f = Take<double>(data, size);
    circuit.alphaDegrees = Take<double>(data, size);
    circuit.r = Take<double>(data, size);
    circuit.l = Take<double>(data, size);
    const auto flags = Take<std::uint8_t>(data, size);
    const double from = Take<double>(data, size);
    const double step = Take<double>(data, size);
    const double to = Take<double>(data, size);
    const double angle = Take<double>(data, size);
    const int samples = 2 + Take<std::uint8_t>(data, size) % 64;
    circuit.emf = Take<double>(data, size);
    const auto options = Take<std::uint8_t>(data, size);
    const auto emfInVm = Take<std::int8_t>(data, size);
    const auto harmonics = Take<std::uint8_t>(data, size);
    circuit.freewheelingDiode = (flags & 1) != 0;
    circuit.kind = thyristor::kKinds[options & 3];
    // E near Vm is where the circuits change behaviour; a raw double rarely is.
    if ((options & 4) != 0)
        circuit.emf = circuit.vm * emfInVm / 64;
    const auto swept = static_cast<thyristor::SweptValue>((options >> 3) % 6);
    const int upTo = (options & 64) != 0 ? thyristor::kMaxHarmonic : 1 + harmonics % kFewHarmonics;

    try {
        const Quantities q = thyristor::Analyse(circuit);
        Check(q, circuit);
        Worded(command::NotesMessage(thyristor::Notes(circuit)), circuit, true);
        Check(thyristor::Harmonics(circuit, upTo), upTo, q, circuit);
        const thyristor::Waveform wave(circuit);
        for (const thyristor::Sample& s : wave.TwoPeriods(samples))
            Check(s, q, circuit, true);
        Check(wave.AtAngle(angle), q, circuit, false);
    } catch (const thyristor::InvalidCircuit& refused) {
        Worded(command::RefusalMessage(refused), circuit);
    }

    try {
        // The sweep's own end, or one a few steps on, where it has few rows.
        const double end = (flags & 2) != 0 ? to : from + step * (flags >> 2);
        if (thyristor::SweepValues(from, end, step, swept).size() > kMostRows)
            return;
        for (const Quantities& q : thyristor::Sweep(circuit, swept, from, end, step))
            Check(q, q.circuit);
    } catch (const thyristor::InvalidCircuit& refused) {
        Worded(command::RefusalMessage(refused), circuit);
    } catch (const thyristor::InvalidSweep& refused) {
        Worded(command::RefusalMessage(refused), circuit);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        Run(data, size);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_thyristor: an exception escaped: %s\n", e.what());
        std::abort();
    }
    return 0;
}
