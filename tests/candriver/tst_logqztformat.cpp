// The own text log: head, user texts, relative times, the series writer and
// the way back through the log reader.

#include <bexwall/brval.h>
#include <bexwall/cfgdata.h>
#include <bexwall/logqztformat.h>

#include "limitedchild.h"
#include "logtestutil.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace NS_CANDriver;
using namespace NS_Pandrel;

// Tests TLogQZTFormat, the text log, together with TBrVal. Slots share m_dir, a temporary
// directory that lives as long as the test object, and each slot writes under its own file name
// through path(). recordOf sets a fixed start with a 7 ms part, so head dates and millisecond
// handling can be checked exactly. initTestCase sets the application name and version first,
// because save writes them into the "# app" head line. The slots cover a golden file, an empty
// record, backward stamps, a fixture with left-out lines, a full round trip under both filters,
// open and write failures, and the series writer that splits frames across numbered files.
class TestLogQztFormat : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(QString const& name) const { return m_dir.filePath(name); }

    static RBscanRawrecord recordOf(QVector<TBscanRawpack> const& frames)
    {
        RBscanRawrecord record;
        record.startTime = QDateTime(QDate(2024, 1, 31), QTime(14, 3, 5, 7));
        record.frames = frames;
        return record;
    }

private slots:
    void initTestCase()
    {
        // These values appear in goldenFile's expected "# app = Logtest,1.20" line.
        QCoreApplication::setApplicationName(QStringLiteral("Logtest"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.20"));
        QVERIFY(m_dir.isValid());
    }

    void brvalFromConfigurationKeepsGaps()
    {
        RCfgData config;
        config.bscanConfigs.resize(3);
        config.bscanConfigs[0].baudrate = 500000;
        config.bscanConfigs[1].valid = false;
        config.bscanConfigs[2].baudrate = 125000;
        TBrVal const brval(&config);
        // The invalid configuration at index 1 is dropped without renumbering, so the keys stay 0
        // and 2.
        QCOMPARE(brval.map().keys(), (QList<qint32>{0, 2}));
        QCOMPARE(brval.value(2), 125000u);

        RBscanRawrecord record;
        // record has no bit rates yet, so the value-constructed TBrVal is empty. The pointer form
        // after the insert copies the record's map.
        QVERIFY(TBrVal(record).isEmpty());
        record.bitRates.insert(1, 250000);
        QCOMPARE(TBrVal(&record).map(), record.bitRates);
    }

    void goldenFile()
    {
        RBscanRawrecord record =
            recordOf({makeFrame(0x1A3, false, 1000, 0, CANMSG_DRCT_RX, 2, "0102"),
                      makeFrame(0x18FEF100, true, 2500, 1, CANMSG_DRCT_TX, 8, "A1B2C3D4E5F60718", 0x12, 0x0034)});
        record.userTexts = QStringList{QStringLiteral("abc"), QStringLiteral("second line")};
        TBrVal brval;
        brval.insert(1, 250000);
        // Inserted as 1 then 0, but written in index order with each index raised by one, as
        // brval,1 and brval,2 show.
        brval.insert(0, 500000);
        QString const file = path(QStringLiteral("golden.qzt"));
        QCOMPARE(TLogQZTFormat::save(record, brval, file, nullptr), QString());
        // The date is the first record's moment: the start (stamp 0) plus 1 ms.
        QStringList const expected{
            "###PELWIN",
            "# version = 1.0",
            "# app = Logtest,1.20",
            "# date = 2024-1-31,14:3:5-8",
            "# brval,1=500000",
            "# brval,2=250000",
            "## abc ",
            "## second line ",
            "# bsts = 1000",
            "               0 1      1a3s rx 2, 01 02                    ,00 00",
            "            1500 2 18fef100x tx 8, a1 b2 c3 d4 e5 f6 07 18  ,12 34",
        };
        QCOMPARE(fileLines(file), expected);
    }

    void emptyListHasNoBaseTime()
    {
        RBscanRawrecord record = recordOf({});
        record.userTexts = QStringList{QStringLiteral("abc")};
        QString const file = path(QStringLiteral("empty.qzt"));
        QCOMPARE(TLogQZTFormat::save(record, TBrVal(), file, nullptr), QString());
        QStringList const lines = fileLines(file);
        // Only the four head lines and the user text: no brval lines and no "# bsts" line, because
        // there are no frames to give a base time.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.last(), QStringLiteral("## abc "));
        RBscanRawrecord back;
        QCOMPARE(TLogQZTFormat::load(back, PASS_LOGFILTER_ALL, file, nullptr), QString());
        QVERIFY(back.frames.isEmpty());
        QCOMPARE(back.userTexts.size(), 1);
        // Trimmed because each saved user-text line ends with a space.
        QCOMPARE(back.userTexts.first().trimmed(), QStringLiteral("abc"));
    }

    // A backward stamp prints 0; the records after it keep their times.
    void backwardStampDoesNotShiftLaterRecords()
    {
        QVector<TBscanRawpack> frames;
        for (qint64 t : {100, 50, 60, 200})
            frames.append(makeFrame(0x100, false, t, 0, CANMSG_DRCT_RX, 1, "01"));
        QString const file = path(QStringLiteral("backward.qzt"));
        QCOMPARE(TLogQZTFormat::save(recordOf(frames), TBrVal(), file, nullptr), QString());
        QStringList const lines = fileLines(file);
        // The last four lines are joined with '|', and lines whose time field is 0 are counted.
        // With base 100, the first record and the stamps 50 and 60 print 0, and 200 prints 100,
        // which makes three.
        QCOMPARE(lines.mid(lines.size() - 4).join('|').count(QRegularExpression("^ +0 |\\| +0 ")), 3);
        RBscanRawrecord back;
        QCOMPARE(TLogQZTFormat::load(back, PASS_LOGFILTER_ALL, file, nullptr), QString());
        QCOMPARE(back.frames.size(), 4);
        QCOMPARE(back.frames.first().timestamp, 100);
        QCOMPARE(back.frames.last().timestamp, 200);
    }

    // A line left out for an identifier beyond its kind still takes its
    // time: the frames after it keep theirs, and when it is the file's first
    // line the head still names its moment (the head 10:00:00, one line
    // every 250 ms, the first and third left out).
    void leftOutLinesKeepTheTimes()
    {
        RBscanRawrecord back;
        QString const file = logFixture(QStringLiteral("left_out_lines_shift_later_frames.qzt"));
        QCOMPARE(TLogQZTFormat::load(back, PASS_LOGFILTER_ALL, file, nullptr), QString());
        QDateTime const head(QDate(2024, 3, 1), QTime(10, 0));
        // Only the second and fourth lines are loaded, 250000 µs and 750000 µs after the head's
        // moment, so the left-out lines did not move them.
        QCOMPARE(calendarTimes(back), (QList<qint64>{microsAt(head, 250000), microsAt(head, 750000)}));
        QCOMPARE(back.warnings.size(), 1);
        // Exactly one warning is expected, and it must name 800s.
        QVERIFY2(back.warnings.first().contains(QStringLiteral("800s")), qPrintable(back.warnings.first()));
    }

    void loadsBackThroughTheReader_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("count");
        QTest::newRow("all") << int(PASS_LOGFILTER_ALL) << mixedRecords().size();
        // The frames-only filter keeps just the data frames, which number 5 among the mixed
        // records.
        QTest::newRow("frames only") << int(PASS_LOGFILTER_FRAMES) << 5;
    }
    void loadsBackThroughTheReader()
    {
        QFETCH(int, filter);
        QFETCH(int, count);
        RBscanRawrecord const record = recordOf(mixedRecords());
        TBrVal brval;
        brval.insert(0, 500000);
        brval.insert(2, 1000000);
        QString const file = path(QStringLiteral("back.qzt"));
        QCOMPARE(TLogQZTFormat::save(record, brval, file, nullptr), QString());
        RBscanRawrecord back;
        // A frame already present checks that loading replaces the frames instead of appending to
        // them, since the count must match exactly.
        back.frames.append(makeFrame(1, false, 1, 0, 0, 0, ""));
        QCOMPARE(TLogQZTFormat::load(back, EPassLogfilter(filter), file, nullptr), QString());
        QCOMPARE(back.bitRates, brval.map());
        QCOMPARE(back.startTime, record.startTime);
        QCOMPARE(back.frames.size(), count);
        int j = 0;
        for (TBscanRawpack const& f : record.frames) {
            // This skips the same kinds the filter drops, so that j walks the loaded frames in
            // step.
            if (filter != PASS_LOGFILTER_ALL && f.kind() != RAWPACK_DATA)
                continue;
            TBscanRawpack const& g = back.frames.at(j++);
            QCOMPARE(g.timestamp, f.timestamp);
            QCOMPARE(g.channel, f.channel);
            if (f.kind() == RAWPACK_DATA) {
                QCOMPARE(g.id, f.id);
                QCOMPARE(g.extended, f.extended);
                QCOMPARE(g.direction, f.direction);
                QCOMPARE(g.dlc, f.dlc);
                QCOMPARE(g.getData(), f.getData());
            } else {
                QCOMPARE(g.kind(), f.kind());
            }
        }
    }

    void loadFailures()
    {
        RBscanRawrecord record;
        QString const missing = path(QStringLiteral("none/x.qzt"));
        QCOMPARE(TLogQZTFormat::load(record, PASS_LOGFILTER_ALL, missing, nullptr),
                 QStringLiteral("failed to open log file:") + missing);
        QString const bad = path(QStringLiteral("bad.qzt"));
        // A valid head and base line followed by a record line that cannot be read must give a
        // non-empty error.
        QVERIFY(writeBytes(bad, "###PELWIN\n# bsts = 10\n               0 1 zz\n"));
        QVERIFY(!TLogQZTFormat::load(record, PASS_LOGFILTER_ALL, bad, nullptr).isEmpty());
    }

    void saveFailures()
    {
        QString const missing = path(QStringLiteral("none/x.qzt"));
        // The save fails to open when the directory does not exist.
        QCOMPARE(TLogQZTFormat::save(recordOf({}), TBrVal(), missing, nullptr),
                 QStringLiteral("failed to open log file:") + missing);

        // A full disk: the save says so and the old file stays whole.
        QString const file = path(QStringLiteral("full.qzt"));
        QVERIFY(writeBytes(file, "old content\n"));
        QVector<TBscanRawpack> frames;
        for (int i = 0; i < 2000; ++i)
            frames.append(makeFrame(0x100, false, i * 100, 0, CANMSG_DRCT_RX, 8, "0102030405060708"));
        RBscanRawrecord const record = recordOf(frames);
        // 2000 eight-byte frames make a file well past the child's 4096 limit, so the write fails
        // partway while the old content must stay.
        int const result = runLimitedChild({4096, false}, [&] {
            return TLogQZTFormat::save(record, TBrVal(), file, nullptr) == QStringLiteral("Failed to write file!");
        });
        QCOMPARE(result, 1);
        QCOMPARE(fileBytes(file), QByteArray("old content\n"));
    }

    void seriesWriter_data()
    {
        QTest::addColumn<int>("perFile");
        QTest::addColumn<QList<int>>("counts");
        // Seven frames at three per file give 3, 3 and 1. Zero or a negative count keeps all seven
        // in one file.
        QTest::newRow("3 per file") << 3 << QList<int>{3, 3, 1};
        QTest::newRow("unlimited") << 0 << QList<int>{7};
        QTest::newRow("negative") << -1 << QList<int>{7};
    }
    void seriesWriter()
    {
        QFETCH(int, perFile);
        QFETCH(QList<int>, counts);
        QTemporaryDir dir;
        QString const base = dir.filePath(QStringLiteral("trace"));
        TBrVal brval;
        brval.insert(0, 500000);
        {
            // The inner block ends the writer before its files are counted and read back.
            TLogQZTFormat series(brval, base, perFile);
            for (int i = 0; i < 7; ++i)
                QVERIFY(series.save(makeFrame(0x100 + i, false, 1000 * (i + 1), 0, CANMSG_DRCT_RX, 1, "01")));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), counts.size());
        int first = 0;
        for (int n = 0; n < counts.size(); ++n) {
            // Files are named base_log0.qzt, base_log1.qzt and so on, numbered from 0.
            QString const file = QStringLiteral("%1_log%2.qzt").arg(base).arg(n);
            RBscanRawrecord back;
            QCOMPARE(TLogQZTFormat::load(back, PASS_LOGFILTER_ALL, file, nullptr), QString());
            QCOMPARE(back.frames.size(), counts.at(n));
            QCOMPARE(back.bitRates.value(0), 500000u);
            // Each file has its own base time: its first record is exact.
            QCOMPARE(back.frames.first().timestamp, 1000 * (first + 1));
            QCOMPARE(back.frames.first().id, quint32(0x100 + first));
            first += counts.at(n);
        }
    }

    void seriesWriterOpenFailure()
    {
        // The directory "none" does not exist, so the first save must return false.
        TLogQZTFormat series(TBrVal(), path(QStringLiteral("none/trace")), 0);
        QVERIFY(!series.save(makeFrame(0x100, false, 1, 0, CANMSG_DRCT_RX, 1, "01")));
    }
};

QTEST_GUILESS_MAIN(TestLogQztFormat)
#include "tst_logqztformat.moc"
