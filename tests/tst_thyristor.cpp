// SPDX-License-Identifier: GPL-3.0-or-later

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <variant>

#include <QtTest>

#include "thyristor/analysis.h"
#include "thyristor/waveform.h"

using thyristor::Circuit;
using thyristor::Conduction;
using thyristor::Field;
using thyristor::Quantities;
using thyristor::Refusal;

Q_DECLARE_METATYPE(Circuit)
Q_DECLARE_METATYPE(Field)
Q_DECLARE_METATYPE(Refusal)
Q_DECLARE_METATYPE(thyristor::SweepRefusal)
Q_DECLARE_METATYPE(std::vector<thyristor::Note>)

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kOmegaDefault = 2 * kPi * 0.165;

// The window's defaults.
const Circuit kDefaults{2000, 0.165, 90, 1000, 100, false};

// The switched circuit integrated step by step, written without the model's
// closed forms: Dormand–Prince 5(4) with a tight error control, the
// thyristor's turn-off found where the current crosses zero and the peak
// where its slope does, by halving the last step. Angles in radians of ωt.
class SwitchedCircuit {
public:
    struct Result {
        double beta = 0;                 // where the thyristor stops conducting
        double ioAverage = 0, ioRms = 0; // load current over the period
        double ioPeak = 0;
        double voAverage = 0, voRms = 0;
        double sourceRms = 0; // the thyristor's current
    };

    explicit SwitchedCircuit(const Circuit& c)
        : m_vm(c.vm)
        , m_r(c.r)
        , m_x(2 * kPi * c.f * c.l)
        , m_alpha(std::fmod(c.alphaDegrees, 360.0) * kPi / 180)
        , m_diode(c.freewheelingDiode)
    {
    }

    Result Run() const
    {
        Result result;
        State atEnd;
        if (!m_diode) {
            // From zero at the firing; the first period is the steady state.
            const Phase conducting = Integrate(true, m_alpha, 2 * kPi, {}, true);
            result.beta = conducting.end;
            atEnd = conducting.state;
            result.ioPeak = conducting.peak;
            result.sourceRms = std::sqrt(atEnd[2] / (2 * kPi));
        } else {
            State start{};
            start[0] = SteadyFiringCurrent();
            const Phase thyristor = Integrate(true, m_alpha, kPi, start, false);
            const Phase diode = Integrate(false, kPi, 2 * kPi + m_alpha, thyristor.state, false);
            atEnd = diode.state;
            result.beta = kPi;
            result.ioPeak = std::max(thyristor.peak, diode.peak);
            result.sourceRms = std::sqrt(thyristor.state[2] / (2 * kPi));
        }
        result.ioAverage = atEnd[1] / (2 * kPi);
        result.ioRms = std::sqrt(atEnd[2] / (2 * kPi));
        // From the integrated equation itself, vo = R·i + ωL·di/dωt: the direct
        // integral of vo cancels to a few digits where the current ends near 2π − α.
        result.voAverage = (m_r * atEnd[1] + m_x * (atEnd[0] - (m_diode ? SteadyFiringCurrent() : 0))) / (2 * kPi);
        result.voRms = std::sqrt(atEnd[4] / (2 * kPi));
        return result;
    }

    // The load current at ωt = x radians, α <= x <= α + 2π, in the steady state.
    double CurrentAt(double x) const
    {
        if (!m_diode) {
            const Phase conducting = Integrate(true, m_alpha, x, {}, true);
            return conducting.end < x ? 0 : conducting.state[0];
        }
        State start{};
        start[0] = SteadyFiringCurrent();
        if (x <= kPi)
            return Integrate(true, m_alpha, x, start, false).state[0];
        return Integrate(false, kPi, x, Integrate(true, m_alpha, kPi, start, false).state, false).state[0];
    }

private:
    // i, ∫i, ∫i², ∫vo, ∫vo², and 1 − the free decay of a unit current.
    using State = std::array<double, 6>;
    struct Phase {
        double end = 0;
        State state{};
        double peak = 0;
    };

    State Slope(bool source, double x, const State& y) const
    {
        const double vo = source ? m_vm * std::sin(x) : 0;
        State d{};
        d[0] = (vo - m_r * y[0]) / m_x;
        d[1] = y[0];
        d[2] = y[0] * y[0];
        d[3] = vo;
        d[4] = vo * vo;
        d[5] = m_r / m_x * (1 - y[5]);
        return d;
    }

    // One Dormand–Prince step; the error estimate goes to *error.
    State Step(bool source, double x, const State& y, double h, State* error = nullptr) const
    {
        static constexpr double a21 = 1.0 / 5, a31 = 3.0 / 40, a32 = 9.0 / 40, a41 = 44.0 / 45, a42 = -56.0 / 15,
                                a43 = 32.0 / 9, a51 = 19372.0 / 6561, a52 = -25360.0 / 2187, a53 = 64448.0 / 6561,
                                a54 = -212.0 / 729, a61 = 9017.0 / 3168, a62 = -355.0 / 33, a63 = 46732.0 / 5247,
                                a64 = 49.0 / 176, a65 = -5103.0 / 18656, b1 = 35.0 / 384, b3 = 500.0 / 1113,
                                b4 = 125.0 / 192, b5 = -2187.0 / 6784, b6 = 11.0 / 84, e1 = 71.0 / 57600,
                                e3 = -71.0 / 16695, e4 = 71.0 / 1920, e5 = -17253.0 / 339200, e6 = 22.0 / 525,
                                e7 = -1.0 / 40;
        const auto at = [&](std::initializer_list<std::pair<double, const State*>> terms) {
            State s = y;
            for (const auto& [weight, k] : terms)
                for (std::size_t j = 0; j < s.size(); ++j)
                    s[j] += h * weight * (*k)[j];
            return s;
        };
        const State k1 = Slope(source, x, y);
        const State k2 = Slope(source, x + h / 5, at({{a21, &k1}}));
        const State k3 = Slope(source, x + 3 * h / 10, at({{a31, &k1}, {a32, &k2}}));
        const State k4 = Slope(source, x + 4 * h / 5, at({{a41, &k1}, {a42, &k2}, {a43, &k3}}));
        const State k5 = Slope(source, x + 8 * h / 9, at({{a51, &k1}, {a52, &k2}, {a53, &k3}, {a54, &k4}}));
        const State k6 = Slope(source, x + h, at({{a61, &k1}, {a62, &k2}, {a63, &k3}, {a64, &k4}, {a65, &k5}}));
        const State next = at({{b1, &k1}, {b3, &k3}, {b4, &k4}, {b5, &k5}, {b6, &k6}});
        if (error) {
            const State k7 = Slope(source, x + h, next);
            for (std::size_t j = 0; j < next.size(); ++j)
                (*error)[j] = h * (e1 * k1[j] + e3 * k3[j] + e4 * k4[j] + e5 * k5[j] + e6 * k6[j] + e7 * k7[j]);
        }
        return next;
    }

