/*
 * Qt Test cases for the firmware image loaders. They write S-record and Intel HEX text into
 * temporary files, load each file with TEmbMotorola::load or TEmbIHEX::load, and check the
 * returned error text or the parsed result. A plain REmbApp gets one flat image with a start
 * address. An REmbAppEx gets a list of address/bytes partitions. Further cases cover the
 * single-line parsing steps, the binary save/load form of REmbAppEx, and, when srec_cat is
 * installed, agreement with that tool in both directions.
 */
#include <quillon/embapp.h>

#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace NS_UTLib;

namespace {

// One S-record of `type` ('0' to '9') with its count and check byte.
QString sRecord(char type, int addrBytes, quint32 addr, QByteArray const& data)
{
    // Builds count, address, data and check byte, then hex-encodes them; s1(0x100, "ab") gives 05
    // 01 00 61 62, sum 0xC9, check 0x36, so "S1050100616236".
    QByteArray bytes;
    // The count covers the address bytes, the data and the check byte itself, but not the count
    // byte.
    bytes.append(char(addrBytes + data.size() + 1));
    // Writes the address big-endian, keeping only addrBytes bytes; 0x123456 with three bytes gives
    // 12 34 56.
    for (int i = addrBytes - 1; i >= 0; --i)
        bytes.append(char(addr >> (8 * i)));
    bytes.append(data);
    unsigned int sum = 0;
    for (char c : bytes)
        sum += uchar(c);
    // The check byte is the one's complement of the low byte of the sum; the char cast keeps only
    // those 8 bits.
    bytes.append(char(~sum));
    // The records are upper-case hex, with the type digit right after 'S'.
    return QStringLiteral("S%1%2").arg(QChar::fromLatin1(type), QString::fromLatin1(bytes.toHex().toUpper()));
}

// Shorthand for an S1 record, which carries a 16-bit address.
QString s1(quint16 addr, QByteArray const& data)
{
    // An S1 record uses two address bytes.
    return sRecord('1', 2, addr, data);
}

// One Intel HEX record with its check byte.
QString iRecord(int type, quint16 addr, QByteArray const& data)
{
    // Field order is count, 16-bit address big-endian, type, then data; the count holds only the
    // data length.
    QByteArray bytes;
    bytes.append(char(data.size()));
    bytes.append(char(addr >> 8));
    bytes.append(char(addr));
    bytes.append(char(type));
    bytes.append(data);
    unsigned int sum = 0;
    for (char c : bytes)
        sum += uchar(c);
    // The check byte is the two's complement of the sum, so all bytes including it add to zero mod
    // 256; ":0401000061..." style records for iRecord(0, 0x100, "ab") sum to 0xC6, giving check
    // 0x3A.
    bytes.append(char(-sum));
    return QLatin1Char(':') + QString::fromLatin1(bytes.toHex().toUpper());
}

// Type 4 record whose two data bytes set the upper 16 bits of the address; extendedLinear(1) sets
// base 0x10000.
QString extendedLinear(quint16 upper)
{
    // The hex text of upper is padded to four digits before decoding, so 1 becomes "0001" and
    // yields bytes 00 01.
    return iRecord(4, 0, QByteArray::fromHex(QByteArray::number(upper, 16).rightJustified(4, '0')));
}

// "%P" in an expected text stands for the file's path.
QString withPath(QString text, QString const& path)
{
    // An empty expected text stays empty, which the tests read as success.
    return text.replace(QLatin1String("%P"), path);
}

// Owns a temporary directory that holds every fixture a test writes; QTemporaryDir removes it with
// the object, so paths stay valid only while it lives.
class TFirmwareFiles
{
public:
    // Each call writes a new file, image1.txt, image2.txt and so on, so one test can hold several
    // fixtures at once.
    QString write(QStringList const& lines)
    {
        const QString path = m_dir.filePath(QStringLiteral("image%1.txt").arg(++m_count));
        QFile file(path);
        // An empty path is returned when the file cannot be created.
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        // Lines are joined with '\n' and a final newline is added, so an empty list still writes
        // one bare newline.
        file.write(lines.join(QLatin1Char('\n')).toLatin1() + '\n');
        return path;
    }
    // Only builds a path inside the directory; no file is created, which the missing-file test
    // relies on.
    QString path(QString const& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    // Counter behind the unique file names; it is pre-incremented, so the first file is
    // image1.txt.
    int m_count = 0;
};

// Turns hex text into raw bytes so expected images can be written compactly.
QByteArray hex(char const* text)
{
    return QByteArray::fromHex(text);
}

} // namespace

// Each private slot is one test; slots ending in _data supply rows that the slot of the same name
// fetches with QFETCH and QTEST.
class TestEmbApp : public QObject
{
    Q_OBJECT

private slots:
    // Rows for loading S-records into a flat image: an empty error means success, and header,
    // start, entry and image are checked only then.
    void motorolaFlat_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("header");
        QTest::addColumn<uint>("start");
        QTest::addColumn<uint>("entry");
        QTest::addColumn<QByteArray>("image");

