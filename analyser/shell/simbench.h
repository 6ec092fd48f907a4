#pragma once

// The adapter the analyser works with while no real one can be attached:
// the kernel driver is loaded (the one the driver installer registered in
// the user's driver store, else the one in the program folder) and one simulated
// two-channel board is plugged under the product id of the "Brastel-C1",
// with a bus at 250 kbit/s and another node acknowledging on the first
// channel (the one the "Brastel-C1" configures).
// Started by the analyser (hardware "Brastel-C1" chosen, "dev start"), the
// board sends standard and extended frames on both channels every 10 to
// 500 ms and a bus-tracing report each second. An emissions ECU on the first
// channel answers diagnostic requests (<wiskettsim/simobdecu.h>).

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
    // Product id of the "Brastel-C1" adapter's USB device.
    static constexpr unsigned short sc_nProductId = 0x0100;
    static constexpr unsigned int sc_nBusBitrate = 250000;

    // The kernel driver's library: the one registered in the user's driver
    // store, else the one in the program folder.
    static QString defaultDriverPath();

    // Loads the kernel driver at `driverPath` and plugs the board. When
    // either fails, the analyser runs without it (isPlugged() false) and
    // the reason is on the debug log.
    explicit TSimBench(QString const& driverPath = defaultDriverPath());
    // Stops the board's traffic and pulls it out.
    ~TSimBench();
    TSimBench(TSimBench const&) = delete;
    TSimBench& operator=(TSimBench const&) = delete;

    bool isPlugged() const;
    NS_HardDriver::TSimBoard* board() const { return m_board.get(); }
    // The adapter on the bus, to pull out and plug in again; null when it
    // never got plugged.
    NS_UsbSim::TSimAdapter* adapter() const { return m_adapter.get(); }

private:
    std::shared_ptr<NS_UsbSim::TSimAdapter> m_adapter;
    std::unique_ptr<NS_HardDriver::TSimBoard> m_board;
};

} // namespace NS_Brastel
