#include "blffile_p.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NS_PlatformBlf {

namespace {

constexpr std::size_t FileHeadSize = 144;
constexpr std::size_t MaxFileHeadSize = 4096;
constexpr std::size_t ContainerHeadSize = 32;
constexpr std::size_t ContainerRawSize = 128 * 1024;
constexpr std::uint32_t TypeCanFdMessage64 = 101;
constexpr std::uint16_t MethodStored = 0;
constexpr std::uint16_t MethodZlib = 2;

std::uint16_t u16(unsigned char const* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t u32(unsigned char const* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

std::uint64_t u64(unsigned char const* p)
{
    return std::uint64_t(u32(p)) | (std::uint64_t(u32(p + 4)) << 32);
}

void put16(unsigned char* p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

void put32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

void put64(unsigned char* p, std::uint64_t v)
{
    put32(p, std::uint32_t(v));
    put32(p + 4, std::uint32_t(v >> 32));
}

// Padding after an object in the stream. Objects of the 64-byte CAN FD form
// are stored without it.
std::size_t paddingOf(std::uint32_t size, std::uint32_t type)
{
    return type == TypeCanFdMessage64 ? 0 : size % 4;
}

// Days since 1970-01-01 of a civil date, and back.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    std::int64_t const era = (y >= 0 ? y : y - 399) / 400;
    unsigned const yoe = unsigned(y - era * 400);
    unsigned const doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned const doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t* y, unsigned* m, unsigned* d)
{
    z += 719468;
    std::int64_t const era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned const doe = unsigned(z - era * 146097);
    unsigned const yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    unsigned const doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned const mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = std::int64_t(yoe) + era * 400 + (*m <= 2);
}

BLSystemTime addMilliseconds(BLSystemTime const& t, std::uint64_t ms)
{
    if (t.year == 0 || t.month < 1 || t.month > 12)
        return t;
    std::int64_t total = daysFromCivil(t.year, t.month, t.day) * 86400000LL +
                         ((t.hour * 60LL + t.minute) * 60LL + t.second) * 1000LL + t.milliseconds + std::int64_t(ms);
    std::int64_t const days = total / 86400000LL;
    std::int64_t rest = total % 86400000LL;
    std::int64_t y = 0;
    unsigned m = 0;
    unsigned d = 0;
    civilFromDays(days, &y, &m, &d);
    BLSystemTime r{};
    r.year = std::uint16_t(y);
    r.month = std::uint16_t(m);
    r.day = std::uint16_t(d);
    r.dayOfWeek = std::uint16_t((days % 7 + 11) % 7); // 1970-01-01 was a Thursday
    r.milliseconds = std::uint16_t(rest % 1000);
    rest /= 1000;
    r.second = std::uint16_t(rest % 60);
    rest /= 60;
    r.minute = std::uint16_t(rest % 60);
    r.hour = std::uint16_t(rest / 60);
    return r;
}

void putTime(unsigned char* p, BLSystemTime const& t)
{
    std::uint16_t const fields[8] = {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds};
    for (int i = 0; i < 8; ++i)
        put16(p + 2 * i, fields[i]);
}

} // namespace

// ---------------------------------------------------------------- reader

TBlfReader::~TBlfReader()
{
    if (m_file)
        std::fclose(m_file);
}

bool TBlfReader::fileRead(void* out, std::size_t n)
{
    return std::fread(out, 1, n, m_file) == n;
}

bool TBlfReader::open(std::string const& path)
{
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file)
        return false;
    unsigned char head[8];
    if (!fileRead(head, sizeof head) || u32(head) != FileSignature || u32(head + 4) < 8 ||
        u32(head + 4) > MaxFileHeadSize || std::fseek(m_file, long(u32(head + 4)), SEEK_SET) != 0) {
        m_damaged = true;
        m_end = true;
    }
    return true;
}

std::uint64_t TBlfReader::position() const
{
    long const at = m_file ? std::ftell(m_file) : 0;
    return at > 0 ? std::uint64_t(at) : 0;
}

bool TBlfReader::nextSegment()
{
    if (m_end)
        return false;
    unsigned char head[16];
    std::size_t const got = std::fread(head, 1, sizeof head, m_file);
    if (got == 0) {
        m_end = true;
        return false;
    }
    std::uint32_t const size = got == sizeof head ? u32(head + 8) : 0;
    std::uint32_t const type = u32(head + 12);
    if (got != sizeof head || u32(head) != ObjectSignature || size < sizeof head) {
        m_damaged = m_end = true;
        return false;
    }
    std::size_t const padding = paddingOf(size, type);
    if (type == TypeLogContainer) {
        unsigned char info[16];
        if (size < ContainerHeadSize || size - ContainerHeadSize > MaxContainerBytes || !fileRead(info, sizeof info)) {
            m_damaged = m_end = true;
            return false;
        }
        std::uint16_t const method = u16(info);
        std::uint32_t const rawSize = u32(info + 8);
        m_packed.resize(size - ContainerHeadSize);
        if (!fileRead(m_packed.data(), m_packed.size()) || rawSize > MaxContainerBytes) {
            m_damaged = m_end = true;
            return false;
        }
        if (padding)
            std::fseek(m_file, long(padding), SEEK_CUR);
        if (method == MethodStored) {
            m_data.swap(m_packed);
        } else if (method == MethodZlib) {
            m_data.resize(rawSize);
            z_stream z{};
            if (inflateInit(&z) != Z_OK) {
                m_damaged = m_end = true;
                return false;
            }
            z.next_in = m_packed.data();
            z.avail_in = uInt(m_packed.size());
            z.next_out = m_data.data();
            z.avail_out = uInt(m_data.size());
            int const rc = inflate(&z, Z_FINISH);
            bool const ok = rc == Z_STREAM_END && z.total_out == rawSize;
            inflateEnd(&z);
            if (!ok) {
                m_damaged = m_end = true;
                return false;
            }
        } else {
            m_damaged = m_end = true;
            return false;
        }
    } else {
        // An object outside any container: its bytes and padding join the stream.
        if (size > MaxObjectBytes) {
            m_damaged = m_end = true;
            return false;
        }
        m_data.resize(size + padding);
        std::memcpy(m_data.data(), head, sizeof head);
        if (!fileRead(m_data.data() + sizeof head, size - sizeof head)) {
            m_damaged = m_end = true;
            return false;
        }
        std::size_t const padGot = std::fread(m_data.data() + size, 1, padding, m_file);
        m_data.resize(size + padGot);
    }
    m_pos = 0;
    return true;
}

std::size_t TBlfReader::take(unsigned char* out, std::size_t n)
{
    std::size_t done = 0;
    while (done < n) {
        std::size_t const avail = m_data.size() - m_pos;
        if (avail == 0) {
            if (!nextSegment())
                return done;
            continue;
        }
        std::size_t const part = std::min(avail, n - done);
        if (out)
            std::memcpy(out + done, m_data.data() + m_pos, part);
        m_pos += part;
        done += part;
    }
    return done;
}

bool TBlfReader::peek(void* head16)
{
    if (!m_peeked) {
        if (m_damaged)
            return false;
        std::size_t const got = take(m_head, sizeof m_head);
        if (got == 0)
            return false;
        if (got != sizeof m_head || u32(m_head) != ObjectSignature || u32(m_head + 8) < sizeof m_head ||
            u16(m_head + 4) > u32(m_head + 8)) {
            m_damaged = true;
            return false;
        }
        m_peeked = true;
    }
    std::memcpy(head16, m_head, sizeof m_head);
    return true;
}

bool TBlfReader::finishObject(std::uint32_t size, std::size_t done)
{
    m_peeked = false;
    std::size_t const rest = size - done;
    std::size_t const padding = paddingOf(size, u32(m_head + 12));
    std::size_t const got = take(nullptr, rest + padding);
    if (got < rest) {
        m_damaged = true;
        return false;
    }
    return true; // padding missing at the very end of the file is no damage
}

bool TBlfReader::read(void* object, std::size_t size)
{
    if (!m_peeked || size < sizeof m_head)
        return false;
    std::uint32_t const objectSize = u32(m_head + 8);
    if (objectSize < size) {
        finishObject(objectSize, sizeof m_head);
        return false;
    }
    auto* out = static_cast<unsigned char*>(object);
    std::memcpy(out, m_head, sizeof m_head);
    if (take(out + sizeof m_head, size - sizeof m_head) != size - sizeof m_head) {
        m_peeked = false;
        m_damaged = true;
        return false;
    }
    return finishObject(objectSize, size);
}

bool TBlfReader::skip()
{
    if (!m_peeked)
        return false;
    return finishObject(u32(m_head + 8), sizeof m_head);
}

// ---------------------------------------------------------------- writer

TBlfWriter::~TBlfWriter()
{
    if (m_file) {
        std::fclose(m_file);
        ::unlink(m_tempPath.c_str());
    }
}

bool TBlfWriter::open(std::string const& path)
{
    m_path = path;
    std::vector<char> name(path.begin(), path.end());
    static char const suffix[] = ".blfsave-XXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    int const fd = ::mkstemp(name.data());
    if (fd < 0)
        return false;
    m_tempPath = name.data();
    // The new file gets the permissions an ordinary create would give it.
    mode_t const mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    m_file = ::fdopen(fd, "wb");
    if (!m_file) {
        ::close(fd);
        ::unlink(m_tempPath.c_str());
        return false;
    }
    std::vector<unsigned char> const head = fileHead();
    if (!fileWrite(head.data(), head.size()))
        return true; // reported by close
    return true;
}

bool TBlfWriter::fileWrite(void const* data, std::size_t n)
{
    if (m_failed || std::fwrite(data, 1, n, m_file) != n)
        m_failed = true;
    return !m_failed;
}

std::vector<unsigned char> TBlfWriter::fileHead() const
{
    std::vector<unsigned char> head(FileHeadSize, 0);
    put32(head.data(), FileSignature);
    put32(head.data() + 4, FileHeadSize);
    std::memcpy(head.data() + 8, m_app, 4);
    head[12] = 4; // version of this layer's writer
    head[13] = 1;
    put64(head.data() + 16, m_fileSize > FileHeadSize ? m_fileSize : FileHeadSize);
    put64(head.data() + 24, m_rawSize + FileHeadSize);
    put32(head.data() + 32, m_count);
    putTime(head.data() + 40, m_start);
    putTime(head.data() + 56, m_last);
    return head;
}

void TBlfWriter::setApplication(std::uint8_t id, std::uint8_t major, std::uint8_t minor, std::uint8_t build)
{
    m_app[0] = id;
    m_app[1] = major;
    m_app[2] = minor;
    m_app[3] = build;
}

void TBlfWriter::setStartTime(BLSystemTime const& time)
{
    m_start = time;
    m_last = time;
}

bool TBlfWriter::write(void const* object)
{
    auto const* p = static_cast<unsigned char const*>(object);
    std::uint32_t const size = u32(p + 8);
    std::uint32_t const type = u32(p + 12);
    if (m_failed || u32(p) != ObjectSignature || size < 16 || size > MaxObjectBytes)
        return false;
    if (u16(p + 6) == 1 && size >= 32) {
        std::uint32_t const flags = u32(p + 16);
        std::uint64_t const stamp = u64(p + 24);
        m_lastStamp = flags == 1 ? stamp * 10000 : flags == 2 ? stamp : stamp * 1000000; // in ns
        m_anyObject = true;
    }
    ++m_count;
    m_current.insert(m_current.end(), p, p + size);
    m_current.resize(m_current.size() + paddingOf(size, type), 0);
    if (m_current.size() >= ContainerRawSize) {
        m_pending.push_back(std::move(m_current));
        m_current.clear();
        m_current.reserve(ContainerRawSize + 64);
        unsigned const threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
        if (m_pending.size() >= threads)
            return flushContainers(false);
    }
    return true;
}

bool TBlfWriter::flushContainers(bool all)
{
    if (all && !m_current.empty()) {
        m_pending.push_back(std::move(m_current));
        m_current.clear();
    }
    std::size_t const n = m_pending.size();
    std::vector<std::vector<unsigned char>> packed(n);
    std::vector<bool> ok(n, true);
    auto pack = [&](std::size_t i) {
        if (m_level == 0)
            return;
        uLongf length = compressBound(uLong(m_pending[i].size()));
        packed[i].resize(length);
        ok[i] = compress2(packed[i].data(), &length, m_pending[i].data(), uLong(m_pending[i].size()), m_level) == Z_OK;
        packed[i].resize(length);
    };
    std::vector<std::thread> workers;
    for (std::size_t i = 1; i < n; ++i)
        workers.emplace_back(pack, i);
    if (n > 0)
        pack(0);
    for (std::thread& t : workers)
        t.join();
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<unsigned char> const& body = m_level == 0 ? m_pending[i] : packed[i];
        if (!ok[i])
            m_failed = true;
        unsigned char head[ContainerHeadSize] = {};
        std::uint32_t const size = std::uint32_t(ContainerHeadSize + body.size());
        put32(head, ObjectSignature);
        put16(head + 4, 16);
        put16(head + 6, 1);
        put32(head + 8, size);
        put32(head + 12, TypeLogContainer);
        put16(head + 16, m_level == 0 ? MethodStored : MethodZlib);
        put32(head + 24, std::uint32_t(m_pending[i].size()));
        static unsigned char const zeros[4] = {};
        fileWrite(head, sizeof head);
        fileWrite(body.data(), body.size());
        fileWrite(zeros, size % 4);
        m_fileSize += size + size % 4;
        m_rawSize += ContainerHeadSize + m_pending[i].size();
    }
    m_pending.clear();
    return !m_failed;
}

bool TBlfWriter::close()
{
    if (!m_file)
        return false;
    flushContainers(true);
    m_fileSize += FileHeadSize;
    if (m_anyObject)
        m_last = addMilliseconds(m_start, m_lastStamp / 1000000);
    std::vector<unsigned char> const head = fileHead();
    if (std::fseek(m_file, 0, SEEK_SET) != 0)
        m_failed = true;
    fileWrite(head.data(), head.size());
    if (std::fflush(m_file) != 0 || ::fsync(::fileno(m_file)) != 0)
        m_failed = true;
    if (std::fclose(m_file) != 0)
        m_failed = true;
    m_file = nullptr;
    if (!m_failed && std::rename(m_tempPath.c_str(), m_path.c_str()) != 0)
        m_failed = true;
    if (m_failed)
        ::unlink(m_tempPath.c_str());
    return !m_failed;
}

} // namespace NS_PlatformBlf
