/*
 * Table-driven checks of two text helpers: ethIP2Text writes a 32-bit address as four dotted
 * decimals, most significant byte first, and uint2HexText writes a value as upper-case hex after
 * "0x", zero-padded up to the given width but never cut.
 */
#include <bexwall/addrtext.h>

#include <QtTest>

class TstAddrText : public QObject
{
    Q_OBJECT

private slots:
    void ethIP2Text_data()
    {
        QTest::addColumn<unsigned int>("address");
        QTest::addColumn<QString>("text");
        // The high byte 0x01 comes first in the text.
        QTest::newRow("bytes 1 2 3 4") << 0x01020304u << "1.2.3.4";
        QTest::newRow("zero") << 0u << "0.0.0.0";
        QTest::newRow("all ones") << 0xFFFFFFFFu << "255.255.255.255";
        // 0xC0A8000A splits into the bytes 0xC0 = 192, 0xA8 = 168, 0x00 and 0x0A = 10.
        QTest::newRow("no leading zeros") << 0xC0A8000Au << "192.168.0.10";
    }
    void ethIP2Text()
    {
        QFETCH(unsigned int, address);
        QFETCH(QString, text);
        QCOMPARE(NS_UTLib::ethIP2Text(address), text);
    }

    void uint2HexText_data()
    {
        QTest::addColumn<qulonglong>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::newRow("padded") << 255ULL << 4 << "0x00FF";
        // 2748 is 0xABC; its three digits exceed width 2 and are all kept.
        QTest::newRow("never cut") << 2748ULL << 2 << "0xABC";
        QTest::newRow("zero width") << 0ULL << 0 << "0x0";
        // All 16 digits appear although the width asks for only 8.
        QTest::newRow("64 bits") << 0xFEDCBA9876543210ULL << 8 << "0xFEDCBA9876543210";
        // A negative Qt field width pads on the right.
        QTest::newRow("negative width") << 0xAULL << -3 << "0xA00";
    }
    void uint2HexText()
    {
        QFETCH(qulonglong, value);
        QFETCH(int, width);
        QFETCH(QString, text);
        QCOMPARE(NS_UTLib::uint2HexText(value, width), text);
    }
};

// The helpers need no application object.
QTEST_APPLESS_MAIN(TstAddrText)
#include "tst_addrtext.moc"
