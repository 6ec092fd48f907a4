// The trace options: the "data_flow" element, its mends on load, the file
// of its own and the monitoring of a key.

#include "views/dataflowoption.h"

#include "warningcatcher.h"

#include <quillon/xmlio.h>

#include <QtTest>

using NS_Brastel::N_DataFlow::RDataFlowOption;
using NS_CANDriver::N_CANidPassDialog::RCANidOption;

namespace {

// Writes the option under a "dataflow" root and returns the XML text, which the tests load back or
// inspect.
QString saved(RDataFlowOption const& option)
{
    NS_UTLib::TXmlWriter writer(QStringLiteral("dataflow"));
    option.save(writer);
    QString text;
    writer.save(text);
    return text;
}

// A record loaded from a project section holding `element`.
RDataFlowOption loaded(QString const& element, RDataFlowOption option = RDataFlowOption())
{
    // The element is wrapped in the same "dataflow" root that saved() writes and loaded onto the
    // given option, so a test can start from sample() and see which fields the load overwrites and
    // which it leaves alone.
    NS_UTLib::TXmlLoader loader("<?xml version=\"1.0\" encoding=\"utf-8\"?><dataflow>" + element + "</dataflow>");
    option.load(loader);
    return option;
}

// Every field differs from the defaults, so compare catches a round trip or a load that falls back
// to a default.
RDataFlowOption sample()
{
    RDataFlowOption option;
    option.buf = 8192;
    option.disp_type = NS_CANDriver::N_CANidPassDialog::DISP_PLUS_CH1_ID;
    option.vsl_errpack = NS_CANDriver::N_CANidPassDialog::ERRPACK_PLUS_CH0;
    option.ts_abs = true;
    option.vsl_ascii = true;
    option.ids.insert(0x123, RCANidOption(QColor(10, 20, 30), true));
    option.ids.insert((1ULL << 61) | (1ULL << 57) | 0x18FEF100, RCANidOption(QColor(200, 0, 0), false));
    // Key 0 sits beside the others, so the round trip also covers the smallest key.
    option.ids.insert(0, RCANidOption(QColor(0, 0, 255), true));
    return option;
}

// Compares every field that defaults() checks, including the ids with their colour and valid flag.
void compare(RDataFlowOption const& a, RDataFlowOption const& b)
{
    QCOMPARE(a.buf, b.buf);
    QCOMPARE(int(a.disp_type), int(b.disp_type));
    QCOMPARE(int(a.vsl_errpack), int(b.vsl_errpack));
    QCOMPARE(a.ts_abs, b.ts_abs);
    QCOMPARE(a.vsl_ascii, b.vsl_ascii);
    QCOMPARE(a.loopbuffer, b.loopbuffer);
    QCOMPARE(a.ids, b.ids);
}

} // namespace

class TstDataFlowOption : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void roundTrip();
    void writtenForm();
    void clamped_data();
    void clamped();
    void tableEntries_data();
    void tableEntries();
    void missingElement();
    void forgedCount();
    void keyNamingNoMessage_data();
    void keyNamingNoMessage();
    void exportImport();
    void importRefusesWhatIsNoExport_data();
    void importRefusesWhatIsNoExport();
    void monitorKey();
};

// These are the values the clamped rows fall back to: buf 4096, disp_type 3 and loopbuffer on.
void TstDataFlowOption::defaults()
{
    RDataFlowOption const option;
    QCOMPARE(option.buf, 4096);
    QCOMPARE(int(option.disp_type), 3);
    QCOMPARE(int(option.vsl_errpack), 0);
    QVERIFY(!option.ts_abs);
    QVERIFY(!option.vsl_ascii);
    QVERIFY(option.loopbuffer);
    QVERIFY(option.ids.isEmpty());
}

void TstDataFlowOption::roundTrip()
{
    RDataFlowOption const option = sample();
    NS_UTLib::TXmlLoader loader(saved(option));
    RDataFlowOption back;
    back.load(loader);
    compare(back, option);
}

