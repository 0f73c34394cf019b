// SPDX-License-Identifier: GPL-3.0-or-later

#include <algorithm>

#include <unistd.h>

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "app/reportentry.h"
#include "cli/batchrun.h"
#include "cli/commandline.h"
#include "cli/parse.h"
#include "cli/startup.h"
#include "command/runerrormessage.h"
#include "ui/form1.h"
#include "ui/windowentry.h"
#include "commandlinecases.h"
#include "filebytes.h"
#include "programrun.h"

using simulation::CircuitParameters;
using Action = cli::CommandLine::Action;

// Lets QVariant hold an Action, which the test table needs for its addColumn<Action> column and
// for QFETCH to read it back. The macro specializes a Qt template, so it stands at global scope,
// outside the namespace below, and ahead of the first use.
Q_DECLARE_METATYPE(Action)

namespace {

// Flattens the fields to one string, such as "T2=1;T3=2", so that a single table column checks
// names, texts and order together. Texts go in untouched, blanks included, and a line without
// fields gives an empty string.
QString Fields(const cli::CommandLine& line)
{
    QStringList parts;
    for (const auto& [field, text] : line.fields)
        parts << field + QLatin1Char('=') + text;
    return parts.join(QLatin1Char(';'));
}

// Keeps what is written, and notes what the program was doing meanwhile.
class WatchedOutput : public QIODevice {
public:
    QByteArray data;
    // The highest count of live widgets seen at a write. It stays 0 if nothing is written, and
    // means something only against a count taken before the run.
    qsizetype mostWidgets = 0;
    bool duringCommand = false; // while "Graficar" ran: its wait cursor was up

protected:
    // Samples the state of the program at the moment bytes arrive, which is what tells streaming
    // during the run from writing after it. Returning the full size reports the write as complete.
    qint64 writeData(const char* bytes, qint64 size) override
    {
        data.append(bytes, size);
        mostWidgets = std::max(mostWidgets, QApplication::allWidgets().size());
        // Latches: one write under an override cursor is enough, and later writes without it don't
        // clear the flag.
        duringCommand = duringCommand || QGuiApplication::overrideCursor() != nullptr;
        return size;
    }
    // QIODevice leaves this pure virtual, so it has to exist. The device is opened for writing
    // only, and -1 reports that there is nothing to read.
    qint64 readData(char* /*bytes*/, qint64 /*size*/) override { return -1; }
};

} // namespace

// The command line parsed and run in the test's own process: what the
// arguments are read as, and the batch run called directly.
class TestCommandLineInProcess : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order declared here and calls each test once for every
    // row of the slot of the same name ending in _data. A test without such a slot runs once.
    void parse_data();
    void parse();
    void analysisOptions_data();
    void analysisOptions();
    void oneRun_data();
    void oneRun();
    void sameFile_data();
    void sameFile();
    void batchInProcess();
    void windowGetsTheFields();
    void oneTableOfFields_data();
    void oneTableOfFields();
};

