// SPDX-License-Identifier: GPL-3.0-or-later

#include <algorithm>
#include <array>
#include <charconv>
#include <csignal>
#include <initializer_list>
#include <iterator>
#include <string>

#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QtTest>

#include "cli/commandline.h"
#include "thyristor/analysis.h"
#include "thyristor/harmonics.h"
#include "thyristor/waveform.h"
#include "commandlinecases.h"
#include "filebytes.h"
#include "programrun.h"
#include "smalldisk.h"

using simulation::CircuitParameters;

// Runs the built program as a child process and holds its exit status, standard output, standard
// error and the files it leaves against what the options ask for. Expected CSV text comes from the
// simulation and thyristor code called in this process, formatted by ExpectedCsv or by the helpers
// below, so these tests pin option reading, writing and failure handling rather than the formulas.
// A child is started by RunProgram, by RunShell where redirection matters, or by a QProcess of the
// test's own where it must be signalled or given a special environment. The test class holds no
// state, and files go into temporary folders.
Q_DECLARE_METATYPE(CircuitParameters)
Q_DECLARE_METATYPE(thyristor::Circuit)

namespace {

// The peak resident memory of one run of the program, its output thrown away,
// as measured by GNU time: a process forked from this large test would carry
// the test's own peak into the child's count.
long PeakKiB(const QStringList& arguments)
{
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("peak"));
    QProcess time;
    time.setProcessEnvironment(NoDisplayEnvironment());
    // Both streams are discarded by the system and not collected by QProcess, which would
    // otherwise hold hundreds of megabytes of CSV in this process during the long runs.
    time.setStandardOutputFile(QProcess::nullDevice());
    time.setStandardErrorFile(QProcess::nullDevice());
    // %M is the maximum resident set size in KiB. With -o the figure goes to its own file, so it
    // cannot mix with what the program writes to standard error.
    time.start(QStringLiteral(GNU_TIME), QStringList{"-f", "%M", "-o", report, QStringLiteral(PROGRAM_PATH)} + arguments);
    // A run that failed counts as no measurement: GNU time then adds a line about the exit status
    // to its report, and the file would no longer be a lone number.
    if (!time.waitForFinished(120000) || time.exitStatus() != QProcess::NormalExit || time.exitCode() != 0)
        return -1;
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Text that is no number gives 0. The caller asks for a peak above 0, so this case and the -1
    // of the earlier returns are both rejected there.
    return file.readAll().trimmed().toLong();
}

// Today's thirteen columns, then those of every circuit.
const QByteArray kAnalysisHeader = "alfa_grados,beta_grados,gamma_grados,theta_grados,io_media_A,io_eficaz_A,"
                                   "io_pico_A,vo_media_V,vo_eficaz_V,p_W,s_VA,fp,conduccion,"
                                   "circuito,fem_V,pe_W,is_media_A,is_eficaz_A,is1_eficaz_A,fi1_grados,"
                                   "fdesplazamiento,fdistorsion,thd_is,it_media_A,it_eficaz_A,it_pico_A,"
                                   "vt_directa_max_V,vt_inversa_max_V,id_media_A,id_eficaz_A,ff_vo,fr_vo,"
                                   "vm_V,f_Hz,r_ohm,l_H,diodo_libre\n";
const QByteArray kWaveformHeader = "theta_grados,t_s,vs_V,vo_V,vt_V,i_A,is_A,id_A,g1,g2\n";
const QByteArray kHarmonicsHeader = "n,frecuencia_Hz,is_eficaz_A,is_fase_grados,vo_eficaz_V,vo_fase_grados\n";

// The window's defaults as the thyristor's circuit.
thyristor::Circuit DefaultCircuit(double alpha = 90, bool diode = false)
{
    // The kind of circuit and the E are not named here and keep the defaults of
    // thyristor::Circuit; rows that need others write out the whole struct.
    return {2000, 0.165, alpha, 1000, 100, diode};
}

// A number as the points' CSV writes it: the shortest text that reads back as
// the same double.
QByteArray Shortest(double value)
{
    // The shortest form of a double takes at most 24 characters, as in -1.7976931348623157e+308,
    // so 32 are enough and the error code needs no look. to_chars writes no terminating zero,
    // which is why the length comes from the returned pointer.
    char text[32];
    return QByteArray(text, std::to_chars(std::begin(text), std::end(text), value).ptr - text);
}

// Joins the numbers with commas and ends the line; last is a text column put after them as it
// stands. Line({1, 0.5}, "nula") gives "1,0.5,nula" and a line feed.
QByteArray Line(std::initializer_list<double> numbers, const char* last = nullptr)
{
    QByteArrayList fields;
    for (const double number : numbers)
        fields << Shortest(number);
    if (last)
        fields << last;
    return fields.join(',') + '\n';
}

// A value that may be undefined: an empty field.
QByteArray Field(const std::optional<double>& value)
{
    // An empty field tells an undefined value from a real 0, which Shortest would write as "0".
    return value ? Shortest(*value) : QByteArray();
}

// The conduction's token in the analysis CSV, as its column has always read,
// in the order of the enumeration.
const char* ConductionToken(thyristor::Conduction conduction)
{
    constexpr std::array<const char*, 3> kTokens{"nula", "discontinua", "continua"};
    // The enumeration's value is the index, so a reordered enumeration would relabel rows without
    // any error here. A fourth value would make at() throw instead of reading past the table.
    return kTokens.at(static_cast<std::size_t>(conduction));
}

// Builds the row that --analisis must write for one analysis: the first thirteen columns through
// Line, then the other 24. The order of the fields has to follow kAnalysisHeader column by column,
// since nothing else ties a value to its name.
QByteArray AnalysisLine(const thyristor::Quantities& q)
{
    // Today's columns, as they always were written; β and γ empty where T1 never stops.
    QByteArray line = Line({q.alphaDegrees, q.betaDegrees, q.gammaDegrees, q.thetaDegrees, q.ioAverage, q.ioRms, q.ioPeak,
                            q.voAverage, q.voRms, q.power, q.apparentPower, q.powerFactor},
                           ConductionToken(q.conduction));
    // Takes off the line feed that Line added, because more columns follow; the last statement
    // puts one back.
    line.chop(1);
    if (!q.betaDefined) {
        // Columns 1 and 2 are β and γ. They are emptied after the split and not left out, so the
        // columns behind them keep their places and the row its number of commas.
        QByteArrayList today = line.split(',');
        today[1] = today[2] = QByteArray();
        line = today.join(',');
    }
    const thyristor::Circuit& c = q.circuit;
    // The name is read as a C string, up to its terminating zero. Values that may be undefined go
    // through Field and the others through Shortest; writing an undefined one as 0 would make the
    // row differ from the program's.
    QByteArrayList fields{QByteArray(thyristor::KindName(c.kind).data()), Shortest(c.emf), Shortest(q.emfPower),
                          Shortest(q.isAverage), Shortest(q.isRms), Shortest(q.is1Rms), Field(q.fi1Degrees),
                          Field(q.displacementFactor), Field(q.distortionFactor), Field(q.thd), Shortest(q.itAverage),
                          Shortest(q.itRms), Shortest(q.itPeak), Shortest(q.vtForwardMax), Shortest(q.vtReverseMax),
                          Shortest(q.idAverage), Shortest(q.idRms), Field(q.formFactor), Field(q.rippleFactor),
                          Shortest(c.vm), Shortest(c.f), Shortest(c.r), Shortest(c.l), c.freewheelingDiode ? "1" : "0"};
    return line + ',' + fields.join(',') + '\n';
}

QStringList Entries(const QString& folder)
{
    // Hidden and System are needed for the checks that nothing is left behind: a temp file may
    // have a name that starts with a dot, and QDir counts pipes and sockets as system entries. The
    // default order is by name, so the result can be compared with a written list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A status of -1 means that the shell did not end normally within its time, so it equals no exit
// status that a test expects.
struct ShellRun {
    int status = -1;
    QByteArray out;
    QString err;
};

// A shell line in `folder`, with the program as $0, as a user types it.
// What a tool of the system writes on its standard output.
QString ToolOutput(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A tool that is not installed or does not finish gives an empty text, which then fails the
    // caller's search for its contents. The tool's exit status is not looked at.
    if (!process.waitForFinished(120000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

ShellRun RunShell(const QString& line, const QString& folder, const QProcessEnvironment& env = NoDisplayEnvironment())
{
    QProcess bash;
    bash.setProcessEnvironment(env);
    bash.setWorkingDirectory(folder);
    // The argument after the command line becomes $0 in bash -c, so the program's path reaches the
    // shell without being pasted into the line; quoted as "$0" it may hold blanks. It has to be
    // bash and not plain sh, because the lines use PIPESTATUS and the $'...' quoting.
    bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), line, QStringLiteral(PROGRAM_PATH)});
    if (!bash.waitForFinished(60000) || bash.exitStatus() != QProcess::NormalExit)
        return {};
    return {bash.exitCode(), bash.readAllStandardOutput(), QString::fromUtf8(bash.readAllStandardError())};
}

} // namespace

// Qt Test runs the private slots in the order declared; where a slot has a companion ending in
// _data, that one fills a table first and the test then runs once per row. The rows are fetched by
// column name and type, so QFETCH must repeat both exactly as addColumn gave them.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void fieldOptions_data();
    void fieldOptions();
    void statuses_data();
    void statuses();
    void pointsAloneAsWithTheWindow_data();
    void pointsAloneAsWithTheWindow();
    void helpAndVersionWithoutDisplay_data();
    void helpAndVersionWithoutDisplay();
    void windowWithoutDisplay_data();
    void windowWithoutDisplay();
    void runtimeFolder_data();
    void runtimeFolder();
    void images();
    void closedOutput_data();
    void closedOutput();
    void failedOutputStopsTheRun_data();
    void failedOutputStopsTheRun();
    void pipeAsTheFile();
    void replaceAsAShellWould_data();
    void replaceAsAShellWould();
    void fullDisk_data();
    void fullDisk();
    void streamPaths_data();
    void streamPaths();
    void signalDuringExport_data();
    void signalDuringExport();
    void namesKeepTheirBytes();
    void memoryStaysFlat();
    void analysisCsv_data();
    void analysisGammaIsBetaMinusAlpha_data();
    void analysisGammaIsBetaMinusAlpha();
    void analysisCsv();
    void waveformCsv_data();
    void waveformCsv();
    void analysisStatuses_data();
    void analysisStatuses();
    void harmonicsCsv();
    void spreadsheetFormatEverywhere();
    void analysisFiles();
    void sweepProgress_data();
    void sweepProgress();
    void report_data();
    void report();
    void reportWithoutItsModule_data();
    void reportWithoutItsModule();
};

void TestCommandLine::fieldOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CircuitParameters>("p");
    QTest::addColumn<QString>("err"); // the warnings, whole

    const QString none;
    QTest::newRow("defaults") << QStringList{} << kDefaults << none;
    QTest::newRow("amplitud") << QStringList{"--amplitud", "1500"} << With(&CircuitParameters::Vm, 1500) << none;
    // The number ends at the comma, so "0,165" reads as 0 and the run really uses f = 0. The
    // expected points are those of 0 and not of 0.165: the warning informs, it does not correct.
    QTest::newRow("frecuencia with a decimal comma reads 0")
        << QStringList{"--frecuencia", "0,165"} << With(&CircuitParameters::f, 0)
        << "aviso: --frecuencia «0,165» se leyó como 0: la coma no es separador decimal; escriba 0.165\n";
    QTest::newRow("angulo") << QStringList{"--angulo", "45"} << With(&CircuitParameters::alpha, 45) << none;
    QTest::newRow("angulo with a decimal comma reads the whole part")
        << QStringList{"--angulo", "97,5"} << With(&CircuitParameters::alpha, 97)
        << "aviso: --angulo «97,5» se leyó como 97: la coma no es separador decimal; escriba 97.5\n";
    QTest::newRow("resistencia") << QStringList{"--resistencia", "2e3"} << With(&CircuitParameters::R, 2000) << none;
    QTest::newRow("blanks around a number read whole") << QStringList{"--resistencia", " 2e3\t"} << With(&CircuitParameters::R, 2000) << none;
    QTest::newRow("inductancia reads the number at the start")
        << QStringList{"--inductancia", "50 H"} << With(&CircuitParameters::L, 50)
        << "aviso: --inductancia «50 H» se leyó como 50: «H» no forma parte del número\n";
    // With N = 10.5 the step is 3.1416 / 10.5 = 0.2992, and times R / L = 1000 / 100 it gives the
    // 2.992 of the message. Eleven steps would give 2.856, still above 2.7853; twelve give 2.618,
    // hence the advice.
    QTest::newRow("iteraciones fractional, too few for the window's circuit")
        << QStringList{"--iteraciones", "10.5"} << With(&CircuitParameters::N, 10.5)
        << "aviso: El paso es demasiado grueso para este circuito: «Iteraciones» es «10.5», y con ese paso el producto "
           "paso × R / L vale 2.992; el método de Runge-Kutta solo es estable hasta 2.7853, así que la corriente "
           "calculada crece sin límite. Use al menos 12 iteraciones.\n";
    QTest::newRow("escala changes no point") << QStringList{"--escala", "2"} << kDefaults << none;
    QTest::newRow("escala read in part warns too")
        << QStringList{"--escala", "2 ,5"} << kDefaults << "aviso: --escala «2 ,5» se leyó como 2: «,5» no forma parte del número\n";
    QTest::newRow("graficar changes nothing without a window") << QStringList{"--graficar"} << kDefaults << none;
    // The last text given for an option is the one kept. So --angulo warns about "2,5" and not
    // "1,5", and --resistencia does not warn at all since "1000" replaced "1,0". --amplitud comes
    // first in the messages although it was typed after --angulo.
    QTest::newRow("one warning a field, in field order, for the text it keeps")
        << QStringList{"--angulo", "1,5", "--amplitud", "abc", "--angulo", "2,5", "--resistencia", "1,0", "--resistencia", "1000"}
        << CircuitParameters{0, 0.165, 2, 1000, 100, 320}
        << "aviso: --amplitud «abc» se leyó como 0: el texto no empieza con un número\n"
           "aviso: --angulo «2,5» se leyó como 2: la coma no es separador decimal; escriba 2.5\n";
}

