/*
 * Checks the CAN record type TBscanRawpack and its companions TCANFlyData and TCANBytes against
 * fixed expectations. Each record is turned into three text lines and compared with hand-built
 * strings: CSV comes from its >> operator, and QZT and ASC come from its format methods. The top
 * three bits of a record's identifier are mapped to a kind, and its binary QDataStream form is
 * checked byte by byte, read back, and fed short or damaged input. Refused reads are checked
 * against a sentinel record whose fields all differ from the defaults, so any partial write would
 * show. The makeFrame arguments, in the order used here, are id, extended, timestamp, channel,
 * direction, dlc, hex data, opt1 and opt2.
 */
#include <pandrel/bscanrawpack.h>

#include "testframes.h"

#include <QBuffer>
#include <QDataStream>
#include <QTextStream>
#include <QtTest>

using namespace NS_Pandrel;

// QTest data columns and QFETCH need these types registered with the meta-type system; without
// these declarations the addColumn and QFETCH uses would not compile.
Q_DECLARE_METATYPE(NS_Pandrel::TBscanRawpack)
Q_DECLARE_METATYPE(NS_Pandrel::EBscanRawpackKind)
Q_DECLARE_METATYPE(QDataStream::Status)

namespace {

// Runs the record's >> operator into a QTextStream over a string; the flush pushes any buffered
// text into the string before it is returned.
QString csvLine(TBscanRawpack const& f)
{
    QString text;
    QTextStream stream(&text);
    f >> stream;
    stream.flush();
    return text;
}

// Gives the record's binary form, written by its >> operator into a QDataStream over a fresh byte
// array with the stream's default settings, which include big-endian byte order.
QByteArray streamed(TBscanRawpack const& f)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    f >> out;
    return bytes;
}

// A record whose every field differs from the defaults, to see that a refused
// read leaves it alone.
TBscanRawpack sentinel()
{
    return makeFrame(0x555, false, 99, 3, 1, 2, "CAFE000000000000", 7, 9);
}

} // namespace

class TestBscanRawpack : public QObject
{
    Q_OBJECT

private slots:
    // A record defaults to received, standard, eight zero data bytes and dlc 8, while fly data
    // defaults to eight 0xFF bytes with the same dlc.
    void defaults()
    {
        TBscanRawpack f;
        QCOMPARE(f.id, 0u);
        QCOMPARE(f.channel, quint8(0));
        QCOMPARE(f.timestamp, qint64(0));
        QCOMPARE(f.direction, CANMSG_DRCT_RX);
        QCOMPARE(f.extended, false);
        QCOMPARE(f.data, TCANBytes(8));
        QCOMPARE(f.dlc, 8);
        QCOMPARE(f.opt1, quint8(0));
        QCOMPARE(f.opt2, quint16(0));

        TCANFlyData fly;
        QCOMPARE(fly.data, TCANBytes(8, 0xFF));
        QCOMPARE(fly.dlc, 8);
        QCOMPARE(fly.extended, false);
    }

