#pragma once

// The textual forms the suite accepts in its input fields (identifiers,
// integers, floats, CAN identifiers, byte lists, IPv4 addresses, diagnostic
// trouble codes) as QRegExp pattern texts, and tests that match a whole text
// against them. Input widgets install the texts as validators; number parsing
// uses the tests.

#include <quillon/quillon_global.h>

#include <QString>

namespace NS_UTLib {

class QUILLON_EXPORT RRegExp
{
public:
    RRegExp() = delete;

    // Pattern texts, built once and kept for the life of the program.
    static QString REG_ID();
    static QString REG_HEX();
    static QString REG_BIN();
    static QString REG_FLOAT();
    static QString REG_FLOAT_PLUS();
    static QString REG_INT_NORMAL();
    static QString REG_INT_NORMAL_PLUS();
    static QString REG_INT_NORMAL_MINUS();
    static QString REG_INT_ALL();
    static QString REG_INT_ALL_PLUS();
    // min to max integer items, each followed by at least one blank.
    static QString REG_BYTE_ARRAY(int min, int max);
    static QString REG_ANY_NOT_EMPTY();
    static QString REG_ANY_CAN_EMPTY();
    static QString REG_CAN_ID();
    static QString REG_CAN_ID_STAND();
    static QString REG_CAN_ID_EXTEND();
    static QString REG_NUMBER_ALL();
    static QString REG_NUMBER_NORMAL();
    static QString REG_ARRAY();
    static QString REG_PCODE();
    static QString REG_ETH_IP();

    // Whole-text tests. Each thread keeps its own compiled expressions, so
    // the tests may be called from any thread.
    static bool isID(QString const& text);
    static bool isArray(QString const& text);
    static bool isFloat(QString const& text);
    static bool isIntAll(QString const& text);
    static bool isIntAllPlus(QString const& text);
    static bool isIntNormal(QString const& text);
    static bool isIntNormalPlus(QString const& text);
    static bool isIntNormalMinus(QString const& text);
    static bool isNumberAll(QString const& text);
    static bool isNumberNormal(QString const& text);
    static bool isCANid(QString const& text);
    static bool isCANidWithFormat(QString const& text, bool extended);
    static bool isPCode(QString const& text);
    // With width 1..64 the text must hold exactly that many binary digits.
    static bool isBin(QString const& text, int width);
    // With width 1..16 the text may hold at most that many hex digits.
    static bool isHex(QString const& text, int width);
    // The last item needs no trailing blank.
    static bool isByteArray(QString const& text, int min, int max);

    static bool isCANidValid(quint32 id, bool extended);
    // A "0x" hexadecimal identifier within the standard or extended range;
    // its value goes to `out` when given.
    static bool isCANidWithBoundCheck(QString const& text, bool extended, quint32* out);
};

} // namespace NS_UTLib
