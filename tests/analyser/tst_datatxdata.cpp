// The transmit items and their list: the "trstdata" element and the
// section "data_tx", the clamps on load, the column layout and the link to
// the project database.

#include "views/datatxdata.h"

#include <bexwall/candataid.h>
#include <bexwall/poolphyval.h>
#include <gvxclass/visibility.h>
#include <quillon/xmlio.h>

#include <QtTest>

using NS_Brastel::N_DataTx::RTrstData;
using NS_Brastel::N_DataTx::RTrstItemList;

namespace {

// The XML declaration prefixed to every document loaded here.
QString const kHead = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>");

// One item read from `element` over an item with the defaults.
void loadItem(RTrstData& item, QString const& element, QList<QByteArray> const& blobs = {})
{
    // The element is wrapped in <d_0>, the per-item tag the list writes, before it is read.
    NS_UTLib::TXmlLoader loader(kHead + "<d_0>" + element + "</d_0>");
    item.load(loader, blobs);
}

// Every field is set away from its default, so a load that drops a field shows in compareFields.
// The comment holds XML special characters to test escaping.
void fillSample(RTrstData& item)
{
    item.id = 0x18FEF100;
    item.extended = true;
    item.dataLength = 20;
    item.channel = 1;
    item.payload = QByteArray::fromHex("0102030405060708090A0B0C");
    item.type = RTrstData::TRST_PERIOD;
    item.sendCount = 7;
    item.period = 250;
    item.triggerId = 0x123;
    item.triggerExtended = true;
    item.triggerChannel = 1;
    // The three arguments land in j1939.da, j1939.bam and j1939.interval, as compareFields checks.
    item.j1939 = NS_Pandrel::TAppcanProperty_j1939tx(0x21, false, 120);
    item.comment = QStringLiteral("engine <&> \"speed\"");
    item.valid = false;
}

// Compares every field that is saved. sendCount is left out because it is not stored.
void compareFields(RTrstData const& a, RTrstData const& b)
{
    QCOMPARE(a.id, b.id);
    QCOMPARE(a.extended, b.extended);
    QCOMPARE(a.dataLength, b.dataLength);
    QCOMPARE(a.channel, b.channel);
    QCOMPARE(a.payload, b.payload);
    QCOMPARE(a.type, b.type);
    QCOMPARE(a.period, b.period);
    QCOMPARE(a.triggerId, b.triggerId);
    QCOMPARE(a.triggerExtended, b.triggerExtended);
    QCOMPARE(a.triggerChannel, b.triggerChannel);
    QCOMPARE(a.j1939.da, b.j1939.da);
    QCOMPARE(a.j1939.bam, b.j1939.bam);
    QCOMPARE(a.j1939.interval, b.j1939.interval);
    QCOMPARE(a.comment, b.comment);
    QCOMPARE(a.valid, b.valid);
}

// Builds a database message with `fields` empty signal details, enough for bindPool to find it and
// count its signals.
NS_CANDriver::TCANdataID* message(unsigned int id, bool extended, QString const& name, int fields)
{
    auto* result = new NS_CANDriver::TCANdataID(id, extended, name);
    for (int i = 0; i < fields; ++i)
        result->insert(new NS_CANDriver::TCANdataDetail);
    return result;
}

} // namespace

class TstDataTxData : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void typeText();
    void saveLoadRoundTrip();
    void loadClamps_data();
    void loadClamps();
    void emptyAttributes();
    void missingChildrenKeepValues();
    void missingElementKeepsAll();
    void payloadBlobIndex_data();
    void payloadBlobIndex();
    void listSection();
    void listCountBoundedByElements_data();
    void listCountBoundedByElements();
    void columnTable();
    void bindPool();
};

// A new item is manual, standard id 0, 8 zero bytes, 100 period, J1939 destination 255 with BAM
// and 50 interval, valid, and bound to no database message.
void TstDataTxData::defaults()
{
    RTrstData item;
    QCOMPARE(item.id, 0u);
    QVERIFY(!item.extended);
    QCOMPARE(item.dataLength, 8);
    QCOMPARE(item.payload, QByteArray(8, '\0'));
    QCOMPARE(item.type, int(RTrstData::TRST_MANUAL));
    QCOMPARE(item.period, 100);
    QCOMPARE(item.j1939.da, 255u);
    QVERIFY(item.j1939.bam);
    QCOMPARE(item.j1939.interval, 50);
    QVERIFY(item.valid);
    QVERIFY(!item.dbMessage());
}

