// The physical-value options: the "disp_option" element, its bounds on load,
// the grouping chain it stores by name and the file of its own.

#include "views/phyvalgroup.h"
#include "views/phyvaloption.h"

#include "warningcatcher.h"

#include <quillon/xmlio.h>

#include <QTemporaryDir>
#include <QtTest>

using namespace NS_Brastel::N_PhyvalDetail;

namespace {

// Saves the option under a "phyvaldetail" root and returns the XML as text.
QString saved(RDispOption const& option)
{
    NS_UTLib::TXmlWriter writer(QStringLiteral("phyvaldetail"));
    option.save(writer);
    QString text;
    writer.save(text);
    return text;
}

void load(RDispOption& option, QString const& element)
{
    // Wraps the given element in an XML declaration and the "phyvaldetail" root, so each test
    // states only the element it cares about.
    NS_UTLib::TXmlLoader loader("<?xml version=\"1.0\" encoding=\"utf-8\"?><phyvaldetail>" + element +
                                "</phyvaldetail>");
    option.load(loader);
}

// The kinds of the chain from outer to inner, read along the first slot.
QStringList chainOf(RDispOption const& option)
{
    QStringList kinds;
    // Walks child(0) from the root group until it is null. The root is not listed, so a default
    // option gives an empty list.
    for (TGroup const* level = option.group->child(0); level; level = level->child(0))
        kinds << level->getName();
    return kinds;
}

// The count attribute is passed apart from the names so tests can forge a count that differs from
// the entries. For example, {"channel","drct"} with count 1 gives a group with count="1" that
// still holds the entries xsi_0 and xsi_1.
QString groupElement(QStringList const& names, int count)
{
    QString entries;
    for (int i = 0; i < names.size(); ++i)
        entries += QStringLiteral("<xsi_%1 name=\"%2\"/>").arg(i).arg(names[i]);
    return QStringLiteral("<disp_option><group count=\"%1\">%2</group></disp_option>").arg(count).arg(entries);
}

} // namespace

class TstPhyvalOption : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void missingElement();
    void roundTrip();
    void period_data();
    void period();
    void headview_data();
    void headview();
    void group_data();
    void group();
    void groupCountBounded();
    void maskCountBounded();
    void maskKeyNamingNoMessage_data();
    void maskKeyNamingNoMessage();
    void switchedOffGroupSavesNone();
    void exportImport();
};

// Fixes the defaults: a period of 500, no grouping, no masked keys, and 16 visible columns in
// identity order with the listed widths.
void TstPhyvalOption::defaults()
{
    RDispOption option;
    QCOMPARE(option.period, 500);
    QVERIFY(option.group->isNone());
    QVERIFY(chainOf(option).isEmpty());
    QVERIFY(option.mask_id.isEmpty());
    QCOMPARE(option.raw_format, 0);
    QVERIFY(option.clear_onactv);
    QCOMPARE(option.headview.size(), 16);
    QList<int> widths;
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(option.headview[i].vsl_index, i);
        QVERIFY(option.headview[i].visible);
        widths << option.headview[i].width;
    }
    QCOMPARE(widths, (QList<int>{220, 100, 40, 45, 30, 35, 35, 35, 35, 35, 35, 35, 35, 80, 100, 80}));
}

// A root without a "disp_option" element leaves values set before the load untouched, including
// ones that differ from the defaults.
void TstPhyvalOption::missingElement()
{
    RDispOption option;
    option.period = 700;
    option.mask_id.insert(5);
    load(option, QStringLiteral("<other/>"));
    QCOMPARE(option.period, 700);
    QCOMPARE(option.mask_id, QSet<unsigned long long>{5});
    QVERIFY(option.clear_onactv);
}

// Saves every kind of setting and reads it back into a fresh option. The mask keys use high bits,
// so all 64 bits must survive the text.
void TstPhyvalOption::roundTrip()
{
    RDispOption option;
    option.period = 250;
    option.raw_format = 1;
    option.clear_onactv = false;
    option.appendGroup(&TGroup_drct::create, nullptr);
    option.appendGroup(&TGroup_channel::create, nullptr);
    option.mask_id = {0x123, (1ULL << 61) | (1ULL << 57) | 0x18FEF100ULL, 1ULL << 56};
    // Columns 3 and 7 end up with their vsl_index values swapped (7 and 3), and column 3 is also
    // hidden with width 66.
    option.headview[3] = RHeadColumn{false, 7, 66};
    option.headview[7].vsl_index = 3;
    QString const text = saved(option);
    QVERIFY2(text.contains("<group count=\"2\">"), qPrintable(text));
    QVERIFY(text.contains("<xsi_0 name=\"drct\"/>"));
    QVERIFY(text.contains("<xsi_1 name=\"channel\"/>"));
    QVERIFY(text.contains("<mask_id count=\"3\">"));

    RDispOption back;
    // The saved text already carries the root, so it is loaded directly without the load()
    // wrapper.
    NS_UTLib::TXmlLoader loader(text);
    back.load(loader);
    QCOMPARE(back.period, 250);
    QCOMPARE(back.raw_format, 1);
    QVERIFY(!back.clear_onactv);
    QCOMPARE(chainOf(back), (QStringList{"drct", "channel"}));
    // groupFactories must grow with the chain, one factory per level.
    QCOMPARE(back.groupFactories.size(), 2);
    QCOMPARE(back.mask_id, option.mask_id);
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(back.headview[i].visible, option.headview[i].visible);
        QCOMPARE(back.headview[i].vsl_index, option.headview[i].vsl_index);
        QCOMPARE(back.headview[i].width, option.headview[i].width);
    }
}

