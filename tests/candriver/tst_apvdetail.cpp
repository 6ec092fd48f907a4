// Oscilloscope value items and their groups: construction from database
// signals and monitored items, values and cycle times, hint texts, groups
// and the XML form.

#include <bexwall/apvdetail.h>

#include <bexwall/candataid.h>
#include <bexwall/mntdetail.h>
#include <bexwall/pdunit.h>

#include <quillon/xmlio.h>

#include <QtTest>

#include "valuelog.h"

#include <memory>

using namespace NS_CANDriver;
using NS_Pandrel::TAppcanRawpack;

namespace {

// An 8-bit signal at `byte`, factor 0.5.
TCANdataDetail signalAt(int byte, QString const& name = QStringLiteral("Speed"))
{
    TCANdataDetail signal;
    signal.setName(name);
    signal.setBytePos(byte);
    signal.setBitPos(0);
    signal.setLen(8);
    // With factor 0.5, raw 0x10 = 16 reads as 8.0, and the largest 8-bit raw value 255 reads as
    // 127.5.
    signal.setLsb(0.5);
    signal.setUnit(QStringLiteral("km/h"));
    return signal;
}

// Every message uses identifier 0x123, the one the items below are built on; only the data and
// stamp vary.
TAppcanRawpack messageOf(QByteArray const& data, quint64 timestamp = 1)
{
    TAppcanRawpack message;
    message.id = 0x123;
    message.data = data;
    message.timestamp = timestamp;
    return message;
}

} // namespace

class TstApvDetail : public QObject
{
    Q_OBJECT

private slots:
    void fromDatabaseSignal();
    void fromMonitoredItem_data();
    void fromMonitoredItem();
    void copiesLeaveLinksBehind();
    void valueMode();
    void signalOutsideTheMessageGivesNoValue_data();
    void signalOutsideTheMessageGivesNoValue();
    void cycleMode();
    void modeDependentTexts();
    void hintTexts_data();
    void hintTexts();
    void groups();
    void groupEvaluatesOnItsLastMessage();
    void xmlRoundTrip();
    void loadLimitsTheChannel_data();
    void loadLimitsTheChannel();
};

void TstApvDetail::fromDatabaseSignal()
{
    TCANdataID message(0x18FEF100, true, QStringLiteral("Engine"));
    TCANdataDetail const signal = signalAt(2);
    // The identifier, extended flag and group name come from the database message; channel and
    // direction come from the arguments; the last argument false makes it a cycle-time item, so
    // isTakeval is false.
    TApvDetail item(&signal, &message, 3, NS_Pandrel::CANMSG_DRCT_TX, false);
    QCOMPARE(item.getCANid(), 0x18FEF100u);
    QVERIFY(item.isExtend());
    QCOMPARE(item.getChannel(), 3);
    QCOMPARE(item.getDrct(), NS_Pandrel::CANMSG_DRCT_TX);
    QCOMPARE(item.getGroupName(), QStringLiteral("Engine"));
    QVERIFY(!item.isTakeval());
    QCOMPARE(item.getName(), QStringLiteral("Speed"));
    QCOMPARE(item.getBytePos(), 2);
    QCOMPARE(item.getLastTimestamp(), 0ULL);
    QVERIFY(!item.getMntVal() && !item.getValDisplay() && !item.getApvGroup());
    // A private copy: the database's signal stays as it is.
    item.setName(QStringLiteral("Renamed"));
    QCOMPARE(signal.getName(), QStringLiteral("Speed"));

    // A default item has identifier 0, is standard, is in value mode and has no group name.
    TApvDetail none;
    QCOMPARE(none.getCANid(), 0u);
    QVERIFY(!none.isExtend());
    QVERIFY(none.isTakeval());
    QCOMPARE(none.getGroupName(), QString());
}

void TstApvDetail::fromMonitoredItem_data()
{
    QTest::addColumn<unsigned int>("pgn");
    QTest::addColumn<unsigned int>("id");
    // PDU2: the transport identifier's priority and source address, the
    // whole PGN in bits 8 to 25.
    QTest::newRow("PDU2") << 0xFEE3u << 0x18FEE300u;
    // PDU1: the destination comes from the transport identifier too.
    QTest::newRow("PDU1") << 0xDA00u << 0x18DAFF00u;
}

