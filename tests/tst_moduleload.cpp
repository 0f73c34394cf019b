// SPDX-License-Identifier: GPL-3.0-or-later

#include <csignal>
#include <cstring>
#include <optional>

#include <elf.h>
#include <link.h>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "analysis/analysismodule.h"
#include "output/nativepath.h"
#include "ui/form1.h"
#include "ui/modulefile.h"
#include "ui/moduleloader.h"
#include "filebytes.h"
#include "modalwatcher.h"

namespace {

// VerifySpanishRefusal matches this with startsWith, so the closing colon and space belong to the
// expected text.
const QString kRefusal = QStringLiteral("No se pudo abrir el análisis del tiristor: ");

// The module's bytes with one ELF header field changed.
template <typename Field>
QByteArray WithHeaderField(QByteArray bytes, Field ElfW(Ehdr)::*field, Field value)
{
    // Copied out and back with memcpy because a byte array's data need not be aligned for an
    // ElfW(Ehdr). Bytes too short to hold a header come back unchanged.
    ElfW(Ehdr) header{};
    if (bytes.size() < qsizetype(sizeof header))
        return bytes;
    std::memcpy(&header, bytes.constData(), sizeof header);
    header.*field = value;
    // data() detaches the array from the caller's, so the module bytes passed in keep their
    // original header.
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

// There is no bounds check: index must lie inside bytes. The callers pass EI_CLASS and EI_DATA,
// both in the first 16 bytes, and initTestCase() has checked that the module is longer than a
// whole header.
QByteArray WithIdentByte(QByteArray bytes, int index, char value)
{
    bytes[index] = value;
    return bytes;
}

// Short input gives an all-zero header, so the callers can read fields from it without checking
// the length first.
ElfW(Ehdr) HeaderOf(const QByteArray& bytes)
{
    ElfW(Ehdr) header{};
    if (bytes.size() < qsizetype(sizeof header))
        return header;
    std::memcpy(&header, bytes.constData(), sizeof header);
    return header;
}

// The module's bytes as built for a machine that is not this one.
QByteArray ForAnotherMachine(const QByteArray& bytes)
{
    // The result differs from the module's machine whatever that is: an x86-64 module becomes an
    // AArch64 one, an AArch64 module becomes an x86-64 one.
    const ElfW(Half) machine = HeaderOf(bytes).e_machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
    return WithHeaderField(bytes, &ElfW(Ehdr)::e_machine, machine);
}

// Texts of the system's loader, which no refusal may pass on.
const char* const kLoaderEnglish[] = {"cannot", "file too short", "shared object", "Unknown", "unknown", "ELF class",
                                      "No such file", "invalid", "wrong", "error"};

// A message passes when it has the common opening, the path as the user is shown it, the fragment
// for this damage and a full stop at the end. A failed check returns from this helper only: the
// test that called it is marked as failed but goes on.
void VerifySpanishRefusal(const QString& message, const QString& path, const QString& says)
{
    QVERIFY2(message.startsWith(kRefusal), qPrintable(message));
    QVERIFY2(message.contains(output::DisplayPath(path)), qPrintable(message));
    QVERIFY2(message.contains(says), qPrintable(message));
    QVERIFY2(message.endsWith(QLatin1Char('.')), qPrintable(message));
    // The search is case-sensitive, which is why the list holds both "Unknown" and "unknown".
    for (const char* english : kLoaderEnglish)
        QVERIFY2(!message.contains(QLatin1String(english)), qPrintable(message));
}

// Hidden files are listed too, so a temp file whose name starts with a dot still counts as left
// behind.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Checks what happens when the analysis module on disk is damaged, wrong or right. The refused()
// rows call the loader directly with one bad file each; theWindowGoesOn() reaches the same loader
// through the window's Ctrl+T and checks that the window survives. signalDuringASave() runs a
// separate program, because the signal it sends ends the process that receives it.
class TestModuleLoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void refused_data();
    void refused();
    void theModuleLoads();
    void theWindowGoesOn();
    void signalDuringASave_data();
    void signalDuringASave();

private:
    // HOME for the whole run. It is removed with the test object, after the last test.
    QTemporaryDir m_home;
    QByteArray m_module; // the built module's bytes
};

void TestModuleLoad::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral(".config"))));
    m_module = ReadAll(QStringLiteral(ANALYSIS_MODULE_FILE));
    // The rows of refused_data() rely on this size: they change identification bytes and cut the
    // file inside its header.
    QVERIFY(m_module.size() > qsizetype(sizeof(ElfW(Ehdr))));
}

