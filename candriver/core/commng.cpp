#include <bexwall/commng.h>

#include <bexwall/busload.h>
#include <bexwall/drvimpl.h>
#include <bexwall/obdcontrol.h>
#include <bexwall/recvobserver.h>
#include <bexwall/rxj1939.h>
#include <bexwall/txj1939.h>
#include <bexwall/vykinitdata.h>

#include <gvxclass/application.h>
#include <gvxclass/dispatch.h>
#include <gvxclass/tskarray.h>

#include <pandrel/appcanrawpack.h>
#include <pandrel/bscaninfo.h>
#include <pandrel/kwpobd.h>
#include <pandrel/recordevents.h>
#include <pandrel/usartpack.h>
#include <pandrel/uxtsk.h>

#include "onchipmemory_p.h"

#include <quillon/hwfixinfo.h>
#include <quillon/msgbox.h>
#include <quillon/xmlio.h>

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

#include <algorithm>

namespace NS_CANDriver {

namespace {

// Device task codes of the on-chip memory operations.
constexpr quint8 kTskSimpleAction = 14;
constexpr quint8 kTskFillMemory = 7;
constexpr quint8 kTskUploadMemory = 11;
constexpr int kFillChunk = 32;
constexpr int kUploadWord = 4;

// Writes `value` least significant byte first at `index`; the vector must
// already hold the bytes.
void putLsb32(QVector<unsigned char>& bytes, int index, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[index + i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

TComMng::TComMng(QObject* parent)
    : QThread(parent)
    , m_cfg(new RCfgData)
    , m_cfgAtStart(*m_cfg)
    , m_obdControl(new TObdControl(this))
    , m_txj1939(new TTxj1939(this))
    , m_rxj1939(new TRxj1939(this))
    , m_busAssist(new TBscanBusinfoAssist)
{
    m_observers.insert(m_rxj1939);
    start(QThread::InheritPriority);
    // Requests made before run() has connected them would reach nobody.
    m_ready.acquire();
}

TComMng::~TComMng()
{
    // Requests still queued, a stop or a disconnect among them, reach the
    // device before the thread ends: behind a blocking call they have run.
    QMetaObject::invokeMethod(
        m_drvImpl, [] {}, Qt::BlockingQueuedConnection);
    quit();
    wait();
    m_observers.remove(m_rxj1939);
    delete m_cfg;
    delete m_obdControl;
    delete m_txj1939;
    delete m_rxj1939;
    delete m_busAssist;
}

void TComMng::run()
{
    m_drvImpl = new TDrvImpl(m_cfgAtStart, m_recorded, this);
    TDrvImpl* const d = m_drvImpl;
    connect(this, &TComMng::sgnlCANReCfgReqeust, d, &TDrvImpl::setCANParameter, Qt::BlockingQueuedConnection);
    connect(this, &TComMng::sgnlDevcnntRequest, d, &TDrvImpl::devcnnt, Qt::BlockingQueuedConnection);
    connect(this, &TComMng::sgnlDevstartRequest, d, &TDrvImpl::devstart, Qt::BlockingQueuedConnection);
    connect(this, &TComMng::sgnlDevstopRequest, d, &TDrvImpl::devstop, Qt::QueuedConnection);
    connect(this, &TComMng::sgnlDiscnntRequest, d, &TDrvImpl::discnnt, Qt::QueuedConnection);
    connect(this, &TComMng::sgnlUxTskUnblocked, d, qOverload<NS_Pandrel::TUxTsk const&>(&TDrvImpl::newUxTsk),
            Qt::QueuedConnection);
    connect(this, &TComMng::sgnlUxTskDoblocked, d, qOverload<NS_Pandrel::TUxTsk*, bool*>(&TDrvImpl::newUxTsk),
            Qt::BlockingQueuedConnection);
    connect(this, qOverload<RTrsMsg const&>(&TComMng::sgnlTrmtRequest), d,
            qOverload<RTrsMsg const&>(&TDrvImpl::transmit), Qt::QueuedConnection);
    connect(this, qOverload<NS_Pandrel::RUsartTxpack const&>(&TComMng::sgnlTrmtRequest), d,
            qOverload<NS_Pandrel::RUsartTxpack const&>(&TDrvImpl::transmit), Qt::QueuedConnection);
    // Told in the thread this object belongs to.
    connect(d, &TDrvImpl::sgnlTrmtRefused, this, &TComMng::tellTrmtRefused, Qt::QueuedConnection);
    m_ready.release();
    exec();
    delete m_drvImpl;
    m_drvImpl = nullptr;
}

// ---- device control ----

void TComMng::config(RCfgData const& cfg)
{
    *m_cfg = cfg;
    // The driver thread gets its own copy; this one stays with the GUI thread.
    RCfgData const handed(*m_cfg);
    emit sgnlCANReCfgReqeust(handed);
}

void TComMng::showStartFailure(QWidget* parent) const
{
    // The reason, when the driver knows one, on a line of its own.
    QString text = tr("Failed to start communication!");
    QString const reason = m_drvImpl ? m_drvImpl->failureReason() : QString();
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    if (NS_GvxClass::TApplication* app = NS_GvxClass::TApplication::inst())
        app->showErrMsg(text, parent, NS_UTLib::TMsgBox::MSG_PLAIN);
    else if (NS_UTLib::TMsgBox::s_inst)
        NS_UTLib::TMsgBox::s_inst->showErrMsg(text, parent, NS_UTLib::TMsgBox::MSG_PLAIN);
}

void TComMng::tellTrmtRefused(int channel) const
{
    // Once per start, never a box: a flood would bring one per frame. A
    // channel in listen-only mode sends nothing, and the adapter says so
    // by refusing every frame for it.
    bool const listenOnly =
        channel >= 0 && channel < m_cfg->bscanConfigs.size() && !m_cfg->bscanConfigs.at(channel).mark_ack;
    QString const text =
        listenOnly
            ? tr("A frame to send on CAN%1 was refused: the channel listens only and sends nothing; refused "
                 "frames are counted per channel.")
                  .arg(channel + 1)
            : tr("A frame to send on CAN%1 was refused; refused frames are counted per channel.").arg(channel + 1);
    qWarning().noquote() << text;
    if (NS_GvxClass::TApplication* app = NS_GvxClass::TApplication::inst())
        app->statusMsghint(text);
}

quint64 TComMng::refusedTransmits(int channel) const
{
    // The driver thread object exists from construction until destruction.
    return m_drvImpl ? m_drvImpl->refusedTransmits(channel) : 0;
}

bool TComMng::forceDevcnnt(QWidget* parent)
{
    bool connected = false;
    emit sgnlDevcnntRequest(&connected);
    if (!connected)
        showStartFailure(parent);
    return connected;
}

bool TComMng::devactv(QWidget* parent)
{
    if (!forceDevcnnt(parent))
        return false;
    // The connect ran after any earlier stop, so what is queued now was
    // received before that stop and belongs to no reception.
    dropQueuedRecords();
    initRecv();
    TVykInitData init(VYK_PROG_NORMAL, nullptr);
    emit sgnlDevstartRequest(&init);
    m_started = init.started;
    if (m_started) {
        joinRecv();
    } else {
        tmntForInitFailed();
        showStartFailure(parent);
    }
    return m_started;
}

void TComMng::devinav()
{
    emit sgnlDevstopRequest();
    tmntRecv();
}

void TComMng::discnnt()
{
    emit sgnlDiscnntRequest();
}

void TComMng::dropQueuedRecords()
{
    // Bus tracing is not tied to a reception and stays queued.
    QCoreApplication::removePostedEvents(this, NS_Pandrel::EVT_CAN_DATA);
    QCoreApplication::removePostedEvents(this, NS_Pandrel::EVT_USART_RXPACK);
    // A removal found before a stop belongs to the reception that stop ended.
    QCoreApplication::removePostedEvents(this, NS_Pandrel::EVT_DEVICE_REMOVED);
}

void TComMng::deviceRemoved()
{
    if (!m_started)
        return;
    // As a stop by the user: the observers end their reception (a recording
    // is closed whole) and the dead device is let go.
    devinav();
    discnnt();
    QString const text = tr("The adapter was removed: communication stopped.");
    qWarning().noquote() << text;
    if (NS_GvxClass::TApplication* app = NS_GvxClass::TApplication::inst())
        app->postErrMsg(text, NS_UTLib::TMsgBox::MSG_PLAIN);
    else if (NS_UTLib::TMsgBox::s_inst)
        NS_UTLib::TMsgBox::s_inst->postErrMsg(text, NS_UTLib::TMsgBox::MSG_PLAIN);
}

// ---- reception notifications ----

void TComMng::initRecv()
{
    m_busAssist->initRecv();
    for (TRecvObserver* observer : qAsConst(m_observers))
        observer->initRecv();
    m_obdControl->start();
    m_txj1939->start();
    NS_GvxClass::gvx_update_tool_factors(false);
}

void TComMng::joinRecv()
{
    m_busAssist->joinRecv();
    for (TRecvObserver* observer : qAsConst(m_observers))
        observer->joinRecv();
    NS_GvxClass::gvx_update_tool_factors(false);
}

void TComMng::tmntForInitFailed()
{
    for (TRecvObserver* observer : qAsConst(m_observers))
        observer->tmntForInitFailed();
    NS_GvxClass::gvx_update_tool_factors(false);
}

void TComMng::tmntRecv()
{
    m_started = false;
    // No frame or serial pack may reach an observer after its tmntRecv.
    dropQueuedRecords();
    NS_GvxClass::TTskArray tasks(NS_GvxClass::TSK_ID_RECV_END);
    for (TRecvObserver* observer : qAsConst(m_observers))
        observer->tmntRecv(&tasks);
    m_busAssist->tmntRecv();
    m_obdControl->stop();
    m_txj1939->stop();
    NS_GvxClass::gvx_update_tool_factors(false);
}

// ---- transmit ----

void TComMng::transmit(RTrsMsg const& message)
{
    emit sgnlTrmtRequest(message);
}

void TComMng::transmit(NS_Pandrel::RUsartTxpack const& pack)
{
    emit sgnlTrmtRequest(pack);
}

void TComMng::transmit(NS_Pandrel::RObdApppack const& request, NS_Pandrel::TObdListener* listener)
{
    m_obdControl->append(request, listener);
}

bool TComMng::transmit(NS_Pandrel::TAppcanRawpack const& message, NS_Pandrel::TAppcanProperty_j1939tx const& property)
{
    if (m_j1939Tx)
        return m_txj1939->append(message, property);
    transmit(RTrsMsg(message));
    return true;
}

// ---- device tasks ----

void TComMng::newUxTskUnblocked(NS_Pandrel::TUxTsk const& task)
{
    emit sgnlUxTskUnblocked(task);
}

bool TComMng::newUxTskDoblocked(NS_Pandrel::TUxTsk* task)
{
    bool done = false;
    emit sgnlUxTskDoblocked(task, &done);
    return done;
}

void TComMng::simpleAction(unsigned char action, unsigned int value)
{
    QVector<unsigned char> request(5, 0);
    request[0] = action;
    putLsb32(request, 1, value);
    newUxTskUnblocked(NS_Pandrel::TUxTsk(kTskSimpleAction, request, false));
}

bool TComMng::fillOnchipMemoryA(QByteArray const& data, int target, unsigned int address)
{
    NS_Pandrel::TUxTsk task(kTskFillMemory, true);
    for (int offset = 0; offset < data.size(); offset += kFillChunk) {
        int const n = std::min(kFillChunk, data.size() - offset);
        QVector<unsigned char> request(6 + n, 0);
        request[0] = static_cast<unsigned char>(target);
        putLsb32(request, 2, address + static_cast<unsigned int>(offset));
        std::copy(data.constBegin() + offset, data.constBegin() + offset + n, request.begin() + 6);
        task.request = request;
        if (!newUxTskDoblocked(&task))
            return false;
    }
    return true;
}

QVector<unsigned char> TComMng::uploadOnchipMemory(unsigned int address, unsigned int length)
{
    int const total = static_cast<int>(length);
    if (total <= 0)
        return {};
    QVector<unsigned char> result(total, 0);
    QVector<unsigned char> request(5, 0);
    request[4] = kUploadWord;
    NS_Pandrel::TUxTsk task(kTskUploadMemory, true);
    for (int offset = 0; offset < total; offset += kUploadWord) {
        putLsb32(request, 0, address + static_cast<unsigned int>(offset));
        task.request = request;
        task.response.clear();
        // A response shorter than a word is no answer to this request.
        if (!newUxTskDoblocked(&task) || task.response.size() < kUploadWord)
            return {};
        int const n = std::min(kUploadWord, total - offset);
        std::copy(task.response.constBegin(), task.response.constBegin() + n, result.begin() + offset);
    }
    return result;
}

bool TComMng::writeOnchipFlash(QVector<unsigned char> const& image, unsigned int address)
{
    // The package length belongs to the adapter, whatever program runs.
    unsigned int const packageLength =
        NS_UTLib::THwFixinfo::byteLengthOfEachProgPackage(static_cast<unsigned int>(m_cfg->hardParameter.type));
    return N_Onchip::writeFlash([this](NS_Pandrel::TUxTsk* task) { return newUxTskDoblocked(task); }, image, address,
                                packageLength);
}

// ---- consumers ----

void TComMng::insertRecvObserver(TRecvObserver* observer)
{
    m_observers.insert(observer);
    if (!m_started)
        return;
    // A late observer is started as if it had been there at the start, on a
    // later turn of the event loop, and only if it is still registered then:
    // an observer destroyed in between has removed itself.
    QTimer::singleShot(0, this, [this, observer] {
        if (!m_observers.contains(observer))
            return;
        observer->initRecv();
        observer->joinRecv();
    });
}

void TComMng::removeRecvObserver(TRecvObserver* observer)
{
    m_observers.remove(observer);
}

void TComMng::insertRecvObserver_j1939(TRecvObserver_j1939* observer)
{
    m_rxj1939->insertRecvObserver_j1939(observer);
    if (!m_started)
        return;
    QTimer::singleShot(0, this, [this, observer] {
        if (!m_rxj1939->hasRecvObserver_j1939(observer))
            return;
        observer->initRecv();
        observer->joinRecv();
    });
}

void TComMng::removeRecvObserver_j1939(TRecvObserver_j1939* observer)
{
    m_rxj1939->removeRecvObserver_j1939(observer);
}

void TComMng::insertAppcan_j1939rx(unsigned int id, int channel, NS_Pandrel::TAppcan_j1939rx const* receiver)
{
    m_rxj1939->insertAppcan_j1939rx(id, channel, receiver);
}

void TComMng::removeAppcan_j1939rx(unsigned int id, int channel, NS_Pandrel::TAppcan_j1939rx const* receiver)
{
    m_rxj1939->removeAppcan_j1939rx(id, channel, receiver);
}

void TComMng::removeAppcan_j1939rx(NS_Pandrel::TAppcan_j1939rx const* receiver)
{
    m_rxj1939->removeAppcan_j1939rx(receiver);
}

void TComMng::insertBscanBusinfoListening(TBscanBusinfoListening* listener)
{
    m_listeners.insert(listener);
}

void TComMng::removeBscanBusinfoListening(TBscanBusinfoListening* listener)
{
    m_listeners.remove(listener);
}

// ---- receive entry ----

void TComMng::customEvent(QEvent* event)
{
    event->accept();
    switch (static_cast<int>(event->type())) {
    case NS_Pandrel::EVT_CAN_DATA: {
        auto const* frames = static_cast<NS_Pandrel::TEvtCANdata*>(event);
        retvRecv(frames->record);
        for (NS_Pandrel::TBscanRawpack const& frame : frames->following)
            retvRecv(frame);
        break;
    }
    case NS_Pandrel::EVT_BSCAN_BUSTRACING:
        m_busAssist->retvRecv(static_cast<NS_Pandrel::TEvtBscanBustracing*>(event)->record, m_cfg->bscanConfigs,
                              m_listeners);
        break;
    case NS_Pandrel::EVT_USART_RXPACK: retvRecv(static_cast<NS_Pandrel::TEvtUsartRxpack*>(event)->record); break;
    case NS_Pandrel::EVT_DEVICE_REMOVED: deviceRemoved(); break;
    default: QThread::customEvent(event); break;
    }
}

void TComMng::retvRecv(NS_Pandrel::TBscanRawpack const& frame)
{
    if (!m_started)
        return;
    // A channel the configuration does not use delivers nothing, whatever
    // the adapter reports on it.
    if (frame.channel < m_cfg->bscanConfigs.size() && !m_cfg->bscanConfigs.at(frame.channel).valid)
        return;
    switch (NS_Pandrel::TBscanRawpack::kindOf(frame.id)) {
    case NS_Pandrel::RAWPACK_CSTS: {
        NS_Pandrel::RCANCstsEvent const status(frame);
        for (TRecvObserver* observer : qAsConst(m_observers))
            observer->retvRecv(status, frame);
        break;
    }
    case NS_Pandrel::RAWPACK_BUSINFO: m_busAssist->retvRecv(frame, m_cfg->bscanConfigs, m_listeners); break;
    case NS_Pandrel::RAWPACK_ERROR: {
        NS_Pandrel::RBscanErrpack const error(frame);
        for (TRecvObserver* observer : qAsConst(m_observers))
            observer->retvRecv(error, frame);
        break;
    }
    case NS_Pandrel::RAWPACK_DATA:
        m_obdControl->dataArrived(frame);
        m_txj1939->dataArrived(frame);
        for (TRecvObserver* observer : qAsConst(m_observers))
            observer->retvRecv(frame);
        break;
    }
}

void TComMng::retvRecv(NS_Pandrel::RUsartRxpack const& pack)
{
    if (!m_started)
        return;
    for (TRecvObserver* observer : qAsConst(m_observers))
        observer->retvRecv(pack);
}

// ---- settings ----

void TComMng::save(NS_UTLib::TXmlWriter& writer, QString const& tag) const
{
    writer.entry(tag);
    writer.entry(QStringLiteral("j1939"));
    writer.setAttr(QStringLiteral("tx"), m_j1939Tx);
    writer.setAttr(QStringLiteral("rx"), m_j1939Rx);
    writer.exit();
    writer.exit();
}

void TComMng::load(NS_UTLib::TXmlLoader& loader, QString const& tag)
{
    if (!loader.entry(tag, NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    if (loader.entry(QStringLiteral("j1939"), NS_UTLib::TXmlLoader::HINT_SILENT)) {
        m_j1939Tx = loader.getAttr(QStringLiteral("tx"), QString()).toInt(nullptr, 10) != 0;
        m_j1939Rx = loader.getAttr(QStringLiteral("rx"), QString()).toInt(nullptr, 10) != 0;
        loader.exit();
    }
    loader.exit();
}

} // namespace NS_CANDriver
