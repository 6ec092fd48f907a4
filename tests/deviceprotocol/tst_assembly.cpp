// Record assembly: the adapter's 64-byte records handed straight to the
// parsers of a device protocol object, without a device.

#include <wiskett/harddriver.h>
#include <wiskett/musbepadjust.h>

#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawpack.h>
#include <pandrel/flagdisplay.h>
#include <pandrel/usartpack.h>

#include <QLoggingCategory>
#include <QtTest>

#include <array>

using namespace NS_HardDriver;
using NS_Pandrel::TBscanRawpack;
using Record = std::array<unsigned char, 64>;

namespace {

// Writes the low `bytes` bytes of `value` little-endian from offset `at`: put(r, 2, 0x0102, 2)
// gives r[2] = 0x02 and r[3] = 0x01. Callers keep at + bytes within the 64-byte record.
void put(Record& r, int at, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        r[size_t(at + i)] = static_cast<unsigned char>(value >> (8 * i));
}

// A one-endpoint CAN record with `count` in byte 1 and `frames` frames,
// frame i with identifier 0x100 + i, data bytes i, i+1, ...
Record bscanRecord(int count, int frames, quint64 timeBase, unsigned char flags = 0x08, unsigned char offset = 0)
{
    // Layout: byte 1 holds the claimed count, bytes 2..7 a 48-bit time base, then 14-byte frames
    // from byte 8, each with a flag byte, a signed time offset byte, a 4-byte identifier and 8
    // data bytes.
    Record r{};
    r[0] = 0xA9;
    r[1] = static_cast<unsigned char>(count);
    put(r, 2, timeBase, 6);
    // Frame i starts at 8 + 14 * i, so frame 3 fills bytes 50..63 and a fifth frame would not fit.
    // Callers therefore pass at most 4 in `frames`, whatever `count` claims.
    for (int i = 0; i < frames; ++i) {
        const int at = 8 + 14 * i;
        r[size_t(at)] = flags;
        r[size_t(at + 1)] = offset;
        put(r, at + 2, 0x100u + unsigned(i), 4);
        for (int b = 0; b < 8; ++b)
            r[size_t(at + 6 + b)] = static_cast<unsigned char>(i + b);
    }
    return r;
}

// A multi-endpoint record numbered `sequence` with `count` frames whose
// identifier words are `id`, id + 1, ...
Record numberedRecord(quint64 sequence, int count, quint32 id, quint64 timeBase = 1000)
{
    // Layout: an 8-byte sequence at byte 2, an 8-byte time base at byte 10, then 15-byte frames
    // from byte 18. Each frame holds a flag byte, a 2-byte time offset, a 4-byte identifier at +3
    // and 8 data bytes at +7.
    Record r{};
    r[0] = 0xAB;
    r[1] = static_cast<unsigned char>(count);
    put(r, 2, sequence, 8);
    put(r, 10, timeBase, 8);
    // Only three frames fit, since 18 + 3 * 15 = 63. A larger count is still written to byte 1,
    // which lets reorderCounts build a record the parser refuses for its count.
    for (int i = 0; i < count && i < 3; ++i) {
        const int at = 18 + 15 * i;
        r[size_t(at)] = 0x08;
        put(r, at + 3, id + unsigned(i), 4);
    }
    // The parser copies byte 63 into opt1 of every frame of the record, as numberedFrameFields
    // checks.
    r[63] = 0x5A;
    return r;
}

// Byte 1 packs the fragment index in its high nibble and the last index in its low one, so
// fragment 2 of 3 gives 0x23. Byte 10 is the data count, and its bit 7 becomes the pack's flag
// (0x80 | 7 in serialSingleFragment). All 53 bytes from 11 to 63 are filled, so any count up to 53
// has data behind it.
Record serialFragment(int index, int last, int count, unsigned char fill, quint64 time = 0, unsigned char mode = 0)
{
    Record r{};
    r[0] = 0xAA;
    r[1] = static_cast<unsigned char>((index << 4) | last);
    put(r, 2, time, 6);
    r[8] = mode;
    r[10] = static_cast<unsigned char>(count);
    for (int i = 11; i < 64; ++i)
        r[size_t(i)] = fill;
    return r;
}

// Collects what the driver's four callbacks deliver, in delivery order, so the tests read the
// parsers' output from plain vectors.
struct RSink
{
    QVector<TBscanRawpack> frames;
    QVector<NS_Pandrel::RUsartRxpack> packs;
    QVector<RFlagDisplay> items;
    QVector<NS_Pandrel::RBscanBustracingAll> sets;

