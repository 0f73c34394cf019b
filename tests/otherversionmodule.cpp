// SPDX-License-Identifier: GPL-3.0-or-later

// The entry of an analysis module of another build of the program, whose
// boundary is not this program's: only its version may be read.
#include "analysis/analysismodule.h"

extern "C" Q_DECL_EXPORT const analysis::ModuleEntry control_fase_scr_analysis{analysis::kModuleVersion + 1, nullptr,
                                                                               nullptr, nullptr};
