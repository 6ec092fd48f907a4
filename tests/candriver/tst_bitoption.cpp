// CAN bit timing: option packing, the options for a number of quanta, the
// options that reach a bit rate on a clock and the automatic channel timing.

#include <bexwall/bitoption.h>
#include <bexwall/canbitoptionavaildialog.h>
#include <bexwall/cfgdata.h>

#include <QtTest>

#include <limits>

using namespace NS_CANDriver;

namespace {

// Packs a timing triple the way the expected lists hold it: tseg1 in bits 16 to 23, tseg2 in bits
// 8 to 15 and the jump width in bits 0 to 7. So pack(4, 3, 1) is 0x00040301, and packed values
// sort by tseg1 first.
unsigned int pack(int tseg1, int tseg2, int sjw)
{
    return unsigned(tseg1) << 16 | unsigned(tseg2) << 8 | unsigned(sjw);
}

} // namespace

class TstBitOption : public QObject
{
    Q_OBJECT

private slots:
    void packing()
    {
        RBitOption option;
        // The top byte 0xAB is not part of the option. Unpacking reads only the low three bytes,
        // so packed() rebuilds 0x000E0301 without it.
        RBitOption::retvCANBitOption(0xAB0E0301u, option);
        QCOMPARE(int(option.tseg1), 14);
        QCOMPARE(int(option.tseg2), 3);
        QCOMPARE(int(option.sjw), 1);
        QCOMPARE(option.packed(), 0x000E0301u);
    }

    void clock_data()
    {
        QTest::addColumn<unsigned>("type");
        QTest::addColumn<unsigned>("clock");
        QTest::newRow("1") << 1u << 36000000u;
        QTest::newRow("2") << 2u << 36000000u;
        QTest::newRow("virtual") << 224u << 36000000u;
        QTest::newRow("polled") << 243u << 36000000u;
        QTest::newRow("18") << 18u << 8000000u;
        // Types 5 and 226 both yield 0, and the refusing fill cases below rely on type 5 giving
        // that zero clock.
        QTest::newRow("unknown") << 5u << 0u;
        QTest::newRow("automatic run") << 226u << 0u;
    }
    void clock()
    {
        QFETCH(unsigned, type);
        QFETCH(unsigned, clock);
        QCOMPARE(RBitOption::getVykCANClock(type), clock);
    }

    void optionsForQuanta()
    {
        // With 3 or 4 quanta, tseg1 + tseg2 is at most 3. That is too few for a tseg2 of at least
        // 2 below a larger tseg1, so no option exists.
        QVERIFY(RBitOption::getOptionByBitDivAvailable(3).isEmpty());
        QVERIFY(RBitOption::getOptionByBitDivAvailable(4).isEmpty());
        // For 8 quanta, tseg1 + tseg2 = 7. (5, 2) allows only jump width 1, and (4, 3) allows 1
        // and 2. Ascending packed order puts tseg1 4 first.
        QCOMPARE(RBitOption::getOptionByBitDivAvailable(8),
                 QList<unsigned>({pack(4, 3, 1), pack(4, 3, 2), pack(5, 2, 1)}));
        // Every option keeps tseg2 below tseg1 and at most 8, the jump width
        // below tseg2; the list ascends without repeats.
        for (int quanta = 4; quanta <= 25; ++quanta) {
            const QList<unsigned> options = RBitOption::getOptionByBitDivAvailable(quanta);
            for (int i = 0; i < options.size(); ++i) {
                RBitOption o;
                RBitOption::retvCANBitOption(options[i], o);
                // The sync quantum plus both segments must make up exactly the requested count.
                QCOMPARE(1 + o.tseg1 + o.tseg2, quanta);
                QVERIFY(o.tseg2 >= 2 && o.tseg2 <= 8 && o.tseg2 < o.tseg1 && o.tseg1 <= 16);
                QVERIFY(o.sjw >= 1 && o.sjw <= 4 && o.sjw < o.tseg2);
                if (i > 0)
                    QVERIFY(options[i - 1] < options[i]);
            }
        }
        // 25 quanta leave only tseg1 16 with tseg2 8.
        QCOMPARE(RBitOption::getOptionByBitDivAvailable(25),
                 QList<unsigned>({pack(16, 8, 1), pack(16, 8, 2), pack(16, 8, 3), pack(16, 8, 4)}));
    }

    void availableOptions_data()
    {
        QTest::addColumn<double>("bitrate");
        QTest::addColumn<unsigned>("clock");
        QTest::addColumn<int>("count");
        QTest::addColumn<unsigned>("first");
        // 36 MHz over 250 kbit/s is 144 clocks per bit, shared as prescaler × quanta. Six quanta
        // with prescaler 24 come first, and 6 quanta allow only tseg1 3, tseg2 2, jump width 1.
        QTest::newRow("250 kbit/s") << 250000.0 << 36000000u << 65 << pack(3, 2, 1);
        // 36 clocks per bit, which quanta counts 6, 9, 12 and 18 divide, so the list again starts
        // with pack(3, 2, 1).
        QTest::newRow("1000 kbit/s") << 1000000.0 << 36000000u << 36 << pack(3, 2, 1);
        // Every prescaler is above 1024.
        QTest::newRow("1 kbit/s") << 1000.0 << 36000000u << 0 << 0u;
        // The prescalers 24.0001 and 18.0001 pass the tolerance.
        QTest::newRow("83.333 kbit/s") << 83333.0 << 36000000u << 30 << pack(9, 8, 1);
        // Type 5 gives clock 0. This row and every row below expect an empty list; with 1e-300 the
        // clocks per bit are so large that no prescaler fits.
        QTest::newRow("clock 0") << 250000.0 << 0u << 0 << 0u;
        QTest::newRow("bit rate 0") << 0.0 << 36000000u << 0 << 0u;
        QTest::newRow("negative") << -250000.0 << 36000000u << 0 << 0u;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 36000000u << 0 << 0u;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 36000000u << 0 << 0u;
        QTest::newRow("tiny") << 1e-300 << 36000000u << 0 << 0u;
    }
    void availableOptions()
    {
        QFETCH(double, bitrate);
        QFETCH(unsigned, clock);
        QFETCH(int, count);
        QFETCH(unsigned, first);
        // The count checks the whole list, and the first option shows which quanta count the list
        // starts from.
        const QList<unsigned> options = TCANBitOptionAvailDialog::getAvailOption(bitrate, clock);
        QCOMPARE(options.size(), count);
        if (count)
            QCOMPARE(options.first(), first);
    }

