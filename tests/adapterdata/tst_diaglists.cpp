// The diagnostic value lists: UDS trouble codes, J1939 conditions and the
// OBD vehicle-information and parameter lists, with their XML forms and
// workbook imports.

#include <pandrel/cspnlstval.h>
#include <pandrel/dtclstval.h>
#include <pandrel/obdlstval.h>

#include <quillon/conversions.h>
#include <quillon/workbook.h>
#include <quillon/xmlio.h>

#include "msgcatcher.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace NS_Pandrel;

namespace {

// Heap-allocates one trouble-code entry with its code, name and comment, ready for
// insertToContent.
TDTCVal* dtc(QString const& code, QString const& name, QString const& comment = QString())
{
    auto* const entry = new TDTCVal;
    entry->code = code;
    entry->name = name;
    entry->comment = comment;
    return entry;
}

// Heap-allocates one J1939 condition with its spn, fmi, name and info text.
RCspNumber* condition(unsigned int spn, int fmi, QString const& name, QString const& inf = QString())
{
    auto* const made = new RCspNumber;
    made->spn = spn;
    made->fmi = fmi;
    made->name = name;
    made->inf = inf;
    return made;
}

// A one-sheet workbook of rows of cells; a cell given as a double is written
// as a number cell.
void writeBook(QString const& path, QList<QVariantList> const& rows)
{
    NS_UTLib::TWorkbookWriteOnly book;
    book.open();
    NS_UTLib::TWorksheet* const sheet = book.appendWorksheet(QStringLiteral("list"));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            QVariant const& cell = rows[r][c];
            // Only double cells become number cells; ints, strings and everything else are written
            // as text through toString.
            if (cell.type() == QVariant::Double)
                sheet->setValue_f64(r, c, cell.toDouble(), nullptr);
            else
                sheet->setTextual(r, c, cell.toString(), nullptr);
        }
    }
    QVERIFY(book.close(path));
}

QByteArray resp(char const* hex)
{
    return QByteArray::fromHex(hex);
}

} // namespace

class TestDiagLists : public QObject
{
    Q_OBJECT

private slots:
    // The temporary directory is made along with the test object, and every workbook and J1939
    // file test writes into it.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // ---- UDS trouble codes

    void dtcMergeAppendsNames()
    {
        // Inserting a code already held appends the new name after a line break and keeps the
        // first comment. Keys are case-sensitive, so p0101 becomes a second entry of its own.
        TDTCLstval list;
        list.insertToContent(dtc(QStringLiteral("P0101"), QStringLiteral("A"), QStringLiteral("first")));
        list.insertToContent(dtc(QStringLiteral("P0101"), QStringLiteral("B"), QStringLiteral("second")));
        list.insertToContent(dtc(QStringLiteral("p0101"), QStringLiteral("C")));
        QCOMPARE(list.table().size(), 2);
        TDTCVal const* const held = list.table().value(QStringLiteral("P0101"));
        QCOMPARE(held->name, QStringLiteral("A\nB"));
        QCOMPARE(held->comment, QStringLiteral("first"));
    }

    void dtcXmlRoundTrip()
    {
        TDTCLstval list;
        list.insertToContent(dtc(QStringLiteral("P0101"), QStringLiteral("Mass air flow"), QStringLiteral("range")));
        list.insertToContent(dtc(QStringLiteral("U0100"), QStringLiteral("Lost\ncommunication")));
        // save returns the XML as bytes, with the root UDS_FAULTDTC and a dtclst element that
        // counts its items.
        QByteArray const bytes = list.save();
        QVERIFY(bytes.contains("<UDS_FAULTDTC"));
        QVERIFY(bytes.contains("<dtclst count=\"2\""));
        TDTCLstval back;
        QVERIFY(back.load(bytes));
        QCOMPARE(back.table().size(), 2);
        QCOMPARE(back.table().value(QStringLiteral("U0100"))->name, QStringLiteral("Lost\ncommunication"));
        QCOMPARE(back.table().value(QStringLiteral("P0101"))->comment, QStringLiteral("range"));
        // A truncated document fails to load and leaves the two entries already loaded in place.
        QVERIFY(!back.load(QByteArray("<UDS_FAULTDTC><dtclst")));
        QCOMPARE(back.table().size(), 2);
    }