    // The largest h' in [0, h] for which `holds` still holds after a step of h'.
    double Halve(bool source, double x, const State& y, double h, const std::function<bool(double, const State&)>& holds) const
    {
        double low = 0, high = h;
        for (int n = 0; n < 80; ++n) {
            const double mid = (low + high) / 2;
            (holds(x + mid, Step(source, x, y, mid)) ? low : high) = mid;
        }
        return low;
    }

    // From x0 to x1 (or to the current's zero when untilZero), with the
    // source across the load or not (the diode's turn).
    Phase Integrate(bool source, double x0, double x1, State y, bool untilZero, bool decayOnly = false) const
    {
        constexpr double kTolerance = 1e-13;
        Phase phase;
        double x = x0;
        double h = 1e-4 * (x1 - x0);
        const double floor = 1e-30 * (m_vm / std::hypot(m_r, m_x) + 1);
        phase.peak = y[0];
        const auto rising = [&](double at, const State& s) { return (source ? m_vm * std::sin(at) : 0) - m_r * s[0] > 0; };
        while (x < x1) {
            h = std::min(h, x1 - x);
            State error{};
            const State next = Step(source, x, y, h, &error);
            double worst = 0;
            for (std::size_t j = decayOnly ? 5 : 0; j < (decayOnly ? 6 : 5); ++j)
                worst = std::max(worst, std::abs(error[j]) / (floor + kTolerance * std::max(std::abs(y[j]), std::abs(next[j]))));
            if (worst > 1) {
                h *= std::max(0.2, 0.9 * std::pow(worst, -0.2));
                continue;
            }
            if (untilZero && next[0] < 0 && x > x0) {
                const double part = Halve(source, x, y, h, [](double, const State& s) { return s[0] >= 0; });
                phase.end = x + part;
                phase.state = Step(source, x, y, part);
                return phase;
            }
            if (!decayOnly && rising(x, y) && !rising(x + h, next)) {
                const double part = Halve(source, x, y, h, rising);
                phase.peak = std::max(phase.peak, Step(source, x, y, part)[0]);
            }
            x += h;
            y = next;
            phase.peak = std::max(phase.peak, y[0]);
            h *= std::min(5.0, 0.9 * std::pow(std::max(worst, 1e-10), -0.2));
        }
        phase.end = x1;
        phase.state = y;
        return phase;
    }

    // With the diode the state after a period is affine in the current at the
    // firing: from zero it gives b, and a unit current decays to 1 − z.
    double SteadyFiringCurrent() const
    {
        const Phase thyristor = Integrate(true, m_alpha, kPi, {}, false);
        const double b = Integrate(false, kPi, 2 * kPi + m_alpha, thyristor.state, false).state[0];
        const double z = Integrate(false, m_alpha, 2 * kPi + m_alpha, {}, false, true).state[5];
        return b / z;
    }

    double m_vm, m_r, m_x, m_alpha;
    bool m_diode;
};

double Relative(double value, double reference)
{
    return std::abs(value - reference) / std::abs(reference);
}

// The largest differences from the integration, for the test's log.
double g_worstBeta = 0;
double g_worstValue = 0;

Circuit WithOmegaTau(double omegaTau, double alpha, bool diode)
{
    return {2000, 0.165, alpha, 1000, omegaTau * 1000 / kOmegaDefault, diode};
}

double ThetaDegrees(double omegaTau)
{
    return std::atan(omegaTau) * 180 / kPi;
}

} // namespace

class TestThyristor : public QObject {
    Q_OBJECT

private slots:
    void cleanupTestCase() { qInfo("worst difference from the integration: beta %.3g rad, values %.3g relative", g_worstBeta, g_worstValue); }
    void againstIntegration_data();
    void againstIntegration();
    void publishedExamples_data();
    void publishedExamples();
    void identities_data();
    void identities();
    void resistiveLoad();
    void inductiveLoad();
    void limitsAreApproached_data();
    void limitsAreApproached();
    void otherUnits_data();
    void otherUnits();
    void longTimeConstantWithTheDiode_data();
    void longTimeConstantWithTheDiode();
    void powerFactorWithoutThePower_data();
    void powerFactorWithoutThePower();
    void negativeZero_data();
    void negativeZero();
    void waveformTimeBeyondADouble();
    void firingAtLoadAngle();
    void alphaIsAPhase_data();
    void alphaIsAPhase();
    void refused_data();
    void refused();
    void sweepAngles_data();
    void sweepAngles();
    void refusedSweeps_data();
    void refusedSweeps();
    void characteristic();
    void waveform_data();
    void waveform();
    void notes_data();
    void notes();
};

void TestThyristor::againstIntegration_data()
{
    QTest::addColumn<Circuit>("circuit");
    for (const bool diode : {false, true}) {
        const char* with = diode ? " diodo" : "";
        QTest::addRow("defaults%s", with) << Circuit{2000, 0.165, 90, 1000, 100, diode};
        for (const double omegaTau : {1e-4, 1e-2, 1.0, 1e2, 1e4}) {
            const double theta = ThetaDegrees(omegaTau);
            QTest::addRow("wt=%g near 0%s", omegaTau, with) << WithOmegaTau(omegaTau, 1e-3, diode);
            QTest::addRow("wt=%g at theta%s", omegaTau, with) << WithOmegaTau(omegaTau, theta, diode);
            QTest::addRow("wt=%g past theta%s", omegaTau, with) << WithOmegaTau(omegaTau, theta + 1e-3, diode);
            QTest::addRow("wt=%g a=60%s", omegaTau, with) << WithOmegaTau(omegaTau, 60, diode);
            QTest::addRow("wt=%g near 180%s", omegaTau, with) << WithOmegaTau(omegaTau, 179.9, diode);
        }
    }
}

// β to 1e-9 rad, averages and RMS values to 1e-9 of themselves.
void TestThyristor::againstIntegration()
{
    QFETCH(Circuit, circuit);
    const Quantities q = thyristor::Analyse(circuit);
    const SwitchedCircuit::Result ref = SwitchedCircuit(circuit).Run();
    g_worstBeta = std::max(g_worstBeta, std::abs(q.betaDegrees * kPi / 180 - ref.beta));
    QVERIFY2(std::abs(q.betaDegrees * kPi / 180 - ref.beta) <= 1e-9,
             qPrintable(QStringLiteral("beta %1 rad, integrated %2").arg(q.betaDegrees * kPi / 180, 0, 'g', 17).arg(ref.beta, 0, 'g', 17)));
    QVERIFY(std::abs((q.gammaDegrees - q.betaDegrees + circuit.alphaDegrees) * kPi / 180) <= 1e-12);
    const struct {
        const char* name;
        double value, reference;
    } values[] = {
        {"io media", q.ioAverage, ref.ioAverage},
        {"io eficaz", q.ioRms, ref.ioRms},
        {"io pico", q.ioPeak, ref.ioPeak},
        {"vo media", q.voAverage, ref.voAverage},
        {"vo eficaz", q.voRms, ref.voRms},
        {"s", q.apparentPower, circuit.vm / std::numbers::sqrt2 * ref.sourceRms},
        {"p", q.power, circuit.r * ref.ioRms * ref.ioRms},
    };
    for (const auto& value : values) {
        g_worstValue = std::max(g_worstValue, Relative(value.value, value.reference));
        QVERIFY2(Relative(value.value, value.reference) <= 1e-9,
                 qPrintable(QStringLiteral("%1: %2, integrated %3").arg(QLatin1String(value.name)).arg(value.value, 0, 'g', 17).arg(value.reference, 0, 'g', 17)));
    }
    QCOMPARE(q.conduction, circuit.freewheelingDiode ? Conduction::Continua : Conduction::Discontinua);
}

