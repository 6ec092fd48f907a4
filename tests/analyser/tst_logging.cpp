// The log control: the writer kept or remade by format at a reception
// start, files rotated after the configured minutes (the minute tick driven
// by the test), which records are logged, the project element, and what a
// user sees when a log file cannot be written. 100,000 frames recorded read
// back equal in every live format.

#include "shell/devcontrol.h"
#include "views/logging.h"

#include <bexwall/brval.h>
#include <bexwall/logascformat.h>
#include <bexwall/logbinformat.h>
#include <bexwall/logqztformat.h>
#include <bexwall/logwriter.h>

#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawrecord.h>
#include <pandrel/recordevents.h>
#include <quillon/xmlio.h>

#include "msgcatcher.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace NS_CANDriver;
using namespace NS_Pandrel;
using NS_Brastel::TLogging;

namespace {

// Stands in for the provider a TLogging reads its log folder and bit rates from; init sets both
// fields before each test, so every logging object built from it writes under that test's own
// temporary folder.
class TProvider : public TLoginfProvider
{
public:
    QString getLogDir() const override { return dir; }
    TBrVal getBrVal() const override { return brval; }

    QString dir;
    TBrVal brval;
};

// Builds a frame that depends only on its index, so a test can rebuild what it fed and compare.
// For example, i = 7 gives a standard frame with id 0x107 on channel 1, received, timestamp 1000 +
// 7 × 137 = 1959 and seven bytes 49 to 55; i = 0 gives an extended transmitted frame with id
// 0x18FF0000, timestamp 1000 and no data.
TBscanRawpack frameAt(int i)
{
    TBscanRawpack frame;
    frame.extended = i % 3 == 0;
    // Standard ids stay within 0x100 to 0x6FF, since i % 0x600 is at most 0x5FF, which keeps them
    // under 0x7FF.
    frame.id = frame.extended ? 0x18FF0000u + quint32(i % 0xFFFF) : 0x100u + quint32(i % 0x600);
    frame.channel = quint8(i % 2);
    frame.direction = i % 5 == 0 ? CANMSG_DRCT_TX : CANMSG_DRCT_RX;
    frame.timestamp = 1000 + qint64(i) * 137;
    // The length cycles through 0 to 8, so every length from empty to eight bytes is fed.
    frame.dlc = i % 9;
    QByteArray bytes(frame.dlc, '\0');
    for (int b = 0; b < frame.dlc; ++b)
        bytes[b] = char((i * 7 + b) & 0xFF);
    frame.data = TCANBytes::fromByteArray(bytes);
    return frame;
}

// An error record with a fixed channel and a caller-chosen timestamp, wrapped as a raw pack the
// way the logging receives it.
TBscanRawpack errorRecord(qint64 timestamp)
{
    RBscanErrpack error;
    error.channel = 1;
    error.lec = 3;
    error.timestamp = timestamp;
    return TBscanRawpack(error);
}

// Bus statistics for channel 0 with fixed counts and load; only the timestamp varies between
// callers.
RBscanBusinfoChannel statistics(qint64 timestamp)
{
    RBscanBusinfoChannel info;
    info.srx = 10;
    info.stx = 5;
    info.load = 12;
    info.channel = 0;
    info.timestamp = timestamp;
    return info;
}

// Picks the reader by the file's extension: .qzb is read as binary, .asc as ASC, and anything else
// as the own text format. The returned string is empty on success, which is what every caller
// compares against.
QString loadInto(RBscanRawrecord& record, QString const& path)
{
    if (path.endsWith(QLatin1String(".qzb")))
        return TLogBINFormat::load(record, PASS_LOGFILTER_ALL, path, nullptr);
    if (path.endsWith(QLatin1String(".asc")))
        return TLogASCFormat::load(record, PASS_LOGFILTER_ALL, path, nullptr);
    return TLogQZTFormat::load(record, PASS_LOGFILTER_ALL, path, nullptr);
}

} // namespace

class TstLogging : public QObject
{
    Q_OBJECT

    TMsgCatcher m_msgs;
    // Remade in init, so each test starts in an empty folder; replacing the pointer destroys the
    // previous QTemporaryDir, which by default removes its folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    TProvider m_provider;

