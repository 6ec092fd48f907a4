// Device commands against the simulated adapter through the kernel driver:
// the exact bytes of every command and configuration payload, the connect
// and start handshakes, and the traffic the adapter reports once started,
// drained from the rings and assembled.

#include <wiskett/devhandshake.h>
#include <wiskett/harddriver.h>
#include <wiskett/musbepadjust.h>
#include <wiskettsim/simboard.h>

#include <pandrel/bscandevcfg.h>
#include <pandrel/bscaninfo.h>
#include <pandrel/bscanpss.h>
#include <pandrel/bscanrawpack.h>
#include <pandrel/usartpack.h>
#include <pandrel/usrvariant.h>
#include <pandrel/uxtsk.h>
#include <platformusbsim/simadapter.h>
#include <platformwin32/win32api.h>
#include <quillon/checksums.h>

#include "kerneldriver_p.h"

#include <QLoggingCategory>
#include <QtTest>

#include <array>
#include <cstring>

using namespace NS_HardDriver;
using NS_UsbSim::TSimAdapter;
using Bytes = TSimBoard::Bytes;
using Frames = std::vector<Bytes>;

namespace {

// Link name that every open call in these tests passes to the driver.
const QString kLink = QStringLiteral("Merlask");
constexpr std::uint16_t kProductId = 0x0002;
// Identity the simulated board is built with; after devcnnt the driver must report it, and the
// expected start code is derived from it.
constexpr std::uint64_t kIdentity = 0x1122334455667788ull;

// Writes the lowest `bytes` bytes of value, least significant first: lsb(0x1234, 3) gives {0x34,
// 0x12, 0x00}. A count of zero or less gives an empty vector.
Bytes lsb(std::uint64_t value, int bytes)
{
    Bytes out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
    return out;
}

// Joins the parts in the order given; empty parts add nothing, so cat({{2}, x}) is x with the byte
// 2 in front.
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (Bytes const& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A request frame as the host writes it.
Bytes request(std::uint8_t sequence, std::uint8_t code, Bytes const& payload, bool response)
{
    // The length field counts the payload plus 2 and is split across two bytes: its low nibble
    // goes into the high nibble of byte 0, the rest into byte 1. For a 55-byte payload the field
    // is 57 (0x39), so without `response` byte 0 is 0x05 | 0x90 = 0x95 and byte 1 is 0x03.
    const int field = int(payload.size()) + 2;
    Bytes frame(payload.size() + 4);
    // The low nibble of byte 0 is 0x0A when `response` is set and 0x05 otherwise; the frame is the
    // 4 header bytes followed by the payload unchanged.
    frame[0] = std::uint8_t((response ? 0x0A : 0x05) | ((field & 0x0F) << 4));
    frame[1] = std::uint8_t(field >> 4);
    frame[2] = sequence;
    frame[3] = code;
    std::copy(payload.begin(), payload.end(), frame.begin() + 4);
    return frame;
}

// Runs __utlib_xxx_aaa__ twice in a chain: first over the 4-byte little-endian StartSeed with
// StartInit as its initial value, then over the 8-byte little-endian identity with that first
// result as the initial value. The handshake test expects this value in the start request.
std::uint32_t expectedStartCode(std::uint64_t identity)
{
    const Bytes seed = lsb(RDevHandshake::StartSeed, 4);
    const Bytes id = lsb(identity, 8);
    const unsigned int first = NS_UTLib::__utlib_xxx_aaa__(seed.data(), 4, RDevHandshake::StartInit);
    return NS_UTLib::__utlib_xxx_aaa__(id.data(), 8, first);
}

// Builds a filter using method 2 with `entries` entries: ids 0x100, 0x101, and so on, each with
// mask 0x7FF and mode set, and format set only on odd entries. These settings are what the table
// bytes in commandPayloads_data are derived from.
NS_Pandrel::RBscanPssProperty filterOf(int entries)
{
    NS_Pandrel::RBscanPssProperty filter;
    filter.method = 2;
    for (int i = 0; i < entries; ++i) {
        auto* entry = new NS_Pandrel::RBscanPssID;
        entry->id = 0x100u + unsigned(i);
        entry->msk = 0x7FFu;
        entry->format = i % 2 == 1;
        entry->mode = true;
        filter.entries.append(entry);
    }
    return filter;
}

// What the callbacks received, and the debug lines between them, in order.
struct RSink
{
    // One entry per frame the bus-scan callback delivered, in delivery order.
    QVector<NS_Pandrel::TBscanRawpack> frames;
    QVector<NS_Pandrel::RUsartRxpack> packs;
    QVector<NS_Pandrel::RBscanBustracingAll> sets;
    // Interleaves a "pack" marker for each serial pack with the log lines that logToSink captures,
    // so lostRecordLines can check their relative order.
    QStringList events;

    // Each static callback casts its context back to RSink; startDevice registers &m_sink as that
    // context.
    static void frame(NS_Pandrel::TBscanRawpack const& f, void* c) { static_cast<RSink*>(c)->frames.append(f); }
    static void pack(NS_Pandrel::RUsartRxpack const& p, void* c)
    {
        auto* self = static_cast<RSink*>(c);
        self->packs.append(p);
        self->events.append(QStringLiteral("pack"));
    }
    static void set(NS_Pandrel::RBscanBustracingAll const& s, void* c) { static_cast<RSink*>(c)->sets.append(s); }
};

// A transport that answers every task at once, and whose start step can
// fail.
class TScriptedDriver : public THardDriver
{
public:
    // Hands the static send to the base class; send treats its context as this driver and keeps a
    // copy of the last frame written.
    TScriptedDriver()
        : THardDriver(&TScriptedDriver::send)
    {
    }
    bool startStepWorks = true;
    int startSteps = 0;
    Bytes last;

    static bool send(unsigned char const* frame, int length, void* context)
    {
        static_cast<TScriptedDriver*>(context)->last.assign(frame, frame + length);
        return true;
    }
    // Fabricates an answer that echoes bytes 2 and 3 of the last written frame, its sequence and
    // code, so every task counts as answered at once. Returns -1 when nothing has been written yet
    // or the buffer holds fewer than 4 bytes.
    int doRxDevResp(unsigned char* buffer, int capacity) override
    {
        if (last.size() < 4 || capacity < 4)
            return -1;
        const unsigned char answer[4] = {0x2B, 0x00, last[2], last[3]};
        std::memcpy(buffer, answer, 4);
        return 4;
    }
    // Counts each call and returns startStepWorks, so a test can make only the delivery step of
    // devstart fail.
    bool doDevstart() override
    {
        ++startSteps;
        return startStepWorks;
    }
    // The remaining overrides do nothing and report success, which leaves the start step as the
    // only thing that can fail.
    bool open(QString const&, bool) override { return true; }
    void close() override {}
    bool isValid() const override { return true; }
    void doQueryBscanRawpack() override {}
    void doQueryAuxRawpack() override {}
    bool doDevstop() override { return true; }
    void setDevRespWaitElpased(int) override {}
    void setDevRespWaitMsec(int) override {}
};

// Non-null only while lostRecordLines has logToSink installed; while it is null, captured messages
// are dropped.
RSink* g_logSink = nullptr;

void logToSink(QtMsgType, QMessageLogContext const&, QString const& message)
{
    if (g_logSink)
        g_logSink->events.append(message);
}

} // namespace

// Needed so QTest can use Frames as the type of a data column in commandPayloads_data.
Q_DECLARE_METATYPE(Frames)

class TestDevCommands : public QObject
{
    Q_OBJECT

