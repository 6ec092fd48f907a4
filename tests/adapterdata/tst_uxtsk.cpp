/*
 * Checks the task and request values handed to a driver, and the real-time option stored in XML.
 * TUxTsk carries a code, request bytes, a response flag, response bytes and an aux number, and
 * must copy by value and survive a QVariant. THstRequest carries a code and bytes. TRTOption saves
 * a period and loads it back clamped into a range.
 */
#include <pandrel/uxtsk.h>

#include "xmltext.h"

#include <QtTest>

using namespace NS_Pandrel;
using NS_UTLib::TXmlLoader;
using NS_UTLib::TXmlWriter;

class TestUxTsk : public QObject
{
    Q_OBJECT

private slots:
    void constructors()
    {
        TUxTsk const plain;
        QVERIFY(!plain.needResponse);
        QCOMPARE(int(plain.code), 0);
        QVERIFY(plain.request.isEmpty());
        QVERIFY(plain.response.isEmpty());
        QCOMPARE(plain.aux, 0);

        // Without a byte list the request stays empty and aux stays zero, whichever flag is given.
        TUxTsk const bare(0x21, true);
        QVERIFY(bare.needResponse);
        QCOMPARE(int(bare.code), 0x21);
        QVERIFY(bare.request.isEmpty());
        QCOMPARE(bare.aux, 0);

        QVector<unsigned char> const bytes{1, 2, 3};
        TUxTsk const withBytes(5, bytes, false);
        QCOMPARE(int(withBytes.code), 5);
        QVERIFY(!withBytes.needResponse);
        QCOMPARE(withBytes.request, bytes);
        QCOMPARE(withBytes.aux, 0);
    }

    // The driver thread writes the response into the caller's task; a copy
    // taken afterwards carries it, and writing the copy leaves the original.
    void copyCarriesResponse()
    {
        TUxTsk task(0x30, {0xAA}, true);
        task.response = {0x10, 0x20};
        task.aux = 7;
        TUxTsk copy(task);
        QCOMPARE(copy.response, task.response);
        QCOMPARE(copy.request, task.request);
        QCOMPARE(copy.aux, 7);
        TUxTsk assigned;
        assigned = task;
        QCOMPARE(assigned.response, (QVector<unsigned char>{0x10, 0x20}));
        QVERIFY(assigned.needResponse);
        copy.response[0] = 0x99;
        QCOMPARE(int(task.response[0]), 0x10);
    }

    // Tasks travel by value through queued signals.
    void travelsAsVariant()
    {
        TUxTsk task(0x42, {9}, true);
        task.response = {8};
        // QVariant::fromValue and value<TUxTsk>() need TUxTsk known to Qt's metatype system.
        TUxTsk const back = QVariant::fromValue(task).value<TUxTsk>();
        QCOMPARE(int(back.code), 0x42);
        QCOMPARE(back.request, task.request);
        QCOMPARE(back.response, task.response);
    }

    void hostRequest()
    {
        THstRequest const empty;
        QCOMPARE(int(empty.code), 0);
        QVERIFY(empty.bytes.isEmpty());
        THstRequest const coded(3);
        QCOMPARE(int(coded.code), 3);
        QVERIFY(coded.bytes.isEmpty());
        THstRequest request(4, {1, 2});
        THstRequest const copy(request);
        QCOMPARE(int(copy.code), 4);
        QCOMPARE(copy.bytes, (QVector<unsigned char>{1, 2}));
    }

    void rtOptionSaved()
    {
        TXmlWriter writer(QStringLiteral("r"));
        // A default-constructed option saves its period as 50; the saved text is loaded back and
        // the attribute read as a string.
        TRTOption().save(writer);
        TXmlLoader loader(savedText(writer));
        QVERIFY(loader.entry(QStringLiteral("rtopt"), TXmlLoader::HINT_SILENT));
        QCOMPARE(loader.getAttr(QStringLiteral("rst_period"), QString()), QStringLiteral("50"));
    }

    void rtOptionLoaded_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<uint>("period");
        // Load clamps the attribute into 5 to 1000, so 2 becomes 5 and 5000 becomes 1000. A
        // missing attribute reads as the lower bound 5, and only a missing element leaves the
        // period as it was.
        QTest::newRow("in range") << "<rtopt rst_period=\"200\"/>" << 200u;
        QTest::newRow("below 5") << "<rtopt rst_period=\"2\"/>" << 5u;
        QTest::newRow("above 1000") << "<rtopt rst_period=\"5000\"/>" << 1000u;
        QTest::newRow("attribute missing") << "<rtopt/>" << 5u;
        QTest::newRow("element missing") << "<other rst_period=\"300\"/>" << 77u;
    }
    void rtOptionLoaded()
    {
        QFETCH(QString, xml);
        QFETCH(uint, period);
        // Each row's element is wrapped in a root so the loader finds it as a child.
        TXmlLoader loader("<r>" + xml + "</r>");
        TRTOption option;
        // 77 lies in range and differs from 5 and 50, so the element-missing row shows that load
        // left the field untouched.
        option.period = 77;
        option.load(loader);
        QCOMPARE(option.period, period);
    }
};

QTEST_APPLESS_MAIN(TestUxTsk)
#include "tst_uxtsk.moc"
