#include <bexwall/wdrdriver.h>

#include <bexwall/recvobject.h>
#include <bexwall/trsmsg.h>

#include <wiskett/harddriver.h>

#include <pandrel/bscandevcfg.h>
#include <pandrel/usartpack.h>

#include <platformwin32/win32api.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>

namespace NS_CANDriver {

// ---- the device operations ----

TCANWdrDriver::TTask::~TTask() = default;

bool TCANWdrDriver::TTask::run(TCANWdrDriver* driver)
{
    if (driver->isDrvValid() && doRun(driver))
        return true;
    // A device that fails on an open handle gets one more try on a fresh one.
    if (driver->forceOpenDriver())
        return doRun(driver);
    return false;
}

TCANWdrDriver::TTkDevcnnt& TCANWdrDriver::TTkDevcnnt::getInst()
{
    static TTkDevcnnt instance;
    return instance;
}

bool TCANWdrDriver::TTkDevcnnt::doRun(TCANWdrDriver* driver)
{
    return driver->getHardDriver()->devcnnt();
}

TCANWdrDriver::~TCANWdrDriver() = default;

bool TCANWdrDriver::devcnnt()
{
    return TTkDevcnnt::getInst().run(this);
}

QString TCANWdrDriver::failureReason() const
{
    if (isDrvValid())
        return QString();
    return QCoreApplication::translate("NS_CANDriver::TCANDriver", "no such adapter found");
}

bool TCANWdrDriver::devcfg(RCfgData const* cfg)
{
    RCfgData const& data = cfg ? *cfg : m_cfg;
    NS_HardDriver::THardDriver* device = getHardDriver();
    unsigned int const type = static_cast<unsigned int>(data.hardParameter.type);

    int const channels = std::min(RCfgData::DEV_COUNT_BSCAN(type), data.bscanConfigs.size());
    for (int i = 0; i < channels; ++i) {
        RBscanConfig const& channel = data.bscanConfigs[i];
        if (!channel.valid)
            continue;
        NS_Pandrel::RBscanConfig record;
        convertBscanOption(record, channel, i);
        if (!device->devcfg(i, record, channel.pss_property))
            return false;
    }
    for (int k = 0; k < 4; ++k) {
        auto const link = static_cast<NS_Pandrel::EUsartHardlink>(k);
        QVector<NS_Pandrel::RUsartConfig> const* ports = data.usartList(link);
        if (!ports)
            continue;
        int const count = std::min(RCfgData::DEV_USART_COUNT(link, type), ports->size());
        for (int j = 0; j < count; ++j) {
            NS_Pandrel::RUsartConfig const& port = ports->at(j);
            if (port.valid && !device->devcfg(j, port, link))
                return false;
        }
    }
    return true;
}

bool TCANWdrDriver::devstart(unsigned char mode)
{
    return getHardDriver()->devstart(mode);
}

void TCANWdrDriver::devstop()
{
    getHardDriver()->devstop();
}

bool TCANWdrDriver::transmit(RTrsMsg const& message)
{
    return getHardDriver()->devTxBscan(message.getID(), message.getChannel(), message.isExtended() ? 1 : 0,
                                       message.rawDataConst(), message.getLength());
}

bool TCANWdrDriver::transmit(RUsrVariant const& variant)
{
    return getHardDriver()->devTxUsrVariant(variant);
}

bool TCANWdrDriver::transmit(NS_Pandrel::RUsartTxpack const& pack)
{
    return getHardDriver()->devTxUsart(pack);
}

bool TCANWdrDriver::handleUxTsk(NS_Pandrel::TUxTsk* task)
{
    return getHardDriver()->handleUxTsk(task);
}

bool TCANWdrDriver::forceOpenDriver()
{
    closeDriver();
    openDriver();
    return isDrvValid();
}

// ---- event-driven ----

namespace {

// A manual-reset event, not signalled, without name; null on failure.
void* newEvent()
{
    return NS_Win32::CreateEventW(nullptr, NS_Win32::TRUE, NS_Win32::FALSE, nullptr);
}

template <typename Thread>
void startRecvThread(Thread*& thread, void*& event, NS_HardDriver::TUsbDriver* device, QThread::Priority priority)
{
    if (thread)
        return;
    event = newEvent();
    thread = new Thread(&event, device, nullptr);
    thread->start(priority);
    thread->waitEventRegistered();
}

template <typename Thread>
void stopRecvThread(Thread*& thread, void*& event)
{
    if (!thread)
        return;
    // The flag first: the thread woken by the event drains once more and
    // then sees it.
    thread->tryQuit();
    NS_Win32::SetEvent(event);
    thread->quit();
    thread->wait();
    NS_Win32::CloseHandle(event);
    event = nullptr;
    delete thread;
    thread = nullptr;
}

} // namespace

TCANWdrDriver_usb::TCANWdrDriver_usb()
    : m_device(new NS_HardDriver::TUsbDriver)
{
}

TCANWdrDriver_usb::~TCANWdrDriver_usb()
{
    // Normally closed already; never leave a thread draining a deleted
    // device.
    stopRecvThread(m_canThread, m_canEvent);
    stopRecvThread(m_auxThread, m_auxEvent);
    delete m_device;
}

NS_HardDriver::THardDriver* TCANWdrDriver_usb::getHardDriver() const
{
    return m_device;
}

TRecvObject* TCANWdrDriver_usb::makeRecvObject(QObject* target)
{
    return new TROVykBoard(target, this);
}

bool TCANWdrDriver_usb::openDriver()
{
    if (m_device->open(m_cfg.getDrvLink(), true)) {
        startRecvThread(m_canThread, m_canEvent, m_device, QThread::HighestPriority);
        startRecvThread(m_auxThread, m_auxEvent, m_device, QThread::InheritPriority);
    }
    return isDrvValid();
}

bool TCANWdrDriver_usb::closeDriver()
{
    stopRecvThread(m_canThread, m_canEvent);
    stopRecvThread(m_auxThread, m_auxEvent);
    m_device->close();
    return true;
}

bool TCANWdrDriver_usb::isDrvValid() const
{
    return m_device->isValid();
}

// ---- polled ----

TCANWdrDriver_cycle::TCANWdrDriver_cycle()
    : m_device(new NS_HardDriver::TUsbDriver)
{
}

TCANWdrDriver_cycle::~TCANWdrDriver_cycle()
{
    delete m_device;
}

NS_HardDriver::THardDriver* TCANWdrDriver_cycle::getHardDriver() const
{
    return m_device;
}

TRecvObject* TCANWdrDriver_cycle::makeRecvObject(QObject* target)
{
    return new TROVykBoard_cycle(target, this);
}

bool TCANWdrDriver_cycle::openDriver()
{
    return true;
}

bool TCANWdrDriver_cycle::closeDriver()
{
    return true;
}

bool TCANWdrDriver_cycle::isDrvValid() const
{
    return m_device->isValid();
}

bool TCANWdrDriver_cycle::devcnnt()
{
    m_device->close();
    if (m_device->open(m_cfg.getDrvLink(), true))
        return TCANWdrDriver::devcnnt();
    return isDrvValid();
}

void TCANWdrDriver_cycle::devstop()
{
    TCANWdrDriver::devstop();
    m_device->close();
}

// ---- receive threads ----

namespace N_USB {

TCANWdrRecvThread::TCANWdrRecvThread(void** event, NS_HardDriver::TUsbDriver* device, QObject*)
    : QThread(nullptr)
    , m_device(device)
    , m_event(event)
{
}

TCANWdrRecvThread::~TCANWdrRecvThread() = default;

void TCANWdrRecvThread::waitEventRegistered()
{
    m_registered.acquire();
}

void TCANWdrRecvThread::run()
{
    registerEvent();
    m_registered.release();
    // Each wake-up drains everything pending, then the thread gathers for a
    // moment before it waits again: at a steady rate the next wait returns
    // at once and drains what came meanwhile, one wake-up per pause rather
    // than one per transfer. After a wait longer than a pause the stream is
    // slower than that, and a pause would gather nothing but cost a wake-up
    // of its own: the thread waits again at once. Records that arrive while
    // a drain runs are drained at once instead, so that a flood never has
    // to wait out a pause; only a long run of such drains pauses a
    // millisecond. A device that failed (the adapter pulled out leaves the
    // event set for good) delivers nothing more: the thread ends and waits
    // for the close.
    int busyDrains = 0;
    while (m_run.load(std::memory_order_acquire)) {
        auto const waited = std::chrono::steady_clock::now();
        NS_Win32::WaitForSingleObject(*m_event, NS_Win32::INFINITE);
        bool const slowStream = std::chrono::steady_clock::now() - waited >= std::chrono::milliseconds(GatherMs);
        query();
        if (!m_run.load(std::memory_order_acquire) || !m_device->isValid())
            break;
        if (NS_Win32::WaitForSingleObject(*m_event, 0) != NS_Win32::WAIT_OBJECT_0) {
            busyDrains = 0;
            if (!slowStream)
                QThread::msleep(GatherMs);
        } else if (++busyDrains >= BusyDrainsBeforePause) {
            busyDrains = 0;
            QThread::msleep(1);
        }
    }
}

void TCANWdrRecvCANSerialThread::registerEvent()
{
    m_device->setBscanQueryEvent(m_event);
}

void TCANWdrRecvCANSerialThread::query()
{
    m_device->queryBscanRawpack();
}

void TCANWdrRecvRstDataThread::registerEvent()
{
    m_device->setAuxQueryEvent(m_event);
}

void TCANWdrRecvRstDataThread::query()
{
    m_device->queryAuxRawpack();
}

} // namespace N_USB

} // namespace NS_CANDriver