void TstDataTxData::typeText()
{
    QCOMPARE(RTrstData::typeText(0), QString("manual"));
    QCOMPARE(RTrstData::typeText(1), QString("period"));
    QCOMPARE(RTrstData::typeText(2), QString("on_can_rx"));
    QCOMPARE(RTrstData::typeText(3), QString("on_can_tx"));
    // Types outside 0..3 have no text.
    QCOMPARE(RTrstData::typeText(-1), QString());
    QCOMPARE(RTrstData::typeText(4), QString());
}

void TstDataTxData::saveLoadRoundTrip()
{
    RTrstData item;
    fillSample(item);
    // save appends the payload to the shared blob list and records its index. One blob is already
    // present, so the index written is 1.
    QList<QByteArray> blobs{QByteArray("earlier blob")};
    NS_UTLib::TXmlWriter writer(QStringLiteral("d_0"));
    item.save(writer, blobs);
    QString text;
    writer.save(text);
    QCOMPARE(blobs.size(), 2);
    QCOMPARE(blobs[1], item.payload);
    // Numbers are written in decimal: 0x18FEF100 as 419361024 and J1939 destination 0x21 as 33.
    for (char const* part : {"trstdata", "id=\"419361024\"", "ex=\"1\"", "len=\"20\"", "ch=\"1\"", "trst_type=\"1\"",
                             "__ba_binres_index__=\"1\"", "<txprohint", "tgt=\"33\"", "bam=\"0\"", "interval=\"120\"",
                             "<cb_period interval=\"250\"", "<cb_can_info", "format=\"1\"", "value=\"0\""})
        QVERIFY2(text.contains(QLatin1String(part)), part);

    RTrstData back;
    NS_UTLib::TXmlLoader loader(text);
    back.load(loader, blobs);
    compareFields(back, item);
    QCOMPARE(back.sendCount, 0u); // not stored
}

// Stored values outside what the item can be are brought to the nearest
// value it can.
void TstDataTxData::loadClamps_data()
{
    // Each row loads one element over a default item and names the field to read back.
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("field");
    QTest::addColumn<qlonglong>("expected");
    auto row = [](char const* name, char const* element, char const* field, qlonglong expected) {
        QTest::newRow(name) << QString::fromLatin1(element) << QString::fromLatin1(field) << expected;
    };
    row("type 3 stays on_can_tx", R"(<trstdata trst_type="3"/>)", "type", 3);
    row("type 2 stays on_can_rx", R"(<trstdata trst_type="2"/>)", "type", 2);
    // Types above 3 clamp to on_can_tx and negative types to manual.
    row("type 9 to on_can_tx", R"(<trstdata trst_type="9"/>)", "type", 3);
    row("negative type to manual", R"(<trstdata trst_type="-4"/>)", "type", 0);
    row("len 2000 to 1785", R"(<trstdata len="2000"/>)", "len", 1785);
    row("negative len to 0", R"(<trstdata len="-3"/>)", "len", 0);
    row("ch 3 stays", R"(<trstdata ch="3"/>)", "ch", 3);
    row("ch 2 stays", R"(<trstdata ch="2"/>)", "ch", 2);
    row("ch 7 to 3", R"(<trstdata ch="7"/>)", "ch", 3);
    row("negative ch to 0", R"(<trstdata ch="-1"/>)", "ch", 0);
    row("trigger channel 3 stays", R"(<trstdata><cb_can_info channel="3"/></trstdata>)", "triggerChannel", 3);
    row("trigger channel 9 to 3", R"(<trstdata><cb_can_info channel="9"/></trstdata>)", "triggerChannel", 3);
    row("period 0 to 1", R"(<trstdata><cb_period interval="0"/></trstdata>)", "period", 1);
    row("negative period to 1", R"(<trstdata><cb_period interval="-50"/></trstdata>)", "period", 1);
    // Ids clamp to 29 bits (0x1FFFFFFF) when extended and to 0x7FF when standard. The main id and
    // the trigger id are both checked.
    row("trigger id above 29 bits", R"(<trstdata><cb_can_info id="4294967295"/></trstdata>)", "triggerId", 0x1FFFFFFF);
    row("standard id above 0x7FF", R"(<trstdata id="4096" ex="0"/>)", "id", 0x7FF);
    row("extended id above 29 bits", R"(<trstdata id="4294967295" ex="1"/>)", "id", 0x1FFFFFFF);
    row("extended id kept", R"(<trstdata id="419361024" ex="1"/>)", "id", 0x18FEF100);
    row("destination above 255", R"(<trstdata><txprohint tgt="300"/></trstdata>)", "da", 255);
    row("destination kept", R"(<trstdata><txprohint tgt="17"/></trstdata>)", "da", 17);
    // The packet interval is held to 10..500, and text that is not a number reads as the lower
    // bound 10.
    row("packet interval below 10", R"(<trstdata><txprohint interval="2"/></trstdata>)", "interval", 10);
    row("packet interval above 500", R"(<trstdata><txprohint interval="9000"/></trstdata>)", "interval", 500);
    row("packet interval not a number", R"(<trstdata><txprohint interval="x"/></trstdata>)", "interval", 10);
}

