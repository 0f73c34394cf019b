// SPDX-License-Identifier: GPL-3.0-or-later

#include "simulation/vectorstate.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace simulation {

#if defined(__x86_64__)
namespace {
[[gnu::target("avx")]] void ZeroUpperHalves()
{
    _mm256_zeroupper();
}
} // namespace
#endif

void CleanVectorState()
{
#if defined(__x86_64__)
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        ZeroUpperHalves();
#endif
}

} // namespace simulation
