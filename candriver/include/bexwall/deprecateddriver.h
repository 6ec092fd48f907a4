#pragma once

// The driver of older adapters (hardware types 240 and 241), reached through
// the legacy device library loaded at run time from the program folder
// (deprecated/tiv/x64/drv.dll). The library is used only when its bytes
// carry the digest this build recorded for it: the file is read once,
// checked, and exactly the checked bytes are loaded, without changing the
// working directory. Without a verified library no entry point is ever
// called: the driver is not valid and start, stop and transmit fail.
//
// Every millisecond while started the driver polls the library for at most
// 128 records, turns frame records into frames, counts each channel's
// traffic and turns the library's status records into bus-statistics
// records with the channel's bus load. Records of channels not in use, and
// status records of a channel without a bit rate, are dropped. The driver,
// its timer and every library call live in the manager thread.

#include <bexwall/bexwall_global.h>
#include <bexwall/candriver.h>
#include <bexwall/recvobject.h>

#include <pandrel/bscaninfo.h>

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>

class QTimer;

namespace NS_CANDriver {

class TCANDriver_deprecated;

class BEXWALL_EXPORT TRO_deprecated : public TRecvObject
{
    Q_OBJECT

public:
    TRO_deprecated(QObject* target, TCANDriver_deprecated* driver);
    // Posts the record to the target.
    void bscanArrived(NS_Pandrel::TBscanRawpack const& frame) const;

public slots:
    void devstart(bool start, bool* result) override;

private:
    TCANDriver_deprecated* m_driver;
};

class BEXWALL_EXPORT TCANDriver_deprecated : public QObject, public TCANDriver
{
    Q_OBJECT

public:
    static constexpr int RecordCapacity = 128;
    static constexpr int RecordSize = 40;
    static constexpr int PollIntervalMs = 1;

    // Loads and checks the library and asks it for a driver handle.
    TCANDriver_deprecated();
    // Frees the library's driver; the library stays loaded.
    ~TCANDriver_deprecated() override;

    // Where the library is looked for: the program folder followed by
    // /deprecated/tiv/x64/drv.dll.
    static QString defaultLibraryPath();
    // For tests: another file, or another expected SHA-256 (32 bytes); empty
    // values restore the defaults. Drivers made afterwards use them.
    static void setLibraryPath(QString const& path);
    static void setExpectedDigest(QByteArray const& digest);

    TRecvObject* makeRecvObject(QObject* target) override;
    // A verified library with all twelve entry points and a driver handle.
    bool isDrvValid() const override;
    // The library did not load, or it found no adapter.
    QString failureReason() const override;
    bool openDriver() override;
    bool closeDriver() override;
    bool devcnnt() override { return true; }
    bool devcfg(RCfgData const* cfg) override;
    bool devstart(unsigned char mode) override;
    void devstop() override;
    bool transmit(RTrsMsg const& message) override;
    bool transmit(RUsrVariant const&) override { return true; }
    bool transmit(NS_Pandrel::RUsartTxpack const&) override { return true; }
    bool handleUxTsk(NS_Pandrel::TUxTsk*) override { return true; }

    // Why the library is not used, for the debug log; empty when it is.
    QString refusal() const { return m_refusal; }
    NS_Pandrel::RBscanBustracingAll const& counters() const { return m_counters; }

public slots:
    void slotForward();

private:
    struct REntries;

    // A channel of the working configuration that is in use.
    bool isChannelInUse(int channel) const;
    void takeFrame(unsigned char const* record);
    void takeStatus(unsigned char const* record);

    TRO_deprecated* m_recvObject = nullptr;
    QTimer* m_timer;
    RCfgData m_work;
    NS_Pandrel::RBscanBustracingAll m_counters;
    void* m_library = nullptr;
    std::intptr_t m_handle = 0;
    unsigned char m_buffer[RecordCapacity * RecordSize];
    REntries* m_entries;
    QString m_refusal;
};

} // namespace NS_CANDriver
