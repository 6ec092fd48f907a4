#pragma once

// A frame observer that only counts what reaches it, for the road
// benchmarks: as cheap as an observer can be, so what is measured is the road.

#include <bexwall/recvobserver.h>

#include <pandrel/appcanrawpack.h>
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

// The same for application messages.
class TCountingMessageObserver : public NS_CANDriver::TRecvObserver_j1939
{
public:
    void initRecv() override {}
    void tmntRecv(NS_GvxClass::TTskArray*) override {}
    void retvRecv(NS_Pandrel::TAppcanRawpack const&) override { ++messages; }

    long long messages = 0;
};
