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
//
// What a hostile node can make it hold is bounded: a reassembler lives only
// while its transfer is in progress (it is freed at completion, at an abort
// or any other announcement-identifier frame that starts nothing, and when
// the transfer stalls past J1939-21's receive times, measured in the frames'
// own time base), and at most MaxActiveTransfers run at once; a new
// announcement beyond that displaces the transfer that has waited longest.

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

    static constexpr int MaxActiveTransfers = 256;
    // J1939-21 receive times in microseconds (the frames' time base): T1
    // between the packets of a followed transfer, T2 after this manager
    // answered with a clear-to-send.
    static constexpr qint64 TimeoutT1 = 750000;
    static constexpr qint64 TimeoutT2 = 1250000;
    // Transfers being reassembled now.
    int activeTransfers() const { return m_reassemblers.size(); }

protected:
    TComMng* manager() const { return m_manager; }
    QSet<TRecvObserver_j1939*> const& observers() const { return m_observers; }

private:
    static unsigned long long receiverKey(unsigned int id, int channel);
    void handOut(NS_Pandrel::TAppcanRawpack const& message);
    void retvTransport(NS_Pandrel::TBscanRawpack const& frame, unsigned int pgn);
    struct RTransfer
    {
        N_j1939::TMulPackRecv* reassembler; // owned
        qint64 lastFrame;                   // time of its last frame
    };
    static bool isStalled(RTransfer const& transfer, qint64 now);
    // Frees the stalled transfers, then, when still full, the one that has
    // waited longest.
    void makeRoom(qint64 now);
    void drop(unsigned long long key);

    QSet<TRecvObserver_j1939*> m_observers;
    // The transfers in progress, by the key of the announcing TP.CM identifier.
    QHash<unsigned long long, RTransfer> m_reassemblers;
    QHash<unsigned long long, QSet<NS_Pandrel::TAppcan_j1939rx const*>> m_appReceivers;
    TComMng* m_manager;
};

} // namespace NS_CANDriver
