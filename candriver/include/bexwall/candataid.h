#pragma once

// The CAN database's messages and signals. A signal (TCANdataDetail) is the
// utility library's bit-field signal plus one 64-bit user value; a message
// (TCANdataID) is a multiplexed signal group with identifier, extended
// flag, identifier type, name, comment, channel, period and its owned
// signals. The message class also carries the identifier statics: message
// keys (canidkey.h is the one rule), identifier texts, the range check and
// the identifier entry dialogs.

#include <bexwall/bexwall_global.h>
#include <bexwall/canid.h>
#include <bexwall/canidkey.h>

#include <quillon/multiplexer.h>
#include <quillon/signaldef.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class QDataStream;

namespace NS_CANDriver {

class TMntDetail;
struct RCANLogData;

namespace N_j1939 {
class TPUitem;
}

enum ECANidType : int {
    CANID_NORMAL = 0,   // an ordinary CAN identifier
    CANID_J1939 = 1,    // a J1939 parameter-group message
    CANID_NOT_USED = 2, // a number that is no CAN identifier; never matched against frames
};

class BEXWALL_EXPORT TCANdataDetail : public NS_UTLib::TDataDetail
{
public:
    // Intel byte order, user value 0.
    TCANdataDetail();
    TCANdataDetail(TCANdataDetail const& other);
    explicit TCANdataDetail(NS_UTLib::IDataDetail_multiplexer const& source);
    explicit TCANdataDetail(N_j1939::TPUitem const& item);
    TCANdataDetail& operator=(TCANdataDetail const& other);
    ~TCANdataDetail() override;

    // Name, unit, comment, byte, bit, length, factor, offset, byte order,
    // number type and signal kind, through the virtual accessors. Limits,
    // display, user value and switch values are not copied.
    void loadFrom(NS_UTLib::IDataDetail const& source);

    // The element "t_can_data_detail": the signal's fields, then the user
    // value as the child "can_user_data", and the DBC symbol, when there is
    // one, as the attribute "dbc_symbol". A missing element changes nothing.
    void save(NS_UTLib::TXmlWriter& writer) const override;
    void load(NS_UTLib::TXmlLoader& loader) override;

    unsigned long long getCANUserData() const { return m_userData; }
    void setCANUserData(unsigned long long value) { m_userData = value; }

    // The symbol a DBC file wrote for a signal it gave a long name by
    // attribute, which a DBC export writes back; empty when the name is the
    // symbol.
    QString getDbcSymbol() const { return m_dbcSymbol; }
    void setDbcSymbol(QString const& symbol) { m_dbcSymbol = symbol; }

private:
    unsigned long long m_userData = 0;
    QString m_dbcSymbol;
};

class BEXWALL_EXPORT TCANdataID : public NS_UTLib::IDetailGroup_multiplexer
{
public:
    // Candidate texts of the three free-text identifier rows.
    struct BEXWALL_EXPORT RAvailCandidate
    {
        RAvailCandidate() = default;
        RAvailCandidate(QStringList const& ids, QStringList const& types, QStringList const& channels)
            : ids(ids)
            , types(types)
            , channels(channels)
        {
        }
        QStringList ids;
        QStringList types;
        QStringList channels;
    };

    TCANdataID(unsigned int id, bool extended, QString const& name);
    TCANdataID(TCANdataID const& other);
    // A copy under another identifier: name, comment, type and signals;
    // channel and period 0; a J1939 type becomes ordinary under a standard
    // identifier.
    TCANdataID(unsigned int id, bool extended, TCANdataID const& other);
    TCANdataID& operator=(TCANdataID const& other);
    ~TCANdataID() override;

    // The element "t_can_data_id" with the group data, the message's fields
    // and one "d_<i>" per signal. Loading clears the message first; without
    // the element only the relations are re-linked.
    void save(NS_UTLib::TXmlWriter& writer) const override;
    void load(NS_UTLib::TXmlLoader& loader) override;
    int count() const override;
    void clear() override;
    TCANdataDetail* at(int index) const override;
    TCANdataDetail* value(int index) const override;
    // The identifier key: channel 0, received.
    unsigned long long getIdentifier() const override;
    TCANdataID* clone() const override;
    QString getName() const override;
    unsigned int getID() const override;
    void setName(QString const& name) override;
    void setID(unsigned int id) override;
    QString getTextOfFormatted() const override;
    // Above 8 bytes a standard message becomes "not used as CAN id" and an
    // ordinary extended one J1939.
    void setByteCount(int count) override;
    using NS_UTLib::IDetailGroup_multiplexer::remove;

    // Takes ownership; a negative position appends. Relations are not
    // re-linked here.
    void insert(TCANdataDetail* signal, int position = -1);
    // Drops the signal from the relations and the list, and deletes it.
    void remove(TCANdataDetail* signal);
    // Ascending byte * 10000 + bit; equal starts come out reversed.
    void sort();

    bool isExtended() const { return m_extended; }
    void setExtended(bool extended) { m_extended = extended; }
    ECANidType getIDType() const { return m_type; }
    void setIDType(ECANidType type) { m_type = type; }
    QString getComment() const { return m_comment; }
    void setComment(QString const& comment) { m_comment = comment; }
    int getChannel() const { return m_channel; }
    void setChannel(int channel) { m_channel = channel; }
    int getPeriod() const { return m_period; }
    void setPeriod(int period) { m_period = period; }
    QList<TCANdataDetail*> const& signalList() const { return m_signals; }
    // As for a signal: the DBC file's symbol of a message it gave a long
    // name; saved as the attribute "dbc_symbol" when there is one.
    QString getDbcSymbol() const { return m_dbcSymbol; }
    void setDbcSymbol(QString const& symbol) { m_dbcSymbol = symbol; }
    QString getIDOfTxtFormat() const { return getIDOfTxtFormat(m_id, m_extended); }

