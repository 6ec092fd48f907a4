// Monitored items and their groups: values and cycle times, identity, XML,
// registration and J1939 transport reassembly.

#include <bexwall/mntdetail.h>
#include <bexwall/pdunit.h>

#include <quillon/textdisplay.h>
#include <quillon/xmlio.h>

#include <QtTest>

#include "valuelog.h"

#include <memory>

using namespace NS_CANDriver;
using NS_Pandrel::TBscanRawpack;

namespace {

// Switch conditions as (lo, hi) pairs.
using TRanges = QList<QPair<int, int>>;

// Test listener that counts the group's notifyCanCal calls and remembers the group of the latest
// one, so a test can tell whether a frame or a completed transfer reached the listener.
class TCountingListener : public TMntCanCalNotify
{
public:
    void notifyCanCal(TMntGroup* group) override
    {
        ++calls;
        last = group;
    }
    int calls = 0;
    TMntGroup* last = nullptr;
};

// Builds a received frame whose dlc is the byte count. For example, {7, 9} gives dlc 2. Frames are
// extended unless a caller passes false, which the standard-identifier tests do.
TBscanRawpack frameOf(unsigned int id, QVector<unsigned char> const& bytes, qint64 timestamp = 0, bool extended = true,
                      quint8 channel = 0)
{
    TBscanRawpack frame;
    frame.id = id;
    frame.extended = extended;
    frame.channel = channel;
    frame.direction = NS_Pandrel::CANMSG_DRCT_RX;
    frame.timestamp = timestamp;
    // Data and dlc both come from `bytes`, so a short vector such as the 7-byte announcement below
    // yields a frame that really is short.
    frame.data = NS_Pandrel::TCANBytes(bytes);
    frame.dlc = bytes.size();
    return frame;
}

// An 8-bit signal at `byte`, factor 1.
TCANdataDetail signalAt(int byte, QString const& name = QStringLiteral("Speed"))
{
    // Only name, position, length and unit are set. The factor of 1 the comment promises is
    // whatever TCANdataDetail starts with; tests that need another factor call setLsb afterwards.
    TCANdataDetail signal;
    signal.setName(name);
    signal.setBytePos(byte);
    signal.setBitPos(0);
    signal.setLen(8);
    signal.setUnit(QStringLiteral("km/h"));
    return signal;
}

constexpr unsigned int TpCmId = 0x18ECFF00u; // broadcast announcements from SA 0
// Identifier of the data packets that follow an announcement on TpCmId. A multi-packet group
// receives frames on both identifiers.
constexpr unsigned int TpDtId = 0x18EBFF00u;
// The PGN that mulItem's items watch. Announcements for any other PGN (0xFEE4, 0xFEE5 below) must
// not feed them.
constexpr unsigned int Pgn = 0xFEE3u;

// Eight announcement bytes. Byte 0 is fixed, the message size is in bytes 1-2 low byte first, the
// packet count is in byte 3, byte 4 is 0xFF, and the PGN is in bytes 5-7 low byte first. For
// example, bam(20, 3) gives {0x20, 20, 0, 3, 0xFF, 0xE3, 0xFE, 0x00}.
QVector<unsigned char> bam(int size, int count, unsigned int pgn = Pgn)
{
    return {0x20,
            static_cast<unsigned char>(size & 0xFF),
            static_cast<unsigned char>(size >> 8),
            static_cast<unsigned char>(count),
            0xFF,
            static_cast<unsigned char>(pgn & 0xFF),
            static_cast<unsigned char>((pgn >> 8) & 0xFF),
            static_cast<unsigned char>(pgn >> 16)};
}

// Data packet `seq` carrying the message bytes (seq-1)*7+1 .. (seq-1)*7+7
// (byte k of the message holds k+1), so any mix-up shows.
QVector<unsigned char> packet(int seq)
{
    // Byte 0 is the sequence number. For example, packet(2) is {2, 8, 9, 10, 11, 12, 13, 14},
    // which are message bytes 7..13.
    QVector<unsigned char> data{static_cast<unsigned char>(seq)};
    for (int i = 0; i < 7; ++i)
        data.append(static_cast<unsigned char>((seq - 1) * 7 + i + 1));
    return data;
}

// A multi-packet item on the announcing identifier whose signal is the
// message's byte `byte`.
std::unique_ptr<TMntDetail_j1939_mul> mulItem(int byte, unsigned int pgn = Pgn)
{
    TCANdataDetail const signal = signalAt(byte);
    // The message's identifier is built from the PGN by formatToCANid. The item itself is bound to
    // TpCmId, so it and every other mulItem share one multi-packet group.
    TCANdataID message(N_j1939::TPDUnit::formatToCANid(6, pgn, 0xFF, 0), true, QStringLiteral("LongMsg"));
    auto item = std::make_unique<TMntDetail_j1939_mul>(&signal, &message, TpCmId, 0, NS_Pandrel::CANMSG_DRCT_RX, true);
    return item;
}

} // namespace

