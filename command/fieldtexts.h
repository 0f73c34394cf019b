// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>

#include <QString>
#include <QStringView>

#include "command/fieldentry.h"
#include "simulation/circuitparameters.h"

namespace command {

// The fields' texts as typed, in the order of the window (T2 ... T8).
struct FieldTexts {
    QString Vm, f, alpha, R, L, scale, N;

    // The text of the field of that object name, "T2" ... "T8"; null for any other name.
    QString* Named(QStringView objectName);
};

// The most characters a field holds: a number needs far fewer, and a long
// paste would otherwise stay in the undo history.
inline constexpr int kFieldLength = 64;

// The plot command's seven fields, in the order of the window.
inline constexpr std::array<FieldEntry<FieldTexts>, 7> kPlotFields = {{
    {"amplitud", "T2", "Amplitud (V)", "Amplitud", "2000", kFieldLength, &FieldTexts::Vm},
    {"frecuencia", "T3", "Frecuencia (Hz)", "Frecuencia", "0.165", kFieldLength, &FieldTexts::f},
    {"angulo", "T4", "Angulo (grados)", "Angulo", "90", kFieldLength, &FieldTexts::alpha},
    {"resistencia", "T5", "Resistencia (Ohms)", "Resistencia", "1000", kFieldLength, &FieldTexts::R},
    {"inductancia", "T6", "Inductancia (H)", "Inductancia", "100", kFieldLength, &FieldTexts::L},
    {"escala", "T7", "Escala", "Escala", "4", kFieldLength, &FieldTexts::scale},
    {"iteraciones", "T8", "Iteraciones", "Iteraciones", "320", kFieldLength, &FieldTexts::N, true},
}};

// The row of the field whose text `FieldTexts` keeps there.
const FieldEntry<FieldTexts>& PlotField(QString FieldTexts::*text);

// What the fields hold when the window opens.
FieldTexts InitialFieldTexts();

// The circuit as the plot command reads it from the fields.
simulation::CircuitParameters ReadParameters(const FieldTexts& texts);

} // namespace command
