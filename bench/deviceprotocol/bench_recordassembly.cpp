// Records per second through the receive path: one-endpoint records (four
// frames each) and numbered multi-endpoint records (three frames each,
// arriving in reversed groups of five so that every group is reordered).
// "Assembly" walks a read-out buffer as a drain does; "Drain" reads a full
// ring of 2048 records out of the kernel driver and assembles it.

#include <wiskett/harddriver.h>
#include <wiskett/musbepadjust.h>
#include <wiskett/usbtxrxusb.h>

#include <pandrel/bscanrawpack.h>
#include <platformusbsim/simadapter.h>
#include <platformwin32/win32api.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace NS_HardDriver;

namespace {

// Each record takes 64 bytes, so one read-out here is 2048 × 64 = 131072 bytes.
constexpr int RingRecords = 2048;
using Buffer = std::vector<unsigned char>;

// Stores the low `bytes` bytes of value, least significant first. For example, put(at, 0x0102, 2)
// writes 0x02 and then 0x01.
void put(unsigned char* at, unsigned long long value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// `count` records from sequence number `first`; numbered records come in
// reversed groups of five.
Buffer makeRecords(bool numbered, int count, unsigned long long first)
{
    // Every record starts as a zeroed 64-byte slot, and the fields written below fill only part of
    // it.
    Buffer records(size_t(count) * 64, 0);
    for (int r = 0; r < count; ++r) {
        unsigned char* rec = records.data() + 64 * r;
        if (!numbered) {
            // One-endpoint layout: 0xA9, then 4, then a six-byte 1000 + r at offset 2. Four
            // 14-byte frames follow from offset 8, each starting with 0x08 and holding a four-byte
            // value at its offset 2.
            rec[0] = 0xA9;
            rec[1] = 4;
            put(rec + 2, 1000 + unsigned(r), 6);
            for (int i = 0; i < 4; ++i) {
                rec[8 + 14 * i] = 0x08;
                put(rec + 10 + 14 * i, 0x100 + unsigned(i), 4);
            }
            continue;
        }
        // Within each group of five slots, positions run backwards. Slots 0..4 get positions
        // 4,3,2,1,0. The last group of 2048 is the three slots 2045..2047, where last = 2047,
        // giving positions 2047, 2046, 2045.
        const int group = r - r % 5;
        const int last = std::min(count, group + 5) - 1;
        const int position = group + (last - r); // reversed inside the group
        rec[0] = 0xAB;
        rec[1] = 3;
        // The eight-byte sequence number first + position goes at offset 2, with another
        // eight-byte value at offset 10. Three 15-byte frames follow from offset 18, each starting
        // with 0x08 and holding a four-byte value at its offset 3; the last frame ends at byte 63.
        put(rec + 2, first + unsigned(position), 8);
        put(rec + 10, 100000 + unsigned(position), 8);
        for (int i = 0; i < 3; ++i) {
            rec[18 + 15 * i] = 0x08;
            put(rec + 21 + 15 * i, 0x200 + unsigned(i), 4);
        }
    }
    return records;
}

// Adds one to the long long passed as context for each frame delivered. The benchmarks divide that
// count by the number of records to get frames/record.
void countFrame(NS_Pandrel::TBscanRawpack const&, void* context)
{
    ++*static_cast<long long*>(context);
}

// Drains a prepared read-out buffer instead of a kernel driver's ring.
class TBufferDriver : public THardDriver
{
public:
    TBufferDriver()
        : THardDriver(nullptr)
    {
    }
    Buffer records;

    bool open(QString const&, bool) override { return true; }
    void close() override {}
    bool isValid() const override { return true; }
    // Dispatches each whole 64-byte record in order, and a trailing partial record is skipped. The
    // other overrides report success or do nothing, so no device is needed.
    void doQueryBscanRawpack() override
    {
        for (size_t at = 0; at + 64 <= records.size(); at += 64)
            dispatchBscanRecord(records.data() + at);
    }
    void doQueryAuxRawpack() override {}
    int doRxDevResp(unsigned char*, int) override { return -1; }
    bool doDevstart() override { return true; }
    bool doDevstop() override { return true; }
    void setDevRespWaitElpased(int) override {}
    void setDevRespWaitMsec(int) override {}
};

void BM_Assembly(benchmark::State& state)
{
    const bool numbered = state.range(0) != 0;
    TBufferDriver driver;
    long long sum = 0;
    driver.setBscanRawpackCBackFunction(&countFrame, &sum);
    unsigned long long first = 0;
    for (auto _ : state) {
        // Building the next 2048 records happens with timing paused, so only queryBscanRawpack is
        // measured.
        state.PauseTiming();
        driver.records = makeRecords(numbered, RingRecords, first);
        // Sequence numbers keep rising from one read-out to the next instead of restarting at 0.
        first += RingRecords;
        state.ResumeTiming();
        driver.queryBscanRawpack();
    }
    state.SetItemsProcessed(state.iterations() * RingRecords);
    // One-endpoint records carry four frames and numbered records carry three, so those are the
    // expected values when every frame comes out once.
    state.counters["frames/record"] = double(sum) / double(state.iterations() * RingRecords);
}
BENCHMARK(BM_Assembly)->Arg(0)->Arg(1)->ArgName("reordered");

void BM_DrainAndAssembly(benchmark::State& state)
{
    const bool numbered = state.range(0) != 0;
    NS_Win32::LoadLibraryW(QStringLiteral(ZENDRIP_PATH).toStdWString().c_str());
    auto adapter = NS_UsbSim::TSimAdapter::create(0x0002);
    if (!adapter->plug()) {
        state.SkipWithError("adapter not bound");
        return;
    }
    {
        TUsbDriver driver;
        // The event is manual-reset and starts unsignalled. It is registered with the driver
        // before the device is started.
        NS_Win32::HANDLE event = NS_Win32::CreateEventW(nullptr, NS_Win32::TRUE, NS_Win32::FALSE, nullptr);
        // If any step fails, the run is skipped and both the event and the adapter are released
        // before returning.
        if (!driver.open(QStringLiteral("Merlask"), true) || !driver.setBscanQueryEvent(&event) ||
            !driver.doDevstart()) {
            state.SkipWithError("device not opened");
            NS_Win32::CloseHandle(event);
            adapter->unplug();
            return;
        }
        long long sum = 0;
        driver.setBscanRawpackCBackFunction(&countFrame, &sum);
        unsigned long long first = 0;
        for (auto _ : state) {
            state.PauseTiming();
            const Buffer records = makeRecords(numbered, RingRecords, first);
            first += RingRecords;
            // Each record is queued on the first CAN pipe as one 64-byte interrupt transfer. The
            // wait for that pipe to go idle happens before timing resumes, so only the drain is
            // measured.
            for (int r = 0; r < RingRecords; ++r)
                adapter->queueInterrupt(NS_UsbSim::TSimAdapter::kCanIn0, records.data() + 64 * r, 64);
            adapter->waitInterruptIdle(NS_UsbSim::TSimAdapter::kCanIn0, 10000);
            state.ResumeTiming();
            driver.queryBscanRawpack();
        }
        state.SetItemsProcessed(state.iterations() * RingRecords);
        state.counters["frames/record"] = double(sum) / double(state.iterations() * RingRecords);
        // A non-zero held count in the endpoint adjuster after all read-outs marks the run as
        // failed.
        if (driver.epAdjust().heldCount() != 0)
            state.SkipWithError("records left held");
        NS_Win32::CloseHandle(event);
    }
    adapter->unplug();
}
BENCHMARK(BM_DrainAndAssembly)->Arg(0)->Arg(1)->ArgName("reordered")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