// Worked examples from textbooks, to the digits they print.
void TestThyristor::publishedExamples_data()
{
    QTest::addColumn<Circuit>("circuit");
    QTest::addColumn<double>("beta");
    QTest::addColumn<double>("ioAverage");
    QTest::addColumn<double>("ioRms");
    QTest::addColumn<double>("power");
    QTest::addColumn<double>("powerFactor");
    QTest::addColumn<double>("digits"); // the examples' rounding, relative
    constexpr double kNotPrinted = std::numeric_limits<double>::quiet_NaN();
    // D. W. Hart, Power Electronics (McGraw-Hill), chapter 3, the half-wave
    // rectifier with an RL load: Vm = 100 V, ω = 377 rad/s, R = 100 Ω,
    // L = 0.1 H: β = 201°, Io = 0.308 A, Irms = 0.474 A, P = 22.4 W, pf = 0.67.
    QTest::newRow("Hart, RL load, diode") << Circuit{100, 377 / (2 * kPi), 0, 100, 0.1, false} << 201.0 << 0.308 << 0.474 << 22.4 << 0.67 << 5e-3;
    // The same chapter, the controlled half-wave rectifier with an RL load:
    // 120 V rms at 60 Hz, R = 20 Ω, L = 0.04 H, α = 45°: β = 217°,
    // Irms = 3.26 A, P = 213 W, pf = 0.54 (the statement also at
    // transtutors.com, "Problem #8: Half-Wave Rectifier with Inductive Load").
    QTest::newRow("Hart, controlled, RL load") << Circuit{120 * std::numbers::sqrt2, 60, 45, 20, 0.04, false} << 217.0 << kNotPrinted << 3.26 << 213.0 << 0.54 << 5e-3;
    // A textbook companion's "Chapter 9: Silicon Controlled Rectifier",
    // Example 9.2, page 238 (in nvidia/Nemotron-CC-Math-v1 on huggingface.co):
    // 300 V rms, RL = 50 Ω, firing at 90°: Idc = 1.35 A, Irms = 3 A, P = 450 W.
    QTest::newRow("SCR, resistive load") << Circuit{300 * std::numbers::sqrt2, 50, 90, 50, 0, false} << 180.0 << 1.35 << 3.0 << 450.0 << 0.5 << 5e-3;
}

void TestThyristor::publishedExamples()
{
    QFETCH(Circuit, circuit);
    QFETCH(double, beta);
    QFETCH(double, ioAverage);
    QFETCH(double, ioRms);
    QFETCH(double, power);
    QFETCH(double, powerFactor);
    QFETCH(double, digits);
    const Quantities q = thyristor::Analyse(circuit);
    QVERIFY2(std::abs(q.betaDegrees - beta) <= 0.5, qPrintable(QString::number(q.betaDegrees)));
    if (!std::isnan(ioAverage))
        QVERIFY2(Relative(q.ioAverage, ioAverage) <= digits, qPrintable(QString::number(q.ioAverage)));
    QVERIFY2(Relative(q.ioRms, ioRms) <= digits, qPrintable(QString::number(q.ioRms)));
    QVERIFY2(Relative(q.power, power) <= digits, qPrintable(QString::number(q.power)));
    QVERIFY2(std::abs(q.powerFactor - powerFactor) <= 0.005, qPrintable(QString::number(q.powerFactor)));
}

void TestThyristor::identities_data()
{
    QTest::addColumn<Circuit>("circuit");
    for (const bool diode : {false, true}) {
        for (const double omegaTau : {1e-4, 1e-1, 10.0, 1e4}) {
            for (const double alpha : {0.0, 45.0, 135.0, 179.0})
                QTest::addRow("wt=%g a=%g%s", omegaTau, alpha, diode ? " diodo" : "") << WithOmegaTau(omegaTau, alpha, diode);
        }
    }
}

// The textbook's relations between the quantities, and the sampled waveform's
// own averages against them.
void TestThyristor::identities()
{
    QFETCH(Circuit, circuit);
    const Quantities q = thyristor::Analyse(circuit);
    const double alpha = circuit.alphaDegrees * kPi / 180;
    const double beta = q.betaDegrees * kPi / 180;
    QVERIFY(Relative(q.ioAverage * circuit.r, q.voAverage) <= 1e-13);
    QVERIFY(Relative(q.power, circuit.r * q.ioRms * q.ioRms) <= 1e-13);
    QVERIFY(Relative(q.powerFactor, q.power / q.apparentPower) <= 1e-13);
    QCOMPARE(q.thetaDegrees, std::atan2(2 * kPi * circuit.f * circuit.l, circuit.r) * 180 / kPi);
    if (circuit.freewheelingDiode) {
        QCOMPARE(q.betaDegrees, 180.0);
        QVERIFY(Relative(q.voAverage, circuit.vm * (1 + std::cos(alpha)) / (2 * kPi)) <= 1e-12);
        // The diode carries the load current, not the source: S falls short of Vm/√2·Irms.
        QVERIFY(q.apparentPower < circuit.vm / std::numbers::sqrt2 * q.ioRms);
    } else {
        // Vm·(cos α − cos β)/2π, where β is far enough from 2π − α for the
        // difference to keep its digits.
        if (beta < 2 * kPi - alpha - 0.1)
            QVERIFY(Relative(q.voAverage, circuit.vm * (std::cos(alpha) - std::cos(beta)) / (2 * kPi)) <= 1e-12);
        QVERIFY(Relative(q.apparentPower, circuit.vm / std::numbers::sqrt2 * q.ioRms) <= 1e-14);
    }
    // Simpson's rule over the sampled conduction (and the diode's turn): the
    // rule's own error is far above the model's, so the tolerance is the rule's.
    const thyristor::Waveform wave(circuit);
    const auto simpson = [&wave](double from, double to, double thyristor::Sample::*value) {
        const int n = 20000;
        const double h = (to - from) / n;
        double sum = 0;
        for (int j = 0; j <= n; ++j)
            sum += (j == 0 || j == n ? 1 : (j % 2 ? 4 : 2)) * wave.AtAngle(from + j * h).*value;
        return sum * h / 3 / 360;
    };
    // The current changes fastest within ωτ of the firing and of the handover
    // to the diode: the first degree of each has a rule of its own. The end of
    // the conduction is left out by a hair that weighs nothing.
    const auto pieces = [&simpson](double from, double to, double thyristor::Sample::*value) {
        const double split = from + std::min(1.0, (to - from) / 2);
        return simpson(from, split, value) + simpson(split, to, value);
    };
    const double start = circuit.alphaDegrees;
    const double end = start + q.gammaDegrees - 1e-9;
    double current = pieces(start, end, &thyristor::Sample::i);
    if (circuit.freewheelingDiode)
        current += pieces(end, start + 360, &thyristor::Sample::i);
    QVERIFY2(Relative(current, q.ioAverage) <= 1e-8, qPrintable(QString::number(current, 'g', 17)));
    const double voltage = simpson(start, end, &thyristor::Sample::vo);
    QVERIFY2(std::abs(voltage - q.voAverage) <= 1e-10 * circuit.vm, qPrintable(QString::number(voltage, 'g', 17)));
}

