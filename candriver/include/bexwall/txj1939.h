#pragma once

// The J1939 sender of the communication manager: messages of more than 8
// bytes go out as broadcast announcements (BAM) or as destination-specific
// transfers (request to send, clear to send, end-of-message acknowledgement).
// Each message is one task; tasks with the same announcement identifier and
// channel wait in one queue, at most three of them; a 10 ms timer drives the
// active task of every queue. A destination-specific transfer sends the
// packets each clear-to-send grants, from the packet it names, and then
// waits for the next grant; a grant of none holds the transfer, an abort
// from the receiver ends it.

#include <bexwall/bexwall_global.h>

#include <pandrel/appcanrawpack.h>
#include <pandrel/bscanrawpack.h>

#include <QHash>
#include <QList>
#include <QObject>

namespace NS_CANDriver {

class TCANTransmitter;
class TTxj1939;

namespace N_Txj1939 {

class TWorkPhsing;

// One message on its way. The phases read and write its fields.
class BEXWALL_EXPORT TTsk
{
public:
    TTsk(NS_Pandrel::TAppcanRawpack const& message, NS_Pandrel::TAppcanProperty_j1939tx const& property,
         TTxj1939* owner);
    // Reuse of a finished task for another message.
    void reinit(NS_Pandrel::TAppcanRawpack const& message, NS_Pandrel::TAppcanProperty_j1939tx const& property);

    // Sends the announcement.
    void start();
    void forward(int ms);
    void dataArrived(NS_Pandrel::TBscanRawpack const& frame);
    // Enters `next`.
    void setWorkPhsing(TWorkPhsing const* next);

    // Announcement identifier: priority and source address of the message,
    // PF 0xEC, PS = the destination, data-page bits 0.
    unsigned int getCANidOfMultDecl() const;
    // The same with PF 0xEB.
    unsigned int getCANidOfDatapack() const;
    bool isBAMUsing() const { return property.usesBam(); }
    int packetCount() const;
    // Sends one 8-byte extended frame on the message's channel.
    void send(unsigned int id, unsigned char const* bytes) const;

    TTxj1939* owner;
    NS_Pandrel::TAppcanRawpack message;
    NS_Pandrel::TAppcanProperty_j1939tx property;
    TWorkPhsing const* phase;
    int elapsed;    // milliseconds counted in the current phase
    int sentBytes;  // message bytes sent so far
    int windowLeft; // packets the receiver's last clear-to-send still allows
};

} // namespace N_Txj1939

class BEXWALL_EXPORT TTxj1939 : public QObject
{
public:
    static constexpr int TICK_MS = 10;
    static constexpr int MAX_QUEUED = 3;

    // Frames go out through `manager`.
    explicit TTxj1939(TCANTransmitter* manager);
    ~TTxj1939() override;

    // Sends a message of at most 8 bytes as one frame at once; a longer one
    // with an extended identifier becomes a transport task. Refused (false,
    // nothing sent) when a longer message cannot be carried: standard
    // identifier, more than 1785 bytes, a destination above 255, or a full
    // queue.
    bool append(NS_Pandrel::TAppcanRawpack const& message, NS_Pandrel::TAppcanProperty_j1939tx const& property);
    // A received frame; clear-to-send, acknowledgements and aborts are
    // offered to the active task of every queue.
    void dataArrived(NS_Pandrel::TBscanRawpack const& frame);
    // The 10 ms tick; other timers are ignored.
    void timerEvent(QTimerEvent* event) override;
    // A task ended, delivered or not; the next one of its queue starts.
    void notifyTskFinished(bool delivered, N_Txj1939::TTsk* task, NS_Pandrel::TAppcanRawpack const& message);

    void start();
    // Drops every task and stops the timer.
    void stop();

    int getTimerId() const { return timerId; }
    TCANTransmitter* getTransmitter() const { return manager; }

private:
    unsigned long long queueKey(NS_Pandrel::TAppcanRawpack const& message,
                                NS_Pandrel::TAppcanProperty_j1939tx const& property) const;

    TCANTransmitter* manager;
    int timerId;
    int taskCount;
    QHash<unsigned long long, QList<N_Txj1939::TTsk*>> queues;
    QList<N_Txj1939::TTsk*> spareTasks;
};

} // namespace NS_CANDriver
