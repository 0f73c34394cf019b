// SPDX-License-Identifier: GPL-3.0-or-later

#include "command/resultnames.h"

#include <tuple>

#include "command/fieldtexts.h"
#include "output/shortesttext.h"

namespace command {

namespace {

// What the window's fields read when it opens: a name leaves R, L or N out
// only while it is this.
const simulation::CircuitParameters& Initial()
{
    static const simulation::CircuitParameters initial = ReadParameters(InitialFieldTexts());
    return initial;
}

} // namespace

QString ResultFileName(const QString& stem, const std::optional<simulation::CircuitParameters>& parameters,
                       const QString& extension)
{
    QString name = stem;
    if (parameters) {
        name += QStringLiteral("-%1V-%2Hz-%3grados")
                    .arg(output::ShortestText(parameters->Vm), output::ShortestText(parameters->f), output::ShortestText(parameters->alpha));
        for (const auto& [value, initial, unit] : {std::tuple{parameters->R, Initial().R, "ohm"},
                                                   std::tuple{parameters->L, Initial().L, "H"},
                                                   std::tuple{parameters->N, Initial().N, "iteraciones"}}) {
            if (value != initial)
                name += QLatin1Char('-') + output::ShortestText(value) + QLatin1String(unit);
        }
    }
    return name + QLatin1Char('.') + extension;
}

} // namespace command
