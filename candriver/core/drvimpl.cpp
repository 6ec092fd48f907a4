/*
 * Holds one concrete CAN driver picked by hardware type, plus a thread whose run() makes that
 * driver's receive object. The receive object therefore lives in that thread, and start and stop
 * notices reach it through a blocking queued signal. Makers in a process-wide table, per type or
 * as a fallback, can supply the driver; otherwise a built-in switch picks it. setCANParameter
 * reconfigures in place when the type is unchanged. Otherwise it closes the old driver, ends the
 * thread, builds a new driver and waits for the new thread to be ready. Each start clears the
 * per-channel counts of refused transmits, and only the first refusal of a start is signalled.
 */
#include <bexwall/drvimpl.h>

#include <bexwall/candriver.h>
#include <bexwall/demodriver.h>
#include <bexwall/deprecateddriver.h>
#include <bexwall/recvobject.h>
#include <bexwall/trsmsg.h>
#include <bexwall/virtualdriver.h>
#include <bexwall/vykinitdata.h>
#include <bexwall/wdrdriver.h>

#include <pandrel/bscanrawpack.h>
#include <pandrel/bscanrawrecord.h>
#include <pandrel/flagdisplay.h>
#include <pandrel/usartpack.h>
#include <pandrel/uxtsk.h>

#include <QDebug>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

// Debug lines are off unless QT_LOGGING_RULES turns "cansuite.candriver.debug" on.
namespace {
Q_LOGGING_CATEGORY(lcDebug, "cansuite.candriver", QtInfoMsg)
} // namespace

