#include <quillon/mswvaluecache.h>

#include <quillon/multiplexer.h>

#include <climits>
#include <cmath>

namespace NS_UTLib {

namespace {

// Same field placement and scaling: both decode any payload alike.
bool sameCoding(TMultiplexer const& a, TMultiplexer const& b)
{
    return a.getBytePos() == b.getBytePos() && a.getBitPos() == b.getBitPos() && a.getLen() == b.getLen() &&
           a.getLsb() == b.getLsb() && a.getOffset() == b.getOffset() && a.getByteOrder() == b.getByteOrder() &&
           a.getBsNumType() == b.getBsNumType();
}

} // namespace

double TMswValueCache::switchValue(TMultiplexer const& coding, QVector<unsigned char> const& payload)
{
    for (int i = 0; i < m_count; ++i) {
        if (m_entries[i].coding == &coding || sameCoding(*m_entries[i].coding, coding))
            return m_entries[i].value;
    }
    // Rounded halves upward, as the target's own test rounds.
    double const value = std::floor(coding.value(payload) + 0.5);
    if (m_count < Capacity)
        m_entries[m_count++] = {&coding, value};
    return value;
}

double TMswValueCache::targetValue(IDataDetail_multiplexer const& target, QVector<unsigned char> const& payload,
                                   double inactiveValue)
{
    if (target.getDataDetailType() == DDT_TARGET) {
        double const value = switchValue(target.getMultiplexer(), payload);
        // Conditions hold ints: a value outside their range (or none) lies in
        // none of them.
        if (!(value >= double(INT_MIN) && value <= double(INT_MAX)) || !target.shouldActvForMswCondition(int(value)))
            return inactiveValue;
    }
    return target.value(payload);
}

} // namespace NS_UTLib
