// SPDX-License-Identifier: GPL-3.0-or-later

#include <cmath>
#include <limits>

#include <QtTest>

#include "plotting/axes.h"
#include "plotting/scalecheck.h"
#include "plotting/viewport.h"
#include "recordingsurface.h"

using plotting::kRed;
using plotting::PixelPoint;
using plotting::Viewport;

// Checks the plotting geometry against exact numbers, without drawing to a screen. The tests of
// the scale and the axes run the plotting functions on recording surfaces, then read back the
// stored operations; where order across two surfaces matters, both share one journal, whose
// running counter gives each operation its sequence. The tests of pixels and clipping give a
// viewport a symmetric range and compare what it returns, with an empty optional meaning that
// nothing falls in the area. Tests with a matching _data function run once for each of its rows,
// and columns must be fetched with the names and types declared there.
Q_DECLARE_METATYPE(std::optional<PixelPoint>)

class TestPlotting : public QObject {
    Q_OBJECT

private slots:
    void scaleCheck_data();
    void scaleCheck();
    void axesOnEachSurface();
    void axesInterleaveTheSurfaces();
    void labelText_data();
    void labelText();
    void pixelAt_data();
    void pixelAt();
    void clipLine_data();
    void clipLine();
};

void TestPlotting::scaleCheck_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("default 4") << 4.0 << true;
    QTest::newRow("upper bound 20") << 20.0 << true;
    QTest::newRow("just above, 20.5") << 20.5 << false;
    QTest::newRow("zero") << 0.0 << false;
    // Negative zero compares equal to zero, so a test on the sign bit alone would not be
    // equivalent to the one expected here.
    QTest::newRow("negative zero") << -0.0 << false;
    QTest::newRow("negative") << -4.0 << false;
    QTest::newRow("very small 0.01") << 0.01 << true;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false;
}

// Each surface must receive exactly one operation: the new range if the scale is accepted, a
// clearing if it is refused. The callback must run once on refusal and not at all otherwise.
void TestPlotting::scaleCheck()
{
    QFETCH(double, scale);
    QFETCH(bool, accepted);

    Journal journal;
    RecordingSurface pic1(&journal), pic2(&journal);
    int refusals = 0;
    int messageAt = -1;
    plotting::ApplyScale(scale, pic1, pic2, [&] {
        ++refusals;
        // Takes a number from the counter the surfaces also use, so the moment of the message can
        // be compared with their operations.
        messageAt = journal.next++;
    });

    for (RecordingSurface* pic : {&pic1, &pic2}) {
        QCOMPARE(pic->operations.size(), size_t(1));
        const Operation& op = pic->operations.front();
        if (accepted) {
            // The surfaces record floats, so the double is narrowed first; 0.01, for one, has a
            // different value in each type.
            const auto s = static_cast<float>(scale);
            QCOMPARE(op.kind, Operation::Scale);
            QCOMPARE(op.a, -s);
            QCOMPARE(op.b, s);
            QCOMPARE(op.c, s);
            QCOMPARE(op.d, -s);
        } else {
            // Cleared, and not rescaled: the range on entry stays.
            QCOMPARE(op.kind, Operation::Cls);
            // Checked for both surfaces, so neither may still be waiting to be cleared when the
            // message comes.
            QVERIFY(op.sequence < messageAt);
        }
    }
    QCOMPARE(refusals, accepted ? 0 : 1);
    if (!accepted) {
        QVERIFY(pic1.operations.front().sequence < pic2.operations.front().sequence);
    }
}

