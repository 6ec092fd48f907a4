/*
 * Holds one outgoing CAN frame: identifier, extended flag, channel, a data vector and a payload
 * length. These live in a privately owned RTrsMsg_private, so copies never share state. Every
 * constructor clamps the length to 0..MaxLength and leaves at least that many bytes in the vector,
 * padding with Filler. A frame can be built from raw bytes, from an RCANid key, or from either
 * Pandrel pack type. RTrsMsgISO15765 adds a tag and a tag byte.
 */
#include <bexwall/trsmsg.h>

#include <bexwall/canid.h>

#include <pandrel/appcanrawpack.h>
#include <pandrel/bscanrawpack.h>

#include <algorithm>
#include <cstring>

namespace NS_CANDriver {

struct RTrsMsg_private
{
    quint32 id = 0;
    // Starts as MaxLength Filler bytes, so the pack-type constructors can copy fewer bytes and
    // leave the rest padded.
    QVector<unsigned char> data = QVector<unsigned char>(RTrsMsg::MaxLength, RTrsMsg::Filler);
    qint32 length = RTrsMsg::MaxLength;
    bool extended = true;
    quint8 channel = 0;

    // Keeps the data at least `length` bytes long.
    void fillUp()
    {
        // Only pads: a longer vector is left as it is, so getData() may hold more bytes than
        // getLength() reports.
        int const had = data.size();
        if (had < length) {
            data.resize(length);
            std::fill(data.begin() + had, data.end(), RTrsMsg::Filler);
        }
    }
};

namespace {

int clampLength(int length)
{
    return std::clamp(length, 0, RTrsMsg::MaxLength);
}

} // namespace

RTrsMsg::RTrsMsg()
    : m_prvt(new RTrsMsg_private)
{
}

RTrsMsg::RTrsMsg(bool extended, unsigned int id, unsigned char channel, QVector<unsigned char> const& data)
    : RTrsMsg(extended, id, channel, data.size(), data)
{
}

RTrsMsg::RTrsMsg(bool extended, unsigned int id, unsigned char channel, int length, QVector<unsigned char> const& data)
    : m_prvt(new RTrsMsg_private)
{
    m_prvt->id = id;
    m_prvt->extended = extended;
    m_prvt->channel = channel;
    m_prvt->data = data;
    // A length above MaxLength becomes MaxLength and a negative one becomes 0; data longer than
    // the length stays whole.
    m_prvt->length = clampLength(length);
    m_prvt->fillUp();
}

RTrsMsg::RTrsMsg(RCANid const& key, unsigned char channel, QVector<unsigned char> const& data)
    : RTrsMsg(key.extended, key.id, channel, data)
{
}

RTrsMsg::RTrsMsg(NS_Pandrel::TAppcanRawpack const& message)
    : m_prvt(new RTrsMsg_private)
{
    m_prvt->id = message.id;
    m_prvt->extended = message.extended;
    m_prvt->channel = static_cast<quint8>(message.channel);
    // Copies at most MaxLength bytes into the padded default vector; a shorter payload leaves
    // Filler after it.
    m_prvt->length = std::min(message.data.size(), int(MaxLength));
    std::memcpy(m_prvt->data.data(), message.data.constData(), size_t(m_prvt->length));
}

RTrsMsg::RTrsMsg(NS_Pandrel::TBscanRawpack const& frame)
    : m_prvt(new RTrsMsg_private)
{
    m_prvt->id = frame.id;
    m_prvt->extended = frame.extended;
    m_prvt->channel = frame.channel;
    m_prvt->length = clampLength(frame.dlc);
    // The length follows the dlc, but the bytes copied follow what the frame holds: a dlc of 4
    // with 2 data bytes gives length 4, with bytes 2 and 3 left as Filler.
    int const copied = std::min(m_prvt->length, frame.data.size());
    std::memcpy(m_prvt->data.data(), frame.data.constData(), size_t(copied));
}

RTrsMsg::RTrsMsg(RTrsMsg const& other)
    : m_prvt(new RTrsMsg_private(*other.m_prvt))
{
}

RTrsMsg& RTrsMsg::operator=(RTrsMsg const& other)
{
    // Copies the contents, not the pointer, so each message keeps owning its own RTrsMsg_private.
    if (this != &other)
        *m_prvt = *other.m_prvt;
    return *this;
}

RTrsMsg::~RTrsMsg()
{
    delete m_prvt;
}

unsigned int RTrsMsg::getID() const
{
    return m_prvt->id;
}

bool RTrsMsg::isExtended() const
{
    return m_prvt->extended;
}

unsigned char RTrsMsg::getChannel() const
{
    return m_prvt->channel;
}

int RTrsMsg::getLength() const
{
    return m_prvt->length;
}

QVector<unsigned char> const& RTrsMsg::getData() const
{
    return m_prvt->data;
}

void RTrsMsg::setData(QVector<unsigned char> const& data)
{
    m_prvt->data = data;
    // The length is not changed by new data; the data is only padded up to it.
    m_prvt->fillUp();
}

void RTrsMsg::setData(int index, unsigned char value)
{
    if (index >= 0 && index < m_prvt->data.size())
        m_prvt->data[index] = value;
}

unsigned char* RTrsMsg::rawData()
{
    // The pointer is usable only until the data vector is replaced or resized, for example by
    // setData(vector).
    return m_prvt->data.data();
}

unsigned char const* RTrsMsg::rawDataConst() const
{
    return m_prvt->data.constData();
}

RTrsMsgISO15765::RTrsMsgISO15765() = default;

RTrsMsgISO15765::RTrsMsgISO15765(RCANid const& key, unsigned char channel, QVector<unsigned char> const& data,
                                 unsigned int tag, unsigned char tagByte)
    : RTrsMsg(key, channel, data)
    , m_tag(tag)
    , m_tagByte(tagByte)
{
}

TCANTransmitter::~TCANTransmitter() = default;

} // namespace NS_CANDriver
