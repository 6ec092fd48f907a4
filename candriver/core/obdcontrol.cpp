/*
 * Runs diagnostic request/response exchanges over CAN frames of eight bytes, splitting long
 * requests into a first frame plus consecutive frames and reassembling long answers the same way.
 * TObdControl keys one TDevTarget group per response identifier, extended flag and channel, fans
 * every received frame and timer tick out to all groups, and owns the single tick timer. Each
 * group serves only the first request of its queue, holding the transfer state (frame, payload,
 * index, total, wait, flow control), while the current TPhsing singleton decides what a frame or
 * tick means. Phases move forward through setTskPhsing, send through sendBscanRawpack, and end
 * through notifyFinished, which pops the request, reports it and starts the next one.
 */
#include "obdcontrol_p.h"

#include <bexwall/canidkey.h>
#include <bexwall/trsmsg.h>

#include <pandrel/bscanrawpack.h>

#include <QCoreApplication>
#include <QTimerEvent>
#include <QtDebug>

#include <algorithm>
#include <cstring>

using NS_Pandrel::EKwpRsltflag;
using NS_Pandrel::RObdApppack;
using NS_Pandrel::TBscanRawpack;
using NS_Pandrel::TObdListener;

namespace NS_CANDriver {
namespace N_ObdControl {

namespace {

// Protocol control information, the high nibble of byte 0.
constexpr unsigned char PciSingle = 0x0;
constexpr unsigned char PciFirst = 0x1;
constexpr unsigned char PciConsecutive = 0x2;
constexpr unsigned char PciFlowControl = 0x3;

// Flow status of a flow control frame.
constexpr unsigned char FlowContinue = 0;
constexpr unsigned char FlowWait = 1;

constexpr unsigned char NegativeResponse = 0x7F;
constexpr unsigned char ResponsePending = 0x78;
constexpr unsigned char PositiveBit = 0x40;

// A first frame spends byte 0 and byte 1 on the frame type and a 12-bit length, leaving 6 of the 8
// bytes. Single and consecutive frames spend only byte 0, leaving 7.
constexpr int FirstFramePayload = 6;
constexpr int ConsecutivePayload = 7;
constexpr int SingleFramePayload = 7;

// Limits of the phases in milliseconds.
constexpr int ConfirmTime = 100;
// FlowWait restarts the flow control wait, and a ResponsePending answer restarts the response
// wait, each time with the full limit.
constexpr int FlowControlTime = 2000;
constexpr int ConsecutiveTime = 2000;
constexpr int ResponseTime = 10000;

QString hint(char const* text)
{
    // Messages are translated under the "TDevTarget" context, whichever class they come from.
    return QCoreApplication::translate("TDevTarget", text);
}

// Bytes of a frame that may be read: its length, never past its data.
int frameSize(TBscanRawpack const& frame)
{
    // A negative dlc reads as 0, and a dlc above the bytes actually held is cut to the data size.
    return std::clamp(frame.dlc, 0, frame.data.size());
}

// A frame from the device that answers `request`, with at least `least`
// data bytes.
bool isFromDevice(TBscanRawpack const& frame, RObdApppack const* request, int least)
{
    // `least` guarantees that the callers' reads of d[0] and d[1] stay inside the frame.
    return frame.direction == NS_Pandrel::CANMSG_DRCT_RX && frame.id == request->rspId &&
           frame.extended == request->extended && frame.channel == request->channel && frameSize(frame) >= least;
}

// The echo of the frame the group sent last.
bool isConfirmation(TBscanRawpack const& frame, RObdApppack const* request, TDevTarget const* target)
{
    // Compared against frameId rather than reqId, so the echo of a single frame sent to the
    // functional identifier is matched too. All eight bytes must equal the frame last sent.
    return frame.direction != NS_Pandrel::CANMSG_DRCT_RX && frame.id == target->frameId &&
           frame.extended == request->extended && frame.channel == request->channel &&
           frameSize(frame) == TDevTarget::FrameSize &&
           std::memcmp(frame.data.constData(), target->frame, TDevTarget::FrameSize) == 0;
}

// Sequence number of the consecutive frame that carries payload byte `index`.
unsigned char sequenceAt(int index)
{
    // Index 6 gives 1 and index 13 gives 2. Index 111 gives 16, which the mask wraps to 0, as the
    // 4-bit counter requires.
    return static_cast<unsigned char>(((index - FirstFramePayload) / ConsecutivePayload + 1) & 0x0F);
}

// The least gap between consecutive frames a flow control asks for, in
// microseconds. Reserved values ask for the longest gap, 127 ms.
int separationUs(unsigned char value)
{
    // For example, 0x14 gives 20000 µs, 0xF3 gives 300 µs, and 0x80 falls through to 127000 µs.
    if (value <= 0x7F)
        return value * 1000;
    if (value >= 0xF1 && value <= 0xF9)
        return (value - 0xF0) * 100;
    return 0x7F * 1000;
}

// Time passes in a phase that ends with `code` when its wait runs out.
void countDown(int ms, RObdApppack const* request, TDevTarget* target, EKwpRsltflag code)
{
    // Ticks add up in elapsed against the limit set by the last startWait. Reaching it ends the
    // current request with the phase's own failure code.
    target->elapsed += ms;
    if (target->elapsed >= target->timeout)
        target->notifyFinished(code, QByteArray(), request);
}

// After the last frame of a request is confirmed: wait for the answer, or
// finish when none is wanted.
void requestSent(RObdApppack const* request, TDevTarget* target)
{
    // A request that wants no answer ends OK with empty data as soon as its last frame is echoed.
    if (request->waitResponse) {
        target->setTskPhsing(TPhs_wait_dev_first::instance(), request);
    } else {
        target->total = 0;
        target->notifyFinished(NS_Pandrel::KWP_RSLT_OK, QByteArray(), request);
    }
}

void sendConsecutive(RObdApppack const* request, TDevTarget* target)
{
    // This is never called with index at total. For total 16, the frame at index 6 carries 7 bytes
    // and the frame at index 13 carries the last 3.
    int const n = std::min(ConsecutivePayload, target->total - target->index);
    // Zeroing pads a short last frame, so the bytes sent and the bytes later compared with the
    // echo are fully defined.
    std::memset(target->frame, 0, sizeof target->frame);
    target->frame[0] = static_cast<unsigned char>(PciConsecutive << 4) | sequenceAt(target->index);
    std::memcpy(target->frame + 1, target->payload + target->index, size_t(n));
    target->index += n;
    target->setTskPhsing(TPhs_wait_cf_tx_finished::instance(), request);
    target->sendBscanRawpack(request, false);
}

QByteArray payloadBytes(unsigned char const* bytes, int count)
{
    // Copies `count` bytes into an owned QByteArray, so the result does not depend on the group's
    // payload store.
    return QByteArray(reinterpret_cast<char const*>(bytes), count);
}

} // namespace

// ---------------------------------------------------------------------------
// Phases. The waiting phase is entered before its frame goes out, so an echo
// that a driver reports at once still finds the group ready for it.

TPhsing::~TPhsing() = default;

// Each phase is one function-local static. Phases are stateless, so all groups share it, and
// comparing pointers to instance() tells which phase a group is in.
#define OBD_DEFINE_INSTANCE(Name)                                                                                      \
    Name const* Name::instance()                                                                                       \
    {                                                                                                                  \
        static Name const phase;                                                                                       \
        return &phase;                                                                                                 \
    }

OBD_DEFINE_INSTANCE(TPhs_idling)
OBD_DEFINE_INSTANCE(TPhs_send_first)
OBD_DEFINE_INSTANCE(TPhs_wait_sf_tx_finished)
OBD_DEFINE_INSTANCE(TPhs_wait_ff_tx_finished)
OBD_DEFINE_INSTANCE(TPhs_wait_fc_arrived)
OBD_DEFINE_INSTANCE(TPhs_send_cf_pack)
OBD_DEFINE_INSTANCE(TPhs_wait_cf_tx_finished)
OBD_DEFINE_INSTANCE(TPhs_wait_dev_first)
OBD_DEFINE_INSTANCE(TPhs_wait_fc_tx_finished)
OBD_DEFINE_INSTANCE(TPhs_wait_multi_pack)

#undef OBD_DEFINE_INSTANCE

void TPhs_idling::initial(RObdApppack const*, TDevTarget*) const {}
// An idle group drops frames and ticks, so no timeout can fire for it.
void TPhs_idling::dataArrived(TBscanRawpack const&, RObdApppack const*, TDevTarget*) const {}
void TPhs_idling::forward(int, RObdApppack const*, TDevTarget*) const {}

void TPhs_send_first::initial(RObdApppack const* request, TDevTarget* target) const
{
    // Requests longer than the payload store are refused before queueing.
    int const length = 1 + request->data.size();
    // The payload store holds the service identifier at index 0, then the request data.
    target->payload[0] = request->sid;
    std::memcpy(target->payload + 1, request->data.constData(), size_t(request->data.size()));

    target->notifyRequest(request);
    // The listener's notifyObdPhsRequest callback may have aborted or displaced this request. If
    // so, the pointer may no longer be served, and nothing is sent.
    if (!target->isCurrent(request))
        return;

    std::memset(target->frame, 0, sizeof target->frame);
    // For example, a service identifier plus 3 data bytes gives length 4: byte 0 is 0x04, followed
    // by the 4 bytes.
    if (length <= SingleFramePayload) {
        target->frame[0] = static_cast<unsigned char>(length);
        std::memcpy(target->frame + 1, target->payload, size_t(length));
        target->setTskPhsing(TPhs_wait_sf_tx_finished::instance(), request);
        // Only single frames may use the functional identifier. Multi-frame requests always go to
        // reqId.
        target->sendBscanRawpack(request, request->functional);
        return;
    }
    target->total = length;
    // Length 20 gives bytes 0x10 0x14, and length 0x123 gives 0x11 0x23.
    target->frame[0] = static_cast<unsigned char>((PciFirst << 4) | ((length >> 8) & 0x0F));
    target->frame[1] = static_cast<unsigned char>(length & 0xFF);
    std::memcpy(target->frame + 2, target->payload, FirstFramePayload);
    target->index = FirstFramePayload;
    // The flow control values are cleared until the device's flow control sets them.
    target->blockSize = 0;
    target->blockSent = 0;
    target->separationUs = 0;
    target->setTskPhsing(TPhs_wait_ff_tx_finished::instance(), request);
    target->sendBscanRawpack(request, false);
}
void TPhs_send_first::dataArrived(TBscanRawpack const&, RObdApppack const*, TDevTarget*) const {}
void TPhs_send_first::forward(int, RObdApppack const*, TDevTarget*) const {}

void TPhs_wait_sf_tx_finished::initial(RObdApppack const*, TDevTarget* target) const
{
    target->startWait(ConfirmTime);
}
void TPhs_wait_sf_tx_finished::dataArrived(TBscanRawpack const& frame, RObdApppack const* request,
                                           TDevTarget* target) const
{
    if (isConfirmation(frame, request, target))
        requestSent(request, target);
}
void TPhs_wait_sf_tx_finished::forward(int ms, RObdApppack const* request, TDevTarget* target) const
{
    countDown(ms, request, target, NS_Pandrel::KWP_RSLT_NOT_SENT);
}

void TPhs_wait_ff_tx_finished::initial(RObdApppack const*, TDevTarget* target) const
{
    target->startWait(ConfirmTime);
}
void TPhs_wait_ff_tx_finished::dataArrived(TBscanRawpack const& frame, RObdApppack const* request,
                                           TDevTarget* target) const
{
    // Consecutive frames may go out only after the device's flow control.
    if (isConfirmation(frame, request, target))
        target->setTskPhsing(TPhs_wait_fc_arrived::instance(), request);
}
void TPhs_wait_ff_tx_finished::forward(int ms, RObdApppack const* request, TDevTarget* target) const
{
    countDown(ms, request, target, NS_Pandrel::KWP_RSLT_FF_NOT_SENT);
}

void TPhs_wait_fc_arrived::initial(RObdApppack const*, TDevTarget* target) const
{
    target->startWait(FlowControlTime);
}
void TPhs_wait_fc_arrived::dataArrived(TBscanRawpack const& frame, RObdApppack const* request, TDevTarget* target) const
{
    if (!isFromDevice(frame, request, 1))
        return;
    unsigned char const* d = frame.data.constData();
    if ((d[0] >> 4) != PciFlowControl)
        return;
    int const size = frameSize(frame);
    // The flow status sits in the low nibble of byte 0.
    switch (d[0] & 0x0F) {
    case FlowContinue:
        // A short frame asks for no block limit and no gap.
        target->blockSize = size > 1 ? d[1] : 0;
        target->blockSent = 0;
        // Byte 2 is the raw separation value, converted here to microseconds.
        target->separationUs = separationUs(size > 2 ? d[2] : 0);
        target->setTskPhsing(TPhs_send_cf_pack::instance(), request);
        break;
    // The phase stays put and only its wait starts over.
    case FlowWait: target->startWait(FlowControlTime); break;
    default: // overflow, or a status the transport does not know
        target->notifyFinished(NS_Pandrel::KWP_RSLT_FLOWCTRL_ABORT, QByteArray(), request);
        break;
    }
}
void TPhs_wait_fc_arrived::forward(int ms, RObdApppack const* request, TDevTarget* target) const
{
    countDown(ms, request, target, NS_Pandrel::KWP_RSLT_NO_FLOWCTRL);
}

void TPhs_send_cf_pack::initial(RObdApppack const* request, TDevTarget* target) const
{
    // This phase's forward never compares elapsed with timeout, so the wait set here does not end
    // the request.
    target->startWait(TObdControl::TickMs);
    // The first frame of a block goes at once; the others keep the gap the
    // device asked for, counted from the confirmation of the previous one.
    if (target->blockSent == 0 || target->separationUs == 0)
        sendConsecutive(request, target);
    else
        target->sinceLastFrame.start();
}
void TPhs_send_cf_pack::dataArrived(TBscanRawpack const&, RObdApppack const*, TDevTarget*) const {}
void TPhs_send_cf_pack::forward(int ms, RObdApppack const* request, TDevTarget* target) const
{
    target->elapsed += ms;
    // The gap is checked once per tick, so the actual spacing is rounded up to the tick. For
    // example, 20000 µs becomes 20,000,000 ns.
    if (target->sinceLastFrame.nsecsElapsed() >= qint64(target->separationUs) * 1000)
        sendConsecutive(request, target);
}

void TPhs_wait_cf_tx_finished::initial(RObdApppack const*, TDevTarget* target) const
{
    target->startWait(ConfirmTime);
}
void TPhs_wait_cf_tx_finished::dataArrived(TBscanRawpack const& frame, RObdApppack const* request,
                                           TDevTarget* target) const
{
    if (!isConfirmation(frame, request, target))
        return;
    ++target->blockSent;
    // Completion is tested before the block limit, so a last frame that also fills a block does
    // not wait for another flow control.
    if (target->index >= target->total)
        requestSent(request, target);
    else if (target->blockSize > 0 && target->blockSent >= target->blockSize)
        target->setTskPhsing(TPhs_wait_fc_arrived::instance(), request);
    else
        target->setTskPhsing(TPhs_send_cf_pack::instance(), request);
}
void TPhs_wait_cf_tx_finished::forward(int ms, RObdApppack const* request, TDevTarget* target) const
{
    countDown(ms, request, target, NS_Pandrel::KWP_RSLT_NOT_SENT);
}

void TPhs_wait_dev_first::initial(RObdApppack const*, TDevTarget* target) const
{
    target->startWait(ResponseTime);
}
void TPhs_wait_dev_first::dataArrived(TBscanRawpack const& frame, RObdApppack const* request, TDevTarget* target) const
{
    // At least two bytes are needed to read the frame type and the first data byte.
    if (!isFromDevice(frame, request, 2))
        return;
    unsigned char const* d = frame.data.constData();
    int const size = frameSize(frame);
    // For example, service identifier 0x22 expects 0x62 as its positive answer.
    unsigned char const positive = request->sid | PositiveBit;

    if ((d[0] >> 4) == PciSingle) {
        // The high nibble is 0 here, so the whole byte is the length.
        int const length = d[0];
        // The length must fit after byte 0. In an 8-byte frame it may be at most 7, and a length
        // of 0 is ignored.
        if (length < 1 || length >= size)
            return;
        if (d[1] == positive) {
            // The service identifier is dropped. For example, 04 62 F1 90 41 yields the data F1 90
            // 41.
            target->notifyFinished(NS_Pandrel::KWP_RSLT_OK, payloadBytes(d + 2, length - 1), request);
        } else if (d[1] == NegativeResponse && length >= 3 && d[2] == request->sid) {
            // Code 0 is no negative response code; taken as one it would
            // read as success.
            if (d[3] == ResponsePending)
                target->startWait(ResponseTime);
            else if (d[3] != 0)
                target->notifyFinished(static_cast<EKwpRsltflag>(d[3]), QByteArray(), request);
        }
        // Consecutive and flow control frames that arrive before the first one fall through and
        // are ignored.
        return;
    }
    if ((d[0] >> 4) == PciFirst) {
        // For example, 0x10 0x14 gives length 20.
        int const length = ((d[0] & 0x0F) << 8) | d[1];
        // A length that would fit a single frame, a short frame, or a first byte that is not the
        // positive answer is ignored, and the wait continues.
        if (length <= SingleFramePayload || size < TDevTarget::FrameSize || d[2] != positive)
            return;
        target->total = length;
        // The service identifier lands in payload[0]; the result later skips it.
        std::memcpy(target->payload, d + 2, FirstFramePayload);
        target->index = FirstFramePayload;
        // Continue, no block limit, no gap.
        std::memset(target->frame, 0, sizeof target->frame);
        // Flow status continue, with block size 0 and separation 0 from the zeroed bytes.
        target->frame[0] = PciFlowControl << 4;
        target->setTskPhsing(TPhs_wait_fc_tx_finished::instance(), request);
        target->sendBscanRawpack(request, false);
    }
}
void TPhs_wait_dev_first::forward(int ms, RObdApppack const* request, TDevTarget* target) const
{
    countDown(ms, request, target, NS_Pandrel::KWP_RSLT_NO_RESPONSE);
}

void TPhs_wait_fc_tx_finished::initial(RObdApppack const*, TDevTarget* target) const
{
    target->startWait(ConfirmTime);
}
void TPhs_wait_fc_tx_finished::dataArrived(TBscanRawpack const& frame, RObdApppack const* request,
                                           TDevTarget* target) const
{
    // Only after our flow control is echoed are the device's consecutive frames collected.
    if (isConfirmation(frame, request, target))
        target->setTskPhsing(TPhs_wait_multi_pack::instance(), request);
}
void TPhs_wait_fc_tx_finished::forward(int ms, RObdApppack const* request, TDevTarget* target) const
{
    countDown(ms, request, target, NS_Pandrel::KWP_RSLT_NOT_SENT);
}

void TPhs_wait_multi_pack::initial(RObdApppack const*, TDevTarget* target) const
{
    target->startWait(ConsecutiveTime);
}
void TPhs_wait_multi_pack::dataArrived(TBscanRawpack const& frame, RObdApppack const* request, TDevTarget* target) const
{
    if (!isFromDevice(frame, request, 2))
        return;
    unsigned char const* d = frame.data.constData();
    // A repeated or out-of-order sequence number is dropped without restarting the wait.
    if ((d[0] >> 4) != PciConsecutive || (d[0] & 0x0F) != sequenceAt(target->index))
        return;
    // Only the last frame carries fewer than 7 bytes. With total 16 at index 13 it needs 3 bytes,
    // so the frame must hold at least 4.
    int const n = std::min(ConsecutivePayload, target->total - target->index);
    // A frame too short for the bytes it should carry is not read past its end.
    if (frameSize(frame) < n + 1)
        return;
    std::memcpy(target->payload + target->index, d + 1, size_t(n));
    target->index += n;
    if (target->index < target->total)
        target->startWait(ConsecutiveTime);
    else // the response without its service identifier
        target->notifyFinished(NS_Pandrel::KWP_RSLT_OK, payloadBytes(target->payload + 1, target->total - 1), request);
}
void TPhs_wait_multi_pack::forward(int ms, RObdApppack const* request, TDevTarget* target) const
{
    // A reassembly that stalls ends with the same code as a missing flow control.
    countDown(ms, request, target, NS_Pandrel::KWP_RSLT_NO_FLOWCTRL);
}

// ---------------------------------------------------------------------------

TDevTarget::TDevTarget(unsigned long long key, TObdControl* control)
    : key(key)
    , control(control)
    , phase(TPhs_idling::instance())
    , frame{}
    , frameId(0)
    , index(0)
    , total(0)
    , elapsed(0)
    , timeout(0)
    , blockSize(0)
    , blockSent(0)
    , separationUs(0)
{
}

TDevTarget::~TDevTarget()
{
    // Only request objects are deleted; listeners are not owned.
    qDeleteAll(requests);
}

unsigned long long TDevTarget::unifyIDOfRequestTarget(RObdApppack const& pack)
{
    // Requests answered by the same device on the same channel share a group and queue. Different
    // devices are served in parallel.
    return formatCANidWithChannelAndType(pack.rspId, pack.extended, static_cast<unsigned char>(pack.channel));
}

void TDevTarget::append(RObdApppack const& pack, TObdListener* listener)
{
    // The group owns the copy made here until it finishes or is withdrawn.
    requests.append(new RObdRequest(pack, listener));
    listener->setObdAbortCBackFunction(&TDevTarget::obd_abort_function, this);
    // Only a request that finds the queue empty starts at once. Later ones wait for notifyFinished
    // or abort to start them.
    if (requests.size() == 1)
        doTxRequest();
    else
        listener->notifyObdMessage(hint("put into request queue"));
}

void TDevTarget::prepend(RObdApppack const& pack, TObdListener* listener)
{
    // The new request is started immediately, replacing whatever exchange was in progress. The
    // displaced request stays second and restarts from its first frame when it becomes current
    // again.
    requests.prepend(new RObdRequest(pack, listener));
    listener->setObdAbortCBackFunction(&TDevTarget::obd_abort_function, this);
    doTxRequest();
}

void TDevTarget::abort(TObdListener* listener)
{
    if (requests.isEmpty())
        return;
    bool const current = requests.first()->listener == listener;
    // Going idle first keeps later frames and ticks away from a request that is about to be
    // deleted.
    if (current)
        phase = TPhs_idling::instance();
    // Walking backwards keeps takeAt from shifting entries not yet visited.
    for (int i = requests.size() - 1; i >= 0; --i) {
        if (requests.at(i)->listener == listener)
            delete requests.takeAt(i);
    }
    // The next request, if any, starts from scratch.
    if (current)
        startNextTxpack();
}

void TDevTarget::obd_abort_function(TObdListener* listener, void* target)
{
    // A listener may have requests with several devices; withdraw them all.
    static_cast<TDevTarget*>(target)->control->abort(listener);
}

void TDevTarget::dataArrived(TBscanRawpack const& frame)
{
    // Every group sees every frame, and the phase's own filters decide what belongs to it.
    if (!requests.isEmpty())
        phase->dataArrived(frame, requests.first(), this);
}

void TDevTarget::forward(int ms)
{
    if (!requests.isEmpty())
        phase->forward(ms, requests.first(), this);
}

void TDevTarget::startNextTxpack()
{
    if (!requests.isEmpty())
        doTxRequest();
}

void TDevTarget::doTxRequest()
{
    // The queue must not be empty; startNextTxpack checks this and append and prepend have just
    // added a request.
    RObdRequest const* request = requests.first();
    request->listener->notifyObdMessage(hint("start to request"));
    // The listener may abort from notifyObdMessage, which deletes this request.
    if (isCurrent(request))
        setTskPhsing(TPhs_send_first::instance(), request);
}

void TDevTarget::notifyRequest(RObdApppack const* request)
{
    // The cast holds because every queued request is an RObdRequest, and phases pass
    // requests.first().
    static_cast<RObdRequest const*>(request)->listener->notifyObdPhsRequest(request);
}

void TDevTarget::notifyFinished(EKwpRsltflag code, QByteArray const& data, RObdApppack const* request)
{
    // Going idle before any callback makes the later comparison tell whether the listener started
    // a new exchange.
    phase = TPhs_idling::instance();
    Q_ASSERT(isCurrent(request));
    RObdRequest* finished = requests.takeFirst();
    TObdListener* listener = finished->listener;
    // The hook stays while the listener has other requests waiting.
    if (!control->holdsRequestOf(listener))
        listener->clearObdAbortCBackFunction();
    // The result is copied before the request is deleted, so the listener receives a valid
    // pointer.
    RObdApppack const result(*finished, data);
    delete finished;
    listener->notifyObdFinished(code, &result);
    // The listener may have started an exchange from its callback.
    if (phase == TPhs_idling::instance())
        startNextTxpack();
}

void TDevTarget::sendBscanRawpack(RObdApppack const* request, bool functional)
{
    TBscanRawpack out;
    out.channel = static_cast<quint8>(request->channel);
    out.extended = request->extended;
    if (functional)
        out.id = request->extended ? RObdApppack::FunctionalExtId : RObdApppack::FunctionalStdId;
    else
        out.id = request->reqId;
    // The dlc is always 8; unused bytes were zeroed by the phases.
    out.dlc = FrameSize;
    out.data = NS_Pandrel::TCANBytes(frame, FrameSize);
    // Recorded so isConfirmation can match the echo to whichever identifier was used.
    frameId = out.id;
    control->transmit(out);
}

void TDevTarget::setTskPhsing(TPhsing const* next, RObdApppack const* request)
{
    // The phase is assigned first because initial may move straight on to another phase, as
    // TPhs_send_first does.
    phase = next;
    next->initial(request, this);
}

} // namespace N_ObdControl

// ---------------------------------------------------------------------------

using N_ObdControl::TDevTarget;

TObdControl::TObdControl(TCANTransmitter* transmitter)
    : QObject(nullptr)
    , timerId(-1)
    , transmitter(transmitter)
{
}

TObdControl::~TObdControl()
{
    // Nothing is reported from the destructor, but every queued listener's hook is cleared.
    dropTargets(false);
}

void TObdControl::append(RObdApppack const& pack, TObdListener* listener)
{
    if (TDevTarget* target = doAddAsking(pack, listener))
        target->append(pack, listener);
}

void TObdControl::prepend(RObdApppack const& pack, TObdListener* listener)
{
    if (TDevTarget* target = doAddAsking(pack, listener))
        target->prepend(pack, listener);
}

TDevTarget* TObdControl::doAddAsking(RObdApppack const& pack, TObdListener* listener)
{
    // Without a listener, no result could be reported and no hook installed.
    if (!listener) {
        qWarning("TObdControl: request without listener dropped");
        return nullptr;
    }
    // A first frame cannot announce more, and the payload store holds no more.
    if (1 + pack.data.size() > MaxPayload) {
        RObdApppack const result(pack, QByteArray());
        // Refused at once with empty data; no hook is installed and no group is created.
        listener->notifyObdFinished(NS_Pandrel::KWP_RSLT_TOO_LONG, &result);
        return nullptr;
    }
    // The timer is started lazily. After stop() kills it and empties the groups, the next request
    // starts it again.
    if (targets.isEmpty() && timerId == -1)
        timerId = startTimer(TickMs, Qt::CoarseTimer);
    unsigned long long const key = TDevTarget::unifyIDOfRequestTarget(pack);
    // operator[] inserts a null entry for a new key, which is replaced by a new group.
    TDevTarget*& target = targets[key];
    if (!target)
        target = new TDevTarget(key, this);
    return target;
}

void TObdControl::dataArrived(TBscanRawpack const& frame)
{
    // A callback may add groups; walk the groups as they were.
    auto const current = targets;
    for (TDevTarget* target : current)
        target->dataArrived(frame);
}

void TObdControl::forward(int ms)
{
    auto const current = targets;
    for (TDevTarget* target : current)
        target->forward(ms);
}

void TObdControl::timerEvent(QTimerEvent* event)
{
    // Other timers are left to QObject.
    if (event->timerId() == timerId)
        forward(TickMs);
    else
        QObject::timerEvent(event);
}

void TObdControl::transmit(TBscanRawpack const& frame)
{
    // Without a transmitter the frame is not sent.
    if (transmitter)
        transmitter->transmit(RTrsMsg(frame));
}

void TObdControl::start()
{
    // Queued requests end as cancelled, while the timer keeps running.
    dropTargets(true);
}

void TObdControl::stop()
{
    if (timerId != -1) {
        killTimer(timerId);
        timerId = -1;
    }
    dropTargets(true);
}

void TObdControl::abort(TObdListener* listener)
{
    // A copy is walked because starting a next request runs listener callbacks.
    auto const current = targets;
    for (TDevTarget* target : current)
        target->abort(listener);
    if (!holdsRequestOf(listener))
        listener->clearObdAbortCBackFunction();
}

bool TObdControl::holdsRequestOf(TObdListener const* listener) const
{
    // Scans every group's queue, so the cost grows with all queued requests.
    for (TDevTarget const* target : targets) {
        for (N_ObdControl::RObdRequest const* request : target->requests) {
            if (request->listener == listener)
                return true;
        }
    }
    return false;
}

void TObdControl::dropTargets(bool report)
{
    QHash<quint64, TDevTarget*> dropped;
    // Emptying targets first means callbacks that queue new requests create fresh groups instead
    // of feeding the dropped ones.
    dropped.swap(targets);
    // Hooks first: a listener that queues again from its result callback
    // keeps the hook its new request installs.
    for (TDevTarget* target : qAsConst(dropped)) {
        for (N_ObdControl::RObdRequest* request : qAsConst(target->requests))
            request->listener->clearObdAbortCBackFunction();
    }
    if (report) {
        for (TDevTarget* target : qAsConst(dropped)) {
            // The group goes idle, so no phase serves the requests being emptied.
            target->phase = N_ObdControl::TPhs_idling::instance();
            while (!target->requests.isEmpty()) {
                N_ObdControl::RObdRequest* request = target->requests.takeFirst();
                TObdListener* listener = request->listener;
                RObdApppack const result(*request, QByteArray());
                delete request;
                // Each listener receives one cancelled result per queued request, with its data
                // empty.
                listener->notifyObdFinished(NS_Pandrel::KWP_RSLT_CANCELLED, &result);
            }
        }
    }
    // Without report, the group destructors delete the requests that remain, without any result.
    qDeleteAll(dropped);
}

} // namespace NS_CANDriver