void TestPlotting::axesOnEachSurface()
{
    RecordingSurface pic1, pic2;
    plotting::DrawAxes(pic1, pic2);

    for (RecordingSurface* pic : {&pic1, &pic2}) {
        const auto& ops = pic->operations;
        // Two axis lines and 21 ticks of eight operations make 170 for each surface. Checking the
        // size first also keeps the indexing below within bounds.
        QCOMPARE(ops.size(), size_t(2 + 21 * 8));

        QCOMPARE(ops[0].kind, Operation::Line);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments. Arrays compare their floats exactly, while QCOMPARE on two plain floats
        // allows a small relative difference.
        QCOMPARE((std::array{ops[0].a, ops[0].b, ops[0].c, ops[0].d}), (std::array{-20.f, 0.f, 20.f, 0.f}));
        QCOMPARE(ops[0].colour, std::optional(kRed));
        QCOMPARE((std::array{ops[1].a, ops[1].b, ops[1].c, ops[1].d}), (std::array{0.f, 20.f, 0.f, -20.f}));
        QCOMPARE(ops[1].colour, std::optional(kRed));

        // Per tick: x tick, y tick, x label, y label; ticks and labels in the
        // foreground colour.
        const float minus02 = static_cast<float>(-0.2);
        for (int j = 0; j < 21; ++j) {
            // Ticks run from -20 to 20 in steps of 2: j = 0 gives -20, j = 10 gives 0 and j = 20
            // gives 20.
            const int k = -20 + 2 * j;
            const auto kf = static_cast<float>(k);
            const Operation* op = &ops[2 + 8 * size_t(j)];
            QCOMPARE(op[0].kind, Operation::Line);
            QCOMPARE((std::array{op[0].a, op[0].b, op[0].c, op[0].d}), (std::array{kf, minus02, kf, 0.2f}));
            QVERIFY(!op[0].colour);
            QCOMPARE(op[1].kind, Operation::Line);
            QCOMPARE((std::array{op[1].a, op[1].b, op[1].c, op[1].d}), (std::array{minus02, kf, 0.2f, kf}));
            QVERIFY(!op[1].colour);
            QCOMPARE(op[2].kind, Operation::CurrentX);
            // The offset is applied in double and the result narrowed once, so the expected value
            // is rounded only at the end.
            QCOMPARE(op[2].a, static_cast<float>(k - 0.2));
            QCOMPARE(op[3].kind, Operation::CurrentY);
            QCOMPARE(op[3].a, static_cast<float>(-0.3));
            QCOMPARE(op[4].kind, Operation::Print);
            QCOMPARE(op[4].value, k);
            QCOMPARE(op[5].kind, Operation::CurrentX);
            QCOMPARE(op[5].a, 0.3f);
            QCOMPARE(op[6].kind, Operation::CurrentY);
            QCOMPARE(op[6].a, static_cast<float>(k + 0.2));
            QCOMPARE(op[7].kind, Operation::Print);
            QCOMPARE(op[7].value, k);
        }
        const auto prints = pic->OfKind(Operation::Print);
        // The tick at 0 is not skipped: its x label and its y label both print, so zero appears
        // twice.
        QCOMPARE(std::count_if(prints.begin(), prints.end(), [](const Operation& p) { return p.value == 0; }), 2);
    }
}

void TestPlotting::axesInterleaveTheSurfaces()
{
    Journal journal;
    RecordingSurface pic1(&journal), pic2(&journal);
    plotting::DrawAxes(pic1, pic2);

    // Both axes on Pic1, both on Pic2, then each tick value on Pic1 before Pic2.
    QCOMPARE(pic1.operations[1].sequence, 1);
    QCOMPARE(pic2.operations[0].sequence, 2);
    for (size_t j = 0; j < 21; ++j) {
        // The four axis lines take sequences 0 to 3, and each tick takes 16, eight per surface.
        // For j = 1 the first surface starts at 20 and the second at 28.
        const int first = 4 + 16 * int(j);
        QCOMPARE(pic1.operations[2 + 8 * j].sequence, first);
        QCOMPARE(pic2.operations[2 + 8 * j].sequence, first + 8);
    }
}

void TestPlotting::labelText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("negative") << -4 << QByteArray("-4");
    QTest::newRow("zero") << 0 << QByteArray("0");
    QTest::newRow("two digits") << 12 << QByteArray("12");
    QTest::newRow("outermost") << -20 << QByteArray("-20");
}

void TestPlotting::labelText()
{
    QFETCH(int, value);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(plotting::LabelText(value)), text);
}

