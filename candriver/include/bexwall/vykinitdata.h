#pragma once

// What the driver thread is given when it starts a device, and where it
// leaves the outcome.

#include <bexwall/bexwall_global.h>

namespace NS_CANDriver {

// Program type of a start. Type 2 starts the driver in its second mode,
// every other value in the first.
enum EVykProgType : qint32 {
    VYK_PROG_NORMAL = 0,
    VYK_PROG_MODE1 = 1,
    VYK_PROG_MODE2 = 2,
};

// A time source a start may carry; nothing supplies one yet.
class BEXWALL_EXPORT TTimeTick
{
public:
    virtual ~TTimeTick();
    virtual unsigned long long tick() const = 0;
};

class BEXWALL_EXPORT TVykInitData
{
public:
    TVykInitData(EVykProgType type, TTimeTick* timeTick);

    EVykProgType progType;
    bool started;        // written by the driver thread
    TTimeTick* timeTick; // not owned; may be null
};

} // namespace NS_CANDriver
