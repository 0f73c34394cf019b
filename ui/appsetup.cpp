// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/appsetup.h"

#include <QApplication>
#include <QImageReader>
#include <QLibraryInfo>
#include <QPixmap>
#include <QTranslator>

namespace ui {

void SetUpApplication()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator; // the window still works, with Qt's English texts
    QApplication::setWindowIcon(ProgramIcon());
}

QIcon ProgramIcon()
{
    // Read as PNG and nothing else: a reader left to find the format asks
    // every image-format plugin first, and loading them (SVG among them)
    // would delay the window's first frame. The installed icon is the same
    // drawing; menus and launchers take it from the desktop entry.
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128}) {
        QImageReader reader(QStringLiteral(":/icons/control-fase-scr-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

} // namespace ui
