#pragma once

// The virtual adapter: a two-channel bus in a loop, so that the whole
// receive and transmit road works without hardware. A frame sent on one
// channel comes back as received on the other channel when that channel is
// in use, and, when the sending channel has "roll_back" set, also as
// transmitted on the sending channel. Frames wait in a ring of 100 records
// and are handed over every 10 ms. The driver object, its ring and its timer
// live in the manager thread.

#include <bexwall/bexwall_global.h>
#include <bexwall/candriver.h>

#include <QTimer>

#include <memory>

namespace NS_CANDriver {

class TROVirtual;

class BEXWALL_EXPORT TCANVirtualDriver : public QTimer, public TCANDriver
{
    Q_OBJECT

public:
    using FRecvCallBack = void (*)(NS_Pandrel::TBscanRawpack const&, TROVirtual*);

    TCANVirtualDriver();
    ~TCANVirtualDriver() override;

    TRecvObject* makeRecvObject(QObject* target) override;
    bool isDrvValid() const override;
    bool devcnnt() override;
    bool devcfg(RCfgData const* cfg) override;
    bool devstart(unsigned char mode) override;
    void devstop() override;
    void setCfgParameter(RCfgData const& cfg) override;
    // Only on a channel that is configured and in use.
    bool transmit(RTrsMsg const& message) override;
    bool transmit(RUsrVariant const& variant) override;
    bool transmit(NS_Pandrel::RUsartTxpack const& pack) override;
    // The virtual adapter runs no device tasks.
    bool handleUxTsk(NS_Pandrel::TUxTsk* task) override;

    // A null pair clears the callback.
    void setCANdataRecvCallBack(FRecvCallBack callback, TROVirtual* context);
    void setupCANinfo(int channel, bool extended, int length, NS_Pandrel::ECANMsgDrct direction);
    void initCANinfo();
    // Fills a record from a message for `channel`: transmitted when that is
    // the message's channel, received otherwise.
    void setupCANTrstedAndRecved(NS_Pandrel::TBscanRawpack* record, int channel, RTrsMsg const& message) const;

    // In units of 100 microseconds.
    virtual qint64 getTimetick100US() const = 0;

    bool isOpened() const { return m_opened; }

public slots:
    virtual void startTimer() = 0;
    virtual void stopTimer() = 0;

protected:
    // True when channel `channel` is configured and marked in use.
    bool isChannelValid(int channel) const;
    virtual bool _local_transmit_(RTrsMsg const& message) = 0;

    bool m_opened = false;
    FRecvCallBack m_callback = nullptr;
    TROVirtual* m_callbackContext = nullptr;
};

class BEXWALL_EXPORT TCANVirtualDriver_virtual : public TCANVirtualDriver
{
    Q_OBJECT

public:
    static constexpr int RingCapacity = 100;
    static constexpr int TickIntervalMs = 10;

    // The time base of the records, on a monotonic clock: it never jumps
    // when the wall clock is set or passes midnight. Every 30 minutes the
    // reading is folded into the accumulated part, so the millisecond count
    // of one stretch stays small.
    class BEXWALL_EXPORT TTime
    {
    public:
        // Milliseconds of a monotonic clock.
        using FClock = qint64 (*)();
        static constexpr qint64 RebaseMs = 1800000;

        explicit TTime(FClock clock = nullptr);

        qint64 timeTick100US() const;
        // True once per whole second since the restart.
        bool shouldPostCANinfo() const;
        void init(QTimer* timer);
        void startRecvTimer(QTimer* timer);
        void stopRecvTimer(QTimer* timer);
        // Start now, nothing accumulated, first second still to come.
        void restart();

    private:
        qint64 sinceStart() const;

        FClock m_clock;
        mutable qint64 m_start;
        mutable qint64 m_seconds = 0;
        mutable qint64 m_accumulated = 0;
    };

    TCANVirtualDriver_virtual();
    ~TCANVirtualDriver_virtual() override;

    bool openDriver() override;
    bool closeDriver() override;
    bool devcnnt() override;
    bool devstart(unsigned char mode) override;
    void devstop() override;
    qint64 getTimetick100US() const override;
    void dbgTrst(NS_Pandrel::TBscanRawpack const& frame) override;
    void timeTickElapsed(RDbgCANdata* data) override;

    int queuedCount() const { return m_count; }
    TTime& timeBase() { return m_time; }

public slots:
    void startTimer() override;
    void stopTimer() override;
    // Hands every queued record, oldest first, to the callback.
    void slotRecved();

protected:
    bool _local_transmit_(RTrsMsg const& message) override;

private:
    bool isFull() const { return m_count >= m_capacity; }
    NS_Pandrel::TBscanRawpack& pushSlot();
    NS_Pandrel::TBscanRawpack const& popSlot();
    void clearRing();

    int m_capacity = RingCapacity;
    int m_read = 0;
    int m_write = 0;
    int m_count = 0;
    std::unique_ptr<NS_Pandrel::TBscanRawpack[]> m_ring;
    TTime m_time;
};

} // namespace NS_CANDriver
