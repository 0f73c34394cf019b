// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include "output/pointcsv.h"

namespace output {

// A save dialog's filter for each CSV format, the same in every export, so
// that the chosen filter says the format.
inline QString CsvFilter(CsvFormat format)
{
    return format == CsvFormat::Spreadsheet ? QStringLiteral("CSV para hoja de cálculo (punto y coma, coma decimal) (*.csv)")
                                            : QStringLiteral("Valores separados por comas (*.csv)");
}

inline QString CsvFilters()
{
    return CsvFilter(CsvFormat::Plain) + QStringLiteral(";;") + CsvFilter(CsvFormat::Spreadsheet);
}

inline CsvFormat CsvFormatOf(const QString& filter)
{
    return filter == CsvFilter(CsvFormat::Spreadsheet) ? CsvFormat::Spreadsheet : CsvFormat::Plain;
}

} // namespace output