// L = 0: i = vs/R from α to 180°.
void TestThyristor::resistiveLoad()
{
    for (const bool diode : {false, true}) {
        for (const double alphaDegrees : {0.0, 30.0, 90.0, 150.0, 179.999}) {
            const Circuit c{311, 50, alphaDegrees, 10, 0, diode};
            const Quantities q = thyristor::Analyse(c);
            const double alpha = alphaDegrees * kPi / 180;
            QCOMPARE(q.betaDegrees, 180.0);
            QCOMPARE(q.gammaDegrees, 180 - alphaDegrees);
            QCOMPARE(q.thetaDegrees, 0.0);
            // The plain formulas lose all their digits just before 180°.
            if (alphaDegrees < 179) {
                QVERIFY(Relative(q.ioAverage, c.vm * (1 + std::cos(alpha)) / (2 * kPi * c.r)) <= 1e-14);
                const double squares = (kPi - alpha) / 2 + std::sin(2 * alpha) / 4;
                QVERIFY(Relative(q.voRms, c.vm * std::sqrt(squares / (2 * kPi))) <= 1e-14);
            }
            QCOMPARE(q.ioRms, q.voRms / c.r);
            QVERIFY(Relative(q.ioPeak, alphaDegrees <= 90 ? c.vm / c.r : c.vm * std::sin((180 - alphaDegrees) * kPi / 180) / c.r) <= 1e-15);
            QCOMPARE(q.conduction, Conduction::Discontinua);
            const thyristor::Waveform wave(c);
            const thyristor::Sample s = wave.AtAngle(alphaDegrees + (180 - alphaDegrees) / 2);
            QCOMPARE(s.i, s.vs / c.r);
            QCOMPARE(wave.AtAngle(200).i, 0.0);
        }
    }
}

// R = 0: i = Vm/X·(cos α − cos ωt) up to 360° − α; no average voltage, no power.
void TestThyristor::inductiveLoad()
{
    for (const double alphaDegrees : {0.0, 30.0, 90.0, 150.0, 179.99}) {
        const Circuit c{100, 50, alphaDegrees, 0, 0.1, false};
        const Quantities q = thyristor::Analyse(c);
        const double x = 2 * kPi * c.f * c.l;
        const double alpha = alphaDegrees * kPi / 180;
        const double epsilon = kPi - alpha;
        QCOMPARE(q.betaDegrees, 360 - alphaDegrees);
        QCOMPARE(q.gammaDegrees, 2 * (180 - alphaDegrees));
        QCOMPARE(q.thetaDegrees, 90.0);
        QCOMPARE(q.voAverage, 0.0);
        QCOMPARE(q.power, 0.0);
        QCOMPARE(q.powerFactor, 0.0);
        // The plain formulas lose digits of their own just before 180°.
        const double tolerance = alphaDegrees > 179 ? 1e-6 : 1e-13;
        QVERIFY(Relative(q.ioAverage, c.vm / x * (std::sin(epsilon) - epsilon * std::cos(epsilon)) / kPi) <= tolerance);
        QVERIFY(Relative(q.ioPeak, c.vm / x * (1 + std::cos(alpha))) <= tolerance);
        // ∫ (cos α − cos x)² over α .. 2π − α, written out; it cancels to ε⁵ near 180°.
        if (alphaDegrees < 179) {
            const double squares = epsilon * (1 + 2 * std::cos(epsilon) * std::cos(epsilon)) - 1.5 * std::sin(2 * epsilon);
            QVERIFY(Relative(q.ioRms, c.vm / x * std::sqrt(squares / (2 * kPi))) <= 1e-12);
        }
        QCOMPARE(q.conduction, Conduction::Discontinua);
        const thyristor::Waveform wave(c);
        QVERIFY(Relative(wave.AtAngle(180).i, q.ioPeak) <= 1e-15);
    }
    QVERIFY_THROWS_EXCEPTION(thyristor::InvalidCircuit, thyristor::Analyse(Circuit{100, 50, 30, 0, 0.1, true}));
}

void TestThyristor::limitsAreApproached_data()
{
    QTest::addColumn<Circuit>("limit");
    QTest::addColumn<Circuit>("near");
    QTest::addColumn<double>("betaTolerance"); // degrees
    for (const double alpha : {0.0, 60.0, 150.0, 179.99}) {
        // ωτ = 1e-16 and 1e12: the other element moves a value by about ωτ or
        // 1/ωτ over the conduction angle; β after firing at 0 without R ends at
        // a double zero of the current, which R moves by about √(R/ωL).
        QTest::addRow("L = 0, a=%g", alpha) << Circuit{2000, 0.165, alpha, 1000, 0, false}
                                            << WithOmegaTau(1e-16, alpha, false) << 1e-9;
        QTest::addRow("L = 0, a=%g diodo", alpha) << Circuit{2000, 0.165, alpha, 1000, 0, true}
                                                  << WithOmegaTau(1e-16, alpha, true) << 1e-9;
        QTest::addRow("R = 0, a=%g", alpha) << Circuit{2000, 0.165, alpha, 0, 100, false}
                                            << Circuit{2000, 0.165, alpha, 1e-12 * kOmegaDefault * 100, 100, false}
                                            << (alpha == 0 ? 1e-3 : 1e-6);
    }
}

// The exact limits are where the general case goes as R or L vanishes.
void TestThyristor::limitsAreApproached()
{
    QFETCH(Circuit, limit);
    QFETCH(Circuit, near);
    QFETCH(double, betaTolerance);
    constexpr double tolerance = 1e-9;
    const Quantities a = thyristor::Analyse(limit);
    const Quantities b = thyristor::Analyse(near);
    QVERIFY2(std::abs(a.betaDegrees - b.betaDegrees) <= betaTolerance, qPrintable(QStringLiteral("%1 %2").arg(a.betaDegrees, 0, 'g', 17).arg(b.betaDegrees, 0, 'g', 17)));
    for (const auto& [x, y] : {std::pair{a.ioAverage, b.ioAverage}, {a.ioRms, b.ioRms}, {a.ioPeak, b.ioPeak}, {a.voRms, b.voRms}, {a.apparentPower, b.apparentPower}})
        QVERIFY2(Relative(x, y) <= tolerance, qPrintable(QStringLiteral("%1 %2").arg(x, 0, 'g', 17).arg(y, 0, 'g', 17)));
    if (limit.r > 0)
        QVERIFY(Relative(a.voAverage, b.voAverage) <= tolerance);
    else
        QVERIFY(std::abs(b.voAverage) <= 1e-9 * a.voRms);
}

