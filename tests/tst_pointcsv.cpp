// SPDX-License-Identifier: GPL-3.0-or-later

#include <algorithm>
#include <array>
#include <charconv>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>

#include <sched.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QtTest>

#include "output/nonfinite.h"
#include "output/pointcsv.h"
#include "output/thyristorcsv.h"
#include "plotting/runtimeerror.h"
#include "simulation/circuitrun.h"
#include "numericlocale.h"
#include "recordingsurface.h"

using output::CsvFormat;
using output::PointCsvWriter;
using simulation::CircuitParameters;

// QtTest carries a data row's values through Qt's meta-type system, so a type must be declared to
// it before addColumn and QFETCH can use it. The macro specialises a template of Qt's own, which
// is why it stands here at global scope and not in the unnamed namespace below.
Q_DECLARE_METATYPE(CircuitParameters)
Q_DECLARE_METATYPE(CsvFormat)

namespace {

const std::string kHeader = "t_s,i_A,grafica\n";
const std::string kSpreadsheetHeader = "t_s;i_A;grafica\n";

// This process's threads that have not ended: one that has exited can stay
// listed, as a zombie, for a moment after its join returned.
int Threads()
{
    // Linux lists one directory per thread here, the calling thread's included, so a process
    // without helpers counts 1. Callers therefore compare two counts and do not read one as the
    // number of helpers.
    int alive = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // gone meanwhile
        // The state follows the name's closing parenthesis.
        const QByteArray line = stat.readAll();
        // The name may itself hold a parenthesis, so the last one is sought: in "12 (a) b) S 1" it
        // is at 8, and the state letter at 10. Without any, lastIndexOf gives -1 and the sum is 1,
        // which the test for more than 1 turns away.
        const qsizetype state = line.lastIndexOf(')') + 2;
        if (state > 1 && state < line.size() && line[state] != 'Z' && line[state] != 'X')
            ++alive;
    }
    return alive;
}

// The writer's whole output, however it was chunked.
struct Collected {
    std::string text;
    int chunks = 0;
    std::size_t largestChunk = 0;
    int mostThreads = 0; // of the process while the chunks came

    // The sink keeps a pointer to this object, so a Collected must stay where it is and outlive
    // the writer's calls. The tests declare it before the writer for that reason.
    output::ByteSink Sink()
    {
        return [this](std::string_view chunk) {
            text.append(chunk);
            ++chunks;
            largestChunk = std::max(largestChunk, chunk.size());
            // Sampled from within the sink, while the run is still going, because the helpers may
            // be gone once it is over. The maximum is kept since helpers need not be there yet at
            // the first chunk.
            mostThreads = std::max(mostThreads, Threads());
            return true;
        };
    }
};

// The writer's output for the whole run of `p`.
Collected Written(const CircuitParameters& p, CsvFormat format = CsvFormat::Plain)
{
    // The text counts as whole only after Finish has succeeded, so nothing reads it earlier. A
    // failure ends the program through qFatal because QVERIFY leaves its function with a bare
    // return, which a function that returns a value cannot have.
    Collected out;
    RecordingSurface pic1, pic2;
    PointCsvWriter csv(out.Sink(), format);
    simulation::RunCircuit(p, pic1, pic2, {}, &csv);
    if (!csv.Finish())
        qFatal("a sink that takes everything failed");
    return out;
}

QList<QByteArray> Lines(const std::string& text)
{
    // Text that ends in a newline splits into one empty piece too many: "a\nb\n" gives "a", "b"
    // and "". Dropping just that piece makes the size the number of lines, with the header at
    // index 0 and the start point at 1, while a blank line before the end would still be counted.
    QList<QByteArray> lines = QByteArray::fromStdString(text).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

double Parse(const QByteArray& text)
{
    // from_chars ignores the locale and reads a point as the decimal mark. It stops quietly at the
    // first character it cannot use, so "0,5" would pass as 0; comparing the end pointer with the
    // end of the text is what rejects such leftovers. Empty text is rejected through the error
    // code.
    double value = std::numeric_limits<double>::quiet_NaN();
    const auto [end, error] = std::from_chars(text.constData(), text.constData() + text.size(), value);
    if (error != std::errc() || end != text.constData() + text.size())
        qFatal("not a whole number text: %s", text.constData());
    return value;
}

// As the run narrows for drawing: beyond float's range, held at its edge.
float Narrowed(double value)
{
    // The clamp must come before the cast, because converting a double outside float's range is
    // undefined in C++. So 1e39 becomes float's largest value, about 3.4028e38, and not an
    // infinity.
    constexpr double kMax = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(value, -kMax, kMax));
}