// Each row gives the arguments without the program's name, then the complete expected result, so a
// row also checks that options it doesn't mention stay unset. The values streamed into a row must
// follow the columns in order and in type.
void TestCommandLineInProcess::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<bool>("graficar");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("png");
    QTest::addColumn<QString>("says"); // part of the help or the error

    // Stands for "not given" in the text columns. In the last column it switches the check off,
    // since a string always contains the empty string.
    const QString none;
    QTest::newRow("nothing: the window") << QStringList{} << Action::Window << none << false << none << none << none;
    // The options are typed with --iteraciones first, yet its T8 is expected last: the order of
    // the fields comes from the parser and not from the command line.
    QTest::newRow("every field, in field order")
        << QStringList{"--iteraciones", "7", "--amplitud", "1", "--frecuencia", "2", "--angulo", "3",
                       "--resistencia", "4", "--inductancia", "5", "--escala", "6"}
        << Action::Window << QStringLiteral("T2=1;T3=2;T4=3;T5=4;T6=5;T7=6;T8=7") << false << none << none << none;
    QTest::newRow("a text as typed, blanks and comma kept")
        << QStringList{"--frecuencia", " 0,165 Hz"} << Action::Window << QStringLiteral("T3= 0,165 Hz")
        << false << none << none << none;
    QTest::newRow("a value that looks like an option") << QStringList{"--angulo", "-5"} << Action::Window
                                                       << QStringLiteral("T4=-5") << false << none << none << none;
    QTest::newRow("a value after =") << QStringList{"--angulo=-5e1"} << Action::Window
                                     << QStringLiteral("T4=-5e1") << false << none << none << none;
    // An empty text is a legal field value and is kept as "T7=", distinct from a field not given.
    // An empty file name, tested further down, is an error instead.
    QTest::newRow("an empty value is an empty field") << QStringList{"--escala", ""} << Action::Window
                                                      << QStringLiteral("T7=") << false << none << none << none;
    QTest::newRow("the last of a repeated option") << QStringList{"--escala", "2", "--escala", "3"} << Action::Window
                                                   << QStringLiteral("T7=3") << false << none << none << none;
    // The limit is 64 characters and this text has exactly that, a 1 and 63 zeros. The error rows
    // below go over it with 65 and 67.
    QTest::newRow("a text as long as a field holds") << QStringList{"--amplitud", "1" + QString(63, '0')} << Action::Window
                                                     << "T2=1" + QString(63, '0') << false << none << none << none;
    QTest::newRow("a spreadsheet's CSV") << QStringList{"--formato-csv", "hoja", "--csv", "p.csv"} << Action::Batch << none
                                         << false << QStringLiteral("p.csv") << none << none;
    QTest::newRow("graficar") << QStringList{"--graficar"} << Action::Window << none << true << none << none << none;
    QTest::newRow("csv to standard output") << QStringList{"--csv", "-"} << Action::Batch << none << false
                                            << QStringLiteral("-") << none << none;
    // The path is expected back as typed: recognizing it as standard output must not rewrite it to
    // "-".
    QTest::newRow("csv to standard output by its path") << QStringList{"--csv", "/dev/stdout"} << Action::Batch << none
                                                        << false << QStringLiteral("/dev/stdout") << none << none;
    QTest::newRow("both outputs") << QStringList{"--png", "a.png", "--csv=b.csv"} << Action::Batch << none << false
                                  << QStringLiteral("b.csv") << QStringLiteral("a.png") << none;
    QTest::newRow("help") << QStringList{"--help"} << Action::Help << none << false << none << none << QStringLiteral("Uso: ");
    QTest::newRow("-h") << QStringList{"-h"} << Action::Help << none << false << none << none << QStringLiteral("--iteraciones <TEXTO>");
    // Help wins though it comes last, after an output and -v. It doesn't win over an unknown
    // option, which an error row below covers.
    QTest::newRow("help wins over the rest") << QStringList{"--csv", "-", "-v", "-h"} << Action::Help << none << false
                                             << none << none << QStringLiteral("Estado de salida");
    QTest::newRow("version") << QStringList{"--version"} << Action::Version << none << false << none << none
                             << QStringLiteral("Control de fase del SCR " PROJECT_VERSION "\n");
    QTest::newRow("-v") << QStringList{"-v"} << Action::Version << none << false << none << none << QStringLiteral(PROJECT_VERSION);

    // Adds a row that must end in a usage error. The fields, the flag and both file names are
    // expected empty even where the arguments set some, as in "--csv - extra": an error hands back
    // nothing of what was read before it.
    const auto error = [&](const char* name, const QStringList& arguments, const QString& says) {
        QTest::newRow(name) << arguments << Action::UsageError << none << false << none << none << says;
    };
    error("unknown long option", {"--bogus"}, QStringLiteral("opción desconocida «bogus»"));
    error("unknown short option", {"-x"}, QStringLiteral("opción desconocida «x»"));
    // "-platform" would be taken by a Qt application object. Here it must be refused like an
    // unknown option, so the parser has to see the arguments before Qt removes its own.
    error("an option of the toolkit", {"-platform", "xcb"}, QStringLiteral("opción desconocida"));
    error("a misspelt field", {"--amplitude", "1"}, QStringLiteral("opción desconocida «amplitude»"));
    error("stray argument", {"--csv", "-", "extra"}, QStringLiteral("argumento de más «extra»"));
    error("stray argument after --", {"--", "--csv"}, QStringLiteral("argumento de más «--csv»"));
    error("missing value", {"--escala", "2", "--csv"}, QStringLiteral("falta el valor de «--csv»"));
    error("a value for an option that takes none", {"--graficar=sí"}, QStringLiteral("«--graficar» no lleva valor"));
    error("a value for a short option that takes none", {"-h=1"}, QStringLiteral("«-h» no lleva valor"));
    error("empty file name", {"--png", ""}, QStringLiteral("falta el nombre de archivo de «--png»"));
    error("both outputs on standard output", {"--csv", "-", "--png", "-"}, QStringLiteral("salida estándar"));
    error("both on standard output, one by its path", {"--csv", "/dev/stdout", "--png", "-"},
          QStringLiteral("--csv y --png no pueden ir los dos a la salida estándar"));
    // Both paths lead to descriptor 1 of the process that parses, here the test itself, so they
    // must be recognized as standard output although neither is spelled "-".
    error("both on standard output by descriptor paths", {"--csv", "/proc/self/fd/1", "--png", "/dev/fd/1"},
          QStringLiteral("--csv y --png no pueden ir los dos a la salida estándar"));
    // The parser looks at the real descriptors of the process. The row relies on 987 not being
    // open while the test runs.
    error("a descriptor that is not open", {"--png", "/dev/fd/987"},
          QStringLiteral("--png «/dev/fd/987»: el descriptor 987 no está abierto"));
    // The match has to come from the paths when no x.csv exists yet, as there is then no file on
    // disk whose identity could be compared.
    error("one new file by two spellings", {"--csv", "x.csv", "--png", "./x.csv"},
          QStringLiteral("--csv «x.csv» y --png «./x.csv» son el mismo archivo"));
    error("an unknown option beside help", {"--help", "--bogus"}, QStringLiteral("opción desconocida «bogus»"));
    error("a text longer than a field holds", {"--iteraciones", QString(64, '0') + "320", "--csv", "-"},
          QStringLiteral("«--iteraciones» admite a lo sumo 64 caracteres, como su campo; se dieron 67"));
    // No output is asked for, so this line would open the window; the length is still checked.
    // Blanks count towards it: 65 of them are one too many.
    error("a long text for the window too", {"--angulo", QString(65, ' ')}, QStringLiteral("«--angulo» admite a lo sumo 64"));
    error("an unknown CSV format", {"--formato-csv", "excel", "--csv", "-"},
          QStringLiteral("«--formato-csv» admite «normal» u «hoja», no «excel»"));
    error("a CSV format without a CSV", {"--formato-csv", "hoja", "--png", "-"}, QStringLiteral("«--formato-csv» va con «--csv», «--analisis», «--forma-de-onda» o «--armonicos»"));
    // Nothing could cancel an endless run without the window.
    error("infinitely many steps for the points", {"--iteraciones", "1e999", "--csv", "-"},
          QStringLiteral("«--iteraciones» «1e999» se leyó como infinito: hace falta un número finito"));
    // The blanks around the number don't hide the infinity, and the message quotes the text with
    // them, as typed.
    error("minus infinitely many steps for the image", {"--iteraciones", " -1e999 ", "--png", "-"},
          QStringLiteral("«--iteraciones» « -1e999 » se leyó como menos infinito: hace falta un número finito"));
    // Only the leading number counts. 1e400 lies beyond the largest double, about 1.8e308, so it
    // reads as infinite whatever follows it.
    error("infinitely many steps read in part", {"--iteraciones", "1e400 pasos", "--csv", "-"},
          QStringLiteral("«--iteraciones» «1e400 pasos» se leyó como infinito"));
    error("infinitely many steps beside the analysis", {"--iteraciones", "1e999", "--analisis", "-"},
          QStringLiteral("«--iteraciones» «1e999» se leyó como infinito"));
    QTest::newRow("infinitely many steps in the window, which can cancel them")
        << QStringList{"--iteraciones", "1e999", "--graficar"} << Action::Window << QStringLiteral("T8=1e999") << true << none << none << none;
    // Of the fields, the parser is only expected to refuse an infinite step count. An infinite
    // amplitude still parses as a batch and is left for the run to judge.
    QTest::newRow("an infinite amplitude is the run's to refuse") << QStringList{"--amplitud", "1e999", "--csv", "-"} << Action::Batch
                                                                  << QStringLiteral("T2=1e999") << false << QStringLiteral("-") << none << none;
    // Two outputs on one path are normally an error, but a character device is no file that one
    // output could overwrite for the other.
    QTest::newRow("one device by two names") << QStringList{"--csv", "/dev/null", "--png", "/dev/null"} << Action::Batch << none
                                             << false << QStringLiteral("/dev/null") << QStringLiteral("/dev/null") << none;
}

