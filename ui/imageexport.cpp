// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/imageexport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>

#include "command/programinfo.h"
#include "output/savefile.h"
#include "ui/savedialog.h"

namespace ui {

// Gets a drawn image out of the program, either to the clipboard or, once the user has chosen a
// name, to a PNG file.
void CopyImage(const QImage& image)
{
    QGuiApplication::clipboard()->setImage(image);
}

void SaveImageAs(QWidget* parent, const QImage& image, const QString& proposedName)
{
    const QString path = AskSaveFileName(parent, QStringLiteral("Guardar imagen"), proposedName,
                                         QStringLiteral("Imágenes PNG (*.png)"));
    if (path.isEmpty())
        return;
    // Stays empty after a save with nothing to tell. A notice from a successful save and the text
    // of a SaveError share the one warning box below.
    QString message;
    try {
        message = output::SavePng(path, image).notice;
    } catch (const output::SaveError& error) {
        message = QString::fromUtf8(error.what());
    }
    if (!message.isEmpty())
        QMessageBox::warning(parent, command::ProgramName(), message);
}

} // namespace ui