void TestCommandLine::fieldOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(CircuitParameters, p);
    QFETCH(QString, err);

    // A warning changes neither the status nor the points.
    const ProgramRun run = RunProgram(arguments + QStringList{"--csv", "-"});
    QVERIFY(!run.crashed);
    // Standard error is compared before the status and the points, so that a failing row shows
    // what the program said.
    QCOMPARE(QString::fromUtf8(run.err), err);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, ExpectedCsv(p));
}

// One row per way a run can end. The column out is the whole of standard output, including what
// was written before a failure; says lists pieces of standard error that must appear in the given
// order. Where two reasons apply, the rows fix which status wins: 4 over 1, and 1 over 3.
void TestCommandLine::statuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");   // the whole standard output
    QTest::addColumn<QStringList>("says"); // on standard error, in this order; none: nothing

    const QByteArray header = "t_s,i_A,grafica\n";
    QTest::newRow("done") << QStringList{"--csv", "-"} << 0 << ExpectedCsv(kDefaults) << QStringList{};
    // No step can be worked out, so there is no start point either and the header stands alone.
    QTest::newRow("run-time error: zero steps")
        << QStringList{"--iteraciones", "0", "--csv", "-"} << 1 << header
        << QStringList{"No se pudo calcular la corriente (división por cero).", "«Iteraciones» es «0»"};
    // Here the header is followed by the start point, t = 0 and i = 0 on graph 1, because the
    // fault arises in the first step after it.
    QTest::newRow("run-time error after the start point")
        << QStringList{"--inductancia", "0", "--csv", "-"} << 1 << header + "0,0,1\n"
        << QStringList{"operación no válida", "«Inductancia» es «0»"};
    // With L = 1 the product step × R / L is 0.0098175 × 1000 = 9.8, so the current grows from
    // step to step until it overflows. The points up to there are still expected. The advice
    // follows from 3.1416 × 1000 / 2.7853 = 1127.9, rounded up to 1128.
    QTest::newRow("run-time error midway, what was drawn is written")
        << QStringList{"--inductancia", "1", "--csv", "-"} << 1 << ExpectedCsv(With(&CircuitParameters::L, 1))
        << QStringList{"desbordamiento", "Use al menos 1128 iteraciones"};
    QTest::newRow("usage error") << QStringList{"--csv", "-", "--bogus"} << 2 << QByteArray()
                                 << QStringList{"opción desconocida «bogus»", "--help"};
    QTest::newRow("missing value") << QStringList{"--csv"} << 2 << QByteArray() << QStringList{"falta el valor de «--csv»"};
    // A one and 64 zeros make 65 characters, one more than the field takes. The longest text that
    // is accepted, 64 characters, has its row among those of pointsAloneAsWithTheWindow.
    QTest::newRow("a text longer than its field: nothing computed")
        << QStringList{"--amplitud", "1" + QString(64, '0'), "--csv", "-"} << 2 << QByteArray()
        << QStringList{"«--amplitud» admite a lo sumo 64 caracteres"};
    QTest::newRow("warnings come before the run's messages")
        << QStringList{"--inductancia", "0,5", "--csv", "-"} << 1 << header + "0,0,1\n"
        << QStringList{"aviso: --inductancia «0,5» se leyó como 0: la coma no es separador decimal; escriba 0.5\n",
                       "operación no válida"};
    QTest::newRow("the spreadsheet's CSV")
        << QStringList{"--csv", "-", "--formato-csv", "hoja", "--iteraciones", "2000"} << 0
        << ExpectedCsv(With(&CircuitParameters::N, 2000), output::CsvFormat::Spreadsheet) << QStringList{};
    QTest::newRow("the plain CSV by its name")
        << QStringList{"--csv", "-", "--formato-csv", "normal"} << 0 << ExpectedCsv(kDefaults) << QStringList{};
    // The scale matters to the drawing and not to the current, so the CSV is complete and the
    // status alone tells of the refusal.
    QTest::newRow("scale refused, the points still written")
        << QStringList{"--escala", "25", "--csv", "-"} << 3 << ExpectedCsv(kDefaults) << QStringList{"ERROR DE ESCALA"};
    QTest::newRow("scale refused and a run-time error") << QStringList{"--escala", "0", "--iteraciones", "0", "--csv", "-"}
                                                        << 1 << header
                                                        << QStringList{"ERROR DE ESCALA", "división por cero"};
    QTest::newRow("output not written") << QStringList{"--csv", "/nonexistent-folder/points.csv"} << 4 << QByteArray()
                                        << QStringList{"No se pudo escribir el archivo «/nonexistent-folder/points.csv»: "};
    QTest::newRow("output not written beats a run-time error")
        << QStringList{"--iteraciones", "0", "--csv", "/nonexistent-folder/points.csv"} << 4 << QByteArray()
        << QStringList{"división por cero", "«/nonexistent-folder/points.csv»"};
    QTest::newRow("a full device as the file") << QStringList{"--csv", "/dev/full"} << 4 << QByteArray()
                                               << QStringList{"No se pudo escribir el archivo «/dev/full»: "};
    // The failed image does not hold back the points: they are complete on standard output, while
    // the status reports the output that is missing.
    QTest::newRow("one output of two not written")
        << QStringList{"--png", "/nonexistent-folder/window.png", "--csv", "-"} << 4 << ExpectedCsv(kDefaults)
        << QStringList{"«/nonexistent-folder/window.png»"};
    QTest::newRow("infinitely many steps: nothing computed")
        << QStringList{"--iteraciones", "1e999", "--csv", "-"} << 2 << QByteArray()
        << QStringList{"«--iteraciones» «1e999» se leyó como infinito: hace falta un número finito\n", "--help"};
    // In single precision 1e-50 rounds to 0. The error comes before the start point, so the header
    // is all that is written.
    QTest::newRow("a scale without extent: nothing drawn")
        << QStringList{"--escala", "1e-50", "--csv", "-"} << 1 << header
        << QStringList{"No se pudo dibujar en las gráficas (falló una operación de dibujo).", "«Escala» es «1e-50»"};

    // The step beyond the method's stability limit: no fault of the
    // arithmetic, but a current of 2.7e114 A; the points and the status stay.
    const QStringList unstable{"--amplitud", "169.7", "--frecuencia", "60", "--angulo", "45", "--resistencia", "20",
                               "--inductancia", "0.04"};
    // Step × R / L is 3.1416 × 20 / 0.04 / N = 1570.8 / N. For N = 500 that is 3.14, beyond
    // 2.7853; N = 563 gives 2.790 and N = 564 gives 2.785, so 564 is the least stable count and
    // the row that uses it expects no warning.
    const CircuitParameters unstableAt500{169.7, 60, 45, 20, 0.04, 500};
    const QStringList unstableSays{"aviso: El paso es demasiado grueso para este circuito: «Iteraciones» es «500», ",
                                   "solo es estable hasta 2.7853", "Use al menos 564 iteraciones.\n"};
    QTest::newRow("a step beyond the stability limit: a warning")
        << unstable + QStringList{"--iteraciones", "500", "--csv", "-"} << 0 << ExpectedCsv(unstableAt500) << unstableSays;
    QTest::newRow("far beyond the stability limit")
        << unstable + QStringList{"--iteraciones", "20", "--csv", "-"} << 0
        << ExpectedCsv({169.7, 60, 45, 20, 0.04, 20}) << QStringList{"aviso: El paso es demasiado grueso", "«Iteraciones» es «20»", "Use al menos 564 iteraciones.\n"};
    QTest::newRow("the least stable step count: no warning")
        << unstable + QStringList{"--iteraciones", "564", "--csv", "-"} << 0 << ExpectedCsv({169.7, 60, 45, 20, 0.04, 564})
        << QStringList{};
    // Two warnings about the same option, in this order: the text was read in part, and the value
    // that was read is too coarse. The second quotes the typed text together with the 500 it
    // became.
    QTest::newRow("a step beyond the stability limit, with a text read in part")
        << unstable + QStringList{"--iteraciones", "500,5", "--csv", "-"} << 0 << ExpectedCsv(unstableAt500)
        << QStringList{"aviso: --iteraciones «500,5» se leyó como 500", "\naviso: El paso es demasiado grueso",
                       "«Iteraciones» es «500,5», que se lee como 500, ", "Use al menos 564 iteraciones.\n"};
    QTest::newRow("a step beyond the stability limit, the scale refused")
        << unstable + QStringList{"--iteraciones", "500", "--escala", "30", "--csv", "-"} << 3 << ExpectedCsv(unstableAt500)
        << QStringList{"ERROR DE ESCALA\n", "aviso: El paso es demasiado grueso", "Use al menos 564 iteraciones.\n"};
    // Points and messages share one stream here, so the text to find runs across the seam: the
    // warning's end is followed directly by the header and the start point.
    QTest::newRow("a step beyond the stability limit: the warning before the points in its stream")
        << unstable + QStringList{"--iteraciones", "500", "--csv", "/dev/stderr"} << 0 << QByteArray()
        << QStringList{"aviso: El paso es demasiado grueso", "Use al menos 564 iteraciones.\nt_s,i_A,grafica\n0,0,1\n"};

    // The overflow is known only when the run is over, yet its message has to come before the
    // first point. The points must therefore wait until the run's messages have been written.
    QTest::newRow("points into the messages' own stream: after the messages")
        << QStringList{"--inductancia", "1", "--csv", "/dev/stderr"} << 1 << QByteArray()
        << QStringList{"desbordamiento", "Use al menos 1128 iteraciones", "\nt_s,i_A,grafica\n0,0,1\n"};

    // With the image too, the points come from the window's run.
    const QStringList image{"--png", "/dev/null"};
    QTest::newRow("both outputs, run-time error midway")
        << QStringList{"--inductancia", "1", "--csv", "-"} + image << 1 << ExpectedCsv(With(&CircuitParameters::L, 1))
        << QStringList{"desbordamiento", "Use al menos 1128 iteraciones"};
    QTest::newRow("both outputs, scale refused")
        << QStringList{"--escala", "25", "--csv", "-"} + image << 3 << ExpectedCsv(kDefaults) << QStringList{"ERROR DE ESCALA"};
    QTest::newRow("both outputs, a scale without extent")
        << QStringList{"--escala", "1e-50", "--csv", "-"} + image << 1 << header
        << QStringList{"No se pudo dibujar en las gráficas", "«Escala» es «1e-50»"};
    // The image could be made and the run failed by itself, but the unwritable CSV decides the
    // status. Its message comes second, after the one about the division by zero.
    QTest::newRow("both outputs, the points' file not made: said after the run's message")
        << QStringList{"--iteraciones", "0", "--csv", "/nonexistent-folder/points.csv"} + image << 4 << QByteArray()
        << QStringList{"división por cero", "No se pudo escribir el archivo «/nonexistent-folder/points.csv»: "};
    QTest::newRow("both outputs, a step beyond the stability limit")
        << unstable + QStringList{"--iteraciones", "500", "--csv", "-"} + image << 0 << ExpectedCsv(unstableAt500)
        << unstableSays;
    QTest::newRow("both outputs, a full device for the points")
        << QStringList{"--csv", "/dev/full"} + image << 4 << QByteArray()
        << QStringList{"No se pudo escribir el archivo «/dev/full»: "};
}

void TestCommandLine::statuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QStringList, says);

    const ProgramRun run = RunProgram(arguments);
    QVERIFY(!run.crashed);
    QCOMPARE(run.status, status);
    QCOMPARE(run.out, out);
    const QString err = QString::fromUtf8(run.err);
    // The search goes on behind the piece found last, so the pieces must appear in the listed
    // order and without overlap. With "a" and "b" expected, a text "b a" fails at the second one.
    qsizetype from = 0;
    for (const QString& part : says) {
        const qsizetype at = err.indexOf(part, from);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("«%1» not in: %2").arg(part, err)));
        from = at + part.size();
    }
    // A row without pieces demands silence. In the others the last message has to end its line, so
    // that a shell prompt does not follow on the same one.
    if (says.isEmpty())
        QCOMPARE(err, QString());
    else
        QVERIFY(err.endsWith(QLatin1Char('\n')));
}

