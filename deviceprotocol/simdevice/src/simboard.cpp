#include <wiskettsim/simboard.h>

#include <wiskett/devhandshake.h>
#include <wiskettsim/simbusnode.h>

#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawpack.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>

namespace NS_HardDriver {

namespace {

using NS_UsbSim::TSimAdapter;
using Record = std::array<std::uint8_t, 64>;

constexpr int IdleWaitMs = 5000;
constexpr int MemorySize = 4096;
constexpr int FilterTableSize = 100;
constexpr int ReorderWindow = 5;
// The traffic generator hands over what came due every so often, each frame
// with the time it was due, as an adapter gathers the frames it heard
// between its transfers: a steady stream costs the host a wake-up per
// hand-over, not per frame.
constexpr std::chrono::milliseconds HandoverPeriod(50);
// A source that fell further behind than this (a long stall) starts again
// from now instead of sending every frame it missed at once.
constexpr std::chrono::milliseconds CatchUpLimit(1000);
constexpr std::uint32_t FlashBase = 0x08000000u;

// Where a hardware type keeps its images, records and sectors.
struct RBootLayout
{
    std::uint32_t bootRecord;
    std::uint32_t appRecord;
    std::uint32_t reproflag;
    int bootSectors; // sectors 0 to bootSectors - 1
    int sectors;     // all sectors
    // Sector n starts at FlashBase + n * sectorSize, except that in a
    // layout with big sectors the application's start at appStart.
    std::uint32_t sectorSize;
    std::uint32_t appStart;
    std::uint32_t appSectorSize;
};

// Types 1, 2, 7, 16, 216, 217: two 16 KiB bootloader sectors, four 24 KiB
// application sectors; 18, 19: three 16 KiB and three 49 KiB; 17, 20: 2 KiB
// pages. Codes without a layout have no flash.
RBootLayout const* bootLayoutOf(unsigned int type)
{
    static const RBootLayout small = {0x08007C00, 0x0801F800, 0x0801FFF8, 2, 6, 0x4000, 0x08008000, 0x6000};
    static const RBootLayout large = {0x0800BC00, 0x08030000, 0x080300FC, 3, 6, 0x4000, 0x0800C000, 0xC400};
    static const RBootLayout pages = {0x08007C00, 0x0801F800, 0x0801FFF8, 16, 128, 0x800, 0x08008000, 0x800};
    switch (type) {
    case 1:
    case 2:
    case 7:
    case 16:
    case 216:
    case 217: return &small;
    case 18:
    case 19: return &large;
    case 17:
    case 20: return &pages;
    default: return nullptr;
    }
}

std::uint32_t sectorStart(RBootLayout const& layout, int sector)
{
    if (sector < layout.bootSectors)
        return FlashBase + std::uint32_t(sector) * layout.sectorSize;
    return layout.appStart + std::uint32_t(sector - layout.bootSectors) * layout.appSectorSize;
}

std::uint32_t sectorLength(RBootLayout const& layout, int sector)
{
    return sector < layout.bootSectors ? layout.sectorSize : layout.appSectorSize;
}

std::uint32_t getU32(std::uint8_t const* at)
{
    return std::uint32_t(at[0]) | (std::uint32_t(at[1]) << 8) | (std::uint32_t(at[2]) << 16) |
           (std::uint32_t(at[3]) << 24);
}

void putLsb(std::uint8_t* at, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = std::uint8_t(value >> (8 * i));
}

// Frames and data bytes of one kind and direction, as bus tracing counts
// them.
struct RCounters
{
    std::uint32_t stdCount = 0, stdBytes = 0, extCount = 0, extBytes = 0;
    void add(TSimBoard::RFrame const& frame)
    {
        const std::uint32_t bytes = std::uint32_t(std::min<size_t>(frame.data.size(), 8));
        if (frame.extended) {
            ++extCount;
            extBytes += bytes;
        } else {
            ++stdCount;
            stdBytes += bytes;
        }
    }
};

} // namespace

struct TSimBoard::RState
{
    std::shared_ptr<TSimAdapter> adapter;
    const std::chrono::steady_clock::time_point born = std::chrono::steady_clock::now();

    mutable std::mutex data;
    std::uint64_t identity;
    bool started = false;
    int mode = 0;
    int refused = 0;
    int transmitTasks = 0;
    ERecordKind kind = RECORDS_ONE_ENDPOINT;
    bool shuffle = false;
    int fragmentSize = 53;
    std::map<int, Bytes> canConfigs;
    std::map<std::pair<int, int>, Bytes> serialConfigs;
    std::map<int, Bytes> filters;
    Bytes memory = Bytes(MemorySize, 0xFF);
    std::vector<RVariant> variants;
    // Index 0 received, 1 transmitted; per channel. The bus-tracing report
    // and the statistics records each count since their own last report.
    RCounters counters[2][2];
    RCounters statistics[2][2];
    std::map<std::uint32_t, std::uint8_t> flash;
    bool flashCrcFault = false;
    unsigned int hwType = 16;
    bool inBootloader = false;
    int reboots = 0;
    int rebootsIntoApplication = 0;
    long long clockOffset = 0;
    std::map<std::uint8_t, int> shortAnswers;
    std::map<std::uint8_t, bool> failedTasks;
    struct RBus
    {
        std::uint32_t bitrate;
        bool acks;
        std::uint32_t clock;
    };
    std::map<int, RBus> buses;
    std::shared_ptr<TSimBusNode> node;

