#pragma once

// The switch values of one payload, each decoded once for all the targets
// whose switch coding is the same: a message's items decode one frame
// through one cache, cleared before every new payload. Holds no allocation;
// past a few distinct switches the rest decode each time.

#include <quillon/quillon_global.h>

#include <QVector>

namespace NS_UTLib {

class IDataDetail_multiplexer;
class TMultiplexer;

class QUILLON_EXPORT TMswValueCache
{
public:
    void clear() { m_count = 0; }
    // The target's decoded value while its switch value lies in one of its
    // conditions, otherwise inactiveValue; a signal that is no target is
    // always present. The same as target.value(payload, inactiveValue).
    double targetValue(IDataDetail_multiplexer const& target, QVector<unsigned char> const& payload,
                       double inactiveValue);

private:
    // The switch value of `coding` in `payload`, rounded as a target's
    // presence test rounds it.
    double switchValue(TMultiplexer const& coding, QVector<unsigned char> const& payload);

    struct REntry
    {
        TMultiplexer const* coding;
        double value;
    };
    static constexpr int Capacity = 4;
    REntry m_entries[Capacity];
    int m_count = 0;
};

} // namespace NS_UTLib
