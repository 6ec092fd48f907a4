// Feeds arbitrary bytes to the device-task response check as the frames a
// transport reads back, and to the adapter-side request handling: nothing
// may be read or written outside the frames, and an accepted response must
// be the answer to the request that was sent.
//
// Input: the sequence number and the task code of the request, then the
// reads, each a declared byte count followed by its bytes (what is left when
// the input runs short).

#include <wiskett/uxframe.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace NS_HardDriver;

namespace {

struct RInput
{
    uint8_t const* at;
    size_t left;
    unsigned char number = 0;
    unsigned char code = 0;
    int reads = 0;
    bool processed = false;
};

int sendNothing(unsigned char const*, int length, void*)
{
    if (length < 4 || length > UX_FRAME_CAPACITY)
        std::abort();
    return 0;
}

int readNext(unsigned char* buffer, int capacity, void*, void* context)
{
    auto* in = static_cast<RInput*>(context);
    if (capacity != UX_RESPONSE_CAPACITY)
        std::abort();
    ++in->reads;
    if (!in->left)
        return -1;
    const int declared = in->at[0];
    ++in->at;
    --in->left;
    const size_t available = in->left < size_t(declared) ? in->left : size_t(declared);
    const size_t copied = available < size_t(capacity) ? available : size_t(capacity);
    // An exact-size copy, so that the sanitizer sees the end of each read.
    std::vector<unsigned char> read(in->at, in->at + copied);
    if (!read.empty())
        std::memcpy(buffer, read.data(), read.size());
    in->at += available;
    in->left -= available;
    // Some transports overstate what they read; the check must not trust it.
    return declared;
}

void processed(unsigned char code, unsigned char const* payload, int length, void*, void* context)
{
    auto* in = static_cast<RInput*>(context);
    if (code != in->code || length < 0 || length > UX_RESPONSE_CAPACITY - 4)
        std::abort();
    std::vector<unsigned char> copy(payload, payload + length);
    in->processed = true;
}

int answerWithLength(unsigned char, unsigned char const* payload, int length, unsigned char* answer, void*)
{
    if (length < 0 || length > UX_PAYLOAD_CAPACITY)
        std::abort();
    std::vector<unsigned char> copy(payload, payload + length);
    const int answerLength = length ? payload[0] * 17 : 0;
    const int written = answerLength < UX_PAYLOAD_CAPACITY ? answerLength : UX_PAYLOAD_CAPACITY;
    if (written > 0)
        std::memset(answer, 0x5A, size_t(written));
    return answerLength;
}

int checkAnswer(unsigned char const* frame, int length, void*)
{
    if (length < 4 || length > UX_FRAME_CAPACITY || (frame[0] & 0x0F) != UX_KIND_RESPONSE)
        std::abort();
    if (((int(frame[1]) << 4) | (frame[0] >> 4)) != length - 2)
        std::abort();
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* bytes, size_t size)
{
    if (size < 2)
        return 0;
    RInput in{bytes + 2, size - 2};
    in.number = bytes[0];
    in.code = bytes[1];
    static RUxReqeust_t request;
    ux_request_initial(&sendNothing, &readNext, &processed, &in, &request);
    request.sequence = in.number;
    const int result = ux_request_transmit(in.code, nullptr, 0, UX_RSP_WAIT, nullptr, &request);
    if ((result == 0) != in.processed)
        std::abort();
    if (result == 0) {
        if (request.frame[2] != in.number || request.frame[3] != in.code ||
            (request.frame[0] & 0x0F) != UX_KIND_RESPONSE)
            std::abort();
    }

    static RUxClient_t client;
    ux_client_initial(&answerWithLength, &checkAnswer, nullptr, &client);
    std::vector<unsigned char> frame(bytes, bytes + size);
    ux_client_receive(frame.data(), int(frame.size() > 100000 ? 100000 : frame.size()), &client);
    return 0;
}
