/*
 * Keeps one pipe per endpoint address, all under one mutex, each with its own condition variable.
 * The owner fills interrupt rings and bulk IN response queues. The framework's transferIn takes
 * from them and blocks in waitOn until data, a queued failure, an abort, a disconnect or the
 * time-out arrives. transferOut waits while the OUT pipe is stalled, then passes the bytes to the
 * owner's hook outside the lock; the hook may queue answers, or refuse the write through
 * thread-local state. plug resets every pipe before registering with N_Pnp. disconnect and a
 * successful requestRemoval clear m_connected and wake all waiters, so blocked transfers return
 * STATUS_DEVICE_NOT_CONNECTED.
 */
#include <platformusbsim/simadapter.h>

#include <chrono>
#include <cstring>

namespace NS_UsbSim {

using namespace NS_Kmdf;

namespace {

// What the bulk OUT hook decided about the write it handles: the hook runs
// on the writer's thread, outside the adapter's lock.
thread_local NTSTATUS t_refusal = STATUS_SUCCESS;
// Lets refuseWrite act only on the thread that is running the hook, and only during that call.
thread_local bool t_inHook = false;

} // namespace

std::vector<REndpoint> TSimAdapter::standardEndpoints()
{
    // Each entry takes the REndpoint defaults: a 64-byte max packet size and an interval of 1.
    return {
        {kBulkOut, USB_ENDPOINT_TYPE_BULK},     {kBulkIn, USB_ENDPOINT_TYPE_BULK},
        {kAuxIn, USB_ENDPOINT_TYPE_INTERRUPT},  {kCanIn0, USB_ENDPOINT_TYPE_INTERRUPT},
        {kCanIn1, USB_ENDPOINT_TYPE_INTERRUPT}, {kCanIn2, USB_ENDPOINT_TYPE_INTERRUPT},
    };
}

std::shared_ptr<TSimAdapter> TSimAdapter::create(std::uint16_t productId, std::vector<REndpoint> endpoints,
                                                 std::uint16_t vendorId)
{
    // Built with new because the constructor is private. It must be owned by a shared_ptr, because
    // plug() calls shared_from_this.
    return std::shared_ptr<TSimAdapter>(new TSimAdapter(vendorId, productId, std::move(endpoints)));
}

TSimAdapter::TSimAdapter(std::uint16_t vendorId, std::uint16_t productId, std::vector<REndpoint> endpoints)
    : m_vendorId(vendorId)
    , m_productId(productId)
    , m_endpoints(std::move(endpoints))
{
    for (auto const& endpoint : m_endpoints) {
        RPipe& p = m_pipes[endpoint.address];
        p.endpoint = endpoint;
        // Only interrupt IN endpoints get a ring of 4096 packets. The others keep an empty ring,
        // which is how queueInterrupts refuses them.
        if ((endpoint.attributes & USB_ENDPOINT_TYPE_MASK) == USB_ENDPOINT_TYPE_INTERRUPT &&
            (endpoint.address & USB_ENDPOINT_DIRECTION_MASK))
            p.ring.resize(kInterruptFifo);
    }
}

TSimAdapter::~TSimAdapter() = default;

TSimAdapter::RPipe* TSimAdapter::pipe(std::uint8_t endpoint)
{
    auto it = m_pipes.find(endpoint);
    return it == m_pipes.end() ? nullptr : &it->second;
}

// The caller holds m_mutex.
void TSimAdapter::wakeAll()
{
    for (auto& entry : m_pipes)
        entry.second.cond.notify_all();
}

bool TSimAdapter::plug()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A second plug while connected returns true and registers nothing.
        if (m_connected)
            return true;
        m_connected = true;
        m_stalled = false;
        for (auto& entry : m_pipes) {
            // Records left from an earlier connection are dropped. head stays where it was, but
            // with count 0 the ring is empty.
            entry.second.count = 0;
            entry.second.responses.clear();
            entry.second.aborted = false;
            entry.second.inFlight = false;
            entry.second.failure = 0;
        }
    }
    // Called without the lock. If binding calls back into this adapter's locked methods on the
    // same thread, holding it would deadlock.
    const int id = N_Pnp::plug(shared_from_this());
    std::lock_guard<std::mutex> lock(m_mutex);
    m_id = id;
    // An id of 0 means the driver refused the adapter, so it counts as unplugged again.
    if (!id)
        m_connected = false;
    return id != 0;
}

