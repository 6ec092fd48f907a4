#pragma once

// The J1939 receive manager: one of the communication manager's frame
// observers, between the frame stream and the observers of whole
// application messages. With J1939 reception off, or for standard frames, it
// hands every frame on unchanged as an application message. With reception
// on it reassembles transport-protocol messages (one reassembler per
// announcing identifier) and hands on only the completed message; transport
// frames themselves are not passed on. A destination-specific transfer is
// answered with clear-to-send and acknowledgement only when an application
// receiver registered for the message; all others are followed passively.

#include <bexwall/bexwall_global.h>
#include <bexwall/recvobserver.h>
#include <bexwall/trsmsg.h>

#include <QHash>
#include <QSet>

namespace NS_Pandrel {
class TAppcan_j1939rx;
}

namespace NS_CANDriver {

class TComMng;

namespace N_j1939 {
class TMulPackRecv;
}

class BEXWALL_EXPORT TRxj1939 : public TRecvObserver, public TCANTransmitter
{
public:
    explicit TRxj1939(TComMng* manager);
    ~TRxj1939() override;

    void insertRecvObserver_j1939(TRecvObserver_j1939* observer);
    void removeRecvObserver_j1939(TRecvObserver_j1939* observer);
    bool hasRecvObserver_j1939(TRecvObserver_j1939* observer) const { return m_observers.contains(observer); }

    void insertAppcan_j1939rx(unsigned int id, int channel, NS_Pandrel::TAppcan_j1939rx const* receiver);
    void removeAppcan_j1939rx(unsigned int id, int channel, NS_Pandrel::TAppcan_j1939rx const* receiver);
    void removeAppcan_j1939rx(NS_Pandrel::TAppcan_j1939rx const* receiver);
    // Whether a receiver wants the message of this identifier on this channel.
    bool isAppcanWanted(unsigned int id, int channel) const;

    void initRecv() override;
    void joinRecv() override;
    void tmntForInitFailed() override;
    void tmntRecv(NS_GvxClass::TTskArray* tasks) override;
    void retvRecv(NS_Pandrel::TBscanRawpack const& frame) override;
    using TRecvObserver::retvRecv;

    // Through the manager's frame transmit.
    void transmit(RTrsMsg const& message) override;

protected:
    TComMng* manager() const { return m_manager; }
    QSet<TRecvObserver_j1939*> const& observers() const { return m_observers; }

private:
    static unsigned long long receiverKey(unsigned int id, int channel);
    void handOut(NS_Pandrel::TAppcanRawpack const& message);
    void retvTransport(NS_Pandrel::TBscanRawpack const& frame, unsigned int pgn);

    QSet<TRecvObserver_j1939*> m_observers;
    // By the key of the announcing TP.CM identifier; owned.
    QHash<unsigned long long, N_j1939::TMulPackRecv*> m_reassemblers;
    QHash<unsigned long long, QSet<NS_Pandrel::TAppcan_j1939rx const*>> m_appReceivers;
    TComMng* m_manager;
};

} // namespace NS_CANDriver