        // The file has a gap of one byte at address 3; a freshly built REmbApp is expected to fill
        // it with 0xFF.
        QTest::newRow("header and a one-byte gap")
            << QStringList{"S00600004844521B", "S1060000010203F3", "S1040004AA4D", "S9030000FC"} << QString() << "HDR"
            << 0u << 0u << hex("010203FFAA");
        // Blank and whitespace-padded lines are skipped, and an S5 count record adds no data; the
        // S9 record sets the entry to 0x104.
        QTest::newRow("blank lines, count record, blanks around")
            << QStringList{"", "  " + s1(0x100, "ab") + "\t", "", sRecord('5', 2, 1, {}), sRecord('9', 2, 0x104, {})}
            << QString() << "" << 0x100u << 0x104u << QByteArray("ab");
        // S2 and S8 use three address bytes; the two data records are contiguous (0x123456 + 2 =
        // 0x123458), giving "xyz".
        QTest::newRow("S2 and S8") << QStringList{sRecord('2', 3, 0x123456, "xy"), sRecord('2', 3, 0x123458, "z"),
                                                  sRecord('8', 3, 0x123400, {})}
                                   << QString() << "" << 0x123456u << 0x123400u << QByteArray("xyz");
        // S3 and S7 use four address bytes; the entry address need not match any data address.
        QTest::newRow("S3 and S7") << QStringList{sRecord('3', 4, 0x08000000, "\x01\x02"),
                                                  sRecord('7', 4, 0x08000101, {})}
                                   << QString() << "" << 0x08000000u << 0x08000101u << hex("0102");
        // The header text is cut at the first zero byte, so "HD\0R" yields "HD".
        QTest::newRow("header text ends at its zero byte")
            << QStringList{sRecord('0', 2, 0, QByteArray("HD\0R", 4)), s1(0, "a")} << QString() << "HD" << 0u << 0u
            << QByteArray("a");

