// SPDX-License-Identifier: GPL-3.0-or-later

#include <cmath>
#include <limits>

#include <QtTest>

#include "plotting/runtimeerror.h"
#include "simulation/circuitrun.h"
#include "recordingsurface.h"

using plotting::kCyan;
using plotting::kMagenta;
using plotting::RunTimeError;
using plotting::RunTimeErrorKind;
using simulation::CircuitParameters;
using simulation::RunCircuit;

// Checks simulation::RunCircuit by letting it draw into two recording surfaces and comparing the
// recorded points with known counts, colours, times and currents. Run is the shared harness: its
// constructor performs one complete run and keeps the surfaces and the kind of a run-time error
// for the test to look at. Defaults and With supply the circuits, and ClosedForm gives the exact
// current against which the numerical one is measured. The two declarations here let QFETCH carry
// these types through the data tables.
Q_DECLARE_METATYPE(CircuitParameters)
Q_DECLARE_METATYPE(RunTimeErrorKind)

namespace {

CircuitParameters Defaults()
{
    // In the order Vm, f, alpha, R, L, N; the rows that write out a whole CircuitParameters rely
    // on the same order.
    return {2000, 0.165, 90, 1000, 100, 320};
}

// Changes one field, named by a member pointer, in a copy of p, so calls nest: With(f, 1e307,
// With(N, 1e-10)) alters both fields and leaves the others at their defaults.
CircuitParameters With(double CircuitParameters::*field, double value,
                       CircuitParameters p = Defaults())
{
    p.*field = value;
    return p;
}

// A run-time error ends up in fault while the surfaces keep what was drawn before it, so a test
// can count the points that preceded a failure. An empty fault means that RunCircuit returned,
// which includes a run stopped by its observer.
struct Run {
    RecordingSurface pic1;
    RecordingSurface pic2;
    std::optional<RunTimeErrorKind> fault;

    explicit Run(const CircuitParameters& p, const simulation::ProgressObserver& progress = {})
    {
        try {
            RunCircuit(p, pic1, pic2, progress);
        } catch (const RunTimeError& e) {
            fault = e.kind();
        }
    }
};

// The closed-form current of the series R-L circuit switched on at t = 0,
// plus the free response to a starting current i0.
double ClosedForm(const CircuitParameters& p, double t, double i0 = 0)
{
    const double w = p.f * 6.2832;
    const double z = std::hypot(p.R, w * p.L);
    const double phi = std::atan(w * p.L / p.R);
    const double decay = std::exp(-p.R * t / p.L);
    // At t = 0 the two sines cancel and the result is i0; once R t / L is large the steady sine
    // remains alone. L must not be 0.
    return p.Vm / z * (std::sin(w * t - phi) + std::sin(phi) * decay) + i0 * decay;
}

} // namespace

class TestCircuitRun : public QObject {
    Q_OBJECT

private slots:
    void defaults();
    void matchesClosedForm_data();
    void matchesClosedForm();
    void routing_data();
    void routing();
    void phaseEqualToFiringAngleStaysLeft();
    void faults_data();
    void faults();
    void progressCanStopTheRun();
};

void TestCircuitRun::defaults()
{
    Run run(Defaults());
    QVERIFY(!run.fault);
    // The phase grows by 0.165 · 6.2832 · 3.1416 / 320 = 0.010178 per point and the firing angle
    // is 1.5708, so n = 154 (1.5674) is the last point on the left. That makes 155 points after
    // the start point, and 166 for n = 155 to 320.
    QCOMPARE(run.pic1.operations.size(), size_t(1 + 155));
    QCOMPARE(run.pic2.operations.size(), size_t(166));

    const Operation& start = run.pic1.operations.front();
    QCOMPARE(start.kind, Operation::PSet);
    QCOMPARE(start.a, 0.0f);
    QCOMPARE(start.b, 0.0f);

    // Point n of the run sits at t = n h, on the left up to n = 154.
    const double h = 3.1416 / 320;
    double peak = 0;
    for (int n = 0; n <= 320; ++n) {
        const Operation& op = n <= 154 ? run.pic1.operations[size_t(n) + 1]
                                       : run.pic2.operations[size_t(n) - 155];
        QCOMPARE(op.kind, Operation::PSet);
        QCOMPARE(*op.colour, n <= 154 ? kCyan : kMagenta);
        QCOMPARE(op.a, static_cast<float>(n * h));
        peak = std::max(peak, double(op.b));
    }
    QCOMPARE(run.pic2.operations.back().a, 3.1416f);
    QVERIFY2(peak > 1.95 && peak < 2.0, qPrintable(QString::number(peak)));
    QVERIFY(std::fabs(run.pic2.operations.back().b) < 0.05);
}