// Keeps the calling thread, and the threads it starts, to the first `count`
// processors it may use, for as long as it lives.
class FewerProcessors {
public:
    // Picks from the processors already allowed, not from number 0 upwards: with 2, 3 and 5
    // allowed and a count of 2, the new set is 2 and 3. If fewer than `count` are allowed, or the
    // set cannot be read, nothing changes and done() stays false.
    explicit FewerProcessors(int count)
    {
        CPU_ZERO(&m_old);
        if (sched_getaffinity(0, sizeof m_old, &m_old) != 0 || CPU_COUNT(&m_old) < count)
            return;
        cpu_set_t fewer;
        CPU_ZERO(&fewer);
        for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&fewer) < count; ++cpu) {
            if (CPU_ISSET(cpu, &m_old))
                CPU_SET(cpu, &fewer);
        }
        // The 0 means the calling thread alone. Threads started later inherit its set, but those
        // already running keep theirs, so the object has to exist before the writer starts any
        // helper.
        m_done = sched_setaffinity(0, sizeof fewer, &fewer) == 0;
    }
    ~FewerProcessors()
    {
        // Puts the old set back only if it was really replaced. It again acts on the calling
        // thread, so the object must be destroyed on the thread that made it.
        if (m_done)
            sched_setaffinity(0, sizeof m_old, &m_old);
    }
    // A copy would restore the old set when it was destroyed, while the original was still meant
    // to hold the narrower one.
    FewerProcessors(const FewerProcessors&) = delete;
    FewerProcessors& operator=(const FewerProcessors&) = delete;

    bool done() const { return m_done; }

private:
    cpu_set_t m_old;
    bool m_done = false;
};

// Tells -0 from 0 as well.
bool SameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

} // namespace

// QtTest runs a slot once for each row that the slot of the same name with _data has set up, or
// just once if there is none. The checks complement each other: some compare the text with what
// the same run drew, others with bytes fixed in the source, which also notice a change that moves
// the drawing and the text together.
class TestPointCsv : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void numbers_data();
    void numbers();
    void matchesTheDrawing_data();
    void matchesTheDrawing();
    void knownDigits_data();
    void knownDigits();
    void knownFiles_data();
    void knownFiles();
    void streamsInChunks();
    void spreadsheetHasTheSameDigits();
    void failingSinkStopsTheRun_data();
    void failingSinkStopsTheRun();
    void nonFiniteRefused_data();
    void nonFiniteRefused();
    void helpersForTheProcessorsAllowed_data();
    void helpersForTheProcessorsAllowed();
};

// QtTest calls this slot before all the others, and if it fails none of them run.
void TestPointCsv::initTestCase()
{
    VerifyNumericLocale();
}

void TestPointCsv::numbers_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("i");
    QTest::addColumn<int>("plot");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("spreadsheetLine");

    // These are the edges of the double format. Taking the smallest subnormal from the smallest
    // normal gives the largest subnormal, so the two rows that end in 7201e-308 and 72014e-308 are
    // neighbouring doubles that the text must keep apart.
    constexpr double kMax = std::numeric_limits<double>::max();
    constexpr double kTrueMin = std::numeric_limits<double>::denorm_min();
    constexpr double kMinNormal = std::numeric_limits<double>::min();
    QTest::newRow("start point") << 0.0 << 0.0 << 1 << QByteArray("0,0,1") << QByteArray("0;0;1");
    QTest::newRow("shortest, not the binary expansion") << 0.1 << 1.0 / 3 << 2 << QByteArray("0.1,0.3333333333333333,2")
                                                        << QByteArray("0,1;0,3333333333333333;2");
    // In doubles 0.1 + 0.2 is not the double nearest to 0.3, so "0.3" would read back as another
    // number. Likewise -1.9999999999999998 is the neighbour of -2, and one digit fewer would lose
    // it.
    QTest::newRow("all 17 digits when needed") << 0.1 + 0.2 << -1.9999999999999998 << 2
                                               << QByteArray("0.30000000000000004,-1.9999999999999998,2")
                                               << QByteArray("0,30000000000000004;-1,9999999999999998;2");
    QTest::newRow("negative zero") << 0.5 << -0.0 << 1 << QByteArray("0.5,-0,1") << QByteArray("0,5;-0;1");
    QTest::newRow("smallest subnormal") << kTrueMin << -kTrueMin << 1 << QByteArray("5e-324,-5e-324,1")
                                        << QByteArray("5e-324;-5e-324;1");
    QTest::newRow("largest subnormal") << kMinNormal - kTrueMin << 0.0 << 1
                                       << QByteArray("2.225073858507201e-308,0,1") << QByteArray("2,225073858507201e-308;0;1");
    QTest::newRow("smallest normal") << kMinNormal << 0.0 << 2 << QByteArray("2.2250738585072014e-308,0,2")
                                     << QByteArray("2,2250738585072014e-308;0;2");
    QTest::newRow("largest doubles") << kMax << -kMax << 2
                                     << QByteArray("1.7976931348623157e+308,-1.7976931348623157e+308,2")
                                     << QByteArray("1,7976931348623157e+308;-1,7976931348623157e+308;2");
    // Fixed notation takes 12 characters for 123456789012 against 17 with an exponent; for 1e21 it
    // would take 22 against 5. The shorter form is expected each time.
    QTest::newRow("whole numbers stay fixed while shorter") << 123456789012.0 << 1e21 << 1
                                                            << QByteArray("123456789012,1e+21,1")
                                                            << QByteArray("123456789012;1e+21;1");
}

