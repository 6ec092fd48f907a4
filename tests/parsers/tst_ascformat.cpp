// The ASC log reader: number base and time modes, statistics and error
// frames, lines skipped with warnings, fragments without a header, and round
// trips with the adapter data library's ASC lines.

#include <gantrel/ascformat.h>

#include <pandrel/bscaninfo.h>

#include "logreadertest.h"

using namespace NS_Gantrel;
using namespace NS_Pandrel;

namespace {

QByteArray const head = "date Sat Sep 30 15:06:13.191 2017\nbase hex  timestamps absolute\ninternal events logged\n";

// Prepends the hex/absolute header and reads with no notifier. A thrown syntax error comes back in
// the result's error text, not as an exception. keepNonFrames false leaves out non-frame entries
// such as statistics.
RLoadResult load(QByteArray const& body, bool keepNonFrames = true)
{
    return loadText<TASCFormat>(head + body, keepNonFrames);
}

// The identifiers of every entry in record order. The tests compare this list to see which lines
// gave entries and which were skipped.
QList<uint> idsOf(RBscanRawrecord const& record)
{
    QList<uint> ids;
    for (TBscanRawpack const& f : record.frames)
        ids << f.id;
    return ids;
}

// Entry times in microseconds, as the expected figures show: a line time of 1.0 s gives 1000000.
QList<qint64> stampsOf(RBscanRawrecord const& record)
{
    QList<qint64> stamps;
    for (TBscanRawpack const& f : record.frames)
        stamps << f.timestamp;
    return stamps;
}

} // namespace