    // Each trampoline casts the context pointer back to the sink; attach registers `this` as that
    // pointer.
    static void frame(TBscanRawpack const& f, void* c) { static_cast<RSink*>(c)->frames.append(f); }
    static void pack(NS_Pandrel::RUsartRxpack const& p, void* c) { static_cast<RSink*>(c)->packs.append(p); }
    static void item(RFlagDisplay const& i, void* c) { static_cast<RSink*>(c)->items.append(i); }
    static void set(NS_Pandrel::RBscanBustracingAll const& s, void* c) { static_cast<RSink*>(c)->sets.append(s); }

    // The driver keeps this sink's address, so attach must run on the sink where it finally lives.
    // init therefore assigns m_sink first and only then attaches.
    void attach(THardDriver& driver)
    {
        driver.setBscanRawpackCBackFunction(&RSink::frame, this);
        driver.setUsartRawpackCBackFunction(&RSink::pack, this);
        driver.setFlagDisplayCBackFunction(&RSink::item, this);
        driver.setBscanBustracingCBackFunction(&RSink::set, this);
    }
    // Frame identifiers in delivery order. The reorder cases give each record's frame its arrival
    // index, so this list shows the order in which records left the reorder buffer.
    QVector<quint32> ids() const
    {
        QVector<quint32> result;
        for (TBscanRawpack const& f : frames)
            result.append(f.id);
        return result;
    }
};

} // namespace

class TestAssembly : public QObject
{
    Q_OBJECT

    std::unique_ptr<TUsbDriver> m_driver;
    RSink m_sink;

private slots:
    // QTest::ignoreMessage fails a test when the expected message never arrives. With these debug
    // lines off, every case that expects one would fail.
    void initTestCase()
    {
        // The debug lines it checks are off by default.
        QLoggingCategory::setFilterRules(QStringLiteral("cansuite.*.debug=true"));
    }

    void init()
    {
        // A new driver for every test: drop counters, partial serial packs and the awaited
        // sequence number all start from zero.
        m_driver = std::make_unique<TUsbDriver>();
        m_sink = RSink();
        m_sink.attach(*m_driver);
    }

