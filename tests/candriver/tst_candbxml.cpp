/*
 * Checks that the CAN database pool TPoolPhyvalDetail writes itself to XML and reads itself back.
 * A pool filled by candbfixture::fill is saved, loaded into a fresh pool and saved again, and the
 * two byte arrays must match. Data-driven rows pass hand-written, damaged bodies through load and
 * check how gaps, unknown identifier types and oversized counts are read. The last two tests load
 * into a pool that already holds messages. There the conflict dialog is answered by a press
 * handler, which onEachModal installs before load runs.
 */
#include "candbfixture.h"

#include "../framework/modalhelper.h"

#include <quillon/xmlio.h>

#include <QPushButton>
#include <QtTest>

using namespace NS_CANDriver;

namespace {

// Collects message names in list order, so the whole contents of a pool can be compared in one
// QCOMPARE, order included.
QStringList names(QList<TCANdataID*> const& list)
{
    QStringList out;
    for (TCANdataID const* m : list)
        out << m->getName();
    return out;
}

// Builds an onEachModal handler. Each call adds one to *asked, then clicks the first push button
// whose text equals text exactly. If no button matches, QFAIL records a failure. The counter lets
// a test check how many times the conflict question came up.
std::function<void(QWidget*)> press(QString const& text, int* asked)
{
    return [text, asked](QWidget* dialog) {
        ++*asked;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == text) {
                button->click();
                return;
            }
        QFAIL("no such button");
    };
}

// Puts the same declaration line that save writes in front of the body, so hand-written bodies
// look like saved files.
QByteArray xml(QByteArray const& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n" + body;
}

} // namespace

class TstCandbXml : public QObject
{
    Q_OBJECT

private slots:
    // Every field survives save and load, and a second save gives the same bytes.
    void roundTrip()
    {
        TPoolPhyvalDetail db;
        candbfixture::fill(db);
        QByteArray const bytes = db.save();
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"));
        // The fixture holds five messages, and the root element carries that number as its count
        // attribute.
        QVERIFY(bytes.contains("<can_db count=\"5\">"));

        TPoolPhyvalDetail back;
        QVERIFY(back.load(bytes));
        QCOMPARE(back.save(), bytes);
        QCOMPARE(names(back.values(TPoolPhyvalDetail::FND_ALL)),
                 (QStringList{"engine", "mux", "floats", "wide", "empty"}));
        QVERIFY(!back.editAssist()->zerobase);
        QVERIFY(!back.editAssist()->lsbDefault);
        QCOMPARE(back.unitControl()->units, (QStringList{"A", "V", "km/h"}));
        QCOMPARE(back.enumGrouping()->values().size(), 1);
        QCOMPARE(back.enumGrouping()->values().first()->entries.value(1)->text, QStringLiteral("drive"));

        // findByCANid takes the identifier and its extended flag. 0x18FEF100 needs 29 bits, so it
        // is looked up as extended.
        TCANdataID const* engine = back.findByCANid(0x18FEF100, true);
        QVERIFY(engine);
        QCOMPARE(engine->getIDType(), CANID_J1939);
        QCOMPARE(engine->getComment(), QStringLiteral("engine \"data\" \u00e9\u4e2d"));
        QCOMPARE(engine->getChannel(), 1);
        QCOMPARE(engine->getPeriod(), 100);
        TCANdataDetail const* speed = engine->at(0);
        // Each of these numbers is an exact binary fraction, so the exact double comparisons need
        // no tolerance after the trip through text.
        QCOMPARE(speed->getLsb(), 1.0 / 65536);
        QCOMPARE(speed->getOffset(), -40.5);
        QCOMPARE(speed->getMaxActivity(), 250.25);
        QCOMPARE(speed->getUnit(), QStringLiteral("km/h"));
        // With all 64 bits set, any narrowing or sign loss of the user data during the trip
        // through text would show.
        QCOMPARE(speed->getCANUserData(), 0xFFFFFFFFFFFFFFFFull);
        QCOMPARE(engine->at(1)->getByteOrder(), NS_UTLib::EBO_MSB);
        QCOMPARE(engine->at(1)->getBsNumType(), BS_SINT);
        QCOMPARE(engine->at(2)->getDispType(), 3);

        TCANdataID const* mux = back.findByCANid(0x123, false);
        QCOMPARE(mux->at(0)->getDataDetailType(), NS_UTLib::DDT_SWITCH);
        QCOMPARE(mux->at(2)->getDataDetailType(), NS_UTLib::DDT_TARGET);
        QCOMPARE(mux->at(2)->getMswCondition().size(), 2);
        QCOMPARE(mux->at(2)->getMswCondition().at(0).hi, 4);
        // The relations are live: b decodes only while the switch says 2-4 or 7.
        QVERIFY(mux->at(2)->shouldActvForMswCondition(QByteArray("\x03\x05", 2)));
        QVERIFY(!mux->at(2)->shouldActvForMswCondition(QByteArray("\x01\x05", 2)));

        QCOMPARE(back.findByCANid(0x7FF, false)->at(1)->getBsNumType(), BS_FLOAT64);
        QVERIFY(back.exists(0x300, false));
        // FND_CANID yields four messages where FND_ALL yields five, so that filter leaves out one
        // of the fixture's messages.
        QCOMPARE(back.values(TPoolPhyvalDetail::FND_CANID).size(), 4);
    }

