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

#include <bexwall/bexwall_global.h>

#include <QString>
#include <QVector>

namespace NS_CANDriver {
namespace N_j1939 {

class BEXWALL_EXPORT TPDUnit
{
public:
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
};

} // namespace N_j1939
} // namespace NS_CANDriver
