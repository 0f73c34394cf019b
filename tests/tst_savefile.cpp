// SPDX-License-Identifier: GPL-3.0-or-later

// Saving a file as the disk and the system see it: a disk that fills up, the
// reasons a save fails with, the last steps failing, the temp file beside the
// target, and names that are bytes rather than text.
#include <cerrno>
#include <csignal>

#include <dirent.h>
#include <pwd.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "output/nativepath.h"
#include "output/pointexport.h"
#include "output/savefile.h"
#include "filebytes.h"
#include "programrun.h"
#include "smalldisk.h"

namespace {

// The names in a folder as the system has them, bytes and all.
QList<QByteArray> Entries(const QString& folder)
{
    QList<QByteArray> names;
    // Goes through the C calls and not QDir, so that a name which is not valid text arrives with
    // its bytes unchanged.
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    // A marker entry keeps a folder that cannot be opened apart from an empty one; several tests
    // expect an empty list as proof that nothing was left behind.
    if (!dir)
        return {"(unreadable)"};
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    // readdir() promises no order, while the tests compare whole lists, so the names are put in
    // byte order.
    std::sort(names.begin(), names.end());
    return names;
}

// Some 4 MB of CSV, more than a small disk holds.
output::PlotRecord LongRecord()
{
    output::PlotRecord record;
    // The last value, the number of steps, is what makes the export long: 1e5 steps against the
    // 320 of the defaults.
    record.parameters = {2000, 0.165, 90, 1000, 100, 1e5};
    record.points = std::nullopt;
    return record;
}

// An image whose PNG is some 270 kB: noise does not compress.
QImage NoiseImage()
{
    QImage image(300, 300, QImage::Format_RGB32);
    // A fixed seed gives the same picture, and so the same file size, on each run.
    QRandomGenerator random(15);
    // The mask sets the top byte, which this format wants as FF, and leaves 24 random bits per
    // pixel: 300 × 300 × 3 bytes is 270000, the size the PNG cannot get much below.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000);
    return image;
}

// Runs a save and turns its outcome into text that can be compared. Only output::SaveError is
// caught; another exception reaches QTest and fails the test.
QString SaveFailure(const std::function<void()>& save)
{
    try {
        save();
    } catch (const output::SaveError& error) {
        // The text is copied while the exception is still alive, and read as UTF-8 because paths
        // and reasons contain accents.
        return QString::fromUtf8(error.what());
    }
    // A marker rather than an empty string, so that success cannot be confused with an error that
    // carries no text. SaveNew() and lastStepsFail() compare with this exact wording.
    return QStringLiteral("(no failure)");
}

// The full message expected for a path and a reason. Both are passed to one arg() call, which
// replaces them in a single pass, so a "%1" inside a path would not be filled in by the reason.
QString Failure(const QString& path, const QString& reason)
{
    return QStringLiteral("No se pudo escribir el archivo «%1»: %2").arg(path, reason);
}

// While it lives, files grow no larger than `bytes`, and going past that is a failed write, not a signal.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // The signal is ignored before the limit goes down, because the default action of SIGXFSZ
        // ends the process. With it ignored, a write past the limit returns EFBIG.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. Keeping the hard limit lets the destructor raise the
        // soft one again without special rights.
        const rlimit limit{bytes, m_old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse: the limit is lifted while the signal is still ignored, so
    // there is no moment with the low limit and the default handler together.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // A copy would restore the process-wide limit a second time, when its own life ends, so
    // copying is ruled out here and in the other guards below.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    // The limits and the handler found at construction. Objects of this class must therefore end
    // in the reverse order of their creation if they are nested.
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// A user id by name: "root" or another user the system knows, for a file's owner.
uid_t UserId(const QString& name)
{
    // An unknown name gives 0, which is also root's id, so the rows rely on the system knowing the
    // user "nobody". The entry lives in storage that getpwnam() reuses, hence the id is read at
    // once.
    const passwd* user = ::getpwnam(name.toUtf8().constData());
    return user ? user->pw_uid : 0;
}

// The primary group from the same entry, with the same 0 for an unknown name.
gid_t GroupOf(const QString& name)
{
    const passwd* user = ::getpwnam(name.toUtf8().constData());
    return user ? user->pw_gid : 0;
}

// While it lives, the process acts as another user for what it opens,
// creates and may write, as a program started by that user would.
class ActingAs {
public:
    explicit ActingAs(const QString& name)
    {
        // The tests that use this already run as root, so acting as root needs no switch and the
        // destructor has nothing to undo.
        if (name == QLatin1String("root"))
            return;
        // The group goes first: once the effective user is no longer root, the process may not
        // take on a group of its choice. Only effective ids change, so the real and saved ids
        // remain root's and allow the way back.
        m_switched = ::setegid(GroupOf(name)) == 0 && ::seteuid(UserId(name)) == 0;
    }
    ~ActingAs()
    {
        if (m_switched) {
            // The opposite order to the constructor: the user id has to be root's again before the
            // group may be set back.
            [[maybe_unused]] const bool back = ::seteuid(0) == 0 && ::setegid(0) == 0;
        }
    }
    ActingAs(const ActingAs&) = delete;
    ActingAs& operator=(const ActingAs&) = delete;

private:
    // True only if both ids were switched, so the destructor leaves an unchanged process alone.
    bool m_switched = false;
};

// The bytes that the system calls take for a path, since chmod(), chown() and symlink() know
// nothing of QString.
QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// Writes "new\n" through the save; the failure's text, or the notice.
QString SaveNew(const QString& path)
{
    QString notice;
    // The writer reports success only if all 4 bytes were accepted; a short write returns false.
    const QString failure = SaveFailure([&] {
        notice = output::SaveAtomically(path, [](QIODevice& device) { return device.write("new\n") == 4; }).notice;
    });
    // An empty result therefore means a save that succeeded and had nothing to add. Callers
    // compare with an empty string for that case.
    return failure == QLatin1String("(no failure)") ? notice : failure;
}

// While it lives, the library preloaded from tests/failingcall.cpp makes every
// call named `call` fail with `error`.
class FailingCall {
public:
    // The order is passed through the environment as "name:number", for instance "fsync:5" for EIO
    // on Linux. That reaches a child process too, which is how the program's own save can be made
    // to fail. Without the preloaded library the variable has no effect.
    FailingCall(const QByteArray& call, int error)
    {
        qputenv("FAILING_CALL", call + ':' + QByteArray::number(error));
    }
    // Ends the failures. The guard must be gone before a test does something else that needs the
    // same call.
    ~FailingCall() { qunsetenv("FAILING_CALL"); }
    FailingCall(const FailingCall&) = delete;
    FailingCall& operator=(const FailingCall&) = delete;
};

} // namespace

// Nine behaviours of a save, each a slot with its table, all seen from outside: the text of the
// failure, the contents of the target, and the names left in the folder. They share no state
// between rows, as each row makes its own folder or disk. Some depend on the surroundings, such as
// root rights, a mountable disk or a preloaded library, and skip themselves when those are
// lacking.
class TestSaveFile : public QObject {
    Q_OBJECT

private slots:
    void fullDisk_data();
    void fullDisk();
    void reasons_data();
    void reasons();
    void lastStepsFail_data();
    void lastStepsFail();
    void tempFileBesideTheTarget_data();
    void tempFileBesideTheTarget();
    void namesKeepTheirBytes_data();
    void namesKeepTheirBytes();
    void linksInSharedFolders_data();
    void linksInSharedFolders();
    void whatAReplaceKeeps_data();
    void whatAReplaceKeeps();
    void longNames_data();
    void longNames();
};

void TestSaveFile::fullDisk_data()
{
    QTest::addColumn<QString>("writer"); // "csv", "png", or "giving up": a writer with a reason of its own
    QTest::addColumn<qint64>("free");    // bytes left free before the save; -1: the whole 1 MiB disk
    QTest::addColumn<bool>("oldFile");   // an old file to keep

    // The export of some 4 MB cannot fit on a 1 MiB disk, so it runs out midway without the disk
    // being filled first.
    QTest::newRow("CSV larger than the disk, old file kept") << "csv" << qint64(-1) << true;
    QTest::newRow("CSV larger than the disk, no file left") << "csv" << qint64(-1) << false;
    QTest::newRow("CSV on a disk full from the first byte") << "csv" << qint64(0) << true;
    // 8192 bytes let the PNG of some 270 kB begin and then fail, whereas the rows with 0 fail on
    // the first data that reaches the disk.
    QTest::newRow("PNG with a few KiB free, old file kept") << "png" << qint64(8192) << true;
    QTest::newRow("PNG on a disk full from the first byte") << "png" << qint64(0) << false;
    // As an encoder may: it takes the failed write for its own fault and gives up.
    QTest::newRow("a writer that gives up, old file kept") << "giving up" << qint64(8192) << true;
}

void TestSaveFile::fullDisk()
{
    QFETCH(QString, writer);
    QFETCH(qint64, free);
    QFETCH(bool, oldFile);

    SmallDisk disk;
    // Mounting may be impossible for this user or system. The row is then skipped with the reason,
    // not failed.
    if (!disk.mounted())
        QSKIP(qPrintable(disk.whyNot()));
    const QString name = writer == QLatin1String("csv") ? QStringLiteral("old.csv") : QStringLiteral("old.png");
    const QString path = disk.filePath(name);
    // Written before the disk is filled, since afterwards there might be no room for it.
    if (oldFile)
        QVERIFY(WriteAll(path, "old\n"));
    // -1 leaves the disk as it is. Otherwise the space left is compared with the row's number, so
    // a disk that could not be filled to that point stops the test here.
    if (free >= 0)
        QCOMPARE(disk.Fill(free), free);
    qInfo("free before the save: %lld bytes", disk.FreeBytes());

    const QString failure = SaveFailure([&] {
        if (writer == QLatin1String("png")) {
            output::SavePng(path, NoiseImage());
        } else if (writer == QLatin1String("csv")) {
            output::ExportPoints(LongRecord(), path, output::CsvFormat::Plain);
        } else {
            // Plays an encoder that misreads a failed write. It offers 64 blocks of 4096 bytes,
            // 262144 in all, against 8192 free, so a write has to fail and the writer throws a
            // reason of its own.
            output::SaveAtomically(path, [&](QIODevice& device) {
                const QByteArray block(4096, 'x');
                for (int i = 0; i < 64; ++i) {
                    if (device.write(block) != block.size())
                        output::ThrowSaveError(path, QStringLiteral("no se pudo dibujar la figura"));
                }
                // Reached only if every block was accepted, which would end in "(no failure)" and
                // fail the comparison below.
                return true;
            });
        }
    });
    // The cause reported must be the disk's, even in the row whose writer threw "no se pudo
    // dibujar la figura": the first real error wins over what the writer made of it.
    QCOMPARE(failure, Failure(path, QStringLiteral("No queda espacio en el disco")));
    if (oldFile) {
        QCOMPARE(ReadAll(path), QByteArray("old\n"));
        // The old file must be the only entry, which also proves that no temporary file stayed
        // behind.
        QCOMPARE(Entries(disk.path()), QList<QByteArray>{name.toUtf8()});
    } else {
        QCOMPARE(Entries(disk.path()), QList<QByteArray>{});
    }
}

void TestSaveFile::reasons_data()
{
    // Most targets are paths relative to the row's folder. "/dev/full" is absolute and used as it
    // is, and "limited.csv" and "read-only" are also keywords that make reasons() prepare
    // something first.
    QTest::addColumn<QString>("target"); // what the save is given to write
    QTest::addColumn<QString>("reason");

    QTest::newRow("no such folder") << "missing/points.csv"
                                    << "No existe el archivo o la carpeta";
    QTest::newRow("a file where a folder should be") << "file/points.csv"
                                                     << "Una parte de la ruta no es una carpeta";
    QTest::newRow("a folder as the target") << "folder"
                                            << "Es una carpeta";
    // 300 characters, above the 255 bytes that common Linux file systems allow for one name.
    QTest::newRow("a name longer than a name may be") << QString(300, QLatin1Char('a'))
                                                      << "El nombre del archivo es demasiado largo";
    // A Linux device that answers writes with "no space left", so this reason can be tested
    // without mounting a disk.
    QTest::newRow("a full device") << "/dev/full"
                                   << "No queda espacio en el disco";
    QTest::newRow("past the file size limit") << "limited.csv"
                                              << "El archivo es demasiado grande";
    QTest::newRow("a read-only file system") << "read-only"
                                             << "El sistema de archivos es de solo lectura";
}

void TestSaveFile::reasons()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    // The file and the folder exist in each row, so that "file/points.csv" has a file in the
    // middle of its path and "folder" is a real folder.
    QVERIFY(WriteAll(dir.filePath(QStringLiteral("file")), "a file\n"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // Declared empty out here so that whichever one a row needs lives until the end of the test,
    // past the save, and is then undone.
    std::unique_ptr<SmallDisk> disk;
    std::unique_ptr<FileSizeLimit> limit;
    QString path = target.startsWith(QLatin1Char('/')) ? target : dir.filePath(target);
    if (target == QLatin1String("read-only")) {
        disk = std::make_unique<SmallDisk>();
        if (!disk->mounted())
            QSKIP(qPrintable(disk->whyNot()));
        path = disk->filePath(QStringLiteral("points.csv"));
        // Has to come after mounting and before the save; the path itself is valid, so the
        // read-only state is all that can refuse it.
        QVERIFY(disk->MakeReadOnly());
    } else if (target == QLatin1String("limited.csv")) {
        // 64 KiB against an export of some 4 MB: the limit is met while writing, not at opening.
        limit = std::make_unique<FileSizeLimit>(64 * 1024);
    }
    // Taken after the preparations and compared again at the end. A failed save must leave neither
    // a temporary file nor a half-made target.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const QString failure = SaveFailure([&] { output::ExportPoints(LongRecord(), path, output::CsvFormat::Plain); });
    QCOMPARE(failure, Failure(path, reason));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

// The data is written; then putting it on the disk, giving the unnamed file a
// name, or putting it in the target's place fails.
void TestSaveFile::lastStepsFail_data()
{
    // Names the C call to break and the errno it shall report. The rows run through the three last
    // steps in their order: fsync, linkat, rename.
    QTest::addColumn<QByteArray>("call");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<bool>("program");   // the save of the program's --csv, or one here
    QTest::addColumn<QString>("reason"); // empty: saved all the same

    QTest::newRow("fsync, old file kept") << QByteArray("fsync") << EIO << true << false
                                          << "Error de entrada/salida del dispositivo";
    QTest::newRow("fsync, no file left") << QByteArray("fsync") << EIO << false << false
                                         << "Error de entrada/salida del dispositivo";
    // EINVAL from fsync() means that the file does not support syncing, not that data was lost, so
    // the save goes on. The empty reason tells the test to expect success.
    QTest::newRow("fsync on a file system that cannot sync: saved") << QByteArray("fsync") << EINVAL << true << false << "";
    QTest::newRow("fsync, the program's status") << QByteArray("fsync") << EIO << true << true
                                                 << "Error de entrada/salida del dispositivo";
    QTest::newRow("linkat, old file kept") << QByteArray("linkat") << EDQUOT << true << false << "Se agotó la cuota de disco";
    QTest::newRow("linkat, no file left") << QByteArray("linkat") << EDQUOT << false << false << "Se agotó la cuota de disco";
    QTest::newRow("linkat, the program's status") << QByteArray("linkat") << EDQUOT << true << true
                                                  << "Se agotó la cuota de disco";
    QTest::newRow("rename, old file kept") << QByteArray("rename") << EBUSY << true << false
                                           << "El dispositivo o recurso está ocupado";
    QTest::newRow("rename, no file left") << QByteArray("rename") << EBUSY << false << false
                                          << "El dispositivo o recurso está ocupado";
    QTest::newRow("rename, the program's status") << QByteArray("rename") << EBUSY << true << true
                                                  << "El dispositivo o recurso está ocupado";
}

void TestSaveFile::lastStepsFail()
{
    QFETCH(QByteArray, call);
    QFETCH(int, error);
    QFETCH(bool, oldFile);
    QFETCH(bool, program);
    QFETCH(QString, reason);

    // The suite runs this test once without the library and twice with it.
    const bool loaded = dlsym(RTLD_DEFAULT, "FailingCallLoaded") != nullptr;
    // Without the library the calls would succeed and prove nothing. It is a skip in an ordinary
    // run, but a failure on the next line when the environment says that the library should be
    // there.
    if (!loaded && !qEnvironmentVariableIsSet("EXPECT_FAILING_CALLS"))
        QSKIP("the failing-call library is not preloaded");
    QVERIFY2(loaded, "the failing-call library is not preloaded");
    // A named temp file is renamed into place, never linked.
    if (call == "linkat" && qEnvironmentVariableIsSet("EXPECT_NAMED_TEMP_FILE"))
        QSKIP("no unnamed temp files here");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.csv"));
    if (oldFile)
        QVERIFY(WriteAll(path, "old\n"));
    // With an old file this is its name alone, without one it is empty. Comparing with it later
    // covers both cases.
    const QList<QByteArray> before = Entries(dir.path());

    QString failure;
    if (program) {
        // Declared outside the inner block because the result is needed after the guard has gone.
        ProgramRun run;
        {
            // The variable must be set while the program starts, as a child receives a copy of the
            // environment at that moment.
            const FailingCall failing(call, error);
            run = RunProgram({QStringLiteral("--csv"), path});
        }
        QVERIFY(!run.crashed);
        // A save that fails ends the program with status 4, and its error output is the same
        // message that the library gives.
        QCOMPARE(run.status, 4);
        failure = QString::fromUtf8(run.err).trimmed();
    } else {
        const FailingCall failing(call, error);
        failure = SaveFailure([&] { output::ExportPoints(LongRecord(), path, output::CsvFormat::Plain); });
    }
    // The case where the failing call is tolerated: the file must hold the new export, recognised
    // by its header line, and be alone in its folder.
    if (reason.isEmpty()) {
        QCOMPARE(failure, QStringLiteral("(no failure)"));
        QVERIFY(ReadAll(path).startsWith("t_s,i_A,grafica\n"));
        QCOMPARE(Entries(dir.path()), QList<QByteArray>{"old.csv"});
        return;
    }
    QCOMPARE(failure, Failure(path, reason));
    if (oldFile)
        QCOMPARE(ReadAll(path), QByteArray("old\n"));
    // Whether or not there was an old file, the folder must list what it did before; even a
    // failure at the very last step cleans up.
    QCOMPARE(Entries(dir.path()), before);
}

void TestSaveFile::tempFileBesideTheTarget_data()
{
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("mode"); // of the file afterwards

    // With the umask of 027 set by the test, 0666 loses the group's write bit and all of the
    // others' bits: 0640.
    QTest::newRow("a new file: 0666 less the umask") << false << false << 0640;
    // 0604 is chosen because the umask of 027 would turn it into 0600. Finding 0604 afterwards
    // shows that the old file's bits were copied and not filtered.
    QTest::newRow("replacing a file: its bits kept") << true << false << 0604;
    QTest::newRow("cancelled: the old file as it was") << true << true << 0604;
}

void TestSaveFile::tempFileBesideTheTarget()
{
    QFETCH(bool, oldFile);
    QFETCH(bool, cancel);
    QFETCH(int, mode);

    // Without unnamed temp files (the test runs once with them refused) the
    // new contents have a name while they are written.
    const bool named = qEnvironmentVariableIsSet("EXPECT_NAMED_TEMP_FILE");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.csv"));
    if (oldFile) {
        QVERIFY(WriteAll(path, "old\n"));
        // Set explicitly, since the bits that WriteAll() leaves depend on the umask of whoever
        // runs the tests.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0604) == 0);
    }
    // The umask belongs to the whole process, so it is put back straight after the save, before
    // any comparison can leave the function early.
    const mode_t umask = ::umask(027);
    QList<QByteArray> whileWriting;
    // The folder is listed from inside the writer, the one moment when a temporary file would be
    // visible. Returning false after writing is how a writer cancels, and written then is false.
    const bool saved = output::SaveAtomically(path, [&](QIODevice& device) {
                           whileWriting = Entries(dir.path());
                           return device.write("new\n") == 4 && !cancel;
                       }).written;
    ::umask(umask);

    QCOMPARE(saved, !cancel);
    // What the folder holds apart from the new contents: the old file, or nothing.
    const QList<QByteArray> target = oldFile ? QList<QByteArray>{"old.csv"} : QList<QByteArray>{};
    if (named) {
        // One name more than before. The temporary one begins with a dot, which sorts before the
        // "o" of old.csv, so it is the first entry.
        QCOMPARE(whileWriting.size(), target.size() + 1);
        // Hidden, and short whatever the target's name.
        const QByteArray temp = whileWriting.first();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\.guardando-[A-Za-z0-9]{6}$")).match(QString::fromUtf8(temp)).hasMatch(),
                 temp.constData());
    } else {
        // An unnamed file shows no entry at all, so the folder looks untouched during the writing.
        QCOMPARE(whileWriting, target);
    }
    QCOMPARE(Entries(dir.path()), cancel ? target : QList<QByteArray>{"old.csv"});
    QCOMPARE(ReadAll(path), cancel ? QByteArray("old\n") : QByteArray("new\n"));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask 07777 drops the file type and keeps the permissions together with the setuid,
    // setgid and sticky bits.
    QCOMPARE(int(info.st_mode & 07777), mode);
}

void TestSaveFile::namesKeepTheirBytes_data()
{
    QTest::addColumn<QByteArray>("name");
    // One replacement character is expected for each byte that is not part of valid UTF-8, so the
    // count equals the number of bad bytes, not of bad sequences.
    QTest::addColumn<int>("replaced"); // characters shown as U+FFFD in a message

    QTest::newRow("ASCII") << QByteArray("points.csv") << 0;
    QTest::newRow("UTF-8") << QByteArray("año ∑.csv") << 0;
    // U+10080: its second UTF-16 half, DC80, is also the first byte escape.
    QTest::newRow("beyond the first plane") << QByteArray("\xF0\x90\x82\x80.csv") << 0;
    // The literal is split because a hex escape takes all hex digits that follow: "\xFFb" would be
    // read as one number.
    QTest::newRow("byte FF") << QByteArray("a\xFF"
                                           "b.csv")
                             << 1;
    QTest::newRow("a sequence cut short") << QByteArray("\xE2\x82.csv") << 2;
    QTest::newRow("an overlong form") << QByteArray("\xC0\xAF.csv") << 2;
    // The bytes ED A0 80 would decode to D800, half of a surrogate pair, which UTF-8 does not
    // allow. All three count as bad.
    QTest::newRow("an encoded surrogate") << QByteArray("\xED\xA0\x80.csv") << 3;
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80.csv") << 4;
    QTest::newRow("Latin-1") << QByteArray("a\xF1o.csv") << 1;
}

void TestSaveFile::namesKeepTheirBytes()
{
    QFETCH(QByteArray, name);
    QFETCH(int, replaced);

    const QString path = output::PathFromNative(name);
    // The way to a QString and back must give the same bytes, also for names that no text encoding
    // explains; otherwise a save would go to another file.
    QCOMPARE(output::NativePath(path), name);
    QCOMPARE(output::DisplayPath(path).count(QChar::ReplacementCharacter), replaced);
    if (replaced == 0)
        QCOMPARE(path, QString::fromUtf8(name));

    QTemporaryDir dir;
    // The folder and the name are joined as strings, and the name keeps its escapes. SavePng() has
    // to turn them back into bytes when it makes the file.
    output::SavePng(dir.path() + QLatin1Char('/') + path, NoiseImage());
    const QList<QByteArray> saved = Entries(dir.path());
    // The folder's own cleanup cannot name such a file.
    ::unlink((QFile::encodeName(dir.path()) + '/' + name).constData());
    // Compared after the unlink, because a failing QCOMPARE returns at once and would leave behind
    // a file that the folder's cleanup cannot remove.
    QCOMPARE(saved, QList<QByteArray>{name});
}

void TestSaveFile::linksInSharedFolders_data()
{
    // The first digit carries the sticky bit. A link is refused when the folder is sticky and
    // writable by anyone, and the link belongs neither to the user who saves nor to the folder's
    // owner; each followed row breaks one of these conditions.
    QTest::addColumn<int>("folderMode"); // of the folder that holds the link
    QTest::addColumn<QString>("folderOwner");
    QTest::addColumn<QString>("linkOwner"); // the save runs as root
    QTest::addColumn<QString>("given");     // the "link" itself, the user's "own link" to it, or a file "through" it as a folder
    QTest::addColumn<bool>("followed");

    QTest::newRow("another user's link in a sticky folder anyone writes: refused") << 01777 << "root"
                                                                                   << "nobody"
                                                                                   << "link" << false;
    QTest::newRow("the same reached through a link of the user's own: refused") << 01777 << "root"
                                                                                << "nobody"
                                                                                << "own link" << false;
    QTest::newRow("another user's link to a folder, on the way: refused") << 01777 << "root"
                                                                          << "nobody"
                                                                          << "through" << false;
    QTest::newRow("the user's own link there: followed") << 01777 << "root"
                                                         << "root"
                                                         << "link" << true;
    QTest::newRow("the user's own link to a folder: followed") << 01777 << "root"
                                                               << "root"
                                                               << "through" << true;
    // Here the link is not the saver's, but its owner also owns the folder and could replace
    // anything in it anyway.
    QTest::newRow("the folder owner's link: followed") << 01777 << "nobody"
                                                       << "nobody"
                                                       << "link" << true;
    QTest::newRow("another user's link, the folder not sticky: followed") << 0777 << "root"
                                                                          << "nobody"
                                                                          << "link" << true;
    // 01755 is sticky, but others may not write there, so the folder does not count as shared.
    QTest::newRow("another user's link, the folder only its owner writes: followed") << 01755 << "root"
                                                                                     << "nobody"
                                                                                     << "link" << true;
}

void TestSaveFile::linksInSharedFolders()
{
    QFETCH(int, folderMode);
    QFETCH(QString, folderOwner);
    QFETCH(QString, linkOwner);
    QFETCH(QString, given);
    QFETCH(bool, followed);

    // The system's own protection may be off, as here: the save's rule is tested by itself.
    if (::geteuid() != 0)
        QSKIP("links of another user need root to make");
    QTemporaryDir dir;
    // The layout is private/secret.conf as the file to reach, and shared/out.csv as the link to it
    // or, for "through", to the folder private.
    const QString folder = dir.filePath(QStringLiteral("private"));
    const QString secret = folder + QStringLiteral("/secret.conf");
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString link = shared + QStringLiteral("/out.csv");
    const bool throughFolder = given == QLatin1String("through");
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("private")));
    QVERIFY(WriteAll(secret, "secret\n"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("shared")));
    // Set by chmod() because the mode of a newly made folder passes through the umask, which would
    // take the write bits away.
    QCOMPARE(::chmod(Native(shared).constData(), mode_t(folderMode)), 0);
    QCOMPARE(::chown(Native(shared).constData(), UserId(folderOwner), GroupOf(folderOwner)), 0);
    QCOMPARE(::symlink(Native(throughFolder ? folder : secret).constData(), Native(link).constData()), 0);
    // lchown() changes the link itself; chown() would follow it and give away the file or folder
    // behind it.
    QCOMPARE(::lchown(Native(link).constData(), UserId(linkOwner), GroupOf(linkOwner)), 0);
    QString path = throughFolder ? link + QStringLiteral("/secret.conf") : link;
    // Adds a second hop: mine.csv, made by root, points to out.csv, which points to the secret.
    // The rule must be applied to each link on the way and not just to the first.
    if (given == QLatin1String("own link")) {
        path = dir.filePath(QStringLiteral("mine.csv"));
        QCOMPARE(::symlink(Native(link).constData(), Native(path).constData()), 0);
    }

