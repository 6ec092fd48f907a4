#pragma once

// Address and number texts of the J1939 value display and the input dialogs
// for hexadecimal numbers and Ethernet addresses.

#include <QString>

namespace NS_UTLib {

// An IPv4 address held most significant byte first, as "a.b.c.d".
inline QString ethIP2Text(unsigned int address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg((address >> 24) & 0xFFu)
        .arg((address >> 16) & 0xFFu)
        .arg((address >> 8) & 0xFFu)
        .arg(address & 0xFFu);
}

// "0x" and the value in upper-case hexadecimal, padded with zeros to `width`
// as a Qt field width (positive pads on the left); a longer number is never
// cut.
inline QString uint2HexText(unsigned long long value, int width)
{
    return QStringLiteral("0x%1").arg(QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper());
}

} // namespace NS_UTLib
