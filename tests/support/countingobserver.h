#pragma once

// A frame observer that only counts what reaches it, for the road
// benchmarks: as cheap as an observer can be, so what is measured is the road.

#include <bexwall/recvobserver.h>

#include <pandrel/bscanrawpack.h>

class TCountingObserver : public NS_CANDriver::TRecvObserver
{
public:
    void initRecv() override {}
    void tmntRecv(NS_GvxClass::TTskArray*) override {}
    void retvRecv(NS_Pandrel::TBscanRawpack const& frame) override
    {
        ++frames;
        bytes += frame.dlc;
    }

    long long frames = 0;
    long long bytes = 0;
};