void TestCommandLineInProcess::parse()
{
    // Not even the program's name: nothing to do but open the window.
    QCOMPARE(cli::ParseCommandLine({}).action, Action::Window);

    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QString, fields);
    QFETCH(bool, graficar);
    QFETCH(QString, csv);
    QFETCH(QString, png);
    QFETCH(QString, says);

    // The parser takes the first element as the program's name and skips it, so it is put in front
    // of the row's arguments. Without it the first option would be lost.
    const cli::CommandLine line = cli::ParseCommandLine(QStringList{QStringLiteral("/usr/bin/control-fase-scr")} + arguments);
    QCOMPARE(line.action, action);
    QCOMPARE(Fields(line), fields);
    QCOMPARE(line.graficar, graficar);
    QCOMPARE(line.csv, csv);
    QCOMPARE(line.png, png);
    // Shows the whole text on failure, since the row holds only a part of it.
    QVERIFY2(line.text.contains(says), qPrintable(line.text));
    if (action == Action::UsageError)
        QVERIFY(line.text.startsWith(QStringLiteral("control-fase-scr: ")));

    // Help, version and errors are answered on their own stream, with their status.
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    // Gives a status when the line can be answered with text alone, and nothing for Window and
    // Batch, where the caller has to go on. Both buffers must be open before this call.
    const std::optional<int> status = cli::AnswerWithoutDisplay(line, out, err);
    const bool answered = action == Action::Help || action == Action::Version || action == Action::UsageError;
    QCOMPARE(status.has_value(), answered);
    if (answered) {
        // Help and version go to the output with kExitDone, a usage error to the error stream with
        // kExitUsage. The other stream must stay empty, so that an error never mixes with piped
        // data.
        QCOMPARE(*status, action == Action::UsageError ? cli::kExitUsage : cli::kExitDone);
        QCOMPARE(QString::fromUtf8(action == Action::UsageError ? err.data() : out.data()), line.text);
        QVERIFY((action == Action::UsageError ? out.data() : err.data()).isEmpty());
    }
}

