#pragma once

// A timer on replayed or simulated time: it never reads a clock. Its owner
// advances it with forward(); when the time gathered since the start or the
// last firing reaches the interval, the callback gets the interval and the
// timer, and the count starts again from 0 (the rest of the step is
// dropped, so a step of several intervals fires once). A single-shot timer
// stops after firing.

#include <quillon/quillon_global.h>

namespace NS_UTLib {

class QUILLON_EXPORT TVtlTimer
{
public:
    using Callback = void (*)(int interval, TVtlTimer* timer);

    TVtlTimer(int interval, Callback callback, void* userData);
    // Interval 0x7FFFFFFF, no callback, no user data.
    TVtlTimer();

    // Stops the timer; the time gathered so far stays.
    void setInterval(int interval);
    // Counts from 0.
    void start();
    // The time gathered so far stays.
    void stop();
    // Does nothing while stopped.
    void forward(int step);
    // Calls the callback now, running or not; changes nothing.
    void invoke();

    int interval() const { return m_interval; }
    int elapsed() const { return m_elapsed; }
    bool isRunning() const { return m_running; }
    bool isSingleShot() const { return m_singleShot; }
    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    // Kept for the callback's owner; the timer never reads it.
    void* userData() const { return m_userData; }

private:
    int m_interval;
    int m_elapsed = 0;
    bool m_running = false;
    bool m_singleShot = false;
    void* m_userData;
    Callback m_callback;
};

} // namespace NS_UTLib