    // Answers of the bus node that are due later, in order of time (of one
    // time, in the order given), and the thread that delivers them.
    std::mutex laterLock;
    std::condition_variable laterWake;
    std::multimap<std::chrono::steady_clock::time_point, RFrame> later;
    bool laterRun = false;
    std::thread laterThread;

    // Held while frames leave the board, so that the generator's frames and
    // every other frame go out in the order of their times.
    std::mutex flow;
    // Held while records are built and queued, so that sequence numbers and
    // pipe order agree.
    std::mutex emit;
    std::uint64_t sequence = 0;
    int nextPipe = 0;

    std::mutex trafficLock;
    std::condition_variable trafficWake;
    bool trafficRun = false;
    struct RSource
    {
        int channel;
        std::uint32_t id;
        int periodMs;
        std::chrono::steady_clock::time_point due;
        std::uint32_t count;
    };
    std::vector<RSource> sources;
    // A bus-tracing report every period while the generator runs; 0: none.
    int tracingPeriodMs = 0;
    std::chrono::steady_clock::time_point tracingDue;
    // The same for the channels' statistics records.
    int statisticsPeriodMs = 0;
    std::chrono::steady_clock::time_point statisticsDue;
    std::chrono::steady_clock::time_point statisticsSince;
    std::thread traffic;

    std::uint64_t microsAt(std::chrono::steady_clock::time_point at) const
    {
        return std::uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(at - born).count());
    }
    std::uint64_t micros() const { return microsAt(std::chrono::steady_clock::now()); }

    bool isStarted() const
    {
        std::lock_guard<std::mutex> lock(data);
        return started;
    }

    // Whether a channel's controller runs at its bus's rate; true without a
    // bus. Called with `data` held.
    bool hearsBus(int channel) const;
    std::optional<Bytes> handle(std::uint8_t code, Bytes const& payload);
    std::optional<Bytes> answer(std::uint8_t code, Bytes const& payload);
    // The bootloader's tasks; called with `data` held.
    std::optional<Bytes> bootTask(std::uint8_t code, Bytes const& payload);
    std::uint8_t flashByte(std::uint32_t address) const
    {
        auto found = flash.find(address);
        return found == flash.end() ? 0xFF : found->second;
    }
    // Sends frames now, after the generator's frames that came due before.
    bool emitFrames(std::vector<RFrame> const& frames, int direction);
    // Sends the generator's frames that came due by `now`, each with its
    // own time. Called with `flow` held and `trafficLock` free.
    bool emitDueTraffic(std::chrono::steady_clock::time_point now);
    // Counts and sends the frames the channels hear, at `times` (micros(),
    // ascending; none: now). Called with `flow` held.
    bool emitHeard(std::vector<RFrame> const& frames, int direction, std::vector<std::uint64_t> const* times);
    // Packs frames into records and queues them, counting nothing. Frames
    // share a record while their times fit its offsets.
    bool emitRecords(std::vector<RFrame> const& frames, int direction,
                     std::vector<std::uint64_t> const* times = nullptr);
    bool emitStatistics();
    // The bit rate a channel runs at: its bus's, else the one its
    // configuration names; 0 when neither is known. Called with `data`
    // held.
    std::uint32_t bitrate(int channel) const;
    bool emitSerial(int channel, int link, int protocol, Bytes const& payload, bool flag);
    bool emitBustracing();
    bool queue(std::uint8_t pipe, Record const& record)
    {
        return adapter->queueInterrupt(pipe, record.data(), record.size());
    }
    void trafficLoop();
    // Lets the bus node hear a frame sent on the bus; its answers go out
    // from the thread of laterLoop when due.
    void nodeHears(RFrame const& frame);
    void laterLoop();
    void stopLater();
};

bool TSimBoard::RState::hearsBus(int channel) const
{
    auto bus = buses.find(channel);
    if (bus == buses.end())
        return true;
    auto config = canConfigs.find(channel);
    if (config == canConfigs.end())
        return false;
    Bytes const& c = config->second;
    const std::uint64_t quanta = 1u + c[2] + c[3];
    const std::uint64_t prescaler = std::uint64_t(c[5]) | (std::uint64_t(c[6]) << 8);
    return prescaler * quanta * bus->second.bitrate == bus->second.clock;
}

std::optional<TSimBoard::Bytes> TSimBoard::RState::handle(std::uint8_t code, Bytes const& payload)
{
    {
        std::lock_guard<std::mutex> lock(data);
        if (failedTasks[code])
            return std::nullopt;
    }
    std::optional<Bytes> reply = answer(code, payload);
    std::lock_guard<std::mutex> lock(data);
    auto cut = shortAnswers.find(code);
    if (reply && cut != shortAnswers.end() && cut->second >= 0 && reply->size() > size_t(cut->second))
        reply->resize(size_t(cut->second));
    return reply;
}

