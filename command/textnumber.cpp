// SPDX-License-Identifier: GPL-3.0-or-later

#include "command/textnumber.h"

#include <charconv>
#include <limits>

#include <QByteArray>
#include <QString>

namespace command {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Exponents are capped while they are read; a cap this far beyond the double
// range changes no result and keeps the arithmetic from overflowing.
constexpr long long kExponentCap = 1'000'000'000;

} // namespace

double TextToNumber(std::string_view text) noexcept
{
    return ReadNumber(text).value;
}

NumberReading ReadNumber(std::string_view text) noexcept
{
    const char* p = text.data();
    const char* const end = p + text.size();

    while (p != end && (*p == ' ' || *p == '\t'))
        ++p;

    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const char* const numberStart = p;

    // Decimal exponent of the first significant digit, for an out-of-range result.
    long long leadExponent = 0;
    bool significant = false;
    int digits = 0;
    for (; p != end && IsDigit(*p); ++p, ++digits) {
        if (significant)
            ++leadExponent;
        else if (*p != '0')
            significant = true;
    }
    if (p != end && *p == '.') {
        ++p;
        for (; p != end && IsDigit(*p); ++p, ++digits) {
            if (!significant) {
                --leadExponent;
                significant = *p != '0';
            }
        }
    }
    if (digits == 0)
        return {};

    if (p != end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        bool negativeExponent = false;
        if (q != end && (*q == '+' || *q == '-')) {
            negativeExponent = *q == '-';
            ++q;
        }
        if (q != end && IsDigit(*q)) {
            long long exponent = 0;
            for (; q != end && IsDigit(*q); ++q) {
                if (exponent < kExponentCap)
                    exponent = exponent * 10 + (*q - '0');
            }
            leadExponent += negativeExponent ? -exponent : exponent;
            p = q;
        }
    }

    double magnitude = 0;
    const auto [ptr, ec] = std::from_chars(numberStart, p, magnitude, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Only a number of at least 1 can be too large; anything else was too small.
        magnitude = leadExponent >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc() || ptr != p) {
        return {}; // cannot happen for the prefix scanned above
    }
    return {negative ? -magnitude : magnitude, static_cast<std::size_t>(p - text.data())};
}

NumberReading ReadNumber(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return ReadNumber(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

double TextToNumber(const QString& text)
{
    return ReadNumber(text).value;
}

} // namespace command
