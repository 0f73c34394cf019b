// SPDX-License-Identifier: GPL-3.0-or-later

// Every circuit of the chapter against the switched circuit integrated step
// by step, written here from the devices' rules without the model's closed
// forms; the textbooks' worked examples; the relations between the values.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <tuple>
#include <vector>

#include <QtTest>

#include "thyristor/analysis.h"
#include "thyristor/harmonics.h"
#include "thyristor/waveform.h"

using thyristor::Circuit;
using thyristor::Conduction;
using thyristor::Field;
using thyristor::Kind;
using thyristor::Quantities;
using thyristor::Refusal;

Q_DECLARE_METATYPE(Circuit)
Q_DECLARE_METATYPE(Conduction)
Q_DECLARE_METATYPE(Field)
Q_DECLARE_METATYPE(Refusal)

namespace {

constexpr double kPi = std::numbers::pi;
const double kVm = 230 * std::numbers::sqrt2;

// The circuit integrated with the classical fourth-order Runge–Kutta method
// in ωt, the instants where a device starts or stops conducting found by
// halving the step, period after period from rest until the current at the
// period's start no longer changes. Which devices conduct follows the gate
// signals, the devices' bias and the current, as the circuits are drawn.
class SwitchedCircuit {
public:
    // A set of devices that conducts together, and what it makes of the
    // load's current j >= 0 along it.
    enum Path { None,
                T1,    // half-wave, controller: T1; bridges: T1 with T2 or with D2
                T2,    // controller: T2 (the load current is −j)
                Other, // full bridge: T3 with T4; half-controlled: T2 with D1
                Diode, // the freewheeling diode
                T1D1,  // half-controlled: T1 and D1 around the load
                T2D2 };

    struct Result {
        double ioAverage = 0, ioRms = 0, ioPeak = 0, voAverage = 0, voRms = 0;
        double isAverage = 0, isRms = 0, is1Rms = 0, fi1Degrees = 0;
        double itAverage = 0, itRms = 0, itPeak = 0, idAverage = 0, idRms = 0;
        double vtForward = 0, vtReverse = 0;
        bool everOff = false;        // the load current is 0 somewhere
        double betaDegrees = -1;     // T1's first stop after α; −1 when none
        double gammaDegrees = -1;    // from T1's start before it
        std::vector<double> samples; // the load current at the angles asked for
    };

    explicit SwitchedCircuit(const Circuit& c)
        : m_c(c)
        , m_x(2 * kPi * c.f * c.l)
    {
        m_alpha = std::fmod(c.alphaDegrees, 360.0);
        if (m_alpha < 0)
            m_alpha += 360;
        m_alpha *= kPi / 180;
    }

    // `angles` in degrees within [α, α + 360).
    Result Run(const std::vector<double>& anglesDegrees) const
    {
        State y{};
        Path path = None;
        Path previousPath = None;
        double previous = -1;
        Changes changes;
        for (int periods = 0;; ++periods) {
            Result result;
            const bool last = periods > 3 && ((path == previousPath && std::abs(y[0] - previous) <= 1e-14 * Scale()) || periods > 3000);
            previous = y[0];
            previousPath = path;
            for (std::size_t n = 1; n < y.size(); ++n)
                y[n] = 0;
            const double from = m_alpha + 2 * kPi * periods;
            std::vector<double> breaks;
            breaks.reserve(anglesDegrees.size());
            for (const double a : anglesDegrees)
                breaks.push_back(a * kPi / 180 + 2 * kPi * periods);
            changes.erase(changes.begin(), std::find_if(changes.begin(), changes.end(), [&](const auto& c) { return c.first >= from - 4 * kPi; }));
            Period(from, from + 2 * kPi, breaks, y, path, result, changes);
            if (last) {
                Finish(result, y, changes, from);
                return result;
            }
        }
    }

private:
    // j, ∫i, ∫j², ∫is, ∫is², ∫is·sin, ∫is·cos, ∫vo, ∫vo², ∫it, ∫it², ∫id, ∫id²
    using State = std::array<double, 13>;

    double Scale() const { return std::max(m_c.vm, std::abs(m_c.emf)) / std::hypot(m_c.r, m_x); }
    double Vs(double x) const { return m_c.vm * std::sin(x); }

    bool Gate(double x, double shift) const
    {
        double a = std::fmod(x - shift, 2 * kPi);
        if (a < 0)
            a += 2 * kPi;
        const double end = m_alpha < kPi ? kPi : 2 * kPi;
        return a >= m_alpha && a < end;
    }
    bool G1(double x) const { return Gate(x, 0); }
    bool G2(double x) const { return m_c.kind != Kind::HalfWave && Gate(x, kPi); }

    // The load's voltage along a path, over vs.
    int Drive(Path p) const
    {
        switch (p) {
        case T1:
            return 1;
        case T2: // the magnitude of a negative current
        case Other:
            return -1;
        default:
            return 0;
        }
    }
    int Sign(Path p) const { return p == T2 ? -1 : 1; }
    int SourceSign(Path p) const { return p == T1 ? 1 : (p == T2 || p == Other) ? -1
                                                                                : 0; }
    bool CarriesT1(Path p) const { return p == T1 || p == T1D1; }
    bool CarriesDiode(Path p) const { return p == Diode || (m_c.kind == Kind::HalfBridge && (p == T1D1 || p == Other)); }

    // What conducts from rest at x: a gated thyristor whose path would drive
    // current against E, or the freewheeling diode that E < 0 forward biases.
    Path FromRest(double x) const
    {
        const double vs = Vs(x);
        const double e = m_c.emf;
        switch (m_c.kind) {
        case Kind::HalfWave:
            if (m_c.freewheelingDiode && e < 0)
                return Diode;
            return G1(x) && vs - e > 0 ? T1 : None;
        case Kind::FullBridge:
            if (m_c.freewheelingDiode && e < 0)
                return Diode;
            if (G1(x) && vs - e > 0)
                return T1;
            return G2(x) && -vs - e > 0 ? Other : None;
        case Kind::HalfBridge:
            // The thyristor conducts with the diode whose cathode is lower.
            if (G1(x) && std::max(vs, 0.0) - e > 0)
                return vs > 0 ? T1 : T1D1;
            if (G2(x) && std::max(-vs, 0.0) - e > 0)
                return vs < 0 ? Other : T2D2;
            return None;
        case Kind::AcController:
            if (G1(x) && vs > 0)
                return T1;
            return G2(x) && vs < 0 ? T2 : None;
        }
        return None;
    }

    // The path after x, while a current flows along `p`.
    Path Next(Path p, double x) const
    {
        const double vs = Vs(x);
        const bool diode = m_c.freewheelingDiode;
        switch (m_c.kind) {
        case Kind::HalfWave:
            if (p == T1 && diode && vs < 0)
                return Diode;
            if (p == Diode && G1(x) && vs > 0)
                return T1;
            return p;
        case Kind::FullBridge:
            if (p == T1 && G2(x) && vs < 0)
                return Other;
            if (p == Other && G1(x) && vs > 0)
                return T1;
            if (diode && ((p == T1 && vs < 0) || (p == Other && vs > 0)))
                return Diode;
            if (p == Diode && G1(x) && vs > 0)
                return T1;
            if (p == Diode && G2(x) && vs < 0)
                return Other;
            return p;
        case Kind::HalfBridge: {
            // The thyristor with the higher anode takes over once gated; the
            // diode with the lower cathode conducts.
            bool first = p == T1 || p == T1D1;
            if (first && G2(x) && vs < 0)
                first = false;
            else if (!first && G1(x) && vs > 0)
                first = true;
            const bool d2 = vs > 0 || (vs == 0 && (p == T1 || p == T2D2));
            return first ? (d2 ? T1 : T1D1) : (d2 ? T2D2 : Other);
        }
        case Kind::AcController:
            return p;
        }
        return p;
    }

    // T1's voltage, from the circuit's nodes; thyristors in series that block
    // share the voltage, the half-controlled bridge's diodes clamp.
    double Vt(Path p, double x) const
    {
        const double vs = Vs(x);
        const double e = m_c.emf;
        switch (m_c.kind) {
        case Kind::HalfWave:
            return p == T1 ? 0 : p == Diode ? vs
                                            : vs - e;
        case Kind::FullBridge:
            return p == T1 ? 0 : p == Other ? vs
                : p == Diode                ? vs / 2
                                            : (vs - e) / 2;
        case Kind::HalfBridge:
            if (p == T1 || p == T1D1)
                return 0;
            if (p == Other || p == T2D2)
                return vs;
            // The diodes' common anodes hold the lower terminal: the load's upper
            // end is E above the lower of the two line potentials.
            if (std::abs(vs) >= 2 * e)
                return vs - std::min(vs, 0.0) - e;
            return vs / 2;
        case Kind::AcController:
            return p == None ? vs : 0;
        }
        return 0;
    }

    double Current(Path p, double x, double j) const
    {
        if (p == None)
            return 0;
        if (m_x == 0)
            return (Drive(p) * Vs(x) - m_c.emf) / m_c.r;
        return j;
    }

