/*
 * Checks the pass/block identifier set RBscanPssProperty and its entries. It tests decoding the
 * adapter's fixed block of a method byte and twelve 8-byte slots, deep copying of the
 * heap-allocated entries, and saving to and loading from XML with a count and indexed items.
 * Helpers build blocks slot by slot and load sets from text. Each load starts from a set that
 * already holds one entry, which shows that loading replaces the list rather than adding to it.
 */
#include <pandrel/bscanpss.h>

#include "xmltext.h"

#include <QtTest>

using namespace NS_Pandrel;
using NS_UTLib::TXmlLoader;
using NS_UTLib::TXmlWriter;

namespace {

// fillByByteArray takes a vector of unsigned char, so the bytes are copied over one by one.
QVector<unsigned char> vectorOf(QByteArray const& bytes)
{
    QVector<unsigned char> v;
    for (char c : bytes)
        v.append(static_cast<unsigned char>(c));
    return v;
}

// A 100-byte block with the method byte and the given slots (each 16 hex
// digits: identifier word and mask, least significant byte first); the
// remaining slots are empty (all ones).
QVector<unsigned char> block(quint8 methodByte, QList<QByteArray> const& slotsHex)
{
    // Slot i starts at offset 4 + 8i, so the twelve slots end at the block's last byte; bytes left
    // at FF read as empty slots.
    QByteArray bytes(RBscanPssProperty::BlockSize, '\xFF');
    bytes[0] = char(methodByte);
    bytes[1] = bytes[2] = bytes[3] = 0x5A; // not read
    for (int i = 0; i < slotsHex.size(); ++i)
        bytes.replace(4 + i * 8, 8, QByteArray::fromHex(slotsHex.at(i)));
    return vectorOf(bytes);
}

// Entries are allocated on the heap and stored in a set's list as pointers.
RBscanPssID* entry(quint32 id, quint32 msk, bool format, bool mode)
{
    auto* e = new RBscanPssID;
    e->id = id;
    e->msk = msk;
    e->format = format;
    e->mode = mode;
    return e;
}

RBscanPssProperty loadedSet(QString const& xml)
{
    TXmlLoader loader(xml);
    RBscanPssProperty set;
    set.entries.append(entry(0xDEAD, 0, true, true)); // always replaced
    set.load(loader, QStringLiteral("pss"));
    return set;
}

} // namespace

class TestBscanPss : public QObject
{
    Q_OBJECT

private slots:
    void defaults()
    {
        // A default entry has id and mask 0 with format and mode both true, and a default set has
        // method 0 and no entries.
        RBscanPssID const id;
        QCOMPARE(id.id, 0u);
        QCOMPARE(id.msk, 0u);
        QVERIFY(id.format);
        QVERIFY(id.mode);
        RBscanPssProperty const set;
        QCOMPARE(set.method, 0u);
        QVERIFY(set.entries.isEmpty());
    }

    void blockMethod_data()
    {
        QTest::addColumn<int>("methodByte");
        QTest::addColumn<int>("method");
        // Only the low two bits of the method byte count: 0xFD ends in binary 01 and gives 1, and
        // the value 3 reads as 0.
        QTest::newRow("off") << 0x00 << 0;
        QTest::newRow("pass") << 0x01 << 1;
        QTest::newRow("block") << 0x02 << 2;
        QTest::newRow("3 is off") << 0x03 << 0;
        QTest::newRow("upper bits ignored") << 0xFD << 1;
    }
    void blockMethod()
    {
        QFETCH(int, methodByte);
        QFETCH(int, method);
        RBscanPssProperty set;
        QVERIFY(set.fillByByteArray(block(quint8(methodByte), {})));
        QCOMPARE(set.method, quint32(method));
        QVERIFY(set.entries.isEmpty());
    }

