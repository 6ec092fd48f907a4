/*
 * Exercises TFmtVal, a number that carries a type code and a display format, through Qt Test
 * slots, most of them driven by a matching _data table. Helpers in the anonymous namespace build
 * typed values, turn them into QDataStream bytes or an XML document, and load them back.
 * ExternalHolder lets tests watch how TFmtVal reads, writes and frees storage owned elsewhere. The
 * tables use raw codes: types 0 sint32, 1 uint32, 2 f32, 3 sint8, 4 uint8, 5 sint64, 6 f64, 7
 * sint16, 8 uint16 and 100 the automatic type; formats 0 to 4 are DEC, HEX, BIN, ASCII and
 * FORMAT_NONE.
 */
#include "msgcatcher.h"

#include <quillon/fmtval.h>
#include <quillon/msgbox.h>
#include <quillon/xmlio.h>

#include "longdouble_p.h"

#include <QDataStream>
#include <QtTest>

using namespace NS_GvxClass;

namespace {

// Collects what the library sends to the user.
// A view on storage kept elsewhere.
class ExternalHolder : public TFmtVal::TVal
{
public:
    // Stores only pointers: the storage vector and the destruction counter belong to the caller
    // and must outlive the holder.
    ExternalHolder(QVector<unsigned char>* storage, bool deleteWithValue, int* destroyed)
        : m_storage(storage)
        , m_delete(deleteWithValue)
        , m_destroyed(destroyed)
    {
    }
    // Counting destructions lets copiesAndHolders tell whether TFmtVal deleted the holder when it
    // went away.
    ~ExternalHolder() override { ++*m_destroyed; }
    // The returned flag decides ownership: copiesAndHolders expects a holder made with true to be
    // destroyed along with its TFmtVal, and one made with false to survive it.
    bool shouldDelOnFmtValDestroyed() const override { return m_delete; }
    // Returns a copy of the shared bytes, so each read sees the latest write made through this
    // holder.
    QVector<unsigned char> val() const override { return *m_storage; }
    // Writes go straight into the caller's vector, which is how the test sees an assignment of 300
    // become the bytes 0x2C 0x01 0 0.
    void setVal(QVector<unsigned char> const& bytes) override { *m_storage = bytes; }

private:
    QVector<unsigned char>* m_storage;
    bool m_delete;
    int* m_destroyed;
};

// Shorthand so byte lists can be written inline, as in bytes({7, 0, 0, 0}).
QVector<unsigned char> bytes(std::initializer_list<unsigned char> list)
{
    return QVector<unsigned char>(list);
}

// Quiet NaN, used to check that comparisons fail on it and that it still counts as true.
const long double kNaN = std::numeric_limits<long double>::quiet_NaN();
// Limits of a signed 64-bit integer as long double, so they fit the long double value columns of
// the tables.
const long double kI64Max = 9223372036854775807.0L;
const long double kI64Min = -9223372036854775808.0L;

// A value of a type, shown in a format.
TFmtVal valueOf(int code, long double v, int format = DEC)
{
    // The constructor sets the type and value; the format is applied next.
    TFmtVal value(static_cast<ENumType>(code), v);
    // retvValAndFormat takes the format of the temporary but also its value, as
    // typeAndFormatTransfers shows, so the zero it carries replaces v here.
    value.retvValAndFormat(TFmtVal(static_cast<ENumFormat>(format), 0LL));
    // Setting v again after the format copy is what keeps it; swapping these two lines would leave
    // every helper-built value at zero.
    value.setValue(v);
    return value;
}

QByteArray streamBytes(TFmtVal const& value)
{
    // Uses a stream with default settings; the 16-byte size checks elsewhere are made against this
    // form.
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << value;
    return data;
}

// The document a value saved under "v" makes.
QByteArray xmlOf(TFmtVal const& value)
{
    // The root element is named doc, and loadFrom checks that the loader is back on it after
    // reading.
    NS_UTLib::TXmlWriter writer(QStringLiteral("doc"));
    value.save(writer, QStringLiteral("v"));
    QByteArray xml;
    writer.save(xml);
    return xml;
}

// Loads "v" from a document into `value`; the loader must stay at the root.
void loadFrom(QByteArray const& xml, TFmtVal& value)
{
    NS_UTLib::TXmlLoader loader(xml);
    // A failing QVERIFY or QCOMPARE here returns only from this helper, yet QtTest still marks the
    // calling test as failed.
    QVERIFY(loader.isValid());
    value.load(loader, QStringLiteral("v"));
    // load must leave the loader on the root whether or not a v element existed.
    QCOMPARE(loader.getTag(), QStringLiteral("doc"));
}

QByteArray document(const char* element)
{
    // Wraps a hand-written element in an XML declaration and a doc root so loadFrom can read it.
    return QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<doc>") + element + "</doc>";
}

} // namespace

// Each private slot is a test; a slot named X_data supplies rows that QFETCH reads in slot X,
// which runs once per row.
class TestFmtVal : public QObject
{
    Q_OBJECT

private slots:
    void constructionDefaults()
    {
        // Default construction gives sint32 zero shown in decimal.
        TFmtVal plain;
        QCOMPARE(plain.getNumType(), I32);
        QCOMPARE(plain.getValText(), QStringLiteral("0"));
        QCOMPARE_LD(plain.value(), 0);

        // A long long with a format selects sint64 and keeps the hex format, so the maximum prints
        // in full.
        TFmtVal big(HEX, 0x7FFFFFFFFFFFFFFFLL);
        QCOMPARE(big.getNumType(), I64);
        QCOMPARE(big.value_i64(), 0x7FFFFFFFFFFFFFFFLL);
        QCOMPARE(big.getValText(), QStringLiteral("0x7FFFFFFFFFFFFFFF"));

        // Code 9 is outside the known types; the constructor falls back to sint32 but keeps the
        // value.
        TFmtVal unknownType(static_cast<ENumType>(9), 5);
        QCOMPARE(unknownType.getNumType(), I32);
        QCOMPARE(unknownType.value_i64(), 5);

        QCOMPARE(TFmtVal::NUM_VAL_0.value_i64(), 0);
        QCOMPARE(TFmtVal::NUM_VAL_1.value_i64(), 1);
        QCOMPARE(TFmtVal::NUM_VAL_1_MINUS.value_i64(), -1);
        QCOMPARE(TFmtVal::NUM_VAL_1_MINUS.getNumType(), I32);
        // NUM_VAL_PI is f32, so it is compared against a float literal; E prints with six
        // significant digits as 2.71828.
        QCOMPARE(TFmtVal::NUM_VAL_PI.getNumType(), F32);
        QCOMPARE_LD(TFmtVal::NUM_VAL_PI.value(), 3.141592653f);
        QCOMPARE_LD(TFmtVal::NUM_VAL_E.value(), 2.718281828f);
        QCOMPARE(TFmtVal::NUM_VAL_E.getValText(), QStringLiteral("2.71828"));
    }