    // Each row gives a record, a start time for the QZT line and the three expected lines. In CSV
    // the id is hex with three digits for standard and eight for extended ids, the channel is
    // printed one higher, byte cells past dlc stay empty, and opt1 and opt2 are decimal. QZT
    // right-aligns the timestamp minus start in 16 columns and ends with opt1 and opt2 in hex. ASC
    // prints the absolute time in seconds with six decimals and pads the byte area to 24
    // characters.
    void lineForms_data()
    {
        QTest::addColumn<TBscanRawpack>("frame");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QString>("qzt");
        QTest::addColumn<QString>("asc");

        QTest::newRow("default record") << TBscanRawpack() << qint64(0)
                                        << "0x000,st,0,1,Rx,8,00,00,00,00,00,00,00,00,0,0\n"
                                        << spaces(15) + "0 1" + spaces(8) + "0s rx 8, 00 00 00 00 00 00 00 00  ,00 00"
                                        << "0.000000 1 0 Rx d 8 00 00 00 00 00 00 00 00 ";
        QTest::newRow("extended, three bytes")
            << makeFrame(0x1FFFFFFF, true, 1000, 0, 0, 3, "01A2FF0000000000") << qint64(0)
            << "0x1FFFFFFF,ex,1000,1,Rx,3,01,A2,FF,,,,,,0,0\n"
            << spaces(12) + "1000 1 1fffffffx rx 3, 01 a2 ff" + spaces(16) + " ,00 00"
            << "0.001000 1 1FFFFFFFx Rx d 3 01 a2 ff" + spaces(16);
        // The QZT time is 2500000 - 500000 = 2000000; opt1 0xAB prints as ab and opt2 0x1234 as
        // its low byte 34.
        QTest::newRow("standard 0x7FF, transmitted, options, second channel")
            << makeFrame(0x7FF, false, 2500000, 1, 1, 8, "1122334455667788", 0xAB, 0x1234) << qint64(500000)
            << "0x7FF,st,2500000,2,Tx,8,11,22,33,44,55,66,77,88,171,4660\n"
            << spaces(9) + "2000000 2" + spaces(6) + "7ffs tx 8, 11 22 33 44 55 66 77 88  ,ab 34"
            << "2.500000 2 7FF Tx d 8 11 22 33 44 55 66 77 88 ";
        // 0x1FFFFFF has only seven hex digits, so CSV zero-pads it to eight, while QZT and ASC
        // print it unpadded.
        QTest::newRow("extended 25-bit identifier")
            << makeFrame(0x1FFFFFF, true, 0, 0, 0, 8, "0000000000000000") << qint64(0)
            << "0x01FFFFFF,ex,0,1,Rx,8,00,00,00,00,00,00,00,00,0,0\n"
            << spaces(15) + "0 1  1ffffffx rx 8, 00 00 00 00 00 00 00 00  ,00 00"
            << "0.000000 1 1FFFFFFx Rx d 8 00 00 00 00 00 00 00 00 ";
        QTest::newRow("dlc 0") << makeFrame(0x100, false, 7, 2, 0, 0, "FFFFFFFFFFFFFFFF") << qint64(0)
                               << "0x100,st,7,3,Rx,0,,,,,,,,,0,0\n"
                               << spaces(15) + "7 3" + spaces(6) + "100s rx 0, " + spaces(24) + " ,00 00"
                               << "0.000007 3 100 Rx d 0 " + spaces(24);
        // A start of 200 lies after the timestamp 100, so the QZT time is clamped to 0 rather than
        // going negative.
        QTest::newRow("start after the frame writes 0")
            << makeFrame(0x12, false, 100, 0, 0, 1, "AB00000000000000") << qint64(200)
            << "0x012,st,100,1,Rx,1,AB,,,,,,,,0,0\n"
            << spaces(15) + "0 1" + spaces(7) + "12s rx 1, ab" + spaces(22) + " ,00 00"
            << "0.000100 1 12 Rx d 1 ab" + spaces(22);
        // With a negative start, QZT prints the raw timestamp 123456789, and ASC divides it by one
        // million to give 123.456789.
        QTest::newRow("negative start writes the absolute time")
            << makeFrame(0x12, false, 123456789, 0, 0, 1, "AB00000000000000") << qint64(-1)
            << "0x012,st,123456789,1,Rx,1,AB,,,,,,,,0,0\n"
            << spaces(7) + "123456789 1" + spaces(7) + "12s rx 1, ab" + spaces(22) + " ,00 00"
            << "123.456789 1 12 Rx d 1 ab" + spaces(22);
        // Channel 255 prints as 256, and opt2 0xFF01 prints as 65281 in CSV, but QZT shows only
        // its low byte 01.
        QTest::newRow("last channel, QZT keeps the low byte of opt2")
            << makeFrame(0x1, false, 1234567890123, 255, 0, 2, "0102000000000000", 255, 0xFF01) << qint64(-1)
            << "0x001,st,1234567890123,256,Rx,2,01,02,,,,,,,255,65281\n"
            << "   1234567890123 256" + spaces(8) + "1s rx 2, 01 02" + spaces(19) + " ,ff 01"
            << "1234567.890123 256 1 Rx d 2 01 02" + spaces(19);
        // Only direction 0 reads as received; 5 prints as Tx just like 1.
        QTest::newRow("nonzero direction other than 1 is transmitted")
            << makeFrame(0x10, false, 0, 0, 5, 1, "0100000000000000") << qint64(0)
            << "0x010,st,0,1,Tx,1,01,,,,,,,,0,0\n"
            << spaces(15) + "0 1" + spaces(7) + "10s tx 1, 01" + spaces(22) + " ,00 00"
            << "0.000000 1 10 Tx d 1 01" + spaces(22);
        QTest::newRow("error record prints its full payload under dlc 8")
            << makeFrame(0xE0000000, false, 0, 0, 0, 8, "80C3050700000000") << qint64(0)
            << "0xE0000000,st,0,1,Rx,8,80,C3,05,07,00,00,00,00,0,0\n"
            << spaces(15) + "0 1 e0000000s rx 8, 80 c3 05 07 00 00 00 00  ,00 00"
            << "0.000000 1 E0000000 Rx d 8 80 c3 05 07 00 00 00 00 ";
        // A length code beyond the bytes held must not read past them.
        QTest::newRow("dlc beyond the data held")
            << makeFrame(0x1, false, 0, 0, 0, 8, "0102") << qint64(0) << "0x001,st,0,1,Rx,8,01,02,,,,,,,0,0\n"
            << spaces(15) + "0 1" + spaces(8) + "1s rx 8, 01 02" + spaces(19) + " ,00 00"
            << "0.000000 1 1 Rx d 8 01 02" + spaces(19);
    }
    // All three forms come from the same record; the ASC line takes no start and shows the
    // absolute time in every row.
    void lineForms()
    {
        QFETCH(TBscanRawpack, frame);
        QFETCH(qint64, start);
        QFETCH(QString, csv);
        QFETCH(QString, qzt);
        QFETCH(QString, asc);
        QCOMPARE(csvLine(frame), csv);
        QCOMPARE(frame.formatToQZTFormat(start), qzt);
        QCOMPARE(frame.formatToASCFormat(), asc);
    }

