/*
 * Tests the packing of a version word and the functions that read it back as bytes, text, a number
 * or a plug-in list. makeAppVerion puts major, minor, patch and plug-in into one byte each, lowest
 * byte first. The data rows also pin down outputs that look odd, such as two versions producing
 * the same text, so that any change to the formatting fails a test.
 */
#include <quillon/appversion.h>

#include <QtTest>

using namespace NS_UTLib;

class TestAppVersion : public QObject
{
    Q_OBJECT

private slots:
    void packAndUnpack()
    {
        // Major goes in bits 0-7, minor in 8-15, patch in 16-23 and plug-in in 24-31. For example,
        // 10, 2, 0, 3 packs to 0x03 00 02 0A.
        QCOMPARE(makeAppVerion(1, 1, 0, 0), 0x00000101u);
        QCOMPARE(makeAppVerion(10, 2, 0, 3), 0x0300020Au);
        QCOMPARE(makeAppVerion(255, 254, 253, 252), 0xFCFDFEFFu);
        unsigned char major = 0, minor = 0, patch = 0, plugin = 0;
        retvAppVerion(0x0300020A, major, minor, patch, plugin);
        QCOMPARE(int(major), 10);
        QCOMPARE(int(minor), 2);
        QCOMPARE(int(patch), 0);
        QCOMPARE(int(plugin), 3);
        QCOMPARE(getPluginNumber(0x0300020A), 3u);
        // getPluginNumber returns the whole top byte, so 0xFF000000 gives 255.
        QCOMPARE(getPluginNumber(0xFF000000), 255u);
    }

    void description_data()
    {
        QTest::addColumn<uint>("word");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // The text is the major number, a point, then minor and patch written with no separator.
        // So 1.11.2 and 1.1.12 both read "1.112", and only the word tells them apart.
        QTest::newRow("1.1.0") << makeAppVerion(1, 1, 0, 0) << "1.10" << 1.1;
        QTest::newRow("2.3.15") << makeAppVerion(2, 3, 15, 0) << "2.315" << 2.3 + 0.15;
        QTest::newRow("1.11.2") << makeAppVerion(1, 11, 2, 0) << "1.112" << 1 + 1.1 + 0.02;
        QTest::newRow("1.1.12") << makeAppVerion(1, 1, 12, 0) << "1.112" << 1.1 + 0.12;
        // Setting the plug-in byte to 0xFF changes neither the text nor the value.
        QTest::newRow("plug-in byte ignored") << makeAppVerion(3, 0, 7, 0xFF) << "3.07" << 3.07;
    }
    void description()
    {
        QFETCH(uint, word);
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(getAppVerOnlyDesc(word), text);
        // QCOMPARE on doubles allows a small relative difference, so these rows tolerate rounding
        // in the sum. valueIsComputedInOrder below checks the exact bits instead.
        QCOMPARE(getAppVerOnlyVal(word), value);
    }

    void valueIsComputedInOrder()
    {
        // (major + minor * 0.1) + patch * 0.01, exactly as stored by the binary log.
        const unsigned int word = makeAppVerion(1, 1, 0, 0);
        // This uses exact ==, so the order of the additions matters. 1 + 1 * 0.1 must equal the
        // literal 1.1 bit for bit.
        QVERIFY(getAppVerOnlyVal(word) == 1.1);
        QVERIFY(getAppVerOnlyVal(makeAppVerion(0, 3, 3, 0)) == (0.0 + 3 * 0.1) + 3 * 0.01);
    }

    void plugins_data()
    {
        QTest::addColumn<int>("plugin");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("text");
        QTest::newRow("j1939 and canopen") << 5 << "\n"
                                           << "\nj1939 plugin\nCANOpen plugin";
        // The plug-in byte is read as bit flags. Bit 1 names j1939, bit 2 the ios15765 plug-in,
        // whose text starts with a blank, and bit 4 CANOpen. Each name follows the prefix. For
        // example, 7 with an empty prefix joins all three names directly, so the ios15765 name
        // brings its own space.
        QTest::newRow("iso keeps its blank") << 2 << ","
                                             << ", ios15765 plugin";
        QTest::newRow("all three") << 7 << ""
                                   << "j1939 plugin ios15765 pluginCANOpen plugin";
        QTest::newRow("bit 27 means nothing") << 8 << "\n"
                                              << "";
        QTest::newRow("none") << 0 << "\n"
                              << "";
    }
    void plugins()
    {
        QFETCH(int, plugin);
        QFETCH(QString, prefix);
        QFETCH(QString, text);
        // Every row uses a 1.1.0 word, so the version bytes cannot affect the plug-in text.
        QCOMPARE(getAppPluginDesc(makeAppVerion(1, 1, 0, static_cast<unsigned char>(plugin)), prefix), text);
    }
};

QTEST_APPLESS_MAIN(TestAppVersion)
#include "tst_appversion.moc"
