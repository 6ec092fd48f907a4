#pragma once

// Receive objects: made by a driver inside the driver thread, they take the
// records the device side hands them, wrap each in an event and post it, at
// the lowest priority, to the communication manager.

#include <bexwall/bexwall_global.h>

#include <QObject>

class QEvent;

namespace NS_Pandrel {
class TBscanRawpack;
}

namespace NS_CANDriver {

class TCANVirtualDriver;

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
// and stop the delivery timer.
class BEXWALL_EXPORT TROVirtual : public TRecvObject
{
    Q_OBJECT

public:
    TROVirtual(QObject* target, TCANVirtualDriver* driver);
    ~TROVirtual() override;

    // The driver's frame callback: posts the frame to the target.
    static void recv_can_data_callback(NS_Pandrel::TBscanRawpack const& frame, TROVirtual* self);

public slots:
    void devstart(bool start, bool* result) override;

signals:
    void sgnlStartTimer();
    void sgnlStopTimer();

private:
    TCANVirtualDriver* m_driver;
};

} // namespace NS_CANDriver
