#pragma once

// Our BLF layer: the entry points of a binary-log library, over our own
// reader and writer of BLF files.
//
// A file is a 144-byte "LOGG" head (writing application, measurement start,
// counts and sizes) followed by objects; each object starts with the
// 16-byte base head ("LOBJ", head size, head version, object size, object
// type) and is padded with (size % 4) bytes. Objects are kept inside log
// containers (type 10), stored or deflated with zlib; an object may run on
// from one container into the next, and objects outside containers are read
// too.
//
// Reading bounds what a file can make it allocate: a container larger than
// MaxContainerBytes (packed or unpacked) or an object larger than
// MaxObjectBytes ends the read as damaged, and inflating stops at the size
// the container declares. Deflated containers are inflated ahead of the
// reader on worker threads, at most 12 containers or 32 MB ahead; objects
// still come in file order. A damaged stream (bad signature, cut-short object
// or container, bad deflate data) ends the read where it lies: BLPeekObject
// returns 0 and BLStreamDamaged tells it apart from a clean end.
//
// Writing goes to a temporary file beside the target, which replaces the
// target only when BLCloseHandle has written and flushed everything: a
// failed save leaves an existing file as it was. Containers are compressed
// on worker threads.

#include <cstddef>
#include <cstdint>

namespace NS_PlatformBlf {

using BLHANDLE = void*;
inline BLHANDLE invalidHandle()
{
    return reinterpret_cast<BLHANDLE>(static_cast<std::intptr_t>(-1));
}

constexpr std::uint32_t AccessRead = 0x80000000u;
constexpr std::uint32_t AccessWrite = 0x40000000u;

constexpr std::uint32_t ObjectSignature = 0x4A424F4Cu; // "LOBJ"
constexpr std::uint32_t FileSignature = 0x47474F4Cu;   // "LOGG"
constexpr std::uint32_t TypeCanMessage = 1;
constexpr std::uint32_t TypeCanError = 2;
constexpr std::uint32_t TypeCanOverload = 3;
constexpr std::uint32_t TypeCanStatistic = 4;
constexpr std::uint32_t TypeLogContainer = 10;
constexpr std::uint32_t TypeCanErrorExt = 73;
constexpr std::uint32_t TypeCanMessage2 = 86;
constexpr std::uint32_t TypeCanFdMessage = 100;
constexpr std::uint32_t TypeCanFdMessage64 = 101;
constexpr std::uint32_t TypeCanFdError64 = 104;

constexpr std::size_t MaxObjectBytes = 1u << 20;
constexpr std::size_t MaxContainerBytes = 16u << 20;

// Windows' SYSTEMTIME layout: eight unsigned 16-bit fields.
struct BLSystemTime
{
    std::uint16_t year;
    std::uint16_t month;
    std::uint16_t dayOfWeek;
    std::uint16_t day;
    std::uint16_t hour;
    std::uint16_t minute;
    std::uint16_t second;
    std::uint16_t milliseconds;
};

// The file's path as UTF-16 (zero-terminated); access AccessRead or
// AccessWrite. invalidHandle() on failure.
BLHANDLE BLCreateFileW(char16_t const* path, std::uint32_t access);
// Copies the first 16 bytes of the next object's head; 0 at the end or on a
// damaged stream.
int BLPeekObject(BLHANDLE handle, void* head16);
// Reads the peeked object into `object` (size bytes); 0 when the object is
// smaller than `size` or cut short. A larger object fills `size` bytes and
// the rest is passed over.
int BLReadObjectSecure(BLHANDLE handle, void* object, std::size_t size);
int BLSkipObject(BLHANDLE handle, void const* head16);
int BLFreeObject(BLHANDLE handle, void* object);
// Closes; for a written file, non-zero only when the file is complete.
int BLCloseHandle(BLHANDLE handle);
int BLSetApplication(BLHANDLE handle, std::uint8_t id, std::uint8_t major, std::uint8_t minor, std::uint8_t build);
int BLSetMeasurementStartTime(BLHANDLE handle, BLSystemTime const* time);
// compression: 0 stores the containers, 1 to 9 the zlib level.
int BLSetWriteOptions(BLHANDLE handle, std::uint32_t compression, std::uint32_t reserved);
// A complete object; its size is taken from its head.
int BLWriteObject(BLHANDLE handle, void const* object);
// Non-zero when reading ended on damaged data.
int BLStreamDamaged(BLHANDLE handle);
// The bytes of the file read so far (0 for a writer).
std::uint64_t BLFilePosition(BLHANDLE handle);
// The count of objects the file's head claims (0 for a writer, when the
// head is too short to hold one, or when it gives none, as the head of a
// file whose logger stopped before it closed it). Only a claim: a damaged
// or foreign file may say anything.
std::uint32_t BLObjectCount(BLHANDLE handle);
// The bytes of objects the file holds, found by walking it from container to
// container: each container's unpacked length as it states it, but no more
// than 32 times its packed bytes (CAN traffic deflates by 5 to 15; deflate
// itself allows 1032), and the objects outside containers, up to the file's
// end or the first damage. What a reader may size its lists by whatever the
// head claims: a file of empty containers that each claim the most sizes
// them by its own bytes, not by gigabytes; a file that deflates better than
// that makes them grow (0 for a writer).
std::uint64_t BLObjectBytes(BLHANDLE handle);
// The measurement's start as the file's head gives it: the eight fields
// as they stand (the time the writer set with BLSetMeasurementStartTime;
// this layer's writer and the CAN library keep it in UTC, while python-can
// takes the field as local time), whether or not they make a valid date
// and time: the caller checks them. 0 when the head holds none (all zero,
// or a head too short to hold one) or for a writer.
int BLGetMeasurementStartTime(BLHANDLE handle, BLSystemTime* time);

// The entry point of that name, as a run-time loader would resolve it; null
// for an unknown name.
void* BLResolve(char const* name);

} // namespace NS_PlatformBlf