void TestCommandLineInProcess::oneRun_data()
{
    // Serves both as input, whether --png is added, and as the expected answer to whether a window
    // and its wait cursor were there during the writes.
    QTest::addColumn<bool>("image");
    QTest::newRow("the points alone: no window at all") << false;
    QTest::newRow("with the image: streamed from the window's run") << true;
}

// Runs the same batch with and without an image and watches when the CSV is written. The points
// must be the same either way; what differs is whether a window exists and whether its command is
// still running.
void TestCommandLineInProcess::oneRun()
{
    QFETCH(bool, image);

    QTemporaryDir dir;
    // The step count must agree with the 1e5 given to ExpectedCsv below; change them together.
    QStringList arguments{"prog", "--iteraciones", "1e5", "--csv", "-"};
    // The image goes to a file in the temporary folder, so the watched output receives the CSV
    // alone. The folder and the image are removed when the test returns.
    if (image)
        arguments << "--png" << dir.filePath(QStringLiteral("window.png"));
    // Widgets may be left from elsewhere in the process, so the test looks for growth over this
    // count and not for zero.
    const qsizetype widgetsBefore = QApplication::allWidgets().size();
    WatchedOutput out;
    out.open(QIODevice::WriteOnly);
    QBuffer err;
    err.open(QIODevice::WriteOnly);
    QCOMPARE(cli::RunBatch(cli::ParseCommandLine(arguments), &ui::PlotInWindow, &app::ReportFromModule, out, err), 0);
    QCOMPARE(err.data(), QByteArray());
    QVERIFY(out.data == ExpectedCsv(With(&CircuitParameters::N, 1e5)));
    // A replay after the command would write with the cursor down again.
    QCOMPARE(out.duringCommand, image);
    // With the image, at least one write must have seen more widgets than before the run. Without
    // it, no write may have seen an added one.
    QCOMPARE(out.mostWidgets > widgetsBefore, image);
}

