/*
 * Sends one long message as a J1939 multi-packet transfer and follows it to its end. A
 * TMulTrstObject holds the per-transfer counters and a pointer to its current state. Each state is
 * a stateless singleton: its transmit runs when the timer expires, and its retvRecv runs for each
 * received frame. init sends the announcement. If the destination is 0xFF it is a BAM, whose
 * packets go out on a timer. Otherwise it is an RTS, and each window of data packets waits for a
 * clear-to-send. Every end, success or failure, clears the state pointer, so later timers and
 * frames do nothing. RMulPack holds a message's send settings and reads and writes them as XML
 * attributes.
 */
#include <bexwall/j1939transport.h>

#include <bexwall/pdunit.h>

#include <quillon/xmlio.h>

#include <algorithm>

namespace NS_CANDriver {
namespace N_j1939 {

// --- TMulTrstObject --------------------------------------------------------

TMulTrstObject::TMulTrstObject()
    : sentInWindow(0)
    , nextSeq(0)
    , windowSize(0)
    , state(nullptr)
{
}

TMulTrstObject::~TMulTrstObject() = default;

// Must run first: until it does, state is null and timeout and retvRecv do nothing.
// TMT_dec::transmit sends the announcement and moves the object on to its next state.
void TMulTrstObject::init()
{
    state = TMT_dec::getInst();
    state->transmit(this);
}

// Each timer expiry lets the current state act: send the next data packet, or fail a transfer that
// waited too long.
void TMulTrstObject::timeout()
{
    if (state)
        state->transmit(this);
}

// Incoming frames go to the current state; only the waiting states and the connection data state
// react, through handleControl.
void TMulTrstObject::retvRecv(NS_Pandrel::TBscanRawpack const& frame)
{
    if (state)
        state->retvRecv(frame, this);
}

// --- TMulTrst --------------------------------------------------------------

TMulTrst::~TMulTrst() = default;

// Accepts only received extended frames on this object's channel whose identifier has bits 24 and
// 25 clear, 0xEC in bits 16 to 23, this object's source address in bits 8 to 15 and its
// destination in bits 0 to 7.
bool TMulTrst::isPGNMatched(NS_Pandrel::TBscanRawpack const& frame, TMulTrstObject* obj)
{
    unsigned int const id = frame.id;
    if (frame.channel != obj->getChannel() || frame.direction != NS_Pandrel::CANMSG_DRCT_RX || !frame.extended ||
        (id & 0x3000000u) != 0 || ((id >> 16) & 0xFFu) != 0xEC || ((id >> 8) & 0xFFu) != obj->getSA() ||
        (id & 0xFFu) != obj->getDA())
        return false;
    // The usable length is dlc clamped to the bytes held, and it must be exactly 8.
    if (std::min(std::max(frame.dlc, 0), frame.data.size()) != 8)
        return false;
    unsigned char const* d = frame.data.constData();
    unsigned int const pgn = obj->getPGN();
    // Bytes 5 to 7 hold the PGN low byte first, e.g. PGN 0x00FECA needs 0xCA, 0xFE and 0x00.
    return d[5] == (pgn & 0xFFu) && d[6] == ((pgn >> 8) & 0xFFu) && d[7] == ((pgn >> 16) & 0xFFu);
}

// Switches state and restarts the timer, so the new state's transmit runs after ms unless a frame
// moves the object on first.
void TMulTrst::waitFor(TMulTrst const* next, TMulTrstObject* obj, int ms)
{
    obj->state = next;
    obj->setTimerInterval(ms);
    obj->startTimer();
}

void TMulTrst::finish(TMulTrstObject* obj)
{
    // An end is final: no later frame or timer expiry reaches this message.
    obj->state = nullptr;
    obj->notifyFinished();
}

void TMulTrst::fail(TMulTrstObject* obj, int code)
{
    obj->state = nullptr;
    obj->notifyFailed(code);
}

// allSent tells whether every data packet has gone out, so an end acknowledgement counts as
// success only in the final wait.
void TMulTrst::handleControl(NS_Pandrel::TBscanRawpack const& frame, TMulTrstObject* obj, bool allSent)
{
    if (!isPGNMatched(frame, obj))
        return;
    unsigned char const* d = frame.data.constData();
    switch (d[0]) {
    case TPCM_CTS:
        obj->stopTimer();
        // A clear-to-send gives the window size in byte 1 and the first packet number to send in
        // byte 2; the count within the window restarts at zero.
        obj->windowSize = d[1];
        obj->nextSeq = d[2];
        obj->sentInWindow = 0;
        // A window of zero holds the transfer: the object waits for another clear-to-send under
        // the wait timeout.
        if (obj->windowSize != 0)
            waitFor(TMT_data_des::getInst(), obj, obj->getInterval());
        else
            waitFor(TMT_wait_cnnt::getInst(), obj, TMulTrstObject::WAIT_MS); // the receiver asks to wait
        break;
    case TPCM_ENDACK:
        if (allSent)
            finish(obj);
        else
            fail(obj, TMulTrstObject::FAIL_EARLY_ACK);
        break;
    case TPCM_ABORT: fail(obj, TMulTrstObject::FAIL_ABORTED); break;
    // Other control bytes are ignored and the running timer keeps going.
    default: break;
    }
}

// --- the states ------------------------------------------------------------

TMT_dec const* TMT_dec::getInst()
{
    static TMT_dec const inst;
    return &inst;
}

// Bytes 1 and 2 carry the total size low byte first, e.g. 20 bytes gives 20 and 0; byte 3 is the
// packet count and byte 4 stays 0xFF.
void TMT_dec::transmit(TMulTrstObject* obj) const
{
    QVector<unsigned char> const data = obj->getData();
    unsigned int const pgn = obj->getPGN();
    bool const bam = obj->getDA() == 0xFF;
    QVector<unsigned char> bytes(8, 0xFF);
    bytes[0] = bam ? TPCM_BAM : TPCM_RTS;
    bytes[1] = static_cast<unsigned char>(data.size());
    bytes[2] = static_cast<unsigned char>(data.size() >> 8);
    bytes[3] = static_cast<unsigned char>(tpPacketCount(data.size()));
    bytes[5] = static_cast<unsigned char>(pgn);
    bytes[6] = static_cast<unsigned char>(pgn >> 8);
    // Only the low two bits of the PGN's top byte are sent.
    bytes[7] = static_cast<unsigned char>((pgn >> 16) & 0x3u);
    obj->transmit(RTrsMsg(true, obj->getCANidOfDecl(), obj->getChannel(), bytes));
    // Numbering starts at packet 1: each data packet's number is nextSeq plus sentInWindow.
    obj->sentInWindow = 0;
    obj->nextSeq = 1;
    // A BAM sends its packets on the data interval with no reply; an RTS waits up to WAIT_MS for
    // the peer's answer.
    if (bam) {
        obj->state = TMT_data_bam::getInst();
        obj->setTimerInterval(obj->getInterval());
    } else {
        obj->state = TMT_wait_cnnt::getInst();
        obj->setTimerInterval(TMulTrstObject::WAIT_MS);
    }
    obj->startTimer();
    // Progress starts at zero; each data packet later reports the payload bytes it carried.
    obj->notifyProgress(0);
}

void TMT_dec::retvRecv(NS_Pandrel::TBscanRawpack const&, TMulTrstObject*) const {}

TMT_wait_cnnt const* TMT_wait_cnnt::getInst()
{
    static TMT_wait_cnnt const inst;
    return &inst;
}

// Expiry while waiting for a clear-to-send ends the transfer as timed out.
void TMT_wait_cnnt::transmit(TMulTrstObject* obj) const
{
    fail(obj, TMulTrstObject::FAIL_TIMEOUT);
}

void TMT_wait_cnnt::retvRecv(NS_Pandrel::TBscanRawpack const& frame, TMulTrstObject* obj) const
{
    handleControl(frame, obj, false);
}

TMT_data_bam const* TMT_data_bam::getInst()
{
    static TMT_data_bam const inst;
    return &inst;
}

// The packet number is held to 8 bits, so 256 wraps to 0; a number of 0 or past the packet count
// fails the transfer and returns false.
bool TMT_data_bam::doTrstData(TMulTrstObject* obj, int& bytes) const
{
    QVector<unsigned char> const data = obj->getData();
    quint8 const p = static_cast<quint8>(obj->nextSeq + obj->sentInWindow);
    if (p == 0 || p > tpPacketCount(data.size())) {
        fail(obj, TMulTrstObject::FAIL_BAD_PACKET);
        return false;
    }
    QVector<unsigned char> packet(8, 0xFF);
    packet[0] = p;
    // Packet p carries the bytes from (p - 1) times the per-packet size onward; the last one may
    // be short, and its unused bytes stay 0xFF.
    int const from = (p - 1) * TP_BYTES_PER_PACKET;
    bytes = std::min(TP_BYTES_PER_PACKET, data.size() - from);
    std::copy(data.constBegin() + from, data.constBegin() + from + bytes, packet.begin() + 1);
    ++obj->sentInWindow;
    obj->transmit(RTrsMsg(true, obj->getCANidOfData(), obj->getChannel(), packet));
    return true;
}

// Runs once per interval; after the packet that makes the next number exceed the count, the timer
// stops and the transfer finishes without waiting for any reply.
void TMT_data_bam::transmit(TMulTrstObject* obj) const
{
    int bytes = 0;
    if (!doTrstData(obj, bytes))
        return; // the transfer has failed
    obj->notifyProgress(bytes);
    if (obj->nextSeq + obj->sentInWindow > tpPacketCount(obj->getData().size())) {
        obj->stopTimer();
        finish(obj);
    } else {
        obj->startTimer();
    }
}

void TMT_data_bam::retvRecv(NS_Pandrel::TBscanRawpack const&, TMulTrstObject*) const {}

TMT_data_des const* TMT_data_des::getInst()
{
    static TMT_data_des const inst;
    return &inst;
}

// Once all packets are sent, the object waits for the end acknowledgement. While the window has
// room, it sends again after the same interval, and a full window waits for the next
// clear-to-send. E.g. window 2 starting at packet 3 sends packets 3 and 4, then sentInWindow is 2
// and the object waits.
void TMT_data_des::transmit(TMulTrstObject* obj) const
{
    int bytes = 0;
    if (!doTrstData(obj, bytes))
        return; // the transfer has failed
    obj->notifyProgress(bytes);
    if (obj->nextSeq + obj->sentInWindow > tpPacketCount(obj->getData().size()))
        waitFor(TMT_wait_over::getInst(), obj, TMulTrstObject::WAIT_MS);
    else if (obj->sentInWindow != obj->windowSize)
        obj->startTimer();
    else
        waitFor(TMT_wait_cnnt::getInst(), obj, TMulTrstObject::WAIT_MS);
}

void TMT_data_des::retvRecv(NS_Pandrel::TBscanRawpack const& frame, TMulTrstObject* obj) const
{
    handleControl(frame, obj, false);
}

TMT_wait_over const* TMT_wait_over::getInst()
{
    static TMT_wait_over const inst;
    return &inst;
}

// Expiry before the end acknowledgement fails the transfer as timed out.
void TMT_wait_over::transmit(TMulTrstObject* obj) const
{
    fail(obj, TMulTrstObject::FAIL_TIMEOUT);
}

void TMT_wait_over::retvRecv(NS_Pandrel::TBscanRawpack const& frame, TMulTrstObject* obj) const
{
    // Every packet has been sent here, so an end acknowledgement finishes the transfer.
    handleControl(frame, obj, true);
}

// --- RMulPack --------------------------------------------------------------

RMulPack::RMulPack(unsigned int messageId)
    : id(messageId)
    , pri(6)
    , manual(true)
    , period(1000)
    , interval(50)
    , pgn(0x80000000u)
{
}

// Missing or unreadable attributes read as 0 and are then clamped: pri at most 7, period at least
// 100 and interval at least 50. So an empty element gives id 0, pri 0, manual off, period 100,
// interval 50 and pgn 0.
RMulPack::RMulPack(NS_UTLib::TXmlLoader& loader)
{
    auto const number = [&loader](char const* name) { return loader.getAttr(QLatin1String(name), QString()).toInt(); };
    auto const unsignedNumber = [&loader](char const* name) {
        return loader.getAttr(QLatin1String(name), QString()).toUInt();
    };
    id = unsignedNumber("id");
    pri = static_cast<quint8>(std::min(unsignedNumber("pri"), 7u));
    manual = number("manual") != 0;
    period = std::max(number("period"), 100);
    interval = std::max(number("interval"), 50);
    pgn = unsignedNumber("pgn");
}

// Writes the same attribute names the loading constructor reads.
void RMulPack::save(NS_UTLib::TXmlWriter& writer) const
{
    writer.setAttr(QStringLiteral("id"), static_cast<unsigned int>(id));
    writer.setAttr(QStringLiteral("pri"), int(pri));
    writer.setAttr(QStringLiteral("manual"), manual);
    writer.setAttr(QStringLiteral("period"), period);
    writer.setAttr(QStringLiteral("interval"), interval);
    writer.setAttr(QStringLiteral("pgn"), static_cast<unsigned int>(pgn));
}

} // namespace N_j1939
} // namespace NS_CANDriver
