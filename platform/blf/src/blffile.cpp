/*
 * Reads and writes log files made of a file head followed by objects, most of them held in
 * containers whose bodies are either stored raw or zlib-deflated. TBlfReader reads the head on
 * open, then readSegment turns each top-level object into a segment of unpacked bytes in a
 * read-ahead queue; deflated ones go to worker threads, and take, peek, read and skip pull objects
 * out of the current segment in order, turning damage into a flag at the point where it sits.
 * TBlfWriter appends objects into raw containers, groups full ones into batches that worker
 * threads deflate, writes finished batches oldest first into a temporary file, and on close
 * rewrites the head and renames that file over the target. Each class shares a mutex, condition
 * variables and a job queue with its workers, and its destructor stops and joins them.
 */
#include "blffile_p.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NS_PlatformBlf {

namespace {

// Whole containers deflate and inflate through libdeflate (the same zlib
// streams, several times faster); each thread keeps its own state. A
// container cut short by the end of the file still inflates through zlib,
// which stops where the bytes stop.
struct RDeflateState
{
    // Runs when a thread ends, freeing whichever of the two objects that thread allocated.
    ~RDeflateState()
    {
        libdeflate_free_decompressor(decompressor);
        libdeflate_free_compressor(compressor);
    }
    libdeflate_decompressor* decompressor = nullptr;
    libdeflate_compressor* compressor = nullptr;
    int level = 0;
};

// One state per thread, so reader and writer workers can inflate and deflate at the same time
// without locking.
RDeflateState& deflateState()
{
    thread_local RDeflateState state;
    return state;
}

libdeflate_decompressor* decompressor()
{
    RDeflateState& state = deflateState();
    if (!state.decompressor)
        state.decompressor = libdeflate_alloc_decompressor();
    return state.decompressor;
}

// A compressor is tied to one level, so a batch at another level frees it and allocates a new one;
// batches of a single level reuse it.
libdeflate_compressor* compressor(int level)
{
    RDeflateState& state = deflateState();
    if (!state.compressor || state.level != level) {
        libdeflate_free_compressor(state.compressor);
        state.compressor = libdeflate_alloc_compressor(level);
        state.level = level;
    }
    return state.compressor;
}

// The writer always writes a head of this size, while the reader accepts any stated head size from
// 8 up to MaxFileHeadSize.
constexpr std::size_t FileHeadSize = 144;
constexpr std::size_t MaxFileHeadSize = 4096;
// Where the file's head holds its count of objects, and the measurement's
// start (the end follows it).
constexpr std::size_t ObjectCountAt = 32;
constexpr std::size_t StartTimeAt = 40;
// A container's head: the 16-byte object head, then the method at offset 16 and the unpacked size
// at offset 24.
constexpr std::size_t ContainerHeadSize = 32;
constexpr std::size_t ContainerRawSize = 128 * 1024;
// Batches of full containers being packed before the oldest is written.
constexpr std::size_t MaxBatchesInFlight = 3;
constexpr std::uint16_t MethodStored = 0;
constexpr std::uint16_t MethodZlib = 2;

// Little-endian readers; u64 joins two u32 halves, low half first.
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

// Little-endian writers mirroring u16, u32 and u64.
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
    // The padding is size % 4: an 18-byte object is followed by 2 bytes and a 20-byte one by none.
    return type == TypeCanFdMessage64 ? 0 : size % 4;
}

