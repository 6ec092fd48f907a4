/*
 * Simulates an OBD-II control unit that speaks ISO-TP framing over CAN. hear() takes one frame at
 * a time, filters it by channel and identifier, and either takes a single-frame request at once or
 * reassembles a multi-frame one. A complete request goes through took(), which logs it for
 * requests() and hands it to process(). process() returns canned replies, and answer() turns each
 * into a single frame or a first frame. RPrvt keeps the receive and send cursors between calls:
 * tester flow control drives sendBlock(), and a new single or first frame cancels whatever was
 * under way.
 */
#include <wiskettsim/simobdecu.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace NS_HardDriver {

namespace {

using Bytes = TSimBoard::Bytes;

// Protocol control information: the high nibble of the first byte.
enum EPci : std::uint8_t { PCI_SINGLE = 0, PCI_FIRST = 1, PCI_CONSECUTIVE = 2, PCI_FLOW = 3 };
// The flow status sits in the low nibble of a flow control frame; hear() treats any value other
// than these two as abandoning the answer.
enum EFlowStatus : std::uint8_t { FLOW_CONTINUE = 0, FLOW_WAIT = 1 };

// Every outgoing frame is padded to this length with Padding.
constexpr int FrameBytes = 8;
constexpr std::uint8_t Padding = 0xAA;
// A negative reply is this byte, then the requested service id, then one of the codes below.
constexpr std::uint8_t Negative = 0x7F;
constexpr std::uint8_t ServiceNotSupported = 0x11;
constexpr std::uint8_t SubFunctionNotSupported = 0x12;
constexpr std::uint8_t RequestOutOfRange = 0x31;
constexpr std::uint8_t ResponsePending = 0x78;
// A service 0x01 request naming more than six PIDs gets no answer at all.
constexpr size_t MaxPidsPerRequest = 6;

// Service 0x01: each supported PID and its data. The bitmaps of 0x00, 0x20
// and 0x40 name exactly the other PIDs listed.
const std::map<std::uint8_t, Bytes> kCurrentData = {
    {0x00, {0xBE, 0x1F, 0xA8, 0x13}},
    {0x01, {0x00, 0x07, 0xE5, 0x00}},
    {0x03, {0x02, 0x00}},
    {0x04, {0x40}},
    {0x05, {0x7B}},
    {0x06, {0x80}},
    {0x07, {0x80}},
    {0x0C, {0x0F, 0xA0}},
    {0x0D, {0x32}},
    {0x0E, {0x8C}},
    {0x0F, {0x46}},
    {0x10, {0x01, 0xF4}},
    {0x11, {0x33}},
    {0x13, {0x03}},
    {0x15, {0x5A, 0xFF}},
    {0x1C, {0x06}},
    {0x1F, {0x00, 0x8C}},
    {0x20, {0x80, 0x00, 0x00, 0x01}},
    {0x21, {0x00, 0x00}},
    {0x40, {0x40, 0x00, 0x00, 0x00}},
    {0x42, {0x36, 0xB0}},
};

// The smallest gap a separation time byte asks for, in whole milliseconds.
int separationMs(std::uint8_t st)
{
    // Values up to 0x7F are milliseconds directly, so 0x14 gives 20; 0xF3 (300 microseconds)
    // rounds up to 1.
    if (st <= 0x7F)
        return st;
    if (st >= 0xF1 && st <= 0xF9)
        return 1; // 100 to 900 microseconds
    return 0x7F;  // reserved values count as the longest
}

// One reply payload without its PCI byte, plus the delay before its first frame.
struct RReply
{
    Bytes bytes;
    int delayMs;
};

} // namespace

struct TSimObdEcu::RPrvt
{
    RConfig config;
    mutable std::mutex lock; // for requests(), read from other threads
    std::vector<RRequest> requests;

    // A long request being received.
    bool receiving = false;
    bool inExtended = false;
    Bytes in;
    // inTotal comes from the first frame's 12-bit length, inNext is the sequence nibble expected
    // next, and inBlock counts consecutive frames since our last flow control.
    size_t inTotal = 0;
    std::uint8_t inNext = 0;
    int inBlock = 0;