// Each row pairs something at the module's path with a fragment of the refusal it must cause. The
// damaged files are made from the real module, so apart from the one change they are valid.
void TestModuleLoad::refused_data()
{
    QTest::addColumn<QString>("kind"); // what is put at the module's place
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says");

    const QByteArray module = ReadAll(QStringLiteral(ANALYSIS_MODULE_FILE));
    const ElfW(Ehdr) header = HeaderOf(module);
    const auto cut = [&](qsizetype length) { return module.left(length); };
    QTest::newRow("missing") << "nothing" << QByteArray() << "falta su módulo";
    QTest::newRow("a folder") << "folder" << QByteArray() << "no es un archivo";
    QTest::newRow("empty") << "bytes" << QByteArray() << "no empieza con la cabecera ELF";
    QTest::newRow("a text") << "bytes" << QByteArray("#!/bin/sh\n") << "no empieza con la cabecera ELF";
    // A header takes 64 bytes in a 64-bit file and 52 in a 32-bit one, so 40 bytes keep the ELF
    // magic but not the whole header.
    QTest::newRow("cut in the ELF header") << "bytes" << cut(40) << "está cortado: tiene 40 bytes";
    // The cut falls 20 bytes into the program header table, inside its first entry, which takes 56
    // bytes in a 64-bit file and 32 in a 32-bit one. With the table at offset 64, 84 bytes are
    // left.
    QTest::newRow("cut in the program headers") << "bytes" << cut(qsizetype(header.e_phoff) + 20) << "está cortado";
    QTest::newRow("cut to a quarter") << "bytes" << cut(module.size() / 4) << "está cortado";
    QTest::newRow("cut to a half") << "bytes" << cut(module.size() / 2) << "está cortado";
    QTest::newRow("cut to three quarters") << "bytes" << cut(module.size() * 3 / 4) << "está cortado";
    // A single missing byte at the end must be noticed as well, so a check of the headers alone
    // would not pass.
    QTest::newRow("a byte short") << "bytes" << cut(module.size() - 1) << "está cortado";
    QTest::newRow("of the other word size") << "bytes"
                                            << WithIdentByte(module, EI_CLASS, sizeof(void*) == 8 ? ELFCLASS32 : ELFCLASS64)
                                            << "bits";
    QTest::newRow("of the other byte order")
        << "bytes" << WithIdentByte(module, EI_DATA, QSysInfo::ByteOrder == QSysInfo::LittleEndian ? ELFDATA2MSB : ELFDATA2LSB)
        << "ordenan los bytes al revés";
    QTest::newRow("another machine") << "bytes" << ForAnotherMachine(module)
                                     << "es para otra arquitectura";
    // Field is named here because ET_EXEC is a plain int, which would not deduce to the same type
    // as e_type.
    QTest::newRow("a program, not a library") << "bytes"
                                              << WithHeaderField<ElfW(Half)>(module, &ElfW(Ehdr)::e_type, ET_EXEC)
                                              << "no es una biblioteca compartida";
    // The library's path is joined to the prefix at compile time; refused() takes it off again
    // with mid(5), the length of "copy:".
    QTest::newRow("another library renamed") << "copy:" OTHER_LIBRARY << QByteArray() << "no es su módulo";
    QTest::newRow("another version") << "copy:" OTHER_VERSION_MODULE << QByteArray()
                                     << QStringLiteral("es de otra versión del programa (la %1 de su entrada, y este "
                                                       "programa usa la %2)")
                                            .arg(analysis::kModuleVersion + 1)
                                            .arg(analysis::kModuleVersion);
}

void TestModuleLoad::refused()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("analisis.so"));
    // The kind "nothing" matches none of these branches, so the path stays empty for the row where
    // the module is missing.
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("analisis.so")));
    else if (kind.startsWith(QLatin1String("copy:")))
        QVERIFY(QFile::copy(kind.mid(5), path));
    else if (kind == QLatin1String("bytes"))
        QVERIFY(WriteAll(path, bytes));

    // Refused before the loader maps anything that is not there (a cut file
    // would kill the program with SIGBUS), or once it is loaded, in Spanish.
    try {
        ui::LoadAnalysisModule(path);
        // Reached only if the loader returned without throwing, which is a failure for every row.
        QFAIL("loaded");
    } catch (const ui::ModuleError& error) {
        VerifySpanishRefusal(QString::fromStdString(error.what()), path, says);
    }
}

void TestModuleLoad::theModuleLoads()
{
    // The check made on the file before it is loaded must find nothing wrong with the real module,
    // or the loader would refuse it.
    QCOMPARE(ui::ModuleFileProblem(QStringLiteral(ANALYSIS_MODULE_FILE)), std::nullopt);
    const analysis::ModuleEntry& entry = ui::LoadAnalysisModule(QStringLiteral(ANALYSIS_MODULE_FILE));
    QCOMPARE(entry.version, analysis::kModuleVersion);
    QVERIFY(entry.createWindow && entry.showCommand);
}

