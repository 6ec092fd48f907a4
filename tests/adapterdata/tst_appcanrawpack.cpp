/*
 * Checks the app-side record TAppcanRawpack in three cases: built by default, built from a bus
 * frame made by makeFrame, and built from channel statistics. It also checks that copies keep
 * their own values and tests the J1939 transmit property with its broadcast rule. A record built
 * from a frame keeps the smaller of the dlc and the number of bytes the frame holds. A record
 * built from statistics gets the same summary payload that tst_bscaninfo checks.
 */
#include <pandrel/appcanrawpack.h>
#include <pandrel/bscaninfo.h>

#include "testframes.h"

#include <QtTest>

using namespace NS_Pandrel;

class TestAppcanRawpack : public QObject
{
    Q_OBJECT

private slots:
    void defaults()
    {
        // A default record is an extended, received frame on channel 0 with eight zero data bytes,
        // not an empty payload.
        TAppcanRawpack m;
        QCOMPARE(m.id, 0u);
        QVERIFY(m.extended);
        QCOMPARE(m.channel, 0u);
        QCOMPARE(m.direction, CANMSG_DRCT_RX);
        QCOMPARE(m.data, QByteArray(8, '\0'));
        QCOMPARE(m.timestamp, quint64(0));
        QVERIFY(m.srcIds.isEmpty());
    }

    void fromFrame_data()
    {
        QTest::addColumn<int>("dlc");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("data");
        // The payload is cut to the dlc: eight held bytes with dlc 3 leave 010203, and dlc 8 with
        // only two held bytes gives those two bytes with no padding.
        QTest::newRow("dlc 3 keeps 3 bytes") << 3 << QByteArray("0102030405060708") << QByteArray("010203");
        QTest::newRow("dlc 8") << 8 << QByteArray("0102030405060708") << QByteArray("0102030405060708");
        QTest::newRow("dlc 0") << 0 << QByteArray("0102030405060708") << QByteArray();
        QTest::newRow("dlc beyond the data held") << 8 << QByteArray("0102") << QByteArray("0102");
    }
    void fromFrame()
    {
        QFETCH(int, dlc);
        QFETCH(QByteArray, bytes);
        // Identifier, channel, direction and time pass through unchanged whatever the dlc; only
        // the data depends on the row.
        TAppcanRawpack m(makeFrame(0x18FEF100, true, 123456, 1, CANMSG_DRCT_TX, dlc, bytes));
        QCOMPARE(m.id, 0x18FEF100u);
        QVERIFY(m.extended);
        QCOMPARE(m.channel, 1u);
        QCOMPARE(m.direction, CANMSG_DRCT_TX);
        QCOMPARE(m.timestamp, quint64(123456));
        QTEST(m.data.toHex().toUpper(), "data");
        QVERIFY(m.srcIds.isEmpty());
    }

    void fromStatistics()
    {
        RBscanBusinfoChannel info;
        info.srx = 100;
        info.erx = 200;
        info.stx = 300;
        info.etx = 400;
        info.err = 1764;
        info.load = 45;
        info.bo = 1;
        info.rec = 165;
        info.tec = 17;
        info.channel = 1;
        info.timestamp = 50;
        // Statistics become a standard, received record under BSCAN_ID_BUSINFO, whatever the
        // fields; the payload equals the bus-off summary row in tst_bscaninfo (err 1764, rec 165,
        // tec 17, load 45, frame sum 1000).
        TAppcanRawpack m(info);
        QCOMPARE(m.id, BSCAN_ID_BUSINFO);
        QVERIFY(!m.extended);
        QCOMPARE(m.channel, 1u);
        QCOMPARE(m.direction, CANMSG_DRCT_RX);
        QCOMPARE(m.timestamp, quint64(50));
        QCOMPARE(m.data.toHex().toUpper(), QByteArray("921BA5112D00E803"));
    }

    void copiesShareNothingVisible()
    {
        TAppcanRawpack a;
        a.srcIds << 0x1CECFF00u << 0x1CEBFF00u;
        a.data = QByteArray::fromHex("0102030405060708090A");
        // Changing the copy's data and srcIds must leave the original's ten data bytes and two
        // identifiers as they were; data is not limited to eight bytes here.
        TAppcanRawpack b = a;
        b.data[0] = char(0xFF);
        b.srcIds.append(1);
        QCOMPARE(a.data.size(), 10);
        QCOMPARE(quint8(a.data[0]), quint8(1));
        QCOMPARE(a.srcIds.size(), 2);
    }

    void transmitProperty_data()
    {
        QTest::addColumn<quint32>("da");
        QTest::addColumn<bool>("bam");
        QTest::addColumn<bool>("usesBam");
        QTest::newRow("to 0x20 by handshake") << 0x20u << false << false;
        QTest::newRow("to 0x20 by broadcast") << 0x20u << true << true;
        // In these rows usesBam is true when bam is set or the destination is 255, so a global
        // destination broadcasts even without the flag.
        QTest::newRow("global without the flag") << 255u << false << true;
    }
    void transmitProperty()
    {
        QFETCH(quint32, da);
        QFETCH(bool, bam);
        TAppcanProperty_j1939tx p(da, bam);
        QCOMPARE(p.da, da);
        QCOMPARE(p.bam, bam);
        // The interval is 50 whenever the constructor is not given one.
        QCOMPARE(p.interval, 50);
        QTEST(p.usesBam(), "usesBam");
    }

    void transmitPropertyDefaults()
    {
        TAppcanProperty_j1939tx p;
        QCOMPARE(p.da, 255u);
        QVERIFY(p.bam);
        QCOMPARE(p.interval, 50);
        QVERIFY(p.usesBam());
        TAppcanProperty_j1939tx q(0x20, false, 10);
        QCOMPARE(q.interval, 10);
        // Assigning q brings over destination 0x20 and the cleared flag, so usesBam turns false on
        // p.
        p = q;
        QCOMPARE(p.da, 0x20u);
        QVERIFY(!p.usesBam());
    }
};

QTEST_APPLESS_MAIN(TestAppcanRawpack)
#include "tst_appcanrawpack.moc"
