// The live log writers: file naming and heads, the three formats, a new file
// per start, failures reported once per start, write errors and the flush
// at least once a second.

#include <bexwall/brval.h>
#include <bexwall/logascformat.h>
#include <bexwall/logbinformat.h>
#include <bexwall/logqztformat.h>
#include <bexwall/logwriter.h>

#include "limitedchild.h"
#include "logtestutil.h"
#include "msgcatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>

using namespace NS_CANDriver;
using namespace NS_Pandrel;

namespace {

class TProvider : public TLoginfProvider
{
public:
    QString getLogDir() const override { return dir; }
    TBrVal getBrVal() const override { return brval; }

    QString dir;
    TBrVal brval;
};

QString loadInto(RBscanRawrecord& record, QString const& path)
{
    if (path.endsWith(QLatin1String(".qzb")))
        return TLogBINFormat::load(record, PASS_LOGFILTER_ALL, path, nullptr);
    if (path.endsWith(QLatin1String(".asc")))
        return TLogASCFormat::load(record, PASS_LOGFILTER_ALL, path, nullptr);
    return TLogQZTFormat::load(record, PASS_LOGFILTER_ALL, path, nullptr);
}

TBscanRawpack frameAt(int i)
{
    return makeFrame(0x100 + quint32(i % 0x600), false, 1000 + i * 250, quint8(i % 2), CANMSG_DRCT_RX, 8,
                     "0102030405060708");
}

} // namespace

