/*
 * Emulates a CAN adapter in software. Frames are accepted only on configured, valid channels and
 * turned into received-frame records stamped with virtual time. TCANVirtualDriver_virtual keeps
 * these records in a fixed ring buffer. It echoes a frame on its own channel when roll_back is set
 * and copies it to the partner channel when that channel is valid. A repeating QTimer drains the
 * ring into the registered receive callback, while TTime supplies 100-microsecond ticks and marks
 * each passing second. devstart empties the ring and restarts the time base.
 */
#include <bexwall/virtualdriver.h>

#include <bexwall/recvobject.h>
#include <bexwall/trsmsg.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace NS_CANDriver {

namespace {

// A clock that only moves forward: frame times must not jump when the wall
// clock is set or passes midnight.
qint64 steadyMs()
{
    using Clock = std::chrono::steady_clock;
    static_assert(Clock::is_steady, "the record time base needs a monotonic clock");
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

} // namespace

// ---- common part ----

TCANVirtualDriver::TCANVirtualDriver()
    : QTimer(nullptr)
{
}

TCANVirtualDriver::~TCANVirtualDriver()
{
    QTimer::stop();
}

TRecvObject* TCANVirtualDriver::makeRecvObject(QObject* target)
{
    return new TROVirtual(target, this);
}

bool TCANVirtualDriver::isDrvValid() const
{
    return m_opened;
}

bool TCANVirtualDriver::devcnnt()
{
    return m_opened;
}

bool TCANVirtualDriver::devcfg(RCfgData const*)
{
    return m_opened;
}

bool TCANVirtualDriver::devstart(unsigned char)
{
    return m_opened;
}

void TCANVirtualDriver::devstop() {}

void TCANVirtualDriver::setCfgParameter(RCfgData const& cfg)
{
    TCANDriver::setCfgParameter(cfg);
}

bool TCANVirtualDriver::isChannelValid(int channel) const
{
    // A channel beyond the configured ones counts as not in use.
    return channel >= 0 && channel < m_cfg.bscanConfigs.size() && m_cfg.bscanConfigs[channel].valid;
}

bool TCANVirtualDriver::transmit(RTrsMsg const& message)
{
    if (!isChannelValid(message.getChannel()))
        return false;
    return _local_transmit_(message);
}

bool TCANVirtualDriver::transmit(RUsrVariant const&)
{
    // Non-CAN traffic is accepted and discarded, since the virtual bus carries only CAN frames.
    return true;
}

bool TCANVirtualDriver::transmit(NS_Pandrel::RUsartTxpack const&)
{
    return true;
}

bool TCANVirtualDriver::handleUxTsk(NS_Pandrel::TUxTsk*)
{
    return false;
}

void TCANVirtualDriver::setCANdataRecvCallBack(FRecvCallBack callback, TROVirtual* context)
{
    m_callback = callback;
    m_callbackContext = context;
}

void TCANVirtualDriver::setupCANinfo(int, bool, int, NS_Pandrel::ECANMsgDrct) {}

void TCANVirtualDriver::initCANinfo() {}

void TCANVirtualDriver::setupCANTrstedAndRecved(NS_Pandrel::TBscanRawpack* record, int channel,
                                                RTrsMsg const& message) const
{
    int const length = std::clamp(message.getLength(), 0, RTrsMsg::MaxLength);
    record->channel = static_cast<quint8>(channel);
    // The sender's own channel sees the frame as transmitted; any other channel sees it as
    // received.
    record->direction = channel == message.getChannel() ? NS_Pandrel::CANMSG_DRCT_TX : NS_Pandrel::CANMSG_DRCT_RX;
    record->extended = message.isExtended();
    record->dlc = length;
    record->id = message.getID();
    // Ticks are 100 µs each, so multiplying by 100 gives microseconds: 15 ms after the start reads
    // 150 ticks and a timestamp of 15000.
    record->timestamp = getTimetick100US() * 100;
    record->data = NS_Pandrel::TCANBytes(message.rawDataConst(), length);
}

// ---- time base ----

TCANVirtualDriver_virtual::TTime::TTime(FClock clock)
    : m_clock(clock ? clock : &steadyMs)
    , m_start(m_clock())
{
}

qint64 TCANVirtualDriver_virtual::TTime::sinceStart() const
{
    return m_clock() - m_start;
}

qint64 TCANVirtualDriver_virtual::TTime::timeTick100US() const
{
    // Readings within RebaseMs of m_start are computed from it directly. Once that span is
    // reached, it is folded into m_accumulated and m_start moves to now, so later readings count
    // from there. Either way the result is total milliseconds times 10: 1234 ms gives 12340.
    qint64 const a = sinceStart();
    if (a < RebaseMs)
        return (m_accumulated + a) * 10;
    m_start += a;
    m_accumulated += a;
    return m_accumulated * 10;
}

bool TCANVirtualDriver_virtual::TTime::shouldPostCANinfo() const
{
    // Returns true once per whole second of total time and then moves the mark on by one second.
    // After a long gap it reports one second per call until it catches up. Example: with the mark
    // at 1 s, a total of 1003 ms returns true and sets the next mark at 2 s.
    if (sinceStart() + m_accumulated < m_seconds * 1000)
        return false;
    ++m_seconds;
    return true;
}

void TCANVirtualDriver_virtual::TTime::restart()
{
    m_start = m_clock();
    m_accumulated = 0;
    m_seconds = 1;
}

void TCANVirtualDriver_virtual::TTime::init(QTimer*)
{
    restart();
}

void TCANVirtualDriver_virtual::TTime::startRecvTimer(QTimer* timer)
{
    timer->start();
}

void TCANVirtualDriver_virtual::TTime::stopRecvTimer(QTimer* timer)
{
    timer->stop();
}

// ---- the looped two-channel bus ----

TCANVirtualDriver_virtual::TCANVirtualDriver_virtual()
    : m_ring(new NS_Pandrel::TBscanRawpack[RingCapacity])
{
    // Repeats every TickIntervalMs, and each timeout drains the ring through slotRecved.
    setInterval(TickIntervalMs);
    setSingleShot(false);
    connect(this, &QTimer::timeout, this, &TCANVirtualDriver_virtual::slotRecved);
}

TCANVirtualDriver_virtual::~TCANVirtualDriver_virtual() = default;

bool TCANVirtualDriver_virtual::openDriver()
{
    m_opened = true;
    return true;
}

bool TCANVirtualDriver_virtual::closeDriver()
{
    m_opened = false;
    return true;
}

bool TCANVirtualDriver_virtual::devcnnt()
{
    return true;
}

bool TCANVirtualDriver_virtual::devstart(unsigned char)
{
    // Discards records left from the previous run, and the time base starts again from zero.
    clearRing();
    m_time.init(this);
    return m_opened;
}

void TCANVirtualDriver_virtual::devstop()
{
    // The receive object stops the timer.
}

qint64 TCANVirtualDriver_virtual::getTimetick100US() const
{
    return m_time.timeTick100US();
}

void TCANVirtualDriver_virtual::startTimer()
{
    m_time.startRecvTimer(this);
}

void TCANVirtualDriver_virtual::stopTimer()
{
    m_time.stopRecvTimer(this);
}

void TCANVirtualDriver_virtual::clearRing()
{
    m_read = 0;
    m_write = 0;
    m_count = 0;
}

NS_Pandrel::TBscanRawpack& TCANVirtualDriver_virtual::pushSlot()
{
    // No bounds check here: callers test isFull or m_count first, since a push into a full ring
    // would overwrite the oldest record.
    NS_Pandrel::TBscanRawpack& slot = m_ring[m_write];
    m_write = (m_write + 1) % m_capacity;
    ++m_count;
    return slot;
}

NS_Pandrel::TBscanRawpack const& TCANVirtualDriver_virtual::popSlot()
{
    // Callers pop only while m_count is above zero. The reference points into the ring, so the
    // record must be copied before its slot is reused.
    NS_Pandrel::TBscanRawpack const& slot = m_ring[m_read];
    m_read = (m_read + 1) % m_capacity;
    --m_count;
    return slot;
}

bool TCANVirtualDriver_virtual::_local_transmit_(RTrsMsg const& message)
{
    int const channel = message.getChannel();
    if (channel >= m_cfg.bscanConfigs.size())
        return false;
    bool const rollBack = m_cfg.bscanConfigs[channel].roll_back;
    // The partner is channel 1 for channel 0 and channel 0 for every other channel.
    int const other = channel == 0 ? 1 : 0;
    // Example: with one free slot, a frame needing both an echo and a partner copy needs two
    // slots, so it is refused and neither copy is stored.
    bool const looped = m_cfg.bscanConfigs.size() >= 2 && m_cfg.bscanConfigs[other].valid;
    // Both copies fit or the transmit is refused (and counted as refused):
    // a copy is never dropped silently.
    if (isFull() || m_count + int(rollBack) + int(looped) > m_capacity)
        return false;
    if (rollBack)
        setupCANTrstedAndRecved(&pushSlot(), channel, message);
    if (looped)
        setupCANTrstedAndRecved(&pushSlot(), other, message);
    return true;
}

void TCANVirtualDriver_virtual::dbgTrst(NS_Pandrel::TBscanRawpack const& frame)
{
    // Injected frames keep their own channel and direction; only the timestamp is replaced with
    // virtual time.
    if (!isChannelValid(frame.channel) || isFull())
        return;
    NS_Pandrel::TBscanRawpack& slot = pushSlot();
    slot = frame;
    slot.timestamp = getTimetick100US() * 100;
}

void TCANVirtualDriver_virtual::timeTickElapsed(RDbgCANdata* data)
{
    // Drains every stored record into data->frames, then raises newSecond if a second mark has
    // passed.
    while (m_count > 0)
        data->frames.append(popSlot());
    if (m_time.shouldPostCANinfo())
        data->newSecond = true;
}

void TCANVirtualDriver_virtual::slotRecved()
{
    // Without a registered callback, the records stay in the ring until timeTickElapsed or
    // devstart takes them.
    if (m_callback) {
        while (m_count > 0)
            m_callback(popSlot(), m_callbackContext);
        // The receive object sends what the tick brought in one go.
        TROVirtual::recv_can_drained_callback(m_callbackContext);
    }
    // The result is not used here; the call still moves the second mark on as time passes.
    m_time.shouldPostCANinfo();
}

} // namespace NS_CANDriver