// The names are relative to a folder made afresh for each row. "$DIR" stands for its full path and
// "$BASE" for its last component; the test fills them in before parsing.
void TestCommandLineInProcess::sameFile_data()
{
    QTest::addColumn<QString>("csv"); // in a folder that holds a file "a", a link "l" to it and a hard link "h"
    QTest::addColumn<QString>("png");
    QTest::addColumn<bool>("same");

    QTest::newRow("an existing file, relative and absolute") << "a"
                                                             << "$DIR/a" << true;
    QTest::newRow("through a symbolic link") << "l"
                                             << "a" << true;
    // A hard link has no target path to follow: "h" and "a" are equal names of one file, so
    // comparing resolved paths would miss this and the file's identity on disk has to be compared.
    QTest::newRow("by a hard link") << "h"
                                    << "a" << true;
    // With the folder /tmp/x this becomes /tmp/x/../x/new, which is /tmp/x/new. The file doesn't
    // exist, so the folder part has to be resolved on its own.
    QTest::newRow("a new file through a folder and back") << "$DIR/../$BASE/new"
                                                          << "new" << true;
    QTest::newRow("two new files") << "new"
                                   << "new2" << false;
    QTest::newRow("a file and its link's name, differing") << "l"
                                                           << "h2" << false;
    // A device is written through: each output is a writer of it, as in a shell.
    QTest::newRow("one character device by one name twice") << "/dev/null"
                                                            << "/dev/null" << false;
    QTest::newRow("one character device through a link") << "$DIR/n"
                                                         << "/dev/null" << false;
    // Unlike /dev/null opened twice, these two names lead to one descriptor that is already open,
    // so both outputs would mix in the same stream.
    QTest::newRow("one open stream by two names") << "/dev/stderr"
                                                  << "/dev/fd/2" << true;
}

void TestCommandLineInProcess::sameFile()
{
    QFETCH(QString, csv);
    QFETCH(QString, png);
    QFETCH(bool, same);

    QTemporaryDir dir;
    // The file must exist first, because a hard link can only be made to an existing file.
    QVERIFY(WriteAll(dir.filePath(QStringLiteral("a")), "a"));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("l"))));
    // QFile::link makes symbolic links on Unix, so the hard link takes the system call. encodeName
    // turns the path into the bytes the file system expects.
    QCOMPARE(::link(QFile::encodeName(dir.filePath(QStringLiteral("a"))).constData(),
                    QFile::encodeName(dir.filePath(QStringLiteral("h"))).constData()),
             0);
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("n"))));
    // Takes the path by value because replace changes the string it is called on.
    const auto expand = [&](QString path) {
        return path.replace(QLatin1String("$DIR"), dir.path()).replace(QLatin1String("$BASE"), QFileInfo(dir.path()).fileName());
    };
    // The current folder belongs to the whole process. It is put back right after parsing and
    // before the checks, since a failed check returns at once and would leave later tests in a
    // folder that is then deleted.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const cli::CommandLine line = cli::ParseCommandLine({"prog", "--csv", expand(csv), "--png", expand(png)});
    QDir::setCurrent(before);
    QCOMPARE(line.action, same ? Action::UsageError : Action::Batch);
    if (same)
        QVERIFY2(line.text.contains(QStringLiteral("son el mismo archivo")), qPrintable(line.text));
}

void TestCommandLineInProcess::batchInProcess()
{
    // The batch run can be called again and again in one process.
    for (const auto& [arguments, status] : {std::pair{QStringList{"--csv", "-"}, 0},
                                            std::pair{QStringList{"--escala", "abc", "--csv", "-"}, 3}}) {
        const cli::CommandLine line = cli::ParseCommandLine(QStringList{QStringLiteral("prog")} + arguments);
        QBuffer out, err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        QCOMPARE(cli::RunBatch(line, &ui::PlotInWindow, &app::ReportFromModule, out, err), status);
        // Both passes expect the points of the default parameters: a bad scale spoils the drawing
        // but not the CSV, which must be complete even when the status isn't 0.
        QCOMPARE(out.data(), ExpectedCsv(kDefaults));
        // The warning about how the text was read comes before the error it leads to. Success must
        // leave the error stream empty.
        QCOMPARE(err.data(), status ? QByteArray("aviso: --escala «abc» se leyó como 0: el texto no empieza con un número\n"
                                                 "ERROR DE ESCALA\n")
                                    : QByteArray());
        // A batch has nobody to close a dialog, so no modal window may be left open. Other
        // top-level widgets are tolerated.
        QVERIFY(QApplication::topLevelWidgets().isEmpty() || !QApplication::activeModalWidget());
    }
}

