#pragma once

// The table of known hardware type codes, shared by the hardware parameter
// and the configuration's counts.

namespace NS_CANDriver {

struct RHwType
{
    int code;
    const char* description;
    bool translated;           // the description is a text of ours, not a device name
    unsigned short usbProduct; // product id the kernel driver names the device by; 0: none
    int can;
    int rs232;
    int rs485;
    int kline;
    bool lowSpeedOnChannel0;
};

// The row of a code, or the row every unknown code shares.
RHwType const& hwTypeOf(unsigned int code);

} // namespace NS_CANDriver
