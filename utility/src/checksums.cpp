/*
 * Computes CRCs in several ways. Reflected 32- and 16-bit sums and a forward 32-bit sum use tables
 * built at compile time, and a per-thread table serves any reflected 32-bit polynomial. The CRC8,
 * CRC16 and CRC32 objects take a type number, look up a polynomial, start value and final XOR, and
 * fill their own highest-bit-first table in the constructor. The free functions apply no final
 * XOR, so those that take init can continue a sum across buffers when the previous result is
 * passed back in.
 */
#include <quillon/checksums.h>

#include <array>

namespace NS_UTLib {

namespace {

// Table of a reflected CRC: entry i is i shifted right 8 times, XORed with
// the reflected polynomial whenever a 1 falls out.
template <typename T>
constexpr std::array<T, 256> reflectedTable(T poly)
{
    std::array<T, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        T reg = static_cast<T>(i);
        // Eight shifts, one per bit, lowest bit first. Example: i = 0x80 reaches 1 after seven
        // shifts, and the eighth XORs in the polynomial, so entry 0x80 equals poly.
        for (int bit = 0; bit < 8; ++bit)
            reg = static_cast<T>((reg & 1) ? (reg >> 1) ^ poly : (reg >> 1));
        table[i] = reg;
    }
    return table;
}

// Table of a most-significant-bit-first CRC of `width` bits.
template <typename T>
constexpr std::array<T, 256> forwardTable(T poly, int width)
{
    std::array<T, 256> table{};
    const T top = static_cast<T>(T(1) << (width - 1));
    for (unsigned i = 0; i < 256; ++i) {
        // The byte enters under the register's top bit, so for width 8 it is not shifted at all.
        // Example: with width 32, entry 1 starts as 1 << 24 and reaches the top bit after seven
        // shifts; the eighth shift drops it and XORs in poly, so entry 1 equals poly.
        T reg = static_cast<T>(static_cast<T>(i) << (width - 8));
        for (int bit = 0; bit < 8; ++bit)
            reg = static_cast<T>((reg & top) ? static_cast<T>(reg << 1) ^ poly : static_cast<T>(reg << 1));
        table[i] = reg;
    }
    return table;
}

template <typename T>
void fillForwardTable(T (&out)[256], T poly, int width)
{
    const auto table = forwardTable<T>(poly, width);
    for (int i = 0; i < 256; ++i)
        out[i] = table[i];
}

template <typename T>
T runForward(T const (&table)[256], int width, T reg, unsigned char const* data, int len)
{
    for (int i = 0; i < len; ++i) {
        // The register's top byte is combined with the input byte. The cast after the left shift
        // drops whatever is pushed above width, so for width 8 only the table entry is left.
        const unsigned index = ((reg >> (width - 8)) ^ data[i]) & 0xFF;
        reg = static_cast<T>(static_cast<T>(reg << 8) ^ table[index]);
    }
    return reg;
}

// The tables are constants, built at compile time: any number of threads may
// compute at once.
constexpr auto kCrc32Reflected = reflectedTable<std::uint32_t>(0xEDB88320u);
// Used only to build the byte-split tables below.
constexpr auto kCrc16Reflected = reflectedTable<std::uint16_t>(0xA001u);
constexpr auto kCrc32Forward = forwardTable<std::uint32_t>(0x04C11DB7u, 32);

// Nibble table of the reflected 0xA001 polynomial: entry n is n run through 4 shifts.
constexpr std::array<std::uint16_t, 16> nibbleTable()
{
    std::array<std::uint16_t, 16> table{};
    for (unsigned n = 0; n < 16; ++n) {
        std::uint16_t reg = static_cast<std::uint16_t>(n);
        // Four shifts per entry, because each byte is fed in as two nibbles.
        for (int bit = 0; bit < 4; ++bit)
            reg = static_cast<std::uint16_t>((reg & 1) ? (reg >> 1) ^ 0xA001u : (reg >> 1));
        table[n] = reg;
    }
    return table;
}
constexpr auto kCrc16Nibble = nibbleTable();

// The MODBUS tables: high and low byte of each reflected-table entry.
struct ModbusTables
{
    std::array<std::uint8_t, 256> hi{};
    std::array<std::uint8_t, 256> lo{};
};
constexpr ModbusTables modbusTables()
{
    ModbusTables t{};
    for (int i = 0; i < 256; ++i) {
        t.hi[i] = static_cast<std::uint8_t>(kCrc16Reflected[i] >> 8);
        t.lo[i] = static_cast<std::uint8_t>(kCrc16Reflected[i] & 0xFF);
    }
    return t;
}
constexpr ModbusTables kModbus = modbusTables();

} // namespace

