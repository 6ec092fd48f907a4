#pragma once

// The communication manager: the one object through which a program talks
// to the bus while a project is open. It holds the driver configuration,
// runs the manager thread that hosts the driver thread object and through it
// the driver, carries device control, transmit requests and device tasks to
// the driver, keeps the registered consumers and sorts every received record
// to them.
//
// The object belongs to the thread that constructed it (the GUI thread):
// every public operation, the event handler and every consumer callback run
// there. Only run() runs in the manager thread. Requests to the driver go
// out as signals, blocking where a result is wanted.

#include <bexwall/bexwall_global.h>
#include <bexwall/cfgdata.h>
#include <bexwall/trsmsg.h>

#include <pandrel/bscanrawrecord.h>
#include <pandrel/usrvariant.h>

#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <QVector>

class QWidget;

namespace NS_UTLib {
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_Pandrel {
class RObdApppack;
class RUsartRxpack;
class RUsartTxpack;
class TAppcan_j1939rx;
class TAppcanProperty_j1939tx;
class TAppcanRawpack;
class TBscanRawpack;
class TObdListener;
class TUxTsk;
} // namespace NS_Pandrel

namespace NS_CANDriver {

class TBscanBusinfoAssist;
class TBscanBusinfoListening;
class TDrvImpl;
class TObdControl;
class TRecvObserver;
class TRecvObserver_j1939;
class TRxj1939;
class TTxj1939;
class TVykInitData;

class BEXWALL_EXPORT TComMng : public QThread, public TCANTransmitter
{
    Q_OBJECT

public:
    // Builds the members and starts the manager thread; returns once the
    // thread takes requests.
    explicit TComMng(QObject* parent = nullptr);
    // Ends the manager thread (which closes and deletes the driver). No
    // observer is told: the owner stops the device first.
    ~TComMng() override;

    // Device control.
    void config(RCfgData const& cfg);
    RCfgData const& cfgData() const { return *m_cfg; }
    // Connects; on failure tells the user "Failed to start communication!".
    bool forceDevcnnt(QWidget* parent);
    // Connects and starts.
    bool devactv(QWidget* parent);
    // Stops: the request goes out, then reception ends at once here. An
    // adapter pulled out while started ends reception the same way, followed
    // by a disconnect, and the user is told (posted, not a modal box); a
    // later devactv opens the adapter afresh once it is back.
    void devinav();
    void discnnt();
    bool isStarted() const { return m_started; }

    // Reception notifications to the consumers.
    void initRecv();
    void joinRecv();
    void tmntForInitFailed();
    void tmntRecv();

    // Transmit.
    void transmit(RTrsMsg const& message) override;
    void transmit(NS_Pandrel::RUsartTxpack const& pack);
    void transmit(NS_Pandrel::RObdApppack const& request, NS_Pandrel::TObdListener* listener);
    // False when the message cannot be sent as asked (in J1939 mode: a long
    // message on a standard identifier, over 1785 bytes, or a fourth message
    // waiting for the same announcement); nothing is sent then.
    bool transmit(NS_Pandrel::TAppcanRawpack const& message, NS_Pandrel::TAppcanProperty_j1939tx const& property);
    // Frames the driver refused to send on a channel since the last start
    // (a full ring, an adapter gone, a channel not in use). The first
    // refusal of a start is also told, once, on the debug log and the
    // status line; the count keeps growing with every further one.
    quint64 refusedTransmits(int channel) const;

    // Device tasks.
    void newUxTskUnblocked(NS_Pandrel::TUxTsk const& task);
    bool newUxTskDoblocked(NS_Pandrel::TUxTsk* task);
    void simpleAction(unsigned char action, unsigned int value);
    bool fillOnchipMemoryA(QByteArray const& data, int target, unsigned int address);
    QVector<unsigned char> uploadOnchipMemory(unsigned int address, unsigned int length);
    // The image into flash from `address`, in packages of the adapter's
    // package length, each staged in RAM and checked against the CRC-16 the
    // adapter answers; false at the first failure.
    bool writeOnchipFlash(QVector<unsigned char> const& image, unsigned int address);