// The loaded period is clamped into 10 to 10000. An absent attribute keeps 500, and text that is
// not a number ends at 10, as 0 does.
void TstPhyvalOption::period_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<int>("period");
    QTest::newRow("absent") << QString() << 500;
    QTest::newRow("0 would spin the timer") << "period=\"0\"" << 10;
    QTest::newRow("negative") << "period=\"-40\"" << 10;
    QTest::newRow("9") << "period=\"9\"" << 10;
    QTest::newRow("10") << "period=\"10\"" << 10;
    QTest::newRow("10000") << "period=\"10000\"" << 10000;
    QTest::newRow("10001") << "period=\"10001\"" << 10000;
    QTest::newRow("no number") << "period=\"soon\"" << 10;
}

void TstPhyvalOption::period()
{
    QFETCH(QString, attribute);
    QFETCH(int, period);
    RDispOption option;
    load(option, "<disp_option " + attribute + "/>");
    QCOMPARE(option.period, period);
}

// Only the entry for column 2 varies. Without an entry, column 2 keeps vsl_index 2 and width 40.
// An entry without attributes still resets vsl_index to 0. Width is clamped into 20 to 1000 and
// vsl_index into 0 to 15.
void TstPhyvalOption::headview_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("vslIndex");
    QTest::addColumn<int>("width");
    QTest::newRow("missing entry keeps defaults") << QString() << true << 2 << 40;
    QTest::newRow("empty entry") << "<xsi_2/>" << true << 0 << 40;
    QTest::newRow("width 5") << "<xsi_2 width=\"5\"/>" << true << 0 << 20;
    QTest::newRow("width 21") << "<xsi_2 width=\"21\"/>" << true << 0 << 21;
    QTest::newRow("width 5000") << "<xsi_2 width=\"5000\"/>" << true << 0 << 1000;
    QTest::newRow("vsl_index 30") << "<xsi_2 vsl_index=\"30\"/>" << true << 15 << 40;
    QTest::newRow("vsl_index -3") << "<xsi_2 vsl_index=\"-3\"/>" << true << 0 << 40;
    QTest::newRow("hidden") << "<xsi_2 visible=\"0\" vsl_index=\"4\" width=\"50\"/>" << false << 4 << 50;
}

void TstPhyvalOption::headview()
{
    QFETCH(QString, entry);
    QFETCH(bool, visible);
    QFETCH(int, vslIndex);
    QFETCH(int, width);
    RDispOption option;
    load(option, "<disp_option><headview>" + entry + "</headview></disp_option>");
    QCOMPARE(option.headview[2].visible, visible);
    QCOMPARE(option.headview[2].vsl_index, vslIndex);
    QCOMPARE(option.headview[2].width, width);
}

// The chain keeps the order of the names. Unknown and empty names are dropped, "none" stays as a
// kind of its own, and a repeated kind is kept only at its first place.
void TstPhyvalOption::group_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("chain");
    QTest::newRow("drct then channel") << QStringList{"drct", "channel"} << QStringList{"drct", "channel"};
    QTest::newRow("channel then drct") << QStringList{"channel", "drct"} << QStringList{"channel", "drct"};
    QTest::newRow("three kinds") << QStringList{"idtype", "channel", "drct"}
                                 << QStringList{"idtype", "channel", "drct"};
    QTest::newRow("unknown names skipped") << QStringList{"colour", "drct", ""} << QStringList{"drct"};
    QTest::newRow("none is a kind") << QStringList{"none", "channel"} << QStringList{"none", "channel"};
    // Each repeated kind would split the tree again by the same property.
    QTest::newRow("channel repeated") << QStringList{"channel", "channel", "drct", "channel"}
                                      << QStringList{"channel", "drct"};
}

// The two grouping queries must agree with the chain that was loaded.
void TstPhyvalOption::group()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, chain);
    RDispOption option;
    load(option, groupElement(names, names.size()));
    QCOMPARE(chainOf(option), chain);
    QCOMPARE(option.groupFactories.size(), chain.size());
    QCOMPARE(option.isGroupByChannel(), chain.contains("channel"));
    QCOMPARE(option.isGroupByDrct(), chain.contains("drct"));
}