std::optional<TSimBoard::Bytes> TSimBoard::RState::answer(std::uint8_t code, Bytes const& payload)
{
    switch (code) {
    case 6:
    case 9:
    case 17:
    case 20: {
        std::lock_guard<std::mutex> lock(data);
        return bootTask(code, payload);
    }
    case 1: { // connect
        std::lock_guard<std::mutex> lock(data);
        if (payload.size() != 4 || getU32(payload.data()) != RDevHandshake::ConnectCode)
            return Bytes();
        Bytes reply(8);
        putLsb(reply.data(), identity, 8);
        return reply;
    }
    case 2: { // start
        {
            std::lock_guard<std::mutex> lock(data);
            if (payload.size() != 5 || getU32(payload.data() + 1) != RDevHandshake::startCode(identity)) {
                ++refused;
                return std::nullopt;
            }
            started = true;
            mode = payload[0];
            // The first statistics interval starts with the board.
            statisticsSince = std::chrono::steady_clock::now();
            for (auto& channel : statistics)
                channel[0] = channel[1] = RCounters();
        }
        // The generator rests while the board is stopped; taking its lock
        // first means it is either before its check or already waiting. Its
        // sources go on from the start, not from before the stop, and the
        // first statistics record is due a period after the start: one due
        // during the stop would measure the instant of the start.
        {
            std::lock_guard<std::mutex> lock(trafficLock);
            const auto now = std::chrono::steady_clock::now();
            for (RSource& source : sources)
                source.due = now;
            statisticsDue = now + std::chrono::milliseconds(statisticsPeriodMs);
        }
        trafficWake.notify_all();
        return Bytes();
    }
    case 3: { // stop
        // What the generator gathered goes out before the stop, as the
        // adapter's last transfer.
        std::lock_guard<std::mutex> order(flow);
        emitDueTraffic(std::chrono::steady_clock::now());
        std::lock_guard<std::mutex> lock(data);
        started = false;
        return std::nullopt;
    }
    case 4: { // configure
        std::lock_guard<std::mutex> lock(data);
        if (payload.size() == 24 && payload[0] == 1) {
            canConfigs[payload[1]] = payload;
        } else if (payload.size() == 25 && payload[0] >= 2 && payload[0] <= 5) {
            serialConfigs[{payload[0], payload[1]}] = payload;
        } else if (payload.size() == 2 && payload[0] == 0x80) {
            filters[payload[1]] = Bytes(memory.begin(), memory.begin() + FilterTableSize);
        }
        return Bytes();
    }
    case 5: { // frame transmit: sent on the bus, reported back
        if (payload.size() != 16)
            return std::nullopt;
        RFrame frame;
        frame.id = getU32(payload.data());
        frame.extended = payload[4] != 0;
        frame.channel = payload[5] & 1;
        frame.transmitted = true;
        frame.data.assign(payload.begin() + 8, payload.begin() + 8 + std::min<int>(payload[6], 8));
        bool rollBack = true;
        {
            std::lock_guard<std::mutex> lock(data);
            ++transmitTasks;
            if (!started)
                return std::nullopt;
            // A controller in listen-only mode sends nothing: the request
            // fails, and nothing is counted, reported back or heard.
            auto config = canConfigs.find(frame.channel);
            if (config != canConfigs.end() && (config->second[7] & 0x01) == 0) {
                adapter->refuseWrite(NS_Kmdf::STATUS_INVALID_DEVICE_STATE);
                return std::nullopt;
            }
            // At the wrong rate, or with nobody to acknowledge, the frame
            // never counts as sent.
            auto bus = buses.find(frame.channel);
            if (bus != buses.end() && (!bus->second.acks || !hearsBus(frame.channel)))
                return std::nullopt;
            if (config != canConfigs.end())
                rollBack = (config->second[7] & 0x02) != 0;
            counters[frame.channel][1].add(frame);
            statistics[frame.channel][1].add(frame);
        }
        if (rollBack)
            emitFrames({frame}, 1);
        nodeHears(frame);
        return std::nullopt;
    }
    case 7: { // on-chip memory
        if (payload.size() >= 6 && payload[0] == 1) {
            std::lock_guard<std::mutex> lock(data);
            const std::uint32_t address = getU32(payload.data() + 2);
            const size_t length = payload.size() - 6;
            if (address <= std::uint32_t(MemorySize) && length <= MemorySize - address)
                std::copy(payload.begin() + 6, payload.end(), memory.begin() + address);
        }
        return Bytes();
    }
    case 8: { // flash package: from the start of on-chip memory
        if (payload.size() != 8 || payload[0] != 1)
            return Bytes();
        const std::uint32_t length = std::uint32_t(payload[2]) | std::uint32_t(payload[3]) << 8;
        const std::uint32_t address = getU32(payload.data() + 4);
        std::lock_guard<std::mutex> lock(data);
        if (length > std::uint32_t(MemorySize))
            return Bytes();
        std::uint16_t crc = 0xFFFF;
        for (std::uint32_t i = 0; i < length; ++i) {
            // Programming only clears bits.
            flash[address + i] = std::uint8_t(flashByte(address + i) & memory[i]);
            crc ^= memory[i];
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
        }
        if (flashCrcFault)
            crc = std::uint16_t(~crc);
        return Bytes{std::uint8_t(crc), std::uint8_t(crc >> 8)};
    }
    case 11: { // memory read: four bytes
        if (payload.size() != 5)
            return Bytes();
        const std::uint32_t address = getU32(payload.data());
        std::lock_guard<std::mutex> lock(data);
        if (address >= FlashBase) {
            Bytes word;
            for (std::uint32_t i = 0; i < 4; ++i)
                word.push_back(flashByte(address + i));
            return word;
        }
        if (address > std::uint32_t(MemorySize) - 4)
            return Bytes();
        return Bytes(memory.begin() + long(address), memory.begin() + long(address) + 4);
    }
    case 13: { // user variant
        if (payload.size() == 12) {
            std::uint64_t value = 0;
            for (int i = 7; i >= 0; --i)
                value = (value << 8) | payload[size_t(4 + i)];
            std::lock_guard<std::mutex> lock(data);
            variants.push_back({getU32(payload.data()), value});
        }
        return std::nullopt;
    }
    case 15: { // serial transmit: looped back as fragments
        if (payload.size() < 3 || isStarted() == false)
            return std::nullopt;
        const int count = std::min<int>(payload[2] & 0x3F, int(payload.size()) - 3);
        emitSerial(0, (payload[0] >> 2) & 3, payload[0] & 3, Bytes(payload.begin() + 3, payload.begin() + 3 + count),
                   false);
        return std::nullopt;
    }
    default: return TSimTaskDevice::standardAnswer(code, payload, identity);
    }
}