// Each slot builds its items and groups on the stack or in unique_ptrs and clears every group hash
// it fills. cleanup relies on this.
class tst_MntDetail : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // The live-instance counters must be back to zero after every test. A test that leaves a
        // group in a hash or leaks an item fails here, not in its own body.
        QCOMPARE(TMntDetail::st_ilCount, 0);
        QCOMPARE(TMntGroup::st_ilCount, 0);
    }

    // Stamps are in microseconds and the reported cycle times are in milliseconds. 1000→11000 is
    // 10 ms and 11000→31000 is 20 ms. In the backwards row, 50000→60000 gives 10, the drop to 2000
    // gives nothing and restarts, and 2000→7000 gives 5.
    void cycleMode_data()
    {
        QTest::addColumn<QList<qint64>>("stamps");
        QTest::addColumn<QList<double>>("values");
        QTest::newRow("10 and 20 ms") << QList<qint64>{1000, 11000, 31000} << QList<double>{10.0, 20.0};
        QTest::newRow("zero stamp is no previous frame") << QList<qint64>{0, 10000} << QList<double>{};
        // The adapter restarted its clock: no value, the interval restarts.
        QTest::newRow("stamp goes backwards") << QList<qint64>{50000, 60000, 2000, 7000} << QList<double>{10.0, 5.0};
    }
    // A monitored item files under the same message key as the frames it takes.
    void messageKeyOfItem()
    {
        TCANdataDetail const signal = signalAt(0);
        // Extended identifier on channel 1, sent direction. The key must match this triple and
        // must change when only the extended flag changes.
        TCANdataID message(0x18FEF100, true, QStringLiteral("Ext"));
        TMntDetail_normal item(&signal, &message, 1, NS_Pandrel::CANMSG_DRCT_TX, true);
        QCOMPARE(TCANdataID::formatCANidWithDrctAndChannelAndType(item),
                 TCANdataID::formatCANidWithDrctAndChannelAndType(0x18FEF100, true, 1, NS_Pandrel::CANMSG_DRCT_TX));
        QVERIFY(TCANdataID::formatCANidWithDrctAndChannelAndType(item) !=
                TCANdataID::formatCANidWithDrctAndChannelAndType(0x18FEF100, false, 1, NS_Pandrel::CANMSG_DRCT_TX));
    }

    void cycleMode()
    {
        QFETCH(QList<qint64>, stamps);
        QFETCH(QList<double>, values);
        TCANdataDetail const signal = signalAt(0);
        TCANdataID message(0x123, false, QStringLiteral("Msg"));
        // takeval false puts the item in cycle mode: it logs the time since the previous frame
        // rather than a signal value. Its unit is "msec" and its range is 0..1000.
        TMntDetail_normal item(&signal, &message, 0, NS_Pandrel::CANMSG_DRCT_RX, false);
        TValueLog log;
        item.setMntVal(&log);
        for (qint64 stamp : stamps)
            item.tryCalResult(frameOf(0x123, {1, 2}, stamp, false));
        QCOMPARE(log.values, values);
        QCOMPARE(item.getUnit(), QStringLiteral("msec"));
        QCOMPARE(item.getMin(), 0.0);
        QCOMPARE(item.getMax(), 1000.0);

        // A reset makes the next frame only start an interval.
        item.initialToDefault();
        // A frame far from the last one (900000) logs nothing after the reset. The log must still
        // hold exactly the row's values.
        item.tryCalResult(frameOf(0x123, {1, 2}, 900000, false));
        QCOMPARE(log.values, values);
    }

    void valueModeAndMultiplexing()
    {
        TCANdataDetail switchSignal = signalAt(0, QStringLiteral("Mux"));
        TCANdataDetail target = signalAt(1, QStringLiteral("Temp"));
        // With a factor of 0.5, byte 1 raw 40 gives 20 and raw 60 gives 30. The switch at byte 0
        // must equal 1 for the target to take a new value.
        target.setLsb(0.5);
        target.setDataDetailType(NS_UTLib::DDT_TARGET);
        target.freshMultiplexerNswitchValueCalInformation(switchSignal);
        target.setMswCondition(QList<QPair<int, int>>{{1, 1}});
        TCANdataID message(0x200, false, QStringLiteral("Mux msg"));
        TMntDetail_normal item(&target, &message, 0, NS_Pandrel::CANMSG_DRCT_RX, true);
        TValueLog log;
        // Before setMntVal the item has nowhere to report. This frame must leave no trace, and the
        // first logged value comes from the identical frame two lines down.
        item.tryCalResult(frameOf(0x200, {1, 40}, 10, false)); // no receiver yet: ignored
        item.setMntVal(&log);
        QVERIFY(log.values.isEmpty());
        item.tryCalResult(frameOf(0x200, {1, 40}, 10, false));
        item.tryCalResult(frameOf(0x200, {2, 90}, 20, false)); // other multiplexer value: keeps 20
        item.tryCalResult(frameOf(0x200, {1, 60}, 30, false));
        // The middle 20.0 shows that a frame with another multiplexer value still reports the held
        // value instead of decoding 90 (which would be 45).
        QCOMPARE(log.values, (QList<double>{20.0, 20.0, 30.0}));
        QCOMPARE(item.getUnit(), QStringLiteral("km/h"));

        NS_Pandrel::TAppcanRawpack message2;
        message2.data = QByteArray("\x01\x0A", 2);
        // The application message is decoded with the same layout: byte 1 is 0x0A, which is 10,
        // times 0.5 gives 5.
        item.notifyFullpackArrived(message2);
        QCOMPARE(log.current, 5.0);
    }

    void sameAs_data()
    {
        // Kind 0 is a normal item, kind 1 is j1939 and kind 2 is the multi-packet j1939 item. Item
        // A is always built non-extended at byte 0; item B varies its kind, extended flag and
        // byte.
        QTest::addColumn<int>("kindA");
        QTest::addColumn<int>("kindB");
        QTest::addColumn<bool>("extB");
        QTest::addColumn<int>("byteB");
        QTest::addColumn<bool>("same");
        QTest::newRow("normal alike") << 0 << 0 << false << 0 << true;
        QTest::newRow("normal, other extended flag") << 0 << 0 << true << 0 << false;
        QTest::newRow("normal, other layout") << 0 << 0 << false << 1 << false;
        QTest::newRow("normal vs j1939") << 0 << 1 << false << 0 << false;
        QTest::newRow("j1939 vs normal") << 1 << 0 << false << 0 << false;
        QTest::newRow("j1939 alike") << 1 << 1 << false << 0 << true;
        QTest::newRow("j1939 other layout") << 1 << 1 << false << 2 << false;
        QTest::newRow("j1939 vs mul") << 1 << 2 << false << 0 << false;
        QTest::newRow("mul alike") << 2 << 2 << false << 0 << true;
    }
    void sameAs()
    {
        QFETCH(int, kindA);
        QFETCH(int, kindB);
        QFETCH(bool, extB);
        QFETCH(int, byteB);
        QFETCH(bool, same);
        // The signal, message, unit and spn are locals of the lambda. The items built here must
        // not need them after the lambda returns; the comparisons below use only the returned
        // item.
        auto make = [](int kind, bool ext, int byte) -> std::unique_ptr<TMntDetail> {
            TCANdataDetail const signal = signalAt(byte);
            TCANdataID message(0x0CF00400, ext, QStringLiteral("EEC1"));
            N_j1939::TPDUnit_independ unit(&message);
            N_j1939::TPUitem_independ const spn(signal);
            std::unique_ptr<TMntDetail> item;
            if (kind == 0) {
                item = std::make_unique<TMntDetail_normal>(&signal, &message, 1, NS_Pandrel::CANMSG_DRCT_RX, true);
                item->setCANid(0x0CF00400);
            } else if (kind == 1) {
                item.reset(new TMntDetail_j1939(&spn, &unit, 0x0CF00400, 1, NS_Pandrel::CANMSG_DRCT_RX, true));
            } else {
                item = std::make_unique<TMntDetail_j1939_mul>(&signal, &message, 0x0CF00400, 1,
                                                              NS_Pandrel::CANMSG_DRCT_RX, true);
            }
            // The j1939 item gets its byte position set on its own data detail. This is what makes
            // its "other layout" row differ from A.
            if (kind == 1)
                item->getDataDetail()->setBytePos(byte);
            return item;
        };
        auto a = make(kindA, false, 0);
        auto b = make(kindB, extB, byteB);
        // Both directions are checked, because sameAs is expected to be symmetric, including
        // across kinds.
        QCOMPARE(a->sameAs(b.get()), same);
        QCOMPARE(b->sameAs(a.get()), same);
        if (kindA == kindB && same) {
            // takeval is part of identity: two otherwise alike items stop matching once one
            // switches to cycle mode.
            b->setTakeval(false);
            QVERIFY(!a->sameAs(b.get()));
        }
    }

    void texts()
    {
        TCANdataDetail const signal = signalAt(0);
        TCANdataID message(0x123, false, QStringLiteral("Msg"));
        TMntDetail_normal item(&signal, &message, 0, NS_Pandrel::CANMSG_DRCT_RX, true);
        QCOMPARE(item.getTextOfDisplay(), QStringLiteral("Speed [Msg]"));
        QCOMPARE(item.getTextOfFormatted(), QStringLiteral("Speed [Msg]"));
        // The comment is the message name, "- ", and the message's formatted text.
        QCOMPARE(item.getComment(), QStringLiteral("Msg- %1").arg(message.getTextOfFormatted()));
        QCOMPARE(item.getCANidDesc(), TCANdataID::getIDOfTxtFormatWithIDFormat(0x123, false));
        // With an empty belong, the display text loses the bracketed message name.
        item.setBelong(QString());
        QCOMPARE(item.getTextOfDisplay(), QStringLiteral("Speed"));
        QCOMPARE(item.getTextOfVal(12.5), QStringLiteral("12.5"));

        auto mul = mulItem(0);
        // A multi-packet item describes itself by its announcing identifier with a
        // "(j1939MulData)" tag, while getMulPGN reports the PGN it watches.
        QCOMPARE(mul->getCANidDesc(),
                 QStringLiteral("%1(j1939MulData)").arg(TCANdataID::getIDOfTxtFormatWithIDFormat(TpCmId, true)));
        QCOMPARE(mul->getMulPGN(), Pgn);
    }

    void cloneHasNoReceiver()
    {
        auto item = mulItem(2);
        TValueLog log;
        item->setMntVal(&log);
        item->setDocalDirect(true);
        // A clone must come without the receiver and without the direct-calculation flag set just
        // above, yet still be sameAs the source.
        std::unique_ptr<TMntDetail> copy(item->clone());
        QVERIFY(!copy->getMntVal());
        QVERIFY(!copy->isDocalDirect());
        QVERIFY(copy->sameAs(item.get()));
        // The cycle-calculation clone switches to cycle mode (takeval false) but keeps its kind,
        // here the multi-packet kind 2.
        std::unique_ptr<TMntDetail> cycle(item->cloneAsCyclecal());
        QVERIFY(!cycle->isTakeval());
        QCOMPARE(cycle->type(), 2);

        // Assignment leaves the target as it was.
        TMntDetail_j1939_mul other;
        // Assigning from a configured item copies nothing observable: the default-built target
        // keeps CAN id 0.
        other = *item;
        QCOMPARE(other.getCANid(), 0u);
    }

    void xmlRoundTrip_data()
    {
        // Kind is checked against type() after loading, and drct 0/1 maps to RX/TX. Each row
        // changes channel, direction and takeval together so that swapped fields would show.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("drct");
        QTest::addColumn<bool>("takeval");
        QTest::newRow("normal ch3 rx") << 0 << 3 << 0 << true;
        QTest::newRow("normal ch1 tx cycle") << 0 << 1 << 1 << false;
        QTest::newRow("j1939") << 1 << 2 << 1 << true;
        QTest::newRow("j1939 mul") << 2 << 0 << 0 << false;
    }
    void xmlRoundTrip()
    {
        QFETCH(int, kind);
        QFETCH(int, channel);
        QFETCH(int, drct);
        QFETCH(bool, takeval);
        auto const direction = drct ? NS_Pandrel::CANMSG_DRCT_TX : NS_Pandrel::CANMSG_DRCT_RX;
        TCANdataDetail const signal = signalAt(3);
        TCANdataID message(0x18FEF100, true, QStringLiteral("CCVS"));
        N_j1939::TPDUnit_independ unit(&message);
        N_j1939::TPUitem_independ const spn(signal);
        std::unique_ptr<TMntDetail> item;
        if (kind == 0)
            item = std::make_unique<TMntDetail_normal>(&signal, &message, channel, direction, takeval);
        else if (kind == 1)
            item.reset(new TMntDetail_j1939(&spn, &unit, 0x18FEF100, channel, direction, takeval));
        else
            item = std::make_unique<TMntDetail_j1939_mul>(&signal, &message, TpCmId, channel, direction, takeval);
        // Set on every kind so the round trip must also carry the direct-calculation flag.
        item->setDocalDirect(true);

        NS_UTLib::TXmlWriter writer(QStringLiteral("root"));
        TMntDetail::saveToXml(item.get(), writer);
        QByteArray bytes;
        writer.save(bytes);
        NS_UTLib::TXmlLoader loader(bytes);
        std::unique_ptr<TMntDetail> back(TMntDetail::loadFrmXml(loader));
        QCOMPARE(back->type(), kind);
        QCOMPARE(int(back->getChannel()), channel);
        QCOMPARE(back->getCANid(), item->getCANid());
        // The message is extended in every row, so the loaded item must be extended for all three
        // kinds.
        QCOMPARE(back->isExtend(), true);
        QCOMPARE(int(back->getDrct()), drct);
        QCOMPARE(back->isTakeval(), takeval);
        QCOMPARE(back->isDocalDirect(), true);
        QCOMPARE(back->getBelong(), item->getBelong());
        if (kind == 0) {
            QCOMPARE(back->getName(), QStringLiteral("Speed"));
            QVERIFY(back->sameAs(item.get()));
        }
        // The multi-packet item was built on TpCmId, yet it reloads with the PGN of the message it
        // was made for, not the PGN of its identifier.
        if (kind == 2)
            QCOMPARE(static_cast<TMntDetail_j1939_mul*>(back.get())->getMulPGN(),
                     N_j1939::TPDUnit::getPGNByCANid(0x18FEF100));
    }

    // The J1939 kinds store their SPN with its definition, in the
    // stand-alone item's form, and read it back whole.
    void j1939XmlKeepsDefinition_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("j1939") << 1;
        QTest::newRow("j1939 mul") << 2;
    }
    void j1939XmlKeepsDefinition()
    {
        QFETCH(int, kind);
        // A definition with every field set away from its default, so a load that drops any field
        // fails one of the comparisons below.
        N_j1939::TDataDetail def(190);
        def.setName(QStringLiteral("EngSpeed"));
        def.setUnit(QStringLiteral("rpm"));
        def.setLsb(0.125);
        def.setOffset(-40.0);
        def.setMinActivity(-40.0);
        def.setMaxActivity(8031.875);
        def.setBsNumType(BS_SINT);
        def.setLen(12);
        def.setByteOrder(NS_UTLib::EBO_MSB);
        def.setTextDisplay(new NS_UTLib::TTextDisplay_hex_val);
        N_j1939::TPDUnit unit(0xF004, QStringLiteral("EEC1"));
        // The SPN is inserted into the unit, and its position (byte 3, bit 4) is set on that
        // inserted item, not on the definition.
        N_j1939::TPUitem* spn = unit.insert(&def);
        spn->setBytePos(3);
        spn->setBitPos(4);
        std::unique_ptr<TMntDetail> item;
        if (kind == 1)
            item = std::make_unique<TMntDetail_j1939>(spn, &unit, 0x0CF00400, 1, NS_Pandrel::CANMSG_DRCT_RX, true);
        else
            item = std::make_unique<TMntDetail_j1939_mul>(spn, &unit, TpCmId, 1, NS_Pandrel::CANMSG_DRCT_RX, true);

        NS_UTLib::TXmlWriter writer(QStringLiteral("root"));
        TMntDetail::saveToXml(item.get(), writer);
        QByteArray bytes;
        writer.save(bytes);
        // Newlines are removed first so the check does not depend on how the writer indents. The
        // stand-alone item's element must directly enclose the item's own element.
        QVERIFY(bytes.replace('\n', "").contains("<t_pu_item_independ><t_pu_item "));
        NS_UTLib::TXmlLoader loader(bytes);
        std::unique_ptr<TMntDetail> back(TMntDetail::loadFrmXml(loader));
        QCOMPARE(back->type(), kind);
        QVERIFY(back->sameAs(item.get()));
        auto const* copy = static_cast<N_j1939::TPUitem const*>(back->getDataDetail());
        QCOMPARE(copy->getDefinition()->getSPN(), 190u);
        QCOMPARE(copy->getName(), QStringLiteral("EngSpeed"));
        QCOMPARE(copy->getUnit(), QStringLiteral("rpm"));
        QCOMPARE(copy->getComment(), item->getComment());
        QCOMPARE(copy->getLsb(), 0.125);
        QCOMPARE(copy->getOffset(), -40.0);
        QCOMPARE(copy->getMinActivity(), -40.0);
        QCOMPARE(copy->getMaxActivity(), 8031.875);
        QCOMPARE(copy->getBsNumType(), BS_SINT);
        QCOMPARE(copy->getLen(), 12);
        QCOMPARE(copy->getByteOrder(), NS_UTLib::EBO_MSB);
        QCOMPARE(copy->getBytePos(), 3);
        QCOMPARE(copy->getBitPos(), 4);
        QVERIFY(copy->getTextDisplay());
        // The hex display set above must come back as the same display kind, read here as type 1.
        QCOMPARE(copy->getTextDisplay()->getDispType(), 1);
        // It decodes as the original does.
        QByteArray const payload = QByteArray::fromHex("0011223344556677");
        // Both sides get the same eight bytes, so a wrong position, length, order or sign type in
        // the copy would give a different value.
        QCOMPARE(back->getDataDetail()->value(payload, 0.0), item->getDataDetail()->value(payload, 0.0));
    }

    // An item whose identifier does not fit its kind's format, or whose
    // channel is none of an adapter's, loads as nothing, with the reason;
    // J1939 items are extended whatever "ext" says.
    void xmlOutOfRange_data()
    {
        // Attributes go into one mntdetail element. Reason is the text loadFrmXml must return, and
        // it is empty when the item loads.
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("reason");
        // 2047 is the largest 11-bit identifier and 2048 the first beyond it. 536870911 and
        // 536870912 mark the same edge for 29 bits, and 4294967296 does not fit 32 bits at all.
        QTest::newRow("standard 0x7FF") << "canid=\"2047\" ext=\"0\""
                                        << "";
        QTest::newRow("standard 0x800") << "canid=\"2048\" ext=\"0\""
                                        << "CAN id beyond its format";
        QTest::newRow("extended 0x1FFFFFFF") << "canid=\"536870911\" ext=\"1\""
                                             << "";
        QTest::newRow("extended 0x20000000") << "canid=\"536870912\" ext=\"1\""
                                             << "CAN id beyond its format";
        QTest::newRow("identifier 2^32") << "canid=\"4294967296\" ext=\"1\""
                                         << "CAN id beyond its format";
        // 419361024 is 0x18FEF100. It loads even with ext="0", because J1939 items are extended
        // regardless.
        QTest::newRow("J1939 0x18FEF100") << "mnt_type=\"1\" canid=\"419361024\" ext=\"0\""
                                          << "";
        QTest::newRow("J1939 0x20000000") << "mnt_type=\"2\" canid=\"536870912\""
                                          << "CAN id beyond its format";
        // Channel 3 is accepted while 300 and -1 are refused with the same reason.
        QTest::newRow("channel 3") << "channel=\"3\""
                                   << "";
        QTest::newRow("channel 300") << "channel=\"300\""
                                     << "CAN channel beyond CAN4";
        QTest::newRow("channel -1") << "channel=\"-1\""
                                    << "CAN channel beyond CAN4";
    }
    void xmlOutOfRange()
    {
        QFETCH(QString, attributes);
        QFETCH(QString, reason);
        // The loader starts at root. loadFrmXml must enter mntdetail, read it, and step back out
        // whether or not the item loads.
        NS_UTLib::TXmlLoader loader(QStringLiteral("<root><mntdetail %1/></root>").arg(attributes));
        int const live = TMntDetail::st_ilCount;
        QString why;
        std::unique_ptr<TMntDetail> item(TMntDetail::loadFrmXml(loader, &why));
        QCOMPARE(why, reason);
        // An item comes back exactly when no reason is given. The live count then rises by one,
        // and a refused load leaves no instance behind.
        QCOMPARE(!item, !reason.isEmpty());
        QCOMPARE(TMntDetail::st_ilCount, live + (item ? 1 : 0));
        // The loader stands where it stood, so the next entry reads as usual.
        QCOMPARE(loader.getTag(), QStringLiteral("root"));
    }

    void xmlDefaults_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("takeval");
        QTest::addColumn<int>("channel");
        // Without a mntdetail element, or without attributes, loading gives a normal, value-taking
        // item on channel 0 with CAN id 0. An unknown mnt_type 7 falls back to kind 0 but keeps
        // its channel and takeval.
        QTest::newRow("missing element") << "<root/>" << 0 << true << 0;
        QTest::newRow("mnt_type 7") << "<root><mntdetail mnt_type=\"7\" channel=\"2\" takeval=\"0\"/></root>" << 0
                                    << false << 2;
        QTest::newRow("no attributes") << "<root><mntdetail/></root>" << 0 << true << 0;
        QTest::newRow("type 1") << "<root><mntdetail mnt_type=\"1\"/></root>" << 1 << true << 0;
    }
    void xmlDefaults()
    {
        QFETCH(QString, document);
        QFETCH(int, kind);
        QFETCH(bool, takeval);
        QFETCH(int, channel);
        NS_UTLib::TXmlLoader loader(document);
        std::unique_ptr<TMntDetail> item(TMntDetail::loadFrmXml(loader));
        QCOMPARE(item->type(), kind);
        QCOMPARE(item->isTakeval(), takeval);
        QCOMPARE(int(item->getChannel()), channel);
        QCOMPARE(item->getCANid(), 0u);
    }

    // ------------------------------------------------------------ groups

    void groupsByKey_data()
    {
        // first and second share channel 1, and third is on channel 2. With the channel in the key
        // that makes two groups; without it, all three land in one group under the channel-0 key.
        QTest::addColumn<bool>("withChannel");
        QTest::addColumn<int>("groups");
        QTest::newRow("channel in key") << true << 2;
        QTest::newRow("channel ignored") << false << 1;
    }
    void groupsByKey()
    {
        QFETCH(bool, withChannel);
        QFETCH(int, groups);
        TCANdataDetail const a = signalAt(0);
        TCANdataDetail const b = signalAt(1);
        TCANdataID message(0x321, false, QStringLiteral("Msg"));
        TMntDetail_normal first(&a, &message, 1, NS_Pandrel::CANMSG_DRCT_RX, true);
        TMntDetail_normal second(&b, &message, 1, NS_Pandrel::CANMSG_DRCT_RX, true);
        TMntDetail_normal third(&b, &message, 2, NS_Pandrel::CANMSG_DRCT_RX, true);
        TMntGroupHash hash;
        TMntGroup* g1 = first.setupMntGroup(hash, withChannel);
        // Setting up a second item with the same key returns the existing group instead of making
        // another.
        QCOMPARE(second.setupMntGroup(hash, withChannel), g1);
        third.setupMntGroup(hash, withChannel);
        QCOMPARE(first.getMntGroup(), g1);
        QCOMPARE(hash.size(), groups);
        QCOMPARE(TMntGroup::st_ilCount, groups);
        if (!withChannel)
            QVERIFY(hash.contains(
                TCANdataID::formatCANidWithDrctAndChannelAndType(0x321, false, 0, NS_Pandrel::CANMSG_DRCT_RX)));
        QCOMPARE(static_cast<TMntGroup_normal*>(g1)->items().size(), withChannel ? 2 : 3);
        // A normal group computes only when asked. The multi-packet group in reassembly reports
        // false here.
        QVERIFY(g1->isDocalTimingCanCtrlByManual());

        // A frame is kept and the listener told; the items compute on request.
        TValueLog log1, log2;
        first.setMntVal(&log1);
        second.setMntVal(&log2);
        TCountingListener listener;
        g1->setListener(&listener);
        // Frame {7, 9} on channel 1: first reads byte 0 as 7 and second reads byte 1 as 9, but
        // only after tryCalResult below.
        g1->retvData(frameOf(0x321, {7, 9}, 5, false, 1));
        QCOMPARE(listener.calls, 1);
        QVERIFY(log1.values.isEmpty());
        g1->tryCalResult(TMntGroup::DOCAL_ALL);
        QCOMPARE(log1.values, QList<double>{7.0});
        QCOMPARE(log2.values, QList<double>{9.0});

        g1->remove(&first);
        g1->remove(&second);
        // Only with the channel in the key is the group empty now. Without it, third is still a
        // member.
        if (withChannel)
            QVERIFY(g1->isEmpty());
        // Frees every group in the hash and empties it. The items stay alive, and cleanup checks
        // the group counter is back to zero.
        TMntGroup::clearMntGroup(hash);
        QVERIFY(hash.isEmpty());
    }

    // Through a group the items of one frame share their switch values: two
    // switches of one message (bytes 0 and 1; the second scaled by 0.5, so
    // its value differs from its raw byte) each gate their own targets.
    void groupTargetsOfTwoSwitches_data()
    {
        QTest::addColumn<QVector<unsigned char>>("bytes");
        QTest::addColumn<QList<double>>("expected"); // A1, A3, B2, normal; -1: absent
        // Expected values are in the order target A=1 at byte 2, A=3 at byte 2, B=2 at byte 3, and
        // the plain item at byte 4. In the first row, B raw 4 times 0.5 is 2, so B2 reads 20. In
        // the third row, B raw 2 gives 1, so B2 stays absent.
        QTest::newRow("A=1 B=2") << QVector<unsigned char>{1, 4, 10, 20, 30} << QList<double>{10, -1, 20, 30};
        QTest::newRow("A=3 B=0") << QVector<unsigned char>{3, 0, 11, 21, 31} << QList<double>{-1, 11, -1, 31};
        QTest::newRow("A=1 B=1 raw 2") << QVector<unsigned char>{1, 2, 12, 22, 32} << QList<double>{12, -1, -1, 32};
    }
    void groupTargetsOfTwoSwitches()
    {
        QFETCH(QVector<unsigned char>, bytes);
        QFETCH(QList<double>, expected);
        TCANdataDetail switchA = signalAt(0, QStringLiteral("A"));
        TCANdataDetail switchB = signalAt(1, QStringLiteral("B"));
        switchB.setLsb(0.5);
        auto targetOf = [](TCANdataDetail const& sw, int byte, int condition) {
            TCANdataDetail target = signalAt(byte, QStringLiteral("T%1").arg(byte));
            target.setDataDetailType(NS_UTLib::DDT_TARGET);
            target.freshMultiplexerNswitchValueCalInformation(sw);
            target.setMswCondition(QList<QPair<int, int>>{{condition, condition}});
            return target;
        };
        // The two A targets read the same byte 2 and differ only in their condition, so exactly
        // one of them may be present per frame.
        TCANdataDetail const details[] = {targetOf(switchA, 2, 1), targetOf(switchA, 2, 3), targetOf(switchB, 3, 2),
                                          signalAt(4, QStringLiteral("N"))};
        TCANdataID message(0x300, false, QStringLiteral("Two switches"));
        std::vector<std::unique_ptr<TMntDetail_normal>> items;
        TValueLog logs[4];
        TMntGroupHash hash;
        TMntGroup* group = nullptr;
        for (int i = 0; i < 4; ++i) {
            items.emplace_back(new TMntDetail_normal(&details[i], &message, 0, NS_Pandrel::CANMSG_DRCT_RX, true));
            items.back()->setMntVal(&logs[i]);
            // Each log starts at -1, so a target the group skips still reads -1 when compared
            // below.
            logs[i].current = -1;
            // All four items share message, channel and direction, so each call returns the same
            // group; the last one is used below.
            group = items.back()->setupMntGroup(hash, true);
        }
        group->tryCalResult(frameOf(0x300, bytes, 1, false), TMntGroup::DOCAL_ALL);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(logs[i].current, expected.at(i));
        TMntGroup::clearMntGroup(hash);
    }

    // A group decodes each switch once per frame and tests each target's
    // prepared conditions: the target T at byte 2 is present for exactly the
    // switch values its conditions hold, as a lone item finds (the switch a
    // 16-bit field at bytes 0-1, scaled). A decoy D with the same conditions
    // and scaling reads another switch (bytes 4-5, raw 0x8000): it must not
    // take T's switch value. After D leaves the group, T still agrees.
    void groupGatesTargets_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("offset");
        QTest::addColumn<TRanges>("conditions");
        QTest::addColumn<QList<int>>("raws");
        QTest::addColumn<QList<bool>>("present");
        QTest::newRow("range ends") << 1.0 << 0.0 << TRanges{{2, 5}} << QList<int>{1, 2, 5, 6}
                                    << QList<bool>{false, true, true, false};
        QTest::newRow("several ranges") << 1.0 << 0.0 << TRanges{{10, 10}, {1, 1}, {4, 6}}
                                        << QList<int>{0, 1, 2, 3, 4, 6, 7, 9, 10, 11}
                                        << QList<bool>{false, true,  false, false, true,
                                                       true,  false, false, true,  false};
        // In the scaled row, value = raw × 2 + 10: raw 3 gives 16 (in range), raw 4 gives 18
        // (out), and raws 5 and 7 give 20 and 24 (in). In the negative row, raws 3 and 5 give -3
        // and -5, inside -5..-3.
        QTest::newRow("scaled switch") << 2.0 << 10.0 << TRanges{{16, 16}, {20, 24}}
                                       << QList<int>{2, 3, 4, 5, 7, 8} // 14, 16, 18, 20, 24, 26
                                       << QList<bool>{false, true, false, true, true, false};
        QTest::newRow("negative factor") << -1.0 << 0.0 << TRanges{{-5, -3}} << QList<int>{2, 3, 5, 6}
                                         << QList<bool>{false, true, true, false};
        QTest::newRow("halves round upward")
            << 0.5 << 0.0 << TRanges{{3, 3}} << QList<int>{4, 5, 6, 7} // 2, 2.5, 3, 3.5
            << QList<bool>{false, true, true, false};
        QTest::newRow("wide ranges") << 1.0 << 0.0 << TRanges{{0, 100}, {200, 65535}}
                                     << QList<int>{0, 100, 101, 199, 200, 65535}
                                     << QList<bool>{true, true, false, false, true, true};
        // In the int-edge row, raw 21474 gives 2147400000 + 83637 = INT_MAX - 10, which is inside
        // the range. Raw 21475 gives INT_MAX + 99990, beyond int, and must be absent rather than
        // wrapping into range.
        QTest::newRow("near and beyond int")
            << 100000.0 << 83637.0 << TRanges{{INT_MAX - 10, INT_MAX}}
            << QList<int>{21473, 21474, 21475} // INT_MAX - 100010, INT_MAX - 10, INT_MAX + 99990
            << QList<bool>{false, true, false};
    }
    void groupGatesTargets()
    {
        QFETCH(double, factor);
        QFETCH(double, offset);
        QFETCH(TRanges, conditions);
        QFETCH(QList<int>, raws);
        QFETCH(QList<bool>, present);
        auto switchAt = [&](int byte) {
            TCANdataDetail sw = signalAt(byte, QStringLiteral("S%1").arg(byte));
            // A 16-bit switch read from two bytes. The frame below puts lo in the first byte and
            // hi in the second.
            sw.setLen(16);
            sw.setLsb(factor);
            sw.setOffset(offset);
            return sw;
        };
        auto targetOf = [&](TCANdataDetail const& sw) {
            TCANdataDetail target = signalAt(2, QStringLiteral("T"));
            target.setDataDetailType(NS_UTLib::DDT_TARGET);
            target.freshMultiplexerNswitchValueCalInformation(sw);
            target.setMswCondition(conditions);
            return target;
        };
        TCANdataDetail const decoyTarget = targetOf(switchAt(4));
        TCANdataDetail const target = targetOf(switchAt(0));
        TCANdataID message(0x300, false, QStringLiteral("Gated"));
        TMntDetail_normal decoy(&decoyTarget, &message, 0, NS_Pandrel::CANMSG_DRCT_RX, true);
        TMntDetail_normal item(&target, &message, 0, NS_Pandrel::CANMSG_DRCT_RX, true);
        // lone and loneDecoy are the same targets kept out of the group. Their results are the
        // reference that the group's results must equal.
        TMntDetail_normal lone(&target, &message, 0, NS_Pandrel::CANMSG_DRCT_RX, true);
        TMntDetail_normal loneDecoy(&decoyTarget, &message, 0, NS_Pandrel::CANMSG_DRCT_RX, true);
        TValueLog decoyLog, log, loneLog, loneDecoyLog;
        decoy.setMntVal(&decoyLog);
        item.setMntVal(&log);
        lone.setMntVal(&loneLog);
        loneDecoy.setMntVal(&loneDecoyLog);
        TMntGroupHash hash;
        decoy.setupMntGroup(hash, true);
        TMntGroup* group = item.setupMntGroup(hash, true);
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < raws.size(); ++i) {
                unsigned char const lo = static_cast<unsigned char>(raws.at(i) & 0xFF);
                unsigned char const hi = static_cast<unsigned char>(raws.at(i) >> 8);
                TBscanRawpack const frame =
                    frameOf(0x300, {lo, hi, static_cast<unsigned char>(40 + i), 0, 0, 0x80}, 1, false);
                log.current = decoyLog.current = loneLog.current = loneDecoyLog.current = -1;
                group->tryCalResult(frame, TMntGroup::DOCAL_ALL);
                lone.tryCalResult(frame);
                loneDecoy.tryCalResult(frame);
                QString const where = QStringLiteral("pass %1, raw %2").arg(pass).arg(raws.at(i));
                QVERIFY2(log.current == (present.at(i) ? 40 + i : -1), qPrintable(where));
                QVERIFY2(loneLog.current == log.current, qPrintable(where));
                // D's result is compared only in pass 0, because it leaves the group at the end of
                // that pass.
                if (pass == 0)
                    QVERIFY2(decoyLog.current == loneDecoyLog.current, qPrintable(where));
            }
            group->remove(&decoy);
            decoyLog.values.clear();
        }
        // After D left the group, the second pass must not have reached its log at all.
        QVERIFY(decoyLog.values.isEmpty());
        TMntGroup::clearMntGroup(hash);
    }

    void docalType_data()
    {
        // Type 0 reaches both items, 1 only the one not marked direct, and 2 only the direct one.
        // A reached item logs twice, once for the frame and once for the application message.
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("directReached");
        QTest::addColumn<bool>("otherReached");
        QTest::newRow("0 all") << 0 << true << true;
        QTest::newRow("1 not direct") << 1 << false << true;
        QTest::newRow("2 direct") << 2 << true << false;
    }
    void docalType()
    {
        QFETCH(int, type);
        QFETCH(bool, directReached);
        QFETCH(bool, otherReached);
        TCANdataDetail const signal = signalAt(0);
        TCANdataID message(0x10, false, QStringLiteral("M"));
        TMntDetail_normal direct(&signal, &message, 0, NS_Pandrel::CANMSG_DRCT_RX, true);
        TMntDetail_normal other(&signal, &message, 0, NS_Pandrel::CANMSG_DRCT_RX, true);
        direct.setDocalDirect(true);
        TValueLog logDirect, logOther;
        direct.setMntVal(&logDirect);
        other.setMntVal(&logOther);
        TMntGroupHash hash;
        TMntGroup* group = direct.setupMntGroup(hash, true);
        other.setupMntGroup(hash, true);
        group->tryCalResult(frameOf(0x10, {3}, 1, false), TMntGroup::EDocalType(type));
        NS_Pandrel::TAppcanRawpack appMessage;
        appMessage.data = QByteArray(1, 4);
        group->notifyFullpackArrived(appMessage, TMntGroup::EDocalType(type));
        QCOMPARE(logDirect.values.size(), directReached ? 2 : 0);
        QCOMPARE(logOther.values.size(), otherReached ? 2 : 0);

        // A reset zeroes the kept frame's data but keeps its length.
        group->retvData(frameOf(0x10, {3, 4}, 2, false));
        // The reset keeps dlc 2 and data of length 2 but zeroes the bytes.
        group->initialToDefault();
        QCOMPARE(group->getLastFrame().dlc, 2);
        QCOMPARE(group->getLastFrame().data, NS_Pandrel::TCANBytes({0, 0}));
        TMntGroup::clearMntGroup(hash);
    }

    void reassembly_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("packets");
        QTest::addColumn<bool>("completes");
        // "20/3" needs 3 packets of 7 bytes. A repeated packet is skipped, and a gap leaves the
        // transfer unfinished. 1785 = 255 × 7 is the largest accepted size; 1786 with 256 packets
        // is refused. Size 8 with 2 packets is refused, as is 20 with 4 packets instead of 3. A
        // packet with sequence 0 is ignored.
        QTest::newRow("20/3 in order") << 20 << 3 << QList<int>{1, 2, 3} << true;
        QTest::newRow("repeated packet") << 20 << 3 << QList<int>{1, 2, 2, 3} << true;
        QTest::newRow("gap never completes") << 20 << 3 << QList<int>{1, 3} << false;
        QTest::newRow("1785/255") << 1785 << 255 << QList<int>{} << true;
        QTest::newRow("1786 refused") << 1786 << 256 << QList<int>{} << false;
        QTest::newRow("8 refused") << 8 << 2 << QList<int>{1, 2} << false;
        QTest::newRow("20/4 refused") << 20 << 4 << QList<int>{1, 2, 3, 4} << false;
        QTest::newRow("seq 0 ignored") << 9 << 2 << QList<int>{0, 1, 2} << true;
    }
    void reassembly()
    {
        QFETCH(int, size);
        QFETCH(int, count);
        QFETCH(QList<int>, packets);
        QFETCH(bool, completes);
        // An empty list means send packets 1..count in order, stopped at 255 because the sequence
        // number is one byte. So the 1786 row sends only 255 packets.
        if (packets.isEmpty()) {
            for (int i = 1; i <= count && i < 256; ++i)
                packets.append(i);
        }
        auto first = mulItem(0);
        // The last item reads the last message byte, capped at 1784 for the refused 1786 row.
        auto last = mulItem(qMin(size, 1785) - 1);
        TValueLog logFirst, logLast;
        first->setMntVal(&logFirst);
        last->setMntVal(&logLast);
        TMntGroupHash hash;
        TMntGroup* group = first->setupMntGroup(hash, true);
        QCOMPARE(last->setupMntGroup(hash, true), group);
        // One group but two hash entries: the multi-packet group is filed under two keys.
        QCOMPARE(hash.size(), 2);
        QVERIFY(!group->isDocalTimingCanCtrlByManual());
        TCountingListener listener;
        group->setListener(&listener);

        group->retvData(frameOf(TpCmId, bam(size, count), 100));
        for (int seq : packets)
            group->retvData(frameOf(TpDtId, packet(seq), 200 + seq));
        QCOMPARE(listener.calls, completes ? 1 : 0);
        if (completes) {
            QCOMPARE(logFirst.values, QList<double>{1.0});
            // Message byte k holds k + 1 (mod 256).
            QCOMPARE(logLast.values, QList<double>{double(size % 256)});
            // -1 marks no transfer under way, as it does before any announcement.
            QCOMPARE(static_cast<TMntGroup_j1939_mul*>(group)->getNextSequence(), -1);
        } else {
            QVERIFY(logFirst.values.isEmpty());
        }
        TMntGroup::clearMntGroup(hash);
        QCOMPARE(TMntGroup::st_ilCount, 0);
    }

    void reassemblyOnlyFirstSizeBytes()
    {
        // 20/3: the items see the first 20 of 21 received bytes, so a field
        // in byte 20 is not there and decodes as 0.
        auto beyond = mulItem(20);
        TValueLog log;
        // The preset 99 is not in the log. The single logged 0.0 comes from decoding the missing
        // byte, not from an earlier value.
        log.current = 99.0;
        beyond->setMntVal(&log);
        TMntGroupHash hash;
        TMntGroup* group = beyond->setupMntGroup(hash, false);
        group->retvData(frameOf(TpCmId, bam(20, 3), 1));
        for (int seq : {1, 2, 3})
            group->retvData(frameOf(TpDtId, packet(seq), 2));
        QCOMPARE(log.values, QList<double>{0.0});
        TMntGroup::clearMntGroup(hash);
    }

    void dataBeforeAnnouncementAndShortFrames()
    {
        auto item = mulItem(0);
        TValueLog log;
        item->setMntVal(&log);
        TMntGroupHash hash;
        TMntGroup* group = item->setupMntGroup(hash, true);
        // Data packets without an announcement are not collected; the group stays with no transfer
        // under way.
        for (int seq : {1, 2})
            group->retvData(frameOf(TpDtId, packet(seq), 1));
        QCOMPARE(static_cast<TMntGroup_j1939_mul*>(group)->getNextSequence(), -1);
        // A 7-byte announcement is no announcement.
        group->retvData(frameOf(TpCmId, bam(9, 2).mid(0, 7), 1));
        QCOMPARE(static_cast<TMntGroup_j1939_mul*>(group)->getNextSequence(), -1);
        QVERIFY(log.values.isEmpty());
        TMntGroup::clearMntGroup(hash);
    }

    void badAnnouncementMidTransfer()
    {
        // Byte 13 is the seventh byte of packet 2 and holds 14, so the value only appears if the
        // transfer resumes after the refused announcement.
        auto item = mulItem(13);
        TValueLog log;
        item->setMntVal(&log);
        TMntGroupHash hash;
        auto* group = static_cast<TMntGroup_j1939_mul*>(item->setupMntGroup(hash, true));
        group->retvData(frameOf(TpCmId, bam(20, 3), 1));
        group->retvData(frameOf(TpDtId, packet(1), 2));
        // Size 8 with count 1 for another PGN: refused, and nothing of it kept.
        group->retvData(frameOf(TpCmId, bam(8, 1, 0xFEE4), 3));
        // The transfer in progress keeps its size, count, PGN and expected next packet 2 despite
        // the refused announcement.
        QCOMPARE(group->getMessageSize(), 20);
        QCOMPARE(group->getPacketCount(), 3);
        QCOMPARE(group->getPGN(), Pgn);
        QCOMPARE(group->getNextSequence(), 2);
        group->retvData(frameOf(TpDtId, packet(2), 4));
        group->retvData(frameOf(TpDtId, packet(3), 5));
        QCOMPARE(log.values, QList<double>{14.0});
        TMntGroup::clearMntGroup(hash);
    }

    void completionForUnwatchedPgnEntersNothing()
    {
        auto item = mulItem(0);
        TMntGroupHash hash;
        auto* group = static_cast<TMntGroup_j1939_mul*>(item->setupMntGroup(hash, true));
        // With its only item gone the group watches no PGN, yet the transfer still runs to
        // completion (next sequence -1) without adding a PGN entry.
        group->remove(item.get());
        QVERIFY(group->isEmpty());
        group->retvData(frameOf(TpCmId, bam(9, 2, 0xFEE5), 1));
        group->retvData(frameOf(TpDtId, packet(1), 2));
        group->retvData(frameOf(TpDtId, packet(2), 3));
        QCOMPARE(group->getNextSequence(), -1);
        QVERIFY(group->isEmpty());
        QVERIFY(group->itemsByPGN().isEmpty());
        TMntGroup::clearMntGroup(hash);
    }

    void loadCANdataFromCopiesTransfer()
    {
        auto item = mulItem(0);
        TMntGroupHash hash;
        auto* group = static_cast<TMntGroup_j1939_mul*>(item->setupMntGroup(hash, true));
        group->retvData(frameOf(TpCmId, bam(20, 3), 1));
        group->retvData(frameOf(TpDtId, packet(1), 2));
        // A separate group, not in the hash. It gets the item by insert and the half-done transfer
        // by loadCANdataFrom.
        TMntGroup_j1939_mul copy(0);
        TValueLog log;
        item->setMntVal(&log);
        copy.insert(item.get(), Pgn);
        // The copy takes over the transfer at next sequence 2 and the same last frame. Packets 2
        // and 3 then complete it, and byte 0 gives 1.
        copy.loadCANdataFrom(group);
        QCOMPARE(copy.getNextSequence(), 2);
        QCOMPARE(copy.getLastFrame(), group->getLastFrame());
        copy.retvData(frameOf(TpDtId, packet(2), 3));
        copy.retvData(frameOf(TpDtId, packet(3), 4));
        QCOMPARE(log.values, QList<double>{1.0});
        TMntGroup::clearMntGroup(hash);
    }

    void clearDeletesTwoKeyGroupOnce()
    {
        auto a = mulItem(0);
        TCANdataDetail const signal = signalAt(0);
        TCANdataID message(0x123, false, QStringLiteral("Msg"));
        TMntDetail_normal b(&signal, &message, 0, NS_Pandrel::CANMSG_DRCT_RX, true);
        TMntGroupHash hash;
        a->setupMntGroup(hash, true);
        b.setupMntGroup(hash, true);
        // One multi-packet group under two keys plus one normal group makes three entries but only
        // two groups.
        QCOMPARE(hash.size(), 3);
        QCOMPARE(TMntGroup::st_ilCount, 2);
        // The group under two keys must be deleted once, leaving both counters and the hash
        // consistent, while the two items themselves stay alive.
        TMntGroup::clearMntGroup(hash);
        QCOMPARE(TMntGroup::st_ilCount, 0);
        QVERIFY(hash.isEmpty());
        QCOMPARE(TMntDetail::st_ilCount, 2);
    }
};

QTEST_GUILESS_MAIN(tst_MntDetail)
#include "tst_mntdetail.moc"
