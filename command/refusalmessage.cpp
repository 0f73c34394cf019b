// SPDX-License-Identifier: GPL-3.0-or-later

#include "command/refusalmessage.h"

#include <QStringList>

#include "command/fieldtexts.h"

namespace command {

using thyristor::Field;
using thyristor::Refusal;
using thyristor::SweepRefusal;
using thyristor::SweptValue;

namespace {

// The field as the messages name it: by its caption.
QString Caption(Field field)
{
    // The captions come from the table of plot fields, so a message names a field just as the
    // window and the help do. A new Field needs its case here, or its messages would quote an
    // empty name.
    switch (field) {
    case Field::Vm:
        return QString::fromUtf8(PlotField(&FieldTexts::Vm).caption);
    case Field::F:
        return QString::fromUtf8(PlotField(&FieldTexts::f).caption);
    case Field::Alpha:
        return QString::fromUtf8(PlotField(&FieldTexts::alpha).caption);
    case Field::R:
        return QString::fromUtf8(PlotField(&FieldTexts::R).caption);
    case Field::L:
        return QString::fromUtf8(PlotField(&FieldTexts::L).caption);
    case Field::Emf:
        // The counter-EMF has no row in kPlotFields, so its caption is written out here.
        return QStringLiteral("FEM (V)");
    // The kind of circuit has no caption and gives an empty string, so a refusal raised for it
    // needs a sentence that does not quote the field.
    case Field::Kind:
        break;
    }
    return {};
}

// The value a sweep varies, as its sentences name it.
QString Noun(SweptValue value)
{
    // Lower case and without article or unit, since each noun is set in the middle of a sentence
    // after «El barrido de».
    switch (value) {
    case SweptValue::Alpha:
        return QStringLiteral("ángulo");
    case SweptValue::Vm:
        return QStringLiteral("amplitud");
    case SweptValue::F:
        return QStringLiteral("frecuencia");
    case SweptValue::R:
        return QStringLiteral("resistencia");
    case SweptValue::L:
        return QStringLiteral("inductancia");
    case SweptValue::Emf:
        return QStringLiteral("fem");
    }
    return {};
}

// Each note is one whole sentence with its full stop and no blank at the end; NotesMessage puts
// the blanks between them.
QString NoteText(thyristor::Note note)
{
    switch (note) {
    case thyristor::Note::NoSource:
        return QStringLiteral("Con Vm = 0 la fuente no da tensión: no circula corriente.");
    case thyristor::Note::ReverseBiased:
        // The source is Vm·sin α at the firing: at α = 270° that is -Vm, and at 180° it is 0.
        return QStringLiteral("Con α entre 180° y 360° la fuente es nula o negativa en el disparo: el tiristor está "
                              "polarizado en inversa y no conduce en todo el periodo.");
    case thyristor::Note::FiredAtZero:
        return QStringLiteral("Con α = 0 el tiristor conduce como un diodo: es el rectificador de media onda.");
    case thyristor::Note::Resistive:
        return QStringLiteral("Con L = 0 la carga es una resistencia: i = vs/R desde α hasta 180°, β = 180°.");
    case thyristor::Note::Inductive:
        // The current is back at 0 where cos ωt equals cos α again, at 360° − α: fired at 90°, it
        // ends at 270°.
        return QStringLiteral("Con R = 0 la carga es una inductancia pura: i = Vm/ωL·(cos α − cos ωt) hasta "
                              "β = 360° − α; la tensión media y la potencia son 0.");
    }
    return {};
}

} // namespace

// The refusal picks the sentence and the field fills its gap. Some sentences leave the field out
// or name fixed ones, so a wrong field from the analysis would show only in the others.
QString RefusalMessage(const thyristor::InvalidCircuit& refused)
{
    const QString field = Caption(refused.field());
    switch (refused.refusal()) {
    case Refusal::NotFinite:
        return QStringLiteral("«%1» no es un número finito.").arg(field);
    case Refusal::Negative:
        return QStringLiteral("«%1» no puede ser negativa.").arg(field);
    case Refusal::NotPositive:
        return QStringLiteral("«%1» debe ser mayor que 0.").arg(field);
    // Two values are at fault together, so both are named here whatever single field the exception
    // carries.
    case Refusal::NoImpedance:
        return QStringLiteral("«%1» e «%2» no pueden ser ambas 0: nada limitaría la corriente.")
            .arg(Caption(Field::R), Caption(Field::L));
    case Refusal::DiodeBuiltIn:
        return QStringLiteral("El semipuente ya tiene sus diodos de libre circulación: no admite otro.");
    case Refusal::DiodeNotAdmitted:
        return QStringLiteral("El controlador de alterna no admite el diodo de libre circulación.");
    case Refusal::EmfNotAdmitted:
        return QStringLiteral("«%1» debe ser 0 en el controlador de alterna: su carga es R–L.").arg(field);
    // While the diode conducts, the load voltage is 0, and without resistance nothing makes the
    // current fall; each period then adds to what the last one left.
    case Refusal::UnboundedWithDiode:
        return QStringLiteral("«%1» debe ser mayor que 0 con el diodo de libre circulación: sin resistencia la "
                              "corriente crece en cada periodo, sin límite.")
            .arg(field);
    // The EMF is named directly; the second gap takes the refused field, which the sentence treats
    // as an angle.
    case Refusal::TwoSteadyStates:
        return QStringLiteral("Con «%1» negativa y «%2» entre 180° y 360° el puente tiene dos regímenes "
                              "permanentes: el grupo que se dispara primero bloquea al otro para siempre.")
            .arg(Caption(Field::Emf), field);
    // A double ends near 1.8e308, so 2π·f overflows once f passes about 2.86e307.
    case Refusal::OmegaBeyondDouble:
        return QStringLiteral("«%1» es demasiado grande: ω = 2π·f no cabe en un número de doble precisión.").arg(field);
    // Here ω itself fits but the product does not: at 50 Hz ω is about 314, so an L of 1e306
    // already gives 3.1e308.
    case Refusal::ReactanceBeyondDouble:
        return QStringLiteral("«%1» es demasiado grande para esta frecuencia: ωL no cabe en un número de doble "
                              "precisión.")
            .arg(field);
    case Refusal::SteadyCurrentBeyondDouble:
        return QStringLiteral("«%1» es demasiado pequeña frente a ωL: la corriente del régimen permanente no cabe "
                              "en un número de doble precisión.")
            .arg(field);
    case Refusal::CurrentNeverEnds:
        return QStringLiteral("«%1» debe ser mayor que 0 en este circuito: sin resistencia la corriente no vuelve "
                              "a cero y crece en cada periodo, sin límite.")
            .arg(field);
    case Refusal::ResultsBeyondDouble:
        return QStringLiteral("«%1» es demasiado grande para estos valores: las corrientes o las potencias no "
                              "caben en un número de doble precisión.")
            .arg(field);
    // A very small frequency overflows as well: with f = 1e-308, 2/f would be 2e308.
    case Refusal::TwoPeriodsBeyondDouble:
        return QStringLiteral("«%1» es demasiado pequeña para la forma de onda: dos periodos, 2/f, no caben en un "
                              "número de doble precisión.")
            .arg(field);
    }
    // Reached only by a refusal without a case above; the switch has no default, so a compiler
    // that warns about unhandled enumerators can point to it.
    return {};
}

// The value varied fills the gap in each sentence. The three numbers of a sweep are its start, its
// end and its step, and the sentence for NotPositive speaks of the step alone.
QString RefusalMessage(const thyristor::InvalidSweep& refused)
{
    const QString value = Noun(refused.value());
    switch (refused.refusal()) {
    case SweepRefusal::NotFinite:
        return QStringLiteral("El barrido de %1 necesita tres números finitos.").arg(value);
    case SweepRefusal::NotPositive:
        return QStringLiteral("El paso del barrido de %1 debe ser mayor que 0.").arg(value);
    case SweepRefusal::Reversed:
        // Only the wording differs, «ángulo» or «valor». Both say «no mayor», so a sweep that
        // starts where it ends is not described as reversed.
        return refused.value() == SweptValue::Alpha
            ? QStringLiteral("El barrido de %1 debe empezar en un ángulo no mayor que el final.").arg(value)
            : QStringLiteral("El barrido de %1 debe empezar en un valor no mayor que el final.").arg(value);
    case SweepRefusal::TooManyRows:
        return QStringLiteral("El barrido de %1 daría más de %2 filas.").arg(value).arg(thyristor::kMaxSweepRows);
    }
    return {};
}

// The type alone says what went wrong, so the object is not read; the limit comes from the
// analysis' own constant.
QString RefusalMessage(const thyristor::TooFewSamples& /*refused*/)
{
    return QStringLiteral("La forma de onda necesita al menos %1 muestras.").arg(thyristor::kLeastSamples);
}

// For callers that catch by the base class. Each cast gives a pointer to the concrete type, so the
// call picks that type's overload and not this one again; a new refusal type needs its own cast
// here to get its Spanish sentence.
QString RefusalMessage(const std::exception& error)
{
    if (const auto* refused = dynamic_cast<const thyristor::InvalidCircuit*>(&error))
        return RefusalMessage(*refused);
    if (const auto* refused = dynamic_cast<const thyristor::InvalidSweep*>(&error))
        return RefusalMessage(*refused);
    if (const auto* refused = dynamic_cast<const thyristor::TooFewSamples*>(&error))
        return RefusalMessage(*refused);
    // Any other exception shows its own text, decoded as UTF-8.
    return QString::fromUtf8(error.what());
}

// Keeps the order of the notes and gives an empty string when there are none.
QString NotesMessage(const std::vector<thyristor::Note>& notes)
{
    QStringList sentences;
    for (const thyristor::Note note : notes)
        sentences << NoteText(note);
    return sentences.join(QLatin1Char(' '));
}

} // namespace command
