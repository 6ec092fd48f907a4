#include <bexwall/rxj1939.h>

#include <bexwall/canidkey.h>
#include <bexwall/commng.h>

#include <pandrel/appcanrawpack.h>

namespace NS_CANDriver {

TRxj1939::TRxj1939(TComMng* manager)
    : m_manager(manager)
{
}

TRxj1939::~TRxj1939() = default;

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

void TRxj1939::retvRecv(NS_Pandrel::TBscanRawpack const& frame)
{
    if (m_observers.isEmpty())
        return;
    NS_Pandrel::TAppcanRawpack const message(frame);
    for (TRecvObserver_j1939* observer : m_observers)
        observer->retvRecv(message);
}

void TRxj1939::transmit(RTrsMsg const& message)
{
    m_manager->transmit(message);
}

} // namespace NS_CANDriver
