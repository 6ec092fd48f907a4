/*
 * Checks the adapter's bus-side records against payloads worked out by hand: error records,
 * controller status events, channel statistics in the packed and summary encodings, and the
 * bus-tracing counters. Input records come from makeRecord with an identifier, a hex payload, a
 * dlc, a channel and a time. Each decoded type is then turned back into a TBscanRawpack or printed
 * in the QZT, ASC and text forms, and compared character by character. The helper functions fill
 * records field by field so that table rows stay on one line.
 */
#include <pandrel/bscaninfo.h>

#include "testframes.h"

#include <QtTest>

using namespace NS_Pandrel;

// Registering the metatypes lets the data tables carry whole error and statistics records as
// columns.
Q_DECLARE_METATYPE(NS_Pandrel::RBscanErrpack)
Q_DECLARE_METATYPE(NS_Pandrel::RBscanBusinfoChannel)

namespace {

RBscanErrpack errpack(qint32 direction, qint32 channel, quint8 bo, quint8 ep, quint8 lec, quint8 tec, quint8 rec,
                      qint64 timestamp)
{
    RBscanErrpack e;
    e.direction = direction;
    e.channel = channel;
    e.bo = bo;
    e.ep = ep;
    e.lec = lec;
    e.tec = tec;
    e.rec = rec;
    e.timestamp = timestamp;
    return e;
}

RBscanBusinfoChannel statistics(qint32 srx, qint32 erx, qint32 stx, qint32 etx, qint32 err, qint32 load, quint8 bo,
                                quint8 ep, quint8 rec, quint8 tec, qint32 channel = 0, qint64 timestamp = 0)
{
    RBscanBusinfoChannel s;
    s.srx = srx;
    s.erx = erx;
    s.stx = stx;
    s.etx = etx;
    s.err = err;
    s.load = load;
    s.bo = bo;
    s.ep = ep;
    s.rec = rec;
    s.tec = tec;
    s.channel = channel;
    s.timestamp = timestamp;
    return s;
}

// Compares every field, including channel and time, so a round trip that loses any of them fails.
bool sameStatistics(RBscanBusinfoChannel const& a, RBscanBusinfoChannel const& b)
{
    return a.srx == b.srx && a.erx == b.erx && a.stx == b.stx && a.etx == b.etx && a.err == b.err && a.load == b.load &&
           a.channel == b.channel && a.bo == b.bo && a.ep == b.ep && a.rec == b.rec && a.tec == b.tec &&
           a.timestamp == b.timestamp;
}

// Statistics whose packed form is worked out by hand below.
RBscanBusinfoChannel const packedExample = statistics(4660, 1, 16383, 0, 1764, 45, 1, 0, 165, 17, 1, 3000000);
// The packed encoding must give exactly this identifier and payload for packedExample; both are
// compared whole, and the payload starts with srx 4660 = 0x1234, written low byte first.
quint32 const packedExampleId = 0x952D11AAu;
char const packedExampleBytes[] = "34120140FFBF00C0";

} // namespace