    void headerLines()
    {
        QCOMPARE(TBscanRawpack::headText(),
                 QStringLiteral("ID,TYPE,TIMESTAMP(0.001ms),CH,TxRx,DLC,0,1,2,3,4,5,6,7,OPT1,OPT2\n"));
        // Both bit rates print in decimal, separated by a comma, and 4294967295 shows the full
        // unsigned 32-bit value.
        QCOMPARE(TBscanRawpack::logBitRateText(500000, 4294967295u), QStringLiteral("500000,4294967295\n"));
    }

    // The kind comes from the id's top three bits, named in each row: 100 is bus info, 110 is
    // status, 111 is error, and every other pattern, including the unreserved 101, is data. The
    // low and high rows pin both ends of each range.
    void kinds_data()
    {
        QTest::addColumn<quint32>("id");
        QTest::addColumn<EBscanRawpackKind>("kind");
        QTest::newRow("000 low") << 0x00000000u << RAWPACK_DATA;
        QTest::newRow("000 high") << 0x1FFFFFFFu << RAWPACK_DATA;
        QTest::newRow("001") << 0x20000000u << RAWPACK_DATA;
        QTest::newRow("010") << 0x5FFFFFFFu << RAWPACK_DATA;
        QTest::newRow("011") << 0x60000000u << RAWPACK_DATA;
        QTest::newRow("100 low") << 0x80000000u << RAWPACK_BUSINFO;
        QTest::newRow("100 high") << 0x9FFFFFFFu << RAWPACK_BUSINFO;
        QTest::newRow("101") << 0xA0000000u << RAWPACK_DATA;
        QTest::newRow("110 low") << 0xC0000000u << RAWPACK_CSTS;
        QTest::newRow("110 high") << 0xDFFFFFFFu << RAWPACK_CSTS;
        QTest::newRow("111 low") << 0xE0000000u << RAWPACK_ERROR;
        QTest::newRow("111 high") << 0xFFFFFFFFu << RAWPACK_ERROR;
    }
    void kinds()
    {
        QFETCH(quint32, id);
        QFETCH(EBscanRawpackKind, kind);
        TBscanRawpack f;
        f.id = id;
        QCOMPARE(f.kind(), kind);
    }