    State Slope(Path p, double x, const State& y) const
    {
        const double vs = Vs(x);
        const double j = Current(p, x, y[0]);
        const double e = m_c.emf;
        const double vo = p == None ? e : Sign(p) * Drive(p) * vs;
        const double is = SourceSign(p) * j;
        const double it = CarriesT1(p) ? j : 0;
        const double id = CarriesDiode(p) ? j : 0;
        State d{};
        d[0] = (p == None || m_x == 0) ? 0 : (Drive(p) * vs - e - m_c.r * j) / m_x;
        d[1] = Sign(p) * j;
        d[2] = j * j;
        d[3] = is;
        d[4] = is * is;
        d[5] = is * std::sin(x);
        d[6] = is * std::cos(x);
        d[7] = vo;
        d[8] = vo * vo;
        d[9] = it;
        d[10] = it * it;
        d[11] = id;
        d[12] = id * id;
        return d;
    }

    State Step(Path p, double x, const State& y, double h) const
    {
        const auto plus = [](const State& a, const State& b, double w) {
            State s = a;
            for (std::size_t n = 0; n < s.size(); ++n)
                s[n] += w * b[n];
            return s;
        };
        const State k1 = Slope(p, x, y);
        const State k2 = Slope(p, x + h / 2, plus(y, k1, h / 2));
        const State k3 = Slope(p, x + h / 2, plus(y, k2, h / 2));
        const State k4 = Slope(p, x + h, plus(y, k3, h));
        State next = y;
        for (std::size_t n = 0; n < next.size(); ++n)
            next[n] += h / 6 * (k1[n] + 2 * k2[n] + 2 * k3[n] + k4[n]);
        return next;
    }

    // The largest part of [0, h] over which `holds` still holds.
    template <typename Holds>
    double Halve(double h, const Holds& holds) const
    {
        double low = 0, high = h;
        for (int n = 0; n < 70; ++n) {
            const double mid = (low + high) / 2;
            (holds(mid) ? low : high) = mid;
        }
        return low;
    }

    // T1's starts (true) and stops (false), at ωt in radians.
    using Changes = std::vector<std::pair<double, bool>>;

    void Period(double from, double to, std::vector<double> breaks, State& y, Path& path, Result& result,
                Changes& changes) const
    {
        const double k = m_x > 0 ? m_c.r / m_x : 0;
        const double hMax = std::min(2 * kPi / 4000, k > 0 ? 0.05 / k : 1.0);
        breaks.push_back(to);
        std::sort(breaks.begin(), breaks.end());
        std::size_t nextBreak = 0;
        // The source's crests are steps' ends, where the blocking voltages peak.
        std::vector<double> crests;
        for (double crest = kPi / 2 + kPi * std::floor(from / kPi); crest < to + kPi; crest += kPi) {
            if (crest > from)
                crests.push_back(crest);
        }
        std::size_t nextCrest = 0;
        double x = from;
        const auto track = [&](double at) {
            const double j = Current(path, at, y[0]);
            result.ioPeak = std::max(result.ioPeak, j);
            if (CarriesT1(path))
                result.itPeak = std::max(result.itPeak, j);
            const double vt = Vt(path, at);
            result.vtForward = std::max(result.vtForward, vt);
            result.vtReverse = std::max(result.vtReverse, -vt);
            if (path == None)
                result.everOff = true;
        };
        // A new path just past x, where the instant is behind.
        const auto change = [&](Path next) {
            if (CarriesT1(path) != CarriesT1(next))
                changes.emplace_back(x, CarriesT1(next));
            const double j = Current(path, x, y[0]);
            path = next;
            y[0] = next == None ? 0 : j;
            x += std::max(1e-15, std::abs(x) * 4e-16);
        };
        for (int guard = 0; x < to && guard < 10'000'000; ++guard) {
            while (crests[nextCrest] <= x)
                ++nextCrest;
            while (nextBreak < breaks.size() && breaks[nextBreak] <= x) {
                if (breaks[nextBreak] < to)
                    result.samples.push_back(Sign(path) * Current(path, x, y[0]));
                ++nextBreak;
            }
            const double h = std::min({hMax, breaks[nextBreak] - x, crests[nextCrest] - x});
            if (path == None) {
                if (const Path on = FromRest(x); on != None) {
                    y[0] = 0;
                    change(on);
                    continue;
                }
                // Only where nothing conducts for a while.
                track(x);
                if (FromRest(x + h) == None) {
                    y = Step(path, x, y, h);
                    x += h;
                    continue;
                }
                const double part = Halve(h, [&](double t) { return FromRest(x + t) == None; });
                y = Step(path, x, y, part);
                x += part;
                track(x);
                y[0] = 0;
                change(FromRest(x + std::max(1e-15, std::abs(x) * 4e-16)));
                continue;
            }
            track(x);
            if (const Path next = Next(path, x); next != path) {
                change(next);
                continue;
            }
            const auto holds = [&](double t) {
                return Current(path, x + t, Step(path, x, y, t)[0]) >= 0 && Next(path, x + t) == path;
            };
            if (holds(h)) {
                y = Step(path, x, y, h);
                x += h;
                continue;
            }
            const double part = Halve(h, holds);
            y = Step(path, x, y, part);
            x += part;
            track(x);
            const double nudge = std::max(1e-15, std::abs(x) * 4e-16);
            const bool falls = Current(path, x + nudge, Step(path, x, y, nudge)[0]) < 0;
            if (falls)
                result.everOff = true;
            change(falls ? None : Next(path, x + nudge));
        }
    }

    void Finish(Result& r, const State& y, const Changes& changes, double from) const
    {
        const double turn = 2 * kPi;
        r.ioAverage = y[1] / turn;
        r.ioRms = std::sqrt(y[2] / turn);
        r.isAverage = y[3] / turn;
        r.isRms = std::sqrt(y[4] / turn);
        const double b1 = y[5] / kPi, a1 = y[6] / kPi;
        r.is1Rms = std::hypot(a1, b1) / std::numbers::sqrt2;
        r.fi1Degrees = -std::atan2(a1, b1) * 180 / kPi;
        r.voAverage = y[7] / turn;
        r.voRms = std::sqrt(y[8] / turn);
        r.itAverage = y[9] / turn;
        r.itRms = std::sqrt(y[10] / turn);
        r.idAverage = y[11] / turn;
        r.idRms = std::sqrt(y[12] / turn);
        for (std::size_t n = 0; n < changes.size(); ++n) {
            if (changes[n].second || changes[n].first < from)
                continue;
            r.betaDegrees = m_alpha * 180 / kPi + (changes[n].first - from) * 180 / kPi;
            for (std::size_t m = n; m-- > 0;) {
                if (changes[m].second) {
                    r.gammaDegrees = (changes[n].first - changes[m].first) * 180 / kPi;
                    break;
                }
            }
            break;
        }
    }

    Circuit m_c;
    double m_x;
    double m_alpha = 0;
};

} // namespace

namespace {

double Relative(double value, double reference, double scale)
{
    return std::abs(value - reference) / std::max(std::abs(reference), scale);
}

// The angles after the firing, in degrees, where the waveform is compared; none is a switching instant.
constexpr std::array<double, 7> kAfterFiring = {7.37, 45.37, 95.37, 170.37, 200.37, 260.37, 333.37};

void AddCircuits()
{
    QTest::addColumn<Circuit>("circuit");
    const auto row = [](const char* name, Kind kind, double alpha, double r, double l, double e, bool diode = false) {
        QTest::newRow(name) << Circuit{kVm, 50, alpha, r, l, diode, kind, e};
    };
    // L = 0.05 H: θ = 57.5°; 0.01 H: 17.4°; 0.2 H: 81°.
    row("media-onda E=0 a=60 past theta", Kind::HalfWave, 60, 10, 0.05, 0);
    row("media-onda E=0 a=30 before theta", Kind::HalfWave, 30, 10, 0.05, 0);
    row("media-onda E>0 fired at a", Kind::HalfWave, 45, 10, 0.05, 100);
    row("media-onda E>0 starts where vs = E", Kind::HalfWave, 10, 10, 0.05, 200);
    row("media-onda E<0 a=60", Kind::HalfWave, 60, 10, 0.05, -100);
    row("media-onda E<0 continuous, T1 never stops", Kind::HalfWave, 60, 10, 0.2, -300);
    row("media-onda E<0 a=200", Kind::HalfWave, 200, 10, 0.05, -100);
    row("media-onda E>0 L=0", Kind::HalfWave, 45, 10, 0, 100);
    row("media-onda R=0 E>0", Kind::HalfWave, 30, 0, 0.05, 100);
    row("media-onda diodo E=0 a=60", Kind::HalfWave, 60, 10, 0.05, 0, true);
    row("media-onda diodo E>0 a=60", Kind::HalfWave, 60, 10, 0.05, 100, true);
    row("media-onda diodo E<0 a=60", Kind::HalfWave, 60, 10, 0.05, -100, true);
    row("media-onda diodo E<0 a=250, the diode alone", Kind::HalfWave, 250, 10, 0.05, -50, true);
    row("media-onda diodo L=0 E>0", Kind::HalfWave, 45, 10, 0, 50, true);
    row("media-onda diodo E=0 a=200, nothing conducts", Kind::HalfWave, 200, 10, 0.05, 0, true);
    row("puente E=0 a=30 before theta", Kind::FullBridge, 30, 10, 0.05, 0);
    row("puente E=0 a=80 past theta", Kind::FullBridge, 80, 10, 0.01, 0);
    row("puente E>0 a=60", Kind::FullBridge, 60, 10, 0.05, 100);
    row("puente E>0 starts where vs = E", Kind::FullBridge, 10, 10, 0.01, 200);
    row("puente E<0 inverter a=120", Kind::FullBridge, 120, 10, 0.05, -150);
    row("puente E<0 inverter continuous a=150", Kind::FullBridge, 150, 10, 0.2, -250);
    row("puente E=0 a=200, nothing conducts", Kind::FullBridge, 200, 10, 0.05, 0);
    row("puente E>0 L=0", Kind::FullBridge, 45, 10, 0, 50);
    row("puente R=0 E>0", Kind::FullBridge, 30, 0, 0.05, 250);
    row("puente diodo E=0 a=60", Kind::FullBridge, 60, 10, 0.05, 0, true);
    row("puente diodo E>0 a=90", Kind::FullBridge, 90, 10, 0.05, 100, true);
    row("puente diodo E<0 a=60", Kind::FullBridge, 60, 10, 0.05, -50, true);
    row("puente diodo L=0 a=45", Kind::FullBridge, 45, 10, 0, 0, true);
    row("semipuente E=0 a=60", Kind::HalfBridge, 60, 10, 0.05, 0);
    row("semipuente E=0 a=120 small L", Kind::HalfBridge, 120, 10, 0.01, 0);
    row("semipuente E>0 a=45", Kind::HalfBridge, 45, 10, 0.05, 150);
    row("semipuente E<0 a=60", Kind::HalfBridge, 60, 10, 0.05, -100);
    row("semipuente L=0 E>0 a=30", Kind::HalfBridge, 30, 10, 0, 50);
    row("semipuente a=250, nothing conducts", Kind::HalfBridge, 250, 10, 0.05, 0);
    row("semipuente R=0 E>0", Kind::HalfBridge, 30, 0, 0.05, 250);
    row("alterna a=30 before theta, full sinusoid", Kind::AcController, 30, 10, 0.05, 0);
    row("alterna a=90 past theta", Kind::AcController, 90, 10, 0.05, 0);
    row("alterna a=0", Kind::AcController, 0, 10, 0.05, 0);
    row("alterna L=0 a=45", Kind::AcController, 45, 10, 0, 0);
    row("alterna a=250, nothing conducts", Kind::AcController, 250, 10, 0.05, 0);
    row("alterna R=0 a=120", Kind::AcController, 120, 0, 0.05, 0);
}

double g_worst = 0;

} // namespace