    std::shared_ptr<TSimAdapter> m_adapter;
    // The board is built on m_adapter, which is why the adapter is held by a shared pointer and
    // kept alive until cleanup unplugs it.
    std::unique_ptr<TSimBoard> m_board;
    std::unique_ptr<TUsbDriver> m_driver;
    // The driver receives the handles of these events through setBscanQueryEvent and
    // setAuxQueryEvent; tests wait on them to see whether the host delivered anything.
    std::unique_ptr<REvent> m_canEvent;
    std::unique_ptr<REvent> m_auxEvent;
    // Reset in init, so each test sees only its own callbacks.
    RSink m_sink;

    // Opened, connected, channel 0 configured to report its sent frames,
    // started.
    bool startDevice()
    {
        // Open and both event registrations must all succeed before any callback is set; the first
        // failure returns false.
        if (!m_driver->open(kLink, true) || !m_driver->setBscanQueryEvent(&m_canEvent->handle) ||
            !m_driver->setAuxQueryEvent(&m_auxEvent->handle))
            return false;
        m_driver->setBscanRawpackCBackFunction(&RSink::frame, &m_sink);
        m_driver->setUsartRawpackCBackFunction(&RSink::pack, &m_sink);
        m_driver->setBscanBustracingCBackFunction(&RSink::set, &m_sink);
        // The roll-back option makes frames the host sends come back as transmitted, which
        // receivedFrames relies on. 500000 is the bitrate used in statisticsLoadFromTheStart's
        // load calculation.
        NS_Pandrel::RBscanConfig config;
        config.baudrate = 500000;
        config.option = NS_Pandrel::RBscanConfig::OPTION_ROLL_BACK | NS_Pandrel::RBscanConfig::OPTION_MARK_ACK;
        // devcnnt has to come before devstart, because the start code is computed from the
        // identity that the connect returns (see startRefusedWithoutIdentity). Channel 0 gets a
        // filter with no entries.
        return m_driver->devcnnt() && m_driver->devcfg(0, config, filterOf(0)) && m_driver->devstart(1);
    }

    TSimBoard::RFrame frame(std::uint32_t id, int channel, bool extended, Bytes data)
    {
        TSimBoard::RFrame f;
        f.id = id;
        f.channel = channel;
        f.extended = extended;
        f.data = std::move(data);
        return f;
    }

private slots:
    // Every test depends on the kernel driver, so failing here stops the whole test case.
    void initTestCase() { QVERIFY(loadKernelDriver()); }

    void init()
    {
        // Each test gets a freshly plugged adapter and a board carrying kIdentity, so sequence
        // numbers and board state start again from zero.
        m_adapter = TSimAdapter::create(kProductId);
        QVERIFY(m_adapter->plug());
        m_board = std::make_unique<TSimBoard>(m_adapter, kIdentity);
        m_driver = std::make_unique<TUsbDriver>();
        m_canEvent = std::make_unique<REvent>();
        m_auxEvent = std::make_unique<REvent>();
        m_sink = RSink();
    }

    // Objects are released in the reverse order of creation, and the adapter is unplugged before
    // its last reference is dropped.
    void cleanup()
    {
        m_driver.reset();
        m_board.reset();
        m_adapter->unplug();
        m_adapter.reset();
    }

    void connectAndStartHandshake()
    {
        QVERIFY(m_driver->open(kLink, true));
        // Before devcnnt the driver still reports the default identity.
        QCOMPARE(m_driver->deviceIdentity(), THardDriver::DefaultDeviceIdentity);
        QVERIFY(m_driver->devcnnt());
        QCOMPARE(m_driver->deviceIdentity(), kIdentity);
        QVERIFY(m_driver->devstart(2));
        QVERIFY(m_board->isStarted());
        QCOMPARE(m_board->startMode(), 2);
        // Two requests, both with the response flag set: sequence 0, code 1 carrying the connect
        // code; then sequence 1, code 2 carrying the mode byte 2 followed by the start code
        // computed from kIdentity.
        const Frames expected{request(0, 1, lsb(RDevHandshake::ConnectCode, 4), true),
                              request(1, 2, cat({{2}, lsb(expectedStartCode(kIdentity), 4)}), true)};
        QCOMPARE(m_board->tasks().requests(), expected);
        m_driver->devstop();
        QVERIFY(!m_board->isStarted());
    }

