// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/outputpath.h"

#include <array>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRegularExpression>

#include "output/nativepath.h"

namespace cli {

namespace {

const QString kStandardOutput = QStringLiteral("-");

QByteArray RealFolder(const QByteArray& folder)
{
    char* real = ::realpath(folder.constData(), nullptr);
    if (!real)
        return {};
    QByteArray resolved(real);
    std::free(real);
    return resolved;
}

// N when `path` is an entry of this process's descriptor folder, reached by any folder that leads to it.
std::optional<int> DescriptorEntry(const QByteArray& path)
{
    const auto [folder, name] = output::FolderAndName(path);
    bool number = false;
    const int descriptor = name.toInt(&number);
    // Spelt as the system spells its entries: no sign, no leading zero.
    if (!number || descriptor < 0 || QByteArray::number(descriptor) != name)
        return std::nullopt;
    static const QRegularExpression kDescriptorFolder(QStringLiteral("^/proc/(\\d+)(/task/\\d+)?/fd$"));
    const QRegularExpressionMatch match = kDescriptorFolder.match(QString::fromLatin1(RealFolder(folder)));
    if (!match.hasMatch() || match.captured(1).toLongLong() != ::getpid())
        return std::nullopt;
    return descriptor;
}

// What a file is known by: its device and inode where it exists, else its
// absolute path with the folders resolved.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    QByteArray path;
    // Takes each write as it comes, as from a shell's redirection, and keeps
    // no contents that a second output would replace.
    bool characterDevice = false;

    bool operator==(const Identity&) const = default;
};

Identity IdentityOf(const std::optional<int>& stream, const QString& path)
{
    struct stat info {};
    if (stream ? ::fstat(*stream, &info) == 0 : ::stat(output::NativePath(path).constData(), &info) == 0)
        return {info.st_dev, info.st_ino, {}, S_ISCHR(info.st_mode)};
    QByteArray native = output::NativePath(path);
    for (QByteArray next; !(next = output::LinkTarget(native)).isEmpty();)
        native = next;
    const auto [folder, name] = output::FolderAndName(native);
    const QByteArray real = RealFolder(folder);
    return {0, 0, (real.isEmpty() ? folder : real) + '/' + name};
}

bool IsOpen(int descriptor)
{
    return ::fcntl(descriptor, F_GETFD) != -1;
}

} // namespace

std::optional<int> OpenStream(const QString& path)
{
    if (path == kStandardOutput)
        return 1;
    QByteArray native = output::NativePath(path);
    for (int hop = 0; hop < 40 && !native.isEmpty(); ++hop) {
        if (const std::optional<int> descriptor = DescriptorEntry(native))
            return descriptor;
        native = output::LinkTarget(native);
    }
    return std::nullopt;
}

QString OutputPathProblem(const OutputArgument& first, const OutputArgument& second)
{
    const std::array<const OutputArgument*, 2> outputs{&first, &second};
    std::array<std::optional<int>, 2> streams;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto& [option, path] = *outputs[i];
        if (path.isEmpty())
            continue;
        streams[i] = OpenStream(path);
        // A closed standard stream is a failed write, as for «-»; any other
        // descriptor that is not open now could be one of the program's own later.
        if (streams[i] && *streams[i] > 2 && !IsOpen(*streams[i]))
            return QStringLiteral("--%1 «%2»: el descriptor %3 no está abierto")
                .arg(option, output::DisplayPath(path))
                .arg(*streams[i]);
    }
    if (first.path.isEmpty() || second.path.isEmpty())
        return {};
    if (streams[0] == 1 && streams[1] == 1)
        return QStringLiteral("--%1 y --%2 no pueden ir los dos a la salida estándar").arg(first.option, second.option);
    // Two names of one device are two writers of it, as in a shell; one open stream named twice is one.
    const Identity identity = IdentityOf(streams[0], first.path);
    if ((streams[0] && streams[0] == streams[1]) || (identity == IdentityOf(streams[1], second.path) && !identity.characterDevice))
        return QStringLiteral("--%1 «%2» y --%3 «%4» son el mismo archivo")
            .arg(first.option, output::DisplayPath(first.path), second.option, output::DisplayPath(second.path));
    return {};
}

} // namespace cli
