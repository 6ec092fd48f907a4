/*
 * Tests for a bit-field codec that reads and writes scaled numbers inside byte payloads under a
 * little-endian (EBO_LSB) and a big-endian (EBO_MSB) position convention; a field is given by a
 * byte position, a start bit in that byte and a length in bits. The helpers in the anonymous
 * namespace re-derive that layout one bit at a time (byteOfBit, referenceRaw, fieldMask) so the
 * library is checked against an independent model. Cases go through the free byte_array_*
 * functions, TTestSignal and TDataDetail objects on QByteArray and QVector, and the prepared
 * TBitFieldDecoder, which must match the general codec. Property slots draw fields from fixed-seed
 * generators so a failure repeats, and bounds slots wrap payloads in guard bytes.
 */
#include "testsignal_p.h"

#include <quillon/bitfield.h>
#include <quillon/datadetail.h>
#include <quillon/xmlio.h>

#include <QRandomGenerator>
#include <QtTest>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

using namespace NS_UTLib;

// Declaring the two enums as metatypes lets them be table columns and be read back with QFETCH.
Q_DECLARE_METATYPE(EByteOrder)
Q_DECLARE_METATYPE(EBsNumType)

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// The field's bits as the position convention defines them, read bit by bit:
// bit i of the field is bit (b + i) % 8 of byte B + (b + i) / 8 (little-endian)
// or B - (b + i) / 8 (big-endian).
int byteOfBit(EByteOrder order, int bytePos, int bitPos, int i)
{
    // s is the bit's distance from bit 0 of byte B: little-endian B 1, b 6, i 3 gives s 9, so byte
    // 2 bit 1; big-endian B 1, b 4, i 5 also gives s 9, so byte 0 bit 1.
    const int s = bitPos + i;
    return order == EBO_LSB ? bytePos + s / 8 : bytePos - s / 8;
}

quint64 referenceRaw(EByteOrder order, int bytePos, int bitPos, int len, QByteArray const& payload)
{
    // Field bit i lands in raw bit i, so the result is the unsigned field value with no sign
    // extension; callers keep the field inside the payload and len at most 64.
    quint64 raw = 0;
    for (int i = 0; i < len; ++i) {
        const int byte = byteOfBit(order, bytePos, bitPos, i);
        if ((quint8(payload.at(byte)) >> ((bitPos + i) % 8)) & 1)
            raw |= quint64(1) << i;
    }
    return raw;
}

// Marks every payload bit the field covers.
QByteArray fieldMask(EByteOrder order, int bytePos, int bitPos, int len, int size)
{
    // The mask has the caller's size and one set bit per field bit, so comparing a payload with it
    // checks the exact footprint of a write.
    QByteArray mask(size, '\0');
    for (int i = 0; i < len; ++i) {
        const int byte = byteOfBit(order, bytePos, bitPos, i);
        mask[byte] = char(quint8(mask.at(byte)) | (1 << ((bitPos + i) % 8)));
    }
    return mask;
}

double decode(EByteOrder order, int bytePos, int bitPos, int len, double factor, double offset, EBsNumType type,
              QByteArray const& payload)
{
    auto data = reinterpret_cast<unsigned char const*>(payload.constData());
    // Any order other than EBO_LSB takes the big-endian route, and the payload's own size is
    // passed so the codec can refuse fields that do not fit.
    return order == EBO_LSB ? byte_array_value_lsb(bytePos, bitPos, len, factor, offset, type, data, payload.size())
                            : byte_array_value_msb(bytePos, bitPos, len, factor, offset, type, data, payload.size());
}

void encode(EByteOrder order, double value, int bytePos, int bitPos, int len, double factor, double offset,
            EBsNumType type, QByteArray& payload)
{
    // payload.data() detaches a shared QByteArray, so the write never reaches other copies.
    auto data = reinterpret_cast<unsigned char*>(payload.data());
    if (order == EBO_LSB)
        byte_array_fill_lsb(value, bytePos, bitPos, len, factor, offset, type, data, payload.size());
    else
        byte_array_fill_msb(value, bytePos, bitPos, len, factor, offset, type, data, payload.size());
}

quint64 rawOf(EByteOrder order, int bytePos, int bitPos, int len, QByteArray const& payload)
{
    auto data = reinterpret_cast<unsigned char const*>(payload.constData());
    // Raw bits with no scaling or sign, for comparison with referenceRaw.
    return order == EBO_LSB ? byte_array_rawval_lsb(bytePos, bitPos, len, data, payload.size())
                            : byte_array_rawval_msb(bytePos, bitPos, len, data, payload.size());
}

// Position, number type and scaling of one field.
void addFieldColumns()
{
    // Shared leading columns; every slot that calls this must QFETCH order, bytePos, bitPos, len,
    // type, factor and offset with these types.
    QTest::addColumn<EByteOrder>("order");
    QTest::addColumn<int>("bytePos");
    QTest::addColumn<int>("bitPos");
    QTest::addColumn<int>("len");
    QTest::addColumn<EBsNumType>("type");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("offset");
}

} // namespace

class TestDataDetail : public QObject
{
    Q_OBJECT

private slots:
    void byteCounts_data()
    {
        QTest::addColumn<int>("bitPos");
        QTest::addColumn<int>("len");
        QTest::addColumn<int>("lenBytes");
        QTest::addColumn<int>("lenNull");
        // lenBytes is the count of bytes the field touches, (bitPos + len + 7) / 8, and lenNull
        // the unused bits in them, lenBytes * 8 - bitPos - len: bit 6 with length 4 spans 10 bits,
        // so 2 bytes with 6 unused. The row for length 0 at bit 0 pins 0 bytes with 8 null bits.
        QTest::newRow("b0 L8") << 0 << 8 << 1 << 0;
        QTest::newRow("b0 L12") << 0 << 12 << 2 << 4;
        QTest::newRow("b3 L4") << 3 << 4 << 1 << 1;
        QTest::newRow("b6 L4") << 6 << 4 << 2 << 6;
        QTest::newRow("b4 L8") << 4 << 8 << 2 << 4;
        QTest::newRow("b0 L64") << 0 << 64 << 8 << 0;
        QTest::newRow("b7 L32") << 7 << 32 << 5 << 1;
        QTest::newRow("b0 L0") << 0 << 0 << 0 << 8;
        QTest::newRow("b3 L0") << 3 << 0 << 1 << 5;
        QTest::newRow("b7 L1") << 7 << 1 << 1 << 0;
        QTest::newRow("b7 L2") << 7 << 2 << 2 << 7;
    }
    void byteCounts()
    {
        QFETCH(int, bitPos);
        QFETCH(int, len);
        QFETCH(int, lenBytes);
        QFETCH(int, lenNull);
        // The free functions, the IDataDetail statics and the getters of a signal built from the
        // same bits must all agree.
        QCOMPARE(len_byte(bitPos, len), lenBytes);
        QCOMPARE(len_null(bitPos, len), lenNull);
        QCOMPARE(IDataDetail::lenByte(bitPos, len), lenBytes);
        QCOMPARE(IDataDetail::lenNull(bitPos, len), lenNull);
        TTestSignal signal(EBO_LSB, BS_UINT, 0, bitPos, len);
        QCOMPARE(signal.getLenBytes(), lenBytes);
        QCOMPARE(signal.getLenNull(), lenNull);
    }

