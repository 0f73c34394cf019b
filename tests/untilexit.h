// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QCoreApplication>
#include <QTimer>

// Runs the event loop until something ends it, and gives its exit code: 0
// when the program's own exit ended it. Should nothing end it within a
// minute (a generous limit, for a busy machine), 99, so that a test fails
// instead of hanging.
inline int ExecUntilExit()
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    watchdog.start(60000);
    return QCoreApplication::exec();
}
