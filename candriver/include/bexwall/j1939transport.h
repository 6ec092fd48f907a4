#pragma once

// J1939 transport protocol building blocks: the connection-management
// (TP.CM) and data-transfer (TP.DT) frame layouts, receivers that reassemble
// one multi-packet message (broadcast or destination-specific, answering the
// latter with clear-to-send and end-of-message acknowledgement), a sender
// transfer framework driven by its own timer, and the definition record of
// a multi-packet message.
//
// Every transport frame is an extended frame with 8 data bytes. TP.CM byte 0
// is the control byte; bytes 5 to 7 carry the transported PGN, least
// significant byte first. TP.DT byte 0 is the packet number counting from 1,
// bytes 1 to 7 the message bytes (n-1)*7 to (n-1)*7+6.

#include <bexwall/bexwall_global.h>
#include <bexwall/trsmsg.h>

#include <pandrel/bscanrawpack.h>

#include <QByteArray>
#include <QVector>

namespace NS_UTLib {
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_CANDriver {
namespace N_j1939 {

// TP.CM control bytes.
constexpr unsigned char TPCM_RTS = 0x10;
constexpr unsigned char TPCM_CTS = 0x11;
constexpr unsigned char TPCM_ENDACK = 0x13;
constexpr unsigned char TPCM_BAM = 0x20;
constexpr unsigned char TPCM_ABORT = 0xFF;

constexpr int TP_BYTES_PER_PACKET = 7;
// Sizes a transport message may have: more than one frame, at most 255
// packets.
constexpr int TP_MIN_SIZE = 9;
constexpr int TP_MAX_SIZE = 1785;

constexpr int tpPacketCount(int size)
{
    return (size + TP_BYTES_PER_PACKET - 1) / TP_BYTES_PER_PACKET;
}

// The identifier a receiver answers a transport frame with: the frame's
// priority, data-page bits 0, PF 0xEC, PS = the frame's source address and
// source address = the frame's PS.
constexpr unsigned int tpReplyId(unsigned int receivedId)
{
    return (receivedId & 0x1C000000u) | 0xEC0000u | ((receivedId & 0xFFu) << 8) | ((receivedId >> 8) & 0xFFu);
}

template <class TRecv>
struct RMulPackRecvSteps;

// Reassembles the messages announced under one TP.CM identifier (key of
// identifier, extended flag, channel and direction). Idle while nextSeq is
// -1.
class BEXWALL_EXPORT TMulPackRecv
{
public:
    TMulPackRecv();
    // PGN, TP.CM identifier, channel, direction.
    TMulPackRecv(unsigned int pgn, unsigned int declId, unsigned char channel, NS_Pandrel::ECANMsgDrct direction);

    // Stores the PGN and the keys and makes the receiver idle; the buffer
    // and the owed acknowledgement are left alone.
    void setProperty(unsigned int pgn, unsigned int declId, unsigned char channel, NS_Pandrel::ECANMsgDrct direction);
    void reset() { nextSeq = -1; }

    unsigned int getCANidOfDecl() const { return unsigned(declKey & 0x1FFFFFFFu); }
    unsigned int getCANidOfData() const { return unsigned(dataKey & 0x1FFFFFFFu); }
    unsigned int getPGN() const { return pgn; }
    bool isIdle() const { return nextSeq < 1; }
    // Whether this receiver answered the transfer in progress with a
    // clear-to-send (and so owes it the acknowledgement).
    bool isAnswered() const { return ctsSent; }

    // The message: the first totalSize bytes received.
    QByteArray total() const;

    // Feeds one frame; true when it completed a message. Clear-to-send and
    // acknowledgements go out through `tx`; with none they are not sent.
    bool retvData(NS_Pandrel::TBscanRawpack const& frame, TCANTransmitter* tx);

private:
    template <class TRecv>
    friend struct RMulPackRecvSteps;

    unsigned long long declKey;
    unsigned long long dataKey;
    int nextSeq;
    int packetCount;
    int totalSize;
    QByteArray buffer;
    unsigned int pgn;
    bool ctsSent;
    // Flow control of a destination-specific transfer: packets the sender
    // takes per clear-to-send, and the last packet granted so far.
    int maxPerCts;
    int windowEnd;
};

// The same job, selecting frames by channel, source address, direction and
// PGN instead of by key.
class BEXWALL_EXPORT TMulPackRecv_pgn
{
public:
    TMulPackRecv_pgn();
    // PGN, source address of the sender, channel, direction.
    TMulPackRecv_pgn(unsigned int pgn, int sa, int channel, NS_Pandrel::ECANMsgDrct direction);

    void setProperty(unsigned int pgn, int sa, int channel, NS_Pandrel::ECANMsgDrct direction);
    void reset() { nextSeq = -1; }

    unsigned int getPGN() const { return pgn; }
    bool isIdle() const { return nextSeq < 1; }
    QVector<unsigned char> total() const;
    bool retvData(NS_Pandrel::TBscanRawpack const& frame, TCANTransmitter* tx);

private:
    template <class TRecv>
    friend struct RMulPackRecvSteps;

    int nextSeq;
    int packetCount;
    int totalSize;
    QVector<unsigned char> buffer;
    unsigned int pgn;
    int sa;
    int destAddr;
    NS_Pandrel::ECANMsgDrct direction;
    int channel;
    bool ctsSent;
    int maxPerCts;
    int windowEnd;
};

class TMulTrst;

// A sending transfer. A concrete transfer supplies the message, the
// addresses, the frame output and a timer; it calls timeout() when its timer
// expires and retvRecv() with every received frame.
class BEXWALL_EXPORT TMulTrstObject
{
public:
    // Failure codes passed to notifyFailed.
    enum EFailure {
        FAIL_TIMEOUT = 0,   // no clear-to-send or acknowledgement in time
        FAIL_ABORTED = 1,   // the receiver aborted
        FAIL_EARLY_ACK = 2, // acknowledgement while waiting or sending
        FAIL_BAD_PACKET = 3 // packet number 0 or beyond the message
    };
    static constexpr int WAIT_MS = 1250;

    TMulTrstObject();
    virtual ~TMulTrstObject();

    // Sends the announcement and starts the transfer.
    virtual void init();

    virtual unsigned char getChannel() const = 0;
    virtual unsigned char getSA() const = 0;
    // 255 sends a broadcast announcement.
    virtual unsigned char getDA() const = 0;
    virtual unsigned int getPGN() const = 0;
    virtual unsigned int getCANidOfDecl() const = 0;
    virtual unsigned int getCANidOfData() const = 0;
    virtual QVector<unsigned char> getData() const = 0;
    virtual int getInterval() const = 0;
    virtual void transmit(RTrsMsg const& frame) = 0;
    virtual void setTimerInterval(int ms) = 0;
    virtual void startTimer() = 0;
    virtual void stopTimer() = 0;
    // Message bytes carried by the packet just sent; 0 after the announcement.
    virtual void notifyProgress(int bytes) = 0;
    virtual void notifyFinished() = 0;
    virtual void notifyFailed(int code) = 0;

    void timeout();
    void retvRecv(NS_Pandrel::TBscanRawpack const& frame);
    // Replaces the state without entering it.
    void setMulTrst(TMulTrst const* next) { state = next; }
    // Null before init() and once the transfer has finished or failed.
    TMulTrst const* getMulTrst() const { return state; }

private:
    friend class TMulTrst;
    friend class TMT_dec;
    friend class TMT_data_bam;
    friend class TMT_data_des;

    quint8 sentInWindow; // packets sent since the last clear-to-send or the announcement
    quint8 nextSeq;      // packet number at which the current window starts
    int windowSize;      // packets granted by the last clear-to-send
    TMulTrst const* state;
};

// A state of a sending transfer; stateless, one instance each.
class BEXWALL_EXPORT TMulTrst
{
public:
    // The transfer starts in this state or its timer expired.
    virtual void transmit(TMulTrstObject* obj) const = 0;
    virtual void retvRecv(NS_Pandrel::TBscanRawpack const& frame, TMulTrstObject* obj) const = 0;
    virtual ~TMulTrst();

    // A control frame for this transfer: received on its channel, extended,
    // data-page bits 0, PF 0xEC from the destination to the own address, 8
    // bytes, and bytes 5 to 7 equal to the PGN.
    static bool isPGNMatched(NS_Pandrel::TBscanRawpack const& frame, TMulTrstObject* obj);

protected:
    // Clear-to-send, acknowledgement and abort while waiting or sending;
    // an acknowledgement counts as delivery only when `allSent`.
    static void handleControl(NS_Pandrel::TBscanRawpack const& frame, TMulTrstObject* obj, bool allSent);
    static void waitFor(TMulTrst const* next, TMulTrstObject* obj, int ms);
    // The transfer's end, reported once: the transfer leaves every state
    // first, so neither a later frame nor its timer can end it again.
    static void finish(TMulTrstObject* obj);
    static void fail(TMulTrstObject* obj, int code);
};

class BEXWALL_EXPORT TMT_dec : public TMulTrst
{
public:
    static TMT_dec const* getInst();
    void transmit(TMulTrstObject* obj) const override;
    void retvRecv(NS_Pandrel::TBscanRawpack const& frame, TMulTrstObject* obj) const override;
};

class BEXWALL_EXPORT TMT_wait_cnnt : public TMulTrst
{
public:
    static TMT_wait_cnnt const* getInst();
    void transmit(TMulTrstObject* obj) const override;
    void retvRecv(NS_Pandrel::TBscanRawpack const& frame, TMulTrstObject* obj) const override;
};

class BEXWALL_EXPORT TMT_data_bam : public TMulTrst
{
public:
    static TMT_data_bam const* getInst();
    void transmit(TMulTrstObject* obj) const override;
    void retvRecv(NS_Pandrel::TBscanRawpack const& frame, TMulTrstObject* obj) const override;

    // Sends the next data packet; `bytes` receives the message bytes it
    // carried. False (and the transfer failed) when there is no such packet.
    bool doTrstData(TMulTrstObject* obj, int& bytes) const;
};

class BEXWALL_EXPORT TMT_data_des : public TMT_data_bam
{
public:
    static TMT_data_des const* getInst();
    void transmit(TMulTrstObject* obj) const override;
    void retvRecv(NS_Pandrel::TBscanRawpack const& frame, TMulTrstObject* obj) const override;
};

class BEXWALL_EXPORT TMT_wait_over : public TMulTrst
{
public:
    static TMT_wait_over const* getInst();
    void transmit(TMulTrstObject* obj) const override;
    void retvRecv(NS_Pandrel::TBscanRawpack const& frame, TMulTrstObject* obj) const override;
};

// Definition of a multi-packet message, with its XML form as attributes of
// the current element.
struct BEXWALL_EXPORT RMulPack
{
    RMulPack() = default;
    // Priority 6, sent by hand, period 1000 ms, 50 ms between packets, no PGN.
    explicit RMulPack(unsigned int id);
    // Reads the attributes; a missing or unreadable number reads as 0 before
    // the limits (priority at most 7, period at least 100, interval at least
    // 50) apply.
    explicit RMulPack(NS_UTLib::TXmlLoader& loader);
    void save(NS_UTLib::TXmlWriter& writer) const;

    quint32 id;
    quint8 pri;
    bool manual;
    int period;
    int interval;
    quint32 pgn;
};

} // namespace N_j1939
} // namespace NS_CANDriver
