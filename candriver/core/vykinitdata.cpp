/*
 * Constructs TVykInitData with its program type and time tick, not yet started.
 */
#include <bexwall/vykinitdata.h>

namespace NS_CANDriver {

TTimeTick::~TTimeTick() = default;

TVykInitData::TVykInitData(EVykProgType type, TTimeTick* timeTick)
    : progType(type)
    , started(false)
    , timeTick(timeTick)
{
}

} // namespace NS_CANDriver
