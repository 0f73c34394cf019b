// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QImage;
class QIODevice;

namespace output {

// The image as PNG into a device, as the encoder makes it; a failed write is
// the device's to tell, not the encoder's to print. False when either failed.
bool WritePng(QIODevice& device, const QImage& image);

} // namespace output
