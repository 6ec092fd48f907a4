#pragma once

// Cyclic-redundancy checks: free functions over a byte buffer and table
// classes that hold one CRC variant chosen by a type number.

#include <quillon/quillon_global.h>

#include <cstdint>

namespace NS_UTLib {

// CRC-32, reflected, polynomial 0xEDB88320, no final XOR.
QUILLON_EXPORT unsigned int __utlib_xxx_aaa__(unsigned char const* data, int len, unsigned int init);
// CRC-16, reflected, polynomial 0xA001, a nibble at a time; no final XOR.
QUILLON_EXPORT unsigned short __utlib_xxx_16_1010__(unsigned char const* data, int len, unsigned short init);
// The same CRC-16 computed bit by bit.
QUILLON_EXPORT unsigned short __utlib_xxx_16_1011__(unsigned char const* data, int len, unsigned short init);
// CRC-16/MODBUS.
QUILLON_EXPORT unsigned short CRYP_CRC16_MODBUS(unsigned char const* data, int len);
// Reflected CRC-32 with any polynomial, given in reflected form; no final XOR.
QUILLON_EXPORT unsigned int CRYP_CRC32_ANY(unsigned char const* data, int len, unsigned int reflectedPoly,
                                           unsigned int init);
// CRC-32, most significant bit first, polynomial 0x04C11DB7, no final XOR.
QUILLON_EXPORT unsigned int __utlib_xxx_bbb__(unsigned char const* data, int len, unsigned int init);

// Parameters and most-significant-bit-first lookup table of one CRC variant.
// `calc` runs a buffer through the table: register starts at `init`, no
// reflection, `xorout` applied at the end.
struct QUILLON_EXPORT CRC8
{
    explicit CRC8(int CRC8_TYPE);
    std::uint8_t calc(unsigned char const* data, int len) const;

    std::uint8_t poly;
    std::uint8_t init;
    std::uint8_t xorout;
    std::uint8_t table[256];
    std::int32_t width = 8;
    std::int32_t topbit = 0x80;
};

struct QUILLON_EXPORT CRC16
{
    explicit CRC16(int CRC16_TYPE);
    std::uint16_t calc(unsigned char const* data, int len) const;

    std::uint16_t poly;
    std::uint16_t init;
    std::uint16_t xorout;
    std::uint16_t table[256];
    std::int32_t width = 16;
    std::int32_t topbit = 0x8000;
};

struct QUILLON_EXPORT CRC32
{
    explicit CRC32(int CRC32_TYPE);
    std::uint32_t calc(unsigned char const* data, int len) const;

    std::uint32_t poly;
    std::uint32_t init;
    std::uint32_t xorout;
    std::uint32_t table[256];
    std::int32_t width = 32;
    std::uint32_t topbit = 0x80000000u;
};

} // namespace NS_UTLib
