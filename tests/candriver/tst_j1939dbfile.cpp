// The J1939 database's files: its XML document, the stand-alone forms, and
// imports from CAN database files.

#include "candbfixture.h"
#include "msgcatcher.h"

#include "../framework/modalhelper.h"

#include <bexwall/j1939db.h>

#include <quillon/textdisplay.h>
#include <quillon/workbook.h>
#include <quillon/xmlio.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include "corpus.h"

using namespace NS_CANDriver;
using namespace NS_CANDriver::N_j1939;

namespace {

// Tests how the J1939 database is saved, loaded and imported. fill() builds three definitions
// placed in two groups, save() writes them as an XML document, and load() reads that back.
// describe() and describeUnits() turn definitions and groups into string lists, so a whole state
// is checked with one QCOMPARE. Other tests build documents by hand with document() to cover
// duplicate, missing, malformed and oversized entries, and round-trip the stand-alone group form.
// The rest feed loadAutoFormat() DBC, CAN-database XML and workbook files and check which groups
// and SPN numbers result and which warnings come back, while TMsgCatcher collects the message
// boxes raised during a load.
void writeFile(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    // A failing QVERIFY here returns from this helper only; the failure is recorded and the
    // calling test goes on with a file that may not exist.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Each call gives a new definition with the same unit, comment and activity limits. The comment
// mixes quotes, angle brackets and a non-ASCII letter, so a round trip only matches if save
// escapes and encodes them and load restores them.
TDataDetail* definition(unsigned int spn, QString const& name, double factor, double offset, int len)
{
    auto* def = new TDataDetail(spn);
    def->setName(name);
    def->setUnit(QStringLiteral("rpm"));
    def->setComment(QStringLiteral("\"quoted\" <comment> \u00e9"));
    def->setLsb(factor);
    def->setOffset(offset);
    def->setMinActivity(-12.5);
    def->setMaxActivity(8031.875);
    def->setLen(len);
    return def;
}

// Two groups; the first with its items out of start order.
void fill(Tj1939db& db)
{
    // The three definitions cover a plain 16-bit value, an 8-bit signed MSB value with an enum
    // text display, and a 4-bit value with a hex display, so each kind of display and both byte
    // orders are saved.
    TDataDetail* speed = definition(190, QStringLiteral("EngSpeed"), 0.125, 0, 16);
    TDataDetail* torque = definition(513, QStringLiteral("ActualTorque"), 1, -125, 8);
    torque->setByteOrder(NS_UTLib::EBO_MSB);
    torque->setBsNumType(BS_SINT);
    torque->setTextDisplay(
        candbfixture::enumDisplay({{0, QStringLiteral("idle")}, {1, QStringLiteral("run")}}, QStringLiteral("?")));
    TDataDetail* requested = definition(2432, QStringLiteral("Requested"), 0.5, 0, 4);
    requested->setTextDisplay(new NS_UTLib::TTextDisplay_hex_val);
    for (TDataDetail* def : {speed, torque, requested})
        db.insert(def);

    // Items go in as speed at 3.0, requested at 0.4 and torque at 2.0, deliberately out of start
    // order. roundTrip expects load to sort them.
    auto* eec1 = new TPDUnit(0xF004, QStringLiteral("EEC1"));
    eec1->setByteCount(8);
    TPUitem* item = eec1->insert(speed);
    item->setBytePos(3);
    item = eec1->insert(requested);
    item->setBytePos(0);
    item->setBitPos(4);
    item = eec1->insert(torque);
    item->setBytePos(2);
    db.insertPDUnit(eec1);

    // TSC1 places torque a second time, so one definition is shared by two groups.
    auto* tsc1 = new TPDUnit(0x0000, QStringLiteral("TSC1"));
    tsc1->setByteCount(8);
    tsc1->insert(torque)->setBytePos(3);
    db.insertPDUnit(tsc1);
}

// Returns 13 strings in a fixed order, which spnAttributes_data follows. Doubles use 17
// significant digits so any change to a stored double shows. The display is given as its type and
// its text for the value 1.0, or "-" for both when there is none.
QStringList describe(TDataDetail const* d)
{
    NS_UTLib::TTextDisplay const* display = d->getTextDisplay();
    return {QString::number(d->getSPN()),
            d->getName(),
            d->getUnit(),
            d->getComment(),
            QString::number(d->getLsb(), 'g', 17),
            QString::number(d->getOffset(), 'g', 17),
            QString::number(d->getMinActivity(), 'g', 17),
            QString::number(d->getMaxActivity(), 'g', 17),
            QString::number(d->getLen()),
            QString::number(int(d->getBsNumType())),
            QString::number(int(d->getByteOrder())),
            display ? QString::number(display->getDispType()) : QStringLiteral("-"),
            display ? display->dispText(1.0, NS_GvxClass::N32) : QStringLiteral("-")};
}

// Every group with its items (SPN, start) in list order.
QStringList describeUnits(Tj1939db const& db)
{
    QStringList out;
    // The scan covers the whole range 0 to 0x3FFFF, 262144 lookups, so lines come out in ascending
    // PGN order whatever order the groups are stored in.
    for (unsigned int pgn = 0; pgn <= 0x3FFFF; ++pgn) {
        TPDUnit const* unit = db.findPDUnit(pgn);
        if (!unit)
            continue;
        QString line = QStringLiteral("%1 %2 %3:").arg(pgn).arg(unit->getName()).arg(unit->getByteCount());
        for (TPUitem const* item : unit->items())
            line += QStringLiteral(" %1@%2.%3")
                        .arg(item->getDefinition()->getSPN())
                        .arg(item->getBytePos())
                        .arg(item->getBitPos());
        out << line;
    }
    return out;
}

QByteArray document(QString const& spns, QString const& pgns)
{
    // The root wraps the given spnlist and pgnlist fragments. Inside them, tests use the layout
    // save writes: d_i holding spn, and d_i holding a pgn element plus xsi_k items.
    return QStringLiteral("<?xml version=\"1.0\"?><j1939spn>%1%2</j1939spn>").arg(spns, pgns).toUtf8();
}

// A DBC with the given messages, each "BO_ <id> <name>: 8 N\n SG_ ...".
QByteArray dbc(QString const& body)
{
    // The header declares one node, N. That node is what produces the loader's node warning that
    // importStandardOnlyAddsNothing expects.
    return QStringLiteral("VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_: N\n\n%1\n").arg(body).toUtf8();
}

QString corpusFile(QString const& relative)
{
    QString const dir = corpusDbcDir();
    // An empty result covers two cases: no corpus directory is set, or the file is absent.
    // importCorpusDbc tells them apart by checking corpusDbcDir() again.
    return !dir.isEmpty() && QFileInfo::exists(dir + QLatin1Char('/') + relative) ? dir + QLatin1Char('/') + relative
                                                                                  : QString();
}

} // namespace

class TstJ1939dbFile : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip()
    {
        Tj1939db db;
        fill(db);
        QByteArray const bytes = db.save();
        QVERIFY(bytes.startsWith("<?xml"));

