/*
 * Tests TNumType, which describes fixed-width numeric types and hands out one shared instance per
 * integer code. Small helpers turn codes into instances and convert between hex text and byte
 * vectors, so expected byte forms can be written as uppercase hex literals. The tests cover each
 * type's metadata and the mapping between codes and a user order. They also cover writing long
 * double values into byte form and reading them back, wrapping, clamping, range checks, decimal
 * text, and the two rules for mixing types. Each data function feeds its rows to the slot of the
 * same name with the "_data" suffix removed, and no slot depends on another.
 */
#include <quillon/numtype.h>

#include "longdouble_p.h"

#include <QtTest>

#include <cstring>

using namespace NS_GvxClass;

namespace {

// The cast accepts any int, including codes outside the enum such as 100 or -1, so the tests can
// probe what inst returns for them.
TNumType* type(int code)
{
    return TNumType::inst(static_cast<ENumType>(code));
}

// Turns a hex literal such as "FEFF" into the bytes {0xFE, 0xFF}, in text order.
QVector<unsigned char> bytes(const char* hex)
{
    const QByteArray raw = QByteArray::fromHex(hex);
    return QVector<unsigned char>(raw.begin(), raw.end());
}

// Does the reverse of bytes, in uppercase so it matches the data literals; {0x2C} becomes "2C".
QByteArray hex(QVector<unsigned char> const& data)
{
    return QByteArray(reinterpret_cast<const char*>(data.constData()), data.size()).toHex().toUpper();
}

// kI64Max is exact only where long double has at least 63 significand bits, and the rows using it
// assume that.
const long double kI64Max = 9223372036854775807.0L;
const long double kI64Min = -9223372036854775808.0L;

} // namespace

