// Reads any bytes as a BLF file through the entry points: asks the head's
// start and count and the bytes of objects the containers hold, peeks, reads
// objects of the sizes the CAN library asks for (48, 56, 64) into buffers of
// exactly that size, skips the rest. Whatever the bytes, the read ends, no
// buffer is overrun, and the bytes of objects are no more than 32 times the
// file's bytes.

#include <platformblf/blfapi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

using namespace NS_PlatformBlf;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    char name[] = "/tmp/fuzz_blf_XXXXXX";
    int const fd = ::mkstemp(name);
    if (fd < 0)
        return 0;
    bool const written = ::write(fd, data, size) == ssize_t(size);
    ::close(fd);
    if (written) {
        std::u16string path;
        for (char const* c = name; *c; ++c)
            path += char16_t(*c);
        BLHANDLE h = BLCreateFileW(path.c_str(), AccessRead);
        if (h != invalidHandle()) {
            BLSystemTime start{};
            BLGetMeasurementStartTime(h, &start);
            BLObjectCount(h);
            if (BLObjectBytes(h) > std::uint64_t(size) * 32)
                std::abort();
            unsigned char head[16];
            while (BLPeekObject(h, head)) {
                std::uint32_t objectSize = 0;
                std::memcpy(&objectSize, head + 8, 4);
                std::uint32_t type = 0;
                std::memcpy(&type, head + 12, 4);
                std::size_t const want = type == TypeCanMessage     ? 48
                                         : type == TypeCanMessage2  ? 56
                                         : type == TypeCanStatistic ? 64
                                                                    : 0;
                if (want) {
                    std::vector<unsigned char> object(want);
                    std::memcpy(object.data(), head, sizeof head);
                    BLReadObjectSecure(h, object.data(), object.size());
                    BLFreeObject(h, object.data());
                } else {
                    BLSkipObject(h, head);
                }
            }
            BLCloseHandle(h);
        }
    }
    ::unlink(name);
    return 0;
}