    // A long answer waiting for the tester's flow control.
    bool sending = false;
    bool outExtended = false;
    Bytes out;
    // outPos indexes the first byte of out not yet sent; outNext is the next sequence nibble.
    size_t outPos = 0;
    std::uint8_t outNext = 0;

    // Needed because the extended response identifier depends on the owner's address.
    TSimObdEcu const* self = nullptr;

    RAnswer frame(bool extended, Bytes bytes, int delayMs) const
    {
        bytes.resize(FrameBytes, Padding);
        RAnswer answer;
        // Standard addressing answers on a fixed identifier; extended addressing derives it from
        // config.address.
        answer.frame.id = extended ? self->responseExt() : ResponseStd;
        answer.frame.channel = config.channel;
        answer.frame.extended = extended;
        answer.frame.data = std::move(bytes);
        answer.delayMs = delayMs;
        return answer;
    }

    RAnswer flowControl(bool extended) const
    {
        // Invites the tester to continue with our own block size and separation time, for example
        // 30 bs st.
        return frame(extended, {std::uint8_t(PCI_FLOW << 4 | FLOW_CONTINUE), config.blockSize, config.separationTime},
                     0);
    }

    std::vector<RReply> process(Bytes const& request, bool functional) const;
    void answer(std::vector<RAnswer>& out, bool extended, RReply const& reply);
    void sendBlock(std::vector<RAnswer>& out, std::uint8_t blockSize, std::uint8_t separationTime);
    void took(Bytes const& request, bool functional, bool extended, std::vector<RAnswer>& answers);
};

std::vector<RReply> TSimObdEcu::RPrvt::process(Bytes const& request, bool functional) const
{
    // Both callers pass at least one byte, because a single frame needs length 1 or more and a
    // long request more than 7.
    const std::uint8_t sid = request[0];
    const Bytes params(request.begin() + 1, request.end());
    // Functional requests stay silent on these three refusals only, so any other code is still
    // sent to a broadcast.
    auto negative = [&](std::uint8_t code) -> std::vector<RReply> {
        if (functional && (code == ServiceNotSupported || code == SubFunctionNotSupported || code == RequestOutOfRange))
            return {};
        return {{{Negative, sid, code}, 0}};
    };
    switch (sid) {
    case 0x01: {
        // Unsupported PIDs are left out; with none left there is no answer.
        if (params.empty() || params.size() > MaxPidsPerRequest)
            return {};
        // For PIDs 0x0C and 0x0D this builds 41 0C 0F A0 0D 32, six bytes, which fits one single
        // frame.
        Bytes reply{0x41};
        for (std::uint8_t const pid : params) {
            auto found = kCurrentData.find(pid);
            if (found == kCurrentData.end())
                continue;
            reply.push_back(pid);
            reply.insert(reply.end(), found->second.begin(), found->second.end());
        }
        if (reply.size() == 1)
            return {};
        return {{reply, 0}};
    }
    case 0x03: return {{{0x43, 0x01, 0x01, 0x33}, 0}};
    // Two replies: a pending refusal at once, then the positive answer after config.pendingMs.
    case 0x04: return {{{Negative, sid, ResponsePending}, 0}, {{0x44}, config.pendingMs}};
    // Only InfoType 0x00 and 0x02 are answered; a request with anything else, or with more than
    // one byte, gets nothing.
    case 0x09: {
        if (params.size() != 1)
            return {};
        if (params[0] == 0x00)
            return {{{0x49, 0x00, 0x40, 0x00, 0x00, 0x00}, 0}};
        if (params[0] != 0x02)
            return {};
        // With a 17-byte vin the reply is 20 bytes long and therefore goes out as a first frame
        // followed by consecutive frames.
        Bytes reply{0x49, 0x02, 0x01};
        reply.insert(reply.end(), config.vin.begin(), config.vin.end());
        return {{reply, 0}};
    }
    case 0x22: return negative(RequestOutOfRange);
    default: return negative(ServiceNotSupported);
    }
}

