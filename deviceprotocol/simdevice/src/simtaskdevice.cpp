#include <wiskettsim/simtaskdevice.h>

#include <wiskett/uxframe.h>

#include <cstring>
#include <mutex>

namespace NS_HardDriver {

struct TSimTaskDevice::RState
{
    // Held while one request is served: the framing buffer is shared.
    std::mutex serving;
    RUxClient_t client{};
    NS_UsbSim::TSimAdapter* adapter = nullptr;

    mutable std::mutex data;
    Handler handler;
    std::uint64_t identity = DefaultIdentity;
    bool hold = false;
    std::vector<Bytes> held;
    std::vector<Bytes> requests;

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
        }
        const Bytes request(payload, payload + length);
        const std::optional<Bytes> reply = handler ? handler(code, request) : standardAnswer(code, request, identity);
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
    ux_client_initial(&RState::handle, &RState::send, m_state.get(), &m_state->client);
    std::weak_ptr<RState> weak = m_state;
    m_adapter->setBulkOutHook([weak](NS_UsbSim::TSimAdapter& adapter, std::uint8_t const* data, size_t length) {
        const std::shared_ptr<RState> state = weak.lock();
        if (!state)
            return;
        {
            std::lock_guard<std::mutex> lock(state->data);
            state->requests.emplace_back(data, data + length);
        }
        if (length > size_t(UX_FRAME_CAPACITY))
            return;
        std::lock_guard<std::mutex> lock(state->serving);
        state->adapter = &adapter;
        ux_client_receive(data, int(length), &state->client);
    });
}

TSimTaskDevice::~TSimTaskDevice()
{
    m_adapter->setBulkOutHook(nullptr);
}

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
        held.swap(m_state->held);
    }
    for (Bytes const& frame : held)
        m_adapter->queueBulkIn(frame.data(), frame.size());
}

std::vector<TSimTaskDevice::Bytes> TSimTaskDevice::requests() const
{
    std::lock_guard<std::mutex> lock(m_state->data);
    return m_state->requests;
}

void TSimTaskDevice::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_state->data);
    m_state->requests.clear();
}

} // namespace NS_HardDriver