void TestCommandLineInProcess::windowGetsTheFields()
{
    // A text read in part is the field mark's to show, once plotted.
    const cli::CommandLine line = cli::ParseCommandLine(
        {QStringLiteral("prog"), QStringLiteral("--angulo"), QStringLiteral("45,5"), QStringLiteral("--graficar")});
    ui::Form1 window;
    // The same call serves both cases of this test: it puts the typed texts into the window, and
    // the last argument decides whether a plot follows.
    ui::StartWindow(window, cli::TypedFieldTexts(line.fields), line.graficar);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QLineEdit* angle = window.findChild<QLineEdit*>(QStringLiteral("T4"));
    QCOMPARE(angle->text(), QStringLiteral("45,5"));
    // Keeps the event loop running until the plot is there or the time limit passes, so the test
    // doesn't depend on the plot being done when StartWindow returns.
    QTRY_VERIFY(window.lastPlot().has_value());
    // Reading stops at the comma, so "45,5" counts as 45 while the field keeps the text as typed.
    // The tooltip checked below tells the user of the difference.
    QCOMPARE(window.lastPlot()->parameters.alpha, 45.0);
    QVERIFY(!window.lastPlot()->points); // not cancelled: all the run draws
    QCOMPARE(angle->toolTip(), QStringLiteral("Se leyó 45: la coma no es separador decimal; escriba 45.5"));

    // Without --graficar nothing is plotted.
    ui::Form1 idle;
    const cli::CommandLine plain = cli::ParseCommandLine({QStringLiteral("prog")});
    ui::StartWindow(idle, cli::TypedFieldTexts(plain.fields), plain.graficar);
    QVERIFY(QTest::qWaitForWindowExposed(&idle));
    // That something does not happen can only be seen by giving it time: the wait lets pending
    // events run, so a plot started late would show up.
    QTest::qWait(50);
    QVERIFY(!idle.lastPlot().has_value());
}

