/*
 * Tests TXmlWriter and TXmlLoader against each other. The writer builds a tree through an
 * entry/exit cursor, setting attributes, text and child values, and saves it to text, bytes or a
 * device. The loader parses text, bytes or a device and is walked the same way. Many tests write a
 * document, load the saved text, and check the exact output, the values that must round-trip, and
 * the defaults returned for what is absent. Other tests cover numbered list items and the bounds
 * on their stated counts, blobs kept in a side list, a nesting limit applied before parsing, and
 * how a missing element is reported under the silent, message box and throw hints.
 */
#include "msgcatcher.h"

#include <quillon/msgbox.h>
#include <quillon/xmlguard.h>
#include <quillon/xmlio.h>

#include <QBuffer>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QtTest>

#include <cfloat>

using namespace NS_UTLib;

namespace {

// Every saved document starts with this line, followed by a DOCTYPE naming the root element.
const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n");

// Records the messages a program's message box would show.
QString saved(TXmlWriter const& writer)
{
    // Saves the whole document into text; the tests use this form both to feed TXmlLoader and to
    // compare exact output.
    QString text;
    writer.save(text);
    return text;
}

// One value written with setAttr, setValue and newChildWithVal where the
// writer offers them.
void writeAttr(TXmlWriter& w, QString const& kind, QVariant const& v)
{
    // Kinds with no setAttr branch of their own, such as string, go through the QString overload.
    // Bytes use the QByteArray overload, which the rows expect as uppercase hex.
    if (kind == "int")
        w.setAttr("v", v.toInt());
    else if (kind == "uint")
        w.setAttr("v", v.toUInt());
    else if (kind == "ull")
        w.setAttr("v", static_cast<unsigned long long>(v.toULongLong()));
    else if (kind == "bool")
        w.setAttr("v", v.toBool());
    else if (kind == "double")
        w.setAttr("v", v.toDouble());
    else if (kind == "float")
        w.setAttr("v", v.toFloat());
    else if (kind == "bytes")
        w.setAttr("v", v.toByteArray());
    else
        w.setAttr("v", v.toString());
}

// False when the writer has no such overload for the kind.
bool writeChild(TXmlWriter& w, QString const& kind, QVariant const& v)
{
    // There is no bytes branch, so a bytes row returns false and valueTexts skips the child check
    // for it.
    if (kind == "int")
        w.newChildWithVal("c", v.toInt());
    else if (kind == "uint")
        w.newChildWithVal("c", v.toUInt());
    else if (kind == "ull")
        w.newChildWithVal("c", static_cast<unsigned long long>(v.toULongLong()));
    else if (kind == "bool")
        w.newChildWithVal("c", v.toBool());
    else if (kind == "double")
        w.newChildWithVal("c", v.toDouble());
    else if (kind == "float")
        w.newChildWithVal("c", v.toFloat());
    else if (kind == "string")
        w.newChildWithVal("c", v.toString());
    else
        return false;
    return true;
}

bool writeValue(TXmlWriter& w, QString const& kind, QVariant const& v)
{
    // Only int, uint, bool, double and string have a setValue branch; ull, float and bytes rows
    // check the attribute and child forms alone.
    if (kind == "int")
        w.setValue(v.toInt());
    else if (kind == "uint")
        w.setValue(v.toUInt());
    else if (kind == "bool")
        w.setValue(v.toBool());
    else if (kind == "double")
        w.setValue(v.toDouble());
    else if (kind == "string")
        w.setValue(v.toString());
    else
        return false;
    return true;
}

} // namespace

class TestXmlIo : public QObject
{
    Q_OBJECT

private slots:
    // QTest::ignoreMessage fails a test when the expected message never arrives, so the depth and
    // damage tests need these debug messages switched on before any loader runs.
    void initTestCase()
    {
        // The debug lines it checks are off by default.
        QLoggingCategory::setFilterRules(QStringLiteral("cansuite.*.debug=true"));
    }

    void newWriterSavesEmptyRoot()
    {
        // A writer holding only its root saves as an empty element after the declaration and
        // DOCTYPE.
        TXmlWriter writer("cfg");
        QByteArray bytes;
        writer.save(bytes);
        QCOMPARE(bytes, (kDeclaration + "<!DOCTYPE cfg>\n<cfg/>\n").toUtf8());
        // Saving twice writes the whole document each time.
        QByteArray again;
        // save does not consume the document: a second save yields the same bytes.
        writer.save(again);
        QCOMPARE(again, bytes);
    }

