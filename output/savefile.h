// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <stdexcept>

#include <QString>

class QImage;
class QIODevice;

namespace output {

// A file that could not be written; what() names the file and the reason, in Spanish.
class SaveError : public std::runtime_error {
public:
    explicit SaveError(const QString& message);
};

// Throws the SaveError that names the file and says why it was not written.
[[noreturn]] void ThrowSaveError(const QString& path, const QString& reason);

// What a save that did not fail came to.
struct Saved {
    // False when the writer cancelled it.
    bool written = false;
    // What the user is to know of a save that went through, in Spanish, or
    // empty; the save has said it on standard error as well.
    QString notice;
};

// Writes a file all at once or not at all: `write` fills the device and returns
// false to cancel. Every write is checked, and so is the last step to the
// disk: on a failure or a cancel an existing file keeps its old contents and
// no partial new file is left; a failure throws SaveError. A path that names
// a device or a pipe is written directly, as there is no old contents to
// keep. The path is taken byte for byte (see NativePath).
//
// What a replace changes is what a shell's `>` would: a file the user may
// not write is refused, and the new file keeps the old one's owner, group
// and permission bits (see TempFile). A symbolic link anywhere on the way, in
// a folder that anyone may write to and only owners delete from (/tmp), is
// followed only where the system's protection of such links would follow
// it, whatever its setting: when the link belongs to the user or to the
// folder's owner. The other names of a file with hard links keep the old
// contents, which the notice says.
Saved SaveAtomically(const QString& path, const std::function<bool(QIODevice&)>& write);

// The image as PNG, through SaveAtomically.
Saved SavePng(const QString& path, const QImage& image);

} // namespace output
