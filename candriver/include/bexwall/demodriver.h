#pragma once

// Two drivers without a device. The playback driver (hardware type 225)
// plays the communication manager's recorded frames back as if they were
// being received, each when its distance from the first frame has passed
// since the start; the recorded timestamps travel unchanged. The
// automatic-run driver (226) accepts every operation and produces nothing,
// so that a program can run its start and stop sequence without an adapter.
//
// Both drivers and the playback timer live in the manager thread; their
// receive objects only post events. Playback runs on a monotonic clock, so
// it neither jumps with the wall clock nor wraps at midnight.

#include <bexwall/bexwall_global.h>
#include <bexwall/candriver.h>
#include <bexwall/recvobject.h>

#include <QElapsedTimer>
#include <QObject>

class QTimer;

namespace NS_Pandrel {
class RBscanRawrecord;
}

namespace NS_CANDriver {

class TCANDriver_demoshow;
class TCANDriver_envautorun;

class BEXWALL_EXPORT TRO_demoshow : public TRecvObject
{
    Q_OBJECT

public:
    TRO_demoshow(QObject* target, TCANDriver_demoshow* driver);
    // Posts the frame to the target.
    void bscanArrived(NS_Pandrel::TBscanRawpack const& frame) const;

public slots:
    void devstart(bool start, bool* result) override;

private:
    TCANDriver_demoshow* m_driver;
};

class BEXWALL_EXPORT TRO_envautorun : public TRecvObject
{
    Q_OBJECT

public:
    TRO_envautorun(QObject* target, TCANDriver_envautorun* driver);
    // Nothing arrives without a device.
    void bscanArrived(NS_Pandrel::TBscanRawpack const& frame) const;

public slots:
    void devstart(bool start, bool* result) override;

private:
    TCANDriver_envautorun* m_driver;
};

class BEXWALL_EXPORT TCANDriver_demoshow : public QObject, public TCANDriver
{
    Q_OBJECT

public:
    static constexpr int TickIntervalMs = 1;

    // `recorded` (the manager's record; null plays nothing) must outlive the
    // driver.
    explicit TCANDriver_demoshow(NS_Pandrel::RBscanRawrecord const* recorded);
    ~TCANDriver_demoshow() override;

    TRecvObject* makeRecvObject(QObject* target) override;
    bool isDrvValid() const override { return true; }
    bool openDriver() override { return true; }
    bool closeDriver() override { return true; }
    bool devcnnt() override { return true; }
    bool devcfg(RCfgData const*) override { return true; }
    // Plays from the first frame.
    bool devstart(unsigned char mode) override;
    void devstop() override;
    // Nothing is sent.
    bool transmit(RTrsMsg const&) override { return true; }
    bool transmit(RUsrVariant const&) override { return true; }
    bool transmit(NS_Pandrel::RUsartTxpack const&) override { return true; }
    bool handleUxTsk(NS_Pandrel::TUxTsk*) override { return true; }

    bool isPlaying() const;

public slots:
    // Delivers every frame whose time has come; stops the timer after the
    // last.
    void slotForward();

protected:
    // Microseconds since the start of the playback.
    virtual qint64 elapsedMicros() const;

private:
    TRO_demoshow* m_recvObject = nullptr;
    QTimer* m_timer;
    QElapsedTimer m_clock;
    qint64 m_firstTimestamp = 0;
    NS_Pandrel::RBscanRawrecord const* m_recorded;
    int m_next = 0;
};

class BEXWALL_EXPORT TCANDriver_envautorun : public TCANDriver
{
public:
    TRecvObject* makeRecvObject(QObject* target) override;
    bool isDrvValid() const override { return true; }
    bool openDriver() override { return true; }
    bool closeDriver() override { return true; }
    bool devcnnt() override { return true; }
    bool devcfg(RCfgData const*) override { return true; }
    bool devstart(unsigned char) override { return true; }
    void devstop() override {}
    bool transmit(RTrsMsg const&) override { return true; }
    bool transmit(RUsrVariant const&) override { return true; }
    bool transmit(NS_Pandrel::RUsartTxpack const&) override { return true; }
    bool handleUxTsk(NS_Pandrel::TUxTsk*) override { return true; }

private:
    TRO_envautorun* m_recvObject = nullptr;
};

} // namespace NS_CANDriver
