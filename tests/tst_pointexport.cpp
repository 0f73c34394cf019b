// SPDX-License-Identifier: GPL-3.0-or-later

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/form1.h"
#include "filebytes.h"
#include "modalwatcher.h"
#include "numericlocale.h"
#include "programrun.h"
#include "smalldisk.h"

namespace {

using FieldTexts = QList<QPair<QString, QString>>;

// Compared as whole strings with the dialog's filter list, in this order, and also passed to
// selectNameFilter(), so a change of wording or order in the dialog has to be repeated in these
// two constants.
const QString kPlainFilter = QStringLiteral("Valores separados por comas (*.csv)");
const QString kSpreadsheetFilter = QStringLiteral("CSV para hoja de cálculo (punto y coma, coma decimal) (*.csv)");

// Answers the save dialog while the export that opened it waits: records what
// it proposed and chooses `answer` (or cancels when it is empty), of the kind
// `filter`.
class SaveDialogAnswer : public QObject {
public:
    // Has to be constructed before the key press that opens the dialog. The press returns only
    // once the dialog is closed, so the timer started here is what answers it, firing inside the
    // dialog's own event loop.
    explicit SaveDialogAnswer(QString answer, QString filter = kPlainFilter)
        : m_answer(std::move(answer))
        , m_filter(std::move(filter))
    {
        connect(&m_timer, &QTimer::timeout, this, &SaveDialogAnswer::Poll);
        m_timer.start(20);
    }

    // Counts the polls that found a file dialog. One poll normally closes the dialog, so 1 means
    // it opened once; a dialog that stays open after its answer is counted again 20 ms later.
    int shown = 0;
    QString folder;
    QString proposed;
    QString caption;
    QStringList filters;
    QString startFilter;

private:
    void Poll()
    {
        // The cast gives null both when nothing modal is open and when the modal widget is
        // something else, such as a message box. Those are left alone and the next tick looks
        // again.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        ++shown;
        folder = dialog->directory().absolutePath();
        proposed = dialog->selectedFiles().value(0);
        caption = dialog->windowTitle();
        filters = dialog->nameFilters();
        startFilter = dialog->selectedNameFilter();
        if (m_answer.isEmpty()) {
            dialog->reject();
            return;
        }
        // Without this option, accepting a name that already exists would open a second, nested
        // question about overwriting, and the export would wait on it. Several tests export over
        // an existing file.
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        // Typed into the name field, as a user does.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // This child exists only in Qt's own widget dialog, which initTestCase() forces. A failure
        // here leaves just Poll(), not the test function that is waiting for the dialog.
        QVERIFY(name);
        // The filter is chosen before the name is set, so nothing the dialog does to the name
        // field on a change of filter can alter the answer.
        dialog->selectNameFilter(m_filter);
        name->setText(m_answer);
        // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual, so the file dialog's own override still runs.
        static_cast<QDialog*>(dialog)->accept(); // as the dialog's own Save button does
    }

    QString m_answer;
    QString m_filter;
    QTimer m_timer;
};

// Lists hidden entries too, so that a temporary file with a leading dot left behind by an export
// would show up in the comparisons.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A folder nobody may create files in. Root ignores the permission bits, so
// for root the folder is made immutable instead.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path)
        : m_path(path)
    {
        if (geteuid() != 0) {
            // Dropping the write bit forbids creating, renaming and removing entries, while read
            // and execute stay so that the files inside can still be listed and opened.
            m_done = QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
            return;
        }
        m_done = SetImmutable(true);
    }
    // Makes the folder writable again, since otherwise the temporary folder around it could not be
    // deleted. This object must therefore be destroyed before that QTemporaryDir. When the
    // constructor's change failed there is nothing to undo.
    ~ReadOnlyFolder()
    {
        if (!m_done)
            return;
        if (geteuid() != 0)
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        else
            SetImmutable(false);
    }
    // Copying is ruled out because the copy's destructor would unlock the folder while the
    // original still counts on it being locked.
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // False when the file system or the process's privileges did not allow the change; the caller
    // has to check it, as the folder is then still writable.
    bool done() const { return m_done; }

private:
    bool SetImmutable(bool on)
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        // The current flags are read first so that only the immutable bit changes and the folder's
        // other attributes are written back as they were.
        bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        // The short circuit matters: if reading failed, flags derive from the initial 0, and
        // writing them would wipe the folder's real attributes.
        ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }

    QString m_path;
    bool m_done = false;
};

} // namespace