void TestPointCsv::numbers()
{
    QFETCH(double, t);
    QFETCH(double, i);
    QFETCH(int, plot);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, spreadsheetLine);

    for (const auto& [format, header, expected] : {std::tuple{CsvFormat::Plain, kHeader, line},
                                                   std::tuple{CsvFormat::Spreadsheet, kSpreadsheetHeader, spreadsheetLine}}) {
        // A fresh writer for each format, given a single point, shows that the header comes out on
        // its own, once and ahead of the first line, and that the last line ends in a newline too.
        Collected out;
        PointCsvWriter csv(out.Sink(), format);
        QVERIFY(csv.Point(t, i, plot));
        QVERIFY(csv.Finish());
        QCOMPARE(QByteArray::fromStdString(out.text), QByteArray::fromStdString(header) + expected + '\n');
    }

    // Whatever the text, it reads back as the very same doubles.
    const QList<QByteArray> fields = line.split(',');
    // Only the plain line is read back. In the spreadsheet's line the comma is the decimal mark,
    // so splitting there would cut the numbers in two, and Parse expects a point.
    QCOMPARE(fields.size(), 3);
    QVERIFY(SameBits(Parse(fields[0]), t));
    QVERIFY(SameBits(Parse(fields[1]), i));
}

void TestPointCsv::matchesTheDrawing_data()
{
    QTest::addColumn<CircuitParameters>("p");
    // The number of points both plots get together, or -1 where the row does not fix it and only
    // asks that something was drawn.
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("faults");

    // The last value is the number of steps N. A run draws the start point and then steps 0 to N
    // inclusive, so 320 gives 1 + 321 = 322 points.
    QTest::newRow("defaults") << CircuitParameters{2000, 0.165, 90, 1000, 100, 320} << 322 << false;
    QTest::newRow("firing at 45 degrees") << CircuitParameters{2000, 0.165, 45, 1000, 100, 320} << 322 << false;
    QTest::newRow("negative angle: all on the right") << CircuitParameters{2000, 0.165, -1, 1000, 100, 320} << 322 << false;
    // Steps go on while they do not exceed N: 10.5 allows 0 to 10, which is 11 steps and the start
    // point, 12 in all. With -3 not even step 0 is reached, and the start point stays alone.
    QTest::newRow("fractional steps") << CircuitParameters{2000, 0.165, 90, 1000, 100, 10.5} << 12 << false;
    QTest::newRow("negative steps: the start point only") << CircuitParameters{2000, 0.165, 90, 1000, 100, -3} << 1 << false;
    QTest::newRow("zero inductance: fault after the start point") << CircuitParameters{2000, 0.165, 90, 1000, 0, 320} << 1 << true;
    QTest::newRow("zero steps: fault before anything") << CircuitParameters{2000, 0.165, 90, 1000, 100, 0} << 0 << true;
    QTest::newRow("many blocks, written by helper threads") << CircuitParameters{2000, 0.165, 60, 1000, 100, 200000} << 200002 << false;
    QTest::newRow("overflow midway") << CircuitParameters{2000, 0.165, 90, 1000, 1, 320} << -1 << true;
}