// The register's low byte, XORed with the input byte, picks the entry, and the register moves down
// 8 bits. There is no final XOR, and len <= 0 returns init.
unsigned int __utlib_xxx_aaa__(unsigned char const* data, int len, unsigned int init)
{
    unsigned int reg = init;
    for (int i = 0; i < len; ++i)
        reg = (reg >> 8) ^ kCrc32Reflected[(reg ^ data[i]) & 0xFF];
    return reg;
}

// The same reflected 0xA001 CRC as the bitwise routine after it, done four bits at a time: each
// byte's low nibble first, then its high nibble, each through the 16-entry table. For equal init
// the two routines give equal results.
unsigned short __utlib_xxx_16_1010__(unsigned char const* data, int len, unsigned short init)
{
    unsigned short reg = init;
    for (int i = 0; i < len; ++i) {
        reg = static_cast<unsigned short>((reg >> 4) ^ kCrc16Nibble[(reg ^ data[i]) & 0x0F]);
        reg = static_cast<unsigned short>((reg >> 4) ^ kCrc16Nibble[(reg ^ (data[i] >> 4)) & 0x0F]);
    }
    return reg;
}

// The byte is XORed into the low end of the register, then eight single shifts follow, each XORing
// in 0xA001 whenever a 1 drops out.
unsigned short __utlib_xxx_16_1011__(unsigned char const* data, int len, unsigned short init)
{
    unsigned short reg = init;
    for (int i = 0; i < len; ++i) {
        reg ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            reg = static_cast<unsigned short>((reg & 1) ? (reg >> 1) ^ 0xA001u : (reg >> 1));
    }
    return reg;
}

// Keeps the register as two bytes, starting from 0xFFFF. The entry's low byte, XORed with the old
// high byte, becomes the new low byte, and the entry's high byte becomes the new high byte. This
// equals the bitwise routine above with init 0xFFFF; an empty input gives 0xFFFF.
unsigned short CRYP_CRC16_MODBUS(unsigned char const* data, int len)
{
    unsigned char hi = 0xFF;
    unsigned char lo = 0xFF;
    for (int i = 0; i < len; ++i) {
        const unsigned index = (lo ^ data[i]) & 0xFF;
        lo = static_cast<unsigned char>(hi ^ kModbus.lo[index]);
        hi = kModbus.hi[index];
    }
    return static_cast<unsigned short>((hi << 8) | lo);
}

unsigned int CRYP_CRC32_ANY(unsigned char const* data, int len, unsigned int reflectedPoly, unsigned int init)
{
    // Each thread keeps the table of the last polynomial it used, so callers
    // with different polynomials never disturb each other.
    thread_local unsigned int cachedPoly = 0;
    thread_local std::array<std::uint32_t, 256> table{};
    thread_local bool built = false;
    // An empty input returns init before any table is built.
    if (len <= 0)
        return init;
    // The built flag tells the first call apart, so a polynomial of 0 still gets a table. The
    // polynomial must already be in its lowest-bit-first form. Alternating polynomials within one
    // thread rebuild the table on every call.
    if (!built || cachedPoly != reflectedPoly) {
        table = reflectedTable<std::uint32_t>(reflectedPoly);
        cachedPoly = reflectedPoly;
        built = true;
    }
    unsigned int reg = init;
    for (int i = 0; i < len; ++i)
        reg = (reg >> 8) ^ table[(reg ^ data[i]) & 0xFF];
    return reg;
}

// Highest bit first: the register's top byte, XORed with the input byte, picks the entry, and the
// register moves up 8 bits. The caller gives init, and there is no final XOR.
unsigned int __utlib_xxx_bbb__(unsigned char const* data, int len, unsigned int init)
{
    unsigned int reg = init;
    for (int i = 0; i < len; ++i)
        reg = (reg << 8) ^ kCrc32Forward[((reg >> 24) ^ data[i]) & 0xFF];
    return reg;
}