class TestLogWriter : public QObject
{
    Q_OBJECT

private:
    TMsgCatcher m_msgs;
    std::unique_ptr<QTemporaryDir> m_dir;
    TProvider m_provider;

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_provider.dir = m_dir->filePath(QStringLiteral("project/RECORD"));
        m_provider.brval = TBrVal();
        m_provider.brval.insert(0, 500000);
        m_provider.brval.insert(1, 250000);
        m_msgs.posted.clear();
        m_msgs.errors.clear();
    }

    void formats_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("own text") << 0 << int(GANTREL_QZT) << ".qzt";
        QTest::newRow("own binary") << 1 << int(GANTREL_QZB) << ".qzb";
        QTest::newRow("2") << 2 << int(GANTREL_QZB) << ".qzb";
        QTest::newRow("ASC") << 3 << int(GANTREL_ASC) << ".asc";
        QTest::newRow("7") << 7 << int(GANTREL_QZT) << ".qzt";
    }
    void formats()
    {
        QFETCH(int, format);
        QFETCH(int, type);
        QFETCH(QString, suffix);
        std::unique_ptr<TLogWriter> writer(TLogWriter::makeLogWriter(EGantrel(format), &m_provider));
        QCOMPARE(int(writer->type()), type);
        QCOMPARE(writer->getCsuffix(), suffix);
        QVERIFY(!writer->isDevValid());
        QCOMPARE(writer->recordCount(), 0);

        QDateTime const before = QDateTime::currentDateTime();
        QVector<TBscanRawpack> const records = mixedRecords();
        writer->retvRecv(records.first());
        QVERIFY(writer->isDevValid());
        QCOMPARE(writer->recordCount(), 1);
        QFileInfo const info(writer->currentPath());
        QCOMPARE(info.absolutePath(), QFileInfo(m_provider.dir).absoluteFilePath());
        QVERIFY2(QRegularExpression(QStringLiteral("^CANLOG_\\d{6}_\\d{6}\\") + suffix + "$")
                     .match(info.fileName())
                     .hasMatch(),
                 qPrintable(info.fileName()));
        QDateTime const named =
            QDateTime::fromString(info.fileName().mid(7, 13), QStringLiteral("yyMMdd_hhmmss")).addYears(100);
        QVERIFY(named >= before.addMSecs(-before.time().msec() - 1000) && named <= QDateTime::currentDateTime());
        for (int i = 1; i < records.size(); ++i)
            writer->retvRecv(records.at(i));
        QCOMPARE(writer->recordCount(), records.size());
        writer->dispose();
        QVERIFY(!writer->isDevValid());

        RBscanRawrecord back;
        QCOMPARE(loadInto(back, info.filePath()), QString());
        int data = 0;
        for (TBscanRawpack const& f : back.frames)
            data += f.kind() == RAWPACK_DATA ? 1 : 0;
        QCOMPARE(data, 5);
        QCOMPARE(back.frames.first().id, records.first().id);
        // ASC times count from the first record.
        QCOMPARE(back.frames.first().timestamp, suffix == QLatin1String(".asc") ? 0 : records.first().timestamp);
        if (suffix != QLatin1String(".asc"))
            QCOMPARE(back.bitRates, m_provider.brval.map());
        if (suffix == QLatin1String(".qzb")) {
            QVector<TBscanRawpack> expected = records;
            for (TBscanRawpack& f : expected)
                f.data.resize(8);
            QCOMPARE(back.frames, expected);
        }
        QVERIFY(m_msgs.posted.isEmpty());
    }

    // The head names the moment the first record came (the file's name
    // too), here 10 minutes after the adapter started. The own logs keep the
    // adapter's stamps and their loads take the head as the first record's
    // moment; an ASC log counts from its first record, so its date line is
    // when recording began. Either way start plus stamp is when each record
    // came.
    void headIsFirstRecordsMoment_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<qint64>("firstStamp"); // the first record's stamp in the file
        QTest::newRow("own text") << int(GANTREL_QZT) << qint64(600000000);
        QTest::newRow("own binary") << int(GANTREL_QZB) << qint64(600000000);
        QTest::newRow("ASC") << int(GANTREL_ASC) << qint64(0);
    }
    void headIsFirstRecordsMoment()
    {
        QFETCH(int, format);
        QFETCH(qint64, firstStamp);
        constexpr qint64 RunTime = 600000000;
        std::unique_ptr<TLogWriter> writer(TLogWriter::makeLogWriter(EGantrel(format), &m_provider));
        QDateTime const before = QDateTime::currentDateTime();
        writer->retvRecv(makeFrame(0x100, false, RunTime, 0, CANMSG_DRCT_RX, 1, "01"));
        QDateTime const after = QDateTime::currentDateTime();
        writer->retvRecv(makeFrame(0x101, false, RunTime + 250000, 0, CANMSG_DRCT_RX, 1, "02"));
        QString const path = writer->currentPath();
        writer->dispose();

        QDateTime const head = headDateOf(path);
        QVERIFY2(head >= before && head <= after,
                 qPrintable(head.toString(Qt::ISODateWithMs) + " / " + before.toString(Qt::ISODateWithMs)));
        QCOMPARE(QFileInfo(path).fileName().mid(7, 13), head.toString(QStringLiteral("yyMMdd_hhmmss")));
        RBscanRawrecord back;
        QCOMPARE(loadInto(back, path), QString());
        QCOMPARE(back.frames.size(), 2);
        QCOMPARE(back.frames.at(0).timestamp, firstStamp);
        QCOMPARE(back.frames.at(1).timestamp, firstStamp + 250000);
        QCOMPARE(calendarTimes(back), (QList<qint64>{microsAt(head), microsAt(head, 250000)}));
    }

    // Each start gets its own file, also within the same second.
    void newFilePerStart()
    {
        std::unique_ptr<TLogWriter> writer(TLogWriter::makeLogWriter(GANTREL_QZT, &m_provider));
        writer->dispose(); // nothing open: nothing happens
        QVERIFY(!QFileInfo::exists(m_provider.dir));
        QStringList paths;
        for (int start = 0; start < 3; ++start) {
            for (int i = 0; i <= start; ++i)
                writer->retvRecv(frameAt(i));
            QCOMPARE(writer->recordCount(), start + 1);
            paths.append(writer->currentPath());
            writer->tmntRecv();
        }
        QCOMPARE(QDir(m_provider.dir).entryList(QDir::Files).size(), 3);
        QCOMPARE(QSet<QString>(paths.begin(), paths.end()).size(), 3);
        for (int start = 0; start < 3; ++start) {
            RBscanRawrecord back;
            QCOMPARE(loadInto(back, paths.at(start)), QString());
            QCOMPARE(back.frames.size(), start + 1);
        }
    }

    void destructorEndsTheFile()
    {
        QString path;
        {
            std::unique_ptr<TLogWriter> writer(TLogWriter::makeLogWriter(GANTREL_ASC, &m_provider));
            for (int i = 0; i < 100; ++i)
                writer->retvRecv(frameAt(i));
            path = writer->currentPath();
        }
        RBscanRawrecord back;
        QCOMPARE(loadInto(back, path), QString());
        QCOMPARE(back.frames.size(), 100);
    }

    // A folder that cannot be made: one posted message for the start, no
    // retry per record; the next start tries again.
    void unwritableFolderReportedOncePerStart()
    {
        QString const blocker = m_dir->filePath(QStringLiteral("project"));
        QVERIFY(writeBytes(blocker, "a file where the folder should be"));
        std::unique_ptr<TLogWriter> writer(TLogWriter::makeLogWriter(GANTREL_QZT, &m_provider));
        for (int i = 0; i < 50; ++i)
            writer->retvRecv(frameAt(i));
        QVERIFY(!writer->isDevValid());
        QCOMPARE(writer->recordCount(), 0);
        QCOMPARE(writer->droppedCount(), 50);
        QCOMPARE(m_msgs.posted.size(), 1);
        QVERIFY(writer->lastError().startsWith(QStringLiteral("Failed to open file: ")));

        // Within the same start nothing is tried again.
        QVERIFY(QFile::remove(blocker));
        writer->retvRecv(frameAt(50));
        QVERIFY(!writer->isDevValid());
        QVERIFY(!QFileInfo::exists(m_provider.dir));

        writer->dispose();
        QVERIFY(writer->lastError().isEmpty());
        writer->retvRecv(frameAt(51));
        QVERIFY(writer->isDevValid());
        QCOMPARE(writer->recordCount(), 1);
        QCOMPARE(m_msgs.posted.size(), 1);
    }

    // A full disk ends the file: what was written stays readable, the failure
    // is posted once and the following records are dropped.
    void writeErrorClosesTheFile_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("own text") << int(GANTREL_QZT);
        QTest::newRow("own binary") << int(GANTREL_QZB);
        QTest::newRow("ASC") << int(GANTREL_ASC);
    }
    void writeErrorClosesTheFile()
    {
        QFETCH(int, format);
        constexpr int Limit = 64 * 1024;
        QString path;
        int const result = runLimitedChild({Limit, false}, [&] {
            std::unique_ptr<TLogWriter> writer(TLogWriter::makeLogWriter(EGantrel(format), &m_provider));
            int i = 0;
            while (i < 100000 && (i == 0 || writer->isDevValid()))
                writer->retvRecv(frameAt(i++));
            bool const stopped = !writer->isDevValid() && writer->lastError().startsWith("Failed to save file: ") &&
                                 m_msgs.posted.size() == 1;
            for (int k = 0; k < 10; ++k)
                writer->retvRecv(frameAt(i++));
            return stopped && !writer->isDevValid() && writer->droppedCount() == 10 && m_msgs.posted.size() == 1;
        });
        QCOMPARE(result, 1);
        QStringList const files = QDir(m_provider.dir).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        path = QDir(m_provider.dir).filePath(files.first());
        QVERIFY(QFileInfo(path).size() > Limit / 2);
        QVERIFY(QFileInfo(path).size() <= Limit);
        // Whole records up to the failure; a binary file may end inside one,
        // and its load says so.
        RBscanRawrecord back;
        QString const error = loadInto(back, path);
        if (format == GANTREL_QZB)
            QVERIFY2(error.isEmpty() || error == "log file is cut short: every entry before the cut is read",
                     qPrintable(error));
        QVERIFY(back.frames.size() > 100);
        qint64 const from = format == GANTREL_ASC ? frameAt(0).timestamp : 0;
        for (int i = 0; i < back.frames.size() - 1; ++i)
            QCOMPARE(back.frames.at(i).timestamp, frameAt(i).timestamp - from);
    }

    // The message of a full disk names its cause and says that recording
    // stopped. A disk full already at the start, or with no room for the
    // whole head, leaves no file behind, not an empty or headless one that
    // readers refuse; full later, the file stays.
    void fullDiskReported_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("kept");
        QTest::newRow("own text, full at the start") << int(GANTREL_QZT) << 0 << false;
        QTest::newRow("own binary, full at the start") << int(GANTREL_QZB) << 0 << false;
        QTest::newRow("ASC, full at the start") << int(GANTREL_ASC) << 0 << false;
        QTest::newRow("own text, head cut") << int(GANTREL_QZT) << 20 << false;
        QTest::newRow("own binary, head cut") << int(GANTREL_QZB) << 20 << false;
        QTest::newRow("own text, full later") << int(GANTREL_QZT) << 4096 << true;
        QTest::newRow("own binary, full later") << int(GANTREL_QZB) << 4096 << true;
        QTest::newRow("ASC, full later") << int(GANTREL_ASC) << 4096 << true;
    }
    void fullDiskReported()
    {
        QFETCH(int, format);
        QFETCH(int, limit);
        QFETCH(bool, kept);
        // The system's own text for a write past the limit; on a full disk
        // it is "No space left on device".
        QString const cause = QString::fromLocal8Bit(std::strerror(EFBIG));
        QString const ending = kept
                                   ? QStringLiteral(": recording stopped here; the file keeps what was written before.")
                                   : QStringLiteral(": recording stopped; no file was kept.");
        int const result = runLimitedChild({limit, false}, [&] {
            std::unique_ptr<TLogWriter> writer(TLogWriter::makeLogWriter(EGantrel(format), &m_provider));
            int i = 0;
            while (i < 100000 && (i == 0 || writer->isDevValid()))
                writer->retvRecv(frameAt(i++));
            QString const expected = "Failed to save file: " + writer->currentPath() + "\n" + cause + ending;
            if (writer->lastError() != expected || m_msgs.posted.size() != 1) {
                qWarning().noquote() << writer->lastError() << m_msgs.posted;
                return false;
            }
            return kept ? i > 1 : i == 1;
        });
        QCOMPARE(result, 1);
        QStringList const files = QDir(m_provider.dir).entryList(QDir::Files);
        QCOMPARE(files.size(), kept ? 1 : 0);
        if (kept) {
            // A file cut inside its last record may say so; the records
            // before the cut are read.
            RBscanRawrecord back;
            loadInto(back, QDir(m_provider.dir).filePath(files.first()));
            QVERIFY(!back.frames.isEmpty());
        }
    }

    // Records reach the disk within a second, also when no more follow.
    void flushedWithinASecond_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("own text") << int(GANTREL_QZT);
        QTest::newRow("own binary") << int(GANTREL_QZB);
    }
    void flushedWithinASecond()
    {
        QFETCH(int, format);
        std::unique_ptr<TLogWriter> writer(TLogWriter::makeLogWriter(EGantrel(format), &m_provider));
        for (int i = 0; i < 3; ++i)
            writer->retvRecv(frameAt(i));
        QString const path = writer->currentPath();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                RBscanRawrecord back;
                return loadInto(back, path).isEmpty() && back.frames.size() == 3;
            }(),
            1600);
        QVERIFY(writer->isDevValid());
    }
};

QTEST_GUILESS_MAIN(TestLogWriter)
#include "tst_logwriter.moc"
