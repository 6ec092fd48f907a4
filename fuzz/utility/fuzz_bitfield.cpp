// Feeds arbitrary field positions, lengths, number types, scalings and
// payloads to the bit-field codec, as a damaged file could store them. The
// codec must stay inside the payload, never change its size, and a value it
// decodes from a valid unsigned field must encode back to the same bits.

#include "fuzz_quiet.h"

#include <quillon/bitfield.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

template <class T>
T take(uint8_t const*& data, size_t& size)
{
    T value{};
    const size_t n = size < sizeof value ? size : sizeof value;
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    const int bytePos = take<int32_t>(data, size);
    const int bitPos = take<int32_t>(data, size);
    const int len = take<int32_t>(data, size);
    const auto type = static_cast<EBsNumType>(take<uint8_t>(data, size) % 5);
    const bool msb = take<uint8_t>(data, size) & 1;
    const double factor = take<double>(data, size);
    const double offset = take<double>(data, size);
    const double value = take<double>(data, size);
    // An exactly sized copy, so that AddressSanitizer sees any access past it.
    std::vector<unsigned char> payload(data, data + size);
    const int n = int(payload.size());

    const double decoded = msb ? byte_array_value_msb(bytePos, bitPos, len, factor, offset, type, payload.data(), n)
                               : byte_array_value_lsb(bytePos, bitPos, len, factor, offset, type, payload.data(), n);
    (void)decoded;
    const unsigned long long raw = msb ? byte_array_rawval_msb(bytePos, bitPos, len, payload.data(), n)
                                       : byte_array_rawval_lsb(bytePos, bitPos, len, payload.data(), n);

    std::vector<unsigned char> written = payload;
    if (msb)
        byte_array_fill_msb3(value, bytePos, bitPos, len, factor, offset, type, len_byte(bitPos, len),
                             len_null(bitPos, len), factor, offset, written.data(), n);
    else
        byte_array_fill_lsb3(value, bytePos, bitPos, len, factor, offset, type, len_byte(bitPos, len),
                             len_null(bitPos, len), factor, offset, written.data(), n);

    // Writing back what an unsigned field holds changes nothing.
    std::vector<unsigned char> same = payload;
    if (msb)
        byte_array_fill_msb(double(raw), bytePos, bitPos, len, 1.0, 0.0, BS_UINT, same.data(), n);
    else
        byte_array_fill_lsb(double(raw), bytePos, bitPos, len, 1.0, 0.0, BS_UINT, same.data(), n);
    if (same != payload)
        __builtin_trap();
    return 0;
}