namespace {

// Each set holds the polynomial without its top term, the start value, and the value XORed onto
// the final register.
struct Params8
{
    std::uint8_t poly, init, xorout;
};
struct Params16
{
    std::uint16_t poly, init, xorout;
};
struct Params32
{
    std::uint32_t poly, init, xorout;
};

// Several type numbers share a set. Any number not listed gets polynomial 0x07 with a zero start
// value and zero final XOR.
Params8 crc8Params(int type)
{
    switch (type) {
    case 1: return {0x2F, 0xFF, 0xFF};
    case 2: return {0x9B, 0xFF, 0x00};
    case 3: return {0x39, 0x00, 0x00};
    case 4: return {0xD5, 0x00, 0x00};
    case 5:
    case 6: return {0x1D, 0xFF, 0x00};
    case 7: return {0x1D, 0x00, 0x00};
    case 8: return {0x49, 0x00, 0xFF};
    case 9: return {0x1D, 0xFD, 0x00};
    case 10: return {0x07, 0x00, 0x55};
    case 11:
    case 16: return {0x9B, 0x00, 0x00};
    case 12: return {0x31, 0x00, 0x00};
    case 13: return {0x2F, 0x00, 0x00};
    case 14: return {0x07, 0xFF, 0x00};
    case 15: return {0x1D, 0xFF, 0xFF};
    default: return {0x07, 0x00, 0x00};
    }
}

Params16 crc16Params(int type)
{
    switch (type) {
    case 0:
    case 1:
    case 40:
    case 41:
    case 42:
    case 43: return {0x1021, 0x0000, 0x0000};
    case 2:
    case 24: return {0x1021, 0xFFFF, 0x0000};
    case 6: return {0x1021, 0x1D0F, 0x0000};
    case 10: return {0xC867, 0xFFFF, 0x0000};
    case 11:
    case 35: return {0x8005, 0xFFFF, 0x0000};
    case 12: return {0x8005, 0x800D, 0x0000};
    case 13: return {0x0589, 0x0000, 0x0001};
    case 14: return {0x0589, 0x0000, 0x0000};
    case 15:
    case 16: return {0x3D65, 0x0000, 0xFFFF};
    case 17:
    case 18:
    case 19:
    case 20:
    case 36:
    case 37:
    case 38:
    case 39: return {0x1021, 0xFFFF, 0xFFFF};
    case 21: return {0x1021, 0x0000, 0xFFFF};
    case 22: return {0x6F63, 0x0000, 0x0000};
    case 23: return {0x8005, 0x0000, 0xFFFF};
    case 25: return {0x5935, 0x0000, 0x0000};
    case 26: return {0x755B, 0x0000, 0x0000};
    case 27:
    case 28: return {0x1DCF, 0xFFFF, 0xFFFF};
    case 29: return {0x1021, 0xB2AA, 0x0000};
    case 30: return {0x8BB7, 0x0000, 0x0000};
    case 31: return {0xA097, 0x0000, 0x0000};
    case 32: return {0x1021, 0x89EC, 0x0000};
    case 33: return {0x8005, 0xFFFF, 0xFFFF};
    case 34: return {0x1021, 0xC6C6, 0x0000};
    default: return {0x8005, 0x0000, 0x0000}; // 3, 4, 5, 7, 8, 9 and above 43
    }
}

Params32 crc32Params(int type)
{
    switch (type) {
    case 7: return {0xF4ACFB13u, 0xFFFFFFFFu, 0xFFFFFFFFu};
    case 8: return {0x1EDC6F41u, 0xFFFFFFFFu, 0xFFFFFFFFu};
    case 9: return {0xA833982Bu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    case 10:
    case 14: return {0x04C11DB7u, 0xFFFFFFFFu, 0x00000000u};
    case 11:
    case 12: return {0x04C11DB7u, 0x00000000u, 0xFFFFFFFFu};
    case 13: return {0x814141ABu, 0x00000000u, 0x00000000u};
    case 15: return {0x000000AFu, 0x00000000u, 0x00000000u};
    default: return {0x04C11DB7u, 0xFFFFFFFFu, 0xFFFFFFFFu}; // 0 to 6 and above 15
    }
}

} // namespace

// Looks up the type's parameters and fills this object's own table from them, so calc needs no
// further setup.
CRC8::CRC8(int CRC8_TYPE)
{
    const Params8 p = crc8Params(CRC8_TYPE);
    poly = p.poly;
    init = p.init;
    xorout = p.xorout;
    fillForwardTable<std::uint8_t>(table, poly, width);
}

// Starts from the stored init on every call and runs the bytes highest bit first, reflecting
// neither input nor output, then XORs xorout. For len <= 0 the result is init ^ xorout.
std::uint8_t CRC8::calc(unsigned char const* data, int len) const
{
    return static_cast<std::uint8_t>(runForward<std::uint8_t>(table, width, init, data, len) ^ xorout);
}

CRC16::CRC16(int CRC16_TYPE)
{
    const Params16 p = crc16Params(CRC16_TYPE);
    poly = p.poly;
    init = p.init;
    xorout = p.xorout;
    fillForwardTable<std::uint16_t>(table, poly, width);
}

std::uint16_t CRC16::calc(unsigned char const* data, int len) const
{
    return static_cast<std::uint16_t>(runForward<std::uint16_t>(table, width, init, data, len) ^ xorout);
}

CRC32::CRC32(int CRC32_TYPE)
{
    const Params32 p = crc32Params(CRC32_TYPE);
    poly = p.poly;
    init = p.init;
    xorout = p.xorout;
    fillForwardTable<std::uint32_t>(table, poly, width);
}

std::uint32_t CRC32::calc(unsigned char const* data, int len) const
{
    return runForward<std::uint32_t>(table, width, init, data, len) ^ xorout;
}

} // namespace NS_UTLib
