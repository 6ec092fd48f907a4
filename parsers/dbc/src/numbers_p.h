#pragma once

// Number and string literals of the DBC text.

#include <QString>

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

// A string literal as DBC writes it, between its double quotes: a quote
// inside as backslash-quote. The text the scanner read from a literal gives
// the literal back as written (but for carriage returns and zero bytes,
// which the scanner drops).
QString dbcString(QString const& text);

} // namespace N_Dbc
} // namespace NS_Nuvarix
