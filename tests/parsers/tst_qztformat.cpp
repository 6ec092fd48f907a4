// The own text log reader: tokens, header lines, time bases, error
// positions, and round trips with the adapter data library's QZT lines.

#include <gantrel/qztformat.h>

#include <pandrel/bscaninfo.h>

#include "logreadertest.h"

using namespace NS_Gantrel;
using namespace NS_Pandrel;

namespace {

// Prepends the head line that a file must start with, so each body below is tested as the content
// after it; keepNonFrames is handed on unchanged to loadText.
RLoadResult load(QByteArray const& body, bool keepNonFrames = true)
{
    return loadText<TQZTFormat>("###PELWIN\n" + body, keepNonFrames);
}

// Builds the packet a reader should produce; hex is decoded with QByteArray::fromHex, so a
// 16-digit string gives eight data bytes.
TBscanRawpack frame(quint32 id, bool extended, qint64 time, quint8 channel, ECANMsgDrct direction, int dlc,
                    QByteArray const& hex, quint8 opt1 = 0, quint16 opt2 = 0)
{
    TBscanRawpack f;
    f.id = id;
    f.extended = extended;
    f.timestamp = time;
    f.channel = channel;
    f.direction = direction;
    f.dlc = dlc;
    QByteArray const bytes = QByteArray::fromHex(hex);
    f.data = TCANBytes(reinterpret_cast<unsigned char const*>(bytes.constData()), bytes.size());
    f.opt1 = opt1;
    f.opt2 = opt2;
    return f;
}

} // namespace

