#pragma once

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <regex>
#include <string>
#include <string_view>

// A second, independent reading of the field rule for tests: a regular
// expression finds the prefix and the C library, forced to the "C" locale,
// converts it.
inline double ReferenceTextToNumber(std::string_view text)
{
    static const std::regex prefix(R"(^[ \t]*([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?))");
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    const std::string owned(text.substr(0, text.find('\0')));
    std::smatch match;
    if (!std::regex_search(owned, match, prefix))
        return 0;
    const std::string number = match[1].str();
    return strtod_l(number.c_str(), nullptr, cLocale);
}