    // An answer too short for an identity fails the connect and keeps the
    // identity the driver had.
    void connectAnswerUnder8BytesRefused()
    {
        QVERIFY(m_driver->open(kLink, true));
        // A 7-byte answer cannot hold an 8-byte identity.
        m_board->tasks().setHandler([](std::uint8_t, Bytes const&) { return Bytes{1, 2, 3, 4, 5, 6, 7}; });
        QVERIFY(!m_driver->devcnnt());
        QCOMPARE(m_driver->deviceIdentity(), THardDriver::DefaultDeviceIdentity);
        // A 9-byte answer is accepted: the identity is read from the first 8 bytes, least
        // significant first, so {1..8} gives 0x0807060504030201, and the 9th byte is ignored.
        m_board->tasks().setHandler([](std::uint8_t, Bytes const&) { return Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}; });
        QVERIFY(m_driver->devcnnt());
        QCOMPARE(m_driver->deviceIdentity(), 0x0807060504030201ull);
    }

    // Without the adapter's identity the handshake code is wrong: the
    // adapter does not start and the host does not turn delivery on.
    void startRefusedWithoutIdentity()
    {
        QVERIFY(m_driver->open(kLink, true));
        QVERIFY(m_driver->setBscanQueryEvent(&m_canEvent->handle));
        // Without devcnnt the start code is computed from the default identity, so the board
        // refuses the start and counts the refusal.
        QVERIFY(!m_driver->devstart(1));
        QCOMPARE(m_board->refusedStarts(), 1);
        QVERIFY(!m_board->isStarted());
        // A 64-byte record queued on the CAN interrupt pipe; after the pipe goes idle the event
        // must stay unsignalled, because delivery was never turned on.
        std::array<std::uint8_t, 64> record{};
        record[0] = 0xA9;
        QVERIFY(m_adapter->queueInterrupt(TSimAdapter::kCanIn0, record.data(), record.size()));
        QVERIFY(m_adapter->waitInterruptIdle(TSimAdapter::kCanIn0, 5000));
        QVERIFY(!m_canEvent->signalled(100));
    }

    // A start whose delivery could not be turned on is no start.
    void startFailsWhenDeliveryCannotBeTurnedOn()
    {
        // TScriptedDriver answers every task, so in both calls the only difference is the return
        // value of doDevstart; startSteps shows that the step ran each time.
        TScriptedDriver driver;
        QVERIFY(driver.devstart(1));
        QCOMPARE(driver.startSteps, 1);
        driver.startStepWorks = false;
        QVERIFY(!driver.devstart(1));
        QCOMPARE(driver.startSteps, 2);
    }

    void commandPayloads_data()
    {
        // `command` selects a case in commandPayloads' switch; `frames` lists every request the
        // board must have received, in order.
        QTest::addColumn<int>("command");
        QTest::addColumn<Frames>("frames");
        Bytes data8{1, 2, 3, 4, 5, 6, 7, 8};
        // A bus frame is sent as the 4-byte id, the two flag arguments, the length and a zero
        // byte, then a data field that is always 8 bytes and stays zero when the length is 0. No
        // answer is requested.
        QTest::newRow("frame, length 0") << 0
                                         << Frames{request(0, 5, cat({lsb(0x18FF1234, 4), {1, 1, 0, 0}, Bytes(8, 0)}),
                                                           false)};
        QTest::newRow("frame, length 8") << 1
                                         << Frames{request(0, 5, cat({lsb(0x123, 4), {0, 0, 8, 0}, data8}), false)};
        // The second header byte is txproperty (0x5A here, 0 in the next row); the 52 data bytes
        // follow unchanged. 52 is the largest pack accepted, since 53 bytes are refused in
        // refusedBeforeSending.
        QTest::newRow("serial pack of 52 bytes, K-line")
            << 2 << Frames{request(0, 15, cat({{0x0F, 0x5A, 0x74}, Bytes(52, 0x61)}), false)};
        QTest::newRow("serial pack, unknown protocol sent as 0")
            << 3 << Frames{request(0, 15, {0x04, 0x00, 0x01, 0x99}, false)};
        // The word goes out as 4 bytes and the value as 8, both least significant first, with code
        // 13 and no answer requested; the board then holds one variant.
        QTest::newRow("user variant") << 4
                                      << Frames{request(0, 13, cat({lsb(0x11223344, 4), lsb(0x0102030405060708ull, 8)}),
                                                        false)};
        // 33 bytes at 0x1000 are written in chunks of 32. The first request carries bytes 0 to 31
        // at 0x1000; the second carries only byte 32 (whose value is 32) at 0x1020. The later call
        // with an empty vector adds no request.
        Bytes mem(33);
        for (int i = 0; i < 33; ++i)
            mem[size_t(i)] = std::uint8_t(i);
        QTest::newRow("memory, 33 bytes")
            << 5
            << Frames{request(0, 7, cat({{1, 0}, lsb(0x1000, 4), Bytes(mem.begin(), mem.begin() + 32)}), true),
                      request(1, 7, cat({{1, 0}, lsb(0x1020, 4), {32}}), true)};
        // t35 of 0x14E20 travels as its low 16 bits, 0x4E20. Although addr holds 8 values, only
        // `count` = 3 addresses (0xA1 to 0xA3) are sent, and the remaining 5 slots are zero.
        QTest::newRow("serial configuration, 3 filter addresses")
            << 6
            << Frames{request(0, 4,
                              cat({{3, 2},
                                   lsb(115200, 4),
                                   {2, 1, 0x0B, 0, 0},
                                   lsb(0x4E20, 2),
                                   {3, 1, 0, 3, 0xA1, 0xA2, 0xA3, 0, 0, 0, 0, 0}}),
                              true)};
        // The expected 100-byte filter table, pre-filled with 0xFF. Byte 0 is the entry count, and
        // entry i starts at 4 + 8i: its id has bit 30 set (all entries have mode set) and bit 31
        // set for odd i (format set), followed by the 4-byte mask. Unused bytes stay 0xFF, and 12
        // entries exactly fill the 100 bytes.
        Bytes table(100, 0xFF);
        table[0] = 2;
        table[1] = 0xFF;
        for (int i = 0; i < 2; ++i) {
            const Bytes id = lsb((0x100u + unsigned(i)) | 0x40000000u | (i ? 0x80000000u : 0), 4);
            std::copy(id.begin(), id.end(), table.begin() + 4 + 8 * i);
            const Bytes mask = lsb(0x7FF, 4);
            std::copy(mask.begin(), mask.end(), table.begin() + 8 + 8 * i);
        }
        // tseg1, tseg2 and swj come next, then brp as 2 bytes. The baudrate 0x0101E848 goes out as
        // its low 3 bytes, 0x01E848, which is 125000.
        Frames can{request(0, 4, cat({{1, 1, 12, 5, 2}, lsb(9, 2), {0x0B, 10}, lsb(125000, 3), Bytes(12, 0)}), true)};
        // The table follows as four memory writes at offsets 0, 32, 64 and 96, with sequences 1 to
        // 4. The last write carries only the 4 bytes left (100 - 96).
        for (int k = 0; k < 4; ++k)
            can.push_back(request(std::uint8_t(1 + k), 7,
                                  cat({{1, 0},
                                       lsb(32u * unsigned(k), 4),
                                       Bytes(table.begin() + 32 * k, table.begin() + std::min(100, 32 * k + 32))}),
                                  true));
        // The configuration ends with a further code-4 task, sequence 5, whose second byte is the
        // channel, 1.
        can.push_back(request(5, 4, {0x80, 1}, true));
        QTest::newRow("CAN channel with 2 filter entries") << 7 << can;
        // Stop is code 3 with an empty payload and no answer requested.
        QTest::newRow("stop") << 8 << Frames{request(0, 3, {}, false)};
    }

