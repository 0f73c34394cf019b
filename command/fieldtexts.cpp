// SPDX-License-Identifier: GPL-3.0-or-later

#include "command/fieldtexts.h"

#include <algorithm>

#include "command/textnumber.h"

namespace command {

// Ties the plot fields' texts to their names, first contents and numbers, with kPlotFields as the
// table for all but the last step. The row's pointer to member picks the text out of this object,
// so the result points into it and lives no longer.
QString* FieldTexts::Named(QStringView objectName)
{
    for (const FieldEntry<FieldTexts>& field : kPlotFields) {
        if (objectName == QLatin1String(field.objectName))
            return &(this->*field.text);
    }
    return nullptr;
}

const FieldEntry<FieldTexts>& PlotField(QString FieldTexts::*text)
{
    // Every member of FieldTexts has its row.
    return *std::find_if(kPlotFields.begin(), kPlotFields.end(),
                         [text](const FieldEntry<FieldTexts>& field) { return field.text == text; });
}

FieldTexts InitialFieldTexts()
{
    FieldTexts texts;
    for (const FieldEntry<FieldTexts>& field : kPlotFields)
        texts.*field.text = QLatin1String(field.initialText);
    return texts;
}

// The scale is left out: it is no part of the circuit, and RunPlotCommand reads it by itself.
simulation::CircuitParameters ReadParameters(const FieldTexts& texts)
{
    simulation::CircuitParameters parameters;
    parameters.Vm = TextToNumber(texts.Vm);
    parameters.f = TextToNumber(texts.f);
    parameters.alpha = TextToNumber(texts.alpha);
    parameters.R = TextToNumber(texts.R);
    parameters.L = TextToNumber(texts.L);
    parameters.N = TextToNumber(texts.N);
    return parameters;
}

} // namespace command
