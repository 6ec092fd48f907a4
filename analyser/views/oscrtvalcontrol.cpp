/*
 * Adapts the core oscilloscope control to this analyser. Both the CAN database detail and the
 * device's started state are read from the device control on every call.
 */
#include "views/oscrtvalcontrol.h"

#include "shell/devcontrol.h"

#include <bexwall/commng.h>

namespace NS_Brastel::N_OscRTVal {

TOscControl::TOscControl(TDevControl* devControl, QObject* parent)
    : NS_CANDriver::N_OscRTVal::TOscControl(parent)
    , m_devControl(devControl)
{
}

NS_CANDriver::TPoolPhyvalDetail const* TOscControl::getPoolPhyvalDetail() const
{
    return m_devControl->poolPhyvalDetail();
}

bool TOscControl::isDevStarted() const
{
    return m_devControl->comMng()->isStarted();
}

} // namespace NS_Brastel::N_OscRTVal
