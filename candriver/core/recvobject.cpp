#include <bexwall/recvobject.h>

#include <bexwall/virtualdriver.h>

#include <gvxclass/application.h>
#include <pandrel/recordevents.h>

namespace NS_CANDriver {

TRecvObject::TRecvObject(QObject* target)
    : QObject(nullptr), m_target(target)
{
}

TRecvObject::~TRecvObject() = default;

void TRecvObject::postToTarget(QEvent* event) const
{
    NS_GvxClass::TApplication::postEventByOrder(m_target, event);
}

void TRecvObject::postFrame(NS_Pandrel::TBscanRawpack const& frame) const
{
    postToTarget(new NS_Pandrel::TEvtCANdata(frame));
}

TROVirtual::TROVirtual(QObject* target, TCANVirtualDriver* driver)
    : TRecvObject(target), m_driver(driver)
{
    // The driver lives in the manager thread, this object in the driver
    // thread: the timer is started and stopped in its own thread.
    connect(this, &TROVirtual::sgnlStartTimer, driver, &TCANVirtualDriver::startTimer, Qt::QueuedConnection);
    connect(this, &TROVirtual::sgnlStopTimer, driver, &TCANVirtualDriver::stopTimer, Qt::QueuedConnection);
}

TROVirtual::~TROVirtual() = default;

void TROVirtual::recv_can_data_callback(NS_Pandrel::TBscanRawpack const& frame, TROVirtual* self)
{
    self->postFrame(frame);
}

void TROVirtual::devstart(bool start, bool*)
{
    // The manager thread, which owns the driver, waits while this runs.
    if (start) {
        m_driver->setCANdataRecvCallBack(&TROVirtual::recv_can_data_callback, this);
        emit sgnlStartTimer();
    } else {
        emit sgnlStopTimer();
        m_driver->setCANdataRecvCallBack(nullptr, nullptr);
    }
}

} // namespace NS_CANDriver
