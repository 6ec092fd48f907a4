/*
 * Provides a manually driven timer: time passes only when the caller calls forward(step), and the
 * callback runs each time the summed steps reach the interval. After setInterval, start must be
 * called again. The default timer has the largest interval and no callback.
 */
#include <quillon/vtltimer.h>

#include <climits>

namespace NS_UTLib {

TVtlTimer::TVtlTimer(int interval, Callback callback, void* userData)
    : m_interval(interval)
    , m_userData(userData)
    , m_callback(callback)
{
}

TVtlTimer::TVtlTimer()
    : TVtlTimer(INT_MAX, nullptr, nullptr)
{
}

void TVtlTimer::setInterval(int interval)
{
    m_interval = interval;
    // Changing the interval stops the timer, so start must be called before forward counts again.
    m_running = false;
}

void TVtlTimer::start()
{
    m_elapsed = 0;
    m_running = true;
}

void TVtlTimer::stop()
{
    m_running = false;
}

void TVtlTimer::forward(int step)
{
    if (!m_running)
        return;
    // Summed wide: near the largest interval the sum must not wrap negative.
    const long long sum = static_cast<long long>(m_elapsed) + step;
    // For example, with interval 100, elapsed 90 and step 15, the sum is 105; elapsed resets to 0
    // and the extra 5 is dropped before the callback runs.
    if (sum < m_interval) {
        m_elapsed = sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
        return;
    }
    if (m_singleShot)
        m_running = false;
    m_elapsed = 0;
    if (m_callback)
        m_callback(m_interval, this);
}

void TVtlTimer::invoke()
{
    // Fires the callback directly, whether or not the timer is running, and leaves the elapsed
    // time unchanged.
    if (m_callback)
        m_callback(m_interval, this);
}

} // namespace NS_UTLib