void TestCommandLineInProcess::analysisOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("analysis");
    QTest::addColumn<QString>("waveform");
    QTest::addColumn<bool>("diode");
    QTest::addColumn<QString>("sweep"); // from:to:step as read; empty: none
    // Rows without --muestras expect 3601, the parser's default. It has to be changed here if that
    // default changes.
    QTest::addColumn<int>("samples");
    QTest::addColumn<QString>("says"); // a usage error's text; empty: none

    const QString none;
    QTest::newRow("analysis") << QStringList{"--analisis", "-"} << "-" << none << false << none << 3601 << none;
    QTest::newRow("waveform with the diode") << QStringList{"--forma-de-onda", "w.csv", "--diodo-libre"} << none << "w.csv" << true << none << 3601 << none;
    QTest::newRow("both, one to a file") << QStringList{"--analisis", "a.csv", "--forma-de-onda", "-"} << "a.csv"
                                         << "-" << false << none << 3601 << none;
    QTest::newRow("sweep") << QStringList{"--analisis", "-", "--barrido-angulo", "0:180:0.5"} << "-" << none << false << "0:180:0.5" << 3601 << none;
    // The sweep is compared by value and not by spelling: the step typed as 1e1 comes back as 10.
    QTest::newRow("sweep from a negative angle") << QStringList{"--analisis", "-", "--barrido-angulo", "-90:90:1e1"} << "-" << none << false << "-90:90:10" << 3601 << none;
    // 2 is the lowest count allowed; the error rows try 1.
    QTest::newRow("samples") << QStringList{"--forma-de-onda", "-", "--muestras", "2"} << none << "-" << false << none << 2 << none;
    // Blanks at either end, as the field options take them.
    QTest::newRow("sweep, a blank before") << QStringList{"--analisis", "-", "--barrido-angulo", " 0:180:1"} << "-" << none << false << "0:180:1" << 3601 << none;
    QTest::newRow("sweep, a blank after") << QStringList{"--analisis", "-", "--barrido-angulo", "0:180:1 "} << "-" << none << false << "0:180:1" << 3601 << none;
    QTest::newRow("sweep, blanks around each number") << QStringList{"--analisis", "-", "--barrido-angulo", "\t0 : 180\t:1 "} << "-" << none << false << "0:180:1" << 3601 << none;
    QTest::newRow("samples, a blank after") << QStringList{"--forma-de-onda", "-", "--muestras", "10 "} << none << "-" << false << none << 10 << none;
    QTest::newRow("samples, blanks at both ends") << QStringList{"--forma-de-onda", "-", "--muestras", " 10\t"} << none << "-" << false << none << 10 << none;

    // Only the arguments and the message matter in these rows. The other values just fill the
    // columns, as the test returns before comparing them.
    const auto error = [&](const char* name, const QStringList& arguments, const QString& says) {
        QTest::newRow(name) << arguments << none << none << false << none << 3601 << says;
    };
    error("sweep without analysis", {"--barrido-angulo", "0:180:1", "--forma-de-onda", "-"}, "«--barrido-angulo» solo vale con «--analisis»");
    error("samples without waveform", {"--muestras", "10", "--analisis", "-"}, "«--muestras» solo vale con «--forma-de-onda»");
    error("diode alone", {"--diodo-libre"}, "«--diodo-libre» solo vale con");
    error("with the points", {"--analisis", "-", "--csv", "p.csv"}, "no se combinan con --csv ni --png");
    error("with the image", {"--forma-de-onda", "w.csv", "--png", "p.png"}, "no se combinan con --csv ni --png");
    error("both on standard output", {"--analisis", "-", "--forma-de-onda", "-"}, "salida estándar");
    error("both on standard output, one by its path", {"--analisis", "/dev/stdout", "--forma-de-onda", "-"},
          "--analisis y --forma-de-onda no pueden ir los dos a la salida estándar");
    error("one file by two spellings", {"--analisis", "a.csv", "--forma-de-onda", "./a.csv"},
          "--analisis «a.csv» y --forma-de-onda «./a.csv» son el mismo archivo");
    error("empty file name", {"--forma-de-onda", ""}, "falta el nombre de archivo de «--forma-de-onda»");
    // A sweep needs three numbers with a point as decimal sign. Whatever breaks that form, such as
    // a missing step or "0,5", is answered by showing the form itself.
    error("two numbers", {"--analisis", "-", "--barrido-angulo", "0:180"}, "INICIO:FIN:PASO");
    error("a decimal comma", {"--analisis", "-", "--barrido-angulo", "0:180:0,5"}, "INICIO:FIN:PASO");
    error("step 0", {"--analisis", "-", "--barrido-angulo", "0:180:0"}, "mayor que 0");
    error("backwards", {"--analisis", "-", "--barrido-angulo", "180:0:1"}, "no mayor que el final");
    // From 0 to 1e9 in steps of 1 would make 1000000001 rows, far above the limit of 1000000, and
    // is refused while parsing, before any work is done.
    error("too many rows", {"--analisis", "-", "--barrido-angulo", "0:1e9:1"}, "más de 1000000 filas");
    error("one sample", {"--forma-de-onda", "-", "--muestras", "1"}, "de 2 a 1000000");
    error("fractional samples", {"--forma-de-onda", "-", "--muestras", "10.5"}, "de 2 a 1000000");
    error("samples in words", {"--forma-de-onda", "-", "--muestras", "diez"}, "de 2 a 1000000");
    // Blanks are dropped at the ends only. Inside the number they are an error, so "1 0" is read
    // neither as 10 nor as 1.
    error("a blank inside the samples", {"--forma-de-onda", "-", "--muestras", "1 0"}, "de 2 a 1000000");
    error("a comma after a sweep's number", {"--analisis", "-", "--barrido-angulo", "0:180:1 ,"}, "INICIO:FIN:PASO");
}

void TestCommandLineInProcess::analysisOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, analysis);
    QFETCH(QString, waveform);
    QFETCH(bool, diode);
    QFETCH(QString, sweep);
    QFETCH(int, samples);
    QFETCH(QString, says);

    const cli::CommandLine line = cli::ParseCommandLine(QStringList{QStringLiteral("control-fase-scr")} + arguments);
    if (!says.isEmpty()) {
        QCOMPARE(line.action, Action::UsageError);
        QVERIFY2(line.text.contains(says), qPrintable(line.text));
        return;
    }
    QCOMPARE(line.action, Action::Batch);
    QCOMPARE(line.analysis, analysis);
    QCOMPARE(line.waveform, waveform);
    QCOMPARE(line.freewheelingDiode, diode);
    // Checked before the sweep is used: a mismatch ends the test here, so a missing sweep can't
    // slip past the condition below.
    QCOMPARE(line.sweep.has_value(), !sweep.isEmpty());
    // Puts the three numbers back together for comparison with the row. arg writes a double with
    // six significant digits, so expected values need to be short ones, like 0.5 or 10.
    if (line.sweep)
        QCOMPARE(QStringLiteral("%1:%2:%3").arg(line.sweep->from).arg(line.sweep->to).arg(line.sweep->step), sweep);
    QCOMPARE(line.samples, samples);
}

