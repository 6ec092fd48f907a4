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

TSimBench::TSimBench(QString const& driverPath)
{
    if (!NS_Win32::LoadLibraryW(driverPath.toStdWString().c_str())) {
        qWarning() << "Simulated adapter: the kernel driver" << driverPath << "could not be loaded";
        return;
    }
    m_adapter = NS_UsbSim::TSimAdapter::create(sc_nProductId);
    if (!m_adapter->plug()) {
        qWarning() << "Simulated adapter: the kernel driver refused the board";
        m_adapter.reset();
        return;
    }
    m_board = std::make_unique<NS_HardDriver::TSimBoard>(m_adapter);
    // The "Brastel-C1" is configured on its first channel only: the second
    // one hears its frames without a bus to match.
    m_board->setBus(0, sc_nBusBitrate, true);
    for (RSource const& source : kSources)
        m_board->startTraffic(source.channel, source.id, source.periodMs);
    m_board->setBustracingPeriod(kBustracingPeriodMs);
    m_board->setStatisticsPeriod(kStatisticsPeriodMs);
    m_board->setBusNode(std::make_shared<NS_HardDriver::TSimObdEcu>());
}

TSimBench::~TSimBench()
{
    m_board.reset();
    if (m_adapter)
        m_adapter->unplug();
}

bool TSimBench::isPlugged() const
{
    return m_adapter && m_adapter->isPlugged();
}

} // namespace NS_Brastel
