#pragma once

// The builders and scanner-state hooks the readers' scanners and grammars
// call. They belong to this library alone: none is exported, so they never
// bind to the namesakes of the other parser libraries.

#include <gantrel/gantrel.h>
#include <gantrel/logast.h>

namespace NS_Gantrel {

TAstFlag* newAstFlag(int row, int column, char const* text, int size, TGantrel* reader);
TAstAtLex* newAstLocation(int row, int column, TGantrel* reader);
TAstTextual* newAstTextual(int row, int column, TGantrel* reader);
void appendToAstTextual(char const* text, int size, TAstTextual* node);
TAstNum_uintval_dec* newAstNum_uintval_dec(int row, int column, char const* text, int size, TGantrel* reader);
TAstNum_uintval_hex* newAstNum_uintval_hex(int row, int column, char const* text, int size, TGantrel* reader);
TAstNum_fltval* newAstNum_fltval(int row, int column, char const* text, int size, TGantrel* reader);
TAstCANid* newAstCANid(bool extended, TAstNum_uintval const* number, TGantrel* reader);
TAstByteArray* newAstByteArray(TAstAtLex const* first, TGantrel* reader);
// Appends an item the scanner has just built (the reader's newest node); an
// item the list cannot keep is freed at once.
void appendToAstByteArray(TAstNum_uintval const* item, TAstByteArray* list, TGantrel* reader);
TAstMsgDrct* newAstMsgDrct(int row, int column, bool rx, TGantrel* reader);

inline void byteAreaInitial(TGantrel* reader) { reader->setByteArea(true); }
inline void byteAreaDispose(TGantrel* reader) { reader->setByteArea(false); }
inline int isByteArea(TGantrel* reader) { return reader->isByteArea() ? 1 : 0; }
// The rest of the line from `from` (the scanner's place in it) is read as
// blanks.
inline void skiplex(TGantrel* reader, int from) { reader->skipRestOfLine(from); }

// Integer text of one base (no sign, no blanks, no prefix) into `value`;
// false when a character is no digit of the base or the value leaves the
// signed 64-bit range.
bool parseInteger(char const* text, int size, int base, qint64& value);

// Seconds written as digits "." digits into microseconds, rounded to the
// nearest one, halves away from zero; saturates at the 64-bit limit.
qint64 secondsTextToMicros(char const* text, int size);

} // namespace NS_Gantrel
