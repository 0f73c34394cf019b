// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/nativepath.h"

#include <array>
#include <climits>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

namespace output {

namespace {

constexpr char16_t kFirstEscape = 0xDC80;
constexpr char16_t kLastEscape = 0xDCFF;

// The length of the UTF-8 sequence at the start of `bytes`, or 0 when it is
// not one: a lead byte, its continuation bytes, no overlong form, no
// surrogate, nothing past U+10FFFF.
qsizetype Utf8SequenceLength(QByteArrayView bytes)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < least || surrogate || code > 0x10FFFF ? 0 : length;
}

// Whether the unit at `i` stands for a byte that is not text: an escape, and
// not the second half of a surrogate pair.
bool IsEscapedByte(const QString& path, qsizetype i)
{
    const char16_t unit = path[i].unicode();
    return unit >= kFirstEscape && unit <= kLastEscape && (i == 0 || !path[i - 1].isHighSurrogate());
}

} // namespace

QString PathFromNative(QByteArrayView bytes)
{
    QString path;
    while (!bytes.isEmpty()) {
        const qsizetype length = Utf8SequenceLength(bytes);
        if (length == 0) {
            path += QChar(static_cast<char16_t>(kFirstEscape + static_cast<unsigned char>(bytes[0]) - 0x80));
            bytes = bytes.sliced(1);
        } else {
            path += QString::fromUtf8(bytes.first(length));
            bytes = bytes.sliced(length);
        }
    }
    return path;
}

QByteArray NativePath(const QString& path)
{
    QByteArray bytes;
    qsizetype textFrom = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (IsEscapedByte(path, i)) {
            bytes += path.sliced(textFrom, i - textFrom).toUtf8();
            bytes += static_cast<char>(path[i].unicode() - kFirstEscape + 0x80);
            textFrom = i + 1;
        }
    }
    return bytes + path.sliced(textFrom).toUtf8();
}

QString DisplayPath(const QString& path)
{
    QString shown = QDir::toNativeSeparators(path);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (IsEscapedByte(path, i))
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

std::pair<QByteArray, QByteArray> FolderAndName(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {".", path};
    return {slash == 0 ? QByteArray("/") : path.left(slash), path.mid(slash + 1)};
}

QByteArray LinkTarget(const QByteArray& path)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return {};
    std::array<char, PATH_MAX> target{};
    const ssize_t length = ::readlink(path.constData(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
        return {};
    QByteArray read(target.data(), length);
    const qsizetype slash = path.lastIndexOf('/');
    if (read.startsWith('/') || slash < 0)
        return read;
    return path.left(slash + 1) + read;
}

} // namespace output
