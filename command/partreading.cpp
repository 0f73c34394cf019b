// SPDX-License-Identifier: GPL-3.0-or-later

#include "command/partreading.h"

#include <cmath>

#include <QRegularExpression>

#include "command/textnumber.h"

namespace command {

namespace {

// What follows the number, or the leading blanks when there is none.
QString Rest(const QString& text, const NumberReading& reading)
{
    // `consumed` serves as the index where the reading stopped. With nothing read, leading blanks
    // are passed over, so "  abc" leaves "abc".
    qsizetype stop = static_cast<qsizetype>(reading.consumed);
    if (stop == 0) {
        while (stop < text.size() && (text[stop] == QLatin1Char(' ') || text[stop] == QLatin1Char('\t')))
            ++stop;
    }
    return text.mid(stop);
}

// Fifteen significant digits keep a typed 0.1 as "0.1", without the tail of its binary value.
QString Shown(double value)
{
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("infinito") : QStringLiteral("menos infinito");
    return QString::number(value, 'g', 15);
}

} // namespace

// Tries the explanations from the most specific to the most general: empty text, comma, blank
// inside the number, no number at all, foreign text. The first that fits is given.
std::optional<PartReading> ReadInPart(const QString& text)
{
    const NumberReading reading = ReadNumber(text);
    const QString rest = Rest(text, reading);
    // The rest is empty for a blank text too, so something must also have been read.
    if (reading.consumed > 0 && rest.trimmed().isEmpty())
        return std::nullopt;
    const QString read = Shown(reading.value);
    if (text.trimmed().isEmpty())
        return PartReading{read, QStringLiteral("el campo está vacío")};

    // The index in `text` where the rest begins: for "12,5" with ",5" left over, 4 - 2 = 2, the
    // comma. It also holds when only blanks were skipped.
    const qsizetype stop = text.size() - rest.size();
    if (rest.startsWith(QLatin1Char(','))) {
        QString dotted = text;
        dotted[stop] = QLatin1Char('.');
        // "1,000" may be a thousand written with a group separator.
        static const QRegularExpression groups(QStringLiteral("^[+-]?[1-9]\\d{0,2}(,\\d{3})+$"));
        // Only the first comma becomes a point. "12,5" reads whole as 12.5 and is no group;
        // "1,000" fits both ways, so both are offered, 1.000 and 1000; "1,000,000" would be
        // "1.000,000", which does not read whole, so only 1000000 is offered; "1,5,2" fits neither
        // and gets no suggestion.
        const bool dots = ReadsWhole(dotted);
        const bool thousands = groups.match(text.trimmed()).hasMatch();
        const QString written = dotted.trimmed();
        const QString ungrouped = text.trimmed().remove(QLatin1Char(','));
        if (dots && thousands)
            return PartReading{read, QStringLiteral("la coma no es separador decimal; escriba %1 (si son miles, "
                                                    "escríbalos sin separador: %2)")
                                         .arg(written, ungrouped)};
        if (dots)
            return PartReading{read, QStringLiteral("la coma no es separador decimal; escriba %1").arg(written)};
        if (thousands)
            return PartReading{read, QStringLiteral("la coma no es separador decimal (si son miles, escríbalos sin "
                                                    "separador: %1)")
                                         .arg(ungrouped)};
        return PartReading{read, QStringLiteral("la coma no es separador decimal")};
    }
    if (rest.startsWith(QLatin1Char(' ')) && reading.consumed > 0) {
        const QString joined = text.trimmed().remove(QLatin1Char(' '));
        // "1 000" is answered with 1000. For "5 V" the joined "5V" is not a number, so it falls
        // through to the last message, which quotes the "V".
        if (ReadsWhole(joined))
            return PartReading{read, QStringLiteral("un espacio termina el número; escriba %1").arg(joined)};
    }
    if (reading.consumed == 0)
        return PartReading{read, QStringLiteral("el texto no empieza con un número")};
    return PartReading{read, QStringLiteral("«%1» no forma parte del número").arg(rest.trimmed())};
}

bool ReadsWhole(const QString& text)
{
    const NumberReading reading = ReadNumber(text);
    return reading.consumed > 0 && Rest(text, reading).trimmed().isEmpty();
}

std::optional<PartReading> ReadNotFinite(const QString& text)
{
    const double value = TextToNumber(text);
    if (std::isfinite(value))
        return std::nullopt;
    return PartReading{Shown(value), QStringLiteral("hace falta un número finito")};
}

QString UnreadReason(const QString& text, FieldNeeds needs)
{
    // The partial reading comes first because it can say what to write instead; finiteness is
    // asked about only when the text read whole.
    std::optional<PartReading> part = ReadInPart(text);
    if (!part && needs == FieldNeeds::FiniteNumber)
        part = ReadNotFinite(text);
    return part ? QStringLiteral("Se leyó %1: %2").arg(part->read, part->why) : QString();
}

} // namespace command
