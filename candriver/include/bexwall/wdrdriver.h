#pragma once

// The drivers that talk to a real adapter through its device protocol
// object. TCANWdrDriver carries every device operation; its two kinds differ
// in how records come in: TCANWdrDriver_usb opens the device once and runs
// two receive threads that sleep on events the kernel driver sets;
// TCANWdrDriver_cycle opens the device only to connect and is polled every
// 10 ms from the driver thread by its receive object.

#include <bexwall/bexwall_global.h>
#include <bexwall/candriver.h>

#include <QSemaphore>
#include <QThread>

#include <atomic>

namespace NS_HardDriver {
class THardDriver;
class TUsbDriver;
} // namespace NS_HardDriver

namespace NS_CANDriver {

namespace N_USB {
class TCANWdrRecvCANSerialThread;
class TCANWdrRecvRstDataThread;
} // namespace N_USB

class BEXWALL_EXPORT TCANWdrDriver : public TCANDriver
{
public:
    // A device operation that is tried once more on a freshly reopened
    // device when it fails on the open one.
    class BEXWALL_EXPORT TTask
    {
    public:
        virtual bool doRun(TCANWdrDriver* driver) = 0;
        virtual ~TTask();
        bool run(TCANWdrDriver* driver);
    };

    class BEXWALL_EXPORT TTkDevcnnt : public TTask
    {
    public:
        static TTkDevcnnt& getInst();
        bool doRun(TCANWdrDriver* driver) override;
    };

    ~TCANWdrDriver() override;

    // The adapter's device protocol object; owned by the driver.
    virtual NS_HardDriver::THardDriver* getHardDriver() const = 0;

    bool devcnnt() override;
    // No such adapter when the device did not open.
    QString failureReason() const override;
    // Sends the valid channels and serial ports the hardware type has; the
    // first refusal ends it with false.
    bool devcfg(RCfgData const* cfg) override;
    bool devstart(unsigned char mode) override;
    void devstop() override;
    bool transmit(RTrsMsg const& message) override;
    bool transmit(RUsrVariant const& variant) override;
    bool transmit(NS_Pandrel::RUsartTxpack const& pack) override;
    bool handleUxTsk(NS_Pandrel::TUxTsk* task) override;
    // Closes and reopens the device; whether it is usable then.
    bool forceOpenDriver();
};

class BEXWALL_EXPORT TCANWdrDriver_usb : public TCANWdrDriver
{
public:
    TCANWdrDriver_usb();
    // The owner closes the driver first, which ends the receive threads.
    ~TCANWdrDriver_usb() override;

    NS_HardDriver::THardDriver* getHardDriver() const override;
    TRecvObject* makeRecvObject(QObject* target) override;
    // Opens the configuration's device and, once, the two receive threads
    // with their events.
    bool openDriver() override;
    // Ends and deletes the receive threads, closes their events, then the
    // device.
    bool closeDriver() override;
    bool isDrvValid() const override;

    bool hasRecvThreads() const { return m_canThread || m_auxThread; }

private:
    NS_HardDriver::TUsbDriver* m_device;
    N_USB::TCANWdrRecvCANSerialThread* m_canThread = nullptr;
    N_USB::TCANWdrRecvRstDataThread* m_auxThread = nullptr;
    void* m_canEvent = nullptr;
    void* m_auxEvent = nullptr;
};

class BEXWALL_EXPORT TCANWdrDriver_cycle : public TCANWdrDriver
{
public:
    TCANWdrDriver_cycle();
    ~TCANWdrDriver_cycle() override;

    NS_HardDriver::THardDriver* getHardDriver() const override;
    TRecvObject* makeRecvObject(QObject* target) override;
    // The device is opened by connecting and closed by stopping.
    bool openDriver() override;
    bool closeDriver() override;
    bool isDrvValid() const override;
    bool devcnnt() override;
    void devstop() override;

private:
    NS_HardDriver::TUsbDriver* m_device;
};

namespace N_USB {

// A receive thread of an adapter: waits on its event, then drains one ring
// of the device protocol object, which calls the receive object's callbacks
// in this thread. It has no event loop; it ends at the first wake-up after
// tryQuit(), at the latest one pause later, or after a drain that leaves the
// device failed.
class BEXWALL_EXPORT TCANWdrRecvThread : public QThread
{
public:
    // `event` is the address of the driver's variable holding the event. The
    // thread takes no parent: its driver owns it; the last argument only
    // keeps the constructor's form for its callers.
    TCANWdrRecvThread(void** event, NS_HardDriver::TUsbDriver* device, QObject* parentNotTaken);
    ~TCANWdrRecvThread() override;

    // After a drain during which nothing new came the thread lets the ring
    // gather this long before it looks again, so that at a steady rate one
    // wake-up drains a whole batch instead of a transfer or two; a record
    // that finds the thread waiting is drained at once. The ring holds far
    // more than a pause brings.
    static constexpr int GatherMs = 8;
    // Drains in a row that find new records waiting, after which the thread
    // pauses a millisecond.
    static constexpr int BusyDrainsBeforePause = 64;

    // Clears the run flag; the caller then sets the event to wake the thread.
    void tryQuit() { m_run.store(false, std::memory_order_release); }
    // Waits until the thread has handed its event to the device protocol
    // object. Handing it over switches delivery off, so it must be done
    // before the device can be started.
    void waitEventRegistered();

protected:
    void run() override;
    // Hands the event to the device protocol object.
    virtual void registerEvent() = 0;
    // Drains the ring.
    virtual void query() = 0;

    NS_HardDriver::TUsbDriver* m_device;
    // Cleared in the manager thread, read in this one.
    std::atomic<bool> m_run{true};
    void** m_event;
    QSemaphore m_registered;
};

// CAN records; runs at the highest priority.
class BEXWALL_EXPORT TCANWdrRecvCANSerialThread : public TCANWdrRecvThread
{
public:
    using TCANWdrRecvThread::TCANWdrRecvThread;

protected:
    void registerEvent() override;
    void query() override;
};

// Auxiliary records: bus tracing, serial packs, flag display.
class BEXWALL_EXPORT TCANWdrRecvRstDataThread : public TCANWdrRecvThread
{
public:
    using TCANWdrRecvThread::TCANWdrRecvThread;

protected:
    void registerEvent() override;
    void query() override;
};

} // namespace N_USB

} // namespace NS_CANDriver
