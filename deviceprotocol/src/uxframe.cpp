/*
 * Frames and unframes a small request/response protocol over caller-supplied send and receive
 * callbacks. Each frame is a four-byte header, with the kind in the low nibble of byte 0, a 12-bit
 * length field split over byte 0's high nibble and byte 1, then a sequence number and a command
 * code, followed by the payload. The request side numbers each request, sends it and, when a
 * response is wanted, reads frames into the same buffer until one carries its number. The client
 * side answers incoming requests with whatever its handler writes, echoing sequence and code.
 */
#include <wiskett/uxframe.h>

#include <cstring>

namespace NS_HardDriver {

namespace {

void putHeader(unsigned char* frame, unsigned char kind, int payloadLength, unsigned char sequence, unsigned char code)
{
    // The field is the payload plus 2, i.e. the frame length minus 2; payload 300 gives 302 =
    // 0x12E, stored as 0xE in byte 0's high nibble and 0x12 in byte 1.
    const int field = payloadLength + 2;
    frame[0] = static_cast<unsigned char>(kind | ((field & 0x0F) << 4));
    frame[1] = static_cast<unsigned char>(field >> 4);
    frame[2] = sequence;
    frame[3] = code;
}

int lengthField(unsigned char const* frame)
{
    return (int(frame[1]) << 4) | (frame[0] >> 4);
}

unsigned char kindOf(unsigned char const* frame)
{
    return frame[0] & 0x0F;
}

} // namespace

void ux_request_initial(UxSendCallback send, UxRecvCallback recv, UxProcCallback proc, void* context,
                        RUxReqeust_t* request)
{
    request->send = send;
    request->recv = recv;
    request->proc = proc;
    request->context = context;
    request->sequence = 0;
    request->rxAttempt = 0;
}

int ux_request_transmit(unsigned char code, unsigned char const* payload, int length, EUxRspOption option, void* user,
                        RUxReqeust_t* request)
{
    // The number is taken before any check, so a rejected request still uses up a sequence number.
    const unsigned char number = request->sequence++;
    if (length < 0 || length > UX_PAYLOAD_CAPACITY || length + 2 > UX_LENGTH_FIELD_MAX || (length && !payload))
        return 1;
    unsigned char* frame = request->frame;
    const bool wait = option == UX_RSP_WAIT;
    putHeader(frame, wait ? UX_KIND_REQUEST_RESPONSE : UX_KIND_REQUEST_NORESPONSE, length, number, code);
    if (length)
        std::memcpy(frame + 4, payload, size_t(length));
    if (!request->send || request->send(frame, length + 4, request->context) != 0)
        return 1;
    if (!wait)
        return 0;
    if (!request->recv)
        return 1;

    int count = 0;
    for (request->rxAttempt = 0;; ++request->rxAttempt) {
        count = request->recv(frame, UX_RESPONSE_CAPACITY, user, request->context);
        if (count < 4 || count > UX_RESPONSE_CAPACITY)
            return 1;
        // A malformed or non-response frame ends the wait with failure rather than being skipped.
        if (lengthField(frame) != count - 2 || kindOf(frame) != UX_KIND_RESPONSE)
            return 1;
        // An answer to an earlier request that came after its time-out: it
        // would otherwise stand in front of every later answer.
        if (frame[2] == number)
            break;
    }
    if (frame[3] != code)
        return 1;
    if (request->proc)
        request->proc(code, frame + 4, count - 4, user, request->context);
    return 0;
}

void ux_client_initial(UxHandlerCallback handler, UxSendCallback send, void* context, RUxClient_t* client)
{
    client->handler = handler;
    client->send = send;
    client->context = context;
}

void ux_client_receive(unsigned char const* frame, int length, RUxClient_t* client)
{
    if (!frame || length < 4 || lengthField(frame) != length - 2)
        return;
    const unsigned char kind = kindOf(frame);
    if (kind != UX_KIND_REQUEST_NORESPONSE && kind != UX_KIND_REQUEST_RESPONSE)
        return;
    if (!client->handler)
        return;
    const int answer = client->handler(frame[3], frame + 4, length - 4, client->frame + 4, client->context);
    // A reply goes out for either request kind whenever the handler returns a length in range; a
    // negative result sends nothing.
    if (answer < 0 || answer > UX_PAYLOAD_CAPACITY || answer + 2 > UX_LENGTH_FIELD_MAX)
        return;
    putHeader(client->frame, UX_KIND_RESPONSE, answer, frame[2], frame[3]);
    if (client->send)
        client->send(client->frame, answer + 4, client->context);
}

} // namespace NS_HardDriver
