// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/stat.h>

#include <QByteArray>

namespace output {

// Every signal whose default action ends the program and that another
// process sends (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU,
// the real-time ones...), each while it still has that default action, ends
// the program as it would, once any named temp file of a save under way is
// removed. The faults a thread causes itself (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT...) are left as they are. To be called once, before the
// program starts any thread: the signals are then taken by a thread of their
// own, which may take a lock and call anything.
void RemoveTempFilesOnSignals();

// The new contents of a file while they are written, in the target's
// folder: with no name where the file system allows it and the file can be
// given one later, so that nothing is left if the program dies, else as a
// short hidden name of its own, whatever the length of the target's. Unless
// committed it is removed when destroyed, or by RemoveTempFilesOnSignals'
// thread when a signal ends the program; a signal waits while the file is
// being made or renamed.
class TempFile {
public:
    // `replaced`: the file it replaces, whose owner and group (where the user
    // may give them) and permission bits it keeps, all but setuid and
    // setgid; none: a new file, 0666 less the umask.
    TempFile(const QByteArray& target, const struct stat* replaced);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // The errno of making it; 0 when it was made.
    int error() const { return m_error; }
    int descriptor() const { return m_descriptor; }

    // Puts the contents on disk in the target's place: 0, or the errno of the
    // first step that failed, in which case the target is as it was.
    int Commit();

private:
    // How an unnamed file gets its name when it is committed.
    enum class Naming { ByDescriptor,
                        ThroughProc };

    void Discard();
    int GiveName();

    int m_folder = -1;       // the target's folder, which every name is taken in
    QByteArray m_targetName; // the target's name in it
    QByteArray m_name;       // the temp file's; empty while it has none
    Naming m_naming = Naming::ByDescriptor;
    int m_descriptor = -1;
    int m_error = 0;
};

} // namespace output
