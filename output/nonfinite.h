// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace output {

// A value that a CSV would have to write as «inf» or «nan», which no reader
// takes for a number: the CSV writers refuse it before they write its line.
// what() names the CSV, the column and the line, in Spanish.
class NonFiniteValue : public std::domain_error {
public:
    // `csv`: the CSV, such as "el CSV de la forma de onda"; `line`: from 1,
    // the header not counted.
    NonFiniteValue(std::string_view csv, std::string_view column, std::uint64_t line);
};

// The name of column `index` of a CSV header ("a,b,c").
std::string_view ColumnName(std::string_view header, std::size_t index);

} // namespace output
