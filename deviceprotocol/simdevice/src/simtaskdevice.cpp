/*
 * Simulates a device that speaks the ux framing over a simulated USB adapter's bulk endpoints.
 * Each bulk-out transfer is logged, then fed under the serving mutex to ux_client_receive.
 * handle() and send(), registered as the client's callbacks, build the answer payload and pass out
 * the framed bytes as a bulk-in transfer. Answers can be held back for a later release, or delayed
 * once per task code, with a thread started on first need sending them when due. State lives in a
 * shared RState that the adapter hook reaches only through a weak pointer.
 */
#include <wiskettsim/simtaskdevice.h>

#include <wiskett/uxframe.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace NS_HardDriver {

struct TSimTaskDevice::RState
{
    // Held while one request is served: the framing buffer is shared.
    std::mutex serving;
    // Set up by ux_client_initial in the constructor and used only while serving is held.
    RUxClient_t client{};
    NS_UsbSim::TSimAdapter* adapter = nullptr;

    mutable std::mutex data;
    Handler handler;
    std::uint64_t identity = DefaultIdentity;
    bool hold = false;
    // held collects answer frames for releaseHeldAnswers(); requests logs every bulk-out transfer
    // as it arrived.
    std::vector<Bytes> held;
    std::vector<Bytes> requests;

    // Late answers: the delay asked for each task code, the delay of the
    // answer being framed (set while serving), and the frames not yet due,
    // sent by a thread of their own.
    using Clock = std::chrono::steady_clock;
    std::map<std::uint8_t, int> delays;
    int framingDelayMs = 0;
    // Ordered by due time, so the earliest frame is always first; frames due at the same time keep
    // their insertion order.
    std::multimap<Clock::time_point, Bytes> late;
    std::condition_variable lateChanged;
    std::thread lateSender;
    // Set by the destructor to end sendLate().
    bool closing = false;

    // Sends or holds one answer frame.
    void put(Bytes const& frame)
    {
        {
            std::lock_guard<std::mutex> lock(data);
            if (hold) {
                held.push_back(frame);
                return;
            }
        }
        adapter->queueBulkIn(frame.data(), frame.size());
    }

    void sendLate()
    {
        // data is released around put() because put() locks it again, and std::mutex cannot be
        // locked twice by one thread.
        std::unique_lock<std::mutex> lock(data);
        while (!closing) {
            if (late.empty()) {
                lateChanged.wait(lock);
                continue;
            }
            auto const first = late.begin();
            if (Clock::now() < first->first) {
                // A frame added with an earlier due time notifies the thread, and the loop then
                // re-checks the first entry.
                lateChanged.wait_until(lock, first->first);
                continue;
            }
            Bytes const frame = std::move(first->second);
            late.erase(first);
            lock.unlock();
            put(frame);
            lock.lock();
        }
    }

    // The handler and identity are copied under the lock and called outside it, so a handler that
    // calls the device's setters does not deadlock. The delay for this code is consumed once here,
    // ready for send().
    static int handle(unsigned char code, unsigned char const* payload, int length, unsigned char* answer,
                      void* context)
    {
        auto* self = static_cast<RState*>(context);
        Handler handler;
        std::uint64_t identity;
        {
            std::lock_guard<std::mutex> lock(self->data);
            handler = self->handler;
            identity = self->identity;
            auto const delay = self->delays.find(code);
            if (delay != self->delays.end()) {
                self->framingDelayMs = delay->second;
                self->delays.erase(delay);
            }
        }
        const Bytes request(payload, payload + length);
        const std::optional<Bytes> reply = handler ? handler(code, request) : standardAnswer(code, request, identity);
        // No reply, or one larger than the payload capacity, makes handle() return -1.
        if (!reply || reply->size() > size_t(UX_PAYLOAD_CAPACITY))
            return -1;
        if (!reply->empty())
            std::memcpy(answer, reply->data(), reply->size());
        return int(reply->size());
    }

    static int send(unsigned char const* frame, int length, void* context)
    {
        auto* self = static_cast<RState*>(context);
        {
            std::lock_guard<std::mutex> lock(self->data);
            // Only the first frame sent after handle() set a delay is scheduled; the delay is then
            // cleared, and later frames go out at once.
            if (self->framingDelayMs > 0) {
                self->late.emplace(Clock::now() + std::chrono::milliseconds(self->framingDelayMs),
                                   Bytes(frame, frame + length));
                self->framingDelayMs = 0;
                // The sender thread starts with the first delayed answer. It captures the raw
                // state pointer, and the destructor joins it before the state is released.
                if (!self->lateSender.joinable())
                    self->lateSender = std::thread([self] { self->sendLate(); });
                self->lateChanged.notify_all();
                return 0;
            }
            if (self->hold) {
                self->held.emplace_back(frame, frame + length);
                return 0;
            }
        }
        self->adapter->queueBulkIn(frame, size_t(length));
        return 0;
    }
};

