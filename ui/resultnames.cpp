// SPDX-License-Identifier: GPL-3.0-or-later

#include "resultnames.h"

#include <charconv>

namespace ui {

namespace {

// The shortest text that reads back as the same number, with "." in every locale.
QString Shortest(double value)
{
    char text[32];
    const auto end = std::to_chars(std::begin(text), std::end(text), value).ptr;
    return QString::fromLatin1(text, end - text);
}

} // namespace

QString ResultFileName(const QString& stem, const std::optional<simulation::CircuitParameters>& parameters,
                       const QString& extension)
{
    QString name = stem;
    if (parameters)
        name += QStringLiteral("-%1V-%2Hz-%3grados")
                    .arg(Shortest(parameters->Vm), Shortest(parameters->f), Shortest(parameters->alpha));
    return name + QLatin1Char('.') + extension;
}

} // namespace ui
