#include "shell/simbench.h"

#include <platformkmdf/usbbus.h>
#include <platformlauncher/launcher.h>
#include <platformusbsim/simadapter.h>
#include <platformwin32/win32api.h>
#include <wiskettsim/simboard.h>
#include <wiskettsim/simobdecu.h>

#include <QDebug>

namespace NS_Brastel {

namespace {

struct RSource
{
    int channel;
    std::uint32_t id; // above 0x7FF: extended
    int periodMs;
};

constexpr RSource kSources[] = {
    {0, 0x120, 10},
    {0, 0x18FEF100, 100},
    {1, 0x3A5, 50},
    {1, 0x0CF00400, 500},
};

constexpr int kBustracingPeriodMs = 1000;
constexpr int kStatisticsPeriodMs = 1000;

} // namespace

QString TSimBench::defaultDriverPath()
{
    const std::wstring beside = NS_Launcher::programPath(QStringLiteral("libzendrip.so")).toStdWString();
    return QString::fromStdWString(NS_Kmdf::N_Pnp::driverImageFor(L"zendrip", beside));
}

namespace {

// A board plugged under `productId`, on the bench's bus on both channels,
// with its traffic and its ECU; null when the kernel driver refused it.
std::unique_ptr<NS_HardDriver::TSimBoard> plugBoard(std::shared_ptr<NS_UsbSim::TSimAdapter>& adapter,
                                                    unsigned short productId)
{
    adapter = NS_UsbSim::TSimAdapter::create(productId);
    if (!adapter->plug()) {
        qWarning() << "Simulated adapter: the kernel driver refused the board" << Qt::hex << productId;
        adapter.reset();
        return nullptr;
    }
    auto board = std::make_unique<NS_HardDriver::TSimBoard>(adapter);
    // One bus for both channels: a channel that is not configured at its
    // rate (or not configured at all, as the second channel of a
    // one-channel adapter) hears nothing of it.
    for (int channel = 0; channel < 2; ++channel)
        board->setBus(channel, TSimBench::sc_nBusBitrate, true);
    for (RSource const& source : kSources)
        board->startTraffic(source.channel, source.id, source.periodMs);
    board->setBustracingPeriod(kBustracingPeriodMs);
    board->setStatisticsPeriod(kStatisticsPeriodMs);
    board->setBusNode(std::make_shared<NS_HardDriver::TSimObdEcu>());
    return board;
}

} // namespace

TSimBench::TSimBench(QString const& driverPath)
{
    if (!NS_Win32::LoadLibraryW(driverPath.toStdWString().c_str())) {
        qWarning() << "Simulated adapter: the kernel driver" << driverPath << "could not be loaded";
        return;
    }
    m_board = plugBoard(m_adapter, sc_nProductId);
    m_twoBoard = plugBoard(m_twoAdapter, sc_nTwoChannelProductId);
}

TSimBench::~TSimBench()
{
    m_board.reset();
    m_twoBoard.reset();
    if (m_adapter)
        m_adapter->unplug();
    if (m_twoAdapter)
        m_twoAdapter->unplug();
}

bool TSimBench::isPlugged() const
{
    return m_adapter && m_adapter->isPlugged() && m_twoAdapter && m_twoAdapter->isPlugged();
}

} // namespace NS_Brastel
