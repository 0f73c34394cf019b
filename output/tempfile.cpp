// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/tempfile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <QRandomGenerator>

#include "output/nativepath.h"

namespace output {

namespace {

// A named temp file: the descriptor of its folder and its name there, which
// stay valid however long the folder's path is.
struct TempName {
    int folder;
    QByteArray name;
    bool operator==(const TempName&) const = default;
};

// The temp files that have a name, and the lock that a signal takes before it
// removes them and ends the program. Never destroyed: a signal may come while
// the program exits.
struct TempNames {
    std::mutex lock;
    std::vector<TempName> names;
};

TempNames& Registered()
{
    static auto* names = new TempNames;
    return *names;
}

// The signals that end the program by default and come from outside its
// threads: from another process, a timer or a limit of the system. SIGPIPE
// is not one: a write to a reader that went away raises it in the writing
// thread, and the program ignores it.
std::vector<int> EndingSignals()
{
    std::vector<int> endings{SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                             SIGXCPU, SIGXFSZ, SIGIO, SIGPWR, SIGSTKFLT};
    for (int realTime = SIGRTMIN; realTime <= SIGRTMAX; ++realTime)
        endings.push_back(realTime);
    return endings;
}

void EndOnSignal(sigset_t endingSignals)
{
    int caught = 0;
    while (sigwait(&endingSignals, &caught) != 0) {
    }
    // Kept locked to the end: no save makes a new name meanwhile.
    Registered().lock.lock();
    for (const TempName& temp : Registered().names)
        ::unlinkat(temp.folder, temp.name.constData(), 0);
    std::signal(caught, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, caught);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(caught);
}

// Gives the file a fresh name in `folder` with `makeName`, which returns 0 or
// an errno; another name is tried while the one tried exists. The name is
// short whatever the target's, so that any name the folder takes can be
// saved: hidden, a word of its own and six random letters.
template <typename MakeName>
int FreshName(int folder, QByteArray& name, MakeName makeName)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        QByteArray tried = ".guardando-";
        for (int i = 0; i < 6; ++i)
            tried += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
        error = makeName(tried);
        if (error == 0) {
            name = tried;
            Registered().names.push_back({folder, name});
        }
    }
    return error;
}

void Forget(int folder, const QByteArray& name)
{
    std::vector<TempName>& names = Registered().names;
    names.erase(std::find(names.begin(), names.end(), TempName{folder, name}));
}

int ErrorOf(int result)
{
    return result < 0 ? errno : 0;
}

QByteArray ProcPath(int descriptor)
{
    return "/proc/self/fd/" + QByteArray::number(descriptor);
}

// The owner, the group and the permission bits of the file replaced, as far
// as the user may give them: the owner only by root, the group only one the
// user belongs to; setuid and setgid never, as the new contents are not the
// program that had them. The umask trimmed the bits; a file system that has
// no owners or bits refuses, and that is no failure.
void KeepOwnerAndMode(int descriptor, const struct stat& replaced)
{
    [[maybe_unused]] const bool kept = ::fchown(descriptor, replaced.st_uid, replaced.st_gid) == 0
        || ::fchown(descriptor, static_cast<uid_t>(-1), replaced.st_gid) == 0;
    // After the owner: a change of owner clears setuid and setgid itself.
    ::fchmod(descriptor, replaced.st_mode & 01777);
}

} // namespace

void RemoveTempFilesOnSignals()
{
    sigset_t endingSignals;
    sigemptyset(&endingSignals);
    for (const int ending : EndingSignals()) {
        struct sigaction current {};
        if (sigaction(ending, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            sigaddset(&endingSignals, ending);
    }
    // Every thread started from now on inherits the mask; only the waiting thread takes them.
    pthread_sigmask(SIG_BLOCK, &endingSignals, nullptr);
    std::thread(EndOnSignal, endingSignals).detach();
}

TempFile::TempFile(const QByteArray& target, const struct stat* replaced)
{
    const auto [folder, name] = FolderAndName(target);
    m_targetName = name;
    const mode_t mode = replaced ? replaced->st_mode & 0777 : 0666;
    const std::lock_guard lock(Registered().lock);
    m_folder = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0) {
        m_error = errno;
        return;
    }
    m_descriptor = ::openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (m_descriptor >= 0) {
        // Named by its descriptor where the system lets this process do it;
        // the call never makes a name ".", and says EEXIST where it could
        // make one, ENOENT where it may not. Else through /proc, where
        // there is one that shows this very file.
        struct stat own {};
        struct stat shown {};
        if (::linkat(m_descriptor, "", m_folder, ".", AT_EMPTY_PATH) != 0 && errno == EEXIST) {
            m_naming = Naming::ByDescriptor;
        } else if (::stat(ProcPath(m_descriptor).constData(), &shown) == 0 && ::fstat(m_descriptor, &own) == 0
                   && shown.st_dev == own.st_dev && shown.st_ino == own.st_ino) {
            m_naming = Naming::ThroughProc;
        } else {
            ::close(m_descriptor);
            m_descriptor = -1;
        }
    }
    if (m_descriptor < 0) {
        // Not on every file system, nor namable everywhere: then a file with
        // a name, which a signal must not leave behind.
        m_error = FreshName(m_folder, m_name, [&](const QByteArray& tried) {
            m_descriptor = ::openat(m_folder, tried.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
            return ErrorOf(m_descriptor);
        });
    }
    if (m_error == 0 && replaced)
        KeepOwnerAndMode(m_descriptor, *replaced);
}

TempFile::~TempFile()
{
    Discard();
}

void TempFile::Discard()
{
    const std::lock_guard lock(Registered().lock);
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    if (!m_name.isEmpty()) {
        ::unlinkat(m_folder, m_name.constData(), 0);
        Forget(m_folder, m_name);
        m_name.clear();
    }
    if (m_folder >= 0)
        ::close(m_folder);
    m_folder = -1;
}

int TempFile::GiveName()
{
    const QByteArray self = ProcPath(m_descriptor);
    return FreshName(m_folder, m_name, [&](const QByteArray& tried) {
        if (m_naming == Naming::ByDescriptor)
            return ErrorOf(::linkat(m_descriptor, "", m_folder, tried.constData(), AT_EMPTY_PATH));
        return ErrorOf(::linkat(AT_FDCWD, self.constData(), m_folder, tried.constData(), AT_SYMLINK_FOLLOW));
    });
}

int TempFile::Commit()
{
    // Where the data first meets the disk on many file systems: a full disk
    // or a lost device may only show here. A file system that cannot sync
    // says so, which is no failure.
    if (::fsync(m_descriptor) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
        return errno;
    const std::lock_guard lock(Registered().lock);
    int error = m_name.isEmpty() ? GiveName() : 0;
    // Closed in any case; an interrupted close has closed it all the same.
    const int closed = ErrorOf(::close(m_descriptor));
    m_descriptor = -1;
    if (error == 0 && closed != EINTR)
        error = closed;
    if (error == 0)
        error = ErrorOf(::renameat(m_folder, m_name.constData(), m_folder, m_targetName.constData()));
    if (error == 0) {
        Forget(m_folder, m_name);
        m_name.clear();
    }
    return error;
}

} // namespace output
