// SPDX-License-Identifier: GPL-3.0-or-later

#include <optional>
#include <vector>

#include <QtTest>

#include "command/resultnames.h"
#include "plotting/pointrecord.h"
#include "plotting/viewport.h"
#include "ui/plotreadout.h"

using plotting::DrawnPoint;
using plotting::PixelPoint;
using simulation::CircuitParameters;

namespace {

// One operation on a record: Record on a pixel, Replace, Clear or Resize.
struct Step {
    enum Kind { Record,
                Replace,
                Clear,
                Resize };
    Kind kind;
    // Used only by Record. The defaults here and for the point let a Clear or Resize step be
    // written as just its kind.
    PixelPoint pixel{0, 0};
    DrawnPoint point{0, 0};
};

// What the record must answer for one pixel; an empty point means that it must report nothing
// there.
struct Expected {
    PixelPoint pixel;
    std::optional<DrawnPoint> point;
};

// These two keep the rows of pointRecord_data() short. The pixel given by Again is a mere filler:
// Replace acts on the pixel recorded last.
Step At(int x, int y, float t, float i) { return {Step::Record, {x, y}, {t, i}}; }
Step Again(float t, float i) { return {Step::Replace, {0, 0}, {t, i}}; }

} // namespace

// Lets QTest::addColumn and QFETCH carry these types through QVariant. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(std::vector<Step>)
Q_DECLARE_METATYPE(std::vector<Expected>)
Q_DECLARE_METATYPE(std::optional<DrawnPoint>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<CircuitParameters>)

class TestReadout : public QObject {
    Q_OBJECT

private slots:
    // Each slot with the _data ending fills the table for the slot after it, which then runs once
    // per row. The objects under test are created anew for every row, so rows do not depend on
    // each other.
    void userCoordinates_data();
    void userCoordinates();
    void pointRecord_data();
    void pointRecord();
    void text_data();
    void text();
    void fileNames_data();
    void fileNames();
};

void TestReadout::userCoordinates_data()
{
    QTest::addColumn<QRectF>("range"); // x1, y1 as the top-left, x2, y2 as the bottom-right corner
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QPointF>("user");
    QTest::addColumn<QPointF>("extent");

    // The rectangle is deliberately upside down: its top is 4 and its bottom -4, so y grows
    // upwards as in a plot. QRectF keeps the corners as given.
    const QRectF plot(QPointF(-4, 4), QPointF(4, -4));
    const QSize plotSize(369, 313);
    // User units per pixel. The y part is negative because going one pixel down the window lowers
    // the value.
    const QPointF plotExtent(8.0 / 369, -8.0 / 313);
    QTest::newRow("top-left corner") << plot << plotSize << QPointF(0, 0) << QPointF(-4, 4) << plotExtent;
    QTest::newRow("bottom-right corner") << plot << plotSize << QPointF(369, 313) << QPointF(4, -4) << plotExtent;
    // With 369 columns numbered from 0, the middle one is 184 and its centre 184.5; likewise 156.5
    // for 313 rows. Both fall on user coordinate 0.
    QTest::newRow("centre of the middle pixel") << plot << plotSize << QPointF(184.5, 156.5) << QPointF(0, 0) << plotExtent;
    // Traced: 25 of 100 pixels across a width of 10 is 2.5, and 10 of 50 pixels down a height of 5
    // is 1.
    QTest::newRow("y downwards, origin off centre")
        << QRectF(QPointF(0, 0), QPointF(10, 5)) << QSize(100, 50) << QPointF(25, 10) << QPointF(2.5, 1)
        << QPointF(0.1, 0.1);
    // Traced: -1 + 2 * 50 / 200 is -0.5 and 1 - 2 * 75 / 100 is -0.5, while a pixel is 0.01 wide
    // and 0.02 high.
    QTest::newRow("unequal units") << QRectF(QPointF(-1, 1), QPointF(1, -1)) << QSize(200, 100)
                                   << QPointF(50, 75) << QPointF(-0.5, -0.5) << QPointF(0.01, -0.02);
}