TSimTaskDevice::TSimTaskDevice(std::shared_ptr<NS_UsbSim::TSimAdapter> adapter)
    : m_adapter(std::move(adapter))
    , m_state(std::make_shared<RState>())
{
    m_state->adapter = m_adapter.get();
    ux_client_initial(&RState::handle, &RState::send, m_state.get(), &m_state->client);
    // The hook holds only a weak pointer, so it never keeps the state alive on its own.
    std::weak_ptr<RState> weak = m_state;
    m_adapter->setBulkOutHook(
        [weak](NS_UsbSim::TSimAdapter& /* the adapter the state serves */, std::uint8_t const* data, size_t length) {
            const std::shared_ptr<RState> state = weak.lock();
            if (!state)
                return;
            {
                std::lock_guard<std::mutex> lock(state->data);
                // Every transfer is logged, even one too large to be served.
                state->requests.emplace_back(data, data + length);
            }
            // Oversized transfers are dropped without an answer.
            if (length > size_t(UX_FRAME_CAPACITY))
                return;
            // Requests are served one at a time because the client's framing buffer is shared.
            std::lock_guard<std::mutex> lock(state->serving);
            ux_client_receive(data, int(length), &state->client);
            // A request that got no answer leaves no delay to the next one.
            std::lock_guard<std::mutex> dataLock(state->data);
            state->framingDelayMs = 0;
        });
}

TSimTaskDevice::~TSimTaskDevice()
{
    // The hook is removed first so no new request arrives; the late sender is then stopped and
    // joined.
    m_adapter->setBulkOutHook(nullptr);
    {
        std::lock_guard<std::mutex> lock(m_state->data);
        m_state->closing = true;
    }
    m_state->lateChanged.notify_all();
    if (m_state->lateSender.joinable())
        m_state->lateSender.join();
}

// Code 1 answers the identity in little-endian order, so 0x0102 gives 02 01 00 00 00 00 00 00.
// Codes 3, 5, 13 and 15 give no reply, which makes handle() return -1; any other code gets an
// empty answer.
std::optional<TSimTaskDevice::Bytes> TSimTaskDevice::standardAnswer(std::uint8_t code, Bytes const&,
                                                                    std::uint64_t identity)
{
    switch (code) {
    case 1: {
        Bytes reply(8);
        for (int i = 0; i < 8; ++i)
            reply[size_t(i)] = std::uint8_t(identity >> (8 * i));
        return reply;
    }
    case 3:
    case 5:
    case 13:
    case 15: return std::nullopt;
    default: return Bytes();
    }
}

void TSimTaskDevice::setHandler(Handler handler)
{
    std::lock_guard<std::mutex> lock(m_state->data);
    m_state->handler = std::move(handler);
}

void TSimTaskDevice::setIdentity(std::uint64_t identity)
{
    std::lock_guard<std::mutex> lock(m_state->data);
    m_state->identity = identity;
}

void TSimTaskDevice::holdAnswers(bool hold)
{
    std::lock_guard<std::mutex> lock(m_state->data);
    m_state->hold = hold;
}

void TSimTaskDevice::releaseHeldAnswers()
{
    std::vector<Bytes> held;
    {
        std::lock_guard<std::mutex> lock(m_state->data);
        // Swapped out so the frames are queued without the lock held; this does not switch hold
        // off.
        held.swap(m_state->held);
    }
    for (Bytes const& frame : held)
        m_adapter->queueBulkIn(frame.data(), frame.size());
}

void TSimTaskDevice::delayNextAnswer(std::uint8_t code, int ms)
{
    std::lock_guard<std::mutex> lock(m_state->data);
    // One-shot: the next request with this code uses the delay and removes it, and a second call
    // before then replaces the value.
    m_state->delays[code] = ms;
}

std::vector<TSimTaskDevice::Bytes> TSimTaskDevice::requests() const
{
    std::lock_guard<std::mutex> lock(m_state->data);
    // Returns a copy, taken under the lock.
    return m_state->requests;
}

void TSimTaskDevice::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_state->data);
    m_state->requests.clear();
}

} // namespace NS_HardDriver
