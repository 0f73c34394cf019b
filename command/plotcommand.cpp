// SPDX-License-Identifier: GPL-3.0-or-later

#include "command/plotcommand.h"

#include "command/runerrormessage.h"
#include "command/textnumber.h"
#include "plotting/axes.h"
#include "plotting/runtimeerror.h"
#include "plotting/scalecheck.h"

namespace command {

// Draws one complete plot on both surfaces while `record` follows each step. A refused scale is
// reported through a callback and the command goes on, whereas a RunTimeError from any step ends
// it in the one catch below.
void RunPlotCommand(const FieldTexts& texts, plotting::PlotSurface& pic1, plotting::PlotSurface& pic2,
                    const PlotSite& site, output::PlotRecord& record)
{
    const auto show = [&site](PlotMessage kind, const QString& text) {
        if (site.show)
            site.show(kind, text);
    };
    record = {};
    // Declared outside the `try` so that the error message can use it; it still holds its initial
    // values when the error comes before the fields are read.
    simulation::CircuitParameters parameters;
    try {
        for (plotting::PlotSurface* pic : {&pic1, &pic2}) {
            pic->Scale(-20, 20, 20, -20);
            pic->Cls();
        }
        plotting::ApplyScale(TextToNumber(texts.scale), pic1, pic2, [&] {
            record.scaleRefused = true;
            show(PlotMessage::ScaleRefused, ScaleErrorMessage());
        });
        plotting::DrawAxes(pic1, pic2);
        parameters = ReadParameters(texts);
        record.parameters = parameters;
        record.points.reset();
        // Without an observer of the site's, the run is not observed at all.
        const auto run = [&](const simulation::ProgressObserver& observer) {
            simulation::RunCircuit(parameters, pic1, pic2,
                                   observer ? output::NotingWhereStopped(record, observer) : simulation::ProgressObserver{},
                                   site.points);
        };
        if (site.watch)
            site.watch(run);
        else
            run({});
        // Points in the record mean that the run was stopped on the way, so `completed` is
        // skipped.
        if (!record.points && site.completed) // not cancelled
            site.completed(parameters);
    } catch (const plotting::RunTimeError& error) {
        // Recorded first, then `failed` before `show`, which returns only once the user has seen
        // the message: the drawing must be in view by then.
        record.error = error.kind();
        if (site.failed)
            site.failed();
        show(PlotMessage::RunError, RunErrorMessage(error.kind(), parameters, texts));
    }
}

} // namespace command
