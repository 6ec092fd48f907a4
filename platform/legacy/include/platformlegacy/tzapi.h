#pragma once

// The C interface of the legacy device library: twelve entry points whose
// names begin with "tz", each taking the driver handle from tzNewDriver as
// its last argument, and the 36-byte channel option and 40-byte transmit and
// receive records they exchange (integers least significant byte first).
//
// Receive records: bytes 0-3 zero for a frame (timestamp in microseconds at
// 8, identifier at 16, signed length at 20, extended flag at 24, 1-based
// channel at 25, 0 at 26 for a frame the adapter sent, data at 27); not zero
// for a channel status record (1-based channel at 8, flags at 9 and 11,
// bytes 18 and 19, timestamp at 24).

#include <cstdint>

extern "C" {

using TzHandle = std::intptr_t;

using FTzNewDriver = TzHandle (*)();
using FTzOpenDriver = int (*)(int mode, TzHandle handle);
using FTzOpenDriverEx = int (*)(int mode, int index, TzHandle handle);
using FTzCloseDriver = int (*)(TzHandle handle);
using FTzFreeDriver = int (*)(TzHandle handle);
using FTzDllVersion = int (*)(TzHandle handle);
using FTzLastError = int (*)(TzHandle handle);
using FTzCANBegin = int (*)(void const* option0, void const* option1, TzHandle handle);
using FTzCANEnd = int (*)(TzHandle handle);
using FTzCANTrstData = int (*)(void const* record, TzHandle handle);
// Writes at most `capacity` records; the number written.
using FTzCANRecvEvent = int (*)(void* records, int capacity, TzHandle handle);
using FTzCANWaitEvent = int (*)(int timeoutMs, TzHandle handle);

} // extern "C"

namespace NS_Legacy {

constexpr int OptionRecordSize = 36;
constexpr int TransmitRecordSize = 40;
constexpr int ReceiveRecordSize = 40;

// The entry points in the order they are resolved.
constexpr char const* EntryPointNames[] = {
    "tzNewDriver", "tzOpenDriver", "tzOpenDriverEx", "tzCloseDriver", "tzFreeDriver",   "tzDllVersion",
    "tzLastError", "tzCANBegin",   "tzCANEnd",       "tzCANTrstData", "tzCANRecvEvent", "tzCANWaitEvent",
};
constexpr int EntryPointCount = 12;

} // namespace NS_Legacy
