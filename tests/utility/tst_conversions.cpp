/*
 * Qt Test cases for the NS_UTLib conversion helpers: formatting numbers and byte buffers as text,
 * parsing hex text back to bytes, two- and three-byte diagnostic codes, LSB-first packing into a
 * vector, small integer arithmetic, MD5 and path normalisation. Each *_data slot declares columns
 * and rows, and Qt then runs the slot of the same name once per row, which reads the row back with
 * QFETCH by column name and type. A new row must therefore stream its values in column order with
 * matching types. Where a helper has several overloads (QByteArray, pointer plus count, QVector),
 * one row is pushed through all of them, so every overload must produce the same text.
 */
#include <quillon/conversions.h>

#include <QtTest>

using namespace NS_UTLib;

namespace {
// Lets rows spell payloads as hex literals, e.g. hex("01A2FF") is the three bytes 0x01, 0xA2,
// 0xFF.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}
// Builds a QVector<unsigned char> from a brace list so the vector overloads can be called inline.
QVector<unsigned char> vec(std::initializer_list<unsigned char> bytes)
{
    return QVector<unsigned char>(bytes);
}
} // namespace

class TestConversions : public QObject
{
    Q_OBJECT

private slots:
    // The rows pin a zero window: a magnitude below 0.000001 prints as "0" whatever the precision,
    // while the bound itself is formatted normally, so -0.000001 at precision 2 gives "-0.00".
    // Precision -1 selects general notation with six significant digits (1234567 becomes
    // "1.23457e+06", 1e7 becomes "1e+07"). A non-negative precision gives that many fixed
    // decimals, and precision 0 turns 2.5 into "3".
    void double2Text_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("text");
        QTest::newRow("tiny positive is zero") << 0.0000009 << 2 << "0";
        QTest::newRow("tiny negative is zero") << -0.0000009 << -1 << "0";
        QTest::newRow("lower bound is exclusive") << -0.000001 << 2 << "-0.00";
        QTest::newRow("upper bound is exclusive") << 0.000001 << 6 << "0.000001";
        QTest::newRow("fixed two decimals") << 3.14159 << 2 << "3.14";
        QTest::newRow("general six digits") << 3.14159 << -1 << "3.14159";
        QTest::newRow("general large") << 1234567.0 << -1 << "1.23457e+06";
        QTest::newRow("general 12.8") << 12.8 << -1 << "12.8";
        QTest::newRow("general 1e7") << 10000000.0 << -1 << "1e+07";
        QTest::newRow("general small") << 0.000123 << -1 << "0.000123";
        QTest::newRow("fixed zero decimals") << 2.5 << 0 << "3";
    }
    void double2Text()
    {
        QFETCH(double, value);
        QFETCH(int, precision);
        QFETCH(QString, text);
        // The call is qualified because inside this class the unqualified name double2Text would
        // find the slot itself rather than the library function.
        QCOMPARE(NS_UTLib::double2Text(value, precision), text);
    }

    void keepPrecision()
    {
        // The text always carries eight decimals, padded with zeros: 0.5 gives "0.50000000" and
        // -12.125 gives "-12.12500000".
        QCOMPARE(double2TextOfKeepPrecision(0.5), QStringLiteral("0.50000000"));
        QCOMPARE(double2TextOfKeepPrecision(-12.125), QStringLiteral("-12.12500000"));
    }

    // Digits are grouped from the right in blocks of width, so 12345 with width 2 splits as
    // 1|23|45. Zero yields an empty string rather than "0", inner groups keep their leading zeros
    // ("1,002,003"), and the largest qulonglong checks that all twenty digits survive.
    void divcomma_data()
    {
        QTest::addColumn<qulonglong>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero is empty") << 0ull << 3 << "";
        QTest::newRow("seven") << 7ull << 3 << "7";
        QTest::newRow("999") << 999ull << 3 << "999";
        QTest::newRow("1000") << 1000ull << 3 << "1,000";
        QTest::newRow("million") << 1000000ull << 3 << "1,000,000";
        QTest::newRow("1234567") << 1234567ull << 3 << "1,234,567";
        QTest::newRow("width two") << 12345ull << 2 << "1,23,45";
        QTest::newRow("largest") << 18446744073709551615ull << 3 << "18,446,744,073,709,551,615";
        QTest::newRow("inner zeros kept") << 1002003ull << 3 << "1,002,003";
    }
    void divcomma()
    {
        QFETCH(qulonglong, value);
        QFETCH(int, width);
        QFETCH(QString, text);
        QCOMPARE(intval2TextOfDivcomma(value, width), text);
    }

    void hexText_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // A blank separator produces no leading blank ("01 A2 FF"), whereas a dash is placed
        // before every byte including the first ("-01-A2-FF"); digits come out in upper case.
        QTest::newRow("blank") << " " << hex("01A2FF") << "01 A2 FF";
        QTest::newRow("none") << "" << hex("01A2FF") << "01A2FF";
        QTest::newRow("dash leads") << "-" << hex("01A2FF") << "-01-A2-FF";
        QTest::newRow("empty") << " " << QByteArray() << "";
        QTest::newRow("two bytes") << " " << hex("0A0B") << "0A 0B";
    }
    void hexText()
    {
        QFETCH(QString, separator);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        // One row is checked through five entry points: QByteArray, pointer plus count, QVector,
        // QVector plus count, and the lower-case variant, whose result must equal the expected
        // text lowered.
        QCOMPARE(byteArray2HexText(separator, bytes), text);
        // The pointer overloads take unsigned bytes, so the QByteArray's char data is
        // reinterpreted in place; the QVector below is copied from the same range.
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
        QCOMPARE(byteArray2HexText(separator, data, bytes.size()), text);
        const QVector<unsigned char> v(data, data + bytes.size());
        QCOMPARE(byteArray2HexText(separator, v), text);
        QCOMPARE(byteArray2HexText(separator, v, v.size()), text);
        QCOMPARE(byteArray2HexText_lower(separator, data, bytes.size()), text.toLower());
    }

    void hexTextCounts()
    {
        // A count of zero or below gives a null QString, and a count smaller than the vector stops
        // early: three bytes with count 2 give "12 34".
        const unsigned char data[] = {0x12, 0x34};
        QCOMPARE(byteArray2HexText(" ", data, 0), QString());
        QCOMPARE(byteArray2HexText(" ", data, -3), QString());
        QCOMPARE(byteArray2HexText(" ", vec({0x12, 0x34, 0x56}), 2), QStringLiteral("12 34"));
    }

    void decText()
    {
        // Each byte is right-aligned in three characters and preceded by the separator, and a
        // blank separator loses its leading padding. Tracing {5, 10, 200} with " ": "  5", " 10",
        // "200" joined give "5  10 200", while "," keeps the lead: ",  5, 10". Count -1 takes
        // every byte, count 2 the first two, and an empty vector gives a null QString.
        QCOMPARE(byteArray2DecText(" ", vec({5, 10, 200}), -1), QStringLiteral("5  10 200"));
        QCOMPARE(byteArray2DecText(",", vec({5, 10}), -1), QStringLiteral(",  5, 10"));
        QCOMPARE(byteArray2DecText(" ", QByteArray::fromHex("050AC8"), 2), QStringLiteral("5  10"));
        QCOMPARE(byteArray2DecText(" ", vec({}), -1), QString());
    }

    void asciiText()
    {
        // The explicit length is required: the const char* constructor alone would stop at the
        // embedded NUL and give one byte.
        const QByteArray bytes("A\0B", 3);
        QCOMPARE(byteArray2AsciiText(bytes).size(), 3);
        // Each byte maps to the QChar of the same code, so NUL stays QChar(0) and 0xE9 becomes the
        // Latin-1 character; the separator overload puts "|" before every character.
        QCOMPARE(byteArray2AsciiText(bytes).at(1), QChar(0));
        QCOMPARE(byteArray2AsciiText(vec({0x41, 0xE9})), QString::fromLatin1("A\xE9"));
        QCOMPARE(byteArray2AsciiText(QStringLiteral("|"), vec({0x41, 0x42})), QStringLiteral("|A|B"));
        // The rows pin the edges of the visible range: 0x00, 0x7F and 0x80 become '.', while 0x20
        // and 0x7E are kept as space and '~'.
        QCOMPARE(byteArray2AsciiTextVisible(hex("41007F80")), QStringLiteral("A..."));
        QCOMPARE(byteArray2AsciiTextVisible(hex("207E")), QStringLiteral(" ~"));
        QCOMPARE(asciiText2ByteArray(QString::fromLatin1("A\xE9")), QByteArray("A\xE9"));
    }

    void bcd()
    {
        // Each nibble prints as one character; the rows pin that 1, 2, 9 and 0xA print as "1",
        // "2", "9" and "A", while 0xB and 0xF print '?'.
        QCOMPARE(byteArray2BCDTextual(hex("129ABF")), QStringLiteral("129A??"));
        QCOMPARE(byteArray2BCDTextual(hex("A0")), QStringLiteral("A0"));
    }

    void hexToBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // Whitespace anywhere is ignored and letters of either case are accepted. A bad character
        // still takes its nibble as 0 and the message names its index and the character in upper
        // case: "0x12" gives 0x00, 0x12 with 'X' at index 1. Only the first bad character is
        // reported ("ZZ"), an odd digit count drops the last digit and its message replaces any
        // digit message ("1G3"), and messages are compared verbatim.
        QTest::newRow("blanks and case") << "1a 2B" << hex("1A2B") << "";
        QTest::newRow("surrounding blanks") << " 0a  0B " << hex("0A0B") << "";
        QTest::newRow("tabs and newlines") << "\t01\n02 " << hex("0102") << "";
        QTest::newRow("invalid digit") << "1G" << hex("10") << "di 1 'G' is not invalid hex value ";
        QTest::newRow("0x prefix") << "0x12" << hex("0012") << "di 1 'X' is not invalid hex value ";
        QTest::newRow("first fault stays") << "ZZ" << hex("00") << "di 0 'Z' is not invalid hex value ";
        QTest::newRow("odd length") << "123" << hex("12") << "data len should be 2^s times";
        QTest::newRow("odd wins over digit") << "1G3" << hex("10") << "data len should be 2^s times";
        QTest::newRow("empty") << "" << QByteArray() << "";
    }
    void hexToBytes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // The message starts as "stale" so each row proves the function overwrites it, with an
        // empty string when the text parses.
        QString got = QStringLiteral("stale");
        QCOMPARE(hexText2ByteArray(text, got), bytes);
        QCOMPARE(got, message);
        // The overload without a message argument must return the same bytes.
        QCOMPARE(hexText2ByteArray(text), bytes);
    }

    void hexToBytesWideCharacter()
    {
        QString message;
        // A character outside Latin-1 is treated like any other bad character: its nibble counts
        // as 0, giving 0x10, and it appears in the message as QChar(0).
        QCOMPARE(hexText2ByteArray(QString::fromUtf8("1\u4e2d"), message), hex("10"));
        QCOMPARE(message, QStringLiteral("di 1 '") + QChar(0) + QStringLiteral("' is not invalid hex value "));
    }

    void hexascii()
    {
        // A single character converts case-insensitively and anything else gives 0. The
        // two-character form puts the first digit in the high nibble, so an invalid first digit
        // leaves just the low one ("z5" gives 0x05); the four-character form builds a 16-bit value
        // the same way.
        QCOMPARE(int(hexascii2ByteVal('7')), 7);
        QCOMPARE(int(hexascii2ByteVal('b')), 11);
        QCOMPARE(int(hexascii2ByteVal('F')), 15);
        QCOMPARE(int(hexascii2ByteVal('g')), 0);
        QCOMPARE(int(hexascii2ByteVal("A5")), 0xA5);
        QCOMPARE(int(hexascii2ByteVal("z5")), 0x05);
        QCOMPARE(int(hexascii2HalfWordVal("12aF")), 0x12AF);
    }

    void pcode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("code");
        // The top two bits of the first byte choose the letter (00 P, 01 C, 10 B, 11 U) and the
        // remaining 14 bits print as four hex digits. Tracing C100: 0xC1 is 1100 0001, so the
        // letter is U and the rest is 0x0100, giving "U0100"; 3ABC keeps its leading 3 because
        // bits 13 and 12 stay in the digits.
        QTest::newRow("P") << hex("0123") << "P0123";
        QTest::newRow("U") << hex("C100") << "U0100";
        QTest::newRow("B") << hex("8000") << "B0000";
        QTest::newRow("C") << hex("4FFF") << "C0FFF";
        QTest::newRow("digit 3") << hex("3ABC") << "P3ABC";
    }
    void pcode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, code);
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
        QCOMPARE(byteArray2PCode(data), code);
        QCOMPARE(byteArray2PCode(bytes), code);
        QCOMPARE(byteArray2PCode(QVector<unsigned char>(data, data + 2)), code);
        // Rebuilding the value with the first byte as the high half must give the same code as the
        // byte forms.
        QCOMPARE(ushort2PCode(static_cast<unsigned short>((data[0] << 8) | data[1])), code);
    }

    void pcodeLonger()
    {
        const unsigned char bytes[] = {0x01, 0x23, 0x45};
        // With an explicit count the bytes after the first two are appended as hex, so three bytes
        // give "P012345"; a one-byte QByteArray is too short and yields a null QString.
        QCOMPARE(byteArray2PCode(bytes, 3), QStringLiteral("P012345"));
        QCOMPARE(byteArray2PCode(bytes, 2), QStringLiteral("P0123"));
        QCOMPARE(ushort2PCode(0xC123), QStringLiteral("U0123"));
        QCOMPARE(byteArray2PCode(QByteArray("\x01", 1)), QString());
    }

    void j1939Codes()
    {
        const unsigned char bytes[] = {0x04, 0x03, 0xA5};
        // The first byte is the low part of the number, the second the middle, and the top three
        // bits of the third the highest bits; its low five bits follow the dash. Tracing 04 03 A5:
        // 0xA5 is 101 00101, so 5 << 16 | 0x0304 = 328452 and the suffix is 5.
        QCOMPARE(byteArray2UDSDTCAsJ1939Format(bytes), QStringLiteral("328452-5"));
        // Number 0x12345 with suffix 3 packs into the same three bytes as back below (0x45, 0x23,
        // then 001 with 00011 = 0x23), printed as a three-byte code: 0x45 starts with 01, hence
        // "C052323".
        QCOMPARE(j1939DTC2PCode(0x12345, 3), QStringLiteral("C052323"));
        // Both forms agree on the same three bytes.
        const unsigned char back[] = {0x45, 0x23, 0x23};
        QCOMPARE(byteArray2UDSDTCAsJ1939Format(back), QStringLiteral("%1-3").arg(0x12345));
    }

    // Least significant byte first at the index; a shared vector is detached
    // and a vector too short for the value is left untouched.
    void fillLsb()
    {
        // 0x12345678 at index 1 fills indices 1..4 with 78 56 34 12, and 0xABCD at index 5 fills
        // 5..6 with CD AB. Taking shared before the first write lets the test see that the
        // original buffer kept its 0xEE bytes.
        QVector<unsigned char> bytes(7, 0xEE);
        const QVector<unsigned char> shared = bytes;
        fillByteArrayLsb<unsigned int>(0x12345678u, bytes, 1);
        fillByteArrayLsb<unsigned short>(0xABCDu, bytes, 5);
        QCOMPARE(bytes, QVector<unsigned char>({0xEE, 0x78, 0x56, 0x34, 0x12, 0xCD, 0xAB}));
        QCOMPARE(shared, QVector<unsigned char>(7, 0xEE));
        // A four-byte value at index 4 would need indices 4..7 of a seven-byte vector, and index
        // -1 is before the start, so both writes are refused and byte 4 keeps 0x12.
        fillByteArrayLsb<unsigned int>(0xFFFFFFFFu, bytes, 4);
        fillByteArrayLsb<unsigned int>(0xFFFFFFFFu, bytes, -1);
        QCOMPARE(bytes.size(), 7);
        QCOMPARE(bytes.at(4), 0x12);
    }

    void pointersAndNumbers()
    {
        int object = 0;
        // The address is stored as a plain qulonglong and must come back as the same pointer.
        const QVariant v = QVariant::fromValue<qulonglong>(reinterpret_cast<quintptr>(&object));
        QCOMPARE(variant2pointer(v), static_cast<void*>(&object));
        // The text must be a whole unsigned decimal: the largest 64-bit value is accepted, while
        // trailing letters or a minus sign give 0.
        QCOMPARE(text2uintptr(QStringLiteral("18446744073709551615")), quint64(18446744073709551615ull));
        QCOMPARE(text2uintptr(QStringLiteral("12x")), quint64(0));
        QCOMPARE(text2uintptr(QStringLiteral("-1")), quint64(0));
        // convert copies the vector's bytes into a QByteArray one for one.
        QCOMPARE(convert(vec({1, 2, 255})), hex("0102FF"));
    }

    void arithmetic_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("lcm");
        // multiple() is checked as a least common multiple with rules for zero and sign: a zero
        // operand yields the other operand, one negative operand gives a negative result (-4 and 6
        // give -12), and equal magnitudes of opposite sign give the positive 3.
        QTest::newRow("4 6") << 4 << 6 << 12;
        QTest::newRow("0 7") << 0 << 7 << 7;
        QTest::newRow("7 0") << 7 << 0 << 7;
        QTest::newRow("-4 6") << -4 << 6 << -12;
        QTest::newRow("6 -4") << 6 << -4 << -12;
        QTest::newRow("equal magnitude") << -3 << 3 << 3;
        QTest::newRow("coprime") << 7 << 9 << 63;
    }
    void arithmetic()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, lcm);
        QCOMPARE(multiple(a, b), lcm);
    }

    void multiplesAndDivisors()
    {
        // minToMultiple rounds the second number up to the next multiple of the first (10 to 12, 3
        // to 4) and leaves an exact multiple such as 8 alone; maxdiv is the greatest common
        // divisor in either argument order, 1 for coprime values.
        QCOMPARE(minToMultiple(4, 10), 12);
        QCOMPARE(minToMultiple(4, 3), 4);
        QCOMPARE(minToMultiple(4, 8), 8);
        QCOMPARE(maxdiv(12, 18), 6);
        QCOMPARE(maxdiv(18, 12), 6);
        QCOMPARE(maxdiv(7, 13), 1);
    }

    void md5()
    {
        // MD5 returns the raw 16-byte digest; toHex only turns it into lower-case hex for
        // comparison, including the digest of empty input.
        QCOMPARE(MD5(QByteArray()).toHex(), QByteArray("d41d8cd98f00b204e9800998ecf8427e"));
        QCOMPARE(MD5("abc").toHex(), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
        QCOMPARE(MD5("abc").size(), 16);
    }

    void paths()
    {
        // "." segments are dropped, ".." removes the segment before it, runs of slashes collapse
        // to one and a trailing slash is removed; the native variant must agree on a forward-slash
        // path.
        QCOMPARE(unifyPath(QStringLiteral("/a/./b/../c")), QStringLiteral("/a/c"));
        QCOMPARE(unifyPath(QStringLiteral("/a//b///c/")), QStringLiteral("/a/b/c"));
        QCOMPARE(unifyNativePath(QStringLiteral("/a//b/../c")), QStringLiteral("/a/c"));
    }

    void grid()
    {
        QCOMPARE(formatGridPosition(3, 5, QStringLiteral("abc")),
                 QStringLiteral("abc @(row number = 3,col number = 5)"));
        // The text is placed before the position suffix and is not used as a format string, so a
        // "%1" in it survives unchanged.
        QCOMPARE(formatGridPosition(1, 2, QStringLiteral("%1")), QStringLiteral("%1 @(row number = 1,col number = 2)"));
        // The base name gets ".qzpf" appended.
        QCOMPARE(buildQZPrvtFileNaming(QStringLiteral("base")), QStringLiteral("base.qzpf"));
    }
};

// No QApplication is created, and the moc include is needed because the Q_OBJECT class is defined
// in this .cpp file.
QTEST_APPLESS_MAIN(TestConversions)
#include "tst_conversions.moc"