    void blockSlots()
    {
        RBscanPssProperty set;
        set.entries.append(entry(1, 2, true, true)); // replaced by the block
        // A slot's first four bytes are the word: bit 31 sets format, bit 30 sets mode and the low
        // 29 bits are the id, so 0x9FABCDEF gives format, no mode and id 0x1FABCDEF; the next four
        // bytes are the mask.
        QVERIFY(set.fillByByteArray(block(1, {
                                                 "0000000000000000", // all zeros: standard, list mode
                                                 "FFFFFFFFFFFFFFFF", // empty slot
                                                 "78563412FF070000", // 0x12345678: id 0x12345678, neither flag
                                                 "FFFFFFFF00000000", // word all ones but mask not: an entry
                                                 "EFCDAB9FFFFFFFFF", // 0x9FABCDEF: extended, list mode, id 0x1FABCDEF
                                                 "000000C0FFFFFFFF", // both flags, id 0
                                             })));
        // Only a slot whose word and mask are both all ones is skipped, so six slots give five
        // entries, and the entry added before is gone.
        QCOMPARE(set.entries.size(), 5);
        QCOMPARE(set.entries[0]->id, 0u);
        QCOMPARE(set.entries[0]->msk, 0u);
        QVERIFY(!set.entries[0]->format);
        QVERIFY(!set.entries[0]->mode);
        QCOMPARE(set.entries[1]->id, 0x12345678u);
        QCOMPARE(set.entries[1]->msk, 0x7FFu);
        QCOMPARE(set.entries[2]->id, 0x1FFFFFFFu);
        QCOMPARE(set.entries[2]->msk, 0u);
        QVERIFY(set.entries[2]->format);
        QVERIFY(set.entries[2]->mode);
        QCOMPARE(set.entries[3]->id, 0x1FABCDEFu);
        QVERIFY(set.entries[3]->format);
        QVERIFY(!set.entries[3]->mode);
        QCOMPARE(set.entries[4]->id, 0u);
        QVERIFY(set.entries[4]->format);
        QVERIFY(set.entries[4]->mode);
    }

    void allTwelveSlotsRead()
    {
        QList<QByteArray> slotsHex;
        for (int i = 0; i < RBscanPssProperty::BlockSlots; ++i)
            slotsHex.append(QByteArray::number(i + 1, 16).rightJustified(2, '0') + "00000000000000");
        RBscanPssProperty set;
        QVERIFY(set.fillByByteArray(block(2, slotsHex)));
        QCOMPARE(set.entries.size(), 12);
        QCOMPARE(set.entries.last()->id, 12u);
    }

    // The block comes from outside: one too short is refused without
    // touching the set, and bytes after the block are not read.
    void shortBlockRefused()
    {
        RBscanPssProperty set;
        set.method = 2;
        set.entries.append(entry(7, 8, false, false));
        QVector<unsigned char> shortBlock = block(1, {"0000000000000000"});
        shortBlock.removeLast();
        // A 99-byte vector and an empty one are both refused, and method 2 and the one entry stay
        // as they were.
        QVERIFY(!set.fillByByteArray(shortBlock));
        QVERIFY(!set.fillByByteArray({}));
        QCOMPARE(set.method, 2u);
        QCOMPARE(set.entries.size(), 1);
        QCOMPARE(set.entries[0]->id, 7u);

        QVector<unsigned char> longBlock = block(1, {});
        longBlock.append(vectorOf(QByteArray::fromHex("0000000000000000")));
        // Bytes after the block are ignored: an all-zero slot inside the block would give an
        // entry, yet the list ends empty, and the method becomes 1.
        QVERIFY(set.fillByByteArray(longBlock));
        QCOMPARE(set.method, 1u);
        QVERIFY(set.entries.isEmpty());
    }

    void copiesAreIndependent()
    {
        RBscanPssProperty a;
        a.method = 1;
        a.entries.append(entry(0x100, 0x7FF, false, true));
        a.entries.append(entry(0x200, 0x300, true, false));

        RBscanPssProperty b(a);
        RBscanPssProperty c;
        c.entries.append(entry(9, 9, true, true));
        c = a;
        // Both copy construction and assignment must allocate new entries: the pointers differ
        // from a's, and a later change to a's first id leaves both copies at 0x100.
        for (RBscanPssProperty const* copy : {&b, &c}) {
            QCOMPARE(copy->method, 1u);
            QCOMPARE(copy->entries.size(), 2);
            QVERIFY(copy->entries[0] != a.entries[0]);
            QCOMPARE(copy->entries[1]->id, 0x200u);
        }
        a.entries[0]->id = 0x555;
        QCOMPARE(b.entries[0]->id, 0x100u);
        QCOMPARE(c.entries[0]->id, 0x100u);

        RBscanPssProperty const& self = c;
        c = self; // self-assignment keeps the entries
        QCOMPARE(c.entries.size(), 2);
        QCOMPARE(c.entries[1]->msk, 0x300u);
    }

