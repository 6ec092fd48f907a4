#pragma once

// The ISO 15765-2 request controller of the communication manager. It sees
// every received data frame and sends its frames through the manager's
// frame transmit. This form serves no requests yet: each request is answered
// at once as unanswered, so no requester waits for ever.

#include <bexwall/bexwall_global.h>

namespace NS_Pandrel {
class RObdApppack;
class TBscanRawpack;
class TObdListener;
} // namespace NS_Pandrel

namespace NS_CANDriver {

class TCANTransmitter;

class BEXWALL_EXPORT TObdControl
{
public:
    // Result given to a requester whose request got no response.
    static constexpr int NoResponse = -2;

    explicit TObdControl(TCANTransmitter* transmitter);
    virtual ~TObdControl();

    virtual void start();
    virtual void stop();
    virtual void dataArrived(NS_Pandrel::TBscanRawpack const& frame);
    virtual void append(NS_Pandrel::RObdApppack const& request, NS_Pandrel::TObdListener* listener);

    bool isStarted() const { return m_started; }

protected:
    TCANTransmitter* transmitter() const { return m_transmitter; }

private:
    TCANTransmitter* m_transmitter;
    bool m_started = false;
};

} // namespace NS_CANDriver
