// Records per second from the simulated adapter's interrupt pipes through
// the driver's continuous readers into the CAN ring, drained the way the
// receive thread drains it: wait for the event, read the ring out.

#include <platformusbsim/simadapter.h>
#include <platformwin32/win32api.h>
#include <zendrip/ioctlcodes.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

using namespace NS_Win32;
using NS_UsbSim::TSimAdapter;

namespace {

// Loads the driver library, plugs the simulated adapter, opens the device, registers an event and
// starts the CAN serial stream. ok requires the open and both controls to succeed.
struct RSetup
{
    std::shared_ptr<TSimAdapter> adapter;
    HANDLE device = INVALID_HANDLE_VALUE;
    HANDLE event = nullptr;
    bool ok = false;

    RSetup()
    {
        std::string path(ZENDRIP_PATH);
        if (!LoadLibraryW(std::wstring(path.begin(), path.end()).c_str()))
            return;
        adapter = TSimAdapter::create(0x0002);
        if (!adapter->plug())
            return;
        device = CreateFileW(L"\\\\.\\Merlask", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
        event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // The event handle is passed as its pointer value in an eight-byte field, the eight input
        // bytes of the set-event control.
        const std::uint64_t value = reinterpret_cast<std::uintptr_t>(event);
        std::uint8_t on = 1;
        DWORD done = 0;
        ok = device != INVALID_HANDLE_VALUE &&
             DeviceIoControl(device, NS_Zendrip::IOCTL_SET_CANSERIAL_EVENT, const_cast<std::uint64_t*>(&value), 8,
                             nullptr, 0, &done, nullptr) &&
             DeviceIoControl(device, NS_Zendrip::IOCTL_START_CANSERIAL, &on, 1, nullptr, 0, &done, nullptr);
    }
    // Releases only what was created, then unplugs the adapter if it exists.
    ~RSetup()
    {
        if (device != INVALID_HANDLE_VALUE)
            CloseHandle(device);
        if (event)
            CloseHandle(event);
        if (adapter)
            adapter->unplug();
    }
};

// Queues `batch` records spread over `pipes` CAN pipes, then drains until
// all of them came out of the ring.
void BM_InterruptToDrainedRing(benchmark::State& state)
{
    // Being static, the setup happens once, is shared by all four argument sets and is torn down
    // at program exit.
    static RSetup setup;
    if (!setup.ok) {
        state.SkipWithError("driver or adapter did not start");
        return;
    }
    const int batch = int(state.range(0));
    const int pipes = int(state.range(1));
    // Records are spread round-robin over the first `pipes` pipes. With pipes = 3, record i goes
    // to pipe i % 3.
    const std::uint8_t endpoints[3] = {TSimAdapter::kCanIn0, TSimAdapter::kCanIn1, TSimAdapter::kCanIn2};
    std::array<std::uint8_t, 64> record{};
    std::vector<std::uint8_t> ring(0x20040);
    std::int64_t lost = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) {
            // The index is written from byte 1 onward, and the rest of the record stays zero.
            std::memcpy(&record[1], &i, sizeof(i));
            setup.adapter->queueInterrupt(endpoints[i % pipes], record.data(), record.size());
        }
        int received = 0;
        while (received < batch) {
            // Waits up to 1000 ms for the event, and the return value is ignored. The ring is read
            // either way, so a timeout just polls.
            WaitForSingleObject(setup.event, 1000);
            DWORD records = 0;
            if (!DeviceIoControl(setup.device, NS_Zendrip::IOCTL_READ_CANSERIAL_RING, nullptr, 0, ring.data(),
                                 DWORD(ring.size()), &records, nullptr)) {
                state.SkipWithError("ring read-out failed");
                return;
            }
            std::uint32_t lostNow;
            std::memcpy(&lostNow, &ring[NS_Zendrip::CANSERIAL_LOST_OFFSET], 4);
            // Lost records count as received, so the loop still ends when records were dropped
            // instead of waiting for records that will never come.
            received += int(records + lostNow);
            lost += lostNow;
        }
        benchmark::DoNotOptimize(ring.data());
    }
    state.SetItemsProcessed(state.iterations() * batch);
    // This is the total lost over all iterations, not a per-iteration figure.
    state.counters["lost"] = double(lost);
}
// Wall time is used because the thread spends most of its time waiting on the event, which CPU
// time would not show.
BENCHMARK(BM_InterruptToDrainedRing)->Args({1, 1})->Args({64, 1})->Args({1024, 1})->Args({1024, 3})->UseRealTime();

} // namespace

BENCHMARK_MAIN();
