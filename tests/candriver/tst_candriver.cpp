// The driver interface's conversion of a configured channel into the
// adapter's channel record.

#include <bexwall/candriver.h>

#include <pandrel/bscanconfig.h>

#include <QtTest>

using namespace NS_CANDriver;
using Device = NS_Pandrel::RBscanConfig;

class TstCANDriver : public QObject
{
    Q_OBJECT

private slots:
    // convertBscanOption copies baud rate, both time segments, jump width and prescaler into the
    // adapter record, here for channel 0 and a default profile. brp is narrowed on the way, so
    // 0x12345 arrives as 0x2345.
    void timingCarried()
    {
        RBscanConfig in;
        in.baudrate = 500000;
        in.tseg1 = 13;
        in.tseg2 = 2;
        in.swj = 3;
        in.brp = 0x12345; // only the low 16 bits fit
        in.sam = 3;
        Device out;
        TCANDriver::convertBscanOption(out, in, 0, RAppProfile{});
        QCOMPARE(out.baudrate, 500000u);
        QCOMPARE(int(out.tseg1), 13);
        QCOMPARE(int(out.tseg2), 2);
        QCOMPARE(int(out.swj), 3);
        QCOMPARE(int(out.brp), 0x2345);
    }

    // Expected flag byte per row. Acknowledge marking, roll back and automatic bus-off recovery
    // together give 0x07, and termination gives 0x08. Low speed gives 0x10 only when hilospd is 1,
    // the profile kind is 1 and the channel is 0. If either of the last two differs, or hilospd is
    // 0, no bit is set.
    void flags_data()
    {
        QTest::addColumn<bool>("markAck");
        QTest::addColumn<bool>("rollBack");
        QTest::addColumn<bool>("autoRec");
        QTest::addColumn<bool>("tres");
        QTest::addColumn<int>("hilospd");
        QTest::addColumn<unsigned>("kind");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("flags");
        QTest::newRow("none") << false << false << false << false << 0 << 0u << 0 << 0x00;
        QTest::newRow("defaults") << true << true << true << false << 0 << 0u << 0 << 0x07;
        QTest::newRow("termination") << false << false << false << true << 0 << 0u << 0 << 0x08;
        QTest::newRow("low speed offered") << false << false << false << false << 1 << 1u << 0 << 0x10;
        QTest::newRow("low speed not on channel 1") << false << false << false << false << 1 << 1u << 1 << 0x00;
        QTest::newRow("low speed not offered") << false << false << false << false << 1 << 0u << 0 << 0x00;
        QTest::newRow("high speed") << false << false << false << false << 0 << 1u << 0 << 0x00;
    }

    void flags()
    {
        QFETCH(bool, markAck);
        QFETCH(bool, rollBack);
        QFETCH(bool, autoRec);
        QFETCH(bool, tres);
        QFETCH(int, hilospd);
        QFETCH(unsigned, kind);
        QFETCH(int, channel);
        QFETCH(int, flags);
        RBscanConfig in;
        in.mark_ack = markAck;
        in.roll_back = rollBack;
        in.auto_rec_busoff = autoRec;
        in.actv_tres = tres;
        in.hilospd = hilospd;
        in.valid = false; // not carried
        Device out;
        // Starting from 0xFF shows that the conversion assigns the whole flags byte instead of
        // adding bits, since the none row expects 0.
        out.flags = 0xFF;
        // The profile's first field is the kind column; its second is 0 in every row.
        TCANDriver::convertBscanOption(out, in, channel, RAppProfile{kind, 0});
        QCOMPARE(int(out.flags), flags);
    }
};

QTEST_APPLESS_MAIN(TstCANDriver)

#include "tst_candriver.moc"
