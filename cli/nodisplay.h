// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace cli {

// «No hay pantalla: » and why, then what the program does without a
// window; one line, with its end.
QString NoDisplayText(const QString& why);

// Why the window could not be shown on the displays that DISPLAY and
// WAYLAND_DISPLAY name, naming them: «no se pudo abrir la que nombra DISPLAY
// («:57»)».
QString UnreachableDisplayReason();

} // namespace cli
