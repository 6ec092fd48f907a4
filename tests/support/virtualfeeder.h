#pragma once

// A thread that loads a communication manager with received traffic at a
// fixed rate for a fixed time: it pushes standard frames into a virtual
// adapter of its own, round-robin on four channels, numbered by their
// first two data bytes, and the adapter's receive object posts them to the
// manager as a real adapter's would.

#include <bexwall/cfgdata.h>
#include <bexwall/commng.h>
#include <bexwall/recvobject.h>
#include <bexwall/virtualdriver.h>
#include <pandrel/bscanrawpack.h>

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>

class TVirtualFeeder : public QThread
{
public:
    // `length` data bytes of 0x5A per frame, the first two numbering it.
    TVirtualFeeder(NS_CANDriver::TComMng* mng, int rate, int length, int seconds)
        : m_mng(mng)
        , m_rate(rate)
        , m_length(length)
        , m_seconds(seconds)
    {
    }

    std::atomic<long long> sent{0};
    NS_Pandrel::TBscanRawpack last; // the last frame pushed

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

        NS_Pandrel::TBscanRawpack frame;
        frame.extended = false;
        frame.data = NS_Pandrel::TCANBytes(m_length, 0x5A);
        frame.dlc = m_length;
        long long const total = (long long)m_rate * m_seconds;
        QElapsedTimer clock;
        clock.start();
        long long count = 0;
        while (count < total) {
            long long const due = std::min(total, clock.nsecsElapsed() * m_rate / 1000000000LL);
            while (count < due) {
                int const batch = int(std::min<long long>(due - count, 90));
                for (int i = 0; i < batch; ++i, ++count) {
                    frame.channel = quint8(count & 3);
                    if (m_length >= 2) {
                        frame.data[0] = quint8(count >> 8);
                        frame.data[1] = quint8(count);
                    }
                    frame.id = 0x100u + unsigned(count & 0xFF);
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
    int m_length;
    int m_seconds;
};
