/*
 * Plays a recorded list of frames back in real time. devstart rewinds the cursor, notes the first
 * frame's timestamp, restarts a monotonic clock and starts a precise timer. Each tick calls
 * slotForward, which hands the receive object every frame whose offset from that first timestamp
 * has passed, counted in elapsed microseconds. When the recording is used up, slotForward stops
 * the timer. devstop moves the cursor past the end, so a tick still queued forwards nothing. The
 * automatic-run driver only makes a receive object whose methods do nothing.
 */
#include <bexwall/demodriver.h>

#include <pandrel/bscanrawpack.h>
#include <pandrel/bscanrawrecord.h>

#include <QTimer>

namespace NS_CANDriver {

// ---- receive objects ----

TRO_demoshow::TRO_demoshow(QObject* target, TCANDriver_demoshow* driver)
    : TRecvObject(target)
    , m_driver(driver)
{
}

void TRO_demoshow::bscanArrived(NS_Pandrel::TBscanRawpack const& frame) const
{
    postFrame(frame);
}

void TRO_demoshow::devstart(bool, bool*) {}

TRO_envautorun::TRO_envautorun(QObject* target, TCANDriver_envautorun* driver)
    : TRecvObject(target)
    , m_driver(driver)
{
}

void TRO_envautorun::bscanArrived(NS_Pandrel::TBscanRawpack const&) const {}

void TRO_envautorun::devstart(bool, bool*) {}

// ---- playback ----

TCANDriver_demoshow::TCANDriver_demoshow(NS_Pandrel::RBscanRawrecord const* recorded)
    : QObject(nullptr)
    , m_timer(new QTimer(this))
    , m_recorded(recorded)
{
    m_timer->setInterval(TickIntervalMs);
    // A coarse timer may fire up to 5 % late; frames are 1 ms apart at most.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &TCANDriver_demoshow::slotForward);
    m_clock.start();
}

TCANDriver_demoshow::~TCANDriver_demoshow() = default;

TRecvObject* TCANDriver_demoshow::makeRecvObject(QObject* target)
{
    m_recvObject = new TRO_demoshow(target, this);
    return m_recvObject;
}

bool TCANDriver_demoshow::devstart(unsigned char)
{
    // An empty or missing recording keeps the previous first timestamp; slotForward then finds no
    // frames and stops the timer on the first tick.
    m_next = 0;
    if (m_recorded && !m_recorded->frames.isEmpty())
        m_firstTimestamp = m_recorded->frames.first().timestamp;
    m_clock.restart();
    m_timer->start();
    return true;
}

void TCANDriver_demoshow::devstop()
{
    // One past the frame count, so the check in slotForward fails until devstart sets the cursor
    // back to zero.
    m_next = (m_recorded ? m_recorded->frames.size() : 0) + 1;
    m_timer->stop();
}

bool TCANDriver_demoshow::isPlaying() const
{
    return m_timer->isActive();
}

qint64 TCANDriver_demoshow::elapsedMicros() const
{
    // The clock counts nanoseconds; dividing by 1000 gives microseconds, the unit the frame
    // offsets are compared in.
    return m_clock.nsecsElapsed() / 1000;
}

void TCANDriver_demoshow::slotForward()
{
    const int count = m_recorded ? m_recorded->frames.size() : 0;
    // With no recording, or once every frame has been sent, control falls through to stopping the
    // timer, so isPlaying turns false.
    if (m_next < count) {
        const qint64 elapsed = elapsedMicros();
        while (m_next < count) {
            NS_Pandrel::TBscanRawpack const& frame = m_recorded->frames.at(m_next);
            // A frame not yet due ends this tick and leaves the timer running. For example, with a
            // first timestamp of 1000, a frame at 3500 and 2000 µs elapsed, 2500 > 2000, so the
            // frame waits for a later tick.
            if (frame.timestamp - m_firstTimestamp > elapsed)
                return;
            // Without a receive object the frame has nowhere to go.
            if (m_recvObject)
                m_recvObject->bscanArrived(frame);
            // The cursor moves on even when no receive object exists, so playback keeps its pace
            // and drops those frames.
            ++m_next;
        }
    }
    m_timer->stop();
}

// ---- automatic run ----

TRecvObject* TCANDriver_envautorun::makeRecvObject(QObject* target)
{
    m_recvObject = new TRO_envautorun(target, this);
    return m_recvObject;
}

} // namespace NS_CANDriver
