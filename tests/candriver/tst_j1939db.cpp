/*
 * Tests the J1939 database: the length and bit-position limits of parameter definitions and of
 * their placements in parameter groups, lookup of a group from a CAN frame, fault-mode texts, SPN
 * decoding from trouble-code bytes and the PGN text display. A placement inside a TPDUnit refers
 * to a definition held by the Tj1939db, so removing or replacing a definition changes every unit
 * placing it. TPDUnit_independ instead holds its own copies of definitions and so does not follow
 * the database.
 */
#include <bexwall/candataid.h>
#include <bexwall/j1939db.h>

#include <QtTest>

using namespace NS_CANDriver;
using namespace NS_CANDriver::N_j1939;
using Bytes = QVector<unsigned char>;

namespace {

// Builds a 29-bit identifier from its fields, e.g. ident(6, 0, 0xFE, 0xF1, 0) gives 0x18FEF100.
constexpr unsigned int ident(unsigned pri, unsigned dp, unsigned pf, unsigned ps, unsigned sa)
{
    return pri << 26 | dp << 24 | pf << 16 | ps << 8 | sa;
}

// Gives T_PGN_Display the database it reads group names from; db stays null until a test sets it.
struct Provider : Tj1939dbProvider
{
    Tj1939db const* db = nullptr;
    Tj1939db const* getJ1939db() const override { return db; }
};

} // namespace

class TstJ1939db : public QObject
{
    Q_OBJECT

private slots:
    void lengthRules()
    {
        // A plain definition caps its length at 32 bits, while a negative length is kept
        // unchanged.
        TDataDetail def(100);
        def.setLen(40);
        QCOMPARE(def.getLen(), 32);
        def.setLen(-3);
        QCOMPARE(def.getLen(), -3);

        TDataDetail wide(101);
        wide.setLen(20);
        TPDUnit unit(0xFEF1, QStringLiteral("g"));
        TPUitem* item = unit.insert(&wide);
        item->setBitPos(5);
        item->setBsNumType(BS_FLOAT64);
        // Choosing a 64-bit float forces length 64 and bit position 0, whatever was set before.
        QCOMPARE(item->getLen(), 64);
        QCOMPARE(item->getBitPos(), 0);
        // Going back to an unsigned type leaves length 32 and bit position 0 rather than the
        // definition's 20.
        item->setBsNumType(BS_UINT);
        QCOMPARE(item->getLen(), 32);
        QCOMPARE(item->getBitPos(), 0);
        item->setBitPos(9);
        // A bit position beyond one byte is held at 7.
        QCOMPARE(item->getBitPos(), 7);
        // The setter writes into the shared definition.
        item->setName(QStringLiteral("speed"));
        QCOMPARE(wide.getName(), QStringLiteral("speed"));
    }

    void placementsAndClones()
    {
        auto* db = new Tj1939db;
        auto* def = new TDataDetail(190);
        def->setName(QStringLiteral("rpm"));
        db->insert(def);
        auto* unit = new TPDUnit(0xF004, QStringLiteral("EEC1"));
        unit->insert(def)->setBytePos(3);
        unit->insert(def)->setBytePos(5);
        db->insertPDUnit(unit);
        QCOMPARE(unit->count(), 2);
        QCOMPARE(unit->getTextOfFormatted(), QStringLiteral("61444 [ 0xF004 ]"));

        // clone() copies the group's number and name but no placements.
        std::unique_ptr<TPDUnit> shallow(unit->clone());
        QCOMPARE(shallow->count(), 0);
        QCOMPARE(shallow->getID(), 0xF004u);

        // The independent copy duplicates each definition, so its placements no longer point at
        // def.
        TPDUnit_independ deep(unit);
        QCOMPARE(deep.count(), 2);
        QVERIFY(deep.at(0)->getDefinition() != def);
        QCOMPARE(deep.at(1)->getBytePos(), 5);
        // Cloning an independent unit copies the definitions once more instead of sharing them.
        std::unique_ptr<TPDUnit_independ> again(deep.clone());
        QCOMPARE(again->count(), 2);
        QVERIFY(again->at(0)->getDefinition() != deep.at(0)->getDefinition());

        // Removing a definition from the database removes every placement of it in its units, but
        // the independent copy keeps its own.
        db->remove(def);
        QCOMPARE(unit->count(), 0);
        QCOMPARE(deep.count(), 2);
        // Only the database is deleted; unit was handed to it by insertPDUnit and is not used
        // afterwards.
        delete db;
    }

