// SPDX-License-Identifier: GPL-3.0-or-later

#include <cmath>
#include <numbers>

#include <QtTest>

#include "thyristor/circuit.h"
#include "ui/currentoverlay.h"
#include "recordingsurface.h"

using simulation::CircuitParameters;

Q_DECLARE_METATYPE(CircuitParameters)

namespace {

// The textbook's closed form, apart from the model: in each period zero until
// ωt = α, then the forced sine and the load's decay until the current is back
// at zero, at β (found here by bisection).
class ClosedForm {
public:
    explicit ClosedForm(const CircuitParameters& p)
        : m_vm(p.Vm)
        , m_omega(2 * std::numbers::pi * p.f)
        , m_r(p.R)
        , m_x(m_omega * p.L)
        , m_theta(std::atan2(m_x, p.R))
        , m_alpha(p.alpha * std::numbers::pi / 180)
    {
        double low = m_alpha + 1e-9;
        double high = low;
        while (Conducting(high) > 0)
            high += 1e-3;
        for (int k = 0; k < 200; ++k) {
            const double middle = (low + high) / 2;
            (Conducting(middle) > 0 ? low : high) = middle;
        }
        m_beta = low;
    }

    double operator()(double t) const
    {
        const double phase = std::fmod(m_omega * t, 2 * std::numbers::pi);
        return phase >= m_alpha && phase <= m_beta ? std::max(Conducting(phase), 0.0) : 0;
    }

private:
    double Conducting(double wt) const
    {
        return m_vm / std::hypot(m_r, m_x) * (std::sin(wt - m_theta) - std::sin(m_alpha - m_theta) * std::exp(-(wt - m_alpha) * m_r / m_x));
    }

    double m_vm, m_omega, m_r, m_x, m_theta, m_alpha;
    double m_beta = 0;
};

} // namespace

class TestCurrentOverlay : public QObject {
    Q_OBJECT

private slots:
    void lineOnBothSurfaces_data();
    void lineOnBothSurfaces();
    void refusedValuesDrawNothing();
};

void TestCurrentOverlay::lineOnBothSurfaces_data()
{
    QTest::addColumn<CircuitParameters>("command");
    QTest::addColumn<int>("segments");
    QTest::newRow("defaults") << CircuitParameters{2000, 0.165, 90, 1000, 100, 320} << 4096;
    QTest::newRow("50 Hz: a segment every half degree") << CircuitParameters{100, 50, 30, 10, 0.05, 320} << 113098;
    QTest::newRow("N plays no part") << CircuitParameters{2000, 0.165, 45, 1000, 100, -7} << 4096;
}

void TestCurrentOverlay::lineOnBothSurfaces()
{
    QFETCH(CircuitParameters, command);
    QFETCH(int, segments);

    Journal journal;
    RecordingSurface pic1(&journal);
    RecordingSurface pic2(&journal);
    ui::DrawThyristorCurrent(command, {&pic1, &pic2});
    for (const RecordingSurface* pic : {&pic1, &pic2}) {
        // Nothing but yellow lines, joined end to end over the command's 0 … 3.1416 s.
        QCOMPARE(pic->operations.size(), static_cast<std::size_t>(segments));
        QCOMPARE(pic->OfKind(Operation::Line).size(), pic->operations.size());
        const std::vector<Operation>& lines = pic->operations;
        QCOMPARE(lines.front().a, 0.0f);
        QCOMPARE(lines.front().b, 0.0f);
        QCOMPARE(lines.back().c, 3.1416f);
        const ClosedForm current(command);
        double worst = 0;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            QCOMPARE(lines[k].colour, std::optional<plotting::Colour>(0x00FFFF));
            if (k > 0) {
                QCOMPARE(lines[k].a, lines[k - 1].c);
                QCOMPARE(lines[k].b, lines[k - 1].d);
                QVERIFY(lines[k].a > lines[k - 1].a);
            }
            // At its own time in double precision; the surface gets it in single.
            const double t = 3.1416 * static_cast<double>(k + 1) / segments;
            QCOMPARE(lines[k].c, static_cast<float>(t));
            worst = std::max(worst, std::abs(lines[k].d - current(t)));
        }
        // To single precision, as the surface takes coordinates.
        QVERIFY2(worst <= 1e-6 * command.Vm / command.R, qPrintable(QString::number(worst)));
    }
    // The whole line on the left plot, then the whole line on the right.
    QCOMPARE(pic1.operations.back().sequence + 1, pic2.operations.front().sequence);
}

void TestCurrentOverlay::refusedValuesDrawNothing()
{
    RecordingSurface pic1;
    RecordingSurface pic2;
    QVERIFY_THROWS_EXCEPTION(thyristor::InvalidCircuit,
                             ui::DrawThyristorCurrent({2000, 0, 90, 1000, 100, 320}, {&pic1, &pic2}));
    QVERIFY(pic1.operations.empty() && pic2.operations.empty());
}

QTEST_MAIN(TestCurrentOverlay)
#include "tst_currentoverlay.moc"
