#include <pandrel/kwpobd.h>

#include <pandrel/usartpack.h>

namespace NS_Pandrel {

namespace {

// Six bits of the format byte can hold the length; longer messages need the
// separate length byte, which holds at most 255.
constexpr int MaxFormatByteLength = 0x3F;
constexpr int MaxLengthByteLength = 0xFF;

quint8 byteSum(unsigned char const* bytes, int count)
{
    unsigned sum = 0;
    for (int i = 0; i < count; ++i)
        sum += bytes[i];
    return quint8(sum);
}

// The K-line frame of a request: header, service identifier, data and
// checksum. The length moves into a separate length byte when asked for, and
// also when it does not fit the format byte's six bits, since a cut length
// would announce a different message. A request longer than a length byte
// can count gives an empty frame rather than a wrong one.
QByteArray kLineFrame(RKwpTxApppack const& kwp)
{
    QByteArray const& data = kwp.data;
    EKwpFormat const format = kwp.format;
    int const length = data.size() + 1; // the service identifier counts
    if (length > MaxLengthByteLength)
        return QByteArray();
    bool const separateLength = kwp.lengthByte || length > MaxFormatByteLength;

    QByteArray frame;
    frame.reserve(length + 5);
    quint8 const formatByte = quint8((quint32(format) & 3u) << 6);
    if (format != KWP_FORMAT_NOADDR) {
        frame.append(char(separateLength ? formatByte : formatByte | length));
        frame.append(char(format == KWP_FORMAT_PHYSICAL ? kwp.targetPhys : kwp.targetFunc));
        frame.append(char(kwp.source));
    } else {
        frame.append(char(separateLength ? 0 : length));
    }
    if (separateLength)
        frame.append(char(length));
    frame.append(char(kwp.sid));
    frame.append(data);
    frame.append(char(byteSum(reinterpret_cast<unsigned char const*>(frame.constData()), frame.size())));
    return frame;
}

} // namespace

RKwpTxApppack::RKwpTxApppack()
    : channel(0)
    , format(KWP_FORMAT_PHYSICAL)
    , lengthByte(false)
    , source(0xF1)
    , targetPhys(0x10)
    , targetFunc(0x11)
    , sid(0)
{
}

RKwpTxApppack::RKwpTxApppack(QByteArray const& data)
    : RKwpTxApppack()
{
    this->data = data;
}

RKwpTxApppack::RKwpTxApppack(RKwpTxApppack const& other) = default;
RKwpTxApppack& RKwpTxApppack::operator=(RKwpTxApppack const& other) = default;
RKwpTxApppack::~RKwpTxApppack() = default;

RUsartTxpack::RUsartTxpack(RKwpTxApppack const& kwp)
    : hardlink(USART_HARDLINK_KLINE)
    , protocol(USART_PROTOCOL_KWP)
    , txcmd(kwp.sid == RKwpTxApppack::SidStartCommunication ? 1 : 0)
    , txproperty(0)
    , channel(qint32(kwp.channel))
    , data(kLineFrame(kwp))
{
}

RKwpApppack::RKwpApppack()
    : channel(0)
    , format(KWP_FORMAT_PHYSICAL)
    , target(0)
    , source(0)
    , sid(0)
    , checksum(0)
{
}

RKwpApppack::RKwpApppack(RKwpApppack const& other) = default;
RKwpApppack& RKwpApppack::operator=(RKwpApppack const& other) = default;
RKwpApppack::~RKwpApppack() = default;

bool RKwpApppack::fillAsResp(RUsartRxpack const& rx)
{
    auto const* bytes = reinterpret_cast<unsigned char const*>(rx.data.constData());
    int const n = rx.data.size();
    if (n <= 2 || byteSum(bytes, n - 1) != bytes[n - 1])
        return false;

    quint32 const mode = bytes[0] >> 6;
    int const headerLength = bytes[0] & 0x3F;
    int sidAt;
    int length; // counts the service identifier
    switch (mode) {
    case KWP_FORMAT_NOADDR:
        sidAt = headerLength != 0 ? 1 : 2;
        length = headerLength != 0 ? headerLength : bytes[1];
        break;
    case KWP_FORMAT_PHYSICAL:
    case KWP_FORMAT_FUNCTIONAL:
        if (n < (headerLength != 0 ? 5 : 6))
            return false;
        sidAt = headerLength != 0 ? 3 : 4;
        length = headerLength != 0 ? headerLength : bytes[3];
        break;
    default: // CARB
        return false;
    }
    // Exactly the header, `length` bytes and the checksum; the length must
    // at least cover the service identifier.
    if (length < 1 || n != sidAt + length + 1)
        return false;

    quint8 const responseSid = bytes[sidAt];
    char const* const params = rx.data.constData() + sidAt + 1;
    QByteArray parsed;
    if (responseSid == SidNegativeResponse) {
        if (length < 3)
            return false;
        parsed = QByteArray(params, 2);
    } else if (responseSid & 0x40) {
        parsed = QByteArray(params, length - 1);
    } else {
        return false;
    }

    checksum = bytes[n - 1];
    channel = rx.channel;
    format = mode;
    sid = responseSid == SidNegativeResponse ? responseSid : quint8(responseSid & ~0x40);
    data = parsed;
    if (mode != KWP_FORMAT_NOADDR) {
        target = bytes[1];
        source = bytes[2];
    }
    return true;
}

RObdApppack::RObdApppack()
    : channel(0)
    , reqId(0x7E0)
    , rspId(0x7E8)
    , extended(false)
    , functional(false)
    , waitResponse(true)
    , sid(1)
{
}

RObdApppack::RObdApppack(RObdApppack const& other) = default;

RObdApppack::RObdApppack(RObdApppack const& pack, QByteArray const& data)
    : RObdApppack(pack)
{
    this->data = data;
}

RObdApppack& RObdApppack::operator=(RObdApppack const& other) = default;
RObdApppack::~RObdApppack() = default;

TObdListener::TObdListener()
    : context(nullptr)
    , abortFn(nullptr)
{
}

TObdListener::~TObdListener() = default;

void TObdListener::notifyObdPhsRequest(RObdApppack const*) {}

void TObdListener::setObdAbortCBackFunction(FAbortCBack function, void* context)
{
    abortFn = function;
    this->context = context;
}

void TObdListener::clearObdAbortCBackFunction()
{
    setObdAbortCBackFunction(nullptr, nullptr);
}

void TObdListener::abortObdOperating()
{
    if (context && abortFn)
        abortFn(this, context);
}

TKwpListener::TKwpListener()
    : context(nullptr)
    , abortFn(nullptr)
{
}

TKwpListener::~TKwpListener() = default;

void TKwpListener::setKwpAbortCBackFunction(FAbortCBack function, void* context)
{
    abortFn = function;
    this->context = context;
}

void TKwpListener::clearKwpAbortCBackFunction()
{
    setKwpAbortCBackFunction(nullptr, nullptr);
}

void TKwpListener::abortKwpOperating()
{
    if (context && abortFn)
        abortFn(this, context);
}

} // namespace NS_Pandrel