    // Data records return their first dlc bytes, and dlc 0 gives an empty array. Bus-info, status
    // and error records return all eight held bytes whatever their dlc. The last row, with two
    // bytes held and dlc 8, shows that the result never goes past the bytes actually held.
    void getData_data()
    {
        QTest::addColumn<TBscanRawpack>("frame");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("data frame, dlc 3")
            << makeFrame(0x123, false, 0, 0, 0, 3, "0102030405060708") << QByteArray::fromHex("010203");
        QTest::newRow("data frame, dlc 0") << makeFrame(0x123, false, 0, 0, 0, 0, "0102030405060708") << QByteArray();
        QTest::newRow("unreserved 101 counts as data")
            << makeFrame(0xA0000001, true, 0, 0, 0, 2, "0102030405060708") << QByteArray::fromHex("0102");
        QTest::newRow("error record, dlc 3")
            << makeFrame(0xE0000000, false, 0, 0, 0, 3, "0102030405060708") << QByteArray::fromHex("0102030405060708");
        QTest::newRow("statistics record, dlc 0")
            << makeFrame(0x80123456, false, 0, 0, 0, 0, "0102030405060708") << QByteArray::fromHex("0102030405060708");
        QTest::newRow("status record, dlc 1")
            << makeFrame(0xC0000000, false, 0, 0, 0, 1, "0102030405060708") << QByteArray::fromHex("0102030405060708");
        QTest::newRow("dlc beyond the data held")
            << makeFrame(0x1, false, 0, 0, 0, 8, "0102") << QByteArray::fromHex("0102");
    }
    void getData()
    {
        QFETCH(TBscanRawpack, frame);
        QFETCH(QByteArray, bytes);
        QCOMPARE(frame.getData().toByteArray(), bytes);
    }

    // Fields in stream order, big-endian: the 32-bit id, a byte for extended, the 64-bit
    // timestamp, a 32-bit field and a byte both holding 1 here, and the 32-bit dlc. Then come the
    // data as a QByteArray (32-bit length 8, then the bytes), the opt1 byte and the 16-bit opt2.
    void streamLayout()
    {
        TBscanRawpack f = makeFrame(0x12345678, true, 0x0102030405060708, 1, 1, 2, "AABB000000000000", 3, 0x0405);
        QCOMPARE(streamed(f).toHex(), QByteArray("12345678"
                                                 "01"
                                                 "0102030405060708"
                                                 "00000001"
                                                 "01"
                                                 "00000002"
                                                 "00000008"
                                                 "aabb000000000000"
                                                 "03"
                                                 "0405"));
    }

    // Each row pairs what is written with what must come back. A direction of 5 reads back as 1,
    // and data comes back as exactly eight bytes: three bytes are padded with zeros, and twelve
    // are cut to the first eight.
    void streamRoundTrip_data()
    {
        QTest::addColumn<TBscanRawpack>("written");
        QTest::addColumn<TBscanRawpack>("read");
        TBscanRawpack full = makeFrame(0x1ABCDEF0, true, -5, 200, 1, 5, "0102030405060708", 200, 0xFFFF);
        QTest::newRow("default") << TBscanRawpack() << TBscanRawpack();
        QTest::newRow("every field set") << full << full;
        QTest::newRow("error record") << makeFrame(0xE0000000, false, 77, 1, 0, 8, "80C3050700000000")
                                      << makeFrame(0xE0000000, false, 77, 1, 0, 8, "80C3050700000000");
        TBscanRawpack dir5 = full;
        dir5.direction = ECANMsgDrct(5);
        QTest::newRow("direction 5 comes back as 1") << dir5 << full;
        TBscanRawpack shortData = makeFrame(0x10, false, 0, 0, 0, 3, "010203");
        QTest::newRow("3 bytes come back as 8") << shortData << makeFrame(0x10, false, 0, 0, 0, 3, "0102030000000000");
        TBscanRawpack longData = makeFrame(0x10, false, 0, 0, 0, 8, "0102030405060708090A0B0C");
        QTest::newRow("12 bytes come back as 8") << longData << makeFrame(0x10, false, 0, 0, 0, 8, "0102030405060708");
    }
    void streamRoundTrip()
    {
        QFETCH(TBscanRawpack, written);
        QFETCH(TBscanRawpack, read);
        QByteArray bytes = streamed(written);
        bytes += streamed(written); // a second record behind the first is read from the right place
        QDataStream in(bytes);
        for (int i = 0; i < 2; ++i) {
            // Starting from the sentinel shows that the read overwrote every field, rather than
            // leaving earlier values in place.
            TBscanRawpack back = sentinel();
            back << in;
            QCOMPARE(in.status(), QDataStream::Ok);
            QCOMPARE(back, read);
        }
        // The two reads consumed exactly the bytes of the two writes, so nothing is left over.
        QVERIFY(in.atEnd());
    }

