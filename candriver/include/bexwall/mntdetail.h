#pragma once

// Monitored items and their groups. A monitored item names one signal of one
// message on one channel and direction and turns that message's traffic into
// values of the signal, pushed into a value receiver its user attaches: in
// value mode the decoded physical value, in cycle mode the time between two
// messages in milliseconds. Three kinds: a CAN database signal
// (TMntDetail_normal), an SPN of a single-frame J1939 parameter group
// (TMntDetail_j1939) and an SPN of a parameter group that travels as a J1939
// transport message (TMntDetail_j1939_mul).
//
// Items reading one message share a group (setupMntGroup), filed in a hash
// under the message key, so a frame is handed to the group once and decoded
// for every item. The multi-packet group reassembles the transport frames
// itself and computes its items when a whole message has arrived.
//
// An item without a value receiver ignores every message. Loading a missing
// element yields a default item; missing attributes take fixed defaults. An
// announcement that fails its checks changes nothing of a transfer under way.
// Items and groups are used on one thread and take no locks; decoding a frame
// allocates nothing.

#include <bexwall/bexwall_global.h>
#include <bexwall/candataid.h>
#include <bexwall/j1939item.h>

#include <gvxclass/mntval.h>
#include <pandrel/appcanrawpack.h>
#include <pandrel/bscanrawpack.h>

#include <quillon/multiplexer.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

