// SPDX-License-Identifier: GPL-3.0-or-later

// Saving a file as the disk and the system see it: a disk that fills up, the
// reasons a save fails with, the last steps failing, the temp file beside the
// target, and names that are bytes rather than text.
#include <cerrno>
#include <csignal>

#include <dirent.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "filebytes.h"
#include "nativepath.h"
#include "pointexport.h"
#include "programrun.h"
#include "savefile.h"
#include "smalldisk.h"

namespace {

// The names in a folder as the system has them, bytes and all.
QList<QByteArray> Entries(const QString& folder)
{
    QList<QByteArray> names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return {"(unreadable)"};
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Some 4 MB of CSV, more than a small disk holds.
output::PlotRecord LongRecord()
{
    output::PlotRecord record;
    record.parameters = {2000, 0.165, 90, 1000, 100, 1e5};
    record.points = std::nullopt;
    return record;
}

// An image whose PNG is some 270 kB: noise does not compress.
QImage NoiseImage()
{
    QImage image(300, 300, QImage::Format_RGB32);
    QRandomGenerator random(15);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000);
    return image;
}

QString SaveFailure(const std::function<void()>& save)
{
    try {
        save();
    } catch (const output::SaveError& error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("(no failure)");
}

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
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// While it lives, the library preloaded from tests/failingcall.cpp makes every
// call named `call` fail with `error`.
class FailingCall {
public:
    FailingCall(const QByteArray& call, int error)
    {
        qputenv("FAILING_CALL", call + ':' + QByteArray::number(error));
    }
    ~FailingCall() { qunsetenv("FAILING_CALL"); }
    FailingCall(const FailingCall&) = delete;
    FailingCall& operator=(const FailingCall&) = delete;
};

} // namespace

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
};

void TestSaveFile::fullDisk_data()
{
    QTest::addColumn<QString>("writer"); // "csv", "png", or "giving up": a writer with a reason of its own
    QTest::addColumn<qint64>("free");    // bytes left free before the save; -1: the whole 1 MiB disk
    QTest::addColumn<bool>("oldFile");   // an old file to keep

    QTest::newRow("CSV larger than the disk, old file kept") << "csv" << qint64(-1) << true;
    QTest::newRow("CSV larger than the disk, no file left") << "csv" << qint64(-1) << false;
    QTest::newRow("CSV on a disk full from the first byte") << "csv" << qint64(0) << true;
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
    if (!disk.mounted())
        QSKIP(qPrintable(disk.whyNot()));
    const QString name = writer == QLatin1String("csv") ? QStringLiteral("old.csv") : QStringLiteral("old.png");
    const QString path = disk.filePath(name);
    if (oldFile)
        QVERIFY(WriteAll(path, "old\n"));
    if (free >= 0)
        QCOMPARE(disk.Fill(free), free);
    qInfo("free before the save: %lld bytes", disk.FreeBytes());

    const QString failure = SaveFailure([&] {
        if (writer == QLatin1String("png")) {
            output::SavePng(path, NoiseImage());
        } else if (writer == QLatin1String("csv")) {
            output::ExportPoints(LongRecord(), path, output::CsvFormat::Plain);
        } else {
            output::SaveAtomically(path, [&](QIODevice& device) {
                const QByteArray block(4096, 'x');
                for (int i = 0; i < 64; ++i) {
                    if (device.write(block) != block.size())
                        output::ThrowSaveError(path, QStringLiteral("no se pudo dibujar la figura"));
                }
                return true;
            });
        }
    });
    QCOMPARE(failure, Failure(path, QStringLiteral("No queda espacio en el disco")));
    if (oldFile) {
        QCOMPARE(ReadAll(path), QByteArray("old\n"));
        QCOMPARE(Entries(disk.path()), QList<QByteArray>{name.toUtf8()});
    } else {
        QCOMPARE(Entries(disk.path()), QList<QByteArray>{});
    }
}