void TSimObdEcu::RPrvt::answer(std::vector<RAnswer>& out, bool extended, RReply const& reply)
{
    Bytes const& bytes = reply.bytes;
    // Up to seven bytes fit one single frame, whose PCI byte is just the length.
    if (bytes.size() <= 7) {
        Bytes single{std::uint8_t(bytes.size())};
        single.insert(single.end(), bytes.begin(), bytes.end());
        out.push_back(frame(extended, single, reply.delayMs));
        return;
    }
    // The first frame's length field has 12 bits, so a longer reply is cut to 4095 bytes.
    const size_t length = std::min<size_t>(bytes.size(), 0xFFF);
    // A 20-byte reply gives 10 14 as the first two bytes.
    Bytes first{std::uint8_t(PCI_FIRST << 4 | (length >> 8)), std::uint8_t(length & 0xFF)};
    // A first frame has room for six payload bytes after its two PCI bytes; the rest waits in out
    // from position 6.
    first.insert(first.end(), bytes.begin(), bytes.begin() + 6);
    out.push_back(frame(extended, first, reply.delayMs));
    // From here the answer only continues when hear() gets a flow control frame from the tester.
    sending = true;
    outExtended = extended;
    this->out.assign(bytes.begin(), bytes.begin() + long(length));
    outPos = 6;
    outNext = 1;
}

void TSimObdEcu::RPrvt::sendBlock(std::vector<RAnswer>& answers, std::uint8_t blockSize, std::uint8_t separationTime)
{
    const int gap = separationMs(separationTime);
    // Block size 0 sends everything left in one go; otherwise at most blockSize frames go out per
    // flow control. For 20 bytes, 14 remain after the first frame, giving two frames with sequence
    // 1 and 2.
    for (int sent = 0; outPos < out.size() && (blockSize == 0 || sent < blockSize); ++sent) {
        const size_t n = std::min<size_t>(7, out.size() - outPos);
        Bytes consecutive{std::uint8_t(PCI_CONSECUTIVE << 4 | outNext)};
        consecutive.insert(consecutive.end(), out.begin() + long(outPos), out.begin() + long(outPos + n));
        // Delays grow by the gap for each frame: with separation time 0x0A the frames get 0, 10
        // and 20 ms.
        answers.push_back(frame(outExtended, consecutive, gap * sent));
        outPos += n;
        // The sequence nibble wraps from 15 back to 0.
        outNext = std::uint8_t((outNext + 1) & 0x0F);
    }
    // If the block ends part way, sending stays true and the next flow control carries on from
    // outPos.
    if (outPos >= out.size())
        sending = false;
}

// The request is logged before it is processed, so requests() also lists those that get no answer.
void TSimObdEcu::RPrvt::took(Bytes const& request, bool functional, bool extended, std::vector<RAnswer>& answers)
{
    {
        // The lock guards only the log, which requests() reads from other threads.
        std::lock_guard<std::mutex> guard(lock);
        requests.push_back({functional, extended, request});
    }
    for (RReply const& reply : process(request, functional))
        answer(answers, extended, reply);
}

TSimObdEcu::TSimObdEcu()
    : TSimObdEcu(RConfig())
{
}

TSimObdEcu::TSimObdEcu(RConfig const& config)
    : m_prvt(new RPrvt)
{
    m_prvt->config = config;
    // frame() reaches responseExt() through this pointer.
    m_prvt->self = this;
}

TSimObdEcu::~TSimObdEcu()
{
    delete m_prvt;
}

std::uint32_t TSimObdEcu::physicalExt() const
{
    // The address goes into bits 8 to 15, so address 0x10 gives 0x18DA10F1; responseExt() gives
    // 0x18DAF110 for the same address.
    return 0x18DA00F1u | (std::uint32_t(m_prvt->config.address) << 8);
}

