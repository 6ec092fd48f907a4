#pragma once

// The J1939 sender of the communication manager. This form sends every
// application message as one frame of its first 8 bytes through the
// manager's frame transmit; multi-packet transfers are not made yet.

#include <bexwall/bexwall_global.h>

namespace NS_Pandrel {
class TAppcanProperty_j1939tx;
class TAppcanRawpack;
class TBscanRawpack;
} // namespace NS_Pandrel

namespace NS_CANDriver {

class TComMng;

class BEXWALL_EXPORT TTxj1939
{
public:
    explicit TTxj1939(TComMng* manager);
    virtual ~TTxj1939();

    virtual void start();
    virtual void stop();
    virtual void dataArrived(NS_Pandrel::TBscanRawpack const& frame);
    virtual void append(NS_Pandrel::TAppcanRawpack const& message,
                        NS_Pandrel::TAppcanProperty_j1939tx const& property);

    bool isStarted() const { return m_started; }

protected:
    TComMng* manager() const { return m_manager; }

private:
    TComMng* m_manager;
    bool m_started = false;
};

} // namespace NS_CANDriver