class TestNumType : public QObject
{
    Q_OBJECT

private slots:
    // There is one row per known code, plus code 100, which reports "void", length 1, not integer
    // and no value.
    void descriptions_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("integer");
        QTest::addColumn<bool>("isSigned");
        QTest::addColumn<bool>("hasValue");
        QTest::newRow("sint32") << 0 << "sint32" << 4 << true << true << true;
        QTest::newRow("uint32") << 1 << "uint32" << 4 << true << false << true;
        QTest::newRow("f32") << 2 << "f32" << 4 << false << false << true;
        QTest::newRow("sint8") << 3 << "sint8" << 1 << true << true << true;
        QTest::newRow("uint8") << 4 << "uint8" << 1 << true << false << true;
        QTest::newRow("sint64") << 5 << "sint64" << 8 << true << true << true;
        QTest::newRow("f64") << 6 << "f64" << 8 << false << false << true;
        QTest::newRow("sint16") << 7 << "sint16" << 2 << true << true << true;
        QTest::newRow("uint16") << 8 << "uint16" << 2 << true << false << true;
        QTest::newRow("none") << 100 << "void" << 1 << false << false << false;
    }
    void descriptions()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(bool, integer);
        QFETCH(bool, isSigned);
        QFETCH(bool, hasValue);
        TNumType* t = type(code);
        QVERIFY(t);
        QCOMPARE(int(t->getNumType()), code);
        QCOMPARE(t->getText(), text);
        QCOMPARE(t->getByteLength(), length);
        // reportedSigned starts as the opposite of the expected answer, so the next comparison
        // fails unless isIntType writes through the pointer.
        bool reportedSigned = !isSigned;
        QCOMPARE(t->isIntType(&reportedSigned), integer);
        QCOMPARE(reportedSigned, isSigned);
        // A null out-pointer must be accepted and must give the same result.
        QCOMPARE(t->isIntType(nullptr), integer);
        QCOMPARE(t->isTypeOfValue(), hasValue);
        QCOMPARE(t, type(code)); // one instance per type
        QVERIFY(t->sameAs(type(code)));
        // The other code is 1 when code is 0 and 0 otherwise, so sameAs is always checked against
        // a different type.
        QVERIFY(!t->sameAs(type(code == 0 ? 1 : 0)));
        // memory(0) yields byteLength bytes, except code 100, which yields four bytes even though
        // its length reads 1.
        QCOMPARE(t->memory(0).size(), code == 100 ? 4 : length);
    }

    void unknownCodesHaveNoType()
    {
        // These codes sit just outside the known set (0–8 and 100), and each must yield null.
        for (int code : {9, 10, 99, 101, -1})
            QVERIFY2(!type(code), qPrintable(QString::number(code)));
    }

    void pointerOverloads()
    {
        // Only the pointer's static type picks the overload, and each call passes null.
        QCOMPARE(TNumType::inst(static_cast<signed char const*>(nullptr))->getNumType(), I8);
        QCOMPARE(TNumType::inst(static_cast<unsigned char const*>(nullptr))->getNumType(), N8);
        QCOMPARE(TNumType::inst(static_cast<short const*>(nullptr))->getNumType(), I16);
        QCOMPARE(TNumType::inst(static_cast<unsigned short const*>(nullptr))->getNumType(), N16);
        QCOMPARE(TNumType::inst(static_cast<int const*>(nullptr))->getNumType(), I32);
        QCOMPARE(TNumType::inst(static_cast<unsigned int const*>(nullptr))->getNumType(), N32);
        QCOMPARE(TNumType::inst(static_cast<float const*>(nullptr))->getNumType(), F32);
        QCOMPARE(TNumType::inst(static_cast<long long const*>(nullptr))->getNumType(), I64);
        QCOMPARE(TNumType::inst(static_cast<double const*>(nullptr))->getNumType(), F64);
        // numTypeOfPointer reports uint32.
        QCOMPARE(TNumType::numTypeOfPointer()->getNumType(), N32);
    }

    void userOrder()
    {
        // In user order, integers go from narrow to wide with signed before unsigned, then f32,
        // f64 and void last.
        const int codes[] = {3, 4, 7, 8, 0, 1, 5, 2, 6, 100};
        for (int order = 0; order < 10; ++order) {
            QCOMPARE(int(TNumType::order2NumType(order)), codes[order]);
            QCOMPARE(TNumType::numType2Order(static_cast<ENumType>(codes[order])), order);
        }
        // Orders outside 0–9 map to code 100.
        QCOMPARE(int(TNumType::order2NumType(-1)), 100);
        QCOMPARE(int(TNumType::order2NumType(10)), 100);
        // Codes without a type map to order 9, the same as void.
        QCOMPARE(TNumType::numType2Order(static_cast<ENumType>(9)), 9);
        QCOMPARE(TNumType::numType2Order(static_cast<ENumType>(-1)), 9);
    }

    // Byte form and back: memory, fill, value and binary agree.
    void byteForm_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<long double>("input");
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<long double>("readBack");

        const auto row = [](const char* name, int code, long double input, const char* form, long double readBack) {
            QTest::newRow(name) << code << input << QByteArray(form) << readBack;
        };
        // Integer inputs are truncated toward zero and then wrapped modulo the width; uint8 300
        // gives 300 − 256 = 44 = 0x2C. Bytes are little-endian, so sint16 -2 is "FEFF".
        row("uint8 300 wraps", 4, 300, "2C", 44);
        row("sint8 -1.9 truncates", 3, -1.9L, "FF", -1);
        row("sint8 200 wraps", 3, 200, "C8", -56);
        row("sint16 -2", 7, -2, "FEFF", -2);
        row("uint16 -1 wraps", 8, -1, "FFFF", 65535);
        row("sint32 min", 0, -2147483648.0L, "00000080", -2147483648.0L);
        row("uint32 max", 1, 4294967295.0L, "FFFFFFFF", 4294967295.0L);
        row("uint32 2^32 wraps", 1, 4294967296.0L, "00000000", 0);
        row("sint64 max", 5, kI64Max, "FFFFFFFFFFFFFF7F", kI64Max);
        row("sint64 min", 5, kI64Min, "0000000000000080", kI64Min);
        row("sint64 2^53+1 exact", 5, kTwo53 + 1, "0100000000002000", kTwo53 + 1);
        row("sint64 2^63-1 exact", 5, kTwo63 - 1, "FFFFFFFFFFFFFF7F", kTwo63 - 1);
        // The sint64 rows need exact wrapping beyond double precision; kTwo63 comes back as the
        // minimum.
        row("sint64 2^63 wraps", 5, kTwo63, "0000000000000080", kI64Min);
        row("sint64 2^64-1 wraps", 5, kTwo64 - 1, "FFFFFFFFFFFFFFFF", -1);
        row("sint64 2^64 wraps", 5, kTwo64, "0000000000000000", 0);
        // Only the low 32 bits survive, FFFFFFFE, which is written low byte first as "FEFFFFFF".
        row("uint32 from 2^64-2", 1, kTwo64 - 2, "FEFFFFFF", 4294967294.0L);
        row("f32 1.0", 2, 1, "0000803F", 1);
        row("f32 0.1 rounds", 2, 0.1L, "CDCCCC3D", static_cast<float>(0.1L));
        row("f64 1.0", 6, 1, "000000000000F03F", 1);
        row("f64 0.1 rounds", 6, 0.1L, "9A9999999999B93F", static_cast<double>(0.1L));
        // Void writes four zero bytes and reads back 0.
        row("none", 100, 5, "00000000", 0);
    }
    void byteForm()
    {
        QFETCH(int, code);
        QFETCH(long double, input);
        QFETCH(QByteArray, form);
        QFETCH(long double, readBack);
        TNumType* t = type(code);
        const QVector<unsigned char> memory = t->memory(input);
        QCOMPARE(hex(memory), form);
        QCOMPARE_LD(t->value(memory), readBack);
        // Reading through a raw pointer must agree with reading the vector.
        QCOMPARE_LD(t->value(static_cast<void const*>(memory.constData())), readBack);

        // Copying the byte form into a zeroed 64-bit word gives the expected bits only on a
        // little-endian host; for void the expectation stays 0.
        unsigned long long expectedBits = 0;
        if (t->isTypeOfValue())
            std::memcpy(&expectedBits, memory.constData(), memory.size());
        QCOMPARE(t->binary(memory), expectedBits);
        QCOMPARE(t->binary(memory.constData()), expectedBits);

        // fill writes the same bytes into raw memory and nothing beyond the type
        QVector<unsigned char> raw(10, 0xAA);
        t->fill(raw.data(), input);
        // The 0xAA sentinel shows that fill writes exactly the type's width and, for void, writes
        // nothing.
        const QVector<unsigned char> expectedRaw = t->isTypeOfValue()
                                                       ? memory + QVector<unsigned char>(10 - memory.size(), 0xAA)
                                                       : QVector<unsigned char>(10, 0xAA);
        QCOMPARE(hex(raw), hex(expectedRaw));
    }

    void readingSignExtends_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<long double>("value");
        QTest::addColumn<qulonglong>("bits");
        // value sign-extends signed types, while binary returns the raw bits zero-extended; sint8
        // FF reads as -1 but gives bits 255.
        QTest::newRow("sint8 FF") << 3 << QByteArray("FF") << -1.0L << 255ull;
        QTest::newRow("uint8 FF") << 4 << QByteArray("FF") << 255.0L << 255ull;
        QTest::newRow("sint16 0080") << 7 << QByteArray("0080") << -32768.0L << 0x8000ull;
        QTest::newRow("sint32 FFFFFFFF") << 0 << QByteArray("FFFFFFFF") << -1.0L << 0xFFFFFFFFull;
        // Only the type's byte length is read, so uint8 over "0102" sees only 0x01.
        QTest::newRow("extra bytes ignored") << 4 << QByteArray("0102") << 1.0L << 1ull;
        QTest::newRow("f32 1.0 bits") << 2 << QByteArray("0000803F") << 1.0L << 0x3F800000ull;
        QTest::newRow("sint64 all ones") << 5 << QByteArray("FFFFFFFFFFFFFFFF") << -1.0L << ~0ull;
        // Void reads as 0 with no bits, whatever the bytes hold.
        QTest::newRow("none") << 100 << QByteArray("FFFFFFFF") << 0.0L << 0ull;
    }
    void readingSignExtends()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, form);
        QFETCH(long double, value);
        QFETCH(qulonglong, bits);
        QCOMPARE_LD(type(code)->value(bytes(form.constData())), value);
        QCOMPARE(type(code)->binary(bytes(form.constData())), bits);
    }

    void convertBoundLimit_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<long double>("input");
        QTest::addColumn<long double>("converted");
        QTest::addColumn<long double>("bounded");
        QTest::addColumn<bool>("inLimit");

        const long double nan = std::numeric_limits<long double>::quiet_NaN();
        const auto row = [](const char* name, int code, long double in, long double conv, long double bound, bool lim) {
            QTest::newRow(name) << code << in << conv << bound << lim;
        };
        // convert wraps the same way the byte form does, bound clamps to the range but keeps
        // fractions (3.7 stays 3.7), and isInlimit reports whether the input lies in range.
        row("sint8 3.7", 3, 3.7L, 3, 3.7L, true);
        row("sint8 200", 3, 200, -56, 127, false);
        row("sint8 -200", 3, -200, 56, -128, false);
        row("sint8 -128", 3, -128, -128, -128, true);
        // For NaN, convert gives 0, bound gives the minimum -128, and isInlimit reports false.
        row("sint8 nan", 3, nan, 0, -128, false);
        row("uint8 256", 4, 256, 0, 255, false);
        row("uint16 -1", 8, -1, 65535, 0, false);
        row("sint16 70000", 7, 70000, 4464, 32767, false);
        row("uint32 -1", 1, -1, 4294967295.0L, 0, false);
        row("uint32 2^32", 1, 4294967296.0L, 0, 4294967295.0L, false);
        row("uint32 max", 1, 4294967295.0L, 4294967295.0L, 4294967295.0L, true);
        // -2^31 − 1 wraps around to 2^31 − 1.
        row("sint32 -2^31-1", 0, -2147483649.0L, 2147483647.0L, -2147483648.0L, false);
        row("sint64 max", 5, kI64Max, kI64Max, kI64Max, true);
        row("sint64 2^63", 5, kTwo63, kI64Min, kI64Max, false);
        row("sint64 -2^63-1", 5, -kTwo63 - 1, kI64Max, kI64Min, false);
        row("sint64 2^64-1", 5, kTwo64 - 1, -1, kI64Max, false);
        row("f32 0.1", 2, 0.1L, static_cast<float>(0.1L), 0.1L, true);
        // convert to f32 overflows to infinity, but bound leaves 1e300 alone and isInlimit reports
        // true.
        row("f32 huge", 2, 1e300L, std::numeric_limits<float>::infinity(), 1e300L, true);
        row("f64 0.1 unchanged", 6, 0.1L, 0.1L, 0.1L, true);
        // Void converts with f32 rounding yet reports false for isInlimit.
        row("none 0.1", 100, 0.1L, static_cast<float>(0.1L), 0.1L, false);
    }
    void convertBoundLimit()
    {
        QFETCH(int, code);
        QFETCH(long double, input);
        QFETCH(long double, converted);
        QFETCH(long double, bounded);
        QFETCH(bool, inLimit);
        QCOMPARE_LD(type(code)->convert(input), converted);
        QCOMPARE_LD(type(code)->bound(input), bounded);
        QCOMPARE(type(code)->isInlimit(input), inLimit);
    }

    void decimalText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<long double>("input");
        QTest::addColumn<QString>("text");
        // Integer types are converted first and then printed as exact decimals, so sint8 255
        // prints "-1" and 2^53 + 1 keeps its last digit.
        QTest::newRow("sint8 255") << 3 << 255.0L << "-1";
        QTest::newRow("uint8 -1") << 4 << -1.0L << "255";
        QTest::newRow("sint16 -7.9") << 7 << -7.9L << "-7";
        QTest::newRow("uint32 max") << 1 << 4294967295.0L << "4294967295";
        QTest::newRow("sint64 max") << 5 << kI64Max << "9223372036854775807";
        QTest::newRow("sint64 min") << 5 << kI64Min << "-9223372036854775808";
        QTest::newRow("sint64 2^53+1") << 5 << kTwo53 + 1 << "9007199254740993";
        // Floats print with six significant digits, giving "1.23457e+06" for 1234567. 1e-7 prints
        // "0", and f32 12.8 still prints "12.8" after rounding to float.
        QTest::newRow("f64 tenth millionth") << 6 << 1e-7L << "0";
        QTest::newRow("f64 12.8") << 6 << 12.8L << "12.8";
        QTest::newRow("f32 12.8") << 2 << 12.8L << "12.8";
        QTest::newRow("f64 large") << 6 << 1234567.0L << "1.23457e+06";
        // Void prints an empty string.
        QTest::newRow("none") << 100 << 5.0L << "";
    }
    void decimalText()
    {
        QFETCH(int, code);
        QFETCH(long double, input);
        QFETCH(QString, text);
        QCOMPARE(type(code)->fmt2Text(input), text);
    }

    // Every pair of the mixing table, in user order; the table is symmetric.
    void mixedWithoutCalculation()
    {
        // Rows and columns follow user order, and the diagonal yields the same type. Mixed
        // signedness widens, so sint8 with uint8 gives sint16. uint32 with sint64 gives sint64,
        // sint32 or wider with f32 gives f64, and void yields the other operand.
        const char* const table[10][10] = {
            {"sint8", "sint16", "sint16", "sint32", "sint32", "sint64", "sint64", "f32", "f64", "sint8"},
            {"sint16", "uint8", "sint16", "uint16", "sint32", "uint32", "sint64", "f32", "f64", "uint8"},
            {"sint16", "sint16", "sint16", "sint32", "sint32", "sint64", "sint64", "f32", "f64", "sint16"},
            {"sint32", "uint16", "sint32", "uint16", "sint32", "uint32", "sint64", "f32", "f64", "uint16"},
            {"sint32", "sint32", "sint32", "sint32", "sint32", "sint64", "sint64", "f64", "f64", "sint32"},
            {"sint64", "uint32", "sint64", "uint32", "sint64", "uint32", "sint64", "f64", "f64", "uint32"},
            {"sint64", "sint64", "sint64", "sint64", "sint64", "sint64", "sint64", "f64", "f64", "sint64"},
            {"f32", "f32", "f32", "f32", "f64", "f64", "f64", "f32", "f64", "f32"},
            {"f64", "f64", "f64", "f64", "f64", "f64", "f64", "f64", "f64", "f64"},
            {"sint8", "uint8", "sint16", "uint16", "sint32", "uint32", "sint64", "f32", "f64", "void"},
        };
        for (int row = 0; row < 10; ++row) {
            for (int column = 0; column < 10; ++column) {
                // Both operands come from order2NumType, so every order 0–9 is covered, void
                // included.
                TNumType* a = TNumType::inst(TNumType::order2NumType(row));
                TNumType* b = TNumType::inst(TNumType::order2NumType(column));
                TNumType* mixed = TNumType::mixedTypeNoneCal(a, b);
                QVERIFY(mixed);
                QVERIFY2(
                    mixed->getText() == QLatin1String(table[row][column]),
                    qPrintable(QStringLiteral("%1 with %2 gave %3").arg(a->getText(), b->getText(), mixed->getText())));
                // The result must be the shared instance for its code, not a separate object.
                QCOMPARE(mixed, type(mixed->getNumType()));
            }
        }
    }

    void mixedWithCalculation_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("mixed");
        // With calculation the result widens further than without. uint8 with sint16 gives sint64,
        // and f32 with f32 or void with sint8 gives f64.
        QTest::newRow("uint8 sint16") << 4 << 7 << 5;
        QTest::newRow("sint64 uint32") << 5 << 1 << 5;
        QTest::newRow("sint32 f32") << 0 << 2 << 6;
        QTest::newRow("f32 f32") << 2 << 2 << 6;
        QTest::newRow("none sint8") << 100 << 3 << 6;
    }
    void mixedWithCalculation()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, mixed);
        QCOMPARE(int(TNumType::mixedTypeWithCal(type(a), type(b))->getNumType()), mixed);
        // Swapping the operands must not change the result.
        QCOMPARE(int(TNumType::mixedTypeWithCal(type(b), type(a))->getNumType()), mixed);
    }
};

// QTEST_APPLESS_MAIN builds main without a QApplication, and the moc include supplies the
// meta-object for this class, which is declared inside this .cpp file.
QTEST_APPLESS_MAIN(TestNumType)
#include "tst_numtype.moc"