// Drives the real window through simulated mouse and key events and compares the files it exports.
// Qt Test runs init() and cleanup() around each data row, so every row starts with a new form and
// its default fields. The two temporary folders, however, live as long as the test object, so
// files written by one test are still there for the next. Modal dialogs block the test code, so a
// SaveDialogAnswer or ModalWatcher is set up before the key press or click that opens them.
class TestPointExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Must stay ahead of the other tests that write into m_out: it expects first.csv to be the
    // only entry there, and Qt Test runs the slots in the order of their declaration.
    void firstInDocumentsThenInTheLastFolder();
    void disabledBeforeTheFirstPlot();
    void sameBytesAsTheCommandLine_data();
    void sameBytesAsTheCommandLine();
    void spreadsheetFilter();
    void longCommandAndLongExport();
    void failuresReported_data();
    void failuresReported();
    void otherNamesSaid_data();
    void otherNamesSaid();

private:
    void Type(const FieldTexts& texts);
    // A command whose points are compared runs to its end, however long a busy machine takes.
    ModalWatcher::Message PressGraficar(int cancelAfterMs = ModalWatcher::kNeverCancel);
    // Ctrl+E, as the user gives it: to the active window.
    void PressCtrlE();
    // A plot, then Ctrl+E into `target`: the one message the export shows.
    ModalWatcher::Message ExportWithOneMessage(const QString& target);
    // Looks the action up by object name and gives null when there is none, so the caller verifies
    // the pointer before using it.
    QAction* ExportAction() { return m_form->findChild<QAction*>(QStringLiteral("exportPoints")); }

    QTemporaryDir m_home;
    QTemporaryDir m_out;
    // Holds a form only between init() and cleanup(); the helpers below dereference it without a
    // check.
    std::unique_ptr<ui::Form1> m_form;
};

void TestPointExport::initTestCase()
{
    // Native dialogs would be out of reach for activeModalWidget() and findChild(), on which
    // SaveDialogAnswer depends.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // A home of its own, so the documents folder is known and empty.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    // On Linux, QStandardPaths takes the documents folder from user-dirs.dirs in the configuration
    // folder. Pointing that into the new home keeps the user's own setting from replacing the
    // Documents folder made below.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral(".config"))));
    QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("Documents")));
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), m_home.filePath(QStringLiteral("Documents")));
    VerifyNumericLocale();
}

void TestPointExport::init()
{
    m_form = std::make_unique<ui::Form1>();
    m_form->show();
    m_form->activateWindow();
    // Key presses and shortcuts need an active window. The limit is long for the sake of slow
    // machines; the wait ends as soon as the window is active.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get(), 60000));
}

void TestPointExport::cleanup()
{
    m_form.reset();
    // A dialog left open by one test would be picked up by the next one's watcher, so it is
    // reported here, where it arose.
    QVERIFY(!QApplication::activeModalWidget());
}

// Replaces the whole text of each field with real key events, in the order given. The comparison
// after each field shows that the keys arrived unchanged; its failure returns from this helper
// only, and the calling test goes on.
void TestPointExport::Type(const FieldTexts& texts)
{
    for (const auto& [field, text] : texts) {
        auto* edit = m_form->findChild<QLineEdit*>(field);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QCOMPARE(edit->text(), text);
    }
}

// The watcher exists before the click because the click returns only when the command has ended
// and its message boxes are closed. Without any message, value(0) yields a default one, whose
// empty text callers use to check for silence.
ModalWatcher::Message TestPointExport::PressGraficar(int cancelAfterMs)
{
    ModalWatcher watcher(cancelAfterMs);
    QTest::mouseClick(m_form->findChild<QPushButton*>(QStringLiteral("OnGraficar")), Qt::LeftButton);
    return watcher.messages.value(0);
}

void TestPointExport::PressCtrlE()
{
    // A closed message box may leave no window active, and a window shortcut needs one.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get(), 60000));
    QTest::keyClick(m_form.get(), Qt::Key_E, Qt::ControlModifier);
}