// Days since 1970-01-01 of a civil date, and back.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Counts years from March so that February's leap day falls at the end of the year. For the
    // first day of 1970: y = 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 -
    // 719468 = 0.
    y -= m <= 2;
    std::int64_t const era = (y >= 0 ? y : y - 399) / 400;
    unsigned const yoe = unsigned(y - era * 400);
    unsigned const doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned const doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t* y, unsigned* m, unsigned* d)
{
    // The inverse of daysFromCivil: day 0 gives back year 1970, month 1, day 1.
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

// Adds ms to a civil time by converting it to milliseconds since the epoch and back. A time with
// year 0 or a month outside 1 to 12 is returned unchanged. For 23:59:59.500 plus 1000 ms, the
// total passes a whole day, so the date moves on by one and the clock reads 00:00:00.500.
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
    // With Sunday as 0, day 0 gives (0 + 11) % 7 = 4; the +11 keeps the result non-negative when
    // days % 7 is as low as -6.
    r.dayOfWeek = std::uint16_t((days % 7 + 11) % 7); // 1970-01-01 was a Thursday
    r.milliseconds = std::uint16_t(rest % 1000);
    rest /= 1000;
    r.second = std::uint16_t(rest % 60);
    rest /= 60;
    r.minute = std::uint16_t(rest % 60);
    r.hour = std::uint16_t(rest / 60);
    return r;
}

// Lays the eight fields out as 16 bytes in this order; getTime reads them back in the same order.
void putTime(unsigned char* p, BLSystemTime const& t)
{
    std::uint16_t const fields[8] = {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds};
    for (int i = 0; i < 8; ++i)
        put16(p + 2 * i, fields[i]);
}

BLSystemTime getTime(unsigned char const* p)
{
    return BLSystemTime{u16(p), u16(p + 2), u16(p + 4), u16(p + 6), u16(p + 8), u16(p + 10), u16(p + 12), u16(p + 14)};
}

} // namespace

// ---------------------------------------------------------------- reader

namespace {

// Read ahead: at most this many segments, and no more bytes (packed and
// unpacked) than this while more than one segment waits.
constexpr std::size_t MaxAheadSegments = 12;
// At 32 MiB, fillAhead stops reading unless the queue is empty, so a single larger container is
// still read.
constexpr std::size_t MaxAheadBytes = 32u << 20;
// Buffers larger than this are given back rather than kept for reuse.
constexpr std::size_t MaxKeptBuffer = 2 * ContainerRawSize;
// The most a container's stated unpacked length is believed, as a multiple
// of its packed bytes, when the objects' bytes are summed to size a reader's
// lists. Deflate can give up to 1032 bytes for each byte, so a small file of
// containers that claim the most and inflate to nothing would size lists of
// gigabytes; CAN traffic deflates by about 5 (busy buses) to 15 (a few
// steady frames).
constexpr std::uint64_t LikelyInflateRatio = 32;
// The walk over the file's objects reads this much at a time: one read per
// container, or per run of small objects outside containers.
constexpr std::size_t WalkBlock = 4096;

// The read-ahead byte count adds and removes a segment by this same measure, so m_aheadBytes
// returns to zero as segments are taken.
std::size_t bytesOf(std::vector<unsigned char> const& a, std::vector<unsigned char> const& b)
{
    return a.size() + b.size();
}

// A buffer above 256 KiB is freed outright; smaller ones keep their capacity for the next segment.
void release(std::vector<unsigned char>& buffer)
{
    if (buffer.capacity() > MaxKeptBuffer)
        std::vector<unsigned char>().swap(buffer);
}

} // namespace

// Workers are told to stop under the lock and joined before the file closes, so none is still
// inflating into a segment being destroyed.
TBlfReader::~TBlfReader()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_workers)
        t.join();
    if (m_file)
        std::fclose(m_file);
}

bool TBlfReader::fileRead(void* out, std::size_t n)
{
    return std::fread(out, 1, n, m_file) == n;
}