class TestConverters : public QObject {
    Q_OBJECT

private slots:
    void cleanupTestCase() { qInfo("worst relative difference from the integration: %.3g", g_worst); }
    void againstIntegration_data() { AddCircuits(); }
    void againstIntegration();
    void coverage();
    void identities_data() { AddCircuits(); }
    void identities();
    void angleIsAPhase_data() { AddCircuits(); }
    void angleIsAPhase();
    void publishedExamples();
    void halfWaveWithoutEmfIsAsBefore();
    void refused_data();
    void refused();
    void constantCurrent_data();
    void constantCurrent();
    void harmonicMeans_data();
    void harmonicMeans();
    void nothingConducts_data();
    void nothingConducts();
    void changesNoDigit_data();
    void changesNoDigit();
    void nearlyWithoutResistance_data();
    void nearlyWithoutResistance();
    void peakAfterTheCrest_data();
    void peakAfterTheCrest();
    void shortPulse_data();
    void shortPulse();
    void conductsForGood_data();
    void conductsForGood();
    void fastTransient_data();
    void fastTransient();
    void powerFactorWhereTheLoadsPowersCancel_data();
    void powerFactorWhereTheLoadsPowersCancel();
    void waveformManyTurnsOn_data() { AddCircuits(); }
    void waveformManyTurnsOn();
    void meansAreNotNegative_data();
    void meansAreNotNegative();
    void withoutSourceVoltage_data();
    void withoutSourceVoltage();
    void resistiveByTheZero_data();
    void resistiveByTheZero();
    void decayBelowTheSmallestDouble_data();
    void decayBelowTheSmallestDouble();
    void sweeps();
};

void TestConverters::againstIntegration()
{
    QFETCH(Circuit, circuit);
    const Quantities q = thyristor::Analyse(circuit);
    const double alpha = std::fmod(circuit.alphaDegrees, 360.0);
    std::vector<double> angles;
    angles.reserve(kAfterFiring.size());
    for (const double after : kAfterFiring)
        angles.push_back(alpha + after);
    const SwitchedCircuit::Result ref = SwitchedCircuit(circuit).Run(angles);
    const double amperes = std::max(circuit.vm, std::abs(circuit.emf)) / std::hypot(circuit.r, 2 * kPi * 50 * circuit.l);
    const double volts = circuit.vm;
    const struct {
        const char* name;
        double value, reference, scale, tolerance;
    } values[] = {
        {"io media", q.ioAverage, ref.ioAverage, amperes, 1e-8},
        {"io eficaz", q.ioRms, ref.ioRms, amperes, 1e-8},
        {"io pico", q.ioPeak, ref.ioPeak, amperes, 1e-6},
        {"vo media", q.voAverage, ref.voAverage, volts, 1e-8},
        {"vo eficaz", q.voRms, ref.voRms, volts, 1e-8},
        {"is media", q.isAverage, ref.isAverage, amperes, 1e-8},
        {"is eficaz", q.isRms, ref.isRms, amperes, 1e-8},
        {"is1 eficaz", q.is1Rms, ref.is1Rms, amperes, 1e-8},
        {"it media", q.itAverage, ref.itAverage, amperes, 1e-8},
        {"it eficaz", q.itRms, ref.itRms, amperes, 1e-8},
        {"it pico", q.itPeak, ref.itPeak, amperes, 1e-6},
        {"id media", q.idAverage, ref.idAverage, amperes, 1e-8},
        {"id eficaz", q.idRms, ref.idRms, amperes, 1e-8},
        {"vt directa", q.vtForwardMax, ref.vtForward, volts, 1e-6},
        {"vt inversa", q.vtReverseMax, ref.vtReverse, volts, 1e-6},
        {"p", q.power, circuit.r * ref.ioRms * ref.ioRms, volts * amperes, 1e-8},
        {"pe", q.emfPower, circuit.emf * ref.ioAverage, volts * amperes, 1e-8},
    };
    for (const auto& v : values) {
        const double difference = Relative(v.value, v.reference, v.scale);
        if (v.tolerance < 1e-7)
            g_worst = std::max(g_worst, difference);
        QVERIFY2(difference <= v.tolerance, qPrintable(QStringLiteral("%1: %2, integrated %3").arg(QLatin1String(v.name)).arg(v.value, 0, 'g', 15).arg(v.reference, 0, 'g', 15)));
    }
    if (ref.is1Rms > 1e-6 * amperes) {
        QVERIFY(q.fi1Degrees);
        QVERIFY2(std::abs(std::remainder(*q.fi1Degrees - ref.fi1Degrees, 360.0)) <= 1e-6,
                 qPrintable(QStringLiteral("fi1 %1, integrated %2").arg(*q.fi1Degrees).arg(ref.fi1Degrees)));
    }
    // Continuous in the controller is each thyristor conducting 180°.
    const bool continuous = circuit.kind == Kind::AcController ? ref.gammaDegrees > 180 - 1e-6 : !ref.everOff;
    const bool conducts = ref.ioRms > 0;
    QCOMPARE(q.conduction, !conducts ? Conduction::Nula : continuous ? Conduction::Continua
                                                                     : Conduction::Discontinua);
    // Where nothing conducts β is α and γ 0; where T1 never stops, or never
    // conducts while a diode does, they are not defined.
    QCOMPARE(q.betaDefined, !conducts || ref.betaDegrees >= 0);
    if (conducts && ref.betaDegrees >= 0) {
        QVERIFY2(std::abs(q.betaDegrees - ref.betaDegrees) <= 1e-7, qPrintable(QStringLiteral("beta %1, integrated %2").arg(q.betaDegrees, 0, 'g', 15).arg(ref.betaDegrees, 0, 'g', 15)));
        QVERIFY2(std::abs(q.gammaDegrees - ref.gammaDegrees) <= 1e-7, qPrintable(QStringLiteral("gamma %1, integrated %2").arg(q.gammaDegrees, 0, 'g', 15).arg(ref.gammaDegrees, 0, 'g', 15)));
    }
    const thyristor::Waveform wave(circuit);
    for (std::size_t n = 0; n < angles.size(); ++n) {
        const double i = wave.AtAngle(angles[n]).i;
        QVERIFY2(Relative(i, ref.samples[n], amperes) <= 1e-8,
                 qPrintable(QStringLiteral("i at %1°: %2, integrated %3").arg(angles[n]).arg(i, 0, 'g', 15).arg(ref.samples[n], 0, 'g', 15)));
    }
}

// Rows of the table above, of each circuit, whose conduction is continuous
// and discontinuous: the table covers both. With a freewheeling path and
// E = 0 the current only decays while it freewheels: discontinuous needs E > 0.
void TestConverters::coverage()
{
    const Circuit rows[] = {
        {kVm, 50, 60, 10, 0.05, false, Kind::HalfWave, 0},
        {kVm, 50, 60, 10, 0.05, true, Kind::HalfWave, 0},
        {kVm, 50, 30, 10, 0.05, false, Kind::FullBridge, 0},
        {kVm, 50, 80, 10, 0.01, false, Kind::FullBridge, 0},
        {kVm, 50, 60, 10, 0.05, false, Kind::HalfBridge, 0},
        {kVm, 50, 45, 10, 0.05, false, Kind::HalfBridge, 150},
        {kVm, 50, 30, 10, 0.05, false, Kind::AcController, 0},
        {kVm, 50, 90, 10, 0.05, false, Kind::AcController, 0},
    };
    const Conduction expected[] = {Conduction::Discontinua, Conduction::Continua, Conduction::Continua,
                                   Conduction::Discontinua, Conduction::Continua, Conduction::Discontinua,
                                   Conduction::Continua, Conduction::Discontinua};
    for (std::size_t n = 0; n < std::size(rows); ++n)
        QVERIFY2(thyristor::Analyse(rows[n]).conduction == expected[n], qPrintable(QString::number(n)));
}