    void valueTexts_data()
    {
        // Each row gives the writer overload to use, a value, and the exact text the loader must
        // return for it.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("int -5") << "int" << QVariant(-5) << "-5";
        QTest::newRow("int -1") << "int" << QVariant(-1) << "-1";
        QTest::newRow("int min") << "int" << QVariant(INT_MIN) << "-2147483648";
        QTest::newRow("uint max") << "uint" << QVariant(4294967295u) << "4294967295";
        QTest::newRow("ull max") << "ull" << QVariant(Q_UINT64_C(18446744073709551615)) << "18446744073709551615";
        // Booleans are written as 1 and 0, not true and false.
        QTest::newRow("true") << "bool" << QVariant(true) << "1";
        QTest::newRow("false") << "bool" << QVariant(false) << "0";
        // Doubles that eight decimals hold exactly are written with eight decimals, so 2.5 becomes
        // 2.50000000.
        QTest::newRow("double 2.5") << "double" << QVariant(2.5) << "2.50000000";
        QTest::newRow("double -1.25") << "double" << QVariant(-1.25) << "-1.25000000";
        QTest::newRow("double 0.1") << "double" << QVariant(0.1) << "0.10000000";
        QTest::newRow("double 0") << "double" << QVariant(0.0) << "0.00000000";
        // Values that eight decimals would lose switch to a form that reads back exactly. In eight
        // decimals 1e-9 would be 0.00000000 and 1/65536 would be 0.00001526, so both use exponent
        // form, while 1/3 gets sixteen digits.
        QTest::newRow("double 1e-9") << "double" << QVariant(1e-9) << "1e-09";
        QTest::newRow("double 1/65536") << "double" << QVariant(1.0 / 65536) << "1.52587890625e-05";
        QTest::newRow("double 1/3") << "double" << QVariant(1.0 / 3) << "0.3333333333333333";
        QTest::newRow("float 0.1") << "float" << QVariant(0.1f) << "0.10000000";
        // 1e-9f comes out as 1e-09, the shortest text for the float itself rather than for its
        // widened double.
        QTest::newRow("float 1e-9") << "float" << QVariant(1e-9f) << "1e-09";
        // Bytes are written as uppercase hex, two digits per byte; an empty array gives empty
        // text.
        QTest::newRow("bytes") << "bytes" << QVariant(QByteArray("\x01\xAB", 2)) << "01AB";
        QTest::newRow("no bytes") << "bytes" << QVariant(QByteArray()) << "";
        // The string comes back with its special characters as written, so the writer's escaping
        // is undone on load.
        QTest::newRow("string") << "string" << QVariant(QString("a<b & \"c\"")) << "a<b & \"c\"";
    }
    void valueTexts()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, value);
        QFETCH(QString, text);

        // Each value lands in up to three places: attribute v on the root, child c, and the text
        // of child t, which is entered and left through entry and exit.
        TXmlWriter writer("r");
        writeAttr(writer, kind, value);
        const bool hasChild = writeChild(writer, kind, value);
        writer.entry("t");
        const bool hasValue = writeValue(writer, kind, value);
        writer.exit();

        TXmlLoader loader(saved(writer));
        QVERIFY(loader.isValid());
        // The default absent makes a missing attribute fail the comparison instead of passing as
        // empty text.
        QCOMPARE(loader.getAttr("v", "absent"), text);
        if (hasChild)
            QCOMPARE(loader.getChildValue("c", ""), text);
        if (hasValue)
            QCOMPARE(loader.getChildValue("t", ""), text);
    }

    // Callers read floating text back with QString::toDouble / toFloat.
    void floatingValuesReadBackExactly_data()
    {
        // Values near the ends of the double range and inexact decimals, each of which must come
        // back as the same value.
        QTest::addColumn<double>("value");
        QTest::newRow("1e-9") << 1e-9;
        QTest::newRow("1/65536") << 1.0 / 65536;
        QTest::newRow("0.1") << 0.1;
        QTest::newRow("-3.3e-12") << -3.3e-12;
        QTest::newRow("123456.789") << 123456.789;
        QTest::newRow("1e300") << 1e300;
        QTest::newRow("max") << DBL_MAX;
        // DBL_MIN / 1024 lies below the normal range, so this is a subnormal that still has to
        // round-trip.
        QTest::newRow("denormal") << DBL_MIN / 1024;
        QTest::newRow("-0.1") << -0.1;
    }
    void floatingValuesReadBackExactly()
    {
        QFETCH(double, value);
        TXmlWriter writer("r");
        writer.setAttr("d", value);
        // The float attribute is compared with float(value), so only float precision is asked of
        // it.
        writer.setAttr("f", float(value));
        writer.newChildWithVal("c", value);
        TXmlLoader loader(saved(writer));
        QCOMPARE(loader.getAttr("d", "").toDouble(), value);
        QCOMPARE(loader.getChildValue("c", "").toDouble(), value);
        QCOMPARE(loader.getAttr("f", "").toFloat(), float(value));
    }

    void nonFiniteValues()
    {
        // doubleText is static; non-finite values become inf, -inf and nan rather than digits.
        QCOMPARE(TXmlWriter::doubleText(qInf()), QStringLiteral("inf"));
        QCOMPARE(TXmlWriter::doubleText(-qInf()), QStringLiteral("-inf"));
        QCOMPARE(TXmlWriter::doubleText(qQNaN()), QStringLiteral("nan"));
        QVERIFY(qIsNaN(TXmlWriter::doubleText(qQNaN()).toDouble()));
    }

    // The exact serialised form: elements on their own lines, text inline,
    // list items "xsi_<index>", children in the order they were written.
    void serialisedForm()
    {
        // entry(0) and entry(1) build the list items xsi_0 and xsi_1. An element with only text
        // closes on its own line, while one with children puts each child on a line of its own.
        TXmlWriter writer("doc");
        writer.entry("list");
        writer.setAttr("count", 2);
        writer.entry(0);
        writer.setValue(QString("first"));
        writer.exit();
        writer.entry(1);
        writer.newChildWithVal("n", 7u);
        writer.exit();
        writer.exit();
        writer.newChildWithVal("flag", true);
        writer.entry("text");
        // The text holds two escaped UTF-8 bytes followed by < and &. The expected output keeps
        // those bytes unchanged and escapes only the two markup characters.
        writer.setValue(QString::fromUtf8("\xc3\xa4<&"));
        writer.exit();

        const QString expected = kDeclaration +
                                 "<!DOCTYPE doc>\n"
                                 "<doc>\n"
                                 "<list count=\"2\">\n"
                                 "<xsi_0>first</xsi_0>\n"
                                 "<xsi_1>\n"
                                 "<n>7</n>\n"
                                 "</xsi_1>\n"
                                 "</list>\n"
                                 "<flag>1</flag>\n"
                                 "<text>" +
                                 QString::fromUtf8("\xc3\xa4") +
                                 "&lt;&amp;</text>\n"
                                 "</doc>\n";
        // The three save targets, text, byte array and device, must give the same content; the
        // byte forms hold the UTF-8 encoding of the text.
        QCOMPARE(saved(writer), expected);

        QByteArray bytes;
        writer.save(bytes);
        QCOMPARE(bytes, expected.toUtf8());

        // The test opens the buffer itself before save writes into it.
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        writer.save(&buffer);
        QCOMPARE(buffer.data(), expected.toUtf8());
    }

    void attributeReplaced()
    {
        TXmlWriter writer("r");
        // Setting the same attribute twice keeps one attribute with the last value, even when the
        // value changes type from int to string.
        writer.setAttr("a", 1);
        writer.setAttr("a", QString("two"));
        QCOMPARE(saved(writer), kDeclaration + "<!DOCTYPE r>\n<r a=\"two\"/>\n");
    }

    void listItemsByIndex()
    {
        TXmlWriter writer("r");
        for (int i = 0; i < 4; ++i) {
            // Items holding only attributes are saved as empty elements such as <xsi_3 i="30"/>.
            writer.entry(i);
            writer.setAttr("i", i * 10);
            writer.exit();
        }
        QVERIFY(saved(writer).contains("<xsi_3 i=\"30\"/>"));

        TXmlLoader loader(saved(writer));
        // The loader's entry(int) finds the same xsi_<index> name in any order; exit returns to
        // the root before the next lookup.
        QVERIFY(loader.entry(3, TXmlLoader::HINT_SILENT));
        QCOMPARE(loader.getTag(), QStringLiteral("xsi_3"));
        QCOMPARE(loader.getAttr("i", ""), QStringLiteral("30"));
        loader.exit();
        QVERIFY(loader.entry(0, TXmlLoader::HINT_SILENT));
        QCOMPARE(loader.getAttr("i", ""), QStringLiteral("0"));
        loader.exit();
        // There is no xsi_4, so entry fails and the cursor stays on r.
        QVERIFY(!loader.entry(4, TXmlLoader::HINT_SILENT));
        QCOMPARE(loader.getTag(), QStringLiteral("r"));
    }

    void listCountIsBounded_data()
    {
        // The count is the stated attribute capped at one past the highest index among children
        // with the given prefix; it is 0 when the attribute is missing, negative or not a number.
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("count");
        const QString xsi = QStringLiteral("xsi_");
        QTest::newRow("as stated") << "<l count=\"2\"><xsi_0/><xsi_1/></l>" << xsi << 2;
        QTest::newRow("fewer stated") << "<l count=\"1\"><xsi_0/><xsi_1/></l>" << xsi << 1;
        QTest::newRow("huge") << "<l count=\"2147483647\"><xsi_0/><xsi_1/></l>" << xsi << 2;
        // Count 9 with items 0 and 4: the highest index is 4, so the cap is 5 even though items 1
        // to 3 are absent.
        QTest::newRow("gap keeps the last item") << "<l count=\"9\"><xsi_0/><xsi_4/></l>" << xsi << 5;
        // xsi_x has no numeric index, and a and b lack the prefix, so nothing counts.
        QTest::newRow("other children do not count") << "<l count=\"9\"><a/><b/><xsi_x/></l>" << xsi << 0;
        QTest::newRow("negative") << "<l count=\"-3\"><xsi_0/></l>" << xsi << 0;
        QTest::newRow("not a number") << "<l count=\"many\"><xsi_0/></l>" << xsi << 0;
        QTest::newRow("missing") << "<l><xsi_0/></l>" << xsi << 0;
        // With prefix d_, items d_0 and d_1 give 2, and xsi_7 is ignored despite the stated count
        // of 99.
        QTest::newRow("own item prefix") << "<l count=\"99\"><d_0/><d_1/><xsi_7/></l>"
                                         << "d_" << 2;
    }
    void listCountIsBounded()
    {
        QFETCH(QString, xml);
        QFETCH(QString, prefix);
        QFETCH(int, count);
        TXmlLoader loader(xml);
        QCOMPARE(loader.getListCount(QStringLiteral("count"), prefix), count);
    }

    // Items by what the file holds: gaps skipped, the first of two items
    // with one index, names exactly as entry(int) builds them, nothing at
    // or past the stated count.
    void forEachListItem()
    {
        // Stated count 6. The children are xsi_4, two xsi_1, xsi_01 with a leading zero, xsi_6 at
        // the count, a non-list child, and xsi_0 holding a nested xsi_0.
        const QString xml = QStringLiteral("<r count=\"6\"><xsi_4 v=\"four\"/><xsi_1 v=\"one\"/><xsi_1 v=\"dup\"/>"
                                           "<xsi_01 v=\"lead\"/><xsi_6 v=\"past\"/>"
                                           "<other v=\"x\"/><xsi_0 v=\"zero\"><xsi_0 v=\"inner\"/></xsi_0></r>");
        TXmlLoader loader(xml);
        QStringList seen;
        // The callback gets the index while the loader sits on that item, so getAttr reads the
        // item's own v.
        loader.forEachListItem("count", "xsi_", [&](int index) {
            seen << QStringLiteral("%1=%2").arg(index).arg(loader.getAttr("v", QString()));
            // An entry left open by the visit is closed again.
            loader.entry(0, TXmlLoader::HINT_SILENT);
        });
        // Visits go in ascending index, not file order. The duplicate, the leading-zero name, the
        // item at the count and the nested item are all passed over.
        QCOMPARE(seen, (QStringList{"0=zero", "1=one", "4=four"}));
        // After the walk the cursor is back on the parent.
        QCOMPARE(loader.getTag(), QStringLiteral("r"));
    }

    // A count of 2^31 - 1 with one item far out must cost what one item
    // costs, not a walk over every index up to it.
    void forgedCountWalksOnlyChildren()
    {
        // The one item sits at 2147483646, just below the stated count, so it is in range and must
        // be the only index visited.
        TXmlLoader loader(QStringLiteral("<r count=\"2147483647\"><xsi_2147483646 v=\"last\"/></r>"));
        QVector<int> seen;
        loader.forEachListItem("count", "xsi_", [&](int index) { seen << index; });
        QCOMPARE(seen, QVector<int>{2147483646});
    }

    // Nesting far beyond any document is refused before the DOM parser,
    // which recurses per level, sees it: from bytes, text and a device.
    void deepNestingRefused_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("valid");
        // kXmlMaxDepth levels load and one more is refused; the log message gives the limit as 256
        // levels.
        QTest::newRow("at the limit") << kXmlMaxDepth << true;
        QTest::newRow("one past") << kXmlMaxDepth + 1 << false;
        QTest::newRow("25000 levels") << 25000 << false;
    }
    void deepNestingRefused()
    {
        QFETCH(int, depth);
        QFETCH(bool, valid);
        QByteArray xml;
        // Builds depth opening tags and then as many closing tags, a well-formed document whose
        // only problem is its depth.
        for (int i = 0; i < depth; ++i)
            xml += "<a>";
        for (int i = 0; i < depth; ++i)
            xml += "</a>";
        // Each refused load logs one debug error, so a fresh expectation is set before each of the
        // three loaders.
        if (!valid)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^error:elements nested deeper than 256 levels"));
        TXmlLoader fromBytes(xml);
        QCOMPARE(fromBytes.isValid(), valid);
        // A refused document has no root to enter, so entry fails too.
        QCOMPARE(fromBytes.entry("a", TXmlLoader::HINT_SILENT), valid);
        if (!valid)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^error:elements nested"));
        TXmlLoader fromText(QString::fromLatin1(xml));
        QCOMPARE(fromText.isValid(), valid);
        // The buffer is left closed; the loader opens the device itself.
        QBuffer buffer(&xml);
        if (!valid)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^error:elements nested"));
        TXmlLoader fromDevice(&buffer);
        QCOMPARE(fromDevice.isValid(), valid);
        // xmlDepthWithin gives the same verdict on the raw bytes without building a loader.
        QCOMPARE(xmlDepthWithin(xml), valid);
    }

    void blobSideList()
    {
        QList<QByteArray> sideList;
        // 300 bytes of 0x5A, whose hex text would contain 5A5A if the blob were written inline.
        const QByteArray image(300, '\x5A');
        TXmlWriter writer("r");
        writer.entry("pic");
        // saveAsBinval appends the blob to sideList and stores only its position, in the attribute
        // __<name>_binres_index__, so img gets 0 and thumb gets 1.
        writer.saveAsBinval("img", image, sideList);
        writer.saveAsBinval("thumb", QByteArray("t"), sideList);
        writer.exit();
        QCOMPARE(sideList.size(), 2);
        QCOMPARE(sideList.at(0), image);
        // The blob is not in the XML; only its index is.
        QVERIFY(saved(writer).contains("__img_binres_index__=\"0\""));
        QVERIFY(saved(writer).contains("__thumb_binres_index__=\"1\""));
        QVERIFY(!saved(writer).contains("5A5A"));

        TXmlLoader loader(saved(writer));
        QVERIFY(loader.entry("pic", TXmlLoader::HINT_SILENT));
        const QByteArray fallback("default");
        // loadAsBinval reads the index attribute and returns that entry of whatever side list it
        // is given.
        QCOMPARE(loader.loadAsBinval("img", sideList, fallback), image);
        QCOMPARE(loader.loadAsBinval("thumb", sideList, fallback), QByteArray("t"));
        // The same index against an empty list is out of range and gives the fallback; so does a
        // name with no index attribute.
        QCOMPARE(loader.loadAsBinval("img", QList<QByteArray>(), fallback), fallback);
        QCOMPARE(loader.loadAsBinval("missing", sideList, fallback), fallback);
    }

    void blobIndexOutOfRange_data()
    {
        // The index text is read as a number and used only when it lies within the two-entry list.
        QTest::addColumn<QString>("index");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("negative") << "-1" << QByteArray("default");
        QTest::newRow("past end") << "2" << QByteArray("default");
        // 99999999999 exceeds the int range and gives the fallback, like any out-of-range index.
        QTest::newRow("huge") << "99999999999" << QByteArray("default");
        // Text with no number reads as 0 and so selects the first entry, not the fallback.
        QTest::newRow("no number reads as 0") << "x" << QByteArray("zero");
        QTest::newRow("last") << "1" << QByteArray("one");
    }
    void blobIndexOutOfRange()
    {
        QFETCH(QString, index);
        QFETCH(QByteArray, result);
        TXmlLoader loader(QString("<r __b_binres_index__=\"%1\"/>").arg(index));
        const QList<QByteArray> sideList{QByteArray("zero"), QByteArray("one")};
        QCOMPARE(loader.loadAsBinval("b", sideList, "default"), result);
    }

    void missingElementsKeepDefaults()
    {
        // The document has an attribute, an element with no text, and an element with a child.
        TXmlLoader loader(QString("<r a=\"1\">\n<empty></empty>\n<child>\n<v/>\n</child>\n</r>"));
        QVERIFY(loader.isValid());
        QVERIFY(!loader.entry("absent", TXmlLoader::HINT_SILENT));
        // The cursor stays on the parent.
        QCOMPARE(loader.getTag(), QStringLiteral("r"));
        QCOMPARE(loader.getAttr("a", "d"), QStringLiteral("1"));
        QCOMPARE(loader.getAttr("b", "d"), QStringLiteral("d"));
        QVERIFY(loader.hasAttr("a"));
        QVERIFY(!loader.hasAttr("b"));
        // A missing attribute read as bytes gives an empty array.
        QCOMPARE(loader.getAttrByteArray("b"), QByteArray());
        // An element with no text gives the default, just as a missing element does.
        QCOMPARE(loader.getChildValue("empty", "d"), QStringLiteral("d"));
        QCOMPARE(loader.getChildValue("absent", "d"), QStringLiteral("d"));
        QVERIFY(loader.entry("empty", TXmlLoader::HINT_SILENT));
        QVERIFY(!loader.hasValue());
        QCOMPARE(loader.getValue("d"), QStringLiteral("d"));
        unsigned long long number = 99;
        // retvValue parses its default when the element has no text, which gives 12 here.
        loader.retvValue(&number, "12");
        QCOMPARE(number, 12ULL);
        // An unparsable default stores 0; the previous value 12 is not kept.
        loader.retvValue(&number, "not a number");
        QCOMPARE(number, 0ULL);
        // exit after a successful entry returns to the parent.
        loader.exit();
        QCOMPARE(loader.getTag(), QStringLiteral("r"));
    }

    void textValues()
    {
        TXmlLoader loader(QString("<r><n>18446744073709551615</n><s>x<i>y</i></s><bad>-3</bad></r>"));
        unsigned long long number = 0;
        // The largest unsigned 64-bit value parses without loss.
        loader.retvChildValue(&number, "n", "0");
        QCOMPARE(number, Q_UINT64_C(18446744073709551615));
        // -3 is not an unsigned number and yields 0.
        loader.retvChildValue(&number, "bad", "0");
        QCOMPARE(number, 0ULL);
        // An absent child falls back to the default text, which is then parsed, giving 5.
        loader.retvChildValue(&number, "absent", "5");
        QCOMPARE(number, 5ULL);
        // The text of an element is that of all its descendants.
        QCOMPARE(loader.getChildValue("s", ""), QStringLiteral("xy"));
    }

    void byteArrayAttributes_data()
    {
        // Uppercase and lowercase hex digits, and a space between bytes, all decode to the same
        // two bytes.
        QTest::addColumn<QString>("text");
        QTest::newRow("upper") << "01AB";
        QTest::newRow("lower") << "01ab";
        QTest::newRow("spaced") << "01 AB";
    }
    void byteArrayAttributes()
    {
        QFETCH(QString, text);
        TXmlLoader loader(QString("<r b=\"%1\"/>").arg(text));
        QCOMPARE(loader.getAttrByteArray("b"), QByteArray("\x01\xAB", 2));
    }

    void missingElementMessageBox()
    {
        // box records each message in errors and its type in types.
        TMsgCatcher box;
        TXmlLoader loader(QString("<r>\n\n<units>\n</units>\n</r>"));
        QVERIFY(loader.entry("units", TXmlLoader::HINT_SILENT));
        // HINT_MSGBOX reports the miss through the message box and still returns false.
        QVERIFY(!loader.entry("unit_list", TXmlLoader::HINT_MSGBOX));
        QCOMPARE(box.errors, QStringList{"Failed to find node,the file maybe been damaged[ unit_list @ 3]!"});
        QCOMPARE(box.types, QList<int>{0});
        // A failed entry leaves the cursor on units.
        QCOMPARE(loader.getTag(), QStringLiteral("units"));
    }

    void missingElementThrows()
    {
        TXmlLoader loader(QString("<r k=\"v\"><a/></r>"));
        try {
            loader.entry("unit_list", TXmlLoader::HINT_THROW);
            QFAIL("no exception");
        } catch (TEptFatal const& e) {
            QCOMPARE(e.message(), QStringLiteral("Failed to find node,the file maybe been damaged[ unit_list @ 1]!"));
        }
        // The loader stays usable where it was.
        QCOMPARE(loader.getAttr("k", ""), QStringLiteral("v"));
        // entry with HINT_THROW returns true when the child exists.
        QVERIFY(loader.entry("a", TXmlLoader::HINT_THROW));
    }

    // Without a message box installed the message goes to the warning log.
    void messageBoxHintWithoutBox()
    {
        // Requires that no TMsgBox instance is installed when the test runs.
        QVERIFY(TMsgBox::s_inst == nullptr);
        TXmlLoader loader(QString("<r/>"));
        // The warning must carry exactly the message-box text.
        QTest::ignoreMessage(QtWarningMsg, "Failed to find node,the file maybe been damaged[ x @ 1]!");
        QVERIFY(!loader.entry("x", TXmlLoader::HINT_MSGBOX));
    }

    void silentHintShowsNothing()
    {
        TMsgCatcher box;
        TXmlLoader loader(QString("<r/>"));
        QVERIFY(!loader.entry("x", TXmlLoader::HINT_SILENT));
        // HINT_SILENT reports nothing to the box.
        QVERIFY(box.errors.isEmpty());
    }

    void damagedXmlIsReported_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Mismatched tags, a cut-off attribute, no bytes at all, and non-XML bytes each fail to
        // parse.
        QTest::newRow("unclosed") << QByteArray("<r><a></r>");
        QTest::newRow("truncated") << QByteArray("<?xml version=\"1.0\"?>\n<r><a x=\"1");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("binary") << QByteArray("\x00\x01\xFF\xFE", 4);
    }
    void damagedXmlIsReported()
    {
        QFETCH(QByteArray, bytes);
        // The debug line has the form error:<text>,row:<n>,col:<n>.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^error:.*,row:\\d+,col:\\d+$"));
        TXmlLoader loader(bytes);
        QVERIFY(!loader.isValid());
        // The error text is also kept on the loader for callers to show.
        QVERIFY(loader.getParseErrMsg().startsWith("error:"));
        QVERIFY(!loader.entry("a", TXmlLoader::HINT_SILENT));
        // A loader with no document answers every query with empty results or the given defaults.
        QCOMPARE(loader.getTag(), QString());
        QVERIFY(!loader.hasValue());
        QCOMPARE(loader.getAttr("x", "d"), QStringLiteral("d"));
    }

    void loadsFromEverySource()
    {
        TXmlWriter writer("r");
        writer.entry("a");
        // The attribute holds a multi-byte UTF-8 character, so all three sources must read the
        // saved text as UTF-8.
        writer.setAttr("k", QString::fromUtf8("\xe2\x82\xac"));
        writer.exit();
        QByteArray bytes;
        writer.save(bytes);

        TXmlLoader fromBytes(bytes);
        TXmlLoader fromText(saved(writer));
        QBuffer buffer(&bytes); // not open: the loader opens it
        TXmlLoader fromDevice(&buffer);
        // Each source must give the same valid tree, with no parse error text.
        for (TXmlLoader* loader : {&fromBytes, &fromText, &fromDevice}) {
            QVERIFY(loader->isValid());
            QCOMPARE(loader->getParseErrMsg(), QString());
            QCOMPARE(loader->getTag(), QStringLiteral("r"));
            QVERIFY(loader->entry("a", TXmlLoader::HINT_SILENT));
            QCOMPARE(loader->getAttr("k", ""), QString::fromUtf8("\xe2\x82\xac"));
        }
    }

    void unreadableDeviceIsReported()
    {
        // The directory does not exist, so the file cannot be opened for reading.
        QFile missing(QDir::temp().filePath("quillon-no-such-dir/none.xml"));
        // A device that cannot be opened is reported like a parse error, with a debug line
        // starting with error:.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^error:"));
        TXmlLoader loader(&missing);
        QVERIFY(!loader.isValid());
    }
};

QTEST_GUILESS_MAIN(TestXmlIo)
#include "tst_xmlio.moc"