void TestPointCsv::matchesTheDrawing()
{
    QFETCH(CircuitParameters, p);
    QFETCH(int, points);
    QFETCH(bool, faults);

    // Both surfaces share one journal, so that their operations are numbered in a single sequence.
    // With a journal each, the order between points on different plots could not be checked.
    Journal journal;
    RecordingSurface pic1(&journal), pic2(&journal);
    Collected out;
    PointCsvWriter csv(out.Sink());
    bool faulted = false;
    try {
        simulation::RunCircuit(p, pic1, pic2, {}, &csv);
    } catch (const plotting::RunTimeError&) {
        faulted = true;
    }
    // Finish must succeed after a fault as well: the points drawn before it still belong in the
    // text. When the fault comes before any point, the header alone is left, and the loop below
    // has nothing to visit.
    QVERIFY(csv.Finish());
    QCOMPARE(faulted, faults);

    const QList<QByteArray> lines = Lines(out.text);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.first() + '\n', QByteArray::fromStdString(kHeader));
    const std::vector<Operation> drawn1 = pic1.OfKind(Operation::PSet), drawn2 = pic2.OfKind(Operation::PSet);
    const int drawn = int(drawn1.size() + drawn2.size());
    if (points >= 0)
        QCOMPARE(drawn, points);
    // Keeps the row with -1 from passing on an empty drawing, where no line would be compared at
    // all.
    QVERIFY(drawn > 0 || points == 0);
    QCOMPARE(lines.size() - 1, drawn);

    // Line by line, in drawing order: the plot that got the point, the drawn
    // coordinates as the narrowing of the written doubles, and the exact times.
    const double h = 3.1416 / p.N;
    // One cursor for each plot, since every line takes the next point of the plot it names. The
    // counts were found equal above and a cursor may not pass its list's end, so after the loop
    // each drawn point has been matched exactly once.
    std::size_t next1 = 0, next2 = 0;
    for (int k = 1; k < lines.size(); ++k) {
        const QList<QByteArray> fields = lines[k].split(',');
        QCOMPARE(fields.size(), 3);
        const double t = Parse(fields[0]), i = Parse(fields[1]);
        const bool first = fields[2] == "1";
        QVERIFY(first || fields[2] == "2");
        const std::vector<Operation>& on = first ? drawn1 : drawn2;
        std::size_t& at = first ? next1 : next2;
        QVERIFY(at < on.size());
        const Operation& op = on[at++];
        // The next point still waiting on the other plot. Had it been drawn earlier than this one,
        // its line should have come first. Once that plot has none left, the point is compared
        // with itself and passes.
        const Operation& other = first ? (next2 < drawn2.size() ? drawn2[next2] : op) : (next1 < drawn1.size() ? drawn1[next1] : op);
        QVERIFY2(op.sequence <= other.sequence, qPrintable(QStringLiteral("line %1 out of order").arg(k)));
        QCOMPARE(op.a, Narrowed(t));
        QCOMPARE(op.b, Narrowed(i));
        QCOMPARE(t, k == 1 ? 0.0 : 0 + (k - 2) * h);
    }
}

