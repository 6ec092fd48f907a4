#pragma once

// The key of the scrambled file envelopes (see TXmlWriter::encrypt and
// friends): seeds, offsets and byte mask shared by the writer and the loader.
//
// It is a process-wide setting of the utility library. Its default is the set
// the envelopes have always been made with, so existing files keep opening.
// A program or installation that wants its own key sets it one of two ways:
//  - the environment variable QUILLON_ENVELOPE_KEY, read once at the first
//    envelope operation, holding the key text (see parseEnvelopeKey); a text
//    that does not parse is ignored with a warning and the default stays;
//  - setEnvelopeKey() at start-up, which overrides the environment.
// The key is never written to any log.

#include <quillon/quillon_global.h>

#include <QString>

namespace NS_UTLib {

struct REnvelopeKey
{
    unsigned short crc16Seed = 0; // seeded CRC-16 of the content (both levelled envelopes)
    unsigned int hiCopySeed = 0;  // CRC-32 of the masked copy, high-level envelope
    unsigned int nmCopySeed = 0;  // CRC-32 of the masked copy, normal-level envelope
    unsigned int innerSeed = 0;   // CRC-32 of the inner block, high-level envelope
    unsigned int innerOffset = 0; // subtracted from the inner check before it is stored
    unsigned int tailOffset = 0;  // subtracted from the copy check before it is stored
    unsigned char mask = 0;       // exclusive-or mask of every scrambled byte

    bool operator==(REnvelopeKey const& other) const
    {
        return crc16Seed == other.crc16Seed && hiCopySeed == other.hiCopySeed && nmCopySeed == other.nmCopySeed &&
               innerSeed == other.innerSeed && innerOffset == other.innerOffset && tailOffset == other.tailOffset &&
               mask == other.mask;
    }
    bool operator!=(REnvelopeKey const& other) const { return !(*this == other); }
};

// The key files have always been made with.
QUILLON_EXPORT REnvelopeKey defaultEnvelopeKey();
// The key in force.
QUILLON_EXPORT REnvelopeKey envelopeKey();
QUILLON_EXPORT void setEnvelopeKey(REnvelopeKey const& key);

// Key text: seven hexadecimal numbers separated by ':', in the order of the
// fields above, e.g. "5A3C:9E3779B9:7F4A7C15:C2B2AE35:27D4EB2F:165667B1:A7".
// Each number must fit its field. False (and `key` untouched) otherwise.
QUILLON_EXPORT bool parseEnvelopeKey(QString const& text, REnvelopeKey* key);

} // namespace NS_UTLib