std::optional<TSimBoard::Bytes> TSimBoard::RState::bootTask(std::uint8_t code, Bytes const& payload)
{
    RBootLayout const* layout = bootLayoutOf(hwType);
    const auto now = std::chrono::system_clock::now() + std::chrono::seconds(clockOffset);
    switch (code) {
    case 6: { // device record or clock
        if (payload.empty())
            return std::nullopt;
        if (payload[0] == 1) {
            if (!layout)
                return std::nullopt;
            Bytes reply{1};
            const std::uint32_t record = inBootloader ? layout->bootRecord : layout->appRecord;
            for (std::uint32_t i = 0; i < 32; ++i)
                reply.push_back(flashByte(record + i));
            return reply;
        }
        if (payload[0] == 6) {
            const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
            std::tm local{};
            localtime_r(&seconds, &local);
            return Bytes{6,
                         std::uint8_t(local.tm_year + 1900 - 2000),
                         std::uint8_t(local.tm_mon + 1),
                         std::uint8_t(local.tm_mday),
                         std::uint8_t(local.tm_hour),
                         std::uint8_t(local.tm_min),
                         std::uint8_t(local.tm_sec)};
        }
        return std::nullopt;
    }
    case 9: { // reboot
        ++reboots;
        started = false;
        std::uint32_t flag = 0;
        if (layout && rebootsIntoApplication > 0) {
            --rebootsIntoApplication;
            for (std::uint32_t i = 0; i < 4; ++i)
                flash[layout->reproflag + i] = 0xEB;
        }
        if (layout) {
            for (int i = 3; i >= 0; --i)
                flag = (flag << 8) | flashByte(layout->reproflag + std::uint32_t(i));
        }
        inBootloader = flag != 0xEBEBEBEBu;
        return std::nullopt;
    }
    case 17: { // erase one sector
        if (!layout || payload.size() != 1 || payload[0] >= layout->sectors)
            return std::nullopt;
        const std::uint32_t start = sectorStart(*layout, payload[0]);
        flash.erase(flash.lower_bound(start), flash.lower_bound(start + sectorLength(*layout, payload[0])));
        return Bytes();
    }
    case 20: { // set the clock
        if (payload.size() != 7 || payload[0] != 0)
            return std::nullopt;
        std::tm local{};
        local.tm_year = payload[1] + 2000 - 1900;
        local.tm_mon = payload[2] - 1;
        local.tm_mday = payload[3];
        local.tm_hour = payload[4];
        local.tm_min = payload[5];
        local.tm_sec = payload[6];
        local.tm_isdst = -1;
        const std::time_t set = std::mktime(&local);
        if (set == std::time_t(-1))
            return std::nullopt;
        clockOffset = (long long)(set - std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()));
        return Bytes();
    }
    default: return std::nullopt;
    }
}

bool TSimBoard::RState::emitFrames(std::vector<RFrame> const& frames, int direction)
{
    // The frames are stamped with the instant up to which the generator's
    // frames went out before them.
    std::lock_guard<std::mutex> order(flow);
    const auto now = std::chrono::steady_clock::now();
    emitDueTraffic(now);
    const std::vector<std::uint64_t> times(frames.size(), microsAt(now));
    return emitHeard(frames, direction, &times);
}

