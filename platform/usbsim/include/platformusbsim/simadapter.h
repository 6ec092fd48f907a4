#pragma once

// A simulated USB-CAN adapter: one vendor-specific interface with a bulk
// OUT and a bulk IN pipe for device tasks and interrupt IN pipes that carry
// 64-byte CAN and auxiliary records. The owner plays the adapter's part:
// it queues interrupt transfers, answers bulk requests through a hook and
// plugs or pulls the adapter.

#include <platformkmdf/usbbus.h>
#include <platformusbsim/platformusbsim_global.h>

#include <array>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

namespace NS_UsbSim {

using NS_Kmdf::NTSTATUS;
using NS_Kmdf::ULONG;

struct REndpoint
{
    std::uint8_t address;    // bit 7 set: IN
    std::uint8_t attributes; // NS_Kmdf::USB_ENDPOINT_TYPE_*
    std::uint16_t maxPacketSize = 64;
    std::uint8_t interval = 1;
};

class PLATFORMUSBSIM_EXPORT TSimAdapter final : public NS_Kmdf::IUsbBusDevice,
                                                public std::enable_shared_from_this<TSimAdapter>
{
public:
    static constexpr std::uint8_t kBulkOut = 0x01;
    static constexpr std::uint8_t kAuxIn = 0x81;
    static constexpr std::uint8_t kBulkIn = 0x82;
    static constexpr std::uint8_t kCanIn0 = 0x83;
    static constexpr std::uint8_t kCanIn1 = 0x84;
    static constexpr std::uint8_t kCanIn2 = 0x85;
    static constexpr size_t kTransferSize = 64;
    // Interrupt transfers the adapter holds per endpoint before it refuses
    // more.
    static constexpr size_t kInterruptFifo = 4096;

    // Bulk OUT, bulk IN, the auxiliary interrupt IN pipe and the three CAN
    // interrupt IN pipes, each of 64 bytes.
    static std::vector<REndpoint> standardEndpoints();
    static std::shared_ptr<TSimAdapter> create(std::uint16_t productId,
                                               std::vector<REndpoint> endpoints = standardEndpoints(),
                                               std::uint16_t vendorId = 0x1209);
    ~TSimAdapter() override;

    // Connects the adapter to the bus; the framework binds it to the loaded
    // driver. False when the driver refused to start it.
    bool plug();
    // Asks the system to remove the adapter; the driver may veto it.
    NTSTATUS requestRemoval();
    // Pulls the adapter out: pending transfers fail, the driver sees a
    // surprise removal.
    void unplug();
    // The first moment of a pull, before the system reports the removal:
    // the adapter is off the bus, so every transfer fails as on a pulled
    // adapter (device not connected) and the interrupt pipes fall silent,
    // but the driver has not seen the removal yet. unplug() then reports it;
    // plug() only after that.
    void disconnect();
    bool isPlugged() const;

    // Queues one interrupt IN transfer of at most 64 bytes. False when the
    // endpoint is no interrupt IN endpoint, the data is too long or the
    // endpoint's FIFO is full.
    bool queueInterrupt(std::uint8_t endpoint, const void* data, size_t length);
    // Queues `count` transfers of `length` bytes each, laid out one after
    // the other, at once, as an adapter sends what it has gathered; the host
    // is woken once. Nothing is queued when they do not all fit.
    bool queueInterrupts(std::uint8_t endpoint, const void* data, size_t length, size_t count);
    // Waits until the host has taken every queued transfer of the endpoint
    // and come back for the next one; false on time-out, and at once when
    // the adapter is pulled out with transfers left.
    bool waitInterruptIdle(std::uint8_t endpoint, int timeoutMs);
    // The endpoint's next IN transfer fails with `status` (a stall, a
    // transmission error).
    void failNextTransfer(std::uint8_t endpoint, NTSTATUS status);

    // Called with every request frame the host writes to the bulk OUT pipe,
    // on the writer's thread; it may queue answers with queueBulkIn.
    using BulkOutHook = std::function<void(TSimAdapter& adapter, const std::uint8_t* data, size_t length)>;
    void setBulkOutHook(BulkOutHook hook);
    // Called by the hook while it handles a write: that write fails with
    // `status` (the adapter refused the request it carried), though the
    // hook saw its bytes. Anywhere else it has no effect.
    void refuseWrite(NTSTATUS status);
    // A response ready for the next read of the bulk IN pipe.
    void queueBulkIn(const void* data, size_t length);
    // While the OUT pipe is stalled, writes wait until their time-out.
    void setBulkOutStalled(bool stalled);
    // The adapter takes at most `bytes` of each bulk OUT write and reports
    // that count (0: every byte); the hook sees only what was taken.
    void setBulkOutAcceptLimit(size_t bytes);

    // Bus side, called by the framework.
    NS_Kmdf::USB_DEVICE_DESCRIPTOR deviceDescriptor() const override;
    std::vector<std::uint8_t> configurationDescriptor() const override;
    NTSTATUS transferIn(std::uint8_t endpoint, void* buffer, ULONG length, ULONG timeoutMs,
                        ULONG* transferred) override;
    NTSTATUS transferOut(std::uint8_t endpoint, void const* buffer, ULONG length, ULONG timeoutMs,
                         ULONG* transferred) override;
    void abortEndpoint(std::uint8_t endpoint) override;
    void resetEndpoint(std::uint8_t endpoint) override;

private:
    struct RPacket
    {
        std::array<std::uint8_t, kTransferSize> bytes;
        std::uint8_t length;
    };
    struct RPipe
    {
        REndpoint endpoint;
        // Interrupt transfers: a fixed ring, nothing allocated per record.
        std::vector<RPacket> ring;
        size_t head = 0;
        size_t count = 0;
        // Bulk IN responses may be longer than one packet.
        std::vector<std::vector<std::uint8_t>> responses;
        bool aborted = false;
        bool inFlight = false;
        NTSTATUS failure = 0;
        // Waiters on this endpoint only, so that records on one pipe do not
        // wake the readers of the others.
        std::condition_variable cond;
        bool hasData() const { return count || !responses.empty(); }
    };

    TSimAdapter(std::uint16_t vendorId, std::uint16_t productId, std::vector<REndpoint> endpoints);
    RPipe* pipe(std::uint8_t endpoint);
    // Wakes every waiter: the device came or went, a stall was lifted.
    void wakeAll();
    // Waits on the endpoint until `ready`, the device goes or the endpoint
    // is aborted; 0 when ready, else the transfer's failure.
    template <typename Ready>
    NTSTATUS waitOn(RPipe& p, std::unique_lock<std::mutex>& lock, ULONG timeoutMs, Ready ready);

    const std::uint16_t m_vendorId;
    const std::uint16_t m_productId;
    mutable std::mutex m_mutex;
    std::map<std::uint8_t, RPipe> m_pipes;
    std::vector<REndpoint> m_endpoints;
    BulkOutHook m_hook;
    bool m_connected = false;
    bool m_stalled = false;
    size_t m_acceptLimit = 0;
    int m_id = 0;
};

} // namespace NS_UsbSim