void TestConverters::identities()
{
    QFETCH(Circuit, circuit);
    const Quantities q = thyristor::Analyse(circuit);
    const double s = q.apparentPower;
    if (q.isRms == 0) {
        QCOMPARE(q.powerFactor, 0.0);
        QVERIFY(!q.fi1Degrees && !q.displacementFactor && !q.distortionFactor && !q.thd);
        return;
    }
    QVERIFY(std::abs(q.powerFactor - *q.distortionFactor * *q.displacementFactor) <= 1e-12);
    QVERIFY(Relative(q.voAverage, circuit.r * q.ioAverage + circuit.emf, circuit.vm) <= 1e-10);
    // The source is a pure sine: only the fundamental carries its power.
    const std::vector<thyristor::Harmonic> h = thyristor::Harmonics(circuit, thyristor::kMaxHarmonic);
    const double fromHarmonics = circuit.vm / std::numbers::sqrt2 * h[1].isRms * std::cos(*h[1].isPhaseDegrees * kPi / 180);
    QVERIFY2(Relative(fromHarmonics, q.power + q.emfPower, s) <= 1e-10, qPrintable(QStringLiteral("%1 %2").arg(fromHarmonics, 0, 'g', 15).arg(q.power + q.emfPower, 0, 'g', 15)));
    QVERIFY(Relative(h[1].isRms, q.is1Rms, q.isRms) <= 1e-14);
    QCOMPARE(h[0].isRms, q.isAverage);
    // Σ Is_n² with n = 0 approaches Is_rms² from below: a jump of the current
    // leaves a tail of about 1/N.
    const auto remainder = [&](std::size_t upTo) {
        double sum = 0;
        for (std::size_t n = 0; n <= upTo; ++n)
            sum += h[n].isRms * h[n].isRms;
        return (q.isRms * q.isRms - sum) / (q.isRms * q.isRms);
    };
    QVERIFY2(remainder(1000) >= -1e-12, qPrintable(QString::number(remainder(1000))));
    QVERIFY2(remainder(1000) <= 2e-3, qPrintable(QString::number(remainder(1000))));
    QVERIFY2(remainder(1000) <= remainder(100) / 5 + 1e-12, qPrintable(QStringLiteral("%1 %2").arg(remainder(1000)).arg(remainder(100))));
    // THD from the same terms.
    double rest = 0;
    for (std::size_t n = 2; n < h.size(); ++n)
        rest += h[n].isRms * h[n].isRms;
    QVERIFY2(std::sqrt(rest) / q.is1Rms <= *q.thd * (1 + 1e-9) + 1e-9, qPrintable(QStringLiteral("%1 %2").arg(std::sqrt(rest) / q.is1Rms).arg(*q.thd)));
    QVERIFY(std::sqrt(rest) / q.is1Rms >= *q.thd * (1 - 2e-3) - 1e-9);
    if (q.formFactor) {
        QVERIFY(Relative(*q.formFactor, q.voRms / q.voAverage, 1) <= 1e-14);
        QVERIFY(Relative(*q.rippleFactor * *q.rippleFactor + 1, *q.formFactor * *q.formFactor, 1) <= 1e-10);
    } else {
        QVERIFY(circuit.kind == Kind::AcController || q.voAverage == 0);
    }
}

// Textbook worked examples, to the digits they print. Both follow the gate
// signal's rule: the charger's thyristor is fired at 35°, after vs has passed
// E (at 27.5°), so it starts at α as in the book.
void TestConverters::publishedExamples()
{
    // The battery charger: 230 V rms, E = 150 V, R = 8 Ω, L = 0, α = 35°:
    // Io = 4.9208 A, P into E 738.12 W, P in R 689.54 W, pf 0.6686
    // (M. H. Rashid, Power Electronics, the charger example of the
    // controlled rectifiers' chapter).
    const Quantities charger = thyristor::Analyse(Circuit{kVm, 50, 35, 8, 0, false, Kind::HalfWave, 150});
    QVERIFY2(Relative(charger.ioAverage, 4.9208, 0) <= 1e-5, qPrintable(QString::number(charger.ioAverage, 'g', 10)));
    QVERIFY2(Relative(charger.emfPower, 738.12, 0) <= 1e-5, qPrintable(QString::number(charger.emfPower, 'g', 10)));
    QVERIFY2(Relative(charger.power, 689.54, 0) <= 1e-5, qPrintable(QString::number(charger.power, 'g', 10)));
    QVERIFY2(std::abs(charger.powerFactor - 0.6686) <= 5e-5, qPrintable(QString::number(charger.powerFactor, 'g', 10)));
    // The single-phase AC voltage controller with R: 230 V rms, R = 20 Ω,
    // α = 45°: Vo rms 219.304 V, P 2404.71 W, pf 0.95, the thyristor's mean
    // 4.42 A and RMS 7.75 A (the same book, the AC voltage controllers' chapter).
    const Quantities controller = thyristor::Analyse(Circuit{kVm, 50, 45, 20, 0, false, Kind::AcController, 0});
    QVERIFY2(Relative(controller.voRms, 219.304, 0) <= 5e-6, qPrintable(QString::number(controller.voRms, 'g', 10)));
    QVERIFY2(Relative(controller.power, 2404.71, 0) <= 5e-6, qPrintable(QString::number(controller.power, 'g', 10)));
    QVERIFY2(std::abs(controller.powerFactor - 0.95) <= 5e-3, qPrintable(QString::number(controller.powerFactor, 'g', 10)));
    QVERIFY2(std::abs(controller.itAverage - 4.42) <= 5e-3, qPrintable(QString::number(controller.itAverage, 'g', 10)));
    QVERIFY2(std::abs(controller.itRms - 7.75) <= 5e-3, qPrintable(QString::number(controller.itRms, 'g', 10)));
}

// The appended columns of the half-wave circuit without E follow from the
// thirteen it always had: the source's current is the thyristor's.
void TestConverters::halfWaveWithoutEmfIsAsBefore()
{
    for (const bool diode : {false, true}) {
        for (const double alpha : {0.0, 45.0, 90.0, 170.0, 179.99999}) {
            const Circuit c{2000, 0.165, alpha, 1000, 100, diode};
            const Quantities q = thyristor::Analyse(c);
            QVERIFY(Relative(q.apparentPower, c.vm / std::numbers::sqrt2 * q.isRms, 0) <= 1e-10);
            QCOMPARE(q.isRms, q.itRms);
            // T1 carries the load's peak, with the same digits as the waveform's.
            QCOMPARE(q.itPeak, q.ioPeak);
            QCOMPARE(q.isAverage, q.itAverage);
            QCOMPARE(q.emfPower, 0.0);
            if (!diode) {
                QVERIFY(Relative(q.itRms, q.ioRms, 0) <= 1e-10);
                QCOMPARE(q.itRms, q.ioRms);
                QCOMPARE(q.itAverage, q.ioAverage);
                QCOMPARE(q.idRms, 0.0);
            } else {
                QVERIFY(q.idRms > 0);
            }
            QVERIFY(q.betaDefined);
        }
    }
}

// Every circuit reads its angle as a phase: a turn more or less, or an angle
// just below 0 that is 0 to double precision, analyses as the same circuit.
void TestConverters::angleIsAPhase()
{
    QFETCH(Circuit, circuit);
    const Quantities q = thyristor::Analyse(circuit);
    const double amperes = std::max(circuit.vm, std::abs(circuit.emf)) / std::hypot(circuit.r, 2 * kPi * 50 * circuit.l);
    std::vector<double> others = {circuit.alphaDegrees + 720, circuit.alphaDegrees - 360};
    if (circuit.alphaDegrees == 0)
        others.push_back(-1e-300);
    for (const double alpha : others) {
        Circuit turned = circuit;
        turned.alphaDegrees = alpha;
        const Quantities r = thyristor::Analyse(turned);
        QCOMPARE(r.conduction, q.conduction);
        for (const auto& [name, value, reference, scale] :
             {std::tuple{"io eficaz", r.ioRms, q.ioRms, amperes}, std::tuple{"io media", r.ioAverage, q.ioAverage, amperes},
              std::tuple{"vo media", r.voAverage, q.voAverage, circuit.vm}, std::tuple{"it pico", r.itPeak, q.itPeak, amperes}})
            QVERIFY2(Relative(value, reference, scale) <= 1e-9,
                     qPrintable(QStringLiteral("%1 at %2°: %3, at %4°: %5").arg(QLatin1String(name)).arg(alpha).arg(value, 0, 'g', 17).arg(circuit.alphaDegrees).arg(reference, 0, 'g', 17)));
    }
}

