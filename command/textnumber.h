// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <string_view>

class QString;

namespace command {

struct NumberReading {
    double value = 0;
    // How many characters of the text the number took, leading blanks
    // included; 0 when the text holds no number at its start.
    std::size_t consumed = 0;
};

// The number at the start of a field's text, read the same in every locale.
//
// Accepted, in this order: blanks (spaces and tabs), an optional sign "+" or
// "-", digits with at most one "." as decimal separator (at least one digit in
// all), then optionally an exponent "e" or "E" with an optional sign and at
// least one digit. The number ends at the first character that cannot continue
// it; an "e" not followed by a digit is not part of it ("4e" and "4e+" read 4).
// A text that holds no number at its start reads 0: so do ",5", "0x10" (as 0,
// the "x" ends it), "inf" and "nan".
//
// The prefix is rounded to the nearest double. Beyond the double range it reads
// as an infinity of its sign ("1e999"); below the smallest subnormal as a zero
// of its sign ("1e-400"). Never throws; any byte sequence is safe.
double TextToNumber(std::string_view text) noexcept;

// The same reading, and where in the text it stopped.
NumberReading ReadNumber(std::string_view text) noexcept;

// A field's text, read as its UTF-8 bytes: the number itself is ASCII, so
// `consumed` counts characters of the text as well.
NumberReading ReadNumber(const QString& text);
double TextToNumber(const QString& text);

} // namespace command