// Lines written down once from a run, not computed again here: the order of
// the arithmetic in a step moves the last digit of some of them (the first
// steps of a run, a large inductance, many steps), which a comparison with
// another run of the same code cannot see.
void TestPointCsv::knownDigits_data()
{
    QTest::addColumn<CircuitParameters>("p");
    QTest::addColumn<CsvFormat>("format");
    QTest::addColumn<int>("line"); // 0 is the header
    QTest::addColumn<QByteArray>("text");

    // The row names tell which value each set changes: voltage and frequency come first, then the
    // firing angle, R, L and the number of steps. All but `slow`, which changes two, differ from
    // the defaults in one value.
    const CircuitParameters defaults{2000, 0.165, 90, 1000, 100, 320};
    const CircuitParameters at30{2000, 0.165, 30, 1000, 100, 320};
    const CircuitParameters at135{2000, 0.165, 135, 1000, 100, 320};
    const CircuitParameters l10{2000, 0.165, 90, 1000, 10, 320};
    const CircuitParameters l500{2000, 0.165, 90, 1000, 500, 320};
    const CircuitParameters r10{2000, 0.165, 90, 10, 100, 320};
    const CircuitParameters slow{170, 1, 90, 1000, 100, 320};
    const CircuitParameters n5000{2000, 0.165, 90, 1000, 100, 5000};
    const CircuitParameters n100000{2000, 0.165, 90, 1000, 100, 100000};

    QTest::newRow("defaults: the start point") << defaults << CsvFormat::Plain << 1 << QByteArray("0,0,1");
    QTest::newRow("defaults: step 0, drawn at t = 0") << defaults << CsvFormat::Plain << 2 << QByteArray("0,0.0009673269218655875,1");
    QTest::newRow("defaults: the README's line") << defaults << CsvFormat::Plain << 3
                                                 << QByteArray("0.0098175,0.0018441994213762387,1");
    QTest::newRow("defaults: the README's line for a spreadsheet") << defaults << CsvFormat::Spreadsheet << 3
                                                                   << QByteArray("0,0098175;0,0018441994213762387;1");
    QTest::newRow("defaults: step 2") << defaults << CsvFormat::Plain << 4 << QByteArray("0.019635,0.004542456508033375,1");
    QTest::newRow("defaults: step 3") << defaults << CsvFormat::Plain << 5 << QByteArray("0.0294525,0.008891483724689609,1");
    QTest::newRow("defaults: step 4") << defaults << CsvFormat::Plain << 6 << QByteArray("0.03927,0.014736423571091842,1");
    QTest::newRow("defaults: step 5") << defaults << CsvFormat::Plain << 7 << QByteArray("0.0490875,0.021936702127253162,1");
    QTest::newRow("defaults: step 6") << defaults << CsvFormat::Plain << 8 << QByteArray("0.058905,0.03036469347220609,1");
    QTest::newRow("defaults: the last before firing") << defaults << CsvFormat::Plain << 156 << QByteArray("1.511895,1.978029442673725,1");
    QTest::newRow("defaults: the first after firing") << defaults << CsvFormat::Plain << 157 << QByteArray("1.5217125,1.9800827921061281,2");
    QTest::newRow("defaults: the last point") << defaults << CsvFormat::Plain << 322 << QByteArray("3.1416,-0.024047090177766274,2");
    QTest::newRow("30 degrees: the same current") << at30 << CsvFormat::Plain << 3 << QByteArray("0.0098175,0.0018441994213762387,1");
    QTest::newRow("30 degrees: the last before firing") << at30 << CsvFormat::Plain << 53 << QByteArray("0.5006925,0.80487655965396,1");
    QTest::newRow("30 degrees: the first after firing") << at30 << CsvFormat::Plain << 54 << QByteArray("0.51051,0.823228237812076,2");
    QTest::newRow("135 degrees: the last before firing") << at135 << CsvFormat::Plain << 233 << QByteArray("2.2678425,1.5505559356235925,1");
    QTest::newRow("135 degrees: the first after firing") << at135 << CsvFormat::Plain << 234 << QByteArray("2.27766,1.5377909961498812,2");
    QTest::newRow("135 degrees: the last point") << at135 << CsvFormat::Plain << 322 << QByteArray("3.1416,-0.024047090177766274,2");
    QTest::newRow("L 10 H: step 3") << l10 << CsvFormat::Plain << 5 << QByteArray("0.0294525,0.041894562877019495,1");
    QTest::newRow("L 10 H: step 4") << l10 << CsvFormat::Plain << 6 << QByteArray("0.03927,0.06127463002201089,1");
    QTest::newRow("L 10 H: the last point") << l10 << CsvFormat::Plain << 322 << QByteArray("3.1416,-0.20965273076778201,2");
    QTest::newRow("L 500 H: step 0") << l500 << CsvFormat::Plain << 2 << QByteArray("0,0.00019854325002807905,1");
    QTest::newRow("L 500 H: step 1") << l500 << CsvFormat::Plain << 3 << QByteArray("0.0098175,0.00039322612658763354,1");
    QTest::newRow("L 500 H: the first after firing") << l500 << CsvFormat::Plain << 157 << QByteArray("1.5217125,1.6209044120848621,2");
    QTest::newRow("L 500 H: the last point") << l500 << CsvFormat::Plain << 322 << QByteArray("3.1416,0.6317466068906233,2");
    QTest::newRow("R 10 ohms: step 2") << r10 << CsvFormat::Plain << 4 << QByteArray("0.019635,0.004991115991972943,1");
    QTest::newRow("R 10 ohms: the last point") << r10 << CsvFormat::Plain << 322 << QByteArray("3.1416,32.735613993869976,2");
    QTest::newRow("170 V at 1 Hz: step 1") << slow << CsvFormat::Plain << 3 << QByteArray("0.0098175,0.0009497442889309099,1");
    QTest::newRow("170 V at 1 Hz: the first after firing") << slow << CsvFormat::Plain << 28 << QByteArray("0.255255,0.1303475834448336,2");
    QTest::newRow("170 V at 1 Hz: near the end") << slow << CsvFormat::Plain << 318 << QByteArray("3.10233,0.011793219383683672,2");
    QTest::newRow("5000 steps: step 5") << n5000 << CsvFormat::Plain << 7 << QByteArray("0.0031416,0.0001052161748096252,1");
    QTest::newRow("5000 steps: a time of 17 digits") << n5000 << CsvFormat::Plain << 2414
                                                     << QByteArray("1.5155078400000002,1.9788089363675985,2");
    QTest::newRow("5000 steps: the last point") << n5000 << CsvFormat::Plain << 5002 << QByteArray("3.1416,-0.024047088881010995,2");
    // Both notations in one line: 0.000125664 is as long with an exponent as without and stays
    // fixed, while the current would need 25 characters in fixed notation against 22 here.
    QTest::newRow("100000 steps: an exponent") << n100000 << CsvFormat::Plain << 6 << QByteArray("0.000125664,1.7386395699778927e-07,1");
    QTest::newRow("100000 steps: the first after firing") << n100000 << CsvFormat::Plain << 48231
                                                          << QByteArray("1.515162264,1.9787355786235343,2");
    QTest::newRow("100000 steps: the last point") << n100000 << CsvFormat::Plain << 100002
                                                  << QByteArray("3.1416,-0.024047088880990514,2");
}