// These rows are chosen for where two ways of making the points could part: texts read in part,
// refused scales, faults at different steps, and texts that must pass unchanged through a window's
// field.
void TestCommandLine::pointsAloneAsWithTheWindow_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("defaults") << QStringList{};
    QTest::newRow("texts read as typed") << QStringList{"--amplitud", "1500 V", "--frecuencia", "0,165", "--angulo", "-12.5e0"};
    QTest::newRow("empty texts") << QStringList{"--amplitud", "", "--iteraciones", ""};
    QTest::newRow("scale refused") << QStringList{"--escala", "25"};
    QTest::newRow("scale refused and a run-time error") << QStringList{"--escala", "abc", "--iteraciones", "0"};
    QTest::newRow("a scale without extent") << QStringList{"--escala", "1e-50"};
    // In single precision 1e-45 rounds to the smallest number above 0, about 1.4e-45, whereas the
    // 1e-50 of the row before rounds to 0. The two rows sit on either side of that limit.
    QTest::newRow("the smallest scale with extent") << QStringList{"--escala", "1e-45"};
    QTest::newRow("fault after the start point") << QStringList{"--inductancia", "0"};
    QTest::newRow("fault at a later step") << QStringList{"--inductancia", "1"};
    QTest::newRow("a negative resistance runs away") << QStringList{"--resistencia", "-1000", "--iteraciones", "2000"};
    // Sixty-three zeros and a 5 are exactly the 64 characters a field admits, and the whole text
    // still reads as 5. One character lost at the end would turn it into 0 and the run into a
    // division by zero.
    QTest::newRow("a text as long as a field holds") << QStringList{"--iteraciones", QString(63, QLatin1Char('0')) + QLatin1Char('5')};
    // The character lies outside the 16-bit range, so it takes two units in a QString and four
    // bytes in UTF-8. The warning quotes the text, and both runs must quote it alike.
    QTest::newRow("a text beyond ASCII") << QStringList{"--inductancia", QStringLiteral("0 \U0001F600 H")};
    QTest::newRow("a line break and a tab in a text") << QStringList{"--inductancia", "0\n\t1"};
    QTest::newRow("the spreadsheet format, ended by a run-time error") << QStringList{"--formato-csv", "hoja", "--inductancia", "1"};
    QTest::newRow("a step beyond the stability limit") << QStringList{"--resistencia", "20", "--inductancia", "0.04", "--frecuencia", "60", "--iteraciones", "500"};
}

void TestCommandLine::pointsAloneAsWithTheWindow()
{
    QFETCH(QStringList, arguments);

    // The points alone are made without a window, and must come out as the window's run gives them.
    const ProgramRun alone = RunProgram(arguments + QStringList{"--csv", "-"});
    // Asking for an image as well makes the program take the window's way; the image itself is
    // thrown away.
    const ProgramRun window = RunProgram(arguments + QStringList{"--csv", "-", "--png", "/dev/null"});
    QVERIFY(!alone.crashed && !window.crashed);
    QCOMPARE(alone.status, window.status);
    QCOMPARE(alone.err, window.err);
    // Guards the comparison below: two empty outputs would be equal too.
    QVERIFY(alone.out.startsWith("t_s"));
    // The sizes come first and the contents through QVERIFY, so a difference is reported as two
    // numbers and not as a dump of two long texts.
    QCOMPARE(alone.out.size(), window.out.size());
    QVERIFY(alone.out == window.out);
}

void TestCommandLine::helpAndVersionWithoutDisplay_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("starts");
    QTest::newRow("--help") << "--help"
                            << "Uso: control-fase-scr [opciones]\n";
    QTest::newRow("-h") << "-h"
                        << "Uso: control-fase-scr [opciones]\n";
    QTest::newRow("--version") << "--version"
                               << "Control de fase del SCR " PROJECT_VERSION "\n";
    QTest::newRow("-v") << "-v"
                        << "Control de fase del SCR " PROJECT_VERSION "\n";
}

void TestCommandLine::helpAndVersionWithoutDisplay()
{
    QFETCH(QString, option);
    QFETCH(QString, starts);

    // No display variable and no platform chosen: the toolkit would abort.
    const ProgramRun run = RunProgram({option});
    QVERIFY(!run.crashed);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QByteArray());
    const QString out = QString::fromUtf8(run.out);
    QVERIFY2(out.startsWith(starts), qPrintable(out));
    // Tells help from version by the letter: "--help" and "-h" contain an h, "--version" and "-v"
    // do not. The help must name the options and the exit statuses listed here, so both lists have
    // to grow with the program.
    if (option.contains(QLatin1Char('h'))) {
        for (const char* name : {"--help", "--version", "--amplitud", "--frecuencia", "--angulo", "--resistencia",
                                 "--inductancia", "--escala", "--iteraciones", "--graficar", "--csv", "--formato-csv", "--png",
                                 "--analisis", "--barrido-angulo", "--diodo-libre", "--forma-de-onda", "--muestras",
                                 "--circuito", "--fem", "--armonicos", "--hasta", "--barrido"})
            QVERIFY2(out.contains(QLatin1String(name)), name);
        // The blanks around the digit keep the search from being satisfied by a digit inside some
        // other number or word.
        for (const char* status : {"  0  ", "  1  ", "  2  ", "  3  ", "  4  ", "  5  ", "  6  "})
            QVERIFY(out.contains(QLatin1String(status)));
    }
}

// The first rows leave the program with no usable display name, where the message has to name both
// variables. In the later rows a name is set but leads nowhere, and the message must quote its
// value.
void TestCommandLine::windowWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment"); // NAME=VALUE, added to one without any display
    QTest::addColumn<QStringList>("named");       // what the message names beside the batch options

    const QStringList unset{"DISPLAY", "WAYLAND_DISPLAY"};
    QTest::newRow("nothing") << QStringList{} << QStringList{} << unset;
    QTest::newRow("graficar and a field") << QStringList{"--graficar", "--angulo", "45"} << QStringList{} << unset;
    // A variable that is set but empty has to be treated as one that is not set, hence the same
    // expectation as in the rows without it.
    QTest::newRow("empty display variables") << QStringList{} << QStringList{"DISPLAY=", "WAYLAND_DISPLAY="} << unset;
    QTest::newRow("X11 named as the platform") << QStringList{} << QStringList{"QT_QPA_PLATFORM=xcb"} << unset;
    // A platform may be a list of alternatives separated by semicolons; the program has to see
    // that none of them can work without a display.
    QTest::newRow("Wayland, then X11") << QStringList{} << QStringList{"QT_QPA_PLATFORM=wayland;xcb"} << unset;
    // Named, but the toolkit cannot reach them.
    QTest::newRow("an X display with no server") << QStringList{} << QStringList{"DISPLAY=:57"}
                                                 << QStringList{"DISPLAY («:57»)"};
    QTest::newRow("an X display that is no name") << QStringList{"--graficar"} << QStringList{"DISPLAY=garbage"}
                                                  << QStringList{"DISPLAY («garbage»)"};
    QTest::newRow("a Wayland display with no server") << QStringList{} << QStringList{"WAYLAND_DISPLAY=wayland-99"}
                                                      << QStringList{"WAYLAND_DISPLAY («wayland-99»)"};
    QTest::newRow("both, neither reached") << QStringList{} << QStringList{"DISPLAY=:57", "WAYLAND_DISPLAY=wayland-99"}
                                           << QStringList{"DISPLAY («:57»)", "WAYLAND_DISPLAY («wayland-99»)"};
}

void TestCommandLine::windowWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(QStringList, named);
    // With a real server at that number the display could be reached and a window would open, so
    // the row would test nothing. The socket in this folder is how a local X server announces
    // display 57.
    if (environment.contains(QStringLiteral("DISPLAY=:57")) && QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X57")))
        QSKIP("an X server runs at :57 on this machine");

    // The toolkit would abort; the program says what is missing and what works without it.
    QProcess program;
    QProcessEnvironment env = NoDisplayEnvironment();
    for (const QString& variable : environment)
        env.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(PROGRAM_PATH), arguments);
    // A program that did open a window would stay open, so running past the ten seconds is a
    // failure as well.
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), int(cli::kExitNoDisplay));
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    const QString err = QString::fromUtf8(program.readAllStandardError());
    // One line and no more: the toolkit's own complaints about platforms would add others.
    QVERIFY2(err.startsWith(QStringLiteral("No hay pantalla: ")) && err.endsWith(QLatin1Char('\n')) && err.count(QLatin1Char('\n')) == 1,
             qPrintable(err));
    // Every output that needs no window.
    for (const QString& part : named + QStringList{"--csv", "--png", "--analisis", "--forma-de-onda", "--armonicos", "--informe"})
        QVERIFY2(err.contains(part), qPrintable(part));
}

// The second column prepares the folder that the toolkit would choose by itself. Points, image and
// analysis are all covered because they start the toolkit in different ways or not at all, and
// none may show its warning.
void TestCommandLine::runtimeFolder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("othersFolder"); // runtime-USER in the temp folder belongs to another user

    QTest::newRow("points") << QStringList{"--csv", "-"} << false;
    QTest::newRow("image") << QStringList{"--png", "-"} << false;
    QTest::newRow("points, the shared runtime folder another's") << QStringList{"--csv", "-"} << true;
    QTest::newRow("image, the shared runtime folder another's") << QStringList{"--png", "-"} << true;
    QTest::newRow("analysis, the shared runtime folder another's") << QStringList{"--analisis", "-"} << true;
}

void TestCommandLine::runtimeFolder()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, othersFolder);

    // Without XDG_RUNTIME_DIR, or with the folder the toolkit would choose
    // owned by someone else, the toolkit would warn at start; a batch run
    // writes only its own messages, and leaves no folder of its own behind.
    QTemporaryDir temp;
    // The folder's name contains the name of the effective user, the one the child will run as;
    // the login name in the environment may be another.
    const passwd* user = ::getpwuid(::geteuid());
    QVERIFY(user);
    const QString shared = QStringLiteral("runtime-") + QFile::decodeName(user->pw_name);
    if (othersFolder) {
        const QByteArray folder = QFile::encodeName(temp.filePath(shared));
        QCOMPARE(::mkdir(folder.constData(), 0700), 0);
        // Giving a folder away needs root. The number 65534 is customarily the user nobody; what
        // counts here is that it differs from the user running the test.
        if (::chown(folder.constData(), 65534, 65534) != 0)
            QSKIP("only root can give a folder to another user");
    }
    QProcess program;
    QProcessEnvironment env = NoDisplayEnvironment();
    // Without this variable the toolkit falls back to a folder in the temp directory, and TMPDIR
    // points that to a place this test can list.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("TMPDIR"), temp.path());
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(PROGRAM_PATH), arguments);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()), QString());
    QVERIFY(!program.readAllStandardOutput().isEmpty());
    // The folder made above must still be there and alone; in the rows without it, the temp folder
    // has to be empty, so whatever the run created for itself must be gone.
    QCOMPARE(Entries(temp.path()), othersFolder ? QStringList{shared} : QStringList{});
}

void TestCommandLine::images()
{
    QTemporaryDir dir;
    const QString zoomed = dir.filePath(QStringLiteral("zoomed.png"));
    const QString plain = dir.filePath(QStringLiteral("plain.png"));
    const QString points = dir.filePath(QStringLiteral("points.csv"));

    // Both outputs at once, and the image of the whole window after the plot.
    ProgramRun run = RunProgram({"--png", plain, "--csv", points});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QByteArray());
    QFile csv(points);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(csv.readAll(), ExpectedCsv(kDefaults));
    const QImage image(plain, "PNG");
    QCOMPARE(image.size(), QSize(777, 513));
    // Cuts the two plots out of the window, each 369 by 313 pixels. The positions belong to the
    // window's layout and have to move with it.
    const QImage left = image.copy(16, 88, 369, 313), right = image.copy(392, 88, 369, 313);
    int cyan = 0, magenta = 0, red = 0;
    for (const QImage* plot : {&left, &right})
        for (int y = 0; y < plot->height(); ++y)
            for (int x = 0; x < plot->width(); ++x) {
                // The mask drops the alpha byte, so that the comparisons look at red, green and
                // blue alone.
                const QRgb pixel = plot->pixel(x, y) & 0xFFFFFF;
                // Adds 1 where the condition holds. Cyan counts on the left plot and magenta on
                // the right one, so points drawn on the wrong side would leave these counts low.
                cyan += plot == &left && pixel == 0x00FFFF;
                magenta += plot == &right && pixel == 0xFF00FF;
                red += pixel == 0xFF0000;
            }
    // The limits are loose on purpose: they show that curve points and red lines are there,
    // without fixing the pixels that a font or style could shift. The 600 red ones are counted
    // over both plots together.
    QVERIFY(cyan > 10 && magenta > 10 && red > 2 * 300);

    // The scale text reaches the picture.
    run = RunProgram({"--escala", "2", "--png", zoomed});
    QCOMPARE(run.status, 0);
    QVERIFY(QImage(zoomed, "PNG") != image);

    // To standard output, the same picture.
    run = RunProgram({"--png", "-"});
    QCOMPARE(run.status, 0);
    // Compares the decoded pictures and not the bytes, so a difference in compression or in the
    // PNG's side data does not matter.
    QCOMPARE(QImage::fromData(run.out, "PNG"), image);
}