    void commandPayloads()
    {
        QFETCH(int, command);
        QFETCH(Frames, frames);
        QVERIFY(m_driver->open(kLink, true));
        const unsigned char data8[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        switch (command) {
        case 0: QVERIFY(m_driver->devTxBscan(0x18FF1234, 1, 1, data8, 0)); break;
        case 1: QVERIFY(m_driver->devTxBscan(0x123, 0, 0, data8, 8)); break;
        case 2: {
            NS_Pandrel::RUsartTxpack pack(NS_Pandrel::EUsartHardlink(3), NS_Pandrel::EUsartProtocol(3), 7,
                                          QByteArray(52, 0x61));
            pack.txcmd = 1;
            pack.txproperty = 0x5A;
            QVERIFY(m_driver->devTxUsart(pack));
            break;
        }
        case 3: {
            NS_Pandrel::RUsartTxpack pack(NS_Pandrel::EUsartHardlink(1), NS_Pandrel::EUsartProtocol(7), 0,
                                          QByteArray(1, char(0x99)));
            pack.txcmd = 0;
            pack.txproperty = 0;
            QVERIFY(m_driver->devTxUsart(pack));
            break;
        }
        case 4: {
            RUsrVariant variant;
            variant.word = 0x11223344;
            variant.value = 0x0102030405060708ull;
            QVERIFY(m_driver->devTxUsrVariant(variant));
            break;
        }
        case 5: {
            QVector<unsigned char> mem(33);
            for (int i = 0; i < 33; ++i)
                mem[i] = static_cast<unsigned char>(i);
            QVERIFY(m_driver->fillOnchipNmlmemory(mem, 0x1000));
            QVERIFY(m_driver->fillOnchipNmlmemory({}, 0x1000));
            break;
        }
        case 6: {
            NS_Pandrel::RUsartConfig config;
            config.baudrate = 115200;
            config.stop_bit_count = 2;
            config.parity = 1;
            config.data_bit_count = 1;
            config.txmsg_rollback = true;
            config.actv_tres = false;
            config.actv_dmarx = true;
            config.t35 = 0x14E20;
            config.protocol = 3;
            config.tx_method = 1;
            config.block = false;
            config.count = 3;
            for (int i = 0; i < 8; ++i)
                config.addr[i] = static_cast<quint8>(0xA1 + i);
            QVERIFY(m_driver->devcfg(2, config, NS_Pandrel::EUsartHardlink(1)));
            // The board stores the received serial configuration under the first two payload
            // bytes, (3, 2); what it stores must equal the sent payload without its 4-byte header.
            QCOMPARE(m_board->serialConfig(3, 2), Bytes(frames[0].begin() + 4, frames[0].end()));
            break;
        }
        case 7: {
            NS_Pandrel::RBscanConfig config;
            config.baudrate = 0x0101E848; // only the low 24 bits travel
            config.tseg1 = 12;
            config.tseg2 = 5;
            config.swj = 2;
            config.brp = 9;
            config.option = 0x0B;
            QVERIFY(m_driver->devcfg(1, config, filterOf(2)));
            break;
        }
        case 8: m_driver->devstop(); break;
        }
        QCOMPARE(m_board->tasks().requests(), frames);
        // The board must have assembled all 100 table bytes for channel 1, ending with the last
        // byte of the final memory write.
        if (command == 7) {
            Bytes const& last = frames[4];
            QCOMPARE(m_board->filterTable(1).size(), size_t(100));
            QCOMPARE(m_board->filterTable(1).back(), last.back());
        }
        if (command == 4)
            QCOMPARE(m_board->variants().size(), size_t(1));
    }

    // Invalid arguments are refused before anything is sent.
    void refusedBeforeSending_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("frame of 9 bytes") << 0;
        QTest::newRow("frame of negative length") << 1;
        QTest::newRow("frame without data") << 2;
        QTest::newRow("empty serial pack") << 3;
        QTest::newRow("serial pack of 53 bytes") << 4;
        QTest::newRow("serial link 4") << 5;
        QTest::newRow("serial link -1") << 6;
        QTest::newRow("13 filter entries") << 7;
        QTest::newRow("serial filter count 9") << 8;
        QTest::newRow("serial filter count -1") << 9;
    }