    // Message keys (see canidkey.h).
    static unsigned long long formatCANidWithDrctAndChannelAndType(unsigned int id, bool extended, unsigned int channel,
                                                                   NS_Pandrel::ECANMsgDrct direction)
    {
        return NS_CANDriver::formatCANidWithDrctAndChannelAndType(id, extended, channel, direction);
    }
    // The monitored item's identifier, its isExtend(), its channel and direction.
    static unsigned long long formatCANidWithDrctAndChannelAndType(TMntDetail const& item);
    static unsigned long long formatCANidAsIdentifier(unsigned int id, bool extended)
    {
        return NS_CANDriver::formatCANidAsIdentifier(id, extended);
    }
    static unsigned long long formatCANidAsIdentifier(RCANid const& key)
    {
        return NS_CANDriver::formatCANidAsIdentifier(key);
    }
    static unsigned long long formatCANidWithChannelAndType(unsigned int id, bool extended, unsigned char channel)
    {
        return NS_CANDriver::formatCANidWithChannelAndType(id, extended, channel);
    }
    static unsigned long long formatCANidWithChannelAndType(RCANidAndChannel const& key)
    {
        return NS_CANDriver::formatCANidWithChannelAndType(key);
    }
    static unsigned long long formatCANidWithDrctAndChannelAndType(RCANidChAndDrct const& key)
    {
        return NS_CANDriver::formatCANidWithDrctAndChannelAndType(key);
    }
    static unsigned long long formatCANidWithDrctAndChannelAndType(NS_Pandrel::TBscanRawpack const& frame)
    {
        return NS_CANDriver::formatCANidWithDrctAndChannelAndType(frame);
    }
    static unsigned long long formatCANidWithDrctAndChannelAndType(NS_Pandrel::TAppcanRawpack const& message)
    {
        return NS_CANDriver::formatCANidWithDrctAndChannelAndType(message);
    }

    static void retvCANidFromIdentifier(RCANid& key, unsigned long long value)
    {
        key = NS_CANDriver::retvCANidFromIdentifier(value);
    }
    static RCANid retvCANidFromIdentifier(unsigned long long value)
    {
        return NS_CANDriver::retvCANidFromIdentifier(value);
    }
    static void retvCANidAndChannelAndType(RCANidAndChannel& key, unsigned long long value)
    {
        NS_CANDriver::retvCANidAndChannelAndType(key, value);
    }
    static void retvCANidWithDrctAndChannelAndType(RCANidChAndDrct& key, unsigned long long value);
    static void retvCANidWithDrctAndChannelAndType(RCANidAndChannel& key, NS_Pandrel::ECANMsgDrct& direction,
                                                   unsigned long long value)
    {
        NS_CANDriver::retvCANidWithDrctAndChannelAndType(key, direction, value);
    }

    // "0x" and 8 upper-case hexadecimal digits, whatever the flag.
    static QString getIDOfTxtFormat(unsigned int id, bool extended);
    static QString getIDOfTxtFormat(RCANid const& key) { return getIDOfTxtFormat(key.id, key.extended); }
    // "0x" and at least 8 digits for extended, 3 for standard identifiers.
    static QString getIDOfTxtFormatWithIDFormat(unsigned int id, bool extended);
    static QString getIDOfTxtFormatWithIDFormat(RCANid const& key)
    {
        return getIDOfTxtFormatWithIDFormat(key.id, key.extended);
    }
    static QString getCANidTypeDesc(ECANidType type);
    // Empty when the identifier fits its format, else the reason.
    static QString checkCANidValid(unsigned int id, bool extended);

    // Identifier entry dialogs over the main frame; see the definitions.
    static bool showUserDialogForCANidSetting(RCANid& key, QString const& title);
    static bool showUserDialogForCANidSetting(RCANid& key, unsigned char& channel, QString const& title);
    static bool showUserDialogForCANidSetting(QString& id, QString& type, QString& channel, QString const& idHint,
                                              QString const& title, RAvailCandidate const& candidates);
    static bool showUserDialogForCANidSetting(QString& id, QString& type, QString& channel, bool& anyId,
                                              QString const& idHint, QString const& title,
                                              RAvailCandidate const& candidates);

    // Per-identifier logs (canlogdata.h). A path ending in ".csv" (any case)
    // saves the text form, every other path the binary form.
    static void save(RCANLogData const& data, QString const& path);
    static void saveAsText(RCANLogData const& data, QString const& path);
    static void saveAsText(QVector<NS_Pandrel::TBscanRawpack> const& frames, unsigned int bitRate0,
                           unsigned int bitRate1, QString const& path);
    static void saveAsBin(RCANLogData const& data, QString const& path);
    // Head and frames; sets the stream's version.
    static void saveAsBin(RCANLogData const& data, QDataStream& stream);
    static void saveBinHeader(QDataStream& stream, unsigned int bitRate0, unsigned int bitRate1);
    // Add the file's frames to the record (not emptied first).
    static QString loadBinary(RCANLogData& data, QString const& path);
    static QString loadBinary(RCANLogData& data, QDataStream& stream);
    // Replaces the record's frames with the file's.
    static QString loadText(RCANLogData& data, QString const& path);

private:
    void copySignalsFrom(TCANdataID const& other);

    QString m_name;
    quint32 m_id = 0;
    bool m_extended = false;
    ECANidType m_type = CANID_NORMAL;
    QString m_comment;
    QList<TCANdataDetail*> m_signals;
    qint32 m_channel = 0;
    qint32 m_period = 0;
    QString m_dbcSymbol;
};

} // namespace NS_CANDriver