// A bad signature or head size still returns true: the handle opens as a damaged, ended stream,
// and reads on it fail instead of the open.
bool TBlfReader::open(std::string const& path)
{
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file)
        return false;
    unsigned char head[StartTimeAt + 16];
    if (!fileRead(head, 8) || u32(head) != FileSignature || u32(head + 4) < 8 || u32(head + 4) > MaxFileHeadSize) {
        m_damaged = true;
        m_end = true;
        m_fileEnd = true;
        return true;
    }
    std::uint32_t const headEnd = u32(head + 4);
    // Only the first 56 bytes of the head are read: with a stated head of 144, 48 more bytes
    // follow the first 8. A shorter head leaves the object count or start time at their defaults,
    // and the fseek then jumps to the head's stated end.
    std::size_t const known = std::min<std::size_t>(headEnd, sizeof head);
    if (known > 8 && fileRead(head + 8, known - 8)) {
        if (known >= ObjectCountAt + 4)
            m_objectCount = u32(head + ObjectCountAt);
        if (known >= StartTimeAt + 16)
            m_start = getTime(head + StartTimeAt);
    }
    if (std::fseek(m_file, long(headEnd), SEEK_SET) != 0) {
        m_damaged = true;
        m_end = true;
        m_fileEnd = true;
    } else {
        m_headEnd = headEnd;
    }
    return true;
}

// Estimates the objects' bytes once and caches the result, even when it is 0; the walk never
// disturbs the reader's file position.
std::uint64_t TBlfReader::objectBytes()
{
    if (m_objectBytesKnown)
        return m_objectBytes;
    m_objectBytesKnown = true;
    struct stat info;
    if (m_headEnd == 0 || ::fstat(::fileno(m_file), &info) != 0 || info.st_size <= 0)
        return 0;
    // Read beside the reader (pread leaves its place in the file alone),
    // with the checks it makes: where it would find damage the walk ends.
    int const fd = ::fileno(m_file);
    std::uint64_t const end = std::uint64_t(info.st_size);
    std::vector<unsigned char> block(WalkBlock);
    std::uint64_t blockAt = 0;
    std::size_t blockSize = 0;
    std::uint64_t at = m_headEnd;
    std::uint64_t total = 0;
    // Each step reads one object head from the block, refilling the block from the head's offset
    // whenever its 32 bytes (fewer near the end) are not all in it.
    while (end - at >= 16) {
        std::size_t const want = std::size_t(std::min<std::uint64_t>(ContainerHeadSize, end - at));
        if (at < blockAt || at + want > blockAt + blockSize) {
            ssize_t const got = ::pread(fd, block.data(), block.size(), off_t(at));
            if (got < ssize_t(want))
                break;
            blockAt = at;
            blockSize = std::size_t(got);
        }
        unsigned char const* const head = block.data() + (at - blockAt);
        std::uint32_t const size = u32(head + 8);
        std::uint32_t const type = u32(head + 12);
        if (u32(head) != ObjectSignature || size < 16)
            break;
        // The bytes of it the file holds: a last one may be cut short.
        std::uint64_t const held = std::min<std::uint64_t>(size, end - at);
        if (type == TypeLogContainer) {
            if (want < ContainerHeadSize || size < ContainerHeadSize || size - ContainerHeadSize > MaxContainerBytes)
                break;
            std::uint16_t const method = u16(head + 16);
            std::uint32_t const rawSize = u32(head + 24);
            std::uint64_t const packed = held - ContainerHeadSize;
            // A stored body counts its packed bytes; a deflated one counts its stated size, capped
            // by the ratio: 1000 packed bytes stating 1,000,000 count as 32,000. Any other method
            // ends the walk.
            if (method == MethodStored)
                total += packed;
            else if (method == MethodZlib && rawSize <= MaxContainerBytes)
                total += std::min<std::uint64_t>(rawSize, packed * LikelyInflateRatio);
            else
                break;
        } else {
            if (size > MaxObjectBytes)
                break;
            total += held;
        }
        // Steps over the object and its padding; a step past the end of the file ends the walk.
        at += std::uint64_t(size) + paddingOf(size, type);
        if (at > end)
            break;
    }
    m_objectBytes = total;
    return total;
}

// Before any segment is taken this is the head's end, or 0 when the head was bad.
std::uint64_t TBlfReader::position() const
{
    // Where the stream being taken ends, not how far the file was read ahead.
    return m_current ? m_current->end : m_headEnd;
}

