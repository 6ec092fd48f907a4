#pragma once

// Bus load from the adapter's bus statistics, handed with the statistics to
// the bus-information listeners. Runs in the GUI thread, fed by the
// communication manager.

#include <bexwall/bexwall_global.h>
#include <bexwall/cfgdata.h>

#include <pandrel/bscaninfo.h>

#include <QSet>
#include <QVector>

namespace NS_CANDriver {

class TBscanBusinfoListening;

class BEXWALL_EXPORT TBscanBusinfoAssist
{
public:
    TBscanBusinfoAssist();

    // Zeroes the stored counters: the first interval after a start is
    // measured from time 0.
    void initRecv();
    void joinRecv() {}
    void tmntRecv() {}

    // Bus-tracing counters of all channels: computes each configured
    // channel's load and hands the counters to every listener.
    void retvRecv(NS_Pandrel::RBscanBustracingAll const& counters, QVector<RBscanConfig> const& channels,
                  QSet<TBscanBusinfoListening*> const& listeners);
    // One channel's statistics record: decoded, encoded again in the summary
    // layout, and handed to every listener.
    void retvRecv(NS_Pandrel::TBscanRawpack const& frame, QVector<RBscanConfig> const& channels,
                  QSet<TBscanBusinfoListening*> const& listeners);

    // Bits on the bus of n standard or extended frames carrying b data bytes.
    static int totalBitCount_st(int frames, int bytes);
    static int totalBitCount_ex(int frames, int bytes);
    // Percent of the bit rate used over the interval, at most 100; 0 when
    // the interval or the bit rate is not positive.
    static int busload(int bits, int bitRate, int intervalMs);

    NS_Pandrel::RBscanBustracingAll const& counters() const { return m_counters; }

private:
    NS_Pandrel::RBscanBustracingAll m_counters;
};

} // namespace NS_CANDriver