void TstApvDetail::fromMonitoredItem()
{
    QFETCH(unsigned int, pgn);
    QFETCH(unsigned int, id);
    TCANdataDetail const signal = signalAt(4, QStringLiteral("Level"));
    // The mul item's PGN must read back as the one passed; the item built from it then takes its
    // identifier from the 0x18ECFF00 transport word, e.g. PDU2 0xFEE3 shifted left by 8 plus
    // 0x18000000 gives 0x18FEE300.
    TCANdataID message(N_j1939::TPDUnit::formatToCANid(6, pgn, 0xFF, 0), true, QStringLiteral("LongMsg"));
    TMntDetail_j1939_mul mul(&signal, &message, 0x18ECFF00u, 2, NS_Pandrel::CANMSG_DRCT_TX, false);
    QCOMPARE(mul.getMulPGN(), pgn);
    TApvDetail item(&mul);
    QCOMPARE(item.getCANid(), id);
    QVERIFY(item.isExtend());
    QCOMPARE(item.getChannel(), 2);
    QCOMPARE(item.getDrct(), NS_Pandrel::CANMSG_DRCT_TX);
    QVERIFY(!item.isTakeval());
    // Built from a monitored item, the item has an empty group name, unlike one built from a
    // database message.
    QCOMPARE(item.getGroupName(), QString());
    QCOMPARE(item.getName(), QStringLiteral("Level"));
    QCOMPARE(item.getBytePos(), 4);

    // A normal monitored item passes on the message's own identifier, its channel and its
    // value-mode flag unchanged.
    TMntDetail_normal normal(&signal, &message, 1, NS_Pandrel::CANMSG_DRCT_RX, true);
    TApvDetail plain(&normal);
    QCOMPARE(plain.getCANid(), message.getID());
    QCOMPARE(plain.getChannel(), 1);
    QVERIFY(plain.isTakeval());
}

void TstApvDetail::copiesLeaveLinksBehind()
{
    TCANdataDetail const signal = signalAt(0);
    TApvDetail item(&signal, 0x10, false, QStringLiteral("G"), 1, NS_Pandrel::CANMSG_DRCT_RX, true);
    TValueLog log;
    item.setMntVal(&log);
    TApvGroupHash groups;
    item.setupApvGroup(groups);
    std::unique_ptr<TApvDetail> copy(item.clone());
    // A clone keeps the identifier and group name but not the receiver or group links, and it
    // holds its own signal object.
    QVERIFY(!copy->getMntVal() && !copy->getApvGroup());
    QCOMPARE(copy->getCANid(), 0x10u);
    QCOMPARE(copy->getGroupName(), QStringLiteral("G"));
    QVERIFY(copy->getDataDetail() != item.getDataDetail());
    // cloneAsCyclecal gives a cycle-time copy and leaves the original in value mode.
    std::unique_ptr<TApvDetail> cycle(item.cloneAsCyclecal());
    QVERIFY(!cycle->isTakeval());
    QVERIFY(item.isTakeval());
    // Groups that setupApvGroup puts into the hash are deleted here by the test.
    qDeleteAll(groups);
}

void TstApvDetail::valueMode()
{
    TCANdataDetail const signal = signalAt(1);
    TApvDetail item(&signal, 0x123, false, QString(), 0, NS_Pandrel::CANMSG_DRCT_RX, true);
    // The log below holds only two values, so this evaluation, made before a receiver is set,
    // records nothing.
    item.eval(messageOf(QByteArray::fromHex("0010"))); // no receiver: nothing
    TValueLog log;
    item.setMntVal(&log);
    // Byte 1 is 0x10 = 16, giving 8.0; in the next message byte 1 is 0x64 = 100, giving 50.0, and
    // the bytes around it are ignored.
    item.eval(messageOf(QByteArray::fromHex("0010")));
    item.eval(messageOf(QByteArray::fromHex("FF64FF")));
    QCOMPARE(log.values, (QList<double>{8.0, 50.0}));
    item.setTakeval(false);
    // Even after switching to cycle mode, evalAsTakeVal decodes the value: 0x02 gives 1.0.
    item.evalAsTakeVal(QByteArray::fromHex("0002"));
    QCOMPARE(log.values.last(), 1.0);
}