void TestReadout::userCoordinates()
{
    QFETCH(QRectF, range);
    QFETCH(QSize, size);
    QFETCH(QPointF, position);
    QFETCH(QPointF, user);
    QFETCH(QPointF, extent);

    plotting::Viewport viewport(size.width(), size.height());
    // The scale is passed as float. The rows use small whole numbers for the range, which float
    // holds exactly, so the tight tolerances below can be met.
    viewport.SetScale(float(range.left()), float(range.top()), float(range.right()), float(range.bottom()));
    const auto at = viewport.UserAt(position.x(), position.y());
    QVERIFY2(qAbs(at.x - user.x()) < 1e-12 && qAbs(at.y - user.y()) < 1e-12,
             qPrintable(QStringLiteral("%1, %2").arg(at.x).arg(at.y)));
    QVERIFY(qAbs(viewport.PixelExtent().x - extent.x()) < 1e-15);
    QVERIFY(qAbs(viewport.PixelExtent().y - extent.y()) < 1e-15);

    // The centre of every pixel maps back onto that pixel.
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Half a pixel in is as far from the edges as possible, so rounding the coordinates to
            // float for PixelAt() does not tip them into a neighbouring pixel.
            const auto centre = viewport.UserAt(x + 0.5, y + 0.5);
            const auto pixel = viewport.PixelAt(float(centre.x), float(centre.y));
            QVERIFY(pixel);
            // Fails by hand to name the pixel concerned, which a plain check would not show among
            // the 115497 pixels of the larger area.
            if (pixel->x != x || pixel->y != y)
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2 came back as %3, %4").arg(x).arg(y).arg(pixel->x).arg(pixel->y)));
        }
    }
}

void TestReadout::pointRecord_data()
{
    QTest::addColumn<std::vector<Step>>("steps");
    QTest::addColumn<std::vector<Expected>>("expected");

    // On an area of 5 x 4 pixels.
    QTest::newRow("nothing drawn") << std::vector<Step>{} << std::vector<Expected>{{{0, 0}, {}}, {{4, 3}, {}}};
    // Clearing has to work on a record that has no used rows yet, as well as on one that holds a
    // point.
    QTest::newRow("cleared before any point") << std::vector<Step>{{Step::Clear}, At(3, 2, 1, 10), {Step::Clear}}
                                              << std::vector<Expected>{{{3, 2}, {}}};
    // Replace changes the point of the pixel recorded last without touching others: pixel 1, 1
    // goes from 10 to 20 to 30.
    QTest::newRow("the latest point on a pixel wins")
        << std::vector<Step>{At(1, 1, 1, 10), Again(2, 20), Again(3, 30)}
        << std::vector<Expected>{{{1, 1}, DrawnPoint{3, 30}}, {{2, 1}, {}}};
    QTest::newRow("a pixel keeps its point when the next lands elsewhere")
        << std::vector<Step>{At(1, 1, 1, 10), Again(2, 20), At(2, 1, 3, 30)}
        << std::vector<Expected>{{{1, 1}, DrawnPoint{2, 20}}, {{2, 1}, DrawnPoint{3, 30}}};
    QTest::newRow("coming back to a pixel overwrites it")
        << std::vector<Step>{At(1, 1, 1, 10), At(2, 1, 2, 20), At(1, 1, 3, 30), At(3, 1, 4, 40)}
        << std::vector<Expected>{{{1, 1}, DrawnPoint{3, 30}}, {{2, 1}, DrawnPoint{2, 20}}, {{3, 1}, DrawnPoint{4, 40}}};
    // The rows are used in the order 1, 0, 3, 2, so a clear has to reach both the lowest and the
    // highest one, not just the first and last visited.
    QTest::newRow("clearing forgets the first and last rows used")
        << std::vector<Step>{At(2, 1, 1, 10), At(0, 0, 2, 20), At(4, 3, 3, 30), At(2, 2, 4, 40), {Step::Clear}}
        << std::vector<Expected>{{{2, 1}, {}}, {{0, 0}, {}}, {{4, 3}, {}}, {{2, 2}, {}}};
    // Row 0 was used before the clear and is not used after it; its old point must not come back
    // when recording resumes on rows 1 and 3.
    QTest::newRow("points after a clear")
        << std::vector<Step>{At(0, 0, 1, 10), At(4, 3, 2, 20), {Step::Clear}, At(1, 1, 3, 30), Again(4, 40), At(0, 3, 5, 50)}
        << std::vector<Expected>{{{0, 0}, {}}, {{4, 3}, {}}, {{1, 1}, DrawnPoint{4, 40}}, {{0, 3}, DrawnPoint{5, 50}}};
    // Valid columns are 0 to 4 and valid rows 0 to 3, so 5 and 4 are the first values beyond each
    // edge. Such a lookup must give nothing, while the corner 4, 3 still answers.
    QTest::newRow("outside the area")
        << std::vector<Step>{At(0, 0, 1, 10), At(4, 3, 2, 20)}
        << std::vector<Expected>{{{-1, 0}, {}}, {{5, 0}, {}}, {{0, 4}, {}}, {{0, -1}, {}}, {{4, 3}, DrawnPoint{2, 20}}};
    // The new size equals the old one, and the points must be forgotten even so.
    QTest::newRow("resizing forgets")
        << std::vector<Step>{At(0, 0, 1, 10), At(1, 1, 2, 20), {Step::Resize}}
        << std::vector<Expected>{{{0, 0}, {}}, {{1, 1}, {}}};
}