        Tj1939db back;
        // Loads into a fresh database, so nothing held before can affect the comparison.
        QVERIFY(back.load(bytes));
        // The count is three and not four: torque is placed twice but defined once.
        QCOMPARE(back.countOfSPN(), 3);
        for (unsigned int spn : {190u, 513u, 2432u})
            QCOMPARE(describe(back.findSPN(spn)), describe(db.findSPN(spn)));
        // The load sorts each group's items by start.
        QCOMPARE(describeUnits(back), (QStringList{"0 TSC1 8: 513@3.0", "61444 EEC1 8: 2432@0.4 513@2.0 190@3.0"}));
        // Items placing one definition share it.
        QCOMPARE(back.findPDUnit(0)->at(0)->getDefinition(), back.findSPN(513));
        QCOMPARE(back.findPDUnit(0xF004)->at(1)->getDefinition(), back.findSPN(513));

        // Stable: what was read saves to the same bytes every time.
        QByteArray const again = back.save();
        // Stability is checked after one load, so the item sorting done by load is already present
        // in both saves being compared.
        Tj1939db third;
        QVERIFY(third.load(again));
        QCOMPARE(third.save(), again);
    }

    void savedInNumberOrder()
    {
        Tj1939db db;
        for (unsigned int spn : {900u, 5u, 77u, 100000u, 1u})
            db.insert(new TDataDetail(spn));
        for (unsigned int pgn : {0xFEF1u, 0xEF00u, 0x100u, 0xF004u})
            db.insertPDUnit(new TPDUnit(pgn, QString()));
        // entry() steps into a named child and exit() steps back out. The loops stop at the first
        // missing d_i index.
        NS_UTLib::TXmlLoader loader(db.save());
        QList<unsigned int> spns, pgns;
        QVERIFY(loader.entry(QStringLiteral("spnlist"), NS_UTLib::TXmlLoader::HINT_SILENT));
        for (int i = 0; loader.entry(QStringLiteral("d_%1").arg(i), NS_UTLib::TXmlLoader::HINT_SILENT); ++i) {
            QVERIFY(loader.entry(QStringLiteral("spn"), NS_UTLib::TXmlLoader::HINT_SILENT));
            spns << loader.getAttr(QStringLiteral("num"), QString()).toUInt();
            loader.exit();
            // Two exits are needed per round because each round enters both d_i and the spn inside
            // it.
            loader.exit();
        }
        // spnlist has to be left before its sibling pgnlist can be entered.
        loader.exit();
        QVERIFY(loader.entry(QStringLiteral("pgnlist"), NS_UTLib::TXmlLoader::HINT_SILENT));
        for (int i = 0; loader.entry(QStringLiteral("d_%1").arg(i), NS_UTLib::TXmlLoader::HINT_SILENT); ++i) {
            QVERIFY(loader.entry(QStringLiteral("pgn"), NS_UTLib::TXmlLoader::HINT_SILENT));
            pgns << loader.getAttr(QStringLiteral("num"), QString()).toUInt();
            loader.exit();
            loader.exit();
        }
        QCOMPARE(spns, (QList<unsigned int>{1, 5, 77, 900, 100000}));
        QCOMPARE(pgns, (QList<unsigned int>{0x100, 0xEF00, 0xF004, 0xFEF1}));
    }

