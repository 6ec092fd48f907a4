#pragma once

// Oscilloscope value items and their groups. A value item names one signal
// of one message on one channel and direction, keeps its own copy of the
// signal and turns application messages into values for a value receiver
// (the curve that shows it): in value mode the signal's physical value, in
// cycle mode the time since the previous message in milliseconds. Items of
// one message key share a group, which keeps the key's last message and
// evaluates all its items on it.
//
// An item gives no value without a receiver, for a message its signal does
// not fit (also the emptied message of a key not seen since the start), and
// in cycle mode for the first message and for one stamped earlier than the
// last, which restarts the interval. Loading a missing element changes
// nothing; the channel is limited to 0..5. Items and groups are used on the
// GUI thread only; evaluating allocates nothing.

#include <bexwall/bexwall_global.h>

#include <pandrel/appcanrawpack.h>
#include <pandrel/bscanrawpack.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

namespace NS_GvxClass {
class RMntVal;
enum ENumType : int;
} // namespace NS_GvxClass

namespace NS_UTLib {
class TTextDisplay;
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_CANDriver {

class TApvGroup;
class TCANdataDetail;
class TCANdataID;
class TMntDetail;

namespace N_j1939 {
class TPUitem;
}

namespace N_OscRTVal {
class TOscValDisplay;
}

using TApvGroupHash = QHash<unsigned long long, TApvGroup*>;

class BEXWALL_EXPORT TApvDetail
{
public:
    // An empty signal, identifier 0, standard, channel 0, received.
    TApvDetail();
    // A copy of the database signal in the message's identifier; the group
    // name is the message's name.
    TApvDetail(TCANdataDetail const* signal, TCANdataID const* message, int channel, NS_Pandrel::ECANMsgDrct direction,
               bool takeval);
    // A signal made from the SPN; always extended.
    TApvDetail(N_j1939::TPUitem const* spn, unsigned int id, QString const& groupName, int channel,
               NS_Pandrel::ECANMsgDrct direction, bool takeval);
    TApvDetail(TCANdataDetail const* signal, unsigned int id, bool extended, QString const& groupName, int channel,
               NS_Pandrel::ECANMsgDrct direction, bool takeval);
    // The monitored item's signal, key and mode; a multi-packet item takes
    // the identifier of its reassembled message. No group name.
    explicit TApvDetail(TMntDetail const* item);
    // Everything up to the last time stamp; no receiver, display or group.
    TApvDetail(TApvDetail const& other);
    TApvDetail& operator=(TApvDetail const&) = delete;
    ~TApvDetail();

    TApvDetail* clone() const;
    // A copy in cycle mode.
    TApvDetail* cloneAsCyclecal() const;

    QString getName() const;
    void setName(QString const& name);
    void setUnit(QString const& unit);
    double getMinActivity() const;
    double getMaxActivity() const;
    int getBytePos() const;
    int getBitPos() const;
    int getLen() const;
    int getLenBytes() const;
    int getLowBytePos() const;
    NS_GvxClass::ENumType getNumType() const;
    NS_UTLib::TTextDisplay* getTextDisplay() const;
    void fill(QByteArray& payload, double value) const;
    void fill(QVector<unsigned char>& payload, double value) const;

    // Value mode: the signal's unit and range; cycle mode: "msec", 0..1000.
    QString getUnit() const;
    double getMax() const;
    double getMin() const;
    // Through the signal's value display when it has one.
    QString getTextOfVal(double value) const;
    // "signal < group, id marker >" and its shorter forms.
    QString getHintTextual(bool withName) const;

    // Gives the receiver this message's value (see the file's head).
    void eval(NS_Pandrel::TAppcanRawpack const& message);
    // The value-mode computation on these bytes, whatever the mode.
    void evalAsTakeVal(QByteArray const& data);
    // The next message in cycle mode only starts an interval.
    void initialToDefault() { m_lastTimestamp = 0; }

    // Files the item in the group of its key, creating the group when the
    // hash has none under it; returns the group.
    TApvGroup* setupApvGroup(TApvGroupHash& groups);

    // The element `tag`: the key, the mode and the signal copy.
    void save(NS_UTLib::TXmlWriter& writer, QString const& tag) const;
    void save(NS_UTLib::TXmlWriter& writer, int index) const;
    void load(NS_UTLib::TXmlLoader& loader, QString const& tag);
    void load(NS_UTLib::TXmlLoader& loader, int index);

    TCANdataDetail* getDataDetail() const { return m_signal; }
    unsigned int getCANid() const { return m_id; }
    void setCANid(unsigned int id) { m_id = id; }
    bool isExtend() const { return m_extended; }
    void setExtend(bool extended) { m_extended = extended; }
    int getChannel() const { return m_channel; }
    void setChannel(int channel) { m_channel = channel; }
    NS_Pandrel::ECANMsgDrct getDrct() const { return m_drct; }
    void setDrct(NS_Pandrel::ECANMsgDrct direction) { m_drct = direction; }
    QString getGroupName() const { return m_groupName; }
    void setGroupName(QString const& name) { m_groupName = name; }
    bool isTakeval() const { return m_takeval; }
    void setTakeval(bool takeval) { m_takeval = takeval; }
    unsigned long long getLastTimestamp() const { return m_lastTimestamp; }
    // Not owned.
    NS_GvxClass::RMntVal* getMntVal() const { return m_receiver; }
    void setMntVal(NS_GvxClass::RMntVal* receiver) { m_receiver = receiver; }
    // Owned by whoever set it.
    N_OscRTVal::TOscValDisplay* getValDisplay() const { return m_display; }
    void setValDisplay(N_OscRTVal::TOscValDisplay* display) { m_display = display; }
    // The group the item was last filed in; not owned.
    TApvGroup* getApvGroup() const { return m_group; }
    void setApvGroup(TApvGroup* group) { m_group = group; }

private:
    void takeValue(QByteArray const& data);

    TCANdataDetail* m_signal;
    quint32 m_id = 0;
    bool m_extended = false;
    int m_channel = 0;
    NS_Pandrel::ECANMsgDrct m_drct = NS_Pandrel::CANMSG_DRCT_RX;
    QString m_groupName;
    bool m_takeval = true;
    quint64 m_lastTimestamp = 0;
    NS_GvxClass::RMntVal* m_receiver = nullptr;
    N_OscRTVal::TOscValDisplay* m_display = nullptr;
    TApvGroup* m_group = nullptr;
};

// The value items of one message key and the key's last message.
class BEXWALL_EXPORT TApvGroup
{
public:
    explicit TApvGroup(unsigned long long key);
    TApvGroup(TApvGroup const&) = delete;
    TApvGroup& operator=(TApvGroup const&) = delete;

    // Items are not owned.
    void insert(TApvDetail* item) { m_items.append(item); }
    // Every occurrence.
    void remove(TApvDetail* item) { m_items.removeAll(item); }
    void notifyApppackFound(NS_Pandrel::TAppcanRawpack const& message) { m_last = message; }
    // Every item, in insertion order, on the last message.
    void eval();
    // Empties the last message's data and restarts every item's interval.
    void initialToDefault();

    unsigned long long getKey() const { return m_key; }
    NS_Pandrel::TAppcanRawpack const& getLastMessage() const { return m_last; }
    QList<TApvDetail*> const& items() const { return m_items; }
    bool isEmpty() const { return m_items.isEmpty(); }

private:
    quint64 m_key;
    NS_Pandrel::TAppcanRawpack m_last;
    QList<TApvDetail*> m_items;
};

} // namespace NS_CANDriver
