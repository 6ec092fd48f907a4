#pragma once

// J1939 parameter groups. The identifier arithmetic every J1939 user shares:
// the parameter group number (PGN) of a 29-bit identifier, the transport
// protocol identifiers of a message and the message identifier rebuilt from
// a transported PGN.
//
// Layout of a 29-bit identifier: priority bits 26-28, extended data page and
// data page bits 24-25 (PGN bits 16-17), PDU format (PF) bits 16-23, PDU
// specific (PS) bits 8-15, source address bits 0-7. PF below 240 is PDU1:
// PS is a destination address and not part of the PGN. PF 240 and up is
// PDU2: PS belongs to the PGN and the destination is global.
//
// A TPDUnit is one parameter group: PGN, name and its SPN placements
// (items) in order; a shared unit's items refer to definitions of the J1939
// database, a stand-alone unit (TPDUnit_independ) owns private copies.

#include <bexwall/bexwall_global.h>
#include <bexwall/j1939item.h>

#include <quillon/multiplexer.h>

#include <QList>
#include <QMultiHash>
#include <QString>
#include <QVector>

namespace NS_CANDriver {

class TCANdataID;

namespace N_j1939 {

// The addresses, channel and priority of a J1939 transmission.
struct RTrsConfig
{
    unsigned char source = 0;
    unsigned char target = 0;
    // 0 for "CAN 1", 1 for "CAN 2".
    unsigned char channel = 0;
    unsigned char priority = 0;
};

class BEXWALL_EXPORT TPDUnit : public NS_UTLib::IDetailGroup_multiplexer
{
public:
    TPDUnit(unsigned int pgn, QString const& name);
    // PGN, name and the group data; items are neither copied nor touched.
    TPDUnit(TPDUnit const& other);
    TPDUnit& operator=(TPDUnit const& other);
    ~TPDUnit() override;

    // The element "pgn": the group data, PGN and name; not the items.
    // Loading enters it (nothing happens when it is missing) and clears the
    // unit first.
    void save(NS_UTLib::TXmlWriter& writer) const override;
    void load(NS_UTLib::TXmlLoader& loader) override;
    int count() const override;
    void clear() override;
    TPUitem* at(int index) const override;
    TPUitem* value(int index) const override;
    TPDUnit* clone() const override;
    QString getName() const override;
    unsigned int getID() const override;
    void setName(QString const& name) override;
    void setID(unsigned int pgn) override;
    // "61444 [ 0xF004 ]".
    QString getTextOfFormatted() const override;
    using NS_UTLib::IDetailGroup_multiplexer::remove;

    // A new item placing `definition` at byte 0 bit 0, before `index` (a
    // negative index appends).
    TPUitem* insert(TDataDetail const* definition, int index = -1);
    // Unchecked index.
    void remove(int index);
    // Every item placing the definition.
    void remove(TDataDetail const* definition);
    // Moves every placement of `from` to `to`.
    void replaceDefinition(TDataDetail const* from, TDataDetail const* to);
    // Ascending byte * 10000 + bit; equal keys come out reversed.
    void sort();
    QList<TPUitem*> const& items() const { return m_items; }

    // Transport protocol: connection management and data transfer.
    static constexpr unsigned int PGN_TP_CM = 0xEC00;
    static constexpr unsigned int PGN_TP_DT = 0xEB00;

    // PDU2 when the PF part of a PGN (or of an identifier shifted right by
    // 8) is above 0xEF.
    static constexpr bool isPDU2(unsigned int pgnOrShiftedId) { return (pgnOrShiftedId & 0xFF00u) > 0xEF00u; }

    static constexpr unsigned int getPGNByCANid(unsigned int id)
    {
        return isPDU2(id >> 8) ? (id >> 8) & 0x3FFFFu : (id >> 8) & 0x3FF00u;
    }

