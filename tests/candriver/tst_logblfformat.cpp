// BLF logs: round trips through our layer, what is dropped or summed, hand-
// made files (10-µs stamps, remote frames, unknown objects, objects too short
// for their fields, other head versions, a head's start that is no date,
// damage), the room a load reserves (also for containers whose claims their
// bytes cannot bear), a missing entry point, failed saves,
// progress, and python-can on both sides: its BLFReader reads our files, we
// read its BLFWriter's, and every BLF of the shared corpus (and of
// EXTRA_CORPUS_DIR) agrees with its reading.

#include <bexwall/logascformat.h>
#include <bexwall/logblfformat.h>
#include <bexwall/logunifycontrol.h>

#include <gantrel/gantrel.h>
#include <pandrel/bscaninfo.h>
#include <platformblf/blfapi.h>

#include "corpus.h"
#include "framelimit.h"
#include "limitedchild.h"
#include "logtestutil.h"
#include "progressrecorder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace NS_CANDriver;
using namespace NS_Pandrel;
using namespace NS_PlatformBlf;

namespace {

// A head of version 1 (32 bytes) or of `headVersion` and a body. A head of
// version 2 is 40 bytes long and holds an original time stamp (here the
// time stamp plus 7) after the time stamp; other versions are given the
// 32 bytes of version 1.
QByteArray object(quint32 type, quint32 flags, quint64 stamp, QByteArray const& body, quint16 headVersion = 1)
{
    int const size = headVersion == 2 ? 40 : 32;
    uchar head[40] = {};
    qToLittleEndian<quint32>(ObjectSignature, head);
    qToLittleEndian<quint16>(quint16(size), head + 4);
    qToLittleEndian<quint16>(headVersion, head + 6);
    qToLittleEndian<quint32>(quint32(size + body.size()), head + 8);
    qToLittleEndian<quint32>(type, head + 12);
    qToLittleEndian<quint32>(flags, head + 16);
    qToLittleEndian<quint64>(stamp, head + 24);
    if (headVersion == 2)
        qToLittleEndian<quint64>(stamp + 7, head + 32);
    return QByteArray(reinterpret_cast<char const*>(head), size) + body;
}

// The body of a CAN_ERROR_EXT object (32 bytes): channel, the length
// field, flags, error code and position, DLC, frame length, identifier,
// extended flags and data, all but the channel made up.
QByteArray errorExt(quint16 channel)
{
    QByteArray body = QByteArray::fromHex("0000222233333333445566778888888899999999aaaabbbbccddeeff11223344");
    qToLittleEndian<quint16>(channel, body.data());
    return body;
}

QByteArray message(quint16 channel, quint8 flags, quint8 dlc, quint32 id, QByteArray data, int extra = 0)
{
    uchar body[8] = {};
    qToLittleEndian<quint16>(channel, body);
    body[2] = flags;
    body[3] = dlc;
    qToLittleEndian<quint32>(id, body + 4);
    data.resize(8 + extra);
    return QByteArray(reinterpret_cast<char const*>(body), 8) + data;
}

// Writes objects into a file through our layer.
bool writeObjects(QString const& path, QList<QByteArray> const& objects,
                  BLSystemTime const& start = BLSystemTime{2024, 1, 1, 1, 0, 0, 0, 0})
{
    BLHANDLE h = BLCreateFileW(path.toStdU16String().c_str(), AccessWrite);
    if (h == invalidHandle())
        return false;
    BLSetMeasurementStartTime(h, &start);
    for (QByteArray const& o : objects)
        BLWriteObject(h, o.constData());
    return BLCloseHandle(h) != 0;
}

// What is compared of a data frame.
QString frameText(TBscanRawpack const& f)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(f.timestamp)
        .arg(f.channel)
        .arg(QString::number(f.id, 16).toUpper())
        .arg(f.extended ? 1 : 0)
        .arg(f.direction == CANMSG_DRCT_TX ? 0 : 1)
        .arg(f.dlc)
        .arg(f.dlc ? QString::fromLatin1(f.getData().toByteArray().left(f.dlc).toHex().toUpper())
                   : QStringLiteral("-"));
}

QString python()
{
    if (QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

constexpr int NoModule = 77;

QStringList runPython(char const* script, QStringList const& args, bool* skipped, QString* error = nullptr)
{
    *skipped = false;
    QString const interpreter = python();
    if (interpreter.isEmpty()) {
        *skipped = true;
        return {};
    }
    QProcess process;
    // python-can takes a file's start as local time, we keep it in UTC: in
    // UTC the two agree.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    process.setProcessEnvironment(env);
    process.start(interpreter, QStringList{QStringLiteral("-c"), QString::fromLatin1(script)} + args);
    if (!process.waitForFinished(300000))
        return {QStringLiteral("timeout")};
    if (process.exitCode() == NoModule) {
        *skipped = true;
        return {};
    }
    QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (process.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(process.readAllStandardError());
        else
            lines << QStringLiteral("failed: ") + QString::fromUtf8(process.readAllStandardError());
    }
    return lines;
}

// Data frames as we keep them (times from the measurement start, channels
// from 0 folded at 255, no remote, error or CAN FD frames); a read error goes to stderr
// after the frames read before it.
char const readScript[] = R"(
import sys
try:
    import can
except ImportError:
    sys.exit(77)
reader = can.BLFReader(sys.argv[1])
for m in reader:
    if m.is_error_frame or m.is_remote_frame or m.is_fd:
        continue
    n = min(m.dlc, 8)
    print("%d %d %X %d %d %d %s" % (round((m.timestamp - reader.start_timestamp) * 1e6), min(max(m.channel, 0), 255),
          m.arbitration_id, int(m.is_extended_id), int(m.is_rx), n, bytes(m.data[:n]).hex().upper() or "-"),
          flush=True)
)";

char const writeScript[] = R"(
import sys
try:
    import can
except ImportError:
    sys.exit(77)
with can.BLFWriter(sys.argv[1]) as writer:
    for i in range(int(sys.argv[2])):
        writer.on_message_received(can.Message(
            timestamp=1700000000.0 + i * 0.000137, arbitration_id=(i * 7919) & 0x1FFFFFFF if i % 3 == 0 else (i * 13) & 0x7FF,
            is_extended_id=(i % 3 == 0), is_rx=(i % 2 == 0), channel=i % 3, dlc=i % 9,
            data=bytes((i + k) & 0xFF for k in range(i % 9))))
        if i == 5:
            writer.on_message_received(can.Message(timestamp=1700000000.0 + i * 0.000137, is_error_frame=True,
                                                   channel=0))
)";

