// Device system control and the manager's flash programming on the
// simulated adapter: RAM writes in 32-byte pieces, flash packages checked by
// their CRC-16, memory reads four bytes at a time, and their failures.

#include <bexwall/commng.h>
#include <bexwall/hwsysctl.h>

#include <platformusbsim/simadapter.h>
#include <platformwin32/win32api.h>
#include <wiskettsim/simboard.h>

#include <QtTest>

#include "msgcatcher.h"

using namespace NS_CANDriver;
using NS_HardDriver::TSimBoard;
using NS_HardDriver::TSimTaskDevice;
using NS_UsbSim::TSimAdapter;
using Bytes = TSimBoard::Bytes;

namespace {

constexpr std::uint16_t kProductId = 0x0002;
constexpr int kHwType = 2;
constexpr std::uint64_t kIdentity = 0x1122334455667788ull;

// Payloads of the request frames with task code `code`, in order.
std::vector<Bytes> payloadsOf(TSimBoard& board, std::uint8_t code)
{
    std::vector<Bytes> out;
    for (Bytes const& frame : board.tasks().requests()) {
        if (frame.size() >= 4 && frame[3] == code)
            out.emplace_back(frame.begin() + 4, frame.end());
    }
    return out;
}

std::uint32_t u32(Bytes const& b, size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

QVector<unsigned char> image(int size)
{
    QVector<unsigned char> bytes(size);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + i / 256);
    return bytes;
}

} // namespace

class TstHwsysctl : public QObject
{
    Q_OBJECT

    std::shared_ptr<TSimAdapter> m_adapter;
    std::unique_ptr<TSimBoard> m_board;
    TMsgCatcher m_msg;

    // The flash programming of a 4097-byte image at `a`, whoever drove it.
    void checkFlashed(unsigned int a)
    {
        const QVector<unsigned char> img = image(4097);
        QCOMPARE(m_board->flash(a, 4097), Bytes(img.begin(), img.end()));
        const std::vector<Bytes> packages = payloadsOf(*m_board, 8);
        QCOMPARE(packages.size(), size_t(3));
        const unsigned lengths[] = {2048, 2048, 1};
        for (size_t k = 0; k < 3; ++k) {
            QCOMPARE(int(packages[k][0]), 1);
            QCOMPARE(unsigned(packages[k][2] | packages[k][3] << 8), lengths[k]);
            QCOMPARE(u32(packages[k], 4), a + 2048u * unsigned(k));
        }
        // 64 RAM tasks per full package, one for the last byte, each into
        // area 1 from address 0 on.
        const std::vector<Bytes> writes = payloadsOf(*m_board, 7);
        QCOMPARE(writes.size(), size_t(129));
        QCOMPARE(int(writes[0][0]), 1);
        QCOMPARE(u32(writes[63], 2), 63u * 32u);
        QCOMPARE(u32(writes[64], 2), 0u);
        QCOMPARE(writes[128].size(), size_t(7));
    }

private slots:
    void initTestCase() { QVERIFY(NS_Win32::LoadLibraryW(QStringLiteral(ZENDRIP_PATH).toStdWString().c_str())); }

    void init()
    {
        m_adapter = TSimAdapter::create(kProductId);
        QVERIFY(m_adapter->plug());
        m_board = std::make_unique<TSimBoard>(m_adapter, kIdentity);
    }

    void cleanup()
    {
        m_board.reset();
        m_adapter->unplug();
        m_adapter.reset();
    }