    void refusedBeforeSending()
    {
        QFETCH(int, command);
        QVERIFY(m_driver->open(kLink, true));
        // Nine bytes, one more than a bus frame can carry.
        const unsigned char data[9] = {};
        // A pack that is valid as built; each case changes one field so that only that field can
        // be the reason for the refusal.
        NS_Pandrel::RUsartTxpack pack(NS_Pandrel::EUsartHardlink(0), NS_Pandrel::EUsartProtocol(0), 0,
                                      QByteArray(10, 1));
        NS_Pandrel::RUsartConfig serial;
        bool ok = true;
        switch (command) {
        case 0: ok = m_driver->devTxBscan(1, 0, 0, data, 9); break;
        case 1: ok = m_driver->devTxBscan(1, 0, 0, data, -1); break;
        case 2: ok = m_driver->devTxBscan(1, 0, 0, nullptr, 1); break;
        case 3:
            pack.data.clear();
            ok = m_driver->devTxUsart(pack);
            break;
        case 4:
            pack.data = QByteArray(53, 1);
            ok = m_driver->devTxUsart(pack);
            break;
        case 5:
            pack.hardlink = NS_Pandrel::EUsartHardlink(4);
            ok = m_driver->devTxUsart(pack);
            break;
        case 6:
            pack.hardlink = NS_Pandrel::EUsartHardlink(-1);
            ok = m_driver->devTxUsart(pack);
            break;
        case 7: {
            ok = m_driver->devcfg(0, NS_Pandrel::RBscanConfig(), filterOf(13));
            // The 12-entry limit also applies when the table is built directly: 13 entries give an
            // empty array, while 12 give the full 100 bytes.
            QVERIFY(THardDriver::setupConfigAsByteArray(filterOf(13)).isEmpty());
            QCOMPARE(THardDriver::setupConfigAsByteArray(filterOf(12)).size(), 100);
            break;
        }
        case 8:
            serial.count = 9;
            ok = m_driver->devcfg(0, serial, NS_Pandrel::EUsartHardlink(0));
            break;
        case 9:
            serial.count = -1;
            ok = m_driver->devcfg(0, serial, NS_Pandrel::EUsartHardlink(0));
            break;
        }
        QVERIFY(!ok);
        // A refusal must happen before any request reaches the board.
        QVERIFY(m_board->tasks().requests().empty());
    }

    // The stop step runs also when the stop task cannot be written.
    void stopTurnsDeliveryOffWhenTheTaskFails()
    {
        QVERIFY(startDevice());
        // With bulk out stalled the stop task cannot reach the board, so the board stays started;
        // the host must still turn delivery off, so a frame the board sends afterwards signals
        // nothing.
        m_adapter->setBulkOutStalled(true);
        m_driver->devstop();
        m_adapter->setBulkOutStalled(false);
        QVERIFY(m_board->isStarted());
        QVERIFY(m_board->injectFrames({frame(0x10, 0, false, {1})}));
        QVERIFY(!m_canEvent->signalled(100));
    }