void TstApvDetail::signalOutsideTheMessageGivesNoValue_data()
{
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<int>("bytePos");
    QTest::addColumn<int>("len");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("fitsEight");
    // fitsEight says whether the same signal fits in an 8-byte message; only the big-endian 16-bit
    // signal at byte 0 does not.
    QTest::newRow("empty message") << false << 0 << 8 << QByteArray() << true;
    QTest::newRow("past the end") << false << 6 << 8 << QByteArray(4, '\x11') << true;
    // Sixteen bits from byte 3 need bytes 3 and 4, but the data holds only bytes 0 to 3.
    QTest::newRow("runs over the end") << false << 3 << 16 << QByteArray(4, '\x11') << true;
    QTest::newRow("msb below byte 0") << true << 0 << 16 << QByteArray(4, '\x11') << false;
    QTest::newRow("msb past the end") << true << 5 << 8 << QByteArray(4, '\x11') << true;
}

void TstApvDetail::signalOutsideTheMessageGivesNoValue()
{
    QFETCH(bool, bigEndian);
    QFETCH(int, bytePos);
    QFETCH(int, len);
    QFETCH(QByteArray, data);
    TCANdataDetail signal = signalAt(bytePos);
    signal.setLen(len);
    signal.setByteOrder(bigEndian ? NS_UTLib::EBO_MSB : NS_UTLib::EBO_LSB);
    TApvDetail item(&signal, 0x123, false, QString(), 0, NS_Pandrel::CANMSG_DRCT_RX, true);
    TValueLog log;
    item.setMntVal(&log);
    item.eval(messageOf(data));
    // evalAsTakeVal on the same short data also records nothing.
    item.evalAsTakeVal(data);
    QVERIFY(log.values.isEmpty());
    // Where it fits, the same item gives its value.
    QFETCH(bool, fitsEight);
    item.eval(messageOf(QByteArray(8, '\x02')));
    QCOMPARE(log.values.size(), fitsEight ? 1 : 0);
}

void TstApvDetail::cycleMode()
{
    TCANdataDetail const signal = signalAt(0);
    TApvDetail item(&signal, 0x123, false, QString(), 0, NS_Pandrel::CANMSG_DRCT_RX, false);
    TValueLog log;
    item.setMntVal(&log);
    // The first stamp is only stored; the second gives 1100000 - 1000000 = 100000 stamp units,
    // recorded as 100.0.
    item.eval(messageOf(QByteArray(), 1000000));
    QVERIFY(log.values.isEmpty());
    item.eval(messageOf(QByteArray(), 1100000));
    QCOMPARE(log.values, QList<double>{100.0});
    // A stamp before the last gives nothing and restarts the interval.
    item.eval(messageOf(QByteArray(), 1050000));
    QCOMPARE(log.values.size(), 1);
    QCOMPARE(item.getLastTimestamp(), 1050000ULL);
    // Measured from the restarted stamp: 1080000 - 1050000 gives 30.0.
    item.eval(messageOf(QByteArray(), 1080000));
    QCOMPARE(log.values.last(), 30.0);
    // After the reset the next stamp is only stored again, so the log stays at two values.
    item.initialToDefault();
    item.eval(messageOf(QByteArray(), 2000000));
    QCOMPARE(log.values.size(), 2);
}