        QTest::newRow("records in reverse")
            << QStringList{"S00600004844521B", "S1040004AA4D", "S1060000010203F3", "S9030000FC"}
            << "%P:line number = 3:addr is invalid"
            << "" << 0u << 0u << QByteArray();
        // The second record starts at 2, inside the first (0 to 4), so it breaks the same rule.
        QTest::newRow("overlapping records")
            << QStringList{s1(0, "abcd"), s1(2, "xy")} << "%P:line number = 2:addr is invalid"
            << "" << 0u << 0u << QByteArray();
        // The count byte says 7, but the line carries only 6 bytes after it.
        QTest::newRow("count one too high")
            << QStringList{"S00600004844521B", "S1070000010203F3"}
            << "%P:line number = 2:line record byte count is not match to data byte count!"
            << "" << 0u << 0u << QByteArray();
        // Type S6 is rejected even after valid data, and the message names the type.
        QTest::newRow("S6") << QStringList{s1(0, "a"), "S6030000FC"} << "%P:line number = 2:unkonw S type S6"
                            << "" << 0u << 0u << QByteArray();
        QTest::newRow("S4") << QStringList{"S4030000FC"} << "%P:line number = 1:unkonw S type S4"
                            << "" << 0u << 0u << QByteArray();
        QTest::newRow("header and termination only")
            << QStringList{"S00600004844521B", "S9030000FC"} << "%P:line number = 1:no application data found"
            << "" << 0u << 0u << QByteArray();
        QTest::newRow("empty file") << QStringList{} << "%P:line number = 1:no application data found"
                                    << "" << 0u << 0u << QByteArray();
        // A line of 8 characters is too short to be a record at all.
        QTest::newRow("shorter than 10") << QStringList{s1(0, "a"), "S1030000"}
                                         << "%P:line number = 2:line record byte count is not invalid!"
                                         << "" << 0u << 0u << QByteArray();
        // A count of 3 cannot hold four address bytes and a check byte.
        QTest::newRow("S3 too short for its address")
            << QStringList{"S3030000FC"} << "%P:line number = 1:line record byte count is not invalid!"
            << "" << 0u << 0u << QByteArray();
        QTest::newRow("not an S-record") << QStringList{"", ":040000001122334452"}
                                         << "%P:line number = 2:unknown record type ':'"
                                         << "" << 0u << 0u << QByteArray();
        // Same record as in the first row but with check F4 instead of F3.
        QTest::newRow("check byte") << QStringList{"S1060000010203F4"} << "%P:line number = 1:check sum error!"
                                    << "" << 0u << 0u << QByteArray();
        // The termination record's check byte is verified too, not just those of data records.
        QTest::newRow("termination check covers count and address")
            << QStringList{s1(0, "a"), "S9030000FD"} << "%P:line number = 2:check sum error!"
            << "" << 0u << 0u << QByteArray();
        // The step test shows a non-hex digit reads as 0 ("g1" gives 0x01), so the damaged byte
        // changes value and the check byte no longer fits.
        QTest::newRow("damaged hex digit") << QStringList{"S1060000010G03F3"} << "%P:line number = 1:check sum error!"
                                           << "" << 0u << 0u << QByteArray();
        // The record at 0 ends at 1, so reaching 0x1400002 needs 0x1400001 fill bytes, one more
        // than 20 MiB (0x1400000).
        QTest::newRow("gap over 20 MiB") << QStringList{sRecord('3', 4, 0, "a"), sRecord('3', 4, 0x1400002, "b")}
                                         << "%P:line number = 2:0xFF fill byte exceed 20Mkps!"
                                         << "" << 0u << 0u << QByteArray();
    }
    // Writes the rows' lines to a file, loads it into a flat REmbApp, and compares the error with
    // "%P" replaced by that file's path.
    void motorolaFlat()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, error);
        TFirmwareFiles files;
        const QString path = files.write(lines);
        REmbApp app;
        QCOMPARE(TEmbMotorola::load(&app, path), withPath(error, path));
        // On an error the other fields are not checked.
        if (!error.isEmpty())
            return;
        QTEST(app.header, "header");
        QTEST(app.startAddr, "start");
        QTEST(app.entryAddr, "entry");
        QTEST(app.image, "image");
        // On success the loader stores the path it read.
        QCOMPARE(app.fileName, path);
    }

    // Rows for loading S-records into partitions: addresses and parts list the expected partitions
    // in order.
    void motorolaPartitions_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<uint>>("addresses");
        QTest::addColumn<QList<QByteArray>>("parts");
        QTest::addColumn<uint>("entry");
        QTest::newRow("header and a gap")
            << QStringList{"S00600004844521B", "S1060000010203F3", "S1040004AA4D", "S9030000FC"} << QList<uint>{0, 4}
            << QList<QByteArray>{hex("010203"), hex("AA")} << 0u;
        // Unlike the flat load, records out of order are accepted here, and partitions keep file
        // order rather than being sorted.
        QTest::newRow("records in reverse")
            << QStringList{"S00600004844521B", "S1040004AA4D", "S1060000010203F3", "S9030000FC"} << QList<uint>{4, 0}
            << QList<QByteArray>{hex("AA"), hex("010203")} << 0u;
        // Records that continue exactly where the previous one ended are merged: 0x10 + 2 = 0x12
        // joins, 0x20 starts a new partition and 0x21 joins it.
        QTest::newRow("contiguous records join")
            << QStringList{s1(0x10, "ab"), s1(0x12, "cd"), s1(0x20, "e"), s1(0x21, "f"), sRecord('9', 2, 0x10, {})}
            << QList<uint>{0x10, 0x20} << QList<QByteArray>{"abcd", "ef"} << 0x10u;
        // No size limit here: partitions only hold the file's own bytes.
        QTest::newRow("far apart") << QStringList{sRecord('3', 4, 0, "a"), sRecord('3', 4, 0xFFFFFFFF, "b")}
                                   << QList<uint>{0, 0xFFFFFFFF} << QList<QByteArray>{"a", "b"} << 0u;
    }
    // Loads each row into an REmbAppEx that already holds a partition, so a successful load must
    // replace the list rather than append to it.
    void motorolaPartitions()
    {
        QFETCH(QStringList, lines);
        QFETCH(QList<uint>, addresses);
        QFETCH(QList<QByteArray>, parts);
        TFirmwareFiles files;
        const QString path = files.write(lines);
        REmbAppEx app;
        app.partitions.append(REmbPartitial("old", 99)); // replaced
        QCOMPARE(TEmbMotorola::load(&app, path), QString());
        // Checking the size proves the preset "old" partition is gone.
        QCOMPARE(app.partitions.size(), addresses.size());
        for (int i = 0; i < addresses.size(); ++i) {
            QCOMPARE(app.partitions.at(i).addr, addresses.at(i));
            QCOMPARE(app.partitions.at(i).bytes, parts.at(i));
        }
        QTEST(app.entryAddr, "entry");
        QCOMPARE(app.fileName, path);
    }

    // A failed Motorola load into partitions must leave the previous list untouched.
    void motorolaPartitionsKeepOldOnError()
    {
        TFirmwareFiles files;
        const QString path = files.write({s1(0, "a"), "S6030000FC"});
        REmbAppEx app;
        app.partitions.append(REmbPartitial("old", 99));
        QCOMPARE(TEmbMotorola::load(&app, path), path + ":line number = 2:unkonw S type S6");
        QCOMPARE(app.partitions.size(), 1);
        QCOMPARE(app.partitions.first().bytes, QByteArray("old"));
    }

    // 120 records spaced 0x1300000 (19 MiB) apart: each gap is below the 20 MiB per-gap limit, but
    // the total is about 2.2 GiB.
    void motorolaGapsNeverGrowPastTheLimit()
    {
        // Each gap is allowed, together they are not: the image must stop
        // growing at the limit, not allocate gigabytes before the check.
        QStringList lines;
        for (quint32 i = 0; i < 120; ++i)
            lines << sRecord('3', 4, i * 0x1300000u, "x");
        TFirmwareFiles files;
        const QString path = files.write(lines);
        REmbApp app;
        // This error text has no path or line prefix, unlike the per-line errors.
        QCOMPARE(TEmbMotorola::load(&app, path), QStringLiteral("program  exceed 20Mkps!"));
        // The image may reach the limit but must not pass it.
        QVERIFY(app.image.size() <= 0x1400000);
    }

    // All four loader and target combinations report a missing file with the same text and no line
    // number.
    void missingFile()
    {
        TFirmwareFiles files;
        const QString path = files.path(QStringLiteral("none.s19"));
        REmbApp flat;
        QCOMPARE(TEmbMotorola::load(&flat, path), "failed to open file:" + path);
        REmbAppEx parts;
        QCOMPARE(TEmbMotorola::load(&parts, path), "failed to open file:" + path);
        QCOMPARE(TEmbIHEX::load(&flat, path), "failed to open file:" + path);
        QCOMPARE(TEmbIHEX::load(&parts, path), "failed to open file:" + path);
    }

    // Expects the same read-failure text, with line number 1, from every loader and target
    // combination.
    void readErrorIsAnError()
    {
        // Reading this file fails with an I/O error at once.
        const QString path = QStringLiteral("/proc/self/mem");
        // The path exists only where a /proc file system is mounted, so the test is skipped
        // elsewhere.
        if (!QFile::exists(path))
            QSKIP("no /proc here");
        const QString expected = path + ":line number = 1:failed to read the file";
        REmbApp flat;
        QCOMPARE(TEmbMotorola::load(&flat, path), expected);
        REmbAppEx parts;
        QCOMPARE(TEmbMotorola::load(&parts, path), expected);
        QCOMPARE(TEmbIHEX::load(&parts, path), expected);
        QCOMPARE(TEmbIHEX::load(&flat, path), expected);
    }

    // Rows for loading Intel HEX into partitions; columns have the same meaning as for the
    // Motorola partition rows, plus an expected error.
    void ihexPartitions_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<uint>>("addresses");
        QTest::addColumn<QList<QByteArray>>("parts");
        QTest::addColumn<uint>("entry");

        // Base 1 from the type 4 record plus record address 0 gives partition address 0x10000.
        QTest::newRow("partition at 0x00010000")
            << QStringList{":020000040001F9", ":040000001122334452", ":00000001FF"} << QString() << QList<uint>{0x10000}
            << QList<QByteArray>{hex("11223344")} << 0u;
        QTest::newRow("contiguous records join, gaps split")
            << QStringList{iRecord(0, 0x100, "ab"), iRecord(0, 0x102, "cd"), iRecord(0, 0x200, "e"), iRecord(1, 0, {})}
            << QString() << QList<uint>{0x100, 0x200} << QList<QByteArray>{"abcd", "e"} << 0u;
        // A type 2 segment base is multiplied by 16: 0x1000 * 16 + 0x0004 = 0x10004.
        QTest::newRow("segment base") << QStringList{iRecord(2, 0, hex("1000")), iRecord(0, 0x0004, "s")} << QString()
                                      << QList<uint>{0x10004} << QList<QByteArray>{"s"} << 0u;
        // "ab" at 0xFFFE ends at 0x10000, and the new linear base 0x10000 with address 0 continues
        // there, so one partition "abcd" results.
        QTest::newRow("data going on under a new base joins")
            << QStringList{iRecord(0, 0xFFFE, "ab"), extendedLinear(1), iRecord(0, 0, "cd")} << QString()
            << QList<uint>{0xFFFE} << QList<QByteArray>{"abcd"} << 0u;
        // With base 0x20000 the data does not continue from 0x10000, so a second partition starts.
        QTest::newRow("a new base elsewhere starts a new partition")
            << QStringList{iRecord(0, 0xFFFE, "ab"), extendedLinear(2), iRecord(0, 0, "cd")} << QString()
            << QList<uint>{0xFFFE, 0x20000} << QList<QByteArray>{"ab", "cd"} << 0u;
        // A type 5 record sets the entry; records after the end record are still read, and the
        // later type 3 record leaves the entry as it is.
        QTest::newRow("entry address, reading goes on after the end record")
            << QStringList{iRecord(5, 0, hex("08000131")), iRecord(1, 0, {}), iRecord(0, 0, "z"),
                           iRecord(3, 0, hex("00001234"))}
            << QString() << QList<uint>{0} << QList<QByteArray>{"z"} << 0x08000131u;
        // Lower-case hex digits are accepted.
        QTest::newRow("lower-case digits") << QStringList{":020000040001f9", ":040000001122334452"} << QString()
                                           << QList<uint>{0x10000} << QList<QByteArray>{hex("11223344")} << 0u;

        // Unlike the Motorola loader, the Intel HEX loader treats a blank line as an error.
        QTest::newRow("blank line") << QStringList{":020000040001F9", "", ":040000001122334452", ":00000001FF"}
                                    << "%P:line number = 2:line start mark is invalid!!" << QList<uint>{}
                                    << QList<QByteArray>{} << 0u;
        QTest::newRow("no data") << QStringList{":00000001FF"} << "%P:line number = 1:no application data found"
                                 << QList<uint>{} << QList<QByteArray>{} << 0u;
        // ":00000001F" has 10 characters, one short of a complete record.
        QTest::newRow("short line") << QStringList{":00000001F"}
                                    << "%P:line number = 1:line record byte count is not invalid!" << QList<uint>{}
                                    << QList<QByteArray>{} << 0u;
        // A count of 5 does not match the 4 data bytes on the line.
        QTest::newRow("count does not match")
            << QStringList{":050000001122334452"} << "%P:line number = 1:line record byte count is not invalid!"
            << QList<uint>{} << QList<QByteArray>{} << 0u;
        QTest::newRow("check byte") << QStringList{":040000001122334453"} << "%P:line number = 1:check sum error!"
                                    << QList<uint>{} << QList<QByteArray>{} << 0u;
        // The message shows the type as a decimal number (6, 255).
        QTest::newRow("type 6") << QStringList{iRecord(6, 0, {})} << "%P:line number = 1:unkonw  type 6"
                                << QList<uint>{} << QList<QByteArray>{} << 0u;
        QTest::newRow("type 255") << QStringList{iRecord(255, 0, {})} << "%P:line number = 1:unkonw  type 255"
                                  << QList<uint>{} << QList<QByteArray>{} << 0u;
        // The end record must carry no data.
        QTest::newRow("end record with data")
            << QStringList{iRecord(0, 0, "a"), iRecord(1, 0, "x")} << "%P:line number = 2:FILE_END recored is invalid"
            << QList<uint>{} << QList<QByteArray>{} << 0u;
        // The end record must also sit at address 0.
        QTest::newRow("end record with an address")
            << QStringList{iRecord(1, 1, {})} << "%P:line number = 1:FILE_END recored is invalid" << QList<uint>{}
            << QList<QByteArray>{} << 0u;
        // Type 4 needs exactly two data bytes.
        QTest::newRow("linear address of three bytes")
            << QStringList{iRecord(4, 0, "abc")} << "%P:line number = 1:ADDR LINEAR recored is invalid" << QList<uint>{}
            << QList<QByteArray>{} << 0u;
        // Type 2 at a non-zero record address is rejected with the same message as a bad type 4.
        QTest::newRow("segment address at an address")
            << QStringList{iRecord(2, 2, "ab")} << "%P:line number = 1:ADDR LINEAR recored is invalid" << QList<uint>{}
            << QList<QByteArray>{} << 0u;
        // Type 5 needs four data bytes.
        QTest::newRow("start address of two bytes")
            << QStringList{iRecord(5, 0, "ab")} << "%P:line number = 1:ADDR_EXEC recored is invalid" << QList<uint>{}
            << QList<QByteArray>{} << 0u;
        // Type 3 at a non-zero record address is rejected with the same message as a bad type 5.
        QTest::newRow("start segment at an address")
            << QStringList{iRecord(3, 4, "abcd")} << "%P:line number = 1:ADDR_EXEC recored is invalid" << QList<uint>{}
            << QList<QByteArray>{} << 0u;
    }
    // Unlike the Motorola partition test, this one checks fileName before the error return, so the
    // Intel HEX partition load records the path even when it fails.
    void ihexPartitions()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, error);
        QFETCH(QList<uint>, addresses);
        QFETCH(QList<QByteArray>, parts);
        TFirmwareFiles files;
        const QString path = files.write(lines);
        REmbAppEx app;
        QCOMPARE(TEmbIHEX::load(&app, path), withPath(error, path));
        QCOMPARE(app.fileName, path);
        if (!error.isEmpty())
            return;
        QCOMPARE(app.partitions.size(), addresses.size());
        for (int i = 0; i < addresses.size(); ++i) {
            QCOMPARE(app.partitions.at(i).addr, addresses.at(i));
            QCOMPARE(app.partitions.at(i).bytes, parts.at(i));
        }
        QTEST(app.entryAddr, "entry");
    }

    void ihexKeepsPartitionsBeforeAnError()
    {
        TFirmwareFiles files;
        const QString path = files.write({iRecord(0, 0, "a"), iRecord(0, 8, "b"), ":0000"});
        REmbAppEx app;
        QCOMPARE(TEmbIHEX::load(&app, path), path + ":line number = 3:line record byte count is not invalid!");
        QCOMPARE(app.partitions.size(), 2);
    }

    // Rows for loading Intel HEX into a flat image; ihexFlat sets the fill byte to 0xA5, so gaps
    // show as A5.
    void ihexFlat_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("error");
        QTest::addColumn<uint>("start");
        QTest::addColumn<QByteArray>("image");
        QTest::newRow("partition at 0x00010000") << QStringList{":020000040001F9", ":040000001122334452", ":00000001FF"}
                                                 << QString() << 0x10000u << hex("11223344");
        // The gap runs from 2 to 0x2000, that is 0x2000 - 2 fill bytes.
        QTest::newRow("gap in the fill byte") << QStringList{iRecord(0, 0, "ab"), iRecord(0, 0x2000, "cd")} << QString()
                                              << 0u << QByteArray("ab") + QByteArray(0x2000 - 2, '\xA5') + "cd";
        // Partitions 0x10 "abcd" and 0x12 "XY" do not join (0x12 is not 0x14), and the later one
        // overwrites bytes 0x12 and 0x13 when flattened; "q" at 0x8 sets the start and 7 fill
        // bytes follow it.
        QTest::newRow("a later partition overwrites")
            << QStringList{iRecord(0, 0x10, "abcd"), iRecord(0, 0x12, "XY"), iRecord(0, 0x8, "q")} << QString() << 0x8u
            << QByteArray("q") + QByteArray(7, '\xA5') + "abXY";
        // The image starts at the lowest address even when that record comes later in the file:
        // 0x10, then 15 fill bytes up to 0x20.
        QTest::newRow("lowest address first") << QStringList{iRecord(0, 0x20, "b"), iRecord(0, 0x10, "a")} << QString()
                                              << 0x10u << QByteArray("a") + QByteArray(15, '\xA5') + "b";
        // Base 0x40 puts "b" at 0x400000; a 4 MiB span already fails, and the message names the
        // size in whole MiB with no path prefix.
        QTest::newRow("4 MiB apart") << QStringList{iRecord(0, 0, "a"), extendedLinear(0x40), iRecord(0, 0, "b")}
                                     << "fill byte exeeced the max limit :4MB" << 0u << QByteArray();
        QTest::newRow("5 MiB apart") << QStringList{iRecord(0, 0, "a"), extendedLinear(0x50), iRecord(0, 0, "b")}
                                     << "fill byte exeeced the max limit :5MB" << 0u << QByteArray();
        // Base 0xFFFF with address 0xFFFF gives 0xFFFFFFFF, reported as 4096 MB.
        QTest::newRow("whole address space")
            << QStringList{iRecord(0, 0, "a"), extendedLinear(0xFFFF), iRecord(0, 0xFFFF, "b")}
            << "fill byte exeeced the max limit :4096MB" << 0u << QByteArray();
    }
    // Loads into an REmbApp with fill byte 0xA5 and a marker header, because the Intel HEX loader
    // must not touch the header.
    void ihexFlat()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, error);
        TFirmwareFiles files;
        const QString path = files.write(lines);
        REmbApp app;
        app.fillByte = char(0xA5);
        app.header = QStringLiteral("untouched");
        QCOMPARE(TEmbIHEX::load(&app, path), withPath(error, path));
        // The start is compared on errors too, where the rows expect 0.
        QTEST(app.startAddr, "start");
        QCOMPARE(app.fileName, path);
        QCOMPARE(app.header, QStringLiteral("untouched"));
        if (error.isEmpty())
            QTEST(app.image, "image");
        else
            QVERIFY(app.image.isEmpty());
    }

    void ihexFlatUnchangedOnError()
    {
        TFirmwareFiles files;
        const QString path = files.write({":020000040001F9", ""});
        REmbApp app;
        app.fileName = QStringLiteral("before");
        app.image = "kept";
        QCOMPARE(TEmbIHEX::load(&app, path), path + ":line number = 2:line start mark is invalid!!");
        QCOMPARE(app.fileName, QStringLiteral("before"));
        QCOMPARE(app.image, QByteArray("kept"));
    }

    // Exercises the single-record helpers directly.
    void steps()
    {
        QCOMPARE(int(TEmbMotorola::__hex2byte__("A5")), 0xA5);
        // A non-hex first digit counts as 0, so "g1" gives 0x01.
        QCOMPARE(int(TEmbMotorola::__hex2byte__("g1")), 0x01);

        REmbLineContent record;
        // The first argument is the number of address bytes; two fit an S1 record.
        TEmbMotorola::findAppData(2, "S1060000010203F3", &record);
        QCOMPARE(record.addr, 0u);
        QCOMPARE(record.data, hex("010203"));
        QCOMPARE(int(record.check), 0xF3);
        // findAppData reports errors by throwing a QString rather than returning one.
        try {
            TEmbMotorola::findAppData(4, "S1030000FC", &record);
            QFAIL("a line too short for its address must fail");
        } catch (QString const& error) {
            QCOMPARE(error, QStringLiteral("line record byte count is not invalid!"));
        }

        REmbApp app;
        // The S7 record is passed as Latin-1 bytes with its four address bytes.
        TEmbMotorola::findAppEntry(4, sRecord('7', 4, 0x08000131, {}).toLatin1(), &app);
        QCOMPARE(app.entryAddr, 0x08000131u);

        REmbLineContentIHEX ihex;
        // loadOneline returns an empty string on success and fills address, type, data and check
        // byte; 04+10+11+22+33+44 = 0xBE, whose two's complement is 0x42.
        QCOMPARE(TEmbIHEX::loadOneline(&ihex, ":040010001122334442"), QString());
        QCOMPARE(ihex.addr, 0x10u);
        QCOMPARE(ihex.type, 0u);
        QCOMPARE(ihex.data, hex("11223344"));
        QCOMPARE(int(ihex.check), 0x42);
        QCOMPARE(TEmbIHEX::loadOneline(&ihex, ""), QStringLiteral("line start mark is invalid!!"));
    }

    // Saves an REmbAppEx to bytes, reads the layout back field by field with QDataStream, then
    // loads it into a second object.
    void byteFormRoundTrip()
    {
        REmbAppEx app;
        // A non-Latin-1 file name checks that the name survives as a QString.
        app.fileName = QStringLiteral("fw/\u00e9t\u00e9.hex");
        app.entryAddr = 0x08000131;
        // Includes an empty partition and one near the top of the address space.
        app.partitions = {REmbPartitial(hex("0102"), 0x08000000), REmbPartitial(QByteArray(), 7),
                          REmbPartitial(QByteArray(300, 'x'), 0xFFFFFF00)};
        const QByteArray bytes = app.save();

        // The layout, field by field.
        QDataStream in(bytes);
        // The layout is a qint32 version, the file name, a quint32 entry, a qint32 partition
        // count, then each partition as a quint32 address followed by its byte array.
        qint32 version = 0, count = 0;
        QString name;
        quint32 entry = 0, addr = 0;
        QByteArray first;
        in >> version >> name >> entry >> count >> addr >> first;
        QCOMPARE(version, 1);
        QCOMPARE(name, app.fileName);
        QCOMPARE(entry, 0x08000131u);
        QCOMPARE(count, 3);
        QCOMPARE(addr, 0x08000000u);
        QCOMPARE(first, hex("0102"));

        REmbAppEx back;
        // Loading must replace this preset partition, as the size check below shows.
        back.partitions.append(REmbPartitial("old", 1));
        QVERIFY(back.load(bytes));
        QCOMPARE(back.fileName, app.fileName);
        QCOMPARE(back.entryAddr, app.entryAddr);
        QCOMPARE(back.partitions.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(back.partitions.at(i).addr, app.partitions.at(i).addr);
            QCOMPARE(back.partitions.at(i).bytes, app.partitions.at(i).bytes);
        }
        // Saving the loaded copy must give exactly the same bytes.
        QCOMPARE(back.save(), bytes);
    }

    // Every strict prefix of a valid save must fail to load.
    void byteFormCutAnywhereFails()
    {
        REmbAppEx app;
        app.fileName = QStringLiteral("a.hex");
        app.partitions = {REmbPartitial("abc", 1), REmbPartitial("de", 9)};
        const QByteArray bytes = app.save();
        for (int size = 0; size < bytes.size(); ++size) {
            REmbAppEx back;
            QVERIFY2(!back.load(bytes.left(size)), qPrintable(QString::number(size)));
            // A failed load may keep partitions read so far, but it must not invent more than the
            // two that were saved.
            QVERIFY(back.partitions.size() <= 2);
        }
    }

    // Hand-built byte forms whose length fields claim more data than exists or hold values that
    // cannot be valid.
    void byteFormForgedSizes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Writes version 1 and a raw quint32 string length; only for length 0 does it also write
        // the entry and the count, and otherwise the caller appends them.
        auto head = [](quint32 nameLength, qint32 count) {
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << qint32(1) << nameLength;
            if (nameLength == 0)
                out << quint32(0) << count;
            return bytes;
        };
        // A name length near 2 GiB with nothing after it.
        QTest::newRow("name longer than the bytes") << head(0x7FFFFFF0u, 0);
        // QDataStream stores a QString as UTF-16, so an odd byte length cannot be valid; the 8
        // zero bytes stand for entry and count.
        QTest::newRow("odd name length") << head(3, 0) + QByteArray("abc") + QByteArray(8, '\0');
        QTest::newRow("count without partitions") << head(0, 0x7FFFFFFF);
        QTest::newRow("negative count") << head(0, -1);
        QByteArray partition = head(0, 1);
        QDataStream out(&partition, QIODevice::Append);
        // After one partition's address 0x100 comes a byte-array length of 0xFFFFFFF0 with only
        // four bytes behind it.
        out << quint32(0x100) << quint32(0xFFFFFFF0u) << quint32(0);
        QTest::newRow("partition longer than the bytes") << partition;
    }
    // Each forged form must fail and leave the partition list empty.
    void byteFormForgedSizes()
    {
        QFETCH(QByteArray, bytes);
        REmbAppEx back;
        QVERIFY(!back.load(bytes));
        QVERIFY(back.partitions.isEmpty());
    }

    // An independent tool writes S-records and Intel HEX from binary parts;
    // our images must hold exactly those parts.
    void srecCatFilesReadBack_data()
    {
        // Options passed to srec_cat to choose the output format; -address-length selects S2 or S3
        // records.
        QTest::addColumn<QStringList>("format");
        QTest::addColumn<bool>("motorola");
        QTest::newRow("S19") << QStringList{"-Motorola"} << true;
        QTest::newRow("S28") << QStringList{"-Motorola", "-address-length=3"} << true;
        QTest::newRow("S37") << QStringList{"-Motorola", "-address-length=4"} << true;
        QTest::newRow("Intel HEX") << QStringList{"-Intel"} << false;
    }
    // Writes two binary blocks, has srec_cat place them at fixed addresses in the chosen format,
    // then loads the result both as partitions and as a flat image.
    void srecCatFilesReadBack()
    {
        QFETCH(QStringList, format);
        QFETCH(bool, motorola);
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("srec_cat"));
        if (tool.isEmpty())
            QSKIP("srec_cat (srecord) is not installed");
        QTemporaryDir dir;
        // A fixed seed keeps the random payload the same on every run.
        QRandomGenerator random(29);
        QByteArray first(300, '\0'), second(77, '\0');
        for (char& c : first)
            c = char(random.bounded(256));
        for (char& c : second)
            c = char(random.bounded(256));
        auto writeBinary = [&](QString const& name, QByteArray const& bytes) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        writeBinary(QStringLiteral("a.bin"), first);
        writeBinary(QStringLiteral("b.bin"), second);
        // Addresses fit 16 bits, so every S-record form can carry them.
        const quint32 firstAddr = 0xE000, secondAddr = 0xE200;
        const QString out = dir.filePath(QStringLiteral("image.txt"));
        QProcess process;
        process.start(tool,
                      QStringList{dir.filePath("a.bin"), "-binary", "-offset", QString::number(firstAddr),
                                  dir.filePath("b.bin"), "-binary", "-offset", QString::number(secondAddr), "-o", out} +
                          format);
        // Waits up to 30 seconds; a tool that hangs fails the test rather than blocking it.
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);

        REmbAppEx parts;
        QCOMPARE(motorola ? TEmbMotorola::load(&parts, out) : TEmbIHEX::load(&parts, out), QString());
        QCOMPARE(parts.partitions.size(), 2);
        QCOMPARE(parts.partitions.at(0).addr, firstAddr);
        QCOMPARE(parts.partitions.at(0).bytes, first);
        QCOMPARE(parts.partitions.at(1).addr, secondAddr);
        QCOMPARE(parts.partitions.at(1).bytes, second);

        REmbApp flat;
        // The flat image is loaded from the same file into a fresh REmbApp.
        QCOMPARE(motorola ? TEmbMotorola::load(&flat, out) : TEmbIHEX::load(&flat, out), QString());
        QCOMPARE(flat.startAddr, firstAddr);
        // A fresh REmbApp fills the gap with 0xFF: 0x200 - 300 = 212 bytes between the blocks.
        QCOMPARE(flat.image, first + QByteArray(int(secondAddr - firstAddr) - first.size(), '\xFF') + second);
    }

    // The other way: the tool reads our fixture and writes the flat image
    // it understood; ours must equal it byte for byte.
    void srecCatBinaryEqualsOurImage_data()
    {
        // Each row is a fixture and whether it is S-records (true) or Intel HEX (false).
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("motorola");
        // 0x1000 + 16 = 0x1010 where "ghij" continues; it ends at 0x1014, leaving 12 fill bytes
        // before "tail" at 0x1020.
        QTest::newRow("S-records with a gap")
            << QStringList{"S00600004844521B", s1(0x1000, "0123456789abcdef"), s1(0x1010, "ghij"), s1(0x1020, "tail"),
                           sRecord('9', 2, 0x1000, {})}
            << true;
        QTest::newRow("S3 records") << QStringList{sRecord('3', 4, 0x08000000, QByteArray(40, 'q')),
                                                   sRecord('3', 4, 0x08000100, "z"), sRecord('7', 4, 0x08000000, {})}
                                    << true;
        // 16 bytes at 0x0800FFF0 end exactly at base 0x08010000, so "bc" continues them; "d" at
        // 0x08010040 leaves a 0x3E-byte gap.
        QTest::newRow("Intel HEX across a linear base")
            << QStringList{extendedLinear(0x0800),  iRecord(0, 0xFFF0, QByteArray(16, 'a')),
                           extendedLinear(0x0801),  iRecord(0, 0x0000, "bc"),
                           iRecord(0, 0x0040, "d"), iRecord(1, 0, {})}
            << false;
    }
    // Loads the fixture with fill byte 0xFF, then has srec_cat write its own flat binary, and the
    // two must match.
    void srecCatBinaryEqualsOurImage()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, motorola);
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("srec_cat"));
        if (tool.isEmpty())
            QSKIP("srec_cat (srecord) is not installed");
        TFirmwareFiles files;
        const QString path = files.write(lines);
        REmbApp app;
        app.fillByte = char(0xFF);
        QCOMPARE(motorola ? TEmbMotorola::load(&app, path) : TEmbIHEX::load(&app, path), QString());

        const QString format = motorola ? QStringLiteral("-Motorola") : QStringLiteral("-Intel");
        const QString out = files.path(QStringLiteral("image.bin"));
        QProcess process;
        // srec_cat fills 0xFF only across the file's own address span (-fill ... -over), and the
        // negative offset moves startAddr to 0 so the binary lines up with app.image.
        process.start(tool, {"(", path, format, "-fill", "0xFF", "-over", path, format, ")", "-offset",
                             QStringLiteral("-%1").arg(app.startAddr), "-o", out, "-binary"});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QFile binary(out);
        QVERIFY(binary.open(QIODevice::ReadOnly));
        // Comparing hex text gives a readable diff when the images differ.
        QCOMPARE(app.image.toHex(), binary.readAll().toHex());
    }
};

// Runs the tests with a QCoreApplication and no GUI; the moc include supplies the meta-object code
// that Q_OBJECT needs in a .cpp file.
QTEST_GUILESS_MAIN(TestEmbApp)
#include "tst_embapp.moc"
