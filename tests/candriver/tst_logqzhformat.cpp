// The adapter-logger log: the head byte for byte, records and their sums,
// the time deltas (backward steps, long gaps refused, 64-bit stamps), damaged heads
// and records, progress and failed saves.

#include <bexwall/brval.h>
#include <bexwall/logqzhformat.h>

#include <gantrel/gantrel.h>

#include "limitedchild.h"
#include "logtestutil.h"
#include "progressrecorder.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace NS_CANDriver;
using namespace NS_Pandrel;

namespace {

// Tests TLogQZHFormat's binary log. saved and loaded run save and load through a QDataStream on an
// in-memory QBuffer, and saved returns "failed" on error so that byte comparisons fail visibly.
// The checked sizes fix the layout: a 40-byte head, 8 more bytes once there are frames, then 18
// bytes per record, with each record's 32-bit little-endian time delta at its start, which deltaOf
// reads. The slots compare the head byte for byte, round-trip frames, drive deltas and damage from
// data tables, check the progress call sequence, and save to files, including inside a
// byte-limited child process that stands for a full disk.
QByteArray saved(RBscanRawrecord const& record, TBrVal const& brval)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    if (!TLogQZHFormat::save(record, brval, stream, nullptr).isEmpty())
        return QByteArray("failed");
    return bytes;
}

// Takes the bytes by value because QBuffer needs a modifiable array. Returns load's message, which
// is empty on success.
QString loaded(QByteArray bytes, RBscanRawrecord* record, TProgress* progress = nullptr)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    return TLogQZHFormat::load(*record, PASS_LOGFILTER_ALL, stream, progress);
}

RBscanRawrecord recordAt(QDateTime const& start, QVector<TBscanRawpack> const& frames)
{
    RBscanRawrecord record;
    record.startTime = start;
    record.frames = frames;
    return record;
}

quint32 deltaOf(QByteArray const& bytes, int index)
{
    // Offset 48 skips the 40-byte head and the 8-byte block. With a record stride of 18, index 2
    // reads bytes 84 to 87.
    return qFromLittleEndian<quint32>(reinterpret_cast<uchar const*>(bytes.constData()) + 48 + 18 * index);
}

} // namespace

class TestLogQzhFormat : public QObject
{
    Q_OBJECT

private slots:
    void goldenHead()
    {
        TBrVal brval;
        brval.insert(0, 500000);
        // Only indexes 0 and 1 can be stored, so index 5 must leave no trace in the bytes.
        brval.insert(5, 125000); // not representable: only indexes 0 and 1
        RBscanRawrecord const record = recordAt(QDateTime(QDate(2024, 3, 14), QTime(10, 20, 30)), {});
        QByteArray const bytes = saved(record, brval);
        // The 38 head bytes before the sum, laid out by hand. 0xFF fills every place that holds no
        // value.
        QByteArray expected = QByteArray("PELWIN") + '\0' + QByteArray(9, '\xFF') + '\x01' + QByteArray(5, '\xFF') +
                              QByteArray("\x18\x03\x0E\x0A\x14\x1E", 6) + QByteArray(2, '\xFF') +
                              QByteArray("\x20\xA1\x07\x00", 4) + QByteArray(4, '\xFF');
        // The sum covers all 38 bytes as unsigned values and is appended low byte first, so only
        // its low 16 bits are kept.
        unsigned sum = 0;
        for (char c : expected)
            sum += uchar(c);
        expected += char(sum & 0xFF);
        expected += char((sum >> 8) & 0xFF);
        QCOMPARE(bytes.size(), 40); // no frames: the head alone
        QCOMPARE(bytes.toHex(' '), expected.toHex(' '));

        RBscanRawrecord back;
        back.bitRates.insert(3, 33);
        QDateTime const before = back.startTime;
        QCOMPARE(loaded(bytes, &back), QString());
        QCOMPARE(back.startTime, before); // a head without frames is not used
        // The earlier entry {3: 33} must not gain the head's rate beside it, so the map still has
        // one entry.
        QCOMPARE(back.bitRates.size(), 1);
    }

