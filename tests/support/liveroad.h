#pragma once

// The live road of the view benchmarks: a feeder thread that pushes frames
// into its own virtual adapter at a fixed rate, in batches as the adapter's
// tick delivers them, and the adapter's receive object that posts them to a
// communication manager, which hands them to its observers in the GUI
// thread. And the CPU time of the calling thread, to weigh the GUI thread.

#include <bexwall/cfgdata.h>
#include <bexwall/commng.h>
#include <bexwall/recvobject.h>
#include <bexwall/virtualdriver.h>
#include <pandrel/bscanrawpack.h>

#include <QElapsedTimer>
#include <QThread>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <ctime>

inline double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Sends `rate` frames a second for `seconds`, the given frames in turn, each
// numbered in its first two bytes (when it has them) by its place in the
// whole run.
class TFeeder : public QThread
{
public:
    TFeeder(NS_CANDriver::TComMng* mng, int rate, int seconds, QVector<NS_Pandrel::TBscanRawpack> frames)
        : m_mng(mng)
        , m_rate(rate)
        , m_seconds(seconds)
        , m_frames(std::move(frames))
    {
    }

    std::atomic<long long> sent{0};
    NS_Pandrel::TBscanRawpack last;

protected:
    void run() override
    {
        NS_CANDriver::RCfgData cfg{NS_CANDriver::RAppProfile{}};
        cfg.bscanConfigs.resize(4);
        NS_CANDriver::TCANVirtualDriver_virtual driver;
        driver.setCfgParameter(cfg);
        driver.openDriver();
        driver.devstart(1);
        NS_CANDriver::TROVirtual recv(m_mng, &driver);
        driver.setCANdataRecvCallBack(&NS_CANDriver::TROVirtual::recv_can_data_callback, &recv);

        long long const total = (long long)m_rate * m_seconds;
        QElapsedTimer clock;
        clock.start();
        long long count = 0;
        NS_Pandrel::TBscanRawpack frame;
        while (count < total) {
            long long const due = std::min(total, clock.nsecsElapsed() * m_rate / 1000000000LL);
            while (count < due) {
                int const batch = int(std::min<long long>(due - count, 90));
                for (int i = 0; i < batch; ++i, ++count) {
                    frame = m_frames.at(int(count % m_frames.size()));
                    if (frame.dlc >= 2) {
                        frame.data[0] = quint8(count >> 8);
                        frame.data[1] = quint8(count);
                    }
                    driver.dbgTrst(frame);
                }
                driver.slotRecved();
            }
            QThread::usleep(500);
        }
        last = frame;
        sent = count;
        driver.setCANdataRecvCallBack(nullptr, nullptr);
        driver.devstop();
    }

private:
    NS_CANDriver::TComMng* m_mng;
    int m_rate;
    int m_seconds;
    QVector<NS_Pandrel::TBscanRawpack> m_frames;
};
