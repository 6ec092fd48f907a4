#pragma once

// The device's own record of one CAN channel: bit timing and option flags as
// the adapter takes them in its channel configuration. The communication
// core fills it from the driver configuration; the device protocol library
// turns it into the configuration payload.

#include <QMetaType>
#include <QtGlobal>

namespace NS_Pandrel {

struct RBscanConfig
{
    // Bits of `option`.
    enum EOption : quint8 {
        OPTION_MARK_ACK = 0x01,        // the controller acknowledges frames
        OPTION_ROLL_BACK = 0x02,       // frames sent are reported back
        OPTION_AUTO_REC_BUSOFF = 0x04, // automatic bus-off recovery
        OPTION_ACTV_TRES = 0x08,       // terminating resistor on
        OPTION_LOW_SPEED = 0x10,       // low-speed (fault-tolerant) transceiver
    };

    quint32 baudrate = 0; // bit/s
    quint8 tseg1 = 0;
    quint8 tseg2 = 0;
    quint8 swj = 0;  // synchronisation jump width
    quint16 brp = 0; // baud-rate prescaler
    quint8 option = 0;
};

} // namespace NS_Pandrel

Q_DECLARE_METATYPE(NS_Pandrel::RBscanConfig)