    void missingSpnReportedOnce()
    {
        TMsgCatcher catcher;
        // The group refers to 523, 190 and 524, but only 190 is defined. The pgn element gives no
        // byte count, yet the group reads back with 8.
        QByteArray const bytes =
            document(QStringLiteral("<spnlist count=\"1\"><d_0><spn num=\"190\" name=\"rpm\"/></d_0></spnlist>"),
                     QStringLiteral("<pgnlist count=\"1\"><d_0 count=\"3\"><pgn num=\"61444\" name=\"EEC1\"/>"
                                    "<xsi_0 spn=\"523\"><t_pu_item byte_pos=\"1\"/></xsi_0>"
                                    "<xsi_1 spn=\"190\"><t_pu_item byte_pos=\"3\"/></xsi_1>"
                                    "<xsi_2 spn=\"524\"><t_pu_item byte_pos=\"5\"/></xsi_2>"
                                    "</d_0></pgnlist>"));
        Tj1939db db;
        QVERIFY(db.load(bytes));
        // Both missing numbers arrive in one plain message box, in document order and joined by a
        // newline, not one box each. Their items are dropped.
        QCOMPARE(catcher.errors, QStringList{"spn (523) do not existed!\nspn (524) do not existed!"});
        QCOMPARE(catcher.types, QList<int>{int(NS_UTLib::TMsgBox::MSG_PLAIN)});
        QCOMPARE(describeUnits(db), QStringList{"61444 EEC1 8: 190@3.0"});
    }

    void loadingTwiceChangesNothing()
    {
        Tj1939db source;
        fill(source);
        QByteArray const bytes = source.save();
        Tj1939db db;
        QVERIFY(db.load(bytes));
        QByteArray const once = db.save();
        // The second load into the same database must neither duplicate definitions nor add items;
        // the group still has 3.
        QVERIFY(db.load(bytes));
        QCOMPARE(db.save(), once);
        QCOMPARE(db.countOfSPN(), 3);
        QCOMPARE(db.findPDUnit(0xF004)->count(), 3);
    }

    void firstOfOneNumberWins()
    {
        // SPN 7 and PGN 256 both appear twice. The first of each is kept, and the second group's
        // item at byte 4 is dropped with it.
        QByteArray const bytes =
            document(QStringLiteral("<spnlist count=\"2\"><d_0><spn num=\"7\" name=\"first\"/></d_0>"
                                    "<d_1><spn num=\"7\" name=\"second\"/></d_1></spnlist>"),
                     QStringLiteral("<pgnlist count=\"2\"><d_0 count=\"1\"><pgn num=\"256\" name=\"A\"/>"
                                    "<xsi_0 spn=\"7\"><t_pu_item byte_pos=\"2\"/></xsi_0></d_0>"
                                    "<d_1 count=\"1\"><pgn num=\"256\" name=\"B\"/>"
                                    "<xsi_0 spn=\"7\"><t_pu_item byte_pos=\"4\"/></xsi_0></d_1></pgnlist>"));
        Tj1939db db;
        QVERIFY(db.load(bytes));
        QCOMPARE(db.findSPN(7)->getName(), QStringLiteral("first"));
        QCOMPARE(describeUnits(db), QStringList{"256 A 8: 7@2.0"});
    }

