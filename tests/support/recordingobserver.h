#pragma once

// A frame observer that records what the communication manager hands it:
// the calls of its life cycle, every frame with the time it arrived, the
// controller-status, error and serial records, and the bus statistics and
// tracing of a bus-information listener. It notes any call that does not
// come on the GUI thread.

#include <bexwall/busload.h>
#include <bexwall/recvobserver.h>

#include <gvxclass/tskarray.h>
#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawpack.h>
#include <pandrel/recordevents.h>
#include <pandrel/usartpack.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QStringList>
#include <QThread>

class TRecordingObserver : public NS_CANDriver::TRecvObserver, public NS_CANDriver::TBscanBusinfoListening
{
public:
    TRecordingObserver() { clock.start(); }

    void initRecv() override { note("init"); }
    void joinRecv() override { note("join"); }
    void tmntForInitFailed() override { note("failed"); }
    void tmntRecv(NS_GvxClass::TTskArray* tasks) override
    {
        note("tmnt");
        taskId = tasks ? int(tasks->getTskID()) : -1;
    }
    void retvRecv(NS_Pandrel::TBscanRawpack const& frame) override
    {
        checkThread();
        frames.append(frame);
        at.append(clock.elapsed());
    }
    void retvRecv(NS_Pandrel::RCANCstsEvent const&, NS_Pandrel::TBscanRawpack const& frame) override
    {
        checkThread();
        statuses.append(frame.id);
    }
    void retvRecv(NS_Pandrel::RBscanErrpack const&, NS_Pandrel::TBscanRawpack const& frame) override
    {
        checkThread();
        errors.append(frame.id);
    }
    void retvRecv(NS_Pandrel::RUsartRxpack const& pack) override
    {
        checkThread();
        packs.append(pack);
    }
    void notifyBscanBusinfo(NS_Pandrel::RBscanBusinfoChannel const&, NS_Pandrel::TBscanRawpack const& received,
                            NS_Pandrel::TBscanRawpack const&) override
    {
        checkThread();
        statistics.append(received);
    }
    void notifyBscanBustracing(NS_Pandrel::RBscanBustracingAll const& set) override
    {
        checkThread();
        tracings.append(set);
    }

    // The identifiers of the frames, in order.
    QList<quint32> ids() const
    {
        QList<quint32> out;
        for (NS_Pandrel::TBscanRawpack const& frame : frames)
            out << frame.id;
        return out;
    }

    void note(char const* what)
    {
        checkThread();
        log.append(QString::fromLatin1(what));
    }
    void checkThread()
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            wrongThread = true;
    }

    QElapsedTimer clock;
    QStringList log;                         // init, join, failed, tmnt
    QList<NS_Pandrel::TBscanRawpack> frames; // data frames
    QList<qint64> at;                        // milliseconds since construction, one per frame
    QList<quint32> statuses;                 // identifier words of controller-status records
    QList<quint32> errors;                   // identifier words of error frames
    QList<NS_Pandrel::RUsartRxpack> packs;   // serial packs
    QList<NS_Pandrel::TBscanRawpack> statistics;
    QList<NS_Pandrel::RBscanBustracingAll> tracings;
    int taskId = -2; // task of the last tmntRecv, -1 without one
    bool wrongThread = false;
};
