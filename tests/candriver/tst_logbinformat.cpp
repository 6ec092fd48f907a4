// The own binary log: the head and a file of an earlier build against
// fixtures, round trips of every field, records against their own stream
// form, the older head version, the filter, and files that end early or are
// damaged.

#include <bexwall/brval.h>
#include <bexwall/logbinformat.h>

#include "limitedchild.h"
#include "logtestutil.h"

#include <QTemporaryDir>
#include <QtTest>

#include <climits>

using namespace NS_CANDriver;
using namespace NS_Pandrel;

namespace {

QString fixture(QString const& name)
{
    return QStringLiteral(LOGDATA_DIR "/") + name;
}

// Every record of a file is 37 bytes long when it carries 8 data bytes; the
// DLC sits 18 bytes into a record.
constexpr int RecordSize = 37;
constexpr int DlcOffset = 18;

// Records of every kind and size, in the file of an earlier build
// (records_v2.qzb, written with headRecord()'s head and headBrVal()).
QVector<TBscanRawpack> earlierBuildFrames()
{
    QVector<TBscanRawpack> frames = mixedRecords();
    frames << makeFrame(0xFFFFFFFF, true, LLONG_MIN, 255, 7, 8, "0001020304050607", 0xFF, 0xFFFF)
           << makeFrame(0x0, false, LLONG_MAX, 254, -1, 0, "")
           << makeFrame(0x1FFFFFFF, true, -1, 3, CANMSG_DRCT_TX, 4, "112233445566778899AABBCC", 0x80, 0x8000);
    return frames;
}

// The records as a load returns them: always 8 data bytes.
QVector<TBscanRawpack> asLoaded(QVector<TBscanRawpack> frames)
{
    for (TBscanRawpack& f : frames) {
        f.data.resize(8);
        f.direction = f.direction != CANMSG_DRCT_RX ? CANMSG_DRCT_TX : CANMSG_DRCT_RX;
    }
    return frames;
}

// The first byte where two files differ, -1 when they are the same.
int firstDifference(QByteArray const& a, QByteArray const& b)
{
    int const n = qMin(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        if (a.at(i) != b.at(i))
            return i;
    }
    return a.size() == b.size() ? -1 : n;
}

} // namespace

