// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/nonfinite.h"

#include <string>

namespace output {

NonFiniteValue::NonFiniteValue(std::string_view csv, std::string_view column, std::uint64_t line)
    : std::domain_error("No se escribe " + std::string(csv) + ": «" + std::string(column) + "» de su fila "
                        + std::to_string(line) + " no es un número finito; los valores de los campos dan un "
                                                 "resultado que no cabe en un número de doble precisión.")
{
}

std::string_view ColumnName(std::string_view header, std::size_t index)
{
    for (; index > 0 && header.find(',') != std::string_view::npos; --index)
        header.remove_prefix(header.find(',') + 1);
    return index == 0 ? header.substr(0, header.find(',')) : std::string_view();
}

} // namespace output