namespace NS_CANDriver {

namespace {

// Registered driver makers, guarded by the mutex because registration and driver creation can run
// on different threads.
struct TMakerTable
{
    QMutex mutex;
    QHash<int, TDrvImpl::FDriverMaker> byType;
    TDrvImpl::FDriverMaker fallback = nullptr;
};

TMakerTable& makerTable()
{
    static TMakerTable table;
    return table;
}

} // namespace

TDrvImpl::TDrvImpl(RCfgData const& cfg, NS_Pandrel::RBscanRawrecord const& recorded, QObject* target)
    : QThread(nullptr)
    , m_target(target)
    , m_recorded(&recorded)
{
    registerMetaTypes();
    // setCANParameter waits for the new thread's receive object, so construction returns only once
    // starts can be delivered.
    setCANParameter(cfg);
}

TDrvImpl::~TDrvImpl()
{
    // Closed first so board threads stop calling the receive object, which the end of run()
    // deletes once quit takes effect.
    if (m_driver)
        m_driver->closeDriver();
    quit();
    wait();
    delete m_driver;
}

void TDrvImpl::registerMetaTypes()
{
    qRegisterMetaType<NS_Pandrel::TUxTsk>("NS_Pandrel::TUxTsk");
    qRegisterMetaType<NS_Pandrel::TBscanRawpack>("NS_Pandrel::TBscanRawpack");
    qRegisterMetaType<RTrsMsg>("NS_CANDriver::RTrsMsg");
    qRegisterMetaType<RCfgData>("NS_CANDriver::RCfgData");
    qRegisterMetaType<NS_Pandrel::RUsartTxpack>("NS_Pandrel::RUsartTxpack");
    qRegisterMetaType<RFlagDisplay>("RFlagDisplay");
    qRegisterMetaType<RUsrVariant>("RUsrVariant");
}

void TDrvImpl::setDriverMaker(int hardwareType, FDriverMaker maker)
{
    TMakerTable& table = makerTable();
    QMutexLocker lock(&table.mutex);
    // A null maker removes the type's entry, so that type falls back to the default maker or the
    // built-in switch.
    if (maker)
        table.byType.insert(hardwareType, maker);
    else
        table.byType.remove(hardwareType);
}

void TDrvImpl::setDefaultDriverMaker(FDriverMaker maker)
{
    TMakerTable& table = makerTable();
    QMutexLocker lock(&table.mutex);
    table.fallback = maker;
}

TCANDriver* TDrvImpl::makeDriver(RCfgData const& cfg, NS_Pandrel::RBscanRawrecord const* recorded)
{
    int const type = cfg.hardParameter.type;
    FDriverMaker maker = nullptr;
    {
        TMakerTable& table = makerTable();
        QMutexLocker lock(&table.mutex);
        maker = table.byType.value(type, nullptr);
        // The virtual type never gets the fallback maker, though a maker registered for it by type
        // is still used.
        if (!maker && type != RHardParameter::VirtualType)
            maker = table.fallback;
    }
    if (maker) {
        // A maker that returns null leaves the choice to the switch. For example, type 242 with no
        // maker gets TCANWdrDriver_cycle, and an unlisted type gets TCANWdrDriver_usb.
        if (TCANDriver* driver = maker(cfg, recorded))
            return driver;
    }
    switch (type) {
    case RHardParameter::VirtualType: return new TCANVirtualDriver_virtual;
    case 242:
    case 243: return new TCANWdrDriver_cycle;
    case 225: return new TCANDriver_demoshow(recorded);
    case 226: return new TCANDriver_envautorun;
    case 240: // legacy device library
    case 241: return new TCANDriver_deprecated;
    default: return new TCANWdrDriver_usb;
    }
}

void TDrvImpl::setCANParameter(RCfgData const& cfg)
{
    // Same type: only the configuration changes, and the thread and receive object carry on.
    if (m_driver && m_driver->hardwareType() == cfg.hardParameter.type) {
        m_driver->setCfgParameter(cfg);
        return;
    }
    // The device is closed first: a board driver's receive threads call into
    // the receive object until then, and the end of run() deletes it.
    if (m_driver && !m_driver->closeDriver())
        qWarning() << "Fail To Close CAN Driver!";
    if (isRunning()) {
        quit();
        wait();
    }
    delete m_driver;
    m_driver = nullptr;
    m_driver = makeDriver(cfg, m_recorded);
    m_driver->setCfgParameter(cfg);
    // A failed open is only logged; the thread still starts, and devcnnt or devstart report the
    // failure later.
    if (!m_driver->openDriver())
        qCDebug(lcDebug) << "driver failed";
    start(QThread::InheritPriority);
    // Until run() has connected the receive object a start request would
    // reach nobody and report a start that never happened.
    m_recvReady.acquire();
}

void TDrvImpl::run()
{
    m_recvObject = m_driver->makeRecvObject(m_target);
    // The emitter blocks until the receive object's devstart has run in this thread, so the signal
    // must come from another thread.
    connect(this, &TDrvImpl::sgnlDevstartNotify, m_recvObject, &TRecvObject::devstart, Qt::BlockingQueuedConnection);
    // Released only after the connection exists, which is what the acquire in setCANParameter
    // waits for.
    m_recvReady.release();
    exec();
    // The receive object is deleted here in its own thread, after exec() returns because of
    // quit().
    delete m_recvObject;
    m_recvObject = nullptr;
}

void TDrvImpl::devcnnt(bool* result)
{
    *result = m_driver->devcnnt();
    // Kept for callers as the reason of the last connect, and empty after a success.
    m_failureReason = *result ? QString() : m_driver->failureReason();
}

quint64 TDrvImpl::refusedTransmits(int channel) const
{
    // A channel outside the table reads as zero refusals.
    if (channel < 0 || channel >= int(m_refused.size()))
        return 0;
    return m_refused[size_t(channel)].load(std::memory_order_relaxed);
}

void TDrvImpl::devstart(TVykInitData* init)
{
    // Refusals are counted and told per start.
    for (std::atomic<quint64>& count : m_refused)
        count.store(0, std::memory_order_relaxed);
    m_refusalTold = false;
    m_failureReason.clear();
    if (!m_driver->devcfg(nullptr)) {
        init->started = false;
        m_failureReason = m_driver->failureReason();
        return;
    }
    // Mode 2 only for VYK_PROG_MODE2; every other program type starts in mode 1.
    unsigned char const mode = init->progType == VYK_PROG_MODE2 ? 2 : 1;
    bool started = false;
    if (m_driver->devstart(mode)) {
        started = true;
        // The receive object gets a pointer to started and may change it. Because the emit blocks,
        // that change is seen before init->started is set.
        emit sgnlDevstartNotify(true, &started);
    } else {
        m_failureReason = m_driver->failureReason();
    }
    init->started = started;
}

void TDrvImpl::devstop()
{
    if (!m_driver)
        return;
    // The receive object first: once it has stopped nothing more is posted,
    // and a polled driver no longer drains the device it closes now.
    bool result = false;
    emit sgnlDevstartNotify(false, &result);
    m_driver->devstop();
}

void TDrvImpl::discnnt()
{
    m_driver->closeDriver();
}

void TDrvImpl::newUxTsk(NS_Pandrel::TUxTsk const& task)
{
    NS_Pandrel::TUxTsk copy(task);
    // handleUxTsk takes a mutable pointer, so it gets a copy and the caller's task stays as it
    // was.
    m_driver->handleUxTsk(&copy);
}

void TDrvImpl::newUxTsk(NS_Pandrel::TUxTsk* task, bool* result)
{
    *result = m_driver->handleUxTsk(task);
}

void TDrvImpl::transmit(RTrsMsg const& message)
{
    if (m_driver->transmit(message))
        return;
    // Nobody waits for the result of a queued transmit: a refused frame is
    // counted here, and the first one of a start is told.
    int const channel = message.getChannel();
    m_refused[size_t(channel)].fetch_add(1, std::memory_order_relaxed);
    // The flag is reset in devstart, so each start signals at most one refusal however many
    // follow.
    if (!m_refusalTold) {
        m_refusalTold = true;
        emit sgnlTrmtRefused(channel);
    }
}

void TDrvImpl::transmit(RUsrVariant const& variant)
{
    m_driver->transmit(variant);
}

void TDrvImpl::transmit(NS_Pandrel::RUsartTxpack const& pack)
{
    m_driver->transmit(pack);
}

void TDrvImpl::dbgTrst(NS_Pandrel::TBscanRawpack const& frame)
{
    m_driver->dbgTrst(frame);
}

void TDrvImpl::slotTimeTickElapsed(RDbgCANdata* data)
{
    m_driver->timeTickElapsed(data);
}

} // namespace NS_CANDriver
