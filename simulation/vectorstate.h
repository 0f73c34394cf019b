// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace simulation {

// Code that ran before (the toolkit's image fills, for one) may leave the
// upper halves of the AVX registers dirty; until they are cleared every SSE
// instruction pays a transition penalty, measured here at up to half again
// a run's time. Cheap, and a no-op where the processor has no AVX.
void CleanVectorState();

} // namespace simulation
