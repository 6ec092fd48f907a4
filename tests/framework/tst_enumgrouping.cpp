/*
 * Tests TEnumGrouping for XML round trips through TXmlWriter and TXmlLoader, for loading from
 * damaged or odd input, and for ownership when properties are removed, cleared or inserted twice.
 * The helpers build named properties on the heap, read the names back in order, split comma-joined
 * lists and save a grouping under an "enums" element in a "doc" document. The tests never delete a
 * property they have inserted, so the grouping is expected to free each one exactly once.
 */
#include <gvxclass/enumgrouping.h>

#include <quillon/xmlio.h>

#include <QtTest>

using namespace NS_GvxClass;
using NS_UTLib::N_TextDisplay::REnumProperty;

namespace {

REnumProperty* makeProperty(const char* name)
{
    auto* result = new REnumProperty;
    result->name = QString::fromLatin1(name);
    // defaultText gets a trailing question mark so a round trip can be checked on a field besides
    // the name.
    result->defaultText = result->name + QStringLiteral("?");
    return result;
}

QStringList names(TEnumGrouping const& grouping)
{
    QStringList result;
    for (REnumProperty const* p : grouping.values())
        result << p->name;
    return result;
}

// "a,b" as a list; "" is a list of one empty name.
QStringList strs(const char* joined)
{
    return QString::fromLatin1(joined).split(QLatin1Char(','));
}

QString saved(TEnumGrouping const& grouping)
{
    NS_UTLib::TXmlWriter writer(QStringLiteral("doc"));
    // The grouping writes under the "doc" root, which the hand-written XML in loadTolerates_data
    // copies.
    grouping.save(writer, QStringLiteral("enums"));
    QString text;
    writer.save(text);
    return text;
}

} // namespace

class TstEnumGrouping : public QObject
{
    Q_OBJECT

private slots:
    void emptyRoundTrip();
    void roundTripKeepsOrder();
    void loadTolerates_data();
    void loadTolerates();
    void loadTwiceDoubles();
    void removeEveryOccurrence();
    void removeForeignPointerLeavesItAlone();
    void insertedTwiceDeletedOnce();
};

void TstEnumGrouping::emptyRoundTrip()
{
    TEnumGrouping empty;
    const QString text = saved(empty);
    // Even an empty grouping writes its element with count 0, and loading that adds nothing.
    QVERIFY(text.contains(QStringLiteral("<enums count=\"0\"/>")));
    NS_UTLib::TXmlLoader loader(text);
    TEnumGrouping loaded;
    loaded.load(loader, QStringLiteral("enums"));
    QVERIFY(loaded.values().isEmpty());
}

void TstEnumGrouping::roundTripKeepsOrder()
{
    TEnumGrouping grouping;
    grouping.insert(makeProperty("gear"));
    grouping.insert(makeProperty("mode"));
    grouping.insert(makeProperty("door"));
    NS_UTLib::TXmlLoader loader(saved(grouping));
    TEnumGrouping loaded;
    loaded.load(loader, QStringLiteral("enums"));
    // Save and load keep the insertion order, and defaultText survives alongside the name.
    QCOMPARE(names(loaded), strs("gear,mode,door"));
    QCOMPARE(loaded.values().at(1)->defaultText, QStringLiteral("mode?"));
}

