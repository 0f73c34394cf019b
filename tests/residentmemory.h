// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <malloc.h>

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

// The same once the C library has handed its free memory back to the system,
// so that what is counted is what the program keeps, not where malloc put it.
inline qint64 LiveResidentKiB()
{
    malloc_trim(0);
    return ResidentKiB();
}