    // PDU2: 255 (global); PDU1: the PS byte.
    static constexpr unsigned char DA(unsigned int id)
    {
        return isPDU2(id >> 8) ? 255 : static_cast<unsigned char>(id >> 8);
    }
    static constexpr unsigned char priority(unsigned int id) { return static_cast<unsigned char>((id >> 26) & 7u); }
    static void retvPGNAndDA(unsigned int& pgn, unsigned int& da, unsigned int id)
    {
        pgn = getPGNByCANid(id);
        da = DA(id);
    }
    // Empty when `pgn` is a valid PGN, else the reason.
    static QString isPGNValid(unsigned int pgn);
    // PDU2 ignores `da`. The caller passes a PGN of at most 0x3FFFF and a
    // priority of 0 to 7.
    static constexpr unsigned int formatToCANid(unsigned char prio, unsigned int pgn, unsigned char da,
                                                unsigned char sa)
    {
        return isPDU2(pgn) ? (unsigned(prio) << 26) | (pgn << 8) | sa
                           : (unsigned(prio) << 26) | ((pgn << 8) & 0x3FF0000u) | (unsigned(da) << 8) | sa;
    }

    static constexpr bool isMulDecl(unsigned int id) { return getPGNByCANid(id) == PGN_TP_CM; }
    static constexpr bool isMulData(unsigned int id) { return getPGNByCANid(id) == PGN_TP_DT; }

    // The identifier of a transport frame for the message `id`: its priority
    // and source address, PS = `da`, PF 0xEC for the announcement (`decl`)
    // or 0xEB for data, data-page bits 0. `da` is 0 to 255.
    static constexpr unsigned int buildMulpackIDByCANid(bool decl, unsigned int da, unsigned int id)
    {
        return (id & 0x1C0000FFu) | (da << 8) | (decl ? 0xEC0000u : 0xEB0000u);
    }

    // The identifier of the message with `pgn` that travelled under the
    // transport identifier `mulpackId`: priority and source address of the
    // transport frame; for a PDU1 PGN also its destination (PS).
    static constexpr unsigned int buildCANidByPGNAndMulpackID(unsigned int pgn, unsigned int mulpackId)
    {
        return isPDU2(pgn) ? (pgn << 8) | (mulpackId & 0x1C0000FFu)
                           : ((pgn << 8) & 0x3FF0000u) | (mulpackId & 0x1C00FFFFu);
    }

    // True when `data` is a request to send (byte 0 0x10) or a broadcast
    // announcement (0x20) of exactly 8 bytes; then `pgn` receives bytes 5 to
    // 7 (least significant first). Otherwise `pgn` is left alone.
    static bool numOfMulPDUnit(QVector<unsigned char> const& data, unsigned int& pgn);
    static bool numOfMulPDUnit(unsigned char const* data, int size, unsigned int& pgn);

    // Asks for target and source address (0 to 255, "0xFF" and "0x00" at
    // first), channel and priority (0 to 7). An address out of range is
    // shown and the dialog runs again with the entries kept. False when
    // cancelled; `answer` is then untouched.
    static bool showUserDialogForTrsConfig(QString const& targetLabel, QString const& sourceLabel, QString const& title,
                                           RTrsConfig& answer);

protected:
    // Records an item the unit now owns.
    void adopt(TPUitem* item, int index);
    void removeAt(int index);

    unsigned int m_pgn = 0;
    QString m_name;
    QMultiHash<TDataDetail const*, TPUitem*> m_table;
    QList<TPUitem*> m_items;
};

class BEXWALL_EXPORT TPDUnit_independ : public TPDUnit
{
public:
    TPDUnit_independ();
    // Private copies of the unit's items.
    explicit TPDUnit_independ(TPDUnit const* unit);
    // The parameter group of a CAN database message.
    explicit TPDUnit_independ(TCANdataID const* message);
    TPDUnit_independ(TPDUnit_independ const& other);
    TPDUnit_independ& operator=(TPDUnit_independ const& other);
    ~TPDUnit_independ() override;

    // The element "t_pdunit_independ": the "pgn" element, the item count
    // and one "d_<i>" per item with its stand-alone form. The one-argument
    // load reads it without a database.
    void save(NS_UTLib::TXmlWriter& writer) const override;
    void load(NS_UTLib::TXmlLoader& loader) override;
    TPDUnit_independ* clone() const override;
    virtual void load(NS_UTLib::TXmlLoader& loader, Tj1939db* db);

    void insert(TPUitem_independ* item);

private:
    void copyItemsFrom(TPDUnit const& other);
};

} // namespace N_j1939
} // namespace NS_CANDriver
