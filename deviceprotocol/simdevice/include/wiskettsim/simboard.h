#pragma once

// A simulated USB-CAN adapter's firmware side: it answers the device
// commands (connect with its identity, start after checking the handshake,
// stop, channel and serial configuration, on-chip memory, user variants)
// and, while started, reports traffic as the adapter does: CAN frames as
// 64-byte records on the CAN interrupt pipes, frames the host sent looped
// back with the transmitted direction (a channel configured listen-only
// sends nothing: the host's write of such a frame fails and nothing is
// counted or reported back), the channels' statistics records among
// the frames, bus-tracing counters and serial packs as fragments on the
// auxiliary pipe.
//
// Frames come from a test (injectFrames) or from a traffic generator that
// sends one frame per period on each channel it was started for. Records
// are either one-endpoint records (0xA9) on the first CAN pipe or numbered
// multi-endpoint records (0xAB) spread over the three CAN pipes, optionally
// shuffled within the host's reordering window.
//
// Every injection returns once the host has taken its records off the pipes,
// so they are in the kernel driver's rings when it returns.

#include <wiskettsim/simtaskdevice.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace NS_HardDriver {

class TSimBusNode;

class WISKETTSIM_EXPORT TSimBoard
{
public:
    using Bytes = TSimTaskDevice::Bytes;

    enum ERecordKind { RECORDS_ONE_ENDPOINT, RECORDS_MULTI_ENDPOINT };

    struct RFrame
    {
        std::uint32_t id = 0;
        int channel = 0; // 0 or 1
        bool extended = false;
        bool transmitted = false;
        Bytes data; // at most 8 bytes
    };

    struct RVariant
    {
        std::uint32_t word;
        std::uint64_t value;
    };

    // Frames per record of each kind.
    static constexpr int OneEndpointFrames = 4;
    static constexpr int MultiEndpointFrames = 3;

    explicit TSimBoard(std::shared_ptr<NS_UsbSim::TSimAdapter> adapter,
                       std::uint64_t identity = TSimTaskDevice::DefaultIdentity);
    ~TSimBoard();
    TSimBoard(TSimBoard const&) = delete;
    TSimBoard& operator=(TSimBoard const&) = delete;

    // The task server underneath: every request frame as written.
    TSimTaskDevice& tasks();

    void setRecordKind(ERecordKind kind);
    // Multi-endpoint records go out in reversed groups of five numbers.
    void setShuffle(bool shuffle);
    // Data bytes per serial fragment, 1 to 53.
    void setSerialFragmentSize(int bytes);

    bool isStarted() const;
    int startMode() const;
    // Start tasks whose handshake code was wrong; they got no answer.
    int refusedStarts() const;
    // Frame-transmit tasks the board has taken, sent on the bus or not.
    int transmitTasks() const;

    // The last configuration payload of a CAN channel, or of serial channel
    // `channel` of configuration kind 2 to 5; empty when none came.
    Bytes canConfig(int channel) const;
    Bytes serialConfig(int kind, int channel) const;
    // The acceptance-filter table applied to a CAN channel (100 bytes).
    Bytes filterTable(int channel) const;
    Bytes memory(unsigned int address, int length) const;
    std::vector<RVariant> variants() const;

    // Frames received from the bus, packed into as few records as their
    // kind allows. False when the board is not started.
    bool injectFrames(std::vector<RFrame> const& frames);
    // One serial pack received on a channel, as fragments.
    bool injectSerial(int channel, int link, int protocol, Bytes const& data, bool flag = false);
    // The bus-tracing counters gathered since the last report, both
    // channels valid; the counters restart.
    bool sendBustracing();

    // The bus on a CAN channel: its bit rate and whether another node is on
    // it to acknowledge. With a bus set the channel hears the bus's frames
    // (injected or generated) only while its configured timing gives exactly
    // that rate on the controller clock `clock`; a frame it sends goes out,
    // and is reported back with roll_back, only at that rate and when
    // another node acknowledges. Without a bus the channel hears everything.
    void setBus(int channel, std::uint32_t bitrate, bool otherNodeAcks, std::uint32_t clock = 36000000);
    void clearBus(int channel);

    // A node on the bus that hears each frame the host sends on the bus
    // (with or without roll_back) and may answer (<wiskettsim/simbusnode.h>);
    // null takes it off. Answers due while the board is stopped are lost.
    void setBusNode(std::shared_ptr<TSimBusNode> node);

    // Flash programmed by packages (task 8): each package takes its length
    // from the start of on-chip memory, clears the bits it has clear (a
    // programmed byte reads old AND new) and answers its CRC-16; with the
    // fault set the answer is wrong. Memory reads (task 11) answer four
    // bytes of flash at a flash address (0x08000000 on), of on-chip memory
    // below. Unwritten flash reads 0xFF.
    Bytes flash(unsigned int address, int length) const;
    void setFlashCrcFault(bool wrong);
    // Puts bytes into flash as they are, as the factory does.
    void loadFlash(unsigned int address, Bytes const& bytes);

    // The bootloader. The board runs its application or its bootloader and
    // its flash has the sectors of its hardware type (types 1, 2, 7, 16,
    // 216, 217: bootloader 0-1, application 2-5; 18, 19: 0-2 and 3-5;
    // 17, 20: 0-15 and 16-127). Task 17 erases a sector (its bytes read 0xFF
    // again; a sector the type has not fails). Task 6 answers [1] and the
    // 32-byte record of what runs (request 1) or [6] and the clock: year -
    // 2000, month, day, hour, minute, second (request 6); task 20 sets the
    // clock. Task 9 reboots: into the application when the reprogramming
    // flag word reads 0xEBEBEBEB, into the bootloader otherwise.
    void setHwType(unsigned int type);
    unsigned int hwType() const;
    bool isInBootloader() const;
    void setInBootloader(bool inBootloader);
    int reboots() const;
    // The board's clock runs this many seconds ahead of the host's.
    void setClockOffset(long long seconds);
    long long clockOffset() const;
    // Hooks: a task code answered with only its first `bytes` bytes (-1:
    // whole answers again), a task code that gets no answer at all.
    void setShortAnswer(std::uint8_t code, int bytes);
    void setFailedTask(std::uint8_t code, bool fail);
    // The next `count` reboots come back into the application with the
    // reprogramming flag word set again, as a board whose flag write did
    // not hold.
    void setRebootsIntoApplication(int count);

    // One frame every `periodMs` on `channel` with the identifier `id`
    // and a running count in its data, while the board is started.
    void startTraffic(int channel, std::uint32_t id, int periodMs);
    // A bus-tracing report (as sendBustracing) every `periodMs` while the
    // board is started; 0 ends them. stopTraffic ends them too.
    void setBustracingPeriod(int periodMs);
    // A statistics record per CAN channel every `periodMs` while the board
    // is started, as the adapter sends them: the standard and extended
    // frames received and sent on the channel since the last one (the first
    // of a start: since the start, a period after it), no errors, and the
    // bus load those frames make at the channel's bit rate over that time.
    // 0 ends them; stopTraffic ends them too.
    void setStatisticsPeriod(int periodMs);
    void stopTraffic();

    struct RState;

private:
    void startGenerator();

    std::shared_ptr<NS_UsbSim::TSimAdapter> m_adapter;
    std::shared_ptr<RState> m_state;
    std::unique_ptr<TSimTaskDevice> m_tasks;
};

} // namespace NS_HardDriver
