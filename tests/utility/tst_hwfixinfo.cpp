/*
 * Checks THwFixinfo and the application date helpers against fixed expectations. Table-driven
 * tests pass each static flash-layout lookup as a function pointer and compare it over two groups
 * of hardware codes, while TDebugCapture collects debug lines to show whether unknown codes log or
 * stay silent. Other tests build 32-byte records with assembly, read them back with disassembly,
 * and check the little-endian field order, the image flag in the top bit of the first word and the
 * handling of short input. The date tests pin both the packed date word and its text form.
 */
#include <quillon/hwfixinfo.h>

#include <QLoggingCategory>
#include <QtTest>

using namespace NS_UTLib;

namespace {

// Debug lines written while the object lives.
class TDebugCapture
{
public:
    // Clears the shared list first, so each capture starts empty even though the static list
    // outlives earlier captures.
    TDebugCapture()
    {
        s_lines.clear();
        // The lines it captures are off by default.
        QLoggingCategory::setFilterRules(QStringLiteral("cansuite.*.debug=true"));
        // Keeps the previous handler so the destructor can put it back once the capture goes out
        // of scope.
        m_previous = qInstallMessageHandler(&TDebugCapture::handle);
    }
    ~TDebugCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    // A plain function is needed because qInstallMessageHandler passes no object pointer, which is
    // why the list is static. Only the text of debug-level messages is kept.
    static void handle(QtMsgType type, QMessageLogContext const&, QString const& text)
    {
        if (type == QtDebugMsg)
            s_lines << text;
    }
    static QStringList s_lines;
    QtMessageHandler m_previous;
};
QStringList TDebugCapture::s_lines;

using TLookup = unsigned int (*)(unsigned int);

// Converts to the byte vector that disassembly takes. Each char becomes an unsigned char, so a
// byte such as 0x80 stays 128 rather than turning negative.
QVector<unsigned char> bytesOf(QByteArray const& bytes)
{
    return QVector<unsigned char>(bytes.begin(), bytes.end());
}

} // namespace

// Registers the function-pointer type so QTest columns and QFETCH can carry it.
Q_DECLARE_METATYPE(TLookup)

class TestHwFixinfo : public QObject
{
    Q_OBJECT

private slots:
    // Each row names one lookup, the value it must return for every code in the first group, the
    // value for codes 18 and 19, and whether unknown codes log "hw = N". The values chain: for
    // code 1 the boot loader starts at 0x08000000 and is 0x7C00 long, so its fix info sits at
    // 0x08007C00. For code 18 the length 0xBC00 gives 0x0800BC00.
    void flashLayout_data()
    {
        QTest::addColumn<TLookup>("lookup");
        QTest::addColumn<unsigned int>("first");  // codes 1, 2, 3, 7, 16, 17, 20, 216, 217
        QTest::addColumn<unsigned int>("second"); // codes 18, 19
        QTest::addColumn<bool>("logsUnknown");
        QTest::newRow("boot loader") << TLookup(&THwFixinfo::addrAtFlashOfBootloader) << 0x08000000u << 0x08000000u
                                     << true;
        QTest::newRow("boot loader length")
            << TLookup(&THwFixinfo::byteLengthOfBootloader) << 0x7C00u << 0xBC00u << false;
        QTest::newRow("boot loader max length")
            << TLookup(&THwFixinfo::maxByteLengthOfBootloader) << 0x7C00u << 0xBC00u << false;
        QTest::newRow("boot loader fix info")
            << TLookup(&THwFixinfo::addrAtFlashOfFixinfoBootloader) << 0x08007C00u << 0x0800BC00u << false;
        // For the first group, 0x08008000 plus the 96256-byte (0x17800) maximum gives the
        // application fix info at 0x0801F800. For codes 18 and 19, 0x0800C000 plus 147456
        // (0x24000) gives 0x08030000.
        QTest::newRow("application") << TLookup(&THwFixinfo::addrAtFlashOfApplication) << 0x08008000u << 0x0800C000u
                                     << true;
        QTest::newRow("application max length")
            << TLookup(&THwFixinfo::maxByteLengthOfApplication) << 96256u << 147456u << false;
        QTest::newRow("application fix info")
            << TLookup(&THwFixinfo::addrAtFlashOfFixinfoApplication) << 0x0801F800u << 0x08030000u << false;
        QTest::newRow("reprogramming flag")
            << TLookup(&THwFixinfo::addrAtFlashOfReproflag) << 0x0801FFF8u << 0x080300FCu << true;
        QTest::newRow("package length") << TLookup(&THwFixinfo::byteLengthOfEachProgPackage) << 2048u << 2048u << true;
        // Only codes 18 and 19 have an OEM record, so the first group returns 0.
        QTest::newRow("OEM record") << TLookup(&THwFixinfo::addrAtFlashOfOEMDevfixinfo) << 0u << 0x08030100u << false;
        QTest::newRow("OEM record length") << TLookup(&THwFixinfo::byteLengthOfOEMDevfixinfo) << 0u << 512u << false;
    }
    void flashLayout()
    {
        QFETCH(TLookup, lookup);
        QFETCH(unsigned int, first);
        QFETCH(unsigned int, second);
        QFETCH(bool, logsUnknown);
        // Installed before any lookup, so logging from known codes would show up in the isEmpty
        // check below.
        TDebugCapture capture;
        for (unsigned int code : {1u, 2u, 3u, 7u, 16u, 17u, 20u, 216u, 217u})
            QCOMPARE(lookup(code), first);
        for (unsigned int code : {18u, 19u})
            QCOMPARE(lookup(code), second);
        QVERIFY(capture.lines().isEmpty());
        // Code 224 counts as unknown here, though the CAN clock table accepts it. Every lookup
        // returns 0 for these codes, including the all-ones value.
        for (unsigned int code : {0u, 5u, 224u, 0xFFFFFFFFu})
            QCOMPARE(lookup(code), 0u);
        // Only the lookups flagged in the table write one "hw = N" line per unknown code, in call
        // order. The others stay silent.
        if (logsUnknown)
            QCOMPARE(capture.lines(), (QStringList{"hw = 0", "hw = 5", "hw = 224", "hw = 4294967295"}));
        else
            QCOMPARE(capture.lines(), QStringList());
    }

