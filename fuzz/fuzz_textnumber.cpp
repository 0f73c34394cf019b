// SPDX-License-Identifier: GPL-3.0-or-later

// Any bytes as a field's text: the reading must not throw, and it must agree
// with an independent reading of the same rule (textnumberreference.h).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "command/textnumber.h"
#include "textnumberreference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double actual = command::TextToNumber(text);
    const double expected = ReferenceTextToNumber(text);
    if (actual != expected || std::signbit(actual) != std::signbit(expected)) {
        std::fprintf(stderr, "read %.17g, the reference reads %.17g\n", actual, expected);
        std::abort();
    }
    return 0;
}