void TstDataTxData::loadClamps()
{
    QFETCH(QString, element);
    QFETCH(QString, field);
    QFETCH(qlonglong, expected);
    RTrstData item;
    loadItem(item, element);
    // The field name selects the value. An unknown name gives -12345, so a misspelt row fails
    // instead of passing.
    QHash<QString, qlonglong> const fields{
        {"type", item.type},
        {"len", item.dataLength},
        {"ch", item.channel},
        {"triggerChannel", item.triggerChannel},
        {"period", item.period},
        {"triggerId", item.triggerId},
        {"id", item.id},
        {"da", item.j1939.da},
        {"interval", item.j1939.interval},
    };
    QCOMPARE(fields.value(field, -12345), expected);
}

void TstDataTxData::emptyAttributes()
{
    // Missing attributes on a present <trstdata> read as zero, false or empty and overwrite the
    // sample's values; valid also reads as false.
    RTrstData item;
    fillSample(item);
    loadItem(item, "<trstdata/>");
    QCOMPARE(item.id, 0u);
    QVERIFY(!item.extended);
    QCOMPARE(item.dataLength, 0);
    QCOMPARE(int(item.channel), 0);
    QCOMPARE(item.type, int(RTrstData::TRST_MANUAL));
    QVERIFY(!item.valid);
    QCOMPARE(item.comment, QString());
}

// Without "txprohint" the J1939 properties stay; an empty one reads its
// defaults; the other children leave their fields likewise.
void TstDataTxData::missingChildrenKeepValues()
{
    RTrstData kept;
    fillSample(kept);
    // An element with only id leaves the J1939 properties, period, trigger id and payload as they
    // were.
    loadItem(kept, R"(<trstdata id="1"/>)");
    QCOMPARE(kept.j1939.da, 0x21u);
    QVERIFY(!kept.j1939.bam);
    QCOMPARE(kept.j1939.interval, 120);
    QCOMPARE(kept.period, 250);
    QCOMPARE(kept.triggerId, 0x123u);
    QCOMPARE(kept.payload, QByteArray::fromHex("0102030405060708090A0B0C"));

    RTrstData empty;
    fillSample(empty);
    // An empty <txprohint> resets all three J1939 properties to their defaults (255, BAM, 50)
    // instead of keeping the sample's.
    loadItem(empty, R"(<trstdata><txprohint/></trstdata>)");
    QCOMPARE(empty.j1939.da, 255u);
    QVERIFY(empty.j1939.bam);
    QCOMPARE(empty.j1939.interval, 50);
}

void TstDataTxData::missingElementKeepsAll()
{
    RTrstData item;
    fillSample(item);
    RTrstData reference;
    fillSample(reference);
    // Without a <trstdata> element, load changes no field.
    loadItem(item, "<other/>");
    compareFields(item, reference);
}

// The payload is read from the blob list by the index on <bytearray>. Index 1 picks the second
// blob.
void TstDataTxData::payloadBlobIndex_data()
{
    QTest::addColumn<QString>("bytearray");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("index 1") << R"(<bytearray __ba_binres_index__="1"/>)" << QByteArray("\x11\x22", 2);
    // An index outside the list, a negative index or a missing index gives an empty payload. With
    // no <bytearray> child the default 8 zero bytes stay.
    QTest::newRow("index outside") << R"(<bytearray __ba_binres_index__="5"/>)" << QByteArray();
    QTest::newRow("negative index") << R"(<bytearray __ba_binres_index__="-1"/>)" << QByteArray();
    QTest::newRow("index missing") << "<bytearray/>" << QByteArray();
    QTest::newRow("no child keeps payload") << "" << QByteArray(8, '\0');
}

void TstDataTxData::payloadBlobIndex()
{
    QFETCH(QString, bytearray);
    QFETCH(QByteArray, expected);
    RTrstData item;
    loadItem(item, "<trstdata>" + bytearray + "</trstdata>", {QByteArray("zero"), QByteArray("\x11\x22", 2)});
    QCOMPARE(item.payload, expected);
}

