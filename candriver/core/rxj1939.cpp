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
    qDeleteAll(m_reassemblers);
}

unsigned long long TRxj1939::receiverKey(unsigned int id, int channel)
{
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
    for (TMulPackRecv* reassembler : qAsConst(m_reassemblers))
        reassembler->reset();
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
    if (m_observers.isEmpty())
        return;
    if (frame.extended && m_manager->isJ1939RecvEnabled()) {
        unsigned int const pgn = TPDUnit::getPGNByCANid(frame.id);
        if (pgn == TPDUnit::PGN_TP_CM || pgn == TPDUnit::PGN_TP_DT) {
            retvTransport(frame, pgn);
            return;
        }
    }
    handOut(NS_Pandrel::TAppcanRawpack(frame));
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
        if (it == m_reassemblers.end())
            it = m_reassemblers.insert(key, new TMulPackRecv);
        reassembler = it.value();
        unsigned char const* d = frame.data.constData();
        reassembler->setProperty(d[5] | unsigned(d[6]) << 8 | unsigned(d[7]) << 16, frame.id, frame.channel,
                                 frame.direction);
    } else {
        key = (key & ~0xFF0000ULL) | 0xEC0000ULL;
        reassembler = m_reassemblers.value(key);
        if (!reassembler)
            return;
    }

    // The message the transport carries: answered only when someone wants it.
    unsigned int const messageId = TPDUnit::buildCANidByPGNAndMulpackID(reassembler->getPGN(), frame.id);
    bool const wanted = frame.direction == NS_Pandrel::CANMSG_DRCT_RX && isAppcanWanted(messageId, frame.channel);
    if (!reassembler->retvData(frame, wanted ? this : nullptr))
        return;
    NS_Pandrel::TAppcanRawpack message(frame);
    message.id = messageId;
    message.data = reassembler->total();
    message.srcIds = {reassembler->getCANidOfDecl(), reassembler->getCANidOfData()};
    handOut(message);
}

void TRxj1939::transmit(RTrsMsg const& message)
{
    m_manager->transmit(message);
}

} // namespace NS_CANDriver