void TestThyristor::otherUnits_data()
{
    QTest::addColumn<Circuit>("circuit");
    QTest::addColumn<Circuit>("base");
    QTest::addColumn<double>("volts"); // the circuit's voltages over the base's
    QTest::addColumn<double>("amperes");
    for (const bool diode : {false, true}) {
        const char* with = diode ? " diodo" : "";
        const Circuit defaults{2000, 0.165, 90, 1000, 100, diode};
        QTest::addRow("Vm 1e-160%s", with) << Circuit{1e-160, 0.165, 90, 1000, 100, diode} << defaults << 5e-164 << 5e-164;
        QTest::addRow("Vm 1e200, R 1e100, L 0%s", with) << Circuit{1e200, 0.165, 90, 1e100, 0, diode}
                                                        << Circuit{2000, 0.165, 90, 1000, 0, diode} << 5e196 << 5e99;
        QTest::addRow("Vm, R, L 1e300%s", with) << Circuit{1e300, 0.165, 90, 1e300, 1e300, diode}
                                                << Circuit{1, 0.165, 90, 1, 1, diode} << 1e300 << 1.0;
        QTest::addRow("Vm, R, L 1e-300%s", with) << Circuit{1e-300, 0.165, 30, 1e-300, 1e-300, diode}
                                                 << Circuit{1, 0.165, 30, 1, 1, diode} << 1e-300 << 1.0;
    }
}

// The same circuit in other units has the same angles and power factor, and
// its values scaled, wherever they fit in a normal double: no square of a
// value may overflow or underflow on the way.
void TestThyristor::otherUnits()
{
    QFETCH(Circuit, circuit);
    QFETCH(Circuit, base);
    QFETCH(double, volts);
    QFETCH(double, amperes);
    const Quantities q = thyristor::Analyse(circuit);
    const Quantities b = thyristor::Analyse(base);
    QCOMPARE(q.conduction, b.conduction);
    QVERIFY2(Relative(q.powerFactor, b.powerFactor) <= 1e-13, qPrintable(QString::number(q.powerFactor, 'g', 17)));
    const struct {
        const char* name;
        double value, base, scale;
    } values[] = {
        {"beta", q.betaDegrees, b.betaDegrees, 1},
        {"theta", q.thetaDegrees, b.thetaDegrees, 1},
        {"io media", q.ioAverage, b.ioAverage, amperes},
        {"io eficaz", q.ioRms, b.ioRms, amperes},
        {"io pico", q.ioPeak, b.ioPeak, amperes},
        {"vo media", q.voAverage, b.voAverage, volts},
        {"vo eficaz", q.voRms, b.voRms, volts},
        {"p", q.power, b.power, volts * amperes},
        {"s", q.apparentPower, b.apparentPower, volts * amperes},
    };
    for (const auto& value : values) {
        const double expected = value.base * value.scale;
        if (!(std::abs(expected) >= std::numeric_limits<double>::min()))
            continue;
        QVERIFY2(Relative(value.value, expected) <= 1e-13,
                 qPrintable(QStringLiteral("%1: %2, expected %3").arg(QLatin1String(value.name)).arg(value.value, 0, 'g', 17).arg(expected, 0, 'g', 17)));
    }
}

void TestThyristor::longTimeConstantWithTheDiode_data()
{
    QTest::addColumn<Circuit>("circuit");
    // R/ωL from 1e-203 to one that rounds to 0.
    QTest::newRow("R/ωL 1e-203") << Circuit{100, 50, 60, 1e-200, 3, true};
    QTest::newRow("R/ωL 1e-157, L 1e160") << Circuit{2000, 0.165, 90, 1000, 1e160, true};
    QTest::newRow("R/ωL rounds to 0, R 1e-300") << Circuit{2000, 0.165, 90, 1e-300, 1e300, true};
    QTest::newRow("R/ωL rounds to 0, R 1e-320") << Circuit{1e-300, 50, 150, 1e-320, 100, true};
    // Found by the model's fuzzer: the average was taken from a voltage below
    // the smallest normal double, 2 % above the RMS value.
    QTest::newRow("Vm below the normal doubles") << Circuit{3.6560857792252244e-322, 0.165, 0, 1.5379710510002148e-304, 32768, true};
}

// With the diode and ωτ far above the period the load current is constant:
// Vm·(1 + cos α)/2πR, carried by the thyristor from α to 180°.
void TestThyristor::longTimeConstantWithTheDiode()
{
    QFETCH(Circuit, circuit);
    const Quantities q = thyristor::Analyse(circuit);
    const double alpha = circuit.alphaDegrees * kPi / 180;
    const double share = (1 + std::cos(alpha)) / (2 * kPi);
    const double current = circuit.vm / circuit.r * share;
    const double sourceRms = current * std::sqrt((kPi - alpha) / (2 * kPi));
    // A voltage or a power below the smallest normal double has lost digits of its own.
    const auto near = [](double value, double expected) {
        return !(std::abs(expected) >= std::numeric_limits<double>::min()) || Relative(value, expected) <= 1e-13;
    };
    for (const double value : {q.ioAverage, q.ioRms, q.ioPeak})
        QVERIFY2(near(value, current), qPrintable(QStringLiteral("%1, expected %2").arg(value, 0, 'g', 17).arg(current, 0, 'g', 17)));
    QVERIFY(near(q.voAverage, circuit.vm * share));
    QVERIFY(near(q.apparentPower, circuit.vm / std::numbers::sqrt2 * sourceRms));
    QVERIFY(near(q.isRms, sourceRms));
    QVERIFY(near(q.itRms, sourceRms));
    // P/S = √2·R·I²/(Vm·Is), where R·I/Vm is the share and I/Is depends on α alone.
    QVERIFY(near(q.powerFactor, std::numbers::sqrt2 * share * std::sqrt(2 * kPi / (kPi - alpha))));
    QCOMPARE(q.conduction, Conduction::Continua);
    const thyristor::Waveform wave(circuit);
    for (const double angle : {0.0, circuit.alphaDegrees, 170.0, 300.0})
        QVERIFY(near(wave.AtAngle(angle).i, current));
}

void TestThyristor::powerFactorWithoutThePower_data()
{
    QTest::addColumn<Circuit>("circuit");
    QTest::newRow("defaults") << kDefaults;
    QTest::newRow("Vm 1e-160") << Circuit{1e-160, 0.165, 90, 1000, 100, false};
    QTest::newRow("f 1e300, L 0.001") << Circuit{2000, 1e300, 90, 1000, 0.001, false};
    QTest::newRow("Vm 1e-200, L 0") << Circuit{1e-200, 50, 45, 1e10, 0, false};
}

// Without the diode the source's current is the load's: P/S = √2·R·Irms/Vm,
// however small the power itself.
void TestThyristor::powerFactorWithoutThePower()
{
    QFETCH(Circuit, circuit);
    const Quantities q = thyristor::Analyse(circuit);
    const double expected = std::numbers::sqrt2 * (circuit.r * q.ioRms) / circuit.vm;
    QVERIFY(expected > 0);
    QVERIFY2(Relative(q.powerFactor, expected) <= 1e-13, qPrintable(QStringLiteral("%1, expected %2").arg(q.powerFactor, 0, 'g', 17).arg(expected, 0, 'g', 17)));
}