// Frame texts equal but for a microsecond either way in the time (python-
// can keeps times as floating-point seconds).
bool sameFrame(QString const& ours, QString const& theirs)
{
    qint64 const a = ours.section(' ', 0, 0).toLongLong();
    qint64 const b = theirs.section(' ', 0, 0).toLongLong();
    return qAbs(a - b) <= 1 && ours.section(' ', 1) == theirs.section(' ', 1);
}

// For each CAN message python-can yields and the read script prints (not
// remote): the direction code in the low four bits of its flags. python-can
// looks at bit 0 only, and reads transmit requests (code 2) as received.
QList<int> directionCodesOf(QString const& path)
{
    QList<int> codes;
    BLHANDLE h = BLCreateFileW(path.toStdU16String().c_str(), AccessRead);
    if (h == invalidHandle())
        return codes;
    uchar o[64];
    while (BLPeekObject(h, o)) {
        quint32 const type = qFromLittleEndian<quint32>(o + 12);
        quint16 const version = qFromLittleEndian<quint16>(o + 6);
        std::size_t const head = version == 1 ? 32 : version == 2 ? 40 : 0;
        if ((type == TypeCanMessage || type == TypeCanMessage2) && head) {
            if (BLReadObjectSecure(h, o, head + 16) && !(o[head + 2] & 0x80))
                codes << (o[head + 2] & 0x0F);
        } else {
            BLSkipObject(h, o);
        }
    }
    BLCloseHandle(h);
    return codes;
}

// The read script's lines of a file, with each direction as we read it and
// without the transmit requests we leave out.
QStringList asWeReadThem(QStringList theirs, QList<int> const& codes)
{
    QStringList kept;
    for (int i = 0; i < theirs.size(); ++i) {
        if (i < codes.size() && codes.at(i) == 2)
            continue;
        QStringList fields = theirs.at(i).split(' ');
        if (i < codes.size())
            fields[4] = codes.at(i) != 0 ? QStringLiteral("0") : QStringLiteral("1");
        kept << fields.join(' ');
    }
    return kept;
}

// A record's error records as "time channel" (time in microseconds, channel
// from 0).
QStringList errorTexts(RBscanRawrecord const& record)
{
    QStringList texts;
    for (TBscanRawpack const& f : record.frames)
        if (f.kind() == RAWPACK_ERROR)
            texts << QStringLiteral("%1 %2").arg(f.timestamp).arg(RBscanErrpack(f).channel);
    return texts;
}

// Error frames as python-can reads them, in the same form, times from the
// measurement start; then "start" and the start in milliseconds since 1970.
char const errorScript[] = R"(
import sys
try:
    import can
except ImportError:
    sys.exit(77)
reader = can.BLFReader(sys.argv[1])
for m in reader:
    if m.is_error_frame:
        print("%d %d" % (round((m.timestamp - reader.start_timestamp) * 1e6), m.channel))
print("start %d" % round(reader.start_timestamp * 1000))
)";

QVector<TBscanRawpack> manyFrames(int count)
{
    QVector<TBscanRawpack> frames;
    for (int i = 0; i < count; ++i) {
        QByteArray data;
        for (int k = 0; k < i % 9; ++k)
            data.append(char(i * 3 + k));
        frames.append(makeFrame(i % 3 == 0 ? quint32(i * 7919) & 0x1FFFFFFF : quint32(i * 13) & 0x7FF, i % 3 == 0,
                                qint64(i) * 137 + 11, quint8(i % 2), i % 2 ? CANMSG_DRCT_TX : CANMSG_DRCT_RX, i % 9,
                                data.toHex()));
    }
    return frames;
}

// Steady traffic of Steady frames saved to a file, the count of objects in
// its head replaced by `count` unless that is -1; an empty path on failure.
constexpr int Steady = 40000;

QString steadyFile(QTemporaryDir const& dir, qint64 count)
{
    RBscanRawrecord record;
    for (int i = 0; i < Steady; ++i) {
        QByteArray const data = QByteArray::fromHex("0012340000000080") + char(i / 20);
        record.frames.append(
            makeFrame(0x100 + i % 20, false, qint64(i) * 500, 0, CANMSG_DRCT_RX, 8, data.right(8).toHex()));
    }
    QString const path = dir.filePath(QStringLiteral("steady.blf"));
    if (!TLogBLFFormat::save(record, path, nullptr).isEmpty())
        return QString();
    if (count >= 0) {
        QByteArray bytes = fileBytes(path);
        uchar field[4];
        qToLittleEndian<quint32>(quint32(count), field);
        bytes.replace(32, 4, reinterpret_cast<char const*>(field), 4);
        if (!writeBytes(path, bytes))
            return QString();
    }
    return path;
}

} // namespace