    void decoding_data()
    {
        addFieldColumns();
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<double>("expected");
        // Little-endian, byte 0 bit 4, length 8 on 30 A1: the high nibble of 0x30 gives field bits
        // 0..3 and the low nibble of 0xA1 bits 4..7, so 0x13 = 19.
        QTest::newRow("lsb across a byte boundary")
            << EBO_LSB << 0 << 4 << 8 << BS_UINT << 1.0 << 0.0 << hex("30A1") << 19.0;
        // Big-endian, byte 1 bit 4: the high nibble of 0xA1 gives the low bits and the low nibble
        // of 0x30, one byte down, the high bits, so 0x0A = 10.
        QTest::newRow("msb across a byte boundary")
            << EBO_MSB << 1 << 4 << 8 << BS_UINT << 1.0 << 0.0 << hex("30A1") << 10.0;
        // Signed fields are sign-extended from their own top bit: nibble 0xE reads -2, while 0x7
        // from bits 4..7 of 0x7E stays 7.
        QTest::newRow("signed nibble") << EBO_LSB << 0 << 0 << 4 << BS_SINT << 1.0 << 0.0 << hex("0E") << -2.0;
        QTest::newRow("signed nibble, positive") << EBO_LSB << 0 << 4 << 4 << BS_SINT << 1.0 << 0.0 << hex("7E") << 7.0;
        // Scaling is raw * factor + offset after sign handling: all ones signed is -1, so -1 * 2 +
        // 1 = -1, while unsigned gives 4294967295 * 2 + 1.
        QTest::newRow("signed 32 all ones")
            << EBO_LSB << 0 << 0 << 32 << BS_SINT << 2.0 << 1.0 << hex("FFFFFFFF") << -1.0;
        QTest::newRow("unsigned 32 all ones")
            << EBO_LSB << 0 << 0 << 32 << BS_UINT << 2.0 << 1.0 << hex("FFFFFFFF") << 4294967295.0 * 2 + 1;
        QTest::newRow("signed 32 lowest")
            << EBO_MSB << 3 << 0 << 32 << BS_SINT << 1.0 << 0.0 << hex("80000000") << -2147483648.0;
        QTest::newRow("msb signed 32 all ones")
            << EBO_MSB << 4 << 0 << 32 << BS_SINT << 1.0 << 0.0 << hex("00FFFFFFFF") << -1.0;
        // Big-endian from bit 7 of byte 4: that bit (set in 0x80) is field bit 0 and byte 3 (0x01)
        // supplies bits 1..8, so 1 + 2 = 3; byte 0 supplies the top seven bits.
        QTest::newRow("msb 32 from bit 7")
            << EBO_MSB << 4 << 7 << 32 << BS_UINT << 1.0 << 0.0 << hex("0000000180") << 3.0;
        // Little-endian from bit 6 of byte 1: bits 6 and 7 of 0xC0, all of 0xFF, then bits 0 and 1
        // of 0x3D (1 and 0), so eleven ones: 0x7FF = 2047.
        QTest::newRow("lsb 12 bits from bit 6")
            << EBO_LSB << 1 << 6 << 12 << BS_UINT << 1.0 << 0.0 << hex("FFC0FF3D") << 2047.0;
        // Float fields reinterpret the raw bits as IEEE-754: 00 00 80 3F little-endian is the
        // single 1.0, scaled to 1 * 2 + 1 = 3. Big-endian puts the least significant byte at the
        // given position and the most significant at byte 0.
        QTest::newRow("f32 lsb") << EBO_LSB << 0 << 0 << 32 << BS_FLOAT32 << 2.0 << 1.0 << hex("0000803F") << 3.0;
        QTest::newRow("f32 msb") << EBO_MSB << 3 << 0 << 32 << BS_FLOAT32 << 1.0 << 0.0 << hex("C0200000") << -2.5;
        // Little-endian at byte 1 skips the 0xAA in byte 0 and reads the next eight bytes as the
        // double 1.0.
        QTest::newRow("f64 msb") << EBO_MSB << 7 << 0 << 64 << BS_FLOAT64 << 1.0 << 0.0 << hex("3FF0000000000000")
                                 << 1.0;
        QTest::newRow("f64 lsb scaled") << EBO_LSB << 0 << 0 << 64 << BS_FLOAT64 << 0.5 << -1.0
                                        << hex("000000000000F03F") << -0.5;
        QTest::newRow("f64 lsb at byte 1")
            << EBO_LSB << 1 << 0 << 64 << BS_FLOAT64 << 1.0 << 0.0 << hex("AA000000000000F03F") << 1.0;
        // A float-64 field of 32 bits, whether from bit 3 or bit 0, decodes to the offset alone,
        // 7.
        QTest::newRow("f64 not at bit 0 gives offset")
            << EBO_LSB << 0 << 3 << 32 << BS_FLOAT64 << 1.0 << 7.0 << hex("FFFFFFFFFFFFFFFF") << 7.0;
        QTest::newRow("f64 of 32 bits gives offset")
            << EBO_LSB << 0 << 0 << 32 << BS_FLOAT64 << 1.0 << 7.0 << hex("FFFFFFFFFFFFFFFF") << 7.0;
        // Fields that leave the payload decode to 0, not to the offset: little-endian bytes 7..8
        // of an 8-byte payload, big-endian bytes 0 down to -1, and byte 2 of a 2-byte payload.
        // Length 0, integers over 32 bits and an empty payload also give 0.
        QTest::newRow("lsb past the end")
            << EBO_LSB << 7 << 0 << 16 << BS_UINT << 1.0 << 5.0 << hex("FFFFFFFFFFFFFFFF") << 0.0;
        QTest::newRow("msb below byte 0") << EBO_MSB << 0 << 0 << 16 << BS_UINT << 1.0 << 5.0 << hex("FFFF") << 0.0;
        QTest::newRow("msb beyond the end") << EBO_MSB << 2 << 0 << 8 << BS_UINT << 1.0 << 5.0 << hex("FFFF") << 0.0;
        QTest::newRow("length 0") << EBO_LSB << 0 << 0 << 0 << BS_UINT << 1.0 << 5.0 << hex("FF") << 0.0;
        QTest::newRow("integer longer than 32")
            << EBO_LSB << 0 << 0 << 40 << BS_UINT << 1.0 << 5.0 << hex("FFFFFFFFFF") << 0.0;
        // A zero factor gives the offset little-endian but 0 big-endian; the rows pin both
        // results.
        QTest::newRow("zero factor lsb gives offset")
            << EBO_LSB << 0 << 0 << 8 << BS_UINT << 0.0 << 5.0 << hex("FF") << 5.0;
        QTest::newRow("zero factor msb gives 0") << EBO_MSB << 0 << 0 << 8 << BS_UINT << 0.0 << 5.0 << hex("FF") << 0.0;
        QTest::newRow("empty payload") << EBO_LSB << 0 << 0 << 8 << BS_UINT << 1.0 << 5.0 << QByteArray() << 0.0;
    }
    void decoding()
    {
        QFETCH(EByteOrder, order);
        QFETCH(int, bytePos);
        QFETCH(int, bitPos);
        QFETCH(int, len);
        QFETCH(EBsNumType, type);
        QFETCH(double, factor);
        QFETCH(double, offset);
        QFETCH(QByteArray, payload);
        QFETCH(double, expected);
        QCOMPARE(decode(order, bytePos, bitPos, len, factor, offset, type, payload), expected);

        // The signal built from the same row must give the same value from a QByteArray and from a
        // QVector copy of its bytes.
        TTestSignal signal(order, type, bytePos, bitPos, len, factor, offset);
        QCOMPARE(signal.value(payload), expected);
        const QVector<unsigned char> vector(payload.begin(), payload.end());
        QCOMPARE(signal.value(vector), expected);
    }

