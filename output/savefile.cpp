// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/savefile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>

#include "output/descriptordevice.h"
#include "output/nativepath.h"
#include "output/pngwrite.h"
#include "output/systemerror.h"
#include "output/tempfile.h"

namespace output {

namespace {

[[noreturn]] void Fail(const QString& path, const QString& reason)
{
    throw SaveError(QStringLiteral("No se pudo escribir el archivo «%1»: %2").arg(DisplayPath(path), reason));
}

[[noreturn]] void Fail(const QString& path, int errorNumber)
{
    Fail(path, SystemErrorText(errorNumber));
}

// Whether the system's protection of links in shared folders would follow
// this one: a link that belongs to the user who follows it, or that is not in
// a folder anyone may write to and only owners delete from, or that belongs
// to that folder's owner.
bool MayFollow(const QByteArray& link, const struct stat& own)
{
    struct stat folder {};
    if (own.st_uid == ::geteuid() || ::stat(FolderAndName(link).first.constData(), &folder) != 0)
        return true;
    const bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || folder.st_uid == own.st_uid;
}

// The file that `path` names with every symbolic link on the way followed,
// which is the one to replace: the save follows them itself, so it applies
// the system's protection of links in shared folders whatever its setting. A
// name that cannot be looked up ends the following; opening the rest then
// says why.
QByteArray FinalTarget(const QString& path)
{
    const QByteArray given = NativePath(path);
    if (given.isEmpty())
        return {};
    QByteArray followed = given.startsWith('/') ? "/" : "";
    QByteArrayList rest = given.split('/');
    for (int links = 0; !rest.isEmpty();) {
        const QByteArray name = rest.takeFirst();
        if (name.isEmpty() || name == ".")
            continue;
        // ".." goes up from a folder that is no link, as the system goes.
        QByteArray next = followed + (followed.isEmpty() || followed.endsWith('/') ? "" : "/") + name;
        struct stat info {};
        const bool found = ::lstat(next.constData(), &info) == 0;
        if (!found || !S_ISLNK(info.st_mode)) {
            followed = std::move(next);
            if (!found)
                break;
            continue;
        }
        if (!MayFollow(next, info))
            Fail(path, QStringLiteral("El enlace simbólico «%1» es de otro usuario y está en una carpeta compartida "
                                      "(que todos pueden escribir, con el bit sticky): no se sigue")
                           .arg(DisplayPath(PathFromNative(next))));
        if (++links > 40)
            Fail(path, ELOOP);
        // The link's target, taken from the link's folder, is followed name by name too.
        const QByteArray target = LinkTarget(next);
        if (target.isEmpty()) {
            followed = std::move(next);
            break;
        }
        rest = target.split('/') + rest;
        followed = target.startsWith('/') ? "/" : "";
    }
    if (followed.isEmpty())
        followed = ".";
    if (!rest.isEmpty())
        followed += '/' + rest.join('/');
    // A final slash asks for a folder, as it did.
    if (given.endsWith('/') && !followed.endsWith('/'))
        followed += '/';
    return followed;
}

// What a replace leaves as it was: the file's other names, if it has any.
QString OtherNamesNotice(const QString& path, nlink_t links)
{
    if (links <= 1)
        return {};
    QString notice = links == 2
        ? QStringLiteral("«%1» se guardó, pero su otro nombre (un enlace duro) conserva el contenido anterior").arg(DisplayPath(path))
        : QStringLiteral("«%1» se guardó, pero sus otros %2 nombres (enlaces duros) conservan el contenido anterior")
              .arg(DisplayPath(path))
              .arg(links - 1);
    DescriptorDevice(STDERR_FILENO).write(QStringLiteral("aviso: %1\n").arg(notice).toUtf8());
    return notice;
}

// Runs `write`. A failed write is the reason the save fails, whatever
// `write` made of it, even when it gave up with a SaveError of its own (an
// encoder that took the failure for its own).
bool WriteChecked(const QString& path, DescriptorDevice& device, const std::function<bool(QIODevice&)>& write)
{
    bool complete = false;
    try {
        complete = write(device);
    } catch (const SaveError&) {
        if (device.errorNumber() == 0)
            throw;
    }
    if (device.errorNumber() != 0)
        Fail(path, device.errorNumber());
    return complete;
}

// A device or a pipe, as a shell's redirection writes it.
bool WriteThrough(const QString& path, const QByteArray& target, const std::function<bool(QIODevice&)>& write)
{
    struct Descriptor {
        int number;
        ~Descriptor() { ::close(number); }
    };
    const Descriptor descriptor{::open(target.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC)};
    if (descriptor.number < 0)
        Fail(path, errno);
    DescriptorDevice device(descriptor.number);
    return WriteChecked(path, device, write);
}

} // namespace

SaveError::SaveError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

void ThrowSaveError(const QString& path, const QString& reason)
{
    Fail(path, reason);
}

Saved SaveAtomically(const QString& path, const std::function<bool(QIODevice&)>& write)
{
    const QByteArray target = FinalTarget(path);
    struct stat existing {};
    const bool exists = ::stat(target.constData(), &existing) == 0;
    if (!exists && errno != ENOENT)
        Fail(path, errno);
    if (exists && S_ISDIR(existing.st_mode))
        Fail(path, EISDIR);
    if (exists && !S_ISREG(existing.st_mode))
        return {WriteThrough(path, target, write), {}};
    // As the shell's `>` would open it: root writes where it may.
    if (exists && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        Fail(path, errno);

    TempFile file(target, exists ? &existing : nullptr);
    if (file.error() != 0)
        Fail(path, file.error());
    DescriptorDevice device(file.descriptor());
    if (!WriteChecked(path, device, write))
        return {false, {}};
    if (const int error = file.Commit())
        Fail(path, error);
    return {true, exists ? OtherNamesNotice(path, existing.st_nlink) : QString()};
}

Saved SavePng(const QString& path, const QImage& image)
{
    return SaveAtomically(path, [&](QIODevice& device) {
        // A failed write, not the encoder, is then the reason (see WriteChecked).
        if (!WritePng(device, image))
            Fail(path, QStringLiteral("no se pudo codificar la imagen como PNG"));
        return true;
    });
}

} // namespace output
