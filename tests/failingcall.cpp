// SPDX-License-Identifier: GPL-3.0-or-later

// Loaded with LD_PRELOAD: the last steps of a save failing as a disk or a
// file system may make them fail. While FAILING_CALL is «NAME:ERRNO», every
// call of fsync, linkat or rename (renameat too) of that name fails with that errno; any
// other call, and every call without the variable, goes on to the C library.
// The variable is read at each call, so a test sets it around one save.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The errno that `call` is to fail with now; 0 for none.
int FailureOf(const char* call)
{
    const char* setting = std::getenv("FAILING_CALL");
    const std::size_t length = std::strlen(call);
    if (setting == nullptr || std::strncmp(setting, call, length) != 0 || setting[length] != ':')
        return 0;
    return static_cast<int>(std::strtol(setting + length + 1, nullptr, 10));
}

int Failed(int error)
{
    errno = error;
    return -1;
}

// The C library's own function of that name.
template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

// Looked up by a test to know that the library is loaded.
extern "C" int FailingCallLoaded()
{
    return 1;
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library names them its own way
extern "C" int fsync(int descriptor)
{
    static const auto next = Next<int (*)(int)>("fsync");
    const int error = FailureOf("fsync");
    return error != 0 ? Failed(error) : next(descriptor);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library names them its own way
extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    static const auto next = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
    const int error = FailureOf("linkat");
    return error != 0 ? Failed(error) : next(fromFolder, from, toFolder, to, flags);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library names them its own way
extern "C" int rename(const char* from, const char* to)
{
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    const int error = FailureOf("rename");
    return error != 0 ? Failed(error) : next(from, to);
}

// The save renames within its folder's descriptor.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library names them its own way
extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
    const int error = FailureOf("rename");
    return error != 0 ? Failed(error) : next(fromFolder, from, toFolder, to);
}
