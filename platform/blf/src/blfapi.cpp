/*
 * Exposes a flat, C-style set of entry points over the reader and writer classes: each handle is a
 * heap-allocated TBlfFile that is either a TBlfReader or a TBlfWriter. BLCreateFileW converts the
 * UTF-16 path to UTF-8, opens the matching object and hands its pointer out as the handle, and
 * BLCloseHandle takes that ownership back and deletes it. Every call that takes a handle first
 * recovers the object through fileOf, readerOf or writerOf, so a null or invalid handle, or one of
 * the wrong kind, makes it return 0 without acting. BLResolve maps each entry point's name to its
 * address.
 */
#include "blffile_p.h"

#include <cstring>
#include <memory>

namespace NS_PlatformBlf {

namespace {

// Treats both a null handle and the invalid-handle value as no file, so every entry point can
// reject either with one test.
TBlfFile* fileOf(BLHANDLE handle)
{
    return handle && handle != invalidHandle() ? static_cast<TBlfFile*>(handle) : nullptr;
}

// Gives the reader only when the handle holds one; a writer's handle yields null, so reading calls
// on it return 0.
TBlfReader* readerOf(BLHANDLE handle)
{
    TBlfFile* file = fileOf(handle);
    return file && !file->isWriter() ? static_cast<TBlfReader*>(file) : nullptr;
}

TBlfWriter* writerOf(BLHANDLE handle)
{
    TBlfFile* file = fileOf(handle);
    return file && file->isWriter() ? static_cast<TBlfWriter*>(file) : nullptr;
}

// Encodes the NUL-terminated UTF-16 path as UTF-8 one code point at a time, using 1 to 4 bytes by
// the point's size.
std::string utf8Of(char16_t const* path)
{
    std::string out;
    for (std::size_t i = 0; path[i]; ++i) {
        std::uint32_t c = path[i];
        // A high surrogate followed by a low one joins into one code point: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, then i skips the low half. A terminating 0
        // after a high half fails the range test, so the loop never reads past the string's end.
        if (c >= 0xD800 && c < 0xDC00 && path[i + 1] >= 0xDC00 && path[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (path[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

// Any access value other than AccessRead or AccessWrite, an empty path, or a failed open gives the
// invalid handle, and the unique_ptr then deletes the half-made object.
BLHANDLE BLCreateFileW(char16_t const* path, std::uint32_t access)
{
    if (!path || !*path)
        return invalidHandle();
    std::string const name = utf8Of(path);
    if (access == AccessRead) {
        auto reader = std::make_unique<TBlfReader>();
        if (!reader->open(name))
            return invalidHandle();
        // The pointer leaves the unique_ptr only once open has succeeded; from here on only
        // BLCloseHandle frees it.
        return static_cast<TBlfFile*>(reader.release());
    }
    if (access == AccessWrite) {
        auto writer = std::make_unique<TBlfWriter>();
        if (!writer->open(name))
            return invalidHandle();
        return static_cast<TBlfFile*>(writer.release());
    }
    return invalidHandle();
}

int BLPeekObject(BLHANDLE handle, void* head16)
{
    TBlfReader* reader = readerOf(handle);
    return reader && head16 && reader->peek(head16) ? 1 : 0;
}

// Succeeds only after a successful BLPeekObject; the reader copies at most size bytes and moves
// past the rest of the object.
int BLReadObjectSecure(BLHANDLE handle, void* object, std::size_t size)
{
    TBlfReader* reader = readerOf(handle);
    return reader && object && reader->read(object, size) ? 1 : 0;
}

int BLSkipObject(BLHANDLE handle, void const* head16)
{
    (void)head16; // the reader keeps the peeked head itself
    TBlfReader* reader = readerOf(handle);
    return reader && reader->skip() ? 1 : 0;
}

// Still checks the handle, so a writer's or invalid handle gives 0.
int BLFreeObject(BLHANDLE handle, void* object)
{
    (void)object; // objects live in the caller's buffers: nothing to give back
    return readerOf(handle) ? 1 : 0;
}

int BLCloseHandle(BLHANDLE handle)
{
    // Owning the object here deletes it on every path out, including when the writer's close
    // fails.
    std::unique_ptr<TBlfFile> file(fileOf(handle));
    if (!file)
        return 0;
    // Only a writer has work left at close: it flushes its containers, rewrites the file head and
    // renames the file, and the result of that becomes the return value.
    if (file->isWriter())
        return static_cast<TBlfWriter*>(file.get())->close() ? 1 : 0;
    return 1;
}

int BLSetApplication(BLHANDLE handle, std::uint8_t id, std::uint8_t major, std::uint8_t minor, std::uint8_t build)
{
    TBlfWriter* writer = writerOf(handle);
    if (!writer)
        return 0;
    writer->setApplication(id, major, minor, build);
    return 1;
}

int BLSetMeasurementStartTime(BLHANDLE handle, BLSystemTime const* time)
{
    TBlfWriter* writer = writerOf(handle);
    if (!writer || !time)
        return 0;
    writer->setStartTime(*time);
    return 1;
}

int BLSetWriteOptions(BLHANDLE handle, std::uint32_t compression, std::uint32_t reserved)
{
    (void)reserved; // kept for the entry point's form
    TBlfWriter* writer = writerOf(handle);
    if (!writer)
        return 0;
    writer->setCompression(compression);
    return 1;
}

int BLWriteObject(BLHANDLE handle, void const* object)
{
    TBlfWriter* writer = writerOf(handle);
    return writer && object && writer->write(object) ? 1 : 0;
}

int BLStreamDamaged(BLHANDLE handle)
{
    TBlfReader* reader = readerOf(handle);
    return reader && reader->damaged() ? 1 : 0;
}

std::uint64_t BLFilePosition(BLHANDLE handle)
{
    TBlfReader* reader = readerOf(handle);
    return reader ? reader->position() : 0;
}

std::uint32_t BLObjectCount(BLHANDLE handle)
{
    TBlfReader* reader = readerOf(handle);
    return reader ? reader->objectCount() : 0;
}

// A start time whose bytes are all zero counts as none recorded: the call returns 0 and leaves the
// caller's struct untouched.
int BLGetMeasurementStartTime(BLHANDLE handle, BLSystemTime* time)
{
    TBlfReader* reader = readerOf(handle);
    if (!reader || !time)
        return 0;
    BLSystemTime const& start = reader->startTime();
    static BLSystemTime const none = {};
    if (std::memcmp(&start, &none, sizeof none) == 0)
        return 0;
    *time = start;
    return 1;
}

std::uint64_t BLObjectBytes(BLHANDLE handle)
{
    TBlfReader* reader = readerOf(handle);
    return reader ? reader->objectBytes() : 0;
}

// Finds an entry point by exact, case-sensitive name with a linear scan over a fixed table.
void* BLResolve(char const* name)
{
    struct Entry
    {
        char const* name;
        void* function;
    };
    static Entry const entries[] = {
        {"BLCreateFileW", reinterpret_cast<void*>(&BLCreateFileW)},
        {"BLPeekObject", reinterpret_cast<void*>(&BLPeekObject)},
        {"BLReadObjectSecure", reinterpret_cast<void*>(&BLReadObjectSecure)},
        {"BLSkipObject", reinterpret_cast<void*>(&BLSkipObject)},
        {"BLFreeObject", reinterpret_cast<void*>(&BLFreeObject)},
        {"BLCloseHandle", reinterpret_cast<void*>(&BLCloseHandle)},
        {"BLSetApplication", reinterpret_cast<void*>(&BLSetApplication)},
        {"BLSetMeasurementStartTime", reinterpret_cast<void*>(&BLSetMeasurementStartTime)},
        {"BLSetWriteOptions", reinterpret_cast<void*>(&BLSetWriteOptions)},
        {"BLWriteObject", reinterpret_cast<void*>(&BLWriteObject)},
        {"BLStreamDamaged", reinterpret_cast<void*>(&BLStreamDamaged)},
        {"BLFilePosition", reinterpret_cast<void*>(&BLFilePosition)},
        {"BLObjectCount", reinterpret_cast<void*>(&BLObjectCount)},
        {"BLGetMeasurementStartTime", reinterpret_cast<void*>(&BLGetMeasurementStartTime)},
        {"BLObjectBytes", reinterpret_cast<void*>(&BLObjectBytes)},
    };
    // A null name, like an unknown one, gives null rather than reaching strcmp.
    if (!name)
        return nullptr;
    for (Entry const& e : entries) {
        if (std::strcmp(e.name, name) == 0)
            return e.function;
    }
    return nullptr;
}

} // namespace NS_PlatformBlf