    // File names sorted by name; an empty list means nothing was written.
    QStringList files() const { return QDir(m_provider.dir).entryList(QDir::Files, QDir::Name); }

    // A reception as the manager drives it.
    static void start(TLogging& logging)
    {
        logging.initRecv();
        logging.joinRecv();
    }

    // Feeds the frames with indices from up to from + count - 1, in order.
    static void feed(TLogging& logging, int from, int count)
    {
        for (int i = from; i < from + count; ++i)
            logging.retvRecv(frameAt(i));
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The logs go to a RECORD folder inside a project folder that does not exist yet;
        // unwritableFolder relies on that by putting a file at this path.
        m_provider.dir = TLogging::recordPath(m_dir->filePath(QStringLiteral("project")));
        m_provider.brval = TBrVal();
        // Bit rates for channels 0 and 1, the two channels frameAt uses.
        m_provider.brval.insert(0, 500000);
        m_provider.brval.insert(1, 250000);
        m_msgs.posted.clear();
        m_msgs.errors.clear();
    }

    void defaults()
    {
        // A fresh logging object is off, rotates every 10 minutes, logs bus statistics and error
        // frames, uses format 0, and has no writer until the first start. Its minute timer repeats
        // every 60 s but does not run yet.
        TLogging logging(&m_provider, nullptr);
        QVERIFY(!logging.isActv());
        QCOMPARE(logging.m_time, 10);
        QVERIFY(logging.m_bus);
        QVERIFY(logging.m_err);
        QCOMPARE(logging.m_format, 0);
        QVERIFY(!logging.writer());
        QCOMPARE(logging.minuteTimer()->interval(), 60000);
        QVERIFY(!logging.minuteTimer()->isSingleShot());
        QVERIFY(!logging.minuteTimer()->isActive());
        QCOMPARE(TLogging::recordPath(QStringLiteral("/a/b")), QStringLiteral("/a/b/RECORD"));
    }

    void writerByFormat_data()
    {
        // first and second are the formats set before the first and the second start; kept says
        // whether the second start keeps the same writer; type is the writer type expected after
        // it.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<int>("type");
        QTest::newRow("same format kept") << 1 << 1 << true << 1;
        QTest::newRow("text to binary remade") << 0 << 1 << false << 1;
        QTest::newRow("binary to ASC remade") << 1 << 3 << false << 3;
        // 2 comes from older files: a binary writer, whose type differs, so
        // it is remade at every start.
        QTest::newRow("format 2 remade") << 2 << 2 << false << 1;
    }

