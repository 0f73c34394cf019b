// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <clocale>
#include <cstdlib>

#include <QtTest>

// Where a test runs under a decimal-comma locale (EXPECTED_NUMERIC_LOCALE set),
// checks that the C library really took it: a locale that was never generated
// silently stays "C" and would hide a locale fault.
inline void VerifyNumericLocale()
{
    const QByteArray expected = qgetenv("EXPECTED_NUMERIC_LOCALE");
    if (expected.isEmpty())
        return;
    QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), expected);
    QCOMPARE(std::strtod("0.5", nullptr), 0.0);
}