    void rawValue_data()
    {
        QTest::addColumn<EByteOrder>("order");
        QTest::addColumn<int>("bytePos");
        QTest::addColumn<int>("bitPos");
        QTest::addColumn<int>("len");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<quint64>("expected");
        // Raw values are the field bits only: 0x0E stays 0xE without sign extension, a float
        // pattern comes back as its integer bits, and lengths above 32 or fields outside the
        // payload give 0.
        QTest::newRow("lsb nibble pair") << EBO_LSB << 0 << 4 << 8 << hex("30A1") << quint64(0x13);
        QTest::newRow("msb nibble pair") << EBO_MSB << 1 << 4 << 8 << hex("30A1") << quint64(0x0A);
        QTest::newRow("no sign extension") << EBO_LSB << 0 << 0 << 4 << hex("0E") << quint64(0xE);
        QTest::newRow("float bit pattern") << EBO_LSB << 0 << 0 << 32 << hex("0000803F") << quint64(0x3F800000);
        QTest::newRow("longer than 32") << EBO_LSB << 0 << 0 << 33 << hex("FFFFFFFFFF") << quint64(0);
        QTest::newRow("length 0") << EBO_LSB << 0 << 0 << 0 << hex("FF") << quint64(0);
        QTest::newRow("lsb past the end") << EBO_LSB << 1 << 4 << 8 << hex("FFFF") << quint64(0);
        QTest::newRow("msb below byte 0") << EBO_MSB << 0 << 4 << 8 << hex("FFFF") << quint64(0);
        QTest::newRow("msb beyond the end") << EBO_MSB << 2 << 0 << 8 << hex("FFFF") << quint64(0);
    }
    void rawValue()
    {
        QFETCH(EByteOrder, order);
        QFETCH(int, bytePos);
        QFETCH(int, bitPos);
        QFETCH(int, len);
        QFETCH(QByteArray, payload);
        QFETCH(quint64, expected);
        QCOMPARE(quint64(rawOf(order, bytePos, bitPos, len, payload)), expected);
        // The signal is signed with factor 3 and offset 1 so the rows show rawval ignores both
        // type and scaling.
        TTestSignal signal(order, BS_SINT, bytePos, bitPos, len, 3.0, 1.0);
        QCOMPARE(quint64(signal.rawval(payload)), expected);
        QCOMPARE(quint64(signal.rawval(QVector<unsigned char>(payload.begin(), payload.end()))), expected);
    }

    void encoding_data()
    {
        addFieldColumns();
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // Writing 0xAB little-endian at byte 0 bit 4 replaces only the high nibble of 0x5C (with
        // B) and the low nibble of 0xD7 (with A), giving BC DA; big-endian writes B into the high
        // nibble of byte 1 and A into the low nibble of byte 0, giving 5A B7.
        QTest::newRow("lsb keeps the outer nibbles")
            << EBO_LSB << 0 << 4 << 8 << BS_UINT << 1.0 << 0.0 << double(0xAB) << hex("5CD7") << hex("BCDA");
        QTest::newRow("msb keeps the outer nibbles")
            << EBO_MSB << 1 << 4 << 8 << BS_UINT << 1.0 << 0.0 << double(0xAB) << hex("5CD7") << hex("5AB7");
        // -1 in a signed nibble is 0xF; the high nibble 3 is kept.
        QTest::newRow("signed -1 into a nibble")
            << EBO_LSB << 0 << 0 << 4 << BS_SINT << 1.0 << 0.0 << -1.0 << hex("30") << hex("3F");
        // A value becomes raw (value - offset) / factor, clamped to the raw range: (200 - 10) /
        // 0.5 = 380 becomes 255, and (-3 - 10) / 0.5 = -26 becomes 0.
        QTest::newRow("clamped to the top")
            << EBO_LSB << 0 << 0 << 8 << BS_UINT << 0.5 << 10.0 << 200.0 << hex("00") << hex("FF");
        QTest::newRow("clamped to the bottom")
            << EBO_LSB << 0 << 0 << 8 << BS_UINT << 0.5 << 10.0 << -3.0 << hex("77") << hex("00");
        // A signed 8-bit field clamps -1000 to -128, stored as 0x80.
        QTest::newRow("signed clamped to the bottom")
            << EBO_MSB << 0 << 0 << 8 << BS_SINT << 1.0 << 0.0 << -1000.0 << hex("00") << hex("80");
        // Rounding is half to even: raw 0.5 gives 0 and raw 1.5 gives 2, likewise 2.5 gives 2 and
        // both -2.5 and -1.5 give -2 (0xFE), while 2.6 rounds to the nearest, 3.
        QTest::newRow("half to even, down")
            << EBO_LSB << 0 << 0 << 8 << BS_UINT << 0.5 << 10.0 << 10.25 << hex("FF") << hex("00");
        QTest::newRow("half to even, up")
            << EBO_LSB << 0 << 0 << 8 << BS_UINT << 0.5 << 10.0 << 10.75 << hex("FF") << hex("02");
        QTest::newRow("2.5 to even") << EBO_LSB << 0 << 0 << 8 << BS_SINT << 1.0 << 0.0 << 2.5 << hex("FF")
                                     << hex("02");
        QTest::newRow("-2.5 to even") << EBO_LSB << 0 << 0 << 8 << BS_SINT << 1.0 << 0.0 << -2.5 << hex("00")
                                      << hex("FE");
        QTest::newRow("-1.5 to even") << EBO_LSB << 0 << 0 << 8 << BS_SINT << 1.0 << 0.0 << -1.5 << hex("00")
                                      << hex("FE");
        QTest::newRow("2.6 to nearest") << EBO_LSB << 0 << 0 << 8 << BS_SINT << 1.0 << 0.0 << 2.6 << hex("00")
                                        << hex("03");
        // Float fields store the scaled raw value as IEEE-754: -4 with factor 2 and offset 1 is
        // (-4 - 1) / 2 = -2.5, the bytes the decoding row "f32 msb" reads back.
        QTest::newRow("f32 lsb") << EBO_LSB << 0 << 0 << 32 << BS_FLOAT32 << 1.0 << 0.0 << 1.0 << hex("FFFFFFFF")
                                 << hex("0000803F");
        QTest::newRow("f32 msb") << EBO_MSB << 3 << 0 << 32 << BS_FLOAT32 << 2.0 << 1.0 << -4.0 << hex("00000000")
                                 << hex("C0200000");
        // A float-32 field is not clamped to an integer range, so -1e30 is stored as a float.
        QTest::newRow("f32 is not clamped")
            << EBO_LSB << 0 << 0 << 32 << BS_FLOAT32 << 1.0 << 0.0 << -1e30 << hex("00000000") << hex("CAF249F1");
        QTest::newRow("f64 lsb") << EBO_LSB << 0 << 0 << 64 << BS_FLOAT64 << 1.0 << 0.0 << 1.0
                                 << hex("FFFFFFFFFFFFFFFF") << hex("000000000000F03F");
        QTest::newRow("f64 msb") << EBO_MSB << 7 << 0 << 64 << BS_FLOAT64 << 1.0 << 0.0 << 1.0
                                 << hex("FFFFFFFFFFFFFFFF") << hex("3FF0000000000000");
        // A float-64 field of 32 bits is refused and the payload keeps all its bytes.
        QTest::newRow("f64 off position") << EBO_LSB << 0 << 0 << 32 << BS_FLOAT64 << 1.0 << 0.0 << 1.0
                                          << hex("1122334455667788") << hex("1122334455667788");
        // Big-endian from bit 6 of byte 2: bits 6 and 7 of byte 2, all of byte 1 and bits 0 and 1
        // of byte 0, hence 03 FF C0.
        QTest::newRow("msb 12 bits over three bytes")
            << EBO_MSB << 2 << 6 << 12 << BS_UINT << 1.0 << 0.0 << double(0xFFF) << hex("000000") << hex("03FFC0");
        // Little-endian from bit 7 of byte 0, 32 bits span five bytes: 80 FF FF FF 7F.
        QTest::newRow("lsb 32 bits from bit 7") << EBO_LSB << 0 << 7 << 32 << BS_UINT << 1.0 << 0.0 << 4294967295.0
                                                << hex("0000000000") << hex("80FFFFFF7F");
        // Fields outside the payload, length 0, factor 0 and integers longer than 32 bits write
        // nothing.
        QTest::newRow("lsb past the end")
            << EBO_LSB << 1 << 4 << 8 << BS_UINT << 1.0 << 0.0 << 255.0 << hex("0000") << hex("0000");
        QTest::newRow("msb below byte 0")
            << EBO_MSB << 0 << 4 << 8 << BS_UINT << 1.0 << 0.0 << 255.0 << hex("0000") << hex("0000");
        QTest::newRow("msb beyond the end")
            << EBO_MSB << 2 << 0 << 8 << BS_UINT << 1.0 << 0.0 << 255.0 << hex("0000") << hex("0000");
        QTest::newRow("length 0") << EBO_LSB << 0 << 0 << 0 << BS_UINT << 1.0 << 0.0 << 1.0 << hex("00") << hex("00");
        QTest::newRow("zero factor") << EBO_MSB << 0 << 0 << 8 << BS_UINT << 0.0 << 0.0 << 1.0 << hex("00")
                                     << hex("00");
        QTest::newRow("longer than 32") << EBO_LSB << 0 << 0 << 40 << BS_UINT << 1.0 << 0.0 << 1.0 << hex("0000000000")
                                        << hex("0000000000");
    }
    void encoding()
    {
        QFETCH(EByteOrder, order);
        QFETCH(int, bytePos);
        QFETCH(int, bitPos);
        QFETCH(int, len);
        QFETCH(EBsNumType, type);
        QFETCH(double, factor);
        QFETCH(double, offset);
        QFETCH(double, value);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);

