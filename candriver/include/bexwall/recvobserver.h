#pragma once

// What views, loggers and controllers implement to be told, in the GUI
// thread, of the start and stop of reception and of every received record.
// The communication manager calls them; an observer registers when it is
// created and removes itself before it is destroyed.

#include <bexwall/bexwall_global.h>

class QStringList;

namespace NS_UTLib {
class THwFixinfo;
}

namespace NS_GvxClass {
class TTskArray;
}

namespace NS_Pandrel {
class RBscanBusinfoChannel;
class RBscanBustracingAll;
class RBscanErrpack;
class RCANCstsEvent;
class RUsartRxpack;
class TAppcanRawpack;
class TBscanRawpack;
} // namespace NS_Pandrel

namespace NS_CANDriver {

// Frame observers. Only initRecv and tmntRecv must be implemented; every
// other call does nothing unless overridden.
class BEXWALL_EXPORT TRecvObserver
{
public:
    virtual ~TRecvObserver();

    virtual void verifyHwFunction(NS_UTLib::THwFixinfo const& info, QStringList& problems);
    // Before the device is asked to start.
    virtual void initRecv() = 0;
    // The device started.
    virtual void joinRecv();
    // The device did not start.
    virtual void tmntForInitFailed();
    // Reception ended; work for after the stop may be left in the array.
    virtual void tmntRecv(NS_GvxClass::TTskArray* tasks) = 0;
    // A data frame.
    virtual void retvRecv(NS_Pandrel::TBscanRawpack const& frame);
    // Controller status, with the record it came from.
    virtual void retvRecv(NS_Pandrel::RCANCstsEvent const& status, NS_Pandrel::TBscanRawpack const& frame);
    // An error frame, with its record.
    virtual void retvRecv(NS_Pandrel::RBscanErrpack const& error, NS_Pandrel::TBscanRawpack const& frame);
    // An assembled serial pack.
    virtual void retvRecv(NS_Pandrel::RUsartRxpack const& pack);
};

// Observers of whole application messages, reassembled J1939 multi-packet
// messages among them.
class BEXWALL_EXPORT TRecvObserver_j1939
{
public:
    virtual ~TRecvObserver_j1939();

    virtual void initRecv() = 0;
    virtual void joinRecv();
    virtual void tmntForInitFailed();
    virtual void tmntRecv(NS_GvxClass::TTskArray* tasks) = 0;
    virtual void retvRecv(NS_Pandrel::TAppcanRawpack const& message) = 0;
};

// Listeners of bus statistics and bus load.
class BEXWALL_EXPORT TBscanBusinfoListening
{
public:
    virtual ~TBscanBusinfoListening();

    // One channel's statistics: decoded, the record as received and the
    // same statistics encoded again in the summary layout.
    virtual void notifyBscanBusinfo(NS_Pandrel::RBscanBusinfoChannel const& info,
                                    NS_Pandrel::TBscanRawpack const& received,
                                    NS_Pandrel::TBscanRawpack const& summary) = 0;
    // Bus-tracing counters of all channels with each channel's load.
    virtual void notifyBscanBustracing(NS_Pandrel::RBscanBustracingAll const& counters) = 0;
};

// Listeners of work phases.
class BEXWALL_EXPORT TWorkPhsingListening
{
public:
    virtual ~TWorkPhsingListening();

    virtual void notifyWorkPhsBegin() = 0;
    virtual void notifyWorkPhsEnd() = 0;
};

} // namespace NS_CANDriver
