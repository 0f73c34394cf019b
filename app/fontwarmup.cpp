// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/fontwarmup.h"

#include <fontconfig/fontconfig.h>

std::future<void> LoadFontConfigurationAside()
{
    // The library's configuration is made once per process, and safely from
    // any thread; the toolkit's own call later takes the one made here.
    return std::async(std::launch::async, [] { FcInit(); });
}