void TestConverters::refused_data()
{
    QTest::addColumn<Circuit>("circuit");
    QTest::addColumn<Field>("field");
    QTest::addColumn<Refusal>("refusal");
    QTest::newRow("alterna with E") << Circuit{kVm, 50, 45, 10, 0.05, false, Kind::AcController, 10} << Field::Emf << Refusal::EmfNotAdmitted;
    QTest::newRow("semipuente with the diode") << Circuit{kVm, 50, 45, 10, 0.05, true, Kind::HalfBridge, 0} << Field::Kind << Refusal::DiodeBuiltIn;
    QTest::newRow("alterna with the diode") << Circuit{kVm, 50, 45, 10, 0.05, true, Kind::AcController, 0} << Field::Kind << Refusal::DiodeNotAdmitted;
    QTest::newRow("puente E<0 a=200, two steady states") << Circuit{kVm, 50, 200, 10, 0.05, false, Kind::FullBridge, -50} << Field::Alpha << Refusal::TwoSteadyStates;
    QTest::newRow("puente E<0 a=-90, two steady states a turn down") << Circuit{kVm, 50, -90, 10, 0.05, false, Kind::FullBridge, -50} << Field::Alpha << Refusal::TwoSteadyStates;
    QTest::newRow("semipuente E<0 a=560, two steady states a turn up") << Circuit{kVm, 50, 560, 10, 0.05, false, Kind::HalfBridge, -50} << Field::Alpha << Refusal::TwoSteadyStates;
    QTest::newRow("semipuente E<0 a=300, two steady states") << Circuit{kVm, 50, 300, 10, 0.05, false, Kind::HalfBridge, -50} << Field::Alpha << Refusal::TwoSteadyStates;
    QTest::newRow("puente R=0 continuous") << Circuit{kVm, 50, 30, 0, 0.05, false, Kind::FullBridge, 100} << Field::R << Refusal::CurrentNeverEnds;
    QTest::newRow("media-onda R=0 E<0, never ends") << Circuit{kVm, 50, 30, 0, 0.05, false, Kind::HalfWave, -10} << Field::R << Refusal::CurrentNeverEnds;
    QTest::newRow("semipuente R=0 E=0") << Circuit{kVm, 50, 30, 0, 0.05, false, Kind::HalfBridge, 0} << Field::R << Refusal::UnboundedWithDiode;
    // ω = 2π·f beyond a double, with L = 0: the load is a resistance, but its unit is still |R + jωL|.
    QTest::newRow("media-onda L=0, w not finite") << Circuit{1e-160, 2.9661936725228214e307, 90, 1.7421585443825e-311, 0, false, Kind::HalfWave, 0} << Field::F << Refusal::OmegaBeyondDouble;
    QTest::newRow("alterna L=0, w not finite") << Circuit{kVm, 1e308, 45, 10, 0, false, Kind::AcController, 0} << Field::F << Refusal::OmegaBeyondDouble;
    QTest::newRow("puente, wL not finite") << Circuit{kVm, 50, 45, 10, 1e308, false, Kind::FullBridge, 0} << Field::L << Refusal::ReactanceBeyondDouble;
    QTest::newRow("media-onda E>0, wL not finite") << Circuit{kVm, 50, 45, 10, 1e308, false, Kind::HalfWave, 10} << Field::L << Refusal::ReactanceBeyondDouble;
    QTest::newRow("E not finite") << Circuit{kVm, 50, 30, 10, 0.05, false, Kind::HalfWave, std::numeric_limits<double>::quiet_NaN()} << Field::Emf << Refusal::NotFinite;
}

void TestConverters::refused()
{
    QFETCH(Circuit, circuit);
    QFETCH(Field, field);
    QFETCH(Refusal, refusal);
    try {
        thyristor::Analyse(circuit);
        QFAIL("analysed");
    } catch (const thyristor::InvalidCircuit& e) {
        QCOMPARE(e.field(), field);
        QCOMPARE(e.refusal(), refusal);
    }
    QVERIFY_THROWS_EXCEPTION(thyristor::InvalidCircuit, thyristor::Harmonics(circuit, 40));
    QVERIFY_THROWS_EXCEPTION(thyristor::InvalidCircuit, thyristor::Waveform{circuit});
}

void TestConverters::constantCurrent_data()
{
    QTest::addColumn<Circuit>("circuit");
    QTest::addColumn<double>("share"); // mean(vo)/Vm
    QTest::addColumn<double>("t1");    // the part of the period T1 conducts
    const double a = 60 * kPi / 180;
    const double halfWave = (1 + std::cos(a)) / (2 * kPi);
    const double bridge = (1 + std::cos(a)) / kPi;
    const double t1 = (kPi - a) / (2 * kPi);
    // R/ωL = 1e-300/(2π·50·1e300) rounds to 0; 1e-200/(2π·50·1e100) does not.
    QTest::newRow("media-onda diode E=0, R/wL rounds to 0") << Circuit{kVm, 50, 60, 1e-300, 1e300, true, Kind::HalfWave, 0} << halfWave << t1;
    QTest::newRow("media-onda diode E>0") << Circuit{kVm, 50, 60, 1e-300, 1e300, true, Kind::HalfWave, 50} << halfWave << t1;
    QTest::newRow("media-onda diode E<0") << Circuit{kVm, 50, 60, 1e-200, 1e100, true, Kind::HalfWave, -50} << halfWave << t1;
    QTest::newRow("puente diode") << Circuit{kVm, 50, 60, 1e-300, 1e300, true, Kind::FullBridge, 0} << bridge << t1;
    QTest::newRow("puente diode E>0, R/wL 1e-305") << Circuit{kVm, 50, 60, 1e-200, 1e100, true, Kind::FullBridge, 50} << bridge << t1;
    QTest::newRow("semipuente") << Circuit{kVm, 50, 60, 1e-300, 1e300, false, Kind::HalfBridge, 0} << bridge << 0.5;
    // R/ωL 3e-313, below the normal doubles: a number of ten digits.
    QTest::newRow("media-onda diode, R/wL subnormal") << Circuit{kVm, 50, 60, 1e-300, 1e10, true, Kind::HalfWave, 0} << halfWave << t1;
    QTest::newRow("puente diode, R/wL subnormal") << Circuit{kVm, 50, 60, 1e-300, 1e10, true, Kind::FullBridge, 0} << bridge << t1;
    // Found by the model's fuzzer: never fired, E = −1.7e-190·Vm drives 1.6e43 A
    // through the diode, whose square in units of Vm/R is below the doubles.
    QTest::newRow("media-onda diode, E<0 far below Vm") << Circuit{169.7, 60, 300, 1.79e-231, 1.55e82, true, Kind::HalfWave, -2.87e-188} << 0.0 << 0.0;
}

// A freewheeling load whose time constant is beyond any period carries a
// constant current, R·i = mean(vo) − E, whatever R/ωL rounds to.
void TestConverters::constantCurrent()
{
    QFETCH(Circuit, circuit);
    QFETCH(double, share);
    QFETCH(double, t1);
    const Quantities q = thyristor::Analyse(circuit);
    const double current = (circuit.vm * share - circuit.emf) / circuit.r;
    const double diode = circuit.kind == Kind::HalfBridge ? 0.5 : 1 - (circuit.kind == Kind::FullBridge ? 2 : 1) * t1;
    const struct {
        const char* name;
        double value, expected;
    } values[] = {
        {"io media", q.ioAverage, current},
        {"io eficaz", q.ioRms, current},
        {"io pico", q.ioPeak, current},
        {"it media", q.itAverage, current * t1},
        {"it eficaz", q.itRms, current * std::sqrt(t1)},
        {"it pico", q.itPeak, t1 > 0 ? current : 0},
        {"id media", q.idAverage, current * diode},
        {"vo media", q.voAverage, circuit.vm * share},
        {"p", q.power, circuit.r * current * current},
    };
    for (const auto& v : values)
        QVERIFY2(Relative(v.value, v.expected, v.expected != 0 ? 0 : current) <= 1e-12, qPrintable(QStringLiteral("%1: %2, expected %3").arg(QLatin1String(v.name)).arg(v.value, 0, 'g', 17).arg(v.expected, 0, 'g', 17)));
    QCOMPARE(q.conduction, Conduction::Continua);
    // Where T1 never fires the source carries nothing.
    QCOMPARE(q.is1Rms > 0 && q.distortionFactor && q.thd, t1 > 0);
    // T1 blocks the source's whole negative half while the diode carries the current.
    if (circuit.kind == Kind::HalfWave)
        QVERIFY(Relative(q.vtReverseMax, circuit.vm, 0) <= 1e-12);
    const thyristor::Waveform wave(circuit);
    for (const double angle : {10.0, 100.0, 250.0})
        QVERIFY(Relative(wave.AtAngle(angle).i, current, 0) <= 1e-12);
}

void TestConverters::harmonicMeans_data()
{
    QTest::addColumn<Circuit>("circuit");
    QTest::newRow("media-onda E>0") << Circuit{kVm, 50, 45, 10, 0.05, false, Kind::HalfWave, 100};
    QTest::newRow("media-onda diode, wt 3e6") << Circuit{kVm, 50, 60, 0.01, 100, true, Kind::HalfWave, 0};
    QTest::newRow("media-onda diode E<0, wt 3e6") << Circuit{kVm, 50, 60, 0.01, 100, true, Kind::HalfWave, -20};
    QTest::newRow("media-onda diode, current constant") << Circuit{kVm, 50, 60, 1e-300, 1e300, true, Kind::HalfWave, 0};
    QTest::newRow("puente diode E>0, wt 3e6") << Circuit{kVm, 50, 60, 0.01, 100, true, Kind::FullBridge, 50};
    // ωL/R 2e114: a rounding of the current after one period is no current that goes on.
    QTest::newRow("media-onda wt 1e114") << Circuit{2000, 4.3881833553314211e-05, 90.000000000000071, 1000, 5.1745866697600942e120, false, Kind::HalfWave, 0};
}

