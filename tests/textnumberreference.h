// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <string_view>
#include <utility>

// A second, independent reading of the field rule, for tests and fuzzing: the
// prefix is found with plain string searches and converted by the C library
// forced to the "C" locale (which also settles rounding, overflow to infinity
// and underflow to zero on its own). Gives the value and how many characters
// of the text it took (0 without a number).
inline std::pair<double, size_t> ReferenceReadNumber(std::string_view text)
{
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    constexpr std::string_view digits = "0123456789";
    const auto digitsEnd = [&](size_t from) { return std::min(text.find_first_not_of(digits, from), text.size()); };
    const auto at = [&](size_t i, std::string_view set) { return i < text.size() && set.find(text[i]) != std::string_view::npos; };

    const size_t start = std::min(text.find_first_not_of(" \t"), text.size());
    size_t end = start + (at(start, "+-") ? 1 : 0);
    const size_t integerEnd = digitsEnd(end);
    size_t count = integerEnd - end;
    end = integerEnd;
    if (at(end, ".")) {
        const size_t fractionEnd = digitsEnd(end + 1);
        count += fractionEnd - end - 1;
        end = fractionEnd;
    }
    if (count == 0)
        return {0.0, 0};
    if (at(end, "eE")) {
        const size_t exponentStart = end + 1 + (at(end + 1, "+-") ? 1 : 0);
        const size_t exponentEnd = digitsEnd(exponentStart);
        if (exponentEnd > exponentStart)
            end = exponentEnd;
    }
    const std::string number(text.substr(start, end - start));
    return {strtod_l(number.c_str(), nullptr, cLocale), end};
}

inline double ReferenceTextToNumber(std::string_view text)
{
    return ReferenceReadNumber(text).first;
}