class TestLogBinFormat : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(QString const& name) const { return m_dir.filePath(name); }

    static RBscanRawrecord headRecord()
    {
        RBscanRawrecord record;
        record.startTime = QDateTime(QDate(2024, 1, 31), QTime(14, 3, 5, 7), Qt::UTC);
        record.userTexts = QStringList{QStringLiteral("abc")};
        return record;
    }
    // Some 340 KB of records, one near the end longer than a block.
    static constexpr int LongRecord = 3900;
    static QVector<TBscanRawpack> cutFrames()
    {
        QVector<TBscanRawpack> frames = randomRecords(4000, 7);
        frames[LongRecord].data = TCANBytes(200000, 0x5A);
        return frames;
    }
    static TBrVal headBrVal()
    {
        TBrVal brval;
        brval.insert(1, 250000);
        brval.insert(0, 500000);
        return brval;
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Logtest"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.20"));
        QVERIFY(m_dir.isValid());
    }

    void headMatchesFixture()
    {
        QString const file = path(QStringLiteral("head.qzb"));
        QCOMPARE(TLogBINFormat::save(headRecord(), headBrVal(), file, nullptr), QString());
        QCOMPARE(fileBytes(file).toHex(), fileBytes(fixture(QStringLiteral("head_v2.qzb"))).toHex());
    }

    void headOnlyLoads()
    {
        RBscanRawrecord back;
        QCOMPARE(TLogBINFormat::load(back, PASS_LOGFILTER_ALL, fixture(QStringLiteral("head_v2.qzb")), nullptr),
                 QString());
        QVERIFY(back.frames.isEmpty());
        QCOMPARE(back.appName, QStringLiteral("Logtest"));
        QCOMPARE(back.appVersion, 1.2);
        QCOMPARE(back.startTime, headRecord().startTime);
        QCOMPARE(back.userTexts, QStringList{QStringLiteral("abc")});
        QCOMPARE(back.bitRates, headBrVal().map());
    }

    void roundTripsEveryField_data()
    {
        QTest::addColumn<int>("filter");
        QTest::newRow("all") << int(PASS_LOGFILTER_ALL);
        QTest::newRow("frames only") << int(PASS_LOGFILTER_FRAMES);
    }
    void roundTripsEveryField()
    {
        QFETCH(int, filter);
        RBscanRawrecord record = headRecord();
        record.frames = mixedRecords();
        record.frames.append(makeFrame(0x1FFFFFFF, true, -5, 255, CANMSG_DRCT_TX, 3, "FFEEDD", 0xFF, 0xFFFF));
        record.frames.append(makeRecord(0xC0000001, "0102030405060708", 8, 1, 7));
        QString const file = path(QStringLiteral("trip.qzb"));
        QCOMPARE(TLogBINFormat::save(record, headBrVal(), file, nullptr), QString());
        RBscanRawrecord back;
        back.frames.clear();
        QCOMPARE(TLogBINFormat::load(back, EPassLogfilter(filter), file, nullptr), QString());
        QVector<TBscanRawpack> expected;
        for (TBscanRawpack const& f : record.frames) {
            TBscanRawpack g = f;
            g.data.resize(8); // a loaded record always carries 8 bytes
            if (filter == PASS_LOGFILTER_ALL || f.id <= 0x1FFFFFFF)
                expected.append(g);
        }
        QCOMPARE(back.frames, expected);
        for (TBscanRawpack const& g : back.frames)
            QCOMPARE(g.data.size(), 8);
    }

    // A file of an earlier build, which wrote field by field: read as it was
    // written, and written again to the same bytes.
    void earlierBuildsFile()
    {
        QByteArray const earlier = fileBytes(fixture(QStringLiteral("records_v2.qzb")));
        RBscanRawrecord back;
        QCOMPARE(TLogBINFormat::load(back, PASS_LOGFILTER_ALL, fixture(QStringLiteral("records_v2.qzb")), nullptr),
                 QString());
        QCOMPARE(back.frames, asLoaded(earlierBuildFrames()));
        // The head is the first record's moment, 1 ms after stamp 0.
        QCOMPARE(back.startTime, headRecord().startTime.addMSecs(-1));

        RBscanRawrecord record = headRecord();
        record.startTime = back.startTime;
        record.frames = earlierBuildFrames();
        QString const file = path(QStringLiteral("again.qzb"));
        QCOMPARE(TLogBINFormat::save(record, headBrVal(), file, nullptr), QString());
        QCOMPARE(fileBytes(file).toHex(), earlier.toHex());
    }

    // Thousands of records of every size, one longer than the writer's and
    // the reader's blocks: the file is the head and each record's own stream
    // form, and loads as that form reads.
    void recordsAreTheirStreamForm()
    {
        RBscanRawrecord record = headRecord();
        record.frames = randomRecords(6000, 55);
        TBscanRawpack longer = makeFrame(0x321, false, 5, 1, CANMSG_DRCT_RX, 8, "");
        longer.data = TCANBytes(300000, 0xA5);
        record.frames.insert(3000, longer);
        QString const file = path(QStringLiteral("forms.qzb"));
        QCOMPARE(TLogBINFormat::save(record, headBrVal(), file, nullptr), QString());

        // The head names the first record's moment: the start plus the
        // whole milliseconds of its stamp (rounded down).
        qint64 const first = record.frames.first().timestamp;
        QDateTime const firstRecord = record.startTime.addMSecs(first / 1000 - (first % 1000 < 0 ? 1 : 0));
        QByteArray head;
        QDataStream headStream(&head, QIODevice::WriteOnly);
        TLogBINFormat::saveHead(headStream, record.userTexts, headBrVal(), firstRecord);
        QByteArray const forms = streamForms(record.frames);
        QByteArray const bytes = fileBytes(file);
        QCOMPARE(firstDifference(bytes, head + forms), -1);

        RBscanRawrecord back;
        QCOMPARE(TLogBINFormat::load(back, PASS_LOGFILTER_ALL, file, nullptr), QString());
        QVector<TBscanRawpack> const expected = readStreamForms(forms);
        QCOMPARE(expected.size(), record.frames.size());
        QCOMPARE(back.frames, expected);
        QCOMPARE(back.frames, asLoaded(record.frames));
        QCOMPARE(back.startTime, record.startTime);
    }

    // Files cut at any byte of a record, at the end of the reader's first
    // block or inside a record longer than a block, and a damaged record
    // far into the file: every whole record before the place is kept.
    void cutOrDamagedAnywhere_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<int>("damagedRecord");
        QVector<TBscanRawpack> const frames = cutFrames();
        QList<int> ends;
        int const size = streamForms(frames, &ends).size();
        for (int cut = ends.at(ends.size() - 3); cut < size; ++cut)
            QTest::addRow("cut at %d", cut) << cut << -1;
        for (int cut = (1 << 17) - 40; cut < (1 << 17) + 40; ++cut)
            QTest::addRow("cut at %d", cut) << cut << -1;
        // The long record's head, first bytes, passed-over bytes and tail.
        for (int at : {0, 1, 25, 26, 34, 150000, 200026, 200028})
            QTest::addRow("cut %d into the long record", at) << ends.at(LongRecord - 1) + at << -1;
        int firstInSecondBlock = 0;
        while (ends.at(firstInSecondBlock) < (1 << 17))
            ++firstInSecondBlock;
        QTest::newRow("damaged in the second block") << size << firstInSecondBlock + 1;
        QTest::newRow("damaged after the long record") << size << LongRecord + 1;
    }
    void cutOrDamagedAnywhere()
    {
        QFETCH(int, cut);
        QFETCH(int, damagedRecord);
        QVector<TBscanRawpack> const frames = cutFrames();
        QList<int> ends;
        QByteArray forms = streamForms(frames, &ends);
        forms.truncate(cut);
        if (damagedRecord >= 0)
            forms[ends.at(damagedRecord - 1) + DlcOffset + 3] = char(9);
        QByteArray head;
        QDataStream headStream(&head, QIODevice::WriteOnly);
        TLogBINFormat::saveHead(headStream, {}, headBrVal(), headRecord().startTime);
        QString const file = path(QStringLiteral("cut.qzb"));
        QVERIFY(writeBytes(file, head + forms));

        int whole = 0;
        while (whole < ends.size() && ends.at(whole) <= cut)
            ++whole;
        QString expected;
        if (damagedRecord >= 0) {
            whole = damagedRecord;
            expected = QStringLiteral("log file format is invalid!");
        } else if (whole < ends.size() && (whole == 0 ? 0 : ends.at(whole - 1)) < cut) {
            expected = QStringLiteral("log file is cut short: every entry before the cut is read");
        }
        RBscanRawrecord back;
        QCOMPARE(TLogBINFormat::load(back, PASS_LOGFILTER_ALL, file, nullptr), expected);
        QCOMPARE(back.frames, asLoaded(frames.mid(0, whole)));
    }

    void versionOneHead()
    {
        RBscanRawrecord back;
        QDateTime const before = QDateTime::currentDateTime();
        QCOMPARE(TLogBINFormat::load(back, PASS_LOGFILTER_ALL, fixture(QStringLiteral("v1.qzb")), nullptr), QString());
        QCOMPARE(back.appName, QStringLiteral("OldLogger"));
        QCOMPARE(back.appVersion, 1.2); // the running program's
        QVERIFY(back.startTime >= before.addSecs(-1) && back.startTime <= QDateTime::currentDateTime());
        QCOMPARE(back.bitRates, (QMap<qint32, quint32>{{0, 500000}, {1, 125000}}));
        QCOMPARE(back.frames.size(), 2);
        QCOMPARE(back.frames.at(1),
                 makeFrame(0x18FEF100, true, 2500, 1, CANMSG_DRCT_TX, 8, "A1B2C3D4E5F60718", 0x12, 0x34));
    }

    void unknownVersionIsRefused()
    {
        RBscanRawrecord back;
        back.appName = QStringLiteral("kept");
        QCOMPARE(TLogBINFormat::load(back, PASS_LOGFILTER_ALL, fixture(QStringLiteral("v3.qzb")), nullptr),
                 QStringLiteral("log file format is invalid!"));
        QCOMPARE(back.appName, QStringLiteral("kept"));
        QVERIFY(back.frames.isEmpty());
        QVERIFY(back.bitRates.isEmpty());
    }

    // A recording that ended in the middle of a record loses that record only;
    // a damaged record ends the load with an error and keeps what came before.
    void damagedFiles_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<int>("damagedRecord");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("kept");
        QString const cutShort = QStringLiteral("log file is cut short: every entry before the cut is read");
        QTest::newRow("last record cut") << 5 << -1 << cutShort << 3;
        QTest::newRow("one byte left") << RecordSize - 1 << -1 << cutShort << 3;
        QTest::newRow("damaged DLC") << 0 << 2 << QStringLiteral("log file format is invalid!") << 2;
        QTest::newRow("damaged first") << 0 << 0 << QStringLiteral("log file format is invalid!") << 0;
    }
    void damagedFiles()
    {
        QFETCH(int, cut);
        QFETCH(int, damagedRecord);
        QFETCH(QString, error);
        QFETCH(int, kept);
        RBscanRawrecord record = headRecord();
        for (int i = 0; i < 4; ++i)
            record.frames.append(makeFrame(0x100 + i, false, i * 10, 0, CANMSG_DRCT_RX, 8, "0102030405060708"));
        QString const file = path(QStringLiteral("damaged.qzb"));
        QCOMPARE(TLogBINFormat::save(record, headBrVal(), file, nullptr), QString());
        QByteArray bytes = fileBytes(file);
        int const headSize = fileBytes(fixture(QStringLiteral("head_v2.qzb"))).size();
        QCOMPARE(bytes.size(), headSize + 4 * RecordSize);
        bytes.chop(cut);
        if (damagedRecord >= 0)
            bytes[headSize + damagedRecord * RecordSize + DlcOffset + 3] = char(99);
        QVERIFY(writeBytes(file, bytes));
        RBscanRawrecord back;
        QCOMPARE(TLogBINFormat::load(back, PASS_LOGFILTER_ALL, file, nullptr), error);
        QCOMPARE(back.warnings, error.contains(QLatin1String("cut short")) ? QStringList{error} : QStringList());
        QCOMPARE(back.frames.size(), kept);
        for (int i = 0; i < kept; ++i)
            QCOMPARE(back.frames.at(i).id, quint32(0x100 + i));
    }

    void damagedHeads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray const magic = QByteArray::fromHex("000000120023002300230050004500"
                                                     "4c00570049004e");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("magic only") << magic;
        // A count of two thousand million texts in a file that has none.
        QTest::newRow("text count") << magic + QByteArray::fromHex("00000002"
                                                                   "00000000"
                                                                   "3ff3333333333333"
                                                                   "0000000000258ab5"
                                                                   "0303ddaf01"
                                                                   "7fffffff");
        QTest::newRow("string length") << magic + QByteArray::fromHex("00000002"
                                                                      "7ffffffe");
    }
    void damagedHeads()
    {
        QFETCH(QByteArray, bytes);
        QString const file = path(QStringLiteral("head.qzb"));
        QVERIFY(writeBytes(file, bytes));
        RBscanRawrecord back;
        QCOMPARE(TLogBINFormat::load(back, PASS_LOGFILTER_ALL, file, nullptr),
                 QStringLiteral("log file format is invalid!"));
        QVERIFY(back.userTexts.isEmpty());
    }

    void saveFailures()
    {
        QString const missing = path(QStringLiteral("none/x.qzb"));
        QCOMPARE(TLogBINFormat::save(headRecord(), TBrVal(), missing, nullptr),
                 QStringLiteral("failed to open log file:") + missing);
        RBscanRawrecord back;
        QCOMPARE(TLogBINFormat::load(back, PASS_LOGFILTER_ALL, missing, nullptr),
                 QStringLiteral("failed to open log file:") + missing);

        QString const file = path(QStringLiteral("full.qzb"));
        QVERIFY(writeBytes(file, "old content\n"));
        RBscanRawrecord record = headRecord();
        for (int i = 0; i < 2000; ++i)
            record.frames.append(makeFrame(0x100, false, i * 100, 0, CANMSG_DRCT_RX, 8, "0102030405060708"));
        QCOMPARE(runLimitedChild({4096, false},
                                 [&] {
                                     return TLogBINFormat::save(record, TBrVal(), file, nullptr) ==
                                            QStringLiteral("Failed to write file!");
                                 }),
                 1);
        QCOMPARE(fileBytes(file), QByteArray("old content\n"));
    }
};

QTEST_GUILESS_MAIN(TestLogBinFormat)
#include "tst_logbinformat.moc"
