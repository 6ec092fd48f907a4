#pragma once

// The timing search shared by the automatic channel set-up and the bit-rate
// detection: they differ only in the sample-point window.

#include <bexwall/bitoption.h>

namespace NS_CANDriver {
namespace N_BitTiming {

// The sample-point window of the automatic choice of a channel's timing.
constexpr double kAutoSampleLow = 0.80;
constexpr double kAutoSampleHigh = 0.85;

struct RTiming
{
    RBitOption option;
    quint32 prescaler = 0;
};

// Walks the options for `bitrate` on `clock` from the last to the first and
// takes the first with jump width 1 whose sample point lies in [low, high];
// its prescaler is clock / bitrate / quanta to the nearest whole number
// (halves up). False when none qualifies or the rate or clock is 0.
bool chooseTiming(unsigned int bitrate, unsigned int clock, double low, double high, RTiming& timing);

} // namespace N_BitTiming
} // namespace NS_CANDriver