    // One-endpoint records accept counts 1 to 4. A count of 0 or above 4 rejects the whole record:
    // the count error is logged, one DROP_FRAME_COUNT is counted and no frame is delivered.
    void bscanFrameCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("delivered");
        QTest::newRow("0 frames") << 0 << 0;
        QTest::newRow("1 frame") << 1 << 1;
        QTest::newRow("4 frames") << 4 << 4;
        QTest::newRow("5 frames") << 5 << 0;
        QTest::newRow("255 frames") << 255 << 0;
    }

    void bscanFrameCount()
    {
        QFETCH(int, count);
        QFETCH(int, delivered);
        // qMin keeps the builder inside 64 bytes. For count 5 four frames are written, yet the
        // record is still refused for its count.
        const Record r = bscanRecord(count, qMin(count, 4), 7);
        if (!delivered)
            QTest::ignoreMessage(QtDebugMsg, "THardDriver::assemblyBscanRawpack_UsbOneEndpoint:: CAN PACK COUNT ERROR");
        m_driver->assemblyBscanRawpack(64, r.data());
        QCOMPARE(m_sink.frames.size(), delivered);
        QCOMPARE(m_driver->droppedRecords(THardDriver::DROP_FRAME_COUNT), delivered ? 0u : 1u);
        for (int i = 0; i < delivered; ++i) {
            QCOMPARE(m_sink.frames[i].id, 0x100u + unsigned(i));
            QCOMPARE(m_sink.frames[i].data,
                     NS_Pandrel::TCANBytes({static_cast<unsigned char>(i), static_cast<unsigned char>(i + 1),
                                            static_cast<unsigned char>(i + 2), static_cast<unsigned char>(i + 3),
                                            static_cast<unsigned char>(i + 4), static_cast<unsigned char>(i + 5),
                                            static_cast<unsigned char>(i + 6), static_cast<unsigned char>(i + 7)}));
        }
    }

    // Timestamps trace as (time base + signed offset byte) * 100. Base 10 with offset 0xFF (-1)
    // gives 900, and with 0x7F it gives 13700. Offset 0x80 (-128) on the 48-bit base gives (base -
    // 128) * 100. A length code above 8 yields dlc 8, and bit 4 marks extended.
    void bscanFrameFields_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("offset");
        QTest::addColumn<qint64>("timeBase");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("transmitted");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<int>("dlc");
        QTest::addColumn<qint64>("timestamp");
        QTest::newRow("plain") << 0x08 << 0 << qint64(10) << 0 << false << false << 8 << qint64(1000);
        QTest::newRow("offset -1") << 0x03 << 0xFF << qint64(10) << 0 << false << false << 3 << qint64(900);
        QTest::newRow("offset +127") << 0x00 << 0x7F << qint64(10) << 0 << false << false << 0 << qint64(13700);
        QTest::newRow("channel 1, sent, extended, length code 15")
            << 0xDF << 0 << qint64(1) << 1 << true << true << 8 << qint64(100);
        QTest::newRow("bit 5 is no extended flag") << 0x28 << 0 << qint64(1) << 0 << false << false << 8 << qint64(100);
        QTest::newRow("48-bit time base") << 0x08 << 0x80 << qint64(0xABCDEF123456LL) << 0 << false << false << 8
                                          << qint64((0xABCDEF123456LL - 128) * 100);
    }

    // Every one-endpoint frame arrives with 8 data bytes whatever its dlc, and opt1 stays 0 for
    // this record kind, unlike numbered records.
    void bscanFrameFields()
    {
        QFETCH(int, flags);
        QFETCH(int, offset);
        QFETCH(qint64, timeBase);
        QFETCH(int, channel);
        QFETCH(bool, transmitted);
        QFETCH(bool, extended);
        QFETCH(int, dlc);
        QFETCH(qint64, timestamp);
        const Record r =
            bscanRecord(1, 1, quint64(timeBase), static_cast<unsigned char>(flags), static_cast<unsigned char>(offset));
        m_driver->assemblyBscanRawpack(64, r.data());
        QCOMPARE(m_sink.frames.size(), 1);
        TBscanRawpack const& f = m_sink.frames[0];
        QCOMPARE(int(f.channel), channel);
        QCOMPARE(f.direction, transmitted ? NS_Pandrel::CANMSG_DRCT_TX : NS_Pandrel::CANMSG_DRCT_RX);
        QCOMPARE(f.extended, extended);
        QCOMPARE(f.dlc, dlc);
        QCOMPARE(f.data.size(), 8);
        QCOMPARE(f.timestamp, timestamp);
        QCOMPARE(int(f.opt1), 0);
    }

    // Without a CAN callback both kinds of CAN record are dropped; the other
    // parsers still run.
    void nullCallbackDropsCanRecords()
    {
        m_driver->setBscanRawpackCBackFunction(nullptr, nullptr);
        const Record one = bscanRecord(2, 2, 1);
        m_driver->assemblyBscanRawpack(64, one.data());
        const Record numbered = numberedRecord(0, 1, 5);
        m_driver->assemblyBscanRawpackM(64, numbered.data());
        QVERIFY(m_sink.frames.isEmpty());
        // The dropped numbered record did not consume its number.
        QCOMPARE(m_driver->epAdjust().expectedSequence(), 0ull);
        // Fragment 1 of 1 completes a pack on its own: without the frame callback the serial
        // parser still delivers.
        const Record fragment = serialFragment(1, 1, 2, 0x33);
        m_driver->assemblyUsartRawpack(64, fragment.data());
        QCOMPARE(m_sink.packs.size(), 1);
    }

    // Records arrive numbered in the given order; each carries one frame
    // whose identifier is its place in the arrival order.
    void reorder_data()
    {
        // Trace of "0 2 1": number 2 (arrival 1) is held until number 1 (arrival 2) arrives,
        // giving ids 0, 2, 1. Up to five numbers past the awaited one are held ("window of five").
        // A number further ahead, such as 7 while 1 is awaited, logs a jump. The held records then
        // go out in number order across any hole, followed by the new one. A number below the
        // awaited one is dropped and logged. ORG in the message is the awaited number and NEW the
        // arriving one.
        QTest::addColumn<QVector<quint64>>("numbers");
        QTest::addColumn<QVector<quint32>>("delivered");
        QTest::addColumn<quint64>("expected");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("0 2 1") << QVector<quint64>{0, 2, 1} << QVector<quint32>{0, 2, 1} << quint64(3) << QStringList();
        QTest::newRow("0 3 1 2") << QVector<quint64>{0, 3, 1, 2} << QVector<quint32>{0, 2, 3, 1} << quint64(4)
                                 << QStringList();
        QTest::newRow("window of five") << QVector<quint64>{5, 4, 3, 2, 1, 0} << QVector<quint32>{5, 4, 3, 2, 1, 0}
                                        << quint64(6) << QStringList();
        QTest::newRow("0 7: gap") << QVector<quint64>{0, 7} << QVector<quint32>{0, 1} << quint64(8)
                                  << QStringList{"CAN PACK ORDER =  2 ,ORG= 1 ,NEW = 7"};
        QTest::newRow("1 2 9: gap forces delivery")
            << QVector<quint64>{1, 2, 9} << QVector<quint32>{0, 1, 2} << quint64(10)
            << QStringList{"CAN PACK ORDER =  2 ,ORG= 0 ,NEW = 9"};
        QTest::newRow("gap with a hole in the held ones")
            << QVector<quint64>{2, 4, 20} << QVector<quint32>{0, 1, 2} << quint64(21)
            << QStringList{"CAN PACK ORDER =  2 ,ORG= 0 ,NEW = 20"};
        QTest::newRow("late record") << QVector<quint64>{0, 1, 0} << QVector<quint32>{0, 1} << quint64(2)
                                     << QStringList{"CAN PACK ORDER =  1 ,ORG= 2 ,NEW = 0"};
        // Repeats of a held number replace it in its slot; they never use
        // the slots up, and the newest copy is the one delivered.
        QTest::newRow("repeats of a held number")
            << QVector<quint64>{2, 2, 2, 2, 2, 2, 2, 2, 3, 4, 5, 0, 1} << QVector<quint32>{11, 12, 7, 8, 9, 10}
            << quint64(6) << QStringList();
    }

    void reorder()
    {
        QFETCH(QVector<quint64>, numbers);
        QFETCH(QVector<quint32>, delivered);
        QFETCH(quint64, expected);
        QFETCH(QStringList, messages);
        for (QString const& message : messages)
            QTest::ignoreMessage(QtDebugMsg, message.toLatin1().constData());
        for (int i = 0; i < numbers.size(); ++i) {
            const Record r = numberedRecord(numbers[i], 1, quint32(i));
            m_driver->assemblyBscanRawpackM(64, r.data());
        }
        QCOMPARE(m_sink.ids(), delivered);
        QCOMPARE(m_driver->epAdjust().expectedSequence(), expected);
        // Every sequence ends fully delivered, so nothing may remain held in the reorder state.
        QCOMPARE(m_driver->epAdjust().heldCount(), 0);
        QCOMPARE(m_driver->epAdjust().pendingMask(), 0u);
    }

    // The first 2 is held and the two repeats are counted as duplicates. pendingMask sets the bit
    // at the held number's distance from the awaited one: 0 is awaited and 2 is held, so 1 << 2 =
    // 4.
    void reorderCounts()
    {
        for (quint64 n : {2, 2, 2})
            m_driver->assemblyBscanRawpackM(64, numberedRecord(n, 1, 0).data());
        QCOMPARE(m_driver->droppedRecords(THardDriver::DROP_DUPLICATE_SEQUENCE), 2u);
        QCOMPARE(m_driver->epAdjust().heldCount(), 1);
        QCOMPARE(m_driver->epAdjust().pendingMask(), 4u);
        QTest::ignoreMessage(QtDebugMsg, "CAN PACK ORDER =  0 ,ORG= 0 ,NEW = 0");
        // Four frames exceed the three a numbered record holds. The record is refused as a count
        // error and does not consume number 0.
        m_driver->assemblyBscanRawpackM(64, numberedRecord(0, 4, 0).data());
        QCOMPARE(m_driver->droppedRecords(THardDriver::DROP_FRAME_COUNT), 1u);
        QCOMPARE(m_driver->epAdjust().expectedSequence(), 0ull);
        // A record without frames consumes its number.
        m_driver->assemblyBscanRawpackM(64, numberedRecord(0, 0, 0).data());
        m_driver->assemblyBscanRawpackM(64, numberedRecord(1, 3, 0x10).data());
        QCOMPARE(m_sink.ids(), QVector<quint32>({0x10, 0x11, 0x12, 0}));
        QCOMPARE(m_driver->epAdjust().expectedSequence(), 3ull);
        // A start resets the order: number 0 is awaited again.
        m_driver->epAdjust().init();
        m_driver->assemblyBscanRawpackM(64, numberedRecord(0, 1, 0x20).data());
        QCOMPARE(m_sink.frames.size(), 5);
    }

    void numberedFrameFields()
    {
        // Numbered timestamps add the 2-byte offset to the 8-byte base unscaled, unlike the factor
        // of 100 in one-endpoint records.
        Record r = numberedRecord(0, 2, 0x12345678, 0x1122334455667788ull);
        r[18] = 0xE4; // channel 1, sent, bit 5 of the extended pair, length 4
        put(r, 19, 0xFFFF, 2);
        r[33] = 0x1F; // length code 15, bit 4 extended
        put(r, 34, 3, 2);
        for (int b = 0; b < 8; ++b)
            r[size_t(25 + b)] = static_cast<unsigned char>(0xA0 + b);
        m_driver->assemblyBscanRawpackM(64, r.data());
        QCOMPARE(m_sink.frames.size(), 2);
        TBscanRawpack const& a = m_sink.frames[0];
        QCOMPARE(int(a.channel), 1);
        QCOMPARE(a.direction, NS_Pandrel::CANMSG_DRCT_TX);
        QVERIFY(a.extended);
        QCOMPARE(a.dlc, 4);
        QCOMPARE(a.timestamp, qint64(0x1122334455667788ull + 0xFFFF));
        QCOMPARE(a.id, 0x12345678u);
        QCOMPARE(a.data, NS_Pandrel::TCANBytes({0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7}));
        QCOMPARE(int(a.opt1), 0x5A);
        TBscanRawpack const& b = m_sink.frames[1];
        QCOMPARE(int(b.channel), 0);
        QCOMPARE(b.direction, NS_Pandrel::CANMSG_DRCT_RX);
        QVERIFY(b.extended);
        QCOMPARE(b.dlc, 8);
        QCOMPARE(b.timestamp, qint64(0x1122334455667788ull + 3));
        QCOMPARE(b.id, 0x12345679u);
        QCOMPARE(int(b.opt1), 0x5A);
    }

    void serialSingleFragment()
    {
        // Channel 5, link 2, protocol 3; flag set; 7 bytes at time 0x123.
        Record r = serialFragment(1, 1, 0x80 | 7, 0x44, 0x123, 0x5B);
        m_driver->assemblyUsartRawpack(64, r.data());
        QCOMPARE(m_sink.packs.size(), 1);
        NS_Pandrel::RUsartRxpack const& p = m_sink.packs[0];
        QCOMPARE(p.channel, 5u);
        QCOMPARE(p.code1, 2u);
        QCOMPARE(p.code2, 3u);
        QCOMPARE(p.flag, 1u);
        // Serial pack times are the record's 48-bit time times 100, so 0x123 (291) gives 29100.
        QCOMPARE(p.timestamp, quint64(0x123) * 100);
        QCOMPARE(p.data, QByteArray(7, 0x44));
    }

    // Fragments must arrive as 1, 2, ... up to the last. Any other index is dropped and counted as
    // DROP_SERIAL_ORDER. The exception is a new first fragment, which restarts the pack without
    // being counted. Trace of "1, 3, then 2 and 3": the early 3 is dropped (one counted), then 2
    // and 3 complete 1, 2, 3.
    void serialFragments_data()
    {
        QTest::addColumn<QVector<int>>("fragments"); // index * 16 + last, in arrival order
        QTest::addColumn<QByteArray>("pack");        // fragment k carries 10 bytes of value k
        QTest::addColumn<int>("outOfOrder");
        auto bytes = [](QVector<int> values) {
            QByteArray out;
            for (int v : values)
                out.append(QByteArray(10, char(v)));
            return out;
        };
        QTest::newRow("three in order") << QVector<int>{0x13, 0x23, 0x33} << bytes({1, 2, 3}) << 0;
        QTest::newRow("1, 3, then 2 and 3") << QVector<int>{0x13, 0x33, 0x23, 0x33} << bytes({1, 2, 3}) << 1;
        QTest::newRow("a new first fragment drops the partial pack")
            << QVector<int>{0x13, 0x23, 0x12, 0x22} << bytes({1, 2}) << 0;
        QTest::newRow("idle state takes only a first fragment") << QVector<int>{0x22, 0x12, 0x22} << bytes({1, 2}) << 1;
        QTest::newRow("repeated fragment") << QVector<int>{0x13, 0x23, 0x23, 0x33} << bytes({1, 2, 3}) << 1;
    }

    void serialFragments()
    {
        QFETCH(QVector<int>, fragments);
        QFETCH(QByteArray, pack);
        QFETCH(int, outOfOrder);
        for (int f : fragments) {
            // Each fragment carries 10 bytes equal to its index, so the delivered pack shows which
            // fragments were kept.
            const Record r = serialFragment(f >> 4, f & 0x0F, 10, static_cast<unsigned char>(f >> 4));
            m_driver->assemblyUsartRawpack(64, r.data());
        }
        QCOMPARE(m_sink.packs.size(), 1);
        QCOMPARE(m_sink.packs[0].data, pack);
        QCOMPARE(m_driver->droppedRecords(THardDriver::DROP_SERIAL_ORDER), quint64(outOfOrder));
    }

    // A fragment claiming more bytes than a record carries, or taking the
    // pack past its 288 bytes, is dropped with its pack.
    void serialOversize()
    {
        // A count of 54 exceeds the 53 data bytes a record carries, so the fragment is dropped as
        // oversize. Fragment 2 then finds no pack begun and is counted as out of order.
        m_driver->assemblyUsartRawpack(64, serialFragment(1, 2, 54, 1).data());
        m_driver->assemblyUsartRawpack(64, serialFragment(2, 2, 5, 2).data());
        QCOMPARE(m_driver->droppedRecords(THardDriver::DROP_SERIAL_OVERSIZE), 1u);
        QCOMPARE(m_driver->droppedRecords(THardDriver::DROP_SERIAL_ORDER), 1u);
        QVERIFY(m_sink.packs.isEmpty());

        // 5 x 53 = 265 bytes fit; a sixth fragment of 53 does not.
        for (int k = 1; k <= 6; ++k)
            m_driver->assemblyUsartRawpack(64, serialFragment(k, 6, 53, static_cast<unsigned char>(k)).data());
        // A sixth fragment of 53 would take the pack to 318 bytes, past 288, so it is dropped with
        // its pack.
        QCOMPARE(m_driver->droppedRecords(THardDriver::DROP_SERIAL_OVERSIZE), 2u);
        QVERIFY(m_sink.packs.isEmpty());
        // 5 x 53 + 23 = 288 fits exactly.
        for (int k = 1; k <= 6; ++k)
            m_driver->assemblyUsartRawpack(
                64, serialFragment(k, 6, k == 6 ? 23 : 53, static_cast<unsigned char>(k)).data());
        QCOMPARE(m_sink.packs.size(), 1);
        QCOMPARE(m_sink.packs[0].data.size(), 288);
        // The next fragment 1 restarts the pack, so nothing of the dropped pack remains: the last
        // 23 bytes are the sixth fragment's.
        QCOMPARE(m_sink.packs[0].data.right(23), QByteArray(23, 6));
    }

    // An item is a 2-byte little-endian header followed by 2^k value bytes, where k is header >>
    // 11. Header 0x1802 has k = 3 and 8 bytes, and 0x0805 has k = 1 and 2 bytes. Values reach the
    // callback zero-padded to 8 bytes. A k above 3 refuses the item, counts one DROP_FLAG_ITEM and
    // ends the record, so later items are not read.
    void flagItems_data()
    {
        QTest::addColumn<QByteArray>("record"); // from byte 1
        QTest::addColumn<QVector<int>>("headers");
        QTest::addColumn<QByteArray>("values"); // 8 bytes per item
        QTest::addColumn<int>("refused");
        QTest::newRow("no items") << QByteArray::fromHex("00") << QVector<int>{} << QByteArray() << 0;
        QTest::newRow("k = 0 and k = 3") << QByteArray::fromHex("02"
                                                                "0100"
                                                                "AB"
                                                                "0218"
                                                                "0102030405060708")
                                         << QVector<int>{0x0001, 0x1802}
                                         << QByteArray::fromHex("AB00000000000000"
                                                                "0102030405060708")
                                         << 0;
        QTest::newRow("k = 1 and k = 2") << QByteArray::fromHex("02"
                                                                "0508"
                                                                "1122"
                                                                "0610"
                                                                "33445566")
                                         << QVector<int>{0x0805, 0x1006}
                                         << QByteArray::fromHex("1122000000000000"
                                                                "3344556600000000")
                                         << 0;
        QTest::newRow("an item larger than 8 bytes ends the record")
            << QByteArray::fromHex("03"
                                   "0100"
                                   "AB"
                                   "0020"
                                   "00000000000000000000000000000000"
                                   "0100"
                                   "CD")
            << QVector<int>{0x0001} << QByteArray::fromHex("AB00000000000000") << 1;
        QTest::newRow("k = 15") << QByteArray::fromHex("01"
                                                       "FF7F")
                                << QVector<int>{} << QByteArray() << 1;
    }

    void flagItems()
    {
        QFETCH(QByteArray, record);
        QFETCH(QVector<int>, headers);
        QFETCH(QByteArray, values);
        QFETCH(int, refused);
        // Zero-initialised, so every byte past the row's data reads as zero.
        Record r{};
        r[0] = 0xA2;
        std::memcpy(r.data() + 1, record.constData(), size_t(record.size()));
        // The call returns true even when an item is refused; the refusal shows only in the drop
        // counter.
        QVERIFY(m_driver->assemblyFlagDisplay(64, r.data()));
        QCOMPARE(m_sink.items.size(), headers.size());
        for (int i = 0; i < headers.size(); ++i) {
            QCOMPARE(int(m_sink.items[i].header), headers[i]);
            QCOMPARE(QByteArray(reinterpret_cast<char const*>(m_sink.items[i].value), 8), values.mid(8 * i, 8));
        }
        QCOMPARE(m_driver->droppedRecords(THardDriver::DROP_FLAG_ITEM), quint64(refused));
    }

    // An item count larger than the record holds stops at the record's end.
    void flagItemsPastTheRecord()
    {
        Record r{};
        r[0] = 0xA2;
        r[1] = 255;
        // Items of 8 bytes (10 with the header): six fit into 62 bytes.
        for (int at = 2; at + 1 < 64; at += 10) {
            r[size_t(at)] = static_cast<unsigned char>(at);
            r[size_t(at + 1)] = 0x18;
        }
        QVERIFY(m_driver->assemblyFlagDisplay(64, r.data()));
        QCOMPARE(m_sink.items.size(), 6);
        QCOMPARE(int(m_sink.items[5].header), 0x1800 | 52);
        // The seventh header, at byte 62, has no room for its 8 value bytes, so it is the one
        // refused.
        QCOMPARE(m_driver->droppedRecords(THardDriver::DROP_FLAG_ITEM), 1u);
    }

    void bustracing()
    {
        // Layout: byte 1 is the head, a 4-byte tick sits at byte 2, and a 29-byte block per
        // channel starts at bytes 6 and 35. Each block holds a valid byte and twelve counters of 2
        // or 3 bytes, 28 bytes in all, in the order the assertions below read them.
        Record r{};
        r[0] = 0xA8;
        r[1] = 0x77;
        put(r, 2, 0x01020304, 4);
        // Channel 0 valid: every field a different value.
        int at = 6;
        r[size_t(at)] = 1;
        put(r, at + 1, 0x1111, 2);
        put(r, at + 3, 0x2222, 2);
        put(r, at + 5, 0x0033, 2);
        put(r, at + 7, 0xABCDEF, 3);
        put(r, at + 10, 0x0044, 2);
        put(r, at + 12, 0x123456, 3);
        put(r, at + 15, 0x5555, 2);
        put(r, at + 17, 0x6666, 2);
        put(r, at + 19, 0x0077, 2);
        put(r, at + 21, 0x010203, 3);
        put(r, at + 24, 0x0088, 2);
        put(r, at + 26, 0xFFFFFF, 3);
        // Channel 1 not valid: its counters are not read.
        at = 35;
        // Channel 1's valid byte at 35 stays 0, so its 0xEE counters must come back as zeros.
        for (int i = 1; i < 29; ++i)
            r[size_t(at + i)] = 0xEE;
        QVERIFY(m_driver->assemblyBscanBustracing(64, r.data()));
        QCOMPARE(m_sink.sets.size(), 1);
        NS_Pandrel::RBscanBustracingAll const& s = m_sink.sets[0];
        QCOMPARE(s.head, 0x77);
        QCOMPARE(s.tick, 0x01020304);
        NS_Pandrel::RBscanBustracing const& c = s.channels[0];
        QVERIFY(c.valid);
        QCOMPARE(c.misc1b, quint16(0x1111));
        QCOMPARE(c.misc1a, quint16(0x2222));
        QCOMPARE(c.stdCount1, quint16(0x33));
        QCOMPARE(c.stdBytes1, 0xABCDEFu);
        QCOMPARE(c.extCount1, quint16(0x44));
        QCOMPARE(c.extBytes1, 0x123456u);
        QCOMPARE(c.misc2b, quint16(0x5555));
        QCOMPARE(c.misc2a, quint16(0x6666));
        QCOMPARE(c.stdCount2, quint16(0x77));
        QCOMPARE(c.stdBytes2, 0x010203u);
        QCOMPARE(c.extCount2, quint16(0x88));
        QCOMPARE(c.extBytes2, 0xFFFFFFu);
        NS_Pandrel::RBscanBustracing const& d = s.channels[1];
        QVERIFY(!d.valid);
        QCOMPARE(d.stdCount1, quint16(0));
        QCOMPARE(d.misc1b, quint16(0));

        // The next set starts from zero again.
        r[6] = 0;
        QVERIFY(m_driver->assemblyBscanBustracing(64, r.data()));
        QCOMPARE(m_sink.sets[1].channels[0].stdCount1, quint16(0));
    }
};

QTEST_GUILESS_MAIN(TestAssembly)
#include "tst_assembly.moc"