void TestReadout::pointRecord()
{
    QFETCH(std::vector<Step>, steps);
    QFETCH(std::vector<Expected>, expected);

    plotting::PointRecord record;
    // Gives the record its area; the steps and lookups assume these 5 x 4 pixels.
    record.Resize(5, 4);
    for (const Step& step : steps) {
        switch (step.kind) {
        case Step::Record:
            record.Record(step.pixel, step.point);
            break;
        case Step::Replace:
            record.Replace(step.point);
            break;
        case Step::Clear:
            record.Clear();
            break;
        case Step::Resize:
            record.Resize(5, 4);
            break;
        }
    }
    for (const Expected& e : expected) {
        const auto found = record.At(e.pixel);
        const QString where = QStringLiteral("at %1, %2").arg(e.pixel.x).arg(e.pixel.y);
        // Presence is compared first, so that e.point may be dereferenced below whenever something
        // was found.
        QVERIFY2(found.has_value() == e.point.has_value(), qPrintable(where));
        if (found) {
            // Exact comparison is right here: the record must return the very floats it was given.
            QVERIFY2(found->x == e.point->x && found->y == e.point->y, qPrintable(where));
        }
    }
}

void TestReadout::text_data()
{
    QTest::addColumn<QPointF>("under");
    QTest::addColumn<QPointF>("extent");
    QTest::addColumn<std::optional<DrawnPoint>>("drawn");
    QTest::addColumn<std::optional<double>>("omega");
    QTest::addColumn<QString>("text");

    const std::optional<DrawnPoint> none;
    const QPointF plotPixel(8.0 / 369, -8.0 / 313);
    // The digits follow the pixel size, going one decimal past its leading digit: a pixel of about
    // 0.02 gives three decimals, one of 0.1 in the next row two, and one of 0.00005 after that
    // six.
    QTest::newRow("pointer only, plot at scale 4")
        << QPointF(1.23456, -0.5) << plotPixel << none << std::optional<double>() << "t = 1.235 s   i = -0.500 A";
    QTest::newRow("coarse pixels, fewer digits")
        << QPointF(12.3456, 3) << QPointF(0.108, -0.128) << none << std::optional<double>() << "t = 12.35 s   i = 3.00 A";
    QTest::newRow("fine pixels, more digits")
        << QPointF(0.001234567, 0) << QPointF(5.4e-5, -6.4e-5) << none << std::optional<double>()
        << "t = 0.001235 s   i = 0.000000 A";
    // Small negative values that round to zero must not show as "-0.000".
    QTest::newRow("just below zero reads 0")
        << QPointF(-0.0001, -0.0004) << plotPixel << none << std::optional<double>() << "t = 0.000 s   i = 0.000 A";
    // The phase in degrees comes to 360 times frequency times time, because 2 * 3.1416 in omega
    // cancels against the same pi in the conversion: 360 * 0.165 * 1.5707964 is 93.31.
    QTest::newRow("a drawn point with its phase")
        << QPointF(1.571, 1.984) << plotPixel << std::optional(DrawnPoint{1.5707964F, 1.9843F})
        << std::optional(0.165 * 6.2832)
        << "t = 1.571 s   i = 1.984 A\nPunto dibujado: t = 1.5707964 s, i = 1.9843 A, ω·t = 93.31°";
    // The point's values are floats and are shown with the fewest digits that identify them as
    // such, so 0.1F reads 0.1 rather than its longer double expansion.
    QTest::newRow("a drawn point, shortest float texts")
        << QPointF(0.1, 0) << plotPixel << std::optional(DrawnPoint{0.1F, -3e-8F}) << std::optional(2.0)
        << "t = 0.100 s   i = 0.000 A\nPunto dibujado: t = 0.1 s, i = -3e-08 A, ω·t = 11.46°";
    // Where the full pi would read 67858.72°.
    QTest::newRow("a large phase, with the program's own pi")
        << QPointF(3.1416, 0) << plotPixel << std::optional(DrawnPoint{3.1416F, 0.5F}) << std::optional(60 * 6.2832)
        << "t = 3.142 s   i = 0.000 A\nPunto dibujado: t = 3.1416 s, i = 0.5 A, ω·t = 67858.56°";
    // Without omega the drawn point is still shown and only the phase is left out. A point at 0, 0
    // counts as present.
    QTest::newRow("no command known, no phase")
        << QPointF(0, 0) << plotPixel << std::optional(DrawnPoint{0, 0}) << std::optional<double>()
        << "t = 0.000 s   i = 0.000 A\nPunto dibujado: t = 0 s, i = 0 A";
}

