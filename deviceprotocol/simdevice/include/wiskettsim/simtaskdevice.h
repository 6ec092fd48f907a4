#pragma once

// Answers the device tasks that the host writes to a simulated adapter's
// bulk OUT pipe, the way the adapter does: each well-formed request goes to
// a handler, and the handler's answer goes back on the bulk IN pipe as a
// response frame with the request's sequence number and task code.

#include <platformusbsim/simadapter.h>
#include <wiskettsim/wiskettsim_global.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace NS_HardDriver {

class WISKETTSIM_EXPORT TSimTaskDevice
{
public:
    using Bytes = std::vector<std::uint8_t>;
    // Task code and request payload: the response payload, or no answer.
    using Handler = std::function<std::optional<Bytes>(std::uint8_t code, Bytes const& payload)>;

    // The identity the standard answers report on connect.
    static constexpr std::uint64_t DefaultIdentity = 0x0102030405060708ull;

    // Serves the adapter's bulk OUT pipe until destroyed.
    explicit TSimTaskDevice(std::shared_ptr<NS_UsbSim::TSimAdapter> adapter);
    ~TSimTaskDevice();
    TSimTaskDevice(TSimTaskDevice const&) = delete;
    TSimTaskDevice& operator=(TSimTaskDevice const&) = delete;

    // The adapter's usual answers: connect (1) reports the identity, 8 bytes
    // least significant first; stop (3), frame transmit (5), user variant
    // (13) and serial transmit (15) get none; every other task an empty
    // payload.
    static std::optional<Bytes> standardAnswer(std::uint8_t code, Bytes const& payload, std::uint64_t identity);

    // An empty handler restores the standard answers.
    void setHandler(Handler handler);
    void setIdentity(std::uint64_t identity);
    // While held, answers are kept back; released, they come late, in order.
    void holdAnswers(bool hold);
    void releaseHeldAnswers();
    // The next answer to task `code` goes out `ms` milliseconds after its
    // request came, as from a device busy that long (a flash sector erase);
    // requests served meanwhile are answered at once. An answer still due
    // when the device goes is lost.
    void delayNextAnswer(std::uint8_t code, int ms);

    // Every frame the host wrote, as written.
    std::vector<Bytes> requests() const;
    void clearRequests();

    struct RState;

private:
    std::shared_ptr<NS_UsbSim::TSimAdapter> m_adapter;
    std::shared_ptr<RState> m_state;
};

} // namespace NS_HardDriver