    // Every prefix shorter than the full record, from empty up to one byte short, must end in
    // ReadPastEnd and leave the target equal to the sentinel. So no field may be assigned before
    // the whole record has arrived.
    void streamRefusesShortInput()
    {
        QByteArray const whole = streamed(makeFrame(0x1ABCDEF0, true, 12345, 2, 1, 8, "0102030405060708", 1, 2));
        for (int len = 0; len < whole.size(); ++len) {
            QDataStream in(whole.left(len));
            TBscanRawpack back = sentinel();
            back << in;
            QVERIFY2(in.status() == QDataStream::ReadPastEnd, qPrintable(QString::number(len)));
            QVERIFY2(back == sentinel(), qPrintable(QString::number(len)));
        }
    }

    void streamRefusesDamagedInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QDataStream::Status>("status");
        // This is a valid prefix up to the dlc field: id 0x123, standard, timestamp 1, then the
        // zeroed 32-bit field and byte. The tail holds eight data bytes, opt1 and opt2.
        QByteArray const head = QByteArray::fromHex("00000123"
                                                    "00"
                                                    "0000000000000001"
                                                    "00000000"
                                                    "00");
        QByteArray const tail = QByteArray::fromHex("0102030405060708"
                                                    "00"
                                                    "0000");
        // A dlc of 9 or -1 lies outside 0..8 and is reported as ReadCorruptData, even though the
        // bytes that follow are complete.
        QTest::newRow("dlc 9") << head +
                                      QByteArray::fromHex("00000009"
                                                          "00000008") +
                                      tail
                               << QDataStream::ReadCorruptData;
        QTest::newRow("dlc -1") << head +
                                       QByteArray::fromHex("ffffffff"
                                                           "00000008") +
                                       tail
                                << QDataStream::ReadCorruptData;
        // A QByteArray length far beyond the remaining input is reported as ReadPastEnd, not as
        // corrupt data. 0xFFFFFFFE is the largest length that is not the null marker 0xFFFFFFFF.
        QTest::newRow("byte count past the end") << head +
                                                        QByteArray::fromHex("00000008"
                                                                            "7ffffff0") +
                                                        tail
                                                 << QDataStream::ReadPastEnd;
        QTest::newRow("largest byte count") << head +
                                                   QByteArray::fromHex("00000008"
                                                                       "fffffffe") +
                                                   tail
                                            << QDataStream::ReadPastEnd;
    }
    void streamRefusesDamagedInput()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QDataStream::Status, status);
        QBuffer device(&bytes);
        QVERIFY(device.open(QIODevice::ReadOnly));
        QDataStream in(&device);
        TBscanRawpack back = sentinel();
        back << in;
        QCOMPARE(in.status(), status);
        QVERIFY(back == sentinel());
    }

    // A length of 0xFFFFFFFF is QDataStream's encoding of a null QByteArray. The record accepts it
    // and holds eight zero bytes, while dlc 2 and the opt fields that follow still read correctly.
    void nullByteArrayReadsAsZeros()
    {
        QByteArray bytes = QByteArray::fromHex("00000123"
                                               "00"
                                               "0000000000000001"
                                               "00000000"
                                               "00"
                                               "00000002"
                                               "ffffffff"
                                               "05"
                                               "0006");
        QDataStream in(bytes);
        TBscanRawpack back;
        back << in;
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(back.data, TCANBytes(8));
        QCOMPARE(back.dlc, 2);
        QCOMPARE(back.opt2, quint16(6));
    }

    // Converting a record to TCANFlyData keeps the id, extended flag, channel, dlc and data bytes.
    void flyData()
    {
        TBscanRawpack f = makeFrame(0x18FEF100, true, 500, 1, 1, 4, "0102030405060708", 9, 10);
        TCANFlyData fly(f);
        QCOMPARE(fly.id, 0x18FEF100u);
        QCOMPARE(fly.extended, true);
        QCOMPARE(fly.channel, quint8(1));
        QCOMPARE(fly.dlc, 4);
        QCOMPARE(fly.data, f.data);

        // Rebuilding a record from fly data plus a direction restores those fields, while
        // timestamp, opt1 and opt2 come out as zero.
        TBscanRawpack rebuilt(CANMSG_DRCT_TX, fly);
        TBscanRawpack expected = f;
        expected.timestamp = 0;
        expected.opt1 = 0;
        expected.opt2 = 0;
        QCOMPARE(rebuilt, expected);

        // Assigning a default record replaces the fly data's 0xFF default bytes with the record's
        // eight zeros.
        TCANFlyData assigned;
        assigned = TBscanRawpack();
        QCOMPARE(assigned.data, TCANBytes(8));
        QCOMPARE(assigned.id, 0u);
    }

    void flyDataStream()
    {
        TCANFlyData fly;
        fly.id = 0x7E8;
        fly.channel = 1;
        fly.dlc = 2;
        fly.data = TCANBytes{0x10, 0x20, 0x30};
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            fly.save(out);
        }
        // The saved layout is the 32-bit id, two single bytes (00, then the channel 01), the data
        // as a QByteArray of its three real bytes, and then the 32-bit dlc. Unlike in the record's
        // stream, the data is not padded to eight here.
        QCOMPARE(bytes.toHex(), QByteArray("000007e8"
                                           "00"
                                           "01"
                                           "00000003"
                                           "102030"
                                           "00000002"));

        QDataStream in(bytes);
        TCANFlyData back;
        back.load(in);
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(back.id, 0x7E8u);
        QCOMPARE(back.channel, quint8(1));
        QCOMPARE(back.dlc, 2);
        // Loading pads the three saved bytes to eight with zeros.
        QCOMPARE(back.data, (TCANBytes{0x10, 0x20, 0x30, 0, 0, 0, 0, 0}));

        // Each truncated prefix fails with ReadPastEnd and leaves both the preset id 0x55 and the
        // default 0xFF data unchanged.
        for (int len = 0; len < bytes.size(); ++len) {
            QDataStream cut(bytes.left(len));
            TCANFlyData kept;
            kept.id = 0x55;
            kept.load(cut);
            QCOMPARE(cut.status(), QDataStream::ReadPastEnd);
            QCOMPARE(kept.id, 0x55u);
            QCOMPARE(kept.data, TCANBytes(8, 0xFF));
        }
    }

    // TCANBytes can grow past eight bytes, and resizing to 12 zero-fills positions 3 to 10. A copy
    // is detached from the original. Shrinking drops the tail, and growing again fills with zeros
    // rather than the old values.
    void bytesBeyondInlineCapacity()
    {
        TCANBytes bytes{1, 2, 3};
        bytes.resize(12);
        bytes[11] = 0xEE;
        TCANBytes copy = bytes;
        copy[0] = 0x99;
        QCOMPARE(bytes[0], quint8(1));
        QCOMPARE(bytes.toByteArray(), QByteArray::fromHex("0102030000000000000000EE"));
        bytes.resize(2);
        QCOMPARE(bytes, (TCANBytes{1, 2}));
        bytes.resize(4);
        QCOMPARE(bytes, (TCANBytes{1, 2, 0, 0}));
        QCOMPARE(QVector<unsigned char>(copy.left(2)), (QVector<unsigned char>{0x99, 2}));
    }

    // Copying a record duplicates its data bytes, so a write through the copy leaves the
    // original's first byte at 1.
    void copiesAreIndependent()
    {
        TBscanRawpack a = makeFrame(0x1, false, 0, 0, 0, 8, "0102030405060708");
        TBscanRawpack b = a;
        b.data[0] = 0xFF;
        QCOMPARE(a.data[0], quint8(1));
    }
};

// QTEST_APPLESS_MAIN defines main without constructing any application object, since these tests
// need none.
QTEST_APPLESS_MAIN(TestBscanRawpack)
#include "tst_bscanrawpack.moc"