std::uint32_t TSimObdEcu::responseExt() const
{
    return 0x18DAF100u | m_prvt->config.address;
}

std::vector<TSimObdEcu::RAnswer> TSimObdEcu::hear(TSimBoard::RFrame const& frame)
{
    RPrvt& p = *m_prvt;
    std::vector<RAnswer> answers;
    if (frame.channel != p.config.channel || frame.data.empty())
        return answers;
    const bool extended = frame.extended;
    // The extended flag decides which identifier set a frame is compared against; a frame matching
    // neither is ignored.
    const bool physical = extended ? frame.id == physicalExt() : frame.id == PhysicalStd;
    const bool functional = extended ? frame.id == FunctionalExt : frame.id == FunctionalStd;
    if (!physical && !functional)
        return answers;
    Bytes const& d = frame.data;
    const size_t size = d.size();
    switch (d[0] >> 4) {
    case PCI_SINGLE: {
        const size_t length = d[0] & 0x0F;
        // A length of 0, or one that runs past the frame, drops the frame: length 3 needs at least
        // four bytes.
        if (length == 0 || length + 1 > size)
            return answers;
        // A new request ends whatever was under way.
        p.receiving = false;
        p.sending = false;
        p.took(Bytes(d.begin() + 1, d.begin() + 1 + long(length)), functional, extended, answers);
        return answers;
    }
    case PCI_FIRST: {
        // Long requests are physical only.
        const size_t length = size_t(d[0] & 0x0F) << 8 | (size > 1 ? d[1] : 0);
        // A first frame must be a full eight bytes and announce more than seven, or it is ignored.
        if (functional || size < size_t(FrameBytes) || length <= 7)
            return answers;
        p.sending = false;
        p.receiving = true;
        p.inExtended = extended;
        // Bytes 2 to 7 are the first six bytes of the request.
        p.in.assign(d.begin() + 2, d.end());
        p.inTotal = length;
        p.inNext = 1;
        p.inBlock = 0;
        answers.push_back(p.flowControl(extended));
        return answers;
    }
    case PCI_CONSECUTIVE: {
        if (!p.receiving || !physical || extended != p.inExtended)
            return answers;
        if ((d[0] & 0x0F) != p.inNext) {
            p.receiving = false; // out of sequence: the request is dropped
            return answers;
        }
        // n stops at what is still missing, so padding in the last frame is dropped. For 20 bytes:
        // 6, then 13, then 13 + min(7, 7) = 20.
        const size_t n = std::min(size - 1, p.inTotal - p.in.size());
        p.in.insert(p.in.end(), d.begin() + 1, d.begin() + 1 + long(n));
        p.inNext = std::uint8_t((p.inNext + 1) & 0x0F);
        if (p.in.size() >= p.inTotal) {
            p.receiving = false;
            // A reassembled request is always recorded as physical.
            p.took(p.in, false, extended, answers);
        } else if (p.config.blockSize > 0 && ++p.inBlock >= p.config.blockSize) {
            p.inBlock = 0;
            answers.push_back(p.flowControl(extended));
        }
        return answers;
    }
    case PCI_FLOW: {
        if (!p.sending || !physical || extended != p.outExtended)
            return answers;
        switch (d[0] & 0x0F) {
        // Missing bytes count as 0, so the block is unlimited and there is no gap between frames.
        case FLOW_CONTINUE: p.sendBlock(answers, size > 1 ? d[1] : 0, size > 2 ? d[2] : 0); break;
        // Sending stays armed until another flow control frame arrives.
        case FLOW_WAIT: break;
        default: p.sending = false; break; // overflow or unknown: the answer is abandoned
        }
        return answers;
    }
    default: return answers;
    }
}

std::vector<TSimObdEcu::RRequest> TSimObdEcu::requests() const
{
    std::lock_guard<std::mutex> guard(m_prvt->lock);
    // Returns a copy, taken under the lock.
    return m_prvt->requests;
}

} // namespace NS_HardDriver