// In these rows the output cannot be written, and closedOutput expects status 4 from each.
// PIPESTATUS[0] hands on the program's own status where a pipe would otherwise report that of the
// reader. The million steps make far more text than a pipe buffers, so the program is certain to
// write after the reader has gone.
void TestCommandLine::closedOutput_data()
{
    QTest::addColumn<QString>("shell");
    QTest::addColumn<QString>("says"); // on standard error; empty: nothing at all

    // A reader that stops early: the program ends quietly, not by the signal.
    QTest::newRow("reader gone") << QStringLiteral("\"$0\" --iteraciones 1e6 --csv - | head -n 1 >/dev/null; exit ${PIPESTATUS[0]}")
                                 << QString();
    QTest::newRow("reader gone at once") << QStringLiteral("\"$0\" --iteraciones 1e6 --csv - | true; exit ${PIPESTATUS[0]}")
                                         << QString();
    // On /dev/full a write fails with "no space left", which tests a failing output without
    // needing a full disk.
    QTest::newRow("full device") << QStringLiteral("\"$0\" --csv - >/dev/full") << QStringLiteral("No se pudo escribir en la salida estándar: ");
    // Closed when the program starts: nothing else may take its place.
    QTest::newRow("closed") << QStringLiteral("\"$0\" --csv - >&-") << QStringLiteral("No se pudo escribir en la salida estándar: está cerrada\n");
    // With descriptors 0 and 1 both free, the first two files the program opens would receive
    // those numbers. The points could then land in one of them, so the closed output has to be
    // noticed before.
    QTest::newRow("closed, and standard input too")
        << QStringLiteral("\"$0\" --csv - <&- >&-") << QStringLiteral("No se pudo escribir en la salida estándar: está cerrada\n");
    // The image encoder's own complaint is not passed on. The image fits in a
    // pipe's buffer, so the reader is gone before the program starts: a reader
    // that leaves later could still have taken every byte.
    QTest::newRow("image, reader gone")
        << QStringLiteral("/usr/bin/python3 -c 'import os, sys; r, w = os.pipe(); os.close(r); os.dup2(w, 1); "
                          "os.execv(sys.argv[1], sys.argv[1:])' \"$0\" --png -")
        << QString();
    QTest::newRow("image into a full device") << QStringLiteral("\"$0\" --png - >/dev/full") << QStringLiteral("No se pudo escribir en la salida estándar: ");
    // Help and version are output too.
    QTest::newRow("help into a full device") << QStringLiteral("\"$0\" --help >/dev/full") << QStringLiteral("No se pudo escribir en la salida estándar: ");
    // The version text is short enough to stay in a buffer until the end, so its failure shows
    // only if the program also checks the final flush.
    QTest::newRow("version, closed") << QStringLiteral("\"$0\" --version >&-") << QStringLiteral("No se pudo escribir en la salida estándar: está cerrada\n");
    // The path leads to the same descriptor as "-", and the message must say so: it speaks of
    // standard output and not of a file named /dev/stdout.
    QTest::newRow("full device, standard output by its path")
        << QStringLiteral("\"$0\" --csv /dev/stdout >/dev/full")
        << QStringLiteral("No se pudo escribir en la salida estándar: No queda espacio en el disco\n");
    QTest::newRow("closed, standard output by its path")
        << QStringLiteral("\"$0\" --csv /dev/stdout >&-") << QStringLiteral("No se pudo escribir en la salida estándar: está cerrada\n");
    // Standard error closed at start: what is named for it fails, as the closed standard output does.
    QTest::newRow("points to a closed standard error") << QStringLiteral("\"$0\" --csv /dev/stderr 2>&-") << QString();
    // Standard error is closed in this row, so no message can be seen and the status is the only
    // sign. The same stream is reached here by its number, and in the next row through the
    // process's folder.
    QTest::newRow("image to a closed standard error by descriptor") << QStringLiteral("\"$0\" --png /dev/fd/2 2>&-") << QString();
    QTest::newRow("analysis to a closed standard error by the process's folder")
        << QStringLiteral("\"$0\" --analisis /proc/self/fd/2 2>&-") << QString();
}

void TestCommandLine::closedOutput()
{
    QFETCH(QString, shell);
    QFETCH(QString, says);

    QProcess bash;
    bash.setProcessEnvironment(NoDisplayEnvironment());
    bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), shell, QStringLiteral(PROGRAM_PATH)});
    QVERIFY(bash.waitForFinished(60000));
    QCOMPARE(bash.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromUtf8(bash.readAllStandardError());
    // One status for the whole table, whatever the output was: points, image, analysis, help or
    // version. A program killed by SIGPIPE would show 141 here, since the shell reports 128 plus
    // the signal's number.
    QCOMPARE(bash.exitCode(), 4);
    if (says.isEmpty())
        QCOMPARE(err, QString());
    else
        QVERIFY2(err.startsWith(says), qPrintable(err));
}

void TestCommandLine::failedOutputStopsTheRun_data()
{
    QTest::addColumn<QString>("shell");
    QTest::addColumn<QString>("says"); // the start of standard error; empty: nothing at all

    // 10^12 steps take hours: a run that ends by itself within the test's
    // minute stopped soon after its first failed write.
    const QString run = QStringLiteral("timeout 50 \"$0\" --iteraciones 1e12 ");
    QTest::newRow("a full device as the file")
        << run + "--csv /dev/full"
        << "No se pudo escribir el archivo «/dev/full»: No queda espacio en el disco\n";
    QTest::newRow("standard output on a full device")
        << run + "--csv - >/dev/full"
        << "No se pudo escribir en la salida estándar: No queda espacio en el disco\n";
    // With the image the points are made by the window's run, which has to notice the failed write
    // as well.
    QTest::newRow("with the image: the window's run") << run + "--csv /dev/full --png /dev/null"
                                                      << "No se pudo escribir el archivo «/dev/full»: ";
    // The reader takes 100 bytes and leaves, so the first writes succeed and a later one fails.
    // Nothing is said, since a reader that has seen enough is no trouble worth a message.
    QTest::newRow("the reader gone") << run + "--csv - | head -c 100 >/dev/null; exit ${PIPESTATUS[0]}" << QString();
}

void TestCommandLine::failedOutputStopsTheRun()
{
    QFETCH(QString, shell);
    QFETCH(QString, says);

    QTemporaryDir dir;
    QElapsedTimer clock;
    clock.start();
    // The 50 seconds of timeout lie inside the 60 that RunShell waits. A run that goes on
    // regardless therefore comes back as 124 with its output, and not as the -1 of a shell that
    // never finished.
    const ShellRun run = RunShell(shell, dir.path());
    qInfo("ended after %lld ms", clock.elapsed());
    QCOMPARE(run.status, 4); // timeout's would be 124
    if (says.isEmpty())
        QCOMPARE(run.err, QString());
    else
        QVERIFY2(run.err.startsWith(says), qPrintable(run.err));
}

// What happens to the file that was there before: its owner, mode, links and other names. Each
// line sets up its files in an empty folder and then starts the program; statuses and messages are
// compared whole, so even an extra warning fails the row.
void TestCommandLine::replaceAsAShellWould_data()
{
    QTest::addColumn<QString>("line"); // the files made, then the program, as root
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");     // on standard error, all of it
    QTest::addColumn<QString>("file");     // afterwards
    QTest::addColumn<QByteArray>("holds"); // the file's contents; empty: the points
    QTest::addColumn<bool>("withoutProc");

    // Few steps, but as many as the window's circuit keeps stable: fewer would add a warning.
    const QString points = QStringLiteral(" --iteraciones 12 --csv ");
    // Mode 1777 gives the folder the sticky bit and lets everybody write into it, as /tmp does.
    // The link belongs to nobody while the program runs as root. Following it would overwrite
    // secret.conf, so the row reads that file afterwards.
    QTest::newRow("another user's link in a sticky folder anyone writes: refused")
        << "mkdir -m 1777 shared && echo secret > secret.conf && ln -s \"$PWD/secret.conf\" shared/out.csv && "
           "chown -h nobody shared/out.csv && \"$0\""
            + points + "shared/out.csv"
        << 4
        << "No se pudo escribir el archivo «shared/out.csv»: El enlace simbólico «shared/out.csv» es de otro usuario y está "
           "en una carpeta compartida (que todos pueden escribir, con el bit sticky): no se sigue\n"
        << "secret.conf" << QByteArray("secret\n") << false;
    // The folder is open to everybody, so replacing the file by a rename would work in spite of
    // its mode 444. The refusal must come from asking for the file's own permission, as a shell's
    // redirection does. The runtime folder is made for nobody because that user cannot use root's.
    QTest::newRow("a read-only file, as its owner who is not root: refused")
        << "chmod 777 . && echo old > ro.csv && chown nobody ro.csv && chmod 444 ro.csv && mkdir -m 700 run && chown nobody run && "
           "XDG_RUNTIME_DIR=\"$PWD/run\" setpriv --reuid=nobody --regid=nogroup --clear-groups \"$0\""
            + points + "ro.csv"
        << 4 << "No se pudo escribir el archivo «ro.csv»: Permiso denegado\n"
        << "ro.csv" << QByteArray("old\n") << false;
    // The program writes as root, so a new file would belong to root; the old owner and group have
    // to be carried over. From 6755 the leading 6, setuid and setgid, is dropped and 755 remains.
    // The stat output goes to standard error and is thus compared through says.
    QTest::newRow("another user's setuid file: owner and group kept, setuid and setgid dropped")
        << "echo old > s.csv && chown nobody:nogroup s.csv && chmod 6755 s.csv && \"$0\"" + points + "s.csv && stat -c '%U:%G %a' s.csv >&2"
        << 0 << "nobody:nogroup 755\n"
        << "s.csv" << QByteArray() << false;
    // Saving puts a new file under the name a.csv, and b.csv goes on naming the old one. A shell's
    // redirection would have changed both, hence the warning; b.csv is the file that is read back.
    QTest::newRow("a hard link's other name keeps the old contents, said")
        << "echo old > a.csv && ln a.csv b.csv && \"$0\"" + points + "a.csv"
        << 0 << "aviso: «a.csv» se guardó, pero su otro nombre (un enlace duro) conserva el contenido anterior\n"
        << "b.csv" << QByteArray("old\n") << false;
    // Three names in total leave two others, so the message uses the plural and the number. c.png
    // stands for both of them and still holds the old text.
    QTest::newRow("an image over a file of three names")
        << "echo old > a.png && ln a.png b.png && ln a.png c.png && \"$0\" --png a.png"
        << 0 << "aviso: «a.png» se guardó, pero sus otros 2 nombres (enlaces duros) conservan el contenido anterior\n"
        << "c.png" << QByteArray("old\n") << false;
    const QString longName(255, QLatin1Char('n'));
    // File names commonly end at 255 bytes, so this one leaves no room for additions: a temp name
    // formed by appending to it could not be created.
    QTest::newRow("a name of 255 bytes") << "\"$0\"" + points + longName << 0 << QString() << longName << QByteArray() << false;
    // The run gets a mount namespace of its own and an empty file system over /proc. Private
    // propagation keeps that mount from reaching the rest of the machine. The program's path is
    // handed to the inner sh as its $0, just as bash received it.
    QTest::newRow("no /proc, as in a minimal chroot")
        << "unshare --mount --propagation private sh -c 'mount -t tmpfs none /proc && exec \"$0\"" + points + "out.csv' \"$0\""
        << 0 << QString() << "out.csv" << QByteArray() << true;
}

void TestCommandLine::replaceAsAShellWould()
{
    QFETCH(QString, line);
    QFETCH(int, status);
    QFETCH(QString, says);
    QFETCH(QString, file);
    QFETCH(QByteArray, holds);
    QFETCH(bool, withoutProc);

    if (::geteuid() != 0)
        QSKIP("files of other users, and a mount of its own, need root");
#if defined(__SANITIZE_ADDRESS__)
    if (withoutProc)
        QSKIP("AddressSanitizer's own runtime needs /proc");
#endif
    // A chroot whose root is not a mount point cannot make a namespace of its own.
    if (withoutProc && QProcess::execute(QStringLiteral("unshare"), {"--mount", "--propagation", "private", "true"}) != 0)
        QSKIP("no mount namespace of its own for a run without /proc");
    QTemporaryDir dir;
    const ShellRun run = RunShell(line, dir.path());
    // The message is compared before the status, so a failing set-up command shows its own
    // complaint instead of a bare number.
    QCOMPARE(run.err, says);
    QCOMPARE(run.status, status);
    // An empty holds stands for the points of twelve steps, the count that the lines with --csv
    // use. Otherwise the file must have kept exactly the text written by the set-up.
    QCOMPARE(ReadAll(dir.filePath(file)), holds.isEmpty() ? ExpectedCsv(With(&CircuitParameters::N, 12)) : holds);
    // Nothing left beside the files.
    for (const QString& name : Entries(dir.path()))
        QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name));
}

void TestCommandLine::pipeAsTheFile()
{
    // A named pipe is written through, not replaced by a regular file.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("points"));
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QProcess program;
    program.setProcessEnvironment(NoDisplayEnvironment());
    // The program has to be started before the pipe is opened for reading: that open waits until
    // somebody opens the other end for writing, and here the program is the one.
    program.start(QStringLiteral(PROGRAM_PATH), {QStringLiteral("--csv"), fifo});
    QFile reader(fifo);
    QVERIFY(reader.open(QIODevice::ReadOnly));
    // Reads until the writer closes its end, so the text is complete when this returns.
    const QByteArray read = reader.readAll();
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(read, ExpectedCsv(kDefaults));
    // A save that writes a new file and renames it over the old name would leave a regular file
    // here. The listing below then shows that no temp file remained beside the pipe.
    QVERIFY(!QFileInfo(fifo).isFile());
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("points")});
}