    // The writer is made at the first start and kept or remade at each
    // further start by the format then set. A kept writer still names the
    // file of its last start; a new one names none.
    void writerByFormat()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, kept);
        QFETCH(int, type);
        TLogging logging(&m_provider, nullptr);
        logging.m_format = first;
        logging.setActv(true);
        start(logging);
        QVERIFY(logging.writer());
        feed(logging, 0, 1);
        // Ending the reception after one frame; the path checked next shows that the record opened
        // a file.
        logging.tmntRecv(nullptr);
        QVERIFY(!logging.writer()->currentPath().isEmpty());
        logging.m_format = second;
        start(logging);
        QVERIFY(logging.writer());
        QCOMPARE(!logging.writer()->currentPath().isEmpty(), kept);
        QCOMPARE(int(logging.writer()->type()), type);
    }

    // The format and the minutes changed while the device runs count from
    // the next start and the next tick: the running file keeps its format.
    void changesWhileRunning()
    {
        TLogging logging(&m_provider, nullptr);
        logging.setActv(true);
        start(logging);
        feed(logging, 0, 3);
        logging.m_format = 1;
        feed(logging, 3, 3);
        QCOMPARE(int(logging.writer()->type()), 0);
        QCOMPARE(logging.writer()->recordCount(), 6);
        // After five ticks at five minutes the file is closed, so frame 6 opens a second text
        // file, still in format 0; the next start then makes a binary writer for frame 7. That
        // accounts for two .qzt files and one .qzb file.
        logging.m_time = 5;
        for (int minute = 0; minute < 5; ++minute)
            logging.slotMinuteElapsed();
        feed(logging, 6, 1);
        logging.tmntRecv(nullptr);
        start(logging);
        feed(logging, 7, 1);
        logging.tmntRecv(nullptr);
        QCOMPARE(QDir(m_provider.dir).entryList({"*.qzt"}, QDir::Files).size(), 2);
        QCOMPARE(QDir(m_provider.dir).entryList({"*.qzb"}, QDir::Files).size(), 1);
    }

    // With `time` 5, twelve minutes of steady traffic make three files.
    void rotation()
    {
        // Ten frames per minute with rotation every five minutes: frames 0 to 49 fill the first
        // file, 50 to 99 the second, and 100 to 119 the third. The counter restarts at each
        // rotation, so twelve ticks leave 12 − 2 × 5 = 2.
        TLogging logging(&m_provider, nullptr);
        logging.m_time = 5;
        logging.setActv(true);
        start(logging);
        QVERIFY(logging.minuteTimer()->isActive());
        QCOMPARE(logging.minuteCount(), 0);
        for (int minute = 0; minute < 12; ++minute) {
            feed(logging, minute * 10, 10);
            logging.slotMinuteElapsed();
        }
        QCOMPARE(logging.minuteCount(), 2);
        logging.tmntRecv(nullptr);
        // Ending the reception stops the minute timer.
        QVERIFY(!logging.minuteTimer()->isActive());
        const QStringList names = files();
        QCOMPARE(names.size(), 3);
        int total = 0;
        QList<int> counts;
        for (QString const& name : names) {
            RBscanRawrecord back;
            QCOMPARE(loadInto(back, QDir(m_provider.dir).filePath(name)), QString());
            counts << back.frames.size();
            total += back.frames.size();
        }
        QCOMPARE(counts, (QList<int>{50, 50, 20}));
        QCOMPARE(total, 120);
    }

    void joinRestartsTheMinutes()
    {
        // The minutes are counted even with recording off; the next start resets them to zero.
        TLogging logging(&m_provider, nullptr);
        start(logging);
        logging.slotMinuteElapsed();
        logging.slotMinuteElapsed();
        QCOMPARE(logging.minuteCount(), 2);
        logging.tmntRecv(nullptr);
        start(logging);
        QCOMPARE(logging.minuteCount(), 0);
    }

    void gating_data()
    {
        QTest::addColumn<bool>("actv");
        QTest::addColumn<bool>("bus");
        QTest::addColumn<bool>("err");
        QTest::addColumn<int>("records");
        // The plain frame always counts as one record; the error frame and the statistics each add
        // one when their switch is on; the status event adds nothing, and with recording off
        // nothing is kept at all.
        QTest::newRow("all on") << true << true << true << 3;
        QTest::newRow("no statistics") << true << false << true << 2;
        QTest::newRow("no error frames") << true << true << false << 2;
        QTest::newRow("frames only") << true << false << false << 1;
        QTest::newRow("recording off") << false << true << true << 0;
    }

    // Frames are logged while recording is on; error frames and bus
    // statistics only when their switch is on too; status never.
    void gating()
    {
        QFETCH(bool, actv);
        QFETCH(bool, bus);
        QFETCH(bool, err);
        QFETCH(int, records);
        TLogging logging(&m_provider, nullptr);
        logging.m_format = 1;
        logging.m_bus = bus;
        logging.m_err = err;
        logging.setActv(actv);
        start(logging);
        const TBscanRawpack error = errorRecord(2000);
        const RBscanBusinfoChannel info = statistics(3000);
        // The packed form of the statistics is what gets logged; its id is checked against the
        // last record read back.
        const TBscanRawpack received(info, BUSINFO_FORMAT_PACKED);
        logging.retvRecv(frameAt(1));
        logging.retvRecv(RBscanErrpack(error), error);
        logging.notifyBscanBusinfo(info, received, TBscanRawpack(info, BUSINFO_FORMAT_SUMMARY));
        // A status event carrying frame 2; no row expects it to be logged.
        logging.retvRecv(RCANCstsEvent(), frameAt(2));
        QCOMPARE(logging.writer()->recordCount(), records);
        logging.tmntRecv(nullptr);
        // With recording off no file is made at all.
        if (records == 0) {
            QVERIFY(files().isEmpty());
            return;
        }
        RBscanRawrecord back;
        QCOMPARE(loadInto(back, logging.writer()->currentPath()), QString());
        QCOMPARE(back.frames.size(), records);
        if (bus)
            QCOMPARE(back.frames.last().id, received.id);
    }

    // Switching off closes the file at once; switching on again opens a new
    // one at the next record, also within the same second, and never over
    // the earlier file.
    void offAndOnAgain()
    {
        // The spy counts the switch changes: on, off and on again make three.
        TLogging logging(&m_provider, nullptr);
        QSignalSpy changes(&logging, &TLogging::sgnlActvChanged);
        logging.setActv(true);
        start(logging);
        feed(logging, 0, 4);
        const QString first = logging.writer()->currentPath();
        logging.setActv(false);
        // Switching off closes the file at once; frames 4 and 5 fed while off are dropped, and
        // switching on does not reopen the file before a record arrives.
        QVERIFY(!logging.writer()->isDevValid());
        feed(logging, 4, 2);
        logging.setActv(true);
        QVERIFY(!logging.writer()->isDevValid());
        feed(logging, 6, 3);
        const QString second = logging.writer()->currentPath();
        logging.tmntRecv(nullptr);
        QVERIFY(first != second);
        RBscanRawrecord back;
        QCOMPARE(loadInto(back, first), QString());
        QCOMPARE(back.frames.size(), 4);
        QCOMPARE(loadInto(back, second), QString());
        QCOMPARE(back.frames.size(), 3);
        // The second file starts with frame 6, so nothing fed while recording was off reached it.
        QCOMPARE(back.frames.first().id, frameAt(6).id);
        QCOMPARE(changes.size(), 3);
    }

    // A folder that cannot be made: reported once, recording shows off and
    // stays off; the frames after it are not taken while it looks on.
    void unwritableFolder()
    {
        // A plain file at the project path makes creating project/RECORD fail.
        QFile blocker(m_dir->filePath(QStringLiteral("project")));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder goes
        blocker.close();
        TLogging logging(&m_provider, nullptr);
        QSignalSpy changes(&logging, &TLogging::sgnlActvChanged);
        logging.setActv(true);
        start(logging);
        feed(logging, 0, 50);
        // One message for 50 frames: after the first failure recording is switched off, so later
        // frames do not try again. The two changes are on and then off.
        QCOMPARE(m_msgs.posted.size(), 1);
        QVERIFY(!logging.isActv());
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.last().first().toBool(), false);
        logging.tmntRecv(nullptr);
        // Ending the reception adds no second message.
        QCOMPARE(m_msgs.posted.size(), 1);
    }

    void saveAndLoad()
    {
        TLogging logging(&m_provider, nullptr);
        logging.setActv(true);
        logging.m_bus = false;
        logging.m_err = true;
        logging.m_time = 30;
        logging.m_format = 3;
        NS_UTLib::TXmlWriter writer(QStringLiteral("project"));
        logging.save(writer, QStringLiteral("logging"));
        QByteArray bytes;
        writer.save(bytes);
        NS_UTLib::TXmlLoader written(bytes);
        QVERIFY(written.entry(QStringLiteral("logging"), NS_UTLib::TXmlLoader::HINT_SILENT));
        const QStringList names{"actv", "bus", "err", "time", "format"};
        QStringList values;
        for (QString const& name : names)
            values << written.getAttr(name, QStringLiteral("missing"));
        // Switches are written as 1 or 0, and the minutes and the format as numbers.
        QCOMPARE(values, (QStringList{"1", "0", "1", "30", "3"}));

        TLogging other(&m_provider, nullptr);
        NS_UTLib::TXmlLoader loader(bytes);
        other.load(loader, QStringLiteral("logging"));
        QVERIFY(other.isActv());
        QVERIFY(!other.m_bus);
        QVERIFY(other.m_err);
        QCOMPARE(other.m_time, 30);
        QCOMPARE(other.m_format, 3);
    }

    void load_data()
    {
        // Each row gives a project text and the values expected after loading it into a fresh
        // object, whose defaults are off, bus on, errors on, 10 minutes and format 0.
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("actv");
        QTest::addColumn<bool>("bus");
        QTest::addColumn<bool>("err");
        QTest::addColumn<int>("time");
        QTest::addColumn<int>("format");
        QTest::newRow("no element changes nothing") << QByteArray("<p/>") << false << true << true << 10 << 0;
        QTest::newRow("missing switches read as off")
            << QByteArray("<p><logging time=\"20\" format=\"1\"/></p>") << false << false << false << 20 << 1;
        // A time of 0 is read as 5 minutes; an actv of 2 reads as on; format 2 and 1440 minutes
        // are kept as written.
        QTest::newRow("time 0 reads as 5")
            << QByteArray("<p><logging bus=\"1\" time=\"0\"/></p>") << false << true << false << 5 << 0;
        QTest::newRow("missing time and format kept")
            << QByteArray("<p><logging actv=\"2\" err=\"1\"/></p>") << true << false << true << 10 << 0;
        QTest::newRow("format of an older file")
            << QByteArray("<p><logging format=\"2\" time=\"1440\"/></p>") << false << false << false << 1440 << 2;
    }

    void load()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, actv);
        QFETCH(bool, bus);
        QFETCH(bool, err);
        QFETCH(int, time);
        QFETCH(int, format);
        TLogging logging(&m_provider, nullptr);
        NS_UTLib::TXmlLoader loader(xml);
        logging.load(loader, QStringLiteral("logging"));
        QCOMPARE(logging.isActv(), actv);
        QCOMPARE(logging.m_bus, bus);
        QCOMPARE(logging.m_err, err);
        QCOMPARE(logging.m_time, time);
        QCOMPARE(logging.m_format, format);
    }

    // The logging is created on the heap so that it can be deleted while still bound to the device
    // control and receiving.
    void bindAndDestroy()
    {
        NS_Brastel::TDevControl devControl(nullptr);
        auto* logging = new TLogging(&m_provider, nullptr);
        logging->bind(&devControl);
        logging->setActv(true);
        start(*logging);
        feed(*logging, 0, 5);
        const QString path = logging->writer()->currentPath();
        // Deleting it ends the file, so all five frames can be read back.
        delete logging;
        // The file was ended: everything is in it.
        RBscanRawrecord back;
        QCOMPARE(loadInto(back, path), QString());
        QCOMPARE(back.frames.size(), 5);
    }

    void hundredThousandFrames_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("own text") << 0;
        QTest::newRow("own binary") << 1;
        QTest::newRow("ASC") << 3;
    }

    // What is recorded reads back equal, frame by frame (an ASC log's times
    // count from its first record).
    void hundredThousandFrames()
    {
        QFETCH(int, format);
        constexpr int Count = 100000;
        TLogging logging(&m_provider, nullptr);
        logging.m_format = format;
        logging.setActv(true);
        start(logging);
        feed(logging, 0, Count);
        const QString path = logging.writer()->currentPath();
        logging.tmntRecv(nullptr);
        QCOMPARE(files().size(), 1);

        RBscanRawrecord back;
        QCOMPARE(loadInto(back, path), QString());
        QCOMPARE(back.frames.size(), Count);
        // ASC times count from the first record, so frame i is expected at 137 × i there; the
        // other formats keep the fed times.
        qint64 const from = format == GANTREL_ASC ? frameAt(0).timestamp : 0;
        for (int i = 0; i < Count; ++i) {
            TBscanRawpack expected = frameAt(i);
            expected.timestamp -= from;
            TBscanRawpack const& got = back.frames.at(i);
            // The data read back is cut to the expected length before the comparison, so bytes
            // beyond the length play no part; the test fails at the first frame that differs and
            // names its index.
            if (got.id != expected.id || got.extended != expected.extended || got.channel != expected.channel ||
                got.direction != expected.direction || got.dlc != expected.dlc || got.timestamp != expected.timestamp ||
                got.getData().toByteArray().left(expected.dlc) != expected.getData().toByteArray())
                QFAIL(qPrintable(QStringLiteral("frame %1 differs").arg(i)));
        }
    }
};

// Runs the tests with a core application only; no window is shown.
QTEST_GUILESS_MAIN(TstLogging)
#include "tst_logging.moc"