    void receivedFrames()
    {
        QVERIFY(startDevice());
        // Five frames mixing channels, id kinds and lengths from 0 to 8 bytes.
        QVERIFY(m_board->injectFrames({frame(0x10, 0, false, {1}), frame(0x11, 1, true, {1, 2, 3, 4, 5, 6, 7, 8}),
                                       frame(0x12, 0, false, {}), frame(0x13, 1, false, {9, 9}),
                                       frame(0x14, 0, true, {7})}));
        QVERIFY(m_canEvent->signalled(2000));
        // Draining the rings runs the callbacks and resets the event, so the check after it must
        // see the event unsignalled.
        m_driver->queryBscanRawpack();
        QVERIFY(!m_canEvent->signalled());
        QCOMPARE(m_sink.frames.size(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(m_sink.frames[i].id, 0x10u + unsigned(i));
            QCOMPARE(m_sink.frames[i].direction, NS_Pandrel::CANMSG_DRCT_RX);
        }
        NS_Pandrel::TBscanRawpack const& second = m_sink.frames[1];
        QCOMPARE(int(second.channel), 1);
        QVERIFY(second.extended);
        QCOMPARE(second.dlc, 8);
        QCOMPARE(second.data, NS_Pandrel::TCANBytes({1, 2, 3, 4, 5, 6, 7, 8}));
        QCOMPARE(m_sink.frames[2].dlc, 0);
        // Data shorter than 8 bytes is padded with zeros up to 8.
        QCOMPARE(m_sink.frames[3].data, NS_Pandrel::TCANBytes({9, 9, 0, 0, 0, 0, 0, 0}));
        // The frames of one record share its time; the second record is not older.
        QCOMPARE(m_sink.frames[0].timestamp, m_sink.frames[3].timestamp);
        QVERIFY(m_sink.frames[4].timestamp >= m_sink.frames[3].timestamp);

        // A frame the host sends comes back as transmitted.
        const unsigned char data[3] = {0xC0, 0xFF, 0xEE};
        // Because startDevice set roll-back on channel 0, this frame returns through the rings
        // with the TX direction.
        QVERIFY(m_driver->devTxBscan(0x7E0, 0, 0, data, 3));
        QVERIFY(m_canEvent->signalled(2000));
        m_driver->queryBscanRawpack();
        QCOMPARE(m_sink.frames.size(), 6);
        QCOMPARE(m_sink.frames[5].id, 0x7E0u);
        QCOMPARE(m_sink.frames[5].direction, NS_Pandrel::CANMSG_DRCT_TX);
        QCOMPARE(m_sink.frames[5].data.left(3), NS_Pandrel::TCANBytes({0xC0, 0xFF, 0xEE}));
        QCOMPARE(m_driver->droppedRecords(THardDriver::DROP_FRAME_COUNT), 0u);
    }

    // Numbered records over three pipes, shuffled within the window, come
    // out in order.
    void numberedRecordsReordered()
    {
        QVERIFY(startDevice());
        // Numbered records over several pipes arrive shuffled; the driver must hold back
        // out-of-order records until the missing numbers have arrived.
        m_board->setRecordKind(TSimBoard::RECORDS_MULTI_ENDPOINT);
        m_board->setShuffle(true);
        std::vector<TSimBoard::RFrame> frames;
        for (std::uint32_t id = 0; id < 40; ++id)
            frames.push_back(frame(id, int(id % 2), false, {std::uint8_t(id)}));
        QVERIFY(m_board->injectFrames(frames));
        m_driver->queryBscanRawpack();
        QCOMPARE(m_sink.frames.size(), 40);
        for (int i = 0; i < 40; ++i) {
            QCOMPARE(m_sink.frames[i].id, quint32(i));
            QCOMPARE(int(m_sink.frames[i].channel), i % 2);
        }
        // After all 40 frames have been delivered, no record is still held and the expected
        // sequence has moved past every record sent.
        QCOMPARE(m_driver->epAdjust().expectedSequence(), 14ull);
        QCOMPARE(m_driver->epAdjust().heldCount(), 0);
    }

    void trafficGenerator()
    {
        QVERIFY(startDevice());
        // Two sources, each producing a frame every 5 ms: channel 0 with a standard id, channel 1
        // with an extended id.
        m_board->startTraffic(0, 0x100, 5);
        m_board->startTraffic(1, 0x18FEF100, 5);
        // The comma expression drains the rings on every retry, so frames collect until at least
        // 10 have arrived.
        QTRY_VERIFY_WITH_TIMEOUT((m_driver->queryBscanRawpack(), m_sink.frames.size() >= 10), 5000);
        m_board->stopTraffic();
        m_driver->queryBscanRawpack();
        quint32 next[2] = {0, 0};
        for (NS_Pandrel::TBscanRawpack const& f : m_sink.frames) {
            const int c = f.channel;
            QCOMPARE(f.id, c ? 0x18FEF100u : 0x100u);
            QCOMPARE(f.extended, c == 1);
            // The first two data bytes carry each source's frame count, least significant first;
            // requiring the counts to run 0, 1, 2 per channel shows that no frame was lost or
            // repeated.
            const quint32 count = quint32(f.data[0]) | (quint32(f.data[1]) << 8);
            QCOMPARE(count, next[c]);
            ++next[c];
        }
        QVERIFY(next[0] > 0 && next[1] > 0);
    }

    // The generator hands its frames over in batches, each with the time it
    // came due: in either record kind a source's frames lie its period apart
    // (to the record's steps), not at the time of their hand-over, every
    // frame follows the one before in time, and a frame injected meanwhile
    // comes after the generator's frames due before it.
    void trafficFramesKeepTheirTimes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("one endpoint") << int(TSimBoard::RECORDS_ONE_ENDPOINT);
        QTest::newRow("multi endpoint") << int(TSimBoard::RECORDS_MULTI_ENDPOINT);
    }

    void trafficFramesKeepTheirTimes()
    {
        QFETCH(int, kind);
        QVERIFY(startDevice());
        m_board->setRecordKind(TSimBoard::ERecordKind(kind));
        m_board->startTraffic(0, 0x100, 3);
        m_board->startTraffic(1, 0x18FEF100, 7);
        // The wait lets the generator accumulate due frames, so the injected frame must land after
        // those that came due before it.
        QTest::qWait(120);
        QVERIFY(m_board->injectFrames({frame(0x7E0, 0, false, {1})}));
        QTRY_VERIFY_WITH_TIMEOUT((m_driver->queryBscanRawpack(), m_sink.frames.size() >= 100), 5000);
        m_board->stopTraffic();
        m_driver->queryBscanRawpack();

        // -1 marks a channel that has not yet produced a frame, so the first frame of each channel
        // is not checked against a period.
        qint64 previous[2] = {-1, -1};
        int periods[2] = {0, 0};
        bool injected = false;
        for (int i = 0; i < m_sink.frames.size(); ++i) {
            NS_Pandrel::TBscanRawpack const& f = m_sink.frames[i];
            if (i > 0)
                QVERIFY2(f.timestamp >= m_sink.frames[i - 1].timestamp, qPrintable(QString::number(i)));
            if (f.id == 0x7E0u) {
                injected = true;
                continue;
            }
            const int c = f.channel;
            // Timestamps are compared in microseconds: 3000 for the 3 ms source and 7000 for the 7
            // ms one, each allowed to stray by at most 100.
            const qint64 period = c ? 7000 : 3000;
            if (previous[c] >= 0) {
                QVERIFY2(
                    qAbs(f.timestamp - previous[c] - period) <= 100,
                    qPrintable(
                        QString("channel %1: %2 us after the frame before").arg(c).arg(f.timestamp - previous[c])));
                ++periods[c];
            }
            previous[c] = f.timestamp;
        }
        QVERIFY(injected);
        QVERIFY(periods[0] > 20 && periods[1] > 10);
    }

