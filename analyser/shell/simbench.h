#pragma once

// The adapters the analyser works with while no real one can be attached:
// the kernel driver is loaded (the one the driver installer registered in
// the user's driver store, else the one in the program folder) and two
// simulated boards are plugged, each under the product id of the adapter
// it stands in for: the "Brastel-C1", which has one CAN channel, and the
// "Merlask", which has two. Both sit on one bus at 250 kbit/s (the rate of
// a fresh configuration) with another node acknowledging: a channel hears
// the bus only while it is configured at that rate, so a channel set to
// another rate, or one the adapter does not have, receives nothing.
// Started by the analyser ("dev start"), a board sends standard and
// extended frames on both channels every 10 to 500 ms, a bus-tracing report
// and a statistics record per channel each second. An emissions ECU on the
// first channel of each answers diagnostic requests
// (<wiskettsim/simobdecu.h>).

#include <QString>

#include <memory>

namespace NS_HardDriver {
class TSimBoard;
}
namespace NS_UsbSim {
class TSimAdapter;
}

namespace NS_Brastel {

class TSimBench
{
public:
    // Product ids of the "Brastel-C1" and the "Merlask" adapters' USB
    // devices.
    static constexpr unsigned short sc_nProductId = 0x0100;
    static constexpr unsigned short sc_nTwoChannelProductId = 0x0002;
    static constexpr unsigned int sc_nBusBitrate = 250000;

    // The kernel driver's library: the one registered in the user's driver
    // store, else the one in the program folder.
    static QString defaultDriverPath();

    // Loads the kernel driver at `driverPath` and plugs the boards. When
    // that fails, the analyser runs without them (isPlugged() false) and
    // the reason is on the debug log.
    explicit TSimBench(QString const& driverPath = defaultDriverPath());
    // Stops the boards' traffic and pulls them out.
    ~TSimBench();
    TSimBench(TSimBench const&) = delete;
    TSimBench& operator=(TSimBench const&) = delete;

    // Both boards are plugged.
    bool isPlugged() const;
    // The "Brastel-C1"'s board and the "Merlask"'s.
    NS_HardDriver::TSimBoard* board() const { return m_board.get(); }
    NS_HardDriver::TSimBoard* twoChannelBoard() const { return m_twoBoard.get(); }
    // The "Brastel-C1" on the bus, to pull out and plug in again; null when
    // it never got plugged.
    NS_UsbSim::TSimAdapter* adapter() const { return m_adapter.get(); }

private:
    std::shared_ptr<NS_UsbSim::TSimAdapter> m_adapter;
    std::unique_ptr<NS_HardDriver::TSimBoard> m_board;
    std::shared_ptr<NS_UsbSim::TSimAdapter> m_twoAdapter;
    std::unique_ptr<NS_HardDriver::TSimBoard> m_twoBoard;
};

} // namespace NS_Brastel
