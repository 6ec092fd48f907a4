#pragma once

// The version word: byte 0 major, byte 1 minor, byte 2 patch, byte 3 the
// plug-in byte (bit 24 J1939, bit 25 ISO 15765, bit 26 CANopen).

#include <quillon/quillon_global.h>

#include <QString>

namespace NS_UTLib {

QUILLON_EXPORT unsigned int makeAppVerion(unsigned char major, unsigned char minor, unsigned char patch,
                                          unsigned char plugin);
QUILLON_EXPORT void retvAppVerion(unsigned int word, unsigned char& major, unsigned char& minor, unsigned char& patch,
                                  unsigned char& plugin);
QUILLON_EXPORT unsigned int getPluginNumber(unsigned int word);
// "major.minorpatch", e.g. "1.10" for 1.1.0.
QUILLON_EXPORT QString getAppVerOnlyDesc(unsigned int word);
// major + minor * 0.1 + patch * 0.01.
QUILLON_EXPORT double getAppVerOnlyVal(unsigned int word);
// The names of the plug-ins set in the word, each behind `prefix`.
QUILLON_EXPORT QString getAppPluginDesc(unsigned int word, QString const& prefix);

} // namespace NS_UTLib