// Callers must check QTest::currentTestFailed() afterwards, since a failed comparison in here does
// not stop them.
ModalWatcher::Message TestPointExport::ExportWithOneMessage(const QString& target)
{
    PressGraficar();
    SaveDialogAnswer answer(target);
    // Created after the plot, so that a message shown by the command itself is not counted as one
    // of the export's.
    ModalWatcher watcher;
    PressCtrlE();
    // QCOMPARE returns without a value when it fails, which would not compile directly in a
    // function that returns a Message. Inside the lambda it leaves the lambda alone.
    [&] {
        QCOMPARE(answer.shown, 1);
        QCOMPARE(watcher.messages.size(), 1);
    }();
    return watcher.messages.value(0);
}

void TestPointExport::firstInDocumentsThenInTheLastFolder()
{
    PressGraficar();
    const QString first = m_out.filePath(QStringLiteral("first.csv"));
    {
        // The inner scope ends this answerer before the second export; otherwise its timer would
        // still run and could answer the next dialog with first.csv.
        SaveDialogAnswer answer(first);
        PressCtrlE();
        QCOMPARE(answer.shown, 1);
        QCOMPARE(answer.caption, QStringLiteral("Exportar puntos"));
        QCOMPARE(answer.folder, m_home.filePath(QStringLiteral("Documents")));
        QCOMPARE(answer.proposed, m_home.filePath(QStringLiteral("Documents/corriente-2000V-0.165Hz-90grados.csv")));
        QCOMPARE(answer.filters, (QStringList{kPlainFilter, kSpreadsheetFilter}));
        QCOMPARE(answer.startFilter, kPlainFilter);
    }
    // The values are the default fields in the order amplitude, frequency, angle, resistance,
    // inductance and iterations. The scale, T7, is not among them, as it does not belong to the
    // points.
    QCOMPARE(ReadAll(first), ExpectedCsv({2000, 0.165, 90, 1000, 100, 320}));

    // The next time it starts where the last file went; cancelling writes nothing.
    SaveDialogAnswer cancel{QString()};
    ModalWatcher watcher;
    PressCtrlE();
    QCOMPARE(cancel.shown, 1);
    QCOMPARE(cancel.proposed, m_out.filePath(QStringLiteral("corriente-2000V-0.165Hz-90grados.csv")));
    // Still just the first file: the cancelled dialog created neither the proposed file nor a
    // temporary one.
    QCOMPARE(Entries(m_out.path()), QStringList{QStringLiteral("first.csv")});
    QVERIFY(watcher.messages.isEmpty());
}

void TestPointExport::disabledBeforeTheFirstPlot()
{
    QAction* action = ExportAction();
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("Exportar puntos…"));
    QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    QVERIFY(m_form->actions().contains(action));
    QVERIFY(!action->isEnabled());
    {
        SaveDialogAnswer answer(m_out.filePath(QStringLiteral("never.csv")));
        PressCtrlE();
        // Leaves room for several 20 ms polls, so a dialog that opened only after the key event
        // returned would be noticed too.
        QTest::qWait(100);
        QCOMPARE(answer.shown, 0);
    }

    // A command that ended in an error still drew something to export.
    Type({{"T8", "0"}});
    QVERIFY(PressGraficar().text.contains(QStringLiteral("división por cero")));
    QVERIFY(action->isEnabled());
    const QString path = m_out.filePath(QStringLiteral("zero-steps.csv"));
    SaveDialogAnswer answer(path);
    PressCtrlE();
    QCOMPARE(answer.shown, 1);
    // With zero iterations the command stops before its first point, so the export consists of the
    // header line alone.
    QCOMPARE(ReadAll(path), QByteArray("t_s,i_A,grafica\n"));
}

