#pragma once

// Bit-field codec: reads and writes one signal field inside a payload.
//
// A field is given by its byte position B (the byte holding its least
// significant bit), its bit position b (0..7, that bit inside byte B) and its
// length L in bits. Its bits run upward from bit b of byte B and continue at
// bit 0 of the next byte: byte B+1 for little-endian ("lsb") fields, byte B-1
// for big-endian ("msb") fields. n (len_byte) is the number of bytes the field
// touches and z (len_null) the number of unused bits above it in its most
// significant byte.
//
// Physical value = raw x factor + offset. Encoding divides back, rounds to the
// nearest integer with halves to even and keeps two's-complement bits for
// negative values. Integer and 32-bit float fields hold at most 32 bits; a
// 64-bit float field starts at bit 0 and is exactly 64 bits (8 bytes) long.
//
// Nothing here reports errors or allocates: a field that does not fit the
// payload, or whose position or length cannot be a field at all (negative
// byte position, bit position outside 0..7, length below 1), decodes as 0.0
// (raw value 0) and encodes as no change. All functions are reentrant.

#include <quillon/quillon_global.h>

#include <QtEndian>

#include <cstdint>
#include <cstring>

// Stored as a number in every signal's XML.
enum EBsNumType : int {
    BS_SINT = 0,
    BS_UINT = 1,
    BS_FLOAT32 = 2,
    BS_FLOAT64 = 3,
};

QUILLON_EXPORT int len_null(int bitPos, int len);
QUILLON_EXPORT int len_byte(int bitPos, int len);

QUILLON_EXPORT double byte_array_value_lsb(int bytePos, int bitPos, int len, double factor, double offset,
                                           EBsNumType type, unsigned char const* data, int size);
QUILLON_EXPORT double byte_array_value_msb(int bytePos, int bitPos, int len, double factor, double offset,
                                           EBsNumType type, unsigned char const* data, int size);
QUILLON_EXPORT double byte_array_value_lsb2(int bytePos, int bitPos, int len, double factor, double offset,
                                            EBsNumType type, int lenBytes, int lenNull, unsigned char const* data,
                                            int size);
QUILLON_EXPORT double byte_array_value_msb2(int bytePos, int bitPos, int len, double factor, double offset,
                                            EBsNumType type, int lenBytes, int lenNull, unsigned char const* data,
                                            int size);

// Integer fields are clamped into [min, max] first (whichever of the two is
// smaller is the lower bound, so a negative factor works); float fields never.
QUILLON_EXPORT void byte_array_fill_lsb3(double value, int bytePos, int bitPos, int len, double factor, double offset,
                                         EBsNumType type, int lenBytes, int lenNull, double max, double min,
                                         unsigned char* data, int size);
QUILLON_EXPORT void byte_array_fill_msb3(double value, int bytePos, int bitPos, int len, double factor, double offset,
                                         EBsNumType type, int lenBytes, int lenNull, double max, double min,
                                         unsigned char* data, int size);
QUILLON_EXPORT void byte_array_fill_lsb2(double value, int bytePos, int bitPos, int len, double factor, double offset,
                                         EBsNumType type, int lenBytes, int lenNull, unsigned char* data, int size);
QUILLON_EXPORT void byte_array_fill_msb2(double value, int bytePos, int bitPos, int len, double factor, double offset,
                                         EBsNumType type, int lenBytes, int lenNull, unsigned char* data, int size);
// Without clamping.
QUILLON_EXPORT void byte_array_fill_lsb(double value, int bytePos, int bitPos, int len, double factor, double offset,
                                        EBsNumType type, unsigned char* data, int size);
QUILLON_EXPORT void byte_array_fill_msb(double value, int bytePos, int bitPos, int len, double factor, double offset,
                                        EBsNumType type, unsigned char* data, int size);

// The field's bits as they stand: no sign extension, no scaling; 0 for fields
// longer than 32 bits.
QUILLON_EXPORT unsigned long long byte_array_rawval_lsb(int bytePos, int bitPos, int len, unsigned char const* data,
                                                        int size);
QUILLON_EXPORT unsigned long long byte_array_rawval_msb(int bytePos, int bitPos, int len, unsigned char const* data,
                                                        int size);

// One field's decoding prepared once, for payloads decoded many times (the
// receive path): gives exactly what byte_array_value_lsb or _msb give for the
// same field and payload, including their answers for fields that do not fit
// or cannot be fields. The field's bytes are read as one 64-bit word; only a
// payload shorter than 8 bytes is copied first. Cheap to copy; allocates
// nothing.
class QUILLON_EXPORT TBitFieldDecoder
{
public:
    // Decodes every payload as 0.0.
    TBitFieldDecoder() = default;
    TBitFieldDecoder(bool bigEndian, int bytePos, int bitPos, int len, double factor, double offset, EBsNumType type);

    double value(unsigned char const* data, int size) const
    {
        if (size < m_need)
            return 0.0;
        if (m_kind == K_CONSTANT)
            return m_offset;
        std::uint64_t word;
        if (size - m_window >= 8) {
            word = m_bigEndian ? qFromBigEndian<quint64>(data + m_window) : qFromLittleEndian<quint64>(data + m_window);
        } else {
            unsigned char bytes[8] = {};
            std::memcpy(bytes, data + m_window, std::size_t(size - m_window));
            word = m_bigEndian ? qFromBigEndian<quint64>(bytes) : qFromLittleEndian<quint64>(bytes);
        }
        std::uint64_t const raw = (word >> m_shift) & m_mask;
        switch (m_kind) {
        case K_UINT: return m_offset + double(std::uint32_t(raw)) * m_factor;
        case K_SINT: {
            std::int64_t r = std::int64_t(raw);
            if (raw & m_signBit)
                r -= std::int64_t(m_signBit) * 2;
            return m_offset + double(r) * m_factor;
        }
        case K_FLOAT32: {
            std::uint32_t const bits = std::uint32_t(raw);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return double(f) * m_factor + m_offset;
        }
        default: {
            double v;
            std::memcpy(&v, &raw, sizeof v);
            return v * m_factor + m_offset;
        }
        }
    }

private:
    enum EKind : unsigned char { K_CONSTANT, K_UINT, K_SINT, K_FLOAT32, K_FLOAT64 };

    double m_factor = 0.0;
    double m_offset = 0.0; // also the constant answer of K_CONSTANT
    std::uint64_t m_mask = 0;
    std::uint64_t m_signBit = 0;
    int m_need = 0;   // the payload size the field needs; smaller ones give 0.0
    int m_window = 0; // first byte of the 8-byte word that holds the field
    unsigned char m_shift = 0;
    EKind m_kind = K_CONSTANT;
    bool m_bigEndian = false;
};
