#pragma once

// Integer helpers shared by the numeric types and formatted numbers.

#include <cmath>
#include <cstdint>

namespace NS_GvxClass {

// A value truncated toward zero to a signed 64-bit integer. Values beyond
// that range wrap modulo 2^64 (so 2^64 - 1 gives -1, the two's-complement
// reading of hexadecimal text); a value that is not finite gives 0.
inline long long truncToI64(long double x)
{
    constexpr long double kTwo63 = 9223372036854775808.0L;
    constexpr long double kTwo64 = 18446744073709551616.0L;
    if (x >= -kTwo63 && x < kTwo63)
        return static_cast<long long>(x);
    if (!std::isfinite(x))
        return 0;
    long double rest = std::fmod(std::trunc(x), kTwo64); // exact
    if (rest < 0)
        rest += kTwo64;
    return static_cast<long long>(static_cast<unsigned long long>(rest));
}

} // namespace NS_GvxClass
