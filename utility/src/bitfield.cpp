#include <quillon/bitfield.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// kMask[k]: the k lowest bits of a byte.
constexpr unsigned char kMask[9] = {0x00, 0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F, 0xFF};

// Little-endian fields continue at higher byte indices, big-endian ones at
// lower indices; byte k of a field (k = 0 holding its least significant bits)
// is therefore at B + k or B - k.
struct RLsb
{
    static bool fits(int bytePos, int lenBytes, int size) { return bytePos >= 0 && bytePos <= size - lenBytes; }
    static int at(int bytePos, int k) { return bytePos + k; }
};

struct RMsb
{
    static bool fits(int bytePos, int lenBytes, int size) { return bytePos >= lenBytes - 1 && bytePos < size; }
    static int at(int bytePos, int k) { return bytePos - k; }
};

// Both are computed in 64 bits so that any stored pair of ints is safe to
// pass; only positions 0..7 and lengths from 0 give meaningful counts.
inline int lenNullOf(int bitPos, int len)
{
    const long long free = 8 - static_cast<long long>(bitPos);
    if (free > len)
        return int(free - len);
    const long long r = (free - len) % 8;
    return int(r < 0 ? r + 8 : r);
}

inline int lenByteOf(int bitPos, int len)
{
    // Whole bytes for a count of bits, rounded up.
    auto bytesFor = [](long long bits) { return bits <= 0 ? 0 : bits / 8 + (bits % 8 != 0); };
    if (bitPos == 0)
        return int(bytesFor(len));
    const long long free = 8 - static_cast<long long>(bitPos);
    const long long inFirst = free < len ? free : len;
    return int(1 + bytesFor(len - inFirst));
}

// Positions and lengths may come unchecked from files (or a caller may pass
// byte counts that do not belong to the field): nothing is read or written
// unless it lies inside the payload, and the integer path only runs for what
// the 8-byte accumulator can hold.
inline bool isField(int bitPos, int len, int lenBytes)
{
    return len > 0 && bitPos >= 0 && bitPos <= 7 && lenBytes >= 1;
}

inline bool isHoldable(int len, int lenBytes, int lenNull)
{
    return len <= 32 && lenBytes <= 8 && lenNull >= 0 && lenNull <= 7;
}

inline bool isFloat64Position(int bitPos, int len, int lenBytes)
{
    return bitPos == 0 && len == 64 && lenBytes == 8;
}

template <class Order>
std::uint64_t accumulate(int bytePos, int lenBytes, int lenNull, unsigned char const* data)
{
    std::uint64_t acc = 0;
    for (int k = 0; k < lenBytes - 1; ++k)
        acc |= std::uint64_t(data[Order::at(bytePos, k)]) << (8 * k);
    acc |= std::uint64_t(data[Order::at(bytePos, lenBytes - 1)] & kMask[8 - lenNull]) << (8 * (lenBytes - 1));
    return acc;
}

