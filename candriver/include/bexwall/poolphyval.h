#pragma once

// The CAN database of a project: messages with their signals in the user's
// order, filed by identifier key; the editing preferences, the unit texts
// offered to the editor and the named enumeration groups. Views find the
// message of a frame through it on every frame, and the J1939 layer asks it
// for the parameter group of a reassembled transfer.

#include <bexwall/bexwall_global.h>
#include <bexwall/candataid.h>
#include <bexwall/pdunit.h>
#include <bexwall/unifycandb.h>

#include <quillon/docbase.h>

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVector>

#include <memory>

class QWidget;

namespace NS_GvxClass {
class TEnumGrouping;
}

namespace NS_CANDriver {

class BEXWALL_EXPORT TPoolPhyvalEditAssist
{
public:
    // Byte positions shown from 0 (else from 1).
    bool zerobase = true;
    // New signals are Intel (else Motorola).
    bool lsbDefault = true;
};

class BEXWALL_EXPORT RPoolPhyvalUnitControl
{
public:
    // Ascending by character codes.
    void sort();
    QStringList units;
};

class BEXWALL_EXPORT TPoolPhyvalDetail : public NS_UTLib::TDOCContent, public TUnifyCANdbControl
{
public:
    enum EFndType : int {
        FND_CANID = 0, // messages that are real CAN identifiers
        FND_ALL = 1,
    };

    TPoolPhyvalDetail();
    ~TPoolPhyvalDetail() override;

    using NS_UTLib::TDOCContent::load;
    using NS_UTLib::TDOCContent::save;
    // The XML form is written by the database file code; this document does
    // not serialise itself yet and says so (load gives false).
    QByteArray save() const override;
    bool load(QByteArray const& bytes) override;
    // Messages and cached units go; preferences, units and enumeration
    // groups stay.
    void clear() override;
    void clearTmpVariant();
    // Appends deep copies of the other document's messages.
    void initFrom(TPoolPhyvalDetail const* other);

    // Takes ownership and files the message under its identifier key. A key
    // already present is refused (false): the caller keeps the message.
    bool insert(TCANdataID* message);
    bool insert(int position, TCANdataID* message);
    void remove(TCANdataID* message);
    // As remove, without deleting: the caller owns the message.
    void take(TCANdataID* message);
    bool exists(unsigned int id, bool extended) const;
    // Null when absent, not a CAN identifier, or of the other format.
    TCANdataID* findByCANid(unsigned int id, bool extended) const
    {
        TCANdataID* const message = m_index.value(TCANdataID::formatCANidAsIdentifier(id, extended));
        return message && message->getIDType() != CANID_NOT_USED && message->isExtended() == extended ? message
                                                                                                     : nullptr;
    }
    // The message of the J1939 parameter group a frame belongs to: a TP.CM
    // announcement names it in its data; TP.DT frames give null.
    TCANdataID* findJ1939MulByCANid(unsigned int id, QVector<unsigned char> const& data) const;
    QList<TCANdataID*> values(EFndType type) const;
    int count() const { return m_list.size(); }

    // The group of a message, built once and cached; shared, so a holder
    // keeps it after the cache is emptied.
    std::shared_ptr<N_j1939::TPDUnit> unifyFindPDUnitByPGNAndMulpackID(unsigned int pgn,
                                                                       unsigned int mulpackId) const override;

    // Asks the overwrite question for every identifier present, carrying the
    // answer; cancel keeps what was merged so far.
    void mergeCANdataID(TPoolPhyvalDetail const* other);
    void mergeEnumGrouping(TPoolPhyvalDetail const* other, bool skipDuplicates);
    void mergeUnit(TPoolPhyvalDetail const* other);

    TPoolPhyvalEditAssist* editAssist() const { return m_editAssist; }
    RPoolPhyvalUnitControl* unitControl() const { return m_units; }
    NS_GvxClass::TEnumGrouping* enumGrouping() const { return m_enums; }

    // Asks for the save order: by identifier key (equal keys in input
    // order), by name, or as given (also on cancel).
    static QList<TCANdataID*> getCANdataIDOfUserOrdered(QList<TCANdataID*> const& messages, QWidget* parent);
    enum ESaveOrder : int { ORDER_BY_ID = 0, ORDER_BY_NAME = 1, ORDER_NONE = 2 };
    static QList<TCANdataID*> orderedBy(QList<TCANdataID*> const& messages, ESaveOrder order);

    // Messages that decode the adapter's bus statistics of channel 0-3; any
    // other index gives the one of channel "x". They live until exit.
    static TCANdataID* getCANdataIDOfBusinf(int channel);

private:
    TPoolPhyvalDetail(TPoolPhyvalDetail const&) = delete;
    TPoolPhyvalDetail& operator=(TPoolPhyvalDetail const&) = delete;

    QHash<unsigned long long, TCANdataID*> m_index;
    QList<TCANdataID*> m_list;
    mutable QHash<unsigned int, std::shared_ptr<N_j1939::TPDUnit>> m_cache;
    TPoolPhyvalEditAssist* m_editAssist;
    RPoolPhyvalUnitControl* m_units;
    NS_GvxClass::TEnumGrouping* m_enums;
};

} // namespace NS_CANDriver
