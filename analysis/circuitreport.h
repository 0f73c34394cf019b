// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include "analysis/analysismodule.h"

class QIODevice;

namespace thyristor {
struct Circuit;
}

namespace analysis {

// The report «Informe…» writes of the circuit as the window first shows it
// (the source current's spectrum, no reference), onto the device; `why` gets
// why it is not written, when it is not. Throws nothing.
ReportMade WriteCircuitReport(QIODevice& device, const thyristor::Circuit& circuit, QString& why);

} // namespace analysis