void TestThyristor::negativeZero_data()
{
    QTest::addColumn<Circuit>("circuit");
    QTest::addColumn<Circuit>("zero");
    for (const bool diode : {false, true}) {
        const char* with = diode ? " diodo" : "";
        QTest::addRow("Vm%s", with) << Circuit{-0.0, 0.165, 90, 1000, 100, diode} << Circuit{0, 0.165, 90, 1000, 100, diode};
        QTest::addRow("f%s", with) << Circuit{2000, -0.0, 90, 1000, 100, diode} << Circuit{2000, 0, 90, 1000, 100, diode};
        QTest::addRow("alpha%s", with) << Circuit{2000, 0.165, -0.0, 1000, 100, diode} << Circuit{2000, 0.165, 0, 1000, 100, diode};
        QTest::addRow("R%s", with) << Circuit{2000, 0.165, 90, -0.0, 100, diode} << Circuit{2000, 0.165, 90, 0, 100, diode};
        QTest::addRow("L%s", with) << Circuit{2000, 0.165, 90, 1000, -0.0, diode} << Circuit{2000, 0.165, 90, 1000, 0, diode};
        QTest::addRow("R and L%s", with) << Circuit{2000, 0.165, 90, -0.0, -0.0, diode} << Circuit{2000, 0.165, 90, 0, 0, diode};
    }
}

// −0 is 0: the same results to the bit, or the same refusal.
void TestThyristor::negativeZero()
{
    QFETCH(Circuit, circuit);
    QFETCH(Circuit, zero);
    const auto analysed = [](const Circuit& c) -> std::variant<Quantities, std::pair<Field, std::string>> {
        try {
            return thyristor::Analyse(c);
        } catch (const thyristor::InvalidCircuit& e) {
            return std::pair{e.field(), std::string(e.what())};
        }
    };
    const auto q = analysed(circuit);
    const auto reference = analysed(zero);
    QCOMPARE(q.index(), reference.index());
    if (const auto* refusal = std::get_if<1>(&q)) {
        QCOMPARE(refusal->first, std::get<1>(reference).first);
        QCOMPARE(refusal->second, std::get<1>(reference).second);
        return;
    }
    const Quantities& a = std::get<0>(q);
    const Quantities& b = std::get<0>(reference);
    const double as[] = {a.alphaDegrees, a.betaDegrees, a.gammaDegrees, a.thetaDegrees, a.ioAverage, a.ioRms, a.ioPeak, a.voAverage, a.voRms, a.power, a.apparentPower, a.powerFactor};
    const double bs[] = {b.alphaDegrees, b.betaDegrees, b.gammaDegrees, b.thetaDegrees, b.ioAverage, b.ioRms, b.ioPeak, b.voAverage, b.voRms, b.power, b.apparentPower, b.powerFactor};
    for (std::size_t j = 0; j < std::size(as); ++j)
        QVERIFY2(std::bit_cast<std::uint64_t>(as[j]) == std::bit_cast<std::uint64_t>(bs[j]), qPrintable(QStringLiteral("value %1: %2, for 0 %3").arg(j).arg(as[j]).arg(bs[j])));
    QCOMPARE(a.conduction, b.conduction);
    const thyristor::Waveform wave(circuit);
    QVERIFY(!std::signbit(wave.circuit().alphaDegrees) && !std::signbit(wave.circuit().r) && !std::signbit(wave.circuit().l));
}

// The analysis has no time, but the waveform's two periods must fit in a double.
void TestThyristor::waveformTimeBeyondADouble()
{
    const Circuit c{2000, 1e-310, 90, 1000, 100, false};
    QVERIFY(std::isfinite(thyristor::Analyse(c).ioRms));
    try {
        const thyristor::Waveform wave(c);
        QFAIL(qPrintable(QStringLiteral("sampled; the last sample at t = %1").arg(wave.TwoPeriods(2).back().t)));
    } catch (const thyristor::InvalidCircuit& e) {
        QCOMPARE(e.field(), Field::F);
        QCOMPARE(e.refusal(), Refusal::TwoPeriodsBeyondDouble);
    }
    // Just above, every sample's time is a number.
    for (const thyristor::Sample& s : thyristor::Waveform(Circuit{2000, 1e-307, 90, 1000, 100, false}).TwoPeriods(5))
        QVERIFY(std::isfinite(s.t));
}

// Fired at the load angle the current has no transient: it ends at 180° + θ.
void TestThyristor::firingAtLoadAngle()
{
    for (const double omegaTau : {1e-3, 0.5, 1.0, 20.0, 1e3}) {
        const Circuit c = WithOmegaTau(omegaTau, ThetaDegrees(omegaTau), false);
        const Quantities q = thyristor::Analyse(c);
        QVERIFY2(std::abs(q.betaDegrees - (180 + q.thetaDegrees)) <= 1e-10, qPrintable(QString::number(q.betaDegrees, 'g', 17)));
        const double z = std::hypot(c.r, 2 * kPi * c.f * c.l);
        QVERIFY(Relative(q.ioPeak, c.vm / z) <= 1e-12);
    }
}

// An angle beyond a turn is the same phase. From 180° to 360° the thyristor is
// reverse biased when fired: not an error, nothing conducts, and the analysis
// says so.
void TestThyristor::alphaIsAPhase_data()
{
    QTest::addColumn<double>("alpha");
    QTest::addColumn<double>("same"); // the angle from 0° to 360° of that phase
    QTest::addColumn<bool>("conducts");
    QTest::newRow("390") << 390.0 << 30.0 << true;
    QTest::newRow("-330") << -330.0 << 30.0 << true;
    QTest::newRow("720") << 720.0 << 0.0 << true;
    QTest::newRow("-360") << -360.0 << 0.0 << true;
    QTest::newRow("3690") << 3690.0 << 90.0 << true;
    QTest::newRow("180, reverse biased") << 180.0 << 180.0 << false;
    QTest::newRow("270, reverse biased") << 270.0 << 270.0 << false;
    QTest::newRow("359.9, reverse biased") << 359.9 << 359.9 << false;
    QTest::newRow("-90, reverse biased") << -90.0 << 270.0 << false;
    QTest::newRow("540, reverse biased") << 540.0 << 180.0 << false;
}