void TstEnumGrouping::loadTolerates_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QStringList>("expected");
    // Each item sits in an xsi_N element holding one enumpro. Load is expected to skip a missing
    // index, stop at count, load nothing when count is absent or not a number, and read no further
    // than the items present when count is huge.
    const QString p0 = QStringLiteral("<xsi_0><enumpro name=\"a\" count=\"0\"/></xsi_0>");
    const QString p2 = QStringLiteral("<xsi_2><enumpro name=\"c\" count=\"0\"/></xsi_2>");
    QTest::newRow("gap at 1") << QStringLiteral("<doc><enums count=\"3\">%1%2</enums></doc>").arg(p0, p2)
                              << strs("a,c");
    QTest::newRow("missing element") << QStringLiteral("<doc><other count=\"1\">%1</other></doc>").arg(p0)
                                     << QStringList();
    QTest::newRow("missing count") << QStringLiteral("<doc><enums>%1</enums></doc>").arg(p0) << QStringList();
    QTest::newRow("count not a number") << QStringLiteral("<doc><enums count=\"x\">%1</enums></doc>").arg(p0)
                                        << QStringList();
    QTest::newRow("huge count") << QStringLiteral("<doc><enums count=\"2000000000\">%1%2</enums></doc>").arg(p0, p2)
                                << strs("a,c");
    QTest::newRow("count below items") << QStringLiteral("<doc><enums count=\"1\">%1%2</enums></doc>").arg(p0, p2)
                                       << strs("a");
    // An xsi_N without enumpro must still yield one property, empty, which loadTolerates checks.
    QTest::newRow("item without enumpro")
        << QStringLiteral("<doc><enums count=\"1\"><xsi_0/></enums></doc>") << strs("");
}

void TstEnumGrouping::loadTolerates()
{
    QFETCH(QString, xml);
    QFETCH(QStringList, expected);
    NS_UTLib::TXmlLoader loader(xml);
    // The XML itself must parse, so any failure below comes from load.
    QVERIFY(loader.isValid());
    TEnumGrouping grouping;
    grouping.load(loader, QStringLiteral("enums"));
    QCOMPARE(names(grouping), expected);
    if (expected == strs(""))
        QVERIFY(grouping.values().first()->isEmpty());
}

void TstEnumGrouping::loadTwiceDoubles()
{
    TEnumGrouping source;
    source.insert(makeProperty("a"));
    source.insert(makeProperty("b"));
    const QString text = saved(source);
    TEnumGrouping grouping;
    NS_UTLib::TXmlLoader first(text);
    grouping.load(first, QStringLiteral("enums"));
    NS_UTLib::TXmlLoader second(text);
    grouping.load(second, QStringLiteral("enums"));
    // load appends to what the grouping already holds instead of replacing it.
    QCOMPARE(names(grouping), strs("a,b,a,b"));
    // Four distinct objects: the second load does not reuse the first's.
    const QList<REnumProperty*> all = grouping.values();
    QCOMPARE(QSet<REnumProperty*>(all.begin(), all.end()).size(), 4);
}

void TstEnumGrouping::removeEveryOccurrence()
{
    TEnumGrouping grouping;
    REnumProperty* a = makeProperty("a");
    grouping.insert(a);
    grouping.insert(makeProperty("b"));
    grouping.insert(a);
    // remove drops every occurrence of the pointer, here both entries of a, and keeps the rest.
    grouping.remove(a);
    QCOMPARE(names(grouping), strs("b"));
}

void TstEnumGrouping::removeForeignPointerLeavesItAlone()
{
    TEnumGrouping grouping;
    grouping.insert(makeProperty("a"));
    REnumProperty foreign;
    foreign.name = QStringLiteral("mine");
    grouping.remove(&foreign); // a stack object: deleting it would crash
    // A pointer the grouping doesn't hold is left untouched, and the held entry stays.
    QCOMPARE(foreign.name, QStringLiteral("mine"));
    QCOMPARE(names(grouping), strs("a"));
}

void TstEnumGrouping::insertedTwiceDeletedOnce()
{
    // Under the sanitizers a second delete fails the run.
    auto* grouping = new TEnumGrouping;
    REnumProperty* a = makeProperty("a");
    grouping->insert(a);
    grouping->insert(a);
    // clear must empty the list while freeing a, held twice, only once.
    grouping->clear();
    QVERIFY(grouping->values().isEmpty());
    grouping->insert(makeProperty("b"));
    REnumProperty* c = makeProperty("c");
    grouping->insert(c);
    grouping->insert(c);
    // Deleting the grouping frees b, and c only once though it is held twice.
    delete grouping;
}

QTEST_GUILESS_MAIN(TstEnumGrouping)
#include "tst_enumgrouping.moc"