    // A definition inserted under a number already present takes over the
    // old one's placements; the old one is gone from table and groups.
    void insertOverExistingNumber()
    {
        Tj1939db db;
        auto* first = new TDataDetail(500);
        db.insert(first);
        auto* unit = new TPDUnit(0xFEF1, QStringLiteral("CCVS"));
        unit->insert(first);
        db.insertPDUnit(unit);
        auto* second = new TDataDetail(500);
        second->setName(QStringLiteral("new"));
        db.insert(second);
        QCOMPARE(db.findSPN(500), second);
        QCOMPARE(unit->at(0)->getDefinition(), second);
        QCOMPARE(unit->at(0)->getName(), QStringLiteral("new"));
        // Removing the replacing definition then empties both the unit and the number table.
        db.remove(second);
        QCOMPARE(unit->count(), 0);
        QCOMPARE(db.countOfSPN(), 0);
    }

    void sortItems()
    {
        TDataDetail def(1);
        TPDUnit unit(0xFEF1, QString());
        TPUitem* a = unit.insert(&def);
        a->setBytePos(1);
        a->setBitPos(4);
        TPUitem* b = unit.insert(&def);
        b->setBytePos(0);
        TPUitem* c = unit.insert(&def);
        c->setBytePos(1);
        c->setBitPos(4);
        unit.sort();
        // For equal byte and bit positions the expected order puts c, inserted later, before a, so
        // this tie order is pinned too.
        QCOMPARE(unit.items(), (QList<TPUitem*>{b, c, a}));
        // Indexes outside 0..count-1 give null rather than failing.
        QVERIFY(!unit.value(-1));
        QVERIFY(!unit.value(3));
    }

    void findByFrame_data()
    {
        QTest::addColumn<unsigned>("id");
        QTest::addColumn<Bytes>("data");
        QTest::addColumn<unsigned>("pgn"); // 0: none
        // PF 0xFE is at least 0xF0, so PS is part of the PGN: 0xFEF1.
        QTest::newRow("plain PDU2") << ident(6, 0, 0xFE, 0xF1, 0) << Bytes{} << 0xFEF1u;
        // PF 0xEF is below 0xF0, so PS is a destination address and is dropped: 0xEF00.
        QTest::newRow("plain PDU1") << ident(6, 0, 0xEF, 0x21, 0) << Bytes{} << 0xEF00u;
        // A transport announcement is looked up by the PGN in its bytes 5 to 7, least significant
        // first: F1 FE 00 gives 0xFEF1.
        QTest::newRow("BAM") << ident(7, 0, 0xEC, 0xFF, 0) << Bytes{0x20, 9, 0, 2, 0xFF, 0xF1, 0xFE, 0} << 0xFEF1u;
        // The announced 0xEF21 is a PDU1 number, so its low byte is dropped as for a plain frame.
        QTest::newRow("RTS PDU1 drops PS")
            << ident(7, 0, 0xEC, 0x21, 0) << Bytes{0x10, 9, 0, 2, 0xFF, 0x21, 0xEF, 0} << 0xEF00u;
        // An announcement shorter than eight bytes is not read, so nothing is found.
        QTest::newRow("7 bytes") << ident(7, 0, 0xEC, 0xFF, 0) << Bytes{0x20, 9, 0, 2, 0xFF, 0xF1, 0xFE} << 0u;
        // Only request-to-send and broadcast announcements carry the group looked up; a
        // clear-to-send does not.
        QTest::newRow("CTS") << ident(7, 0, 0xEC, 0xFF, 0) << Bytes{0x11, 9, 0, 2, 0xFF, 0xF1, 0xFE, 0} << 0u;
        // Although a unit 0xEB00 is registered, a data-transfer frame is expected to match
        // nothing.
        QTest::newRow("TP.DT") << ident(7, 0, 0xEB, 0xFF, 0) << Bytes{1, 2, 3, 4, 5, 6, 7, 8} << 0u;
    }
    void findByFrame()
    {
        QFETCH(unsigned, id);
        QFETCH(Bytes, data);
        QFETCH(unsigned, pgn);
        Tj1939db db;
        db.insertPDUnit(new TPDUnit(0xFEF1, QStringLiteral("CCVS")));
        db.insertPDUnit(new TPDUnit(0xEF00, QStringLiteral("prop")));
        db.insertPDUnit(new TPDUnit(0xEB00, QStringLiteral("dt")));
        TPDUnit* unit = db.findPDUnitByCANid(id, data);
        QCOMPARE(unit ? unit->getID() : 0u, pgn);
        // A multipacket identifier still leads to the same unit as a plain lookup by PGN.
        QCOMPARE(db.unifyFindPDUnitByPGNAndMulpackID(0xFEF1, 0x1234).get(), db.findPDUnit(0xFEF1));
    }

