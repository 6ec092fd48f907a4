#pragma once

// Test hooks of our legacy device library, besides its twelve tz entry
// points: they reach the one simulated two-channel adapter of the loaded
// library. Resolve them from the same loaded image as the entry points.

#include <cstdint>

extern "C" {

// Queues one 40-byte receive record (frame or status) for tzCANRecvEvent.
using FTzsimInjectRecord = void (*)(unsigned char const* record);
// Status records per configured channel every `ms` milliseconds (500 at
// load; 0: none).
using FTzsimSetStatusPeriod = void (*)(int ms);
// Calls of an entry point since load or the last reset.
using FTzsimCallCount = int (*)(char const* entryPoint);
// Clears counters, queued records and the adapter's state.
using FTzsimReset = void (*)();
// The next tzCANRecvEvent reports `count` records, whatever it wrote: a
// library that answers more than was asked.
using FTzsimOverreportOnce = void (*)(int count);
// The open mode of the last tzOpenDriver, -1 before any.
using FTzsimLastOpenMode = int (*)();
// Copies the option record channel `channel` (0-based) got from the last
// tzCANBegin into `out` (36 bytes); 0 when that channel got none.
using FTzsimChannelOption = int (*)(int channel, unsigned char* out);
// Copies the last transmit record into `out` (40 bytes); 0 when none came.
using FTzsimLastTransmit = int (*)(unsigned char* out);

} // extern "C"