template <class Order>
double readFloat64(int bytePos, unsigned char const* data)
{
    std::uint64_t bits = 0;
    for (int k = 0; k < 8; ++k)
        bits |= std::uint64_t(data[Order::at(bytePos, k)]) << (8 * k);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

template <class Order>
double decode(int bytePos, int bitPos, int len, double factor, double offset, EBsNumType type, int lenBytes,
              int lenNull, unsigned char const* data, int size)
{
    if (!isField(bitPos, len, lenBytes) || !Order::fits(bytePos, lenBytes, size))
        return 0.0;
    if (type == BS_FLOAT64) {
        if (!isFloat64Position(bitPos, len, lenBytes))
            return offset;
        return readFloat64<Order>(bytePos, data) * factor + offset;
    }
    if (!isHoldable(len, lenBytes, lenNull))
        return 0.0;
    const std::uint32_t raw = std::uint32_t(accumulate<Order>(bytePos, lenBytes, lenNull, data) >> bitPos);
    switch (type) {
    case BS_UINT: return offset + double(raw) * factor;
    case BS_FLOAT32: {
        float f;
        std::memcpy(&f, &raw, sizeof f);
        return double(f) * factor + offset;
    }
    default: {
        std::int64_t r = raw;
        if (raw & (std::uint32_t(1) << (len - 1)))
            r -= std::int64_t(1) << len;
        return offset + double(r) * factor;
    }
    }
}

inline double decodeMsb(int bytePos, int bitPos, int len, double factor, double offset, EBsNumType type, int lenBytes,
                        int lenNull, unsigned char const* data, int size)
{
    // Only this order gives 0.0 for a zero factor; little-endian gives the offset.
    if (factor == 0.0)
        return 0.0;
    return decode<RMsb>(bytePos, bitPos, len, factor, offset, type, lenBytes, lenNull, data, size);
}

template <class Order>
unsigned long long rawval(int bytePos, int bitPos, int len, unsigned char const* data, int size)
{
    const int lenBytes = lenByteOf(bitPos, len);
    const int lenNull = lenNullOf(bitPos, len);
    if (!isField(bitPos, len, lenBytes) || !isHoldable(len, lenBytes, lenNull) || !Order::fits(bytePos, lenBytes, size))
        return 0;
    return accumulate<Order>(bytePos, lenBytes, lenNull, data) >> bitPos;
}

template <class Order>
void encode(double value, int bytePos, int bitPos, int len, double factor, double offset, EBsNumType type, int lenBytes,
            int lenNull, unsigned char* data, int size)
{
    if (factor == 0.0 || !isField(bitPos, len, lenBytes) || !Order::fits(bytePos, lenBytes, size))
        return;
    const double v = (value - offset) / factor;
    if (type == BS_FLOAT64) {
        if (!isFloat64Position(bitPos, len, lenBytes))
            return;
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int k = 0; k < 8; ++k)
            data[Order::at(bytePos, k)] = static_cast<unsigned char>(bits >> (8 * k));
        return;
    }
    if (!isHoldable(len, lenBytes, lenNull))
        return;

    std::uint64_t raw;
    if (type == BS_FLOAT32) {
        const float f = static_cast<float>(v);
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        raw = bits;
    } else {
        // Rounds in the current floating-point mode: halves to even by default.
        raw = static_cast<std::uint64_t>(std::llrint(v));
    }

    const std::uint64_t s = raw << bitPos;
    const int lowBits = len < 8 - bitPos ? len : 8 - bitPos;
    const unsigned char lowMask = static_cast<unsigned char>(kMask[lowBits] << bitPos);
    unsigned char& low = data[Order::at(bytePos, 0)];
    low = static_cast<unsigned char>((low & ~lowMask) | (s & lowMask));
    if (lenBytes >= 2) {
        const unsigned char highMask = kMask[8 - lenNull];
        unsigned char& high = data[Order::at(bytePos, lenBytes - 1)];
        high = static_cast<unsigned char>((high & ~highMask) | ((s >> (8 * (lenBytes - 1))) & highMask));
    }
    for (int k = 1; k < lenBytes - 1; ++k)
        data[Order::at(bytePos, k)] = static_cast<unsigned char>(s >> (8 * k));
}

inline double clampInteger(double value, EBsNumType type, double max, double min)
{
    if (type == BS_FLOAT32 || type == BS_FLOAT64)
        return value;
    // With a negative factor the top of the raw range is the bottom of the
    // physical one.
    if (min > max)
        std::swap(min, max);
    if (value > max)
        return max;
    if (min > value)
        return min;
    return value;
}

} // namespace

int len_null(int bitPos, int len)
{
    return lenNullOf(bitPos, len);
}

int len_byte(int bitPos, int len)
{
    return lenByteOf(bitPos, len);
}

double byte_array_value_lsb2(int bytePos, int bitPos, int len, double factor, double offset, EBsNumType type,
                             int lenBytes, int lenNull, unsigned char const* data, int size)
{
    return decode<RLsb>(bytePos, bitPos, len, factor, offset, type, lenBytes, lenNull, data, size);
}

double byte_array_value_msb2(int bytePos, int bitPos, int len, double factor, double offset, EBsNumType type,
                             int lenBytes, int lenNull, unsigned char const* data, int size)
{
    return decodeMsb(bytePos, bitPos, len, factor, offset, type, lenBytes, lenNull, data, size);
}

double byte_array_value_lsb(int bytePos, int bitPos, int len, double factor, double offset, EBsNumType type,
                            unsigned char const* data, int size)
{
    return decode<RLsb>(bytePos, bitPos, len, factor, offset, type, lenByteOf(bitPos, len), lenNullOf(bitPos, len),
                        data, size);
}

double byte_array_value_msb(int bytePos, int bitPos, int len, double factor, double offset, EBsNumType type,
                            unsigned char const* data, int size)
{
    return decodeMsb(bytePos, bitPos, len, factor, offset, type, lenByteOf(bitPos, len), lenNullOf(bitPos, len), data,
                     size);
}

void byte_array_fill_lsb2(double value, int bytePos, int bitPos, int len, double factor, double offset, EBsNumType type,
                          int lenBytes, int lenNull, unsigned char* data, int size)
{
    encode<RLsb>(value, bytePos, bitPos, len, factor, offset, type, lenBytes, lenNull, data, size);
}

