// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>

#include <QString>

#include "simulation/circuitparameters.h"

namespace command {

// The file name proposed for a result of a plot command, such as
// "corriente-2000V-0.165Hz-90grados.csv": the stem, then the amplitude, the
// frequency and the firing angle as the command read them, and each of R, L
// and N that differs from the window's initial value
// ("corriente-2000V-0.165Hz-90grados-0.5H-2500iteraciones.csv"), so that runs
// with other values get other names. Without a command, the stem alone
// ("ventana.png").
QString ResultFileName(const QString& stem, const std::optional<simulation::CircuitParameters>& parameters,
                       const QString& extension);

} // namespace command