class TestQztFormat : public QObject
{
    Q_OBJECT

private slots:
    // A frame line holds a time, a channel, an identifier with its kind letter, a direction, a
    // length, a comma, the data bytes, a comma and the option bytes; the time and channel are
    // decimal, and the identifier, length, data and options are hex.
    void frameLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<uint>("id");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<int>("dlc");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("opt1");
        QTest::addColumn<int>("opt2");
        QTest::newRow("writer's form") << QByteArray("   1000 1      7ffs rx 8, 01 02 03 04 05 06 07 08 ,0a 0b")
                                       << 0x7FFu << false << 8 << QByteArray("0102030405060708") << 10 << 11;
        // The data always come back as eight bytes. Places the line leaves out, six of them here,
        // stay FF whatever the length says.
        QTest::newRow("short list, length 8")
            << QByteArray("1 1 1s rx 8, 11 22 ,00 00") << 1u << false << 8 << QByteArray("1122FFFFFFFFFFFF") << 0 << 0;
        QTest::newRow("no data") << QByteArray("1 1 1s rx 0, ,00 00") << 1u << false << 0
                                 << QByteArray("FFFFFFFFFFFFFFFF") << 0 << 0;
        // With a single option byte, the second option reads as 0xFF.
        QTest::newRow("one option byte") << QByteArray("1 1 1s rx 1, 05 ,07") << 1u << false << 1
                                         << QByteArray("05FFFFFFFFFFFFFF") << 7 << 0xFF;
        QTest::newRow("bytes are hex") << QByteArray("1 1 1s rx 2, 10 99 ,00 00") << 1u << false << 2
                                       << QByteArray("1099FFFFFFFFFFFF") << 0 << 0;
        // The length 0F, which is 15, is cut to 8, while only the one byte given is set.
        QTest::newRow("length above 8") << QByteArray("1 1 1s rx 0F, 01 ,00 00") << 1u << false << 8
                                        << QByteArray("01FFFFFFFFFFFFFF") << 0 << 0;
        QTest::newRow("extended") << QByteArray("1 1 18FEF100x tx 3, a1 b2 c3 ,00 00") << 0x18FEF100u << true << 3
                                  << QByteArray("A1B2C3FFFFFFFFFF") << 0 << 0;
        // A three-digit byte is not stored: its place stays FF, the length stays 1, and the line
        // gives no error.
        QTest::newRow("byte out of range")
            << QByteArray("1 1 1s rx 1, 1FF ,00 00") << 1u << false << 1 << QByteArray("FFFFFFFFFFFFFFFF") << 0 << 0;
    }
    void frameLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(uint, id);
        QFETCH(bool, extended);
        QFETCH(int, dlc);
        QFETCH(QByteArray, data);
        QFETCH(int, opt1);
        QFETCH(int, opt2);
        // Each row must load without error into exactly one frame.
        RLoadResult const r = load(line + "\n");
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.frames.size(), 1);
        TBscanRawpack const& f = r.record.frames[0];
        QCOMPARE(f.id, id);
        QCOMPARE(f.extended, extended);
        QCOMPARE(f.dlc, dlc);
        QCOMPARE(hexOf(f.data), data);
        QCOMPARE(int(f.opt1), opt1);
        QCOMPARE(int(f.opt2), opt2);
    }

    // Frame lines in the writer's shape are read at once, every other way
    // of writing them goes through the tokens: both give the same entries.
    void directMatchesTokens_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        QTest::newRow("writer's form") << QByteArray(
                                              "            1000 1      7ffs rx 8, 01 02 03 04 05 06 07 08 ,0a 0b\n"
                                              "               7 2 1fffffffx tx 3, a1 b2 c3                ,00 00\n")
                                       << 2;
        QTest::newRow("base time") << QByteArray("# bsts = 5000000\n10 1 1s rx 1, 01 ,00 00\n20 1 2s rx 1, 02 ,00 00\n")
                                   << 2;
        QTest::newRow("upper and lower case") << QByteArray("1 1 7FFs rx 4, aB Cd eF 0a ,Ab 1\n") << 1;
        QTest::newRow("no data, one option") << QByteArray("1 1 1s tx 0, ,7\n1 1 1s tx 0,,07 08 09\n") << 2;
        QTest::newRow("length in hex") << QByteArray("1 1 1s rx 10, 01 02 03 04 05 06 07 08 ,00 00\n") << 1;
        QTest::newRow("tabs and trailing blanks") << QByteArray("\t1\t1\t1s\trx\t2,\t01\t02\t,00\t00  \t\n") << 1;
        // The 19-digit time is INT64_MAX itself, the largest time that fits.
        QTest::newRow("18 and 19 digit times")
            << QByteArray("123456789012345678 1 1s rx 0, ,00 00\n9223372036854775807 1 1s rx 0, ,00 00\n") << 2;
        QTest::newRow("channel 256") << QByteArray("1 256 1s rx 0, ,00 00\n") << 1;
        // Identifiers above the range of their kind, 800 standard and 20000000 extended, drop
        // their lines without an error, so neither way yields an entry.
        QTest::newRow("identifier beyond its kind")
            << QByteArray("1 1 800s rx 0, ,00 00\n2 1 20000000x rx 0, ,00 00\n") << 0;
        QTest::newRow("nine digit identifier") << QByteArray("1 1 000000123s rx 0, ,00 00\n") << 1;
        QTest::newRow("three digit byte") << QByteArray("1 1 1s rx 2, 1FF 02 ,00 00\n") << 1;
        QTest::newRow("nine data bytes") << QByteArray("1 1 1s rx 8, 01 02 03 04 05 06 07 08 09 ,00 00\n") << 1;
        // The last line has no line end and a one-digit final option, and it is still read as an
        // entry.
        QTest::newRow("cut after the options") << QByteArray("1 1 1s rx 1, 01 ,00 0") << 1;
    }
    void directMatchesTokens()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        compareWithTokenWay<TQZTFormat>("###PELWIN\n" + body, count);
    }

    // Channels count from 1 in the text and from 0 in the packet: 2 reads as 1, and 256, the
    // highest accepted, reads as 255.
    void directionAndChannel()
    {
        RLoadResult const r = load("5 2 1s tx 1, 00 ,00 00\n6 256 1s rx 1, 00 ,00 00\n");
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.frames[0].direction, CANMSG_DRCT_TX);
        QCOMPARE(int(r.record.frames[0].channel), 1);
        QCOMPARE(r.record.frames[1].direction, CANMSG_DRCT_RX);
        QCOMPARE(int(r.record.frames[1].channel), 255);
    }

    void headerLines()
    {
        RLoadResult const r = load("# version = 1.5\n# app = Trevonix,1.1\n# date = 2024-3-5,14:7:9-250\n"
                                   "# brval,1=500000\n# brval,2=250000\n# brval,1=125000\n## note \n##\n");
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.version, 1.5);
        QCOMPARE(r.record.appName, QStringLiteral("Trevonix"));
        QCOMPARE(r.record.appVersion, 1.1);
        // The number after the dash in the date line gives the milliseconds, 250 here.
        QCOMPARE(r.record.startTime, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250)));
        // A repeated bit rate line replaces the earlier one, so channel 1 ends at 125000, stored
        // under key 0, and channel 2 under key 1.
        QCOMPARE(r.record.bitRates.value(0), 125000u);
        QCOMPARE(r.record.bitRates.value(1), 250000u);
        // User texts lose the blanks at both ends, and a bare '##' line gives an empty text.
        QCOMPARE(r.record.userTexts, QStringList({"note", ""}));
    }

    // Date fields out of range do not fail the load; the reader keeps an invalid date and time
    // instead.
    void invalidDateLeavesInvalidDateTime()
    {
        RLoadResult const r = load("# date = 2024-13-40,25:7:9-250\n");
        QCOMPARE(r.error, QString());
        QVERIFY(!r.record.startTime.isValid());
    }

    // Each line's time is a step from the line before, added on top of the base that bsts sets:
    // with bsts 1000, the steps 0, 10 and 5 give 1000, 1010 and 1015.
    void baseTimestamps_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<qint64>>("stamps");
        QByteArray const deltas = "0 1 1s rx 0, ,00 00\n10 1 1s rx 0, ,00 00\n5 1 1s rx 0, ,00 00\n";
        QTest::newRow("with bsts") << "# bsts = 1000\n" + deltas << QList<qint64>{1000, 1010, 1015};
        QTest::newRow("without bsts") << deltas << QList<qint64>{0, 10, 20};
        // A later bsts starts again from its own value, so the step 3 after bsts 5000 gives 5003.
        QTest::newRow("new base later") << "# bsts = 1000\n" + deltas + "# bsts = 5000\n3 1 1s rx 0, ,00 00\n"
                                        << QList<qint64>{1000, 1010, 1015, 5003};
        // Error and statistics lines move the time on just as frames do: 100 plus 1, 2 and 3 gives
        // 101, 103 and 106.
        QTest::newRow("all record kinds") << QByteArray("# bsts = 100\n1 1 1s rx 0, ,00 00\n"
                                                        "2 1 error rx crc rec=0 tec=0 ep=0 bo=0\n"
                                                        "3 1 statistics srx=0 stx=0 erx=0 etx=0 err=0 ep=0 bo=0 0%\n")
                                          << QList<qint64>{101, 103, 106};
        // Lines left out for their identifier still move the base on.
        QTest::newRow("left out lines") << QByteArray("# bsts = 1000\n0 1 800s rx 0, ,00 00\n10 1 1s rx 0, ,00 00\n"
                                                      "5 1 20000000x rx 0, ,00 00\n5 1 1s rx 0, ,00 00\n")
                                        << QList<qint64>{1010, 1020};
    }
    // For the left out lines: 1000 + 0 is dropped, + 10 gives 1010, the dropped + 5 makes 1015,
    // and the last + 5 gives 1020.
    void baseTimestamps()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<qint64>, stamps);
        RLoadResult const r = load(text);
        QCOMPARE(r.error, QString());
        QList<qint64> got;
        for (TBscanRawpack const& f : r.record.frames)
            got << f.timestamp;
        QCOMPARE(got, stamps);
    }

    // Each error kind word reads as one code from 1 to 6, and 'invalid' reads as 0.
    void errorLines_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("lec");
        QTest::newRow("stuff") << QByteArray("stuff") << 1;
        QTest::newRow("format") << QByteArray("format") << 2;
        QTest::newRow("noack") << QByteArray("noack") << 3;
        QTest::newRow("bit0") << QByteArray("bit0") << 4;
        QTest::newRow("bit1") << QByteArray("bit1") << 5;
        QTest::newRow("crc") << QByteArray("crc") << 6;
        // Our own writer prints "invalid" for the codes 0 and 7.
        QTest::newRow("invalid") << QByteArray("invalid") << 0;
    }
    void errorLines()
    {
        QFETCH(QByteArray, kind);
        QFETCH(int, lec);
        RLoadResult const r = load("77 2     error tx " + kind + " rec=12  tec=300 ep=1 bo=2\n");
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.frames.size(), 1);
        RBscanErrpack const e(r.record.frames[0]);
        QCOMPARE(int(e.lec), lec);
        // 'tx' reads as direction 1, and channel 2 as 1.
        QCOMPARE(e.direction, 1);
        QCOMPARE(e.channel, 1);
        QCOMPARE(int(e.rec), 12);
        // tec keeps only its low eight bits, so 300 gives 44.
        QCOMPARE(int(e.tec), 300 & 0xFF);
        QCOMPARE(int(e.ep), 1);
        // bo=2 reads as 1, and the time 77 stays as written because no bsts is set.
        QCOMPARE(int(e.bo), 1);
        QCOMPARE(e.timestamp, qint64(77));
    }

    void statisticsLines()
    {
        RLoadResult const r = load("9 1 statistics srx=1 stx=2 erx=3 etx=4 err=5 rec=6 tec=7 ep=1 bo=0 150%\n"
                                   "9 2 statistics srx=1 stx=2 erx=3 etx=4 err=5 ep=0 bo=1 12%\n");
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.frames.size(), 2);
        RBscanBusinfoChannel const s(r.record.frames[0]);
        QCOMPARE(s.srx, 1);
        QCOMPARE(s.stx, 2);
        QCOMPARE(s.erx, 3);
        QCOMPARE(s.etx, 4);
        QCOMPARE(s.err, 5);
        QCOMPARE(int(s.rec), 6);
        QCOMPARE(int(s.tec), 7);
        QCOMPARE(int(s.ep), 1);
        QCOMPARE(int(s.bo), 0);
        // A load above 100 percent, 150 here, is capped at 100.
        QCOMPARE(s.load, 100);
        RBscanBusinfoChannel const old(r.record.frames[1]);
        QCOMPARE(old.channel, 1);
        // The second line has no rec or tec fields, and both read as 0.
        QCOMPARE(int(old.rec), 0);
        QCOMPARE(int(old.tec), 0);
        QCOMPARE(int(old.bo), 1);
        QCOMPARE(old.load, 12);
    }

    // errorAt builds the expected message from a row and a column counted from 1; frames on lines
    // before the damaged one are kept.
    void errorPositions_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("framesKept");
        QTest::newRow("no head line") << QByteArray("## x\n") << errorAt(1, 5) << 0;
        // The head must start the first line, so the first character that is not a blank, x at
        // column 3, is the error.
        QTest::newRow("head later on the line") << QByteArray("  x ###PELWIN\n") << errorAt(1, 3) << 0;
        QTest::newRow("frame then a bad word")
            << QByteArray("###PELWIN\n1 1 1s rx 1, 00 ,00 00\n2 1 1s foo\n") << errorAt(3, 8) << 1;
        // An app name fails at its start, column 9, when it is all hex digits, when it is a
        // keyword, or when it starts with a digit.
        QTest::newRow("app name of hex digits") << QByteArray("###PELWIN\n# app = Beef,1.0\n") << errorAt(2, 9) << 0;
        QTest::newRow("app name a keyword") << QByteArray("###PELWIN\n# app = date,1.0\n") << errorAt(2, 9) << 0;
        QTest::newRow("app name starts with a digit")
            << QByteArray("###PELWIN\n# app = 1x,1.0\n") << errorAt(2, 9) << 0;
        // 'cafest' fails where the word starts, column 5, and so does '0X1F' with its capital X.
        QTest::newRow("word cafest") << QByteArray("###PELWIN\n1 1 cafest rx 1, 00 ,00 00\n") << errorAt(2, 5) << 0;
        QTest::newRow("unknown error kind")
            << QByteArray("###PELWIN\n1 1 error rx wrong rec=0 tec=0 ep=0 bo=0\n") << errorAt(2, 14) << 0;
        QTest::newRow("capital X") << QByteArray("###PELWIN\n1 1 0X1F rx 1, 00 ,00 00\n") << errorAt(2, 5) << 0;
        QTest::newRow("multi-byte text before") << QByteArray("###PELWIN\n\xc3\xa4\xc3\xa4 =\n") << errorAt(2, 6) << 0;
        // Without the comma after the length, the error is at the first data byte, column 13.
        QTest::newRow("frame without comma") << QByteArray("###PELWIN\n1 1 1s rx 1 00 ,00 00\n") << errorAt(2, 13) << 0;
        // A frame line without its options is noticed only at the start of the next line, row 3
        // column 1, and that frame is not kept.
        QTest::newRow("missing options") << QByteArray("###PELWIN\n1 1 1s rx 1, 00\n5 1\n") << errorAt(3, 1) << 0;
    }
    void errorPositions()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        QFETCH(int, framesKept);
        // A line after the damage: damage in the last line is the file's cut.
        RLoadResult const r = loadText<TQZTFormat>(text + "## after\n");
        QCOMPARE(r.error, error);
        QCOMPARE(r.record.frames.size(), framesKept);
    }

    // A file cut inside its last line keeps every entry before it.
    void cutInsideTheLastLine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("after the direction") << QByteArray("###PELWIN\n1 1 7s rx 1, 05 ,00 00\n2 1 1s rx");
        QTest::newRow("inside the data") << QByteArray("###PELWIN\n1 1 7s rx 1, 05 ,00 00\n2 1 1s rx 8, 01 02");
        QTest::newRow("after the time") << QByteArray("###PELWIN\n1 1 7s rx 1, 05 ,00 00\n2");
        // Damage in the last line is the cut, with its line end too, and
        // blank lines after it change nothing.
        QTest::newRow("bad word in the last line")
            << QByteArray("###PELWIN\n1 1 7s rx 1, 05 ,00 00\n2 1 1s foo\n \n\n");
        QTest::newRow("inside the identifier") << QByteArray("###PELWIN\n1 1 7s rx 1, 05 ,00 00\n2 1 12");
        QTest::newRow("after the identifier kind") << QByteArray("###PELWIN\n1 1 7s rx 1, 05 ,00 00\n2 1 12s r");
        QTest::newRow("inside a header line") << QByteArray("###PELWIN\n1 1 7s rx 1, 05 ,00 00\n# brval,1");
    }
    void cutInsideTheLastLine()
    {
        QFETCH(QByteArray, text);
        TQZTFormat reader;
        RLoadResult r;
        QTemporaryDir dir;
        QFile file(dir.filePath("cut.qzt"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.write(text);
        // The write left the file position at the end, so the reader must be moved back to byte 0.
        file.seek(0);
        // A file cut inside its last line still returns 0 and reports the cut only through
        // isCutShort; the complete first frame, identifier 7, is kept.
        QCOMPARE(reader.process(&r.record, true, &file, nullptr), 0);
        QVERIFY(reader.isCutShort());
        QCOMPARE(r.record.frames.size(), 1);
        QCOMPARE(r.record.frames[0].id, 7u);
    }

    // Channel 0 is refused in each record kind and in a bit rate line, and so is 257. The column
    // is the channel's: 4 after '12 ', 5 where two blanks come before it, and 9 after '# brval,'.
    void channelZeroRefused_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("error");
        QTest::newRow("frame") << QByteArray("12 0 1s rx 1, 00 ,00 00") << errorAt(3, 4);
        QTest::newRow("error frame") << QByteArray("12  0 error rx crc rec=0 tec=0 ep=0 bo=0") << errorAt(3, 5);
        QTest::newRow("statistics") << QByteArray("12 0 statistics srx=0 stx=0 erx=0 etx=0 err=0 ep=0 bo=0 0%")
                                    << errorAt(3, 4);
        QTest::newRow("bit rate") << QByteArray("# brval,0=500000") << errorAt(3, 9);
        QTest::newRow("beyond 256") << QByteArray("12 257 1s rx 1, 00 ,00 00") << errorAt(3, 4);
    }
    void channelZeroRefused()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, error);
        // The bad line comes third, after the head and one good frame; that frame is kept, and the
        // refused bit rate is not stored.
        RLoadResult const r = load("1 1 1s rx 1, 00 ,00 00\n" + line + "\n");
        QCOMPARE(r.error, error);
        QCOMPARE(r.record.frames.size(), 1);
        QVERIFY(r.record.bitRates.isEmpty());
    }

    // The suite's own lines of every record kind come back as written.
    void roundTrip()
    {
        // The frames cover both identifier kinds, both directions and two channels, plus one frame
        // without data whose options are 0xFF.
        QVector<TBscanRawpack> written = {
            frame(0x7FF, false, 1000, 0, CANMSG_DRCT_RX, 8, "0102030405060708", 3, 4),
            frame(0x18FEF100, true, 2500000, 1, CANMSG_DRCT_TX, 3, "A1B2C3FFFFFFFFFF"),
            frame(0x1, false, 3000001, 0, CANMSG_DRCT_RX, 0, "FFFFFFFFFFFFFFFF", 0xFF, 0xFF),
        };
        RBscanErrpack error;
        error.direction = 1;
        error.channel = 1;
        error.lec = 3;
        error.rec = 17;
        error.tec = 128;
        error.ep = 1;
        error.timestamp = 4000000;
        written << TBscanRawpack(error);
        error.lec = 7; // written as "invalid", read back as 0
        error.timestamp = 4000100;
        written << TBscanRawpack(error);
        RBscanBusinfoChannel statistics;
        statistics.channel = 1;
        statistics.srx = 10;
        statistics.stx = 20;
        statistics.erx = 30;
        statistics.etx = 40;
        statistics.err = 5;
        statistics.rec = 6;
        statistics.tec = 7;
        statistics.bo = 1;
        statistics.load = 12;
        statistics.timestamp = 4500000;
        written << TBscanRawpack(statistics, BUSINFO_FORMAT_PACKED);

        QByteArray text = "###PELWIN\n# version = 1.0\n# app = Trevonix,1.1\n# date = 2024-3-5,14:7:9-250\n"
                          "# brval,1=500000\n# brval,2=250000\n# bsts = 900\n## started \n";
        // previous starts at the bsts value 900, because formatToQZTFormat writes each time as a
        // step from the one before.
        qint64 previous = 900;
        for (TBscanRawpack const& f : written) {
            QString line;
            switch (f.kind()) {
            // Error and statistics packets are formatted through their own views of the packet,
            // and data frames through the packet itself.
            case RAWPACK_ERROR: line = RBscanErrpack(f).formatToQZTFormat(previous); break;
            case RAWPACK_BUSINFO: line = RBscanBusinfoChannel(f).formatToQZTFormat(previous); break;
            default: line = f.formatToQZTFormat(previous); break;
            }
            text += line.toUtf8() + '\n';
            previous = f.timestamp;
        }
        RLoadResult const r = loadText<TQZTFormat>(text);
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.appName, QStringLiteral("Trevonix"));
        QCOMPARE(r.record.bitRates.value(1), 250000u);
        QCOMPARE(r.record.userTexts, QStringList({"started"}));
        // The error code sits in the low three bits of the second data byte; clearing them gives
        // the 0 that 'invalid' reads back as.
        written[4].data[1] = quint8(written[4].data[1] & ~0x07); // code 7 reads as 0
        QCOMPARE(r.record.frames.size(), written.size());
        for (int i = 0; i < written.size(); ++i) {
            TBscanRawpack expected = written[i];
            // Data frames come back with eight data bytes, so the expected packet is given the
            // same eight.
            if (expected.kind() == RAWPACK_DATA)
                expected.data = TCANBytes(expected.data.constData(), 8);
            QCOMPARE(r.record.frames[i], expected);
        }
    }
};

QTEST_GUILESS_MAIN(TestQztFormat)
#include "tst_qztformat.moc"
