#pragma once

// Diagnostic requests (OBD and other request/response services) over CAN with
// the ISO 15765-2 transport: single frames, or a first frame, the peer's flow
// control and consecutive frames, in both directions.
//
// Requests are grouped by the device that answers (response identifier,
// extended flag, channel); each group serves its requests one after another,
// different groups work side by side. A frame counts as sent only when the
// driver reports it back through the receive path as a transmitted frame with
// the same identifier and data, so dataArrived() must see the echoes of sent
// frames as well as the received ones. Everything runs in the thread that
// owns the object; listeners are called synchronously and may queue new
// requests from their callbacks.

#include <bexwall/bexwall_global.h>

#include <QHash>
#include <QObject>

namespace NS_Pandrel {
class RObdApppack;
class TBscanRawpack;
class TObdListener;
} // namespace NS_Pandrel

namespace NS_CANDriver {

class TCANTransmitter;

namespace N_ObdControl {
class TDevTarget;
} // namespace N_ObdControl

class BEXWALL_EXPORT TObdControl : public QObject
{
    Q_OBJECT

public:
    // Protocol time advances in steps of this many milliseconds.
    static constexpr int TickMs = 10;
    // The most a first frame's 12-bit length can announce.
    static constexpr int MaxPayload = 4095;

    // Frames go out through `transmitter` (not owned).
    explicit TObdControl(TCANTransmitter* transmitter);
    ~TObdControl() override;

    // Queues a request behind the others of its device; it starts at once
    // when it is the only one. The listener is required and must stay alive
    // until it has its result or withdraws through abortObdOperating(). A
    // request whose service identifier and data exceed MaxPayload bytes is
    // refused at once with KWP_RSLT_TOO_LONG.
    void append(NS_Pandrel::RObdApppack const& pack, NS_Pandrel::TObdListener* listener);
    // Puts a request first and starts it at once; a request in progress
    // stays queued and later starts again from its beginning.
    void prepend(NS_Pandrel::RObdApppack const& pack, NS_Pandrel::TObdListener* listener);

    // Every received data frame, the echoes of sent frames included.
    void dataArrived(NS_Pandrel::TBscanRawpack const& frame);
    // Hands one frame to the transmitter.
    void transmit(NS_Pandrel::TBscanRawpack const& frame);

    // The device starts delivering frames / stops: every request still held
    // ends with KWP_RSLT_CANCELLED. stop() also ends the timer.
    void start();
    void stop();

    // Withdraws every request of the listener, in every device group,
    // without a result.
    void abort(NS_Pandrel::TObdListener* listener);

    bool isTimerRunning() const { return timerId != -1; }

protected:
    void timerEvent(QTimerEvent* event) override;
    // Lets protocol time advance by `ms` for every busy device group.
    void forward(int ms);

private:
    friend class N_ObdControl::TDevTarget;

    N_ObdControl::TDevTarget* doAddAsking(NS_Pandrel::RObdApppack const& pack, NS_Pandrel::TObdListener* listener);
    // True while any group still holds a request of the listener.
    bool holdsRequestOf(NS_Pandrel::TObdListener const* listener) const;
    // Removes every group; with `report` their requests end as cancelled.
    void dropTargets(bool report);

    QHash<quint64, N_ObdControl::TDevTarget*> targets;
    int timerId;
    TCANTransmitter* transmitter;
};

} // namespace NS_CANDriver
