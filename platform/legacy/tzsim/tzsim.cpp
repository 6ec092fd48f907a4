// Our legacy device library: the twelve tz entry points over one simulated
// two-channel adapter. Frames the host sends come back, on a channel with
// roll_back set, as records the adapter sent (byte 26 = 0); every configured
// channel reports a status record every 500 ms; tests inject further
// records through the hooks of tzsim.h. All state sits behind one lock: the
// host polls from its manager thread while tests inject from theirs.

#include "tzsim.h"

#include <platformlegacy/tzapi.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>

// C linkage and default visibility, so the entry points are found by dlsym under their plain
// names.
#define TZ_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Record = std::array<unsigned char, NS_Legacy::ReceiveRecordSize>;
using Option = std::array<unsigned char, NS_Legacy::OptionRecordSize>;
constexpr int kChannels = 2;
constexpr int kVersion = 0x0102;

// opened is set by tzOpenDriver and begun by tzCANBegin; transmitting and receiving need begun,
// and tzCloseDriver clears both.
struct RDriver
{
    bool opened = false;
    bool begun = false;
};

// One adapter shared by every driver handle; the channel settings written by tzCANBegin apply to
// all of them.
struct RAdapter
{
    std::mutex lock;
    // Handles are RDriver addresses, and this set is the only proof that one is live.
    std::set<RDriver*> drivers;
    // Calls counted per entry name for tzsimCallCount; tzDllVersion, tzLastError and
    // tzCANWaitEvent are never counted, and tzOpenDriverEx is only counted as tzOpenDriver once it
    // forwards.
    std::map<std::string, int> calls;
    std::deque<Record> queue;
    bool configured[kChannels] = {};
    Option options[kChannels] = {};
    int statusPeriodMs = 500;
    std::chrono::steady_clock::time_point lastStatus[kChannels];
    // Timestamps in records are microseconds since this adapter was first used.
    std::chrono::steady_clock::time_point born = std::chrono::steady_clock::now();
    int openMode = -1;
    bool transmitted = false;
    std::array<unsigned char, NS_Legacy::TransmitRecordSize> lastTransmit = {};
    // Set by failing calls and left unchanged by successful ones; only tzsimReset clears it.
    int lastError = 0;
    // A count the next tzCANRecvEvent reports instead of what it wrote.
    int countOverride = -1;

    std::uint64_t micros() const
    {
        return std::uint64_t(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - born).count());
    }
    RDriver* find(TzHandle handle)
    {
        // The set is checked before the pointer is used, so an unknown or freed handle gives null
        // and is never dereferenced.
        auto* driver = reinterpret_cast<RDriver*>(handle);
        return drivers.count(driver) ? driver : nullptr;
    }
    void count(char const* entry) { ++calls[entry]; }
};

RAdapter& adapter()
{
    static RAdapter a;
    return a;
}

