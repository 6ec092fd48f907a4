#pragma once

// Diagnostic packs: KWP 2000 over the K-line serial channel (framed as in
// ISO 14230-2) and OBD / ISO 15765-2 requests over CAN, with the listener
// interfaces through which a requester hears how its request ended.

#include <pandrel/pandrel_global.h>

#include <QByteArray>
#include <QList>
#include <QString>

namespace NS_Pandrel {

class RUsartRxpack;

// Address mode of a KWP message, as in bits 7 and 6 of its format byte.
enum EKwpFormat : qint32 {
    KWP_FORMAT_NOADDR = 0,
    KWP_FORMAT_CARB = 1,
    KWP_FORMAT_PHYSICAL = 2,
    KWP_FORMAT_FUNCTIONAL = 3,
};

// A KWP request. RUsartTxpack(RKwpTxApppack const&) turns it into a K-line
// frame.
class PANDREL_EXPORT RKwpTxApppack
{
public:
    static constexpr quint8 SidStartCommunication = 0x81;

    RKwpTxApppack();
    explicit RKwpTxApppack(QByteArray const& data);
    RKwpTxApppack(RKwpTxApppack const& other);
    RKwpTxApppack& operator=(RKwpTxApppack const& other);
    ~RKwpTxApppack();

    quint32 channel;
    EKwpFormat format;
    bool lengthByte;   // length in a separate byte instead of the format byte
    quint8 source;     // tester address
    quint8 targetPhys; // target in physical address mode
    quint8 targetFunc; // target in the other address modes
    quint8 sid;
    QByteArray data; // service parameters after the service identifier
};

// A parsed KWP response.
class PANDREL_EXPORT RKwpApppack
{
public:
    static constexpr quint8 SidNegativeResponse = 0x7F;

    RKwpApppack();
    RKwpApppack(RKwpApppack const& other);
    RKwpApppack& operator=(RKwpApppack const& other);
    ~RKwpApppack();

    // True when the received bytes are one complete, well-formed KWP
    // response (checksum, lengths, response identifier); only then is the
    // pack filled. CARB address mode is not accepted.
    bool fillAsResp(RUsartRxpack const& rx);

    quint32 channel;
    quint32 format; // address mode from the format byte: 0, 2 or 3
    quint8 target;  // address modes 2 and 3 only
    quint8 source;  // address modes 2 and 3 only
    // The request's service identifier for a positive response, or 0x7F for
    // a negative one.
    quint8 sid;
    // The parameters of a positive response; the rejected service and the
    // response code of a negative one.
    QByteArray data;
    quint8 checksum;
    QList<qint32> extra;
};

// How a diagnostic request ended, as its listener hears it: 0 success, 1 to
// 255 the device's negative response code, below 0 a failure of the request
// machinery.
enum EKwpRsltflag : qint32 {
    KWP_RSLT_OK = 0,
    // Dropped without an answer because the device was started or stopped.
    KWP_RSLT_CANCELLED = -1,
    // No response in time.
    KWP_RSLT_NO_RESPONSE = -2,
    // Refused: the service identifier and data exceed 4095 bytes.
    KWP_RSLT_TOO_LONG = -3,
    // No flow control, or no consecutive frame of the response, in time.
    KWP_RSLT_NO_FLOWCTRL = -4,
    // The first frame was not confirmed as sent.
    KWP_RSLT_FF_NOT_SENT = -5,
    // A single, consecutive or flow control frame was not confirmed as sent.
    KWP_RSLT_NOT_SENT = -6,
    // The device's flow control reported an overflow or an unknown status.
    KWP_RSLT_FLOWCTRL_ABORT = -7,
};

// One OBD request or response over CAN.
class PANDREL_EXPORT RObdApppack
{
public:
    static constexpr quint32 FunctionalStdId = 0x7DF;
    static constexpr quint32 FunctionalExtId = 0x18DB33F1;

    RObdApppack();
    RObdApppack(RObdApppack const& other);
    // Every field of `pack` but the data, which is `data`.
    RObdApppack(RObdApppack const& pack, QByteArray const& data);
    RObdApppack& operator=(RObdApppack const& other);
    ~RObdApppack();

    quint32 channel;
    quint32 reqId;     // identifier of physical requests
    quint32 rspId;     // identifier responses are accepted from
    bool extended;     // 29-bit identifiers
    bool functional;   // send to the functional (broadcast) identifier
    bool waitResponse; // false: done with result 0 as soon as sent
    quint8 sid;        // sent in front of data; a positive response has bit 6 set
    QByteArray data;
};

// A requester of OBD exchanges. The request machinery installs an abort
// hook while it holds the listener's request; the requester withdraws its
// request through abortObdOperating().
class PANDREL_EXPORT TObdListener
{
public:
    typedef void (*FAbortCBack)(TObdListener* listener, void* context);

    TObdListener();
    virtual ~TObdListener();

    // The request finished. `result`: 0 success, above 0 the device's
    // negative response code, below 0 a failure of the request machinery
    // (EKwpRsltflag).
    // `pack` holds the response data, empty unless successful.
    virtual void notifyObdFinished(qint32 result, RObdApppack const* pack) = 0;
    // A progress text for the user.
    virtual void notifyObdMessage(QString const& text) = 0;
    // The request is about to be sent.
    virtual void notifyObdPhsRequest(RObdApppack const* pack);

    void setObdAbortCBackFunction(FAbortCBack function, void* context);
    void clearObdAbortCBackFunction();
    // Calls the hook when one is installed with a context.
    void abortObdOperating();

    void* context;
    FAbortCBack abortFn;
};

// A requester of KWP exchanges, with the same abort hook.
class PANDREL_EXPORT TKwpListener
{
public:
    typedef void (*FAbortCBack)(TKwpListener* listener, void* context);

    TKwpListener();
    virtual ~TKwpListener();

    // The request finished; `result` as for OBD requests.
    virtual void notifyKwpFinished(qint32 result, RKwpApppack const* pack) = 0;
    // A progress text for the user.
    virtual void notifyKwpMessage(QString const& text) = 0;

    void setKwpAbortCBackFunction(FAbortCBack function, void* context);
    void clearKwpAbortCBackFunction();
    void abortKwpOperating();

    void* context;
    FAbortCBack abortFn;
};

} // namespace NS_Pandrel
