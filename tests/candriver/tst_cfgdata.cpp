/*
 * Checks the CAN driver configuration record: channel counts per hardware type and per program,
 * the defaults of a CAN channel, the XML that save writes and load reads, filling a channel from a
 * device payload, and the helpers that save and load a whole record as a file. Records are built
 * with profileOf and moved through XML with xmlOf and loadFrom, so each load test sees either what
 * save writes or a hand-made document. The file helpers report errors as events posted to the
 * application object. TErrCatcher collects these, and the tests pump the event loop before they
 * look. Data-driven slots keep their expected values in the matching _data tables.
 */
#include <bexwall/cfgdata.h>

#include <gvxclass/event.h>
#include <quillon/xmlio.h>
#include <zendrip/linknames.h>

#include <QTemporaryDir>
#include <QtTest>

#include "limitedchild.h"

using namespace NS_CANDriver;
using NS_Pandrel::EUsartHardlink;
using NS_UTLib::TXmlLoader;
using NS_UTLib::TXmlWriter;

// Lets QVector<int> be a QTest column and be read back with QFETCH; the count rows depend on it.
Q_DECLARE_METATYPE(QVector<int>)

namespace {

// Builds a program profile from a kind and a plug-in byte. The plug-in defaults to 0, and
// programCounts shows it can change the counts: kind 2 gets a K-line port only with plug-in 4.
RAppProfile profileOf(unsigned int kind, unsigned int plugin = 0)
{
    RAppProfile profile;
    profile.kind = kind;
    profile.plugin = plugin;
    return profile;
}

// Writes the record under a root named LqCANCfg and returns the text; the load tests and
// analyserRecordWritesEmptyGroups read it from that root.
QString xmlOf(RCfgData const& cfg)
{
    TXmlWriter writer(QStringLiteral("LqCANCfg"));
    cfg.save(writer);
    QString text;
    writer.save(text);
    return text;
}

// QVERIFY returns from this helper only, not from the calling test. A parse failure is still
// recorded, but the caller carries on, and load runs only when the loader is valid.
void loadFrom(RCfgData& cfg, QString const& xml)
{
    TXmlLoader loader(xml);
    QVERIFY(loader.isValid());
    cfg.load(loader);
}

// Every field of a channel, the filter set included.
void compareChannels(RBscanConfig const& a, RBscanConfig const& b)
{
    QCOMPARE(a.baudrate, b.baudrate);
    QCOMPARE(a.swj, b.swj);
    QCOMPARE(a.tseg1, b.tseg1);
    QCOMPARE(a.tseg2, b.tseg2);
    QCOMPARE(a.sam, b.sam);
    QCOMPARE(a.brp, b.brp);
    QCOMPARE(a.hilospd, b.hilospd);
    QCOMPARE(a.mark_ack, b.mark_ack);
    QCOMPARE(a.roll_back, b.roll_back);
    QCOMPARE(a.auto_rec_busoff, b.auto_rec_busoff);
    QCOMPARE(a.actv_tres, b.actv_tres);
    QCOMPARE(a.valid, b.valid);
    QCOMPARE(a.pss_property.method, b.pss_property.method);
    // Sizes are compared first so the loop indexes both lists in range. The entries are pointers,
    // so their id and mask are compared through them, not the pointers themselves.
    QCOMPARE(a.pss_property.entries.size(), b.pss_property.entries.size());
    for (int i = 0; i < a.pss_property.entries.size(); ++i) {
        QCOMPARE(a.pss_property.entries[i]->id, b.pss_property.entries[i]->id);
        QCOMPARE(a.pss_property.entries[i]->msk, b.pss_property.entries[i]->msk);
    }
}

// Collects the error events posted to the application object.
class TErrCatcher : public QObject
{
public:
    // Filters the application object while the catcher lives; the destructor removes the filter,
    // so a catcher on a test's stack leaves nothing behind.
    TErrCatcher() { QCoreApplication::instance()->installEventFilter(this); }
    ~TErrCatcher() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only events aimed at the application object and carrying the error event type are
        // collected; all others pass unseen.
        if (watched == QCoreApplication::instance() && int(event->type()) == NS_GvxClass::EVT_ERR) {
            // The type check just above is what makes this downcast to TEvtErr valid.
            auto const* err = static_cast<NS_GvxClass::TEvtErr*>(event);
            kinds.append(err->kind());
            texts.append(err->text());
        }
        // Returning false lets every event reach its normal handler; the catcher only watches.
        return false;
    }

    // Kinds and texts are appended together, so index i of both lists belongs to the same error.
    QVector<int> kinds;
    QStringList texts;
};

} // namespace