    // Ordered by quanta count, each count's options in their own order.
    void availableOrder()
    {
        QList<unsigned> expected;
        // The 144 clocks per bit split into these quanta counts with whole prescalers 24, 18, 16,
        // 12, 9, 8 and 6. Four quanta also divide 144 but have no options. The dialog's list is
        // the per-quanta lists joined in this order.
        for (int quanta : {6, 8, 9, 12, 16, 18, 24})
            expected += RBitOption::getOptionByBitDivAvailable(quanta);
        QCOMPARE(TCANBitOptionAvailDialog::getAvailOption(250000.0, 36000000u), expected);
    }

    void fill_data()
    {
        QTest::addColumn<unsigned>("bitrate");
        QTest::addColumn<unsigned>("type");
        QTest::addColumn<int>("tseg1");
        QTest::addColumn<int>("tseg2");
        QTest::addColumn<unsigned>("brp");
        // 144 clocks per bit as prescaler 8 × 18 quanta, split 1 + 14 + 3, so sampling falls after
        // 15 of 18 quanta.
        QTest::newRow("250 kbit/s") << 250000u << 2u << 14 << 3 << 8u;
        // 24 quanta sample too early, 18 quanta with tseg1 15 too late.
        QTest::newRow("500 kbit/s") << 500000u << 2u << 14 << 3 << 4u;
        // Type 224 has the same 36 MHz clock: 36 clocks per bit as prescaler 2 × 18 quanta.
        QTest::newRow("1000 kbit/s") << 1000000u << 224u << 14 << 3 << 2u;
        // The prescaler 24.0001 is taken as 24.
        QTest::newRow("83.333 kbit/s") << 83333u << 2u << 14 << 3 << 24u;
        // 8 MHz over 250 kbit/s is 32 clocks per bit: prescaler 2 × 16 quanta, split 1 + 12 + 3.
        QTest::newRow("8 MHz, 250 kbit/s") << 250000u << 18u << 12 << 3 << 2u;
    }
    void fill()
    {
        QFETCH(unsigned, bitrate);
        QFETCH(unsigned, type);
        QFETCH(int, tseg1);
        QFETCH(int, tseg2);
        QFETCH(unsigned, brp);
        RBscanConfig channel;
        // swj starts at 3 so the check below shows it is overwritten with 1. mark_ack and hilospd
        // show that fields outside the timing are kept.
        channel.swj = 3;
        channel.mark_ack = false;
        channel.hilospd = 1;
        QVERIFY(RBitOption::fillBscanConfig(channel, bitrate, type));
        QCOMPARE(channel.baudrate, bitrate);
        QCOMPARE(int(channel.tseg1), tseg1);
        QCOMPARE(int(channel.tseg2), tseg2);
        QCOMPARE(int(channel.swj), 1);
        QCOMPARE(channel.brp, brp);
        QCOMPARE(channel.mark_ack, false);
        QCOMPARE(channel.hilospd, 1);
    }

    void fillRefused_data()
    {
        QTest::addColumn<unsigned>("bitrate");
        QTest::addColumn<unsigned>("type");
        QTest::newRow("clock 0") << 250000u << 5u;
        QTest::newRow("bit rate 0") << 0u << 2u;
        // 1000 bit/s needs 36000 clocks per bit, more than any allowed prescaler can spread over
        // at most 25 quanta.
        QTest::newRow("no prescaler") << 1000u << 2u;
        // 36 MHz over 990 kbit/s is about 36.36 clocks per bit, which no whole prescaler × quanta
        // product matches.
        QTest::newRow("no exact timing") << 990000u << 2u;
    }
    void fillRefused()
    {
        QFETCH(unsigned, bitrate);
        QFETCH(unsigned, type);
        RBscanConfig channel;
        // Odd values in every field expose any partial write, since a refused fill must leave the
        // channel exactly as it was.
        channel.baudrate = 123;
        channel.tseg1 = 9;
        channel.tseg2 = 7;
        channel.swj = 2;
        channel.brp = 77;
        QVERIFY(!RBitOption::fillBscanConfig(channel, bitrate, type));
        QCOMPARE(channel.baudrate, 123u);
        QCOMPARE(int(channel.tseg1), 9);
        QCOMPARE(int(channel.tseg2), 7);
        QCOMPARE(int(channel.swj), 2);
        QCOMPARE(channel.brp, 77u);
    }
};

QTEST_APPLESS_MAIN(TstBitOption)
#include "tst_bitoption.moc"