class TestBscanInfo : public QObject
{
    Q_OBJECT

private slots:
    void errorFrameDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("bo");
        QTest::addColumn<int>("ep");
        QTest::addColumn<int>("lec");
        QTest::addColumn<int>("tec");
        QTest::addColumn<int>("rec");
        QTest::addColumn<int>("extra6");
        QTest::addColumn<int>("extra7");
        // Byte 0 bit 7 gives the direction, byte 1 holds the state bits with the code in its low
        // three bits, bytes 2 and 3 are tec and rec, and bytes 6 and 7 are kept as extra6 and
        // extra7: 80C30507 gives transmit, bo 1, ep 1, code 3, tec 5, rec 7.
        QTest::newRow("transmit, bus-off, passive, noack")
            << QByteArray("80C3050700000000") << 1 << 1 << 1 << 3 << 5 << 7 << 0 << 0;
        QTest::newRow("receive, stuff, bytes 6 and 7 kept")
            << QByteArray("7F01FF80000099AA") << 0 << 0 << 0 << 1 << 255 << 128 << 0x99 << 0xAA;
        QTest::newRow("only bits 0 to 2 make the code")
            << QByteArray("003E000000000000") << 0 << 0 << 0 << 6 << 0 << 0 << 0 << 0;
        // Missing bytes read as zero, so the two-byte payload keeps its state and code but has tec
        // and rec 0, and an empty payload gives all zeros.
        QTest::newRow("short payload reads as zeros") << QByteArray("80C3") << 1 << 1 << 1 << 3 << 0 << 0 << 0 << 0;
        QTest::newRow("empty payload") << QByteArray() << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0;
    }
    void errorFrameDecoding()
    {
        QFETCH(QByteArray, bytes);
        // Channel and time come from the record, not from the payload.
        RBscanErrpack e(makeRecord(0xE0000000, bytes, 8, 1, 4242));
        QTEST(int(e.direction), "direction");
        QTEST(int(e.bo), "bo");
        QTEST(int(e.ep), "ep");
        QTEST(int(e.lec), "lec");
        QTEST(int(e.tec), "tec");
        QTEST(int(e.rec), "rec");
        QTEST(int(e.extra6), "extra6");
        QTEST(int(e.extra7), "extra7");
        QCOMPARE(e.channel, 1);
        QCOMPARE(e.timestamp, qint64(4242));
    }

    void errorFrameForms_data()
    {
        QTest::addColumn<RBscanErrpack>("error");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("qzt");
        QTest::addColumn<QString>("asc");
        QTest::addColumn<QString>("text");
        // The QZT time is the record time minus start, 1500000 - 500000 = 1000000, right-aligned
        // in 16 columns; channels print from 1, so channel 0 shows as 1.
        QTest::newRow("transmit noack") << errpack(1, 0, 1, 1, 3, 5, 7, 1500000) << qint64(500000)
                                        << QByteArray("80C3050700000000")
                                        << spaces(9) + "1000000 1     error tx  noack rec=7   tec=5   ep=1 bo=1"
                                        << "1.500000 1 ErrorFrame ECC: 11101010"
                                        << "Tx [ch:1,lec=3] bo=1 ep=1 rec=7   tec=5  ";
        // A start of -1 prints the absolute time 10; direction 2 prints tx, yet the rebuilt
        // payload's byte 0 stays 00 instead of the 80 that direction 1 gives.
        QTest::newRow("direction 2 prints tx without the transmit bits")
            << errpack(2, 1, 0, 0, 6, 128, 255, 10) << qint64(-1) << QByteArray("000680FF00000000")
            << spaces(14) + "10 2     error tx    crc rec=255 tec=128 ep=0 bo=0"
            << "0.000010 2 ErrorFrame ECC: 11001010"
            << "Tx [ch:2,lec=6] bo=0 ep=0 rec=255 tec=128";
        QTest::newRow("receive, code 0 is invalid")
            << errpack(0, 0, 0, 1, 0, 0, 96, 0) << qint64(0) << QByteArray("0040006000000000")
            << spaces(15) + "0 1     error rx invalid rec=96  tec=0   ep=1 bo=0"
            << "0.000000 1 ErrorFrame ECC: 11001010"
            << "Rx [ch:1,lec=0] bo=0 ep=1 rec=96  tec=0  ";
        // A start later than the record (200 against 100) prints 0 rather than a negative time.
        QTest::newRow("start after the error")
            << errpack(0, 3, 0, 0, 1, 1, 2, 100) << qint64(200) << QByteArray("0001010200000000")
            << spaces(15) + "0 4     error rx  stuff rec=2   tec=1   ep=0 bo=0"
            << "0.000100 4 ErrorFrame ECC: 10001010"
            << "Rx [ch:4,lec=1] bo=0 ep=0 rec=2   tec=1  ";
    }
    void errorFrameForms()
    {
        QFETCH(RBscanErrpack, error);
        QFETCH(qint64, start);
        QFETCH(QByteArray, payload);
        QTEST(error.formatToQZTFormat(start), "qzt");
        QTEST(error.formatToASCFormat(), "asc");
        QTEST(error.formatToTextual(), "text");

        // In every row the rebuilt raw record is BSCAN_ID_ERROR as a standard received frame with
        // dlc 8 and zero opt fields, whatever the error's own direction; only channel, time and
        // payload follow the error.
        TBscanRawpack f(error);
        QCOMPARE(f.id, BSCAN_ID_ERROR);
        QCOMPARE(f.kind(), RAWPACK_ERROR);
        QCOMPARE(f.channel, quint8(error.channel));
        QCOMPARE(f.timestamp, error.timestamp);
        QCOMPARE(f.direction, CANMSG_DRCT_RX);
        QCOMPARE(f.extended, false);
        QCOMPARE(f.dlc, 8);
        QCOMPARE(f.opt1, quint8(0));
        QCOMPARE(f.opt2, quint16(0));
        QCOMPARE(f.data.toByteArray().toHex().toUpper(), payload);
    }

    void errorCodes_data()
    {
        QTest::addColumn<int>("lec");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ecc");
        // Codes 0, 7 and 200 all name invalid; the ECC string is 11001010 for codes 0, 3, 6, 7 and
        // 200, and only its first two characters change for codes 1, 2, 4 and 5.
        QTest::newRow("0") << 0 << 0 << "invalid"
                           << "11001010";
        QTest::newRow("1") << 1 << 0 << "stuff"
                           << "10001010";
        QTest::newRow("2") << 2 << 0 << "format"
                           << "01001010";
        QTest::newRow("3") << 3 << 0 << "noack"
                           << "11001010";
        QTest::newRow("4") << 4 << 0 << "bit0"
                           << "00001010";
        QTest::newRow("5") << 5 << 0 << "bit1"
                           << "00001010";
        QTest::newRow("6") << 6 << 0 << "crc"
                           << "11001010";
        QTest::newRow("7") << 7 << 0 << "invalid"
                           << "11001010";
        QTest::newRow("200") << 200 << 0 << "invalid"
                             << "11001010";
        // Transmitting sets the third character of the ECC string, so 00001010 becomes 00101010
        // for code 4.
        QTest::newRow("4 while transmitting") << 4 << 1 << "bit0"
                                              << "00101010";
        QTest::newRow("2 while transmitting") << 2 << 1 << "format"
                                              << "01101010";
    }
    void errorCodes()
    {
        QFETCH(int, lec);
        QFETCH(int, direction);
        QFETCH(QString, ecc);
        QTEST(RBscanErrpack::getLECTextual(quint8(lec)), "name");
        RBscanErrpack e = errpack(direction, 0, 0, 0, quint8(lec), 0, 0, 0);
        // Time 0 prints as 0.000000, and channel 0 prints as 1.
        QCOMPARE(e.formatToASCFormat(), "0.000000 1 ErrorFrame ECC: " + ecc);
    }

    void controllerStatus()
    {
        // The eight bytes are two four-byte groups, one per channel; in group 0, D1 has bit 0 set
        // so the group is valid, C5 gives b1bit7 1, b1bit6 1 and b1low 5, and the next bytes give
        // tec 0x10 and rec 0x20.
        TBscanRawpack f = makeRecord(0xC0000000, "D1C51020D0FF0102", 8, 0, 777);
        RCANCstsEvent event(f);
        QCOMPARE(event.statuses.size(), 2);

        TCANstatus const& s0 = event.statuses[0];
        QCOMPARE(s0.channel, quint8(0));
        QVERIFY(s0.valid);
        QCOMPARE(s0.bo, quint8(1));
        QCOMPARE(s0.ep, quint8(1));
        QCOMPARE(s0.sy, quint8(1));
        QCOMPARE(s0.b1bit7, quint8(1));
        QCOMPARE(s0.b1bit6, quint8(1));
        QCOMPARE(s0.b1low, quint8(5));
        QCOMPARE(s0.tec, quint8(0x10));
        QCOMPARE(s0.rec, quint8(0x20));
        QCOMPARE(s0.lec, quint8(0));
        QCOMPARE(s0.timestamp, qint64(777));
        // The text form numbers the channel from 1 and prints REC before TEC, with the numbers
        // padded.
        QCOMPARE(s0.formatToTextual(), QStringLiteral("CH=1 LEC=0 BO=1 EP=1 SY=1 REC=32  TEC=16 "));

        // Byte 0 bit 0 clear: not valid, nothing decoded but the time.
        TCANstatus const& s1 = event.statuses[1];
        QCOMPARE(s1.channel, quint8(1));
        QVERIFY(!s1.valid);
        // The fields are unsigned, so their sum is 0 only if each field is 0.
        QCOMPARE(s1.bo + s1.ep + s1.sy + s1.b1bit7 + s1.b1bit6 + s1.b1low + s1.tec + s1.rec, 0);
        QCOMPARE(s1.timestamp, qint64(777));
        QCOMPARE(s1.formatToTextual(), QStringLiteral("CH=2 LEC=0 BO=0 EP=0 SY=0 REC=0   TEC=0  "));
    }

    void controllerStatusRefresh()
    {
        // The second argument picks the group, so bytes 4 to 7 (81 40 2A 2B) are decoded: valid,
        // bo 1, b1bit6 from 0x40 and tec 0x2A.
        TCANstatus s(makeRecord(0xC0000000, "0000000081402A2B", 8, 0, 5), 1);
        QVERIFY(s.valid);
        QCOMPARE(s.bo, quint8(1));
        QCOMPARE(s.ep, quint8(0));
        QCOMPARE(s.b1bit6, quint8(1));
        QCOMPARE(s.tec, quint8(0x2A));

        // A later record with the group invalid clears what was decoded before.
        s.fresh(makeRecord(0xC0000000, "00000000002A2B00", 8, 0, 9), 1);
        QVERIFY(!s.valid);
        QCOMPARE(s.bo, quint8(0));
        QCOMPARE(s.b1bit6, quint8(0));
        QCOMPARE(s.tec, quint8(0));
        // The time still updates from the invalid record, from 5 to 9.
        QCOMPARE(s.timestamp, qint64(9));

        s.fresh(makeRecord(0xC0000000, "0000000081402A2B", 8, 0, 5), 1);
        // reset zeroes the decoded fields and the time but sets valid and keeps the channel, so a
        // reset status reads as a valid all-zero one.
        s.reset();
        QVERIFY(s.valid);
        QCOMPARE(s.channel, quint8(1));
        QCOMPARE(s.bo, quint8(0));
        QCOMPARE(s.tec, quint8(0));
        QCOMPARE(s.timestamp, qint64(0));

        // A short payload has no second group.
        RCANCstsEvent shortEvent(makeRecord(0xC0000000, "D1C51020", 8));
        QVERIFY(shortEvent.statuses[0].valid);
        QVERIFY(!shortEvent.statuses[1].valid);
        // A default event also holds two statuses, so statuses[1] exists before any record is
        // decoded.
        QCOMPARE(RCANCstsEvent().statuses.size(), 2);
    }

    void statisticsDecoding_data()
    {
        QTest::addColumn<int>("dlc");
        QTest::addColumn<int>("err");
        // A dlc from 0 to 7 adds dlc times 2048 to the err read from the payload, while 8 adds
        // nothing: dlc 3 gives 1764 + 6144 = 7908.
        QTest::newRow("dlc 8 adds nothing") << 8 << 1764;
        QTest::newRow("dlc 3 adds 3 times 2048") << 3 << 1764 + 3 * 2048;
        QTest::newRow("dlc 0") << 0 << 1764;
        QTest::newRow("dlc 7") << 7 << 1764 + 7 * 2048;
    }
    void statisticsDecoding()
    {
        QFETCH(int, dlc);
        RBscanBusinfoChannel s(makeRecord(packedExampleId, packedExampleBytes, dlc, 1, 3000000));
        RBscanBusinfoChannel expected = packedExample;
        QTEST(int(s.err), "err");
        // The row checks err first; copying err into the expectation then makes every other field
        // match packedExample exactly.
        expected.err = s.err;
        QVERIFY(sameStatistics(s, expected));
    }

    void statisticsPackedEncoding()
    {
        TBscanRawpack f(packedExample, BUSINFO_FORMAT_PACKED);
        QCOMPARE(f.id, packedExampleId);
        QCOMPARE(f.kind(), RAWPACK_BUSINFO);
        QCOMPARE(f.data.toByteArray().toHex().toUpper(), QByteArray(packedExampleBytes));
        // The dlc is 0 for err 1764, so decoding this record adds nothing back to err.
        QCOMPARE(f.dlc, 0);
        QCOMPARE(f.channel, quint8(1));
        QCOMPARE(f.timestamp, qint64(3000000));
        QCOMPARE(f.direction, CANMSG_DRCT_RX);
        QCOMPARE(f.extended, false);
    }

    void statisticsPackedRoundTrip_data()
    {
        QTest::addColumn<RBscanBusinfoChannel>("info");
        QTest::newRow("zero") << RBscanBusinfoChannel();
        QTest::newRow("example") << packedExample;
        // Round trips cover all zeros, counters of 16383, load 255 and channel 7, and err 0x2A55 =
        // 10837, which is above 2047 and so depends on the dlc part of err.
        QTest::newRow("largest") << statistics(16383, 16383, 16383, 16383, 16383, 255, 1, 1, 255, 255, 7, 123);
        QTest::newRow("err with the top bits") << statistics(1, 2, 3, 4, 0x2A55, 100, 0, 1, 0x0F, 0xF0, 0, 9);
    }
    void statisticsPackedRoundTrip()
    {
        QFETCH(RBscanBusinfoChannel, info);
        RBscanBusinfoChannel back(TBscanRawpack(info, BUSINFO_FORMAT_PACKED));
        QVERIFY(sameStatistics(back, info));
    }

    void statisticsSummaryEncoding_data()
    {
        QTest::addColumn<RBscanBusinfoChannel>("info");
        QTest::addColumn<QByteArray>("payload");
        // Summary payloads are little-endian. Bytes 0 and 1 hold err times 4 plus the state: 1764
        // x 4 + 2 = 0x1B92 for bus-off, and +1 for passive. Then come rec, tec, load, and
        // srx+erx+stx+etx = 1000 = 0x03E8.
        QTest::newRow("bus-off") << statistics(100, 200, 300, 400, 1764, 45, 1, 0, 165, 17, 1, 50)
                                 << QByteArray("921BA5112D00E803");
        QTest::newRow("passive") << statistics(100, 200, 300, 400, 1764, 45, 0, 1, 165, 17, 1, 50)
                                 << QByteArray("911BA5112D00E803");
        QTest::newRow("bus-off wins over passive")
            << statistics(0, 0, 0, 0, 0, 0, 1, 1, 0, 0) << QByteArray("0200000000000000");
        // 40000 + 30000 = 70000 wraps to 4464 = 0x1170 in 16 bits, and load 100 is 0x64.
        QTest::newRow("frame sum keeps 16 bits")
            << statistics(40000, 30000, 0, 0, 0, 100, 0, 0, 0, 0) << QByteArray("0000000064007011");
    }
    void statisticsSummaryEncoding()
    {
        QFETCH(RBscanBusinfoChannel, info);
        QFETCH(QByteArray, payload);
        TBscanRawpack f(info, BUSINFO_FORMAT_SUMMARY);
        QCOMPARE(f.id, BSCAN_ID_BUSINFO);
        QCOMPARE(f.dlc, 8);
        QCOMPARE(f.channel, quint8(info.channel));
        QCOMPARE(f.timestamp, info.timestamp);
        QCOMPARE(f.data.toByteArray().toHex().toUpper(), payload);
        // A format value of 7 gives the same payload as the summary encoding.
        QCOMPARE(TBscanRawpack(info, EBscanBusinfoToRawpackFormat(7)).data, f.data);
    }

    void statisticsForms()
    {
        // The time is relative to the start, 3000000 - 1000000 = 2000000; -1 prints the absolute
        // time, and a start past the record prints 0.
        QCOMPARE(
            packedExample.formatToQZTFormat(1000000),
            spaces(9) +
                "2000000 2 statistics srx=4660  stx=16383 erx=1     etx=0     err=1764  rec=165 tec=17  ep=0 bo=1 45%");
        QCOMPARE(
            packedExample.formatToQZTFormat(-1),
            spaces(9) +
                "3000000 2 statistics srx=4660  stx=16383 erx=1     etx=0     err=1764  rec=165 tec=17  ep=0 bo=1 45%");
        QCOMPARE(packedExample.formatToQZTFormat(4000000),
                 spaces(15) +
                     "0 2 statistics srx=4660  stx=16383 erx=1     etx=0     err=1764  rec=165 tec=17  ep=0 bo=1 45%");
        QCOMPARE(packedExample.formatToTextual(),
                 QStringLiteral("2  srx=4660  stx=16383 erx=1     etx=0     err=1764  rec=165 tec=17  ep=0 bo=1 45%"));
        // D is srx + stx = 4660 + 16383 = 21043, XD shows erx 1, and the load prints with two
        // decimals.
        QCOMPARE(packedExample.formatToASCFormat(),
                 QStringLiteral("3.000000 2 Statistic: D 21043 R 0 XD 1 XR 0 E 1764 O 0 B 45.00%"));
    }

    void bustracing()
    {
        RBscanBustracingAll all;
        QCOMPARE(all.channels.size(), 2);
        all.channels[1].stdCount1 = 5;
        all.channels[1].extBytes2 = 0xFFFFFF;
        all.channels[0].valid = true;
        all.head = 3;
        all.tick = 1000;
        // The copy is taken before clear and must still hold extBytes2 0xFFFFFF and tick 1000
        // afterwards, so it shares no channel storage with the original.
        RBscanBustracingAll copy = all;
        // clear zeroes counters, valid flags, head and tick but keeps the two channels.
        all.clear();
        QCOMPARE(all.channels.size(), 2);
        QCOMPARE(all.channels[1].stdCount1, quint16(0));
        QCOMPARE(all.channels[1].extBytes2, 0u);
        QVERIFY(!all.channels[0].valid);
        QCOMPARE(all.head, 0);
        QCOMPARE(all.tick, 0);
        QCOMPARE(copy.channels[1].extBytes2, 0xFFFFFFu);
        QCOMPARE(copy.tick, 1000);
    }
};

QTEST_APPLESS_MAIN(TestBscanInfo)
#include "tst_bscaninfo.moc"