class TestLogBlfFormat : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("round.blf"));
        RBscanRawrecord record;
        record.frames = mixedRecords();
        record.frames.append(makeFrame(0x1FFFFFFF, true, 1234567890123, 3, CANMSG_DRCT_TX, 5, "00FF10EE20"));
        record.frames.append(makeFrame(0x55, false, 1234567890124, 0, 2, 3, "010203"));
        QCOMPARE(TLogBLFFormat::save(record, path, nullptr), QString());

        RBscanRawrecord back;
        back.userTexts << QStringLiteral("kept");
        QCOMPARE(TLogBLFFormat::load(back, path, nullptr), QString());
        QCOMPARE(back.userTexts, QStringList{QStringLiteral("kept")});
        QStringList expected;
        QStringList got;
        for (TBscanRawpack f : record.frames) {
            if (f.kind() == RAWPACK_ERROR) {
                expected << QStringLiteral("error %1 %2").arg(f.timestamp).arg(RBscanErrpack(f).channel);
                continue;
            }
            if (f.kind() == RAWPACK_BUSINFO) {
                expected << QStringLiteral("statistics");
                continue;
            }
            f.direction = f.direction == CANMSG_DRCT_TX ? CANMSG_DRCT_TX : CANMSG_DRCT_RX;
            expected << frameText(f);
        }
        for (TBscanRawpack const& f : back.frames) {
            if (f.kind() == RAWPACK_ERROR) {
                got << QStringLiteral("error %1 %2").arg(f.timestamp).arg(RBscanErrpack(f).channel);
                continue;
            }
            if (f.kind() != RAWPACK_BUSINFO) {
                got << frameText(f);
                continue;
            }
            got << QStringLiteral("statistics");
            RBscanBusinfoChannel const info(f);
            QCOMPARE(info.srx, 12); // received and transmitted summed
            QCOMPARE(info.erx, 1);
            QCOMPARE(info.stx, 0);
            QCOMPARE(info.channel, 0);
            QCOMPARE(f.timestamp, qint64(2100000));
        }
        QCOMPARE(got, expected);
    }

    void handMadeFile()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("hand.blf"));
        uchar stats[32] = {};
        qToLittleEndian<quint16>(2, stats);        // channel 2
        qToLittleEndian<quint16>(4567, stats + 2); // 45.67 %
        qToLittleEndian<quint32>(100, stats + 4);
        qToLittleEndian<quint32>(20, stats + 8);
        qToLittleEndian<quint32>(3, stats + 20);
        QList<QByteArray> const objects{
            object(TypeCanMessage, 1, 12345, message(1, 0, 2, 0x123, "ab")),                 // 10-µs stamps
            object(TypeCanMessage2, 2, 999999, message(0, 0x80, 0, 0x124, QByteArray(), 8)), // remote: dropped
            object(200, 2, 1, QByteArray(13, 'u')),                                          // unknown type
            object(TypeCanMessage, 2, 1, message(1, 0, 1, 0x7, "x"), 3),                     // another head version
            object(TypeCanMessage2, 2, 3000000, message(5, 0x04, 12, 0x80000456, "12345678", 8)),
            object(TypeCanStatistic, 2, 4000000, QByteArray(reinterpret_cast<char const*>(stats), 32)),
            object(TypeCanMessage2, 2, 5000000, message(300, 0, 1, 0x55, "z", 8)), // beyond the record's channels
        };
        QVERIFY(writeObjects(path, objects));
        RBscanRawrecord record;
        QCOMPARE(TLogBLFFormat::load(record, path, nullptr), QString());
        QCOMPARE(record.warnings,
                 (QStringList{"frames of channels above 256 are read as channel 256",
                              "1 remote frames are not read: the log record holds no remote frames",
                              "1 objects of type 200 are not read: the log record has no place for them",
                              "1 objects with a head of version 3 are not read"}));
        QCOMPARE(record.frames.size(), 4);
        QCOMPARE(int(record.frames.at(3).channel), 255);
        QCOMPARE(frameText(record.frames.at(0)), QStringLiteral("123450 0 123 0 1 2 6162"));
        QCOMPARE(frameText(record.frames.at(1)), QStringLiteral("3000 4 456 1 0 8 3132333435363738"));
        TBscanRawpack const& s = record.frames.at(2);
        QCOMPARE(s.kind(), RAWPACK_BUSINFO);
        RBscanBusinfoChannel const info(s);
        QCOMPARE(info.srx, 100);
        QCOMPARE(info.erx, 20);
        QCOMPARE(info.load, 45);
        QCOMPARE(info.channel, 1);
        QCOMPARE(s.timestamp, qint64(4000));
    }

    // CAN_ERROR (both lengths) and CAN_ERROR_EXT objects become error
    // records of their channel at their time, among the frames in file order.
    void errorObjectsRead()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("errors.blf"));
        QList<QByteArray> const objects{
            object(TypeCanMessage2, 2, 1000000, message(1, 0, 1, 0x10, "a", 8)),
            object(TypeCanError, 2, 2000000,
                   QByteArray::fromHex("0200"
                                       "0000")), // channel 2, short form
            object(TypeCanError, 2, 3000000,
                   QByteArray::fromHex("0100"
                                       "0000"
                                       "00000000")),         // channel 1
            object(TypeCanErrorExt, 1, 400000, errorExt(3)), // 10-µs stamps
            object(TypeCanMessage2, 2, 5000000, message(1, 0, 1, 0x11, "b", 8)),
        };
        QVERIFY(writeObjects(path, objects));
        RBscanRawrecord record;
        QCOMPARE(TLogBLFFormat::load(record, path, nullptr), QString());
        QCOMPARE(record.warnings, QStringList());
        QStringList kinds;
        for (TBscanRawpack const& f : record.frames)
            kinds << (f.kind() == RAWPACK_ERROR ? QStringLiteral("error") : QString::number(f.id, 16));
        QCOMPARE(kinds, (QStringList{"10", "error", "error", "error", "11"}));
        QCOMPARE(errorTexts(record), (QStringList{"2000 1", "3000 0", "4000000 2"}));
    }

    // Error records are saved as CAN_ERROR_EXT objects: an ASC log's error
    // frames survive its conversion to BLF, and python-can reads them as
    // error frames of their channel at their time.
    void errorFramesSaved()
    {
        RBscanRawrecord asc;
        QCOMPARE(TLogASCFormat::load(asc, PASS_LOGFILTER_ALL,
                                     QStringLiteral(LOGDATA_DIR "/error_frames_lost_in_blf.asc"), nullptr),
                 QString());
        QStringList const expected{"750000 0", "1250000 1"};
        QCOMPARE(errorTexts(asc), expected);
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("errors.blf"));
        QCOMPARE(TLogBLFFormat::save(asc, path, nullptr), QString());
        RBscanRawrecord back;
        QCOMPARE(TLogBLFFormat::load(back, path, nullptr), QString());
        QCOMPARE(errorTexts(back), expected);
        QCOMPARE(back.frames.size(), 4);
        QCOMPARE(back.frames.at(1).kind(), RAWPACK_ERROR);

        bool skipped = false;
        QStringList const theirs = runPython(errorScript, {path}, &skipped);
        if (skipped)
            QSKIP("python3 with python-can (python3-can) is not installed");
        QCOMPARE(theirs.mid(0, theirs.size() - 1), expected);
    }

    // The low four bits of a message's flags are its direction: 0 received,
    // 1 transmitted, 2 a transmit request (left out, the frame sent follows
    // as transmitted); bits 5 and 6 (single wire, wake-up) do not change it,
    // bit 7 makes a remote frame.
    void directionCodes_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QStringList>("warnings");
        QString const txrq =
            QStringLiteral("1 transmit requests are not read: a frame sent is read once, as transmitted");
        QTest::newRow("received") << 0x00 << "rx" << QStringList();
        QTest::newRow("transmitted") << 0x01 << "tx" << QStringList();
        QTest::newRow("transmit request") << 0x02 << "-" << QStringList{txrq};
        QTest::newRow("single wire, transmitted") << 0x21 << "tx" << QStringList();
        QTest::newRow("single wire, transmit request") << 0x22 << "-" << QStringList{txrq};
        QTest::newRow("wake-up, received") << 0x40 << "rx" << QStringList();
        QTest::newRow("remote, transmit request")
            << 0x82 << "-"
            << QStringList{QStringLiteral("1 remote frames are not read: the log record holds no remote frames")};
    }
    void directionCodes()
    {
        QFETCH(int, flags);
        QFETCH(QString, read);
        QFETCH(QStringList, warnings);
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("direction.blf"));
        // A logger that records transmit requests: the request, then the
        // frame sent, then one received.
        QVERIFY(writeObjects(path, {object(TypeCanMessage2, 2, 1000, message(1, quint8(flags), 1, 0x20, "r", 8)),
                                    object(TypeCanMessage, 2, 2000, message(1, 0x01, 1, 0x20, "r")),
                                    object(TypeCanMessage, 2, 3000, message(1, 0x00, 1, 0x30, "s"))}));
        RBscanRawrecord record;
        QCOMPARE(TLogBLFFormat::load(record, path, nullptr), QString());
        QCOMPARE(record.warnings, warnings);
        QStringList got;
        for (TBscanRawpack const& f : record.frames)
            got << frameText(f);
        QStringList expected{"2 0 20 0 0 1 72", "3 0 30 0 1 1 73"};
        if (read != QLatin1String("-"))
            expected.prepend(QStringLiteral("1 0 20 0 %1 1 72").arg(read == QLatin1String("tx") ? 0 : 1));
        QCOMPARE(got, expected);
    }

    // Objects with the longer head of version 2 are read, their fields taken
    // after the head, as python-can reads them.
    void headVersion2()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("head2.blf"));
        uchar stats[32] = {};
        qToLittleEndian<quint16>(1, stats);
        qToLittleEndian<quint16>(1200, stats + 2);
        qToLittleEndian<quint32>(7, stats + 4);
        QList<QByteArray> const objects{
            object(TypeCanMessage, 2, 1000000, message(1, 0, 2, 0x123, "ab"), 2),
            object(TypeCanMessage2, 2, 2000000, message(2, 1, 8, 0x80012345, "12345678", 8), 2),
            object(TypeCanMessage, 1, 300000, message(1, 0, 1, 0x124, "c")), // version 1 between
            object(TypeCanStatistic, 2, 4000000, QByteArray(reinterpret_cast<char const*>(stats), 32), 2),
            object(TypeCanErrorExt, 2, 5000000, errorExt(2), 2),
            object(TypeCanMessage2, 1, 600000, message(1, 0, 3, 0x7FF, "xyz", 8), 2),
        };
        QVERIFY(writeObjects(path, objects));
        RBscanRawrecord record;
        QCOMPARE(TLogBLFFormat::load(record, path, nullptr), QString());
        QCOMPARE(record.warnings, QStringList());
        QStringList ours;
        for (TBscanRawpack const& f : record.frames) {
            if (f.kind() == RAWPACK_DATA)
                ours << frameText(f);
        }
        QCOMPARE(ours, (QStringList{"1000 0 123 0 1 2 6162", "2000 1 12345 1 0 8 3132333435363738",
                                    "3000000 0 124 0 1 1 63", "6000000 0 7FF 0 1 3 78797A"}));
        QCOMPARE(record.frames.size(), 6);
        RBscanBusinfoChannel const info(record.frames.at(3));
        QCOMPARE(info.srx, 7);
        QCOMPARE(info.load, 12);
        QCOMPARE(record.frames.at(3).timestamp, qint64(4000));
        QCOMPARE(errorTexts(record), QStringList{"5000 1"});

        bool skipped = false;
        QStringList const theirs = runPython(readScript, {path}, &skipped);
        if (skipped)
            QSKIP("python3 with python-can (python3-can) is not installed");
        QCOMPARE(theirs.size(), ours.size());
        for (int i = 0; i < ours.size(); ++i)
            QVERIFY2(sameFrame(ours.at(i), theirs.at(i)), qPrintable(ours.at(i) + " / " + theirs.at(i)));
    }

    // Objects the record cannot hold are skipped with one warning per kind
    // that says how many there were.
    void skippedKindsWarned()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("kinds.blf"));
        QByteArray const fd = QByteArray(72, '\0');
        QList<QByteArray> const objects{
            object(TypeCanFdMessage, 2, 1000, fd),      object(TypeCanMessage, 2, 2000, message(1, 0, 1, 1, "a")),
            object(TypeCanFdMessage64, 2, 3000, fd),    object(TypeCanFdMessage, 2, 4000, fd),
            object(115, 2, 5000, QByteArray(24, '\0')), object(TypeCanOverload, 2, 6000, QByteArray(8, '\0')),
            object(TypeCanFdMessage, 2, 7000, fd, 2),
        };
        QVERIFY(writeObjects(path, objects));
        RBscanRawrecord record;
        QCOMPARE(TLogBLFFormat::load(record, path, nullptr), QString());
        QCOMPARE(record.frames.size(), 1);
        QCOMPARE(record.warnings,
                 (QStringList{"1 CAN overload frames (CAN_OVERLOAD objects) are not read: the log record has no place "
                              "for them",
                              "3 CAN FD frames (CAN_FD_MESSAGE objects) are not read: the log record has no place for "
                              "them",
                              "1 CAN FD frames (CAN_FD_MESSAGE_64 objects) are not read: the log record has no place "
                              "for them",
                              "1 objects of type 115 are not read: the log record has no place for them"}));
    }

    // Objects of types the record has no place for: the first ten types met
    // are named with their counts, the objects of every further type are
    // summed with how many such types there were. A file of 300,000 types
    // gives eleven short lines, however the later types repeat.
    void unknownTypesBounded()
    {
        constexpr quint32 Types = 300000;
        constexpr quint32 Repeats = 5000;
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("types.blf"));
        BLHANDLE h = BLCreateFileW(path.toStdU16String().c_str(), AccessWrite);
        QVERIFY(h != invalidHandle());
        bool written = true;
        for (quint32 i = 0; i < Types + Repeats; ++i) {
            // Then types 1020 to 1119 once more.
            quint32 const type = 1000 + (i < Types ? i : 20 + i % 100);
            written = BLWriteObject(h, object(type, 2, i, QByteArray()).constData()) && written;
        }
        written = BLWriteObject(h, object(TypeCanMessage, 2, 1000, message(1, 0, 1, 0x10, "a")).constData()) && written;
        QVERIFY(BLCloseHandle(h) && written);
        RBscanRawrecord record;
        QCOMPARE(TLogBLFFormat::load(record, path, nullptr), QString());
        QCOMPARE(record.frames.size(), 1);
        QStringList expected;
        for (int type = 1000; type < 1010; ++type)
            expected
                << QStringLiteral("1 objects of type %1 are not read: the log record has no place for them").arg(type);
        expected << QStringLiteral(
            "304990 objects of 299990 other types are not read: the log record has no place for them");
        QCOMPARE(record.warnings, expected);
        QVERIFY(record.warnings.join('\n').size() < 1000);
    }

    // Objects too short for the fields of their type (a CAN message of 44
    // bytes, one of 48 with a head of version 2, a CAN_ERROR of 34, a
    // CAN_STATISTIC of 50) are left out with one warning per type; the frames
    // around them are read.
    void shortObjectsWarned()
    {
        RBscanRawrecord record;
        QCOMPARE(TLogBLFFormat::load(record, QStringLiteral(LOGDATA_DIR "/objects_too_short.blf"), nullptr), QString());
        QStringList frames;
        for (TBscanRawpack const& f : record.frames)
            frames << frameText(f);
        QCOMPARE(frames, (QStringList{"1000 0 100 0 1 2 1122", "6000 1 103 0 0 1 77"}));
        QCOMPARE(record.warnings,
                 (QStringList{"2 CAN_MESSAGE objects are too short for the fields of their type and are not read",
                              "1 CAN_ERROR objects are too short for the fields of their type and are not read",
                              "1 CAN_STATISTIC objects are too short for the fields of their type and are not read"}));
    }

    // A start in the file's head that is no date and time leaves the log's
    // start at the time of loading, and says so.
    void invalidHeadStart_data()
    {
        QTest::addColumn<int>("field"); // of the start's eight; -1: the fixture's start, all 0xFFFF
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("all 0xFFFF") << -1 << 0 << "65535-65535-65535 65535:65535:65535.65535";
        QTest::newRow("month 13") << 1 << 13 << "2024-13-06 09:15:00.250";
        QTest::newRow("hour 24") << 4 << 24 << "2024-03-06 24:15:00.250";
        QTest::newRow("February 30") << 3 << 30 << "2024-02-30 09:15:00.250";
    }
    void invalidHeadStart()
    {
        QFETCH(int, field);
        QFETCH(int, value);
        QFETCH(QString, shown);
        QByteArray bytes = fileBytes(QStringLiteral(LOGDATA_DIR "/head_start_invalid.blf"));
        QVERIFY(bytes.size() > 56);
        if (field >= 0) {
            quint16 const valid[8] = {2024, field == 3 ? quint16(2) : quint16(3), 3, 6, 9, 15, 0, 250};
            for (int i = 0; i < 8; ++i)
                qToLittleEndian<quint16>(i == field ? quint16(value) : valid[i], bytes.data() + 40 + 2 * i);
        }
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("start.blf"));
        QVERIFY(writeBytes(path, bytes));
        QDateTime const before = QDateTime::currentDateTime();
        RBscanRawrecord record;
        QCOMPARE(TLogBLFFormat::load(record, path, nullptr), QString());
        QCOMPARE(record.frames.size(), 1);
        QCOMPARE(record.warnings, QStringList{QStringLiteral("the start in the file's head (%1) is no valid date and "
                                                             "time: the log's start is the time of loading")
                                                  .arg(shown)});
        QVERIFY(record.startTime >= before && record.startTime <= QDateTime::currentDateTime());
    }

    // The record's start is the measurement's start in the file's head and
    // back: python-can (which adds the stamps to it) finds it in our file,
    // and we find it in python-can's; python-can takes the head's fields as
    // local time, where we keep UTC, so it runs in UTC here. A file without
    // one keeps the record's.
    void startTime()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("start.blf"));
        QDateTime const start = QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20, 7), Qt::UTC).toLocalTime();
        RBscanRawrecord record;
        record.startTime = start;
        record.frames = manyFrames(3);
        record.frames.append(makeFrame(0x10, false, 5250000, 0, CANMSG_DRCT_RX, 1, "01"));
        QCOMPARE(TLogBLFFormat::save(record, path, nullptr), QString());
        // The head's start and end (the start plus the last stamp), in UTC.
        QByteArray const head = fileBytes(path).mid(40, 32);
        auto field = [&head](int i) { return qFromLittleEndian<quint16>(head.constData() + 2 * i); };
        QCOMPARE((QList<int>{field(0), field(1), field(2), field(3), field(4), field(5), field(6), field(7)}),
                 (QList<int>{2023, 11, 2, 14, 22, 13, 20, 7}));
        QCOMPARE((QList<int>{field(8), field(9), field(10), field(11), field(12), field(13), field(14), field(15)}),
                 (QList<int>{2023, 11, 2, 14, 22, 13, 25, 257}));
        RBscanRawrecord back;
        back.startTime = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
        QCOMPARE(TLogBLFFormat::load(back, path, nullptr), QString());
        QCOMPARE(back.startTime, start);
        QCOMPARE(back.startTime.toMSecsSinceEpoch(), Q_INT64_C(1700000000007));

        QString const none = dir.filePath(QStringLiteral("none.blf"));
        QVERIFY(writeObjects(none, {object(TypeCanMessage, 2, 1000, message(1, 0, 1, 1, "a"))}, BLSystemTime{}));
        RBscanRawrecord kept;
        kept.startTime = start;
        QCOMPARE(TLogBLFFormat::load(kept, none, nullptr), QString());
        QCOMPARE(kept.startTime, start);

        bool skipped = false;
        QStringList const theirs = runPython(errorScript, {path}, &skipped);
        if (skipped)
            QSKIP("python3 with python-can (python3-can) is not installed");
        QCOMPARE(theirs, QStringList{"start 1700000000007"});
        QString const written = dir.filePath(QStringLiteral("theirs.blf"));
        QVERIFY(runPython(writeScript, {written, QStringLiteral("3")}, &skipped).isEmpty());
        RBscanRawrecord fromTheirs;
        QCOMPARE(TLogBLFFormat::load(fromTheirs, written, nullptr), QString());
        // Their first message at 1700000000.0 s, the start.
        QCOMPARE(fromTheirs.startTime.toMSecsSinceEpoch(), Q_INT64_C(1700000000000));
        QCOMPARE(fromTheirs.frames.first().timestamp, 0);
    }

    void damagedFileKeepsTheFramesRead()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("cut.blf"));
        RBscanRawrecord record;
        record.frames = manyFrames(30000); // several containers
        QCOMPARE(TLogBLFFormat::save(record, path, nullptr), QString());
        QByteArray bytes = fileBytes(path);
        QVERIFY(writeBytes(path, bytes.left(bytes.size() - 10)));
        RBscanRawrecord back;
        // Every frame before the cut, the last container's too, and a word.
        QString const cut = QStringLiteral("log file is cut short: every entry before the cut is read");
        QCOMPARE(TLogBLFFormat::load(back, path, nullptr), cut);
        QCOMPARE(back.warnings, QStringList{cut});
        QVERIFY(back.frames.size() > 29900);
        QVERIFY(back.frames.size() < 30000);
        QCOMPARE(frameText(back.frames.last()), frameText(record.frames.at(back.frames.size() - 1)));
        QCOMPARE(frameText(back.frames.at(999)), frameText(record.frames.at(999)));

        QVERIFY(writeBytes(path, "LOGX" + bytes.mid(4)));
        back.frames.clear();
        QCOMPARE(TLogBLFFormat::load(back, path, nullptr), QStringLiteral("log file format is invalid!"));
        QVERIFY(back.frames.isEmpty());
    }

    // Room for every entry the file can give, so the list never regrows: the
    // bytes of objects its containers hold over the 36 bytes of the smallest
    // object that becomes an entry, lowered to the head's count where it
    // gives one. Steady traffic deflates to a few bytes a frame, and a
    // logger stopped before it closed its file leaves no count.
    void roomFromTheContainers_data()
    {
        QTest::addColumn<qint64>("count"); // in the head; -1: as written
        QTest::addColumn<int>("room");
        int const contained = Steady * 56 / 36;
        QTest::newRow("count as written") << qint64(-1) << Steady;
        QTest::newRow("no count") << qint64(0) << contained;
        QTest::newRow("four thousand million") << qint64(0xFFFFFFFFu) << contained;
        QTest::newRow("more than there are") << qint64(Steady + 1) << Steady + 1;
    }
    void roomFromTheContainers()
    {
        QFETCH(qint64, count);
        QFETCH(int, room);
        QTemporaryDir dir;
        QString const path = steadyFile(dir, count);
        // Fewer than 8 bytes a frame: room guessed from the file's size
        // would fall short.
        QVERIFY(QFileInfo(path).size() / 8 < Steady);
        RBscanRawrecord back;
        QCOMPARE(TLogBLFFormat::load(back, path, nullptr), QString());
        QCOMPARE(back.frames.size(), Steady);
        QCOMPARE(back.frames.capacity(), room);
    }

    // A file without a count of more entries than a record holds is refused
    // once the entry past the bound comes, the list never grown past it.
    void noCountPastTheLimit()
    {
        QTemporaryDir dir;
        QString const path = steadyFile(dir, 0);
        TFrameLimit const limit(Steady - 1);
        RBscanRawrecord back;
        QCOMPARE(TLogBLFFormat::load(back, path, nullptr),
                 QStringLiteral("log file is too large: a log record holds at most %1 entries").arg(Steady - 1));
        QCOMPARE(back.frames.size(), Steady - 1);
        QCOMPARE(back.frames.capacity(), Steady - 1);
    }

    // A file of deflated containers that each claim the most a container
    // holds (16 MiB) in 16 KB of bytes that inflate to nothing reserves room
    // by what its bytes can hold, not by the claims (the whole bound of a
    // list, gigabytes): under 1 GB of address space it gets the reader's own
    // verdict, not "not enough memory".
    void claimsPastTheirBytes()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("claims.blf"));
        uchar fileHead[144] = {};
        qToLittleEndian<quint32>(FileSignature, fileHead);
        qToLittleEndian<quint32>(sizeof fileHead, fileHead + 4);
        QByteArray bytes(reinterpret_cast<char const*>(fileHead), sizeof fileHead);
        QRandomGenerator random(7);
        quint32 packed[16384 / 4];
        for (int i = 0; i < 128; ++i) {
            uchar head[32] = {};
            qToLittleEndian<quint32>(ObjectSignature, head);
            qToLittleEndian<quint16>(16, head + 4);
            qToLittleEndian<quint16>(1, head + 6);
            qToLittleEndian<quint32>(sizeof head + sizeof packed, head + 8);
            qToLittleEndian<quint32>(10, head + 12); // log container
            qToLittleEndian<quint16>(2, head + 16);  // deflated
            qToLittleEndian<quint32>(quint32(MaxContainerBytes), head + 24);
            random.fillRange(packed);
            bytes.append(reinterpret_cast<char const*>(head), sizeof head);
            bytes.append(reinterpret_cast<char const*>(packed), sizeof packed);
        }
        QVERIFY(writeBytes(path, bytes));
        QString const invalid = QStringLiteral("log file format is invalid!");
        int const result = runLimitedChild({-1, false, qint64(1) << 30}, [&] {
            RBscanRawrecord back;
            QString const verdict = TLogUnifyControl::load(back, PASS_LOGFILTER_ALL, path, nullptr);
            if (verdict != invalid)
                qWarning("the load said: %s", qPrintable(verdict));
            return verdict == invalid;
        });
        QCOMPARE(result, 1);
    }

    void missingEntryPointCallsNothing()
    {
        TLogBLFFormat::s_library = std::make_unique<N_LogBLFFormat::TLibrary>([](char const* name) -> void* {
            return qstrcmp(name, "BLSetWriteOptions") == 0 ? nullptr : BLResolve(name);
        });
        QVERIFY(!TLogBLFFormat::s_library->isComplete());
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("never.blf"));
        RBscanRawrecord record;
        record.frames = mixedRecords();
        QCOMPARE(TLogBLFFormat::save(record, path, nullptr), QStringLiteral("Failed to open file!"));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty()); // the file was never created
        TLogBLFFormat::s_library.reset();
        QCOMPARE(TLogBLFFormat::save(record, path, nullptr), QString());
        TLogBLFFormat::s_library = std::make_unique<N_LogBLFFormat::TLibrary>([](char const*) { return nullptr; });
        RBscanRawrecord back;
        QCOMPARE(TLogBLFFormat::load(back, path, nullptr), QStringLiteral("Failed to open file!"));
        TLogBLFFormat::s_library.reset();
        QCOMPARE(TLogBLFFormat::load(back, path, nullptr), QString());
        QCOMPARE(TLogBLFFormat::load(back, dir.filePath(QStringLiteral("missing.blf")), nullptr),
                 QStringLiteral("Failed to open file!"));
    }

    void failedSaveLeavesTheOldFile()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("old.blf"));
        QVERIFY(writeBytes(path, "the old file"));
        RBscanRawrecord record;
        record.frames = manyFrames(20000);
        QString result;
        int const ran = runLimitedChild(RChildLimits{4096, false}, [&] {
            return TLogBLFFormat::save(record, path, nullptr) == QLatin1String("Failed to write file!");
        });
        QCOMPARE(ran, 1);
        QCOMPARE(fileBytes(path), QByteArray("the old file"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.blf")});
    }

    void progress()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("p.blf"));
        RBscanRawrecord record;
        record.frames = manyFrames(250);
        TProgress saving;
        QCOMPARE(TLogBLFFormat::save(record, path, &saving), QString());
        QCOMPARE(saving.calls, QStringList({"capacity 250", "progress 0", "progress 100", "progress 200",
                                            "progress 250", "finished"}));
        TProgress loading;
        RBscanRawrecord back;
        QCOMPARE(TLogBLFFormat::load(back, path, &loading), QString());
        int const size = int(QFileInfo(path).size());
        QCOMPARE(loading.calls.size(), 6);
        QCOMPARE(loading.calls.at(0), QStringLiteral("capacity %1").arg(size));
        QCOMPARE(loading.calls.at(1), QStringLiteral("progress 0 0"));
        QVERIFY(loading.calls.at(2).endsWith(QStringLiteral(" 100")));
        QVERIFY(loading.calls.at(3).endsWith(QStringLiteral(" 200")));
        QCOMPARE(loading.calls.at(4), QStringLiteral("progress %1 250").arg(size));
        QCOMPARE(loading.calls.at(5), QStringLiteral("finished"));
    }

    void nonAsciiPath()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("Aufzeichnung \u00fc \u8bb0\u5f55.blf"));
        RBscanRawrecord record;
        record.frames = manyFrames(3);
        QCOMPARE(TLogBLFFormat::save(record, path, nullptr), QString());
        RBscanRawrecord back;
        QCOMPARE(TLogBLFFormat::load(back, path, nullptr), QString());
        QCOMPARE(back.frames.size(), 3);
    }

    void pythonCanReadsOurs()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("ours.blf"));
        RBscanRawrecord record;
        record.frames = manyFrames(20000);
        QCOMPARE(TLogBLFFormat::save(record, path, nullptr), QString());
        bool skipped = false;
        QStringList const theirs = runPython(readScript, {path}, &skipped);
        if (skipped)
            QSKIP("python3 with python-can (python3-can) is not installed");
        // Our times are absolute, theirs count from the measurement start.
        QStringList ours;
        for (TBscanRawpack const& f : record.frames)
            ours << frameText(f);
        QCOMPARE(theirs.size(), ours.size());
        for (int i = 0; i < ours.size(); ++i)
            QCOMPARE(theirs.at(i), ours.at(i));
    }

    void weReadPythonCans()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("theirs.blf"));
        bool skipped = false;
        QStringList const out = runPython(writeScript, {path, QStringLiteral("5000")}, &skipped);
        if (skipped)
            QSKIP("python3 with python-can (python3-can) is not installed");
        QVERIFY2(out.isEmpty(), qPrintable(out.join('\n')));
        RBscanRawrecord record;
        QCOMPARE(TLogBLFFormat::load(record, path, nullptr), QString());
        QCOMPARE(record.frames.size(), 5001); // the error frame after the sixth frame
        TBscanRawpack const error = record.frames.takeAt(6);
        QCOMPARE(error.kind(), RAWPACK_ERROR);
        QCOMPARE(error.timestamp, record.frames.at(5).timestamp);
        QStringList const theirs = runPython(readScript, {path}, &skipped);
        QCOMPARE(theirs.size(), 5000);
        qint64 const first = record.frames.at(0).timestamp;
        for (int i = 0; i < 5000; ++i) {
            TBscanRawpack f = record.frames.at(i);
            // python-can's times are floats: a microsecond either way.
            QVERIFY(qAbs(f.timestamp - first - qint64(i) * 137) <= 1);
            QCOMPARE(int(f.channel), i % 3);
            QVERIFY(sameFrame(frameText(f), theirs.at(i)));
        }
    }

    void corpusAgreesWithPythonCan_data()
    {
        QTest::addColumn<QString>("path");
        QStringList files;
        QString const corpus = corpusLogsDir();
        if (!corpus.isEmpty())
            files += logFilesUnder(corpus, QStringLiteral(".blf"));
        QString const extra = qEnvironmentVariable("EXTRA_CORPUS_DIR");
        if (!extra.isEmpty())
            files += logFilesUnder(extra, QStringLiteral(".blf"));
        if (files.isEmpty())
            QSKIP(noSharedCorpus("logs").constData());
        for (QString const& path : files)
            QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
    }

    void corpusAgreesWithPythonCan()
    {
        QFETCH(QString, path);
        RBscanRawrecord record;
        QString const result = TLogBLFFormat::load(record, path, nullptr);
        QString const cut = QStringLiteral("log file is cut short: every entry before the cut is read");
        QVERIFY2(result.isEmpty() || result == QLatin1String("log file format is invalid!") || result == cut,
                 qPrintable(result));
        bool skipped = false;
        QString error;
        QStringList theirs = runPython(readScript, {path}, &skipped, &error);
        if (skipped)
            QSKIP("python3 with python-can (python3-can) is not installed");
        // The direction as we read it: the direction code, transmit
        // requests left out.
        theirs = asWeReadThem(theirs, directionCodesOf(path));
        QStringList ours;
        int statistics = 0;
        for (TBscanRawpack const& f : record.frames) {
            if (f.kind() == RAWPACK_BUSINFO)
                ++statistics;
            else if (f.kind() == RAWPACK_DATA)
                ours << frameText(f);
        }
        if (QFileInfo(path).fileName().contains(QLatin1String("Statistic")))
            QVERIFY(statistics > 0);
        if (!error.isEmpty() || QFileInfo(path).fileName().contains(QLatin1String("Truncated"))) {
            // A damaged file: said so, with what came before the damage
            // (python-can may give up on a whole cut container).
            // Cut short once any object was read whole, also one left out
            // with a warning (a transmit request, say).
            QStringList others = record.warnings;
            others.removeAll(cut);
            QCOMPARE(result,
                     record.frames.isEmpty() && others.isEmpty() ? QStringLiteral("log file format is invalid!") : cut);
            for (int i = 0; i < ours.size() && i < theirs.size(); ++i)
                QVERIFY2(sameFrame(ours.at(i), theirs.at(i)), qPrintable(ours.at(i) + " / " + theirs.at(i)));
            return;
        }
        QCOMPARE(result, QString());
        // python-can reads only objects inside containers; we read the
        // others too.
        if (QFileInfo(path).fileName().contains(QLatin1String("WithoutLogContainers")))
            QVERIFY(ours.size() >= theirs.size());
        else
            QCOMPARE(ours.size(), theirs.size());
        for (int i = 0; i < theirs.size(); ++i)
            QVERIFY2(sameFrame(ours.at(i), theirs.at(i)), qPrintable(ours.at(i) + " / " + theirs.at(i)));
    }
};

QTEST_GUILESS_MAIN(TestLogBlfFormat)
#include "tst_logblfformat.moc"