    void layoutIsConsistent()
    {
        // Each fix-info record directly follows its image's largest extent.
        for (unsigned int code : {1u, 18u}) {
            QCOMPARE(THwFixinfo::addrAtFlashOfFixinfoBootloader(code),
                     THwFixinfo::addrAtFlashOfBootloader(code) + THwFixinfo::byteLengthOfBootloader(code));
            QCOMPARE(THwFixinfo::addrAtFlashOfFixinfoApplication(code),
                     THwFixinfo::addrAtFlashOfApplication(code) + THwFixinfo::maxByteLengthOfApplication(code));
        }
        // The reprogramming flag takes the last 8 bytes of the 2048-byte page after the
        // application fix info: 0x0801F800 + 0x800 − 8 = 0x0801FFF8.
        QCOMPARE(THwFixinfo::addrAtFlashOfReproflag(1), THwFixinfo::addrAtFlashOfFixinfoApplication(1) + 2048 - 8);
        // For code 19 the flag sits 4 bytes below the OEM record: 0x08030100 − 4 = 0x080300FC.
        QCOMPARE(THwFixinfo::addrAtFlashOfReproflag(19), THwFixinfo::addrAtFlashOfOEMDevfixinfo(19) - 4);
    }

    void canClock_data()
    {
        QTest::addColumn<unsigned int>("code");
        QTest::addColumn<unsigned int>("hz");
        // Codes 224 to 243 in this list are known to the CAN clock lookup, even though the flash
        // layout rejects 224.
        for (unsigned int code : {1u, 2u, 3u, 7u, 16u, 17u, 19u, 20u, 216u, 217u, 224u, 225u, 240u, 241u, 242u, 243u})
            QTest::addRow("code %u", code) << code << 36000000u;
        // Code 18 is the only one listed with an 8 MHz controller clock.
        QTest::newRow("code 18") << 18u << 8000000u;
        // Neighbours of the known codes and ranges give 0.
        for (unsigned int code : {0u, 4u, 218u, 226u, 244u})
            QTest::addRow("unknown code %u", code) << code << 0u;
    }
    void canClock()
    {
        QFETCH(unsigned int, code);
        QFETCH(unsigned int, hz);
        QCOMPARE(THwFixinfo::foscOfCANController(code), hz);
    }

    void newRecordIsZero()
    {
        const THwFixinfo info;
        QCOMPARE(THwFixinfo::infoByteLength(), 32u);
        // A default-constructed record assembles to 32 zero bytes when marked as an application.
        QCOMPARE(info.assembly(true), QByteArray(32, '\0'));
    }

    void bootloaderRecord()
    {
        THwFixinfo info;
        info.setHwType(18);
        // assembly(false) marks a boot loader image. hwType 18 (0x12) is written least significant
        // byte first with bit 31 set, so the word reads 0x80000012. assembly(true) leaves that bit
        // clear.
        const QByteArray record = info.assembly(false);
        QCOMPARE(record.size(), 32);
        QCOMPARE(record.left(4).toHex(), QByteArray("12000080"));
        QCOMPARE(info.assembly(true).left(4).toHex(), QByteArray("12000000"));

        THwFixinfo read;
        bool isApplication = true;
        // Reading back clears isApplication from bit 31 and strips that bit from the hardware
        // type, giving 18 again.
        read.disassembly(&isApplication, bytesOf(record));
        QCOMPARE(read.getHwType(), 18u);
        QVERIFY(!isApplication);
    }

