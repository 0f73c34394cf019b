// SPDX-License-Identifier: GPL-3.0-or-later

#include <cmath>
#include <limits>

#include <QtTest>

#include "command/textnumber.h"
#include "numericlocale.h"
#include "textnumberreference.h"

// Runs under whatever locale the environment gives the application object.
// Registered twice: once under "C" and once under es_ES.UTF-8, where the C
// library's own number parsing stops at the '.'.
class TestTextNumber : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void conversion_data();
    void conversion();
    void anyBytesAreSafe();
};

void TestTextNumber::initTestCase()
{
    // Qt Test runs this slot once before the others and skips them if it fails, so a wrong locale
    // setup is reported here.
    VerifyNumericLocale();
}

void TestTextNumber::conversion_data()
{
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("consumed"); // characters the number took

    QTest::newRow("integer") << QByteArray("2000") << 2000.0 << 4;
    QTest::newRow("decimal point") << QByteArray("0.165") << 0.165 << 5;
    // A comma is no decimal separator in any locale: only the "0" is read, so one character is
    // consumed and the value is 0, not 0.165.
    QTest::newRow("decimal comma ends the number") << QByteArray("0,165") << 0.0 << 1;
    QTest::newRow("comma first") << QByteArray(",5") << 0.0 << 0;
    QTest::newRow("negative") << QByteArray("-4") << -4.0 << 2;
    QTest::newRow("plus sign") << QByteArray("+7") << 7.0 << 2;
    QTest::newRow("fraction only") << QByteArray(".5") << 0.5 << 2;
    QTest::newRow("trailing point") << QByteArray("5.") << 5.0 << 2;
    QTest::newRow("trailing letters") << QByteArray("4abc") << 4.0 << 1;
    QTest::newRow("letters first") << QByteArray("abc") << 0.0 << 0;
    QTest::newRow("empty") << QByteArray("") << 0.0 << 0;
    // With no digit there is no number, so the sign is not counted as consumed and the zero must
    // be positive.
    QTest::newRow("sign alone") << QByteArray("-") << 0.0 << 0;
    QTest::newRow("point alone") << QByteArray(".") << 0.0 << 0;
    QTest::newRow("second point ends it") << QByteArray("1.2.3") << 1.2 << 3;
    // Blanks before a number count as consumed, three plus the digit here; blanks after it do not.
    QTest::newRow("leading blanks") << QByteArray("   7") << 7.0 << 4;
    QTest::newRow("leading tab") << QByteArray("\t7") << 7.0 << 2;
    QTest::newRow("trailing blanks") << QByteArray("7   ") << 7.0 << 1;
    QTest::newRow("blank inside ends it") << QByteArray("1 000") << 1.0 << 1;
    QTest::newRow("blank after sign ends it") << QByteArray("- 4") << 0.0 << 0;
    QTest::newRow("exponent") << QByteArray("1.5e3") << 1500.0 << 5;
    QTest::newRow("exponent upper case, signed") << QByteArray("25E-1") << 2.5 << 5;
    // An exponent counts only if it has a digit. Otherwise the number ends before the 'e', so one
    // character is taken here and also in "4e+".
    QTest::newRow("exponent without digits") << QByteArray("4e") << 4.0 << 1;
    QTest::newRow("exponent sign without digits") << QByteArray("4e+") << 4.0 << 1;
    // The C library's strtod would read this as 16; here the number ends at the 'x'.
    QTest::newRow("hex prefix") << QByteArray("0x10") << 0.0 << 1;
    QTest::newRow("inf is no number") << QByteArray("inf") << 0.0 << 0;
    QTest::newRow("nan is no number") << QByteArray("nan") << 0.0 << 0;
    QTest::newRow("too large") << QByteArray("1e999") << inf << 5;
    QTest::newRow("too large, negative") << QByteArray("-1e999") << -inf << 6;
    // 400 digits, the point and one more digit make 402: overflow gives infinity, but the whole
    // text is still consumed.
    QTest::newRow("too large by digits")
        << (QByteArray(400, '9') + ".5") << inf << 402;
    // The twenty-digit exponent does not fit in a 64-bit integer, so a reader that accumulates it
    // must not wrap round.
    QTest::newRow("huge exponent") << QByteArray("1e99999999999999999999") << inf << 22;
    QTest::newRow("subnormal kept") << QByteArray("1e-320") << 1e-320 << 6;
    QTest::newRow("too small") << QByteArray("1e-400") << 0.0 << 6;
    QTest::newRow("too small by zeros")
        << ("0." + QByteArray(400, '0') + "1") << 0.0 << 403;
    QTest::newRow("zero with huge exponent") << QByteArray("0e999") << 0.0 << 5;
    QTest::newRow("non-ASCII after digits") << QByteArray("12\xc3\xb3") << 12.0 << 2;
    // Joined from two literals because a hex escape takes in all hex digits that follow, so
    // "\xb312" would be one escape.
    QTest::newRow("non-ASCII first") << (QByteArray("\xc3\xb3") + "12") << 0.0 << 0;
    // The octal escape ends after three digits, leaving '3', NUL, '4'. The explicit length 3 keeps
    // the bytes after the NUL.
    QTest::newRow("NUL ends it") << QByteArray("3\0004", 3) << 3.0 << 1;
}

void TestTextNumber::conversion()
{
    QFETCH(QByteArray, text);
    QFETCH(double, expected);
    QFETCH(int, consumed);
    const std::string_view view(text.constData(), static_cast<size_t>(text.size()));
    const double actual = command::TextToNumber(view);
    QCOMPARE(actual, expected);
    // QCOMPARE takes 0.0 and -0.0 as equal, so the sign is checked apart.
    QCOMPARE(std::signbit(actual), std::signbit(expected));
    const command::NumberReading reading = command::ReadNumber(view);
    QCOMPARE(reading.value, actual);
    QCOMPARE(reading.consumed, static_cast<size_t>(consumed));
}

void TestTextNumber::anyBytesAreSafe()
{
    // Every sequence of five characters over those that matter to the rule,
    // against an independent reading of it.
    const char alphabet[] = {'0', '5', '.', 'e', '-', '+', ' ', ',', 'x', '\xff'};
    // The array has no terminating NUL, so this is 10 and the loop covers 100000 texts.
    const int size = sizeof alphabet;
    char text[5];
    for (int code = 0; code < size * size * size * size * size; ++code) {
        // The digits of code in base 10, lowest first, pick the characters: 21 gives 1, 2, 0, 0,
        // 0, which is "5.000".
        int c = code;
        for (char& ch : text) {
            ch = alphabet[c % size];
            c /= size;
        }
        const std::string_view view(text, sizeof text);
        const double actual = command::TextToNumber(view);
        const auto [expected, expectedEnd] = ReferenceReadNumber(view);
        const size_t end = command::ReadNumber(view).consumed;
        // Values are compared exactly here, whereas QCOMPARE on doubles allows a small relative
        // difference. The first mismatch ends the test.
        if (actual != expected || std::signbit(actual) != std::signbit(expected) || end != expectedEnd)
            QFAIL(qPrintable(QStringLiteral("'%1' read %2 from %3 characters, expected %4 from %5")
                                 .arg(QString::fromLatin1(text, sizeof text))
                                 .arg(actual)
                                 .arg(end)
                                 .arg(expected)
                                 .arg(expectedEnd)));
    }
}

// This creates a QCoreApplication, which on Unix adopts the environment's locale, so the two
// registrations differ only by their environment.
QTEST_GUILESS_MAIN(TestTextNumber)
#include "tst_textnumber.moc"