    // Consumers. Observers are not owned; each removes itself before it is
    // destroyed. An observer inserted while started is given initRecv and
    // joinRecv on a later turn of the event loop, unless it has been removed
    // by then.
    void insertRecvObserver(TRecvObserver* observer);
    void removeRecvObserver(TRecvObserver* observer);
    void insertRecvObserver_j1939(TRecvObserver_j1939* observer);
    void removeRecvObserver_j1939(TRecvObserver_j1939* observer);
    void insertAppcan_j1939rx(unsigned int id, int channel, NS_Pandrel::TAppcan_j1939rx const* receiver);
    void removeAppcan_j1939rx(unsigned int id, int channel, NS_Pandrel::TAppcan_j1939rx const* receiver);
    void removeAppcan_j1939rx(NS_Pandrel::TAppcan_j1939rx const* receiver);
    void insertBscanBusinfoListening(TBscanBusinfoListening* listener);
    void removeBscanBusinfoListening(TBscanBusinfoListening* listener);

    // The receive sorter and the serial-pack fan-out.
    void retvRecv(NS_Pandrel::TBscanRawpack const& frame);
    void retvRecv(NS_Pandrel::RUsartRxpack const& pack);

    // J1939 settings, the project element "j1939".
    bool isJ1939RecvEnabled() const { return m_j1939Rx; }
    bool isJ1939TrmtMode() const { return m_j1939Tx; }
    void setJ1939RecvEnabled(bool on) { m_j1939Rx = on; }
    void setJ1939TrmtMode(bool on) { m_j1939Tx = on; }
    void save(NS_UTLib::TXmlWriter& writer, QString const& tag) const;
    void load(NS_UTLib::TXmlLoader& loader, QString const& tag);

    // The frames a playback driver plays.
    NS_Pandrel::RBscanRawrecord& recordedFrames() { return m_recorded; }

    TObdControl* obdControl() const { return m_obdControl; }
    TTxj1939* txj1939() const { return m_txj1939; }
    TRxj1939* rxj1939() const { return m_rxj1939; }
    TBscanBusinfoAssist* businfoAssist() const { return m_busAssist; }

signals:
    void sgnlCANReCfgReqeust(NS_CANDriver::RCfgData const& cfg);
    void sgnlDevcnntRequest(bool* result);
    void sgnlDevstartRequest(NS_CANDriver::TVykInitData* init);
    void sgnlDevstopRequest();
    void sgnlDiscnntRequest();
    void sgnlUxTskUnblocked(NS_Pandrel::TUxTsk const& task);
    void sgnlUxTskDoblocked(NS_Pandrel::TUxTsk* task, bool* result);
    void sgnlTrmtRequest(NS_CANDriver::RTrsMsg const& message);
    void sgnlTrmtRequest(NS_Pandrel::RUsartTxpack const& pack);

protected:
    void run() override;
    void customEvent(QEvent* event) override;

private:
    // "Failed to start communication!", with the reason on a second line
    // when there is one.
    void showStartFailure(QWidget* parent) const;
    void tellTrmtRefused(int channel) const;
    // The receive object found the adapter gone while started.
    void deviceRemoved();
    // Drops the received frames, serial packs and removal notices still
    // waiting in the event queue.
    void dropQueuedRecords();

    TDrvImpl* m_drvImpl = nullptr;
    RCfgData* m_cfg;
    // What run() builds the driver from: taken before the thread starts, so
    // the thread never reads the configuration the GUI thread changes.
    RCfgData m_cfgAtStart;
    TObdControl* m_obdControl;
    TTxj1939* m_txj1939;
    TRxj1939* m_rxj1939;
    TBscanBusinfoAssist* m_busAssist;
    bool m_started = false;
    bool m_j1939Rx = false;
    bool m_j1939Tx = false;
    QSet<TRecvObserver*> m_observers;
    QSet<TBscanBusinfoListening*> m_listeners;
    NS_Pandrel::RBscanRawrecord m_recorded;
    // Released by run() once the driver thread object takes requests.
    QSemaphore m_ready;
};

} // namespace NS_CANDriver
