/*
 * Checks the XML persistence of the serial configuration and transmit pack: the layout and
 * defaults a default RUsartConfig writes, save and load round trips, the clamping and fallbacks
 * that load applies, and the 8-bit cut of txproperty. Helpers load a config from the element usart
 * on top of a starting config, build one with every field off its default, and compare two configs
 * field by field.
 */
#include <pandrel/usartpack.h>

#include "xmltext.h"

#include <QtTest>

using namespace NS_Pandrel;
using NS_UTLib::TXmlLoader;
using NS_UTLib::TXmlWriter;

namespace {

// A configuration loaded from the element "usart" of `xml`, starting from `start`.
RUsartConfig loadedConfig(QString const& xml, RUsartConfig const& start = RUsartConfig())
{
    // Loading into the copied start lets anything the XML omits keep its start value.
    TXmlLoader loader(xml);
    RUsartConfig config(start);
    config.load(loader, QStringLiteral("usart"));
    return config;
}

// Each field differs from what defaultConfigSaved expects, so a round trip cannot pass by
// reloading defaults; 4000000000 exceeds the signed 32-bit range and t15 is negative, testing both
// ends.
RUsartConfig changedConfig()
{
    RUsartConfig c;
    c.protocol = 2;
    c.listen_only = true;
    c.txmsg_rollback = false;
    c.actv_tres = true;
    c.actv_dmarx = true;
    c.stop_bit_count = 2;
    c.parity = 1;
    c.data_bit_count = 3;
    c.baudrate = 4000000000u;
    c.auto_t15_t35 = false;
    c.t15 = -1;
    c.t35 = 1234;
    c.tx_method = 5;
    c.count = 3;
    for (int i = 0; i < RUsartConfig::AddrCount; ++i)
        c.addr[i] = quint8(0xF0 + i);
    c.block = false;
    c.valid = true;
    return c;
}

// QCOMPARE returns from this helper, not from the test: the failure is recorded, but the calling
// test goes on.
void compareConfigs(RUsartConfig const& a, RUsartConfig const& b)
{
    QCOMPARE(a.protocol, b.protocol);
    QCOMPARE(a.listen_only, b.listen_only);
    QCOMPARE(a.txmsg_rollback, b.txmsg_rollback);
    QCOMPARE(a.actv_tres, b.actv_tres);
    QCOMPARE(a.actv_dmarx, b.actv_dmarx);
    QCOMPARE(a.stop_bit_count, b.stop_bit_count);
    QCOMPARE(a.parity, b.parity);
    QCOMPARE(a.data_bit_count, b.data_bit_count);
    QCOMPARE(a.baudrate, b.baudrate);
    QCOMPARE(a.auto_t15_t35, b.auto_t15_t35);
    QCOMPARE(a.t15, b.t15);
    QCOMPARE(a.t35, b.t35);
    QCOMPARE(a.tx_method, b.tx_method);
    QCOMPARE(a.count, b.count);
    for (int i = 0; i < RUsartConfig::AddrCount; ++i)
        QCOMPARE(a.addr[i], b.addr[i]);
    QCOMPARE(a.block, b.block);
    QCOMPARE(a.valid, b.valid);
}

} // namespace

class TestUsartPack : public QObject
{
    Q_OBJECT

private slots:
    // What a default configuration writes, read back attribute by attribute.
    void defaultConfigSaved()
    {
        // Written layout: flags on usart, line settings on its child common, and under mbus the
        // tx_method with a filter holding count, block and indexed address items.
        TXmlWriter writer(QStringLiteral("r"));
        RUsartConfig().save(writer, QStringLiteral("usart"));
        TXmlLoader loader(savedText(writer));
        QVERIFY(loader.entry(QStringLiteral("usart"), TXmlLoader::HINT_SILENT));
        QString const none = QStringLiteral("missing");
        auto expect = [&](char const* name, char const* value) {
            QCOMPARE(loader.getAttr(QString::fromLatin1(name), none), QString::fromLatin1(value));
        };
        expect("valid", "0");
        expect("protocol", "0");
        expect("listen_only", "0");
        expect("txmsg_rollback", "1");
        expect("actv_tres", "0");
        expect("actv_dmarx", "0");
        QVERIFY(loader.entry(QStringLiteral("common"), TXmlLoader::HINT_SILENT));
        expect("stop_bit_count", "0");
        expect("parity", "0");
        expect("data_bit_count", "1");
        expect("baudrate", "9600");
        expect("auto_t15_t35", "1");
        expect("t15", "750");
        expect("t35", "50000");
        // Back to usart, so mbus is entered as a sibling of common.
        loader.exit();
        QVERIFY(loader.entry(QStringLiteral("mbus"), TXmlLoader::HINT_SILENT));
        expect("tx_method", "0");
        QVERIFY(loader.entry(QStringLiteral("filter"), TXmlLoader::HINT_SILENT));
        expect("count", "0");
        expect("block", "1");
        for (int i = 0; i < 8; ++i) {
            QVERIFY(loader.entry(i, TXmlLoader::HINT_SILENT));
            expect("addr", "0");
            loader.exit();
        }
        // No ninth item: the default writes eight address slots although count is 0.
        QVERIFY(!loader.entry(8, TXmlLoader::HINT_SILENT));
    }