void TestModuleLoad::theWindowGoesOn()
{
    // This test's folder stands for the program's: Ctrl+T opens the module it puts there.
    const QString path = ui::AnalysisModulePath();
    // The folder may not exist yet, and a module left there by an earlier run must not be the one
    // that opens.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile::remove(path);

    ui::Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* field = form.findChild<QLineEdit*>(QStringLiteral("T2"));
    // The shortcut needs the window to be active, and each message box takes the activation away,
    // so it is asked for again before every press.
    const auto pressCtrlT = [&] {
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(field, Qt::Key_T, Qt::ControlModifier);
    };
    struct Case {
        QByteArray bytes;
        QString says;
    };
    // A whole, valid header followed by four bytes: its program header table lies beyond the end
    // of the file.
    const QByteArray header = m_module.left(qsizetype(sizeof(ElfW(Ehdr))));
    for (const Case& damaged : {Case{m_module.left(m_module.size() / 2), QStringLiteral("está cortado")},
                                Case{ForAnotherMachine(m_module),
                                     QStringLiteral("es para otra arquitectura")},
                                Case{header + QByteArray("rest"), QStringLiteral("está cortado")}}) {
        // Each round replaces the file at the same path, so the window has to look at the module
        // afresh on every Ctrl+T.
        QVERIFY(WriteAll(path, damaged.bytes));
        ModalWatcher watcher;
        pressCtrlT();
        QTRY_COMPARE_WITH_TIMEOUT(watcher.messages.size(), 1, 30000);
        VerifySpanishRefusal(watcher.messages.first().text, path, damaged.says);
        QCOMPARE(watcher.messages.first().icon, QMessageBox::Warning);
        // A refusal must not leave a half-made analysis window behind.
        QVERIFY(!form.findChild<QWidget*>(QStringLiteral("analysisWindow")));
        QVERIFY(form.isVisible());
    }

    // The program went on: a plot command draws, and the module, once mended, opens.
    {
        ModalWatcher watcher;
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("OnGraficar")), Qt::LeftButton);
        QVERIFY(watcher.messages.isEmpty());
    }
    // QFile::copy does not overwrite, so the last damaged module has to go first.
    QFile::remove(path);
    QVERIFY(QFile::copy(QStringLiteral(ANALYSIS_MODULE_FILE), path));
    ModalWatcher watcher;
    pressCtrlT();
    QWidget* analysis = nullptr;
    // The search is part of the condition, so it is repeated until the window exists and is
    // visible.
    QTRY_VERIFY_WITH_TIMEOUT((analysis = form.findChild<QWidget*>(QStringLiteral("analysisWindow"))) && analysis->isVisible(),
                             30000);
    QVERIFY(watcher.messages.isEmpty());
    analysis->close();
}

// control is handed to the child program to say which save to make; name is the target file in the
// test's folder.
void TestModuleLoad::signalDuringASave_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("the waveform's data") << "exportWaveform"
                                         << "forma-de-onda.csv";
    QTest::newRow("the figure") << "saveFigure"
                                << "figura.png";
}

// The child saves over an existing file and is stopped halfway by the preloaded libraries. The
// test waits for the temp file to appear, ends the child with SIGTERM, then checks that the folder
// holds the old file alone.
void TestModuleLoad::signalDuringASave()
{
    QFETCH(QString, control);
    QFETCH(QString, name);

    // Where unnamed temp files are refused the new contents have a name while
    // they are written; the disk then stops answering after the first write.
    QTemporaryDir folder;
    const QString target = folder.filePath(name);
    QVERIFY(WriteAll(target, "old\n"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(NO_TMPFILE_LIBRARY ":" STALL_WRITE_LIBRARY));
    // Symbolic links are resolved, so the folder is named by its real path even where the temp
    // directory is reached through a link.
    env.insert(QStringLiteral("STALL_WRITES_IN"), QDir(folder.path()).canonicalPath());
    // Under AddressSanitizer, which otherwise wants to be the first library loaded.
    env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(SAVE_CHILD), {QStringLiteral(ANALYSIS_MODULE_FILE), target, control});
    QVERIFY(program.waitForStarted());

    QString temp;
    QElapsedTimer waited;
    waited.start();
    // Ends when the temp file has contents, when the child exits, or after two minutes; the check
    // after the loop tells the first case from the others.
    while (waited.elapsed() < 120000 && program.state() == QProcess::Running) {
        const QStringList entries = Entries(folder.path());
        // Two entries are the target and the temp file, whose name is not known beforehand: it is
        // whichever of the two is not name.
        if (entries.size() == 2)
            temp = folder.filePath(entries.first() == name ? entries.last() : entries.first());
        // An empty temp file is not enough: the signal must come after the first write.
        if (!temp.isEmpty() && QFileInfo(temp).size() > 0)
            break;
        QTest::qWait(10);
    }
    QVERIFY2(!temp.isEmpty() && QFileInfo(temp).size() > 0, "the save writes a named temp file");
    QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
    QVERIFY(program.waitForFinished(60000));

    // Ended by the signal, as without a handler, and nothing left behind.
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);
    // For a process ended by a signal, QProcess gives the signal's number as the exit code.
    QCOMPARE(program.exitCode(), SIGTERM);
    QCOMPARE(Entries(folder.path()), QStringList{name});
    // The old contents show that the unfinished temp file was never moved over the target.
    QCOMPARE(ReadAll(target), QByteArray("old\n"));
}

QTEST_MAIN(TestModuleLoad)
#include "tst_moduleload.moc"