void TestPointExport::sameBytesAsTheCommandLine_data()
{
    QTest::addColumn<FieldTexts>("typed");
    QTest::addColumn<FieldTexts>("typedAfter"); // after "Graficar", before the export
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("status"); // of the command line
    QTest::addColumn<bool>("spreadsheet");

    QTest::newRow("defaults") << FieldTexts{} << FieldTexts{} << "corriente-2000V-0.165Hz-90grados.csv" << 0 << false;
    // Reading stops at the first character that does not fit a number: "1500 V" gives 1500 and
    // "0,165" gives 0, since the comma is no decimal sign here. The angle -12.5 keeps its sign
    // after the separating hyphen, hence "--12.5grados".
    QTest::newRow("texts read as typed")
        << FieldTexts{{"T2", "1500 V"}, {"T3", "0,165"}, {"T4", "-12.5e0"}} << FieldTexts{}
        << "corriente-1500V-0Hz--12.5grados.csv" << 0 << false;
    // The export belongs to the command that was run: the name says 45 degrees and 2000 V although
    // the fields read 10 and 1 by then.
    QTest::newRow("the fields as they were when pressed")
        << FieldTexts{{"T4", "45"}} << FieldTexts{{"T2", "1"}, {"T4", "10"}, {"T8", "5"}}
        << "corriente-2000V-0.165Hz-45grados.csv" << 0 << false;
    // The command line ends with status 1, yet the points computed before the error are written,
    // and the window must export those same points.
    QTest::newRow("ended by a run-time error")
        << FieldTexts{{"T6", "1"}} << FieldTexts{} << "corriente-2000V-0.165Hz-90grados-1H.csv" << 1 << false;
    QTest::newRow("ended by a run-time error after the start point")
        << FieldTexts{{"T6", "0"}} << FieldTexts{} << "corriente-2000V-0.165Hz-90grados-0H.csv" << 1 << false;
    QTest::newRow("ended by a run-time error before the first step")
        << FieldTexts{{"T8", "0"}} << FieldTexts{} << "corriente-2000V-0.165Hz-90grados-0iteraciones.csv" << 1 << false;
    // Nothing was drawn, so there are no parameters to name and the proposal is the bare stem. The
    // export still succeeds and must match the command line's output.
    QTest::newRow("stopped before the run: nothing drawn") << FieldTexts{{"T7", "1e-50"}} << FieldTexts{}
                                                           << "corriente.csv" << 1 << false;
    // Unlike the row above, this refusal still leaves a command with known parameters, so the name
    // is complete. The scale itself does not appear in it.
    QTest::newRow("scale refused") << FieldTexts{{"T7", "0"}} << FieldTexts{} << "corriente-2000V-0.165Hz-90grados.csv" << 3 << false;
    // The iteration count is written in its short form, so 200000 becomes 2e+05 in the name, while
    // 2500 in the next row stays as it is.
    QTest::newRow("many chunks") << FieldTexts{{"T8", "200000"}, {"T3", "1.5"}} << FieldTexts{}
                                 << "corriente-2000V-1.5Hz-90grados-2e+05iteraciones.csv" << 0 << false;
    QTest::newRow("R, L and N named") << FieldTexts{{"T5", "500"}, {"T6", "0.5"}, {"T8", "2500"}} << FieldTexts{}
                                      << "corriente-2000V-0.165Hz-90grados-500ohm-0.5H-2500iteraciones.csv" << 0 << false;
    QTest::newRow("spreadsheet") << FieldTexts{{"T4", "45"}} << FieldTexts{} << "corriente-2000V-0.165Hz-45grados.csv" << 0 << true;
    QTest::newRow("spreadsheet, many chunks, ended by a run-time error")
        << FieldTexts{{"T8", "200000"}, {"T6", "0.0056"}} << FieldTexts{}
        << "corriente-2000V-0.165Hz-90grados-0.0056H-2e+05iteraciones.csv" << 1 << true;
}