    // Type, value and format chosen from the text.
    void parseText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<long double>("value");
        QTest::addColumn<QString>("shown");

        const auto row = [](const char* text, int type, long double value, const char* shown) {
            QTest::newRow(text) << QString::fromLatin1(text) << type << value << QString::fromLatin1(shown);
        };
        // Decimal integers that fit sint32 stay code 0, including -2147483648; those above, up to
        // 4294967295, become uint32; wider ones become sint64; a leading plus is dropped from the
        // shown text.
        row("26", 0, 26, "26");
        row("-5", 0, -5, "-5");
        row("+7", 0, 7, "7");
        row("-2147483648", 0, -2147483648.0L, "-2147483648");
        row("2147483648", 1, 2147483648.0L, "2147483648");
        row("3000000000", 1, 3000000000.0L, "3000000000");
        row("4294967295", 1, 4294967295.0L, "4294967295");
        row("5000000000", 5, 5000000000.0L, "5000000000");
        row("-3000000000", 5, -3000000000.0L, "-3000000000");
        // 9007199254740993 is 2^53 + 1 and must stay exact, which a double could not hold.
        row("9007199254740993", 5, kTwo53 + 1, "9007199254740993");
        row("9223372036854775807", 5, kI64Max, "9223372036854775807");
        row("-9223372036854775808", 5, kI64Min, "-9223372036854775808");
        // Decimal text past the sint64 range clamps to its limits, so 18446744073709551615 gives
        // the maximum.
        row("18446744073709551615", 5, kI64Max, "9223372036854775807");
        row("-99999999999999999999", 5, kI64Min, "-9223372036854775808");
        // Hex picks uint32 up to 0xFFFFFFFF and sint64 above, prints upper-case digits after 0x,
        // and a full 16-digit hex is read as raw 64 bits, so 0xFFFFFFFFFFFFFFFF is -1 and not a
        // clamp.
        row("0x1a", 1, 26, "0x1A");
        row("0X1F", 1, 31, "0x1F");
        row("0xFFFFFFFF", 1, 4294967295.0L, "0xFFFFFFFF");
        row("0x100000000", 5, 4294967296.0L, "0x100000000");
        row("0x7FFFFFFFFFFFFFFF", 5, kI64Max, "0x7FFFFFFFFFFFFFFF");
        row("0x8000000000000000", 5, kI64Min, "0x8000000000000000");
        row("0xFFFFFFFFFFFFFFFF", 5, -1, "0xFFFFFFFFFFFFFFFF");
        // A decimal point or an exponent selects f32, so 12.8 is compared at float precision.
        row("12.8", 2, 12.8f, "12.8");
        row("1e3", 2, 1000, "1000");
        row("-1.5e3", 2, -1500, "-1500");
    }
    void parseText()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(long double, value);
        QFETCH(QString, shown);
        // Starting as sint8 -3 proves the parse replaces both type and value; an empty returned
        // message means success.
        TFmtVal parsed(I8, -3);
        QCOMPARE(parsed.retvInfoFrmText(text), QString());
        QCOMPARE(int(parsed.getNumType()), type);
        QCOMPARE_LD(parsed.value(), value);
        QCOMPARE(parsed.getValText(), shown);

        // The static helpers must agree with the member parse on the same text; numType accepts a
        // null ok pointer.
        bool ok = false;
        QCOMPARE_LD(TFmtVal::value(text, &ok), value);
        QVERIFY(ok);
        QCOMPARE(int(TFmtVal::numType(text, nullptr)), type);
    }

    void invalidText_data()
    {
        QTest::addColumn<QString>("text");
        // Each row must be refused whole: blanks are not trimmed, a digit is needed on both sides
        // of the point, hex allows at most 16 digits, and binary, character and placeholder forms
        // are not numbers.
        QTest::newRow("point without decimals") << "12.";
        QTest::newRow("no leading digit") << ".5";
        QTest::newRow("leading blank") << " 5";
        QTest::newRow("trailing blank") << "5 ";
        QTest::newRow("17 hex digits") << "0x12345678901234567";
        QTest::newRow("binary") << "0b101";
        QTest::newRow("character") << "'A'";
        QTest::newRow("empty") << "";
        QTest::newRow("place marker") << "%1";
    }
    void invalidText()
    {
        QFETCH(QString, text);
        // The sint8 -3 is built in hex so the kept value can be read back through getValText.
        TFmtVal kept = valueOf(I8, -3, HEX);
        QCOMPARE(kept.retvInfoFrmText(text), QStringLiteral("[ %1 ]is invalid number text!").arg(text));
        QCOMPARE(kept.getNumType(), I8);
        // Hex output is the 64-bit two's complement even for sint8, so -3 shows sixteen digits.
        QCOMPARE(kept.getValText(), QStringLiteral("0xFFFFFFFFFFFFFFFD"));

        long double value = 42;
        ENumType type = F64;
        ENumFormat format = HEX;
        // On failure info returns false and leaves value and type alone, but still sets format to
        // FORMAT_NONE.
        QVERIFY(!TFmtVal::info(text, value, type, format));
        QCOMPARE_LD(value, 42);
        QCOMPARE(type, F64);
        QCOMPARE(format, FORMAT_NONE);
        bool ok = true;
        // value returns 0 with ok cleared, and numType gives NONE.
        QCOMPARE_LD(TFmtVal::value(text, &ok), 0);
        QVERIFY(!ok);
        QCOMPARE(TFmtVal::numType(text, &ok), NONE);
        QCOMPARE(TFmtVal::numFormat(text), FORMAT_NONE);
    }

    void numFormatOfText()
    {
        QCOMPARE(TFmtVal::numFormat(QStringLiteral("12")), DEC);
        QCOMPARE(TFmtVal::numFormat(QStringLiteral("-1.5")), DEC);
        QCOMPARE(TFmtVal::numFormat(QStringLiteral("0xA")), HEX);
        // Binary text is not an accepted input even though BIN exists as an output format.
        QCOMPARE(TFmtVal::numFormat(QStringLiteral("0b1")), FORMAT_NONE);
    }

    void parseIntoFixedType_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("resultType");
        QTest::addColumn<long double>("value");
        QTest::addColumn<QString>("shown");

        const QString hexFloat = QStringLiteral("you can not define a float value use hex-format!");
        const QString notNumber = QStringLiteral("value must be decimal(like 23,12.8),hex(like 0x1A23)!");
        const auto row = [](const char* name, const char* text, int type, QString const& message, int resultType,
                            long double value, const char* shown) {
            QTest::newRow(name) << QString::fromLatin1(text) << type << message << resultType << value
                                << QString::fromLatin1(shown);
        };
        // With a fixed integer type, out-of-range text clamps to the type's limits (300 and 0x1FF
        // give 255, -5 gives 0) and fractions truncate toward zero, so 12.8 becomes 12.
        row("uint8 clamps high", "300", 4, {}, 4, 255, "255");
        row("uint8 clamps negative", "-5", 4, {}, 4, 0, "0");
        row("sint8 float truncates", "12.8", 3, {}, 3, 12, "12");
        row("sint32 float", "-1.5e3", 0, {}, 0, -1500, "-1500");
        row("uint8 hex", "0x1F", 4, {}, 4, 31, "0x1F");
        row("uint8 hex clamps", "0x1FF", 4, {}, 4, 255, "0xFF");
        row("sint64 exact", "9223372036854775807", 5, {}, 5, kI64Max, "9223372036854775807");
        row("sint64 near 2^53", "-9007199254740993", 5, {}, 5, -kTwo53 - 1, "-9007199254740993");
        // Free parsing reads 0xFFFFFFFFFFFFFFFF as -1, but a fixed sint64 clamps it to the maximum
        // instead.
        row("sint64 hex clamps", "0xFFFFFFFFFFFFFFFF", 5, {}, 5, kI64Max, "0x7FFFFFFFFFFFFFFF");
        row("sint64 decimal clamps", "-99999999999999999999", 5, {}, 5, kI64Min, "-9223372036854775808");
        row("f64 keeps fraction", "1.5", 6, {}, 6, 1.5, "1.5");
        // 16777217 is 2^24 + 1, which f32 cannot hold; it lands on 16777216 and prints as
        // 1.67772e+07.
        row("f32 integer text", "16777217", 2, {}, 2, 16777216, "1.67772e+07");
        // Type 100 fixes nothing, so the text picks its own type as in parseText.
        row("auto type", "0x1a", 100, {}, 1, 26, "0x1A");
        // Refused rows return the message and leave the starting sint8 -3 untouched, hence result
        // type 3.
        row("f32 refuses hex", "0x1F", 2, hexFloat, 3, -3, "-3");
        row("f64 refuses hex", "0x1F", 6, hexFloat, 3, -3, "-3");
        row("not a number", "abc", 0, notNumber, 3, -3, "-3");
        row("binary not accepted", "0b1", 4, notNumber, 3, -3, "-3");
    }
    void parseIntoFixedType()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(QString, message);
        QFETCH(int, resultType);
        QFETCH(long double, value);
        QFETCH(QString, shown);
        TFmtVal parsed(I8, -3);
        QCOMPARE(parsed.retvInfoFrmTextWithFixType(text, static_cast<ENumType>(type)), message);
        QCOMPARE(int(parsed.getNumType()), resultType);
        QCOMPARE_LD(parsed.value(), value);
        QCOMPARE(parsed.getValText(), shown);
    }

    void limitCheck_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("resultType");
        QTest::addColumn<QString>("shown");
        // every value starts as 5 in decimal with limits 0 and 10
        QTest::newRow("inside") << 0 << "7"
                                << "" << 0 << "7";
        // 0xA is 10 and passes because the upper limit is inclusive; 0xB is refused.
        QTest::newRow("hex inside") << 0 << "0xA"
                                    << "" << 0 << "0xA";
        QTest::newRow("above") << 0 << "20"
                               << "Data must be 0~10!" << 0 << "5";
        QTest::newRow("below") << 0 << "-1"
                               << "Data must be 0~10!" << 0 << "5";
        QTest::newRow("hex above") << 0 << "0xB"
                                   << "Data must be 0~10!" << 0 << "5";
        // For uint8, -7 is clamped to 0 before the range test, so it passes and is stored.
        QTest::newRow("clamped into range") << 4 << "-7"
                                            << "" << 4 << "0";
        QTest::newRow("not a number") << 0 << "x"
                                      << "value must be decimal(like 23,12.8),hex(like 0x1A23)!" << 0 << "5";
        // With the automatic type the refused value keeps code 100, whose text is empty.
        QTest::newRow("auto type above keeps type") << 100 << "20"
                                                    << "Data must be 0~10!" << 100 << "";
    }
    void limitCheck()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(int, resultType);
        QFETCH(QString, shown);
        TFmtVal value(static_cast<ENumType>(type), 5);
        // A refused text leaves the starting 5 in place, so the shown text stays 5.
        QCOMPARE(value.retvInfoFrmTextWithLimitCheck(text, 0, 10), message);
        QCOMPARE(int(value.getNumType()), resultType);
        QCOMPARE(value.getValText(), shown);
    }

    void limitCheckKeepsFormat()
    {
        TFmtVal value = valueOf(I32, 5, HEX);
        QCOMPARE(value.retvInfoFrmTextWithLimitCheck(QStringLiteral("20"), 0, 10),
                 QStringLiteral("Data must be 0~10!"));
        // The refusal keeps both value and hex format, so 5 still shows as 0x5.
        QCOMPARE(value.getValText(), QStringLiteral("0x5"));
    }

    void intValByLimitCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qlonglong>("min");
        QTest::addColumn<qlonglong>("max");
        QTest::addColumn<QString>("message");
        QTest::addColumn<qlonglong>("out");
        // result keeps its prior 99 whenever a message comes back; the message quotes the limits
        // as min~max.
        QTest::newRow("decimal") << "17" << 0LL << 255LL << "" << 17LL;
        QTest::newRow("hex") << "0xFF" << 0LL << 255LL << "" << 255LL;
        QTest::newRow("negative") << "-1" << -1LL << 1LL << "" << -1LL;
        // Text that parses as a float is refused even when its value lies within the limits.
        QTest::newRow("float") << "1.5" << 0LL << 255LL << "Data should be int type!" << 99LL;
        QTest::newRow("above") << "256" << 0LL << 255LL << "Data must be 0~255!" << 99LL;
        QTest::newRow("negative limits") << "5" << -9LL << -1LL << "Data must be -9~-1!" << 99LL;
        QTest::newRow("invalid") << "x" << 0LL << 255LL << "[ x ]is invalid number text!" << 99LL;
        QTest::newRow("sint64 top") << "9223372036854775807" << LLONG_MIN << LLONG_MAX << "" << LLONG_MAX;
        QTest::newRow("sint64 bottom") << "-9223372036854775808" << LLONG_MIN << LLONG_MAX << "" << LLONG_MIN;
        // A 16-digit hex is read as raw bits, so all ones gives -1, which lies inside the full
        // range.
        QTest::newRow("hex all ones") << "0xFFFFFFFFFFFFFFFF" << LLONG_MIN << LLONG_MAX << "" << -1LL;
    }
    void intValByLimitCheck()
    {
        QFETCH(QString, text);
        QFETCH(qlonglong, min);
        QFETCH(qlonglong, max);
        QFETCH(QString, message);
        QFETCH(qlonglong, out);
        // 99 marks output that was never written.
        long long result = 99;
        QCOMPARE(TFmtVal::getIntValByLimitCheck(min, max, text, result), message);
        QCOMPARE(result, out);
    }

    void byteArrayFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("result");
        // Starting contents that each failing row expects to survive, showing that nothing is
        // written in part.
        const QByteArray untouched("\x09\x09", 2);
        // Items are split on spaces, each may be decimal or hex, and each must lie in 0..255.
        QTest::newRow("mixed") << "1 0x1A 255"
                               << "" << QByteArray::fromHex("011AFF");
        // Runs of blanks and blanks at either end are skipped.
        QTest::newRow("blanks around") << "  1   2  "
                                       << "" << QByteArray::fromHex("0102");
        // Empty text is not an error and leaves an empty array.
        QTest::newRow("empty") << ""
                               << "" << QByteArray();
        QTest::newRow("invalid item") << "1 x"
                                      << "[ x ]is invalid number text!" << untouched;
        QTest::newRow("out of range") << "1 256"
                                      << "Data must be 0~255!" << untouched;
        QTest::newRow("negative") << "-1"
                                  << "Data must be 0~255!" << untouched;
        QTest::newRow("float") << "1 2.5"
                               << "Data should be int type!" << untouched;
        // A tab does not split items, so the whole text is one invalid item and is quoted in the
        // message.
        QTest::newRow("tab is no separator") << "1\t2"
                                             << "[ 1\t2 ]is invalid number text!" << untouched;
    }
    void byteArrayFromText()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QByteArray, result);
        QByteArray array("\x09\x09", 2);
        QCOMPARE(TFmtVal::retvByteArrayFromText(array, text), message);
        QCOMPARE(array, result);

        // The QVector overload must give the same message and bytes as the QByteArray one.
        QVector<unsigned char> vector = bytes({9, 9});
        QCOMPARE(TFmtVal::retvByteArrayFromText(vector, text), message);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(vector.constData()), vector.size()), result);
    }

    void formatting_data()
    {
        QTest::addColumn<long double>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        const auto row = [](const char* name, long double value, int type, int format, const char* text) {
            QTest::newRow(name) << value << type << format << QString::fromLatin1(text);
        };
        // Hex and binary of integer types print the 64-bit two's complement, so -1 fills every bit
        // even for sint8; zero prints as 0x0 and 0b0.
        row("sint32 hex", 26, 0, 1, "0x1A");
        row("sint8 -1 hex", -1, 3, 1, "0xFFFFFFFFFFFFFFFF");
        row("uint32 max hex", 4294967295.0L, 1, 1, "0xFFFFFFFF");
        row("sint64 min hex", kI64Min, 5, 1, "0x8000000000000000");
        row("zero hex", 0, 0, 1, "0x0");
        row("uint8 bin", 5, 4, 2, "0b101");
        row("zero bin", 0, 4, 2, "0b0");
        row("sint8 -1 bin", -1, 3, 2, "0b1111111111111111111111111111111111111111111111111111111111111111");
        row("decimal", -7, 3, 0, "-7");
        // Float types ignore hex and binary and print decimal.
        row("f32 hex is decimal", 1.5, 2, 1, "1.5");
        row("f64 bin is decimal", 0.25, 6, 2, "0.25");
        // The automatic type prints nothing in decimal.
        row("none dec", 5, 100, 0, "");
        // ASCII quotes printable codes 32 to 126 and truncates 65.7 to 65 for 'A'; 31 and 127 give
        // NOT CHAR.
        row("ascii A", 65, 0, 3, "'A'");
        row("ascii space", 32, 0, 3, "' '");
        row("ascii tilde", 126, 4, 3, "'~'");
        row("ascii float", 65.7L, 2, 3, "'A'");
        row("ascii 31", 31, 0, 3, "NOT CHAR");
        row("ascii 127", 127, 0, 3, "NOT CHAR");
        // Format 4 and any unknown format code give NOT NUMBER.
        row("no format", 5, 0, 4, "NOT NUMBER");
        row("unknown format", 5, 0, 9, "NOT NUMBER");
    }
    void formatting()
    {
        QFETCH(long double, value);
        QFETCH(int, type);
        QFETCH(int, format);
        QFETCH(QString, text);
        // TNumType::inst supplies the type object that getFmtValText formats against.
        QCOMPARE(
            TFmtVal::getFmtValText(value, TNumType::inst(static_cast<ENumType>(type)), static_cast<ENumFormat>(format)),
            text);
    }

    void valueTexts()
    {
        const TFmtVal hex = valueOf(I32, 26, HEX);
        QCOMPARE(hex.getValText(), QStringLiteral("0x1A"));
        // FORMAT_NONE as an argument falls back to the value's own format, while BIN overrides it;
        // getValTextNonFormat is plain decimal.
        QCOMPARE(hex.getValText(FORMAT_NONE), QStringLiteral("0x1A"));
        QCOMPARE(hex.getValText(BIN), QStringLiteral("0b11010"));
        QCOMPARE(hex.getValTextNonFormat(), QStringLiteral("26"));
        QCOMPARE(TFmtVal(FORMAT_NONE, 5LL).getValText(), QStringLiteral("NOT NUMBER"));

        // Codes 4 and 5 both give FORMAT_NONE, so a code past ASCII reads as FORMAT_NONE.
        const char* const descriptors[] = {"DEC", "HEX", "BIN", "ASCII", "FORMAT_NONE", "FORMAT_NONE"};
        for (int format = 0; format < 6; ++format)
            QCOMPARE(TFmtVal::getNumFormatDescriptor(static_cast<ENumFormat>(format)),
                     QLatin1String(descriptors[format]));
    }

    void typeChanges_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<long double>("value");
        QTest::addColumn<int>("to");
        QTest::addColumn<long double>("result");
        // Converting from a float truncates toward zero (3.7 gives 3); -1.5 becomes -1 and wraps
        // into uint8 as 255.
        QTest::newRow("f64 3.7 to sint8") << 6 << 3.7L << 3 << 3.0L;
        QTest::newRow("f64 -1.5 to uint8") << 6 << -1.5L << 4 << 255.0L;
        // Integer narrowing keeps the low bits: 300 - 256 = 44 for uint8, 70000 - 65536 = 4464 for
        // sint16, and 2^53 + 1 keeps 1 in uint32.
        QTest::newRow("sint32 300 to uint8") << 0 << 300.0L << 4 << 44.0L;
        QTest::newRow("sint32 70000 to sint16") << 0 << 70000.0L << 7 << 4464.0L;
        // The sint64 maximum rounds to 2^63 in f64.
        QTest::newRow("sint64 max to f64") << 5 << kI64Max << 6 << kTwo63;
        QTest::newRow("sint64 2^53+1 to uint32") << 5 << kTwo53 + 1 << 1 << 1.0L;
        // Changing to the automatic type drops the value to 0; code 9 is ignored and the type
        // stays.
        QTest::newRow("to none") << 0 << 5.0L << 100 << 0.0L;
        QTest::newRow("unknown code ignored") << 0 << 5.0L << 9 << 5.0L;
    }
    void typeChanges()
    {
        QFETCH(int, from);
        QFETCH(long double, value);
        QFETCH(int, to);
        QFETCH(long double, result);
        // Built in hex so the last check can see integer results print differently from decimal.
        TFmtVal converted = valueOf(from, value, HEX);
        converted.setNumType(static_cast<ENumType>(to));
        // Code 9 is not a type, so the expected type is the original one.
        QCOMPARE(int(converted.getNumType()), to == 9 ? from : to);
        QCOMPARE_LD(converted.value(), result);
        QCOMPARE(converted.getValText(DEC), converted.getValTextNonFormat());
        // For integer types the hex text must differ from the decimal one; other types only need
        // isIntType to be false.
        QVERIFY(converted.getValText() != converted.getValTextNonFormat() || !converted.isIntType());
    }

    void typeAndFormatTransfers()
    {
        TFmtVal value(I8, -1);
        // 70000 does not fit uint16 and wraps to 70000 - 65536 = 4464.
        value.initNumType(N16, 70000); // no conversion of the old value
        QCOMPARE(value.getNumType(), N16);
        QCOMPARE(value.value_i64(), 70000 - 65536);

        TFmtVal source = valueOf(I64, kI64Max, HEX);
        TFmtVal taker(N8, 1);
        // retvValAndType takes value and type but not format, so LLONG_MAX arrives shown in
        // decimal.
        taker.retvValAndType(source);
        QCOMPARE(taker.getNumType(), I64);
        QCOMPARE(taker.value_i64(), LLONG_MAX);
        QCOMPARE(taker.getValText(), QStringLiteral("9223372036854775807")); // format unchanged

        TFmtVal formatTaker(N8, 1);
        // retvValAndFormat takes the hex format and converts the value into the taker's own uint8
        // type, keeping only the low byte 0xFF of LLONG_MAX.
        formatTaker.retvValAndFormat(source);
        QCOMPARE(formatTaker.getNumType(), N8);
        QCOMPARE(formatTaker.getValText(), QStringLiteral("0xFF"));
    }

    void bitsAndTruth()
    {
        // binary gives the stored bits at the type's width, so sint8 -1 is 255; a NONE value gives
        // 0.
        QCOMPARE(TFmtVal(I8, -1).binary(), 255ull);
        QCOMPARE(TFmtVal(F64, 1).binary(), 4607182418800017408ull);
        QCOMPARE(TFmtVal(NONE, 7).binary(), 0ull);
        // Truth is tested on the full value: 0.5, NaN and the sint64 minimum count as true, zero
        // does not.
        QVERIFY(TFmtVal(F32, 0.5).isTrueOfBool());
        QVERIFY(!TFmtVal(F32, 0).isTrueOfBool());
        QVERIFY(TFmtVal(F64, kNaN).isTrueOfBool());
        QVERIFY(!TFmtVal(I32, 0).isTrueOfBool());
        QVERIFY(TFmtVal(I64, kI64Min).isTrueOfBool());
    }

    void shortHolderBytesReadAsZeroPadded()
    {
        // The holder has only two bytes; reading as sint64 fills the rest with zero,
        // little-endian, giving 0x0201.
        TFmtVal value(I64, 0);
        value.setValue(bytes({0x01, 0x02}));
        QCOMPARE(value.value_i64(), 0x0201LL);
        QCOMPARE(value.binary(), 0x0201ull);
    }

    void arithmetic()
    {
        const TFmtVal seven(I32, 7);
        const TFmtVal two(I32, 2);
        const TFmtVal twoF(F32, 2);
        const TFmtVal minusSeven(I32, -7);
        // With two integer operands the quotient is an integer truncated toward zero (7/2 = 3,
        // -7/2 = -3); a float operand gives 3.5.
        QCOMPARE_LD(seven / two, 3);
        QCOMPARE_LD(minusSeven / two, -3);
        QCOMPARE_LD(seven / twoF, 3.5L);
        // The remainder takes the sign of the dividend, and a float operand is truncated first:
        // 7.9 % 2 is 7 % 2 = 1.
        QCOMPARE_LD(minusSeven % two, -1);
        QCOMPARE_LD(TFmtVal(F64, 7.9) % two, 1);
        QCOMPARE_LD(seven + two, 9);
        QCOMPARE_LD(seven - twoF, 5);
        // Mixing with a long double gives a long double result, while mixing with a long long
        // stays integer: 15 / 2 = 7.
        QCOMPARE_LD(seven * 0.5L, 3.5L);
        QCOMPARE_LD(1.0L - seven, -6);
        QCOMPARE_LD(1.0L / twoF, 0.5L);
        QCOMPARE_LD(seven / 2.0L, 3.5L);
        QCOMPARE(15LL / two, 7LL);
        QCOMPARE(seven / 2LL, 3LL);

        // extended precision keeps 64-bit integers exact
        const TFmtVal top(I64, kI64Max);
        const TFmtVal one(I64, 1);
        // kI64Max + 1 = 2^63 and kI64Max * 2 = 2^64 - 2 both lie outside sint64, so these results
        // must not wrap.
        QCOMPARE_LD(top + one, kTwo63);
        QCOMPARE_LD(top * TFmtVal(I32, 2), kTwo64 - 2);
        QCOMPARE_LD(top - TFmtVal(I64, kI64Min), kTwo64 - 1);
        // Integer division still truncates at full width: (2^63 - 1) / 3 = 3074457345618258602.
        QCOMPARE_LD(top / TFmtVal(I64, 3), 3074457345618258602.0L);
    }

    void quotientBeyondRange()
    {
        const TFmtVal minimum(I64, kI64Min);
        const TFmtVal minusOne(I32, -1);
        // The long double quotient is 2^63, with no overflow; the long long overloads give
        // LLONG_MIN instead.
        QCOMPARE_LD(minimum / minusOne, kTwo63);
        QCOMPARE_LD(minimum % minusOne, 0);
        QCOMPARE(LLONG_MIN / minusOne, LLONG_MIN);
        QCOMPARE(minimum / -1LL, LLONG_MIN);
    }

    void integerDivisionByZeroIsRefused()
    {
        // Five warnings are expected, one per integer division or remainder by zero, and the
        // catcher must record each one.
        TMsgCatcher box;
        for (int i = 0; i < 5; ++i)
            QTest::ignoreMessage(QtWarningMsg, "Integer division by zero, the result is 0!");
        const TFmtVal seven(I32, 7);
        const TFmtVal zero(I8, 0);
        const TFmtVal fraction(F32, 0.5); // truncates to the integer 0
        QCOMPARE_LD(seven / zero, 0);
        QCOMPARE_LD(seven % zero, 0);
        QCOMPARE_LD(seven % fraction, 0);
        // The long long overloads check for a zero divisor as well.
        QCOMPARE(7LL / zero, 0LL);
        QCOMPARE(seven / 0LL, 0LL);
        QCOMPARE(box.all.size(), 5);
        for (QString const& message : box.all)
            QCOMPARE(message, QStringLiteral("Integer division by zero, the result is 0!"));

        // a floating quotient by zero stays the IEEE result, nothing to refuse
        QVERIFY(std::isinf(seven / TFmtVal(F32, 0)));
        // Neither infinite result adds a message, so the count stays 5.
        QVERIFY(std::isinf(seven / 0.0L));
        QCOMPARE(box.all.size(), 5);
    }

    void divisionByZeroWithoutMessageBox()
    {
        // Checks the refusal path when no TMsgBox instance exists: the warning is still raised and
        // the result is 0.
        QVERIFY(!NS_UTLib::TMsgBox::s_inst);
        QTest::ignoreMessage(QtWarningMsg, "Integer division by zero, the result is 0!");
        QCOMPARE_LD(TFmtVal(I32, 7) / TFmtVal(I32, 0), 0);
    }

    void comparisons()
    {
        // Comparison is by numeric value across types, so sint8 -1 and uint8 255 differ despite
        // equal bits, and 3 equals 3.0.
        QVERIFY(!(TFmtVal(I8, -1) == TFmtVal(N8, 255)));
        QVERIFY(TFmtVal(I8, -1) != TFmtVal(N8, 255));
        QVERIFY(TFmtVal(F32, 0.5) == TFmtVal(F64, 0.5));
        // Values one apart near the sint64 maximum must still compare unequal, which a double
        // could not tell apart.
        QVERIFY(TFmtVal(I64, kI64Max) != TFmtVal(I64, kI64Max - 1));
        QVERIFY(TFmtVal(I32, 3) == TFmtVal(F64, 3));
        // NaN follows IEEE rules: every comparison but != is false, even against itself.
        const TFmtVal nan(F64, kNaN);
        QVERIFY(!(nan == nan));
        QVERIFY(nan != nan);
        QVERIFY(!(nan < TFmtVal(I32, 1)) && !(nan > TFmtVal(I32, 1)));
        QVERIFY(!(nan <= nan) && !(nan >= nan));
        QVERIFY(TFmtVal(I8, -1) < TFmtVal(N8, 255));
        QVERIFY(TFmtVal(I64, kI64Max) > TFmtVal(I64, kI64Max - 1));
        QVERIFY(TFmtVal(I32, 2) >= TFmtVal(F32, 2));
        QVERIFY(TFmtVal(I32, 2) <= TFmtVal(F32, 2));
    }

    void logicAndBits()
    {
        const TFmtVal zero(I32, 0);
        const TFmtVal half(F32, 0.5);
        const TFmtVal five(I32, 5);
        // Logical operators truncate to integers first, so 0.5 is false for !, && and ||, while
        // isTrueOfBool still reports true.
        QVERIFY(!half);
        QVERIFY(half.isTrueOfBool());
        QVERIFY(!(five && half));
        QVERIFY(five || zero);
        QVERIFY(!(zero || half));
        QVERIFY(2LL && five);
        QVERIFY(!(five && 0LL));
        QVERIFY(0LL || five);
        QVERIFY(!(zero || 0LL));
        // Bit operators work on long long and return it: 5 & 3 = 1, 6 | 5 = 7, 5 ^ 1 = 4.
        QCOMPARE(five & TFmtVal(I32, 3), 1LL);
        QCOMPARE(6LL | five, 7LL);
        QCOMPARE(five ^ 1LL, 4LL);
        QCOMPARE(~zero, -1LL);
        // Shift counts are taken modulo 64, so 65 shifts by 1.
        QCOMPARE(TFmtVal(I32, 1) << TFmtVal(I32, 65), 2LL);
        QCOMPARE(TFmtVal(I32, -1) << TFmtVal(I32, 63), LLONG_MIN);
        // Right shift keeps the sign: -8 >> 1 = -4.
        QCOMPARE(TFmtVal(I32, -8) >> TFmtVal(I32, 1), -4LL);
        QCOMPARE(TFmtVal(I32, 8) >> TFmtVal(I32, -1), 0LL); // -1 modulo 64 is 63
    }

    void copiesAndHolders()
    {
        // Four little-endian bytes holding 7.
        QVector<unsigned char> storage = bytes({7, 0, 0, 0});
        int destroyed = 0;
        // Made with false, so TFmtVal must not delete it; it lives on the stack.
        ExternalHolder kept(&storage, false, &destroyed);
        {
            // A TFmtVal built over a holder reads and writes through it.
            TFmtVal view(&kept);
            QCOMPARE(view.getNumType(), I32);
            QCOMPARE(view.value_i64(), 7);
            // Assignment writes the new value into the holder's storage rather than swapping out
            // the holder.
            view = TFmtVal(I32, 300);
            QCOMPARE(storage, bytes({0x2C, 0x01, 0, 0}));

            TFmtVal copy(view);
            copy.setValue(1);
            QCOMPARE(storage, bytes({0x2C, 0x01, 0, 0})); // the copy has its own holder
            QCOMPARE(copy.value_i64(), 1);

            view = view; // self-assignment keeps the value
            QCOMPARE(view.value_i64(), 300);
        }
        QCOMPARE(destroyed, 0); // the caller keeps its holder
        QCOMPARE(storage, bytes({0x2C, 0x01, 0, 0}));

        {
            // A holder made with true is owned: leaving this scope must destroy it exactly once.
            TFmtVal owning(new ExternalHolder(&storage, true, &destroyed));
        }
        QCOMPARE(destroyed, 1);

        // A null holder is accepted; it reads as 0 and a later setValue still stores.
        TFmtVal withoutHolder(static_cast<TFmtVal::TVal*>(nullptr));
        QCOMPARE(withoutHolder.value_i64(), 0);
        withoutHolder.setValue(4);
        QCOMPARE(withoutHolder.value_i64(), 4);
    }

    void typeNames()
    {
        // User texts in order-index order; the last entry, AUTO, belongs to NONE.
        const QStringList all{"sint8", "uint8", "sint16", "uint16", "sint32", "uint32", "sint64", "f32", "f64", "AUTO"};
        QCOMPARE(TFmtVal::numTypeUserTextByTypeOrdered(true), all);
        // false leaves out AUTO.
        QCOMPARE(TFmtVal::numTypeUserTextByTypeOrdered(false), all.mid(0, 9));
        QCOMPARE(TFmtVal::_local_init_num_type_user_text_list_(), all);
        QCOMPARE(TFmtVal::numTypeDescOrderMappingForUserInput().keys(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        QCOMPARE(TFmtVal::numTypeDescLookup().size(), 10);
        QCOMPARE(TFmtVal::getNumTypeCcText(NONE), QStringLiteral("AUTO"));
        QCOMPARE(TFmtVal::getNumTypeUserDescription(I64), QStringLiteral("sint64"));
        // A code that is not a type has no text, and each order index 0 to 9 maps back to its own
        // text.
        QCOMPARE(TFmtVal::getNumTypeCcText(static_cast<ENumType>(9)), QString());
        for (int order = 0; order < 10; ++order)
            QCOMPARE(TFmtVal::getNumTypeCcText(TNumType::order2NumType(order)), all.at(order));
    }

    void xmlAttributes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<long double>("value");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("valueText");
        // The value attribute holds the stored bits as an unsigned decimal, so sint8 -1 is 255,
        // sint64 min is 9223372036854775808 and sint64 -1 is 18446744073709551615.
        QTest::newRow("sint8 -1") << 3 << -1.0L << 0 << "255";
        // Float values are written as their bit patterns rather than decimal text.
        QTest::newRow("f64 1.0") << 6 << 1.0L << 0 << "4607182418800017408";
        QTest::newRow("uint32 max hex") << 1 << 4294967295.0L << 1 << "4294967295";
        QTest::newRow("sint64 min") << 5 << kI64Min << 1 << "9223372036854775808";
        QTest::newRow("sint64 -1") << 5 << -1.0L << 2 << "18446744073709551615";
        // 2^53 + 1 survives because bits are written, not a double.
        QTest::newRow("sint64 2^53+1") << 5 << kTwo53 + 1 << 0 << "9007199254740993";
        QTest::newRow("f32 0.1") << 2 << 0.1L << 0 << "1036831949";
        // A NONE value writes 0.
        QTest::newRow("none") << 100 << 5.0L << 4 << "0";
    }
    void xmlAttributes()
    {
        QFETCH(int, type);
        QFETCH(long double, value);
        QFETCH(int, format);
        QFETCH(QString, valueText);
        const TFmtVal written = valueOf(type, value, format);
        const QByteArray xml = xmlOf(written);

        NS_UTLib::TXmlLoader loader(xml);
        // Enters v directly to read its three attributes as raw text before the round trip below.
        QVERIFY(loader.entry(QStringLiteral("v"), NS_UTLib::TXmlLoader::HINT_SILENT));
        QCOMPARE(loader.getAttr(QStringLiteral("type"), {}), QString::number(type));
        QCOMPARE(loader.getAttr(QStringLiteral("format"), {}), QString::number(format));
        QCOMPARE(loader.getAttr(QStringLiteral("value"), {}), valueText);
        loader.exit();

        // Starting from an unrelated uint8 9 proves load replaces type, value and format.
        TFmtVal read(N8, 9);
        loadFrom(xml, read);
        QCOMPARE(int(read.getNumType()), type);
        QCOMPARE_LD(read.value(), written.value());
        QCOMPARE(read.getValText(), written.getValText());
        // binary must match too, so the bits round-trip and not just the numeric value.
        QCOMPARE(read.binary(), written.binary());
    }

    void xmlReading_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("type");
        QTest::addColumn<long double>("value");
        QTest::addColumn<QString>("shown");
        // Without attributes the result is sint32 0 in decimal.
        QTest::newRow("no attributes") << document("<v/>") << 0 << 0.0L << "0";
        // With no value attribute the element text is parsed and converted into the type: 300
        // wraps to 44 for uint8 and shows as 0x2C in hex.
        QTest::newRow("value as element text") << document("<v type=\"6\">12.5</v>") << 6 << 12.5L << "12.5";
        QTest::newRow("element text wraps") << document("<v type=\"4\" format=\"1\">300</v>") << 4 << 44.0L << "0x2C";
        // An unparseable value attribute gives 0; bits past the type width are dropped, so 65791
        // (0x100FF) keeps 0xFF = 255.
        QTest::newRow("value not a number") << document("<v type=\"7\" value=\"abc\"/>") << 7 << 0.0L << "0";
        QTest::newRow("extra value bits ignored")
            << document("<v type=\"4\" value=\"65791\"/>") << 4 << 255.0L << "255";
        QTest::newRow("none") << document("<v type=\"100\" value=\"7\"/>") << 100 << 0.0L << "";
        // With no v element, the starting uint16 513 in hex is kept unchanged.
        QTest::newRow("missing element") << document("<w type=\"4\"/>") << 8 << 513.0L << "0x201";
    }
    void xmlReading()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, type);
        QFETCH(long double, value);
        QFETCH(QString, shown);
        // Starts as uint16 513 in hex so an untouched value shows as 0x201.
        TFmtVal read = valueOf(N16, 513, HEX);
        loadFrom(xml, read);
        QCOMPARE(int(read.getNumType()), type);
        QCOMPARE_LD(read.value(), value);
        QCOMPARE(read.getValText(), shown);
    }

    void xmlRefusesUnknownType_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("code");
        // Code 9, code -1 and non-numeric text are all unknown types.
        QTest::newRow("code 9") << document("<v type=\"9\" format=\"0\" value=\"5\"/>") << "9";
        QTest::newRow("code -1") << document("<v type=\"-1\" value=\"5\"/>") << "-1";
        QTest::newRow("not a number") << document("<v type=\"int\" value=\"5\"/>") << "int";
    }
    void xmlRefusesUnknownType()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, code);
        // Each refusal both warns and reaches the catcher once with the same text.
        TMsgCatcher box;
        const QString message = QStringLiteral("Unknown numeric type code %1, the value is kept!").arg(code);
        QTest::ignoreMessage(QtWarningMsg, qPrintable(message));
        TFmtVal kept = valueOf(N16, 513, HEX);
        loadFrom(xml, kept);
        QCOMPARE(kept.getNumType(), N16);
        QCOMPARE(kept.getValText(), QStringLiteral("0x201"));
        QCOMPARE(box.all, QStringList{message});
    }

    void streamRoundTrip_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<long double>("value");
        QTest::addColumn<int>("format");
        // One row per type, including NaN and sint64 values beyond 2^53, with varied formats so
        // the format round-trips too.
        QTest::newRow("sint8") << 3 << -1.0L << 1;
        QTest::newRow("uint8") << 4 << 255.0L << 2;
        QTest::newRow("sint16") << 7 << -32768.0L << 0;
        QTest::newRow("uint16") << 8 << 65535.0L << 0;
        QTest::newRow("sint32") << 0 << -2147483648.0L << 3;
        QTest::newRow("uint32") << 1 << 4294967295.0L << 1;
        QTest::newRow("f32") << 2 << static_cast<long double>(12.8f) << 0;
        QTest::newRow("f64") << 6 << 0.1L << 0;
        QTest::newRow("f64 nan") << 6 << kNaN << 0;
        QTest::newRow("none") << 100 << 0.0L << 4;
        QTest::newRow("sint64 small") << 5 << -5.0L << 0;
        QTest::newRow("sint64 2^53+1") << 5 << kTwo53 + 1 << 0;
        QTest::newRow("sint64 -(2^53+1)") << 5 << -kTwo53 - 1 << 1;
        QTest::newRow("sint64 max") << 5 << kI64Max << 1;
        QTest::newRow("sint64 min") << 5 << kI64Min << 0;
    }
    void streamRoundTrip()
    {
        QFETCH(int, type);
        QFETCH(long double, value);
        QFETCH(int, format);
        const TFmtVal written = valueOf(type, value, format);
        const QByteArray data = streamBytes(written);
        // Every form is 16 bytes, whichever encoding the value takes.
        QCOMPARE(data.size(), 16);

        // Read into an unrelated uint8 9 so every field must come from the stream.
        TFmtVal read(N8, 9);
        QDataStream in(data);
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(int(read.getNumType()), type);
        QCOMPARE_LD(read.value(), written.value());
        QCOMPARE(read.getValText(), written.getValText());
    }

    // Values a double holds exactly keep the stream form older readers know:
    // type, format, then the value as a double.
    void streamKeepsCommonForm()
    {
        QCOMPARE(streamBytes(valueOf(I32, 26, HEX)).toHex(), QByteArray("00000000"
                                                                        "00000001"
                                                                        "403a000000000000"));
        QCOMPARE(streamBytes(TFmtVal(I64, kTwo53)).toHex(), QByteArray("00000005"
                                                                       "00000000"
                                                                       "4340000000000000"));
        // beyond 2^53 a sint64 travels as its byte form, under the type code with bit 30 set
        QCOMPARE(streamBytes(TFmtVal(I64, kTwo53 + 1)).toHex(), QByteArray("40000005"
                                                                           "00000000"
                                                                           "0020000000000001"));

        QByteArray data;
        QDataStream out(&data, QIODevice::WriteOnly);
        // Single precision on the stream does not shrink the value field.
        out.setFloatingPointPrecision(QDataStream::SinglePrecision);
        out << valueOf(I32, 26, HEX);
        QCOMPARE(data.size(), 16); // always a 64-bit double
    }

    void streamReadsOlderForm_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("type");
        QTest::addColumn<long double>("value");
        QTest::addColumn<QString>("shown");
        // Rows in the plain form carry the value as a double, which reading converts into the
        // stated type: the uint8 row wraps to 44 and the f32 row rounds to float.
        QTest::newRow("sint64 from double") << QByteArray::fromHex("00000005"
                                                                   "00000001"
                                                                   "4340000000000001")
                                            << 5 << kTwo53 + 2 << "0x20000000000002";
        QTest::newRow("uint8 wraps") << QByteArray::fromHex("00000004"
                                                            "00000000"
                                                            "4072c00000000000")
                                     << 4 << 44.0L << "44";
        QTest::newRow("f32 rounds") << QByteArray::fromHex("00000002"
                                                           "00000000"
                                                           "3fb999999999999a")
                                    << 2 << static_cast<long double>(0.1f) << "0.1";
    }
    void streamReadsOlderForm()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, type);
        QFETCH(long double, value);
        QFETCH(QString, shown);
        // Default-constructed, so the type comes wholly from the stream.
        TFmtVal read;
        QDataStream in(data);
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(int(read.getNumType()), type);
        QCOMPARE_LD(read.value(), value);
        QCOMPARE(read.getValText(), shown);
    }

    void streamRefusesUnknownType_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("code");
        QTest::newRow("code 9") << QByteArray::fromHex("00000009"
                                                       "00000000"
                                                       "4014000000000000")
                                << 9;
        QTest::newRow("code -1") << QByteArray::fromHex("ffffffff"
                                                        "00000000"
                                                        "4014000000000000")
                                 << -1;
        // An unknown code in the exact form is refused the same way.
        QTest::newRow("exact form, code 99") << QByteArray::fromHex("40000063"
                                                                    "00000000"
                                                                    "0500000000000000")
                                             << 99;
    }
    void streamRefusesUnknownType()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, code);
        TMsgCatcher box;
        const QString message = QStringLiteral("Unknown numeric type code %1, the value is kept!").arg(code);
        QTest::ignoreMessage(QtWarningMsg, qPrintable(message));
        TFmtVal kept = valueOf(N16, 513, HEX);
        QDataStream in(data);
        in >> kept;
        // The refusal marks the stream as corrupt data and keeps the old value, type and format.
        QCOMPARE(in.status(), QDataStream::ReadCorruptData);
        QCOMPARE(kept.getNumType(), N16);
        QCOMPARE(kept.getValText(), QStringLiteral("0x201"));
        QCOMPARE(box.all, QStringList{message});
    }

    void streamTruncatedKeepsValue()
    {
        TFmtVal kept = valueOf(N16, 513, HEX);
        // Ten of the sixteen bytes, so the value field is cut short.
        const QByteArray data = streamBytes(TFmtVal(I32, 5)).left(10);
        QDataStream in(data);
        in >> kept;
        // A short read leaves the value as it was, type and format included.
        QCOMPARE(in.status(), QDataStream::ReadPastEnd);
        QCOMPARE(kept.getNumType(), N16);
        QCOMPARE(kept.getValText(), QStringLiteral("0x201"));
    }
};

// Runs the tests without constructing an application object.
QTEST_APPLESS_MAIN(TestFmtVal)
#include "tst_fmtval.moc"