    void unitFromMessage_data()
    {
        QTest::addColumn<unsigned>("id");
        QTest::addColumn<unsigned>("pgn");
        QTest::newRow("PDU2") << ident(6, 0, 0xFE, 0xF1, 0) << 0xFEF1u;
        QTest::newRow("PDU1") << ident(6, 0, 0xEF, 0x21, 0) << 0xEF00u;
    }
    void unitFromMessage()
    {
        QFETCH(unsigned, id);
        QFETCH(unsigned, pgn);
        TCANdataID message(id, true, QStringLiteral("msg"));
        message.setByteCount(12);
        auto* signal = new TCANdataDetail;
        signal->setName(QStringLiteral("s"));
        signal->setBytePos(2);
        signal->setBitPos(3);
        signal->setLen(12);
        signal->setLsb(0.25);
        message.insert(signal);
        TPDUnit_independ unit(&message);
        // The group number comes from the message identifier by the same PDU1 and PDU2 rule as
        // frame lookup.
        QCOMPARE(unit.getID(), pgn);
        QCOMPARE(unit.getName(), QStringLiteral("msg"));
        QCOMPARE(unit.getByteCount(), 12);
        QCOMPARE(unit.count(), 1);
        QCOMPARE(unit.at(0)->getBytePos(), 2);
        QCOMPARE(unit.at(0)->getBitPos(), 3);
        QCOMPARE(unit.at(0)->getLen(), 12);
        QCOMPARE(unit.at(0)->getLsb(), 0.25);
        // A definition built from a CAN signal carries SPN 0.
        QCOMPARE(unit.at(0)->getDefinition()->getSPN(), 0u);
        // Back to a CAN signal: the same coding.
        TCANdataDetail back(*unit.at(0));
        QCOMPARE(back.getLen(), 12);
        QCOMPARE(back.getBytePos(), 2);
    }

    void fmi_data()
    {
        QTest::addColumn<int>("fmi");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "Data Valid But Above Normal Operational Range - Most Severe Level";
        QTest::newRow("21") << 21 << "Data Drifted Low";
        QTest::newRow("22") << 22 << "N/A";
        // Numbers outside the described range, such as 22 and -1, give N/A.
        QTest::newRow("-1") << -1 << "N/A";
    }
    void fmi()
    {
        QFETCH(int, fmi);
        QFETCH(QString, text);
        QCOMPARE(Tj1939db::getFMIDesc(fmi), text);
    }

    void dtcItem_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << QByteArray() << -1.0;
        // Read from byte 2: 34 12 gives 0x1234, and the top three bits of 0xE3 give 7 as bits 16
        // to 18, so 0x1234 + 7 * 65536 = 463412; the last byte does not enter.
        QTest::newRow("full") << QByteArray("\x00\x00\x34\x12\xE3\x05", 6) << double(0x1234 + 7 * 65536);
        // Bytes past the end of the data count as zero, leaving 0x34.
        QTest::newRow("short counts 0") << QByteArray("\x00\x00\x34", 3) << double(0x34);
    }
    void dtcItem()
    {
        QFETCH(QByteArray, data);
        QFETCH(double, value);
        TPUitem_independ_dtcspn item;
        item.setBytePos(2);
        QCOMPARE(item.value(data, -1.0), value);
        QCOMPARE(item.getDispText(data, QStringLiteral("-")),
                 data.isEmpty() ? QStringLiteral("-") : QString::number(qint64(value)));
    }

    void pgnDisplay()
    {
        Tj1939db db;
        db.insertPDUnit(new TPDUnit(59904, QStringLiteral("Request")));
        Provider provider;
        provider.db = &db;
        T_PGN_Display display(&provider);
        QCOMPARE(display.getDispType(), 1001);
        QCOMPARE(display.getDesc(), QStringLiteral("j1939 0xEA00 display"));
        QCOMPARE(display.dispText(59904.0, NS_GvxClass::ENumType(0)), QStringLiteral("59904 [ 0x0EA00 ] ( Request )"));
        // The value is rounded to the nearest integer before display, so 59903.5 reads as 59904.
        QCOMPARE(display.dispText(59903.5, NS_GvxClass::ENumType(0)), QStringLiteral("59904 [ 0x0EA00 ] ( Request )"));
        // Without a unit in the database the name in parentheses is left out; the hexadecimal part
        // always has five digits.
        QCOMPARE(display.dispText(61444.0, NS_GvxClass::ENumType(0)), QStringLiteral("61444 [ 0x0F004 ]"));
        // Decoded from data: three bytes, truncated.
        TCANdataDetail signal;
        signal.setLen(24);
        // Three bytes 00 EA 00 read least significant first give 0x00EA00, i.e. 59904.
        QCOMPARE(display.dispText(QByteArray("\x00\xEA\x00", 3), &signal),
                 QStringLiteral("59904 [ 0x0EA00 ] ( Request )"));
        // The clone reads names from the same provider.
        std::unique_ptr<NS_UTLib::TTextDisplay> copy(display.clone());
        QCOMPARE(copy->dispText(59904.0, NS_GvxClass::ENumType(0)), QStringLiteral("59904 [ 0x0EA00 ] ( Request )"));
    }
};

QTEST_MAIN(TstJ1939db)
#include "tst_j1939db.moc"