void TestPointCsv::knownDigits()
{
    QFETCH(CircuitParameters, p);
    QFETCH(CsvFormat, format);
    QFETCH(int, line);
    QFETCH(QByteArray, text);

    const QList<QByteArray> lines = Lines(Written(p, format).text);
    // Guards the index below, so that a run cut short fails the test instead of reading past the
    // list.
    QVERIFY(line < lines.size());
    QCOMPARE(lines[line], text);
}

// Every byte of whole files, as their SHA-256 written down once.
void TestPointCsv::knownFiles_data()
{
    QTest::addColumn<CircuitParameters>("p");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<QByteArray>("sha256");

    QTest::newRow("defaults") << CircuitParameters{2000, 0.165, 90, 1000, 100, 320} << qsizetype(10092)
                              << QByteArray("410ca3f36b03541afe22874f9d393fc30e1e4bc7fc856daf87ca0e776ddcd9db");
    QTest::newRow("100000 steps, written by helper threads") << CircuitParameters{2000, 0.165, 90, 1000, 100, 100000}
                                                             << qsizetype(3466975)
                                                             << QByteArray("de40df6c0de28cb245c757884c6fb57fda0d3903efdc37815bc07f3f09684490");
}

void TestPointCsv::knownFiles()
{
    QFETCH(CircuitParameters, p);
    QFETCH(qsizetype, size);
    QFETCH(QByteArray, sha256);

    const QByteArray text = QByteArray::fromStdString(Written(p).text);
    // The size goes first because it says more than a hash when it fails: a different length means
    // characters gained or lost, an equal one with another hash means changed digits. toHex writes
    // lower case, so the expected hashes must too.
    QCOMPARE(text.size(), size);
    QCOMPARE(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex(), sha256);
}

void TestPointCsv::streamsInChunks()
{
    const Collected out = Written({2000, 0.165, 90, 1000, 100, 100000});

    // Several megabytes went out in chunks of a fixed size, none of them larger.
    QVERIFY(out.text.size() > 4 * PointCsvWriter::kChunkSize);
    // Follows from the checks around it: more than four chunk sizes of text, in chunks no larger
    // than one, need at least five calls.
    QVERIFY(out.chunks > 4);
    QVERIFY(out.largestChunk <= PointCsvWriter::kChunkSize);
    // The header, the start point, and steps 0 to 100000.
    QCOMPARE(Lines(out.text).size(), 1 + 1 + 100001);
    QCOMPARE(out.text.back(), '\n');
    QVERIFY(out.text.find('\r') == std::string::npos);
}

void TestPointCsv::spreadsheetHasTheSameDigits()
{
    // Many blocks, so that helper threads and reused blocks write most of them.
    const CircuitParameters p{2000, 0.165, 60, 1000, 100, 200000};
    Collected plain, spreadsheet;
    PointCsvWriter plainCsv(plain.Sink());
    PointCsvWriter spreadsheetCsv(spreadsheet.Sink(), CsvFormat::Spreadsheet);
    RecordingSurface pic1, pic2;
    simulation::RunCircuit(p, pic1, pic2, {}, &plainCsv);
    simulation::RunCircuit(p, pic1, pic2, {}, &spreadsheetCsv);
    QVERIFY(plainCsv.Finish());
    QVERIFY(spreadsheetCsv.Finish());

    QCOMPARE(Lines(spreadsheet.text).size(), 1 + 200002);
    QVERIFY(spreadsheet.text.find('.') == std::string::npos);
    // Both marks are exchanged in a single pass. Replacing points by commas first and commas by
    // semicolons afterwards would turn the decimal marks into semicolons as well. Thus "0.5,-0,1"
    // becomes "0,5;-0;1", and the header turns into the spreadsheet's own.
    std::string rewritten = plain.text;
    for (char& c : rewritten)
        c = c == ',' ? ';' : c == '.' ? ','
                                      : c;
    QVERIFY(spreadsheet.text == rewritten);
}

