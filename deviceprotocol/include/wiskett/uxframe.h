#pragma once

// Device-task framing: every command to the adapter is one request frame on
// the bulk OUT pipe and, when an answer is wanted, one response frame from
// the bulk IN pipe. The layer is plain functions over a context with
// callbacks; it knows nothing of USB or of the kernel driver.
//
// Frame layout (the same for requests and responses):
//   byte 0      bits 3-0 frame kind, bits 7-4 bits 3-0 of the length field L
//   byte 1      bits 11-4 of L
//   byte 2      sequence number
//   byte 3      task code
//   byte 4...   payload, L - 2 bytes
// L is the payload length plus 2 (the frame length minus 2). A response
// carries the sequence number and task code of the request it answers.

#include <wiskett/wiskett_global.h>

namespace NS_HardDriver {

// Frame kinds, low nibble of byte 0.
constexpr unsigned char UX_KIND_REQUEST_NORESPONSE = 5;
constexpr unsigned char UX_KIND_REQUEST_RESPONSE = 10;
constexpr unsigned char UX_KIND_RESPONSE = 11;

// The largest length field the 12 bits can hold, and so the largest frame.
constexpr int UX_LENGTH_FIELD_MAX = 0xFFF;
constexpr int UX_FRAME_CAPACITY = UX_LENGTH_FIELD_MAX + 2;
constexpr int UX_PAYLOAD_CAPACITY = UX_FRAME_CAPACITY - 4;
// Responses are read with this capacity.
constexpr int UX_RESPONSE_CAPACITY = 64;

// 0: the request waits for a response (kind 10); any other value: it does
// not (kind 5).
enum EUxRspOption { UX_RSP_WAIT = 0, UX_RSP_NONE = 1 };

// frame, frame length, context: 0 when the whole frame was sent.
using UxSendCallback = int (*)(unsigned char const*, int, void*);
// buffer, capacity, user data, context: the bytes read, negative on failure.
using UxRecvCallback = int (*)(unsigned char*, int, void*, void*);
// task code, response payload, payload length, user data, context.
using UxProcCallback = void (*)(unsigned char, unsigned char const*, int, void*, void*);
// task code, request payload, payload length, where to write the response
// payload (UX_PAYLOAD_CAPACITY bytes), context: the response payload length,
// or negative when no response is to be sent.
using UxHandlerCallback = int (*)(unsigned char, unsigned char const*, int, unsigned char*, void*);

// The host side of one adapter. Not locked: tasks run one after another.
struct RUxReqeust_t
{
    UxSendCallback send;
    UxRecvCallback recv;
    UxProcCallback proc;
    void* context;
    unsigned char sequence;
    // Frames read so far for the request under way: 0 for its first read.
    // A late answer to an earlier request is skipped and the read repeated;
    // the receive callback keeps the repeats within one time-out.
    int rxAttempt;
    // The request first, then its response.
    unsigned char frame[UX_FRAME_CAPACITY];
};

// The device side.
struct RUxClient_t
{
    UxHandlerCallback handler;
    UxSendCallback send;
    void* context;
    unsigned char frame[UX_FRAME_CAPACITY];
};

WISKETT_EXPORT void ux_request_initial(UxSendCallback send, UxRecvCallback recv, UxProcCallback proc, void* context,
                                       RUxReqeust_t* request);
// Sends one request and, unless `option` says otherwise, reads and checks its
// response. 0 on success, 1 on any failure: a payload that does not fit the
// frame, a send failure, no response, a response with a wrong length field,
// kind or task code. Each call takes the next sequence number, also when it
// fails.
WISKETT_EXPORT int ux_request_transmit(unsigned char code, unsigned char const* payload, int length,
                                       EUxRspOption option, void* user, RUxReqeust_t* request);

WISKETT_EXPORT void ux_client_initial(UxHandlerCallback handler, UxSendCallback send, void* context,
                                      RUxClient_t* client);
// Handles one request frame on the device side: malformed frames are
// ignored; the handler's answer goes out as a response frame.
WISKETT_EXPORT void ux_client_receive(unsigned char const* frame, int length, RUxClient_t* client);

} // namespace NS_HardDriver
