#pragma once

// The base of the drivers that talk to a real adapter through its device
// protocol object. The board receive objects reach that object through it to
// register their callbacks.

#include <bexwall/bexwall_global.h>
#include <bexwall/candriver.h>

namespace NS_HardDriver {
class THardDriver;
}

namespace NS_CANDriver {

class BEXWALL_EXPORT TCANWdrDriver : public TCANDriver
{
public:
    ~TCANWdrDriver() override;

    // The adapter's device protocol object; owned by the driver.
    virtual NS_HardDriver::THardDriver* getHardDriver() const = 0;
};

} // namespace NS_CANDriver
