#include "runerrormessage.h"

#include <cmath>

namespace ui {

using plotting::RunTimeErrorKind;

namespace {

QString KindText(RunTimeErrorKind kind)
{
    switch (kind) {
    case RunTimeErrorKind::InvalidOperation:
        return QStringLiteral("operación no válida");
    case RunTimeErrorKind::DivisionByZero:
        return QStringLiteral("división por cero");
    case RunTimeErrorKind::Overflow:
        return QStringLiteral("desbordamiento");
    case RunTimeErrorKind::SurfaceFailure:
        return QStringLiteral("falló una operación de dibujo");
    }
    return QStringLiteral("error desconocido");
}

QString OverflowCause(const simulation::CircuitParameters& p)
{
    const double h = 3.1416 / p.N;
    const double stiffness = h * p.R / p.L;
    if (p.N > 0 && std::isfinite(stiffness) && stiffness > kRk4StabilityLimit) {
        const double needed = std::floor(3.1416 * p.R / (kRk4StabilityLimit * p.L)) + 1;
        if (needed < 1e15) {
            return QStringLiteral(
                       "El paso es demasiado grueso para este circuito: con «Iteraciones» %1 el "
                       "producto paso × R / L vale %2, y el método de Runge-Kutta sólo es estable "
                       "hasta %3, así que la corriente calculada crece sin límite. "
                       "Use al menos %4 iteraciones.")
                .arg(QString::number(p.N), QString::number(stiffness, 'g', 4),
                     QString::number(kRk4StabilityLimit), QString::number(needed, 'f', 0));
        }
    }
    return QStringLiteral("Algún valor es demasiado grande: un cálculo excede el mayor número "
                          "representable. Revise los valores de los campos.");
}

QString Cause(RunTimeErrorKind kind, const simulation::CircuitParameters& p)
{
    switch (kind) {
    case RunTimeErrorKind::DivisionByZero:
        if (p.N == 0)
            return QStringLiteral("«Iteraciones» vale 0, y el paso 3.1416 / Iteraciones no existe. "
                                  "Escriba un número de pasos mayor que 0.");
        break;
    case RunTimeErrorKind::InvalidOperation:
        if (p.L == 0)
            return QStringLiteral("«Inductancia» vale 0, y la corriente no puede calcularse sin "
                                  "inductancia (di/dt = (v − R·i) / L). "
                                  "Escriba una inductancia distinta de 0.");
        return QStringLiteral("Algún valor es demasiado grande para calcular con él. "
                              "Revise los valores de los campos.");
    case RunTimeErrorKind::Overflow:
        return OverflowCause(p);
    case RunTimeErrorKind::SurfaceFailure:
        return QStringLiteral("No se pudo dibujar en las gráficas. Compruebe que la «Escala» no "
                              "sea tan pequeña que el área de dibujo quede sin extensión.");
    }
    return {};
}

} // namespace

QString RunErrorMessage(RunTimeErrorKind kind, const simulation::CircuitParameters& p)
{
    QString text = QStringLiteral("Error en tiempo de ejecución: %1.").arg(KindText(kind));
    const QString cause = Cause(kind, p);
    if (!cause.isEmpty())
        text += QStringLiteral("\n\n") + cause;
    return text;
}

} // namespace ui