void TestCommandLine::fullDisk_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<qint64>("free"); // bytes left before the run; -1: the whole 1 MiB disk

    // Three situations per kind of output matter: the space runs out midway, or there is none from
    // the first byte. With 8192 bytes free the image's beginning fits and its remainder does not.
    QTest::newRow("CSV larger than the disk") << "--csv" << qint64(-1);
    QTest::newRow("CSV on a disk full from the first byte") << "--csv" << qint64(0);
    QTest::newRow("image with a few KiB free") << "--png" << qint64(8192);
    QTest::newRow("image on a disk full from the first byte") << "--png" << qint64(0);
}

void TestCommandLine::fullDisk()
{
    QFETCH(QString, option);
    QFETCH(qint64, free);

    SmallDisk disk;
    if (!disk.mounted())
        QSKIP(qPrintable(disk.whyNot()));
    const QString old = disk.filePath(QStringLiteral("old"));
    QVERIFY(WriteAll(old, "old\n"));
    // Fill reports the space that is really left. The comparison stops the test if it differs from
    // the wanted amount, since the row would then check another case than its name says. The old
    // file is written before that, while there is room.
    if (free >= 0)
        QCOMPARE(disk.Fill(free), free);

    // Some 4 MB of CSV; the image of the window is some 23 kB.
    const ProgramRun run = RunProgram({"--iteraciones", "1e5", option, old});
    QVERIFY(!run.crashed);
    QCOMPARE(run.status, 4);
    // The whole of standard error is compared, so the failure is told once and in the program's
    // own words, also where the image encoder is the one to meet it.
    QCOMPARE(QString::fromUtf8(run.err),
             QStringLiteral("No se pudo escribir el archivo «%1»: No queda espacio en el disco\n").arg(old));
    // The old contents survive because the new ones are not written over them. The listing adds
    // that the unfinished temp file is gone, and with it the space it took.
    QCOMPARE(ReadAll(old), QByteArray("old\n"));
    QCOMPARE(Entries(disk.path()), QStringList{QStringLiteral("old")});
}

void TestCommandLine::streamPaths_data()
{
    QTest::addColumn<QString>("shell");
    QTest::addColumn<QString>("file"); // read afterwards
    QTest::addColumn<QByteArray>("contents");

    const QByteArray csv = ExpectedCsv(kDefaults);
    // Appending and an unchanged inode together show that the bytes went through the open
    // descriptor: replacing the file would change the inode and lose the line OLD. The last test
    // in the shell line turns a changed inode into a non-zero status.
    QTest::newRow("appended to the redirected file, which keeps its inode")
        << QStringLiteral("printf 'OLD\\n' > log.csv; before=$(stat -c %i log.csv); \"$0\" --csv /dev/stdout >> log.csv; "
                          "[ \"$(stat -c %i log.csv)\" = \"$before\" ]")
        << "log.csv"
        << "OLD\n" + csv;
    // The shell and the program share one open file and its position. Opening /dev/stdout anew
    // would give a second position starting at 0, and the shell's FIN would then overwrite the
    // first bytes instead of following the last row.
    QTest::newRow("what the shell writes next stays") << QStringLiteral("( \"$0\" --csv /dev/stdout; echo FIN ) > f")
                                                      << "f" << csv + "FIN\n";
    // The shell opens descriptor 3, so the path is not one of the three standard streams and must
    // be followed by its number.
    QTest::newRow("another descriptor") << QStringLiteral("\"$0\" --csv /dev/fd/3 3> three.csv") << "three.csv" << csv;
    QTest::newRow("by the process's own folder") << QStringLiteral("\"$0\" --csv /proc/self/fd/1 > p.csv") << "p.csv" << csv;
    // The path itself is an ordinary link in the folder and has to be resolved before it shows
    // that a stream is meant. Were the link replaced by a file, e.csv would stay empty.
    QTest::newRow("through a link to standard error")
        << QStringLiteral("ln -s /dev/stderr to-err && \"$0\" --csv to-err 2> e.csv") << "e.csv" << csv;
    // The test -s makes the status non-zero if the image is missing or empty, so one status covers
    // both outputs.
    QTest::newRow("points to a stream, the image beside them")
        << QStringLiteral("\"$0\" --csv /dev/fd/1 --png w.png > p.csv && [ -s w.png ]") << "p.csv" << csv;
}

void TestCommandLine::streamPaths()
{
    QFETCH(QString, shell);
    QFETCH(QString, file);
    QFETCH(QByteArray, contents);

    QTemporaryDir dir;
    const ShellRun run = RunShell(shell, dir.path());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    // The shell lines redirect what the program writes, so anything that arrives here went to the
    // wrong place.
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(ReadAll(dir.filePath(file)), contents);
}

void TestCommandLine::signalDuringExport_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("endsBy"); // the signal the program ends by; another one, sent once the first had no effect

    // Every signal whose default action ends a process, sent from outside it.
    const std::initializer_list<std::pair<const char*, int>> ending{
        {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}, {"SIGUSR1", SIGUSR1}, {"SIGUSR2", SIGUSR2}, {"SIGALRM", SIGALRM}, {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF}, {"SIGXCPU", SIGXCPU}, {"SIGXFSZ", SIGXFSZ}, {"SIGIO", SIGIO}, {"SIGPWR", SIGPWR}, {"SIGSTKFLT", SIGSTKFLT}};
    // Each of these must end the program as it would without any handler, so the signal sent and
    // the signal that ends the run are the same number.
    for (const auto& [name, number] : ending)
        QTest::newRow(name) << number << number;
    // Both ends of the real-time range are taken. The C library decides at run time where it
    // begins, as it keeps the lowest numbers for its own threads.
    QTest::newRow("the first real-time signal") << int(SIGRTMIN) << int(SIGRTMIN);
    QTest::newRow("the last real-time signal") << int(SIGRTMAX) << int(SIGRTMAX);
    // Ignored, as a reader that went away is no error: the export goes on.
    QTest::newRow("SIGPIPE, ignored") << int(SIGPIPE) << int(SIGTERM);
}

void TestCommandLine::signalDuringExport()
{
    QFETCH(int, signal);
    QFETCH(int, endsBy);

    // Where unnamed temp files are refused, as on a FAT stick, the new
    // contents have a name while they are written.
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("old.csv"));
    QVERIFY(WriteAll(old, "old\n"));
    QProcessEnvironment env = NoDisplayEnvironment();
    // The preloaded library makes the program's request for an unnamed temp file fail. With a
    // named one there is something on the disk that must be removed when a signal arrives; an
    // unnamed one would vanish by itself.
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(NO_TMPFILE_LIBRARY));
    // Under AddressSanitizer, which otherwise wants to be the first library loaded.
    env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    QProcess program;
    program.setProcessEnvironment(env);
    // Some of these signals dump a core by default, which is not wanted here.
    program.setChildProcessModifier([] {
        // This runs in the child between fork and exec. The limit passes on to the program, and
        // the test's own process keeps its setting.
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    });
    // Ten million steps keep the program writing long enough to be met in the middle of its
    // export.
    program.start(QStringLiteral(PROGRAM_PATH), {"--iteraciones", "1e7", "--csv", old});
    QVERIFY(program.waitForStarted());

    // Some 400 MB of CSV: the signal comes once the temp file holds some of them.
    QString temp;
    QElapsedTimer waited;
    waited.start();
    // Ends when the temp file is larger than 1 MiB, when the program ends by itself, or after a
    // minute. The check below the loop sorts out the last two, which may leave no file to speak
    // of.
    while (waited.elapsed() < 60000 && program.state() == QProcess::Running) {
        QStringList entries = Entries(dir.path());
        entries.removeOne(QStringLiteral("old.csv"));
        // Once old.csv is taken out, a single remaining entry must be the temp file; before it
        // exists the list is empty and the loop goes on. Its name is kept, so later checks look at
        // the same file.
        if (entries.size() == 1)
            temp = dir.filePath(entries.first());
        if (!temp.isEmpty() && QFileInfo(temp).size() > (qint64(1) << 20))
            break;
        QTest::qWait(10);
    }
    QVERIFY2(!temp.isEmpty() && QFileInfo(temp).size() > 0, "the export writes a named temp file");
    qInfo("signal %d sent with %lld bytes in %s", signal, QFileInfo(temp).size(), qPrintable(QFileInfo(temp).fileName()));
    // A result of 0 means that the signal was delivered to a process that still exists.
    QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
    if (endsBy != signal) {
        // The export goes on as if nothing came: its temp file grows by another MiB.
        const qint64 sentAt = QFileInfo(temp).size();
        waited.restart();
        // A new QFileInfo is made for each look, because one object keeps the size that it read
        // first. Growing by a full MiB after the signal shows that the export is still at work and
        // not merely emptying a buffer.
        while (waited.elapsed() < 60000 && program.state() == QProcess::Running && QFileInfo(temp).size() < sentAt + (qint64(1) << 20))
            QTest::qWait(10);
        // If the ignored signal had ended the program, its temp file would have stopped growing or
        // be gone, and the second signal would meet no process.
        QVERIFY2(QFileInfo(temp).size() >= sentAt + (qint64(1) << 20), "the export goes on");
        QCOMPARE(::kill(pid_t(program.processId()), endsBy), 0);
    }
    QVERIFY(program.waitForFinished(30000));

    // Ended by the signal, as without a handler, and nothing left behind.
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);
    // On Unix QProcess reports a death by signal as CrashExit and gives the signal's number as the
    // exit code. A handler that cleaned up and then called exit would show NormalExit here.
    QCOMPARE(program.exitCode(), endsBy);
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("old.csv")});
    // The file under the final name was not touched, because its replacement would have come only
    // after the last row.
    QCOMPARE(ReadAll(old), QByteArray("old\n"));
}

