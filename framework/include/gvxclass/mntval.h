#pragma once

// The monitored-value receiver: whatever shows or records a decoded signal
// (a curve of the oscilloscope, the value record of a condition) takes its
// values through this interface. Producers read the current value back, so
// a signal that is absent from a frame can keep the value it had.

namespace NS_GvxClass {

class RMntVal
{
public:
    virtual ~RMntVal() = default;

    // A new value arrives; it becomes the current one.
    virtual void setMntVal(double value) = 0;
    // The value last given.
    virtual double getMntVal() const = 0;
};

} // namespace NS_GvxClass