    void memory()
    {
        THwsysctl ctl(kHwType);
        QVERIFY(ctl.devcnnt());
        m_board->tasks().clearRequests();
        QVERIFY(ctl.fillOnchipMemoryA(QByteArray(), 1, 0));
        QVERIFY(payloadsOf(*m_board, 7).empty());
        QByteArray data(70, '\0');
        for (int i = 0; i < data.size(); ++i)
            data[i] = char(i + 1);
        QVERIFY(ctl.fillOnchipMemoryA(data, 1, 100));
        const std::vector<Bytes> writes = payloadsOf(*m_board, 7);
        QCOMPARE(writes.size(), size_t(3));
        QCOMPARE(u32(writes[1], 2), 132u);
        QCOMPARE(writes[2].size(), size_t(6 + 6));
        QCOMPARE(m_board->memory(100, 70), Bytes(data.begin(), data.end()));

        // Reading 8 bytes from a asks for a and a + 4; 6 bytes keep 6.
        m_board->tasks().clearRequests();
        const QVector<unsigned char> eight = ctl.uploadOnchipMemory(100, 8);
        QCOMPARE(eight, QVector<unsigned char>({1, 2, 3, 4, 5, 6, 7, 8}));
        const std::vector<Bytes> reads = payloadsOf(*m_board, 11);
        QCOMPARE(reads.size(), size_t(2));
        QCOMPARE(reads[0], Bytes({100, 0, 0, 0, 4}));
        QCOMPARE(reads[1], Bytes({104, 0, 0, 0, 4}));
        QCOMPARE(ctl.uploadOnchipMemory(100, 6), QVector<unsigned char>({1, 2, 3, 4, 5, 6}));
        QVERIFY(ctl.uploadOnchipMemory(100, 0).isEmpty());
        QVERIFY(ctl.uploadOnchipMemory(100, 0xFFFFFFF0u).isEmpty());
    }

    void flash()
    {
        THwsysctl ctl(kHwType);
        QVERIFY(ctl.devcnnt());
        m_board->tasks().clearRequests();
        QVERIFY(ctl.writeOnchipFlash(QVector<unsigned char>(), 0x8000));
        QVERIFY(m_board->tasks().requests().empty());
        QVERIFY(ctl.writeOnchipFlash(image(4097), 0x8000));
        checkFlashed(0x8000);
    }

    // A wrong CRC ends the programming after that package's task 8.
    void wrongCrc()
    {
        THwsysctl ctl(kHwType);
        QVERIFY(ctl.devcnnt());
        m_board->tasks().clearRequests();
        m_board->setFlashCrcFault(true);
        QVERIFY(!ctl.writeOnchipFlash(image(4097), 0x8000));
        QCOMPARE(payloadsOf(*m_board, 8).size(), size_t(1));
        QCOMPARE(payloadsOf(*m_board, 7).size(), size_t(64));
    }

    // Answers shorter than the CRC or the word fail.
    void shortAnswers()
    {
        THwsysctl ctl(kHwType);
        QVERIFY(ctl.devcnnt());
        m_board->tasks().setHandler([](std::uint8_t code, Bytes const& payload) -> std::optional<Bytes> {
            if (code == 8)
                return Bytes{0x12};
            if (code == 11)
                return Bytes{1, 2};
            return TSimTaskDevice::standardAnswer(code, payload, kIdentity);
        });
        QVERIFY(!ctl.writeOnchipFlash(image(10), 0));
        QVERIFY(ctl.uploadOnchipMemory(0, 4).isEmpty());
    }

    // An adapter without a package length: no package, no task, false.
    void noPackageLength()
    {
        THwsysctl ctl(99);
        QVERIFY(!ctl.writeOnchipFlash(image(10), 0));
        QVERIFY(m_board->tasks().requests().empty());
    }

    // The manager programs flash with the adapter's package length.
    void throughManager()
    {
        TComMng mng;
        RCfgData cfg(RAppProfile{});
        cfg.hardParameter.type = kHwType;
        mng.config(cfg);
        QVERIFY(mng.forceDevcnnt(nullptr));
        m_board->tasks().clearRequests();
        QVERIFY(mng.writeOnchipFlash(image(4097), 0x10000));
        checkFlashed(0x10000);
        mng.discnnt();
    }
};

QTEST_MAIN(TstHwsysctl)
#include "tst_hwsysctl.moc"