void TestCommandLine::namesKeepTheirBytes()
{
    // Byte FF is no UTF-8: the file gets that very byte, and a message shows U+FFFD for it.
    QTemporaryDir dir;
    QProcessEnvironment env = NoDisplayEnvironment();
    // Fixes the locale to UTF-8, in which a lone byte FF is invalid; in a single-byte locale it
    // would be an ordinary letter and the test would prove nothing.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // Two outputs in one run: the first must be saved under the odd name, the second must fail so
    // that its name appears in a message. If the first file is missing, the test in brackets ends
    // the shell with 1 instead of the program's 4.
    const ShellRun run = RunShell(QStringLiteral("\"$0\" --csv $'a\\xffb.csv' --png $'/nonexistent-folder/c\\xff.png'; status=$?; "
                                                 "[ -f $'a\\xffb.csv' ] && exit $status"),
                                  dir.path(), env);
    QCOMPARE(run.err, QStringLiteral("No se pudo escribir el archivo «/nonexistent-folder/c\uFFFD.png»: "
                                     "No existe el archivo o la carpeta\n"));
    QCOMPARE(run.status, 4);
    // The literal is split because a hexadecimal escape takes as many digits as follow: "\xffb"
    // would be read as one escape of three digits.
    const QByteArray saved = QFile::encodeName(dir.path()) + "/a\xff"
                                                             "b.csv";
    QFile file;
    // The file is opened by its bytes, since a QString cannot carry the byte FF through to a file
    // name. AutoCloseHandle makes close() shut the C stream as well.
    QVERIFY(file.open(::fopen(saved.constData(), "rb"), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    QCOMPARE(file.readAll(), ExpectedCsv(kDefaults));
    file.close();
    ::unlink(saved.constData()); // the folder's own cleanup cannot name it
}

void TestCommandLine::memoryStaysFlat()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer's shadow memory and quarantine make resident memory no measure");
#endif
    if (!QFileInfo::exists(QStringLiteral(GNU_TIME)))
        QSKIP("GNU time (package time) measures a child's own peak; it is not installed");
    // From a run over before it handles any event to one that sends some
    // 400 MB of text out and shows its progress: nothing may grow with the
    // run, neither the text nor a repaint of the window that nobody sees;
    // nor where the points share the stream of the messages, which come first.
    for (const char* output : {"-", "/dev/stderr"}) {
        QList<long> peaks;
        for (const char* steps : {"1e3", "1e6", "1e7"}) {
            const long peak = PeakKiB({"--iteraciones", steps, "--csv", output});
            // Rejects the -1 of a failed measurement, which would otherwise enter the spread below
            // as a very small peak.
            QVERIFY(peak > 0);
            qInfo("peak resident memory of --csv %s, N = %s: %ld KiB", output, steps, peak);
            peaks.append(peak);
        }
        // Largest minus smallest of the three peaks, whichever run they belong to. The longest run
        // writes some 400 MB and the shortest a few dozen KB, so 1 MiB leaves room for noise from
        // the allocator but not for text that is kept.
        const long growth = *std::max_element(peaks.begin(), peaks.end()) - *std::min_element(peaks.begin(), peaks.end());
        QVERIFY2(growth <= 1024, qPrintable(QStringLiteral("differ by %1 KiB").arg(growth)));
    }
}

// The rows compare with thyristor::Analyse called on circuits written out here, so they show
// whether the options reach the right fields and whether the result is written in full. An odd
// value in a row, such as 1e300, has to come through as a finished row and not as an error.
void TestCommandLine::analysisCsv_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QString>("warning"); // on standard error; empty: nothing there

    QTest::newRow("defaults") << QStringList{} << kAnalysisHeader + AnalysisLine(thyristor::Analyse(DefaultCircuit())) << QString();
    QTest::newRow("diode") << QStringList{"--diodo-libre"} << kAnalysisHeader + AnalysisLine(thyristor::Analyse(DefaultCircuit(90, true))) << QString();
    // The angle is read up to the first letter and the rest is reported. Analyse is therefore
    // called with 45, and the warning is compared by its beginning.
    QTest::newRow("fields as typed") << QStringList{"--angulo", "45 grados", "--inductancia", "0.5", "--frecuencia", "50"}
                                     << kAnalysisHeader + AnalysisLine(thyristor::Analyse({2000, 50, 45, 1000, 0.5, false}))
                                     << "aviso: --angulo «45 grados» se leyó como 45";
    QTest::newRow("reverse biased: a row, not an error") << QStringList{"--angulo", "200"}
                                                         << kAnalysisHeader + AnalysisLine(thyristor::Analyse(DefaultCircuit(200))) << QString();
    // The first column shows -330 as typed and not the 30° it equals after a full turn; the values
    // are those of the same firing.
    QTest::newRow("the angle as read, the others over the firing's period") << QStringList{"--angulo", "-330"}
                                                                            << kAnalysisHeader + AnalysisLine(thyristor::Analyse(DefaultCircuit(-330))) << QString();
    // A typed "-0" is compared with the analysis for plain 0, so no sign may remain in the R
    // column or slip into a division. The next row does the same for the inductance.
    QTest::newRow("R -0 read as 0") << QStringList{"--resistencia", "-0"} << kAnalysisHeader + AnalysisLine(thyristor::Analyse({2000, 0.165, 90, 0, 100, false})) << QString();
    QTest::newRow("L -0 read as 0") << QStringList{"--inductancia", "-0.0e5"} << kAnalysisHeader + AnalysisLine(thyristor::Analyse({2000, 0.165, 90, 1000, 0, false})) << QString();
    // ωL is about 1.04 × 1e300, so R / ωL is near 1e-600, far below the smallest double, and
    // becomes 0. The row still has to be a defined analysis.
    QTest::newRow("R/ωL below a double, with the diode") << QStringList{"--resistencia", "1e-300", "--inductancia", "1e300", "--diodo-libre"}
                                                         << kAnalysisHeader + AnalysisLine(thyristor::Analyse({2000, 0.165, 90, 1e-300, 1e300, true})) << QString();
    // The square of 1e300 does not fit a double although the quotients of these values are
    // moderate, so sums of squares have to be formed in a scaled way to give the row.
    QTest::newRow("squares beyond a double") << QStringList{"--amplitud", "1e300", "--resistencia", "1e300", "--inductancia", "1e300"}
                                             << kAnalysisHeader + AnalysisLine(thyristor::Analyse({1e300, 0.165, 90, 1e300, 1e300, false})) << QString();
    QByteArray sweep = kAnalysisHeader;
    // Start 0, end 180 and step 45 give five rows with both ends. The --angulo 10 on the same line
    // must have no effect, since the sweep supplies the angle.
    for (const double alpha : {0.0, 45.0, 90.0, 135.0, 180.0})
        sweep += AnalysisLine(thyristor::Analyse(DefaultCircuit(alpha, true)));
    QTest::newRow("sweep, both ends") << QStringList{"--barrido-angulo", "0:180:45", "--diodo-libre", "--angulo", "10"} << sweep << QString();
    QByteArray shortOfTheEnd = kAnalysisHeader;
    // From 10 in steps of 30 the values are 10, 40 and 70; the next one, 100, is beyond the end of
    // 90. The end is a limit here and is not added as a row of its own.
    for (const double alpha : {10.0, 40.0, 70.0})
        shortOfTheEnd += AnalysisLine(thyristor::Analyse(DefaultCircuit(alpha)));
    QTest::newRow("sweep whose steps miss the end") << QStringList{"--barrido-angulo", "10:90:30"} << shortOfTheEnd << QString();
    // Every circuit, with E; the circuit values as typed.
    const QStringList mains{"--amplitud", "325.27", "--frecuencia", "50", "--resistencia", "10", "--inductancia", "0.05"};
    // Brings the arguments into the order of the struct and fixes the mains values, so that a row
    // names just its kind, angle, E and diode.
    const auto circuit = [](thyristor::Kind kind, double alpha, double e, bool diode = false) {
        return thyristor::Circuit{325.27, 50, alpha, 10, 0.05, diode, kind, e};
    };
    // An E of -150 with a firing angle beyond 90° lets the bridge carry power from the load back
    // to the source; the negative values have to reach the CSV with their signs.
    QTest::newRow("puente, an inverter") << mains + QStringList{"--circuito", "puente", "--angulo", "120", "--fem", "-150"}
                                         << kAnalysisHeader + AnalysisLine(thyristor::Analyse(circuit(thyristor::Kind::FullBridge, 120, -150))) << QString();
    QTest::newRow("puente with the diode") << mains + QStringList{"--circuito", "puente", "--angulo", "60", "--diodo-libre"}
                                           << kAnalysisHeader + AnalysisLine(thyristor::Analyse(circuit(thyristor::Kind::FullBridge, 60, 0, true))) << QString();
    QTest::newRow("semipuente, E read as a field") << mains + QStringList{"--circuito", "semipuente", "--angulo", "45", "--fem", "150 V"}
                                                   << kAnalysisHeader + AnalysisLine(thyristor::Analyse(circuit(thyristor::Kind::HalfBridge, 45, 150)))
                                                   << "aviso: --fem «150 V» se leyó como 150";
    QTest::newRow("alterna") << mains + QStringList{"--circuito", "alterna", "--angulo", "90"}
                             << kAnalysisHeader + AnalysisLine(thyristor::Analyse(circuit(thyristor::Kind::AcController, 90, 0))) << QString();
    QTest::newRow("media-onda, E > 0") << mains + QStringList{"--circuito", "media-onda", "--angulo", "30", "--fem", "100"}
                                       << kAnalysisHeader + AnalysisLine(thyristor::Analyse(circuit(thyristor::Kind::HalfWave, 30, 100))) << QString();
    // With L = 0.2 and E = -300 the current does not return to zero, so β does not exist.
    // AnalysisLine then leaves β and γ empty, and the program's row has to do the same.
    QTest::newRow("media-onda, T1 never stops: no beta") << mains + QStringList{"--inductancia", "0.2", "--angulo", "60", "--fem", "-300"}
                                                         << kAnalysisHeader + AnalysisLine(thyristor::Analyse({325.27, 50, 60, 10, 0.2, false, thyristor::Kind::HalfWave, -300}))
                                                         << QString();
    QByteArray family = kAnalysisHeader;
    // The range 0:200:100 is three rows that differ in E alone; angle and circuit stay as given on
    // the command line.
    for (const double e : {0.0, 100.0, 200.0})
        family += AnalysisLine(thyristor::Analyse(circuit(thyristor::Kind::FullBridge, 30, e)));
    QTest::newRow("a family of E") << mains + QStringList{"--circuito", "puente", "--angulo", "30", "--barrido", "fem=0:200:100"} << family << QString();
    QByteArray angles = kAnalysisHeader;
    for (const double alpha : {0.0, 90.0, 180.0})
        angles += AnalysisLine(thyristor::Analyse(circuit(thyristor::Kind::AcController, alpha, 0)));
    // The general sweep with the name angulo must give the same rows as the older option, which a
    // separate row above tests.
    QTest::newRow("--barrido angulo is --barrido-angulo") << mains + QStringList{"--circuito", "alterna", "--barrido", "angulo=0:180:90"} << angles << QString();
}

void TestCommandLine::analysisCsv()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, out);
    QFETCH(QString, warning);

    const ProgramRun run = RunProgram(arguments + QStringList{"--analisis", "-"});
    QVERIFY(!run.crashed);
    // An empty warning demands an empty standard error; otherwise the beginning has to match, as
    // the table gives just the first words.
    if (warning.isEmpty())
        QCOMPARE(run.err, QByteArray());
    else
        QVERIFY2(QString::fromUtf8(run.err).startsWith(warning), run.err.constData());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, out);
}

void TestCommandLine::analysisGammaIsBetaMinusAlpha_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QList<double>>("sameAs"); // the angle of each row's turn that conducts the same

    QTest::newRow("--angulo 390") << QStringList{"--angulo", "390"} << QList<double>{30};
    QTest::newRow("--angulo 390 with the diode") << QStringList{"--angulo", "390", "--diodo-libre"} << QList<double>{30};
    QTest::newRow("--angulo -330") << QStringList{"--angulo", "-330"} << QList<double>{30};
    // The rows are 300, 330 and 360. The last one fires like 0°, so it is compared with the first
    // turn's analysis for 0 while its α column still reads 360.
    QTest::newRow("a sweep up to 360") << QStringList{"--barrido-angulo", "300:360:30"} << QList<double>{300, 330, 0};
    QTest::newRow("a sweep beyond a turn") << QStringList{"--barrido-angulo", "360:450:45"} << QList<double>{0, 45, 90};
}

// Each row's β is in the turn of its α: γ = β − α on every row, and γ is
// the one of the same firing in the first turn.
void TestCommandLine::analysisGammaIsBetaMinusAlpha()
{
    QFETCH(QStringList, arguments);
    QFETCH(QList<double>, sameAs);

    const ProgramRun run = RunProgram(arguments + QStringList{"--analisis", "-"});
    QCOMPARE(run.status, 0);
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    // One header line and one line per expected angle. Without this check the loop could read past
    // the list of angles.
    QCOMPARE(lines.size(), sameAs.size() + 1);
    const bool diode = arguments.contains(QStringLiteral("--diodo-libre"));
    for (qsizetype row = 1; row < lines.size(); ++row) {
        const QList<QByteArray> fields = lines[row].split(',');
        const double alpha = fields[0].toDouble();
        const double beta = fields[1].toDouble();
        const double gamma = fields[2].toDouble();
        // The numbers were rounded when written and subtracting them rounds again, in proportion
        // to their size. The tolerance therefore grows with α: 1e-9 for small angles and 3.9e-7 at
        // 390.
        QVERIFY2(std::abs(beta - alpha - gamma) <= 1e-9 * std::max(1.0, std::abs(alpha)), lines[row].constData());
        const thyristor::Quantities first = thyristor::Analyse(DefaultCircuit(sameAs[row - 1], diode));
        QCOMPARE(gamma, first.gammaDegrees);
        // α minus its angle in the first turn is the number of whole turns in degrees, 360 for 390
        // and 30, or -360 for -330 and 30. β has to be shifted by the same amount, otherwise it
        // would lie in another turn than its α.
        QVERIFY2(std::abs(beta - (first.betaDegrees + alpha - sameAs[row - 1])) <= 1e-9 * std::max(1.0, std::abs(alpha)),
                 lines[row].constData());
    }
}

void TestCommandLine::waveformCsv_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<thyristor::Circuit>("circuit");
    QTest::addColumn<int>("samples");

    // 3601 samples over 720° are steps of 0.2°, the number expected when --muestras is not given.
    // Five samples give steps of 180° and 721 give steps of 1°.
    QTest::newRow("defaults, 3601 samples") << QStringList{} << DefaultCircuit() << 3601;
    QTest::newRow("five samples") << QStringList{"--muestras", "5"} << DefaultCircuit() << 5;
    QTest::newRow("diode") << QStringList{"--diodo-libre", "--angulo", "30", "--muestras", "721"} << DefaultCircuit(30, true) << 721;
}

// Two periods from ωt = 0 in equal steps, both ends included, vo + vt = vs.
void TestCommandLine::waveformCsv()
{
    QFETCH(QStringList, arguments);
    QFETCH(thyristor::Circuit, circuit);
    QFETCH(int, samples);

    const ProgramRun run = RunProgram(arguments + QStringList{"--forma-de-onda", "-"});
    QVERIFY(!run.crashed);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.status, 0);
    QList<QByteArray> lines = run.out.split('\n');
    // Text that ends in a line feed leaves an empty piece after the split. Taking it off proves
    // that the last line is complete and leaves the header plus the samples.
    QCOMPARE(lines.takeLast(), QByteArray()); // the last line ends too
    QCOMPARE(lines.size(), samples + 1);
    QCOMPARE(lines.takeFirst() + '\n', kWaveformHeader);
    const thyristor::Waveform wave(circuit);
    for (int j = 0; j < samples; ++j) {
        const QList<QByteArray> fields = lines[j].split(',');
        QCOMPARE(fields.size(), 10);
        // Multiplying before dividing makes the last angle exactly 720, since 720 (n - 1) / (n -
        // 1) has no remainder. Adding up a rounded step would miss it and change the text of other
        // angles too.
        QCOMPARE(fields[0], Shortest(720.0 * j / (samples - 1)));
        const thyristor::Sample s = wave.AtAngle(720.0 * j / (samples - 1));
        // The whole line is compared as text, and Shortest writes a form that reads back as the
        // same double, so no column may differ even in its last digit.
        QCOMPARE(lines[j] + '\n', Line({s.thetaDegrees, s.t, s.vs, s.vo, s.vt, s.i, s.is, s.id, double(s.g1), double(s.g2)}));
        // The sum is formed from the written columns, so a user who adds vo and vt in the file
        // finds vs.
        QCOMPARE(fields[3].toDouble() + fields[4].toDouble(), fields[2].toDouble());
    }
    QCOMPARE(lines.last().split(',').first(), QByteArray("720"));
}

