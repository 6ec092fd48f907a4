#pragma once

// One classic CAN frame to transmit, as every driver's transmit takes it, and
// the one-operation interface of whoever transmits frames.

#include <bexwall/bexwall_global.h>

#include <QVector>

namespace NS_Pandrel {
class TAppcanRawpack;
class TBscanRawpack;
} // namespace NS_Pandrel

namespace NS_CANDriver {

struct RCANid;
struct RTrsMsg_private;

// Identifier, extended flag, channel, a length of 0 to 8 and the data bytes.
// The data vector always holds at least `getLength()` bytes; bytes past the
// length are not sent. Missing bytes are filled with 0xFF, the filler of a
// default message.
class BEXWALL_EXPORT RTrsMsg
{
public:
    static constexpr int MaxLength = 8;
    static constexpr unsigned char Filler = 0xFF;

    // Identifier 0, extended, channel 0, eight bytes 0xFF, length 8.
    RTrsMsg();
    // Length = number of bytes given, at most 8.
    RTrsMsg(bool extended, unsigned int id, unsigned char channel, QVector<unsigned char> const& data);
    // Length = `length` clamped to 0..8.
    RTrsMsg(bool extended, unsigned int id, unsigned char channel, int length, QVector<unsigned char> const& data);
    RTrsMsg(RCANid const& key, unsigned char channel, QVector<unsigned char> const& data);
    // The first at most 8 bytes of the message over eight bytes 0xFF.
    explicit RTrsMsg(NS_Pandrel::TAppcanRawpack const& message);
    // The frame's identifier word, flag, channel and length (clamped to
    // 0..8), its first bytes over eight bytes 0xFF.
    explicit RTrsMsg(NS_Pandrel::TBscanRawpack const& frame);
    RTrsMsg(RTrsMsg const& other);
    RTrsMsg& operator=(RTrsMsg const& other);
    virtual ~RTrsMsg();

    unsigned int getID() const;
    bool isExtended() const;
    unsigned char getChannel() const;
    int getLength() const;
    QVector<unsigned char> const& getData() const;

    // Replaces the bytes; the length stays. A vector shorter than the length
    // is filled up with 0xFF.
    void setData(QVector<unsigned char> const& data);
    // Sets one byte; an index outside the data is ignored.
    void setData(int index, unsigned char value);
    unsigned char* rawData();
    unsigned char const* rawDataConst() const;

private:
    RTrsMsg_private* m_prvt;
};

// A frame of a diagnostic exchange with two values of its requester, kept
// and copied with the message; transmit does not read them.
class BEXWALL_EXPORT RTrsMsgISO15765 : public RTrsMsg
{
public:
    RTrsMsgISO15765();
    RTrsMsgISO15765(RCANid const& key, unsigned char channel, QVector<unsigned char> const& data, unsigned int tag,
                    unsigned char tagByte);
    RTrsMsgISO15765(RTrsMsgISO15765 const& other) = default;
    RTrsMsgISO15765& operator=(RTrsMsgISO15765 const& other) = default;

    unsigned int getTag() const { return m_tag; }
    unsigned char getTagByte() const { return m_tagByte; }

private:
    unsigned int m_tag = 0;
    unsigned char m_tagByte = 0;
};

class BEXWALL_EXPORT TCANTransmitter
{
public:
    virtual ~TCANTransmitter();
    virtual void transmit(RTrsMsg const& message) = 0;
};

} // namespace NS_CANDriver
