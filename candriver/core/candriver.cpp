#include <bexwall/candriver.h>

namespace NS_CANDriver {

TCANDriver::TCANDriver() = default;

TCANDriver::~TCANDriver() = default;

void TCANDriver::setCfgParameter(RCfgData const& cfg)
{
    m_cfg = cfg;
}

void TCANDriver::timeTickElapsed(RDbgCANdata*)
{
}

void TCANDriver::dbgTrst(NS_Pandrel::TBscanRawpack const&)
{
}

} // namespace NS_CANDriver
