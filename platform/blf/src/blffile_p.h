#pragma once

// The reader and writer behind the entry points of blfapi.h.

#include <platformblf/blfapi.h>

#include <cstdio>
#include <string>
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

private:
    // The objects' byte stream across containers: n bytes into out (null:
    // pass them over). Returns how many there were.
    std::size_t take(unsigned char* out, std::size_t n);
    bool nextSegment();
    bool fileRead(void* out, std::size_t n);
    bool finishObject(std::uint32_t size, std::size_t done);

    std::FILE* m_file = nullptr;
    std::vector<unsigned char> m_data;
    std::vector<unsigned char> m_packed;
    std::size_t m_pos = 0;
    unsigned char m_head[16] = {};
    bool m_peeked = false;
    bool m_damaged = false;
    bool m_end = false;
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
    bool flushContainers(bool all);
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
    std::vector<unsigned char> m_current;
};

} // namespace NS_PlatformBlf
