#pragma once

// The driver interface: one object per opened adapter kind. It opens and
// closes the device, connects, configures, starts and stops it, transmits
// frames, serial packs and user variants, runs device tasks and makes the
// receive object that turns the device's records into events for the
// communication manager. Every operation runs in the manager thread.

#include <bexwall/bexwall_global.h>
#include <bexwall/cfgdata.h>

#include <pandrel/bscanrawpack.h>
#include <pandrel/usrvariant.h>

#include <QList>
#include <QVector>

class QObject;

namespace NS_Pandrel {
struct RBscanConfig;
class RUsartTxpack;
class TUxTsk;
} // namespace NS_Pandrel

namespace NS_CANDriver {

class RTrsMsg;
class TRecvObject;

// What one time tick of a simulated adapter yields: the queued frames and
// whether a new second has begun. A vector, so a tick's frames are one block,
// not one allocation each.
struct BEXWALL_EXPORT RDbgCANdata
{
    QVector<NS_Pandrel::TBscanRawpack> frames;
    bool newSecond = false;
};

class BEXWALL_EXPORT TCANDriver
{
public:
    TCANDriver();
    virtual ~TCANDriver();

    // A new receive object posting to `target`; the caller owns it.
    virtual TRecvObject* makeRecvObject(QObject* target) = 0;
    virtual bool isDrvValid() const = 0;
    // Takes a copy of the configuration.
    virtual void setCfgParameter(RCfgData const& cfg);
    virtual bool openDriver() = 0;
    virtual bool closeDriver() = 0;
    virtual void timeTickElapsed(RDbgCANdata* data);
    virtual void dbgTrst(NS_Pandrel::TBscanRawpack const& frame);
    virtual bool devcnnt() = 0;
    // Why the last connect or start failed, in words for the user; empty
    // when the driver cannot tell.
    virtual QString failureReason() const;
    // A null configuration means the driver's own.
    virtual bool devcfg(RCfgData const* cfg) = 0;
    virtual bool devstart(unsigned char mode) = 0;
    virtual void devstop() = 0;
    virtual bool transmit(RTrsMsg const& message) = 0;
    virtual bool transmit(RUsrVariant const& variant) = 0;
    virtual bool transmit(NS_Pandrel::RUsartTxpack const& pack) = 0;
    // Fills the task's response in place.
    virtual bool handleUxTsk(NS_Pandrel::TUxTsk* task) = 0;

    // The device's record of configured channel `channel`; the low-speed
    // flag only where the running program (or the given one) offers
    // low-speed CAN on that channel.
    static void convertBscanOption(NS_Pandrel::RBscanConfig& out, RBscanConfig const& in, int channel);
    static void convertBscanOption(NS_Pandrel::RBscanConfig& out, RBscanConfig const& in, int channel,
                                   RAppProfile const& profile);

    RCfgData const& cfgData() const { return m_cfg; }
    int hardwareType() const { return m_cfg.hardParameter.type; }

protected:
    RCfgData m_cfg;

private:
    TCANDriver(TCANDriver const&) = delete;
    TCANDriver& operator=(TCANDriver const&) = delete;
};

} // namespace NS_CANDriver
