// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A file system of its own that fills up as a real disk does, with a short
// write first and then ENOSPC: a tmpfs of `size` bytes mounted on a
// temporary folder, taken away again at the end. Mounting needs root; where
// it is refused, whyNot() says why, for QSKIP.
class SmallDisk {
public:
    explicit SmallDisk(qint64 size = qint64(1) << 20)
    {
        if (!m_dir.isValid()) {
            m_whyNot = QStringLiteral("no temporary folder to mount a small disk on");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(size);
        m_mounted = ::mount("tmpfs", Native().constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
        if (!m_mounted)
            m_whyNot = QStringLiteral("a small tmpfs cannot be mounted here (%1); a full disk needs root")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
        else
            ::mkdir(QFile::encodeName(path()).constData(), 0755);
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(Native().constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }
    // The folder for the files of a test; the disk's filler is beside it.
    QString path() const { return m_dir.filePath(QStringLiteral("datos")); }
    QString filePath(const QString& name) const { return path() + QLatin1Char('/') + name; }

    // Fills the disk with a file of its own until only `leftBytes` are free
    // (rounded down to whole pages); gives what is free then, -1 on a failure.
    qint64 Fill(qint64 leftBytes)
    {
        const QByteArray filler = QFile::encodeName(m_dir.filePath(QStringLiteral("relleno")));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return -1;
        const QByteArray block(4096, 'x');
        qint64 size = 0;
        for (ssize_t n = 0; (n = ::write(fd, block.constData(), std::size_t(block.size()))) > 0;)
            size += n;
        const bool truncated = ::ftruncate(fd, qMax<qint64>(0, size - leftBytes)) == 0;
        ::close(fd);
        return truncated ? FreeBytes() : -1;
    }

    bool MakeReadOnly()
    {
        return ::mount(nullptr, Native().constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    qint64 FreeBytes() const
    {
        struct statvfs info {};
        if (::statvfs(Native().constData(), &info) != 0)
            return -1;
        return qint64(info.f_bavail) * qint64(info.f_frsize);
    }

private:
    QByteArray Native() const { return QFile::encodeName(m_dir.path()); }

    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_whyNot;
};
