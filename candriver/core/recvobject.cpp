#include <bexwall/recvobject.h>

#include <bexwall/virtualdriver.h>
#include <bexwall/wdrdriver.h>

#include <wiskett/harddriver.h>

#include <gvxclass/application.h>
#include <pandrel/recordevents.h>

#include <QThread>
#include <QTimerEvent>

namespace NS_CANDriver {

TRecvObject::TRecvObject(QObject* target)
    : QObject(nullptr)
    , m_target(target)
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
    : TRecvObject(target)
    , m_driver(driver)
{
    // The driver lives in the manager thread, this object in the driver
    // thread: the timer is started and stopped in its own thread.
    connect(this, &TROVirtual::sgnlStartTimer, driver, &TCANVirtualDriver::startTimer, Qt::QueuedConnection);
    connect(this, &TROVirtual::sgnlStopTimer, driver, &TCANVirtualDriver::stopTimer, Qt::QueuedConnection);
    m_batch.reserve(BatchReserve);
}

TROVirtual::~TROVirtual() = default;

void TROVirtual::recv_can_data_callback(NS_Pandrel::TBscanRawpack const& frame, TROVirtual* self)
{
    // Gathered until the tick ends: one event and one wake-up of the
    // manager's thread per tick, not per frame.
    self->m_batch.append(frame);
}

void TROVirtual::recv_can_drained_callback(TROVirtual* self)
{
    if (!self || self->m_batch.isEmpty())
        return;
    if (self->m_batch.size() == 1)
        self->postFrame(self->m_batch.constFirst());
    else
        self->postToTarget(new NS_Pandrel::TEvtCANdata(self->m_batch));
    self->m_batch.resize(0);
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

// ---- real adapters ----

namespace NS_CANDriver {

TROVykBoard::TROVykBoard(QObject* target, TCANWdrDriver* driver)
    : TRecvObject(target)
    , m_driver(driver)
{
    NS_HardDriver::THardDriver* device = driver->getHardDriver();
    device->setFlagDisplayCBackFunction(&TROVykBoard::flag_display_cback_function, this);
    device->setBscanRawpackCBackFunction(&TROVykBoard::bscan_rawpack_callback, this);
    device->setUsartRawpackCBackFunction(&TROVykBoard::usart_rawpack_callback, this);
    device->setBscanBustracingCBackFunction(&TROVykBoard::bscan_bustracing_cback_function, this);
    device->setBscanDrainedCBackFunction(&TROVykBoard::bscan_drained_callback, this);
    device->setDeviceLostCBackFunction(&TROVykBoard::device_lost_callback, this);
    m_batch.reserve(BatchReserve);
}

TROVykBoard::~TROVykBoard()
{
    TROVykBoard::devstart(false, nullptr);
    NS_HardDriver::THardDriver* device = m_driver->getHardDriver();
    device->setFlagDisplayCBackFunction(nullptr, nullptr);
    device->setBscanRawpackCBackFunction(nullptr, nullptr);
    device->setUsartRawpackCBackFunction(nullptr, nullptr);
    device->setBscanBustracingCBackFunction(nullptr, nullptr);
    device->setBscanDrainedCBackFunction(nullptr, nullptr);
    device->setDeviceLostCBackFunction(nullptr, nullptr);
}

void TROVykBoard::devstart(bool start, bool*)
{
    if (start)
        m_removalPosted.store(false);
    m_started.store(start);
    if (start)
        return;
    // A callback that saw the flag set may still be posting: once this
    // returns, nothing more reaches the target.
    while (m_delivering.load() != 0)
        QThread::yieldCurrentThread();
}

bool TROVykBoard::enterDelivery(void* context)
{
    auto* self = static_cast<TROVykBoard*>(context);
    if (!self)
        return false;
    // Announced before the flag is read, so that the stop either sees this
    // callback or the callback sees the stop (both sequentially consistent).
    self->m_delivering.fetch_add(1);
    if (self->m_started.load())
        return true;
    self->m_delivering.fetch_sub(1);
    return false;
}

void TROVykBoard::leaveDelivery()
{
    m_delivering.fetch_sub(1);
}

void TROVykBoard::flag_display_cback_function(RFlagDisplay const& item, void* context)
{
    if (!enterDelivery(context))
        return;
    auto* self = static_cast<TROVykBoard*>(context);
    self->postToTarget(new NS_Pandrel::TEvtRstData(item));
    self->leaveDelivery();
}

void TROVykBoard::bscan_rawpack_callback(NS_Pandrel::TBscanRawpack const& frame, void* context)
{
    if (!enterDelivery(context))
        return;
    // Gathered until the drain ends: one event and one wake-up of the
    // manager's thread per drain, not per frame.
    auto* self = static_cast<TROVykBoard*>(context);
    self->m_batch.append(frame);
    self->leaveDelivery();
}

void TROVykBoard::bscan_drained_callback(void* context)
{
    auto* self = static_cast<TROVykBoard*>(context);
    if (!self || self->m_batch.isEmpty())
        return;
    // Frames of a drain that a stop overtook are dropped with it.
    if (enterDelivery(context)) {
        self->postToTarget(new NS_Pandrel::TEvtCANdata(self->m_batch));
        self->leaveDelivery();
    }
    self->m_batch.resize(0);
}

void TROVykBoard::device_lost_callback(void* context)
{
    if (!enterDelivery(context))
        return;
    // Whoever found it, the manager hears it once per start.
    auto* self = static_cast<TROVykBoard*>(context);
    if (!self->m_removalPosted.exchange(true))
        self->postToTarget(new QEvent(QEvent::Type(NS_Pandrel::EVT_DEVICE_REMOVED)));
    self->leaveDelivery();
}

void TROVykBoard::usart_rawpack_callback(NS_Pandrel::RUsartRxpack const& pack, void* context)
{
    if (!enterDelivery(context))
        return;
    auto* self = static_cast<TROVykBoard*>(context);
    self->postToTarget(new NS_Pandrel::TEvtUsartRxpack(pack));
    self->leaveDelivery();
}

void TROVykBoard::bscan_bustracing_cback_function(NS_Pandrel::RBscanBustracingAll const& counters, void* context)
{
    if (!enterDelivery(context))
        return;
    auto* self = static_cast<TROVykBoard*>(context);
    self->postToTarget(new NS_Pandrel::TEvtBscanBustracing(counters));
    self->leaveDelivery();
}

TROVykBoard_cycle::TROVykBoard_cycle(QObject* target, TCANWdrDriver* driver)
    : TROVykBoard(target, driver)
{
}

TROVykBoard_cycle::~TROVykBoard_cycle() = default;

void TROVykBoard_cycle::devstart(bool start, bool* result)
{
    TROVykBoard::devstart(start, result);
    if (start && m_timerId < 1) {
        m_timerId = startTimer(PollIntervalMs);
    } else if (!start && m_timerId > 0) {
        killTimer(m_timerId);
        m_timerId = -1;
    }
}

void TROVykBoard_cycle::timerEvent(QTimerEvent* event)
{
    QObject::timerEvent(event);
    if (event->timerId() != m_timerId)
        return;
    NS_HardDriver::THardDriver* device = driver()->getHardDriver();
    device->queryBscanRawpack();
    device->queryAuxRawpack();
}

} // namespace NS_CANDriver
