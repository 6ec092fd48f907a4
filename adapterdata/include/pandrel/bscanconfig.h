#pragma once

// The adapter's own record of one CAN channel's set-up, as the device
// configuration payload carries it. A plain record.

#include <QtGlobal>

namespace NS_Pandrel {

struct RBscanConfig
{
    // Bits of `flags`.
    enum EFlag : quint8 {
        FLAG_MARK_ACK = 0x01,        // acknowledge frames (off: listen only)
        FLAG_ROLL_BACK = 0x02,       // report sent frames back
        FLAG_AUTO_REC_BUSOFF = 0x04, // recover from bus-off by itself
        FLAG_ACTV_TRES = 0x08,       // termination resistor on
        FLAG_LOW_SPEED = 0x10,       // low-speed (fault-tolerant) transceiver
    };

    quint32 baudrate = 0;
    quint8 tseg1 = 0;
    quint8 tseg2 = 0;
    quint8 swj = 0;
    quint16 brp = 0;
    quint8 flags = 0;
};

} // namespace NS_Pandrel