// Status 5 stands in these rows for circuits whose analysis is not defined, 2 for options that do
// not fit together and 4 for outputs that failed. A text that ends in a line feed is the whole
// message; otherwise it is a part of it, mostly the name of the field at fault.
void TestCommandLine::analysisStatuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says"); // on standard error; all of it where it ends a line

    QTest::newRow("frequency 0") << QStringList{"--frecuencia", "0", "--analisis", "-"} << 5 << "«Frecuencia (Hz)» debe ser mayor que 0.";
    // The inductance "x" reads as 0, and together with R = 0 nothing limits the current. The field
    // named in the message is the inductance.
    QTest::newRow("no R and no L") << QStringList{"--resistencia", "0", "--inductancia", "x", "--forma-de-onda", "-"} << 5 << "«Inductancia (H)»";
    QTest::newRow("negative amplitude") << QStringList{"--amplitud", "-1", "--analisis", "-"} << 5 << "«Amplitud (V)» no puede ser negativa.";
    QTest::newRow("R = 0 with the diode") << QStringList{"--resistencia", "0", "--diodo-libre", "--analisis", "-"} << 5 << "«Resistencia (Ohms)»";
    QTest::newRow("an infinite field") << QStringList{"--inductancia", "1e999", "--analisis", "-"} << 5 << "«Inductancia (H)» no es un número finito.";
    // The resistance is wrong for the entire sweep, and not even the header may be written. The
    // check has to come before the first byte of output.
    QTest::newRow("in a sweep, nothing written") << QStringList{"--resistencia", "-5", "--analisis", "-", "--barrido-angulo", "0:180:1"} << 5 << "«Resistencia (Ohms)»";
    // The circuit is examined before the output is opened, so its refusal decides the status and
    // the missing folder is not mentioned in it.
    QTest::newRow("undefined beats an output that cannot be written") << QStringList{"--frecuencia", "0", "--analisis", "/nonexistent-folder/a.csv"} << 5 << "«Frecuencia (Hz)»";
    QTest::newRow("output not written") << QStringList{"--analisis", "/nonexistent-folder/a.csv"} << 4 << "«/nonexistent-folder/a.csv»";
    QTest::newRow("a full device") << QStringList{"--forma-de-onda", "/dev/full"} << 4 << "«/dev/full»";
    QTest::newRow("usage error") << QStringList{"--analisis", "-", "--muestras", "3"} << 2 << "«--muestras»";
    // 5e-324 is the smallest positive double, so R is greater than 0 and passes a simple test for
    // zero. With the diode the current then grows beyond the range of a double and has to be
    // refused in words.
    QTest::newRow("a current beyond a double, not an abort") << QStringList{"--resistencia", "5e-324", "--frecuencia", "50", "--inductancia", "100", "--diodo-libre", "--analisis", "-"} << 5 << "«Amplitud (V)» es demasiado grande";
    // Two periods last 2 / 1e-310 s, which is 2e310 and more than a double holds, so the time
    // column could not be written.
    QTest::newRow("two periods beyond a double") << QStringList{"--frecuencia", "1e-310", "--forma-de-onda", "-", "--muestras", "3"} << 5 << "«Frecuencia (Hz)» es demasiado pequeña";
    // The waveform's refusal holds back the analysis as well; standard output has to stay empty
    // although that analysis was asked for separately.
    QTest::newRow("a waveform refused, the analysis beside it not written either")
        << QStringList{"--frecuencia", "1e-310", "--analisis", "-", "--forma-de-onda", "/dev/null", "--muestras", "3"} << 5
        << "«Frecuencia (Hz)» es demasiado pequeña";
    QTest::newRow("alterna with E") << QStringList{"--circuito", "alterna", "--fem", "10", "--analisis", "-"} << 5 << "«FEM (V)»";
    QTest::newRow("semipuente with the diode") << QStringList{"--circuito", "semipuente", "--diodo-libre", "--armonicos", "-"} << 5 << "semipuente";
    QTest::newRow("alterna with the diode") << QStringList{"--circuito", "alterna", "--diodo-libre", "--forma-de-onda", "-"} << 5 << "alterna";
    QTest::newRow("a bridge with two steady states") << QStringList{"--circuito", "puente", "--angulo", "200", "--fem", "-10", "--analisis", "-"} << 5 << "dos regímenes";
    QTest::newRow("a bridge without R in continuous conduction") << QStringList{"--circuito", "puente", "--resistencia", "0", "--analisis", "-"} << 5 << "«Resistencia (Ohms)»";
    QTest::newRow("an unknown circuit") << QStringList{"--circuito", "trifasico", "--analisis", "-"} << 2 << "«media-onda», «puente», «semipuente» o «alterna», no «trifasico»";
    QTest::newRow("a circuit without an analysis") << QStringList{"--circuito", "puente", "--csv", "-"} << 2 << "«--circuito» solo vale con";
    QTest::newRow("E without an analysis") << QStringList{"--fem", "1"} << 2 << "«--fem» solo vale con";
    QTest::newRow("--hasta without --armonicos") << QStringList{"--hasta", "3", "--analisis", "-"} << 2 << "«--hasta» solo vale con «--armonicos»";
    // The limits of 1 and 1000 are tested from outside by this row and the next; the largest
    // allowed value is used in harmonicsCsv.
    QTest::newRow("harmonic 0") << QStringList{"--hasta", "0", "--armonicos", "-"} << 2 << "de 1 a 1000";
    QTest::newRow("harmonic 1001") << QStringList{"--hasta", "1001", "--armonicos", "-"} << 2 << "de 1 a 1000";
    QTest::newRow("a sweep of an unknown value") << QStringList{"--barrido", "escala=1:2:1", "--analisis", "-"} << 2 << "angulo, amplitud, frecuencia, resistencia, inductancia o fem";
    QTest::newRow("two sweeps") << QStringList{"--barrido", "fem=1:2:1", "--barrido-angulo", "0:10:1", "--analisis", "-"} << 2 << "no se combinan";
    QTest::newRow("a backwards sweep of R") << QStringList{"--barrido", "resistencia=10:1:1", "--analisis", "-"} << 2 << "«--barrido 10:1:1»: El barrido de resistencia debe empezar en un valor no mayor que el final.";
    // The sweep is well formed, but its first value, -1, is no possible resistance. That makes it
    // status 5 and not a usage error.
    QTest::newRow("a sweep into refused values") << QStringList{"--barrido", "resistencia=-1:1:1", "--analisis", "-"} << 5 << "«Resistencia (Ohms)»";
    QTest::newRow("harmonics and analysis on one output") << QStringList{"--armonicos", "-", "--analisis", "-"} << 2 << "salida estándar";
    QTest::newRow("a report of an undefined circuit") << QStringList{"--circuito", "alterna", "--fem", "10", "--informe", "/dev/null"} << 5 << "«FEM (V)»";
    QTest::newRow("a report not saved") << QStringList{"--informe", "/nonexistent-folder/informe.pdf"} << 4 << "«/nonexistent-folder/informe.pdf»";
    QTest::newRow("a report on a full device") << QStringList{"--informe", "/dev/full"} << 4 << "«/dev/full»";
    // Status 2 is decided from the options alone, so neither a.pdf nor b.png may appear in the
    // folder where the tests run.
    QTest::newRow("a report with an image") << QStringList{"--informe", "a.pdf", "--png", "b.png"} << 2 << "no se combinan con --csv ni --png";
    QTest::newRow("a report and an analysis on one file") << QStringList{"--informe", "a", "--analisis", "a"} << 2 << "«a»";
    QTest::newRow("a report without a file name") << QStringList{"--informe="} << 2 << "falta el nombre de archivo de «--informe»";
    // The model's refusals as the user has always read them, worded from its codes.
    const QString usage = QStringLiteral("control-fase-scr: %1\nPruebe «control-fase-scr --help» para ver las opciones.\n");

    QTest::newRow("a field named by its caption") << QStringList{"--fem", "1e999", "--analisis", "-"} << 5 << "«FEM (V)» no es un número finito.\n";
    QTest::newRow("two fields in one sentence")
        << QStringList{"--circuito", "semipuente", "--fem", "-50", "--angulo", "200", "--forma-de-onda", "-"} << 5
        << "Con «FEM (V)» negativa y «Angulo (grados)» entre 180° y 360° el puente tiene dos regímenes permanentes: el "
           "grupo que se dispara primero bloquea al otro para siempre.\n";
    // With an E of 100 and no resistance nothing brings the current back between periods, so there
    // is no steady state to analyse. The sentence is compared whole, as it explains the reason to
    // the user.
    QTest::newRow("the steady state's refusal")
        << QStringList{"--circuito", "puente", "--resistencia", "0", "--inductancia", "0.05", "--fem", "100", "--angulo", "30", "--armonicos", "-"} << 5
        << "«Resistencia (Ohms)» debe ser mayor que 0 en este circuito: sin resistencia la corriente no vuelve a cero y "
           "crece en cada periodo, sin límite.\n";
    QTest::newRow("a sweep of the angle") << QStringList{"--barrido-angulo", "180:0:1", "--analisis", "-"} << 2
                                          << usage.arg("«--barrido-angulo 180:0:1»: El barrido de ángulo debe empezar en un ángulo no mayor que el final.");
    // From 0 to 1e9 in steps of 1 would be a thousand million rows and one more, above the limit
    // of 1000000. The sweep is refused by its count, before a row is analysed.
    QTest::newRow("a sweep of E, its limit") << QStringList{"--barrido", "fem=0:1e9:1", "--analisis", "-"} << 2
                                             << usage.arg("«--barrido 0:1e9:1»: El barrido de fem daría más de 1000000 filas.");
}

// The harmonics in closed form, n = 0 ... N, as the model gives them; in
// either CSV format.
void TestCommandLine::harmonicsCsv()
{
    const thyristor::Circuit circuit{325.27, 50, 60, 10, 0.05, false, thyristor::Kind::FullBridge, 100};
    const QStringList arguments{"--amplitud", "325.27", "--frecuencia", "50", "--resistencia", "10", "--inductancia",
                                "0.05", "--angulo", "60", "--fem", "100", "--circuito", "puente", "--armonicos", "-"};
    // 40 is the highest order expected when --hasta is not given, so the table has 41 rows with n
    // = 0. The phases go through Field because a harmonic of size 0 has none.
    const std::vector<thyristor::Harmonic> rows = thyristor::Harmonics(circuit, 40);
    QByteArray expected = kHarmonicsHeader;
    for (const thyristor::Harmonic& h : rows) {
        QByteArrayList fields{QByteArray::number(h.n), Shortest(h.frequency), Shortest(h.isRms), Field(h.isPhaseDegrees),
                              Shortest(h.voRms), Field(h.voPhaseDegrees)};
        expected += fields.join(',') + '\n';
    }
    ProgramRun run = RunProgram(arguments);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.out, expected);
    // n = 0: the means, no phase; the bridge's even harmonics of is are 0.
    QVERIFY(run.out.split('\n')[1].startsWith("0,0,0,,"));
    // The third row after the header is n = 2 at 2 × 50 = 100 Hz. Its current must be written as a
    // plain 0 with an empty phase, not as the small remainder of a numerical sum.
    QVERIFY(run.out.split('\n')[3].startsWith("2,100,0,,"));

    run = RunProgram(arguments + QStringList{"--hasta", "1000", "--formato-csv", "hoja"});
    QCOMPARE(run.status, 0);
    const QList<QByteArray> lines = run.out.split('\n');
    // A header, 1001 rows for n = 0 to 1000, and the empty piece behind the last line feed.
    QCOMPARE(lines.size(), 1003);
    QCOMPARE(lines[0], QByteArray(kHarmonicsHeader).replace(',', ';').chopped(1));
    QCOMPARE(lines[2], expected.split('\n')[2].replace(',', ';').replace('.', ','));
}

// The spreadsheet's format applies to every CSV the program writes.
void TestCommandLine::spreadsheetFormatEverywhere()
{
    const QStringList circuit{"--circuito", "semipuente", "--fem", "50"};
    const ProgramRun plain = RunProgram(circuit + QStringList{"--analisis", "-"});
    const ProgramRun sheet = RunProgram(circuit + QStringList{"--analisis", "-", "--formato-csv", "hoja"});
    QCOMPARE(sheet.status, 0);
    // The plain output of the same circuit serves as the expected text, so this test holds
    // whatever the values are. It relies on the plain CSV having no commas or points other than
    // separators and decimals.
    QCOMPARE(sheet.out, QByteArray(plain.out).replace(',', ';').replace('.', ','));
    const ProgramRun wavePlain = RunProgram(circuit + QStringList{"--forma-de-onda", "-", "--muestras", "7"});
    const ProgramRun waveSheet = RunProgram(circuit + QStringList{"--forma-de-onda", "-", "--muestras", "7", "--formato-csv", "hoja"});
    QCOMPARE(waveSheet.status, 0);
    QCOMPARE(waveSheet.out, QByteArray(wavePlain.out).replace(',', ';').replace('.', ','));
}

void TestCommandLine::analysisStatuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, says);

    const ProgramRun run = RunProgram(arguments);
    QVERIFY(!run.crashed);
    QCOMPARE(run.status, status);
    // In this table nothing may reach standard output, not even a header, whichever of the three
    // statuses applies.
    QCOMPARE(run.out, QByteArray());
    const QString err = QString::fromUtf8(run.err);
    // The closing line feed marks a row whose text is the entire message. The search below then
    // holds as well, and serves the rows that give a part.
    if (says.endsWith(QLatin1Char('\n')))
        QCOMPARE(err, says);
    QVERIFY2(err.contains(says), qPrintable(err));
    QVERIFY(err.endsWith(QLatin1Char('\n')));
}

