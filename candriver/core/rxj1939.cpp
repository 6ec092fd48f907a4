/*
 * Hands received CAN frames to the J1939 observers and reassembles multi-packet transport
 * transfers. Transport frames go to a TMulPackRecv per key, held in m_reassemblers together with
 * the time of its last frame. Other frames, and each completed transfer as one message, reach all
 * observers through handOut. Applications register in m_appReceivers per identifier and channel,
 * and only their interest lets a reassembler answer a transfer. initRecv discards every transfer
 * in progress and restarts the observers.
 */
#include <bexwall/rxj1939.h>

#include <bexwall/canidkey.h>
#include <bexwall/commng.h>
#include <bexwall/j1939transport.h>
#include <bexwall/pdunit.h>

#include <pandrel/appcanrawpack.h>

namespace NS_CANDriver {

using N_j1939::TMulPackRecv;
using N_j1939::TPDUnit;

TRxj1939::TRxj1939(TComMng* manager)
    : m_manager(manager)
{
}

TRxj1939::~TRxj1939()
{
    for (RTransfer const& transfer : qAsConst(m_reassemblers))
        delete transfer.reassembler;
}

unsigned long long TRxj1939::receiverKey(unsigned int id, int channel)
{
    // Keys take the same form as message keys, fixed to the receive direction.
    return formatCANidWithDrctAndChannelAndType(id, true, static_cast<unsigned int>(channel),
                                                NS_Pandrel::CANMSG_DRCT_RX);
}

void TRxj1939::insertRecvObserver_j1939(TRecvObserver_j1939* observer)
{
    m_observers.insert(observer);
}

void TRxj1939::removeRecvObserver_j1939(TRecvObserver_j1939* observer)
{
    m_observers.remove(observer);
}

void TRxj1939::insertAppcan_j1939rx(unsigned int id, int channel, NS_Pandrel::TAppcan_j1939rx const* receiver)
{
    m_appReceivers[receiverKey(id, channel)].insert(receiver);
}

void TRxj1939::removeAppcan_j1939rx(unsigned int id, int channel, NS_Pandrel::TAppcan_j1939rx const* receiver)
{
    auto it = m_appReceivers.find(receiverKey(id, channel));
    if (it == m_appReceivers.end())
        return;
    it->remove(receiver);
    // An identifier with no receivers left is erased, so isAppcanWanted turns false for it.
    if (it->isEmpty())
        m_appReceivers.erase(it);
}

void TRxj1939::removeAppcan_j1939rx(NS_Pandrel::TAppcan_j1939rx const* receiver)
{
    for (auto it = m_appReceivers.begin(); it != m_appReceivers.end();) {
        it->remove(receiver);
        if (it->isEmpty())
            it = m_appReceivers.erase(it);
        else
            ++it;
    }
}

bool TRxj1939::isAppcanWanted(unsigned int id, int channel) const
{
    return m_appReceivers.contains(receiverKey(id, channel));
}

void TRxj1939::initRecv()
{
    // Every transfer ends with the reception; the frames' time restarts.
    for (RTransfer const& transfer : qAsConst(m_reassemblers))
        delete transfer.reassembler;
    m_reassemblers.clear();
    for (TRecvObserver_j1939* observer : m_observers)
        observer->initRecv();
}

void TRxj1939::joinRecv()
{
    for (TRecvObserver_j1939* observer : m_observers)
        observer->joinRecv();
}

void TRxj1939::tmntForInitFailed()
{
    for (TRecvObserver_j1939* observer : m_observers)
        observer->tmntForInitFailed();
}

void TRxj1939::tmntRecv(NS_GvxClass::TTskArray* tasks)
{
    for (TRecvObserver_j1939* observer : m_observers)
        observer->tmntRecv(tasks);
}

void TRxj1939::handOut(NS_Pandrel::TAppcanRawpack const& message)
{
    for (TRecvObserver_j1939* observer : qAsConst(m_observers))
        observer->retvRecv(message);
}

void TRxj1939::retvRecv(NS_Pandrel::TBscanRawpack const& frame)
{
    // Without observers, nothing is reassembled either.
    if (m_observers.isEmpty())
        return;
    // Transport frames are reassembled only for extended identifiers and while the manager enables
    // J1939 reception; otherwise they reach observers unchanged.
    if (frame.extended && m_manager->isJ1939RecvEnabled()) {
        unsigned int const pgn = TPDUnit::getPGNByCANid(frame.id);
        if (pgn == TPDUnit::PGN_TP_CM || pgn == TPDUnit::PGN_TP_DT) {
            retvTransport(frame, pgn);
            return;
        }
    }
    handOut(NS_Pandrel::TAppcanRawpack(frame));
}

bool TRxj1939::isStalled(RTransfer const& transfer, qint64 now)
{
    // An answered transfer allows TimeoutT2 between frames, an unanswered one TimeoutT1.
    qint64 const limit = transfer.reassembler->isAnswered() ? TimeoutT2 : TimeoutT1;
    // Time running backwards (a new recording, a replayed log) ends it too.
    return now - transfer.lastFrame > limit || now < transfer.lastFrame;
}

void TRxj1939::drop(unsigned long long key)
{
    auto it = m_reassemblers.find(key);
    if (it == m_reassemblers.end())
        return;
    delete it->reassembler;
    m_reassemblers.erase(it);
}

void TRxj1939::makeRoom(qint64 now)
{
    for (auto it = m_reassemblers.begin(); it != m_reassemblers.end();) {
        if (isStalled(*it, now)) {
            delete it->reassembler;
            it = m_reassemblers.erase(it);
        } else {
            ++it;
        }
    }
    // Once stalled transfers are gone, the transfer whose last frame is oldest is evicted if the
    // table is still full.
    if (m_reassemblers.size() < MaxActiveTransfers)
        return;
    auto oldest = m_reassemblers.begin();
    for (auto it = m_reassemblers.begin(); it != m_reassemblers.end(); ++it) {
        if (it->lastFrame < oldest->lastFrame)
            oldest = it;
    }
    delete oldest->reassembler;
    m_reassemblers.erase(oldest);
}

void TRxj1939::retvTransport(NS_Pandrel::TBscanRawpack const& frame, unsigned int pgn)
{
    unsigned long long key = formatCANidWithDrctAndChannelAndType(frame);
    TMulPackRecv* reassembler = nullptr;
    if (pgn == TPDUnit::PGN_TP_CM) {
        // Any announcement-identifier frame restarts its reassembler for the
        // PGN it names: a new announcement, or an abort, ends the transfer
        // in progress. A frame too short to name a PGN changes nothing.
        if (frame.dlc < 8 || frame.data.size() < 8)
            return;
        auto it = m_reassemblers.find(key);
        if (it == m_reassemblers.end()) {
            // Only an announcement can start a transfer worth a reassembler.
            unsigned char const control = frame.data.at(0);
            if (control != N_j1939::TPCM_RTS && control != N_j1939::TPCM_BAM)
                return;
            if (m_reassemblers.size() >= MaxActiveTransfers)
                makeRoom(frame.timestamp);
            // A new reassembler is keyed by the announcing frame and stamped with its time.
            it = m_reassemblers.insert(key, RTransfer{new TMulPackRecv, frame.timestamp});
        }
        it->lastFrame = frame.timestamp;
        reassembler = it->reassembler;
        unsigned char const* d = frame.data.constData();
        // Bytes 5 to 7, least significant first, give the PGN the transfer carries.
        reassembler->setProperty(d[5] | unsigned(d[6]) << 8 | unsigned(d[7]) << 16, frame.id, frame.channel,
                                 frame.direction);
    } else {
        // The key is rewritten in bits 16 to 23 before the lookup, so a data frame can find only a
        // reassembler created in the branch above.
        key = (key & ~0xFF0000ULL) | 0xEC0000ULL;
        auto it = m_reassemblers.find(key);
        if (it == m_reassemblers.end())
            return;
        if (isStalled(*it, frame.timestamp)) {
            // The sender went quiet for longer than the protocol allows:
            // the transfer is over, and this packet belongs to nothing.
            drop(key);
            return;
        }
        it->lastFrame = frame.timestamp;
        reassembler = it->reassembler;
    }

    // The message the transport carries: answered only when someone wants it.
    unsigned int const messageId = TPDUnit::buildCANidByPGNAndMulpackID(reassembler->getPGN(), frame.id);
    // Only a received transfer is answered, and only when an application registered for the
    // carried identifier on this channel; otherwise the reassembler gets no transmitter.
    bool const wanted = frame.direction == NS_Pandrel::CANMSG_DRCT_RX && isAppcanWanted(messageId, frame.channel);
    if (!reassembler->retvData(frame, wanted ? this : nullptr)) {
        // An abort, or an announcement that was refused, leaves nothing to
        // reassemble.
        if (reassembler->isIdle())
            drop(key);
        return;
    }
    NS_Pandrel::TAppcanRawpack message(frame);
    message.id = messageId;
    message.data = reassembler->total();
    // srcIds record the identifiers of the announcement and the data frames that formed the
    // message.
    message.srcIds = {reassembler->getCANidOfDecl(), reassembler->getCANidOfData()};
    // Done: the buffer goes before the observers run.
    drop(key);
    handOut(message);
}

void TRxj1939::transmit(RTrsMsg const& message)
{
    // Answers from the reassemblers go out through the manager.
    m_manager->transmit(message);
}

} // namespace NS_CANDriver
