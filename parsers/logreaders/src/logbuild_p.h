#pragma once

// The builders and scanner-state hooks the readers' scanners and grammars
// call. They belong to this library alone: none is exported, so they never
// bind to the namesakes of the other parser libraries.

#include <gantrel/gantrel.h>
#include <gantrel/logast.h>

#include "astpool_p.h"

#include <utility>

namespace NS_Gantrel {

// Each builder makes its node in the reader's pool, registers it with the
// reader and calls init() last.

namespace N_Build {

template <class T, class... Args>
inline T* build(TGantrel* reader, Args&&... args)
{
    T* node = reader->astPool().make<T>(std::forward<Args>(args)...);
    node->TAst::setGantrel(reader); // no class adds to it
    reader->appendAst(node);
    return node;
}

template <class T>
inline T* buildNumber(int row, int column, char const* text, int size, TGantrel* reader)
{
    T* node = N_Build::build<T>(reader, row, column);
    node->setText(text, size);
    node->init();
    return node;
}

} // namespace N_Build

inline TAstFlag* newAstFlag(int row, int column, char const* text, int size, TGantrel* reader)
{
    TAstFlag* node = N_Build::build<TAstFlag>(reader, row, column);
    node->setText(text, size);
    node->init();
    return node;
}

inline TAstAtLex* newAstLocation(int row, int column, TGantrel* reader)
{
    TAstAtLex* node = N_Build::build<TAstAtLex>(reader, row, column);
    node->init();
    return node;
}

inline TAstTextual* newAstTextual(int row, int column, TGantrel* reader)
{
    TAstTextual* node = N_Build::build<TAstTextual>(reader, row, column);
    node->init();
    return node;
}

inline void appendToAstTextual(char const* text, int size, TAstTextual* node)
{
    node->append(text, size);
}

inline TAstNum_uintval_dec* newAstNum_uintval_dec(int row, int column, char const* text, int size, TGantrel* reader)
{
    return N_Build::buildNumber<TAstNum_uintval_dec>(row, column, text, size, reader);
}

inline TAstNum_uintval_hex* newAstNum_uintval_hex(int row, int column, char const* text, int size, TGantrel* reader)
{
    return N_Build::buildNumber<TAstNum_uintval_hex>(row, column, text, size, reader);
}

inline TAstNum_fltval* newAstNum_fltval(int row, int column, char const* text, int size, TGantrel* reader)
{
    return N_Build::buildNumber<TAstNum_fltval>(row, column, text, size, reader);
}

inline TAstCANid* newAstCANid(bool extended, TAstNum_uintval const* number, TGantrel* reader)
{
    TAstCANid* node = N_Build::build<TAstCANid>(reader, extended, number);
    node->init();
    return node;
}

inline TAstByteArray* newAstByteArray(TAstAtLex const* first, TGantrel* reader)
{
    TAstByteArray* node = N_Build::build<TAstByteArray>(reader, first);
    node->init();
    return node;
}

inline void appendToAstByteArray(TAstNum_uintval const* item, TAstByteArray* list, TGantrel* reader)
{
    if (!list->append(item))
        reader->dropNewestAst();
}

inline TAstMsgDrct* newAstMsgDrct(int row, int column, bool rx, TGantrel* reader)
{
    TAstMsgDrct* node = N_Build::build<TAstMsgDrct>(reader, row, column, rx);
    node->init();
    return node;
}

inline void byteAreaInitial(TGantrel* reader)
{
    reader->setByteArea(true);
}
inline void byteAreaDispose(TGantrel* reader)
{
    reader->setByteArea(false);
}
inline int isByteArea(TGantrel* reader)
{
    return reader->isByteArea() ? 1 : 0;
}
// The rest of the line from `from` (the scanner's place in it) is read as
// blanks.
// A user text as the log savers write it, "## " text " ": the one blank
// on each side that the saver adds is not part of the text.
QString userTextOf(QByteArray const& bytes);

inline void skiplex(TGantrel* reader, int from)
{
    reader->skipRestOfLine(from);
}

// Digit values of the bytes (0-9, a-f and A-F); 99 for what is no digit.
struct RDigitTable
{
    unsigned char value[256];
    constexpr RDigitTable()
        : value()
    {
        for (int c = 0; c < 256; ++c)
            value[c] = 99;
        for (int c = '0'; c <= '9'; ++c)
            value[c] = static_cast<unsigned char>(c - '0');
        for (int c = 'a'; c <= 'f'; ++c)
            value[c] = static_cast<unsigned char>(c - 'a' + 10);
        for (int c = 'A'; c <= 'F'; ++c)
            value[c] = static_cast<unsigned char>(c - 'A' + 10);
    }
};
constexpr RDigitTable digitTable;

inline unsigned digitValue(char c)
{
    return digitTable.value[static_cast<unsigned char>(c)];
}

// Integer text of one base (no sign, no blanks, no prefix) into `value`;
// false when a character is no digit of the base or the value leaves the
// signed 64-bit range.
bool parseInteger(char const* text, int size, int base, qint64& value);

// Seconds written as digits "." digits into microseconds, rounded to the
// nearest one, halves away from zero; saturates at the 64-bit limit.
qint64 secondsTextToMicros(char const* text, int size);

} // namespace NS_Gantrel