void TestSaveFile::reasons_data()
{
    QTest::addColumn<QString>("target"); // what the save is given to write
    QTest::addColumn<QString>("reason");

    QTest::newRow("no such folder") << "missing/points.csv"
                                    << "No existe el archivo o la carpeta";
    QTest::newRow("a file where a folder should be") << "file/points.csv"
                                                     << "Una parte de la ruta no es una carpeta";
    QTest::newRow("a folder as the target") << "folder"
                                            << "Es una carpeta";
    QTest::newRow("a name longer than a name may be") << QString(300, QLatin1Char('a'))
                                                      << "El nombre del archivo es demasiado largo";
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
    QVERIFY(WriteAll(dir.filePath(QStringLiteral("file")), "a file\n"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    std::unique_ptr<SmallDisk> disk;
    std::unique_ptr<FileSizeLimit> limit;
    QString path = target.startsWith(QLatin1Char('/')) ? target : dir.filePath(target);
    if (target == QLatin1String("read-only")) {
        disk = std::make_unique<SmallDisk>();
        if (!disk->mounted())
            QSKIP(qPrintable(disk->whyNot()));
        path = disk->filePath(QStringLiteral("points.csv"));
        QVERIFY(disk->MakeReadOnly());
    } else if (target == QLatin1String("limited.csv")) {
        limit = std::make_unique<FileSizeLimit>(64 * 1024);
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const QString failure = SaveFailure([&] { output::ExportPoints(LongRecord(), path, output::CsvFormat::Plain); });
    QCOMPARE(failure, Failure(path, reason));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

// The data is written; then putting it on the disk, giving the unnamed file a
// name, or putting it in the target's place fails.
void TestSaveFile::lastStepsFail_data()
{
    QTest::addColumn<QByteArray>("call");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<bool>("program");   // the save of the program's --csv, or one here
    QTest::addColumn<QString>("reason"); // empty: saved all the same

    QTest::newRow("fsync, old file kept") << QByteArray("fsync") << EIO << true << false
                                          << "Error de entrada/salida del dispositivo";
    QTest::newRow("fsync, no file left") << QByteArray("fsync") << EIO << false << false
                                         << "Error de entrada/salida del dispositivo";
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
    const QList<QByteArray> before = Entries(dir.path());

    QString failure;
    if (program) {
        ProgramRun run;
        {
            const FailingCall failing(call, error);
            run = RunProgram({QStringLiteral("--csv"), path});
        }
        QVERIFY(!run.crashed);
        QCOMPARE(run.status, 4);
        failure = QString::fromUtf8(run.err).trimmed();
    } else {
        const FailingCall failing(call, error);
        failure = SaveFailure([&] { output::ExportPoints(LongRecord(), path, output::CsvFormat::Plain); });
    }
    if (reason.isEmpty()) {
        QCOMPARE(failure, QStringLiteral("(no failure)"));
        QVERIFY(ReadAll(path).startsWith("t_s,i_A,grafica\n"));
        QCOMPARE(Entries(dir.path()), QList<QByteArray>{"old.csv"});
        return;
    }
    QCOMPARE(failure, Failure(path, reason));
    if (oldFile)
        QCOMPARE(ReadAll(path), QByteArray("old\n"));
    QCOMPARE(Entries(dir.path()), before);
}

void TestSaveFile::tempFileBesideTheTarget_data()
{
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("mode"); // of the file afterwards

    QTest::newRow("a new file: 0666 less the umask") << false << false << 0640;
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
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0604) == 0);
    }
    const mode_t umask = ::umask(027);
    QList<QByteArray> whileWriting;
    const bool saved = output::SaveAtomically(path, [&](QIODevice& device) {
        whileWriting = Entries(dir.path());
        return device.write("new\n") == 4 && !cancel;
    });
    ::umask(umask);

    QCOMPARE(saved, !cancel);
    const QList<QByteArray> target = oldFile ? QList<QByteArray>{"old.csv"} : QList<QByteArray>{};
    if (named) {
        QCOMPARE(whileWriting.size(), target.size() + 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^old\\.csv\\.[A-Za-z0-9]{6}$")).match(QString::fromUtf8(whileWriting.last())).hasMatch(),
                 whileWriting.last().constData());
    } else {
        QCOMPARE(whileWriting, target);
    }
    QCOMPARE(Entries(dir.path()), cancel ? target : QList<QByteArray>{"old.csv"});
    QCOMPARE(ReadAll(path), cancel ? QByteArray("old\n") : QByteArray("new\n"));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 07777), mode);
}

void TestSaveFile::namesKeepTheirBytes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("replaced"); // characters shown as U+FFFD in a message

    QTest::newRow("ASCII") << QByteArray("points.csv") << 0;
    QTest::newRow("UTF-8") << QByteArray("año ∑.csv") << 0;
    // U+10080: its second UTF-16 half, DC80, is also the first byte escape.
    QTest::newRow("beyond the first plane") << QByteArray("\xF0\x90\x82\x80.csv") << 0;
    QTest::newRow("byte FF") << QByteArray("a\xFF"
                                           "b.csv")
                             << 1;
    QTest::newRow("a sequence cut short") << QByteArray("\xE2\x82.csv") << 2;
    QTest::newRow("an overlong form") << QByteArray("\xC0\xAF.csv") << 2;
    QTest::newRow("an encoded surrogate") << QByteArray("\xED\xA0\x80.csv") << 3;
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80.csv") << 4;
    QTest::newRow("Latin-1") << QByteArray("a\xF1o.csv") << 1;
}

void TestSaveFile::namesKeepTheirBytes()
{
    QFETCH(QByteArray, name);
    QFETCH(int, replaced);

    const QString path = output::PathFromNative(name);
    QCOMPARE(output::NativePath(path), name);
    QCOMPARE(output::DisplayPath(path).count(QChar::ReplacementCharacter), replaced);
    if (replaced == 0)
        QCOMPARE(path, QString::fromUtf8(name));

    QTemporaryDir dir;
    output::SavePng(dir.path() + QLatin1Char('/') + path, NoiseImage());
    const QList<QByteArray> saved = Entries(dir.path());
    // The folder's own cleanup cannot name such a file.
    ::unlink((QFile::encodeName(dir.path()) + '/' + name).constData());
    QCOMPARE(saved, QList<QByteArray>{name});
}

QTEST_GUILESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
