/*
 * Handles CAN bit-timing options packed into one number as tseg1 << 16 | tseg2 << 8 | sjw. Lists
 * the options that fit a given number of time quanta. Fills a channel configuration for a bit rate
 * through chooseTiming. chooseTiming unpacks each available option, keeps those with jump width 1
 * whose sample point falls in a window, and derives the prescaler from the clock, the bit rate and
 * the quanta.
 */
#include <bexwall/bitoption.h>

#include "bitoption_p.h"

#include <bexwall/canbitoptionavaildialog.h>
#include <bexwall/cfgdata.h>

#include <quillon/hwfixinfo.h>

#include <algorithm>
#include <cmath>

namespace NS_CANDriver {

namespace {

// Upper limits for the enumeration of segment lengths and jump widths.
constexpr int kMaxTseg1 = 16;
constexpr int kMaxTseg2 = 8;
constexpr int kMaxSjw = 4;

} // namespace

void RBitOption::retvCANBitOption(unsigned int packed, RBitOption& option)
{
    // Unpacks the fields, so 0x050201 gives tseg1 5, tseg2 2 and sjw 1.
    option.tseg1 = quint8(packed >> 16);
    option.tseg2 = quint8(packed >> 8);
    option.sjw = quint8(packed);
}

unsigned int RBitOption::getVykCANClock(unsigned int hwType)
{
    return NS_UTLib::THwFixinfo::foscOfCANController(hwType);
}

QList<unsigned int> RBitOption::getOptionByBitDivAvailable(int quanta)
{
    QList<unsigned int> options;
    for (int tseg1 = 1; tseg1 <= kMaxTseg1; ++tseg1) {
        // One quantum is the sync segment. With 10 quanta, tseg1 5 gives tseg2 4, which is kept
        // with sjw 1..3, while tseg1 4 gives tseg2 5, which is skipped because it is not below
        // tseg1.
        const int tseg2 = quanta - 1 - tseg1;
        if (tseg2 >= tseg1 || tseg2 > kMaxTseg2)
            continue;
        // Jump widths run up to the smaller of 4 and tseg2 - 1; a tseg2 of 1 or less adds nothing.
        for (int sjw = 1; sjw <= kMaxSjw && sjw < tseg2; ++sjw)
            options.append(unsigned(tseg1) << 16 | unsigned(tseg2) << 8 | unsigned(sjw));
    }
    // Sorted by packed value, so options order by tseg1, then tseg2, then sjw.
    std::sort(options.begin(), options.end());
    options.erase(std::unique(options.begin(), options.end()), options.end());
    return options;
}

bool RBitOption::fillBscanConfig(RBscanConfig& channel, unsigned int bitrate, unsigned int hwType)
{
    N_BitTiming::RTiming timing;
    if (!N_BitTiming::chooseTiming(bitrate, getVykCANClock(hwType), N_BitTiming::kAutoSampleLow,
                                   N_BitTiming::kAutoSampleHigh, timing))
        return false;
    channel.baudrate = bitrate;
    channel.tseg1 = timing.option.tseg1;
    channel.tseg2 = timing.option.tseg2;
    // chooseTiming accepts only jump width 1, so this matches the chosen option. On failure the
    // channel is left untouched.
    channel.swj = 1;
    channel.brp = timing.prescaler;
    return true;
}

unsigned int RBitOption::packed() const
{
    return unsigned(tseg1) << 16 | unsigned(tseg2) << 8 | unsigned(sjw);
}

bool N_BitTiming::chooseTiming(unsigned int bitrate, unsigned int clock, double low, double high, RTiming& timing)
{
    if (bitrate == 0 || clock == 0)
        return false;
    const QList<unsigned int> options = TCANBitOptionAvailDialog::getAvailOption(double(bitrate), clock);
    for (int i = options.size() - 1; i >= 0; --i) {
        RBitOption option;
        RBitOption::retvCANBitOption(options.at(i), option);
        if (option.sjw != 1)
            continue;
        const int quanta = 1 + option.tseg1 + option.tseg2;
        // Sample point = (1 + tseg1) / quanta; tseg1 13 and tseg2 2 give 16 quanta and 14/16 =
        // 0.875.
        const double samplePoint = double(1 + option.tseg1) / quanta;
        if (samplePoint < low || samplePoint > high)
            continue;
        timing.option = option;
        // For example, a clock of 16000000, a rate of 500000 and 16 quanta give 2.0, so the
        // prescaler is 2.
        timing.prescaler = quint32(std::floor(double(clock) / bitrate / quanta + 0.5));
        return true;
    }
    return false;
}

} // namespace NS_CANDriver