void TstDataFlowOption::writtenForm()
{
    RDataFlowOption option;
    option.ids.insert(0x7FF, RCANidOption(QColor(1, 2, 3), false));
    NS_UTLib::TXmlLoader loader(saved(option));
    // The element's attributes are read back through the loader; the default "absent" makes a
    // missing attribute show up in the list.
    QVERIFY(loader.entry("data_flow", NS_UTLib::TXmlLoader::HINT_SILENT));
    QStringList const names{"buf", "count", "disp_type", "loopbuffer", "vsl_errpack", "ts_abs", "vsl_ascii"};
    QStringList values;
    for (QString const& name : names)
        values << loader.getAttr(name, "absent");
    // count is 1 for the one identifier entry, and the boolean fields are written as 0 and 1.
    QCOMPARE(values, (QStringList{"4096", "1", "3", "1", "0", "0", "0"}));
    QVERIFY(loader.entry("id_0", NS_UTLib::TXmlLoader::HINT_SILENT));
    // 0x7FF is written as decimal 2047.
    QCOMPARE(loader.getAttr("id", QString()), QString("2047"));
    QCOMPARE(loader.getAttr("valid", QString()), QString("0"));
    // The colour is stored as the decimal value of its rgba().
    QCOMPARE(loader.getValue(QString()), QString::number(QColor(1, 2, 3).rgba()));
}

void TstDataFlowOption::clamped_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("buf");
    QTest::addColumn<int>("dispType");
    QTest::addColumn<int>("errpack");

    // The rows start from sample(), whose disp_type and vsl_errpack are not 0. The absent and
    // non-number rows still give 0, so an unreadable or missing attribute resets them rather than
    // keeping the earlier value, while a bad buf falls back to 4096 rather than sample's 8192.
    QTest::newRow("in range") << "buf=\"8192\" disp_type=\"2\" vsl_errpack=\"1\"" << 8192 << 2 << 1;
    // For both fields, 7 is clamped down to 3 and -1 up to 0.
    QTest::newRow("7 -> 3") << "disp_type=\"7\" vsl_errpack=\"7\"" << 4096 << 3 << 3;
    QTest::newRow("-1 -> 0") << "disp_type=\"-1\" vsl_errpack=\"-1\"" << 4096 << 0 << 0;
    QTest::newRow("no numbers") << "buf=\"x\" disp_type=\"two\" vsl_errpack=\"\"" << 4096 << 0 << 0;
    QTest::newRow("absent") << "" << 4096 << 0 << 0;
    // At 0 or below the trace would take from an empty ring.
    QTest::newRow("buf 0") << "buf=\"0\"" << 4096 << 0 << 0;
    QTest::newRow("buf negative") << "buf=\"-4096\"" << 4096 << 0 << 0;
    // 1000 is rejected like 0 and negative values, and the load uses the default 4096 rather than
    // raising it to some minimum.
    QTest::newRow("buf below the dialog") << "buf=\"1000\"" << 4096 << 0 << 0;
    // A huge value would reserve gigabytes.
    QTest::newRow("buf huge") << "buf=\"2000000000\"" << 67108864 << 0 << 0;
    QTest::newRow("buf at the top") << "buf=\"67108864\"" << 67108864 << 0 << 0;
}

void TstDataFlowOption::clamped()
{
    QFETCH(QString, attributes);
    RDataFlowOption const option = loaded("<data_flow " + attributes + "/>", sample());
    QFETCH(int, buf);
    QFETCH(int, dispType);
    QFETCH(int, errpack);
    QCOMPARE(option.buf, buf);
    QCOMPARE(int(option.disp_type), dispType);
    QCOMPARE(int(option.vsl_errpack), errpack);
    // loopbuffer stays on whatever attributes are given.
    QVERIFY(option.loopbuffer);
}