    void recordLayout()
    {
        THwFixinfo info;
        info.setHwType(0x01020304);
        info.setWord4(0x11121314);
        info.setWord8(0x21222324);
        info.setVersion(0x31323334);
        info.setByteLength(0x41424344);
        info.setDate(0x51525354);
        info.setHalf24(0x6162);
        info.setHalf26(0x7172);
        info.setWord28(0x81828384);
        // Fields sit at offsets 0, 4, 8, 12, 16 and 20 (words), 24 and 26 (halves) and 28 (word).
        // Each is stored least significant byte first, filling exactly 32 bytes.
        const QByteArray record = info.assembly(true);
        QCOMPARE(record.toHex(), QByteArray("04030201"
                                            "14131211"
                                            "24232221"
                                            "34333231"
                                            "44434241"
                                            "54535251"
                                            "6261"
                                            "7271"
                                            "84838281"));

        THwFixinfo read;
        bool isApplication = false;
        // The four extra bytes after the record are ignored. Because bit 31 of the first word is
        // clear, the flag comes back as application.
        read.disassembly(&isApplication, bytesOf(record + QByteArray(4, '\x55')));
        QVERIFY(isApplication);
        QCOMPARE(read.getHwType(), 0x01020304u);
        QCOMPARE(read.getWord4(), 0x11121314u);
        QCOMPARE(read.getWord8(), 0x21222324u);
        QCOMPARE(read.getVersion(), 0x31323334u);
        QCOMPARE(read.getByteLength(), 0x41424344u);
        QCOMPARE(read.getDate(), 0x51525354u);
        QCOMPARE(read.getHalf24(), quint16(0x6162));
        QCOMPARE(read.getHalf26(), quint16(0x7172));
        QCOMPARE(read.getWord28(), 0x81828384u);
        QCOMPARE(read.assembly(true), record);
        // A null flag pointer is accepted, and the fields are still read.
        read.disassembly(nullptr, bytesOf(record));
        QCOMPARE(read.getHwType(), 0x01020304u);
    }

    // A record cut short by the adapter is not read past its end.
    void shortRecordIsIgnored()
    {
        THwFixinfo info;
        info.setHwType(7);
        bool isApplication = true;
        QByteArray record = THwFixinfo().assembly(false);
        record.chop(1);
        // A 31-byte record, and below it an empty one, leaves both the stored fields and the flag
        // untouched.
        info.disassembly(&isApplication, bytesOf(record));
        QCOMPARE(info.getHwType(), 7u);
        QVERIFY(isApplication);
        info.disassembly(&isApplication, QVector<unsigned char>());
        QCOMPARE(info.getHwType(), 7u);
    }

    void dateWord_data()
    {
        QTest::addColumn<QDateTime>("stamp");
        QTest::addColumn<unsigned int>("word");
        QTest::addColumn<QString>("text");
        // The word packs year − 2010 in bits 0–7, month in bits 8–11, day in bits 12–16, hour in
        // bits 19–23 and minute in bits 24–29. Seconds are dropped. For this row: 0x0B + (3 << 8)
        // + (15 << 12) + (14 << 19) + (5 << 24) = 0x0570F30B.
        QTest::newRow("example") << QDateTime(QDate(2021, 3, 15), QTime(14, 5)) << 0x0570F30Bu << "2021Y.3M.15D,14H.5M";
        QTest::newRow("largest fields") << QDateTime(QDate(2265, 12, 31), QTime(23, 59, 59)) << 0x3BB9FCFFu
                                        << "2265Y.12M.31D,23H.59M";
        QTest::newRow("first day of 2010")
            << QDateTime(QDate(2010, 1, 1), QTime(0, 0)) << 0x00001100u << "2010Y.1M.1D,0H.0M";
        // Years are clamped to the 8-bit offset range 2010..2265. So 2300 encodes as 0xFF and
        // reads back as 2265, and 1999 encodes as 0x00 and reads back as 2010.
        QTest::newRow("after 2265") << QDateTime(QDate(2300, 6, 16), QTime(8, 30)) << 0x1E4106FFu
                                    << "2265Y.6M.16D,8H.30M";
        QTest::newRow("before 2010") << QDateTime(QDate(1999, 6, 16), QTime(8, 30)) << 0x1E410600u
                                     << "2010Y.6M.16D,8H.30M";
    }
    void dateWord()
    {
        QFETCH(QDateTime, stamp);
        QFETCH(unsigned int, word);
        QFETCH(QString, text);
        QCOMPARE(formatDateOfApplication(stamp), word);
        QCOMPARE(getDateDescOfApplication(word), text);
        // The class form must agree with the free functions for both directions.
        const TDateTimeDescription description;
        QCOMPARE(description.format(stamp), word);
        QCOMPARE(description.desc(word), text);
    }

    void reservedBitsAreIgnored()
    {
        // 0x00060000 sets bits 17 and 18, which lie between day and hour and leave the text
        // unchanged.
        QCOMPARE(getDateDescOfApplication(0x0570F30Bu | 0x00060000u), QStringLiteral("2021Y.3M.15D,14H.5M"));
    }
};

// Runs without creating an application object, since nothing here draws or loads images.
QTEST_APPLESS_MAIN(TestHwFixinfo)
#include "tst_hwfixinfo.moc"