void TestThyristor::alphaIsAPhase()
{
    QFETCH(double, alpha);
    QFETCH(double, same);
    QFETCH(bool, conducts);
    for (const bool diode : {false, true}) {
        Circuit c = kDefaults;
        c.freewheelingDiode = diode;
        c.alphaDegrees = same;
        const Quantities reference = thyristor::Analyse(c);
        c.alphaDegrees = alpha;
        const Quantities q = thyristor::Analyse(c);
        QCOMPARE(q.alphaDegrees, alpha);
        QCOMPARE(q.conduction, reference.conduction);
        // β in the turn of the α given: γ = β − α.
        QVERIFY2(std::abs(q.betaDegrees - (reference.betaDegrees + alpha - same)) <= 1e-9 * std::abs(alpha),
                 qPrintable(QString::number(q.betaDegrees, 'g', 17)));
        QVERIFY2(std::abs(q.betaDegrees - q.alphaDegrees - q.gammaDegrees) <= 1e-9 * std::abs(alpha),
                 qPrintable(QString::number(q.betaDegrees - q.alphaDegrees, 'g', 17)));
        QCOMPARE(q.gammaDegrees, reference.gammaDegrees);
        QCOMPARE(q.ioAverage, reference.ioAverage);
        QCOMPARE(q.ioRms, reference.ioRms);
        QCOMPARE(q.voRms, reference.voRms);
        QCOMPARE(q.apparentPower, reference.apparentPower);
        if (conducts) {
            QVERIFY(q.conduction != Conduction::Nula);
            continue;
        }
        QCOMPARE(q.conduction, Conduction::Nula);
        QCOMPARE(q.betaDegrees, alpha); // in the turn of the α given
        QCOMPARE(q.gammaDegrees, 0.0);
        for (const double value : {q.ioAverage, q.ioRms, q.ioPeak, q.voAverage, q.voRms, q.power, q.apparentPower, q.powerFactor})
            QCOMPARE(value, 0.0);
        QVERIFY(q.thetaDegrees > 0);
        for (const thyristor::Sample& s : thyristor::Waveform(c).TwoPeriods(73)) {
            QCOMPARE(s.i, 0.0);
            QCOMPARE(s.vo, 0.0);
            QCOMPARE(s.vt, s.vs);
        }
    }
}

void TestThyristor::refused_data()
{
    QTest::addColumn<Circuit>("circuit");
    QTest::addColumn<Field>("field");
    QTest::addColumn<Refusal>("refusal");
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("f = 0") << Circuit{2000, 0, 90, 1000, 100, false} << Field::F << Refusal::NotPositive;
    QTest::newRow("f < 0") << Circuit{2000, -1, 90, 1000, 100, false} << Field::F << Refusal::NotPositive;
    QTest::newRow("R < 0") << Circuit{2000, 0.165, 90, -1, 100, false} << Field::R << Refusal::Negative;
    QTest::newRow("L < 0") << Circuit{2000, 0.165, 90, 1000, -1e-9, false} << Field::L << Refusal::Negative;
    QTest::newRow("R = L = 0") << Circuit{2000, 0.165, 90, 0, 0, false} << Field::R << Refusal::NoImpedance;
    QTest::newRow("Vm < 0") << Circuit{-1, 0.165, 90, 1000, 100, false} << Field::Vm << Refusal::Negative;
    QTest::newRow("R = 0 with the diode") << Circuit{2000, 0.165, 90, 0, 100, true} << Field::R << Refusal::UnboundedWithDiode;
    QTest::newRow("Vm NaN") << Circuit{nan, 0.165, 90, 1000, 100, false} << Field::Vm << Refusal::NotFinite;
    QTest::newRow("f infinite") << Circuit{2000, inf, 90, 1000, 100, false} << Field::F << Refusal::NotFinite;
    QTest::newRow("alpha NaN") << Circuit{2000, 0.165, nan, 1000, 100, false} << Field::Alpha << Refusal::NotFinite;
    QTest::newRow("R infinite") << Circuit{2000, 0.165, 90, inf, 100, false} << Field::R << Refusal::NotFinite;
    QTest::newRow("L -infinite") << Circuit{2000, 0.165, 90, 1000, -inf, false} << Field::L << Refusal::NotFinite;
    QTest::newRow("2πf beyond a double") << Circuit{2000, 1e308, 90, 1000, 100, false} << Field::F << Refusal::OmegaBeyondDouble;
    QTest::newRow("ωL beyond a double") << Circuit{2000, 1e300, 90, 1000, 1e10, false} << Field::L << Refusal::ReactanceBeyondDouble;
    QTest::newRow("power beyond a double") << Circuit{1e300, 50, 90, 1, 0, false} << Field::Vm << Refusal::ResultsBeyondDouble;
    QTest::newRow("current beyond a double, R/ωL below one") << Circuit{2000, 50, 90, 5e-324, 100, true} << Field::Vm << Refusal::ResultsBeyondDouble;
}

void TestThyristor::refused()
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
        // For a developer: the codes by their names.
        QCOMPARE(QByteArray(e.what()), "thyristor::InvalidCircuit(" + QByteArray(thyristor::FieldName(field).data()) + ", " + QByteArray(thyristor::RefusalName(refusal).data()) + ")");
    }
    QVERIFY_THROWS_EXCEPTION(thyristor::InvalidCircuit, thyristor::Waveform{circuit});
}

void TestThyristor::sweepAngles_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("last");
    QTest::newRow("0:180:1") << 0.0 << 180.0 << 1.0 << 181 << 180.0;
    QTest::newRow("0:180:0.1, rounding short of the end") << 0.0 << 180.0 << 0.1 << 1801 << 180.0;
    QTest::newRow("10:20:0.3, end not reached") << 10.0 << 20.0 << 0.3 << 34 << 19.9;
    QTest::newRow("one angle") << 45.0 << 45.0 << 5.0 << 1 << 45.0;
    QTest::newRow("step past the end") << 0.0 << 10.0 << 50.0 << 1 << 0.0;
    QTest::newRow("negative angles") << -30.0 << 30.0 << 15.0 << 5 << 30.0;
}

void TestThyristor::sweepAngles()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, step);
    QFETCH(int, count);
    QFETCH(double, last);
    const std::vector<double> angles = thyristor::SweepAngles(from, to, step);
    QCOMPARE(static_cast<int>(angles.size()), count);
    QCOMPARE(angles.front(), from);
    QVERIFY2(std::abs(angles.back() - last) <= 1e-12, qPrintable(QString::number(angles.back(), 'g', 17)));
    if (std::abs(last - to) < 1e-12)
        QCOMPARE(angles.back(), to);
    for (std::size_t n = 1; n < angles.size(); ++n)
        QVERIFY(std::abs(angles[n] - angles[n - 1] - step) <= 1e-12 * std::max(1.0, std::abs(to)));
}

void TestThyristor::refusedSweeps_data()
{
    using thyristor::SweepRefusal;
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("step");
    QTest::addColumn<SweepRefusal>("refusal");
    QTest::newRow("step 0") << 0.0 << 180.0 << 0.0 << SweepRefusal::NotPositive;
    QTest::newRow("negative step") << 0.0 << 180.0 << -1.0 << SweepRefusal::NotPositive;
    QTest::newRow("backwards") << 180.0 << 0.0 << 1.0 << SweepRefusal::Reversed;
    QTest::newRow("NaN") << 0.0 << std::numeric_limits<double>::quiet_NaN() << 1.0 << SweepRefusal::NotFinite;
    QTest::newRow("infinite end") << 0.0 << std::numeric_limits<double>::infinity() << 1.0 << SweepRefusal::NotFinite;
    QTest::newRow("a million and one rows") << 0.0 << 1e6 << 1.0 << SweepRefusal::TooManyRows;
}

void TestThyristor::refusedSweeps()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, step);
    QFETCH(thyristor::SweepRefusal, refusal);
    try {
        thyristor::SweepAngles(from, to, step);
        QFAIL("swept");
    } catch (const thyristor::InvalidSweep& e) {
        QCOMPARE(e.value(), thyristor::SweptValue::Alpha);
        QCOMPARE(e.refusal(), refusal);
    }
}

