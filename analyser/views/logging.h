#pragma once

// The log control: records received traffic into live log files while
// recording is switched on. One per work context; it observes the device
// through the device control, keeps one live log writer of the chosen
// format (made or remade at each reception start), feeds it the frames
// (error frames and bus statistics when asked) and makes it start a new file
// every `m_time` minutes. The top docking's toggle switches recording; the
// log configuration view sets the other fields directly: the format counts
// from the next reception start, the minutes from the next minute tick, the
// record kinds from the next record.
//
// A log file that cannot be made or written is reported once by the writer;
// recording then switches itself off and says so (sgnlActvChanged), so no
// frame is dropped while recording looks on. GUI thread only.

#include <bexwall/recvobserver.h>

#include <QObject>
#include <QString>

class QTimer;

namespace NS_UTLib {
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_CANDriver {
class TLoginfProvider;
class TLogWriter;
} // namespace NS_CANDriver

namespace NS_Brastel {

class TDevControl;

class TLogging : public QObject, public NS_CANDriver::TRecvObserver, public NS_CANDriver::TBscanBusinfoListening
{
    Q_OBJECT

public:
    // The provider (the main window) names the folder and the bit rates; it
    // must outlive this object.
    TLogging(NS_CANDriver::TLoginfProvider* provider, QObject* parent);
    // Ends the registrations and the current file.
    ~TLogging() override;

    // Keeps the device control and registers as frame observer and
    // bus-information listener.
    void bind(TDevControl* devControl);

    // Switching off ends the current file at once; switching on arms
    // recording: the next logged record opens a file.
    void setActv(bool actv);
    bool isActv() const { return m_actv; }

    // The element `tag` with "actv", "bus", "err", "time" and "format".
    void save(NS_UTLib::TXmlWriter& writer, QString const& tag) const;
    // Without the element nothing changes; missing switches read as off,
    // "time" below 5 as 5. The writer is left as it is.
    void load(NS_UTLib::TXmlLoader& loader, QString const& tag);

    // "<folder>/RECORD".
    static QString recordPath(QString const& folder);

    NS_CANDriver::TLogWriter* writer() const { return m_writer; }
    QTimer* minuteTimer() const { return m_minuteTimer; }
    int minuteCount() const { return m_minutes; }

    using NS_CANDriver::TRecvObserver::retvRecv;
    void initRecv() override;
    void joinRecv() override;
    void tmntRecv(NS_GvxClass::TTskArray* tasks) override;
    void retvRecv(NS_Pandrel::TBscanRawpack const& frame) override;
    void retvRecv(NS_Pandrel::RCANCstsEvent const& status, NS_Pandrel::TBscanRawpack const& frame) override;
    void retvRecv(NS_Pandrel::RBscanErrpack const& error, NS_Pandrel::TBscanRawpack const& frame) override;
    void notifyBscanBusinfo(NS_Pandrel::RBscanBusinfoChannel const& info, NS_Pandrel::TBscanRawpack const& received,
                            NS_Pandrel::TBscanRawpack const& summary) override;
    void notifyBscanBustracing(NS_Pandrel::RBscanBustracingAll const& counters) override;

    // Minutes per log file.
    qint32 m_time = 10;
    // Also log bus statistics, error frames.
    bool m_bus = true;
    bool m_err = true;
    // Live log format (NS_CANDriver::EGantrel: 0 own text, 1 own binary,
    // 3 ASC).
    qint32 m_format = 0;

signals:
    // The recording switch changed.
    void sgnlActvChanged(bool actv);

public slots:
    // One minute of reception passed: after `m_time` of them the file ends
    // and the next record starts a new one.
    void slotMinuteElapsed();

private:
    void log(NS_Pandrel::TBscanRawpack const& frame);
    // Switches recording off when the writer gave up on its file.
    void checkWriter();

    TDevControl* m_devControl = nullptr;
    QTimer* m_minuteTimer;
    bool m_actv = false;
    NS_CANDriver::TLoginfProvider* m_provider;
    NS_CANDriver::TLogWriter* m_writer = nullptr;
    qint32 m_minutes = 0;
};

} // namespace NS_Brastel
