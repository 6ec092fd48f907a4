#pragma once

// CAN bit timing: one timing option (tseg1, tseg2, synchronisation jump
// width, all in time quanta), its packed form, the options for a number of
// quanta per bit, the controller clock of a hardware type and the automatic
// choice of a timing for a bit rate.
//
// A packed option is one 32-bit word: tseg1 in bits 16-23, tseg2 in bits
// 8-15, the jump width in bits 0-7. A bit lasts 1 + tseg1 + tseg2 quanta and
// is sampled at (1 + tseg1) / (1 + tseg1 + tseg2).
//
// A bit rate or clock of 0 finds no option: the choice then fails and leaves
// the channel record as it was.

#include <bexwall/bexwall_global.h>

#include <QList>

namespace NS_CANDriver {

class RBscanConfig;

class BEXWALL_EXPORT RBitOption
{
public:
    // Unpacks a packed option into `option`.
    static void retvCANBitOption(unsigned int packed, RBitOption& option);
    // The CAN controller clock of a hardware type code in Hz; 0 for a code
    // without one.
    static unsigned int getVykCANClock(unsigned int hwType);
    // Every packed option for a bit of `quanta` time quanta, ascending.
    static QList<unsigned int> getOptionByBitDivAvailable(int quanta);
    // Writes the bit rate, tseg1, tseg2, jump width 1 and the prescaler of
    // the chosen timing into `channel`; the other fields stay. False, with
    // the record unchanged, when no option samples between 80 % and 85 %.
    static bool fillBscanConfig(RBscanConfig& channel, unsigned int bitrate, unsigned int hwType);

    // The packed word of this option.
    unsigned int packed() const;

    quint8 tseg1 = 0;
    quint8 tseg2 = 0;
    quint8 sjw = 0;
};

} // namespace NS_CANDriver