// Takes a pooled segment when one exists and resets its fields as a new one would have them; its
// buffers keep their capacity.
std::unique_ptr<TBlfReader::RSegment> TBlfReader::freshSegment()
{
    if (m_spare.empty())
        return std::make_unique<RSegment>();
    std::unique_ptr<RSegment> segment = std::move(m_spare.back());
    m_spare.pop_back();
    segment->rawSize = 0;
    segment->end = 0;
    segment->state = RSegment::Ready;
    segment->cut = false;
    return segment;
}

void TBlfReader::recycle(std::unique_ptr<RSegment> segment)
{
    // At most 14 spare segments are kept; beyond that a segment is simply freed.
    if (!segment || m_spare.size() >= MaxAheadSegments + 2)
        return;
    // Containers of the usual size reuse their buffers: no fresh pages per
    // container.
    release(segment->data);
    release(segment->packed);
    m_spare.push_back(std::move(segment));
}

// A whole container inflates in one call and must unpack to exactly its stated size. A cut-short
// one goes through zlib, which inflates as far as its bytes go and keeps what came out.
bool TBlfReader::inflateSegment(RSegment& segment)
{
    if (!segment.cut) {
        libdeflate_decompressor* d = decompressor();
        if (!d)
            return false;
        // Bytes after the stream's end are left as zlib leaves them; fewer
        // bytes than the container's size fail as they do there.
        std::size_t used = 0;
        std::size_t out = 0;
        return libdeflate_zlib_decompress_ex(d, segment.packed.data(), segment.packed.size(), segment.data.data(),
                                             segment.data.size(), &used, &out) == LIBDEFLATE_SUCCESS &&
               out == segment.rawSize;
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    // zlib refuses a null output even for no bytes, and an empty buffer
    // may have none: an empty container still inflates.
    unsigned char none = 0;
    z.next_in = segment.packed.empty() ? &none : segment.packed.data();
    z.avail_in = uInt(segment.packed.size());
    z.next_out = segment.data.empty() ? &none : segment.data.data();
    z.avail_out = uInt(segment.data.size());
    int const rc = inflate(&z, segment.cut ? Z_SYNC_FLUSH : Z_FINISH);
    bool ok = rc == Z_STREAM_END && z.total_out == segment.rawSize;
    if (segment.cut) {
        // The bytes that came before the cut.
        ok = rc == Z_OK || rc == Z_STREAM_END || rc == Z_BUF_ERROR;
        segment.data.resize(z.total_out);
    }
    inflateEnd(&z);
    return ok;
}

// Uses one core fewer than the machine has, at most 4, and no workers on a single core or when the
// count is unknown.
void TBlfReader::startWorkers()
{
    unsigned const cores = std::thread::hardware_concurrency();
    unsigned const count = cores > 1 ? std::min(4u, cores - 1) : 0u;
    try {
        for (unsigned i = 0; i < count; ++i)
            m_workers.emplace_back(&TBlfReader::work, this);
    } catch (std::system_error const&) {
        // Fewer workers: the reader inflates what none has taken itself.
    }
}

// A segment is marked Running under the lock and inflated outside it, so nextSegment knows to wait
// for it rather than take it back.
void TBlfReader::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        if (m_stop)
            return;
        RSegment* segment = m_jobs.front();
        m_jobs.pop_front();
        segment->state = RSegment::Running;
        lock.unlock();
        bool const ok = inflateSegment(*segment);
        lock.lock();
        segment->state = ok ? RSegment::Ready : RSegment::Failed;
        m_done.notify_all();
    }
}