void TstApvDetail::modeDependentTexts()
{
    TCANdataDetail const signal = signalAt(0);
    TApvDetail item(&signal, 0x123, false, QString(), 0, NS_Pandrel::CANMSG_DRCT_RX, true);
    QCOMPARE(item.getUnit(), QStringLiteral("km/h"));
    // Value mode takes its unit from the signal and its range from the 8-bit raw range times 0.5;
    // cycle mode switches to msec over 0 to 1000.
    QCOMPARE(item.getMax(), 127.5);
    QCOMPARE(item.getMin(), 0.0);
    QCOMPARE(item.getTextOfVal(1.25), QStringLiteral("1.25"));
    item.setTakeval(false);
    QCOMPARE(item.getUnit(), QStringLiteral("msec"));
    QCOMPARE(item.getMax(), 1000.0);
    QCOMPARE(item.getMin(), 0.0);
}

void TstApvDetail::hintTexts_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<bool>("withName");
    QTest::addColumn<QString>("text");
    // The name comes first, with the rest in angle brackets; a group comes before the identifier,
    // separated by a comma; extended identifiers end in "x" (0x0CF00400 prints as 0x0CF00400x) and
    // standard ones in "s".
    QTest::newRow("group, name") << QStringLiteral("Engine") << true << true
                                 << QStringLiteral("Speed < Engine, 0x0CF00400x >");
    QTest::newRow("group") << QStringLiteral("Engine") << false << false << QStringLiteral("Engine, 0x400s");
    QTest::newRow("name") << QString() << false << true << QStringLiteral("Speed < 0x400s >");
    QTest::newRow("bare extended") << QString() << true << false << QStringLiteral("0x0CF00400x");
}

void TstApvDetail::hintTexts()
{
    QFETCH(QString, group);
    QFETCH(bool, extended);
    QFETCH(bool, withName);
    QFETCH(QString, text);
    TCANdataDetail const signal = signalAt(0);
    TApvDetail item(&signal, extended ? 0x0CF00400u : 0x400u, extended, group, 0, NS_Pandrel::CANMSG_DRCT_RX, true);
    QCOMPARE(item.getHintTextual(withName), text);
}

void TstApvDetail::groups()
{
    TCANdataDetail const a = signalAt(0, QStringLiteral("A"));
    TCANdataDetail const b = signalAt(1, QStringLiteral("B"));
    TApvDetail first(&a, 0x123, false, QString(), 1, NS_Pandrel::CANMSG_DRCT_RX, true);
    TApvDetail second(&b, 0x123, false, QString(), 1, NS_Pandrel::CANMSG_DRCT_RX, false);
    TApvDetail sent(&b, 0x123, false, QString(), 1, NS_Pandrel::CANMSG_DRCT_TX, true);
    TApvDetail otherChannel(&b, 0x123, false, QString(), 2, NS_Pandrel::CANMSG_DRCT_RX, true);
    TApvGroupHash hash;
    TApvGroup* group = first.setupApvGroup(hash);
    // Items on the same identifier, channel and direction share one group whatever their mode; the
    // transmitted item and the one on channel 2 each get a new group, giving 3 in the hash.
    QCOMPARE(second.setupApvGroup(hash), group);
    QVERIFY(sent.setupApvGroup(hash) != group);
    QVERIFY(otherChannel.setupApvGroup(hash) != group);
    QCOMPARE(hash.size(), 3);
    QCOMPARE(group->items(), (QList<TApvDetail*>{&first, &second}));
    QCOMPARE(group->getKey(),
             TCANdataID::formatCANidWithDrctAndChannelAndType(0x123, false, 1, NS_Pandrel::CANMSG_DRCT_RX));
    QCOMPARE(first.getApvGroup(), group);
    // Inserting an item already in the group and then removing it once leaves only second.
    group->insert(&first);
    group->remove(&first);
    QCOMPARE(group->items(), QList<TApvDetail*>{&second});
    qDeleteAll(hash);
}