NTSTATUS TSimAdapter::requestRemoval()
{
    int id;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        id = m_id;
    }
    // The removal request runs without the lock. Only a removal that succeeds takes the adapter
    // off the bus and wakes blocked transfers.
    const NTSTATUS status = N_Pnp::requestRemoval(id);
    if (NT_SUCCESS(status)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connected = false;
        m_id = 0;
        wakeAll();
    }
    return status;
}

void TSimAdapter::unplug()
{
    // Transfers fail before the surprise removal is reported. Clearing m_id stops a second unplug
    // from reporting it again.
    disconnect();
    int id;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        id = m_id;
        m_id = 0;
    }
    if (id)
        N_Pnp::surpriseRemoval(id);
}

void TSimAdapter::disconnect()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connected = false;
    wakeAll();
}

bool TSimAdapter::isPlugged() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connected;
}

bool TSimAdapter::queueInterrupt(std::uint8_t endpoint, const void* data, size_t length)
{
    return queueInterrupts(endpoint, data, length, 1);
}

bool TSimAdapter::queueInterrupts(std::uint8_t endpoint, const void* data, size_t length, size_t count)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    RPipe* p = pipe(endpoint);
    // All or nothing: count must fit in the free slots. With 4090 of 4096 queued, a batch of 10 is
    // refused whole. A zero length is allowed and queues empty transfers.
    if (!p || p->ring.empty() || length > kTransferSize || length > p->endpoint.maxPacketSize ||
        count > p->ring.size() - p->count)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (size_t i = 0; i < count; ++i) {
        // The tail slot wraps: with head 4095 and count 1, the next record goes to slot 0.
        RPacket& packet = p->ring[(p->head + p->count) % p->ring.size()];
        if (length)
            std::memcpy(packet.bytes.data(), bytes + i * length, length);
        packet.length = static_cast<std::uint8_t>(length);
        ++p->count;
    }
    // Woken after the lock is free, the reader does not block on it at once.
    lock.unlock();
    // p stays valid after unlocking, because map nodes do not move and pipes are never erased
    // here. A count of 0 wakes nobody.
    if (count)
        p->cond.notify_all();
    return true;
}

bool TSimAdapter::waitInterruptIdle(std::uint8_t endpoint, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    RPipe* p = pipe(endpoint);
    if (!p)
        return false;
    // Idle needs an empty ring and the host back after the last record; the next transferIn or an
    // abort clears inFlight.
    const auto idle = [p] { return p->count == 0 && !p->inFlight; };
    // A pulled adapter has nobody to take its transfers: no use waiting.
    p->cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return idle() || !m_connected; });
    // A wake caused by disconnection still returns false unless the pipe is idle.
    return idle();
}

void TSimAdapter::failNextTransfer(std::uint8_t endpoint, NTSTATUS status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (RPipe* p = pipe(endpoint)) {
        // Holds one pending failure per endpoint; a second call before a transfer replaces the
        // first.
        p->failure = status;
        p->cond.notify_all();
    }
}

void TSimAdapter::setBulkOutHook(BulkOutHook hook)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hook = std::move(hook);
}

void TSimAdapter::queueBulkIn(const void* data, size_t length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    RPipe* p = pipe(kBulkIn);
    if (!p)
        return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Responses are copied and kept in order, with no limit on their count or size.
    p->responses.emplace_back(bytes, bytes + length);
    p->cond.notify_all();
}

void TSimAdapter::setBulkOutStalled(bool stalled)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stalled = stalled;
    // Wakes writers blocked in waitOn so they check m_stalled again.
    wakeAll();
}