// Row 0 of the harmonics is the mean of the source's current and of the
// load's voltage, as the analysis integrates them.
void TestConverters::harmonicMeans()
{
    QFETCH(Circuit, circuit);
    const Quantities q = thyristor::Analyse(circuit);
    const thyristor::Harmonic mean = thyristor::Harmonics(circuit, 1).front();
    QVERIFY2(Relative(mean.isRms, q.isAverage, 1e-300) <= 1e-12, qPrintable(QStringLiteral("%1, expected %2").arg(mean.isRms, 0, 'g', 17).arg(q.isAverage, 0, 'g', 17)));
    // The voltage's mean integrates vs between switching instants: to Vm's rounding.
    QVERIFY2(Relative(mean.voRms, q.voAverage, circuit.vm) <= 1e-12, qPrintable(QStringLiteral("%1, expected %2").arg(mean.voRms, 0, 'g', 17).arg(q.voAverage, 0, 'g', 17)));
}

void TestConverters::nothingConducts_data()
{
    QTest::addColumn<Circuit>("circuit");
    QTest::newRow("media-onda a=300") << Circuit{kVm, 50, 300, 10, 0.05, false, Kind::HalfWave, 0};
    QTest::newRow("puente a=200") << Circuit{kVm, 50, 200, 10, 0.05, false, Kind::FullBridge, 0};
    // 2π·f·L rounds to 0: with R = 0 the load's impedance is 0.
    QTest::newRow("media-onda a=300, R=0, wL rounds to 0") << Circuit{2000, 2e-311, 300, 0, 3e-323, false, Kind::HalfWave, 0};
    QTest::newRow("puente a=200, R=0, wL rounds to 0") << Circuit{2000, 2e-311, 200, 0, 3e-323, false, Kind::FullBridge, 0};
    // vs is −Vm·1e-15 at the firing and rises through 0 where the gate signal ends.
    QTest::newRow("media-onda a just below 360") << Circuit{kVm, 50, -5e-14, 10, 0.05, false, Kind::HalfWave, 0};
    QTest::newRow("media-onda E>0 a just below 360") << Circuit{kVm, 50, -5e-14, 10, 0.05, false, Kind::HalfWave, 10};
}

// Where nothing conducts every current and every harmonic of the source's is 0.
void TestConverters::nothingConducts()
{
    QFETCH(Circuit, circuit);
    const Quantities q = thyristor::Analyse(circuit);
    QCOMPARE(q.conduction, Conduction::Nula);
    for (const double current : {q.ioAverage, q.ioRms, q.ioPeak, q.isRms, q.itRms, q.idRms})
        QCOMPARE(current, 0.0);
    // T1 blocks the source's voltage, or its share of it, in both directions.
    QVERIFY(q.vtForwardMax > 0 && q.vtReverseMax > 0);
    for (const thyristor::Harmonic& h : thyristor::Harmonics(circuit, 3)) {
        QCOMPARE(h.isRms, 0.0);
        QVERIFY(std::isfinite(h.voRms));
    }
}

void TestConverters::changesNoDigit_data()
{
    QTest::addColumn<Circuit>("circuit");
    QTest::addColumn<Circuit>("reference");
    const auto row = [](const char* name, const Circuit& circuit, double Circuit::*value) {
        Circuit without = circuit;
        without.*value = 0;
        QTest::newRow(name) << circuit << without;
    };
    // E = 1e-13 V: at α = 0, vs is below E by less than its rounding. A
    // thyristor fired there turns on where vs reaches E.
    row("E at the threshold: media-onda L=0", Circuit{kVm, 50, 0, 10, 0, false, Kind::HalfWave, 1e-13}, &Circuit::emf);
    row("E at the threshold: media-onda L=0 a=360", Circuit{kVm, 50, 360, 10, 0, false, Kind::HalfWave, 1e-13}, &Circuit::emf);
    row("E at the threshold: puente L=0", Circuit{kVm, 50, 0, 10, 0, false, Kind::FullBridge, 1e-13}, &Circuit::emf);
    row("E at the threshold: media-onda L=0.05", Circuit{kVm, 50, 0, 10, 0.05, false, Kind::HalfWave, 1e-13}, &Circuit::emf);
    // ωL/R = 1.6e-16, E = 0.92·Vm: the current follows (vs − E)/R and ends
    // where vs falls to E, at 112.8°, a rounding from 0 either side there
    // and at the next crossing of E, and well below 0 between them.
    const double l = 5e-18;
    row("L below the digits: media-onda a=100", Circuit{2000, 50, 100, 10, l, false, Kind::HalfWave, 1843.75}, &Circuit::l);
    // Found by the model's fuzzer, with R = 5.2e120.
    row("L below the digits: media-onda a=90+", Circuit{2000, 50, 90.000000000061846, 10, l, false, Kind::HalfWave, 1843.75}, &Circuit::l);
    row("L below the digits: media-onda a=30", Circuit{2000, 50, 30, 10, l, false, Kind::HalfWave, 1843.75}, &Circuit::l);
    row("L below the digits: puente a=100", Circuit{2000, 50, 100, 10, l, false, Kind::FullBridge, 1843.75}, &Circuit::l);
    row("L below the digits: semipuente a=100", Circuit{2000, 50, 100, 10, l, false, Kind::HalfBridge, 1843.75}, &Circuit::l);
}

// A value that changes no digit of the current leaves the analysis, to
// twelve digits, as it is without that value.
void TestConverters::changesNoDigit()
{
    QFETCH(Circuit, circuit);
    QFETCH(Circuit, reference);
    const Quantities q = thyristor::Analyse(circuit);
    const Quantities without = thyristor::Analyse(reference);
    QVERIFY(without.ioAverage > 0);
    QVERIFY2(std::abs(q.betaDegrees - without.betaDegrees) <= 1e-9,
             qPrintable(QStringLiteral("β %1, without %2").arg(q.betaDegrees, 0, 'g', 17).arg(without.betaDegrees, 0, 'g', 17)));
    QVERIFY2(Relative(q.ioAverage, without.ioAverage, 0) <= 1e-12, qPrintable(QString::number(q.ioAverage, 'g', 17)));
    QVERIFY(Relative(q.ioRms, without.ioRms, 0) <= 1e-12);
    QVERIFY(Relative(q.ioPeak, without.ioPeak, 0) <= 1e-12);
    QVERIFY(q.conduction != Conduction::Nula);
    const thyristor::Waveform wave(circuit);
    QVERIFY(Relative(wave.AtAngle(90).i, thyristor::Waveform(reference).AtAngle(90).i, 1e-300) <= 1e-12);
}

void TestConverters::nearlyWithoutResistance_data()
{
    QTest::addColumn<Circuit>("circuit");
    QTest::newRow("media-onda E>0 a=30") << Circuit{kVm, 50, 30, 1e-250, 0.05, false, Kind::HalfWave, 100};
    QTest::newRow("media-onda E>0 a=100") << Circuit{kVm, 50, 100, 1e-250, 0.05, false, Kind::HalfWave, 100};
    QTest::newRow("semipuente E>0 a=60") << Circuit{kVm, 50, 60, 1e-250, 0.05, false, Kind::HalfBridge, 250};
}

// An R of 1e-250 Ω beside ωL = 15.7 Ω changes no digit of the circuit
// without it, though E/R is beyond a double.
void TestConverters::nearlyWithoutResistance()
{
    QFETCH(Circuit, circuit);
    Circuit withoutR = circuit;
    withoutR.r = 0;
    const Quantities q = thyristor::Analyse(circuit);
    const Quantities reference = thyristor::Analyse(withoutR);
    QVERIFY(reference.ioRms > 0);
    for (const auto& [value, expected] : {std::pair{q.ioAverage, reference.ioAverage}, {q.ioRms, reference.ioRms}, {q.ioPeak, reference.ioPeak}, {q.voAverage, reference.voAverage}, {q.itRms, reference.itRms}, {q.gammaDegrees, reference.gammaDegrees}})
        QVERIFY2(Relative(value, expected, 0) <= 1e-12, qPrintable(QStringLiteral("%1, expected %2").arg(value, 0, 'g', 17).arg(expected, 0, 'g', 17)));
}

void TestConverters::peakAfterTheCrest_data()
{
    QTest::addColumn<Circuit>("circuit");
    // ωL/R = 1e-16: the current reaches vs/R within 1e-16 rad of the firing.
    const double l = 10e-16 / (2 * kPi * 50);
    QTest::newRow("media-onda a=160") << Circuit{kVm, 50, 160, 10, l, false, Kind::HalfWave, 1e-200};
    QTest::newRow("alterna a=160") << Circuit{kVm, 50, 160, 10, l, false, Kind::AcController, 0};
    QTest::newRow("puente a=160") << Circuit{kVm, 50, 160, 10, l, false, Kind::FullBridge, 0};
    // Found by the model's fuzzer: ωL/R = 3e-16 fired 5e-9° past the crest,
    // where the current's slope is below its rounding over degrees.
    QTest::newRow("media-onda diodo E a=90+") << Circuit{2000, 7.1054335863764804e-15, 90.000000004660251, 2000, 14.500007629394531,
                                                         true, Kind::HalfWave, 90.000000004660251};
}

