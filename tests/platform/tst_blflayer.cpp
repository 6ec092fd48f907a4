// Our BLF layer: objects written come back byte for byte through deflated
// and stored containers; hand-made streams with objects outside containers,
// objects split across containers and damaged containers; files read by
// python-can's BLFReader and files written by its BLFWriter.

#include <platformblf/blfapi.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <zlib.h>

#include <vector>

using namespace NS_PlatformBlf;

namespace {

// A 56-byte CAN message (second form) with a head of version 1.
QByteArray canMessage2(quint64 stampNs, quint16 channel, quint8 flags, quint8 dlc, quint32 id, QByteArray data)
{
    // The head comes first: signature, head size 32, head version 1, object size 56 and type, then
    // object flags 2 at byte 16 and the time at 24. weReadPythonCans scales a time only under flag
    // 1, so stampNs is kept as given here.
    uchar p[56] = {};
    qToLittleEndian<quint32>(ObjectSignature, p);
    qToLittleEndian<quint16>(32, p + 4);
    qToLittleEndian<quint16>(1, p + 6);
    qToLittleEndian<quint32>(56, p + 8);
    qToLittleEndian<quint32>(TypeCanMessage2, p + 12);
    qToLittleEndian<quint32>(2, p + 16);
    qToLittleEndian<quint64>(stampNs, p + 24);
    // After the 32-byte head come the channel, the message flags byte, dlc and the identifier;
    // pythonCanReadsOurs sets 0x80000000 in the identifier for extended ones.
    qToLittleEndian<quint16>(channel, p + 32);
    p[34] = flags;
    p[35] = dlc;
    qToLittleEndian<quint32>(id, p + 36);
    // The data are cut, or filled with zero bytes, to exactly the eight bytes the object has room
    // for.
    data.resize(8);
    memcpy(p + 40, data.constData(), 8);
    return QByteArray(reinterpret_cast<char const*>(p), sizeof p);
}

// An object of any type and size (filled with its index), with padding.
QByteArray anyObject(quint32 type, quint32 size, char fill)
{
    // Every byte after the first 16 head bytes keeps the fill, including the flags and the time,
    // and readAll results are compared with these bytes in full.
    std::vector<uchar> v(size, uchar(fill));
    uchar* p = v.data();
    qToLittleEndian<quint32>(ObjectSignature, p);
    qToLittleEndian<quint16>(32, p + 4);
    qToLittleEndian<quint16>(1, p + 6);
    qToLittleEndian<quint32>(size, p + 8);
    qToLittleEndian<quint32>(type, p + 12);
    return QByteArray(reinterpret_cast<char const*>(p), int(size));
}

// Appends as many zero bytes as size % 4: a 39-byte object gets 3 and a 41-byte one gets 1, so
// both end at 42 bytes, while a 56-byte message gets none.
QByteArray padded(QByteArray o)
{
    return o + QByteArray(o.size() % 4, '\0');
}

QByteArray fileHead()
{
    // A 144-byte file head with only its signature and head size set; every other field is zero,
    // the object count and the measurement start included.
    uchar p[144] = {};
    qToLittleEndian<quint32>(FileSignature, p);
    qToLittleEndian<quint32>(144, p + 4);
    return QByteArray(reinterpret_cast<char const*>(p), sizeof p);
}

// A container holding `raw` stored (method 0) or deflated (method 2).
QByteArray container(QByteArray const& raw, bool deflate)
{
    QByteArray body = raw;
    if (deflate) {
        // The buffer starts at compressBound, which is large enough for any compress2 result, and
        // then shrinks to the length that compress2 reports; the level is fixed at 6.
        uLongf length = compressBound(uLong(raw.size()));
        body.resize(int(length));
        compress2(reinterpret_cast<Bytef*>(body.data()), &length, reinterpret_cast<Bytef const*>(raw.constData()),
                  uLong(raw.size()), 6);
        body.resize(int(length));
    }
    // The container head takes 32 bytes but declares a head size of 16; its object size counts the
    // head and the packed body, and the method sits at byte 16.
    uchar p[32] = {};
    qToLittleEndian<quint32>(ObjectSignature, p);
    qToLittleEndian<quint16>(16, p + 4);
    qToLittleEndian<quint16>(1, p + 6);
    qToLittleEndian<quint32>(quint32(32 + body.size()), p + 8);
    qToLittleEndian<quint32>(TypeLogContainer, p + 12);
    qToLittleEndian<quint16>(deflate ? 2 : 0, p + 16);
    // Byte 24 holds the unpacked length, which some tests patch to a wrong or too large value.
    qToLittleEndian<quint32>(quint32(raw.size()), p + 24);
    // The padding comes after the body, so the container's own object size leaves it out.
    return padded(QByteArray(reinterpret_cast<char const*>(p), sizeof p) + body);
}

// Overwrites four bytes at offset with value in little-endian order, to damage heads built by the
// helpers above.
void patch32(QByteArray& bytes, int offset, quint32 value)
{
    uchar le[4];
    qToLittleEndian<quint32>(value, le);
    bytes.replace(offset, 4, reinterpret_cast<char const*>(le), 4);
}

// BLCreateFileW takes a UTF-16 path, which keeps the characters outside ASCII that nonAsciiPath
// uses.
std::u16string pathOf(QString const& path)
{
    return path.toStdU16String();
}

// The count of objects a file's head claims, as a reader tells it.
quint32 objectCountOf(QString const& path)
{
    // Returns quint32(-1) when the file can't be opened, which tells it apart from a head claiming
    // 0 objects; notABlfFile expects 0 for a text file that still opens.
    BLHANDLE h = BLCreateFileW(pathOf(path).c_str(), AccessRead);
    if (h == invalidHandle())
        return quint32(-1);
    quint32 const count = BLObjectCount(h);
    BLCloseHandle(h);
    return count;
}

// Every object of a file as the reader gives it (read whole, up to 4 KiB),
// and whether reading ended on damage.
QList<QByteArray> readAll(QString const& path, bool* damaged)
{
    QList<QByteArray> objects;
    BLHANDLE h = BLCreateFileW(pathOf(path).c_str(), AccessRead);
    if (h == invalidHandle()) {
        *damaged = true;
        return objects;
    }
    uchar head[16];
    // Each peek fills the 16-byte head, whose size at byte 8 decides how the object is taken;
    // damage is asked for only after the loop, so every object before it is listed.
    while (BLPeekObject(h, head)) {
        quint32 const size = qFromLittleEndian<quint32>(head + 8);
        // Objects over 4096 bytes are skipped and listed as the word 'skipped', so they still
        // count, as in the 'large object passed over' row.
        if (size > 4096) {
            BLSkipObject(h, head);
            objects.append(QByteArray("skipped"));
            continue;
        }
        // The buffer already holds the peeked head; BLReadObjectSecure is given the whole size,
        // and only a successful read is listed.
        QByteArray o(int(size), '\0');
        memcpy(o.data(), head, 16);
        if (BLReadObjectSecure(h, o.data(), size))
            objects.append(o);
        // BLFreeObject is called after every read, whether it succeeded or not.
        BLFreeObject(h, o.data());
    }
    *damaged = BLStreamDamaged(h) != 0;
    BLCloseHandle(h);
    return objects;
}

bool writeFile(QString const& path, QByteArray const& bytes)
{
    QFile f(path);
    // True only when the file opens and every byte is written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QString python()
{
    // The system python3 is preferred, else the one on the search path; an empty result makes
    // runPython report a skip.
    if (QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// The exit code both scripts give when python-can can't be imported.
constexpr int NoModule = 77;

// Runs a script; null list (and *skipped) without python-can.
QStringList runPython(char const* script, QStringList const& args, bool* skipped)
{
    *skipped = false;
    QString const interpreter = python();
    if (interpreter.isEmpty()) {
        *skipped = true;
        return {};
    }
    QProcess process;
    // The script goes in with -c, so the extra arguments arrive as sys.argv[1] onwards.
    process.start(interpreter, QStringList{QStringLiteral("-c"), QString::fromLatin1(script)} + args);
    // After 120 seconds the single line 'timeout' comes back, not a skip, so the callers'
    // comparisons fail.
    if (!process.waitForFinished(120000))
        return {QStringLiteral("timeout")};
    if (process.exitCode() == NoModule) {
        *skipped = true;
        return {};
    }
    // Any other failing exit gives one line holding the error output; success gives the output
    // lines with empty ones dropped.
    if (process.exitCode() != 0)
        return {QStringLiteral("failed: ") + QString::fromUtf8(process.readAllStandardError())};
    return QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Prints one line per message: microseconds since the reader's start, channel, hex identifier,
// extended, rx and remote as 0 or 1, dlc, and the data in hex, or '-' when there are none.
char const readScript[] = R"(
import sys
try:
    import can
except ImportError:
    sys.exit(77)
with can.BLFReader(sys.argv[1]) as reader:
    for m in reader:
        print("%d %d %X %d %d %d %d %s" % (round((m.timestamp - reader.start_timestamp) * 1e6), m.channel,
              m.arbitration_id, int(m.is_extended_id), int(m.is_rx), int(m.is_remote_frame), m.dlc,
              m.data.hex().upper() or "-"))
)";

// Writes count messages by the same formulas that weReadPythonCans checks, 137 microseconds apart,
// plus one error frame after the message with i equal to 5.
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

} // namespace

class TestBlfLayer : public QObject
{
    Q_OBJECT

private slots:
    // Level 6 deflates and level 0 stores; 30000 objects fill many containers.
    void roundTrip_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("count");
        QTest::newRow("deflated, one container") << 6 << 10;
        QTest::newRow("deflated, many containers") << 6 << 30000;
        QTest::newRow("stored") << 0 << 5000;
    }

    void roundTrip()
    {
        QFETCH(int, level);
        QFETCH(int, count);
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("round.blf"));
        BLHANDLE h = BLCreateFileW(pathOf(path).c_str(), AccessWrite);
        QVERIFY(h != invalidHandle());
        // The fields as the head keeps them from byte 40 on: 2024, 3, 0, 14 and so on.
        BLSystemTime start{2024, 3, 0, 14, 10, 20, 30, 400};
        BLSetApplication(h, 6, 1, 0, 1);
        BLSetMeasurementStartTime(h, &start);
        BLSetWriteOptions(h, quint32(level), 0);
        QList<QByteArray> written;
        // Every seventh object, from i = 3, is a 39-byte object of type 200 filled with char(i);
        // the rest are messages whose data are the digits of i.
        for (int i = 0; i < count; ++i) {
            // A 39-byte object now and then shows the padding.
            QByteArray const o = i % 7 == 3 ? anyObject(200, 39, char(i))
                                            : canMessage2(quint64(i) * 1000, quint16(1 + i % 2), 0, quint8(i % 9),
                                                          quint32(i), QByteArray::number(i));
            // written keeps each object handed over, to be compared byte for byte after the read.
            QVERIFY(BLWriteObject(h, o.constData()));
            written.append(o);
        }
        QVERIFY(!QFileInfo::exists(path)); // nothing is in place before the close
        QVERIFY(BLCloseHandle(h));
        // After the close, the folder holds the finished file and nothing else.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("round.blf")});

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray const head = f.read(144);
        auto const* p = reinterpret_cast<uchar const*>(head.constData());
        QCOMPARE(head.left(4), QByteArray("LOGG"));
        QCOMPARE(qFromLittleEndian<quint32>(p + 4), 144u);
        // The four bytes given to BLSetApplication come back at byte 8.
        QCOMPARE(head.mid(8, 4), QByteArray("\x06\x01\x00\x01", 4));
        // Byte 16 holds the whole file's size, byte 32 the object count, and byte 40 onwards the
        // start's fields, with 2024 first and 14 at byte 46.
        QCOMPARE(qFromLittleEndian<quint64>(p + 16), quint64(f.size()));
        QCOMPARE(qFromLittleEndian<quint32>(p + 32), quint32(count));
        QCOMPARE(qFromLittleEndian<quint16>(p + 40), quint16(2024));
        QCOMPARE(qFromLittleEndian<quint16>(p + 46), quint16(14));
        f.close();

        QCOMPARE(objectCountOf(path), quint32(count));

        bool damaged = true;
        QList<QByteArray> const back = readAll(path, &damaged);
        QVERIFY(!damaged);
        QCOMPARE(back.size(), written.size());
        // The 39-byte objects come back as 39 bytes, without padding, and every byte matches.
        QVERIFY(back == written);
    }

    void handMadeStreams_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("objects");
        QTest::addColumn<bool>("damaged");
        // a has 56 bytes; b has 41, padded to 42; c has 56, with the extended bit in its
        // identifier. stream is 154 bytes.
        QByteArray const a = canMessage2(1000, 1, 0, 2, 0x100, "ab");
        QByteArray const b = anyObject(200, 41, 'x');
        QByteArray const c = canMessage2(2000, 2, 1, 8, 0x80000123, "12345678");
        QByteArray const stream = a + padded(b) + c;
        QTest::newRow("objects outside containers") << (padded(a) + padded(b) + padded(c)) << 3 << false;
        QTest::newRow("stored container") << container(stream, false) << 3 << false;
        // The first container ends 14 bytes into b, and the reader joins that part with the rest
        // from the next container.
        QTest::newRow("object split across containers")
            << (container(stream.left(70), true) + container(stream.mid(70), false)) << 3 << false;
        QTest::newRow("mixed") << (container(a, true) + padded(b) + container(c, true)) << 3 << false;
        QTest::newRow("no objects") << QByteArray() << 0 << false;
        QByteArray deflated = container(stream, true);
        // The objects the bytes before the cut hold whole are read.
        QTest::newRow("container cut short") << deflated.left(deflated.size() - 5) << 3 << true;
        QByteArray bad = deflated;
        // Flipping two bytes inside the packed body makes the second container fail to inflate, so
        // only a, from the first container, is read.
        bad[40] = char(bad[40] ^ 0x55);
        bad[41] = char(bad[41] ^ 0x55);
        QTest::newRow("bad deflate data") << (container(a, true) + bad) << 1 << true;
        QByteArray sizeLie = container(stream, true);
        // An unpacked length one larger than the stream loses the whole container, not just its
        // end.
        patch32(sizeLie, 24, quint32(stream.size() + 1));
        QTest::newRow("unpacked size wrong") << sizeLie << 0 << true;
        // Cutting the stream by 3 bytes leaves c incomplete: a and b are read, and the read ends
        // as damaged.
        QTest::newRow("object cut short") << container(stream.left(stream.size() - 3), true) << 2 << true;
        // A wrong signature on b after a stored container stops the read after a.
        QTest::newRow("bad object signature")
            << (container(a, false) + QByteArray("LOBX") + padded(b).mid(4)) << 1 << true;
        QByteArray huge = container(a, false);
        // A container object size of 0x7FFFFFF0, or the same unpacked length in the next row,
        // gives no objects and damage.
        patch32(huge, 8, 0x7FFFFFF0u);
        QTest::newRow("container too large") << huge << 0 << true;
        QByteArray hugeRaw = container(a, true);
        patch32(hugeRaw, 24, 0x7FFFFFF0u);
        QTest::newRow("unpacked size too large") << hugeRaw << 0 << true;
        // The 100000-byte object inside a deflated container is skipped by readAll, and then a is
        // read, without damage.
        QTest::newRow("large object passed over") << container(anyObject(200, 100000, 'y') + a, true) << 2 << false;
        // A deflated container that unpacks to nothing is passed over.
        QTest::newRow("empty deflated container first") << (container(QByteArray(), true) + deflated) << 3 << false;
    }

