#pragma once

// Number literals of the DBC text.

#include <QtGlobal>

namespace NS_Nuvarix {
namespace N_Dbc {

// Decimal, or hexadecimal after 0x or 0X (a leading 0 is no octal mark).
// False when the text is no such integer or does not fit: decimal beyond
// the signed 64-bit range, hexadecimal beyond 64 bits.
bool parseInteger(char const* text, int size, qint64& value);

// A decimal real, with or without digits before the point; 0 when the text
// is no real, an infinity when it is too large.
double parseReal(char const* text, int size);

} // namespace N_Dbc
} // namespace NS_Nuvarix