// Fired after the crest, a load that is a resistance but for its digits has
// its peak at the firing, where the current's slope at the source's zero is
// 0 but for rounding.
void TestConverters::peakAfterTheCrest()
{
    QFETCH(Circuit, circuit);
    const Quantities q = thyristor::Analyse(circuit);
    const double expected = (circuit.vm * std::sin(circuit.alphaDegrees * kPi / 180) - circuit.emf) / circuit.r;
    QVERIFY2(Relative(q.ioPeak, expected, 0) <= 1e-12, qPrintable(QString::number(q.ioPeak, 'g', 17)));
    QVERIFY(Relative(q.itPeak, expected, 0) <= 1e-12);
}

void TestConverters::shortPulse_data()
{
    QTest::addColumn<Circuit>("circuit");
    // R/ωL = 5e40: a resistance but for its digits, fired 2.4e-7° before the
    // source's zero, where the current's pulse lasts 4e-9 rad.
    const auto row = [](const char* name, Kind kind, double e) {
        QTest::newRow(name) << Circuit{169.7, 60, 179.99999976, 6.5e39, 3.4e-4, false, kind, e};
    };
    // Found by the model's fuzzer: the THD was infinite.
    row("media-onda E subnormal", Kind::HalfWave, 3.9e-311);
    row("media-onda E=0", Kind::HalfWave, 0);
    row("puente", Kind::FullBridge, 0);
    row("alterna", Kind::AcController, 0);
}

// A pulse of vs/R from π − γ to π (and from 2π − γ to 2π beyond the half-wave
// circuit) has a fundamental of order γ², which the difference of e^(inx) at
// its two ends, 4e-9 apart, does not hold.
void TestConverters::shortPulse()
{
    QFETCH(Circuit, circuit);
    const Quantities q = thyristor::Analyse(circuit);
    const double gamma = (180 - circuit.alphaDegrees) * kPi / 180;
    // ∫ sin², ∫ sin·cos and ∫ sin over the pulse, by their series where they cancel.
    const double square = gamma * gamma * gamma / 3 - gamma * gamma * gamma * gamma * gamma / 15;
    const double product = -std::sin(gamma) * std::sin(gamma) / 2;
    const double plain = 2 * std::sin(gamma / 2) * std::sin(gamma / 2);
    const double pulses = circuit.kind == Kind::HalfWave ? 1 : 2;
    const double rms2 = pulses * square / (2 * kPi);
    const double mean = circuit.kind == Kind::HalfWave ? plain / (2 * kPi) : 0;
    const double fundamental = pulses * std::hypot(product, square) / (kPi * std::numbers::sqrt2);
    const double thd = std::sqrt(rms2 - mean * mean - fundamental * fundamental) / fundamental;
    QVERIFY(q.thd && q.distortionFactor);
    QVERIFY2(Relative(*q.thd, thd, 0) <= 1e-6, qPrintable(QStringLiteral("%1, expected %2").arg(*q.thd, 0, 'g', 17).arg(thd, 0, 'g', 17)));
    const double amperes = circuit.vm / circuit.r;
    QVERIFY2(Relative(q.is1Rms, amperes * fundamental, 0) <= 1e-6, qPrintable(QStringLiteral("%1, expected %2").arg(q.is1Rms, 0, 'g', 17).arg(amperes * fundamental, 0, 'g', 17)));
    QVERIFY(Relative(*q.distortionFactor, fundamental / std::sqrt(rms2), 0) <= 1e-6);
}

void TestConverters::conductsForGood_data()
{
    QTest::addColumn<Circuit>("circuit");
    // E < 0 drives the current through T1 for good.
    const auto row = [](const char* name, double vm, double e) {
        QTest::newRow(name) << Circuit{vm, 50, 60, 10, 0.2, false, Kind::HalfWave, e};
    };
    row("Vm of the same size", kVm, -300);
    // The source's part of the current is below the rounding of E's, of which
    // the harmonics' share was made: a THD of 0.003 and 1.5.
    row("Vm 1e-10", 1e-10, -300);
    row("Vm 1e-20", 1e-20, -300);
    // −E/R far above the sine's amplitude behind a time constant of 1e12
    // periods and more: the current's change over one period is below the
    // sine's rounding, of which the steady state was taken (io 3e-6 low, and
    // discontinuous at R = 1e-20).
    QTest::newRow("R 1e-12, E -1e-9") << Circuit{kVm, 50, 60, 1e-12, 1, false, Kind::HalfWave, -1e-9};
    QTest::newRow("R 1e-20, E -1e-16") << Circuit{kVm, 50, 60, 1e-20, 1, false, Kind::HalfWave, -1e-16};
    // Found by the model's fuzzer: a THD of 1.7e238.
    QTest::newRow("Vm 2.5e-265") << Circuit{2.5391910644169855e-265, 2.0312500027939677, 0.165, 22530, 1552, false, Kind::HalfWave,
                                            -0.012495591026033025};
}

// A load that the source drives throughout is linear: its current is E's
// mean and the source's sine, with no harmonic beside them, however small
// the sine is against the mean.
void TestConverters::conductsForGood()
{
    QFETCH(Circuit, circuit);
    const Quantities q = thyristor::Analyse(circuit);
    QCOMPARE(q.conduction, Conduction::Continua);
    const double reactance = 2 * kPi * circuit.f * circuit.l;
    const double sine = circuit.vm / std::hypot(circuit.r, reactance) / std::numbers::sqrt2;
    QVERIFY2(Relative(q.is1Rms, sine, 0) <= 1e-12, qPrintable(QStringLiteral("%1, expected %2").arg(q.is1Rms, 0, 'g', 17).arg(sine, 0, 'g', 17)));
    QVERIFY(q.thd && q.fi1Degrees);
    QCOMPARE(*q.thd, 0.0);
    QVERIFY(std::abs(*q.fi1Degrees - std::atan2(reactance, circuit.r) * 180 / kPi) <= 1e-9);
    QVERIFY(Relative(q.isAverage, -circuit.emf / circuit.r, 0) <= 1e-12);
}

void TestConverters::fastTransient_data()
{
    QTest::addColumn<Circuit>("circuit");
    // Found by the model's fuzzer: L/R = 3e-8 s against a conduction of 10°
    // at 0.17 Hz, E a hair below Vm, so that the current is a small
    // difference of vs/R and E/R.
    QTest::newRow("puente") << Circuit{2000, 0.1697, 90, 1000, 3.05e-5, false, Kind::FullBridge, 1968.75};
    QTest::newRow("media-onda") << Circuit{2000, 0.1697, 90, 1000, 3.05e-5, false, Kind::HalfWave, 1968.75};
}

// A load whose time constant is a millionth of its conduction: the current's
// rise after the firing holds a part of its RMS value that a quadrature over
// the whole conduction does not see. The reference is the current's closed
// form, A·sin(x − θ) − E/R + C·e^(−k(x − α)), squared and integrated in long
// double, where its terms cancel to five digits fewer.
void TestConverters::fastTransient()
{
    QFETCH(Circuit, circuit);
    const Quantities q = thyristor::Analyse(circuit);
    using Long = long double;
    const Long pi = std::numbers::pi_v<Long>;
    const Long x = 2 * pi * Long(circuit.f) * Long(circuit.l);
    const Long r = circuit.r;
    const Long k = r / x;
    const Long a = Long(circuit.vm) / std::sqrt(r * r + x * x);
    const Long b = -Long(circuit.emf) / r;
    const Long phi = Long(circuit.alphaDegrees) * pi / 180 - std::atan2(x, r);
    const Long c = -b - a * std::sin(phi);
    const Long g = Long(q.gammaDegrees) * pi / 180;
    const Long decay = std::exp(-k * g);
    const Long squares = a * a * (g / 2 - (std::sin(2 * (phi + g)) - std::sin(2 * phi)) / 4) + b * b * g
        + c * c * (1 - decay * decay) / (2 * k) + 2 * a * b * (std::cos(phi) - std::cos(phi + g))
        + 2 * a * c * (k * std::sin(phi) + std::cos(phi) - decay * (k * std::sin(phi + g) + std::cos(phi + g))) / (1 + k * k)
        + 2 * b * c * (1 - decay) / k;
    const Long period = circuit.kind == Kind::HalfWave ? 2 * pi : pi;
    const double rms = static_cast<double>(std::sqrt(squares / period));
    QVERIFY2(Relative(q.isRms, rms, 0) <= 1e-10, qPrintable(QStringLiteral("%1, expected %2").arg(q.isRms, 0, 'g', 17).arg(rms, 0, 'g', 17)));
    QVERIFY2(std::abs(q.powerFactor - *q.distortionFactor * *q.displacementFactor) <= 1e-12,
             qPrintable(QStringLiteral("%1, %2").arg(q.powerFactor, 0, 'g', 17).arg(*q.distortionFactor * *q.displacementFactor, 0, 'g', 17)));
}

