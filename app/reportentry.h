// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli/analysisbatch.h"

namespace app {

// The analysis window's report of the circuit, asked of its module, which is
// loaded for it (LoadAnalysisModule): the command line's --informe. A module
// that is missing, damaged or of another build gives its refusal as the failure.
cli::MadeReport ReportFromModule(const thyristor::Circuit& circuit);

} // namespace app