void TestPointExport::sameBytesAsTheCommandLine()
{
    QFETCH(FieldTexts, typed);
    QFETCH(FieldTexts, typedAfter);
    QFETCH(QString, name);
    QFETCH(int, status);
    QFETCH(bool, spreadsheet);

    Type(typed);
    PressGraficar();
    Type(typedAfter);
    // Each row overwrites the same file in m_out, so the previous row's content must be fully
    // replaced for the comparison to hold.
    const QString path = m_out.filePath(QStringLiteral("window.csv"));
    SaveDialogAnswer answer(path, spreadsheet ? kSpreadsheetFilter : kPlainFilter);
    ModalWatcher watcher(ModalWatcher::kNeverCancel);
    PressCtrlE();
    QCOMPARE(answer.shown, 1);
    QCOMPARE(QFileInfo(answer.proposed).fileName(), name);
    QVERIFY(watcher.messages.isEmpty());

    // The same field texts on the command line, in the same locale.
    static const std::map<QString, QString> kOptions = {{"T2", "--amplitud"}, {"T3", "--frecuencia"}, {"T4", "--angulo"}, {"T5", "--resistencia"}, {"T6", "--inductancia"}, {"T7", "--escala"}, {"T8", "--iteraciones"}};
    // Built from the texts typed before the command, not from typedAfter, because the export must
    // reflect the fields as they were when the button was pressed. A field missing from the map
    // makes at() throw.
    QStringList arguments;
    for (const auto& [field, text] : typed)
        arguments << kOptions.at(field) << text;
    if (spreadsheet)
        arguments << QStringLiteral("--formato-csv") << QStringLiteral("hoja");
    const ProgramRun cli = RunProgram(arguments << QStringLiteral("--csv") << QStringLiteral("-"));
    QCOMPARE(cli.status, status);
    const QByteArray exported = ReadAll(path);
    QVERIFY(exported.startsWith(spreadsheet ? "t_s;i_A;grafica\n" : "t_s,i_A,grafica\n"));
    // Sizes come first because their failure prints two plain numbers; the contents can run to
    // megabytes, so they are compared without being printed.
    QCOMPARE(exported.size(), cli.out.size());
    QVERIFY(exported == cli.out);
}

void TestPointExport::spreadsheetFilter()
{
    // Each export offers the kind of file the last one wrote (a cancel chooses none).
    PressGraficar();
    const simulation::CircuitParameters defaults{2000, 0.165, 90, 1000, 100, 320};
    const QString path = m_out.filePath(QStringLiteral("sheet.csv"));
    // The spreadsheet kind goes first because the dialog starts with the plain one: the first
    // round shows the choice being remembered, the second shows it changing back.
    for (const auto& [filter, format] : {std::pair{kSpreadsheetFilter, output::CsvFormat::Spreadsheet},
                                         std::pair{kPlainFilter, output::CsvFormat::Plain}}) {
        {
            SaveDialogAnswer answer(path, filter);
            PressCtrlE();
            QCOMPARE(answer.shown, 1);
        }
        QCOMPARE(ReadAll(path), ExpectedCsv(defaults, format));
        SaveDialogAnswer cancel{QString()};
        PressCtrlE();
        // The cancelling object carries the plain filter by default but rejects the dialog before
        // selecting it, so what it recorded is the kind remembered from the export just made.
        QCOMPARE(cancel.startFilter, filter);
    }
}

