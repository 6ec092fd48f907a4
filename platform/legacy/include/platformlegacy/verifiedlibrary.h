#pragma once

// Loads a shared library only when its bytes have the expected SHA-256
// digest. The file is read once, the digest checked on what was read, and
// exactly those bytes are loaded, from a sealed anonymous file, so that a
// file changed after the check is never what runs. The path must be
// absolute; the working directory is never changed. A library once loaded
// stays loaded: asking again for the same bytes gives the same handle.
//
// Refused files run no code of theirs: nothing is loaded before the check.

#include <array>
#include <cstddef>
#include <cstdint>
#include <platformlegacy/platformlegacy_global.h>
#include <string>

namespace NS_Legacy {

using TDigest = std::array<std::uint8_t, 32>;

// SHA-256 of a byte block.
PLATFORMLEGACY_EXPORT TDigest sha256(void const* data, std::size_t size);

// The largest library file read.
constexpr std::size_t MaxImageSize = 64u * 1024u * 1024u;

enum ELoadStatus {
    LOAD_OK = 0,
    LOAD_NOT_ABSOLUTE,
    LOAD_UNREADABLE,
    LOAD_TOO_LARGE,
    LOAD_DIGEST_MISMATCH,
    LOAD_FAILED,
};

struct RLoadedLibrary
{
    void* handle = nullptr; // null unless status is LOAD_OK
    ELoadStatus status = LOAD_FAILED;
    std::string reason; // for the debug log
};

PLATFORMLEGACY_EXPORT RLoadedLibrary loadVerifiedLibrary(std::string const& path, TDigest const& expected);
// An exported symbol of a loaded library, or null.
PLATFORMLEGACY_EXPORT void* resolveSymbol(void* handle, char const* name);

} // namespace NS_Legacy