void TstDataFlowOption::tableEntries_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("entries");
    QTest::addColumn<quint64>("key");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("valid");

    // The stored colour's alpha is dropped.
    QTest::newRow("alpha dropped")
        << "<data_flow count=\"1\"><id_0 id=\"291\" valid=\"1\">2152743936</id_0></data_flow>" << 1 << quint64(291)
        << QColor(80, 68, 0) << true;
    // Two entries share key 5: the second one's colour 65280 (0x00FF00, green) and valid 0 replace
    // the first, leaving one entry.
    QTest::newRow("later duplicate wins")
        << "<data_flow count=\"2\"><id_0 id=\"5\" valid=\"1\">255</id_0><id_1 id=\"5\" valid=\"0\">65280</id_1>"
           "</data_flow>"
        << 1 << quint64(5) << QColor(0, 255, 0) << false;
    // An entry with no attributes and no value gives key 0, black, and valid.
    QTest::newRow("defaults of an entry")
        << "<data_flow count=\"1\"><id_0/></data_flow>" << 1 << quint64(0) << QColor(0, 0, 0) << true;
    // valid is only true above 0, so -1 reads as false.
    QTest::newRow("valid above 0") << "<data_flow count=\"1\"><id_0 id=\"9\" valid=\"-1\">0</id_0></data_flow>" << 1
                                   << quint64(9) << QColor(0, 0, 0) << false;
    // The decimal key is 0x630000001FFFFFFF, beyond 32 bits, and 16777215 is 0xFFFFFF, white.
    QTest::newRow("64-bit key") << "<data_flow count=\"1\"><id_0 id=\"7133701810291736575\">16777215</id_0></data_flow>"
                                << 1 << quint64(0x630000001FFFFFFFULL) << QColor(255, 255, 255) << true;
    // Missing entries are skipped; entries beyond the count are not read.
    QTest::newRow("gap skipped") << "<data_flow count=\"3\"><id_2 id=\"7\">0</id_2><id_3 id=\"8\">0</id_3></data_flow>"
                                 << 1 << quint64(7) << QColor(0, 0, 0) << true;
}

void TstDataFlowOption::tableEntries()
{
    QFETCH(QString, element);
    QFETCH(int, entries);
    QFETCH(quint64, key);
    QFETCH(QColor, color);
    QFETCH(bool, valid);
    // Loading onto sample() and expecting a single entry shows that the element's entries replace
    // sample's three ids instead of adding to them.
    RDataFlowOption const option = loaded(element, sample());
    QCOMPARE(option.ids.size(), entries);
    QVERIFY(option.ids.contains(key));
    QCOMPARE(option.ids.value(key).color, color);
    // For the alpha row, 2152743936 is 0x80504400: the 0x80 alpha is dropped, leaving red 0x50 =
    // 80, green 0x44 = 68 and blue 0 at full alpha 255.
    QCOMPARE(option.ids.value(key).color.alpha(), 255);
    QCOMPARE(option.ids.value(key).valid, valid);
}

void TstDataFlowOption::missingElement()
{
    RDataFlowOption const before = sample();
    // Without a data_flow element, the ids are cleared, but the scalar fields keep what they had,
    // and the buf on the other element is ignored.
    RDataFlowOption const option = loaded("<other buf=\"9999\"/>", before);
    QVERIFY(option.ids.isEmpty());
    QCOMPARE(option.buf, before.buf);
    QCOMPARE(int(option.disp_type), int(before.disp_type));
    QCOMPARE(int(option.vsl_errpack), int(before.vsl_errpack));
    QCOMPARE(option.ts_abs, before.ts_abs);
    QCOMPARE(option.vsl_ascii, before.vsl_ascii);
}

// A damaged count costs no more than the entries the file holds.
void TstDataFlowOption::forgedCount()
{
    QElapsedTimer timer;
    timer.start();
    // count claims 2147483647 entries while only id_0 and id_1 exist. Both are read, and the
    // five-second limit fails a load whose time grows with the claimed count rather than with the
    // entries present.
    RDataFlowOption const option =
        loaded("<data_flow count=\"2147483647\"><id_0 id=\"1\">0</id_0><id_1 id=\"2\">0</id_1></data_flow>");
    QCOMPARE(option.ids.size(), 2);
    QVERIFY(timer.elapsed() < 5000);
}

// A stored key that names no CAN message is left out with one warning for
// the load: the identifier pass dialog, which shows the table, would cut it
// down to the key of another message.
void TstDataFlowOption::keyNamingNoMessage_data()
{
    // Each row holds one or more decimal keys separated by blanks, and each key is stored next to
    // the valid key 291 (0x123).
    QTest::addColumn<QString>("ids");

    QTest::newRow("all bits") << "18446744073709551615";
    QTest::newRow("bit 40") << "1099511627776";
    QTest::newRow("identifier 0x20000100, extended") << QString::number((1ULL << 57) | 0x20000100);
    QTest::newRow("standard 0x800") << "2048";
    QTest::newRow("channel 4") << QString::number((4ULL << 61) | 0x123);
    QTest::newRow("two bad keys") << "1099511627776 2048";
}