namespace NS_UTLib {
class IDetailGroup;
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_CANDriver {

namespace N_j1939 {
class TPDUnit;
}

class TMntGroup;
class TMntDetail_normal;
class TMntDetail_j1939;
class TMntDetail_j1939_mul;

using TMntGroupHash = QHash<unsigned long long, TMntGroup*>;

class BEXWALL_EXPORT TMntDetail
{
public:
    TMntDetail();
    // Belong is the group's name; no receiver, no group, docal_direct off.
    TMntDetail(NS_UTLib::IDetailGroup const* group, unsigned int id, unsigned char channel,
               NS_Pandrel::ECANMsgDrct direction, bool takeval);
    // Channel, identifier, direction, belong, takeval and the last time
    // stamp; the copy has no receiver, no group and docal_direct off.
    TMntDetail(TMntDetail const& other);
    // Items are not assigned: the target stays as it was.
    TMntDetail& operator=(TMntDetail const& other);
    virtual ~TMntDetail();

    // Clears the last time stamp: the next frame in cycle mode only starts
    // an interval.
    virtual void initialToDefault();
    // Same kind, channel, identifier, direction, takeval, kind's own flag and
    // bit layout of the signal. Dispatches on both items' kinds.
    virtual bool sameAs(TMntDetail const* other) const = 0;
    virtual bool sameAs(TMntDetail_normal const* other) const = 0;
    virtual bool sameAs(TMntDetail_j1939 const* other) const = 0;
    virtual bool sameAs(TMntDetail_j1939_mul const* other) const = 0;
    // "name [belong]", or the bare name when belong is empty.
    virtual QString getTextOfFormatted() const;
    // Files the item in the group of its message, creating the group when
    // the hash has none; the channel is part of the key only with
    // `withChannel`. Returns the group.
    virtual TMntGroup* setupMntGroup(TMntGroupHash& groups, bool withChannel) = 0;
    virtual TMntDetail* clone() const = 0;
    // A clone in cycle mode.
    virtual TMntDetail* cloneAsCyclecal() const;
    virtual QString getCANidDesc() const = 0;
    virtual bool isExtend() const;
    virtual void fill(QByteArray& payload, double value) const;
    virtual void fill(QVector<unsigned char>& payload, double value) const;
    // The item's own copy of the signal.
    virtual NS_UTLib::IDataDetail_multiplexer* getDataDetail() const = 0;
    virtual void save(NS_UTLib::TXmlWriter& writer) const;
    virtual void load(NS_UTLib::TXmlLoader& loader);
    // Only the normal kind stores the flag; J1939 items are always extended.
    virtual void setExtend(bool extended);
    // 0 normal, 1 J1939, 2 J1939 multi-packet; stored as "mnt_type".
    virtual int type() const = 0;
    virtual void doLoadDataDetail(NS_UTLib::TXmlLoader& loader) = 0;

    // The element "mntdetail" with "mnt_type" and the item's attributes.
    static void saveToXml(TMntDetail const* item, NS_UTLib::TXmlWriter& writer);
    // A new item of the stored kind (the caller owns it); a default normal
    // item when the element is missing. Null, with the reason in `reason`
    // when given, when the stored identifier does not fit the item's format
    // (11 bits standard, 29 extended) or the channel is none of an adapter's
    // CAN channels (0 to 3): such an item is left out, never moved onto
    // another identifier or channel.
    static TMntDetail* loadFrmXml(NS_UTLib::TXmlLoader& loader, QString* reason = nullptr);

    QString getName() const;
    void setName(QString const& name);
    QString getComment() const;
    void setComment(QString const& comment);
    QString getTextOfDisplay() const;
    // Value mode: the signal's unit and range; cycle mode: "msec", 0 to 1000.
    QString getUnit() const;
    double getMax() const;
    double getMin() const;
    // Through the signal's value display when it has one.
    QString getTextOfVal(double value) const;

    // One frame (normal and single-frame J1939 kinds).
    void tryCalResult(NS_Pandrel::TBscanRawpack const& frame);
    // A reassembled message and the frame that completed it.
    void tryCalResult(QVector<unsigned char> const& message, NS_Pandrel::TBscanRawpack const& frame);
    // A frame's bytes through the item's group, which has worked out from the
    // switch values it decoded whether the signal is present; an absent
    // signal keeps the receiver's current value, as above.
    void tryCalResult(QVector<unsigned char> const& message, NS_Pandrel::TBscanRawpack const& frame, bool present)
    {
        if (!m_mntVal)
            return;
        if (!m_takeval)
            calCycle(static_cast<unsigned long long>(frame.timestamp));
        else
            m_mntVal->setMntVal(present ? m_decoder->value(message) : m_mntVal->getMntVal());
    }
    // An application message.
    void notifyFullpackArrived(NS_Pandrel::TAppcanRawpack const& message);

    unsigned char getChannel() const { return m_channel; }
    void setChannel(unsigned char channel) { m_channel = channel; }
    unsigned int getCANid() const { return m_id; }
    void setCANid(unsigned int id) { m_id = id; }
    NS_Pandrel::ECANMsgDrct getDrct() const { return m_drct; }
    void setDrct(NS_Pandrel::ECANMsgDrct direction) { m_drct = normalisedDrct(direction); }
    QString getBelong() const { return m_belong; }
    void setBelong(QString const& belong) { m_belong = belong; }
    // Not owned.
    NS_GvxClass::RMntVal* getMntVal() const { return m_mntVal; }
    void setMntVal(NS_GvxClass::RMntVal* receiver) { m_mntVal = receiver; }
    bool isDocalDirect() const { return m_docalDirect; }
    void setDocalDirect(bool on) { m_docalDirect = on; }
    // The group the item was last filed in; not owned.
    TMntGroup* getMntGroup() const { return m_group; }
    void setMntGroup(TMntGroup* group) { m_group = group; }
    bool isTakeval() const { return m_takeval; }
    void setTakeval(bool takeval) { m_takeval = takeval; }
    unsigned long long getLastTimestamp() const { return m_lastTimestamp; }

    // Live items.
    static int st_ilCount;

protected:
    // Channel, identifier, direction and takeval are equal.
    bool __sameAs__(TMntDetail const* other) const;
    // The signal copies place their field alike.
    bool sameLayout(TMntDetail const* other) const;
    // The group of this item's kind under `key`, created and filed when the
    // hash has none; `pgn` is the multi-packet kind's PGN.
    template <class Group>
    TMntGroup* fileInGroup(TMntGroupHash& groups, bool withChannel, unsigned int pgn);

    // The signal copy of the derived kind, kept here so the per-frame path
    // reaches it without a virtual call; set by every constructor.
    NS_UTLib::IDataDetail_multiplexer* m_decoder = nullptr;

    static NS_Pandrel::ECANMsgDrct normalisedDrct(NS_Pandrel::ECANMsgDrct direction)
    {
        return direction != NS_Pandrel::CANMSG_DRCT_RX ? NS_Pandrel::CANMSG_DRCT_TX : NS_Pandrel::CANMSG_DRCT_RX;
    }

private:
    // Cycle mode: true with the interval when there was a previous message
    // and time went forward; the interval restarts either way.
    bool cycleInterval(unsigned long long timestamp, double& msec);
    // Cycle mode: the interval to the receiver, when there is one.
    void calCycle(unsigned long long timestamp);
    template <class Payload>
    void calFrom(Payload const& payload, unsigned long long timestamp);

    quint8 m_channel = 0;
    quint32 m_id = 0;
    NS_Pandrel::ECANMsgDrct m_drct = NS_Pandrel::CANMSG_DRCT_RX;
    QString m_belong;
    NS_GvxClass::RMntVal* m_mntVal = nullptr;
    bool m_docalDirect = false;
    TMntGroup* m_group = nullptr;
    bool m_takeval = true;
    quint64 m_lastTimestamp = 0;
    // A frame's bytes in the form the codec reads; the capacity is kept, so
    // decoding a frame allocates nothing.
    QVector<unsigned char> m_frameBytes;
};

class BEXWALL_EXPORT TMntDetail_normal : public TMntDetail
{
public:
    TMntDetail_normal();
    // Identifier, extended flag and belong from the message; a private copy
    // of the signal, its comment "message- formatted message".
    TMntDetail_normal(TCANdataDetail const* signal, TCANdataID const* message, unsigned char channel,
                      NS_Pandrel::ECANMsgDrct direction, bool takeval);
    TMntDetail_normal(TMntDetail_normal const& other);
    TMntDetail_normal& operator=(TMntDetail_normal const& other);
    ~TMntDetail_normal() override;

    bool sameAs(TMntDetail const* other) const override;
    bool sameAs(TMntDetail_normal const* other) const override;
    bool sameAs(TMntDetail_j1939 const* other) const override;
    bool sameAs(TMntDetail_j1939_mul const* other) const override;
    TMntGroup* setupMntGroup(TMntGroupHash& groups, bool withChannel) override;
    TMntDetail_normal* clone() const override;
    QString getCANidDesc() const override;
    bool isExtend() const override;
    void setExtend(bool extended) override;
    NS_UTLib::IDataDetail_multiplexer* getDataDetail() const override;
    int type() const override;
    void doLoadDataDetail(NS_UTLib::TXmlLoader& loader) override;

private:
    TCANdataDetail* m_signal;
    bool m_extended = false;
};

class BEXWALL_EXPORT TMntDetail_j1939 : public TMntDetail
{
public:
    TMntDetail_j1939();
    // Belong from the parameter group; a stand-alone copy of the SPN.
    TMntDetail_j1939(N_j1939::TPUitem const* spn, N_j1939::TPDUnit const* group, unsigned int id, unsigned char channel,
                     NS_Pandrel::ECANMsgDrct direction, bool takeval);
    TMntDetail_j1939(TMntDetail_j1939 const& other);
    TMntDetail_j1939& operator=(TMntDetail_j1939 const& other);
    ~TMntDetail_j1939() override;

    bool sameAs(TMntDetail const* other) const override;
    bool sameAs(TMntDetail_normal const* other) const override;
    bool sameAs(TMntDetail_j1939 const* other) const override;
    bool sameAs(TMntDetail_j1939_mul const* other) const override;
    TMntGroup* setupMntGroup(TMntGroupHash& groups, bool withChannel) override;
    TMntDetail_j1939* clone() const override;
    QString getCANidDesc() const override;
    NS_UTLib::IDataDetail_multiplexer* getDataDetail() const override;
    int type() const override;
    void doLoadDataDetail(NS_UTLib::TXmlLoader& loader) override;

protected:
    N_j1939::TPUitem_independ* m_signal;
};

class BEXWALL_EXPORT TMntDetail_j1939_mul : public TMntDetail_j1939
{
public:
    TMntDetail_j1939_mul();
    // `id` is the identifier of the transport frames; the PGN is the group's.
    TMntDetail_j1939_mul(N_j1939::TPUitem const* spn, N_j1939::TPDUnit const* group, unsigned int id,
                         unsigned char channel, NS_Pandrel::ECANMsgDrct direction, bool takeval);
    // The PGN is that of the message's identifier.
    TMntDetail_j1939_mul(TCANdataDetail const* signal, TCANdataID const* message, unsigned int id,
                         unsigned char channel, NS_Pandrel::ECANMsgDrct direction, bool takeval);
    TMntDetail_j1939_mul(TMntDetail_j1939_mul const& other);
    TMntDetail_j1939_mul& operator=(TMntDetail_j1939_mul const& other);
    ~TMntDetail_j1939_mul() override;

    bool sameAs(TMntDetail const* other) const override;
    bool sameAs(TMntDetail_normal const* other) const override;
    bool sameAs(TMntDetail_j1939 const* other) const override;
    bool sameAs(TMntDetail_j1939_mul const* other) const override;
    TMntGroup* setupMntGroup(TMntGroupHash& groups, bool withChannel) override;
    TMntDetail_j1939_mul* clone() const override;
    QString getCANidDesc() const override;
    int type() const override;
    void save(NS_UTLib::TXmlWriter& writer) const override;
    void load(NS_UTLib::TXmlLoader& loader) override;

    unsigned int getMulPGN() const { return m_mulPgn; }
    void setMulPGN(unsigned int pgn) { m_mulPgn = pgn; }

private:
    quint32 m_mulPgn = 0;
};

// Told by a group that new data has arrived. A user of the groups implements it.
class BEXWALL_EXPORT TMntCanCalNotify
{
public:
    virtual ~TMntCanCalNotify();
    virtual void notifyCanCal(TMntGroup* group) = 0;
};

class BEXWALL_EXPORT TMntGroup
{
public:
    // Which items a calculation reaches, by their docal_direct flag.
    enum EDocalType : int {
        DOCAL_ALL = 0,
        DOCAL_NOT_DIRECT = 1, // any value but 0 and 2 acts like this
        DOCAL_DIRECT = 2,
    };

    TMntGroup();
    virtual ~TMntGroup();

    // Groups do not own their items.
    virtual void insert(TMntDetail* item, unsigned long long pgn) = 0;
    // Keeps the frame as the last frame and tells the listener.
    virtual void retvData(NS_Pandrel::TBscanRawpack const& frame);
    // The items the type selects compute from the last frame.
    virtual void tryCalResult(EDocalType type);
    virtual void tryCalResult(TMntDetail* item) = 0;
    virtual void loadCANdataFrom(TMntGroup const* other);
    virtual unsigned long long getIdentifier() const = 0;
    virtual void remove(TMntDetail const* item) = 0;
    // True when the owner decides when the items compute.
    virtual bool isDocalTimingCanCtrlByManual() const = 0;
    virtual bool isEmpty() const = 0;
    // Zeroes the last frame's data (its length stays), then resets the items.
    virtual void initialToDefault();
    virtual void notifyFullpackArrived(NS_Pandrel::TAppcanRawpack const& message, EDocalType type) = 0;
    virtual void tryCalResult(NS_Pandrel::TBscanRawpack const& frame, EDocalType type) = 0;

    NS_Pandrel::TBscanRawpack const& getLastFrame() const { return m_last; }
    // Not owned; may be null.
    TMntCanCalNotify* getListener() const { return m_listener; }
    void setListener(TMntCanCalNotify* listener) { m_listener = listener; }

    // Deletes every distinct group of the hash once (a group filed under two
    // keys too) and empties the hash; items are not deleted.
    static void clearMntGroup(TMntGroupHash& groups);

    // Live groups.
    static int st_ilCount;

protected:
    // Whether `type` reaches an item with this docal_direct flag.
    static bool selects(EDocalType type, bool docalDirect)
    {
        return type == DOCAL_ALL || (type == DOCAL_DIRECT ? docalDirect : !docalDirect);
    }
    void resetItems(QList<TMntDetail*> const& items);

    NS_Pandrel::TBscanRawpack m_last;
    TMntCanCalNotify* m_listener = nullptr;

private:
    TMntGroup(TMntGroup const&) = delete;
    TMntGroup& operator=(TMntGroup const&) = delete;
};

// The group of a CAN database message: its owner asks it to compute. When
// its items are filed it prepares their switches: each distinct switch coding
// is decoded once per frame, and each multiplexed item tests its prepared
// conditions against that one value. An item's signal is read when the item
// is filed; an item whose signal changes is filed again.
class BEXWALL_EXPORT TMntGroup_normal : public TMntGroup
{
public:
    explicit TMntGroup_normal(unsigned long long key);
    ~TMntGroup_normal() override;

    void insert(TMntDetail* item, unsigned long long unusedPgn) override;
    using TMntGroup::tryCalResult;
    void tryCalResult(TMntDetail* item) override;
    unsigned long long getIdentifier() const override;
    void remove(TMntDetail const* item) override;
    bool isDocalTimingCanCtrlByManual() const override;
    bool isEmpty() const override;
    void initialToDefault() override;
    void notifyFullpackArrived(NS_Pandrel::TAppcanRawpack const& message, EDocalType type) override;
    void tryCalResult(NS_Pandrel::TBscanRawpack const& frame, EDocalType type) override;

    QList<TMntDetail*> const& items() const { return m_items; }

protected:
    quint64 m_key;
    QList<TMntDetail*> m_items;

private:
    // One item as a frame reaches it: the switch it is multiplexed by
    // (-1: always present) and the switch values that select it.
    struct RGatedItem
    {
        TMntDetail* item;
        int switchIndex;
        NS_UTLib::TMswConditionSet conditions;
    };
    void prepare(TMntDetail* item);
    void prepareAll();

    // A frame's bytes as the items decode them.
    QVector<unsigned char> m_frameBytes;
    // The items in filing order; their distinct switch codings, and room
    // for one frame's value of each.
    QVector<RGatedItem> m_gated;
    QVector<NS_UTLib::TMultiplexer> m_switchCodings;
    QVector<TBitFieldDecoder> m_switches;
    QVector<double> m_switchValues;
};

// The group of a single-frame J1939 message; behaves as the normal group.
class BEXWALL_EXPORT TMntGroup_j1939 : public TMntGroup_normal
{
public:
    explicit TMntGroup_j1939(unsigned long long key);
    ~TMntGroup_j1939() override;
};

// The group of a J1939 transport message. Filed under the key of the
// connection-management frames and of the data-transfer frames; one message
// is reassembled at a time, and its items compute when it is complete.
class BEXWALL_EXPORT TMntGroup_j1939_mul : public TMntGroup
{
public:
    explicit TMntGroup_j1939_mul(unsigned long long key);
    ~TMntGroup_j1939_mul() override;

    // Appends the item to the items of `pgn`.
    void insert(TMntDetail* item, unsigned long long pgn) override;
    // Keeps the frame and runs it through the reassembly.
    void retvData(NS_Pandrel::TBscanRawpack const& frame) override;
    // The group computes by itself: these do nothing.
    using TMntGroup::tryCalResult;
    virtual void tryCalResult();
    void tryCalResult(TMntDetail* item) override;
    void tryCalResult(NS_Pandrel::TBscanRawpack const& frame, EDocalType type) override;
    void notifyFullpackArrived(NS_Pandrel::TAppcanRawpack const& message, EDocalType type) override;
    // Also takes over the other group's transfer state.
    void loadCANdataFrom(TMntGroup const* other) override;
    unsigned long long getIdentifier() const override;
    // From the first PGN list that holds it; an emptied PGN entry goes.
    void remove(TMntDetail const* item) override;
    bool isDocalTimingCanCtrlByManual() const override;
    bool isEmpty() const override;
    // The reassembly state is not touched.
    void initialToDefault() override;

    // The largest message the transport protocol carries.
    static constexpr int MaxMessageSize = 1785;

    // The transfer: next expected packet (-1 when idle), packet count,
    // message size and PGN of the last accepted announcement.
    int getNextSequence() const { return m_next; }
    int getPacketCount() const { return m_count; }
    int getMessageSize() const { return m_size; }
    unsigned int getPGN() const { return m_pgn; }
    QHash<unsigned long long, QList<TMntDetail*>> const& itemsByPGN() const { return m_items; }

private:
    void announce(unsigned char const* data);
    void takePacket(NS_Pandrel::TBscanRawpack const& frame, unsigned char const* data);

    quint64 m_key;
    int m_next = -1;
    int m_count = 0;
    int m_size = 0;
    QVector<unsigned char> m_buffer;
    quint32 m_pgn = 0;
    QHash<unsigned long long, QList<TMntDetail*>> m_items;
};

} // namespace NS_CANDriver
