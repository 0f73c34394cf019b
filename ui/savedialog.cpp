// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/savedialog.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPixmapCache>
#include <QSettings>
#include <QStandardPaths>

#include "command/programinfo.h"
#include "output/nativepath.h"

namespace ui {

namespace {

// Empty until a file is chosen.
QString& LastFolder()
{
    static QString folder;
    return folder;
}

// A missing documents folder would send the dialog to the process's current folder.
QString StartFolder()
{
    if (!LastFolder().isEmpty())
        return LastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// Qt's dialog reads and writes the user's shared settings file (its history
// and last folder) whatever the program keeps: its user settings are sent to
// a folder that cannot exist, so nothing is read from there or written.
void KeepNoSettings()
{
    static const bool kept = [] {
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
        return true;
    }();
    Q_UNUSED(kept);
}

// What the path names when that is neither a regular file nor nothing yet;
// empty otherwise. Opening a pipe or a device would wait for its other end
// with the window frozen, and a socket cannot be opened at all.
QString NotAFile(const QString& path)
{
    struct stat info {};
    if (::stat(output::NativePath(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return {};
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("una tubería con nombre (FIFO)");
    if (S_ISSOCK(info.st_mode))
        return QStringLiteral("un socket");
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return QStringLiteral("un dispositivo");
    return QStringLiteral("una carpeta");
}

} // namespace

QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& proposedName,
                        const QString& filter, QString* selectedFilter)
{
    KeepNoSettings();
    QString chosen = QFileDialog::getSaveFileName(
        parent, caption, QDir(StartFolder()).filePath(proposedName), filter, selectedFilter);
    // Each dialog makes its buttons' icons anew, and the toolkit keeps their
    // pixmaps in its cache under keys that no later dialog asks for: some
    // 30 KB a dialog, until the cache's 10 MB are full. The window's own
    // pixmaps are made again on its next paint.
    QPixmapCache::clear();
    if (chosen.isEmpty())
        return chosen;
    LastFolder() = QFileInfo(chosen).absolutePath();
    if (const QString kind = NotAFile(chosen); !kind.isEmpty()) {
        QMessageBox::warning(parent, command::ProgramName(),
                             QStringLiteral("No se puede guardar en «%1»: es %2, no un archivo.")
                                 .arg(QDir::toNativeSeparators(chosen), kind));
        return {};
    }
    return chosen;
}

} // namespace ui