    const QString result = SaveNew(path);
    if (followed) {
        QCOMPARE(result, QString());
        QCOMPARE(ReadAll(secret), QByteArray("new\n"));
    } else {
        // Two paths appear in the message: the one the user gave at the head, and the offending
        // link in the reason. They differ in the rows "own link" and "through".
        QCOMPARE(result, Failure(path, QStringLiteral("El enlace simbólico «%1» es de otro usuario y está en una carpeta compartida "
                                                      "(que todos pueden escribir, con el bit sticky): no se sigue")
                                           .arg(link)));
        QCOMPARE(ReadAll(secret), QByteArray("secret\n"));
    }
    // Following a link means replacing the file at its end. The link has to remain a link in
    // either case.
    QVERIFY(QFileInfo(link).isSymLink());
    // Neither folder may keep a temporary file, wherever the save chose to put it.
    QCOMPARE(Entries(shared), QList<QByteArray>{"out.csv"});
    QCOMPARE(Entries(folder), QList<QByteArray>{"secret.conf"});
    // private and shared, plus mine.csv in the row that makes it.
    QCOMPARE(Entries(dir.path()).size(), given == QLatin1String("own link") ? 3 : 2);
}

void TestSaveFile::whatAReplaceKeeps_data()
{
    QTest::addColumn<QString>("user");  // who saves
    QTest::addColumn<QString>("owner"); // of the old file
    QTest::addColumn<int>("mode");      // of the old file
    QTest::addColumn<int>("names");     // of the old file: more than one are hard links
    QTest::addColumn<QString>("says");  // the failure, or the notice of a save that went through
    QTest::addColumn<int>("modeAfter");

    const QString denied = QStringLiteral("Permiso denegado");
    // The folder lets anyone replace its entries, so a rename alone would succeed. The refusal has
    // to come from looking at the old file's own rights.
    QTest::newRow("a read-only file of the user's own: refused") << "nobody"
                                                                 << "nobody" << 0444 << 1 << denied << 0444;
    QTest::newRow("another user's file the user may not write: refused") << "nobody"
                                                                         << "root" << 0644 << 1 << denied << 0644;
    QTest::newRow("a read-only file, as root: written, as a shell's > would") << "root"
                                                                              << "root" << 0444 << 1 << QString() << 0444;
    QTest::newRow("another user's file, as root: owner, group and mode kept") << "root"
                                                                              << "nobody" << 0640 << 1 << QString() << 0640;
    // 06755 becomes 0755: the permissions stay, while the bits that let a program run with its
    // owner's rights are not handed to contents that have just been written.
    QTest::newRow("setuid and setgid: never on the new contents") << "root"
                                                                  << "root" << 06755 << 1 << QString() << 0755;
    QTest::newRow("another user's setuid file, as root") << "root"
                                                         << "nobody" << 04750 << 1 << QString() << 0750;
    // Putting a new file in place moves one name only; the others still lead to the old one. The
    // save succeeds, and the notice says so.
    QTest::newRow("one other name: it keeps the old contents, said")
        << "root"
        << "root" << 0644 << 2 << "«%1» se guardó, pero su otro nombre (un enlace duro) conserva el contenido anterior" << 0644;
    QTest::newRow("two other names, as the user who owns them")
        << "nobody"
        << "nobody" << 0600 << 3 << "«%1» se guardó, pero sus otros 2 nombres (enlaces duros) conservan el contenido anterior" << 0600;
}

