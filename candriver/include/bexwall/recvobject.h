#pragma once

// Receive objects: made by a driver inside the driver thread, they take the
// records the device side hands them, wrap each in an event and post it, at
// the lowest priority, to the communication manager. The frames of one
// drain of an adapter's CAN ring, or of one tick of the virtual adapter,
// travel together in one event.

#include <bexwall/bexwall_global.h>

#include <pandrel/bscanrawpack.h>

#include <QObject>
#include <QVector>

#include <atomic>

class QEvent;
class QTimerEvent;
struct RFlagDisplay;

namespace NS_Pandrel {
class RBscanBustracingAll;
class RUsartRxpack;
class TBscanRawpack;
} // namespace NS_Pandrel

namespace NS_CANDriver {

class TCANVirtualDriver;
class TCANWdrDriver;

class BEXWALL_EXPORT TRecvObject : public QObject
{
    Q_OBJECT

public:
    explicit TRecvObject(QObject* target);
    ~TRecvObject() override;

    QObject* target() const { return m_target; }

public slots:
    // Start (true) or stop delivering. Runs in the driver thread while the
    // manager thread waits; `result` is the start result, which no receive
    // object changes.
    virtual void devstart(bool start, bool* result) = 0;

protected:
    // Posts at the lowest priority to the target; Qt owns the event.
    void postToTarget(QEvent* event) const;
    void postFrame(NS_Pandrel::TBscanRawpack const& frame) const;

private:
    QObject* m_target;
};

// Receive object of the virtual adapter: registers its frame callback with
// the driver while started and asks the driver, in its own thread, to start
// and stop the delivery timer. The frames of one tick are gathered and go
// out in one event when the tick ends.
class BEXWALL_EXPORT TROVirtual : public TRecvObject
{
    Q_OBJECT

public:
    TROVirtual(QObject* target, TCANVirtualDriver* driver);
    ~TROVirtual() override;

    // Frames one tick can bring: the driver's whole ring.
    static constexpr int BatchReserve = 100;

    // The driver's frame callback: adds the frame to the tick's batch.
    static void recv_can_data_callback(NS_Pandrel::TBscanRawpack const& frame, TROVirtual* self);
    // The end of a tick: its frames go out in one event. A null object or an
    // empty batch does nothing.
    static void recv_can_drained_callback(TROVirtual* self);

public slots:
    void devstart(bool start, bool* result) override;

signals:
    void sgnlStartTimer();
    void sgnlStopTimer();

private:
    TCANVirtualDriver* m_driver;
    // Frames of the tick under way; only the driver's thread touches them.
    QVector<NS_Pandrel::TBscanRawpack> m_batch;
};

// Receive object of a real adapter. Its callbacks run in whatever thread
// the device protocol object drains its rings in (the USB receive threads,
// or the driver thread when polled); between the start and the stop
// notification they post every record, outside it they drop them. An
// adapter found gone in that time is posted once per start, as an event of
// type NS_Pandrel::EVT_DEVICE_REMOVED behind the records before it.
class BEXWALL_EXPORT TROVykBoard : public TRecvObject
{
    Q_OBJECT

public:
    // Registers the callbacks with the driver's device protocol object.
    TROVykBoard(QObject* target, TCANWdrDriver* driver);
    // Withdraws the callbacks. The driver's receive threads must have ended
    // (the driver closed) before: withdrawing does not wait for a drain
    // under way.
    ~TROVykBoard() override;

    // Frames one drain usually brings, room kept for them.
    static constexpr int BatchReserve = 64;

    bool isStarted() const { return m_started.load(); }

    static void flag_display_cback_function(RFlagDisplay const& item, void* context);
    static void bscan_rawpack_callback(NS_Pandrel::TBscanRawpack const& frame, void* context);
    static void usart_rawpack_callback(NS_Pandrel::RUsartRxpack const& pack, void* context);
    static void bscan_bustracing_cback_function(NS_Pandrel::RBscanBustracingAll const& counters, void* context);
    // The end of a drain of the CAN ring: its frames go out in one event.
    static void bscan_drained_callback(void* context);
    // The device protocol object found the adapter gone: a ring read-out
    // on a receive thread, or a task or control request on the driver
    // thread, whichever met it first.
    static void device_lost_callback(void* context);

public slots:
    // Stopping returns once no callback is posting any more.
    void devstart(bool start, bool* result) override;

protected:
    TCANWdrDriver* driver() const { return m_driver; }

private:
    // True when the callback may post; it then ends with leaveDelivery().
    static bool enterDelivery(void* context);
    void leaveDelivery();

    TCANWdrDriver* m_driver;
    // Written in the driver thread, read in the receive threads.
    std::atomic<bool> m_started{false};
    // Callbacks between their flag test and the end of their post.
    std::atomic<int> m_delivering{0};
    // The removal of this start has been posted.
    std::atomic<bool> m_removalPosted{false};
    // Frames of the drain under way; only the draining thread touches them.
    QVector<NS_Pandrel::TBscanRawpack> m_batch;
};

// Receive object of a polled adapter: while started, a 10 ms timer of the
// driver thread drains both rings.
class BEXWALL_EXPORT TROVykBoard_cycle : public TROVykBoard
{
    Q_OBJECT

public:
    static constexpr int PollIntervalMs = 10;

    TROVykBoard_cycle(QObject* target, TCANWdrDriver* driver);
    ~TROVykBoard_cycle() override;

    int pollTimerId() const { return m_timerId; }

public slots:
    void devstart(bool start, bool* result) override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    int m_timerId = -1;
};

} // namespace NS_CANDriver
