// ASC and CSV logs: heads, rows, the series writers and the way back through
// the log readers.

#include <bexwall/brval.h>
#include <bexwall/logascformat.h>

#include "limitedchild.h"
#include "logtestutil.h"
#include "msgcatcher.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

// Saves records through TLogASCFormat and TLogCSVFormat, checks the exact text written, and reads
// it back through the same classes' loaders. TBscanRawpack is registered as a metatype so that
// csvRows can carry frames in its data rows. The static save and load return an empty string on
// success and an error text otherwise. The series writers are objects fed one frame at a time,
// writing files named base_log0, base_log1 and so on. recordOf fixes the start time so that date
// lines are predictable, and the write failures are brought about inside runLimitedChild.
Q_DECLARE_METATYPE(NS_Pandrel::TBscanRawpack)

using namespace NS_CANDriver;
using namespace NS_Pandrel;

class TestLogAscFormat : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(QString const& name) const { return m_dir.filePath(name); }

    static RBscanRawrecord recordOf(QVector<TBscanRawpack> const& frames)
    {
        RBscanRawrecord record;
        // A Wednesday afternoon with a 7 ms part, so the ASC date line has to show the day name,
        // the 12-hour clock and the milliseconds.
        record.startTime = QDateTime(QDate(2024, 1, 31), QTime(14, 3, 5, 7));
        record.frames = frames;
        return record;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The date line must not follow the user's language.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void ascHead()
    {
        RBscanRawrecord record = recordOf({});
        record.userTexts = QStringList{QStringLiteral("abc")};
        TBrVal brval;
        brval.insert(0, 500000);
        brval.insert(1, 250000);
        QString const file = path(QStringLiteral("head.asc"));
        QCOMPARE(TLogASCFormat::save(record, brval, file, nullptr), QString());
        // The hour uses a 12-hour clock and minutes and seconds have no leading zero, so
        // 14:03:05.007 becomes 2:3:5.007 pm. Channels 0 and 1 in brval give the CAN 1 and CAN 2
        // status lines, and the user text follows ## with a trailing space.
        QStringList const expected{
            "date Wed Jan 31 2:3:5.007 pm 2024",
            "base hex  timestamps absolute",
            "internal events logged",
            "// version 8.2.1",
            "0.000000 Start of measurement",
            "0.000000 CAN 1 Status:chip status error active",
            "0.000000 CAN 2 Status:chip status error active",
            "## abc ",
        };
        QCOMPARE(fileLines(file), expected);

        // Midnight reads as 12 am: 00:00:00.120 becomes 12:0:0.120 am.
        record.startTime = QDateTime(QDate(2023, 12, 1), QTime(0, 0, 0, 120));
        QCOMPARE(TLogASCFormat::save(record, TBrVal(), file, nullptr), QString());
        QCOMPARE(fileLines(file).first(), QStringLiteral("date Fri Dec 1 12:0:0.120 am 2023"));
    }

    void ascLoadsBack_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("all") << int(PASS_LOGFILTER_ALL) << QStringList();
        QTest::newRow("frames only") << int(PASS_LOGFILTER_FRAMES) << QStringList();
        // The third text looks like a frame line, yet it must come back as a user text and not as
        // a frame.
        QTest::newRow("user texts") << int(PASS_LOGFILTER_ALL) << QStringList{"abc", "second line", "## 1.0 1 7 Rx d"};
        QTest::newRow("user texts, frames only") << int(PASS_LOGFILTER_FRAMES) << QStringList{"abc"};
    }
    void ascLoadsBack()
    {
        QFETCH(int, filter);
        QFETCH(QStringList, texts);
        RBscanRawrecord record = recordOf(mixedRecords());
        record.userTexts = texts;
        TBrVal brval;
        brval.insert(2, 125000);
        QString const file = path(QStringLiteral("back.asc"));
        QCOMPARE(TLogASCFormat::save(record, brval, file, nullptr), QString());
        RBscanRawrecord back;
        QCOMPARE(TLogASCFormat::load(back, EPassLogfilter(filter), file, nullptr), QString());
        // An ASC file carries no bit rates, and the load invents none.
        QVERIFY(back.bitRates.isEmpty());
        // User texts come back with the spaces around them that the line adds.
        QStringList backTexts;
        for (QString const& text : back.userTexts)
            backTexts << text.trimmed();
        QCOMPARE(backTexts, texts);
        // The reader counts error frames into its statistics; compare the
        // data frames and see that the statistics were kept or dropped.
        QVector<TBscanRawpack> expected;
        for (TBscanRawpack const& f : record.frames)
            if (f.kind() == RAWPACK_DATA)
                expected.append(f);
        QVector<TBscanRawpack> frames;
        // Counts the entries that are not data frames; these must appear only under
        // PASS_LOGFILTER_ALL.
        int others = 0;
        for (TBscanRawpack const& g : back.frames) {
            if (g.kind() == RAWPACK_DATA)
                frames.append(g);
            else
                ++others;
        }
        QCOMPARE(others > 0, filter == PASS_LOGFILTER_ALL);
        QCOMPARE(frames.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            TBscanRawpack const& f = expected.at(i);
            TBscanRawpack const& g = frames.at(i);
            QCOMPARE(g.timestamp, f.timestamp);
            QCOMPARE(g.channel, f.channel);
            QCOMPARE(g.id, f.id);
            QCOMPARE(g.extended, f.extended);
            QCOMPARE(g.direction, f.direction);
            QCOMPARE(g.dlc, f.dlc);
            QCOMPARE(g.getData(), f.getData());
        }
    }

    void csvRows_data()
    {
        QTest::addColumn<TBscanRawpack>("frame");
        QTest::addColumn<QString>("row");
        // The columns are the id in hex, st or ex, the timestamp, the channel counted from 1, Rx
        // or Tx, the DLC, eight data columns left empty past the DLC, then the two option values,
        // which are 0 when makeFrame is given none.
        QTest::newRow("example") << makeFrame(0x1A3, false, 1000, 0, CANMSG_DRCT_RX, 2, "0102")
                                 << "0x1A3,st,1000,1,Rx,2,01,02,,,,,,,0,0";
        // Extended ids print as eight hex digits, while standard ids such as 0x123 keep three.
        QTest::newRow("extended") << makeFrame(0x123, true, 5, 1, CANMSG_DRCT_TX, 1, "AB", 7, 300)
                                  << "0x00000123,ex,5,2,Tx,1,AB,,,,,,,,7,300";
        QTest::newRow("standard") << makeFrame(0x123, false, 5, 1, CANMSG_DRCT_TX, 8, "0102030405060708")
                                  << "0x123,st,5,2,Tx,8,01,02,03,04,05,06,07,08,0,0";
        QTest::newRow("dlc 0") << makeFrame(0x7FF, false, 0, 0, CANMSG_DRCT_RX, 0, "")
                               << "0x7FF,st,0,1,Rx,0,,,,,,,,,0,0";
    }
    void csvRows()
    {
        QFETCH(TBscanRawpack, frame);
        QFETCH(QString, row);
        QString const file = path(QStringLiteral("row.csv"));
        QCOMPARE(TLogCSVFormat::save(recordOf({frame}), TBrVal(), file, nullptr), QString());
        // The second head line holds the bit rates, and with an empty TBrVal both are 0.
        QCOMPARE(fileLines(file), (QStringList{QStringLiteral("ID,TYPE,TIMESTAMP(0.001ms),CH,TxRx,DLC,0,1,2,3,4,5,6,7,"
                                                              "OPT1,OPT2"),
                                               QStringLiteral("0,0"), row}));
    }

    void csvHeadOnly()
    {
        TBrVal brval;
        brval.insert(1, 125000);
        QString const file = path(QStringLiteral("errors.csv"));
        QCOMPARE(
            TLogCSVFormat::save(recordOf({makeErrorRecord(10, 0), makeStatisticsRecord(20, 1)}), brval, file, nullptr),
            QString());
        QStringList const lines = fileLines(file);
        QCOMPARE(lines.size(), 2);
        // Error and statistics entries write no rows, so only the two head lines remain. Channel 1
        // at 125000 with no rate for channel 0 gives 0,125000.
        QCOMPARE(lines.at(1), QStringLiteral("0,125000"));
    }

    void csvLoadsBack()
    {
        RBscanRawrecord const record = recordOf(mixedRecords());
        TBrVal brval;
        brval.insert(0, 500000);
        brval.insert(1, 250000);
        QString const file = path(QStringLiteral("back.csv"));
        QCOMPARE(TLogCSVFormat::save(record, brval, file, nullptr), QString());
        RBscanRawrecord back;
        QCOMPARE(TLogCSVFormat::load(back, PASS_LOGFILTER_ALL, file, nullptr), QString());
        // Unlike ASC, the CSV head carries bit rates, and the load reads them back.
        QCOMPARE(back.bitRates.value(0), 500000u);
        QCOMPARE(back.bitRates.value(1), 250000u);
        QVector<TBscanRawpack> expected;
        for (TBscanRawpack const& f : record.frames)
            if (f.kind() == RAWPACK_DATA)
                expected.append(f);
        // Only data entries become rows, so only those come back, even under PASS_LOGFILTER_ALL.
        QCOMPARE(back.frames.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(back.frames.at(i).id, expected.at(i).id);
            QCOMPARE(back.frames.at(i).extended, expected.at(i).extended);
            QCOMPARE(back.frames.at(i).timestamp, expected.at(i).timestamp);
            QCOMPARE(back.frames.at(i).channel, expected.at(i).channel);
            QCOMPARE(back.frames.at(i).direction, expected.at(i).direction);
            QCOMPARE(back.frames.at(i).getData(), expected.at(i).getData());
        }
    }

    // The whole-file saves write the entries' lines in blocks of bytes; the
    // file is byte for byte what the text stream of the series writers
    // gives for the same head, user texts and entries, past a block's end
    // too.
    void wholeSaveAsStreamed_data()
    {
        QTest::addColumn<bool>("asc");
        QTest::newRow("ASC") << true;
        QTest::newRow("CSV") << false;
    }
    void wholeSaveAsStreamed()
    {
        QFETCH(bool, asc);
        QVector<TBscanRawpack> frames = mixedRecords();
        // 40000 generated frames push the file past 1 MiB, checked below, so the block writing has
        // to carry lines across block ends.
        for (int i = 0; i < 40000; ++i) {
            QByteArray hex;
            // Writes i % 9 data bytes, so the DLC cycles from 0 to 8; each byte is (i*37+k) & 0xFF
            // in two hex digits.
            for (int k = 0; k < i % 9; ++k)
                hex += QByteArray::number((i * 37 + k) & 0xFF, 16).rightJustified(2, '0');
            // Every third frame is extended with a 29-bit id and the others are standard with 11
            // bits; every fifth frame is sent rather than received.
            frames.append(makeFrame(quint32(i * 7919) & (i % 3 ? 0x7FFu : 0x1FFFFFFFu), i % 3 == 0,
                                    qint64(i) * 12345 + 7, quint8(i % 4), i % 5 ? CANMSG_DRCT_RX : CANMSG_DRCT_TX,
                                    i % 9, hex, quint8(i), quint16(i * 3)));
        }
        RBscanRawrecord record = recordOf(frames);
        record.userTexts = QStringList{QStringLiteral("a text \u00e4")};
        TBrVal brval;
        brval.insert(0, 500000);
        brval.insert(1, 250000);
        QString const file = path(asc ? QStringLiteral("whole.asc") : QStringLiteral("whole.csv"));
        QString expected;
        QTextStream stream(&expected);
        if (asc) {
            QCOMPARE(TLogASCFormat::save(record, brval, file, nullptr), QString());
            TLogASCFormat::saveHead(stream, brval, record.startTime);
            // There is a single user text, so one call matches what the whole save writes.
            TLogASCFormat::saveUserTextual(stream, record.userTexts.first());
            for (TBscanRawpack const& f : record.frames)
                TLogASCFormat::saveBscanRawpack(stream, f);
        } else {
            QCOMPARE(TLogCSVFormat::save(record, brval, file, nullptr), QString());
            // The CSV stream gets no user text, so the whole CSV save must write none either.
            TLogCSVFormat::saveHead(stream, brval, record.startTime);
            for (TBscanRawpack const& f : record.frames)
                TLogCSVFormat::saveBscanRawpack(stream, f);
        }
        stream.flush();
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QByteArray const bytes = saved.readAll();
        QVERIFY(bytes.size() > (1 << 20));
        // Comparing as UTF-8 also checks how the non-ASCII letter in the ASC user text is encoded.
        QCOMPARE(bytes, expected.toUtf8());
    }

    void seriesWriters()
    {
        QTemporaryDir dir;
        QString const base = dir.filePath(QStringLiteral("trace"));
        {
            // The last argument splits the ASC output every 2 frames, so 5 frames give files 0 and
            // 1 with 2 each and file 2 with 1; the CSV writer with 0 keeps all 5 frames in one
            // file.
            TLogASCFormat asc(TBrVal(), base, 2);
            TLogCSVFormat csv(TBrVal(), base, 0);
            for (int i = 0; i < 5; ++i) {
                TBscanRawpack const frame = makeFrame(0x100 + i, false, 1000 * (i + 1), 0, CANMSG_DRCT_RX, 1, "01");
                QVERIFY(asc.save(frame));
                QVERIFY(csv.save(frame));
            }
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 (QStringList{"trace_log0.asc", "trace_log0.csv", "trace_log1.asc", "trace_log2.asc"}));
        QList<int> const counts{2, 2, 1};
        // Each file starts where the previous one stopped: at 1000, 3000 and 5000.
        qint64 first = 1000;
        for (int n = 0; n < 3; ++n) {
            RBscanRawrecord back;
            QCOMPARE(
                TLogASCFormat::load(back, PASS_LOGFILTER_ALL, QStringLiteral("%1_log%2.asc").arg(base).arg(n), nullptr),
                QString());
            QCOMPARE(back.frames.size(), counts.at(n));
            QCOMPARE(back.frames.first().timestamp, first);
            first += 1000 * counts.at(n);
        }
        RBscanRawrecord back;
        QCOMPARE(TLogCSVFormat::load(back, PASS_LOGFILTER_ALL, base + QStringLiteral("_log0.csv"), nullptr), QString());
        QCOMPARE(back.frames.size(), 5);
        // A base inside a missing directory makes save return false.
        TLogASCFormat failing(TBrVal(), dir.filePath(QStringLiteral("none/trace")), 0);
        QVERIFY(!failing.save(makeFrame(0x100, false, 1, 0, CANMSG_DRCT_RX, 1, "01")));
    }

    // A series file that cannot be written whole (a full disk) never cuts an
    // older file of its name.
    void seriesKeepsOlderFileOnFailure()
    {
        QString const base = path(QStringLiteral("series"));
        QString const first = base + QStringLiteral("_log0.asc");
        QVERIFY(writeBytes(first, "old content\n"));
        // The lambda yields true only if the writer reported exactly one error across all 2000
        // frames and the close, and afterwards the old file must still hold its original bytes.
        QCOMPARE(runLimitedChild({4096, false},
                                 [&] {
                                     TMsgCatcher catcher;
                                     TLogASCFormat asc(TBrVal(), base, 0);
                                     for (int i = 0; i < 2000; ++i)
                                         asc.save(makeFrame(0x100, false, i * 100, 0, CANMSG_DRCT_RX, 8,
                                                            "0102030405060708"));
                                     asc.close();
                                     return catcher.errors.size() == 1;
                                 }),
                 1);
        QCOMPARE(fileBytes(first), QByteArray("old content\n"));
    }

    void saveFailures()
    {
        QString const missing = path(QStringLiteral("none/x.csv"));
        // An open failure names the path straight after the colon, with no space between them.
        QCOMPARE(TLogCSVFormat::save(recordOf({}), TBrVal(), missing, nullptr),
                 QStringLiteral("failed to open log file:") + missing);
        QCOMPARE(TLogASCFormat::save(recordOf({}), TBrVal(), missing, nullptr),
                 QStringLiteral("failed to open log file:") + missing);
        RBscanRawrecord back;
        QCOMPARE(TLogASCFormat::load(back, PASS_LOGFILTER_ALL, missing, nullptr),
                 QStringLiteral("failed to open log file:") + missing);

        QString const file = path(QStringLiteral("full.asc"));
        QVERIFY(writeBytes(file, "old content\n"));
        QVector<TBscanRawpack> frames;
        for (int i = 0; i < 2000; ++i)
            frames.append(makeFrame(0x100, false, i * 100, 0, CANMSG_DRCT_RX, 8, "0102030405060708"));
        RBscanRawrecord const record = recordOf(frames);
        // Both formats save over the same file within one child run. Each must return the write
        // failure text, and the old content must survive both.
        QCOMPARE(runLimitedChild({4096, false},
                                 [&] {
                                     return TLogASCFormat::save(record, TBrVal(), file, nullptr) ==
                                                QStringLiteral("Failed to write file!") &&
                                            TLogCSVFormat::save(record, TBrVal(), file, nullptr) ==
                                                QStringLiteral("Failed to write file!");
                                 }),
                 1);
        QCOMPARE(fileBytes(file), QByteArray("old content\n"));
    }
};

QTEST_GUILESS_MAIN(TestLogAscFormat)
#include "tst_logascformat.moc"