void TestConverters::powerFactorWhereTheLoadsPowersCancel_data()
{
    QTest::addColumn<Circuit>("circuit");
    // E < 0 drives 1e8 A through R: p and pe are 1e17 W, the source's power 1e10 W.
    QTest::newRow("semipuente E=-1e9") << Circuit{kVm, 50, 60, 10, 0.05, false, Kind::HalfBridge, -1e9};
    QTest::newRow("media-onda diode E=-1e9") << Circuit{kVm, 50, 60, 10, 0.05, true, Kind::HalfWave, -1e9};
    // Vm = 1e-160 V: the powers are below the smallest double.
    QTest::newRow("semipuente Vm=1e-160 E<0") << Circuit{1e-160, 50, 0, 1000, 100, false, Kind::HalfBridge, -1.03125e-160};
    QTest::newRow("puente Vm=1e-160") << Circuit{1e-160, 50, 30, 10, 0.05, false, Kind::FullBridge, 0};
    QTest::newRow("alterna Vm=1e-160") << Circuit{1e-160, 50, 90, 10, 0.05, false, Kind::AcController, 0};
    // Vm/Z = 1e-160/1e200 A is below the smallest double.
    QTest::newRow("semipuente Vm/Z below a double") << Circuit{1e-160, 50, 0, 1e200, 1e197, false, Kind::HalfBridge, -0.5e-160};
    // R/ωL = 6e-16 with E = 0.95·Vm: E/R, the current's part that grows, is 1.7e15 units.
    // |E| = 1e185·Vm, and the currents below the smallest double.
    QTest::newRow("puente |E| far above Vm, currents below a double") << Circuit{4.9545063150263344e-293, 0.039062518582624287, 30, 2.8396262494944463e238, 2.7938406228306418e238, false, Kind::FullBridge, -5.4635469005908501e-108};
    QTest::newRow("puente diode, E/R of 1e15 units") << Circuit{2000, 0.165, 88, 1e-13, 175.65695223529013, true, Kind::FullBridge, 1906.25};
    QTest::newRow("media-onda, E/R of 1e15 units") << Circuit{2000, 0.165, 88, 1e-13, 175.65695223529013, false, Kind::HalfWave, 1906.25};
}

// fp = fdistorsion·fdesplazamiento, however far the powers in R and in E
// cancel, and however small they are.
void TestConverters::powerFactorWhereTheLoadsPowersCancel()
{
    QFETCH(Circuit, circuit);
    const Quantities q = thyristor::Analyse(circuit);
    QVERIFY(q.distortionFactor && q.displacementFactor);
    const double product = *q.distortionFactor * *q.displacementFactor;
    QVERIFY2(Relative(q.powerFactor, product, 0) <= 1e-12, qPrintable(QStringLiteral("%1, expected %2").arg(q.powerFactor, 0, 'g', 17).arg(product, 0, 'g', 17)));
}

// An angle 2^44 turns on is the same instant of the period: the angle of
// many turns is rounded first, so that the difference of the two is exact.
void TestConverters::waveformManyTurnsOn()
{
    QFETCH(Circuit, circuit);
    const thyristor::Waveform wave(circuit);
    const double turns = 360 * std::ldexp(1.0, 44);
    for (const double angle : kAfterFiring) {
        const double many = turns + circuit.alphaDegrees + angle;
        const thyristor::Sample near = wave.AtAngle(many - turns);
        const thyristor::Sample far = wave.AtAngle(many);
        QCOMPARE(far.i, near.i);
        QCOMPARE(far.vt, near.vt);
        QCOMPARE(far.vo, near.vo);
    }
}

void TestConverters::meansAreNotNegative_data()
{
    AddCircuits();
    // Found by the model's fuzzer: the diode's mean current was −1.7e-32 A.
    QTest::newRow("media-onda diode E>0, f 5e-315") << Circuit{7.2906057316824514e-304, 5.3515043745853258e-315, -5.8852227015052474e-315, 4.652629438155207e-305, 4.5551136640398227e-08, true, Kind::HalfWave, 8.8536563734751381e-321};
}

// The load's, T1's and the diode's currents flow one way, and so does the
// half-wave circuit's source current.
void TestConverters::meansAreNotNegative()
{
    QFETCH(Circuit, circuit);
    const Quantities q = thyristor::Analyse(circuit);
    for (const double mean : {q.ioAverage, q.isAverage, q.itAverage, q.idAverage})
        QVERIFY2(mean >= 0, qPrintable(QString::number(mean, 'g', 17)));
}

void TestConverters::withoutSourceVoltage_data()
{
    QTest::addColumn<Circuit>("circuit");
    QTest::newRow("puente L=0") << Circuit{0, 50, 30, 10, 0, false, Kind::FullBridge, -50};
    QTest::newRow("puente") << Circuit{0, 50, 30, 10, 0.05, false, Kind::FullBridge, -50};
    QTest::newRow("media-onda") << Circuit{0, 50, 30, 10, 0.05, false, Kind::HalfWave, -50};
}

// E < 0 drives −E/R through the thyristors of a source of Vm = 0, which
// neither gives nor takes power: its power factor is 0.
void TestConverters::withoutSourceVoltage()
{
    QFETCH(Circuit, circuit);
    const Quantities q = thyristor::Analyse(circuit);
    QVERIFY(Relative(q.ioAverage, -circuit.emf / circuit.r, 0) <= 1e-12);
    QCOMPARE(q.apparentPower, 0.0);
    QCOMPARE(q.powerFactor, 0.0);
}

void TestConverters::resistiveByTheZero_data()
{
    QTest::addColumn<Circuit>("circuit");
    for (const double alpha : {179.9, 179.99999}) {
        QTest::addRow("media-onda a=%.10g", alpha) << Circuit{kVm, 50, alpha, 10, 0, false, Kind::HalfWave, 0};
        QTest::addRow("media-onda diodo a=%.10g", alpha) << Circuit{kVm, 50, alpha, 10, 0, true, Kind::HalfWave, 0};
        QTest::addRow("puente a=%.10g", alpha) << Circuit{kVm, 50, alpha, 10, 0, false, Kind::FullBridge, 0};
        QTest::addRow("puente diodo a=%.10g", alpha) << Circuit{kVm, 50, alpha, 10, 0, true, Kind::FullBridge, 0};
        QTest::addRow("semipuente a=%.10g", alpha) << Circuit{kVm, 50, alpha, 10, 0, false, Kind::HalfBridge, 0};
        QTest::addRow("alterna a=%.10g", alpha) << Circuit{kVm, 50, alpha, 10, 0, false, Kind::AcController, 0};
    }
}

// A resistive load fired just before the source's zero conducts from α to
// 180°, however short that is: γ = 180° − α and the load's mean voltage
// Vm·(1 + cos α) per period, (1 + cos α) = 2·sin²(ε/2), ε = π − α, keep
// their digits.
void TestConverters::resistiveByTheZero()
{
    QFETCH(Circuit, circuit);
    const Quantities q = thyristor::Analyse(circuit);
    const double gamma = 180 - circuit.alphaDegrees;
    QVERIFY2(Relative(q.gammaDegrees, gamma, 0) <= 1e-13, qPrintable(QStringLiteral("%1, expected %2").arg(q.gammaDegrees, 0, 'g', 17).arg(gamma, 0, 'g', 17)));
    QVERIFY2(Relative(q.betaDegrees, 180, 0) <= 1e-15, qPrintable(QString::number(q.betaDegrees, 'g', 17)));
    if (circuit.kind == Kind::AcController) {
        QCOMPARE(q.voAverage, 0.0);
        return;
    }
    const double half = std::sin(gamma * std::numbers::pi / 360);
    const double perPeriod = circuit.vm * 2 * half * half / (2 * std::numbers::pi);
    const double expected = circuit.kind == Kind::HalfWave ? perPeriod : 2 * perPeriod;
    QVERIFY2(Relative(q.voAverage, expected, 0) <= 1e-13, qPrintable(QStringLiteral("%1, expected %2").arg(q.voAverage, 0, 'g', 17).arg(expected, 0, 'g', 17)));
}

void TestConverters::decayBelowTheSmallestDouble_data()
{
    QTest::addColumn<Circuit>("circuit");
    // R/ωL = 1e4: the freewheeling current falls below the smallest double
    // within a tenth of the period.
    const double l = 10 / (1e4 * 2 * std::numbers::pi * 50);
    QTest::newRow("media-onda diodo") << Circuit{kVm, 50, 90, 10, l, true, Kind::HalfWave, 0};
    QTest::newRow("puente diodo") << Circuit{kVm, 50, 90, 10, l, true, Kind::FullBridge, 0};
    QTest::newRow("semipuente") << Circuit{kVm, 50, 90, 10, l, false, Kind::HalfBridge, 0};
}

// A current that only decays never reaches 0: the conduction is continuous
// however far it underflows, and the diode carries it.
void TestConverters::decayBelowTheSmallestDouble()
{
    QFETCH(Circuit, circuit);
    const Quantities q = thyristor::Analyse(circuit);
    QCOMPARE(q.conduction, Conduction::Continua);
    QVERIFY(q.betaDefined);
    QVERIFY(q.idRms > 0);
}

// A sweep of any value is one analysis per value.
void TestConverters::sweeps()
{
    const Circuit c{kVm, 50, 60, 10, 0.05, false, Kind::FullBridge, 0};
    const std::vector<Quantities> rows = thyristor::Sweep(c, thyristor::SweptValue::Emf, -100, 200, 50);
    QCOMPARE(rows.size(), std::size_t(7));
    for (std::size_t n = 0; n < rows.size(); ++n) {
        Circuit each = c;
        each.emf = -100 + 50.0 * static_cast<double>(n);
        QCOMPARE(rows[n].circuit.emf, each.emf);
        QCOMPARE(rows[n].ioRms, thyristor::Analyse(each).ioRms);
    }
    QCOMPARE(thyristor::Sweep(c, thyristor::SweptValue::L, 0, 0.1, 0.05).back().circuit.l, 0.1);
    QVERIFY_THROWS_EXCEPTION(thyristor::InvalidSweep, thyristor::Sweep(c, thyristor::SweptValue::R, 10, 0, 1));
}

QTEST_APPLESS_MAIN(TestConverters)
#include "tst_converters.moc"
