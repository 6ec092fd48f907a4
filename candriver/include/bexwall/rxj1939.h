#pragma once

// The J1939 receive manager: one of the communication manager's frame
// observers, between the frame stream and the observers of whole
// application messages. This form hands every data frame on unchanged as an
// application message; multi-packet messages are not reassembled yet. It
// keeps the registrations of application receivers by message key.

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

    QSet<TRecvObserver_j1939*> m_observers;
    QHash<unsigned long long, QSet<NS_Pandrel::TAppcan_j1939rx const*>> m_appReceivers;
    TComMng* m_manager;
};

} // namespace NS_CANDriver
