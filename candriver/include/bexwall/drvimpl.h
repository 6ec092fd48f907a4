#pragma once

// The driver thread object. The communication manager creates it inside its
// own thread, where the object lives: its slots, and through them every
// driver operation, run in the manager thread. Its own thread, the driver
// thread, only hosts the current driver's receive object and its event loop.
// It owns the current driver and replaces it when the hardware type changes.

#include <bexwall/bexwall_global.h>
#include <bexwall/cfgdata.h>

#include <pandrel/usrvariant.h>

#include <QSemaphore>
#include <QThread>

#include <array>
#include <atomic>

namespace NS_Pandrel {
class RBscanRawrecord;
class RUsartTxpack;
class TBscanRawpack;
class TUxTsk;
} // namespace NS_Pandrel

namespace NS_CANDriver {

class RTrsMsg;
class TCANDriver;
class TRecvObject;
class TVykInitData;
struct RDbgCANdata;

class BEXWALL_EXPORT TDrvImpl : public QThread
{
    Q_OBJECT

public:
    // Makes the driver of a hardware type. The recorded frames are those the
    // playback driver plays.
    using FDriverMaker = TCANDriver* (*)(RCfgData const& cfg, NS_Pandrel::RBscanRawrecord const* recorded);

    // Creates and opens the driver of the configuration's type and starts the
    // driver thread. `recorded` must outlive the object.
    TDrvImpl(RCfgData const& cfg, NS_Pandrel::RBscanRawrecord const& recorded, QObject* target);
    // Closes the driver, ends the driver thread, deletes the driver.
    ~TDrvImpl() override;

    // Makers of drivers by hardware type code, looked up before the built-in
    // ones; a null maker removes the entry. The codes without any maker get
    // a driver that fails every operation.
    static void setDriverMaker(int hardwareType, FDriverMaker maker);
    // The maker for every code that has no maker of its own.
    static void setDefaultDriverMaker(FDriverMaker maker);
    // Registers the record types that travel through queued connections.
    static void registerMetaTypes();
    // Runs the hardware option dialog over `cfg`, parented to the main
    // frame; true when it was accepted (`cfg` then holds the user's
    // settings). The driver argument is not used.
    static bool setup(RCfgData& cfg, TDrvImpl* driver);

    TCANDriver* driver() const { return m_driver; }

    // Frame transmits the driver refused on a channel (full ring, adapter
    // gone, channel not in use) since the last start; readable from any
    // thread.
    quint64 refusedTransmits(int channel) const;
    // Why the last connect or start failed (the driver's words); read by
    // the caller of a blocking request once it returned.
    QString failureReason() const { return m_failureReason; }

public slots:
    // Same hardware type: the driver takes the new configuration and nothing
    // else happens. Another type: the driver is replaced, opened, and the
    // driver thread restarted with a new receive object.
    void setCANParameter(NS_CANDriver::RCfgData const& cfg);
    void devcnnt(bool* result);
    // Configures and starts the driver, then tells the receive object.
    void devstart(NS_CANDriver::TVykInitData* init);
    void devstop();
    void discnnt();
    void newUxTsk(NS_Pandrel::TUxTsk const& task);
    void newUxTsk(NS_Pandrel::TUxTsk* task, bool* result);
    void transmit(NS_CANDriver::RTrsMsg const& message);
    void transmit(RUsrVariant const& variant);
    void transmit(NS_Pandrel::RUsartTxpack const& pack);
    void dbgTrst(NS_Pandrel::TBscanRawpack const& frame);
    void slotTimeTickElapsed(NS_CANDriver::RDbgCANdata* data);

signals:
    // Start (true) or stop the receive object, waiting for it.
    void sgnlDevstartNotify(bool start, bool* result);
    // The first refused frame transmit since the last start, once.
    void sgnlTrmtRefused(int channel);

protected:
    void run() override;

private:
    static TCANDriver* makeDriver(RCfgData const& cfg, NS_Pandrel::RBscanRawrecord const* recorded);

    TCANDriver* m_driver = nullptr;
    TRecvObject* m_recvObject = nullptr;
    QObject* m_target;
    NS_Pandrel::RBscanRawrecord const* m_recorded;
    // Released by run() once the receive object answers start requests.
    QSemaphore m_recvReady;
    // One counter per possible channel number of a transmit message.
    std::array<std::atomic<quint64>, 256> m_refused{};
    bool m_refusalTold = false;
    QString m_failureReason;
};

} // namespace NS_CANDriver
