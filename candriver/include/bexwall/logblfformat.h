#pragma once

// BLF logs (the binary log of other CAN tools) through the binlog entry
// points of our BLF layer. CAN messages (both forms), CAN statistics and CAN
// error frames (CAN_ERROR and CAN_ERROR_EXT objects, channel and time) become
// frame records and back (error records are saved as CAN_ERROR_EXT); objects
// with a head of version 1 or 2 are read. What the record cannot hold (remote
// frames, transmit requests, CAN FD frames, objects of other types or head
// versions, objects too short for the fields of their type) is skipped with
// one warning per kind that says how many; past a few kinds, the others are
// summed into one warning (how many objects of how many other kinds). Other
// reserved records are not saved.
//
// Loads add to the record (it is not emptied first) and keep its head
// information, except the start time: a file whose head gives the
// measurement's start (kept in UTC) sets the record's start to it; a start
// that is no valid date and time is warned of and leaves it. Saves write
// the record's start as the measurement's start (the moment of time stamp
// 0). The frame list is sized once from the objects the file's containers
// hold, so it never regrows, and a file of more entries than a record holds
// is refused with its text once the entry past that bound comes.
// A damaged file (bad signature, cut-short object or container,
// bad deflate data) returns "log file format is invalid!" with the frames
// read before the damage kept. "Failed to open file!" when the file cannot be
// opened or an entry point is missing (none is then called); "Failed to
// write file!" when a save could not be completed, in which case an existing
// file is left as it was.

#include <bexwall/bexwall_global.h>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace NS_Gantrel {
class TCsavNotifyForward;
class TLoadNotifyForward;
} // namespace NS_Gantrel

namespace NS_Pandrel {
class RBscanRawrecord;
} // namespace NS_Pandrel

namespace NS_PlatformBlf {
struct BLSystemTime;
} // namespace NS_PlatformBlf

namespace NS_CANDriver {

namespace N_LogBLFFormat {

// The binlog entry points, resolved by name.
class BEXWALL_EXPORT TLibrary
{
public:
    using Handle = void*;
    using CreateFileW = Handle (*)(char16_t const*, std::uint32_t);
    using PeekObject = int (*)(Handle, void*);
    using ReadObjectSecure = int (*)(Handle, void*, std::size_t);
    using SkipObject = int (*)(Handle, void const*);
    using FreeObject = int (*)(Handle, void*);
    using CloseHandle = int (*)(Handle);
    using SetApplication = int (*)(Handle, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t);
    using SetMeasurementStartTime = int (*)(Handle, NS_PlatformBlf::BLSystemTime const*);
    using SetWriteOptions = int (*)(Handle, std::uint32_t, std::uint32_t);
    using WriteObject = int (*)(Handle, void const*);
    using StreamDamaged = int (*)(Handle);
    using FilePosition = std::uint64_t (*)(Handle);
    using ObjectCount = std::uint32_t (*)(Handle);
    using MeasurementStartTime = int (*)(Handle, NS_PlatformBlf::BLSystemTime*);
    using ObjectBytes = std::uint64_t (*)(Handle);
    using Resolver = std::function<void*(char const*)>;

    // The entry points of our compiled-in BLF layer.
    TLibrary();
    // The entry points `resolve` gives for each name.
    explicit TLibrary(Resolver const& resolve);
    ~TLibrary();

    // All ten entry points are there.
    bool isComplete() const;

    CreateFileW createFile = nullptr;
    PeekObject peekObject = nullptr;
    ReadObjectSecure readObjectSecure = nullptr;
    SkipObject skipObject = nullptr;
    FreeObject freeObject = nullptr;
    CloseHandle closeHandle = nullptr;
    SetApplication setApplication = nullptr;
    SetMeasurementStartTime setMeasurementStartTime = nullptr;
    SetWriteOptions setWriteOptions = nullptr;
    WriteObject writeObject = nullptr;
    // Optional: told apart a damaged stream from its end, the bytes read so
    // far for load progress, the objects the file's head counts, the
    // measurement's start that the head gives, and the bytes of objects its
    // containers hold.
    StreamDamaged streamDamaged = nullptr;
    FilePosition filePosition = nullptr;
    ObjectCount objectCount = nullptr;
    MeasurementStartTime measurementStartTime = nullptr;
    ObjectBytes objectBytes = nullptr;
};

} // namespace N_LogBLFFormat

class BEXWALL_EXPORT TLogBLFFormat
{
public:
    virtual ~TLogBLFFormat();

    // Load progress: the file size, then (bytes read, records) every step.
    static QString load(NS_Pandrel::RBscanRawrecord& record, QString const& path,
                        NS_Gantrel::TLoadNotifyForward* notify);
    // Save progress: the frame count, then every step (as the other savers).
    static QString save(NS_Pandrel::RBscanRawrecord const& record, QString const& path,
                        NS_Gantrel::TCsavNotifyForward* notify);

    // The entry points used; created on the first load or save.
    static std::unique_ptr<N_LogBLFFormat::TLibrary> s_library;
};

} // namespace NS_CANDriver
