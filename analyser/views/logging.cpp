/*
 * Writes received frames into log files through one NS_CANDriver::TLogWriter and ends the current
 * file on a minute count. The device control drives the order of calls. initRecv makes or keeps
 * the writer at each reception start, and joinRecv restarts the minute count and its timer. The
 * retvRecv and notify callbacks pass frames to log(), which feeds the writer and switches
 * recording off once the writer reports an error. tmntRecv ends reception. The timer's tick also
 * checks the writer's error and disposes of the writer after m_time ticks; m_writer and m_minutes
 * are the state that all these paths share.
 */
#include "views/logging.h"

#include "shell/devcontrol.h"

#include <bexwall/logwriter.h>

#include <quillon/xmlio.h>

#include <QTimer>

namespace NS_Brastel {

namespace {

// The timer's period: slotMinuteElapsed counts one minute per tick.
constexpr int MinuteMs = 60000;
// The lower bound that load() applies to m_time.
constexpr qint32 MinMinutes = 5;

bool switchOf(NS_UTLib::TXmlLoader const& loader, QString const& name)
{
    // Any value that does not parse as a nonzero integer reads as off: "2" is on, while "yes" and
    // a missing attribute are off.
    return loader.getAttr(name, QString()).toInt() != 0;
}

} // namespace

TLogging::TLogging(NS_CANDriver::TLoginfProvider* provider, QObject* parent)
    : QObject(parent)
    , m_minuteTimer(new QTimer(this))
    , m_provider(provider)
{
    m_minuteTimer->setInterval(MinuteMs);
    // The timer repeats, so it ticks every minute until tmntRecv stops it.
    m_minuteTimer->setSingleShot(false);
    connect(m_minuteTimer, &QTimer::timeout, this, &TLogging::slotMinuteElapsed);
}

TLogging::~TLogging()
{
    delete m_minuteTimer;
    if (m_devControl) {
        m_devControl->removeRecvObserver(this);
        m_devControl->removeBscanBusinfoListening(this);
    }
    if (m_writer) {
        // dispose ends the current file before the writer object is freed.
        m_writer->dispose();
        delete m_writer;
    }
}

void TLogging::bind(TDevControl* devControl)
{
    m_devControl = devControl;
    m_devControl->insertRecvObserver(this);
    m_devControl->insertBscanBusinfoListening(this);
}

void TLogging::setActv(bool actv)
{
    // The comparison is made before m_actv is overwritten, so the signal fires only on a real
    // change. Calling setActv(false) twice disposes of the writer both times but emits only once.
    const bool changed = actv != m_actv;
    m_actv = actv;
    if (!actv && m_writer)
        m_writer->dispose();
    if (changed)
        emit sgnlActvChanged(actv);
}

void TLogging::save(NS_UTLib::TXmlWriter& writer, QString const& tag) const
{
    writer.entry(tag);
    writer.setAttr(QStringLiteral("actv"), m_actv);
    writer.setAttr(QStringLiteral("bus"), m_bus);
    writer.setAttr(QStringLiteral("err"), m_err);
    writer.setAttr(QStringLiteral("time"), m_time);
    writer.setAttr(QStringLiteral("format"), m_format);
    writer.exit();
}

void TLogging::load(NS_UTLib::TXmlLoader& loader, QString const& tag)
{
    if (!loader.entry(tag, NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    m_actv = switchOf(loader, QStringLiteral("actv"));
    m_bus = switchOf(loader, QStringLiteral("bus"));
    m_err = switchOf(loader, QStringLiteral("err"));
    // A missing attribute keeps the current value. Other values are clamped upward: "3" gives 5,
    // "20" gives 20, and text that does not parse gives 0 and then 5.
    m_time = qMax(MinMinutes, loader.getAttr(QStringLiteral("time"), QString::number(m_time)).toInt());
    bool ok = false;
    // The format is taken only when it parses, so "abc" keeps the previous format. The value is
    // not range-checked here.
    const int format = loader.getAttr(QStringLiteral("format"), QString::number(m_format)).toInt(&ok);
    if (ok)
        m_format = format;
    loader.exit();
}

QString TLogging::recordPath(QString const& folder)
{
    // For example, "logs" gives "logs/RECORD".
    return QStringLiteral("%1/%2").arg(folder, QStringLiteral("RECORD"));
}

void TLogging::initRecv()
{
    // A writer whose type already matches m_format is kept. Otherwise it is replaced, which is why
    // a format change applies only from the next reception start.
    if (m_writer && int(m_writer->type()) == m_format)
        return;
    delete m_writer;
    // The result may be null; log(), tmntRecv, checkWriter and slotMinuteElapsed all test m_writer
    // before use.
    m_writer = NS_CANDriver::TLogWriter::makeLogWriter(NS_CANDriver::EGantrel(m_format), m_provider);
}

void TLogging::joinRecv()
{
    // Each reception counts its minutes from zero.
    m_minutes = 0;
    m_minuteTimer->start();
}

void TLogging::tmntRecv(NS_GvxClass::TTskArray*)
{
    if (m_writer)
        m_writer->tmntRecv();
    // With the timer stopped, no file is ended while no frames arrive.
    m_minuteTimer->stop();
}

void TLogging::retvRecv(NS_Pandrel::TBscanRawpack const& frame)
{
    if (m_actv)
        log(frame);
}

// Status events are never logged.
void TLogging::retvRecv(NS_Pandrel::RCANCstsEvent const&, NS_Pandrel::TBscanRawpack const&) {}

void TLogging::retvRecv(NS_Pandrel::RBscanErrpack const&, NS_Pandrel::TBscanRawpack const& frame)
{
    if (m_actv && m_err)
        log(frame);
}

void TLogging::notifyBscanBusinfo(NS_Pandrel::RBscanBusinfoChannel const&, NS_Pandrel::TBscanRawpack const& received,
                                  NS_Pandrel::TBscanRawpack const&)
{
    if (m_actv && m_bus)
        log(received);
}

void TLogging::notifyBscanBustracing(NS_Pandrel::RBscanBustracingAll const&) {}

void TLogging::log(NS_Pandrel::TBscanRawpack const& frame)
{
    if (!m_writer)
        return;
    m_writer->retvRecv(frame);
    if (Q_UNLIKELY(!m_writer->lastError().isEmpty()))
        setActv(false);
}

void TLogging::checkWriter()
{
    if (m_writer && !m_writer->lastError().isEmpty())
        setActv(false);
}

void TLogging::slotMinuteElapsed()
{
    // A write the writer's own flush found failing ends recording too.
    checkWriter();
    // m_time is read on every tick. With m_time 10, ticks 1 to 9 return here and tick 10 ends the
    // file and resets the count. If m_time is lowered below the count, for example from 20 to 10
    // at count 12, the next tick gives 13, which is at least 10, so the file ends at once.
    if (++m_minutes < m_time)
        return;
    if (m_writer)
        m_writer->dispose();
    m_minutes = 0;
}

} // namespace NS_Brastel