// Reads the next top-level object into a fresh segment and queues it ahead. Returns false at the
// end of the file or after queuing damage, which also stops further reads.
bool TBlfReader::readSegment()
{
    unsigned char head[16];
    std::size_t const got = std::fread(head, 1, sizeof head, m_file);
    if (got == 0) {
        m_fileEnd = true;
        return false;
    }
    std::unique_ptr<RSegment> segment = freshSegment();
    RSegment& s = *segment;
    // Damage is queued in its place: the objects before it are read first.
    auto queueDamage = [&] {
        s.state = RSegment::Damaged;
        s.data.clear();
        s.packed.clear();
        m_ahead.push_back(std::move(segment));
        m_fileEnd = true;
        return false;
    };
    // A short head yields size 0 so the damage test below fails it as well.
    std::uint32_t const size = got == sizeof head ? u32(head + 8) : 0;
    std::uint32_t const type = u32(head + 12);
    if (got != sizeof head || u32(head) != ObjectSignature || size < sizeof head)
        return queueDamage();
    std::size_t const padding = paddingOf(size, type);
    if (type == TypeLogContainer) {
        unsigned char info[16];
        if (size < ContainerHeadSize || size - ContainerHeadSize > MaxContainerBytes || !fileRead(info, sizeof info))
            return queueDamage();
        std::uint16_t const method = u16(info);
        std::uint32_t const rawSize = u32(info + 8);
        if (rawSize > MaxContainerBytes)
            return queueDamage();
        // A packed body that cannot be read at all is damage; a partly read one is kept, marked
        // cut, and followed by a damage segment.
        s.packed.resize(size - ContainerHeadSize);
        std::size_t const packedGot = std::fread(s.packed.data(), 1, s.packed.size(), m_file);
        if (packedGot != s.packed.size()) {
            // Cut short: the objects its bytes hold whole are read, then the
            // damage.
            if (packedGot == 0)
                return queueDamage();
            s.packed.resize(packedGot);
            s.cut = true;
        }
        if (padding && !s.cut)
            std::fseek(m_file, long(padding), SEEK_CUR);
        if (method == MethodStored) {
            // A stored body is already the unpacked stream, so the buffers are swapped rather than
            // copied.
            s.data.swap(s.packed);
            s.packed.clear();
        } else if (method == MethodZlib) {
            // The output buffer is sized here, before any worker sees the job, so workers never
            // resize it.
            s.data.resize(rawSize);
            s.rawSize = rawSize;
            s.state = RSegment::Pending;
        } else {
            return queueDamage();
        }
    } else {
        // An object outside any container: its bytes and padding join the stream.
        if (size > MaxObjectBytes)
            return queueDamage();
        s.packed.clear();
        // Missing padding at the end of the file is dropped, and the stream then ends on the
        // object itself.
        s.data.resize(size + padding);
        std::memcpy(s.data.data(), head, sizeof head);
        if (!fileRead(s.data.data() + sizeof head, size - sizeof head))
            return queueDamage();
        std::size_t const padGot = std::fread(s.data.data() + size, 1, padding, m_file);
        s.data.resize(size + padGot);
    }
    // Records the file offset after this object, which position reports once the segment is taken.
    long const at = std::ftell(m_file);
    s.end = at > 0 ? std::uint64_t(at) : 0;
    m_aheadBytes += bytesOf(s.data, s.packed);
    bool const deflated = s.state == RSegment::Pending;
    bool const cut = s.cut;
    m_ahead.push_back(std::move(segment));
    if (deflated) {
        // A file of one container is inflated by the reader itself; from
        // the second on, workers inflate ahead of it.
        if (++m_deflated == 2)
            startWorkers();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The job holds a raw pointer to the segment; it stays valid because the segment
            // object lives on the heap and only its unique_ptr moves between queues.
            m_jobs.push_back(m_ahead.back().get());
        }
        m_wake.notify_one();
    }
    if (cut) {
        std::unique_ptr<RSegment> damage = freshSegment();
        damage->state = RSegment::Damaged;
        damage->data.clear();
        damage->packed.clear();
        m_ahead.push_back(std::move(damage));
        m_fileEnd = true;
    }
    return true;
}

// Reads ahead until the file ends, 12 segments wait, or the byte limit is reached with at least
// one segment queued.
void TBlfReader::fillAhead()
{
    while (!m_fileEnd && m_ahead.size() < MaxAheadSegments && (m_ahead.empty() || m_aheadBytes < MaxAheadBytes))
        readSegment();
}