    void spnAttributes_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QStringList>("expected"); // as describe() gives it
        // Unset attributes read as factor 1, offset 0, minimum 0, maximum 255, length 0, type 1
        // and byte order 0.
        QTest::newRow("no lsb keeps factor 1")
            << "<spn num=\"9\" offset=\"-40\"/>"
            << QStringList{"9", "", "", "", "1", "-40", "0", "255", "0", "1", "0", "-", "-"};
        // With bsn 7 the stored length of 12 is replaced by 64 and the type reads 3.
        QTest::newRow("bsn 7 is float64")
            << "<spn num=\"9\" lsb=\"2\" bsn=\"7\" len=\"12\"/>"
            << QStringList{"9", "", "", "", "2", "0", "0", "255", "64", "3", "0", "-", "-"};
        // With bsn -2 the type reads 0 and the given length of 12 is kept.
        QTest::newRow("bsn -2 is signed")
            << "<spn num=\"9\" lsb=\"2\" bsn=\"-2\" len=\"12\"/>"
            << QStringList{"9", "", "", "", "2", "0", "0", "255", "12", "0", "0", "-", "-"};
        QTest::newRow("length as stored")
            << "<spn num=\"9\" lsb=\"1\" len=\"40\" byte_order=\"1\"/>"
            << QStringList{"9", "", "", "", "1", "0", "0", "255", "40", "1", "1", "-", "-"};
        // Unparsable numbers read as 0, including the SPN. An empty max_actv also gives 0, not the
        // default 255.
        QTest::newRow("malformed numbers read 0")
            << "<spn num=\"x\" lsb=\"0.5\" offset=\"abc\" min_actv=\"?\" max_actv=\"\" len=\"8\"/>"
            << QStringList{"0", "", "", "", "0.5", "0", "0", "0", "8", "1", "0", "-", "-"};
        // This display comes back as type 0 and shows 1.0 as "1".
        QTest::newRow("PGN display reads decimal")
            << "<spn num=\"9\" lsb=\"1\" len=\"8\"><text_display type=\"1001\"/></spn>"
            << QStringList{"9", "", "", "", "1", "0", "0", "255", "8", "1", "0", "0", "1"};
        // The expected text comes from TTextDisplay_hex_val itself, so this row does not fix the
        // hex format.
        QTest::newRow("hex display") << "<spn num=\"9\" lsb=\"1\" len=\"8\"><text_display type=\"1\"/></spn>"
                                     << QStringList{"9",
                                                    "",
                                                    "",
                                                    "",
                                                    "1",
                                                    "0",
                                                    "0",
                                                    "255",
                                                    "8",
                                                    "1",
                                                    "0",
                                                    "1",
                                                    NS_UTLib::TTextDisplay_hex_val().dispText(1.0, NS_GvxClass::N32)};
    }
    void spnAttributes()
    {
        QFETCH(QString, element);
        QFETCH(QStringList, expected);
        // The element sits one level below the root, as it does inside d_i in a saved document.
        NS_UTLib::TXmlLoader loader(QStringLiteral("<root>%1</root>").arg(element));
        // Starts from SPN 0; a readable num attribute replaces it.
        TDataDetail def(0u);
        def.load(loader, nullptr);
        QCOMPARE(describe(&def), expected);
    }

    void pgnDisplaySavesAndReadsDecimal()
    {
        Tj1939db db;
        TDataDetail* def = definition(2540, QStringLiteral("RequestedPGN"), 1, 0, 24);
        // After the round trip the display must read as type 0, matching the decimal row in
        // spnAttributes_data.
        def->setTextDisplay(new T_PGN_Display(nullptr));
        db.insert(def);
        Tj1939db back;
        QVERIFY(back.load(db.save()));
        QVERIFY(back.findSPN(2540)->getTextDisplay());
        QCOMPARE(back.findSPN(2540)->getTextDisplay()->getDispType(), 0);
    }

    // A damaged count costs no more than the elements present.
    void countsBoundedByElements()
    {
        QByteArray const bytes =
            document(QStringLiteral("<spnlist count=\"2000000000\"><d_0><spn num=\"1\"/></d_0></spnlist>"),
                     QStringLiteral("<pgnlist count=\"2147483647\"><d_0 count=\"2000000000\"><pgn num=\"256\"/>"
                                    "<xsi_0 spn=\"1\"><t_pu_item/></xsi_0></d_0></pgnlist>"));
        QElapsedTimer timer;
        timer.start();
        Tj1939db db;
        QVERIFY(db.load(bytes));
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(db.countOfSPN(), 1);
        // The pgn without a name gives the empty name, and the t_pu_item without attributes sits
        // at 0.0.
        QCOMPARE(describeUnits(db), QStringList{"256  8: 1@0.0"});

        TPDUnit_independ unit;
        // The stand-alone group form is checked the same way, giving one item despite its count.
        NS_UTLib::TXmlLoader loader(QByteArray("<r><t_pdunit_independ count=\"2000000000\"><pgn num=\"256\"/>"
                                               "<d_0><t_pu_item_independ/></d_0></t_pdunit_independ></r>"));
        unit.load(loader, nullptr);
        QCOMPARE(unit.count(), 1);
    }

    void standAloneForms()
    {
        Tj1939db db;
        fill(db);
        // Copies EEC1 with its three sorted items into the form that carries its own definitions.
        TPDUnit_independ unit(db.findPDUnit(0xF004));
        NS_UTLib::TXmlWriter writer(QStringLiteral("root"));
        unit.save(writer);
        QByteArray bytes;
        writer.save(bytes);
        // Newlines are removed so the substring checks do not depend on the writer's line breaks.
        QByteArray const flat = QByteArray(bytes).replace('\n', "");
        QVERIFY(flat.contains("<t_pdunit_independ count=\"3\"><pgn "));
        // d_2 shows that each item is written under its own index, nested inside
        // t_pu_item_independ.
        QVERIFY(flat.contains("<d_2><t_pu_item_independ><t_pu_item "));

        TPDUnit_independ back;
        NS_UTLib::TXmlLoader loader(bytes);
        back.load(loader);
        QCOMPARE(back.getID(), 0xF004u);
        QCOMPARE(back.getName(), QStringLiteral("EEC1"));
        QCOMPARE(back.count(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(describe(back.at(i)->getDefinition()), describe(unit.at(i)->getDefinition()));
            QCOMPARE(back.at(i)->getBytePos(), unit.at(i)->getBytePos());
            QCOMPARE(back.at(i)->getBitPos(), unit.at(i)->getBitPos());
            // Private copies, not the database's.
            QVERIFY(back.at(i)->getDefinition() != db.findSPN(back.at(i)->getDefinition()->getSPN()));
        }

        // A missing element clears nothing and reads nothing.
        NS_UTLib::TXmlLoader empty(QByteArray("<root/>"));
        // The document has no t_pdunit_independ element, so back keeps its three items even when a
        // database is passed.
        back.load(empty, &db);
        QCOMPARE(back.count(), 3);
    }

    void autoFormatFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::newRow("missing file") << "none.j1939spn" << QByteArray();
        QTest::newRow("not xml") << "broken.j1939spn" << QByteArray("<j1939spn><spnlist");
    }
    void autoFormatFailures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QString const path = dir.filePath(name);
        // An empty content means the file is never written, which gives the missing-file case.
        if (!content.isEmpty())
            writeFile(path, content);
        Tj1939db db;
        db.insert(new TDataDetail(3));
        // Both cases must yield exactly one warning naming the path in native separators, and
        // leave the held SPN 3 in place.
        QStringList const warnings = db.loadAutoFormat(path);
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.first().startsWith(QStringLiteral("Failed to open file: ")));
        QVERIFY(warnings.first().endsWith(QDir::toNativeSeparators(path)));
        QCOMPARE(db.countOfSPN(), 1);
    }

    // The J1939 document is read under any suffix that names no CAN
    // database form.
    void j1939DocumentUnderItsOwnSuffix()
    {
        QTemporaryDir dir;
        Tj1939db source;
        fill(source);
        writeFile(dir.filePath(QStringLiteral("a.j1939spn")), source.save());
        Tj1939db db;
        // An empty warning list means the document was read as a J1939 document and not imported
        // as a CAN database.
        QCOMPARE(db.loadAutoFormat(dir.filePath(QStringLiteral("a.j1939spn"))), QStringList());
        QCOMPARE(db.countOfPDUnit(), 2);
    }

    void importMessage()
    {
        // 0x18FEF100 is extended with PGN 65265 (0xFEF1). The group takes the byte count of 6 from
        // the message.
        TCANdataID message(0x18FEF100, true, QStringLiteral("CCVS"));
        message.setByteCount(6);
        // The arguments after the name are byte, bit, length and type, as the expected items 1.0,
        // 0.4, 4.2 and 3.0 show.
        TCANdataDetail* speed = candbfixture::signal(QStringLiteral("speed"), 1, 0, 16, BS_UINT);
        speed->setLsb(1.0 / 256);
        speed->setUnit(QStringLiteral("km/h"));
        TCANdataDetail* other = candbfixture::signal(QStringLiteral("brake"), 0, 4, 2, BS_UINT);
        TCANdataDetail* unknown = candbfixture::signal(QStringLiteral("spare"), 4, 2, 3, BS_UINT);
        TCANdataDetail* negative = candbfixture::signal(QStringLiteral("cruise"), 3, 0, 2, BS_UINT);
        for (TCANdataDetail* s : {speed, other, unknown, negative})
            message.insert(s);
        // speed asks for 100. brake asks for 100 too, after speed has taken it. spare has no entry
        // and reports -1. cruise asks for -5, which is refused.
        QHash<TCANdataDetail const*, int> spns{{speed, 100}, {other, 100}, {negative, -5}};

        Tj1939db db;
        db.insert(new TDataDetail(0));
        db.insert(new TDataDetail(2));
        // The database already holds 0 and 2, so the three refused signals get the smallest free
        // numbers in signal order: brake 1, spare 3, cruise 4.
        QStringList const warnings = db.loadFrmCANdataID(&message, spns);
        QCOMPARE(warnings, (QStringList{"spn[brake:100] has exists or invalid,it will be replace by default val!",
                                        "spn[spare:-1] has exists or invalid,it will be replace by default val!",
                                        "spn[cruise:-5] has exists or invalid,it will be replace by default val!"}));
        // The smallest free numbers, items in signal order (no sort).
        QCOMPARE(describeUnits(db), QStringList{"65265 CCVS 6: 100@1.0 1@0.4 3@4.2 4@3.0"});
        TDataDetail const* def = db.findSPN(100);
        QCOMPARE(def->getName(), QStringLiteral("speed"));
        QCOMPARE(def->getUnit(), QStringLiteral("km/h"));
        QCOMPARE(def->getLsb(), 1.0 / 256);
        QCOMPARE(def->getLen(), 16);

        // The same PGN again: one warning naming the held group, nothing added.
        TCANdataID second(0x0CFEF1FE, true, QStringLiteral("CCVS2"));
        second.insert(candbfixture::signal(QStringLiteral("x"), 0, 0, 8, BS_UINT));
        QCOMPARE(db.loadFrmCANdataID(&second, {}),
                 QStringList{"PGN[CCVS,65265] has existed,skip import the same PGN."});
        QCOMPARE(db.countOfSPN(), 6);
    }

    void importKeepsSwitchData()
    {
        // 0x18FF0000 gives PGN 0xFF00, the group looked up below.
        TCANdataID message(0x18FF0000, true, QStringLiteral("MUX"));
        TCANdataDetail* mux = candbfixture::signal(QStringLiteral("mux"), 0, 0, 8, BS_UINT);
        mux->setDataDetailType(NS_UTLib::DDT_SWITCH);
        mux->setMswID(1);
        TCANdataDetail* value = candbfixture::signal(QStringLiteral("value"), 1, 0, 8, BS_UINT);
        value->setDataDetailType(NS_UTLib::DDT_TARGET);
        value->setMswID(1);
        value->setMswCondition({NS_UTLib::RMswCondition(2, 3)});
        message.insert(mux);
        message.insert(value);
        // Syncs the multiplexer relationship after both signals are inserted, so the target is
        // linked to its switch before the import copies the pair.
        message.syncMultiplexerRelationship();
        Tj1939db db;
        db.loadFrmCANdataID(&message, {{mux, 10}, {value, 11}});
        TPDUnit const* unit = db.findPDUnit(0xFF00);
        QVERIFY(unit);
        QCOMPARE(int(unit->at(0)->getDataDetailType()), int(NS_UTLib::DDT_SWITCH));
        QCOMPARE(int(unit->at(1)->getDataDetailType()), int(NS_UTLib::DDT_TARGET));
        // With switch byte 2 the target's condition holds and byte 1 is read as 77. With 5 it does
        // not, and the given default -1 comes back.
        QCOMPARE(unit->at(1)->value(QVector<unsigned char>{2, 77}, -1.0), 77.0);
        QCOMPARE(unit->at(1)->value(QVector<unsigned char>{5, 77}, -1.0), -1.0);
    }

    void importStandardOnlyAddsNothing()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("std.dbc"));
        // ID 100 is a standard identifier, so the message gives no group and no definition.
        writeFile(path, dbc(QStringLiteral("BO_ 100 Std: 8 N\n SG_ a : 0|8@1+ (1,0) [0|255] \"\" N\n")));
        TMsgCatcher catcher;
        Tj1939db db;
        // Only the loader's word that the file's node is not kept.
        QStringList const warnings = db.loadAutoFormat(path);
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().startsWith("the file names 1 node(s) (N), which the database does not keep"),
                 qPrintable(warnings.first()));
        QCOMPARE(db.countOfPDUnit(), 0);
        QCOMPARE(db.countOfSPN(), 0);
    }

    void importTwoMessagesOfOnePgn()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("two.DBC"));
        // 0x98FEF100 and 0x8CFEF1FE: extended, PGN 65265 both.
        writeFile(path, dbc(QStringLiteral("BO_ 2566844672 First: 8 N\n SG_ a : 0|8@1+ (1,0) [0|255] \"\" N\n\n"
                                           "BO_ 2365518334 Second: 8 N\n SG_ b : 8|8@1+ (1,0) [0|255] \"\" N\n")));
        TMsgCatcher catcher;
        Tj1939db db;
        QStringList const warnings = db.loadAutoFormat(path);
        QVERIFY(warnings.contains(QStringLiteral("PGN[First,65265] has existed,skip import the same PGN.")));
        // Signal a carries no SPN, so it takes the smallest free number, 0.
        QCOMPARE(describeUnits(db), QStringList{"65265 First 8: 0@0.0"});
    }

    // The corpus file's `BA_ "SPN"` becomes the definition's number; its
    // signal without one takes the smallest free number.
    void importCorpusDbc()
    {
        QString const path = corpusFile(QStringLiteral("cantools/j1939.dbc"));
        // The corpus path is tested before the skip is decided, so a configured corpus that lacks
        // the file fails the test instead of skipping it.
        if (corpusDbcDir().isEmpty())
            QSKIP(noSharedCorpus("dbc").constData());
        QVERIFY2(!path.isEmpty(), "the corpus lacks cantools/j1939.dbc");
        TMsgCatcher catcher;
        Tj1939db db;
        QStringList const warnings = db.loadAutoFormat(path);
        // Three warnings: the node warning, the unkept attributes, and Signal2, which has no SPN.
        QCOMPARE(warnings.size(), 3);
        QVERIFY2(warnings.first().startsWith("the file names "), qPrintable(warnings.first()));
        // The SPN numbers are taken; the other attributes are named.
        QCOMPARE(warnings.at(1), QStringLiteral("the file gives values of 3 attribute(s) that the database does not "
                                                "keep: DBName (1), NmStationAddress (2), VFrameFormat (1)\na DBC "
                                                "export writes none of them"));
        QCOMPARE(warnings.last(),
                 QStringLiteral("spn[Signal2:-1] has exists or invalid,it will be replace by default val!"));
        // 2503213569 is 0x15340201 extended (PDU1, PGN 0x13400), 2515537922
        // is 0x15F01002 extended (PDU2, PGN 0x1F010).
        QCOMPARE(db.countOfPDUnit(), 2);
        QVERIFY(db.findSPN(500));
        QCOMPARE(db.findSPN(500)->getName(), QStringLiteral("Signal1"));
        // The signed type is carried over into the definition.
        QCOMPARE(db.findSPN(500)->getBsNumType(), BS_SINT);
        QVERIFY(db.findSPN(0));
        QCOMPARE(db.findSPN(0)->getName(), QStringLiteral("Signal2"));
        QVERIFY(db.findPDUnit(0x13400));
        QCOMPARE(db.findPDUnit(0x13400)->getName(), QStringLiteral("Message1"));
        // The group's item must point at the definition stored under SPN 500.
        QCOMPARE(db.findPDUnit(0x13400)->at(0)->getDefinition(), db.findSPN(500));
        QVERIFY(db.findPDUnit(0x1F010));
        QCOMPARE(db.findPDUnit(0x1F010)->getName(), QStringLiteral("Message2"));
    }

    // Every form of the CAN database's own XML is imported: the legacy
    // suffix, the own one (a CAN database saved by the editor) and the
    // scrambled project database.
    void importOwnXml_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("legacy") << "db.vykcandb";
        QTest::newRow("own") << "db.qzd";
        QTest::newRow("scrambled") << "db.KDQ";
    }
    void importOwnXml()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QString const path = dir.filePath(name);
        // Saves the fixture's CAN database in the form chosen by the suffix, then imports that
        // file back.
        TPoolPhyvalDetail candb;
        candbfixture::fill(candb);
        QVERIFY(candb.saveAutoFormat(path, nullptr));
        int extended = 0;
        // Only extended messages can become J1939 groups, so only they are counted.
        for (TCANdataID const* message : candb.values(TPoolPhyvalDetail::FND_ALL))
            extended += message->isExtended() ? 1 : 0;
        QVERIFY(extended > 0);

        TMsgCatcher catcher;
        Tj1939db db;
        QStringList const warnings = db.loadAutoFormat(path);
        // Each extended message either becomes a group or is skipped as a repeated PGN, so the two
        // numbers add up to the count.
        QCOMPARE(db.countOfPDUnit() + warnings.filter(QStringLiteral("has existed,skip")).size(), extended);
        TPDUnit const* engine = db.findPDUnit(0xFEF1);
        QVERIFY(engine);
        QCOMPARE(engine->getName(), QStringLiteral("engine"));
        QCOMPARE(engine->at(0)->getName(), QStringLiteral("speed"));
        QCOMPARE(engine->at(0)->getBytePos(), 1);
        // The XML carries no SPN numbers: every signal warns.
        QCOMPARE(warnings.filter(QStringLiteral("spn[speed:-1]")).size(), 1);
    }

    // A workbook written by the database's Excel writer, under a suffix in
    // capitals: its Number column is written empty, so every signal asks
    // for SPN 0, which only the first one gets.
    void importWorkbook()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("db.XLSX"));
        TPoolPhyvalDetail candb;
        candbfixture::fill(candb);
        // Accepts the order dialog the Excel writer shows while saving.
        onNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); }); // the save order
        QVERIFY(candb.saveAsExcelFormat(path, nullptr));
        int signalCount = 0;
        // Counts signals of extended messages only, since only those are imported.
        for (TCANdataID const* message : candb.values(TPoolPhyvalDetail::FND_ALL))
            if (message->isExtended())
                signalCount += message->count();

        TMsgCatcher catcher;
        Tj1939db db;
        QStringList const warnings = db.loadAutoFormat(path);
        // Every signal asks for SPN 0. The first one gets it, and each of the others warns once
        // and takes a free number, so the SPN count equals the signal count.
        QCOMPARE(warnings.filter(QStringLiteral(":0] has exists or invalid")).size(), signalCount - 1);
        QCOMPARE(db.countOfSPN(), signalCount);
        TPDUnit const* engine = db.findPDUnit(0xFEF1);
        QVERIFY(engine);
        QCOMPARE(engine->getName(), QStringLiteral("engine"));
        QCOMPARE(engine->at(0)->getDefinition()->getSPN(), 0u);
        QCOMPARE(engine->at(0)->getName(), QStringLiteral("speed"));
        QCOMPARE(engine->at(0)->getUnit(), QStringLiteral("km/h"));
        QCOMPARE(engine->at(0)->getBytePos(), 1);
        // The workbook carries the factor 1/65536 through unchanged.
        QCOMPARE(engine->at(0)->getLsb(), 1.0 / 65536);
    }

    // The workbook's Number column names the SPNs.
    void importWorkbookNumbers()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("numbers.xlsx"));
        {
            NS_UTLib::TWorkbookWriteOnly book;
            book.open();
            NS_UTLib::TWorksheet* sheet = book.appendWorksheet(QStringLiteral("CANDB"));
            // Writes each non-null cell of a row, starting at column 1, so a null string leaves
            // its cell empty.
            auto row = [sheet](int r, QStringList const& cells) {
                for (int c = 0; c < cells.size(); ++c)
                    if (!cells.at(c).isNull())
                        sheet->setTextual(r, 1 + c, cells.at(c), nullptr);
            };
            // Message cells, then signal, byte, bit, length, factor, offset,
            // unit, minimum, maximum, type, order, display, multiplexing,
            // Number, comment.
            auto v3 = [](QString const& id, QString const& name, QString const& signal, QString const& byte,
                         QString const& number) {
                // Each row has 21 cells. The signal block starts at the seventh, and the requested
                // number is the twentieth.
                return QStringList{id,  "ex", name, "8",   "100",  "0",   signal, byte, "0",    "8", "1",
                                   "0", "",   "0",  "255", "uint", "lsb", "",     "",   number, ""};
            };
            // Data rows sit between the two marker rows, after a header row.
            row(6, {">>>---", "VER=3"});
            row(7, {"ID", "Type", "Name"});
            row(8, v3("0x18FEF100", "CCVS", "speed", "1", "84"));
            row(9, v3("0x18FEF100", "CCVS", "brake", "3", "84"));
            row(10, v3("0x0CF00400", "EEC1", "rpm", "3", "190"));
            row(11, {"<<<---"});
            // The book is closed inside this block, so the file is complete before it is loaded.
            QVERIFY(book.close(path));
        }
        TMsgCatcher catcher;
        Tj1939db db;
        QStringList const warnings = db.loadAutoFormat(path);
        // brake asks for 84, which speed already holds. It warns and takes the smallest free
        // number, 0.
        QCOMPARE(warnings, QStringList{"spn[brake:84] has exists or invalid,it will be replace by default val!"});
        // 0x0CF00400 gives PGN 61444. CCVS keeps its items in row order, with speed at 84 and
        // brake at 0.
        QCOMPARE(describeUnits(db), (QStringList{"61444 EEC1 8: 190@3.0", "65265 CCVS 8: 84@1.0 0@3.0"}));
        QCOMPARE(db.findSPN(84)->getName(), QStringLiteral("speed"));
        QCOMPARE(db.findSPN(190)->getName(), QStringLiteral("rpm"));
    }
};

QTEST_MAIN(TstJ1939dbFile)
#include "tst_j1939dbfile.moc"