// Files are saved whole, as the points are; an undefined analysis keeps an old file.
void TestCommandLine::analysisFiles()
{
    QTemporaryDir dir;
    const QString analysis = dir.filePath(QStringLiteral("analisis.csv"));
    const QString waveform = dir.filePath(QStringLiteral("onda.csv"));
    ProgramRun run = RunProgram({"--analisis", analysis, "--forma-de-onda", waveform, "--muestras", "3"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.out, QByteArray());
    QFile file(analysis);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kAnalysisHeader + AnalysisLine(thyristor::Analyse(DefaultCircuit())));
    file.close();
    QFile wave(waveform);
    QVERIFY(wave.open(QIODevice::ReadOnly));
    // Three samples and the header end in four line feeds.
    QCOMPARE(wave.readAll().count('\n'), 4);
    wave.close();

    // A second run towards the same file, now with a frequency that is refused. The file was
    // closed above, so opening it again reads what is on the disk after this run.
    run = RunProgram({"--frecuencia", "-1", "--analisis", analysis});
    QCOMPARE(run.status, 5);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kAnalysisHeader + AnalysisLine(thyristor::Analyse(DefaultCircuit())));
    // Two files and nothing else: neither the successful saves nor the refused one may leave a
    // temp file.
    QCOMPARE(Entries(dir.path()), QStringList({"analisis.csv", "onda.csv"}));
}

void TestCommandLine::sweepProgress_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("waitFor"); // the line on standard error that the signal waits for
    QTest::addColumn<bool>("namedTemp");  // where the file system refuses unnamed temp files

    // The two rows meet the program in its two phases. With inductance the analysis takes the
    // time, so its progress line is the one awaited; without it, the line of the writing phase is.
    QTest::newRow("while the sweep is analysed") << QStringList{} << "Analizando el barrido: fila " << false;
    // Without inductance each row is analysed in closed form: the writing is most of the run.
    QTest::newRow("while it is written, into a named temp file")
        << QStringList{"--inductancia", "0"} << "Escribiendo el análisis: fila " << true;
}

// A sweep at its cap of 10^6 rows takes tens of seconds: its progress shows
// after a second, and SIGINT ends it as it ends any save, nothing left behind.
void TestCommandLine::sweepProgress()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, waitFor);
    QFETCH(bool, namedTemp);

    QTemporaryDir dir;
    QProcessEnvironment env = NoDisplayEnvironment();
    if (namedTemp) {
        // A named temp file is needed for this row because its appearance in the folder is the
        // sign that the writing has begun.
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(NO_TMPFILE_LIBRARY));
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    }
    QProcess program;
    program.setProcessEnvironment(env);
    // From 0 to 99999.9 in steps of 0.1 makes exactly 1000000 rows, the most that a sweep may
    // have.
    program.start(QStringLiteral(PROGRAM_PATH), fields + QStringList{"--barrido-angulo", "0:99999.9:0.1", "--analisis", dir.filePath(QStringLiteral("c.csv"))});
    QVERIFY(program.waitForStarted());
    QByteArray err;
    QElapsedTimer waited;
    waited.start();
    if (namedTemp) {
        // The writing alone may take under a second on a quiet machine: held
        // from the moment its temp file shows until its clock is past the
        // second, it shows its line as soon as it goes on.
        while (Entries(dir.path()).isEmpty() && program.state() == QProcess::Running)
            QThread::usleep(200);
        // Stopping the process does not stop the clock it reads. After the second spent here it
        // finds its waiting time over and reports progress at once. The signal fails if the
        // program has already ended, and the test then says so.
        QVERIFY2(::kill(pid_t(program.processId()), SIGSTOP) == 0, "the run ended before it wrote its temp file");
        QThread::msleep(1000);
        QCOMPARE(::kill(pid_t(program.processId()), SIGCONT), 0);
    }
    const QByteArray awaited = waitFor.toUtf8();
    // Reads in slices of 0.1 s and collects them, since a line may arrive in pieces. The loop also
    // ends when the program does or after two minutes, and the check after it tells whether the
    // line came.
    while (!err.contains(awaited) && program.state() == QProcess::Running && waited.elapsed() < 120000) {
        program.waitForReadyRead(100);
        err += program.readAllStandardError();
    }
    qInfo("«%s» after %lld ms", awaited.constData(), waited.elapsed());
    // A carriage return would be right for a line that is redrawn on a terminal. Here standard
    // error is a pipe, so the progress has to come as ordinary lines that a log can keep.
    QVERIFY2(err.contains(awaited), err.constData());
    // Not a terminal: whole lines, in Spanish, with the count and the total.
    QVERIFY2(err.endsWith('\n') && !err.contains('\r'), err.constData());
    const QByteArray line = err.mid(err.indexOf(awaited)).split('\n').first();
    // The thousands are parted by U+202F, a narrow space without a break. It is searched for as
    // the UTF-8 bytes that the program writes.
    QVERIFY2(line.contains(" de 1\u202F000\u202F000 ("), line.constData());
    QVERIFY(waited.elapsed() >= 1000); // its clock started after this one

    QCOMPARE(::kill(pid_t(program.processId()), SIGINT), 0);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);
    QCOMPARE(program.exitCode(), SIGINT);
    // The CSV must not exist under its final name, and in the row with the named temp file that
    // one has to be removed by the interrupted program.
    QCOMPARE(Entries(dir.path()), QStringList{});
}

void TestCommandLine::report_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("says"); // besides the table's values

    QTest::newRow("half-wave, the defaults") << QStringList{} << QStringList{"Media onda, sin diodo", "Vm = 2000 V", "f = 0.165 Hz", "α = 90.0°", "R = 1000 Ω", "L = 100 H", "E = 0 V"};
    // The diode adds a line of its own to the report, its mean current, which is looked for here
    // beside the values of the circuit.
    QTest::newRow("half-wave with the diode and E") << QStringList{"--amplitud", "325.27", "--frecuencia", "50", "--angulo", "35", "--resistencia", "8", "--inductancia", "0.02", "--fem", "150", "--diodo-libre"}
                                                    << QStringList{"Media onda, con diodo", "Vm = 325.27 V", "α = 35.0°", "E = 150 V", "Corriente media del diodo"};
    // An angle of 120° with a negative E makes the bridge an inverter, and the report has to say
    // so. T3 and T4 show that the drawing is that of the full bridge.
    QTest::newRow("full bridge as an inverter") << QStringList{"--circuito", "puente", "--amplitud", "325.27", "--frecuencia", "50", "--resistencia", "10", "--inductancia", "0.05", "--fem", "-150", "--angulo", "120"}
                                                << QStringList{"Puente completo, sin diodo", "E = -150 V", "α = 120.0°", "Inversor", "T3", "T4"};
    QTest::newRow("half bridge") << QStringList{"--circuito", "semipuente", "--angulo", "45.5"}
                                 << QStringList{"Semipuente", "α = 45.5°", "D1", "D2"};
    // "45,5" reads as 45, so the report must show 45.0°. This is the one row in which the run has
    // something to say on standard error.
    QTest::newRow("AC controller, a field read in part") << QStringList{"--circuito", "alterna", "--amplitud", "169.7", "--frecuencia", "60", "--resistencia", "20", "--inductancia", "0.04", "--angulo", "45,5"}
                                                         << QStringList{"Controlador de alterna", "Vm = 169.7 V", "f = 60 Hz", "α = 45.0°"};
}

// The analysis window's report, without a window: one A4 page whose text holds
// the circuit's values and the table's, as the analysis of the same arguments gives them.
void TestCommandLine::report()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, says);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("informe.pdf"));
    // The path holds a file already, so the test also covers replacing one; the old text could not
    // pass as a PDF below.
    QVERIFY(WriteAll(path, "old contents"));
    const ProgramRun run = RunProgram(arguments + QStringList{"--informe", path});
    QVERIFY(!run.crashed);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QByteArray());
    // A field read in part is said, as for the analysis.
    QCOMPARE(run.err.isEmpty(), !arguments.contains(QStringLiteral("45,5")));
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("informe.pdf")});

    const QString info = ToolOutput(QStringLiteral("pdfinfo"), {path});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    // A4 is 595.28 by 841.89 points. The pattern accepts the figures rounded or with decimals, and
    // asks for the name that pdfinfo gives to the size.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))), qPrintable(info));
    // Line breaks and runs of blanks depend on the layout, so they become single blanks.
    // Normalising to form KC makes characters that look alike equal, such as a ligature and its
    // letters, or the ohm sign and the Greek omega. The searched texts get the same treatment.
    const QString text = ToolOutput(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).simplified().normalized(QString::NormalizationForm_KC);

    // The analysis of the same arguments, as the table writes its values.
    const ProgramRun analysis = RunProgram(arguments + QStringList{"--analisis", "-"});
    QCOMPARE(analysis.status, 0);
    const QList<QByteArray> lines = analysis.out.trimmed().split('\n');
    // The header and one row, as no sweep was asked for; names and values can then be paired by
    // position.
    QCOMPARE(lines.size(), 2);
    const QList<QByteArray> names = lines[0].split(','), values = lines[1].split(',');
    for (const char* name : {"beta_grados", "gamma_grados", "io_media_A", "io_eficaz_A", "vo_media_V", "vo_eficaz_V",
                             "p_W", "s_VA", "fp", "is_eficaz_A", "thd_is", "it_media_A", "it_eficaz_A"}) {
        // Looks the value up by the column's name, so a new column does not shift the rest. An
        // unknown name has index -1, for which value() returns an empty text, and the check below
        // stops with that name.
        const QByteArray value = values.value(names.indexOf(name));
        QVERIFY2(!value.isEmpty(), name);
        // The report rounds to six significant digits while the CSV carries the full double, so
        // the expected text is rounded the same way: 0.123456789 becomes 0.123457.
        says << QString::number(value.toDouble(), 'g', 6);
    }
    says << QStringLiteral("Informe del análisis del tiristor") << QStringLiteral("Magnitud") << QStringLiteral("Unidad")
         << QStringLiteral("Tensión media (V)") << QStringLiteral("Orden del armónico n");
    for (const QString& part : says)
        QVERIFY2(text.contains(part.normalized(QString::NormalizationForm_KC)), qPrintable(part + QStringLiteral(" in:\n") + text));
    // The circuit's drawing names the load current; the strip under the waveforms, the gates.
    const QStringList words = text.split(QLatin1Char(' '));
    // These are compared as whole words, because two letters such as "io" also occur inside longer
    // Spanish words and would be found anywhere.
    for (const char* word : {"io", "g1", "g2"})
        QVERIFY2(words.contains(QLatin1String(word)), word);

    // To standard output, the same PDF but for the time it was made.
    const ProgramRun streamed = RunProgram(arguments + QStringList{"--informe", "-"});
    QCOMPARE(streamed.status, 0);
    QVERIFY(streamed.out.startsWith("%PDF-"));
    QVERIFY(streamed.out.trimmed().endsWith("%%EOF"));
    // The time of making is part of the file, so the bytes differ from run to run. The sizes have
    // to agree within 64 bytes, and the marks at both ends show that the stream is complete.
    QVERIFY(std::abs(streamed.out.size() - ReadAll(path).size()) < 64);
}

void TestCommandLine::reportWithoutItsModule_data()
{
    QTest::addColumn<QByteArray>("module"); // the module's bytes beside the program; empty: none
    QTest::addColumn<QString>("says");

    QTest::newRow("no module") << QByteArray() << "falta su módulo";
    // The first 4096 bytes of the real module keep its beginning valid, so the failure comes from
    // the missing rest and the message has to tell it from a module that is not there.
    QTest::newRow("cut short") << ReadAll(QStringLiteral(ANALYSIS_MODULE_FILE)).left(4096) << "está cortado";
}

// The report needs the analysis window's module: without it the other outputs
// are still written, the report is not, and the run says why with status 4.
void TestCommandLine::reportWithoutItsModule()
{
    QFETCH(QByteArray, module);
    QFETCH(QString, says);

    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("bin/control-fase-scr"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("bin"))));
    // The program is copied into a folder of its own because it looks for the module relative to
    // where it stands. The built module beside the original is thus out of reach and stays
    // untouched.
    QVERIFY(QFile::copy(QStringLiteral(PROGRAM_PATH), program));
    // The path is cleaned so that it reads as the program prints it; the message is searched for
    // exactly this text.
    const QString modulePath = QDir::cleanPath(dir.filePath(QStringLiteral("bin/" ANALYSIS_MODULE_PATH)));
    if (!module.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(modulePath).path()));
        QVERIFY(WriteAll(modulePath, module));
    }
    const QString report = dir.filePath(QStringLiteral("informe.pdf"));
    const QString analysis = dir.filePath(QStringLiteral("analisis.csv"));
    QProcess process;
    process.setProcessEnvironment(NoDisplayEnvironment());
    process.start(program, {QStringLiteral("--informe"), report, QStringLiteral("--analisis"), analysis});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // The same status as for an output that could not be written, although the analysis in the
    // same run succeeded.
    QCOMPARE(process.exitCode(), 4);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.startsWith(QStringLiteral("No se pudo abrir el análisis del tiristor: ")), qPrintable(err));
    QVERIFY2(err.contains(says) && err.contains(modulePath) && err.endsWith(QStringLiteral(".\n")), qPrintable(err));
    // Neither a finished report nor an empty file may appear under the name, while the analysis
    // has to be there and begin with its header.
    QVERIFY(!QFile::exists(report));
    QVERIFY(ReadAll(analysis).startsWith("alfa_grados,"));
}

// Unlike the appless form, this creates an application object, which the event processing inside
// QTest::qWait needs.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
