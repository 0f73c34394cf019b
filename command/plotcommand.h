// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

#include <QString>

#include "command/fieldtexts.h"
#include "output/plotrecord.h"
#include "plotting/plotsurface.h"
#include "simulation/circuitrun.h"

namespace command {

// What a plot command tells the user: a refused scale, or why its run ended early.
enum class PlotMessage { ScaleRefused,
                         RunError };

// What a plot command asks of the place it runs in, beside its two surfaces.
// Every member may be left empty.
struct PlotSite {
    // Shows what the command says; returns once the user has seen it.
    std::function<void(PlotMessage, const QString&)> show;
    // Calls `run` with an observer of the site's own, kept for as long as the
    // run lasts; the record already holds the parameters read.
    std::function<void(const std::function<void(const simulation::ProgressObserver&)>& run)> watch;
    // Every point the run draws goes here as well, as it is computed.
    simulation::PointSink* points = nullptr;
    // After a run that drew all its steps: what the site draws over them.
    std::function<void(const simulation::CircuitParameters&)> completed;
    // After a run-time error, before its message: what was drawn is brought to view.
    std::function<void()> failed;
};

// The plot command as "Graficar" gives it, on the fields' texts: both surfaces
// cleared to the initial range, the scale applied or refused, the axes, then
// the run on the circuit the texts read as. A run-time error ends the command
// with its message; what was drawn before it stays. `record` starts afresh and
// follows the command as it goes, so that it is current while the run lasts.
void RunPlotCommand(const FieldTexts& texts, plotting::PlotSurface& pic1, plotting::PlotSurface& pic2,
                    const PlotSite& site, output::PlotRecord& record);

} // namespace command
