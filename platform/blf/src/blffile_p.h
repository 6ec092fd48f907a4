#pragma once

// The reader and writer behind the entry points of blfapi.h.

#include <platformblf/blfapi.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace NS_PlatformBlf {

class TBlfFile
{
public:
    virtual ~TBlfFile() = default;
    virtual bool isWriter() const = 0;
};

class TBlfReader : public TBlfFile
{
public:
    ~TBlfReader() override;
    bool open(std::string const& path);
    bool isWriter() const override { return false; }

    bool peek(void* head16);
    bool read(void* object, std::size_t size);
    bool skip();
    bool damaged() const { return m_damaged; }
    std::uint64_t position() const;
    std::uint32_t objectCount() const { return m_objectCount; }
    std::uint64_t objectBytes();
    BLSystemTime const& startTime() const { return m_start; }

private:
    // One piece of the objects' byte stream as the file holds it: a
    // container (stored, or deflated and inflated ahead of the reader on the
    // worker threads) or an object outside any container; or the place
    // where the file turned out damaged.
    struct RSegment
    {
        enum EState { Ready, Pending, Running, Failed, Damaged };
        std::vector<unsigned char> data;
        std::vector<unsigned char> packed;
        std::uint32_t rawSize = 0;
        std::uint64_t end = 0; // file position after it
        EState state = Ready;
        bool cut = false; // the file ends inside it: what inflates is kept
    };

    // The objects' byte stream across segments: n bytes into out (null:
    // pass them over). Returns how many there were.
    std::size_t take(unsigned char* out, std::size_t n);
    bool nextSegment();
    // Reads the next segment from the file into the read-ahead queue;
    // false at the end of the file or after damage.
    bool readSegment();
    void fillAhead();
    static bool inflateSegment(RSegment& segment);
    void startWorkers();
    void work();
    std::unique_ptr<RSegment> freshSegment();
    void recycle(std::unique_ptr<RSegment> segment);
    bool fileRead(void* out, std::size_t n);
    bool finishObject(std::uint32_t size, std::size_t done);

    std::FILE* m_file = nullptr;
    std::unique_ptr<RSegment> m_current; // the segment being taken from
    std::size_t m_pos = 0;
    std::uint64_t m_headEnd = 0;
    std::uint32_t m_objectCount = 0;
    std::uint64_t m_objectBytes = 0;
    bool m_objectBytesKnown = false;
    BLSystemTime m_start = {};
    unsigned char m_head[16] = {};
    bool m_peeked = false;
    bool m_damaged = false;
    bool m_end = false;
    bool m_fileEnd = false; // nothing more to read ahead

    // Read ahead: segments in file order, bounded in number and in bytes.
    std::deque<std::unique_ptr<RSegment>> m_ahead;
    std::vector<std::unique_ptr<RSegment>> m_spare;
    std::size_t m_aheadBytes = 0;
    int m_deflated = 0; // deflated containers met so far
    std::mutex m_mutex;
    std::condition_variable m_wake; // a job waits, or the reader closes
    std::condition_variable m_done; // a job finished
    std::deque<RSegment*> m_jobs;
    std::vector<std::thread> m_workers;
    bool m_stop = false;
};

class TBlfWriter : public TBlfFile
{
public:
    ~TBlfWriter() override;
    bool open(std::string const& path);
    bool isWriter() const override { return true; }

    void setApplication(std::uint8_t id, std::uint8_t major, std::uint8_t minor, std::uint8_t build);
    void setStartTime(BLSystemTime const& time);
    void setCompression(std::uint32_t compression) { m_level = compression > 9 ? 9 : int(compression); }
    bool write(void const* object);
    bool close();

private:
    // Full containers are packed on worker threads a batch at a time; up to
    // MaxBatchesInFlight batches wait, the oldest is written first.
    struct RBatch
    {
        std::vector<std::vector<unsigned char>> raw;
        std::vector<std::vector<unsigned char>> packed;
        std::vector<char> ok;
        int level = 0;             // zlib level, 0 stored
        std::size_t remaining = 0; // containers still being packed
    };
    static void pack(RBatch& batch, std::size_t i);
    void work();
    void startBatch();
    void joinBatches();
    bool finishBatch();
    bool flushContainers();
    std::vector<unsigned char> spareBuffer();
    void keepBuffer(std::vector<unsigned char>& buffer);
    bool fileWrite(void const* data, std::size_t n);
    std::vector<unsigned char> fileHead() const;

    std::string m_path;
    std::string m_tempPath;
    std::FILE* m_file = nullptr;
    int m_level = 6;
    bool m_failed = false;
    std::uint8_t m_app[4] = {};
    BLSystemTime m_start = {};
    BLSystemTime m_last = {};
    std::uint64_t m_firstStamp = 0;
    std::uint64_t m_lastStamp = 0;
    std::uint32_t m_lastFlags = 0;
    bool m_anyObject = false;
    std::uint32_t m_count = 0;
    std::uint64_t m_fileSize = 0;
    std::uint64_t m_rawSize = 0;
    std::vector<std::vector<unsigned char>> m_pending; // full containers waiting to be packed
    std::deque<std::unique_ptr<RBatch>> m_batches;     // in file order
    std::mutex m_mutex;
    std::condition_variable m_wake;                     // jobs wait, or the writer closes
    std::condition_variable m_done;                     // the batch is packed
    std::deque<std::pair<RBatch*, std::size_t>> m_jobs; // containers to pack
    std::vector<std::thread> m_workers;
    bool m_stop = false;
    std::vector<std::vector<unsigned char>> m_spare; // buffers of written containers, for reuse
    std::vector<unsigned char> m_current;
};

} // namespace NS_PlatformBlf