void byte_array_fill_msb2(double value, int bytePos, int bitPos, int len, double factor, double offset, EBsNumType type,
                          int lenBytes, int lenNull, unsigned char* data, int size)
{
    encode<RMsb>(value, bytePos, bitPos, len, factor, offset, type, lenBytes, lenNull, data, size);
}

void byte_array_fill_lsb3(double value, int bytePos, int bitPos, int len, double factor, double offset, EBsNumType type,
                          int lenBytes, int lenNull, double max, double min, unsigned char* data, int size)
{
    encode<RLsb>(clampInteger(value, type, max, min), bytePos, bitPos, len, factor, offset, type, lenBytes, lenNull,
                 data, size);
}

void byte_array_fill_msb3(double value, int bytePos, int bitPos, int len, double factor, double offset, EBsNumType type,
                          int lenBytes, int lenNull, double max, double min, unsigned char* data, int size)
{
    encode<RMsb>(clampInteger(value, type, max, min), bytePos, bitPos, len, factor, offset, type, lenBytes, lenNull,
                 data, size);
}

void byte_array_fill_lsb(double value, int bytePos, int bitPos, int len, double factor, double offset, EBsNumType type,
                         unsigned char* data, int size)
{
    encode<RLsb>(value, bytePos, bitPos, len, factor, offset, type, lenByteOf(bitPos, len), lenNullOf(bitPos, len),
                 data, size);
}

void byte_array_fill_msb(double value, int bytePos, int bitPos, int len, double factor, double offset, EBsNumType type,
                         unsigned char* data, int size)
{
    encode<RMsb>(value, bytePos, bitPos, len, factor, offset, type, lenByteOf(bitPos, len), lenNullOf(bitPos, len),
                 data, size);
}

unsigned long long byte_array_rawval_lsb(int bytePos, int bitPos, int len, unsigned char const* data, int size)
{
    return rawval<RLsb>(bytePos, bitPos, len, data, size);
}

unsigned long long byte_array_rawval_msb(int bytePos, int bitPos, int len, unsigned char const* data, int size)
{
    return rawval<RMsb>(bytePos, bitPos, len, data, size);
}

TBitFieldDecoder::TBitFieldDecoder(bool bigEndian, int bytePos, int bitPos, int len, double factor, double offset,
                                   EBsNumType type)
    : m_bigEndian(bigEndian)
{
    // Whatever the general codec answers without reading a bit stays a
    // constant: 0.0 always, or the offset once the payload is large enough.
    if (bigEndian && factor == 0.0)
        return;
    const int lenBytes = lenByteOf(bitPos, len);
    const int lenNull = lenNullOf(bitPos, len);
    if (!isField(bitPos, len, lenBytes))
        return;
    // The size checks of RLsb::fits and RMsb::fits, with the part that does
    // not depend on the payload taken here.
    long long need;
    long long low;
    if (bigEndian) {
        if (bytePos < lenBytes - 1)
            return;
        need = static_cast<long long>(bytePos) + 1;
        low = static_cast<long long>(bytePos) - lenBytes + 1;
    } else {
        if (bytePos < 0)
            return;
        need = static_cast<long long>(bytePos) + lenBytes;
        low = bytePos;
    }
    if (need > INT_MAX) {
        m_need = INT_MAX; // no payload fits; INT_MAX bytes cannot be passed either
        return;
    }
    m_need = int(need);
    if (type == BS_FLOAT64) {
        if (!isFloat64Position(bitPos, len, lenBytes)) {
            m_offset = offset;
            return;
        }
        m_kind = K_FLOAT64;
    } else if (!isHoldable(len, lenBytes, lenNull)) {
        return;
    } else {
        m_kind = type == BS_UINT ? K_UINT : type == BS_FLOAT32 ? K_FLOAT32 : K_SINT;
    }
    // The word starts at most 7 bytes below the field's top byte, and never
    // before the payload: for an 8-byte frame it is the whole frame.
    const long long high = need - 1;
    m_window = int(high - 7 > 0 ? high - 7 : 0);
    // The field's first byte as counted from the word's least significant end.
    const long long first = bigEndian ? high - m_window : low - m_window;
    m_shift = static_cast<unsigned char>(bigEndian ? (7 - first) * 8 + bitPos : first * 8 + bitPos);
    m_mask = len >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << len) - 1;
    m_signBit = std::uint64_t(1) << (len - 1);
    m_factor = factor;
    m_offset = offset;
}