    void configRoundTrip()
    {
        RUsartConfig const original = changedConfig();
        TXmlWriter writer(QStringLiteral("r"));
        original.save(writer, QStringLiteral("usart"));
        compareConfigs(loadedConfig(savedText(writer)), original);

        RUsartConfig copy;
        copy = original;
        compareConfigs(copy, original);
    }

    void configClamps_data()
    {
        // Rows start from a default config, so the other column stays 0; stop_bit_count is held to
        // 0..3 and count to 0..8, bounds included.
        QTest::addColumn<QString>("xml");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<int>("count");
        QTest::newRow("stop bits above 3") << "<common stop_bit_count=\"7\"/>" << 3 << 0;
        QTest::newRow("stop bits below 0") << "<common stop_bit_count=\"-2\"/>" << 0 << 0;
        QTest::newRow("count above 8") << "<mbus><filter count=\"12\"/></mbus>" << 0 << 8;
        QTest::newRow("count 8 kept") << "<mbus><filter count=\"8\"/></mbus>" << 0 << 8;
        // A negative count would let a reader of the addresses run backwards.
        QTest::newRow("negative count") << "<mbus><filter count=\"-3\"/></mbus>" << 0 << 0;
    }
    void configClamps()
    {
        QFETCH(QString, xml);
        QFETCH(int, stopBits);
        QFETCH(int, count);
        RUsartConfig const c = loadedConfig("<r><usart>" + xml + "</usart></r>");
        QCOMPARE(c.stop_bit_count, stopBits);
        QCOMPARE(c.count, count);
    }

    void missingPartsKeepValues()
    {
        RUsartConfig const start = changedConfig();
        // Without "common" and "mbus" only the outer attributes are read.
        RUsartConfig c = loadedConfig("<r><usart valid=\"1\" protocol=\"4\"/></r>", start);
        // Start had listen_only true, so the false below comes from reading the missing attribute,
        // not from start.
        QCOMPARE(c.protocol, 4);
        QVERIFY(!c.listen_only); // a missing attribute reads as 0
        QCOMPARE(c.baudrate, start.baudrate);
        QCOMPARE(c.t35, start.t35);
        QCOMPARE(c.tx_method, start.tx_method);
        QCOMPARE(c.count, start.count);

        // Missing attributes of present elements: auto_t15_t35 reads as
        // true, block as false; missing address items keep their bytes.
        c = loadedConfig(
            "<r><usart><common/><mbus><filter count=\"2\"><xsi_1 addr=\"300\"/></filter></mbus></usart></r>", start);
        QVERIFY(c.auto_t15_t35);
        QVERIFY(!c.block);
        // A present common lacking baudrate gives 0, neither the start value nor the default 9600.
        QCOMPARE(c.baudrate, 0u);
        QCOMPARE(int(c.addr[0]), 0xF0);
        // xsi_1 fills addr[1] although it is the filter's only child, so items are matched by
        // name; 300 keeps only its low byte, 0x2C.
        QCOMPARE(int(c.addr[1]), 300 & 0xFF);
        QCOMPARE(int(c.addr[7]), 0xF7);

        // No element at all: nothing changes.
        compareConfigs(loadedConfig("<r/>", start), start);
    }

    void txpackRoundTrip()
    {
        // Arguments fill hardlink, protocol, channel and data in that order, as the checks after
        // loading show.
        RUsartTxpack pack(EUsartHardlink(1), EUsartProtocol(2), 3, QByteArray::fromHex("00FF10"));
        pack.txcmd = 1;
        pack.txproperty = 0xAB;
        TXmlWriter writer(QStringLiteral("r"));
        pack.save(writer, QStringLiteral("tx"));
        TXmlLoader loader(savedText(writer));
        RUsartTxpack back;
        back.load(loader, QStringLiteral("tx"));
        QCOMPARE(int(back.hardlink), 1);
        QCOMPARE(int(back.protocol), 2);
        QCOMPARE(back.txcmd, 1);
        QCOMPARE(int(back.txproperty), 0xAB);
        QCOMPARE(back.channel, 3);
        QCOMPARE(back.data, QByteArray::fromHex("00FF10"));
    }

    void txpropertyCutTo8Bits()
    {
        // 513 is 0x201, so the low 8 bits leave 1; mixed-case hex in data still parses.
        TXmlLoader loader(QStringLiteral("<r><tx txproperty=\"513\" data=\"0a0B\"/></r>"));
        RUsartTxpack back;
        back.load(loader, QStringLiteral("tx"));
        QCOMPARE(int(back.txproperty), 1);
        QCOMPARE(back.data, QByteArray::fromHex("0A0B"));
    }

    void packDefaults()
    {
        RUsartTxpack const tx;
        QCOMPARE(int(tx.hardlink), 0);
        QCOMPARE(tx.txcmd, 0);
        QVERIFY(tx.data.isEmpty());
        RUsartRxpack const rx;
        // Rx defaults are code1 1 and code2 0, so a fresh pack is not all zero.
        QCOMPARE(rx.code1, 1u);
        QCOMPARE(rx.code2, 0u);
        QCOMPARE(rx.timestamp, 0ull);
    }
};

QTEST_APPLESS_MAIN(TestUsartPack)
#include "tst_usartpack.moc"