// The rows are made from the table itself, so a field added to kPlotFields is tested without a
// change here. Each row holds just the index and is named after the field's object.
void TestCommandLineInProcess::oneTableOfFields_data()
{
    QTest::addColumn<int>("row");
    for (std::size_t k = 0; k < command::kPlotFields.size(); ++k)
        QTest::newRow(command::kPlotFields[k].objectName) << static_cast<int>(k);
}

// Each row of the fields' table is what the window, the command line and the
// messages show of that field, and it types into the text the row names.
void TestCommandLineInProcess::oneTableOfFields()
{
    QFETCH(int, row);
    // Has to stay a reference: further down its address is compared with what PlotField returns,
    // which a copy would never match.
    const command::FieldEntry<command::FieldTexts>& entry = command::kPlotFields[std::size_t(row)];
    const QString option = QStringLiteral("--") + QLatin1String(entry.option);

    const cli::CommandLine typed = cli::ParseCommandLine({QStringLiteral("prog"), option, QStringLiteral("7.5")});
    QCOMPARE(typed.action, Action::Window);
    QCOMPARE(Fields(typed), QLatin1String(entry.objectName) + QStringLiteral("=7.5"));
    command::FieldTexts texts = command::InitialFieldTexts();
    // entry.text is a pointer to member, so this picks the one text the row stands for. The next
    // two checks reach the same field by its object name and the table entry by its member.
    QCOMPARE(texts.*entry.text, QLatin1String(entry.initialText));
    QCOMPARE(*texts.Named(QString::fromLatin1(entry.objectName)), QLatin1String(entry.initialText));
    QCOMPARE(&command::PlotField(entry.text), &entry);

    // Tries both sides of the limit: a text of exactly longestText characters is accepted, and one
    // more is a usage error that names the option and the limit.
    const QString longest(entry.longestText, QLatin1Char('1'));
    QCOMPARE(cli::ParseCommandLine({QStringLiteral("prog"), option, longest}).action, Action::Window);
    const cli::CommandLine tooLong = cli::ParseCommandLine({QStringLiteral("prog"), option, longest + QLatin1Char('1')});
    QCOMPARE(tooLong.action, Action::UsageError);
    QVERIFY2(tooLong.text.contains(QStringLiteral("«%1» admite a lo sumo %2 caracteres").arg(option).arg(entry.longestText)), qPrintable(tooLong.text));
    const QString help = cli::ParseCommandLine({QStringLiteral("prog"), QStringLiteral("--help")}).text;
    QVERIFY(help.contains(QStringLiteral("Texto del campo «%1»").arg(QLatin1String(entry.caption))));

    ui::Form1 window(ui::Form1::Use::Batch);
    const auto* field = window.findChild<QLineEdit*>(QLatin1String(entry.objectName));
    // Stops the test if the window has no such field, before the pointer is used.
    QVERIFY(field);
    QCOMPARE(field->text(), QLatin1String(entry.initialText));
    // The window's limit and the command line's come from the same entry, so a text accepted by
    // one fits the other.
    QCOMPARE(field->maxLength(), entry.longestText);
    QCOMPARE(field->accessibleName(), QLatin1String(entry.caption));
    // It isn't enough that the caption appears somewhere: the label that shows it must be the
    // buddy of this very field, which also ties its keyboard shortcut to it.
    const QList<QLabel*> labels = window.findChildren<QLabel*>();
    QVERIFY(std::any_of(labels.begin(), labels.end(), [&](const QLabel* label) {
        return label->buddy() == field && label->text() == QLatin1String(entry.caption);
    }));

    // A run-time error names the field by the row's short name.
    texts.*entry.text = QStringLiteral("1e300");
    // No run takes place. The overflow is handed in directly, with 1e300 in the row's field and
    // the initial texts in the others, so the message has one outsized value to name.
    const QString message = command::RunErrorMessage(plotting::RunTimeErrorKind::Overflow, command::ReadParameters(texts), texts);
    // The scale is left out of this check; for its row the message is built but not compared.
    if (entry.text != &command::FieldTexts::scale)
        QVERIFY2(message.contains(QStringLiteral("«%1» es «1e300»").arg(QLatin1String(entry.shortName))), qPrintable(message));
}

// Supplies main with a QApplication, which the widget tests need. The .moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCommandLineInProcess)
#include "tst_commandlineinprocess.moc"