void TestSaveFile::whatAReplaceKeeps()
{
    QFETCH(QString, user);
    QFETCH(QString, owner);
    QFETCH(int, mode);
    QFETCH(int, names);
    QFETCH(QString, says);
    QFETCH(int, modeAfter);

    if (::geteuid() != 0)
        QSKIP("files of other users need root to make");
    QTemporaryDir dir;
    // A folder anyone may write to, not sticky: only the file's own rights decide.
    QCOMPARE(::chmod(Native(dir.path()).constData(), 0777), 0);
    const QString path = dir.filePath(QStringLiteral("old.csv"));
    QVERIFY(WriteAll(path, "old\n"));
    QList<QByteArray> entries{"old.csv"};
    // Starts at 1 because old.csv is the first name: names = 3 makes other1.csv and other2.csv.
    for (int i = 1; i < names; ++i) {
        const QByteArray other = "other" + QByteArray::number(i) + ".csv";
        QCOMPARE(::link(Native(path).constData(), Native(dir.filePath(QString::fromUtf8(other))).constData()), 0);
        entries << other;
    }
    std::sort(entries.begin(), entries.end());
    // The owner is set before the mode, because Linux clears the setuid and setgid bits when a
    // file changes owner. The other way round, the 06755 and 04750 rows would start from the wrong
    // bits.
    QCOMPARE(::chown(Native(path).constData(), UserId(owner), GroupOf(owner)), 0);
    QCOMPARE(::chmod(Native(path).constData(), mode_t(mode)), 0);

    QString result;
    {
        // The block limits the other identity to the save. The checks after it run as root again
        // and can read files such as the one with mode 0600.
        const ActingAs acting(user);
        // Confirms that the switch took place; otherwise root would save and the refusals could
        // not occur.
        QCOMPARE(::geteuid(), UserId(user));
        result = SaveNew(path);
    }

    const bool refused = says == QLatin1String("Permiso denegado");
    // The notices carry a "%1" for the path, the refusal is wrapped by Failure(), and an empty
    // text is compared as it is.
    QCOMPARE(result, refused ? Failure(path, says) : says.contains(QLatin1String("%1")) ? says.arg(path)
                                                                                        : says);
    QCOMPARE(ReadAll(path), refused ? QByteArray("old\n") : QByteArray("new\n"));
    struct stat info {};
    QCOMPARE(::stat(Native(path).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 07777), modeAfter);
    // Owner and group are checked in refused rows too, where the old file must not have changed at
    // all.
    QCOMPARE(info.st_uid, UserId(owner));
    QCOMPARE(info.st_gid, GroupOf(owner));
    // The other names still hold the old contents, which is what the notice told the user.
    for (int i = 1; i < names; ++i)
        QCOMPARE(ReadAll(dir.filePath(QStringLiteral("other%1.csv").arg(i))), QByteArray("old\n"));
    QCOMPARE(Entries(dir.path()), entries);
}