    // Items named by count but absent from the XML become placeholder entries under code P0000,
    // named --XXX--. Since they share one code, their names are joined by line breaks like any
    // duplicate. The rows show one placeholder per gap before a present item and one for any tail
    // after the last, so a count of 2147483647 still adds only one or two entries.
    void dtcMissingItems_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("defaultName");
        QTest::newRow("item 1 missing")
            << QByteArray("<UDS_FAULTDTC><dtclst count=\"2\"><xsi_0 dtc=\"P0001\" name=\"a\"/></dtclst></UDS_FAULTDTC>")
            << 2 << "--XXX--";
        QTest::newRow("gap inside") << QByteArray("<UDS_FAULTDTC><dtclst count=\"3\"><xsi_0 dtc=\"P0001\"/><xsi_2 "
                                                  "dtc=\"P0003\"/></dtclst></UDS_FAULTDTC>")
                                    << 3 << "--XXX--";
        QTest::newRow("huge count")
            << QByteArray("<UDS_FAULTDTC><dtclst count=\"2147483647\"><xsi_0 dtc=\"P0001\"/></dtclst></UDS_FAULTDTC>")
            << 2 << "--XXX--";
        QTest::newRow("two gaps and a tail")
            << QByteArray("<UDS_FAULTDTC><dtclst count=\"9\"><xsi_1 dtc=\"P0001\"/><xsi_3 "
                          "dtc=\"P0003\"/></dtclst></UDS_FAULTDTC>")
            << 3 << "--XXX--\n--XXX--\n--XXX--";
        // Without a dtclst element the load still succeeds, with an empty table.
        QTest::newRow("no list") << QByteArray("<UDS_FAULTDTC/>") << 0 << "";
        QTest::newRow("one item far out")
            << QByteArray(
                   "<UDS_FAULTDTC><dtclst count=\"2147483647\"><xsi_2147483645 dtc=\"P0009\"/></dtclst></UDS_FAULTDTC>")
            << 2 << "--XXX--\n--XXX--";
    }
    void dtcMissingItems()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, entries);
        QFETCH(QString, defaultName);
        TDTCLstval list;
        QVERIFY(list.load(xml));
        QCOMPARE(list.table().size(), entries);
        if (!defaultName.isEmpty())
            QCOMPARE(list.table().value(QStringLiteral("P0000"))->name, defaultName);
    }

    // The rows are written to a workbook whose first row is skipped as a header. The expected
    // entries are code|name|comment strings, sorted so that table order does not matter.
    void dtcWorkbook_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addColumn<QStringList>("expected"); // code|name|comment, sorted
        QTest::newRow("header only") << "h.xlsx" << QList<QVariantList>{{"code", "name", "comment"}} << QStringList();
        // Line breaks inside a name are removed, not replaced: Mass air\nflow becomes Mass
        // airflow.
        QTest::newRow("two lines in a name")
            << "m.xlsx" << QList<QVariantList>{{"code", "name", "comment"}, {"P0101", "Mass air\nflow", "c"}}
            << QStringList{"P0101|Mass airflow|c"};
        // The upper-case suffix is still recognised as a workbook. The code is trimmed, and the
        // repeated B1234 appends its name while the first, empty comment is kept.
        QTest::newRow("upper-case suffix")
            << "u.XLSX" << QList<QVariantList>{{"code"}, {" B1234 ", "body", ""}, {"B1234", "again", "x"}}
            << QStringList{"B1234|body\nagain|"};
        // A numeric code cell of 1234.0 reads back as the text 1234.
        QTest::newRow("number code") << "n.xlsx" << QList<QVariantList>{{"code"}, {1234.0, "numeric", ""}}
                                     << QStringList{"1234|numeric|"};
    }
    void dtcWorkbook()
    {
        QFETCH(QString, name);
        QFETCH(QList<QVariantList>, rows);
        QFETCH(QStringList, expected);
        QString const path = m_dir.filePath(name);
        writeBook(path, rows);
        TDTCLstval list;
        QVERIFY(list.loadAutoFormat(path, nullptr));
        QStringList got;
        for (TDTCVal const* const entry : list.table())
            got.append(entry->code + QLatin1Char('|') + entry->name + QLatin1Char('|') + entry->comment);
        got.sort();
        QCOMPARE(got, expected);
    }

    void dtcWorkbookMissing()
    {
        // TMsgCatcher gathers reported error messages. A missing workbook reports its path, and
        // the J1939 loader's failure adds a second message.
        TMsgCatcher catcher;
        TDTCLstval list;
        QString const path = m_dir.filePath(QStringLiteral("none.xlsx"));
        QVERIFY(!list.loadExcelAsFaultDTCFormat(path, nullptr));
        QCOMPARE(catcher.errors, QStringList{path});
        TCspnLstval spn;
        QVERIFY(!spn.loadAutoFormat(m_dir.filePath(QStringLiteral("none.XLSX")), nullptr));
        QCOMPARE(catcher.errors.size(), 2);
    }

    void dtcFromJ1939List()
    {
        TCspnLstval conditions;
        conditions.insertToContent(condition(100, 3, QStringLiteral("Oil\npressure"), QStringLiteral("high")));
        conditions.insertToContent(condition(100, 1, QStringLiteral("Oil pressure"), QStringLiteral("low")));
        // loadAutoFormat recognises a J1939 condition file saved with this suffix. Each spn/fmi
        // pair becomes a trouble code keyed by j1939DTC2PCode, with the line break in the name
        // removed and the info text used as the comment.
        QString const path = m_dir.filePath(QStringLiteral("oil.j1939dgspn"));
        QVERIFY(conditions.NS_UTLib::TDOCContent::save(path));
        TDTCLstval list;
        QVERIFY(list.loadAutoFormat(path, nullptr));
        QCOMPARE(list.table().size(), 2);
        TDTCVal const* const high = list.table().value(NS_UTLib::j1939DTC2PCode(100, 3));
        QVERIFY(high);
        QCOMPARE(high->name, QStringLiteral("Oilpressure"));
        QCOMPARE(high->comment, QStringLiteral("high"));
        // A missing J1939 file fails without adding anything to the list.
        TDTCLstval untouched;
        QVERIFY(!untouched.loadAsCspnLstvalFormat(m_dir.filePath(QStringLiteral("none.j1939dgspn")), nullptr));
        QVERIFY(untouched.table().isEmpty());
    }

    // ---- J1939 conditions

    void spnMergeReplaces()
    {
        // Unlike with trouble codes, a second condition with the same spn and fmi replaces the
        // first outright.
        TCspnLstval list;
        list.insertToContent(condition(100, 1, QStringLiteral("A"), QStringLiteral("a")));
        list.insertToContent(condition(100, 1, QStringLiteral("B"), QStringLiteral("b")));
        QCOMPARE(list.conditionCount(), 1);
        RCspNumber const* const held = list.table().value(100)->value(1);
        QCOMPARE(held->name, QStringLiteral("B"));
        QCOMPARE(held->inf, QStringLiteral("b"));
    }

    void spnSavedInFmiOrder()
    {
        // Conditions are saved in ascending fmi order whatever order they were inserted in, with
        // fmi -1 first.
        TCspnLstval list;
        list.insertToContent(condition(7, 5, QStringLiteral("five")));
        list.insertToContent(condition(7, -1, QStringLiteral("none")));
        list.insertToContent(condition(7, 2, QStringLiteral("two")));
        QByteArray const bytes = list.save();
        // Walks the saved XML: into spnlst, into its first child (the group for spn 7, whose count
        // is 3), then into each item by index, stepping back out with exit before the next.
        NS_UTLib::TXmlLoader loader(bytes);
        QVERIFY(loader.entry(QStringLiteral("spnlst"), NS_UTLib::TXmlLoader::HINT_SILENT));
        QVERIFY(loader.entry(0, NS_UTLib::TXmlLoader::HINT_SILENT));
        QCOMPARE(loader.getAttr(QStringLiteral("count"), QString()), QStringLiteral("3"));
        QStringList fmis;
        for (int j = 0; j < 3; ++j) {
            QVERIFY(loader.entry(j, NS_UTLib::TXmlLoader::HINT_SILENT));
            fmis.append(loader.getAttr(QStringLiteral("fmi"), QString()));
            loader.exit();
        }
        QCOMPARE(fmis, (QStringList{"-1", "2", "5"}));
        TCspnLstval back;
        QVERIFY(back.load(bytes));
        QCOMPARE(back.conditionCount(), 3);
        QCOMPARE(back.table().value(7)->value(2)->name, QStringLiteral("two"));
    }

    void spnMissingItems_data()
    {
        // A missing inner item becomes a placeholder condition with spn 0, fmi -1 and an empty
        // name, while a missing outer group adds nothing. Huge counts and far indices still add at
        // most one placeholder in these rows, so each row ends with one or two conditions.
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("conditions");
        QTest::addColumn<QString>("spn0Name");
        QTest::newRow("inner item missing")
            << QByteArray("<J1939SPNGLIST><spnlst count=\"1\"><xsi_0 count=\"2\"><xsi_1 spn=\"9\" fmi=\"4\" "
                          "name=\"n\"/></xsi_0></spnlst></J1939SPNGLIST>")
            << 2 << "";
        QTest::newRow("no name") << QByteArray("<J1939SPNGLIST><spnlst count=\"1\"><xsi_0 count=\"1\"><xsi_0 spn=\"9\" "
                                               "fmi=\"4\"/></xsi_0></spnlst></J1939SPNGLIST>")
                                 << 1 << "";
        QTest::newRow("outer item missing")
            << QByteArray("<J1939SPNGLIST><spnlst count=\"2\"><xsi_1 count=\"1\"><xsi_0 spn=\"9\" fmi=\"4\" "
                          "name=\"n\"/></xsi_1></spnlst></J1939SPNGLIST>")
            << 1 << "";
        QTest::newRow("one condition far out")
            << QByteArray(
                   "<J1939SPNGLIST><spnlst count=\"2147483647\"><xsi_2147483645 count=\"2147483647\"><xsi_2147483645 "
                   "spn=\"9\" fmi=\"4\" name=\"n\"/></xsi_2147483645></spnlst></J1939SPNGLIST>")
            << 2 << "";
        QTest::newRow("huge counts")
            << QByteArray("<J1939SPNGLIST><spnlst count=\"2147483647\"><xsi_0 count=\"2147483647\"><xsi_0 spn=\"9\" "
                          "fmi=\"4\" name=\"n\"/></xsi_0></spnlst></J1939SPNGLIST>")
            << 2 << "";
    }
    void spnMissingItems()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, conditions);
        TCspnLstval list;
        QVERIFY(list.load(xml));
        QCOMPARE(list.conditionCount(), conditions);
        if (list.table().contains(0)) {
            RCspNumber const* const made = list.table().value(0)->value(-1);
            QVERIFY(made);
            QCOMPARE(made->name, QString());
        }
        // An item without a name attribute is loaded under the name !!!INVALID!!!.
        if (QTest::currentDataTag() == QLatin1String("no name"))
            QCOMPARE(list.table().value(9)->value(4)->name, QStringLiteral("!!!INVALID!!!"));
    }

    void spnWorkbook()
    {
        // SPN and FMI cells may be numbers or text, and 0x64 is read as hex 100. Line breaks in
        // the name and info become spaces here, whereas the trouble-code import drops them.
        QString const path = m_dir.filePath(QStringLiteral("spn.XLSX"));
        writeBook(path, {{"SPN", "FMI", "name", "inf"},
                         {190.0, 2.0, "Engine\nspeed", "erratic\ndata"},
                         {"0x64", "1", "Oil", ""},
                         {4294967297.0, -1.0, "wide", ""}});
        TCspnLstval list;
        QVERIFY(list.loadAutoFormat(path, nullptr));
        QCOMPARE(list.conditionCount(), 3);
        RCspNumber const* const speed = list.table().value(190)->value(2);
        QCOMPARE(speed->name, QStringLiteral("Engine speed"));
        QCOMPARE(speed->inf, QStringLiteral("erratic data"));
        QVERIFY(list.table().value(100)->value(1));
        QVERIFY(list.table().value(1)->value(-1)); // 2^32 + 1 cut to 32 bits
    }

    // ---- OBD vehicle information and parameters

    void vidDisplays_data()
    {
        // kind picks the display: 0 lists hex bytes, 1 gives Latin-1 text and 2 gives one decimal
        // number. For decimal, len bytes are read big-endian after the first response byte, offset
        // by byte_pos; fewer bytes than len, or a len above 8, give -. For the list kinds, the
        // first byte is an item count and each item takes len bytes, printed as a numbered line. A
        // zero or high-bit count, an empty response, an item running past the end, or byte_pos 1
        // in the row shown cuts the output short.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("bytePos");
        QTest::addColumn<int>("len");
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<QString>("text");
        QTest::newRow("dec 4660") << 2 << 0 << 2 << resp("011234") << "4660";
        QTest::newRow("dec too short") << 2 << 0 << 2 << resp("0112") << "-";
        QTest::newRow("dec 255") << 2 << 0 << 2 << resp("0100FF") << "255";
        QTest::newRow("dec 65535") << 2 << 0 << 2 << resp("01FFFF") << "65535";
        QTest::newRow("dec byte_pos") << 2 << 1 << 1 << resp("01AA07") << "7";
        QTest::newRow("dec 8 bytes") << 2 << 0 << 8 << resp("01FFFFFFFFFFFFFFFF") << "18446744073709551615";
        QTest::newRow("dec 9 bytes") << 2 << 0 << 9 << resp("010000000000000000FF") << "-";
        QTest::newRow("hex two items") << 0 << 0 << 2 << resp("0231323334") << "1: 0x31 0x32\n2: 0x33 0x34";
        QTest::newRow("hex short piece ends") << 0 << 0 << 3 << resp("0231323334") << "1: 0x31 0x32 0x33";
        QTest::newRow("hex byte_pos ends") << 0 << 1 << 2 << resp("0231323334") << "";
        QTest::newRow("latin1") << 1 << 0 << 3 << resp("01414243") << "1: ABC";
        QTest::newRow("latin1 high byte") << 1 << 0 << 1 << resp("01E9") << QString(QChar(0xE9)).prepend("1: ");
        QTest::newRow("hex count 0") << 0 << 0 << 1 << resp("0041") << "";
        QTest::newRow("latin1 empty") << 1 << 0 << 1 << QByteArray() << "";
        QTest::newRow("hex negative count") << 0 << 0 << 1 << resp("8041") << "";
    }
    void vidDisplays()
    {
        QFETCH(int, kind);
        QFETCH(int, bytePos);
        QFETCH(int, len);
        QFETCH(QByteArray, response);
        QFETCH(QString, text);
        TVIDVal item;
        item.display = N_VIDVal::TTextDisplay::inst(kind);
        item.byte_pos = bytePos;
        item.len_bytes = len;
        QCOMPARE(item.getDispText(response), text);
        // getDispType reports back the kind the display was made for.
        QCOMPARE(item.display->getDispType(), kind);
    }

    void vidDefaultsAndLoad()
    {
        TVIDVal fresh;
        // A fresh item uses the multi-decimal display, type 2, and an unknown kind such as 77
        // returns that same instance.
        QCOMPARE(fresh.display->getDispType(), 2);
        QCOMPARE(fresh.display->getDesc(), QStringLiteral("mul dec-disp"));
        QCOMPARE(N_VIDVal::TTextDisplay::inst(77), N_VIDVal::TTextDisplay_dec_mul::inst());

        TOBDVIDLstval list;
        // Loading clamps byte_pos -4 to 0 and len_bytes 0 to 1, and gives an item without
        // disp_type type 0. The missing d_1 is skipped, so a count of 3 yields two items.
        QVERIFY(list.load(QByteArray("<OBDVIDLstval><data count=\"3\">"
                                     "<d_0 name=\"VIN\" id=\"2\" byte_pos=\"-4\" len_bytes=\"0\"/>"
                                     "<d_2 name=\"CAL\" id=\"4\" disp_type=\"1\" len_bytes=\"16\"/>"
                                     "</data></OBDVIDLstval>")));
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.at(0)->display->getDispType(), 0);
        QCOMPARE(list.at(0)->byte_pos, 0);
        QCOMPARE(list.at(0)->len_bytes, 1);
        QCOMPARE(list.at(1)->display->getDispType(), 1);

        QByteArray const bytes = list.save();
        TOBDVIDLstval back;
        QVERIFY(back.load(bytes));
        QCOMPARE(back.count(), 2);
        QCOMPARE(back.at(1)->name, QStringLiteral("CAL"));
        QCOMPARE(back.at(1)->len_bytes, 16);
        // A second load appends to the items already held, and a huge count with one present item
        // adds just that one.
        QVERIFY(
            back.load(QByteArray("<OBDVIDLstval><data count=\"2147483647\"><d_0 id=\"1\"/></data></OBDVIDLstval>")));
        QCOMPARE(back.count(), 3);
    }

    void vidSortSwapsEqualKeys()
    {
        // sort orders by id, then by byte_pos. b and c have equal keys and come out reversed, with
        // c before b.
        TOBDVIDLstval list;
        auto add = [&list](unsigned int id, int bytePos, QString const& name) {
            auto* const item = new TVIDVal;
            item->id = id;
            item->byte_pos = bytePos;
            item->name = name;
            list.append(item);
        };
        add(4, 0, QStringLiteral("a"));
        add(2, 1, QStringLiteral("b"));
        add(2, 1, QStringLiteral("c"));
        add(2, 0, QStringLiteral("d"));
        list.sort();
        QStringList names;
        for (int i = 0; i < list.count(); ++i)
            names.append(list.at(i)->name);
        QCOMPARE(names, (QStringList{"d", "c", "b", "a"}));
        // takeAt removes the item from the list and returns it, and the test then deletes it.
        TVIDVal* const taken = list.takeAt(0);
        QCOMPARE(taken->name, QStringLiteral("d"));
        delete taken;
        QCOMPARE(list.count(), 3);
    }

    void pidListRoundTripAndSort()
    {
        // insert at 0 puts the coolant parameter first, ahead of the appended rpm and speed.
        TOBDPIDLstval list;
        auto* const rpm = new TPIDVal(0x0C);
        rpm->setName(QStringLiteral("rpm"));
        rpm->setLen(16);
        rpm->setLsb(0.25);
        auto* const speed = new TPIDVal(0x0D);
        speed->setName(QStringLiteral("speed"));
        auto* const temp = new TPIDVal(0x05);
        temp->setName(QStringLiteral("coolant"));
        temp->setOffset(-40);
        list.append(rpm);
        list.append(speed);
        list.insert(0, temp);
        // A new parameter defaults to most-significant-byte-first order.
        QCOMPARE(rpm->getByteOrder(), NS_UTLib::EBO_MSB);
        QByteArray const bytes = list.save();
        // The PID is written in decimal, so 0x0C appears as 12, and the saved XML carries a
        // t_data_detail element.
        QVERIFY(bytes.contains("j1979ID=\"12\""));
        QVERIFY(bytes.contains("t_data_detail"));
        TOBDPIDLstval back;
        QVERIFY(back.load(bytes));
        QCOMPARE(back.count(), 3);
        QCOMPARE(back.at(0)->getPid(), 5u);
        QCOMPARE(back.at(0)->getOffset(), -40.0);
        QCOMPARE(back.at(1)->getLsb(), 0.25);
        QCOMPARE(back.at(1)->getLen(), 16);
        // Loading keeps the saved order; sort then orders by PID: 0x05, 0x0C, 0x0D.
        back.sort();
        QCOMPARE(back.at(0)->getPid(), 5u);
        QCOMPARE(back.at(2)->getPid(), 13u);
        // This constructor copies the other parameter's settings but takes 7 as its PID.
        TPIDVal copy(7, *back.at(1));
        QCOMPARE(copy.getPid(), 7u);
        QCOMPARE(copy.getName(), QStringLiteral("rpm"));
    }

private:
    // Created on construction and removed with its contents when the test object is destroyed;
    // initTestCase fails the run if it could not be made.
    QTemporaryDir m_dir;
};

// QTEST_GUILESS_MAIN defines main with a QCoreApplication, unlike the appless runners of the two
// record tests.
QTEST_GUILESS_MAIN(TestDiagLists)
#include "tst_diaglists.moc"
