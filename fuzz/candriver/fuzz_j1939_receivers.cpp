// Feeds a stream of frames to the J1939 receivers: the receive manager (as
// the communication manager runs it, with an application receiver so that
// it answers), and the two reassemblers on their own. Completed messages
// must have a size the protocol allows, and the manager must never hold
// more transfers than its bound.

#include "fuzz_frames.h"

#include <bexwall/commng.h>
#include <bexwall/j1939transport.h>
#include <bexwall/recvobserver.h>
#include <bexwall/rxj1939.h>

#include <pandrel/appcanrawpack.h>

#include <cstdlib>

using namespace NS_CANDriver;

namespace {

struct TCount : TRecvObserver_j1939
{
    void initRecv() override {}
    void tmntRecv(NS_GvxClass::TTskArray*) override {}
    void retvRecv(NS_Pandrel::TAppcanRawpack const& message) override
    {
        // A reassembled message (it names its two carriers) of a size no
        // announcement may have.
        const int n = message.data.size();
        if (message.srcIds.size() == 2 && (n < N_j1939::TP_MIN_SIZE || n > N_j1939::TP_MAX_SIZE))
            __builtin_trap();
    }
};

struct TSink : TCANTransmitter
{
    void transmit(RTrsMsg const&) override { ++sent; }
    int sent = 0;
};

TComMng* manager()
{
    static TComMng* mng = [] {
        auto* m = new TComMng;
        m->setJ1939RecvEnabled(true);
        // Its threads end before the process does: one still running while
        // the process exits can meet Qt's logging already torn down.
        std::atexit([] { delete mng; });
        return m;
    }();
    return mng;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TRxj1939 receiver(manager());
    TCount observer;
    receiver.insertRecvObserver_j1939(&observer);
    // Messages of PGN 0xFECA from source 0x10 on channel 0 are answered.
    NS_Pandrel::TAppcan_j1939rx wanted;
    receiver.insertAppcan_j1939rx(0x18FECA10u, 0, &wanted);

    N_j1939::TMulPackRecv byKey(0xFECA, 0x18EC2010u, 0, NS_Pandrel::CANMSG_DRCT_RX);
    N_j1939::TMulPackRecv_pgn byPgn(0xFECA, 0x10, 0, NS_Pandrel::CANMSG_DRCT_RX);
    TSink sink;

    TFrameStream stream(data, size);
    NS_Pandrel::TBscanRawpack frame;
    while (stream.next(&frame)) {
        receiver.retvRecv(frame);
        if (receiver.activeTransfers() > TRxj1939::MaxActiveTransfers)
            __builtin_trap();
        if (byKey.retvData(frame, &sink)) {
            const int n = byKey.total().size();
            if (n < N_j1939::TP_MIN_SIZE || n > N_j1939::TP_MAX_SIZE)
                __builtin_trap();
        }
        if (byPgn.retvData(frame, &sink)) {
            const int n = byPgn.total().size();
            if (n < N_j1939::TP_MIN_SIZE || n > N_j1939::TP_MAX_SIZE)
                __builtin_trap();
        }
    }
    receiver.removeAppcan_j1939rx(&wanted);
    receiver.removeRecvObserver_j1939(&observer);
    return 0;
}
