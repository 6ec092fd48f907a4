#pragma once

// The analyser's real-time oscilloscope control: the communication core's
// control, told where the project's CAN database is and whether the device
// runs. One per work context, made with the device control; it keeps the
// chosen value items (the project section "lumacet") while views come and
// go.

#include <bexwall/osccontrol.h>

namespace NS_Brastel {

class TDevControl;

namespace N_OscRTVal {

class TOscControl : public NS_CANDriver::N_OscRTVal::TOscControl
{
    Q_OBJECT

public:
    // The device control is not owned and must outlive the control.
    TOscControl(TDevControl* devControl, QObject* parent);

    NS_CANDriver::TPoolPhyvalDetail const* getPoolPhyvalDetail() const override;
    bool isDevStarted() const override;

private:
    TDevControl* m_devControl;
};

} // namespace N_OscRTVal

} // namespace NS_Brastel
