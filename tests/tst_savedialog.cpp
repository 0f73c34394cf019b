// SPDX-License-Identifier: GPL-3.0-or-later

// The save dialog's first folder in homes with and without a documents
// folder, and what the dialog leaves behind there: nothing.
#include <QDirIterator>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/savedialog.h"
#include "filedialogwatcher.h"

namespace {

// Every file and folder under `folder`, as paths relative to it.
QStringList Tree(const QString& folder)
{
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(folder).relativeFilePath(it.next());
    paths.sort();
    return paths;
}

// A home of its own for one case, with its settings folder inside.
struct Home {
    QTemporaryDir dir;

    explicit Home(bool documents, const QByteArray& sharedSettings = {})
    {
        qputenv("HOME", QFile::encodeName(dir.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral(".config"))));
        if (documents)
            QDir(dir.path()).mkpath(QStringLiteral("Documents"));
        if (!sharedSettings.isEmpty()) {
            QDir(dir.path()).mkpath(QStringLiteral(".config"));
            QFile file(dir.filePath(QStringLiteral(".config/QtProject.conf")));
            if (!file.open(QIODevice::WriteOnly) || file.write(sharedSettings) != sharedSettings.size())
                qFatal("could not write the shared settings");
        }
    }
};

} // namespace

class TestSaveDialog : public QObject {
    Q_OBJECT

private slots:
    void startsInDocumentsElseHome_data();
    void startsInDocumentsElseHome();
    void leavesNoSettings_data();
    void leavesNoSettings();
};

// Before any file is chosen: a chosen file makes its folder the next start.
void TestSaveDialog::startsInDocumentsElseHome_data()
{
    QTest::addColumn<bool>("documents");
    QTest::addColumn<QByteArray>("sharedSettings"); // Qt's file of an earlier program, if any
    QTest::addColumn<QString>("start");             // relative to the home

    // First: Qt reads its shared file only once per process.
    QTest::newRow("no documents folder, and Qt's file names /proc")
        << false << QByteArray("[FileDialog]\nlastVisited=file:///proc\nhistory=file:///proc\n") << "";
    QTest::newRow("a documents folder") << true << QByteArray() << "Documents";
    QTest::newRow("no documents folder: the home") << false << QByteArray() << "";
}

void TestSaveDialog::startsInDocumentsElseHome()
{
    QFETCH(bool, documents);
    QFETCH(QByteArray, sharedSettings);
    QFETCH(QString, start);

    const Home home(documents, sharedSettings);
    const QStringList before = Tree(home.dir.path());
    FileDialogWatcher watcher(QString{}); // cancels
    QCOMPARE(ui::AskSaveFileName(nullptr, QStringLiteral("Guardar"), QStringLiteral("a.csv"), QStringLiteral("CSV (*.csv)")),
             QString());
    QCOMPARE(watcher.proposed.size(), 1);
    QCOMPARE(QFileInfo(watcher.proposed.first()).absolutePath(), QDir(home.dir.path()).filePath(start));
    QCOMPARE(Tree(home.dir.path()), before);
}

void TestSaveDialog::leavesNoSettings_data()
{
    QTest::addColumn<bool>("documents");

    QTest::newRow("with a documents folder") << true;
    QTest::newRow("without one") << false;
}

void TestSaveDialog::leavesNoSettings()
{
    QFETCH(bool, documents);

    const Home home(documents);
    const QStringList before = Tree(home.dir.path());
    const QString target = home.dir.filePath(QStringLiteral("elegido.csv"));
    FileDialogWatcher watcher(target);
    QCOMPARE(ui::AskSaveFileName(nullptr, QStringLiteral("Guardar"), QStringLiteral("a.csv"), QStringLiteral("CSV (*.csv)")),
             target);
    QCOMPARE(Tree(home.dir.path()), before);
    // Wherever this process's settings would be, there are none.
    const QString settings = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    QVERIFY2(!QFileInfo::exists(settings), qPrintable(settings));
}

QTEST_MAIN(TestSaveDialog)
#include "tst_savedialog.moc"