void TestReadout::text()
{
    QFETCH(QPointF, under);
    QFETCH(QPointF, extent);
    QFETCH(std::optional<DrawnPoint>, drawn);
    QFETCH(std::optional<double>, omega);
    QFETCH(QString, text);

    const ui::Readout readout{{under.x(), under.y()}, {extent.x(), extent.y()}, drawn, omega};
    QCOMPARE(ui::ReadoutText(readout), text);
}

void TestReadout::fileNames_data()
{
    QTest::addColumn<QString>("stem");
    QTest::addColumn<std::optional<CircuitParameters>>("parameters");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("name");

    // Resistance 1000, inductance 100 and 320 iterations are the defaults and so stay out of the
    // name, whereas voltage, frequency and angle are included even at their defaults.
    QTest::newRow("defaults") << "corriente" << std::optional(CircuitParameters{2000, 0.165, 90, 1000, 100, 320})
                              << "csv"
                              << "corriente-2000V-0.165Hz-90grados.csv";
    // Without parameters the name is just the stem and the extension.
    QTest::newRow("no command yet") << "ventana" << std::optional<CircuitParameters>() << "png"
                                    << "ventana.png";
    // The hyphen separates the parts and is also the minus sign, so -5 volts gives a double
    // hyphen.
    QTest::newRow("signs and fractions as read")
        << "disparo" << std::optional(CircuitParameters{-5, 0.1, -22.5, 1, 1, 1}) << "png"
        << "disparo--5V-0.1Hz--22.5grados-1ohm-1H-1iteraciones.png";
    // The values lie at the ends of the range of a double, 5e-324 being the smallest above zero;
    // they must appear neither as infinity nor as 0.
    QTest::newRow("extremes") << "conduccion" << std::optional(CircuitParameters{1e308, 5e-324, 0, 1, 1, 1})
                              << "png"
                              << "conduccion-1e+308V-5e-324Hz-0grados-1ohm-1H-1iteraciones.png";
    // Runs that differ in R, L or N alone get names of their own.
    QTest::newRow("only R differs") << "corriente" << std::optional(CircuitParameters{2000, 0.165, 90, 470, 100, 320})
                                    << "csv"
                                    << "corriente-2000V-0.165Hz-90grados-470ohm.csv";
    QTest::newRow("only L differs") << "corriente" << std::optional(CircuitParameters{2000, 0.165, 90, 1000, 0.5, 320})
                                    << "csv"
                                    << "corriente-2000V-0.165Hz-90grados-0.5H.csv";
    QTest::newRow("only N differs, fractional") << "ventana" << std::optional(CircuitParameters{2000, 0.165, 90, 1000, 100, 2500.5})
                                                << "png"
                                                << "ventana-2000V-0.165Hz-90grados-2500.5iteraciones.png";
    QTest::newRow("L and N differ, in field order")
        << "corriente" << std::optional(CircuitParameters{2000, 0.165, 90, 1000, 0.5, 2500}) << "csv"
        << "corriente-2000V-0.165Hz-90grados-0.5H-2500iteraciones.csv";
    // Zero and negative values are named like other values that differ from the defaults; a zero
    // resistance is not taken for a missing one.
    QTest::newRow("zero and negative values") << "corriente" << std::optional(CircuitParameters{2000, 0.165, 90, 0, -100, -320})
                                              << "csv"
                                              << "corriente-2000V-0.165Hz-90grados-0ohm--100H--320iteraciones.csv";
}

void TestReadout::fileNames()
{
    QFETCH(QString, stem);
    QFETCH(std::optional<CircuitParameters>, parameters);
    QFETCH(QString, extension);
    QFETCH(QString, name);
    QCOMPARE(command::ResultFileName(stem, parameters, extension), name);
}

QTEST_MAIN(TestReadout)
#include "tst_readout.moc"
