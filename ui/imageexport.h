// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QImage;
class QWidget;

namespace ui {

// The image as it is, in device pixels, on the system clipboard.
void CopyImage(const QImage& image);

// Asks for a file with the save dialog, proposing the name, and writes the
// image there as PNG. A failure is reported in a message box over the parent
// and leaves an existing file as it was; so is what a save that went through
// has to tell.
void SaveImageAs(QWidget* parent, const QImage& image, const QString& proposedName);

} // namespace ui
