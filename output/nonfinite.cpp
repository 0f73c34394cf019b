// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/nonfinite.h"

#include <QString>

namespace output {

NonFiniteValue::NonFiniteValue(std::string_view csv, std::string_view column, std::uint64_t line)
    : std::domain_error(QStringLiteral("No se escribe %1: «%2» de su fila %3 no es un número finito; los valores de "
                                       "los campos dan un resultado que no cabe en un número de doble precisión.")
                            .arg(QString::fromUtf8(csv.data(), static_cast<qsizetype>(csv.size())),
                                 QString::fromUtf8(column.data(), static_cast<qsizetype>(column.size())),
                                 QString::number(line))
                            .toStdString())
{
}

std::string_view ColumnName(std::string_view header, std::size_t index)
{
    for (; index > 0 && header.find(',') != std::string_view::npos; --index)
        header.remove_prefix(header.find(',') + 1);
    return index == 0 ? header.substr(0, header.find(',')) : std::string_view();
}

} // namespace output