void TestPointExport::longCommandAndLongExport()
{
    // A command cancelled as soon as it offers to be, and so ended after a
    // whole number of progress intervals.
    Type({{"T8", "1e10"}});
    QVERIFY(PressGraficar(0).text.isEmpty());
    // Holds a count after this cancelled command and is empty after the one further down that runs
    // to its end.
    QVERIFY(m_form->lastPlot()->points);
    const std::uint64_t drawn = *m_form->lastPlot()->points;
    QVERIFY(drawn > 1);
    // One start point comes before the steps, and cancelling takes effect only at a progress
    // interval, so the count is a multiple of the interval plus one.
    QCOMPARE((drawn - 1) % simulation::kProgressInterval, std::uint64_t{0});

    QTemporaryDir out;
    const QString whole = out.filePath(QStringLiteral("whole.csv"));
    {
        ModalWatcher watcher(ModalWatcher::kNeverCancel);
        SaveDialogAnswer answer(whole);
        PressCtrlE();
        QVERIFY(watcher.messages.isEmpty());
    }
    // Exactly the points the command drew, the last at the time of its step.
    QFile file(whole);
    QVERIFY(file.open(QIODevice::ReadOnly));
    std::uint64_t lines = 0;
    QByteArray block;
    while (!(block = file.read(1 << 20)).isEmpty())
        lines += static_cast<std::uint64_t>(block.count('\n'));
    // One line per point plus the header.
    QCOMPARE(lines, drawn + 1);
    // Only the last 100 bytes are needed for the final line. The piece may begin in the middle of
    // a line, which is why the check below takes the last complete one.
    QVERIFY(file.seek(file.size() - 100));
    const QList<QByteArray> tail = file.readAll().split('\n'); // ends with the last line and ""
    QVERIFY(tail.size() >= 2);
    // The start point and the first step both lie at time 0, so with 1001 points the last one is
    // 999 step widths along, which is drawn - 2.
    QCOMPARE(tail[tail.size() - 2].split(',').value(0).toDouble(), double(drawn - 2) * (3.1416 / 1e10));
    file.close();
    // The folder must be empty again, since the check after each cancelled export expects old.csv
    // to be its only entry.
    QVERIFY(QFile::remove(whole));

    // A long export cancelled: the old file stays as it was, and nothing else is left behind.
    Type({{"T8", "3e7"}});
    {
        ModalWatcher patient(ModalWatcher::kNeverCancel);
        QTest::mouseClick(m_form->findChild<QPushButton*>(QStringLiteral("OnGraficar")), Qt::LeftButton);
        QVERIFY(!m_form->lastPlot()->points);
    }
    const QString old = out.filePath(QStringLiteral("old.csv"));
    QVERIFY(WriteAll(old, "old\n"));
    for (const auto cancel : {ModalWatcher::Cancel::Button, ModalWatcher::Cancel::EscapeOnDialog}) {
        ModalWatcher watcher(0, 20, cancel);
        SaveDialogAnswer answer(old);
        PressCtrlE();
        // Read straight after the key press returns, so the checks that follow do not add to the
        // measured time.
        const qint64 returnedAt = watcher.elapsedMs();
        QVERIFY2(watcher.progressShownAtMs >= 0, "a long export shows its progress");
        QVERIFY(watcher.cancelledAtMs >= 0);
        // Within the promised second of the program's own work, however long a busy machine makes it on the clock.
        QVERIFY2(watcher.workSinceCancelMs() < 1000 && returnedAt - watcher.cancelledAtMs < 60000,
                 qPrintable(QStringLiteral("stopped after %1 ms of work, %2 ms on the clock, since cancelling")
                                .arg(watcher.workSinceCancelMs())
                                .arg(returnedAt - watcher.cancelledAtMs)));
        if (cancel == ModalWatcher::Cancel::EscapeOnDialog)
            QVERIFY(watcher.escapeWentToActiveDialog);
        QVERIFY(watcher.messages.isEmpty());
        QCOMPARE(ReadAll(old), QByteArray("old\n"));
        QCOMPARE(Entries(out.path()), QStringList{QStringLiteral("old.csv")});
    }
}

void TestPointExport::failuresReported_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // after the file's name; empty: any
    QTest::newRow("read-only folder, old file kept") << "read-only" << QString();
    QTest::newRow("a file where the folder should be") << "file as folder" << QString();
    QTest::newRow("a disk that fills up, old file kept") << "disk fills up"
                                                         << "No queda espacio en el disco";
    QTest::newRow("a disk full from the first byte") << "disk full"
                                                     << "No queda espacio en el disco";
    QTest::newRow("a named pipe, refused before it is opened") << "pipe" << QString();
}

