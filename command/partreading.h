// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>

#include <QString>

namespace command {

// A text not read whole as a number: the number that was read, as shown to
// the user, and why the reading stopped and, where it is clear, what to write
// instead. None when the text is one number (blanks around it do not matter).
struct PartReading {
    QString read;
    QString why;
};
std::optional<PartReading> ReadInPart(const QString& text);

// Whether the text is one number, blanks around it or not.
bool ReadsWhole(const QString& text);

// A text whose number, read whole or in part, is not finite, for a field
// that needs a finite one: a run of infinitely many steps never ends. None
// when the number is finite.
std::optional<PartReading> ReadNotFinite(const QString& text);

// Which texts a field takes for what they read.
enum class FieldNeeds { AnyNumber,
                        FiniteNumber };

// The same for a field's tooltip, such as "Se leyó 0: el campo está vacío";
// empty when the text reads whole, as a number the field can take.
QString UnreadReason(const QString& text, FieldNeeds needs = FieldNeeds::AnyNumber);

} // namespace command