void putLsb(unsigned char* at, std::uint64_t value, int bytes)
{
    // Least significant byte first: 0x1234 over 4 bytes becomes 34 12 00 00.
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t getLsb32(unsigned char const* at)
{
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

// Status records of the channels whose period has passed.
void queueStatus(RAdapter& a)
{
    // A period of 0 or less turns status records off.
    if (a.statusPeriodMs <= 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    for (int c = 0; c < kChannels; ++c) {
        // The timer restarts at the moment of the call: with a 500 ms period and a first poll 1200
        // ms after tzCANBegin, one record is queued and the next is due 500 ms after that poll, so
        // missed periods are never made up.
        if (!a.configured[c] || now - a.lastStatus[c] < std::chrono::milliseconds(a.statusPeriodMs))
            continue;
        a.lastStatus[c] = now;
        Record r{};
        // A non-zero first byte marks a status record; frame records keep bytes 0 to 3 at zero.
        r[0] = 1;
        r[8] = static_cast<unsigned char>(c + 1);
        putLsb(&r[24], a.micros(), 8);
        a.queue.push_back(r);
    }
}

// Every load of the library is counted in the environment, so that a test
// can tell whether any code of it ran.
__attribute__((constructor)) void countLoad()
{
    // Runs when the library is loaded, before any entry point can be called; a missing variable
    // counts as 0 loads.
    const char* before = std::getenv("TZSIM_LOADS");
    const int loads = before ? std::atoi(before) : 0;
    setenv("TZSIM_LOADS", std::to_string(loads + 1).c_str(), 1);
}

} // namespace

TZ_EXPORT TzHandle tzNewDriver()
{
    RAdapter& a = adapter();
    std::lock_guard<std::mutex> guard(a.lock);
    a.count("tzNewDriver");
    auto* driver = new RDriver;
    a.drivers.insert(driver);
    return reinterpret_cast<TzHandle>(driver);
}

TZ_EXPORT int tzOpenDriver(int mode, TzHandle handle)
{
    RAdapter& a = adapter();
    std::lock_guard<std::mutex> guard(a.lock);
    a.count("tzOpenDriver");
    RDriver* driver = a.find(handle);
    // Only modes 0 and 1 open; an unknown handle or another mode returns 1 and leaves it in
    // lastError.
    if (!driver || (mode != 0 && mode != 1))
        return a.lastError = 1;
    driver->opened = true;
    a.openMode = mode;
    return 0;
}

TZ_EXPORT int tzOpenDriverEx(int mode, int index, TzHandle handle)
{
    // Only index 0 exists; any other index fails with 2 before the adapter's lock or count is
    // touched.
    if (index != 0)
        return adapter().lastError = 2;
    return tzOpenDriver(mode, handle);
}

TZ_EXPORT int tzCloseDriver(TzHandle handle)
{
    RAdapter& a = adapter();
    std::lock_guard<std::mutex> guard(a.lock);
    a.count("tzCloseDriver");
    // Unknown handles are ignored and the call still returns 0.
    if (RDriver* driver = a.find(handle)) {
        driver->opened = false;
        driver->begun = false;
    }
    return 0;
}

TZ_EXPORT int tzFreeDriver(TzHandle handle)
{
    RAdapter& a = adapter();
    std::lock_guard<std::mutex> guard(a.lock);
    a.count("tzFreeDriver");
    if (RDriver* driver = a.find(handle)) {
        // After this the handle is unknown to find, so later calls with it fail or do nothing.
        a.drivers.erase(driver);
        delete driver;
    }
    return 0;
}

TZ_EXPORT int tzDllVersion(TzHandle)
{
    return kVersion;
}

TZ_EXPORT int tzLastError(TzHandle)
{
    RAdapter& a = adapter();
    std::lock_guard<std::mutex> guard(a.lock);
    return a.lastError;
}

TZ_EXPORT int tzCANBegin(void const* option0, void const* option1, TzHandle handle)
{
    RAdapter& a = adapter();
    std::lock_guard<std::mutex> guard(a.lock);
    a.count("tzCANBegin");
    RDriver* driver = a.find(handle);
    // The driver must be open and at least one channel given; a null option leaves that channel
    // unconfigured.
    if (!driver || !driver->opened || (!option0 && !option1))
        return a.lastError = 3;
    void const* given[kChannels] = {option0, option1};
    const auto now = std::chrono::steady_clock::now();
    for (int c = 0; c < kChannels; ++c) {
        a.configured[c] = given[c] != nullptr;
        a.options[c] = Option{};
        if (given[c])
            std::memcpy(a.options[c].data(), given[c], a.options[c].size());
        // Each channel's status timer starts now, so its first status record comes one full period
        // later.
        a.lastStatus[c] = now;
    }
    // Records queued before this call, injected ones included, are dropped.
    a.queue.clear();
    driver->begun = true;
    return 0;
}

TZ_EXPORT int tzCANEnd(TzHandle handle)
{
    RAdapter& a = adapter();
    std::lock_guard<std::mutex> guard(a.lock);
    a.count("tzCANEnd");
    if (RDriver* driver = a.find(handle))
        driver->begun = false;
    // Every channel is unconfigured, even for an unknown handle; queued records stay.
    std::fill(std::begin(a.configured), std::end(a.configured), false);
    return 0;
}

TZ_EXPORT int tzCANTrstData(void const* record, TzHandle handle)
{
    RAdapter& a = adapter();
    std::lock_guard<std::mutex> guard(a.lock);
    a.count("tzCANTrstData");
    RDriver* driver = a.find(handle);
    if (!driver || !driver->begun || !record)
        return a.lastError = 4;
    auto const* in = static_cast<unsigned char const*>(record);
    // Copied before the channel is checked, so even a record refused for its channel shows in
    // tzsimLastTransmit.
    std::memcpy(a.lastTransmit.data(), in, a.lastTransmit.size());
    a.transmitted = true;
    // Byte 17 holds a 1-based channel: 2 selects the second channel; 0 or a channel not configured
    // fails with 5.
    const int channel = in[17] - 1;
    if (channel < 0 || channel >= kChannels || !a.configured[channel])
        return a.lastError = 5;
    // The length at byte 12 is clamped to 0..8, so 12 becomes 8 and a negative length 0.
    const int length = std::clamp(static_cast<int>(getLsb32(in + 12)), 0, 8);
    // roll_back: the adapter reports what it sent.
    if (a.options[channel][7]) {
        // The echoed record copies the identifier bytes 8 to 11 unchanged to 16, turns any
        // non-zero byte 16 into extended flag 1, and takes the data from byte 19.
        Record r{};
        putLsb(&r[8], a.micros(), 8);
        std::memcpy(&r[16], in + 8, 4);
        putLsb(&r[20], std::uint32_t(length), 4);
        r[24] = in[16] ? 1 : 0;
        r[25] = static_cast<unsigned char>(channel + 1);
        r[26] = 0;
        std::memcpy(&r[27], in + 19, std::size_t(length));
        a.queue.push_back(r);
    }
    return 0;
}

TZ_EXPORT int tzCANRecvEvent(void* records, int capacity, TzHandle handle)
{
    RAdapter& a = adapter();
    std::lock_guard<std::mutex> guard(a.lock);
    a.count("tzCANRecvEvent");
    RDriver* driver = a.find(handle);
    // Bad arguments or a driver that has not begun give 0 records and set no error.
    if (!driver || !driver->begun || !records || capacity <= 0)
        return 0;
    // Due status records are queued first, so they come out in this same call behind anything
    // already waiting.
    queueStatus(a);
    auto* out = static_cast<unsigned char*>(records);
    int written = 0;
    while (written < capacity && !a.queue.empty()) {
        // Records go out back to back, 40 bytes each, oldest first.
        std::memcpy(out + std::size_t(written) * NS_Legacy::ReceiveRecordSize, a.queue.front().data(),
                    NS_Legacy::ReceiveRecordSize);
        a.queue.pop_front();
        ++written;
    }
    // A one-time override replaces the count after copying: with 2 records written and an override
    // of 5, the call returns 5.
    if (a.countOverride >= 0) {
        written = a.countOverride;
        a.countOverride = -1;
    }
    return written;
}

TZ_EXPORT int tzCANWaitEvent(int, TzHandle handle)
{
    RAdapter& a = adapter();
    std::lock_guard<std::mutex> guard(a.lock);
    RDriver* driver = a.find(handle);
    // Returns at once and ignores the time-out; it does not queue due status records, so it can
    // report 0 while a status record is due.
    return driver && !a.queue.empty() ? 1 : 0;
}

// ---- test hooks ----

TZ_EXPORT void tzsimInjectRecord(unsigned char const* record)
{
    RAdapter& a = adapter();
    std::lock_guard<std::mutex> guard(a.lock);
    Record r;
    // Exactly 40 bytes are copied from the caller and queued as they are, frame or status alike.
    std::memcpy(r.data(), record, r.size());
    a.queue.push_back(r);
}

TZ_EXPORT void tzsimSetStatusPeriod(int ms)
{
    RAdapter& a = adapter();
    std::lock_guard<std::mutex> guard(a.lock);
    a.statusPeriodMs = ms;
}

TZ_EXPORT int tzsimCallCount(char const* entryPoint)
{
    RAdapter& a = adapter();
    std::lock_guard<std::mutex> guard(a.lock);
    // A null name looks up the empty name, which no call ever counts, so it gives 0.
    auto found = a.calls.find(entryPoint ? entryPoint : "");
    return found == a.calls.end() ? 0 : found->second;
}

TZ_EXPORT void tzsimReset()
{
    RAdapter& a = adapter();
    std::lock_guard<std::mutex> guard(a.lock);
    // Drivers, status timers and the timestamp start time are kept; only the settings and records
    // tests observe are cleared.
    a.calls.clear();
    a.queue.clear();
    std::fill(std::begin(a.configured), std::end(a.configured), false);
    for (Option& o : a.options)
        o = Option{};
    a.openMode = -1;
    a.transmitted = false;
    a.statusPeriodMs = 500;
    a.lastError = 0;
    a.countOverride = -1;
}

TZ_EXPORT void tzsimOverreportOnce(int count)
{
    RAdapter& a = adapter();
    std::lock_guard<std::mutex> guard(a.lock);
    // A negative count cancels a pending override, since tzCANRecvEvent only applies values of 0
    // or more.
    a.countOverride = count;
}

TZ_EXPORT int tzsimLastOpenMode()
{
    RAdapter& a = adapter();
    std::lock_guard<std::mutex> guard(a.lock);
    // -1 until a tzOpenDriver succeeds after start or reset.
    return a.openMode;
}

TZ_EXPORT int tzsimChannelOption(int channel, unsigned char* out)
{
    RAdapter& a = adapter();
    std::lock_guard<std::mutex> guard(a.lock);
    // Channels are 0-based here; an unconfigured channel gives 0 and leaves out untouched.
    if (channel < 0 || channel >= kChannels || !a.configured[channel])
        return 0;
    std::memcpy(out, a.options[channel].data(), a.options[channel].size());
    return 1;
}

TZ_EXPORT int tzsimLastTransmit(unsigned char* out)
{
    RAdapter& a = adapter();
    std::lock_guard<std::mutex> guard(a.lock);
    // Returns 0 until tzCANTrstData has been called with a valid, begun driver and a record.
    if (!a.transmitted)
        return 0;
    std::memcpy(out, a.lastTransmit.data(), a.lastTransmit.size());
    return 1;
}