void TestSaveFile::longNames_data()
{
    QTest::addColumn<int>("nameBytes"); // of the file's own name
    QTest::addColumn<int>("pathBytes"); // of the whole path; 0: the folder's and the name
    QTest::addColumn<bool>("oldFile");

    // 255 bytes is the longest name usual on Linux file systems, so a temporary name built by
    // lengthening the target's would not fit.
    QTest::newRow("a new file, a name of 255 bytes") << 255 << 0 << false;
    QTest::newRow("replacing a file of a 249-byte name") << 249 << 0 << true;
    // 4095 bytes is the longest path Linux takes in one call, as its limit of 4096 includes the
    // closing null.
    QTest::newRow("a new file at a path of 4095 bytes") << 200 << 4095 << false;
    QTest::newRow("replacing a file at a path of 4089 bytes") << 200 << 4089 << true;
}

void TestSaveFile::longNames()
{
    QFETCH(int, nameBytes);
    QFETCH(int, pathBytes);
    QFETCH(bool, oldFile);

    // As long as the system takes: a shell makes such a file, and so must the save.
    QTemporaryDir dir;
    QByteArray folder = Native(dir.path());
    if (pathBytes > 0) {
        // Folders of up to 255 bytes each, down to where the name fills the path.
        while (folder.size() + 1 + nameBytes < pathBytes) {
            // What is left for the next folder after the name and two slashes. With a start of 20
            // bytes and a goal of 4095, fifteen folders of 255 lead to 3860; then 4095 - 200 -
            // 3860 - 2 = 33 makes the last one, and the folder ends at 3894.
            const qsizetype room = pathBytes - nameBytes - folder.size() - 2;
            // The lower bound of 1 matters when exactly one byte is missing: room is then 0, and a
            // folder without a name cannot be made. That step overshoots by one byte, which the
            // name gives up below.
            folder += '/' + QByteArray(std::clamp<qsizetype>(room, 1, 255), 'd');
            QCOMPARE(::mkdir(folder.constData(), 0700), 0);
        }
    }
    // Computed again from the folder actually reached: 4095 - 3894 - 1 = 200 in the example, or
    // 199 after an overshoot. The path's length is thus exact even if the name's is not.
    const qsizetype name = pathBytes > 0 ? pathBytes - folder.size() - 1 : nameBytes;
    const QByteArray target = folder + '/' + QByteArray(name, 'n');
    QCOMPARE(target.size(), pathBytes > 0 ? pathBytes : folder.size() + 1 + nameBytes);
    const QString path = QFile::decodeName(target);
    if (oldFile)
        QVERIFY(WriteAll(path, "old\n"));

    // Empty means neither a failure nor a notice.
    QCOMPARE(SaveNew(path), QString());
    QCOMPARE(ReadAll(path), QByteArray("new\n"));
    // The long name is alone in the last folder, so no shorter temporary name was left beside it.
    QCOMPARE(Entries(QFile::decodeName(folder)), QList<QByteArray>{QByteArray(name, 'n')});
}

// A core application is enough even for the PNG rows, since QImage works without a GUI
// application.
QTEST_GUILESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
