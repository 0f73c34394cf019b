// SPDX-License-Identifier: GPL-3.0-or-later

// The model's double results against the same circuit's closed forms written
// the plain way and evaluated with 50 decimal digits, where no cancellation
// can reach the 12th significant digit.

#include <cmath>
#include <cstdint>

#include <boost/math/constants/constants.hpp>
#include <boost/math/tools/toms748_solve.hpp>
#include <boost/multiprecision/cpp_bin_float.hpp>

#include <QtTest>

#include "thyristor/analysis.h"

using Real = boost::multiprecision::cpp_bin_float_50;
using thyristor::Circuit;
using thyristor::Quantities;

Q_DECLARE_METATYPE(Circuit)

namespace {

struct Reference {
    Real beta;  // degrees
    Real gamma; // degrees
    Real ioAverage, ioRms, ioPeak, voAverage, voRms, power, apparentPower, powerFactor;
};

Real Root(const auto& function, const Real& low, const Real& high)
{
    std::uintmax_t iterations = 400;
    const auto [a, b] = boost::math::tools::toms748_solve(function, low, high,
                                                          boost::math::tools::eps_tolerance<Real>(), iterations);
    return (a + b) / 2;
}

// ∫₀ᵍ e^(−ku) sin(φ + u) du
Real DecayingSine(const Real& k, const Real& phi, const Real& g)
{
    return (k * sin(phi) + cos(phi) - exp(-k * g) * (k * sin(phi + g) + cos(phi + g))) / (1 + k * k);
}

// While the thyristor conducts, from ωt = α on: i(u) = A·sin(φ + u) + c·e^(−ku),
// φ = α − θ. Without the diode c = −A·sin φ and the conduction ends at the
// current's zero; with it, c = I₀ − A·sin φ, the conduction ends at ωt = π
// and the current I_π decays until the next firing.
Reference Solve(const Circuit& circuit)
{
    const Real& pi = boost::math::constants::pi<Real>();
    const Real vm = circuit.vm;
    const Real r = circuit.r;
    const Real x = 2 * pi * Real(circuit.f) * Real(circuit.l);
    const Real z = sqrt(r * r + x * x);
    const Real a = vm / z;
    const Real k = r / x;
    const Real theta = atan2(x, r);
    const Real alpha = Real(circuit.alphaDegrees) * pi / 180;
    const Real phi = alpha - theta;
    Real c = -a * sin(phi);
    Real g;
    Real freeAverage = 0, freeSquare = 0;
    if (circuit.freewheelingDiode) {
        g = pi - alpha;
        const Real handover = a * (sin(theta) - sin(phi) * exp(-k * g)) / (1 - exp(-2 * pi * k));
        c += handover * exp(-k * (pi + alpha));
        freeAverage = handover * (1 - exp(-k * (pi + alpha))) / k;
        freeSquare = handover * handover * (1 - exp(-2 * k * (pi + alpha))) / (2 * k);
    } else {
        g = Root([&](const Real& u) { return a * sin(phi + u) + c * exp(-k * u); }, pi - alpha, 2 * (pi - alpha));
    }
    const auto current = [&](const Real& u) { return a * sin(phi + u) + c * exp(-k * u); };
    const Real beta = alpha + g;
    const Real average = a * (cos(phi) - cos(phi + g)) + c * (1 - exp(-k * g)) / k;
    const Real sineSquares = g / 2 - (sin(2 * (phi + g)) - sin(2 * phi)) / 4;
    const Real square = a * a * sineSquares + 2 * a * c * DecayingSine(k, phi, g) + c * c * (1 - exp(-2 * k * g)) / (2 * k);
    // The peak is where the current's slope A·cos(φ + u) − k·c·e^(−ku) falls through 0,
    // after the source's crest.
    const auto slope = [&](const Real& u) { return a * cos(phi + u) - k * c * exp(-k * u); };
    const Real low = alpha < pi / 2 ? pi / 2 - alpha : Real(0);
    const Real peakAt = slope(low) <= 0 ? low : Root(slope, low, pi - alpha);

    Reference ref;
    ref.beta = beta * 180 / pi;
    ref.gamma = g * 180 / pi;
    ref.ioAverage = (average + freeAverage) / (2 * pi);
    ref.ioRms = sqrt((square + freeSquare) / (2 * pi));
    ref.ioPeak = current(peakAt);
    ref.voAverage = vm * (cos(alpha) - cos(beta)) / (2 * pi);
    ref.voRms = vm * sqrt((g / 2 - (sin(2 * beta) - sin(2 * alpha)) / 4) / (2 * pi));
    ref.power = r * ref.ioRms * ref.ioRms;
    ref.apparentPower = vm / sqrt(Real(2)) * sqrt(square / (2 * pi));
    ref.powerFactor = ref.power / ref.apparentPower;
    return ref;
}

double RelativeError(double value, const Real& reference)
{
    return static_cast<double>(abs((Real(value) - reference) / reference));
}

double g_worst = 0;

} // namespace

