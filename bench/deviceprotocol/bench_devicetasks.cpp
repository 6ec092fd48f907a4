// Device tasks per second: the framing alone, and whole tasks through the
// kernel driver to the simulated adapter. A transmitted CAN frame is one
// task without response, so the first figure bounds the transmit path.

#include <wiskett/harddriver.h>
#include <wiskett/uxframe.h>
#include <wiskettsim/simtaskdevice.h>

#include <pandrel/uxtsk.h>
#include <platformusbsim/simadapter.h>
#include <platformwin32/win32api.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

using namespace NS_HardDriver;

namespace {

// Send callback that discards the frame and returns 0. With it, BM_FrameTransmitFraming times only
// the framing that ux_request_transmit does.
int sendNowhere(unsigned char const*, int, void*)
{
    return 0;
}

// Answers every request at once with the request's own header turned into
// a response.
struct REcho
{
    unsigned char frame[UX_RESPONSE_CAPACITY];
    int length = 0;
    static int send(unsigned char const* frame, int length, void* context)
    {
        auto* self = static_cast<REcho*>(context);
        // Copies the first four bytes of the sent frame as the response. Byte 0 is then replaced
        // by 0x20 combined with UX_KIND_RESPONSE and byte 1 is cleared, so only bytes 2 and 3
        // carry over from the request.
        std::memcpy(self->frame, frame, 4);
        self->frame[0] = static_cast<unsigned char>(0x20 | UX_KIND_RESPONSE);
        self->frame[1] = 0;
        // Any non-empty request gets a four-byte response, the header alone. An empty request sets
        // length to 0, so the next recv returns 0 bytes.
        self->length = length > 0 ? 4 : 0;
        return 0;
    }
    // Hands back the frame saved by the last send. The buffer-size argument is ignored, so the
    // buffer must hold at least four bytes.
    static int recv(unsigned char* buffer, int, void*, void* context)
    {
        auto* self = static_cast<REcho*>(context);
        std::memcpy(buffer, self->frame, size_t(self->length));
        return self->length;
    }
};

void BM_FrameTransmitFraming(benchmark::State& state)
{
    RUxReqeust_t request;
    ux_request_initial(&sendNowhere, nullptr, nullptr, nullptr, &request);
    unsigned char payload[16] = {};
    for (auto _ : state)
        benchmark::DoNotOptimize(ux_request_transmit(5, payload, 16, UX_RSP_NONE, nullptr, &request));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameTransmitFraming);

void BM_RequestResponseFraming(benchmark::State& state)
{
    REcho echo;
    RUxReqeust_t request;
    // The same REcho is the context for both callbacks, so whatever send stores is what the next
    // recv returns.
    ux_request_initial(&REcho::send, &REcho::recv, nullptr, &echo, &request);
    unsigned char payload[24] = {};
    for (auto _ : state)
        benchmark::DoNotOptimize(ux_request_transmit(4, payload, 24, UX_RSP_WAIT, nullptr, &request));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RequestResponseFraming);

// Builds the simulated adapter, a task device on it and an opened kernel driver. Each failing step
// returns early, so ok is true only when all of them succeeded.
struct RAdapter
{
    std::shared_ptr<NS_UsbSim::TSimAdapter> adapter;
    std::unique_ptr<TSimTaskDevice> device;
    TUsbDriver driver;
    bool ok = false;

    RAdapter()
    {
        const std::string path(ZENDRIP_PATH);
        // The narrow path is widened one char at a time, which only converts ASCII paths
        // correctly.
        if (!NS_Win32::LoadLibraryW(std::wstring(path.begin(), path.end()).c_str()))
            return;
        adapter = NS_UsbSim::TSimAdapter::create(0x0002);
        if (!adapter->plug())
            return;
        device = std::make_unique<TSimTaskDevice>(adapter);
        // Every request is answered with an empty byte sequence, so a task that waits for a
        // response gets one at once.
        device->setHandler([](std::uint8_t, TSimTaskDevice::Bytes const&) -> std::optional<TSimTaskDevice::Bytes> {
            return TSimTaskDevice::Bytes();
        });
        ok = driver.open(QStringLiteral("Merlask"), true);
    }
    // Teardown runs in the reverse of the setup order: first the driver, then the device, then the
    // adapter, which is unplugged only if it was created.
    ~RAdapter()
    {
        driver.close();
        device.reset();
        if (adapter)
            adapter->unplug();
    }
};

void BM_TaskThroughKernelDriver(benchmark::State& state)
{
    RAdapter setup;
    if (!setup.ok) {
        state.SkipWithError("no simulated adapter");
        return;
    }
    // Argument 0 sends a 16-byte task with code 5 and no response. Argument 1 sends a 24-byte task
    // with code 4 that waits for a response. These match the shapes used by the two framing
    // benchmarks.
    const bool needResponse = state.range(0) != 0;
    NS_Pandrel::TUxTsk task(needResponse ? 4 : 5, QVector<unsigned char>(needResponse ? 24 : 16, 0), needResponse);
    for (auto _ : state) {
        // The simulated device keeps every request it saw.
        if (state.iterations() % 4096 == 0) {
            state.PauseTiming();
            setup.device->clearRequests();
            state.ResumeTiming();
        }
        // A failed task ends the run with an error, so a broken path is never timed as if it
        // worked.
        if (!setup.driver.handleUxTsk(&task)) {
            state.SkipWithError("task failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TaskThroughKernelDriver)->Arg(0)->Arg(1)->ArgName("response");

} // namespace

BENCHMARK_MAIN();
