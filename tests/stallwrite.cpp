// SPDX-License-Identifier: GPL-3.0-or-later

// Loaded with LD_PRELOAD: a disk that stops answering in the middle of a
// save, as a network share that went away does. The first write into a file
// of the folder STALL_WRITES_IN goes through; every later one waits for ever,
// so that a test can signal the program while its temp file is there.
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

namespace {

bool InStalledFolder(int descriptor)
{
    static const char* const folder = std::getenv("STALL_WRITES_IN");
    if (!folder || !*folder)
        return false;
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    const std::size_t folderLength = std::strlen(folder);
    return length > 0 && static_cast<std::size_t>(length) > folderLength
        && std::strncmp(target, folder, folderLength) == 0 && target[folderLength] == '/';
}

} // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library names them its own way
extern "C" ssize_t write(int descriptor, const void* data, size_t size)
{
    using Write = ssize_t (*)(int, const void*, size_t);
    static const auto next = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    static std::atomic<bool> wrote{false};
    if (InStalledFolder(descriptor) && wrote.exchange(true))
        for (;;)
            ::pause();
    return next(descriptor, data, size);
}