class TestAscFormat : public QObject
{
    Q_OBJECT

private slots:
    // Each row is one line with its expected fields. Data comes back padded with FF to eight
    // bytes. The line's channel is one-based and the entry's is zero-based: "1" gives 0 and "2"
    // gives 1. Text after the bytes, such as "Length = 1", is passed over.
    void frameLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<uint>("id");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("rx");
        QTest::addColumn<int>("dlc");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("hex bytes") << QByteArray("   1.000000 1  6F9             Rx   d 2 11 22  Length = 1\n")
                                   << 0x6F9u << false << 0 << true << 2 << QByteArray("1122FFFFFFFFFFFF");
        QTest::newRow("extended tx") << QByteArray("1.0 2 18EBFF00x Tx d 8 01 A0 0F A6 60 3B D1 40\n") << 0x18EBFF00u
                                     << true << 1 << false << 8 << QByteArray("01A00FA6603BD140");
        // Under "base dec" the identifier 100 and the bytes 10 and 255 are decimal, so they give
        // 0x64, 0A and FF. The next row reads the same digits as hexadecimal.
        QTest::newRow("base dec") << QByteArray("base dec timestamps absolute\n1.0 1 100 Rx d 2 10 255\n") << 100u
                                  << false << 0 << true << 2 << QByteArray("0AFFFFFFFFFFFFFF");
        QTest::newRow("base hex byte 10") << QByteArray("1.0 1 100 Rx d 2 10 FF\n") << 0x100u << false << 0 << true << 2
                                          << QByteArray("10FFFFFFFFFFFFFF");
        // The length "40" is hexadecimal, so 64. The entry's dlc is held to 8 and only the first
        // eight of the ten listed bytes are kept.
        QTest::newRow("length above 8") << QByteArray("1.0 1 1 Rx d 40 00 01 02 03 04 05 06 07 08 09\n") << 1u << false
                                        << 0 << true << 8 << QByteArray("0001020304050607");
        // A frame without data bytes is still a frame.
        QTest::newRow("length 0") << QByteArray("1.0 1 123 Tx d 0\n") << 0x123u << false << 0 << false << 0
                                  << QByteArray("FFFFFFFFFFFFFFFF");
        // "0x" is identifier 0 with the extended mark. Its length of 0 still gives a frame whose
        // data is all FF.
        QTest::newRow("length 0, more text") << QByteArray("1.0 1 0x Tx d 0  Length = 0\n") << 0u << true << 0 << false
                                             << 0 << QByteArray("FFFFFFFFFFFFFFFF");
    }
    // Every row's line time is 1.0 s, hence the fixed 1000000. Nothing on these lines sets opt1 or
    // opt2, so both must stay 0.
    void frameLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(uint, id);
        QFETCH(bool, extended);
        QFETCH(int, channel);
        QFETCH(bool, rx);
        QFETCH(int, dlc);
        QFETCH(QByteArray, data);
        RLoadResult const r = load(text);
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.frames.size(), 1);
        TBscanRawpack const& f = r.record.frames[0];
        QCOMPARE(f.id, id);
        QCOMPARE(f.extended, extended);
        QCOMPARE(int(f.channel), channel);
        QCOMPARE(f.direction == CANMSG_DRCT_RX, rx);
        QCOMPARE(f.dlc, dlc);
        QCOMPARE(hexOf(f.data), data);
        QCOMPARE(f.timestamp, qint64(1000000));
        QCOMPARE(int(f.opt1), 0);
        QCOMPARE(int(f.opt2), 0);
    }

    // Frame lines in the writers' shape are read at once, every other way
    // of writing them goes through the tokens: both give the same entries.
    void directMatchesTokens_data()
    {
        // `count` is the number of entries the direct reading must give. compareWithTokenWay also
        // checks that it matches the token reading field by field.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        QTest::newRow("python-can's form")
            << QByteArray("1000.000100 1  1FFFFFFFx       Rx   d 8 01 02 03 04 05 06 07 08\n"
                          "1000.000200 2  7FF             Tx   d 0 \n")
            << 2;
        QTest::newRow("suite's form") << QByteArray("   1.000000 1  6f9x Rx d 2 ab cd\n") << 1;
        QTest::newRow("base dec") << QByteArray("base dec timestamps absolute\n1.5 1 100 Rx d 3 10 255 7\n"
                                                "1.6 1 536870911x Tx d 1 99\n1.7 1 1a Rx d 0\n1.8 1 1 Rx d 1 256\n")
                                  << 4;
        // The remote line ("r") gives no entry, so four lines give three entries.
        QTest::newRow("relative times") << QByteArray("base hex timestamps relative\n0.5 1 1 Rx d 0\n"
                                                      "0.25 1 1 Rx d 1 01\n0.25 2 1 Rx r\n0.25 1 1 Rx d 0\n")
                                        << 3;
        QTest::newRow("many digits") << QByteArray("12.3456785000000000001 1 1 Rx d 0\n"
                                                   "123456789012345678.0 1 1 Rx d 0\n"
                                                   "1234567890123456789.0 1 1 Rx d 0\n")
                                     << 3;
        // The rows from here cover lines that differ from the writers' shape in one way each. The
        // direct and token readings must agree on every one of them.
        QTest::newRow("bytes beyond the length") << QByteArray("1.0 1 1 Rx d 2 01 02 03\n") << 1;
        QTest::newRow("nine bytes") << QByteArray("1.0 1 1 Rx d 8 01 02 03 04 05 06 07 08 09\n") << 1;
        QTest::newRow("length in hex") << QByteArray("1.0 1 1 Rx d 10 01 02 03 04 05 06 07 08\n") << 1;
        QTest::newRow("more text") << QByteArray("1.0 1 1 Rx d 1 01  Length = 0 BitCount = 64\n") << 1;
        // The first line lists two bytes for a length of 3 and is skipped. Only the second line
        // counts.
        QTest::newRow("short of its length") << QByteArray("1.0 1 1 Rx d 3 01 02\n2.0 1 1 Rx d 0\n") << 1;
        // The entry's channel is held in 8 bits (see the quint8 in roundTrip's helper). Of these
        // two lines only one gives an entry.
        QTest::newRow("channels 256 and 257") << QByteArray("1.0 256 1 Rx d 0\n2.0 257 1 Rx d 0\n") << 1;
        // 800 is above the standard 0x7FF and 20000000x is above the extended 0x1FFFFFFF, so
        // neither line gives an entry.
        QTest::newRow("identifier beyond its kind") << QByteArray("1.0 1 800 Rx d 0\n2.0 1 20000000x Rx d 0\n") << 0;
        QTest::newRow("tabs") << QByteArray("\t1.0\t1\t1\tRx\td\t1\t01\t\n") << 1;
    }
    // The same hex/absolute header goes before both readings, so header handling is not what
    // differs between them.
    void directMatchesTokens()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        compareWithTokenWay<TASCFormat>(head + body, count);
    }

    void times_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<qint64>>("stamps");
        // Relative times add up: 0.5, then 0.5 + 0.25 = 0.75, then 1.0 s.
        QTest::newRow("relative") << QByteArray("base hex timestamps relative\n0.5 1 1 Rx d 0\n0.25 1 1 Rx d 0\n"
                                                "0.25 2 1 Rx d 0\n")
                                  << QList<qint64>{500000, 750000, 1000000};
        // The running sum is one for the whole log, not one per channel. A channel 3 line in
        // between still adds its 0.25.
        QTest::newRow("relative, channel 3 too")
            << QByteArray("base hex timestamps relative\n0.5 1 1 Rx d 0\n0.25 3 1 Rx d 0\n0.25 1 1 Rx d 0\n")
            << QList<qint64>{500000, 750000, 1000000};
        // Rounding to microseconds is half up, not half to even: 1.5 µs gives 2 and 2.5 µs gives
        // 3. 1.4999 µs gives 1.
        QTest::newRow("half rounds up") << QByteArray("0.0000015 1 1 Rx d 0\n") << QList<qint64>{2};
        QTest::newRow("exact half of an odd") << QByteArray("0.0000025 1 1 Rx d 0\n") << QList<qint64>{3};
        QTest::newRow("just below half") << QByteArray("0.0000014999 1 1 Rx d 0\n") << QList<qint64>{1};
        // 12.3456785 s is 12345678.5 µs, so it rounds to 12345679 whatever digits follow.
        QTest::newRow("many digits") << QByteArray("12.3456785000000000001 1 1 Rx d 0\n") << QList<qint64>{12345679};
        QTest::newRow("short fraction") << QByteArray("2.5010 1 1 Rx d 0\n") << QList<qint64>{2501000};
        QTest::newRow("large") << QByteArray("1234567.891011 1 1 Rx d 0\n") << QList<qint64>{1234567891011};
        // A stamp below the one before becomes that one's plus 10 µs: 1.0 after 2.0 gives 2000010.
        QTest::newRow("backwards") << QByteArray("2.0 1 1 Rx d 0\n1.0 1 1 Rx d 0\n") << QList<qint64>{2000000, 2000010};
    }
    void times()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<qint64>, stamps);
        RLoadResult const r = load(text);
        QCOMPARE(r.error, QString());
        QCOMPARE(stampsOf(r.record), stamps);
    }

    // The figures of a statistic line as written: data frames (standard,
    // extended), error frames and the load; decimal whatever the base.
    void statisticFigures()
    {
        // Entry 0 is the data frame and entries 1 to 3 are the statistic lines. The figures are
        // read as decimal although the header says hex.
        RLoadResult const r = load("1.0 1 100 Rx d 0\n"
                                   "1.5 1 Statistic: D 1000 R 15 XD 12 XR 0 E 10 O 0 B 12.75%\n"
                                   "1.6 1 Statistic: D 0 R 0 XD 0 XR 0 E 0 O 1 B 150.00%\n"
                                   "1.7 3 Statistic: D 7 R 0 XD 0 XR 0 E 0 O 1 B 1.00%\n");
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.warnings, QStringList());
        QCOMPARE(r.record.frames.size(), 4);
        // Reading the first statistic: D 1000 goes to srx, XD 12 to erx and E 10 to err. The load
        // of 12.75% keeps only its whole part, 12. The line channel 1 becomes 0.
        RBscanBusinfoChannel const first(r.record.frames[1]);
        QCOMPARE(first.channel, 0);
        QCOMPARE(first.srx, 1000);
        QCOMPARE(first.erx, 12);
        QCOMPARE(first.stx, 0);
        QCOMPARE(first.etx, 0);
        QCOMPARE(first.err, 10);
        QCOMPARE(first.load, 12);
        QCOMPARE(r.record.frames[1].timestamp, qint64(1500000));
        // A load of 150.00% is held to 100.
        QCOMPARE(RBscanBusinfoChannel(r.record.frames[2]).load, 100);
        RBscanBusinfoChannel const third(r.record.frames[3]);
        QCOMPARE(third.channel, 2);
        QCOMPARE(third.srx, 7);
        // Left out with the other non-frames.
        QCOMPARE(
            load("1.0 1 100 Rx d 0\n1.5 1 Statistic: D 3 R 0 XD 1 XR 0 E 1 O 0 B 12.75%\n", false).record.frames.size(),
            1);
    }

    // What the suite's ASC save writes of a statistic comes back with the
    // same figures.
    void statisticRoundTrip()
    {
        // Formatting writes srx + stx as the D figure, 900 + 100 = 1000, and the channel one-based
        // as 2. Read back, D lands in srx only, as statisticFigures shows. The re-written line
        // still matches because it prints the same sum.
        RBscanBusinfoChannel s;
        s.channel = 1;
        s.srx = 900;
        s.stx = 100;
        s.erx = 12;
        s.err = 10;
        s.load = 33;
        s.timestamp = 2000000;
        QString const line = RBscanBusinfoChannel(TBscanRawpack(s, BUSINFO_FORMAT_PACKED)).formatToASCFormat();
        QCOMPARE(line, QStringLiteral("2.000000 2 Statistic: D 1000 R 0 XD 12 XR 0 E 10 O 0 B 33.00%"));
        RLoadResult const r = load(line.toLatin1() + '\n');
        QCOMPARE(r.record.frames.size(), 1);
        QCOMPARE(RBscanBusinfoChannel(r.record.frames[0]).formatToASCFormat(), line);
    }

    // Error frames become the record's error entries; the error capture
    // byte the suite writes gives the error kind and direction back.
    void errorFrames_data()
    {
        // lec and direction are the values the error entry must give for each line. A line without
        // the suite's capture byte gives 0 for both.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("lec");
        QTest::addColumn<int>("direction");
        QTest::newRow("bare") << QByteArray("2.5 2 ErrorFrame\n") << 0 << 0;
        QTest::newRow("stuff, rx") << QByteArray("2.5 2 ErrorFrame ECC: 10001010\n") << 1 << 0;
        QTest::newRow("form, tx") << QByteArray("2.5 2 ErrorFrame ECC: 01101010\n") << 2 << 1;
        QTest::newRow("other tools' flags") << QByteArray("2.5 2 ErrorFrame Flags = 0xe CodeExt = 0x20a2\n") << 0 << 0;
    }
    void errorFrames()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, lec);
        QFETCH(int, direction);
        // A data frame follows each error line, which checks that reading goes on after it. Entry
        // 0 is the error and has the top three identifier bits set. The line channel 2 becomes 1.
        RLoadResult const r = load(line + "2.6 1 5 Rx d 1 01\n");
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.warnings, QStringList());
        QCOMPARE(r.record.frames.size(), 2);
        RBscanErrpack const e(r.record.frames[0]);
        QCOMPARE(r.record.frames[0].id & 0xE0000000u, 0xE0000000u);
        QCOMPARE(e.channel, 1);
        QCOMPARE(e.timestamp, qint64(2500000));
        QCOMPARE(int(e.lec), lec);
        QCOMPARE(e.direction, direction);
        QCOMPARE(r.record.frames[1].id, 5u);
    }

    void skippedLines()
    {
        // Lines of other tools' logs (version comment, trigger block bounds, status, GPS, comment
        // lines) give no entries. Only the frame with identifier 7 is read.
        RLoadResult const r = load("// version 9.0.0\n"
                                   "Begin Triggerblock Sat Sep 30 15:06:13.191 2017\n"
                                   "   0.000000 Start of measurement\n"
                                   "   0.015991 CAN 1 Status:chip status error passive - TxErr: 132 RxErr: 0\n"
                                   "   0.1 GPS-Device 1 2 3\n"
                                   "   0.2 Comment: something\n"
                                   "   1.0 1 7 Rx d 1 05\n"
                                   "End TriggerBlock\n");
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.frames.size(), 1);
        QCOMPARE(r.record.frames[0].id, 7u);
        // No header field is set (the lines hold no user text).
        QVERIFY(r.record.userTexts.isEmpty());
        QVERIFY(r.record.bitRates.isEmpty());
        QCOMPARE(r.record.version, 0.0);
    }

    // Four remote lines in four shapes: bare, with trailing text, with a length, and with both.
    // Each gives no entry, and all of them share one warning that counts them.
    void remoteFramesLeftOut()
    {
        RLoadResult const r = load("   2.510001 1 100 Rx r\n"
                                   "   2.520002 2 200 Tx r Length = 1704000 BitCount = 145 ID = 88888888x\n"
                                   "   2.584921 1 300 Rx r 8 Length = 1704000 BitCount = 145 ID = 88888888x\n"
                                   "   2.6 1 301 Rx r 8\n"
                                   "   2.7 1 302 Rx d 1 33\n");
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.frames.size(), 1);
        QCOMPARE(r.record.frames[0].id, 0x302u);
        QCOMPARE(r.record.warnings, QStringList{"4 remote frames are not read: the log record holds no remote frames"});
    }

    void remoteFramesKeepRelativeTime()
    {
        // A skipped remote line still adds its relative time, so the data frame is at 0.5 + 0.25 =
        // 0.75 s.
        RLoadResult const r = load("base hex timestamps relative\n0.5 1 1 Rx r 8\n0.25 1 2 Rx d 0\n");
        QCOMPARE(r.error, QString());
        QCOMPARE(stampsOf(r.record), QList<qint64>{750000});
    }

    void canFdLinesSkipped()
    {
        // Both a CAN FD data line and a CAN FD error line are skipped, and reading goes on to the
        // classic frame after them.
        RLoadResult const r = load(
            "  30.005021 CANFD   1 Rx        300                                   1 0 8  8 11 c2 03 04 05 06 07 08   "
            "102203  133   303000 e0006659 46500250 4b140250 20011736 2001040d\n"
            "  30.806898 CANFD   5 Tx ErrorFrame Not Acknowledge error, dominant error flag fffe c7 31ca\n"
            "  31.0 1 5 Rx d 1 01\n");
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.frames.size(), 1);
        QCOMPARE(r.record.frames[0].id, 5u);
    }

    // User texts as the suite's log savers write them ("## %1 ") are read
    // without the blank the saver puts on each side, in file order.
    void userTexts_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<uint>>("ids");
        // One blank after "##" and one at the end are removed: "## a user note " gives "a user
        // note".
        QTest::newRow("saved form") << QByteArray("## a user note \n1.0 1 7 Rx d 1 05\n") << QStringList{"a user note"}
                                    << QList<uint>{7};
        // Only one blank per side goes, so "##   two  " keeps "  two ".
        QTest::newRow("blanks of the text stay")
            << QByteArray("##   two  \n") << QStringList{"  two "} << QList<uint>{};
        // "##b " has no leading blank, so only the trailing one is removed. Texts are kept in file
        // order between the frames.
        QTest::newRow("between frames") << QByteArray("1.0 1 7 Rx d 1 05\n## a\n##b \n2.0 1 8 Rx d 1 06\n")
                                        << QStringList{"a", "b"} << QList<uint>{7, 8};
        QTest::newRow("empty text") << QByteArray("##\n") << QStringList{""} << QList<uint>{};
        // Nothing in a user text is read as a frame or a base.
        QTest::newRow("frame words inside") << QByteArray("## 1.0 1 7 Rx d # base dec\n1.0 1 10 Rx d 1 10\n")
                                            << QStringList{"1.0 1 7 Rx d # base dec"} << QList<uint>{0x10};
        // A last line without a line end is still read as a text.
        QTest::newRow("last line without end") << QByteArray("## last") << QStringList{"last"} << QList<uint>{};
    }
    void userTexts()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, texts);
        QFETCH(QList<uint>, ids);
        RLoadResult const r = load(body);
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.userTexts, texts);
        QCOMPARE(idsOf(r.record), ids);
    }

    // Lines the reader does not know are skipped with one warning per kind,
    // and every later frame is read.
    void skippedWithWarnings_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QList<uint>>("ids");
        QTest::newRow("J1939 transport lines")
            << head + "1.0 J1939TP FEEBp 6 0 0 - Rx d 23 01 02\n1.1 1 5 Rx d 0\n1.2 J1939TP FEEBp 6 0 0 - Rx d 1 01\n"
            << QStringList{"line 4: lines of the kind \"J1939TP\" are not read, they are skipped"} << QList<uint>{5};
        QTest::newRow("unknown direction word")
            << head + "1.0 1 1 Rx d 0\n2.0 1 1 TxRq d 0\n3.0 1 2 Rx d 0\n"
            << QStringList{"line 5: lines of the kind \"TxRq\" are not read, they are skipped"} << QList<uint>{1, 2};
        QTest::newRow("trigger and marker lines")
            << head + "1.0 Trigger Block 3\n1.1 Marker M1\n1.2 1 9 Rx d 0\n1.3 Trigger again\n"
            << QStringList{"line 4: lines of the kind \"Trigger\" are not read, they are skipped",
                           "line 5: lines of the kind \"Marker\" are not read, they are skipped"}
            << QList<uint>{9};
        // A statistic line that stops short counts as the kind "incomplete line".
        QTest::newRow("another tool's statistic")
            << head + "1.0 1 Statistic: D 1 R\n2.0 1 1 Rx d 0\n"
            << QStringList{"line 4: lines of the kind \"incomplete line\" are not read, they are skipped"}
            << QList<uint>{1};
        QTest::newRow("CAN FD frames")
            << head + "1.0 CANFD 1 Rx 300 1 0 8 8 11 c2 03 04 05 06 07 08 0 0\n2.0 CANFD 1 Rx 301 1 0 8 8 11\n"
            << QStringList{"line 4: CAN FD frames are not read, they are skipped"} << QList<uint>{};
        // Never made up: the missing bytes of a short line, a cut last line.
        QTest::newRow("fewer data bytes than the length")
            << head + "1.0 1 1 Rx d 8 01 02 03\n2.0 1 2 Rx d 2 01 02\n3.0 1 3 Rx d 8 01 02 03 04"
            << QStringList{"line 4: a frame with fewer data bytes than its length is skipped"} << QList<uint>{2};
        QTest::newRow("direction at line end")
            << head + "1.0 1 1 Rx\n2.0 1 7 Rx d 0\n"
            << QStringList{"line 4: lines of the kind \"incomplete line\" are not read, they are skipped"}
            << QList<uint>{7};
        // A last line that ends early but has its line end was not cut.
        QTest::newRow("ends after the identifier")
            << head + "1.0 1 123\n"
            << QStringList{"line 4: lines of the kind \"incomplete line\" are not read, they are skipped"}
            << QList<uint>{};
    }
    // The rows hold their own headers, so this reads with loadText directly instead of load().
    void skippedWithWarnings()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, warnings);
        QFETCH(QList<uint>, ids);
        RLoadResult const r = loadText<TASCFormat>(text);
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.warnings, warnings);
        QCOMPARE(idsOf(r.record), ids);
    }

    // A classic frame holds at most 8 data bytes: a line that lists more
    // keeps its frame with the first 8, and the load says once per file
    // that bytes were dropped.
    void moreThanEightBytes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QList<QByteArray>>("data");
        QTest::addColumn<QStringList>("warnings");
        // The %1 is the line number of the first line that lists too many bytes. Its arg is filled
        // in per row.
        QString const dropped =
            QStringLiteral("line %1: a frame lists more than 8 data bytes; those after the eighth are dropped");
        QTest::newRow("nine bytes") << QByteArray("1.0 1 1 Rx d 8 01 02 03 04 05 06 07 08 09\n")
                                    << QList<QByteArray>{"0102030405060708"} << QStringList{dropped.arg(4)};
        QTest::newRow("two lines, once") << QByteArray(
                                                "1.0 1 1 Rx d 2 01 02\n2.0 1 2 Rx d F 01 02 03 04 05 06 07 08 09 0A\n"
                                                "3.0 1 3 Rx d 8 11 12 13 14 15 16 17 18 19\n")
                                         << QList<QByteArray>{"0102FFFFFFFFFFFF", "0102030405060708",
                                                              "1112131415161718"}
                                         << QStringList{dropped.arg(5)};
        // Exactly eight listed bytes against a length of 2 are all kept in the data, and no
        // warning is given because none is dropped.
        QTest::newRow("eight bytes, length 2") << QByteArray("1.0 1 1 Rx d 2 01 02 03 04 05 06 07 08\n")
                                               << QList<QByteArray>{"0102030405060708"} << QStringList();
    }
    void moreThanEightBytes()
    {
        QFETCH(QByteArray, body);
        QFETCH(QList<QByteArray>, data);
        QFETCH(QStringList, warnings);
        RLoadResult const r = load(body);
        QCOMPARE(r.error, QString());
        QList<QByteArray> got;
        for (TBscanRawpack const& f : r.record.frames)
            got << hexOf(f.data);
        QCOMPARE(got, data);
        QCOMPARE(r.record.warnings, warnings);
    }

    // A fragment cut from a longer log has no header: hexadecimal, times as
    // written. "base" without its word keeps hexadecimal.
    void withoutHeader_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Without a header the reader assumes hexadecimal and absolute times. The identifier "10"
        // gives 0x10 and the times stay 1.5 s and 2.5 s.
        QTest::newRow("no header") << QByteArray("   1.5 1 10 Rx d 1 1F\n   2.5 1 11 Rx d 1 20\n");
        QTest::newRow("base without its word") << QByteArray("date Sat Sep 30 15:06:13.191 2017\nbase\n"
                                                             "   1.5 1 10 Rx d 1 1F\n   2.5 1 11 Rx d 1 20\n");
        QTest::newRow("base without timestamps") << QByteArray("date Sat Sep 30 15:06:13.191 2017\nbase hex\n"
                                                               "   1.5 1 10 Rx d 1 1F\n   2.5 1 11 Rx d 1 20\n");
    }
    void withoutHeader()
    {
        QFETCH(QByteArray, text);
        // Read without load() so that no header goes before the fragment. No warning may come of
        // the missing header.
        RLoadResult const r = loadText<TASCFormat>(text);
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.warnings, QStringList());
        QCOMPARE(r.record.frames.size(), 2);
        QCOMPARE(r.record.frames[0].id, 0x10u);
        QCOMPARE(hexOf(r.record.frames[0].data).left(2), QByteArray("1F"));
        QCOMPARE(r.record.frames[1].id, 0x11u);
        QCOMPARE(stampsOf(r.record), (QList<qint64>{1500000, 2500000}));
    }

    // The log's start comes from its "date" line, or from the first "Begin
    // Triggerblock" line's date in its place (python-can writes the date
    // line when it makes the file and the start there). A date that cannot
    // be read leaves the start at the time of loading, with a warning.
    void startFromTheHead_data()
    {
        QTest::addColumn<QByteArray>("text");
        // An invalid QDateTime in a row means the start must fall within the time of the load.
        QTest::addColumn<QDateTime>("start"); // invalid: the time of loading
        QTest::addColumn<QStringList>("warnings");
        QByteArray const rest = "base hex  timestamps absolute\n0.5 1 10 Rx d 1 1F\n";
        // Builds a local date and time, to the millisecond, for the expected start.
        auto at = [](int y, int mo, int d, int h, int mi, int s, int ms) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
        };
        QTest::newRow("24-hour") << "date Sat Sep 30 15:06:13.191 2017\n" + rest << at(2017, 9, 30, 15, 6, 13, 191)
                                 << QStringList();
        // "04:09:35.000 pm" gives 16:09:35 on the 24-hour clock.
        QTest::newRow("afternoon") << "date Tue May 27 04:09:35.000 pm 2014\n" + rest << at(2014, 5, 27, 16, 9, 35, 0)
                                   << QStringList();
        // "12:00:00.5 am" is midnight, and a single decimal is tenths: .5 gives 500 ms.
        QTest::newRow("midnight, German day, one decimal")
            << "date Mo Dez 4 12:00:00.5 am 2023\n" + rest << at(2023, 12, 4, 0, 0, 0, 500) << QStringList();
        // German March as UTF-8 and as Latin-1 files write it.
        QTest::newRow("German March, UTF-8")
            << "date Mi M\xc3\xa4r 6 09:15:00.250 2024\n" + rest << at(2024, 3, 6, 9, 15, 0, 250) << QStringList();
        QTest::newRow("German March, Latin-1")
            << "date Mi M\xe4r 6 09:15:00.250 2024\n" + rest << at(2024, 3, 6, 9, 15, 0, 250) << QStringList();
        // Unpadded hours, minutes and seconds are accepted: "1:5:3.007 PM" gives 13:05:03.007.
        QTest::newRow("our own save") << "date Sun Dec 13 1:5:3.007 PM 2026\n" + rest << at(2026, 12, 13, 13, 5, 3, 7)
                                      << QStringList();
        QTest::newRow("without fraction")
            << "date Fri Mar 1 23:59:59 2024\n" + rest << at(2024, 3, 1, 23, 59, 59, 0) << QStringList();
        // The first Begin Triggerblock date, 10:13:20.007 PM in 2023, wins over the date line's
        // 2026 and over the second block's date.
        QTest::newRow("trigger block in its place")
            << QByteArray("date Sun Dec 13 11:30:14.106 AM 2026\nbase hex  timestamps absolute\n"
                          "internal events logged\nBegin Triggerblock Tue Nov 14 10:13:20.007 PM 2023\n"
                          " 0.000000 Start of measurement\n 0.500000 1  10             Rx   d 1 1F\n"
                          "End TriggerBlock\nBegin Triggerblock Wed Nov 15 10:00:00.000 PM 2023\nEnd TriggerBlock\n")
            << at(2023, 11, 14, 22, 13, 20, 7) << QStringList();
        // A Begin Triggerblock line with no date leaves the date line's start in force.
        QTest::newRow("trigger block without a date")
            << "date Sat Sep 30 15:06:13.191 2017\nBegin Triggerblock\n" + rest << at(2017, 9, 30, 15, 6, 13, 191)
            << QStringList();
        // With no date line the start is the time of loading and no warning is given.
        QTest::newRow("no date") << rest << QDateTime() << QStringList();
        QTest::newRow("unreadable date")
            << "date yesterday at noon\n" + rest << QDateTime()
            << QStringList{"line 1: the date \"yesterday at noon\" is not read: the log's start is the time of "
                           "loading"};
        // Lines that look like dates but name an impossible day or hour are refused like
        // unreadable ones. The warning quotes the text after "date ".
        QTest::newRow("February 30") << "date Fri Feb 30 10:00:00.000 2024\n" + rest << QDateTime()
                                     << QStringList{"line 1: the date \"Fri Feb 30 10:00:00.000 2024\" is not read: "
                                                    "the log's start is the time of loading"};
        QTest::newRow("13 pm") << "date Fri Mar 1 13:00:00 pm 2024\n" + rest << QDateTime()
                               << QStringList{"line 1: the date \"Fri Mar 1 13:00:00 pm 2024\" is not read: the "
                                              "log's start is the time of loading"};
    }
    // `before` is taken ahead of the load, so a start set at loading must lie between it and the
    // time just after.
    void startFromTheHead()
    {
        QFETCH(QByteArray, text);
        QFETCH(QDateTime, start);
        QFETCH(QStringList, warnings);
        QDateTime const before = QDateTime::currentDateTime();
        RLoadResult const r = loadText<TASCFormat>(text);
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.warnings, warnings);
        QCOMPARE(r.record.frames.size(), 1);
        QCOMPARE(r.record.frames.first().timestamp, qint64(500000));
        if (start.isValid())
            QCOMPARE(r.record.startTime, start);
        else
            QVERIFY(r.record.startTime >= before && r.record.startTime <= QDateTime::currentDateTime());
    }

    // The suite's own ASC lines come back as written.
    void roundTrip()
    {
        // Every frame is formatted with the suite's own ASC formatter, read back and compared
        // whole. The helper stores the data bytes as given, FF padding included.
        QVector<TBscanRawpack> frames;
        auto add = [&frames](quint32 id, bool ext, qint64 time, quint8 ch, ECANMsgDrct dir, int dlc,
                             QByteArray const& hex) {
            TBscanRawpack f;
            f.id = id;
            f.extended = ext;
            f.timestamp = time;
            f.channel = ch;
            f.direction = dir;
            f.dlc = dlc;
            QByteArray const b = QByteArray::fromHex(hex);
            f.data = TCANBytes(reinterpret_cast<unsigned char const*>(b.constData()), b.size());
            frames << f;
        };
        // 1000 µs is written as 0.001 s. 3000001 checks that the last microsecond survives the
        // round trip.
        add(0x7FF, false, 1000, 0, CANMSG_DRCT_RX, 8, "0102030405060708");
        add(0x18FEF100, true, 2500000, 1, CANMSG_DRCT_TX, 3, "A1B2C3FFFFFFFFFF");
        // A zero-length frame whose data is all FF must come back equal, padding included.
        add(0x1, false, 3000001, 0, CANMSG_DRCT_RX, 0, "FFFFFFFFFFFFFFFF");
        add(0x1FFFFFFF, true, 3500000, 0, CANMSG_DRCT_TX, 5, "00FF10EE20FFFFFF");
        // The error and statistic entries go after the four frames. They are found again at index
        // frames.size() and at the last index.
        RBscanErrpack error;
        error.channel = 0;
        error.lec = 3;
        error.timestamp = 4000000;
        RBscanBusinfoChannel statistics;
        statistics.channel = 0;
        statistics.srx = 5;
        statistics.err = 2;
        statistics.load = 12;
        statistics.timestamp = 4500000;

        QByteArray text = head;
        for (TBscanRawpack const& f : frames)
            text += f.formatToASCFormat().toUtf8() + '\n';
        text += error.formatToASCFormat().toUtf8() + '\n';
        text += statistics.formatToASCFormat().toUtf8() + '\n';
        RLoadResult const r = loadText<TASCFormat>(text);
        QCOMPARE(r.error, QString());
        // Two entries more than the frames: the error and the statistic.
        QCOMPARE(r.record.frames.size(), frames.size() + 2);
        for (int i = 0; i < frames.size(); ++i)
            QCOMPARE(r.record.frames[i], frames[i]);
        RBscanErrpack const readError(r.record.frames[frames.size()]);
        QCOMPARE(readError.timestamp, qint64(4000000));
        QCOMPARE(readError.formatToASCFormat(), error.formatToASCFormat());
        // The statistic's load of 12 must come back unchanged, besides its re-formatted line.
        RBscanBusinfoChannel const read(r.record.frames.last());
        QCOMPARE(read.timestamp, qint64(4500000));
        QCOMPARE(read.formatToASCFormat(), statistics.formatToASCFormat());
        QCOMPARE(read.load, 12);
    }
};

// Defines main with a QCoreApplication only, since nothing here needs a GUI. The class is declared
// in this .cpp, hence the moc include after it.
QTEST_GUILESS_MAIN(TestAscFormat)
#include "tst_ascformat.moc"