void TestCircuitRun::matchesClosedForm_data()
{
    QTest::addColumn<CircuitParameters>("p");
    QTest::addColumn<double>("tolerance");

    QTest::newRow("defaults") << Defaults() << 1e-6;
    QTest::newRow("fast decay, 50 Hz") << CircuitParameters{311, 50, 90, 10, 0.05, 200000} << 1e-6;
    // 60 steps of hR/L = 0.52: RK4's own error reaches a few milliamperes.
    QTest::newRow("coarse steps") << CircuitParameters{100, 1, 0, 10, 1, 60} << 5e-3;
}

void TestCircuitRun::matchesClosedForm()
{
    QFETCH(CircuitParameters, p);
    QFETCH(double, tolerance);
    p.alpha = -1; // every computed point on the right
    Run run(p);
    QVERIFY(!run.fault);
    const auto& points = run.pic2.operations;
    QCOMPARE(points.size(), size_t(std::floor(p.N)) + 1);

    // Step 0 takes the current from 0 to i(h); step 1 starts again from t = 0,
    // so from then on the run follows the circuit started with the current i(h).
    const double h = 3.1416 / p.N;
    const double i0 = ClosedForm(p, h);
    double worst = 0;
    for (size_t n = 1; n < points.size(); ++n) {
        const double t = double(n) * h;
        const double expected = ClosedForm(p, t, i0);
        // The points carry single precision.
        const double allowed = tolerance + std::fabs(expected) * 1e-7;
        // Keeps the largest excess over the allowance; it stays 0 while no point exceeds it. The
        // 1e-7 covers a float's rounding, about 6e-8 of the value.
        worst = std::max(worst, std::fabs(points[n].b - expected) - allowed);
    }
    QVERIFY2(worst <= 0, qPrintable(QStringLiteral("off by %1 beyond the tolerance").arg(worst)));
}

void TestCircuitRun::routing_data()
{
    QTest::addColumn<CircuitParameters>("p");
    QTest::addColumn<int>("left");  // computed points on Pic1, after the start point
    QTest::addColumn<int>("right"); // computed points on Pic2
    QTest::addColumn<float>("lastTime");

    const float end = 3.1416f;
    QTest::newRow("defaults") << Defaults() << 155 << 166 << end;
    QTest::newRow("alpha beyond every phase") << With(&CircuitParameters::alpha, 1000) << 321 << 0 << end;
    QTest::newRow("negative alpha") << With(&CircuitParameters::alpha, -1) << 0 << 321 << end;
    QTest::newRow("zero frequency, zero alpha") << CircuitParameters{2000, 0, 0, 1000, 100, 320} << 321 << 0 << end;
    // Here h = 3.1416 / 10.5 = 0.2992 and n runs to 10. The phase grows by 0.3102 per point, so n
    // = 5 (1.551) is still below 1.5708 and n = 6 is not: 6 points left, 5 right.
    QTest::newRow("fractional N") << With(&CircuitParameters::N, 10.5) << 6 << 5
                                  << static_cast<float>(10 * (3.1416 / 10.5));
    QTest::newRow("N below one") << With(&CircuitParameters::N, 0.5) << 1 << 0 << 0.0f;
    QTest::newRow("negative N") << With(&CircuitParameters::N, -5) << 0 << 0 << 0.0f;
    QTest::newRow("decimal comma frequency") << With(&CircuitParameters::f, 0) << 321 << 0 << end;
}

void TestCircuitRun::routing()
{
    QFETCH(CircuitParameters, p);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(float, lastTime);

    Run run(p);
    QVERIFY(!run.fault);
    QCOMPARE(int(run.pic1.operations.size()), 1 + left);
    QCOMPARE(int(run.pic2.operations.size()), right);
    for (const Operation& op : run.pic1.operations)
        QCOMPARE(*op.colour, kCyan);
    for (const Operation& op : run.pic2.operations)
        QCOMPARE(*op.colour, kMagenta);
    // With no computed points, as for N = -5, the last one is the start point at t = 0.
    const Operation& last = right ? run.pic2.operations.back() : run.pic1.operations.back();
    QCOMPARE(last.a, lastTime);
    if (p.f == 0) {
        for (const Operation& op : run.pic1.operations)
            QCOMPARE(op.b, 0.0f);
    }
}