bool TSimBoard::RState::emitDueTraffic(std::chrono::steady_clock::time_point now)
{
    if (!isStarted())
        return false;
    std::vector<RFrame> frames;
    std::vector<std::uint64_t> times;
    {
        std::lock_guard<std::mutex> lock(trafficLock);
        // Each source's frames at their own times, all of them in time order.
        std::vector<std::pair<std::chrono::steady_clock::time_point, RFrame>> due;
        for (RSource& source : sources) {
            if (now - source.due > CatchUpLimit)
                source.due = now;
            for (; source.due <= now; source.due += std::chrono::milliseconds(source.periodMs)) {
                RFrame frame;
                frame.id = source.id;
                frame.channel = source.channel;
                frame.extended = source.id > 0x7FF;
                frame.data = Bytes(8, 0);
                putLsb(frame.data.data(), source.count++, 4);
                due.emplace_back(source.due, std::move(frame));
            }
        }
        if (due.empty())
            return true;
        std::stable_sort(due.begin(), due.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
        frames.reserve(due.size());
        times.reserve(due.size());
        for (auto& [at, frame] : due) {
            times.push_back(microsAt(at));
            frames.push_back(std::move(frame));
        }
    }
    return emitHeard(frames, 0, &times);
}

bool TSimBoard::RState::emitHeard(std::vector<RFrame> const& all, int direction,
                                  std::vector<std::uint64_t> const* allTimes)
{
    // Only what the channels' controllers can hear; a copy only with a bus.
    std::vector<RFrame> heard;
    std::vector<std::uint64_t> heardTimes;
    std::vector<RFrame> const* chosen = &all;
    std::vector<std::uint64_t> const* times = allTimes;
    {
        std::lock_guard<std::mutex> lock(data);
        if (!started)
            return false;
        if (direction == 0 && !buses.empty()) {
            for (size_t i = 0; i < all.size(); ++i) {
                if (!hearsBus(all[i].channel & 1))
                    continue;
                heard.push_back(all[i]);
                if (allTimes)
                    heardTimes.push_back((*allTimes)[i]);
            }
            chosen = &heard;
            times = allTimes ? &heardTimes : nullptr;
        }
        std::vector<RFrame> const& frames = *chosen;
        if (direction == 0) {
            for (RFrame const& frame : frames) {
                counters[frame.channel & 1][0].add(frame);
                statistics[frame.channel & 1][0].add(frame);
            }
        }
    }
    return emitRecords(*chosen, direction, times);
}

bool TSimBoard::RState::emitRecords(std::vector<RFrame> const& frames, int direction,
                                    std::vector<std::uint64_t> const* times)
{
    ERecordKind recordKind;
    bool shuffled;
    {
        std::lock_guard<std::mutex> lock(data);
        recordKind = kind;
        shuffled = shuffle;
    }
    std::lock_guard<std::mutex> order(emit);
    const std::uint64_t now = micros();
    const bool one = recordKind == RECORDS_ONE_ENDPOINT;
    // A frame's time is its record's base and its own offset: in 100 us
    // steps up to 127 in a one-endpoint record, in microseconds up to
    // 65535 in a multi-endpoint one.
    auto timeOf = [&](size_t i) { return one ? (times ? (*times)[i] : now) / 100 : (times ? (*times)[i] : now); };
    const std::uint64_t maxOffset = one ? 127 : 65535;
    std::vector<Record> records;
    const size_t perRecord = size_t(one ? OneEndpointFrames : MultiEndpointFrames);
    for (size_t first = 0, n = 0; first < frames.size(); first += n) {
        const std::uint64_t base = timeOf(first);
        n = 1;
        while (n < perRecord && first + n < frames.size() && timeOf(first + n) >= base &&
               timeOf(first + n) - base <= maxOffset)
            ++n;
        Record record{};
        if (one) {
            record[0] = 0xA9;
            record[1] = std::uint8_t(n);
            putLsb(&record[2], base, 6);
        } else {
            record[0] = 0xAB;
            record[1] = std::uint8_t(n);
            putLsb(&record[2], sequence++, 8);
            putLsb(&record[10], base, 8);
            record[63] = 0;
        }
        for (size_t i = 0; i < n; ++i) {
            RFrame const& frame = frames[first + i];
            const int length = int(std::min<size_t>(frame.data.size(), 8));
            std::uint8_t flags = std::uint8_t(length);
            if (frame.channel & 1)
                flags |= 0x80;
            if (frame.transmitted || direction)
                flags |= 0x40;
            if (frame.extended)
                flags |= 0x10;
            // Flags, time offset, identifier word, 8 data bytes.
            const size_t at = one ? 8 + 14 * i : 18 + 15 * i;
            const size_t idAt = at + (one ? 2 : 3);
            if (idAt + 12 > record.size())
                break;
            record[at] = flags;
            putLsb(&record[at + 1], timeOf(first + i) - base, one ? 1 : 2);
            putLsb(&record[idAt], frame.id, 4);
            std::copy(frame.data.begin(), frame.data.begin() + length, record.begin() + long(idAt + 4));
        }
        records.push_back(record);
    }
    if (recordKind == RECORDS_ONE_ENDPOINT) {
        // What was gathered goes out together, as the adapter does under load.
        static_assert(sizeof(Record) == TSimAdapter::kTransferSize, "records lie back to back");
        if (!adapter->queueInterrupts(TSimAdapter::kCanIn0, records.data(), sizeof(Record), records.size()))
            return false;
        return adapter->waitInterruptIdle(TSimAdapter::kCanIn0, IdleWaitMs);
    }
    if (shuffled) {
        for (size_t first = 0; first < records.size(); first += ReorderWindow)
            std::reverse(records.begin() + long(first),
                         records.begin() + long(std::min(records.size(), first + ReorderWindow)));
    }
    // Each record is taken off its pipe before the next goes out, so the
    // order in the ring is the order chosen here.
    static constexpr std::uint8_t pipes[3] = {TSimAdapter::kCanIn0, TSimAdapter::kCanIn1, TSimAdapter::kCanIn2};
    for (Record const& record : records) {
        const std::uint8_t pipe = pipes[nextPipe];
        nextPipe = (nextPipe + 1) % 3;
        if (!queue(pipe, record) || !adapter->waitInterruptIdle(pipe, IdleWaitMs))
            return false;
    }
    return true;
}

bool TSimBoard::RState::emitSerial(int channel, int link, int protocol, Bytes const& payload, bool flag)
{
    int size;
    {
        std::lock_guard<std::mutex> lock(data);
        if (!started)
            return false;
        size = fragmentSize;
    }
    const int fragments = std::max(1, int((payload.size() + size_t(size) - 1) / size_t(size)));
    if (fragments > 15)
        return false;
    std::lock_guard<std::mutex> order(emit);
    const std::uint64_t time = micros() / 100;
    for (int f = 0; f < fragments; ++f) {
        const size_t first = size_t(f * size);
        const int n = int(std::min(payload.size() - std::min(payload.size(), first), size_t(size)));
        Record record{};
        record[0] = 0xAA;
        record[1] = std::uint8_t(((f + 1) << 4) | fragments);
        putLsb(&record[2], time, 6);
        record[8] = std::uint8_t(((channel & 0x0F) << 4) | ((link & 3) << 2) | (protocol & 3));
        record[10] = std::uint8_t((flag ? 0x80 : 0) | n);
        std::copy(payload.begin() + long(first), payload.begin() + long(first) + n, &record[11]);
        if (!queue(TSimAdapter::kAuxIn, record))
            return false;
    }
    return adapter->waitInterruptIdle(TSimAdapter::kAuxIn, IdleWaitMs);
}

bool TSimBoard::RState::emitBustracing()
{
    Record record{};
    record[0] = 0xA8;
    record[1] = 1;
    {
        std::lock_guard<std::mutex> lock(data);
        if (!started)
            return false;
        putLsb(&record[2], micros() / 1000, 4);
        for (int c = 0; c < 2; ++c) {
            std::uint8_t* entry = &record[size_t(6 + 29 * c)];
            entry[0] = 1;
            for (int group = 0; group < 2; ++group) {
                RCounters const& k = counters[c][group];
                std::uint8_t* at = entry + 1 + 14 * group;
                putLsb(at + 4, k.stdCount, 2);
                putLsb(at + 6, k.stdBytes, 3);
                putLsb(at + 9, k.extCount, 2);
                putLsb(at + 11, k.extBytes, 3);
                counters[c][group] = RCounters();
            }
        }
    }
    std::lock_guard<std::mutex> order(emit);
    return queue(TSimAdapter::kAuxIn, record) && adapter->waitInterruptIdle(TSimAdapter::kAuxIn, IdleWaitMs);
}

std::uint32_t TSimBoard::RState::bitrate(int channel) const
{
    auto bus = buses.find(channel);
    if (bus != buses.end())
        return bus->second.bitrate;
    // The configuration names its rate in bytes 9 to 11.
    auto config = canConfigs.find(channel);
    if (config == canConfigs.end())
        return 0;
    Bytes const& c = config->second;
    return std::uint32_t(c[9]) | (std::uint32_t(c[10]) << 8) | (std::uint32_t(c[11]) << 16);
}

bool TSimBoard::RState::emitStatistics()
{
    std::vector<RFrame> records;
    {
        std::lock_guard<std::mutex> lock(data);
        if (!started)
            return false;
        const auto now = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(now - statisticsSince).count();
        statisticsSince = now;
        for (int c = 0; c < 2; ++c) {
            RCounters const& rx = statistics[c][0];
            RCounters const& tx = statistics[c][1];
            NS_Pandrel::RBscanBusinfoChannel info;
            info.channel = c;
            info.srx = qint32(rx.stdCount);
            info.erx = qint32(rx.extCount);
            info.stx = qint32(tx.stdCount);
            info.etx = qint32(tx.extCount);
            // Bits on the wire without stuffing: 47 per standard and 67 per
            // extended frame besides the data, interframe space included.
            const double bits = 47.0 * (rx.stdCount + tx.stdCount) + 67.0 * (rx.extCount + tx.extCount) +
                                8.0 * (rx.stdBytes + rx.extBytes + tx.stdBytes + tx.extBytes);
            const std::uint32_t rate = bitrate(c);
            if (rate > 0 && seconds > 0)
                info.load = qint32(std::min(100.0, std::round(bits * 100.0 / (double(rate) * seconds))));
            statistics[c][0] = RCounters();
            statistics[c][1] = RCounters();
            const NS_Pandrel::TBscanRawpack packed(info, NS_Pandrel::BUSINFO_FORMAT_PACKED);
            RFrame record;
            record.id = packed.id;
            record.channel = c;
            record.data.assign(packed.data.begin(), packed.data.begin() + 8);
            records.push_back(record);
        }
    }
    return emitRecords(records, 0);
}

void TSimBoard::RState::nodeHears(RFrame const& frame)
{
    std::shared_ptr<TSimBusNode> other;
    {
        std::lock_guard<std::mutex> lock(data);
        other = node;
    }
    if (!other)
        return;
    RFrame heard = frame;
    heard.transmitted = false;
    std::vector<TSimBusNode::RAnswer> answers = other->hear(heard);
    if (answers.empty())
        return;
    // Every answer goes out from one thread, so they keep their order.
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(laterLock);
    for (TSimBusNode::RAnswer& answer : answers) {
        answer.frame.transmitted = false;
        later.emplace(now + std::chrono::milliseconds(std::max(0, answer.delayMs)), std::move(answer.frame));
    }
    if (!laterRun) {
        laterRun = true;
        laterThread = std::thread([this] { laterLoop(); });
    }
    laterWake.notify_all();
}

void TSimBoard::RState::laterLoop()
{
    std::unique_lock<std::mutex> lock(laterLock);
    while (laterRun) {
        if (later.empty()) {
            laterWake.wait(lock);
            continue;
        }
        const auto due = later.begin()->first;
        if (std::chrono::steady_clock::now() < due) {
            laterWake.wait_until(lock, due);
            continue;
        }
        std::vector<RFrame> frames;
        while (!later.empty() && later.begin()->first <= due) {
            frames.push_back(std::move(later.begin()->second));
            later.erase(later.begin());
        }
        lock.unlock();
        emitFrames(frames, 0);
        lock.lock();
    }
}

void TSimBoard::RState::stopLater()
{
    {
        std::lock_guard<std::mutex> lock(laterLock);
        laterRun = false;
        later.clear();
        laterWake.notify_all();
    }
    if (laterThread.joinable())
        laterThread.join();
}

void TSimBoard::RState::trafficLoop()
{
    std::unique_lock<std::mutex> lock(trafficLock);
    auto handedOver = std::chrono::steady_clock::time_point();
    while (trafficRun) {
        // A stopped board sends nothing: the generator waits for its start
        // (or its end) instead of waking for sources whose frames would be
        // dropped.
        if (!isStarted()) {
            trafficWake.wait(lock);
            continue;
        }
        auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        for (RSource const& source : sources)
            next = std::min(next, source.due);
        if (tracingPeriodMs > 0)
            next = std::min(next, tracingDue);
        if (statisticsPeriodMs > 0)
            next = std::min(next, statisticsDue);
        next = std::max(next, handedOver + HandoverPeriod);
        trafficWake.wait_until(lock, next);
        if (!trafficRun)
            break;
        const auto now = std::chrono::steady_clock::now();
        if (now < next)
            continue; // a start or a new source: look again
        handedOver = now;
        bool tracing = false;
        if (tracingPeriodMs > 0 && tracingDue <= now) {
            tracingDue = now + std::chrono::milliseconds(tracingPeriodMs);
            tracing = true;
        }
        bool stats = false;
        if (statisticsPeriodMs > 0 && statisticsDue <= now) {
            statisticsDue = now + std::chrono::milliseconds(statisticsPeriodMs);
            stats = true;
        }
        lock.unlock();
        // Each gives up quietly while the board is stopped.
        {
            std::lock_guard<std::mutex> order(flow);
            emitDueTraffic(std::chrono::steady_clock::now());
            if (tracing)
                emitBustracing();
            if (stats)
                emitStatistics();
        }
        lock.lock();
    }
}

TSimBoard::TSimBoard(std::shared_ptr<NS_UsbSim::TSimAdapter> adapter, std::uint64_t identity)
    : m_adapter(adapter)
    , m_state(std::make_shared<RState>())
    , m_tasks(std::make_unique<TSimTaskDevice>(adapter))
{
    m_state->adapter = std::move(adapter);
    m_state->identity = identity;
    m_tasks->setIdentity(identity);
    RState* state = m_state.get();
    m_tasks->setHandler([state](std::uint8_t code, Bytes const& payload) { return state->handle(code, payload); });
}

TSimBoard::~TSimBoard()
{
    stopTraffic();
    // No frame is heard once the tasks end; then the answers still due go.
    m_tasks.reset();
    m_state->stopLater();
}

TSimTaskDevice& TSimBoard::tasks()
{
    return *m_tasks;
}

void TSimBoard::setRecordKind(ERecordKind kind)
{
    std::lock_guard<std::mutex> lock(m_state->data);
    m_state->kind = kind;
}

void TSimBoard::setShuffle(bool shuffle)
{
    std::lock_guard<std::mutex> lock(m_state->data);
    m_state->shuffle = shuffle;
}

void TSimBoard::setSerialFragmentSize(int bytes)
{
    std::lock_guard<std::mutex> lock(m_state->data);
    m_state->fragmentSize = std::max(1, std::min(bytes, 53));
}

bool TSimBoard::isStarted() const
{
    return m_state->isStarted();
}

int TSimBoard::startMode() const
{
    std::lock_guard<std::mutex> lock(m_state->data);
    return m_state->mode;
}

int TSimBoard::refusedStarts() const
{
    std::lock_guard<std::mutex> lock(m_state->data);
    return m_state->refused;
}

int TSimBoard::transmitTasks() const
{
    std::lock_guard<std::mutex> lock(m_state->data);
    return m_state->transmitTasks;
}

TSimBoard::Bytes TSimBoard::canConfig(int channel) const
{
    std::lock_guard<std::mutex> lock(m_state->data);
    auto found = m_state->canConfigs.find(channel);
    return found == m_state->canConfigs.end() ? Bytes() : found->second;
}

TSimBoard::Bytes TSimBoard::serialConfig(int kind, int channel) const
{
    std::lock_guard<std::mutex> lock(m_state->data);
    auto found = m_state->serialConfigs.find({kind, channel});
    return found == m_state->serialConfigs.end() ? Bytes() : found->second;
}

TSimBoard::Bytes TSimBoard::filterTable(int channel) const
{
    std::lock_guard<std::mutex> lock(m_state->data);
    auto found = m_state->filters.find(channel);
    return found == m_state->filters.end() ? Bytes() : found->second;
}

TSimBoard::Bytes TSimBoard::memory(unsigned int address, int length) const
{
    std::lock_guard<std::mutex> lock(m_state->data);
    if (length < 0 || address > unsigned(MemorySize) || unsigned(length) > MemorySize - address)
        return Bytes();
    return Bytes(m_state->memory.begin() + long(address), m_state->memory.begin() + long(address) + length);
}

std::vector<TSimBoard::RVariant> TSimBoard::variants() const
{
    std::lock_guard<std::mutex> lock(m_state->data);
    return m_state->variants;
}

bool TSimBoard::injectFrames(std::vector<RFrame> const& frames)
{
    return m_state->emitFrames(frames, 0);
}

bool TSimBoard::injectSerial(int channel, int link, int protocol, Bytes const& data, bool flag)
{
    return m_state->emitSerial(channel, link, protocol, data, flag);
}

bool TSimBoard::sendBustracing()
{
    return m_state->emitBustracing();
}

TSimBoard::Bytes TSimBoard::flash(unsigned int address, int length) const
{
    std::lock_guard<std::mutex> lock(m_state->data);
    Bytes out;
    for (int i = 0; i < length; ++i)
        out.push_back(m_state->flashByte(address + unsigned(i)));
    return out;
}

void TSimBoard::setFlashCrcFault(bool wrong)
{
    std::lock_guard<std::mutex> lock(m_state->data);
    m_state->flashCrcFault = wrong;
}

void TSimBoard::loadFlash(unsigned int address, Bytes const& bytes)
{
    std::lock_guard<std::mutex> lock(m_state->data);
    for (size_t i = 0; i < bytes.size(); ++i)
        m_state->flash[address + std::uint32_t(i)] = bytes[i];
}

void TSimBoard::setHwType(unsigned int type)
{
    std::lock_guard<std::mutex> lock(m_state->data);
    m_state->hwType = type;
}

unsigned int TSimBoard::hwType() const
{
    std::lock_guard<std::mutex> lock(m_state->data);
    return m_state->hwType;
}

bool TSimBoard::isInBootloader() const
{
    std::lock_guard<std::mutex> lock(m_state->data);
    return m_state->inBootloader;
}

void TSimBoard::setInBootloader(bool inBootloader)
{
    std::lock_guard<std::mutex> lock(m_state->data);
    m_state->inBootloader = inBootloader;
}

int TSimBoard::reboots() const
{
    std::lock_guard<std::mutex> lock(m_state->data);
    return m_state->reboots;
}

void TSimBoard::setClockOffset(long long seconds)
{
    std::lock_guard<std::mutex> lock(m_state->data);
    m_state->clockOffset = seconds;
}

long long TSimBoard::clockOffset() const
{
    std::lock_guard<std::mutex> lock(m_state->data);
    return m_state->clockOffset;
}

void TSimBoard::setRebootsIntoApplication(int count)
{
    std::lock_guard<std::mutex> lock(m_state->data);
    m_state->rebootsIntoApplication = count;
}

void TSimBoard::setShortAnswer(std::uint8_t code, int bytes)
{
    std::lock_guard<std::mutex> lock(m_state->data);
    m_state->shortAnswers[code] = bytes;
}

void TSimBoard::setFailedTask(std::uint8_t code, bool fail)
{
    std::lock_guard<std::mutex> lock(m_state->data);
    m_state->failedTasks[code] = fail;
}

void TSimBoard::setBus(int channel, std::uint32_t bitrate, bool otherNodeAcks, std::uint32_t clock)
{
    std::lock_guard<std::mutex> lock(m_state->data);
    m_state->buses[channel & 1] = {bitrate, otherNodeAcks, clock};
}

void TSimBoard::clearBus(int channel)
{
    std::lock_guard<std::mutex> lock(m_state->data);
    m_state->buses.erase(channel & 1);
}

void TSimBoard::setBusNode(std::shared_ptr<TSimBusNode> node)
{
    std::lock_guard<std::mutex> lock(m_state->data);
    m_state->node = std::move(node);
}

void TSimBoard::startTraffic(int channel, std::uint32_t id, int periodMs)
{
    std::lock_guard<std::mutex> lock(m_state->trafficLock);
    m_state->sources.push_back({channel & 1, id, std::max(1, periodMs), std::chrono::steady_clock::now(), 0});
    startGenerator();
}

void TSimBoard::setBustracingPeriod(int periodMs)
{
    std::lock_guard<std::mutex> lock(m_state->trafficLock);
    m_state->tracingPeriodMs = std::max(0, periodMs);
    m_state->tracingDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_state->tracingPeriodMs);
    if (m_state->tracingPeriodMs > 0)
        startGenerator();
}

void TSimBoard::setStatisticsPeriod(int periodMs)
{
    std::lock_guard<std::mutex> lock(m_state->trafficLock);
    m_state->statisticsPeriodMs = std::max(0, periodMs);
    m_state->statisticsDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_state->statisticsPeriodMs);
    if (m_state->statisticsPeriodMs > 0)
        startGenerator();
}

// Called with the traffic lock held.
void TSimBoard::startGenerator()
{
    if (!m_state->trafficRun) {
        m_state->trafficRun = true;
        RState* state = m_state.get();
        m_state->traffic = std::thread([state] { state->trafficLoop(); });
    }
    m_state->trafficWake.notify_all();
}

void TSimBoard::stopTraffic()
{
    {
        std::lock_guard<std::mutex> lock(m_state->trafficLock);
        m_state->trafficRun = false;
        m_state->sources.clear();
        m_state->tracingPeriodMs = 0;
        m_state->statisticsPeriodMs = 0;
        m_state->trafficWake.notify_all();
    }
    if (m_state->traffic.joinable())
        m_state->traffic.join();
}

} // namespace NS_HardDriver