// Moves the oldest read-ahead segment into place as the current one; false means the stream has
// ended, cleanly or on damage.
bool TBlfReader::nextSegment()
{
    if (m_end)
        return false;
    fillAhead();
    if (m_ahead.empty()) {
        m_end = true;
        return false;
    }
    std::unique_ptr<RSegment> segment = std::move(m_ahead.front());
    m_ahead.pop_front();
    m_aheadBytes -= bytesOf(segment->data, segment->packed);
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Pending means no worker has started it, so it is pulled off the job queue and inflated
        // here; otherwise a Running one is waited for.
        if (segment->state == RSegment::Pending) {
            // No worker has taken it yet: inflated here rather than waited for.
            auto const job = std::find(m_jobs.begin(), m_jobs.end(), segment.get());
            if (job != m_jobs.end())
                m_jobs.erase(job);
            lock.unlock();
            segment->state = inflateSegment(*segment) ? RSegment::Ready : RSegment::Failed;
        } else {
            m_done.wait(lock, [&] { return segment->state != RSegment::Running; });
        }
    }
    recycle(std::move(m_current));
    m_current = std::move(segment);
    m_pos = 0;
    // A Failed or Damaged segment ends the stream with the damage flag set; the objects before it
    // have already been taken.
    if (m_current->state != RSegment::Ready) {
        m_current->data.clear();
        m_damaged = m_end = true;
        return false;
    }
    // Keep the workers busy while this segment is taken.
    fillAhead();
    return true;
}

// Copies n bytes from the current segment onward, crossing into following segments as needed; a
// null out skips them. Returns fewer than n only when the stream ends.
std::size_t TBlfReader::take(unsigned char* out, std::size_t n)
{
    std::size_t done = 0;
    while (done < n) {
        std::size_t const avail = m_current ? m_current->data.size() - m_pos : 0;
        if (avail == 0) {
            if (!nextSegment())
                return done;
            continue;
        }
        std::size_t const part = std::min(avail, n - done);
        if (out)
            std::memcpy(out + done, m_current->data.data() + m_pos, part);
        m_pos += part;
        done += part;
    }
    return done;
}

// Reads the 16-byte head once and keeps it until read or skip consumes the object, so repeated
// peeks return the same head.
bool TBlfReader::peek(void* head16)
{
    if (!m_peeked) {
        if (m_damaged)
            return false;
        std::size_t const got = take(m_head, sizeof m_head);
        if (got == 0)
            return false;
        // The head must carry the signature, a size of at least 16, and a 16-bit field at offset 4
        // no larger than that size; otherwise the stream is marked damaged.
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

// Skips whatever of the object the caller did not take, plus its padding; too few bytes for the
// object itself is damage.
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
    // A buffer larger than the object fails, and the object is skipped so that the next peek moves
    // on.
    if (objectSize < size) {
        finishObject(objectSize, sizeof m_head);
        return false;
    }
    auto* out = static_cast<unsigned char*>(object);
    std::memcpy(out, m_head, sizeof m_head);
    // A buffer smaller than the object gets its first size bytes: for a 48-byte object into 32
    // bytes, 16 are copied after the head and the other 16 are skipped.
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
    // Waits for every batch's jobs first, so no worker is still packing when the workers are
    // stopped. A writer never closed leaves its temporary file removed and the target untouched.
    joinBatches();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_workers)
        t.join();
    if (m_file) {
        std::fclose(m_file);
        ::unlink(m_tempPath.c_str());
    }
}

bool TBlfWriter::open(std::string const& path)
{
    m_path = path;
    // Appending sizeof suffix copies the terminating NUL too, so mkstemp gets a C string and fills
    // in the X characters.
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
    // A placeholder head holds the file's start; close seeks back and writes the real one over it.
    std::vector<unsigned char> const head = fileHead();
    if (!fileWrite(head.data(), head.size()))
        return true; // reported by close
    return true;
}

