#pragma once

// The bit timings that reach a bit rate exactly on a controller clock: the
// list the bit-timing choice offers, and from which the automatic choice and
// the bit-rate detection pick.

#include <bexwall/bexwall_global.h>

#include <QList>

namespace NS_CANDriver {

class BEXWALL_EXPORT TCANBitOptionAvailDialog
{
public:
    // Packed options (see bitoption.h) for a bit rate in bit/s and a clock
    // in Hz: for 4 to 25 quanta per bit, those of every quanta count whose
    // prescaler is a whole number from 1 to 1024 (within 0.0001 above it),
    // ordered by quanta count, then tseg1, tseg2 and jump width. Empty for a
    // bit rate or clock of 0, a negative or not finite bit rate.
    static QList<unsigned int> getAvailOption(double bitrate, unsigned int clock);
};

} // namespace NS_CANDriver