void TestPlotting::pixelAt_data()
{
    const float inf = std::numeric_limits<float>::infinity();
    QTest::addColumn<float>("scale");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<std::optional<PixelPoint>>("expected");

    // A 369 x 313 area, the plots' size.
    QTest::newRow("origin, scale 4") << 4.f << 0.f << 0.f << std::optional(PixelPoint{184, 156});
    QTest::newRow("top-left corner") << 4.f << -4.f << 4.f << std::optional(PixelPoint{0, 0});
    // The area is half open: x = 4 maps to column 369, one past the last column, 368.
    QTest::newRow("right edge is outside") << 4.f << 4.f << 0.f << std::optional<PixelPoint>();
    QTest::newRow("bottom edge is outside") << 4.f << 0.f << -4.f << std::optional<PixelPoint>();
    QTest::newRow("just inside bottom-right") << 4.f << 3.99f << -3.99f << std::optional(PixelPoint{368, 312});
    // The distance is measured down from the top: (20 - 10) / 40 * 313 = 78.25, so row 78.
    QTest::newRow("y points up") << 20.f << 0.f << 10.f << std::optional(PixelPoint{184, 78});
    // The position would be about 4.6e31 pixels, far beyond an int, so the range has to be checked
    // before any conversion.
    QTest::newRow("far away") << 4.f << 1e30f << 1.f << std::optional<PixelPoint>();
    QTest::newRow("infinite") << 4.f << 1.f << -inf << std::optional<PixelPoint>();
    QTest::newRow("NaN") << 4.f << std::nanf("") << 1.f << std::optional<PixelPoint>();
    QTest::newRow("range of zero width") << 0.f << 0.f << 0.f << std::optional<PixelPoint>();
}

void TestPlotting::pixelAt()
{
    QFETCH(float, scale);
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(std::optional<PixelPoint>, expected);

    Viewport viewport(369, 313);
    // The order is left, top, right, bottom; a top greater than the bottom makes y grow upwards.
    viewport.SetScale(-scale, scale, scale, -scale);
    const auto actual = viewport.PixelAt(x, y);
    QCOMPARE(actual.has_value(), expected.has_value());
    if (expected) {
        QCOMPARE(actual->x, expected->x);
        QCOMPARE(actual->y, expected->y);
    }
}

void TestPlotting::clipLine_data()
{
    QTest::addColumn<float>("scale");
    // QRectF keeps a negative width or height as given, so it can carry a line's direction.
    QTest::addColumn<QRectF>("line"); // from (x, y) to (x + width, y + height)
    QTest::addColumn<QLine>("expected");

    // Clipped ends lie just beyond the 369 by 313 area, not on its border pixels.
    QTest::newRow("x axis at scale 4") << 4.f << QRectF(-20, 0, 40, 0) << QLine(-1, 156, 370, 156);
    QTest::newRow("y axis at scale 4") << 4.f << QRectF(0, 20, 0, -40) << QLine(184, -1, 184, 314);
    QTest::newRow("inside stays whole") << 20.f << QRectF(0, 0, 10, 10) << QLine(184, 156, 276, 78);
    QTest::newRow("huge coordinates") << 0.01f << QRectF(-1e30, 0, 2e30, 0) << QLine(-1, 156, 370, 156);
    QTest::newRow("diagonal through a corner") << 4.f << QRectF(-8, 8, 16, -16) << QLine(-1, -1, 369, 313);
    // A default QLine is null and stands for no line at all, so a row expecting a single-point
    // line could not be told apart from it.
    QTest::newRow("entirely outside") << 4.f << QRectF(5, 5, 1, 1) << QLine();
    QTest::newRow("zero-width range") << 0.f << QRectF(-1, 0, 2, 0) << QLine();
}

void TestPlotting::clipLine()
{
    QFETCH(float, scale);
    QFETCH(QRectF, line);
    QFETCH(QLine, expected);

    Viewport viewport(369, 313);
    viewport.SetScale(-scale, scale, scale, -scale);
    // The far end is added up in double before narrowing to float.
    const auto actual = viewport.ClipLine(float(line.left()), float(line.top()),
                                          float(line.left() + line.width()),
                                          float(line.top() + line.height()));
    QCOMPARE(actual.has_value(), !expected.isNull());
    if (actual) {
        // Where a clipped end falls is a matter of rounding: one pixel either way.
        const QLine got(actual->from.x, actual->from.y, actual->to.x, actual->to.y);
        QVERIFY2(std::abs(got.x1() - expected.x1()) <= 1 && std::abs(got.y1() - expected.y1()) <= 1
                     && std::abs(got.x2() - expected.x2()) <= 1 && std::abs(got.y2() - expected.y2()) <= 1,
                 qPrintable(QStringLiteral("(%1,%2)-(%3,%4)").arg(got.x1()).arg(got.y1()).arg(got.x2()).arg(got.y2())));
    }
}

QTEST_APPLESS_MAIN(TestPlotting)
#include "tst_plotting.moc"