void TestCircuitRun::phaseEqualToFiringAngleStaysLeft()
{
    // Find a firing angle whose radians equal the phase of point 100 exactly.
    CircuitParameters p = Defaults();
    const double h = 3.1416 / p.N;
    // The order of the factors matters: another grouping may round to a neighbouring double, and
    // the exact equality this test rests on would be lost.
    const double theta = p.f * 6.2832 * (0 + 100 * h);
    double alpha = theta / (3.1416 / 180);
    // The division above may land a few doubles away, so alpha moves one representable value at a
    // time towards the one whose product gives theta.
    for (int tries = 0; tries < 8 && (3.1416 / 180) * alpha != theta; ++tries)
        alpha = std::nextafter(alpha, (3.1416 / 180) * alpha < theta ? 1e9 : -1e9);
    QCOMPARE((3.1416 / 180) * alpha, theta);

    p.alpha = alpha;
    Run equal(p);
    QCOMPARE(int(equal.pic1.operations.size()), 1 + 101); // n = 0 .. 100

    // One double less is enough to send point 100 to the right, so the boundary has no slack:
    // equal stays left, greater goes right.
    p.alpha = std::nextafter(alpha, -1e9);
    Run below(p);
    QCOMPARE(int(below.pic1.operations.size()), 1 + 100);
}

void TestCircuitRun::faults_data()
{
    QTest::addColumn<CircuitParameters>("p");
    QTest::addColumn<RunTimeErrorKind>("kind");
    QTest::addColumn<int>("drawnBefore"); // points on both surfaces before the fault

    // The count shows where a fault arises: 0 while the step or the angular frequency is worked
    // out, 1 once the start point has been drawn.
    QTest::newRow("zero steps") << With(&CircuitParameters::N, 0) << RunTimeErrorKind::DivisionByZero << 0;
    QTest::newRow("negative zero steps") << With(&CircuitParameters::N, -0.0) << RunTimeErrorKind::DivisionByZero << 0;
    QTest::newRow("zero inductance") << With(&CircuitParameters::L, 0) << RunTimeErrorKind::InvalidOperation << 1;
    QTest::newRow("slope overflows")
        << CircuitParameters{1e308, 0.165, 90, 1000, 1e-300, 320} << RunTimeErrorKind::Overflow << 1;
    QTest::newRow("angular frequency overflows")
        << With(&CircuitParameters::f, 1e308) << RunTimeErrorKind::Overflow << 0;
    // The angular frequency, 6.3e307, still fits a double, but h = 3.1416 / 1e-10 = 3.1e10 takes
    // its product with the time beyond the range.
    QTest::newRow("sine argument overflows")
        << With(&CircuitParameters::f, 1e307, With(&CircuitParameters::N, 1e-10))
        << RunTimeErrorKind::Overflow << 1;
    // Infinity times sin(0) is not a number, hence an invalid operation and not an overflow.
    QTest::newRow("infinite amplitude")
        << With(&CircuitParameters::Vm, std::numeric_limits<double>::infinity())
        << RunTimeErrorKind::InvalidOperation << 1;
    QTest::newRow("infinite firing angle")
        << With(&CircuitParameters::alpha, std::numeric_limits<double>::infinity())
        << RunTimeErrorKind::Overflow << 1;
}

void TestCircuitRun::faults()
{
    QFETCH(CircuitParameters, p);
    QFETCH(RunTimeErrorKind, kind);
    QFETCH(int, drawnBefore);

    Run run(p);
    QVERIFY(run.fault);
    QCOMPARE(*run.fault, kind);
    QCOMPARE(int(run.pic1.operations.size() + run.pic2.operations.size()), drawnBefore);
}

void TestCircuitRun::progressCanStopTheRun()
{
    CircuitParameters p = With(&CircuitParameters::N, 10000);
    p.alpha = -1;

    std::vector<double> seen;
    Run full(p, [&](double n, double N) {
        seen.push_back(n);
        return N == 10000;
    });
    // The observer is called after 4096 points and again after 8192, at n = 4095 and 8191; a third
    // call would fall at 12287, beyond N. Refusing at the first call leaves points 0 to 4095 and
    // is no fault.
    QCOMPARE(seen, (std::vector<double>{4095, 8191}));
    QCOMPARE(full.pic2.operations.size(), size_t(10001));

    Run stopped(p, [](double, double) { return false; });
    QCOMPARE(stopped.pic2.operations.size(), size_t(4096));
    QVERIFY(!stopped.fault);
}

QTEST_APPLESS_MAIN(TestCircuitRun)
#include "tst_circuitrun.moc"
