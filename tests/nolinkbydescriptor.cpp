// SPDX-License-Identifier: GPL-3.0-or-later

// Loaded with LD_PRELOAD: a system that lets no one give an unnamed file a
// name by its descriptor alone, as a kernel does for a process without
// CAP_DAC_READ_SEARCH. Every linkat with AT_EMPTY_PATH fails with ENOENT; any
// other goes on to the C library.
#include <cerrno>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library names them its own way
extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    using LinkAt = int (*)(int, const char*, int, const char*, int);
    static const auto next = reinterpret_cast<LinkAt>(dlsym(RTLD_NEXT, "linkat"));
    if ((flags & AT_EMPTY_PATH) != 0) {
        errno = ENOENT;
        return -1;
    }
    return next(fromFolder, from, toFolder, to, flags);
}
