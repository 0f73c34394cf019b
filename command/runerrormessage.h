// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include "command/fieldtexts.h"
#include "output/plotrecord.h"
#include "plotting/runtimeerror.h"
#include "simulation/circuitparameters.h"

namespace command {

// The real-axis stability limit of classical RK4: for h R / L beyond it the
// computed current grows without bound.
inline constexpr double kRk4StabilityLimit = 2.7853;

// What the user is told when the scale is out of range: the program's own
// words, kept as they have always been.
inline QString ScaleErrorMessage()
{
    return QStringLiteral("ERROR DE ESCALA");
}

// What the user is told when a plot ends in a run-time error: what could not
// be done and the kind of error first, then, where the fields show a known
// cause, which field (its name and its text as typed) and what to do.
QString RunErrorMessage(plotting::RunTimeErrorKind kind, const simulation::CircuitParameters& p,
                        const FieldTexts& texts);

// What the user is told of a plot that ran to its end, or until cancelled,
// with a step beyond the method's stability limit: the current it computed
// grows without bound, however finite, and what to do. Empty for any other
// plot; one that ended in a run-time error has its message to say so.
QString UnstableStepWarning(const output::PlotRecord& record, const FieldTexts& texts);

} // namespace command