void TSimAdapter::setBulkOutAcceptLimit(size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // 0 means every byte of a write is taken.
    m_acceptLimit = bytes;
}

USB_DEVICE_DESCRIPTOR TSimAdapter::deviceDescriptor() const
{
    USB_DEVICE_DESCRIPTOR d{};
    d.bLength = sizeof(USB_DEVICE_DESCRIPTOR);
    d.bDescriptorType = USB_DEVICE_DESCRIPTOR_TYPE;
    d.bcdUSB = 0x0200;
    d.bMaxPacketSize0 = 64;
    d.idVendor = m_vendorId;
    d.idProduct = m_productId;
    d.bcdDevice = 0x0100;
    d.bNumConfigurations = 1;
    return d;
}

std::vector<std::uint8_t> TSimAdapter::configurationDescriptor() const
{
    USB_CONFIGURATION_DESCRIPTOR config{};
    config.bLength = sizeof(config);
    config.bDescriptorType = USB_CONFIGURATION_DESCRIPTOR_TYPE;
    // The total comes from the sizes of the same structs copied below, so the buffer is filled
    // exactly.
    config.wTotalLength = static_cast<std::uint16_t>(sizeof(config) + sizeof(USB_INTERFACE_DESCRIPTOR) +
                                                     m_endpoints.size() * sizeof(USB_ENDPOINT_DESCRIPTOR));
    config.bNumInterfaces = 1;
    config.bConfigurationValue = 1;
    // Bit 7 of bmAttributes must be set by USB rules; MaxPower counts in 2 mA units, so 50 means
    // 100 mA.
    config.bmAttributes = 0x80;
    config.MaxPower = 50;
    USB_INTERFACE_DESCRIPTOR iface{};
    iface.bLength = sizeof(iface);
    iface.bDescriptorType = USB_INTERFACE_DESCRIPTOR_TYPE;
    iface.bNumEndpoints = static_cast<std::uint8_t>(m_endpoints.size());
    iface.bInterfaceClass = 0xFF; // vendor specific
    std::vector<std::uint8_t> out(config.wTotalLength);
    std::uint8_t* at = out.data();
    std::memcpy(at, &config, sizeof(config));
    at += sizeof(config);
    std::memcpy(at, &iface, sizeof(iface));
    at += sizeof(iface);
    for (auto const& endpoint : m_endpoints) {
        USB_ENDPOINT_DESCRIPTOR e{};
        e.bLength = sizeof(e);
        e.bDescriptorType = USB_ENDPOINT_DESCRIPTOR_TYPE;
        e.bEndpointAddress = endpoint.address;
        e.bmAttributes = endpoint.attributes;
        e.wMaxPacketSize = endpoint.maxPacketSize;
        e.bInterval = endpoint.interval;
        std::memcpy(at, &e, sizeof(e));
        at += sizeof(e);
    }
    return out;
}

template <typename Ready>
NTSTATUS TSimAdapter::waitOn(RPipe& p, std::unique_lock<std::mutex>& lock, ULONG timeoutMs, Ready ready)
{
    // The checks below run in the same order, so a disconnect outranks an abort and an abort
    // outranks readiness.
    auto done = [&] { return !m_connected || p.aborted || ready(); };
    // A time-out of 0 waits with no limit; it does not poll.
    if (timeoutMs == 0)
        p.cond.wait(lock, done);
    else if (!p.cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), done))
        return STATUS_IO_TIMEOUT;
    if (!m_connected)
        return STATUS_DEVICE_NOT_CONNECTED;
    if (p.aborted)
        return STATUS_CANCELLED;
    return STATUS_SUCCESS;
}

