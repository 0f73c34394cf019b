// SPDX-License-Identifier: GPL-3.0-or-later

#include "command/runerrormessage.h"

#include <cmath>
#include <optional>

#include <QStringList>

#include "command/partreading.h"
#include "command/textnumber.h"

namespace command {

using plotting::RunTimeErrorKind;

namespace {

// A growth of the exact solution by more than e^100 over the run, which no
// ordinary amplitude survives in double precision.
constexpr double kRunawayExponent = 100;
// Sizes from 1e100 up, and nonzero ones below 1e-100, count as extreme: multiplying or dividing a
// few of them can leave the double range, which ends near 1.8e308.
constexpr double kExtreme = 1e100;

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

struct Field {
    const char* name;
    // A reference into the FieldTexts given to Of, so a Field must not outlive those texts.
    const QString& text;
    double value; // as the program read the text
};

// A field as its messages name it, with its text and the value read from it.
Field Of(QString FieldTexts::*text, const FieldTexts& texts, double value)
{
    return {PlotField(text).shortName, texts.*text, value};
}

// «Inductancia» es «0,5», que se lee como 0: the field as the user sees it,
// and what the program made of it when that differs.
QString Named(const Field& field)
{
    // All arguments go into a single arg() call: chained calls would take a "%2" typed by the user
    // for a place to fill. Fifteen digits show 0.1 as 0.1, without its binary tail.
    if (UnreadReason(field.text).isEmpty())
        return QStringLiteral("«%1» es «%2»").arg(QLatin1String(field.name), field.text);
    return QStringLiteral("«%1» es «%2», que se lee como %3")
        .arg(QLatin1String(field.name), field.text, QString::number(field.value, 'g', 15));
}

QString ZeroSteps(const Field& N)
{
    return QStringLiteral("%1: el paso del cálculo es %2 / Iteraciones, y no se puede dividir "
                          "entre 0. Escriba un número de pasos mayor que 0.")
        .arg(Named(N), QString::number(simulation::kPi));
}

QString ZeroInductance(const Field& L)
{
    return QStringLiteral("%1. Sin inductancia la corriente ya no sigue una ecuación diferencial "
                          "(sería i = v / R), y este método, que integra di/dt = (v − R·i) / L, "
                          "divide entre L y no puede usarse. Escriba una inductancia distinta de 0.")
        .arg(Named(L));
}

// Why the computed current grows without bound, where the step is beyond the
// method's stability limit; empty where it is not. Past some 10^15 steps no
// count is worth proposing: only with `anyCount` is that said instead.
QString TooCoarse(const simulation::CircuitParameters& p, const Field& N, bool anyCount = false)
{
    // Step × R / L, with the step kPi / N. For R = 1000, L = 1 and N = 320 it is 3.1416 / 320 ×
    // 1000 = 9.8175, beyond 2.7853; with L = 100 it is 0.098 and no message results.
    const double stiffness = simulation::kPi / p.N * p.R / p.L;
    // Written as !(N > 0) so that NaN is turned away along with zero and negative counts. R and L
    // of opposite signs give a negative product, which also leaves here and is left to Runaway.
    if (!(p.N > 0) || !std::isfinite(stiffness) || stiffness <= kRk4StabilityLimit)
        return {};
    // The floor plus 1 is the first whole count strictly above the ratio. For R = 1000 and L = 1
    // the ratio is 1127.92, so 1128 is proposed, which brings the product down to 2.7851.
    const double needed = std::floor(simulation::kPi * p.R / (kRk4StabilityLimit * p.L)) + 1;
    // Empty here lets Cause go on to look for extreme values.
    if (needed >= 1e15 && !anyCount)
        return {};
    const QString remedy = needed < 1e15
        ? QStringLiteral("Use al menos %1 iteraciones.").arg(QString::number(needed, 'f', 0))
        : QStringLiteral("Con esta resistencia y esta inductancia, ningún número de iteraciones que el "
                         "programa pueda hacer lo evita.");
    return QStringLiteral("El paso es demasiado grueso para este circuito: %1, y con ese paso el "
                          "producto paso × R / L vale %2; el método de Runge-Kutta solo es estable "
                          "hasta %3, así que la corriente calculada crece sin límite. %4")
        .arg(Named(N), QString::number(stiffness, 'g', 4), QString::number(kRk4StabilityLimit), remedy);
}

// R and L of opposite signs make the exact current grow as e^(-R t / L).
QString Runaway(const simulation::CircuitParameters& p, const Field& R, const Field& L)
{
    // The exponent −R·t/L at t = kPi, positive only when R and L differ in sign. R = -1000 with L
    // = 10 gives 314, past the threshold; with L = 100 it gives 31.4 and is not blamed.
    const double growth = -p.R / p.L * simulation::kPi;
    if (!std::isfinite(growth) || growth <= kRunawayExponent)
        return {};
    // Past the check above exactly one of the two is negative, so when it is not R it is L.
    if (p.R < 0)
        return QStringLiteral("%1: con una resistencia negativa la carga entrega energía en vez de "
                              "disiparla, y la corriente crece sin límite (como e^(−R·t/L)) hasta "
                              "exceder el mayor número representable. "
                              "Escriba una resistencia positiva.")
            .arg(Named(R));
    return QStringLiteral("%1: con una inductancia negativa la corriente crece sin límite (como "
                          "e^(−R·t/L)) hasta exceder el mayor número representable. "
                          "Escriba una inductancia positiva.")
        .arg(Named(L));
}

// The fields whose size alone can carry a result past the double range.
QStringList Extremes(std::initializer_list<Field> fields)
{
    QStringList named;
    for (const Field& field : fields) {
        const double size = std::fabs(field.value);
        // The negated comparison also catches NaN and infinity. Zero is left out on purpose of the
        // small side, since it is not a matter of scale.
        if (!(size < kExtreme) || (size > 0 && size < 1 / kExtreme))
            named << Named(field);
    }
    return named;
}

QString Cause(RunTimeErrorKind kind, const simulation::CircuitParameters& p, const FieldTexts& t)
{
    const Field Vm = Of(&FieldTexts::Vm, t, p.Vm);
    const Field f = Of(&FieldTexts::f, t, p.f);
    const Field alpha = Of(&FieldTexts::alpha, t, p.alpha);
    const Field R = Of(&FieldTexts::R, t, p.R);
    const Field L = Of(&FieldTexts::L, t, p.L);
    const Field N = Of(&FieldTexts::N, t, p.N);
    const QStringList extremes = Extremes({Vm, f, alpha, R, L, N});

    switch (kind) {
    case RunTimeErrorKind::DivisionByZero:
        // N goes before L, so when both are 0 the message is about the step count. Comparing the
        // values read, not the texts, also catches "0,5" and "-0".
        if (p.N == 0)
            return ZeroSteps(N);
        if (p.L == 0)
            return ZeroInductance(L);
        break;
    case RunTimeErrorKind::InvalidOperation:
        // Dividing by a zero L is an invalid operation rather than a division by zero when the
        // numerator is 0 too, so both kinds check it.
        if (p.L == 0)
            return ZeroInductance(L);
        if (!extremes.isEmpty())
            return QStringLiteral("Hay valores fuera de escala (%1): el cálculo llega a una "
                                  "operación sin resultado, como infinito menos infinito. "
                                  "Escriba valores más moderados.")
                .arg(extremes.join(QStringLiteral("; ")));
        return QStringLiteral("Un resultado intermedio no es un número. Revise los valores de los "
                              "campos.");
    case RunTimeErrorKind::Overflow: {
        // TooCoarse needs R / L positive and Runaway needs it negative, so at most one answers.
        // Both go before the extremes because they name a definite remedy.
        QString cause = TooCoarse(p, N);
        if (cause.isEmpty())
            cause = Runaway(p, R, L);
        if (!cause.isEmpty())
            return cause;
        if (!extremes.isEmpty())
            return QStringLiteral("Un resultado intermedio es demasiado grande: excede el mayor "
                                  "número representable. Valores extremos: %1.")
                .arg(extremes.join(QStringLiteral("; ")));
        return QStringLiteral("Un resultado intermedio es demasiado grande: excede el mayor número "
                              "representable. Revise los valores de los campos.");
    }
    case RunTimeErrorKind::SurfaceFailure:
        // The scale's value is read from its text here, while the other fields take theirs from p.
        return QStringLiteral("Compruebe que la escala no sea tan pequeña que el área de dibujo "
                              "quede sin extensión (%1).")
            .arg(Named(Of(&FieldTexts::scale, t, TextToNumber(t.scale))));
    }
    // Reached by a division by zero with neither N nor L at 0; RunErrorMessage then shows its
    // heading alone.
    return {};
}

} // namespace

QString UnstableStepWarning(const output::PlotRecord& record, const FieldTexts& texts)
{
    const std::optional<simulation::CircuitParameters> run = record.ReadParameters();
    if (!run || record.error)
        return {};
    // With anyCount true, a circuit needing 10^15 steps or more still gets its warning, which says
    // that no count helps.
    return TooCoarse(*run, Of(&FieldTexts::N, texts, run->N), true);
}

QString RunErrorMessage(RunTimeErrorKind kind, const simulation::CircuitParameters& p, const FieldTexts& texts)
{
    const QString heading = kind == RunTimeErrorKind::SurfaceFailure
        ? QStringLiteral("No se pudo dibujar en las gráficas (%1).")
        : QStringLiteral("No se pudo calcular la corriente (%1).");
    QString text = heading.arg(KindText(kind));
    const QString cause = Cause(kind, p, texts);
    // The cause is appended after arg() has filled the heading, so a "%1" in a field's text stays
    // as typed.
    if (!cause.isEmpty())
        text += QStringLiteral("\n\n") + cause;
    return text;
}

} // namespace command