class TestThyristorDigits : public QObject {
    Q_OBJECT

private slots:
    void twelveDigits_data();
    void twelveDigits();
    void cleanupTestCase() { qInfo("worst relative difference over the grid: %.3g", g_worst); }
};

void TestThyristorDigits::twelveDigits_data()
{
    QTest::addColumn<Circuit>("circuit");
    // ωτ = ωL/R from 1e-4 to 1e4 in half decades; α from the diode
    // rectifier to a hundred-thousandth of a degree before 180°.
    const double omega = 2 * std::numbers::pi * 0.165;
    const double angles[] = {0, 1e-3, 1, 10, 30, 45, 60, 90, 120, 150, 170, 179, 179.9, 179.99, 179.999, 179.9999, 179.99999};
    for (int decade = -8; decade <= 8; ++decade) {
        const double omegaTau = std::pow(10.0, decade / 2.0);
        for (const bool diode : {false, true}) {
            for (const double alpha : angles) {
                const Circuit circuit{2000, 0.165, alpha, 1000, omegaTau * 1000 / omega, diode};
                QTest::addRow("wt=%g a=%.10g%s", omegaTau, alpha, diode ? " diodo" : "") << circuit;
            }
            // Firing at the load angle: no transient at all.
            const double theta = std::atan(omegaTau) * 180 / std::numbers::pi;
            QTest::addRow("wt=%g a=theta%s", omegaTau, diode ? " diodo" : "")
                << Circuit{2000, 0.165, theta, 1000, omegaTau * 1000 / omega, diode};
        }
    }
}

void TestThyristorDigits::twelveDigits()
{
    QFETCH(Circuit, circuit);
    const Quantities q = thyristor::Analyse(circuit);
    const Reference ref = Solve(circuit);
    const struct {
        const char* name;
        double value;
        Real reference;
    } values[] = {
        {"beta", q.betaDegrees, ref.beta},
        {"gamma", q.gammaDegrees, ref.gamma},
        {"io media", q.ioAverage, ref.ioAverage},
        {"io eficaz", q.ioRms, ref.ioRms},
        {"io pico", q.ioPeak, ref.ioPeak},
        {"vo media", q.voAverage, ref.voAverage},
        {"vo eficaz", q.voRms, ref.voRms},
        {"p", q.power, ref.power},
        {"s", q.apparentPower, ref.apparentPower},
        {"fp", q.powerFactor, ref.powerFactor},
    };
    for (const auto& value : values) {
        const double error = RelativeError(value.value, value.reference);
        g_worst = std::max(g_worst, error);
        if (!(error <= 1e-12))
            QFAIL(qPrintable(QStringLiteral("%1: %2, 50 digits give %3 (relative difference %4)")
                                 .arg(QLatin1String(value.name))
                                 .arg(value.value, 0, 'g', 17)
                                 .arg(QString::fromStdString(value.reference.str(20)))
                                 .arg(error, 0, 'g', 3)));
    }
}

QTEST_APPLESS_MAIN(TestThyristorDigits)
#include "tst_thyristordigits.moc"