// Failure is sticky: after one failed write every later write is skipped and reports false.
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
    // The file size is never written below the head's own size; the unpacked size counts the head
    // once.
    put64(head.data() + 16, m_fileSize > FileHeadSize ? m_fileSize : FileHeadSize);
    put64(head.data() + 24, m_rawSize + FileHeadSize);
    put32(head.data() + ObjectCountAt, m_count);
    putTime(head.data() + StartTimeAt, m_start);
    putTime(head.data() + StartTimeAt + 16, m_last);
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

// Appends the object and its zero padding to the open container. A container closes once it holds
// at least 128 KiB, so it can overrun by up to one object.
bool TBlfWriter::write(void const* object)
{
    auto const* p = static_cast<unsigned char const*>(object);
    std::uint32_t const size = u32(p + 8);
    std::uint32_t const type = u32(p + 12);
    if (m_failed || u32(p) != ObjectSignature || size < 16 || size > MaxObjectBytes)
        return false;
    // For objects whose 16-bit field at offset 6 is 1 and that are at least 32 bytes long, the
    // stamp is converted to ns by the flags: flags 1 with stamp 250 gives 2,500,000 ns.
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
        m_current = spareBuffer();
        m_current.reserve(ContainerRawSize + 64);
        unsigned const threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
        // A batch is as many full containers as there are threads (1 to 8). With three batches in
        // flight the oldest is written before a fourth starts, which bounds the memory held.
        if (m_pending.size() >= threads) {
            // This batch goes to the workers while the next ones fill; the
            // oldest is written once that many wait.
            if (m_batches.size() >= MaxBatchesInFlight)
                finishBatch();
            startBatch();
        }
    }
    return !m_failed;
}

// A pooled buffer keeps its capacity; with none pooled an empty vector is returned.
std::vector<unsigned char> TBlfWriter::spareBuffer()
{
    std::vector<unsigned char> buffer;
    if (!m_spare.empty()) {
        buffer.swap(m_spare.back());
        m_spare.pop_back();
    }
    return buffer;
}

void TBlfWriter::keepBuffer(std::vector<unsigned char>& buffer)
{
    // Keeps at most 32 buffers; extra ones are freed when the caller's vector goes.
    if (m_spare.size() >= 32)
        return;
    buffer.clear();
    m_spare.push_back(std::move(buffer));
}

// Deflates one container of the batch into a buffer sized to libdeflate's bound, then trims it; a
// length of 0 marks that container failed.
void TBlfWriter::pack(RBatch& batch, std::size_t i)
{
    libdeflate_compressor* c = compressor(batch.level);
    if (!c) {
        batch.ok[i] = false;
        return;
    }
    std::size_t const bound = libdeflate_zlib_compress_bound(c, batch.raw[i].size());
    batch.packed[i].resize(bound);
    std::size_t const length =
        libdeflate_zlib_compress(c, batch.raw[i].data(), batch.raw[i].size(), batch.packed[i].data(), bound);
    batch.ok[i] = length != 0;
    batch.packed[i].resize(length);
}

// Jobs are (batch, container) pairs. The last job of a batch to finish wakes whoever waits on
// m_done.
void TBlfWriter::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        if (m_stop)
            return;
        RBatch* batch = m_jobs.front().first;
        std::size_t const i = m_jobs.front().second;
        m_jobs.pop_front();
        lock.unlock();
        pack(*batch, i);
        lock.lock();
        if (--batch->remaining == 0)
            m_done.notify_all();
    }
}