void TstDataFlowOption::keyNamingNoMessage()
{
    QFETCH(QString, ids);

    QStringList const bad = ids.split(' ');
    // Entry 0 is the valid key 291; the bad keys follow as id_1 onward, and count covers all of
    // them.
    QString entries = QStringLiteral("<id_0 id=\"291\">255</id_0>");
    for (int i = 0; i < bad.size(); ++i)
        entries += QStringLiteral("<id_%1 id=\"%2\">0</id_%1>").arg(i + 1).arg(bad.at(i));
    TWarningCatcher catcher;
    RDataFlowOption const option =
        loaded(QStringLiteral("<data_flow count=\"%1\">%2</data_flow>").arg(bad.size() + 1).arg(entries));
    // Only 291 survives, whatever bad keys follow it.
    QCOMPARE(option.ids.keys(), QList<unsigned long long>{291});
    // A load gives one warning however many keys it drops; the two-key row expects "2 monitored
    // key(s) left out".
    QCOMPARE(catcher.warnings.size(), 1);
    QVERIFY2(catcher.warnings.first().contains(QStringLiteral("%1 monitored key(s) left out").arg(bad.size())),
             qPrintable(catcher.warnings.first()));
}

void TstDataFlowOption::exportImport()
{
    QTemporaryDir dir;
    QString const path = dir.filePath("trace.opt");
    RDataFlowOption const option = sample();
    // exportTo writes a standalone file with an XML declaration and the "dataflow" root, and
    // importFrom reads it back into an equal option.
    QVERIFY(option.exportTo(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray const bytes = file.readAll();
    QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\""));
    QVERIFY(bytes.contains("<dataflow>"));
    RDataFlowOption back;
    QVERIFY(back.importFrom(path));
    compare(back, option);

    // A folder that is not there: nothing is written, and the export says so.
    QString reason;
    // The export fails with a reason, and the check below confirms no file appeared.
    QVERIFY(!option.exportTo(dir.filePath("none/trace.opt"), &reason));
    QVERIFY2(reason.contains(QLatin1String("does not exist")), qPrintable(reason));
    QVERIFY(!QFile::exists(dir.filePath("none/trace.opt")));
}

void TstDataFlowOption::importRefusesWhatIsNoExport_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");
    // Both rows must fail: one names a file that does not exist, the other a file that is not XML.
    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("not XML") << QByteArray("garbage <<<") << true;
}

void TstDataFlowOption::importRefusesWhatIsNoExport()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, create);
    QTemporaryDir dir;
    QString const path = dir.filePath("trace.opt");
    if (create) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    RDataFlowOption option = sample();
    QString reason;
    // The reason names the path with native separators.
    QVERIFY(!option.importFrom(path, &reason));
    QVERIFY2(reason.contains(QDir::toNativeSeparators(path)), qPrintable(reason));
    // A failed import leaves the option exactly as sample() built it.
    compare(option, sample());
}

// Adding a key to the trace: a new key takes the colour given and is
// monitored, a present one is monitored again and keeps its colour.
void TstDataFlowOption::monitorKey()
{
    RDataFlowOption option = sample();
    quint64 const present = (1ULL << 61) | (1ULL << 57) | 0x18FEF100;
    // The present key keeps its colour (200, 0, 0) and ignores the colour given, but its valid
    // flag turns true.
    option.monitorKey(present, QColor(1, 1, 1));
    QCOMPARE(option.ids.value(present), RCANidOption(QColor(200, 0, 0), true));
    option.monitorKey(0x456, QColor(38, 59, 83));
    QCOMPARE(option.ids.value(0x456), RCANidOption(QColor(38, 59, 83), true));
    // Three sample entries plus the new 0x456 make four; the present key was not added twice.
    QCOMPARE(option.ids.size(), 4);
}

QTEST_GUILESS_MAIN(TstDataFlowOption)
#include "tst_dataflowoption.moc"