    void roundTrip()
    {
        TBrVal brval;
        brval.insert(1, 250000);
        QVector<TBscanRawpack> frames{
            makeFrame(0x123, false, 5000000000LL, 0, CANMSG_DRCT_RX, 2, "0102"), // above 2^32 µs
            makeFrame(0x18FEF100, true, 5000000100LL, 2, CANMSG_DRCT_TX, 12, "A1B2C3D4E5F60718"),
            makeFrame(0x7FF, false, 5000000200LL, 1, CANMSG_DRCT_RX, 0, ""),
        };
        RBscanRawrecord const record = recordAt(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)), frames);
        QByteArray const bytes = saved(record, brval);
        // 40 head bytes, 8 more because there are frames, and 18 per record.
        QCOMPARE(bytes.size(), 40 + 8 + 3 * 18);
        QCOMPARE(bytes.mid(30, 4), QByteArray(4, '\xFF'));                      // channel 0 without a bit rate
        // Byte 70 is the fifth byte of the second record. It carries three flag bits, with the DLC
        // 12 kept whole in its low four bits.
        QCOMPARE(uchar(bytes.at(48 + 18 + 4)), uchar(0x80 | 0x40 | 0x10 | 12)); // DLC 12 kept in the low bits

        RBscanRawrecord back;
        QCOMPARE(loaded(bytes, &back), QString());
        QCOMPARE(back.startTime, QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)));
        QCOMPARE(back.bitRates, (QMap<qint32, quint32>{{1, 250000}}));
        QCOMPARE(back.frames.size(), 3);
        // A stamp above 2^32 µs still comes back whole, even though each delta is only 32 bits.
        QCOMPARE(back.frames.at(0).timestamp, 5000000000LL);
        QCOMPARE(back.frames.at(1).timestamp, 5000000100LL);
        QCOMPARE(back.frames.at(1).channel, quint8(1)); // index 2 comes back as 1
        QCOMPARE(back.frames.at(1).dlc, 8);             // DLC 12 read as 8
        QCOMPARE(back.frames.at(1).extended, true);
        QCOMPARE(back.frames.at(1).direction, CANMSG_DRCT_TX);
        QCOMPARE(back.frames.at(1).id, 0x18FEF100u);
        QCOMPARE(back.frames.at(1).getData().toByteArray().toHex(), QByteArray("a1b2c3d4e5f60718"));
        QCOMPARE(back.frames.at(2).channel, quint8(1));
        QCOMPARE(back.frames.at(2).direction, CANMSG_DRCT_RX);
        QCOMPARE(back.frames.at(0).getData().toByteArray().toHex(), QByteArray("0102"));
    }

    void timeDeltas_data()
    {
        // Each row gives the stamps saved, the delta expected in each record, and the stamps after
        // reloading. The first record's delta is 0 in every row.
        QTest::addColumn<QList<qint64>>("stamps");
        QTest::addColumn<QList<quint32>>("deltas");
        QTest::addColumn<QList<qint64>>("rebuilt");
        QTest::newRow("backward step written as 1")
            << QList<qint64>{100, 50} << QList<quint32>{0, 1} << QList<qint64>{100, 101};
        // Deltas are taken from the previous rebuilt stamp, not the raw one. After 100 and 50
        // (stored as 101), 200 is written as 99, so 200 and 300 come back unchanged.
        QTest::newRow("later frames not shifted")
            << QList<qint64>{100, 50, 200, 300} << QList<quint32>{0, 1, 99, 100} << QList<qint64>{100, 101, 200, 300};
        qint64 const hour = 3600LL * 1000000;
        // An hour, 3600000000 µs, still fits in 32 bits.
        QTest::newRow("an hour's gap exactly")
            << QList<qint64>{7, 7 + hour} << QList<quint32>{0, quint32(hour)} << QList<qint64>{7, 7 + hour};
        // A gap of 0xFFFFFFFF is the largest delta. The next frame, at 0x100000020, is then 0x21
        // further on.
        QTest::newRow("the longest gap a record holds")
            << QList<qint64>{0, 0xFFFFFFFFLL, 0x100000020LL} << QList<quint32>{0, 0xFFFFFFFFu, 0x21}
            << QList<qint64>{0, 0xFFFFFFFFLL, 0x100000020LL};
    }

    void timeDeltas()
    {
        QFETCH(QList<qint64>, stamps);
        QFETCH(QList<quint32>, deltas);
        QFETCH(QList<qint64>, rebuilt);
        QVector<TBscanRawpack> frames;
        for (qint64 stamp : stamps)
            frames.append(makeFrame(0x10, false, stamp, 0, CANMSG_DRCT_RX, 1, "AA"));
        QByteArray const bytes = saved(recordAt(QDateTime(QDate(2024, 1, 1), QTime(0, 0)), frames), TBrVal());
        for (int i = 0; i < deltas.size(); ++i)
            QCOMPARE(deltaOf(bytes, i), deltas.at(i));
        RBscanRawrecord back;
        QCOMPARE(loaded(bytes, &back), QString());
        QCOMPARE(back.frames.size(), rebuilt.size());
        for (int i = 0; i < rebuilt.size(); ++i)
            QCOMPARE(back.frames.at(i).timestamp, rebuilt.at(i));
    }

    // A pause longer than a record holds (2^32 us, 71.6 minutes) would move
    // every later stamp: the save is refused and an old file stays.
    void gapBeyond32BitsRefused()
    {
        QVector<TBscanRawpack> frames;
        // From 10 to 10 + 2^32 is one step more than a 32-bit delta can hold.
        for (qint64 stamp : {qint64(5), qint64(10), 10 + 0x100000000LL, 20 + 0x100000000LL})
            frames.append(makeFrame(0x10, false, stamp, 0, CANMSG_DRCT_RX, 1, "AA"));
        RBscanRawrecord const record = recordAt(QDateTime(QDate(2024, 1, 1), QTime(0, 0)), frames);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        QString const refused = TLogQZHFormat::save(record, TBrVal(), stream, nullptr);
        // The message counts frames from one, so "frame 3" is the frame after the too-long gap.
        QVERIFY2(refused.contains(QLatin1String("frame 3")) && refused.contains(QLatin1String("not saved")),
                 qPrintable(refused));
        // The refusal comes before anything is written to the stream.
        QVERIFY(bytes.isEmpty());

        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("old.qzh"));
        // A valid two-frame file is saved first, so that the refused save below can be shown to
        // leave it untouched.
        QCOMPARE(TLogQZHFormat::save(recordAt(record.startTime, frames.mid(0, 2)), TBrVal(), path, nullptr), QString());
        QByteArray const old = fileBytes(path);
        // Saving to a path gives the same refusal message as saving to a stream.
        QCOMPARE(TLogQZHFormat::save(record, TBrVal(), path, nullptr), refused);
        QCOMPARE(fileBytes(path), old);
    }

    void damage_data()
    {
        // All offsets refer to the full 102-byte file: 48 bytes, then three 18-byte records.
        QTest::addColumn<int>("offset"); // byte flipped; -1: none
        QTest::addColumn<int>("cut");    // bytes cut from the end
        QTest::addColumn<QString>("result");
        QTest::addColumn<QList<qint64>>("stamps");
        QString const invalid = QStringLiteral("log file format is invalid!");
        QTest::newRow("intact") << -1 << 0 << QString() << QList<qint64>{1000, 1100, 1300};
        // The skipped record's time step goes with it.
        QTest::newRow("second record's id flipped") << 48 + 18 + 6 << 0 << QString() << QList<qint64>{1000, 1200};
        // Byte 65 is the first record's last byte. Losing that record drops only its 0 step, so
        // the others still come back at 1100 and 1300.
        QTest::newRow("first record's sum flipped") << 48 + 17 << 0 << QString() << QList<qint64>{1100, 1300};
        QTest::newRow("trailing fragment")
            << -1 << 5 << QStringLiteral("log file is cut short: every entry before the cut is read")
            << QList<qint64>{1000, 1100};
        // Byte 39 is the high byte of the head's sum.
        QTest::newRow("head sum wrong") << 39 << 0 << invalid << QList<qint64>{};
        QTest::newRow("date byte flipped") << 22 << 0 << invalid << QList<qint64>{};
        // Cutting 55 bytes leaves 47, which is the head and 7 of the 8 bytes that follow it, and
        // that is refused as invalid.
        QTest::newRow("head cut short") << -1 << 3 * 18 + 1 << invalid << QList<qint64>{};
        // Cutting 62 bytes leaves only the 40-byte head. Byte 38 is the low byte of its sum.
        QTest::newRow("head alone, sum wrong") << 38 << 3 * 18 + 8 << invalid << QList<qint64>{};
    }

    void damage()
    {
        QFETCH(int, offset);
        QFETCH(int, cut);
        QFETCH(QString, result);
        QFETCH(QList<qint64>, stamps);
        QVector<TBscanRawpack> const frames{makeFrame(0x1, false, 1000, 0, CANMSG_DRCT_RX, 1, "01"),
                                            makeFrame(0x2, false, 1100, 0, CANMSG_DRCT_RX, 1, "02"),
                                            makeFrame(0x3, false, 1300, 0, CANMSG_DRCT_RX, 1, "03")};
        QByteArray bytes = saved(recordAt(QDateTime(QDate(2024, 1, 1), QTime(0, 0)), frames), TBrVal());
        if (offset >= 0)
            bytes[offset] = char(bytes.at(offset) ^ 0x04);
        // The cut comes after the flip, so that offsets count from the start of the full file.
        bytes.chop(cut);
        RBscanRawrecord back;
        QCOMPARE(loaded(bytes, &back), result);
        QList<qint64> got;
        for (TBscanRawpack const& f : back.frames)
            got << f.timestamp;
        QCOMPARE(got, stamps);
    }

    void progress()
    {
        QVector<TBscanRawpack> frames;
        for (int i = 0; i < 250; ++i)
            frames.append(makeFrame(0x10, false, i, 0, CANMSG_DRCT_RX, 1, "AA"));
        RBscanRawrecord const record = recordAt(QDateTime(QDate(2024, 1, 1), QTime(0, 0)), frames);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        TProgress saving;
        QCOMPARE(TLogQZHFormat::save(record, TBrVal(), stream, &saving), QString());
        QCOMPARE(saving.calls, QStringList({"capacity 250", "progress 0", "progress 100", "progress 200",
                                            "progress 250", "finished"}));
        TProgress loading;
        RBscanRawrecord back;
        QCOMPARE(loaded(bytes, &back, &loading), QString());
        // A load reports capacity and position in bytes along with the frame count: 4548 = 48 +
        // 250 × 18, and after 100 frames the position is 48 + 100 × 18 = 1848.
        QCOMPARE(loading.calls, QStringList({"capacity 4548", "progress 0 0", "progress 1848 100", "progress 3648 200",
                                             "progress 4548 250", "finished"}));
    }

    void pathsAndFailedSaves()
    {
        QTemporaryDir dir;
        // A non-ASCII file name checks that the path reaches the file system intact.
        QString const path = dir.filePath(QStringLiteral("log \u00e4.qzh"));
        RBscanRawrecord record = recordAt(QDateTime(QDate(2024, 1, 1), QTime(0, 0)),
                                          {makeFrame(0x1, false, 1000, 0, CANMSG_DRCT_RX, 1, "01")});
        QCOMPARE(TLogQZHFormat::save(record, TBrVal(), path, nullptr), QString());
        RBscanRawrecord back;
        QCOMPARE(TLogQZHFormat::load(back, PASS_LOGFILTER_ALL, path, nullptr), QString());
        QCOMPARE(back.frames.size(), 1);
        QString const missing = dir.filePath(QStringLiteral("none.qzh"));
        QCOMPARE(TLogQZHFormat::load(back, PASS_LOGFILTER_ALL, missing, nullptr),
                 QStringLiteral("failed to open log file:") + missing);

        QByteArray const old = fileBytes(path);
        // With 5001 records the file is about 90 KB, far above the child's 1024 limit, so the
        // write must fail partway.
        for (int i = 0; i < 5000; ++i)
            record.frames.append(makeFrame(0x2, false, 2000 + i, 0, CANMSG_DRCT_RX, 1, "02"));
        int const ran = runLimitedChild(RChildLimits{1024, false}, [&] {
            // In the limited child the save must return the write-failure text. runLimitedChild is
            // expected to give 1 when it does.
            return TLogQZHFormat::save(record, TBrVal(), path, nullptr) == QLatin1String("Failed to write file!");
        });
        QCOMPARE(ran, 1);
        // The failed save leaves the earlier one-frame file byte for byte.
        QCOMPARE(fileBytes(path), old);
    }
};

QTEST_GUILESS_MAIN(TestLogQzhFormat)
#include "tst_logqzhformat.moc"
