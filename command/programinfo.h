// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace command {

// The caption of message boxes and dialogs, and the name "Acerca de…" shows.
// Not the application display name: on X11 the toolkit would append that to
// the main window's title.
inline QString ProgramName()
{
    return QStringLiteral("Control de fase del SCR");
}

inline QString ProgramVersion()
{
    return QStringLiteral(PROJECT_VERSION);
}

} // namespace command