void TestPointCsv::failingSinkStopsTheRun_data()
{
    QTest::addColumn<int>("failingChunk");
    QTest::newRow("the first chunk") << 1;
    QTest::newRow("the second chunk") << 2;
    QTest::newRow("once helper threads write the text") << 12;
}

void TestPointCsv::failingSinkStopsTheRun()
{
    QFETCH(int, failingChunk);

    const CircuitParameters p{2000, 0.165, 90, 1000, 100, 1000000};
    RecordingSurface pic1, pic2;
    int calls = 0;
    // Takes the chunks before the failing one and refuses from there on: for 2, the first call
    // gives 1 < 2 and the second 2 < 2. Counting goes on after the refusal, so a writer that
    // called again would be noticed.
    PointCsvWriter csv([&](std::string_view) { return ++calls < failingChunk; });
    simulation::RunCircuit(p, pic1, pic2, {}, &csv);

    // The run ended soon after the failing chunk, not after all its steps: at
    // most the blocks under way were computed beyond it.
    QCOMPARE(calls, failingChunk);
    const std::size_t drawn = pic1.OfKind(Operation::PSet).size() + pic2.OfKind(Operation::PSet).size();
    // For the twelfth chunk this allows up to 18 blocks of points, where the whole run would draw
    // 1000002. The lower bound below asks for at least one full block drawn per chunk handed over.
    QVERIFY2(drawn <= (std::size_t(failingChunk) + 6) * PointCsvWriter::kBlockPoints,
             qPrintable(QString::number(drawn)));
    QVERIFY(drawn >= std::size_t(failingChunk) * PointCsvWriter::kBlockPoints);
    // The failure lasts: Finish reports it without offering the sink anything more, and a further
    // point is refused.
    QVERIFY(!csv.Finish());
    QCOMPARE(calls, failingChunk);
    QVERIFY(!csv.Point(0, 0, 1));
}

void TestPointCsv::nonFiniteRefused_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<int>("line");   // from 1, of the one value that is not finite
    QTest::addColumn<int>("column"); // of that value, in the header's order
    QTest::addColumn<double>("value");
    // A text that ends in a full stop is the complete message; any other is only a part that the
    // message must contain.
    QTest::addColumn<QString>("says");

    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("points: t infinite on the first line") << "points" << 1 << 0 << kInf << "No se escribe el CSV de los puntos: «t_s» de su fila 1 no es un número finito; los valores de los campos dan un resultado que no cabe en un número de doble precisión.";
    QTest::newRow("points: i not a number, in a later block") << "points" << 3000 << 1 << kNaN << "«i_A» de su fila 3000";
    QTest::newRow("analysis: the last number of a later row") << "analysis" << 2 << 11 << -kInf << "No se escribe el CSV del análisis: «fp» de su fila 2";
    QTest::newRow("analysis: the firing angle") << "analysis" << 1 << 0 << kNaN << "«alfa_grados» de su fila 1";
    QTest::newRow("waveform: t beyond the double range") << "waveform" << 3 << 1 << kInf << "No se escribe el CSV de la forma de onda: «t_s» de su fila 3";
    QTest::newRow("waveform: the current") << "waveform" << 2 << 5 << kNaN << "«i_A» de su fila 2";
}

