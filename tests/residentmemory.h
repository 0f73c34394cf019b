// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFile>

// This process's resident memory, from /proc; -1 where it cannot be read.
inline qint64 ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}