    void xmlRoundTrip()
    {
        RBscanPssProperty set;
        set.method = 1;
        set.entries.append(entry(0x18FEF100, 0x1FFFFFFF, true, true));
        set.entries.append(entry(0x123, 0x456, false, false));
        TXmlWriter writer(QStringLiteral("r"));
        set.save(writer, QStringLiteral("pss"));
        QString const text = savedText(writer);

        TXmlLoader loader(text);
        // The saved form is a pss element with a count attribute and children reached by index,
        // each holding an idmsk element with decimal values: 0x123 appears as 291, and a false
        // format as 0.
        QVERIFY(loader.entry(QStringLiteral("pss"), TXmlLoader::HINT_SILENT));
        QCOMPARE(loader.getAttr(QStringLiteral("count"), QString()), QStringLiteral("2"));
        QVERIFY(loader.entry(1, TXmlLoader::HINT_SILENT));
        QVERIFY(loader.entry(QStringLiteral("idmsk"), TXmlLoader::HINT_SILENT));
        QCOMPARE(loader.getAttr(QStringLiteral("id"), QString()), QStringLiteral("291"));
        QCOMPARE(loader.getAttr(QStringLiteral("format"), QString()), QStringLiteral("0"));

        // Loading back must give the same method and the same entries in the same order.
        RBscanPssProperty const back = loadedSet(text);
        QCOMPARE(back.method, 1u);
        QCOMPARE(back.entries.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(back.entries[i]->id, set.entries[i]->id);
            QCOMPARE(back.entries[i]->msk, set.entries[i]->msk);
            QCOMPARE(back.entries[i]->format, set.entries[i]->format);
            QCOMPARE(back.entries[i]->mode, set.entries[i]->mode);
        }
    }

    void xmlCountAndItems_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QList<quint32>>("ids");
        QString const items = "<xsi_0><idmsk id=\"10\"/></xsi_0><xsi_2><idmsk id=\"12\"/></xsi_2>";
        // The count bounds the indices that are read rather than requiring that many items: with
        // count 5 only xsi_0 and xsi_2 exist, both are read, and the missing xsi_1 adds nothing.
        QTest::newRow("count beyond the items")
            << "<pss method=\"2\" count=\"5\">" + items + "</pss>" << QList<quint32>{10, 12};
        QTest::newRow("count 0 ignores items") << "<pss count=\"0\">" + items + "</pss>" << QList<quint32>{};
        // Zero and negative counts read no items even when items are present.
        QTest::newRow("negative count") << "<pss count=\"-4\">" + items + "</pss>" << QList<quint32>{};
        QTest::newRow("damaged huge count")
            << "<pss count=\"2147483647\">" + items + "</pss>" << QList<quint32>{10, 12};
        // One item at the end of a forged count: read at once, not after a
        // walk over two billion missing indices.
        QTest::newRow("item far out")
            << "<pss count=\"2147483647\"><xsi_2147483646><idmsk id=\"7\"/></xsi_2147483646></pss>"
            << QList<quint32>{7};
        QTest::newRow("count stops early") << "<pss count=\"1\">" + items + "</pss>" << QList<quint32>{10};
        // An item without idmsk still yields an entry, with id 0.
        QTest::newRow("item without idmsk") << "<pss count=\"1\"><xsi_0/></pss>" << QList<quint32>{0};
        // A missing pss element leaves the set empty, so even then the seeded 0xDEAD entry is
        // dropped.
        QTest::newRow("element missing") << "<other/>" << QList<quint32>{};
    }
    void xmlCountAndItems()
    {
        QFETCH(QString, xml);
        QFETCH(QList<quint32>, ids);
        RBscanPssProperty const set = loadedSet("<r>" + xml + "</r>");
        QList<quint32> got;
        for (RBscanPssID const* e : set.entries)
            got.append(e->id);
        QCOMPARE(got, ids);
    }

    void entryDefaultsWhenAttributesMissing()
    {
        TXmlLoader loader(QStringLiteral("<r><idmsk id=\"5\"/></r>"));
        RBscanPssID id;
        id.format = false;
        id.mode = false;
        id.msk = 9;
        // Attributes missing from the element reset msk to 0 and format and mode to true, instead
        // of keeping the values set before the load.
        id.load(loader, QStringLiteral("idmsk"));
        QCOMPARE(id.id, 5u);
        QCOMPARE(id.msk, 0u);
        QVERIFY(id.format);
        QVERIFY(id.mode);
    }
};

QTEST_APPLESS_MAIN(TestBscanPss)
#include "tst_bscanpss.moc"