    // Each row is a damaged body that load must still accept. The check column picks which branch
    // of damaged asserts on the result.
    void damaged_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("check");
        // Only d_1 of two: a blank extended message stands for d_0.
        QTest::newRow("missing d_0") << QByteArray("<can_db count=\"2\"><d_1><t_can_data_id name=\"real\" id=\"5\" "
                                                   "ex=\"0\"/></d_1></can_db>")
                                     << "blank+real";
        // A message without the ex attribute is looked up as standard.
        QTest::newRow("no ex") << QByteArray("<can_db count=\"1\"><d_0><t_can_data_id id=\"7\"/></d_0></can_db>")
                               << "standard";
        // id_p_type values outside the known range are not rejected: 7 reads as CANID_NOT_USED and
        // -3 as CANID_NORMAL, as the type2 and type0 branches check.
        QTest::newRow("type 7") << QByteArray("<can_db count=\"1\"><d_0><t_can_data_id id=\"7\" id_p_type=\"7\"/>"
                                              "</d_0></can_db>")
                                << "type2";
        QTest::newRow("type -3") << QByteArray("<can_db count=\"1\"><d_0><t_can_data_id id=\"7\" id_p_type=\"-3\"/>"
                                               "</d_0></can_db>")
                                 << "type0";
        // A forged count costs nothing: only what the file holds is made.
        QTest::newRow("huge counts")
            << QByteArray("<can_db count=\"2000000000\"><d_0><t_can_data_id id=\"7\" count=\"2000000000\">"
                          "<d_1><t_can_data_detail/></d_1></t_can_data_id></d_0>"
                          "<unit_list count=\"2000000000\"><xsi_3 unit=\"V\"/></unit_list></can_db>")
            << "bounded";
    }
    void damaged()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, check);
        TPoolPhyvalDetail db;
        // load returns true for every row; the damage shows only in what gets built.
        QVERIFY(db.load(xml(body)));
        QList<TCANdataID*> const all = db.values(TPoolPhyvalDetail::FND_ALL);
        if (check == "blank+real") {
            QCOMPARE(all.size(), 2);
            // The filler that stands in for d_0 is an empty extended message with identifier 0.
            QCOMPARE(all.at(0)->getID(), 0u);
            QVERIFY(all.at(0)->isExtended());
            QCOMPARE(all.at(0)->count(), 0);
            QCOMPARE(all.at(1)->getName(), QStringLiteral("real"));
        } else if (check == "standard") {
            QVERIFY(db.findByCANid(7, false));
        } else if (check == "type2") {
            QCOMPARE(all.at(0)->getIDType(), CANID_NOT_USED);
        } else if (check == "type0") {
            QCOMPARE(all.at(0)->getIDType(), CANID_NORMAL);
        } else {
            // The single message holds only d_1, yet it counts two details, so the gap before d_1
            // is filled as at pool level. The two-billion counts create nothing beyond that. The
            // unit list yields only V although its one child is named xsi_3.
            QCOMPARE(all.size(), 1);
            QCOMPARE(all.at(0)->count(), 2);
            QCOMPARE(db.unitControl()->units, QStringList{"V"});
        }
    }

    void notXmlAddsNothing()
    {
        TPoolPhyvalDetail db;
        db.insert(new TCANdataID(1, false, QStringLiteral("keep")));
        // The body stops inside d_0 and has no declaration line. load returns false, and the
        // message already in the pool stays the only one.
        QVERIFY(!db.load(QByteArray("<can_db count=\"1\"><d_0>")));
        QCOMPARE(names(db.values(TPoolPhyvalDetail::FND_ALL)), QStringList{"keep"});
    }

    void unitsSorted()
    {
        TPoolPhyvalDetail db;
        // The root here has no count attribute. The units arrive as V then A and come back as A,
        // V, so the unit list is sorted rather than kept in file order.
        QVERIFY(db.load(xml("<can_db><unit_list count=\"2\"><xsi_0 unit=\"V\"/><xsi_1 unit=\"A\"/></unit_list>"
                            "</can_db>")));
        QCOMPARE(db.unitControl()->units, (QStringList{"A", "V"}));
    }

    // Opening the same file twice asks once, then yes-to-all overwrites the
    // rest; units and identical groups are not doubled.
    void loadTwice()
    {
        TPoolPhyvalDetail source;
        candbfixture::fill(source);
        QByteArray const bytes = source.save();
        TPoolPhyvalDetail db;
        QVERIFY(db.load(bytes));
        // Two loaded messages are renamed. The final save then shows whether the second load
        // replaced them with the file's versions.
        db.findByCANid(0x123, false)->setName(QStringLiteral("changed"));
        db.findByCANid(0x7FF, false)->setName(QStringLiteral("changed too"));
        int asked = 0;
        // YesToAll answers the first conflict question. asked must end at 1, so no later conflict
        // in the same load raises the dialog again.
        onEachModal({press("YesToAll", &asked)});
        QVERIFY(db.load(bytes));
        QCOMPARE(asked, 1);
        QCOMPARE(names(db.values(TPoolPhyvalDetail::FND_ALL)),
                 (QStringList{"engine", "mux", "floats", "wide", "empty"}));
        QCOMPARE(db.unitControl()->units, (QStringList{"A", "V", "km/h"}));
        QCOMPARE(db.enumGrouping()->values().size(), 1);
        // Equal bytes mean both renamed messages were overwritten, and no unit, group or message
        // was added twice.
        QCOMPARE(db.save(), bytes);
    }

    void loadCancel()
    {
        TPoolPhyvalDetail source;
        candbfixture::fill(source);
        TPoolPhyvalDetail db;
        // In the fixture, 0x123 standard is the mux message, which is saved after engine. This
        // held message therefore conflicts with it.
        db.insert(new TCANdataID(0x123, false, QStringLiteral("held")));
        int asked = 0;
        onEachModal({press("Cancel", &asked)});
        // load still returns true after Cancel.
        QVERIFY(db.load(source.save()));
        QCOMPARE(asked, 1);
        // engine came before the conflict and stays; nothing after it is read.
        QCOMPARE(names(db.values(TPoolPhyvalDetail::FND_ALL)), (QStringList{"held", "engine"}));
    }
};

QTEST_MAIN(TstCandbXml)
#include "tst_candbxml.moc"
