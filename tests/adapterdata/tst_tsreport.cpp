/*
 * Checks the time-stamp report containers: TTsval pairs, TTsGrping named lists of pairs, and
 * TTsReport, which keeps a time base and files groups by name. Groups go in as heap pointers that
 * the report takes over, so replacing one by name must free the old group exactly once.
 */
#include <pandrel/tsreport.h>

#include <QtTest>

using namespace NS_Pandrel;

class TestTsReport : public QObject
{
    Q_OBJECT

private slots:
    void pairs()
    {
        TTsval const zero;
        QCOMPARE(zero.first, 0);
        QCOMPARE(zero.second, 0);
        // One value sets both ends of the pair.
        TTsval const point(5);
        QCOMPARE(point.first, 5);
        QCOMPARE(point.second, 5);
        TTsval const span(-1, 0x7FFFFFFFFFFFFFFFll);
        TTsval copy;
        copy = span;
        QCOMPARE(copy.first, -1);
        QCOMPARE(copy.second, 0x7FFFFFFFFFFFFFFFll);
    }

    void groupKeepsOrder()
    {
        TTsGrping group(QStringLiteral("rx"), 4);
        group.append(new TTsval(1, 2));
        group.append(TTsval(3));
        QCOMPARE(group.entries.size(), 2);
        QCOMPARE(group.at(0)->second, 2);
        QCOMPARE(group.value(1)->first, 3);
        QCOMPARE(group.name, QStringLiteral("rx"));
        // The second argument, even when negative, adds no entries; only appends do.
        TTsGrping none(QStringLiteral("none"), -3);
        QVERIFY(none.entries.isEmpty());
    }

    void reportFilesGroupsByName()
    {
        NS_UTLib::TRTCVal base;
        base.rtc = 1234;
        base.offset = 99;
        TTsReport report(base);
        QCOMPARE(report.timeBase.rtc, 1234ull);
        QCOMPARE(report.timeBase.offset, 99ull);

        for (char const* name : {"b", "B", "a"})
            report.append(new TTsGrping(QString::fromLatin1(name), 0));
        // Names sort case-sensitively with upper case first, and lookups match case exactly,
        // returning null when a name is absent.
        QCOMPARE(report.listOfFlags(), (QStringList{"B", "a", "b"}));
        QVERIFY(report.contains(QStringLiteral("a")));
        QVERIFY(!report.contains(QStringLiteral("A")));
        QVERIFY(!report.value(QStringLiteral("A")));

        // A second group under a taken name replaces (and frees) the first;
        // the sanitizer build checks that nothing is freed twice or leaked.
        auto* second = new TTsGrping(QStringLiteral("a"), 0);
        second->append(TTsval(7));
        report.append(second);
        QCOMPARE(report.groups.size(), 3);
        QCOMPARE(report.value(QStringLiteral("a")), second);
        // The filed group must not be freed here, or the lookup below would read freed memory.
        report.append(second); // the same group again changes nothing
        QCOMPARE(report.value(QStringLiteral("a"))->at(0)->first, 7);
    }
};

QTEST_APPLESS_MAIN(TestTsReport)
#include "tst_tsreport.moc"