void TstDataTxData::listSection()
{
    RTrstItemList list;
    for (int i = 0; i < 3; ++i) {
        auto* item = new RTrstData;
        fillSample(*item);
        item->id = 0x100u + unsigned(i);
        item->payload = QByteArray(i + 1, char(0x40 + i));
        list.items.append(item);
    }
    // A column width and a hidden column are set so the visibility section's round trip can be
    // seen.
    list.columns->setWidth(4, 333);
    list.columns->setVisible(9, false);
    QList<QByteArray> blobs;
    NS_UTLib::TXmlWriter writer(QStringLiteral("data_tx"));
    list.save(writer, blobs);
    QString text;
    writer.save(text);
    QVERIFY(text.contains(R"(<items count="3">)"));
    QVERIFY(text.contains("<d_2>"));
    QVERIFY(text.contains("<trst_panel_visibility>"));
    // Saving the list adds one blob per item payload.
    QCOMPARE(blobs.size(), 3);

    RTrstItemList back;
    back.items.append(new RTrstData); // loaded items are appended
    NS_UTLib::TXmlLoader loader(text);
    back.load(loader, blobs);
    // The three loaded items follow the item that was already in the list, so they are compared
    // from index 1.
    QCOMPARE(back.items.size(), 4);
    for (int i = 0; i < 3; ++i)
        compareFields(*back.items[i + 1], *list.items[i]);
    QCOMPARE(back.columns->getWidth(4), 333);
    QVERIFY(!back.columns->isVisible(9));
}

// The list reads only d_0..d_(count-1) and skips indexes whose element is absent. A huge count
// reads just the elements present; a negative count or no <items> reads nothing.
void TstDataTxData::listCountBoundedByElements_data()
{
    QTest::addColumn<QString>("items");
    QTest::addColumn<QList<unsigned int>>("ids");
    QTest::newRow("count 3, d_0 and d_2") << R"(<items count="3"><d_0><trstdata id="1"/></d_0>)"
                                             R"(<d_2><trstdata id="3"/></d_2></items>)"
                                          << QList<unsigned int>{1, 3};
    QTest::newRow("huge count, one element")
        << R"(<items count="2000000000"><d_0><trstdata id="5"/></d_0></items>)" << QList<unsigned int>{5};
    QTest::newRow("count 1, element beyond") << R"(<items count="1"><d_0><trstdata id="5"/></d_0>)"
                                                R"(<d_1><trstdata id="6"/></d_1></items>)"
                                             << QList<unsigned int>{5};
    QTest::newRow("negative count") << R"(<items count="-1"><d_0><trstdata id="5"/></d_0></items>)"
                                    << QList<unsigned int>{};
    QTest::newRow("no items") << "" << QList<unsigned int>{};
}

void TstDataTxData::listCountBoundedByElements()
{
    QFETCH(QString, items);
    QFETCH(QList<unsigned int>, ids);
    RTrstItemList list;
    NS_UTLib::TXmlLoader loader(kHead + "<data_tx>" + items + "</data_tx>");
    list.load(loader, {});
    QList<unsigned int> loaded;
    for (RTrstData const* item : list.items)
        loaded << item->id;
    QCOMPARE(loaded, ids);
}

void TstDataTxData::columnTable()
{
    RTrstItemList list;
    // The table has ten columns with fixed default widths in pixels.
    QCOMPARE(list.columns->columnCount(), 10);
    QList<int> widths;
    for (int i = 0; i < 10; ++i)
        widths << list.columns->getWidth(i);
    QCOMPARE(widths, (QList<int>{150, 50, 60, 50, 300, 80, 80, 100, 100, 100}));
}

void TstDataTxData::bindPool()
{
    NS_CANDriver::TPoolPhyvalDetail pool;
    pool.insert(message(0x123, false, QStringLiteral("engine"), 2));
    RTrstData item;
    item.id = 0x123;
    item.bindPool(&pool);
    // The item finds the pool's message with the same id and standard key.
    QVERIFY(item.dbMessage());
    QCOMPARE(item.dbMessage()->getName(), QString("engine"));
    QCOMPARE(item.dbMessage()->count(), 2);
    // The item holds a copy, not the pool's own message.
    QVERIFY(item.dbMessage() != pool.findByCANid(0x123, false)); // a private copy

    item.extended = true; // another message key
    item.bindPool(&pool);
    // The same id as extended is a different key, so no message is bound and the previous binding
    // is dropped.
    QVERIFY(!item.dbMessage());
    item.extended = false;
    // A null pool also leaves the item with no database message.
    item.bindPool(nullptr);
    QVERIFY(!item.dbMessage());
}

QTEST_MAIN(TstDataTxData)
#include "tst_datatxdata.moc"
