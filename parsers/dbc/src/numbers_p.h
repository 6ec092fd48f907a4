#pragma once

// Number literals of the DBC text.

#include <QtGlobal>

namespace NS_Nuvarix {
namespace N_Dbc {

// Decimal, or hexadecimal after 0x or 0X (a leading 0 is no octal mark).
// False when the text is no such integer or needs more than 64 bits. A value
// above the signed range is returned as its 64-bit pattern, with `above`
// set.
bool parseInteger(char const* text, int size, qint64& value, bool& above);

// A decimal real, with or without digits before the point; 0 when the text
// is no real, an infinity when it is too large.
double parseReal(char const* text, int size);

} // namespace N_Dbc
} // namespace NS_Nuvarix