void TestThyristor::characteristic()
{
    const std::vector<Quantities> rows = thyristor::Characteristic(kDefaults, 0, 360, 0.5);
    QCOMPARE(rows.size(), std::size_t(721));
    for (std::size_t n = 0; n < rows.size(); ++n) {
        Circuit c = kDefaults;
        c.alphaDegrees = 0.5 * static_cast<double>(n);
        const Quantities q = thyristor::Analyse(c);
        QCOMPARE(rows[n].alphaDegrees, c.alphaDegrees);
        QCOMPARE(rows[n].betaDegrees, q.betaDegrees);
        QCOMPARE(rows[n].ioRms, q.ioRms);
        const bool fires = c.alphaDegrees < 180 || c.alphaDegrees == 360;
        QCOMPARE(rows[n].conduction, fires ? Conduction::Discontinua : Conduction::Nula);
        // Firing later passes less of the positive half-wave to the load.
        if (n > 0 && c.alphaDegrees <= 180)
            QVERIFY(rows[n].voAverage < rows[n - 1].voAverage);
    }
}

void TestThyristor::waveform_data()
{
    QTest::addColumn<Circuit>("circuit");
    QTest::newRow("defaults") << kDefaults;
    QTest::newRow("defaults, diode") << Circuit{2000, 0.165, 90, 1000, 100, true};
    QTest::newRow("wt=10 a=30") << WithOmegaTau(10, 30, false);
    QTest::newRow("wt=10 a=30 diode") << WithOmegaTau(10, 30, true);
    QTest::newRow("wt=1e-3 a=150") << WithOmegaTau(1e-3, 150, false);
    QTest::newRow("a=390") << WithOmegaTau(1, 390, false);
}

// Two periods of the steady state: the thyristor blocks until α, its current
// ends at β, vo + vt = vs exactly, and the current is the integrated one.
void TestThyristor::waveform()
{
    QFETCH(Circuit, circuit);
    const thyristor::Waveform wave(circuit);
    const Quantities& q = wave.quantities();
    const double alpha = std::fmod(circuit.alphaDegrees, 360.0);
    const std::vector<thyristor::Sample> samples = wave.TwoPeriods(3601);
    QCOMPARE(samples.size(), std::size_t(3601));
    QCOMPARE(samples.front().thetaDegrees, 0.0);
    QCOMPARE(samples.back().thetaDegrees, 720.0);
    for (std::size_t j = 0; j < samples.size(); ++j) {
        const thyristor::Sample& s = samples[j];
        QCOMPARE(s.thetaDegrees, 720.0 * static_cast<double>(j) / 3600);
        QCOMPARE(s.t, s.thetaDegrees / (360 * circuit.f));
        QCOMPARE(s.vo + s.vt, s.vs);
        QVERIFY(std::abs(s.vs - circuit.vm * std::sin(s.thetaDegrees * kPi / 180)) <= 1e-14 * circuit.vm);
        QVERIFY(s.i >= 0);
        const double phase = std::fmod(s.thetaDegrees, 360.0);
        const bool conducting = phase >= alpha ? phase - alpha <= q.gammaDegrees : phase + 360 - alpha <= q.gammaDegrees;
        if (conducting) {
            QCOMPARE(s.vo, s.vs);
            QCOMPARE(s.iThyristor, s.i);
        } else {
            QCOMPARE(s.vo, 0.0);
            QCOMPARE(s.iThyristor, 0.0);
            if (!circuit.freewheelingDiode)
                QCOMPARE(s.i, 0.0);
        }
        QVERIFY(s.i <= q.ioPeak * (1 + 1e-12));
    }
    if (circuit.freewheelingDiode) {
        // The diode takes the current over at 180° without a step.
        QVERIFY(Relative(wave.AtAngle(180 + 1e-9).i, wave.AtAngle(180).i) <= 1e-9);
        QVERIFY(wave.AtAngle(alpha).i > 0);
    } else {
        QCOMPARE(wave.AtAngle(alpha).i, 0.0);
        QVERIFY(wave.AtAngle(q.betaDegrees).i <= 1e-9 * q.ioPeak);
    }
    // Across the period, against the integration up to there.
    const SwitchedCircuit reference(circuit);
    for (const double after : {1.0, q.gammaDegrees / 3, q.gammaDegrees / 2, q.gammaDegrees - 1, q.gammaDegrees + 1, 300.0}) {
        const double at = alpha + after;
        const double current = wave.AtAngle(at).i;
        const double integrated = reference.CurrentAt(at * kPi / 180);
        QVERIFY2(std::abs(current - integrated) <= 1e-9 * q.ioPeak,
                 qPrintable(QStringLiteral("at %1°: %2, integrated %3").arg(at).arg(current, 0, 'g', 17).arg(integrated, 0, 'g', 17)));
    }
    const double middle = alpha + q.gammaDegrees / 2;
    QCOMPARE(wave.AtTime(middle / (360 * circuit.f)).i, wave.AtAngle(middle).i);
    QCOMPARE(wave.AtAngle(middle + 360).i, wave.AtAngle(middle).i);
}

void TestThyristor::notes_data()
{
    using thyristor::Note;
    QTest::addColumn<Circuit>("circuit");
    QTest::addColumn<std::vector<Note>>("notes");
    QTest::newRow("reverse biased") << Circuit{2000, 0.165, 200, 1000, 100, false} << std::vector{Note::ReverseBiased};
    QTest::newRow("no source") << Circuit{0, 0.165, 90, 1000, 100, false} << std::vector{Note::NoSource};
    QTest::newRow("no source, alpha = 0") << Circuit{0, 0.165, 0, 1000, 100, false} << std::vector{Note::NoSource};
    QTest::newRow("L = 0") << Circuit{2000, 0.165, 90, 1000, 0, false} << std::vector{Note::Resistive};
    QTest::newRow("R = 0") << Circuit{2000, 0.165, 90, 0, 100, false} << std::vector{Note::Inductive};
    QTest::newRow("alpha = 0") << Circuit{2000, 0.165, 0, 1000, 100, false} << std::vector{Note::FiredAtZero};
    QTest::newRow("alpha = 0, L = 0") << Circuit{2000, 0.165, 0, 1000, 0, false} << std::vector{Note::FiredAtZero, Note::Resistive};
    QTest::newRow("alpha = 0, R = 0") << Circuit{2000, 0.165, 0, 0, 100, false} << std::vector{Note::FiredAtZero, Note::Inductive};
    QTest::newRow("defaults") << kDefaults << std::vector<Note>{};
    QTest::newRow("a bridge at alpha = 0, L = 0") << Circuit{2000, 0.165, 0, 1000, 0, false, thyristor::Kind::FullBridge} << std::vector<Note>{};
}

void TestThyristor::notes()
{
    QFETCH(Circuit, circuit);
    QFETCH(std::vector<thyristor::Note>, notes);
    QCOMPARE(thyristor::Notes(circuit), notes);
}

QTEST_APPLESS_MAIN(TestThyristor)
#include "tst_thyristor.moc"
