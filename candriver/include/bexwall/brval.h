#pragma once

// The bit rate of each channel as the log formats write it into their heads,
// and the record filter of a log load.

#include <bexwall/bexwall_global.h>

#include <QMap>

namespace NS_Pandrel {
class RBscanRawrecord;
}

namespace NS_CANDriver {

class RCfgData;

// Which records a log load keeps: 0 every record; any other value drops the
// error frames and bus statistics (identifier words above 0x1FFFFFFF) where
// the format's loader can tell them apart.
enum EPassLogfilter : int {
    PASS_LOGFILTER_ALL = 0,
    PASS_LOGFILTER_FRAMES = 1,
};

// Channel index (0-based) to bit rate in bit/s. Implicitly shared: copies
// are cheap. A channel without an entry is "missing"; each format says how
// it writes one.
class BEXWALL_EXPORT TBrVal
{
public:
    TBrVal() = default;
    TBrVal(NS_Pandrel::RBscanRawrecord const& record);
    // `record` must not be null.
    TBrVal(NS_Pandrel::RBscanRawrecord const* record);
    // The channels whose configuration is marked valid, by their index in the
    // configuration's channel list (so the map can have gaps). A null
    // configuration gives an empty map.
    TBrVal(RCfgData const* config);

    QMap<qint32, quint32> const& map() const { return m_map; }
    bool contains(qint32 channel) const { return m_map.contains(channel); }
    // The bit rate of a channel, or `missing` without an entry.
    quint32 value(qint32 channel, quint32 missing = 0) const { return m_map.value(channel, missing); }
    void insert(qint32 channel, quint32 bitRate) { m_map.insert(channel, bitRate); }
    bool isEmpty() const { return m_map.isEmpty(); }

private:
    QMap<qint32, quint32> m_map;
};

} // namespace NS_CANDriver
