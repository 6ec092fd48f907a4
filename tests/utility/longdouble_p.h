/*
 * Lets long double values serve as Qt Test data columns and be compared exactly. When a comparison
 * fails, the message prints both values with 21 significant digits, so two values that differ only
 * in their last bits still print differently.
 */
#pragma once

// Extended-precision values in Qt Test tables and comparisons.

#include <QMetaType>
#include <QString>
#include <QtTest>

#include <cmath>
#include <cstdio>

// Registers long double with the meta-type system, so QTest::addColumn<long double> and QFETCH
// accept it.
Q_DECLARE_METATYPE(long double)

inline QByteArray ldText(long double value)
{
    // 64 bytes easily hold 21 significant digits plus sign, point and exponent. If the text were
    // ever longer, snprintf would truncate it rather than write past the end.
    char text[64];
    std::snprintf(text, sizeof text, "%.21Lg", value);
    return text;
}

// Exact comparison; two NaNs count as equal here.
#define QCOMPARE_LD(actual, expected)                                                                                  \
    do {                                                                                                               \
        const long double a_ = (actual);                                                                               \
        const long double e_ = (expected);                                                                             \
        QVERIFY2(a_ == e_ || (std::isnan(a_) && std::isnan(e_)),                                                       \
                 QByteArray("actual " + ldText(a_) + ", expected " + ldText(e_)).constData());                         \
    } while (false)

// 2^53, 2^63 and 2^64 are written out in full with the L suffix, so each is exact in long double.
// 2^53 is the point above which double no longer holds every integer.
constexpr long double kTwo53 = 9007199254740992.0L;
constexpr long double kTwo63 = 9223372036854775808.0L;
constexpr long double kTwo64 = 18446744073709551616.0L;
