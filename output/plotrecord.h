// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "plotting/runtimeerror.h"
#include "simulation/circuitparameters.h"
#include "simulation/circuitrun.h"

namespace output {

// What a plot command did, enough to compute its points again exactly.
struct PlotRecord {
    // As read from the fields when "Graficar" was pressed.
    simulation::CircuitParameters parameters;
    // How many points were drawn: none until the run starts, then empty, for
    // all that the run draws when it ends by its last step or by a fault of its
    // arithmetic (a run with the same parameters meets it again at the same
    // step), or the count when "Cancelar" stopped it.
    std::optional<std::uint64_t> points = 0;
    bool scaleRefused = false;
    std::optional<plotting::RunTimeErrorKind> error;

    // The parameters, once the command got as far as reading the fields.
    std::optional<simulation::CircuitParameters> ReadParameters() const
    {
        if (points == std::uint64_t{0})
            return std::nullopt;
        return parameters;
    }
};

// Passes `observer` on to the run and notes in `record` where it stopped the
// run. The observer is asked after the point of step n was drawn, so the start
// point and those of steps 0 .. n are on the plots. The count is taken this
// way rather than by a point sink, which would cost the window's run some 8 %.
inline simulation::ProgressObserver NotingWhereStopped(PlotRecord& record,
                                                       simulation::ProgressObserver observer)
{
    return [&record, observer = std::move(observer)](double n, double N) {
        if (!observer || observer(n, N))
            return true;
        record.points = static_cast<std::uint64_t>(n) + 2;
        return false;
    };
}

} // namespace output