    void handMadeStreams()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, objects);
        QFETCH(bool, damaged);
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("hand.blf"));
        // fileHead declares a head of 144 bytes and the body starts right after it.
        QVERIFY(writeFile(path, fileHead() + body));
        bool wasDamaged = false;
        QCOMPARE(readAll(path, &wasDamaged).size(), objects);
        QCOMPARE(wasDamaged, damaged);
    }

    // Many deflated containers are inflated ahead of the reader on worker
    // threads: the objects still come in file order, and damage ends the
    // read exactly where it lies, after every object before it (of a
    // container cut short, those its bytes hold whole).
    void manyContainersInOrder_data()
    {
        QTest::addColumn<int>("damagedAt"); // container index, or -1
        QTest::addColumn<int>("kind");      // 0 bad deflate data, 1 bad signature, 2 cut short
        QTest::newRow("clean") << -1 << 0;
        QTest::newRow("bad deflate data at 37") << 37 << 0;
        QTest::newRow("bad signature at 37") << 37 << 1;
        QTest::newRow("cut short at 37") << 37 << 2;
        QTest::newRow("bad deflate data at 1") << 1 << 0;
    }
    void manyContainersInOrder()
    {
        QFETCH(int, damagedAt);
        QFETCH(int, kind);
        int const containers = 80;
        int const perContainer = 50;
        QByteArray body;
        QList<QByteArray> expected;
        // 80 containers of 50 messages each make 4000. The messages of containers before the
        // damaged one go into expected, and for a cut every message of the cut container goes in
        // too, to be trimmed after the read.
        for (int c = 0; c < containers; ++c) {
            QByteArray raw;
            for (int k = 0; k < perContainer; ++k) {
                int const n = c * perContainer + k;
                // The data of each message are the digits of n % 1000, and identifier and time
                // follow n, so every object differs.
                QByteArray const o = canMessage2(quint64(n) * 1000, 1, 0, 4, quint32(n), QByteArray::number(n % 1000));
                raw += o;
                if (damagedAt < 0 || c < damagedAt || (c == damagedAt && kind == 2))
                    expected.append(o);
            }
            QByteArray packed = container(raw, true);
            if (c == damagedAt && kind == 0) {
                // The same damage as in handMadeStreams: two flipped bytes inside the packed body.
                packed[40] = char(packed[40] ^ 0x55);
                packed[41] = char(packed[41] ^ 0x55);
            } else if (c == damagedAt && kind == 1) {
                // Only the first signature byte is changed, so the container's head no longer
                // starts with the signature.
                packed[0] = 'X';
            } else if (c == damagedAt && kind == 2) {
                // Nine bytes are cut off the end and building stops, so the cut container is the
                // file's last.
                packed.chop(9);
                body += packed;
                break;
            }
            body += packed;
        }
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("many.blf"));
        QVERIFY(writeFile(path, fileHead() + body));
        bool damaged = false;
        QList<QByteArray> const back = readAll(path, &damaged);
        QCOMPARE(damaged, damagedAt >= 0);
        // Deflated data cut short still yield the messages their bytes hold whole, at least one
        // but not all 50.
        if (kind == 2) {
            // All but the last few objects of the cut container.
            QVERIFY(back.size() > expected.size() - perContainer && back.size() < expected.size());
            // The messages read must then be exactly the first ones of expected, in order.
            expected = expected.mid(0, back.size());
        }
        QCOMPARE(back.size(), expected.size());
        QVERIFY(back == expected);
    }

    void notABlfFile()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("text.blf"));
        // A text file still opens for reading, but it gives no objects, ends as damaged and claims
        // 0 objects; a missing file, or a folder that doesn't exist, gives invalidHandle().
        QVERIFY(writeFile(path, QByteArray("date Mon Jan 1\nbase hex\n")));
        bool damaged = false;
        QVERIFY(readAll(path, &damaged).isEmpty());
        QVERIFY(damaged);
        QCOMPARE(objectCountOf(path), 0u);
        QCOMPARE(BLCreateFileW(pathOf(dir.filePath(QStringLiteral("missing.blf"))).c_str(), AccessRead),
                 invalidHandle());
        QCOMPARE(BLCreateFileW(pathOf(dir.filePath(QStringLiteral("no/such/folder.blf"))).c_str(), AccessWrite),
                 invalidHandle());
    }

    void nonAsciiPath()
    {
        QTemporaryDir dir;
        // The name mixes accented letters, CJK characters and one character outside the 16-bit
        // range, which takes a surrogate pair in UTF-16.
        QString const path = dir.filePath(QStringLiteral("Messung \u00e4\u00f6\u00fc \u6d4b\u8bd5 \U0001F697.blf"));
        BLHANDLE h = BLCreateFileW(pathOf(path).c_str(), AccessWrite);
        QVERIFY(h != invalidHandle());
        QVERIFY(BLWriteObject(h, canMessage2(5, 1, 0, 1, 1, "z").constData()));
        QVERIFY(BLCloseHandle(h));
        QVERIFY(QFileInfo::exists(path));
        bool damaged = true;
        QCOMPARE(readAll(path, &damaged).size(), 1);
        QVERIFY(!damaged);
    }

    void unclosedWriterLeavesTheOldFile()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("old.blf"));
        // The old content must stay untouched while the writer is open, after one write that
        // succeeded and one that was refused.
        QVERIFY(writeFile(path, "old content"));
        BLHANDLE h = BLCreateFileW(pathOf(path).c_str(), AccessWrite);
        QVERIFY(h != invalidHandle());
        QVERIFY(BLWriteObject(h, canMessage2(5, 1, 0, 1, 1, "z").constData()));
        QVERIFY(!BLWriteObject(h, QByteArray(56, 'x').constData())); // no object signature
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old content"));
        QVERIFY(BLCloseHandle(h));
    }

    // The measurement's start that a writer set comes back from the head,
    // also fields that make no date and time (the caller judges them); a
    // head without one (all zero, as other tools' test files have it) or
    // too short to hold one gives none, and its objects are still read.
    void measurementStartTime_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("found");
        // The start as eight 16-bit fields from byte 40 on.
        QByteArray written = fileHead();
        // Each patch32 sets two fields, the low one first: 2024 and 12 at byte 40, 2 and 31 at 44,
        // 14 and 9 at 48, 40 and 222 at 52.
        patch32(written, 40, 2024 | (12u << 16));
        patch32(written, 44, 2 | (31u << 16));
        patch32(written, 48, 14 | (9u << 16));
        patch32(written, 52, 40 | (222u << 16));
        QTest::newRow("written") << written << true;
        QTest::newRow("all zero") << fileHead() << false;
        QByteArray shortHead = fileHead().left(48);
        // The head size field says 48, so the 16 bytes from byte 40 don't fit in the head and no
        // start is given, while the container right after byte 48 is still read.
        patch32(shortHead, 4, 48);
        QTest::newRow("head of 48 bytes") << shortHead << false;
        QByteArray month13 = written;
        patch32(month13, 40, 2024 | (13u << 16));
        // Month 13, and fields that are all 0xFFFF, are still returned as they stand.
        QTest::newRow("month 13") << month13 << true;
        QByteArray allOnes = written;
        allOnes.replace(40, 16, QByteArray(16, '\xff'));
        QTest::newRow("all 0xFFFF") << allOnes << true;
    }
    void measurementStartTime()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, found);
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("start.blf"));
        QVERIFY(writeFile(path, head + container(padded(canMessage2(5, 1, 0, 1, 1, "z")), true)));
        BLHANDLE h = BLCreateFileW(pathOf(path).c_str(), AccessRead);
        QVERIFY(h != invalidHandle());
        // t starts with every field set to 1, so a match with the head bytes shows they were
        // copied in.
        BLSystemTime t{1, 1, 1, 1, 1, 1, 1, 1};
        QCOMPARE(BLGetMeasurementStartTime(h, &t) != 0, found);
        BLCloseHandle(h);
        // BLSystemTime is compared as raw bytes with bytes 40 to 55 of the head.
        if (found)
            QCOMPARE(QByteArray(reinterpret_cast<char const*>(&t), sizeof t), head.mid(40, 16));
        bool damaged = true;
        QCOMPARE(readAll(path, &damaged).size(), 1);
        QVERIFY(!damaged);

        // What a writer is given is what its file's head holds.
        if (found) {
            QString const written = dir.filePath(QStringLiteral("written.blf"));
            BLHANDLE w = BLCreateFileW(pathOf(written).c_str(), AccessWrite);
            QVERIFY(w != invalidHandle());
            QVERIFY(BLSetMeasurementStartTime(w, &t));
            QVERIFY(!BLGetMeasurementStartTime(w, &t)); // not for a writer
            QVERIFY(BLCloseHandle(w));
            BLHANDLE r = BLCreateFileW(pathOf(written).c_str(), AccessRead);
            BLSystemTime back{};
            QVERIFY(BLGetMeasurementStartTime(r, &back));
            BLCloseHandle(r);
            // The written file's head gives back exactly the fields the writer was given, month 13
            // and 0xFFFF included.
            QCOMPARE(QByteArray(reinterpret_cast<char const*>(&back), sizeof back),
                     QByteArray(reinterpret_cast<char const*>(&t), sizeof t));
        }
    }

    // The bytes of objects a file holds, from its containers' stated
    // lengths, each no more than 32 times its packed bytes, and its objects
    // outside containers, up to its end or its first damage; asked in the
    // middle of reading, the read goes on undisturbed.
    void objectBytes_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<int>("objects");
        QByteArray const raw = canMessage2(1000, 1, 0, 1, 0x10, "a") + canMessage2(2000, 1, 0, 1, 0x11, "b") +
                               canMessage2(3000, 1, 0, 1, 0x12, "c");
        // Three 56-byte messages make 168 bytes, so two deflated containers of them give 336.
        QTest::newRow("stored") << fileHead() + container(raw, false) << quint64(168) << 3;
        QTest::newRow("deflated") << fileHead() + container(raw, true) + container(raw, true) << quint64(336) << 6;
        // An object outside containers counts with its own size, 38, not its padded 40: 38 + 168 =
        // 206.
        QTest::newRow("outside containers")
            << fileHead() + padded(anyObject(200, 38, 'a')) + container(raw, true) << quint64(206) << 4;
        // Claims 16 MB, as much as a container may hold, in a few bytes.
        QByteArray claim = container(raw, true);
        // packed is the container's object size less its 32-byte head; the 16 MiB claim is counted
        // as 32 times packed, and no object of that container is read.
        quint32 const packed = qFromLittleEndian<quint32>(claim.constData() + 8) - 32;
        patch32(claim, 24, 16u << 20);
        QTest::newRow("claims more than CAN traffic deflates from") << fileHead() + claim << quint64(packed) * 32 << 0;
        QByteArray tooLarge = container(raw, true);
        patch32(tooLarge, 24, (16u << 20) + 1);
        // One byte above 16 MiB is damage, so counting stops with the first container's 168 bytes
        // and 3 objects.
        QTest::newRow("claims more than a container holds")
            << fileHead() + container(raw, false) + tooLarge << quint64(168) << 3;
        // A stored container cut by 20 bytes counts the 148 body bytes left, 168 - 20, and two
        // whole objects.
        QTest::newRow("cut short") << fileHead() + container(raw, false).chopped(20) << quint64(148) << 2;
        // Sixteen bytes of 'x' after a deflated container are damage and add nothing.
        QTest::newRow("damage after a container")
            << fileHead() + container(raw, true) + QByteArray(16, 'x') << quint64(168) << 3;
        // A damaged file signature gives neither objects nor bytes.
        QTest::newRow("damaged head") << QByteArray("LOGX") + fileHead().mid(4) + container(raw, false) << quint64(0)
                                      << 0;
    }
    void objectBytes()
    {
        QFETCH(QByteArray, file);
        QFETCH(quint64, bytes);
        QFETCH(int, objects);
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("bytes.blf"));
        QVERIFY(writeFile(path, file));
        BLHANDLE h = BLCreateFileW(pathOf(path).c_str(), AccessRead);
        QVERIFY(h != invalidHandle());
        int read = 0;
        uchar o[4096];
        while (BLPeekObject(h, o)) {
            quint32 const size = qFromLittleEndian<quint32>(o + 8);
            if (size <= sizeof o && BLReadObjectSecure(h, o, size))
                ++read;
            // The total asked right after the first object must already be the final one, and
            // asking must leave the read going on as before.
            if (read == 1)
                QCOMPARE(BLObjectBytes(h), bytes);
        }
        QCOMPARE(BLObjectBytes(h), bytes);
        BLCloseHandle(h);
        QCOMPARE(read, objects);

        BLHANDLE w = BLCreateFileW(pathOf(dir.filePath(QStringLiteral("w.blf"))).c_str(), AccessWrite);
        QCOMPARE(BLObjectBytes(w), quint64(0)); // not for a writer
        BLCloseHandle(w);
    }

    void resolvesTheEntryPoints()
    {
        // Each of the 15 entry points must resolve by name, and an unknown name must not.
        for (char const* name :
             {"BLCreateFileW", "BLPeekObject", "BLReadObjectSecure", "BLSkipObject", "BLFreeObject", "BLCloseHandle",
              "BLSetApplication", "BLSetMeasurementStartTime", "BLSetWriteOptions", "BLWriteObject", "BLStreamDamaged",
              "BLFilePosition", "BLObjectCount", "BLGetMeasurementStartTime", "BLObjectBytes"})
            QVERIFY2(BLResolve(name), name);
        QVERIFY(!BLResolve("BLNoSuchEntry"));
    }

    void pythonCanReadsOurs()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("ours.blf"));
        BLHANDLE h = BLCreateFileW(pathOf(path).c_str(), AccessWrite);
        QVERIFY(h != invalidHandle());
        BLSystemTime start{2024, 3, 0, 14, 10, 20, 30, 400};
        BLSetApplication(h, 6, 1, 0, 1);
        BLSetMeasurementStartTime(h, &start);
        BLSetWriteOptions(h, 6, 0);
        QStringList expected;
        int const count = 20000; // several containers
        for (int i = 0; i < count; ++i) {
            bool const extended = i % 3 == 0;
            // Every third message is extended; identifiers are masked to 29 or 11 bits, and the
            // data are i + k for the first i % 9 bytes, so i = 10 gives dlc 1 and data 0A.
            quint32 const id = extended ? quint32(i * 7919) & 0x1FFFFFFF : quint32(i * 13) & 0x7FF;
            int const dlc = i % 9;
            QByteArray data;
            for (int k = 0; k < dlc; ++k)
                data.append(char(i + k));
            // Times are 137 microseconds apart starting from 5 and are written in nanoseconds; the
            // script prints them relative to the reader's start, so the expected column is us
            // itself.
            quint64 const us = quint64(i) * 137 + 5;
            // Channels 1 and 2 are written, and python-can reports them as i % 2; message flag 1
            // on odd messages makes them read as not rx.
            QVERIFY(BLWriteObject(h, canMessage2(us * 1000, quint16(1 + i % 2), i % 2 ? 1 : 0, quint8(dlc),
                                                 id | (extended ? 0x80000000u : 0), data)
                                         .constData()));
            expected << QStringLiteral("%1 %2 %3 %4 %5 0 %6 %7")
                            .arg(us)
                            .arg(i % 2)
                            .arg(QString::number(id, 16).toUpper())
                            .arg(extended ? 1 : 0)
                            .arg(i % 2 ? 0 : 1)
                            .arg(dlc)
                            .arg(data.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(data.toHex().toUpper()));
        }
        QVERIFY(BLCloseHandle(h));
        bool skipped = false;
        QStringList const lines = runPython(readScript, {path}, &skipped);
        // Without python3 or python-can, the test is skipped rather than failed.
        if (skipped)
            QSKIP("python3 with python-can (python3-can) is not installed");
        QCOMPARE(lines.size(), expected.size());
        QCOMPARE(lines, expected);
    }

    void weReadPythonCans()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("theirs.blf"));
        int const count = 20000;
        bool skipped = false;
        QStringList const out = runPython(writeScript, {path, QString::number(count)}, &skipped);
        if (skipped)
            QSKIP("python3 with python-can (python3-can) is not installed");
        // The script prints nothing, so any output line is a failure message or 'timeout'.
        QVERIFY2(out.isEmpty(), qPrintable(out.join('\n')));
        bool damaged = true;
        QList<QByteArray> const objects = readAll(path, &damaged);
        QVERIFY(!damaged);
        int messages = 0;
        int others = 0;
        quint64 firstNs = 0;
        for (QByteArray const& o : objects) {
            auto const* p = reinterpret_cast<uchar const*>(o.constData());
            quint32 const type = qFromLittleEndian<quint32>(p + 12);
            // Only the two CAN message types are checked; every other object is counted as other.
            if (type != TypeCanMessage && type != TypeCanMessage2) {
                ++others;
                continue;
            }
            int const i = messages++;
            quint32 const flags = qFromLittleEndian<quint32>(p + 16);
            quint64 stamp = qFromLittleEndian<quint64>(p + 24);
            // Under object flag 1 the time is counted in 10 microseconds and turned into
            // nanoseconds; otherwise it is taken as nanoseconds.
            stamp = flags == 1 ? stamp * 10000 : stamp;
            if (i == 0)
                firstNs = stamp;
            bool const extended = i % 3 == 0;
            quint32 const id = extended ? quint32(i * 7919) & 0x1FFFFFFF : quint32(i * 13) & 0x7FF;
            QCOMPARE(qFromLittleEndian<quint32>(p + 36), id | (extended ? 0x80000000u : 0));
            QCOMPARE(int(p[35]), i % 9);
            // python-can's channel i % 3 is stored as 1 + i % 3.
            QCOMPARE(int(qFromLittleEndian<quint16>(p + 32)), 1 + i % 3);
            // Odd messages were sent as not rx, and they show a set bit in the low four bits of
            // the flags byte.
            QCOMPARE(bool(p[34] & 0x0F), i % 2 != 0);
            for (int k = 0; k < i % 9; ++k)
                QCOMPARE(int(p[40 + k]), (i + k) & 0xFF);
            // Each time is measured from the first message's, rounded to whole microseconds, and
            // must be i times 137.
            QCOMPARE(qint64((stamp - firstNs + 500) / 1000), qint64(i) * 137);
        }
        QCOMPARE(messages, count);
        QCOMPARE(others, 1); // the error frame
        // The head's count covers the messages and the one error frame.
        QCOMPARE(objectCountOf(path), quint32(count + 1));
    }
};

QTEST_GUILESS_MAIN(TestBlfLayer)
#include "tst_blflayer.moc"