void TstApvDetail::groupEvaluatesOnItsLastMessage()
{
    TCANdataDetail const a = signalAt(0, QStringLiteral("A"));
    TApvDetail value(&a, 0x123, false, QString(), 0, NS_Pandrel::CANMSG_DRCT_RX, true);
    TApvDetail cycle(&a, 0x123, false, QString(), 0, NS_Pandrel::CANMSG_DRCT_RX, false);
    TValueLog values;
    TValueLog cycles;
    value.setMntVal(&values);
    cycle.setMntVal(&cycles);
    TApvGroupHash hash;
    TApvGroup* group = value.setupApvGroup(hash);
    cycle.setupApvGroup(hash);
    // The group keeps the last message it was told of, and eval runs each of its items on it: the
    // value item gives 0x04 → 2.0 and 0x06 → 3.0, and the cycle item gives 7000 - 5000 → 2.0 only
    // on the second.
    group->notifyApppackFound(messageOf(QByteArray::fromHex("04"), 5000));
    group->eval();
    group->notifyApppackFound(messageOf(QByteArray::fromHex("06"), 7000));
    group->eval();
    QCOMPARE(values.values, (QList<double>{2.0, 3.0}));
    QCOMPARE(cycles.values, QList<double>{2.0});
    // Resetting the group empties its last message and the cycle item's stored stamp.
    group->initialToDefault();
    QVERIFY(group->getLastMessage().data.isEmpty());
    QCOMPARE(cycle.getLastTimestamp(), 0ULL);
    // The emptied message gives no value at all.
    group->eval();
    QCOMPARE(values.values.size(), 2);
    qDeleteAll(hash);
}

void TstApvDetail::xmlRoundTrip()
{
    TCANdataDetail const signal = signalAt(3, QStringLiteral("Torque"));
    TApvDetail item(&signal, 0x18FEF100, true, QStringLiteral("EEC1"), 4, NS_Pandrel::CANMSG_DRCT_TX, false);
    NS_UTLib::TXmlWriter writer(QStringLiteral("doc"));
    // Index 7 names the element xsi_7, and loading with index 7 reads it back.
    item.save(writer, 7);
    QString text;
    writer.save(text);
    QVERIFY2(text.contains(QStringLiteral("<xsi_7 ")), qPrintable(text));

    TApvDetail back;
    NS_UTLib::TXmlLoader loader(text);
    back.load(loader, 7);
    QCOMPARE(back.getCANid(), 0x18FEF100u);
    QVERIFY(back.isExtend());
    QCOMPARE(back.getChannel(), 4);
    QCOMPARE(back.getDrct(), NS_Pandrel::CANMSG_DRCT_TX);
    QCOMPARE(back.getGroupName(), QStringLiteral("EEC1"));
    QVERIFY(!back.isTakeval());
    QCOMPARE(back.getName(), QStringLiteral("Torque"));
    QCOMPARE(back.getBytePos(), 3);

    // A missing element changes nothing.
    NS_UTLib::TXmlLoader other(text);
    // Index 8 finds no element, so the fields loaded before stay.
    back.load(other, 8);
    QCOMPARE(back.getChannel(), 4);
}

void TstApvDetail::loadLimitsTheChannel_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("takeval");
    QTest::addColumn<bool>("transmitted");
    // Channel 9 loads as 5 and -3 as 0; takeval stays true when absent and loads as false for "0"
    // and "-1"; drct 5 gives transmitted.
    QTest::newRow("9") << QStringLiteral("channel=\"9\"") << 5 << true << false;
    QTest::newRow("-3") << QStringLiteral("channel=\"-3\" takeval=\"0\"") << 0 << false << false;
    QTest::newRow("drct 5") << QStringLiteral("channel=\"2\" drct=\"5\" takeval=\"-1\"") << 2 << false << true;
}

void TstApvDetail::loadLimitsTheChannel()
{
    QFETCH(QString, attributes);
    TApvDetail item;
    NS_UTLib::TXmlLoader loader(QStringLiteral("<doc><it %1/></doc>").arg(attributes));
    // This load overload looks up the element by name instead of by index.
    item.load(loader, QStringLiteral("it"));
    QTEST(item.getChannel(), "channel");
    QTEST(item.isTakeval(), "takeval");
    QFETCH(bool, transmitted);
    QCOMPARE(item.getDrct(), transmitted ? NS_Pandrel::CANMSG_DRCT_TX : NS_Pandrel::CANMSG_DRCT_RX);
}

QTEST_GUILESS_MAIN(TstApvDetail)
#include "tst_apvdetail.moc"