void TBlfWriter::startBatch()
{
    auto batch = std::make_unique<RBatch>();
    batch->raw.swap(m_pending);
    std::size_t const n = batch->raw.size();
    batch->packed.resize(n);
    for (std::vector<unsigned char>& packed : batch->packed)
        packed = spareBuffer();
    batch->ok.assign(n, 1);
    batch->level = m_level;
    // At level 0, or with no containers, no job is queued and finishBatch writes the raw bodies as
    // stored.
    if (batch->level == 0 || n == 0) {
        m_batches.push_back(std::move(batch));
        return;
    }
    if (m_workers.empty()) {
        // Started once, on the first full batch; the threads live as long
        // as the writer.
        unsigned const count = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
        try {
            for (unsigned i = 0; i < count; ++i)
                m_workers.emplace_back(&TBlfWriter::work, this);
        } catch (std::system_error const&) {
            // Fewer workers, or none: then the batch is packed here.
        }
    }
    // With no worker thread running, the batch is packed on the calling thread before it is
    // queued.
    if (m_workers.empty()) {
        for (std::size_t i = 0; i < n; ++i)
            pack(*batch, i);
        m_batches.push_back(std::move(batch));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // remaining is set under the lock together with the jobs, so no worker can count it down
        // before it is set.
        batch->remaining = n;
        for (std::size_t i = 0; i < n; ++i)
            m_jobs.emplace_back(batch.get(), i);
        m_batches.push_back(std::move(batch));
    }
    m_wake.notify_all();
}

// Blocks until no batch has jobs outstanding.
void TBlfWriter::joinBatches()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] {
        return std::all_of(m_batches.begin(), m_batches.end(), [](auto const& b) { return b->remaining == 0; });
    });
}

// Waits for the oldest batch, then writes each container's head, body and padding. A failed pack
// marks the writer failed but the loop still writes the rest.
bool TBlfWriter::finishBatch()
{
    if (m_batches.empty())
        return !m_failed;
    RBatch& batch = *m_batches.front();
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [&batch] { return batch.remaining == 0; });
    }
    for (std::size_t i = 0; i < batch.raw.size(); ++i) {
        std::vector<unsigned char> const& body = batch.level == 0 ? batch.raw[i] : batch.packed[i];
        if (!batch.ok[i])
            m_failed = true;
        unsigned char head[ContainerHeadSize] = {};
        std::uint32_t const size = std::uint32_t(ContainerHeadSize + body.size());
        put32(head, ObjectSignature);
        put16(head + 4, 16);
        put16(head + 6, 1);
        put32(head + 8, size);
        put32(head + 12, TypeLogContainer);
        put16(head + 16, batch.level == 0 ? MethodStored : MethodZlib);
        put32(head + 24, std::uint32_t(batch.raw[i].size()));
        static unsigned char const zeros[4] = {};
        fileWrite(head, sizeof head);
        fileWrite(body.data(), body.size());
        fileWrite(zeros, size % 4);
        // The file and unpacked sizes grow container by container, and close then writes them into
        // the final head.
        m_fileSize += size + size % 4;
        m_rawSize += ContainerHeadSize + batch.raw[i].size();
    }
    // The buffers serve the next containers: no fresh pages for each.
    for (std::vector<unsigned char>& raw : batch.raw)
        keepBuffer(raw);
    for (std::vector<unsigned char>& packed : batch.packed)
        keepBuffer(packed);
    m_batches.pop_front();
    return !m_failed;
}

// The partly filled container becomes the last one, and every batch is written in the order it was
// started.
bool TBlfWriter::flushContainers()
{
    if (!m_current.empty()) {
        m_pending.push_back(std::move(m_current));
        m_current.clear();
    }
    if (!m_pending.empty())
        startBatch();
    while (!m_batches.empty())
        finishBatch();
    return !m_failed;
}

// Writes all containers, then the real head over the placeholder, and syncs to disk before
// renaming the temporary file over the target. On any failure the temporary file is removed and
// the target is left as it was.
bool TBlfWriter::close()
{
    if (!m_file)
        return false;
    flushContainers();
    m_fileSize += FileHeadSize;
    // The end time is the start plus the last object's stamp in whole milliseconds; without a
    // stamped object it stays at the start time.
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
    // Cleared so that the destructor neither closes the file again nor removes the file just
    // renamed.
    m_file = nullptr;
    if (!m_failed && std::rename(m_tempPath.c_str(), m_path.c_str()) != 0)
        m_failed = true;
    if (m_failed)
        ::unlink(m_tempPath.c_str());
    return !m_failed;
}

} // namespace NS_PlatformBlf