class TstCfgData : public QObject
{
    Q_OBJECT

private slots:
    void channelDefaults()
    {
        // With these defaults the bit-rate check works out as 8 × (1 + 14 + 3) = 144, and 36000000
        // / 144 = 250000.
        RBscanConfig const ch;
        QCOMPARE(ch.baudrate, 250000u);
        QCOMPARE(ch.swj, quint8(1));
        QCOMPARE(ch.tseg1, quint8(14));
        QCOMPARE(ch.tseg2, quint8(3));
        QCOMPARE(ch.sam, quint8(1));
        QCOMPARE(ch.brp, 8u);
        QCOMPARE(ch.hilospd, 0);
        QVERIFY(ch.mark_ack && ch.roll_back && ch.auto_rec_busoff && ch.valid);
        QVERIFY(!ch.actv_tres);
        QVERIFY(ch.pss_property.entries.isEmpty());
        // 36 MHz / (brp * (1 + tseg1 + tseg2)) is the default bit rate.
        QCOMPARE(36000000u / (ch.brp * (1u + ch.tseg1 + ch.tseg2)), ch.baudrate);
        // A default hardware parameter is type 224, which the hardware table lists as the virtual
        // adapter.
        QCOMPARE(RHardParameter().type, 224);
    }

    // Per hardware type: description, link name, CAN, RS232, RS485, K-line
    // counts and whether channel 0 may run low-speed.
    void hardwareTable_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QVector<int>>("counts");
        QTest::addColumn<bool>("lowSpeed");
        // Each row is named by its code, so a failure report names the type, for example 243.
        auto row = [](int code, char const* desc, char const* link, QVector<int> counts, bool lowSpeed) {
            QTest::addRow("%d", code) << code << QString::fromLatin1(desc) << QString::fromLatin1(link) << counts
                                      << lowSpeed;
        };
        row(1, "Tarnvik", "Tarnvik", {2, 0, 0, 0}, true);
        row(2, "Merlask", "Merlask", {2, 0, 0, 1}, true);
        row(7, "Doskary", "Fenlowe", {2, 0, 0, 0}, false);
        row(16, "Brastel-C1", "WYNQ_GHWDEV0", {1, 0, 0, 0}, false);
        row(17, "Guldrin", "WYNQ_GHWDEV0", {1, 0, 0, 0}, false);
        row(18, "PORVA", "WYNQ_GHWDEV2", {4, 0, 0, 0}, false);
        row(19, "NuMOR", "WYNQ_GHWDEV2", {4, 0, 0, 0}, false);
        row(20, "TRAMSOLT", "WYNQ_GHWDEV1", {1, 1, 1, 0}, false);
        row(216, "VOsti202", "Merlask", {2, 0, 0, 0}, false);
        row(217, "BESOLK", "Merlask", {2, 0, 0, 1}, true);
        row(224, "Virtual", "UNKNOWN", {2, 0, 0, 0}, false);
        row(225, "playback demo show", "UNKNOWN", {2, 0, 0, 0}, false);
        row(240, "Tarnvik(Deprecated)", "Tarnvik", {2, 0, 0, 0}, false);
        row(241, "Merlask(Deprecated)", "Merlask", {2, 0, 0, 0}, false);
        row(242, "Merlask(Cycle)", "Merlask", {2, 0, 0, 1}, false);
        row(243, "Tarnvik(Cycle)", "Tarnvik", {2, 0, 0, 0}, false);
        // Codes not in the table, 0 and a negative one included, fall back to the entry spelt
        // UNKNONW, with link UNKNOWN, two CAN channels and no serial ports.
        row(21, "UNKNONW", "UNKNOWN", {2, 0, 0, 0}, false);
        row(0, "UNKNONW", "UNKNOWN", {2, 0, 0, 0}, false);
        row(-1, "UNKNONW", "UNKNOWN", {2, 0, 0, 0}, false);
    }
    void hardwareTable()
    {
        QFETCH(int, code);
        QFETCH(QString, description);
        QFETCH(QString, link);
        QFETCH(QVector<int>, counts);
        QFETCH(bool, lowSpeed);
        // The same code is also used unsigned; -1 becomes 4294967295 and must still map to the
        // unknown entry.
        unsigned int const type = unsigned(code);
        QCOMPARE(RHardParameter::getHardDescription(code), description);
        QCOMPARE(RHardParameter::getDrvLink(type), link);
        QCOMPARE(RHardParameter(code).getDrvLink(), link);
        QCOMPARE(RCfgData::DEV_COUNT_BSCAN(type), counts[0]);
        QCOMPARE(RCfgData::DEV_COUNT_RS232(type), counts[1]);
        QCOMPARE(RCfgData::DEV_COUNT_RS485(type), counts[2]);
        QCOMPARE(RCfgData::DEV_COUNT_RSKLN(type), counts[3]);
        QCOMPARE(RCfgData::DEV_COUNT_RSLIN(type), 0);
        // The USART hardlink values map onto the counts as follows: 0 gives the RS485 count, 1 the
        // RS232 count and 3 the K-line count, while 2 and -1 give no ports, matching the zero LIN
        // count above.
        QCOMPARE(RCfgData::DEV_USART_COUNT(EUsartHardlink(0), type), counts[2]);
        QCOMPARE(RCfgData::DEV_USART_COUNT(EUsartHardlink(1), type), counts[1]);
        QCOMPARE(RCfgData::DEV_USART_COUNT(EUsartHardlink(2), type), 0);
        QCOMPARE(RCfgData::DEV_USART_COUNT(EUsartHardlink(3), type), counts[3]);
        QCOMPARE(RCfgData::DEV_USART_COUNT(EUsartHardlink(-1), type), 0);
        // Only channel 0 can ever be low-speed; channel 1 is refused for every type.
        QCOMPARE(RCfgData::BE_VALID_DEV_BSCAN_LOSPEED(0, type), lowSpeed);
        QVERIFY(!RCfgData::BE_VALID_DEV_BSCAN_LOSPEED(1, type));
        // Only code 1 permits running on board; every other row refuses, including the deprecated
        // and cycle variants that share its link name.
        QCOMPARE(RHardParameter(code).isRunOnBoardPermitted(), code == 1);
    }

    // Every adapter's link name is one the kernel driver registers.
    void linkNamesAgreeWithKernelDriver()
    {
        QStringList registered;
        // Each kernel path must start with the device prefix; mid(12) drops its twelve characters
        // (a backslash, DosDevices and a backslash) and leaves the link name.
        for (NS_Zendrip::RLinkName const& entry : NS_Zendrip::LINK_NAMES) {
            QString const path = QString::fromWCharArray(entry.path);
            QVERIFY(path.startsWith(QStringLiteral("\\DosDevices\\")));
            registered.append(path.mid(12));
        }
        // All 256 one-byte codes are tried, not only the table rows, so a new type whose link name
        // is not registered fails here.
        for (unsigned int code = 0; code < 256; ++code) {
            QString const link = RHardParameter::getDrvLink(code);
            if (link != QStringLiteral("UNKNOWN"))
                QVERIFY2(registered.contains(link), qPrintable(link));
        }
    }

    void programCounts_data()
    {
        QTest::addColumn<unsigned int>("kind");
        QTest::addColumn<unsigned int>("plugin");
        // CAN, RS232, RS485, K-line, all serial, low-speed on channel 0
        QTest::addColumn<QVector<int>>("counts");
        // The all-serial column is the sum of RS232, RS485 and K-line: row 15 gives 1 + 1 + 0 = 2,
        // and row 240 gives 0 + 1 + 0 = 1.
        QTest::newRow("analyser 6") << 6u << 0u << QVector<int>{2, 0, 0, 0, 0, 0};
        QTest::newRow("0") << 0u << 0u << QVector<int>{2, 0, 0, 0, 0, 0};
        QTest::newRow("1") << 1u << 0u << QVector<int>{2, 0, 0, 0, 0, 1};
        QTest::newRow("2 without plug-in") << 2u << 0u << QVector<int>{2, 0, 0, 0, 0, 0};
        // Plug-in byte 4 adds one K-line port and allows low speed on channel 0 for kind 2;
        // without it kind 2 matches kind 0.
        QTest::newRow("2 with plug-in") << 2u << 4u << QVector<int>{2, 0, 0, 1, 1, 1};
        QTest::newRow("8") << 8u << 0u << QVector<int>{4, 0, 0, 0, 0, 0};
        QTest::newRow("9") << 9u << 0u << QVector<int>{4, 0, 0, 0, 0, 0};
        QTest::newRow("11") << 11u << 0u << QVector<int>{2, 0, 0, 1, 1, 0};
        QTest::newRow("15") << 15u << 0u << QVector<int>{1, 1, 1, 0, 2, 0};
        QTest::newRow("240") << 240u << 0u << QVector<int>{1, 0, 1, 0, 1, 0};
    }
    void programCounts()
    {
        QFETCH(unsigned int, kind);
        QFETCH(unsigned int, plugin);
        QFETCH(QVector<int>, counts);
        RAppProfile const p = profileOf(kind, plugin);
        QCOMPARE(RCfgData::APP_COUNT_BSCAN(p), counts[0]);
        QCOMPARE(RCfgData::APP_COUNT_RS232(p), counts[1]);
        QCOMPARE(RCfgData::APP_COUNT_RS485(p), counts[2]);
        QCOMPARE(RCfgData::APP_COUNT_RSKLN(p), counts[3]);
        QCOMPARE(RCfgData::APP_COUNT_USART_ALL(p), counts[4]);
        // The low-speed flag sits in the int vector, so any nonzero value there means allowed.
        QCOMPARE(RCfgData::BE_VALID_APP_BSCAN_LOSPEED(0, p), counts[5] != 0);
        QVERIFY(!RCfgData::BE_VALID_APP_BSCAN_LOSPEED(1, p));
        QCOMPARE(RCfgData::APP_USART_COUNT(EUsartHardlink(0), p), counts[2]);
        QCOMPARE(RCfgData::APP_USART_COUNT(EUsartHardlink(1), p), counts[1]);
        QCOMPARE(RCfgData::APP_USART_COUNT(EUsartHardlink(2), p), 0);
        QCOMPARE(RCfgData::APP_USART_COUNT(EUsartHardlink(3), p), counts[3]);

        // The record is sized for the program.
        RCfgData const cfg(p);
        // Building from a profile sizes each list to the program's counts, while the hardware
        // stays the default type 224; the LIN list stays empty.
        QCOMPARE(cfg.hardParameter.type, 224);
        QCOMPARE(cfg.bscanConfigs.size(), counts[0]);
        QCOMPARE(cfg.usartRS232.size(), counts[1]);
        QCOMPARE(cfg.usartRS485.size(), counts[2]);
        QCOMPARE(cfg.usartRSKLN.size(), counts[3]);
        QVERIFY(cfg.usartRSLIN.isEmpty());
        // RS485 and RS232 ports start with protocol 0, K-line ports with protocol 3.
        for (auto const& port : cfg.usartRS485)
            QCOMPARE(port.protocol, 0);
        for (auto const& port : cfg.usartRS232)
            QCOMPARE(port.protocol, 0);
        for (auto const& port : cfg.usartRSKLN) {
            QCOMPARE(port.protocol, 3);
            QCOMPARE(port.baudrate, 9600u); // otherwise the serial default
        }
    }

    // Without an application object the program counts as kind 0.
    void defaultRecordWithoutApplication()
    {
        // The record and the count taken without a profile both follow kind 0, so each gives two
        // CAN channels.
        RCfgData const cfg;
        QCOMPARE(cfg.bscanConfigs.size(), 2);
        QCOMPARE(RCfgData::APP_COUNT_BSCAN(), 2);
    }

    void kwpFormatTexts()
    {
        // Format values 0 to 2 each have their own text; 3 and anything above it, such as 9, read
        // as functional address.
        QCOMPARE(RCfgData::getTextOfKwpFormat(NS_Pandrel::EKwpFormat(0)), QStringLiteral("no addr info"));
        QCOMPARE(RCfgData::getTextOfKwpFormat(NS_Pandrel::EKwpFormat(1)), QStringLiteral("CARB"));
        QCOMPARE(RCfgData::getTextOfKwpFormat(NS_Pandrel::EKwpFormat(2)), QStringLiteral("physical address"));
        QCOMPARE(RCfgData::getTextOfKwpFormat(NS_Pandrel::EKwpFormat(3)), QStringLiteral("functional address"));
        QCOMPARE(RCfgData::getTextOfKwpFormat(NS_Pandrel::EKwpFormat(9)), QStringLiteral("functional address"));
    }

    void analyserRecordWritesEmptyGroups()
    {
        // Kind 6 has two CAN channels and no serial ports, so each serial group is written with
        // count 0 and no entries.
        RCfgData const cfg(profileOf(6));
        TXmlLoader loader(xmlOf(cfg));
        // entry steps into a child element and exit climbs back one level, so every exit below
        // must pair with a successful entry. HINT_SILENT keeps a missing element from being
        // reported.
        QVERIFY(loader.entry(QStringLiteral("hard"), TXmlLoader::HINT_SILENT));
        QCOMPARE(loader.getAttr(QStringLiteral("type"), QString()), QStringLiteral("224"));
        loader.exit();
        QVERIFY(loader.entry(QStringLiteral("CAN_CFG"), TXmlLoader::HINT_SILENT));
        QCOMPARE(loader.getAttr(QStringLiteral("count"), QString()), QStringLiteral("2"));
        // Channels are numbered from 0, so CAN_1 is the last of two. Its attributes show the
        // defaults as written, with booleans as 1 or 0.
        QVERIFY(loader.entry(QStringLiteral("CAN_1"), TXmlLoader::HINT_SILENT));
        QCOMPARE(loader.getAttr(QStringLiteral("baudrate"), QString()), QStringLiteral("250000"));
        QCOMPARE(loader.getAttr(QStringLiteral("mark_ack"), QString()), QStringLiteral("1"));
        QCOMPARE(loader.getAttr(QStringLiteral("actv_tres"), QString()), QStringLiteral("0"));
        // The filter element is written even when the filter list is empty.
        QVERIFY(loader.entry(QStringLiteral("pss_property"), TXmlLoader::HINT_SILENT));
        loader.exit();
        loader.exit();
        // A failed entry does not step in, so the exit that follows leaves CAN_CFG.
        QVERIFY(!loader.entry(QStringLiteral("CAN_2"), TXmlLoader::HINT_SILENT));
        loader.exit();
        for (char const* group : {"USART_CFG_RS485", "USART_CFG_RS232", "USART_CFG_RSLIN", "USART_CFG_RSKLN"}) {
            QVERIFY2(loader.entry(QString::fromLatin1(group), TXmlLoader::HINT_SILENT), group);
            QCOMPARE(loader.getAttr(QStringLiteral("count"), QString()), QStringLiteral("0"));
            QVERIFY(!loader.entry(QStringLiteral("USART_0"), TXmlLoader::HINT_SILENT));
            loader.exit();
        }
    }

    void xmlRoundTrip()
    {
        // Kind 15 has one CAN, one RS232 and one RS485 port, so index 0 of each list exists; type
        // 20 has the same counts in the hardware table.
        RCfgData cfg(profileOf(15));
        cfg.hardParameter.type = 20;
        // Every channel field is moved off its default, so compareChannels catches any attribute
        // that save or load drops.
        RBscanConfig& ch = cfg.bscanConfigs[0];
        ch.baudrate = 500000;
        ch.swj = 2;
        ch.tseg1 = 5;
        ch.tseg2 = 2;
        ch.sam = 0;
        ch.brp = 9;
        ch.hilospd = 1;
        ch.mark_ack = false;
        ch.roll_back = false;
        ch.auto_rec_busoff = false;
        ch.actv_tres = true;
        ch.valid = false;
        ch.pss_property.method = NS_Pandrel::RBscanPssProperty::METHOD_PASS;
        auto* entry = new NS_Pandrel::RBscanPssID;
        entry->id = 0x18FEF100;
        entry->msk = 0x1FFFFFFF;
        ch.pss_property.entries.append(entry);
        cfg.usartRS485[0].baudrate = 115200;
        cfg.usartRS232[0].parity = 2;

        // A fresh record of the same kind receives the load, so every value compared must have
        // come through the XML.
        RCfgData back(profileOf(15));
        loadFrom(back, xmlOf(cfg));
        QCOMPARE(back.hardParameter.type, 20);
        compareChannels(back.bscanConfigs[0], ch);
        QCOMPARE(back.usartRS485[0].baudrate, 115200u);
        QCOMPARE(back.usartRS232[0].parity, 2);
    }

    void missingAttributesTakeDefaults()
    {
        RCfgData cfg(profileOf(6));
        RBscanConfig& ch = cfg.bscanConfigs[0];
        // These two flags are changed first to show that load resets them to their defaults
        // instead of keeping the earlier values.
        ch.actv_tres = true;
        ch.mark_ack = false;
        loadFrom(cfg, "<LqCANCfg><CAN_CFG><CAN_0 baudrate=\"125000\"/></CAN_CFG></LqCANCfg>");
        // Only baudrate is given. The other numbers read as 0 and valid as false, while mark_ack,
        // roll_back and auto_rec_busoff come back true and actv_tres false.
        QCOMPARE(ch.baudrate, 125000u);
        QCOMPARE(ch.swj, quint8(0));
        QCOMPARE(ch.tseg1, quint8(0));
        QCOMPARE(ch.tseg2, quint8(0));
        QCOMPARE(ch.brp, 0u);
        QCOMPARE(ch.sam, quint8(0));
        QCOMPARE(ch.hilospd, 0);
        QVERIFY(!ch.valid);
        QVERIFY(ch.mark_ack && ch.roll_back && ch.auto_rec_busoff);
        QVERIFY(!ch.actv_tres);
        // CAN_1 was absent: untouched.
        compareChannels(cfg.bscanConfigs[1], RBscanConfig());

        // An element with no baudrate restores 250000, not 0, unlike the other numeric fields.
        loadFrom(cfg, "<LqCANCfg><CAN_CFG><CAN_0/></CAN_CFG></LqCANCfg>");
        QCOMPARE(ch.baudrate, 250000u);
    }

    void missingElementsLeaveValues()
    {
        RCfgData cfg(profileOf(15));
        // All three values are moved off their defaults, so a value the load overwrote would show.
        cfg.hardParameter.type = 18;
        cfg.bscanConfigs[0].baudrate = 1000000;
        cfg.usartRS485[0].baudrate = 19200;
        // The unknown element is skipped, there is no hard or CAN_CFG element, and the RS485 group
        // claims one entry but holds no USART_0, so nothing is overwritten.
        loadFrom(cfg, "<LqCANCfg><other/><USART_CFG_RS485 count=\"1\"/></LqCANCfg>");
        QCOMPARE(cfg.hardParameter.type, 18);
        QCOMPARE(cfg.bscanConfigs[0].baudrate, 1000000u);
        QCOMPARE(cfg.usartRS485[0].baudrate, 19200u);
    }

    void hardWithoutTypeGivesZero()
    {
        RCfgData cfg(profileOf(6));
        // A hard element without a type attribute sets the type to 0 instead of keeping 224.
        loadFrom(cfg, "<LqCANCfg><hard/></LqCANCfg>");
        QCOMPARE(cfg.hardParameter.type, 0);
    }

    // Loading reads the entries the record has, whatever the file holds or
    // its counts claim; no list changes length.
    void listLengthsNeverChange_data()
    {
        QTest::addColumn<QString>("canGroup");
        // Four channels in the file against two in the record: CAN_2 and CAN_3 are ignored.
        QTest::newRow("more entries than the record")
            << "<CAN_CFG count=\"4\"><CAN_0 baudrate=\"1\"/><CAN_1 baudrate=\"2\"/><CAN_2 baudrate=\"3\"/>"
               "<CAN_3 baudrate=\"4\"/></CAN_CFG>";
        // A count of 2147483647 here, or of -5 in the next row, must neither grow nor shrink the
        // list; CAN_0 and CAN_1 are read either way.
        QTest::newRow("huge count")
            << "<CAN_CFG count=\"2147483647\"><CAN_0 baudrate=\"1\"/><CAN_1 baudrate=\"2\"/></CAN_CFG>";
        QTest::newRow("negative count")
            << "<CAN_CFG count=\"-5\"><CAN_0 baudrate=\"1\"/><CAN_1 baudrate=\"2\"/></CAN_CFG>";
    }
    void listLengthsNeverChange()
    {
        QFETCH(QString, canGroup);
        RCfgData cfg(profileOf(6));
        // Kind 6 has no K-line port, so the K-line group leaves usartRSKLN empty despite its large
        // count and its entry.
        loadFrom(cfg, "<LqCANCfg>" + canGroup +
                          "<USART_CFG_RSKLN count=\"99999999\"><USART_0 baudrate=\"10400\"/></USART_CFG_RSKLN>"
                          "</LqCANCfg>");
        QCOMPARE(cfg.bscanConfigs.size(), 2);
        QCOMPARE(cfg.bscanConfigs[0].baudrate, 1u);
        QCOMPARE(cfg.bscanConfigs[1].baudrate, 2u);
        QVERIFY(cfg.usartRSKLN.isEmpty());
    }

    // A filter set whose count is damaged loads the entries present, at once.
    void damagedFilterCount()
    {
        RCfgData cfg(profileOf(6));
        // The count claims 2147483647 filters but only xsi_0 is present; the test finishes only if
        // load does not walk the claimed count, and the id reads as the decimal 291 given.
        loadFrom(cfg, "<LqCANCfg><CAN_CFG><CAN_0><pss_property method=\"1\" count=\"2147483647\">"
                      "<xsi_0><idmsk id=\"291\"/></xsi_0></pss_property></CAN_0></CAN_CFG></LqCANCfg>");
        auto const& pss = cfg.bscanConfigs[0].pss_property;
        QCOMPARE(pss.method, 1u);
        QCOMPARE(pss.entries.size(), 1);
        QCOMPARE(pss.entries[0]->id, 291u);
    }

    // Numbers that are no numbers of their field read as 0, never wrapped.
    void damagedNumbers_data()
    {
        QTest::addColumn<QString>("attrs");
        QTest::addColumn<int>("baudrate");
        QTest::addColumn<int>("tseg1");
        // tseg1 is 8 bits wide, so 270 would wrap to 14 and -1 to 255; both must read as 0 while
        // the valid baudrate beside them is kept.
        QTest::newRow("tseg1 too large") << "baudrate=\"500000\" tseg1=\"270\"" << 500000 << 0;
        QTest::newRow("negative tseg1") << "baudrate=\"500000\" tseg1=\"-1\"" << 500000 << 0;
        // 4294967296 is one past the 32-bit range, so baudrate reads 0 while tseg1 still takes 13.
        QTest::newRow("baudrate beyond 32 bits") << "baudrate=\"4294967296\" tseg1=\"13\"" << 0 << 13;
        QTest::newRow("text") << "baudrate=\"fast\" tseg1=\"x\"" << 0 << 0;
    }
    void damagedNumbers()
    {
        QFETCH(QString, attrs);
        QFETCH(int, baudrate);
        QFETCH(int, tseg1);
        RCfgData cfg(profileOf(6));
        loadFrom(cfg, "<LqCANCfg><CAN_CFG><CAN_0 " + attrs + "/></CAN_CFG></LqCANCfg>");
        QCOMPARE(cfg.bscanConfigs[0].baudrate, quint32(baudrate));
        QCOMPARE(cfg.bscanConfigs[0].tseg1, quint8(tseg1));
    }

    void filterXml()
    {
        RBscanFilter filter;
        filter.code = 0x18FEF100;
        filter.mask = 0xFFFF;
        TXmlWriter writer(QStringLiteral("f"));
        filter.save(writer);
        QString text;
        writer.save(text);
        TXmlLoader loader(text);
        RBscanFilter back;
        back.load(loader);
        QCOMPARE(back.code, filter.code);
        QCOMPARE(back.mask, filter.mask);
        // An element with no attributes sets code and mask to 0, overwriting the values the
        // earlier load gave.
        TXmlLoader empty(QStringLiteral("<f/>"));
        back.load(empty);
        QCOMPARE(back.code, 0u);
        QCOMPARE(back.mask, 0u);
    }

    void fillByByteArray()
    {
        RBscanConfig ch;
        // sam gets a value other than its default to show that fillByByteArray leaves it alone.
        ch.sam = 7;
        // valid, (byte 1), tseg1, tseg2, sjw, brp lo/hi, flags, (byte 8), bit rate 24 bits
        QVector<unsigned char> const payload{1, 0xAA, 6, 3, 2, 0x34, 0x12, 0x1A, 0xBB, 0x20, 0xA1, 0x07};
        // The bytes decode as tseg1 6, tseg2 3 and sjw 2. brp is 0x34, 0x12, low byte first,
        // giving 0x1234. The bit rate is 0x20, 0xA1, 0x07, low byte first, giving 0x07A120 =
        // 500000. The flag byte 0x1A must produce the five flag values checked below.
        QVERIFY(ch.fillByByteArray(payload));
        QVERIFY(ch.valid);
        QCOMPARE(ch.tseg1, quint8(6));
        QCOMPARE(ch.tseg2, quint8(3));
        QCOMPARE(ch.swj, quint8(2));
        QCOMPARE(ch.brp, 0x1234u);
        QVERIFY(!ch.mark_ack);
        QVERIFY(ch.roll_back);
        QVERIFY(!ch.auto_rec_busoff);
        QVERIFY(ch.actv_tres);
        QCOMPARE(ch.hilospd, 1);
        QCOMPARE(ch.baudrate, 500000u);
        QCOMPARE(ch.sam, quint8(7)); // not part of the payload
    }

    void fillByByteArrayNotValid()
    {
        RBscanConfig ch;
        QVector<unsigned char> payload(12, 0);
        // A first byte of 2 instead of 1 leaves valid false. The call still succeeds, but tseg1
        // and baudrate keep their defaults despite the 99 in tseg1's byte.
        payload[0] = 2;
        payload[2] = 99;
        QVERIFY(ch.fillByByteArray(payload));
        QVERIFY(!ch.valid);
        QCOMPARE(ch.tseg1, quint8(14));
        QCOMPARE(ch.baudrate, 250000u);
    }

    void shortPayloadRefused_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("one byte") << 1;
        QTest::newRow("11 bytes") << 11;
    }
    void shortPayloadRefused()
    {
        // Any payload shorter than twelve bytes is refused, and the channel is left equal to a
        // default one.
        QFETCH(int, size);
        RBscanConfig ch;
        ch.valid = true;
        QVector<unsigned char> payload(size, 0x01);
        QVERIFY(!ch.fillByByteArray(payload));
        compareChannels(ch, RBscanConfig());
    }

    void appParameterFileRoundTrip()
    {
        // QTemporaryDir removes the folder and the file in it when it goes out of scope.
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("can.cfg"));
        RCfgData cfg(profileOf(6));
        cfg.hardParameter.type = 2;
        cfg.bscanConfigs[1].baudrate = 83333;
        // The catcher is installed before save and load, so any error either of them posts is
        // seen.
        TErrCatcher errors;
        QVERIFY(RCfgData::saveAppParameter(cfg, path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The saved file uses the same LqCANCfg root as xmlOf.
        QVERIFY(file.readAll().contains("<LqCANCfg"));
        file.close();
        RCfgData back(profileOf(6));
        QVERIFY(RCfgData::loadAppParameter(back, path));
        QCOMPARE(back.hardParameter.type, 2);
        QCOMPARE(back.bscanConfigs[1].baudrate, 83333u);
        // Error events are posted, not sent, so the loop must run once before the empty check
        // means anything.
        QCoreApplication::processEvents();
        QVERIFY(errors.kinds.isEmpty());
    }

    void appParameterFileErrors()
    {
        QTemporaryDir dir;
        QString const missing = dir.filePath(QStringLiteral("none.cfg"));
        // The folders in this path do not exist, so the save cannot create the file.
        QString const unwritable = dir.filePath(QStringLiteral("no/such/folder.cfg"));
        RCfgData cfg(profileOf(6));
        TErrCatcher errors;
        QVERIFY(!RCfgData::loadAppParameter(cfg, missing));
        QVERIFY(!RCfgData::saveAppParameter(cfg, unwritable));
        QCoreApplication::processEvents();
        // One message per failure, in call order: the missing file as MSG_NO_FILE with the bare
        // path as its text, then the failed save as MSG_PLAIN.
        QCOMPARE(errors.kinds, (QVector<int>{NS_UTLib::TMsgBox::MSG_NO_FILE, NS_UTLib::TMsgBox::MSG_PLAIN}));
        QCOMPARE(errors.texts.value(0), missing);
        // The save failure names the file and why it failed.
        QVERIFY(errors.texts.value(1).startsWith("Failed to save file: " + unwritable));
        QVERIFY(errors.texts.value(1).contains("does not exist"));
    }

    // The file is replaced through the safe-save helper: a full disk at the
    // last flush fails the save and leaves the old file whole.
    void appParameterFullDisk()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("app.cfg"));
        RCfgData cfg(profileOf(6));
        cfg.hardParameter.type = 2;
        // This first save writes the file that must survive; its size is checked to be above 200
        // bytes before the limited save.
        QVERIFY(RCfgData::saveAppParameter(cfg, path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray const before = file.readAll();
        file.close();
        QVERIFY(before.size() > 200);

        cfg.hardParameter.type = 18;
        // The lambda returns true when the save reports failure. The test expects 1 from
        // runLimitedChild, and the file's bytes must still equal those of the first save.
        int const result = runLimitedChild({200, false}, [&] { return !RCfgData::saveAppParameter(cfg, path); });
        QCOMPARE(result, 1);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // A file cut short or not XML at all is refused with a message; the
    // record keeps what it held.
    void damagedFileRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The cut-short row ends inside an attribute name. The not-xml row passes its length 9
        // explicitly so the leading zero byte is kept. The empty row has no bytes at all.
        QTest::newRow("cut short") << QByteArray("<LqCANCfg><hard type=\"2\"/><CAN_CFG count=\"2\"><CAN_0 baud");
        QTest::newRow("not xml") << QByteArray("\x00\x01garbage", 9);
        QTest::newRow("empty") << QByteArray();
    }
    void damagedFileRefused()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("bad.cfg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        RCfgData cfg(profileOf(6));
        // A type other than the default shows whether the failed load touched the record.
        cfg.hardParameter.type = 18;
        TErrCatcher errors;
        QVERIFY(!RCfgData::loadAppParameter(cfg, path));
        QCOMPARE(cfg.hardParameter.type, 18);
        QCoreApplication::processEvents();
        // Exactly one MSG_PLAIN message, and its text names the file.
        QCOMPARE(errors.kinds, QVector<int>{NS_UTLib::TMsgBox::MSG_PLAIN});
        QVERIFY(errors.texts.value(0).contains(QStringLiteral("bad.cfg")));
    }
};

// Runs the tests under a core application without a GUI; that application object is what
// TErrCatcher filters.
QTEST_GUILESS_MAIN(TstCfgData)
#include "tst_cfgdata.moc"
