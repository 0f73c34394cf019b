// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/standarddescriptors.h"

#include <cerrno>
#include <initializer_list>

#include <fcntl.h>
#include <unistd.h>

void OpenClosedStandardDescriptors()
{
    // In order, so that the lowest free number, which open takes, is the one closed.
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        // For reading only: whatever is written to it still fails, as on the
        // closed stream, so an output named for it (`--csv /dev/stderr
        // 2>&-`) fails as «-» with standard output closed does. The messages
        // meant for a closed standard error are lost, as they would be.
        const int opened = open("/dev/null", O_RDONLY);
        if (opened > descriptor) {
            dup2(opened, descriptor);
            close(opened);
        }
    }
}
