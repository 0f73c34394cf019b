// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/nodisplay.h"

#include <QStringList>

namespace cli {

// Builds the Spanish message for a run that cannot show its window. One function turns the display
// variables into a reason, and the other sets a reason into the middle of a sentence, so a reason
// has to be a clause with no full stop.
QString NoDisplayText(const QString& why)
{
    return QStringLiteral("No hay pantalla: %1, y la ventana la necesita. Sin ventana, --csv ARCHIVO escribe los "
                          "puntos, --png ARCHIVO la imagen, --analisis, --forma-de-onda y --armonicos ARCHIVO "
                          "las magnitudes del tiristor, su forma de onda y sus armónicos, e --informe ARCHIVO "
                          "el informe (véase --help).\n")
        .arg(why);
}

QString UnreachableDisplayReason()
{
    QStringList named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (!qEnvironmentVariableIsEmpty(variable))
            named << QStringLiteral("%1 («%2»)").arg(QLatin1String(variable), qEnvironmentVariable(variable));
    // A variable set to empty text counts as unset, so the list holds none, one or two names.
    if (named.isEmpty())
        return QStringLiteral("no se pudo abrir ninguna");
    if (named.size() == 1)
        return QStringLiteral("no se pudo abrir la que nombra %1").arg(named.first());
    return QStringLiteral("no se pudo abrir ninguna de las que nombran %1").arg(named.join(QStringLiteral(" y ")));
}

} // namespace cli