        TTestSignal signal(order, type, bytePos, bitPos, len, factor, offset);
        QByteArray bytes = before;
        signal.fill(bytes, value);
        // Hex is compared upper-case so a failure prints both payloads readably.
        QCOMPARE(bytes.toHex().toUpper(), after.toHex().toUpper());

        QVector<unsigned char> vector(before.begin(), before.end());
        // The QVector overload must produce the same bytes.
        signal.fill(vector, value);
        QCOMPARE(vector, QVector<unsigned char>(after.begin(), after.end()));
    }

    // A factor below zero turns the raw range upside down; the clamp must
    // still keep the encodable values.
    void negativeFactor_data()
    {
        QTest::addColumn<EByteOrder>("order");
        QTest::addColumn<EBsNumType>("type");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("stored");
        // Factor -1 maps the unsigned raw range 0..255 to 0..-255: -100 stores as is, 10 clamps to
        // 0 and -300 to -255. With factor -0.5 and offset 100, 50 is raw 100. Factor -2 maps
        // signed raw -128..127 to 256..-254, so 1000 becomes 256 and -1000 becomes -254.
        QTest::newRow("unsigned inside") << EBO_LSB << BS_UINT << -1.0 << 0.0 << -100.0 << -100.0;
        QTest::newRow("unsigned above") << EBO_MSB << BS_UINT << -1.0 << 0.0 << 10.0 << 0.0;
        QTest::newRow("unsigned below") << EBO_LSB << BS_UINT << -1.0 << 0.0 << -300.0 << -255.0;
        QTest::newRow("unsigned with offset") << EBO_MSB << BS_UINT << -0.5 << 100.0 << 50.0 << 50.0;
        QTest::newRow("signed inside") << EBO_LSB << BS_SINT << -2.0 << 0.0 << 60.0 << 60.0;
        QTest::newRow("signed above") << EBO_MSB << BS_SINT << -2.0 << 0.0 << 1000.0 << 256.0;
        QTest::newRow("signed below") << EBO_LSB << BS_SINT << -2.0 << 0.0 << -1000.0 << -254.0;
    }
    void negativeFactor()
    {
        QFETCH(EByteOrder, order);
        QFETCH(EBsNumType, type);
        QFETCH(double, factor);
        QFETCH(double, offset);
        QFETCH(double, value);
        QFETCH(double, stored);
        const TDataDetail signal = makeDetail(order, type, 0, 0, 8, factor, offset);
        // getMax is the raw maximum scaled, so with a negative factor it lies below getMin.
        QVERIFY(signal.getMax() < signal.getMin());
        QByteArray payload(1, '\x5A');
        signal.fill(payload, value);
        QCOMPARE(signal.value(payload), stored);

        auto data = reinterpret_cast<unsigned char*>(payload.data());
        // The payload is reset so the second path cannot pass on the first path's result.
        payload[0] = '\x5A';
        // The *3 variants take the byte count (1), the null bits (0) and the two limits
        // explicitly, here in the order getMax, getMin.
        if (order == EBO_LSB)
            byte_array_fill_lsb3(value, 0, 0, 8, factor, offset, type, 1, 0, signal.getMax(), signal.getMin(), data, 1);
        else
            byte_array_fill_msb3(value, 0, 0, 8, factor, offset, type, 1, 0, signal.getMax(), signal.getMin(), data, 1);
        QCOMPARE(signal.value(payload), stored);
    }

    // Positions and lengths from files are not checked by anyone before they
    // reach the codec: it must stay inside the payload and its accumulator.
    void storedPositionsAreBounded_data()
    {
        QTest::addColumn<EByteOrder>("order");
        QTest::addColumn<EBsNumType>("type");
        QTest::addColumn<int>("bytePos");
        QTest::addColumn<int>("bitPos");
        QTest::addColumn<int>("len");
        for (EByteOrder order : {EBO_LSB, EBO_MSB}) {
            const char* o = order == EBO_LSB ? "lsb" : "msb";
            // Byte positions just outside the 8-byte payload and at the int limits, bit positions
            // outside 0..7, and lengths that are negative, huge or beyond 64 each stress a
            // different sum or shift; every row must read 0 and write nothing.
            QTest::addRow("%s byte -1", o) << order << BS_UINT << -1 << 0 << 8;
            QTest::addRow("%s byte -1, 16 bits", o) << order << BS_UINT << -1 << 4 << 16;
            QTest::addRow("%s byte 8", o) << order << BS_UINT << 8 << 0 << 8;
            QTest::addRow("%s byte max int", o) << order << BS_UINT << INT_MAX << 0 << 8;
            QTest::addRow("%s byte min int", o) << order << BS_UINT << INT_MIN << 0 << 8;
            QTest::addRow("%s bit 8", o) << order << BS_UINT << 3 << 8 << 8;
            QTest::addRow("%s bit 63", o) << order << BS_SINT << 3 << 63 << 8;
            QTest::addRow("%s bit -1", o) << order << BS_UINT << 3 << -1 << 8;
            QTest::addRow("%s bit min int", o) << order << BS_UINT << 3 << INT_MIN << 8;
            QTest::addRow("%s length -5", o) << order << BS_UINT << 3 << 0 << -5;
            QTest::addRow("%s length max int", o) << order << BS_UINT << 0 << 0 << INT_MAX;
            QTest::addRow("%s length min int", o) << order << BS_SINT << 0 << 0 << INT_MIN;
            QTest::addRow("%s length 100", o) << order << BS_UINT << 0 << 0 << 100;
            QTest::addRow("%s f64 length 100", o) << order << BS_FLOAT64 << 7 << 0 << 100;
            QTest::addRow("%s f64 bit 9", o) << order << BS_FLOAT64 << 7 << 9 << 64;
            QTest::addRow("%s f32 bit -3", o) << order << BS_FLOAT32 << 3 << -3 << 32;
        }
    }
    void storedPositionsAreBounded()
    {
        QFETCH(EByteOrder, order);
        QFETCH(EBsNumType, type);
        QFETCH(int, bytePos);
        QFETCH(int, bitPos);
        QFETCH(int, len);
        // The payload sits in the middle of a larger buffer; the guard bytes
        // around it must neither be read nor written.
        unsigned char buffer[24];
        // 24 bytes of 0xFF with the eight payload bytes at 8..15 set to 0; expected snapshots the
        // whole buffer.
        std::memset(buffer, 0xFF, sizeof buffer);
        unsigned char* payload = buffer + 8;
        std::memset(payload, 0, 8);
        unsigned char expected[24];
        std::memcpy(expected, buffer, sizeof buffer);

        TTestSignal signal(order, type, bytePos, bitPos, len);
        // fromRawData makes a QByteArray over the buffer without copying, so a read past the
        // payload would reach the guard bytes.
        const QByteArray view = QByteArray::fromRawData(reinterpret_cast<char const*>(payload), 8);
        QCOMPARE(signal.value(view), 0.0);
        QCOMPARE(quint64(signal.rawval(view)), quint64(0));
        if (order == EBO_LSB) {
            QCOMPARE(byte_array_value_lsb(bytePos, bitPos, len, 1.0, 0.0, type, payload, 8), 0.0);
            byte_array_fill_lsb(12345.0, bytePos, bitPos, len, 1.0, 0.0, type, payload, 8);
        } else {
            QCOMPARE(byte_array_value_msb(bytePos, bitPos, len, 1.0, 0.0, type, payload, 8), 0.0);
            byte_array_fill_msb(12345.0, bytePos, bitPos, len, 1.0, 0.0, type, payload, 8);
        }
        // fill works on a copy of the payload bytes, which must stay all zero.
        QByteArray copy(reinterpret_cast<char const*>(payload), 8);
        signal.fill(copy, 12345.0);
        QCOMPARE(copy, QByteArray(8, '\0'));
        // None of these fields is valid, so the whole buffer, payload included, must be unchanged.
        QCOMPARE(QByteArray(reinterpret_cast<char*>(buffer), 24), QByteArray(reinterpret_cast<char*>(expected), 24));
    }

    // Byte counts handed in by a caller that do not belong to the field.
    void foreignByteCountsAreBounded()
    {
        unsigned char buffer[64];
        std::memset(buffer, 0xFF, sizeof buffer);
        unsigned char* payload = buffer + 16;
        std::memset(payload, 0x01, 32);
        // Payload bytes 16..47 hold 0x01 between 0xFF guards. None of these byte counts is 1, the
        // true count of an 8-bit field at bit 0, so every call must read 0 and write nothing.
        for (int lenBytes : {0, 9, 20, 40, -3}) {
            for (int lenNull : {0, 9, -1}) {
                QCOMPARE(byte_array_value_lsb2(0, 0, 8, 1.0, 0.0, BS_UINT, lenBytes, lenNull, payload, 32), 0.0);
                QCOMPARE(byte_array_value_msb2(31, 0, 8, 1.0, 0.0, BS_UINT, lenBytes, lenNull, payload, 32), 0.0);
                byte_array_fill_lsb2(255.0, 0, 0, 8, 1.0, 0.0, BS_UINT, lenBytes, lenNull, payload, 32);
                byte_array_fill_msb2(255.0, 31, 0, 8, 1.0, 0.0, BS_UINT, lenBytes, lenNull, payload, 32);
                byte_array_fill_lsb3(255.0, 0, 0, 8, 1.0, 0.0, BS_UINT, lenBytes, lenNull, 255.0, 0.0, payload, 32);
            }
        }
        // Positions 16..47 keep 0x01 and the guards keep 0xFF.
        for (int i = 0; i < 64; ++i)
            QCOMPARE(int(buffer[i]), i >= 16 && i < 48 ? 0x01 : 0xFF);
    }

    // The prepared decoder against the general codec, bit for bit, over
    // every bit position and length 1..64 at byte positions in, at the edge
    // of and outside payloads of several sizes (each exactly as large as
    // its bytes, so a read past it shows under the sanitizers).
    void preparedDecoderMatchesCodec_data()
    {
        QTest::addColumn<EByteOrder>("order");
        QTest::addColumn<EBsNumType>("type");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("offset");
        for (EByteOrder order : {EBO_LSB, EBO_MSB}) {
            const char* o = order == EBO_LSB ? "lsb" : "msb";
            // 7: a number type only a file can store; decodes as signed.
            for (EBsNumType type : {BS_UINT, BS_SINT, BS_FLOAT32, BS_FLOAT64, static_cast<EBsNumType>(7)}) {
                QTest::addRow("%s type %d", o, int(type)) << order << type << 0.5 << -10.0;
                QTest::addRow("%s type %d, factor 1", o, int(type)) << order << type << 1.0 << 0.0;
                QTest::addRow("%s type %d, factor 0", o, int(type)) << order << type << 0.0 << 3.0;
                QTest::addRow("%s type %d, factor -0.25", o, int(type)) << order << type << -0.25 << 7.5;
            }
        }
    }
    void preparedDecoderMatchesCodec()
    {
        QFETCH(EByteOrder, order);
        QFETCH(EBsNumType, type);
        QFETCH(double, factor);
        QFETCH(double, offset);
        // The seed differs per row, so each row gets its own but repeatable payloads.
        QRandomGenerator rng(0xDEC0DE00u + quint32(order) * 16 + quint32(type));
        // Comparing bit patterns makes a NaN equal to a NaN with the same bits and tells -0.0 from
        // 0.0, stricter than == or QCOMPARE.
        const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
        for (int size : {0, 1, 3, 7, 8, 9, 16, 20}) {
            std::vector<unsigned char> payload(static_cast<size_t>(size));
            for (unsigned char& c : payload)
                c = static_cast<unsigned char>(rng.bounded(256));
            const unsigned char* data = payload.data();
            // INT_MIN, INT_MAX and -1 join every position from 0 to size + 1.
            QVector<int> bytePositions = {-1, INT_MIN, INT_MAX};
            for (int b = 0; b <= size + 1; ++b)
                bytePositions.append(b);
            for (int bytePos : bytePositions) {
                for (int bitPos : {-1, 0, 1, 3, 6, 7, 8}) {
                    // Lengths -1, 65 and 66 sit just outside the 1..64 range.
                    for (int len = -1; len <= 66; ++len) {
                        // The first argument is true for any order other than EBO_LSB, matching
                        // the big-endian route of the general codec.
                        const TBitFieldDecoder decoder(order != EBO_LSB, bytePos, bitPos, len, factor, offset, type);
                        const double general =
                            order == EBO_LSB
                                ? byte_array_value_lsb(bytePos, bitPos, len, factor, offset, type, data, size)
                                : byte_array_value_msb(bytePos, bitPos, len, factor, offset, type, data, size);
                        const double prepared = decoder.value(data, size);
                        // The message is built only for a failure: this runs
                        // well over a million times.
                        if (!same(prepared, general))
                            QFAIL(qPrintable(QStringLiteral("size %1 B %2 b %3 L %4: %5, not %6")
                                                 .arg(size)
                                                 .arg(bytePos)
                                                 .arg(bitPos)
                                                 .arg(len)
                                                 .arg(prepared, 0, 'g', 17)
                                                 .arg(general, 0, 'g', 17)));
                    }
                }
            }
        }
        // Unprepared, nothing is read.
        QCOMPARE(TBitFieldDecoder().value(nullptr, 0), 0.0);
    }

    // Every length an integer field may have, in both orders and from every
    // bit position: a field of all ones reads as all ones (or -1 signed),
    // and writing it touches exactly the field's bits.
    void everyLength()
    {
        for (EByteOrder order : {EBO_LSB, EBO_MSB}) {
            for (int bitPos = 0; bitPos < 8; ++bitPos) {
                for (int len = 1; len <= 32; ++len) {
                    const int lenBytes = len_byte(bitPos, len);
                    // One spare byte on each side: little-endian fields run from byte 1 up to
                    // lenBytes, big-endian fields from byte lenBytes down to 1, in a payload of
                    // lenBytes + 2.
                    const int bytePos = order == EBO_LSB ? 1 : lenBytes;
                    const QByteArray mask = fieldMask(order, bytePos, bitPos, len, lenBytes + 2);
                    int setBits = 0;
                    for (char c : mask)
                        setBits += qPopulationCount(quint8(c));
                    // The model must itself cover exactly len bits before it serves as the
                    // expected payload.
                    QCOMPARE(setBits, len);

                    QByteArray payload(lenBytes + 2, '\0');
                    // 2^len - 1 is all ones in len bits, e.g. 31 for len 5.
                    encode(order, std::ldexp(1.0, len) - 1, bytePos, bitPos, len, 1.0, 0.0, BS_UINT, payload);
                    QCOMPARE(payload, mask);
                    QCOMPARE(decode(order, bytePos, bitPos, len, 1.0, 0.0, BS_UINT, payload), std::ldexp(1.0, len) - 1);
                    QCOMPARE(decode(order, bytePos, bitPos, len, 1.0, 0.0, BS_SINT, payload), -1.0);

                    QByteArray inverse(lenBytes + 2, '\xFF');
                    // Writing 0 over 0xFF bytes must clear exactly the mask bits and leave the
                    // rest set.
                    encode(order, 0.0, bytePos, bitPos, len, 1.0, 0.0, BS_UINT, inverse);
                    for (int i = 0; i < inverse.size(); ++i)
                        QCOMPARE(quint8(inverse.at(i)), quint8(~quint8(mask.at(i))));
                }
            }
        }
    }

    // Random fields, payloads and values: encoding then decoding returns the
    // value, the raw bits match the position convention read bit by bit, and
    // no bit outside the field changes.
    void roundTripProperty()
    {
        QRandomGenerator rng(0x5EED1234u);
        const double factors[] = {1.0, 0.5, 0.125, 2.0, 3.0, -1.0, -0.25};
        for (int round = 0; round < 20000; ++round) {
            const EByteOrder order = rng.bounded(2) ? EBO_MSB : EBO_LSB;
            // Casts 0..3 to a type; the float types then get their fixed shapes below.
            const EBsNumType type = static_cast<EBsNumType>(rng.bounded(4));
            int bitPos = rng.bounded(8);
            int len = 1 + rng.bounded(32);
            if (type == BS_FLOAT32)
                len = 32;
            if (type == BS_FLOAT64) {
                bitPos = 0;
                len = 64;
            }
            const int lenBytes = len_byte(bitPos, len);
            // The payload holds the field's bytes plus up to nine spare, with the field at a
            // random low byte. Big-endian positions name the highest byte the field uses, so
            // lenBytes 3 at low 2 is bytePos 2 little-endian and 4 big-endian.
            const int size = lenBytes + rng.bounded(10);
            const int low = rng.bounded(size - lenBytes + 1);
            const int bytePos = order == EBO_LSB ? low : low + lenBytes - 1;
            const double factor = factors[rng.bounded(int(sizeof factors / sizeof factors[0]))];
            // Quarter steps from -250 to 250; with the factors above, r * factor + offset is exact
            // in a double for raws up to 32 bits, which the exact == check below relies on.
            const double offset = double(rng.bounded(2001) - 1000) / 4;

            double value;
            if (type == BS_FLOAT32) {
                const quint32 bits = rng.generate();
                float f;
                std::memcpy(&f, &bits, sizeof f);
                // A NaN never compares equal, so rounds that draw a non-finite pattern are
                // skipped.
                if (!std::isfinite(f))
                    continue;
                value = double(f); // scaled below with factor 1, offset 0
            } else if (type == BS_FLOAT64) {
                const quint64 bits = rng.generate64();
                std::memcpy(&value, &bits, sizeof value);
                if (!std::isfinite(value))
                    continue;
            } else {
                // len is at most 32 here, so the shift stays within 64 bits; a set top bit makes a
                // signed raw negative, e.g. len 4 raw 0xE is 14 - 16 = -2.
                quint64 raw = rng.generate64() & ((quint64(1) << len) - 1);
                double r = double(raw);
                if (type == BS_SINT && (raw >> (len - 1)))
                    r -= std::ldexp(1.0, len);
                value = r * factor + offset;
            }
            const bool isFloat = type == BS_FLOAT32 || type == BS_FLOAT64;
            // Float fields use factor 1 and offset 0, so the drawn value is stored unscaled.
            const double f = isFloat ? 1.0 : factor;
            const double o = isFloat ? 0.0 : offset;

            QByteArray payload(size, '\0');
            for (char& c : payload)
                c = char(rng.bounded(256));
            const QByteArray before = payload;
            const TDataDetail signal = makeDetail(order, type, bytePos, bitPos, len, f, o);
            signal.fill(payload, value);

            const QString where = QStringLiteral("order %1 type %2 B %3 b %4 L %5 f %6 o %7 value %8")
                                      .arg(order)
                                      .arg(type)
                                      .arg(bytePos)
                                      .arg(bitPos)
                                      .arg(len)
                                      .arg(f)
                                      .arg(o)
                                      .arg(value, 0, 'g', 17);
            // Exact equality, not QCOMPARE's fuzzy comparison.
            QVERIFY2(signal.value(payload) == value, qPrintable(where));
            const QByteArray mask = fieldMask(order, bytePos, bitPos, len, size);
            // Bits outside the mask must equal the original payload.
            for (int i = 0; i < size; ++i)
                QVERIFY2((payload.at(i) & ~mask.at(i)) == (before.at(i) & ~mask.at(i)), qPrintable(where));
            // rawval covers only fields up to 32 bits, so float-64 fields skip this check.
            if (len <= 32)
                QVERIFY2(signal.rawval(payload) == referenceRaw(order, bytePos, bitPos, len, payload),
                         qPrintable(where));
        }
    }

    void ranges_data()
    {
        QTest::addColumn<EBsNumType>("type");
        QTest::addColumn<int>("len");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("min");
        // Limits are the raw extremes scaled: 255 * 0.5 + 10 = 137.5 and 0 * 0.5 + 10 = 10; signed
        // 8 with factor 2 and offset 1 gives 127 * 2 + 1 = 255 and -128 * 2 + 1 = -255. Float
        // limits are ±3.4e38 and ±1.7e308 before scaling, and with factor -1 the maximum is -255.
        QTest::newRow("unsigned 8") << BS_UINT << 8 << 0.5 << 10.0 << 137.5 << 10.0;
        QTest::newRow("unsigned 32") << BS_UINT << 32 << 1.0 << 0.0 << 4294967295.0 << 0.0;
        QTest::newRow("signed 8") << BS_SINT << 8 << 2.0 << 1.0 << 255.0 << -255.0;
        QTest::newRow("signed 32") << BS_SINT << 32 << 1.0 << 0.0 << 2147483647.0 << -2147483648.0;
        QTest::newRow("signed 1") << BS_SINT << 1 << 1.0 << 0.0 << 0.0 << -1.0;
        QTest::newRow("f32") << BS_FLOAT32 << 32 << 1.0 << 1.0 << 1.0 + 3.4e38 << 1.0 - 3.4e38;
        QTest::newRow("f64") << BS_FLOAT64 << 64 << 0.5 << 0.0 << 0.85e308 << -0.85e308;
        QTest::newRow("unsigned, negative factor") << BS_UINT << 8 << -1.0 << 0.0 << -255.0 << 0.0;
    }
    void ranges()
    {
        QFETCH(EBsNumType, type);
        QFETCH(int, len);
        QFETCH(double, factor);
        QFETCH(double, offset);
        QFETCH(double, max);
        QFETCH(double, min);
        const TDataDetail signal = makeDetail(EBO_LSB, type, 0, 0, len, factor, offset);
        QCOMPARE(signal.getMax(), max);
        QCOMPARE(signal.getMin(), min);
    }

    void numType_data()
    {
        QTest::addColumn<EBsNumType>("type");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("offset");
        QTest::addColumn<int>("numType");
        // Float fields report F32 or F64; an integer field with a fractional or NaN factor reports
        // F32, a signed field or a negative offset I32, and an unsigned one N32, even with a
        // negative whole factor.
        QTest::newRow("f32 field") << BS_FLOAT32 << 1.0 << -1.0 << int(NS_GvxClass::F32);
        QTest::newRow("f64 field") << BS_FLOAT64 << 0.5 << 0.0 << int(NS_GvxClass::F64);
        QTest::newRow("fractional factor") << BS_UINT << 0.5 << -1.0 << int(NS_GvxClass::F32);
        QTest::newRow("NaN factor") << BS_SINT << qQNaN() << 0.0 << int(NS_GvxClass::F32);
        QTest::newRow("negative offset") << BS_UINT << 2.0 << -1.0 << int(NS_GvxClass::I32);
        QTest::newRow("unsigned") << BS_UINT << 2.0 << 0.0 << int(NS_GvxClass::N32);
        QTest::newRow("signed") << BS_SINT << 1.0 << 5.0 << int(NS_GvxClass::I32);
        QTest::newRow("negative whole factor") << BS_UINT << -3.0 << 0.0 << int(NS_GvxClass::N32);
    }
    void numType()
    {
        QFETCH(EBsNumType, type);
        QFETCH(double, factor);
        QFETCH(double, offset);
        QFETCH(int, numType);
        TTestSignal signal(EBO_LSB, type, 0, 0, 8, factor, offset);
        QCOMPARE(int(signal.getNumType()), numType);
    }

    void displayText()
    {
        const TDataDetail unsignedSignal = makeDetail(EBO_LSB, BS_UINT, 0, 0, 8);
        // getDispText decodes and formats: 0xFF shows as "255" unsigned and "-1" signed, and 3 *
        // 0.5 is formatted by the F32 number type.
        QCOMPARE(unsignedSignal.getDispText(hex("FF")), QStringLiteral("255"));
        const TDataDetail signedSignal = makeDetail(EBO_LSB, BS_SINT, 0, 0, 8);
        QCOMPARE(signedSignal.getDispText(QVector<unsigned char>{0xFF}), QStringLiteral("-1"));
        const TDataDetail scaled = makeDetail(EBO_MSB, BS_UINT, 0, 0, 8, 0.5);
        QCOMPARE(scaled.getDispText(hex("03")), NS_GvxClass::TNumType::inst(NS_GvxClass::F32)->fmt2Text(1.5L));

        // A signal that shows no numeric type falls back to six digits.
        class TUntyped : public TTestSignal
        {
        public:
            using TTestSignal::TTestSignal;
            // Returning NONE sends formatting to the six-digit fallback: 3 * (1/3) prints "1", 1/3
            // prints "0.333333".
            NS_GvxClass::ENumType getNumType() const override { return NS_GvxClass::NONE; }
        };
        TUntyped untyped(EBO_LSB, BS_UINT, 0, 0, 32, 1.0 / 3);
        QCOMPARE(untyped.getDispText(hex("03000000")), QStringLiteral("1"));
        QCOMPARE(untyped.getDispText(hex("01000000")), QStringLiteral("0.333333"));
    }

    void positions()
    {
        const TDataDetail lsb = makeDetail(EBO_LSB, BS_UINT, 2, 4, 12);
        // Little-endian at byte 2, bit 4, length 12 uses bytes 2 and 3, so it needs 4 bytes in
        // total and its low byte is 2; the overall bit position is 2 * 8 + 4 = 20. Big-endian uses
        // bytes 2 down to 1, so 3 bytes suffice and the low byte is 1.
        QVERIFY(lsb.isTtlLenValid(4));
        QVERIFY(!lsb.isTtlLenValid(3));
        QCOMPARE(lsb.getLowBytePos(), 2);
        QCOMPARE(lsb.getOverallBitPos(), 20);
        QCOMPARE(lsb.getKeyOfIdentifier(), 20004);

        const TDataDetail msb = makeDetail(EBO_MSB, BS_UINT, 2, 4, 12);
        QVERIFY(msb.isTtlLenValid(3));
        QVERIFY(!msb.isTtlLenValid(2));
        QCOMPARE(msb.getLowBytePos(), 1);

        const TDataDetail far = makeDetail(EBO_LSB, BS_UINT, INT_MAX, 4, 12);
        // A position at INT_MAX must be reported invalid rather than wrap around.
        QVERIFY(!far.isTtlLenValid(8));
    }

    void interfaceDefaults()
    {
        TTestSignal signal(EBO_MSB, BS_SINT, 0, 0, 8);
        IDataDetail& detail = signal;
        QCOMPARE(int(detail.getDataDetailType()), int(DDT_NORMAL));
        // This signal keeps DDT_NORMAL after the set call.
        detail.setDataDetailType(DDT_SWITCH);
        QCOMPARE(int(detail.getDataDetailType()), int(DDT_NORMAL));
        QCOMPARE(IDataDetail::textOfByteOrder(EBO_LSB), QStringLiteral("Little Endian"));
        QCOMPARE(IDataDetail::textOfByteOrder(EBO_MSB), QStringLiteral("Big Endian"));
        // Any order other than LSB is named big-endian, and a type outside the named ones is named
        // 64 bit float.
        QCOMPARE(IDataDetail::textOfByteOrder(static_cast<EByteOrder>(9)), QStringLiteral("Big Endian"));
        QCOMPARE(IDataDetail::textOfBsNumType(BS_SINT), QStringLiteral("signed integer"));
        QCOMPARE(IDataDetail::textOfBsNumType(BS_UINT), QStringLiteral("unsigned integer"));
        QCOMPARE(IDataDetail::textOfBsNumType(BS_FLOAT32), QStringLiteral("32 bit float"));
        QCOMPARE(IDataDetail::textOfBsNumType(static_cast<EBsNumType>(-1)), QStringLiteral("64 bit float"));
    }

    // Any byte-order value other than 0 reads as big-endian.
    void unknownByteOrderIsBigEndian()
    {
        TTestSignal signal(static_cast<EByteOrder>(7), BS_UINT, 1, 4, 8);
        // Read with the big-endian layout, this is the 0x0A = 10 of the msb decoding row.
        QCOMPARE(signal.value(hex("30A1")), 10.0);
    }

    void fillDetachesAndKeepsSize()
    {
        const TDataDetail signal = makeDetail(EBO_LSB, BS_UINT, 0, 0, 8);
        const QByteArray original = hex("0000");
        QByteArray shared = original;
        // fill detaches the shared copy, so original keeps its zeros.
        signal.fill(shared, 7.0);
        QCOMPARE(original, hex("0000"));
        QCOMPARE(shared, hex("0700"));

        const QVector<unsigned char> vOriginal{0, 0};
        QVector<unsigned char> vShared = vOriginal;
        signal.fill(vShared, 9.0);
        QCOMPARE(vOriginal, (QVector<unsigned char>{0, 0}));
        QCOMPARE(vShared, (QVector<unsigned char>{9, 0}));

        const TDataDetail wide = makeDetail(EBO_LSB, BS_UINT, 1, 0, 16);
        QByteArray shortPayload = hex("11");
        // A 16-bit field at byte 1 needs bytes 1 and 2, but the payload has one byte, so it is
        // neither written nor grown.
        wide.fill(shortPayload, 0x1234);
        QCOMPARE(shortPayload, hex("11"));
    }

    void xmlMarker()
    {
        TTestSignal signal(EBO_LSB, BS_UINT, 0, 0, 8);
        TXmlWriter writer(QStringLiteral("root"));
        // save writes an empty i_data_detail element; load must consume it and leave "after" as
        // the next entry, and must leave "after" in place when the element is absent.
        signal.save(writer);
        writer.entry(QStringLiteral("after"));
        writer.exit();
        QString text;
        writer.save(text);
        QVERIFY2(text.contains(QStringLiteral("<i_data_detail/>")), qPrintable(text));

        TXmlLoader loader(text);
        signal.load(loader);
        QVERIFY(loader.entry(QStringLiteral("after"), TXmlLoader::HINT_SILENT));

        TXmlLoader without(QStringLiteral("<root><after/></root>"));
        signal.load(without);
        QVERIFY(without.entry(QStringLiteral("after"), TXmlLoader::HINT_SILENT));
    }

    void byteOrders()
    {
        TByteOrder* lsb = TByteOrder_lsb::getInst();
        TByteOrder* msb = TByteOrder_msb::getInst();
        // getInst returns the same object on every call.
        QCOMPARE(lsb, static_cast<TByteOrder*>(TByteOrder_lsb::getInst()));
        QCOMPARE(msb, static_cast<TByteOrder*>(TByteOrder_msb::getInst()));
        // getAbsPos turns byte, bit and step into an absolute bit index: little-endian 3 * 8 + 6 +
        // 3 = 33; big-endian bit 6 + 3 = 9 wraps one byte down to byte 2 bit 1, giving 17, and 16
        // steps from bit 0 of byte 3 land on byte 1 bit 0, giving 8.
        QCOMPARE(lsb->getAbsPos(3, 6, 3), 33);
        QCOMPARE(msb->getAbsPos(3, 6, 3), 17);
        QCOMPARE(msb->getAbsPos(3, 6, 0), 30);
        QCOMPARE(msb->getAbsPos(3, 0, 16), 8);
        QCOMPARE(lsb->getByteOrder(), 0);
        QCOMPARE(msb->getByteOrder(), 1);
        // The byte steps taken when the bit position wraps below 0 or past 7 are opposite for the
        // two orders.
        QCOMPARE(lsb->getPlusByteWhenBitPosLessThanZero(), -1);
        QCOMPARE(msb->getPlusByteWhenBitPosLessThanZero(), 1);
        QCOMPARE(lsb->getPlusByteWhenBitPosMoreThanEight(), 1);
        QCOMPARE(msb->getPlusByteWhenBitPosMoreThanEight(), -1);
        // The walk agrees with the field layout the codec reads.
        for (int k = 0; k < 20; ++k) {
            const int abs = msb->getAbsPos(3, 5, k);
            QCOMPARE(abs / 8, byteOfBit(EBO_MSB, 3, 5, k));
            QCOMPARE(abs % 8, (5 + k) % 8);
        }
    }
};

// No QApplication is created; the moc include compiles the Q_OBJECT class defined in this file.
QTEST_APPLESS_MAIN(TestDataDetail)
#include "tst_datadetail.moc"