void TestPointExport::failuresReported()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("results"));
    QString target;
    // Locals are destroyed in reverse order, so the folder is unlocked before dir, declared
    // earlier, tries to delete it.
    std::unique_ptr<ReadOnlyFolder> locked;
    std::unique_ptr<SmallDisk> disk;
    QFile reader;
    if (kind == QLatin1String("read-only")) {
        QVERIFY(QDir().mkpath(folder));
        target = QDir(folder).filePath(QStringLiteral("points.csv"));
        // The old file has to be written before the folder is locked; afterwards it could not be
        // created.
        QVERIFY(WriteAll(target, "old\n"));
        locked = std::make_unique<ReadOnlyFolder>(folder);
        if (!locked->done())
            QSKIP("this file system cannot make a folder read-only for this user");
    } else if (kind == QLatin1String("file as folder")) {
        // A plain file takes the folder's path, so the target's parent exists but cannot contain
        // anything.
        QVERIFY(WriteAll(folder, "a file\n"));
        target = QDir(folder).filePath(QStringLiteral("points.csv"));
    } else if (kind.startsWith(QLatin1String("disk"))) {
        disk = std::make_unique<SmallDisk>();
        if (!disk->mounted())
            QSKIP(qPrintable(disk->whyNot()));
        target = disk->filePath(QStringLiteral("points.csv"));
        QVERIFY(WriteAll(target, "old\n"));
        if (kind == QLatin1String("disk full"))
            QCOMPARE(disk->Fill(0), 0);
        Type({{"T8", "1e5"}}); // some 4 MB of CSV on a disk of 1 MiB
    } else {
        QVERIFY(QDir().mkpath(folder));
        target = QDir(folder).filePath(QStringLiteral("points.csv"));
        QCOMPARE(mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        // Its other end is open, so that opening the pipe by mistake would not hang the test but fill the pipe.
        QVERIFY(reader.open(::open(QFile::encodeName(target).constData(), O_RDONLY | O_NONBLOCK), QIODevice::ReadOnly,
                            QFileDevice::AutoCloseHandle));
    }

    const ModalWatcher::Message message = ExportWithOneMessage(target);
    // The helper's own checks do not end this test when they fail, so it stops here instead of
    // examining a message that may be empty.
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(message.icon, QMessageBox::Warning);
    QCOMPARE(message.buttons, QStringList{QStringLiteral("OK")});
    if (kind == QLatin1String("pipe")) {
        QCOMPARE(message.text, QStringLiteral("No se puede guardar en «%1»: es una tubería con nombre (FIFO), no un archivo.").arg(QDir::toNativeSeparators(target)));
        // Nothing may have been sent through the pipe; the reader was open the whole time and
        // would have received it.
        QCOMPARE(reader.readAll(), QByteArray());
        struct stat info {};
        // The name must still refer to the pipe: replacing it with a regular file would also count
        // as a failure.
        QVERIFY(::stat(QFile::encodeName(target).constData(), &info) == 0 && S_ISFIFO(info.st_mode));
        return;
    }
    const QString says = QStringLiteral("No se pudo escribir el archivo «%1»: ").arg(QDir::toNativeSeparators(target));
    QVERIFY2(message.text.startsWith(says), qPrintable(message.text));
    QVERIFY2(message.text.size() > says.size() + 3, "the reason is given");
    if (!reason.isEmpty())
        QCOMPARE(message.text, says + reason);

    if (kind == QLatin1String("file as folder")) {
        QCOMPARE(ReadAll(folder), QByteArray("a file\n"));
    } else {
        QCOMPARE(ReadAll(target), QByteArray("old\n"));
        // A partly written temporary file must be gone as well, so the old file is the only entry
        // in its folder.
        QCOMPARE(Entries(QFileInfo(target).absolutePath()), QStringList{QStringLiteral("points.csv")});
    }
}

void TestPointExport::otherNamesSaid_data()
{
    // Counts the target itself, so 2 means one extra link and 3 means two, other1.csv and
    // other2.csv.
    QTest::addColumn<int>("names"); // of the file replaced
    QTest::addColumn<QString>("says");
    QTest::newRow("one other name") << 2 << "«%1» se guardó, pero su otro nombre (un enlace duro) conserva el contenido anterior";
    QTest::newRow("two other names") << 3 << "«%1» se guardó, pero sus otros 2 nombres (enlaces duros) conservan el contenido anterior";
}

// A file with hard links: the export goes through, and the window says that
// the file's other names keep what they had.
void TestPointExport::otherNamesSaid()
{
    QFETCH(int, names);
    QFETCH(QString, says);

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("points.csv"));
    QVERIFY(WriteAll(target, "old\n"));
    QStringList others;
    for (int i = 1; i < names; ++i) {
        others << dir.filePath(QStringLiteral("other%1.csv").arg(i));
        QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(others.last()).constData()), 0);
    }
    Type({{"T8", "2000"}});
    const ModalWatcher::Message message = ExportWithOneMessage(target);
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(message.icon, QMessageBox::Warning);
    QCOMPARE(message.text, says.arg(QDir::toNativeSeparators(target)));
    // The target has the new points while its links keep the old bytes, which is possible only if
    // the export puts a new file under the name. Writing into the existing file would change what
    // the links show too.
    QVERIFY(ReadAll(target).startsWith("t_s,i_A,grafica\n"));
    for (const QString& other : others)
        QCOMPARE(ReadAll(other), QByteArray("old\n"));
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPointExport)
#include "tst_pointexport.moc"