    // A stopped board builds no frames: a source set up 15 periods before
    // the start begins its count with the start (the frame built as the
    // board starts may be missed by the host while it turns delivery on);
    // the generator wakes again for a second start.
    void trafficGeneratorRestsWhileStopped()
    {
        // With a 2 ms period, the 30 ms wait lets 15 periods pass while the board is stopped.
        m_board->startTraffic(0, 0x100, 2);
        QTest::qWait(30);
        QVERIFY(startDevice());
        QTRY_VERIFY_WITH_TIMEOUT((m_driver->queryBscanRawpack(), !m_sink.frames.isEmpty()), 5000);
        QCOMPARE(m_sink.frames.first().id, 0x100u);
        // The count starts at the start itself; the first frame the host sees may carry count 1,
        // since frame 0 can be missed while delivery is being turned on.
        QVERIFY2(m_sink.frames.first().data[0] <= 1 && m_sink.frames.first().data[1] == 0,
                 qPrintable(QString::number(m_sink.frames.first().data[0])));
        m_driver->devstop();
        QVERIFY(!m_board->isStarted());
        m_driver->queryBscanRawpack();
        const int beforeRestart = m_sink.frames.size();
        QVERIFY(m_driver->devstart(1));
        // After the restart at least three further frames must arrive, showing that the generator
        // runs again.
        QTRY_VERIFY_WITH_TIMEOUT((m_driver->queryBscanRawpack(), m_sink.frames.size() >= beforeRestart + 3), 5000);
    }

    // The generator's periodic bus-tracing report counts the frames it sent
    // since the report before; stopping the generator ends the reports.
    void periodicBustracing()
    {
        QVERIFY(startDevice());
        // A report every 20 ms; at least three reports are collected before the traffic stops.
        m_board->setBustracingPeriod(20);
        m_board->startTraffic(0, 0x7FF, 2);
        m_board->startTraffic(1, 0x800, 3);
        QTRY_VERIFY_WITH_TIMEOUT((m_driver->queryAuxRawpack(), m_sink.sets.size() >= 3), 5000);
        m_board->stopTraffic();
        // Both kinds of ring are drained after the stop, so the collected frames and reports are
        // complete.
        m_driver->queryAuxRawpack();
        m_driver->queryBscanRawpack();
        const int reports = m_sink.sets.size();
        int standard = 0, extended = 0;
        for (auto const& set : m_sink.sets) {
            QVERIFY(set.channels[0].valid && set.channels[1].valid);
            // Channel 0's source uses standard ids and channel 1's uses extended ids, so each
            // channel's counters of the other id kind must stay zero.
            standard += set.channels[0].stdCount1;
            QCOMPARE(set.channels[0].extCount1, quint16(0));
            extended += set.channels[1].extCount1;
            QCOMPARE(set.channels[1].stdCount1, quint16(0));
        }
        QVERIFY(standard > 0 && extended > 0);
        // Every reported frame reached the host, none twice.
        int sentStandard = 0, sentExtended = 0;
        for (NS_Pandrel::TBscanRawpack const& f : m_sink.frames)
            ++(f.extended ? sentExtended : sentStandard);
        // Frames sent after the last report reached the host without being counted in any report,
        // hence at most rather than equal.
        QVERIFY(standard <= sentStandard && extended <= sentExtended);
        // 80 ms spans four report periods; with the traffic stopped, no further report may arrive.
        QTest::qWait(80);
        m_driver->queryAuxRawpack();
        QCOMPARE(m_sink.sets.size(), reports);
    }

    // The statistics records of a start after a stop longer than their
    // period, as when the user starts the analyser's board again: the first
    // one measures its frames over the time since the start, so its load is
    // the traffic's share of the bus (one frame of 8 bytes, 111 bits without
    // stuffing, every 5 ms at 500 kbit/s: 4.44 %), as the next one's is. An
    // interval holds n frames give or take one, which bounds how far the
    // load can stray, with the rounding. Delivery is on before the start
    // task, so that every record the board sends from its start on is seen
    // (devstart empties the rings after the task and may drop the earliest).
    void statisticsLoadFromTheStart()
    {
        constexpr int kPeriodMs = 200;
        constexpr int kFrameEveryMs = 5;
        // 111 bits per 8-byte frame, 200 frames per second: 100 * 111 * 200 / 500000 = 4.44 %.
        constexpr double kBitsPerFrame = 47 + 8 * 8;
        constexpr double kBitrate = 500000;
        const double share = 100.0 * kBitsPerFrame * (1000.0 / kFrameEveryMs) / kBitrate;
        m_board->setStatisticsPeriod(kPeriodMs);
        m_board->startTraffic(0, 0x100, kFrameEveryMs);
        // Starting and stopping once, then waiting longer than the period, sets up the case of a
        // second start after a long stop.
        QVERIFY(startDevice());
        m_driver->devstop();
        QTRY_VERIFY(!m_board->isStarted());
        QTest::qWait(kPeriodMs + 100);
        // Delivery is turned on before the start task is sent, and whatever is already in the
        // rings is drained and cleared, so only records from the new start are counted.
        QVERIFY(m_driver->doDevstart());
        m_driver->queryBscanRawpack();
        m_sink.frames.clear();
        const Bytes code = lsb(RDevHandshake::startCode(kIdentity), 4);
        // The same task as the second handshake request: code 2, mode byte 1, then the 4-byte
        // start code for kIdentity.
        NS_Pandrel::TUxTsk start(2, QVector<unsigned char>{1, code[0], code[1], code[2], code[3]}, true);
        QVERIFY(m_driver->handleUxTsk(&start));
        QVERIFY(m_board->isStarted());

        QVector<NS_Pandrel::RBscanBusinfoChannel> records;
        // Keeps only channel 0's bus-info records and clears the frames after each drain, so every
        // call looks only at newly arrived frames.
        auto collect = [&] {
            m_driver->queryBscanRawpack();
            for (NS_Pandrel::TBscanRawpack const& f : m_sink.frames)
                if (f.kind() == NS_Pandrel::RAWPACK_BUSINFO && f.channel == 0)
                    records.append(NS_Pandrel::RBscanBusinfoChannel(f));
            m_sink.frames.clear();
            return records.size();
        };
        QTRY_VERIFY_WITH_TIMEOUT(collect() >= 2, 5000);
        m_board->stopTraffic();
        for (int i = 0; i < 2; ++i) {
            NS_Pandrel::RBscanBusinfoChannel const& record = records[i];
            const int frames = record.srx;
            const QString what = QString("record %1: %2 % for %3 frames").arg(i).arg(record.load).arg(frames);
            // The allowed error shrinks with the number of frames: for 40 frames it is 4.44 / 39 +
            // 0.5, about 0.61 points.
            const double tolerance = share / qMax(frames - 1, 1) + 0.5;
            QVERIFY2(qAbs(record.load - share) <= tolerance, qPrintable(what));
            // At least half of the 200 / 5 = 40 frames expected in one period, so at least 20.
            QVERIFY2(frames >= kPeriodMs / kFrameEveryMs / 2, qPrintable(what));
        }
    }