NTSTATUS TSimAdapter::transferIn(std::uint8_t endpoint, void* buffer, ULONG length, ULONG timeoutMs, ULONG* transferred)
{
    *transferred = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    RPipe* p = pipe(endpoint);
    // An OUT address given for a read is refused.
    if (!p || !(endpoint & USB_ENDPOINT_DIRECTION_MASK))
        return STATUS_INVALID_PARAMETER;
    if (p->inFlight) {
        // The host is back for the next transfer: the last one is done. Only
        // an endpoint with nothing left to send wakes those waiting for it
        // to go idle, and only once the lock is free for them.
        p->inFlight = false;
        if (p->count == 0) {
            lock.unlock();
            p->cond.notify_all();
            lock.lock();
        }
    }
    // Ready when a failure is pending or a record or response is queued.
    const NTSTATUS waited = waitOn(*p, lock, timeoutMs, [p] { return p->failure || p->hasData(); });
    if (waited)
        return waited;
    // A pending failure goes before queued data, and it is used only once.
    if (p->failure) {
        const NTSTATUS failure = p->failure;
        p->failure = 0;
        return failure;
    }
    if (p->count) {
        const RPacket& packet = p->ring[p->head];
        p->head = (p->head + 1) % p->ring.size();
        --p->count;
        // The record is dequeued and marked in flight before the length check, so on
        // STATUS_DATA_OVERRUN it is gone.
        p->inFlight = true;
        if (packet.length > length)
            return STATUS_DATA_OVERRUN;
        std::memcpy(buffer, packet.bytes.data(), packet.length);
        *transferred = packet.length;
        return STATUS_SUCCESS;
    }
    // Bulk responses are served whole, oldest first, and only when the ring is empty.
    std::vector<std::uint8_t> response = std::move(p->responses.front());
    p->responses.erase(p->responses.begin());
    if (response.size() > length)
        return STATUS_DATA_OVERRUN;
    std::memcpy(buffer, response.data(), response.size());
    *transferred = static_cast<ULONG>(response.size());
    return STATUS_SUCCESS;
}

NTSTATUS TSimAdapter::transferOut(std::uint8_t endpoint, void const* buffer, ULONG length, ULONG timeoutMs,
                                  ULONG* transferred)
{
    *transferred = 0;
    BulkOutHook hook;
    ULONG taken = length;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        RPipe* p = pipe(endpoint);
        // An IN address given for a write is refused.
        if (!p || (endpoint & USB_ENDPOINT_DIRECTION_MASK))
            return STATUS_INVALID_PARAMETER;
        const NTSTATUS waited = waitOn(*p, lock, timeoutMs, [this] { return !m_stalled; });
        if (waited)
            return waited;
        hook = m_hook;
        // With a limit of 16 and a 64-byte write, the hook sees 16 bytes and the caller is told 16
        // were transferred.
        if (m_acceptLimit && m_acceptLimit < length)
            taken = static_cast<ULONG>(m_acceptLimit);
    }
    // The hook answers outside the lock: it queues responses itself.
    if (hook) {
        // Reset before each call, so a refusal from an earlier write cannot fail this one.
        t_refusal = STATUS_SUCCESS;
        t_inHook = true;
        hook(*this, static_cast<const std::uint8_t*>(buffer), taken);
        t_inHook = false;
        if (t_refusal != STATUS_SUCCESS)
            return t_refusal;
    }
    *transferred = taken;
    return STATUS_SUCCESS;
}

void TSimAdapter::refuseWrite(NTSTATUS status)
{
    // Calls made outside a hook, or on another thread, are ignored.
    if (t_inHook)
        t_refusal = status;
}

void TSimAdapter::abortEndpoint(std::uint8_t endpoint)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (RPipe* p = pipe(endpoint)) {
        // The abort lasts until resetEndpoint or the next plug, and every transfer fails with
        // STATUS_CANCELLED until then. Clearing inFlight lets idle waiters finish.
        p->aborted = true;
        p->inFlight = false;
        p->cond.notify_all();
    }
}

void TSimAdapter::resetEndpoint(std::uint8_t endpoint)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Nothing is notified, because no waiter waits for an abort to end.
    if (RPipe* p = pipe(endpoint))
        p->aborted = false;
}

} // namespace NS_UsbSim