// A forged count walks only the entries the file holds.
void TstPhyvalOption::groupCountBounded()
{
    // A count of 2000000000 with two entries still yields exactly those two levels, and count 1
    // stops after xsi_0.
    RDispOption option;
    load(option, groupElement({"channel", "drct"}, 2000000000));
    QCOMPARE(chainOf(option), (QStringList{"channel", "drct"}));
    RDispOption fewer;
    load(fewer, groupElement({"channel", "drct"}, 1));
    QCOMPARE(chainOf(fewer), QStringList{"channel"});
}

void TstPhyvalOption::maskCountBounded()
{
    RDispOption option;
    TWarningCatcher catcher;
    // The entry numbers have gaps (0, 7, 9), and the huge count is the only bound given, besides
    // the entries the element holds.
    load(option, "<disp_option><mask_id count=\"2000000000\"><xsi_0 id=\"291\"/><xsi_7 id=\"18446744073709551615\"/>"
                 "<xsi_9/></mask_id></disp_option>");
    // The expected result is 291 plus one key of 0, and the single warning shows that one of the
    // later entries is left out.
    QCOMPARE(option.mask_id, (QSet<unsigned long long>{291, 0}));
    QCOMPARE(catcher.warnings.size(), 1);
}

// A stored key that names no CAN message is left out with one warning for
// the load, never cut down to the key of another message; the good keys
// beside it stay.
void TstPhyvalOption::maskKeyNamingNoMessage_data()
{
    QTest::addColumn<QString>("ids");
    QTest::addColumn<int>("leftOut");

    // "1099511627776" is 1 << 40. Each row's key is expected to be dropped, not masked down to a
    // valid key.
    QTest::newRow("bit 40") << "1099511627776" << 1;
    QTest::newRow("identifier 0x20000000") << "536870912" << 1;
    QTest::newRow("standard 0x800") << "2048" << 1;
    QTest::newRow("channel 5") << QString::number((5ULL << 61) | 0x123) << 1;
    QTest::newRow("three bad keys") << "1099511627776 536870912 2048" << 3;
}

void TstPhyvalOption::maskKeyNamingNoMessage()
{
    QFETCH(QString, ids);
    QFETCH(int, leftOut);

    // This key is expected to survive every row, showing that good keys are kept beside the bad
    // ones.
    unsigned long long const good = (3ULL << 61) | (1ULL << 57) | 0x1FFFFFFF;
    QStringList const bad = ids.split(' ');
    // The good key is always xsi_0, and the bad keys follow as xsi_1 and onward.
    QString entries = QStringLiteral("<xsi_0 id=\"%1\"/>").arg(good);
    for (int i = 0; i < bad.size(); ++i)
        entries += QStringLiteral("<xsi_%1 id=\"%2\"/>").arg(i + 1).arg(bad.at(i));
    RDispOption option;
    TWarningCatcher catcher;
    // The count is exact here, unlike in the bounded-count tests.
    load(option, QStringLiteral("<disp_option><mask_id count=\"%1\">%2</mask_id></disp_option>")
                     .arg(bad.size() + 1)
                     .arg(entries));
    QCOMPARE(option.mask_id, QSet<unsigned long long>{good});
    QCOMPARE(catcher.warnings.size(), 1);
    // One warning per load, with the number of keys left out. "three bad keys" expects "3 masked
    // key(s) left out", not three warnings.
    QVERIFY2(catcher.warnings.first().contains(QStringLiteral("%1 masked key(s) left out").arg(leftOut)),
             qPrintable(catcher.warnings.first()));
}

// Appending and then removing the only group leaves no chain, and saving writes an empty group
// element with count 0.
void TstPhyvalOption::switchedOffGroupSavesNone()
{
    RDispOption option;
    option.appendGroup(&TGroup_channel::create, nullptr);
    option.removeGroup(&TGroup_channel::create, nullptr);
    QVERIFY(chainOf(option).isEmpty());
    QVERIFY(saved(option).contains("<group count=\"0\"/>"));
}

void TstPhyvalOption::exportImport()
{
    QTemporaryDir dir;
    QString const path = dir.filePath("phyval.opt");
    RDispOption option;
    option.period = 1234;
    option.mask_id.insert(77);
    option.appendGroup(&TGroup_idtype::create, nullptr);
    option.exportTo(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The exported file's root is "datadetail", not the "phyvaldetail" of the project section.
    QVERIFY(file.readAll().contains("<datadetail>"));

    RDispOption back;
    back.importFrom(path);
    QCOMPARE(back.period, 1234);
    QCOMPARE(back.mask_id, QSet<unsigned long long>{77});
    QCOMPARE(chainOf(back), QStringList{"idtype"});

    RDispOption untouched;
    // Importing a file that does not exist leaves the option at its defaults.
    untouched.importFrom(dir.filePath("missing.opt"));
    QCOMPARE(untouched.period, 500);
}

QTEST_GUILESS_MAIN(TstPhyvalOption)
#include "tst_phyvaloption.moc"