    void serialLoopBackAndBustracing()
    {
        QVERIFY(startDevice());
        // With 20-byte fragments the 100 injected bytes arrive in five pieces, which the host must
        // assemble into one pack.
        m_board->setSerialFragmentSize(20);
        NS_Pandrel::RUsartTxpack pack(NS_Pandrel::EUsartHardlink(2), NS_Pandrel::EUsartProtocol(1), 0,
                                      QByteArray(52, 0x3C));
        // The sent pack returns with code1 equal to its hardlink (2) and code2 equal to its
        // protocol (1).
        QVERIFY(m_driver->devTxUsart(pack));
        QVERIFY(m_board->injectSerial(4, 3, 3, Bytes(100, 0x5D), true));
        QVERIFY(m_auxEvent->signalled(2000));
        m_driver->queryAuxRawpack();
        QCOMPARE(m_sink.packs.size(), 2);
        QCOMPARE(m_sink.packs[0].data, QByteArray(52, 0x3C));
        QCOMPARE(m_sink.packs[0].code1, 2u);
        QCOMPARE(m_sink.packs[0].code2, 1u);
        QCOMPARE(m_sink.packs[1].data, QByteArray(100, 0x5D));
        QCOMPARE(m_sink.packs[1].channel, 4u);
        QCOMPARE(m_sink.packs[1].flag, 1u);

        // Channel 0 receives a 2-byte standard frame and a 3-byte extended frame; channel 1
        // receives an empty standard frame. The host's 5-byte frame then shows up in channel 1's
        // second set of extended counters, while received frames are counted in the first set.
        QVERIFY(
            m_board->injectFrames({frame(1, 0, false, {1, 2}), frame(2, 0, true, {1, 2, 3}), frame(3, 1, false, {})}));
        const unsigned char data[5] = {};
        QVERIFY(m_driver->devTxBscan(4, 1, 1, data, 5));
        QVERIFY(m_board->sendBustracing());
        m_driver->queryAuxRawpack();
        QCOMPARE(m_sink.sets.size(), 1);
        NS_Pandrel::RBscanBustracing const& a = m_sink.sets[0].channels[0];
        NS_Pandrel::RBscanBustracing const& b = m_sink.sets[0].channels[1];
        QVERIFY(a.valid && b.valid);
        QCOMPARE(a.stdCount1, quint16(1));
        QCOMPARE(a.stdBytes1, 2u);
        QCOMPARE(a.extCount1, quint16(1));
        QCOMPARE(a.extBytes1, 3u);
        QCOMPARE(b.stdCount1, quint16(1));
        QCOMPARE(b.stdBytes1, 0u);
        QCOMPARE(b.extCount2, quint16(1));
        QCOMPARE(b.extBytes2, 5u);
    }

    // Lost records are reported: the CAN line before the records, the
    // auxiliary line after them.
    void lostRecordLines()
    {
        QVERIFY(startDevice());
        // With 1-byte fragments each 15-byte pack takes 15 records; only two of the three packs
        // arrive, which leaves the lost-record line.
        m_board->setSerialFragmentSize(1);
        for (int p = 0; p < 3; ++p)
            QVERIFY(m_board->injectSerial(0, 0, 0, Bytes(15, std::uint8_t(p))));
        // Of the 4 * 2050 frames, 4 * 2048 reach the callbacks, and the CAN line reports the 2
        // records lost.
        std::vector<TSimBoard::RFrame> frames(4 * 2050, frame(0x55, 0, false, {1}));
        QVERIFY(m_board->injectFrames(frames));

        g_logSink = &m_sink;
        // The lines it checks are off by default.
        QLoggingCategory::setFilterRules(QStringLiteral("cansuite.*.debug=true"));
        const QtMessageHandler previous = qInstallMessageHandler(&logToSink);
        m_driver->queryAuxRawpack();
        m_driver->queryBscanRawpack();
        std::array<std::uint8_t, 64> odd{};
        odd[0] = 0x42;
        // A record with an unknown first byte must produce a single log line and increase the
        // unknown-header drop count by one.
        QVERIFY(m_adapter->queueInterrupt(TSimAdapter::kCanIn0, odd.data(), odd.size()));
        QVERIFY(m_adapter->waitInterruptIdle(TSimAdapter::kCanIn0, 5000));
        m_driver->queryBscanRawpack();
        // The previous handler is restored and the sink cleared before the comparisons, so a
        // failing check is logged as usual.
        qInstallMessageHandler(previous);
        g_logSink = nullptr;

        // Expected order: the two packs, the auxiliary lost line after them, then the CAN lost
        // line and the unknown-header line.
        QCOMPARE(m_sink.events, QStringList({"pack", "pack", "USB driver RST lost:  13", "USB driver CAN lost:  2",
                                             "unkonw can header"}));
        QCOMPARE(m_sink.frames.size(), 4 * 2048);
        QCOMPARE(m_driver->droppedRecords(THardDriver::DROP_UNKNOWN_HEADER), 1u);
    }
};

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestDevCommands)
#include "tst_devcommands.moc"