// Every writer refuses the value with the same exception, naming where it is,
// and no «inf» or «nan» reaches its bytes.
void TestPointCsv::nonFiniteRefused()
{
    QFETCH(QString, writer);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(double, value);
    QFETCH(QString, says);

    QBuffer device;
    device.open(QIODevice::WriteOnly);
    std::string points;
    QString what;
    try {
        if (writer == QLatin1String("points")) {
            PointCsvWriter csv([&](std::string_view chunk) {
                points.append(chunk);
                return true;
            });
            // Each line before the chosen one gets finite numbers, k and -k, and only the chosen
            // line holds the value. Finish stands inside the try as well, since the refusal may
            // come only when the last block is written out.
            for (int k = 1; k <= line; ++k)
                csv.Point(k == line && column == 0 ? value : k, k == line && column == 1 ? value : -k, 1);
            csv.Finish();
        } else if (writer == QLatin1String("analysis")) {
            using Q = thyristor::Quantities;
            // Pointers to members in the order of the header, so that `column` selects the field:
            // 0 is the firing angle and 11 the power factor, which the messages call «alfa_grados»
            // and «fp». A change in the columns' order has to be made here too.
            const std::array<double Q::*, 12> columns{&Q::alphaDegrees, &Q::betaDegrees, &Q::gammaDegrees, &Q::thetaDegrees,
                                                      &Q::ioAverage, &Q::ioRms, &Q::ioPeak, &Q::voAverage, &Q::voRms,
                                                      &Q::power, &Q::apparentPower, &Q::powerFactor};
            std::vector<Q> rows(3);
            // Lines count from 1 and the vector from 0. There are three rows here and four samples
            // below, so a new data row must not name a later line than that.
            rows[std::size_t(line - 1)].*columns[std::size_t(column)] = value;
            output::WriteAnalysisCsv(rows, device);
        } else {
            using S = thyristor::Sample;
            const std::array<double S::*, 6> columns{&S::thetaDegrees, &S::t, &S::vs, &S::vo, &S::vt, &S::i};
            std::vector<S> samples(4);
            samples[std::size_t(line - 1)].*columns[std::size_t(column)] = value;
            output::WriteWaveformCsv(samples, device);
        }
    } catch (const output::NonFiniteValue& refused) {
        what = QString::fromUtf8(refused.what());
    }
    // Had no exception come, `what` would still be empty and this check would fail, so a value
    // that is let through cannot pass unnoticed.
    QVERIFY2(what.contains(says), qPrintable(what));
    QVERIFY(what.endsWith(QStringLiteral("no cabe en un número de doble precisión.")));
    if (says.endsWith(QLatin1Char('.'))) // the whole text
        QCOMPARE(what, says);
    // The thyristor's CSVs are checked whole before their first byte.
    QCOMPARE(device.data(), QByteArray());
    // The points are streamed, so lines before the refused one may already be out; only the
    // forbidden words are looked for. The header contains neither of them.
    const QByteArray written = QByteArray::fromStdString(points);
    QVERIFY(!written.contains("inf") && !written.contains("nan"));
}

void TestPointCsv::helpersForTheProcessorsAllowed_data()
{
    QTest::addColumn<int>("processors"); // the process may use
    QTest::addColumn<int>("helpers");    // threads started to write the text
    // The caller's thread takes one processor and each further one allows a helper, up to two: 1,
    // 2, 3 and 4 processors give 0, 1, 2 and 2.
    QTest::newRow("one processor: the text written on the caller's thread") << 1 << 0;
    QTest::newRow("two processors: one helper") << 2 << 1;
    QTest::newRow("three processors: two helpers") << 3 << 2;
    QTest::newRow("more: still two") << 4 << 2;
}

void TestPointCsv::helpersForTheProcessorsAllowed()
{
    QFETCH(int, processors);
    QFETCH(int, helpers);

    // Enough blocks for a long run, which starts its helpers.
    const CircuitParameters p{2000, 0.165, 90, 1000, 100, 100000};
    // Taken before the first run, as the level to which the count has to fall back. QTRY_VERIFY
    // polls for that until its time limit, where a plain check could still meet a helper that is
    // just ending.
    const int start = Threads();
    const Collected everywhere = Written(p);
    // A joined thread can stay listed for a moment after the join returns, an
    // earlier run's as well as this one's: the count from which helpers are
    // counted is the one once they are gone.
    QTRY_VERIFY(Threads() <= start);
    const int before = Threads();

    // Made after the reference run, which may use all processors, and alive until the test ends,
    // so the limited run and the helpers it starts fall under the narrower set.
    const FewerProcessors fewer(processors);
    if (!fewer.done())
        QSKIP("this process may not use that many processors");
    const Collected limited = Written(p);
    // The caller's thread is in both counts and cancels out: with 1 thread before and 3 at most
    // during the run, 2 were helpers. The comparison below then shows that their number does not
    // alter a byte.
    QCOMPARE(limited.mostThreads - before, helpers);
    QVERIFY(limited.text == everywhere.text);
}

// Starts a QCoreApplication only, as the drawing goes to recording surfaces and needs no screen.
QTEST_GUILESS_MAIN(TestPointCsv)
#include "tst_pointcsv.moc"
