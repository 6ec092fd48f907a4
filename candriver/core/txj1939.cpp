/*
 * Sends J1939 payloads too long for one CAN frame through the transport protocol, either broadcast
 * (BAM) or to one destination with RTS/CTS flow control. TTxj1939::append wraps each payload in a
 * TTsk and queues it by its TP.CM identifier and channel. Only the head task of each queue runs. A
 * Qt timer advances every head task by TICK_MS, and received TP.CM frames are offered to every
 * head task. Each task hands both to its current stateless phase object, which sends frames and
 * moves the task on through setWorkPhsing. When a task ends, finish reports to TTxj1939, which
 * keeps it as a spare and starts the next task in that queue.
 */
#include "txj1939_p.h"

#include <bexwall/canidkey.h>
#include <bexwall/j1939transport.h>
#include <bexwall/pdunit.h>
#include <bexwall/trsmsg.h>

#include <QDebug>
#include <QLoggingCategory>
#include <QTimerEvent>

#include <algorithm>
#include <cstring>

// Debug lines are off unless QT_LOGGING_RULES turns "cansuite.candriver.debug" on.
namespace {
Q_LOGGING_CATEGORY(lcDebug, "cansuite.candriver", QtInfoMsg)
} // namespace

namespace NS_CANDriver {

using N_j1939::TP_BYTES_PER_PACKET;
using N_j1939::TPDUnit;

namespace N_Txj1939 {

namespace {

unsigned int pgnOf(TTsk const* task)
{
    return TPDUnit::getPGNByCANid(task->message.id);
}

// The data bytes of a TP.CM frame that the task's destination sent to its
// source address about its PGN on its channel; null for any other frame.
// Peers answer at a priority of their own (usually 7), so the priority bits
// take no part in the match.
unsigned char const* controlFor(NS_Pandrel::TBscanRawpack const& frame, TTsk const* task)
{
    // Keeps the lower 26 bits, which is everything but the 3 priority bits of a 29-bit identifier.
    constexpr unsigned int kWithoutPriority = 0x03FFFFFFu;
    // Swaps the two lowest bytes, which in a J1939 TP.CM identifier are the destination and source
    // addresses, so a reply looks like the task's own declaration id. Example: the task declares
    // on 0x18EC3020 (to 0x30, from 0x20). The peer answers on 0x1CEC2030, which swaps to
    // 0x1CEC3020. Without priority, both sides give 0x00EC3020.
    unsigned int const swapped = (frame.id & ~0xFFFFu) | ((frame.id & 0xFFu) << 8) | ((frame.id >> 8) & 0xFFu);
    if ((swapped & kWithoutPriority) != (task->getCANidOfMultDecl() & kWithoutPriority) ||
        frame.channel != task->message.channel || frame.direction != NS_Pandrel::CANMSG_DRCT_RX ||
        frame.data.size() < 8)
        return nullptr;
    unsigned char const* d = frame.data.constData();
    unsigned int const pgn = pgnOf(task);
    // Bytes 5 to 7 carry the PGN, low byte first; a control frame about another transfer between
    // the same two nodes is ignored.
    if (d[5] != (pgn & 0xFFu) || d[6] != ((pgn >> 8) & 0xFFu) || d[7] != ((pgn >> 16) & 0xFFu))
        return nullptr;
    return d;
}

// notifyTskFinished may start the next task of the same queue before this call returns.
void finish(TTsk* task, bool delivered)
{
    // The task is recycled by its owner; it must not be touched afterwards.
    task->owner->notifyTskFinished(delivered, task, task->message);
}

// A clear-to-send: send the packets it grants from the packet it asks for,
// then wait for the next one. Granting none means "wait".
void takeCts(unsigned char const* d, TTsk* task)
{
    // Byte 1 is the number of packets granted; byte 2 is the 1-based sequence number to continue
    // from.
    int const granted = d[1];
    int const next = d[2];
    int const count = task->packetCount();
    // A sequence number outside 1..packetCount is ignored, and the current phase goes on with its
    // timeout.
    if (next < 1 || next > count)
        return;
    if (granted == 0) {
        // Re-entering wait_cts restarts its timeout, so each hold-off CTS extends the wait by a
        // full WAIT_MS.
        task->setWorkPhsing(TWP_wait_cts::instance());
        return;
    }
    // Example with 7 bytes per packet: a 20-byte payload has 3 packets. A CTS granting 5 from
    // packet 2 sets sentBytes to 7 and windowLeft to min(5, 2) = 2, so the window never runs past
    // the last packet.
    task->sentBytes = (next - 1) * TP_BYTES_PER_PACKET;
    task->windowLeft = std::min(granted, count - next + 1);
    task->setWorkPhsing(TWP_delay_for_data_send::instance());
}

// Abort from the receiver: the transfer is over.
bool takeAbort(unsigned char const* d, TTsk* task)
{
    // Accepts null, so callers can pass controlFor's result unchecked.
    if (!d || d[0] != N_j1939::TPCM_ABORT)
        return false;
    finish(task, false);
    return true;
}

bool intervalPassed(int ms, TTsk* task)
{
    // The calling phase resets elapsed on entry or after each packet, so the interval counts from
    // there.
    task->elapsed += ms;
    return task->elapsed >= task->property.interval;
}

} // namespace

TWorkPhsing::~TWorkPhsing() = default;

// --- TTsk ------------------------------------------------------------------

TTsk::TTsk(NS_Pandrel::TAppcanRawpack const& msg, NS_Pandrel::TAppcanProperty_j1939tx const& prop, TTxj1939* tx)
    : owner(tx)
    , message(msg)
    , property(prop)
    , phase(TWP_idling::instance())
    , elapsed(0)
    , sentBytes(0)
    , windowLeft(0)
{
}

// Resets every field a previous transfer changed, so a spare task starts like a new one.
void TTsk::reinit(NS_Pandrel::TAppcanRawpack const& msg, NS_Pandrel::TAppcanProperty_j1939tx const& prop)
{
    message = msg;
    property = prop;
    // The phase is set directly, not through setWorkPhsing, so nothing is entered or sent here.
    phase = TWP_idling::instance();
    elapsed = 0;
    sentBytes = 0;
    windowLeft = 0;
}

void TTsk::start()
{
    setWorkPhsing(TWP_send_decl::instance());
}

void TTsk::forward(int ms)
{
    phase->forward(ms, this);
}

void TTsk::dataArrived(NS_Pandrel::TBscanRawpack const& frame)
{
    phase->dataArrived(frame, this);
}

void TTsk::setWorkPhsing(TWorkPhsing const* next)
{
    // The phase is stored before initial runs because initial may call setWorkPhsing itself;
    // send_decl, for instance, goes straight on to its next phase in the same call.
    phase = next;
    phase->initial(this);
}

unsigned int TTsk::getCANidOfMultDecl() const
{
    // true selects the connection-management identifier toward property.da; getCANidOfDatapack
    // passes false to get the data-transfer one.
    return TPDUnit::buildMulpackIDByCANid(true, property.da, message.id);
}

unsigned int TTsk::getCANidOfDatapack() const
{
    return TPDUnit::buildMulpackIDByCANid(false, property.da, message.id);
}

int TTsk::packetCount() const
{
    return N_j1939::tpPacketCount(message.data.size());
}

void TTsk::send(unsigned int id, unsigned char const* bytes) const
{
    // Every transport frame goes out as an 8-byte extended frame on the message's channel, so
    // `bytes` must point to 8 bytes.
    owner->getTransmitter()->transmit(
        RTrsMsg(true, id, static_cast<unsigned char>(message.channel), QVector<unsigned char>(bytes, bytes + 8)));
}

// --- phases ----------------------------------------------------------------

TWP_idling const* TWP_idling::instance()
{
    static TWP_idling const inst;
    return &inst;
}

TWP_send_decl const* TWP_send_decl::instance()
{
    static TWP_send_decl const inst;
    return &inst;
}

void TWP_send_decl::initial(TTsk* task) const
{
    task->elapsed = 0;
    int const size = task->message.data.size();
    unsigned int const pgn = pgnOf(task);
    // Bytes 1-2 hold the total size low byte first (20 bytes gives 0x14, 0x00), byte 3 the packet
    // count, byte 4 0xFF, and bytes 5-7 the PGN, keeping only the lowest 2 bits in the top byte.
    unsigned char const bytes[8] = {task->isBAMUsing() ? N_j1939::TPCM_BAM : N_j1939::TPCM_RTS,
                                    static_cast<unsigned char>(size),
                                    static_cast<unsigned char>(size >> 8),
                                    static_cast<unsigned char>(task->packetCount()),
                                    0xFF,
                                    static_cast<unsigned char>(pgn),
                                    static_cast<unsigned char>(pgn >> 8),
                                    static_cast<unsigned char>((pgn >> 16) & 0x3u)};
    task->send(task->getCANidOfMultDecl(), bytes);
    // A broadcast gets no CTS, so the whole payload is its window, and the first packet follows
    // after the configured interval.
    if (task->isBAMUsing()) {
        task->sentBytes = 0;
        task->windowLeft = task->packetCount();
        task->setWorkPhsing(TWP_delay_for_data_send::instance());
    } else {
        task->setWorkPhsing(TWP_wait_cts::instance());
    }
}

TWP_wait_cts const* TWP_wait_cts::instance()
{
    static TWP_wait_cts const inst;
    return &inst;
}

void TWP_wait_cts::initial(TTsk* task) const
{
    task->elapsed = 0;
}

void TWP_wait_cts::forward(int ms, TTsk* task) const
{
    task->elapsed += ms;
    // A receiver that neither grants nor aborts within WAIT_MS ends the transfer as not delivered.
    if (task->elapsed >= N_j1939::TMulTrstObject::WAIT_MS)
        finish(task, false);
}

void TWP_wait_cts::dataArrived(NS_Pandrel::TBscanRawpack const& frame, TTsk* task) const
{
    unsigned char const* d = controlFor(frame, task);
    if (takeAbort(d, task))
        return;
    if (d && d[0] == N_j1939::TPCM_CTS)
        takeCts(d, task);
}

TWP_delay_for_data_send const* TWP_delay_for_data_send::instance()
{
    static TWP_delay_for_data_send const inst;
    return &inst;
}

void TWP_delay_for_data_send::initial(TTsk* task) const
{
    task->elapsed = 0;
}

void TWP_delay_for_data_send::forward(int ms, TTsk* task) const
{
    if (intervalPassed(ms, task))
        task->setWorkPhsing(TWP_send_data::instance());
}

void TWP_delay_for_data_send::dataArrived(NS_Pandrel::TBscanRawpack const& frame, TTsk* task) const
{
    // A broadcast has no receiver to abort it, so received frames are ignored.
    if (!task->isBAMUsing())
        takeAbort(controlFor(frame, task), task);
}

TWP_send_data const* TWP_send_data::instance()
{
    static TWP_send_data const inst;
    return &inst;
}

void TWP_send_data::initial(TTsk* task) const
{
    int const size = task->message.data.size();
    // The last packet may be short: with 7 bytes per packet, a 20-byte payload ends with 6 bytes,
    // and the rest of the 8-byte frame stays zero.
    int const n = std::min(TP_BYTES_PER_PACKET, size - task->sentBytes);
    unsigned char bytes[8] = {};
    // The sequence number follows from the bytes already sent: after 7 bytes it is 2.
    bytes[0] = static_cast<unsigned char>(task->sentBytes / TP_BYTES_PER_PACKET + 1);
    std::memcpy(bytes + 1, task->message.data.constData() + task->sentBytes, size_t(n));
    task->send(task->getCANidOfDatapack(), bytes);
    task->sentBytes += n;
    --task->windowLeft;
    // After the last packet a broadcast is done, while a destination-specific transfer waits for
    // the end-of-message acknowledgement.
    if (task->sentBytes >= size) {
        if (task->isBAMUsing())
            finish(task, true);
        else
            task->setWorkPhsing(TWP_wait_endack::instance());
    } else if (!task->isBAMUsing() && task->windowLeft <= 0) {
        task->setWorkPhsing(TWP_wait_cts::instance()); // the grant is used up
    } else {
        // Staying in send_data: forward waits one more interval and then re-enters this phase,
        // whose initial sends the next packet.
        task->elapsed = 0;
    }
}

void TWP_send_data::forward(int ms, TTsk* task) const
{
    if (intervalPassed(ms, task))
        task->setWorkPhsing(TWP_send_data::instance());
}

void TWP_send_data::dataArrived(NS_Pandrel::TBscanRawpack const& frame, TTsk* task) const
{
    if (!task->isBAMUsing())
        takeAbort(controlFor(frame, task), task);
}

TWP_wait_endack const* TWP_wait_endack::instance()
{
    static TWP_wait_endack const inst;
    return &inst;
}

void TWP_wait_endack::initial(TTsk* task) const
{
    task->elapsed = 0;
}

void TWP_wait_endack::forward(int ms, TTsk* task) const
{
    task->elapsed += ms;
    if (task->elapsed >= N_j1939::TMulTrstObject::WAIT_MS)
        finish(task, false);
}

void TWP_wait_endack::dataArrived(NS_Pandrel::TBscanRawpack const& frame, TTsk* task) const
{
    unsigned char const* d = controlFor(frame, task);
    // A frame not about this transfer is ignored, and the timeout keeps running.
    if (!d || takeAbort(d, task))
        return;
    if (d[0] == N_j1939::TPCM_ENDACK)
        finish(task, true);
    else if (d[0] == N_j1939::TPCM_CTS)
        takeCts(d, task); // the receiver asks for packets again
}

} // namespace N_Txj1939

// --- TTxj1939 --------------------------------------------------------------

using N_Txj1939::TTsk;

TTxj1939::TTxj1939(TCANTransmitter* mng)
    : QObject(nullptr)
    , manager(mng)
    , timerId(-1)
    , taskCount(0)
{
}

TTxj1939::~TTxj1939()
{
    stop();
}

unsigned long long TTxj1939::queueKey(NS_Pandrel::TAppcanRawpack const& message,
                                      NS_Pandrel::TAppcanProperty_j1939tx const& property) const
{
    return formatCANidWithChannelAndType(TPDUnit::buildMulpackIDByCANid(true, property.da, message.id), true,
                                         static_cast<unsigned char>(message.channel));
}

bool TTxj1939::append(NS_Pandrel::TAppcanRawpack const& message, NS_Pandrel::TAppcanProperty_j1939tx const& property)
{
    // A payload that fits one frame skips the transport protocol and goes to the transmitter
    // without a task.
    if (message.data.size() <= RTrsMsg::MaxLength) {
        manager->transmit(RTrsMsg(message));
        return true;
    }
    // The transport identifiers are 29-bit, so a long payload needs an extended identifier.
    if (!message.extended) {
        qCDebug(lcDebug) << "J1939 transmit refused: a standard identifier cannot carry" << message.data.size()
                         << "bytes";
        return false;
    }
    // A destination above 0xFF would not fit the one-byte address field of the TP.CM identifier.
    if (message.data.size() > N_j1939::TP_MAX_SIZE || property.da > 0xFF) {
        qCDebug(lcDebug) << "J1939 transmit refused:" << message.data.size() << "bytes to destination" << property.da;
        return false;
    }
    // operator[] creates an empty queue for a new key; keys stay in the hash after their queue
    // empties.
    QList<TTsk*>& queue = queues[queueKey(message, property)];
    if (queue.size() >= MAX_QUEUED) {
        qCDebug(lcDebug) << "J1939 transmit refused: three messages already wait for" << Qt::hex << message.id;
        return false;
    }
    TTsk* task;
    // Spare tasks from finished transfers are reused before new ones are allocated.
    if (spareTasks.isEmpty()) {
        task = new TTsk(message, property, this);
    } else {
        task = spareTasks.takeFirst();
        task->reinit(message, property);
    }
    queue.append(task);
    // Only a task that lands at the head starts; the others are started in order by
    // notifyTskFinished.
    if (queue.size() == 1)
        task->start();
    // The timer is started here once, for the first task, and killed only in stop.
    if (taskCount++ == 0 && timerId == -1)
        timerId = startTimer(TICK_MS, Qt::CoarseTimer);
    return true;
}

void TTxj1939::dataArrived(NS_Pandrel::TBscanRawpack const& frame)
{
    // Only 8-byte extended TP.CM frames can be control replies, so anything else is dropped before
    // the queues are scanned.
    if (!frame.extended || frame.dlc != 8 || frame.data.size() != 8 || !TPDUnit::isMulDecl(frame.id))
        return;
    // Each head task checks through controlFor whether the frame is meant for it. A task finishing
    // here changes only its queue's list; notifyTskFinished never inserts or removes keys, so the
    // iteration stays valid.
    for (auto it = queues.begin(); it != queues.end(); ++it) {
        if (!it.value().isEmpty())
            it.value().first()->dataArrived(frame);
    }
}

void TTxj1939::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timerId)
        return;
    for (auto it = queues.begin(); it != queues.end(); ++it) {
        if (!it.value().isEmpty())
            it.value().first()->forward(TICK_MS);
    }
}

void TTxj1939::notifyTskFinished(bool delivered, TTsk* task, NS_Pandrel::TAppcanRawpack const& message)
{
    if (!delivered)
        qCDebug(lcDebug) << "J1939 transfer not delivered:" << Qt::hex << message.id;
    // The key is recomputed from the task's own message and property, the same way append built
    // it.
    auto const it = queues.find(queueKey(task->message, task->property));
    // A task not found in its queue is not added to the spares a second time.
    if (it == queues.end() || !it.value().removeOne(task))
        return;
    task->phase = N_Txj1939::TWP_idling::instance();
    spareTasks.append(task);
    // The next waiting transfer starts at once, inside the finishing task's call.
    if (!it.value().isEmpty())
        it.value().first()->start();
}

void TTxj1939::start() {}

void TTxj1939::stop()
{
    // Queued and spare tasks are deleted here; a transfer in progress simply stops, without a
    // finish report.
    for (auto const& queue : qAsConst(queues))
        qDeleteAll(queue);
    queues.clear();
    qDeleteAll(spareTasks);
    spareTasks.clear();
    if (timerId != -1)
        killTimer(timerId);
    timerId = -1;
    taskCount = 0;
}

} // namespace NS_CANDriver
