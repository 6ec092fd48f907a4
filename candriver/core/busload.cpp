/*
 * Estimates each channel's bus load from the adapter's periodic traffic counters. For each
 * channel, frames and bytes of standard and extended frames are turned into bits on the wire. That
 * bit count is divided by the elapsed tick time at the configured baud rate, giving a percentage
 * capped at 100. The previous counters are kept so each report measures from the last one.
 * Bus-info frames are passed to listeners together with a summary packet.
 */
#include <bexwall/busload.h>

#include <bexwall/recvobserver.h>

#include <algorithm>
#include <cmath>

namespace NS_CANDriver {

namespace {

// Frame overhead in bits besides the data, before bit stuffing (taken as
// 10 %), and the interframe space counted per frame.
constexpr int kStdFrameBits = 34;
constexpr int kExtFrameBits = 54;
constexpr double kStuffing = 1.1;
constexpr int kInterframeBits = 10;

int frameBits(int frames, int bytes, int overhead)
{
    // For example, 10 standard frames with 80 bytes give (340 + 640) * 1.1 + 100 = 1178 bits,
    // truncated to a whole number.
    double const bits = (double(frames) * overhead + double(bytes) * 8) * kStuffing + double(frames) * kInterframeBits;
    return static_cast<int>(bits);
}

} // namespace

TBscanBusinfoAssist::TBscanBusinfoAssist() = default;

void TBscanBusinfoAssist::initRecv()
{
    m_counters.clear();
}

int TBscanBusinfoAssist::totalBitCount_st(int frames, int bytes)
{
    return frameBits(frames, bytes, kStdFrameBits);
}

int TBscanBusinfoAssist::totalBitCount_ex(int frames, int bytes)
{
    return frameBits(frames, bytes, kExtFrameBits);
}

int TBscanBusinfoAssist::busload(int bits, int bitRate, int intervalMs)
{
    // A zero or negative interval or rate yields 0 instead of dividing by zero.
    if (intervalMs <= 0 || bitRate <= 0)
        return 0;
    // The interval is converted to seconds; 1178 bits in 100 ms at 125000 bit/s give 9.4, rounded
    // to 9.
    double const load = double(bits) * 100.0 / (double(intervalMs) / 1000.0 * double(bitRate));
    return static_cast<int>(std::min(std::round(load), 100.0));
}

void TBscanBusinfoAssist::retvRecv(NS_Pandrel::RBscanBustracingAll const& counters,
                                   QVector<RBscanConfig> const& channels,
                                   QSet<TBscanBusinfoListening*> const& listeners)
{
    // The adapter's tick is unsigned: the difference is taken modulo 2^32.
    int const elapsed = static_cast<int>(static_cast<quint32>(counters.tick) - static_cast<quint32>(m_counters.tick));
    // Storing the new counters before the loop makes the next call measure from this one; the
    // loads are written into this stored copy that listeners receive.
    m_counters = counters;
    // Only channels present in both the configuration and the counters get a load.
    int const n = std::min(channels.size(), m_counters.channels.size());
    for (int i = 0; i < n; ++i) {
        NS_Pandrel::RBscanBustracing& c = m_counters.channels[i];
        int const bits =
            totalBitCount_ex(c.extCount1, int(c.extBytes1)) + totalBitCount_st(c.stdCount1, int(c.stdBytes1)) +
            totalBitCount_st(c.stdCount2, int(c.stdBytes2)) + totalBitCount_ex(c.extCount2, int(c.extBytes2));
        c.load = busload(bits, int(channels[i].baudrate), elapsed);
    }
    for (TBscanBusinfoListening* listener : listeners)
        listener->notifyBscanBustracing(m_counters);
}

void TBscanBusinfoAssist::retvRecv(NS_Pandrel::TBscanRawpack const& frame, QVector<RBscanConfig> const&,
                                   QSet<TBscanBusinfoListening*> const& listeners)
{
    NS_Pandrel::RBscanBusinfoChannel const info(frame);
    // The summary is a second packet built from the same channel info in summary format; listeners
    // receive it along with the frame.
    NS_Pandrel::TBscanRawpack const summary(info, NS_Pandrel::BUSINFO_FORMAT_SUMMARY);
    for (TBscanBusinfoListening* listener : listeners)
        listener->notifyBscanBusinfo(info, frame, summary);
}

} // namespace NS_CANDriver
