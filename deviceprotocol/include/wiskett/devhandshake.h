#pragma once

// The fixed words of the connect and start handshakes. They are part of the
// adapter's protocol, not a secret; they live here and nowhere else, and no
// code writes them or the codes derived from them to any log.

#include <wiskett/wiskett_global.h>

#include <cstdint>

namespace NS_HardDriver {

struct WISKETT_EXPORT RDevHandshake
{
    // The payload of the connect task.
    static constexpr std::uint32_t ConnectCode = 0x5CA1AB1Eu;
    // The start code is a reflected CRC-32 over StartSeed (least significant
    // byte first) from StartInit, continued over the device identity.
    static constexpr std::uint32_t StartSeed = 0x1D0C2B3Au;
    static constexpr std::uint32_t StartInit = 0xFFFFFFFFu;

    // The code the adapter with `identity` expects in the start task.
    static std::uint32_t startCode(std::uint64_t identity);
};

} // namespace NS_HardDriver
