#pragma once

// Inside of the diagnostic request controller: one device group (TDevTarget)
// per answering device, and the phases of an exchange as stateless shared
// objects. A group keeps the state of its current exchange; a phase only
// decides what a frame or a tick means in that state.

#include <bexwall/obdcontrol.h>

#include <pandrel/kwpobd.h>

#include <QElapsedTimer>
#include <QList>

namespace NS_Pandrel {
class TBscanRawpack;
}

namespace NS_CANDriver {
namespace N_ObdControl {

class TPhsing;

// A queued request with its listener (required, not owned).
struct RObdRequest : public NS_Pandrel::RObdApppack
{
    RObdRequest(NS_Pandrel::RObdApppack const& pack, NS_Pandrel::TObdListener* listener)
        : NS_Pandrel::RObdApppack(pack)
        , listener(listener)
    {
    }

    NS_Pandrel::TObdListener* listener;
};

class TDevTarget
{
public:
    static constexpr int FrameSize = 8;

    TDevTarget(unsigned long long key, TObdControl* control);
    // Deletes the queued requests; their listeners' hooks are the
    // controller's business.
    ~TDevTarget();
    TDevTarget(TDevTarget const&) = delete;
    TDevTarget& operator=(TDevTarget const&) = delete;

    // The group of a request: response identifier, extended flag, channel.
    static unsigned long long unifyIDOfRequestTarget(NS_Pandrel::RObdApppack const& pack);

    void append(NS_Pandrel::RObdApppack const& pack, NS_Pandrel::TObdListener* listener);
    void prepend(NS_Pandrel::RObdApppack const& pack, NS_Pandrel::TObdListener* listener);
    // Removes the listener's requests without a result; the hook stays.
    void abort(NS_Pandrel::TObdListener* listener);
    // The hook installed in listeners; `target` is a TDevTarget.
    static void obd_abort_function(NS_Pandrel::TObdListener* listener, void* target);

    void dataArrived(NS_Pandrel::TBscanRawpack const& frame);
    void forward(int ms);
    void startNextTxpack();
    void doTxRequest();

    void notifyRequest(NS_Pandrel::RObdApppack const* request);
    void notifyFinished(NS_Pandrel::EKwpRsltflag code, QByteArray const& data, NS_Pandrel::RObdApppack const* request);
    // Sends `frame` to the functional identifier or the request identifier.
    void sendBscanRawpack(NS_Pandrel::RObdApppack const* request, bool functional);
    void setTskPhsing(TPhsing const* next, NS_Pandrel::RObdApppack const* request);

    // True while `request` is still the one being served: a listener
    // callback may have withdrawn or displaced it.
    bool isCurrent(NS_Pandrel::RObdApppack const* request) const
    {
        return !requests.isEmpty() && requests.first() == request;
    }
    // Starts a wait of `ms` in the current phase.
    void startWait(int ms)
    {
        timeout = ms;
        elapsed = 0;
    }

    unsigned long long key;
    TObdControl* control;
    QList<RObdRequest*> requests; // the first is the current one; owned
    TPhsing const* phase;
    unsigned char frame[FrameSize]; // the frame last sent
    unsigned int frameId;           // and the identifier it went to
    unsigned char payload[TObdControl::MaxPayload + 1];
    int index;   // payload bytes sent or received in a multi-frame transfer
    int total;   // payload length of that transfer
    int elapsed; // ms in the current phase
    int timeout; // ms the current phase may last

    // The peer's flow control for the request being sent.
    int blockSize;    // consecutive frames per flow control, 0 = all
    int blockSent;    // consecutive frames confirmed since the last flow control
    int separationUs; // least gap between consecutive frames
    QElapsedTimer sinceLastFrame;
};

// One phase of an exchange. Each subclass has a single shared instance.
class TPhsing
{
public:
    virtual ~TPhsing();
    // Entering the phase.
    virtual void initial(NS_Pandrel::RObdApppack const* request, TDevTarget* target) const = 0;
    virtual void dataArrived(NS_Pandrel::TBscanRawpack const& frame, NS_Pandrel::RObdApppack const* request,
                             TDevTarget* target) const = 0;
    virtual void forward(int ms, NS_Pandrel::RObdApppack const* request, TDevTarget* target) const = 0;

protected:
    TPhsing() = default;
};

#define OBD_DECLARE_PHASE(Name)                                                                                        \
    class Name : public TPhsing                                                                                        \
    {                                                                                                                  \
    public:                                                                                                            \
        static Name const* instance();                                                                                 \
        void initial(NS_Pandrel::RObdApppack const* request, TDevTarget* target) const override;                       \
        void dataArrived(NS_Pandrel::TBscanRawpack const& frame, NS_Pandrel::RObdApppack const* request,               \
                         TDevTarget* target) const override;                                                           \
        void forward(int ms, NS_Pandrel::RObdApppack const* request, TDevTarget* target) const override;               \
    }

OBD_DECLARE_PHASE(TPhs_idling);
OBD_DECLARE_PHASE(TPhs_send_first);
OBD_DECLARE_PHASE(TPhs_wait_sf_tx_finished);
OBD_DECLARE_PHASE(TPhs_wait_ff_tx_finished);
OBD_DECLARE_PHASE(TPhs_wait_fc_arrived);
OBD_DECLARE_PHASE(TPhs_send_cf_pack);
OBD_DECLARE_PHASE(TPhs_wait_cf_tx_finished);
OBD_DECLARE_PHASE(TPhs_wait_dev_first);
OBD_DECLARE_PHASE(TPhs_wait_fc_tx_finished);
OBD_DECLARE_PHASE(TPhs_wait_multi_pack);

#undef OBD_DECLARE_PHASE

} // namespace N_ObdControl
} // namespace NS_CANDriver
