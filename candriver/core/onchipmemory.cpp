/*
 * Runs the on-chip memory operations as sequences of device tasks through the caller's run
 * function, stopping at the first task that reports failure. fillMemory cuts the data into
 * FillChunk-sized requests. writeFlash stages each package in RAM through fillMemory, then has a
 * flash task program it and compares the checksum the adapter answers. uploadMemory reads
 * UploadWord bytes per task into a zeroed result buffer.
 */
#include "onchipmemory_p.h"

#include <quillon/checksums.h>

#include <algorithm>

namespace NS_CANDriver {
namespace N_Onchip {

namespace {

// Writes the low count bytes of value, least significant first: value 0x12345678 with count 2
// stores 0x78, then 0x56.
void putLsb(QVector<unsigned char>& bytes, int index, quint32 value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[index + i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

bool fillMemory(FRunTask const& run, QByteArray const& data, int area, unsigned int address)
{
    NS_Pandrel::TUxTsk task(TskFillMemory, true);
    for (int offset = 0; offset < data.size(); offset += FillChunk) {
        const int n = std::min(FillChunk, data.size() - offset);
        // Layout: byte 0 is the area, byte 1 stays zero, bytes 2 to 5 hold the target address,
        // then n payload bytes follow; 70 bytes of data go out as requests of 32, 32 and 6.
        QVector<unsigned char> request(6 + n, 0);
        request[0] = static_cast<unsigned char>(area);
        putLsb(request, 2, address + static_cast<unsigned int>(offset), 4);
        std::copy(data.constBegin() + offset, data.constBegin() + offset + n, request.begin() + 6);
        task.request = request;
        task.response.clear();
        if (!run(&task))
            return false;
    }
    return true;
}

bool writeFlash(FRunTask const& run, QVector<unsigned char> const& image, unsigned int address,
                unsigned int packageLength)
{
    if (image.isEmpty())
        return true;
    // Without a package length no package can be formed.
    if (packageLength == 0)
        return false;
    const int size = image.size();
    unsigned int flashAddress = address;
    // The offset is 64-bit, so adding even the largest packageLength cannot wrap around below
    // size.
    for (qint64 offset = 0; offset < size; offset += packageLength) {
        const int m = int(std::min<qint64>(packageLength, size - offset));
        QByteArray const package(reinterpret_cast<char const*>(image.constData()) + offset, m);
        if (!fillMemory(run, package, FlashStagingArea, 0))
            return false;
        // Byte 0 is set to 1, bytes 2 and 3 hold the package length, and bytes 4 to 7 hold the
        // flash address, each least significant first.
        QVector<unsigned char> request(8, 0);
        request[0] = 1;
        putLsb(request, 2, quint32(m), 2);
        putLsb(request, 4, flashAddress, 4);
        NS_Pandrel::TUxTsk task(TskFlashPackage, request, true);
        if (!run(&task) || task.response.size() < 2)
            return false;
        // The first two response bytes, low byte first, are compared with the checksum computed
        // over the same package.
        const unsigned short answered = static_cast<unsigned short>(task.response[0] | task.response[1] << 8);
        const unsigned short crc =
            NS_UTLib::__utlib_xxx_16_1010__(reinterpret_cast<unsigned char const*>(package.constData()), m, 0xFFFF);
        if (answered != crc)
            return false;
        flashAddress += static_cast<unsigned int>(m);
    }
    return true;
}

QVector<unsigned char> uploadMemory(FRunTask const& run, unsigned int address, unsigned int length)
{
    // Read as signed, lengths above the signed range become negative and return empty, like 0.
    const qint64 total = qint32(length);
    if (total <= 0)
        return {};
    QVector<unsigned char> result(int(total), 0);
    QVector<unsigned char> request(5, 0);
    request[4] = UploadWord;
    NS_Pandrel::TUxTsk task(TskUploadMemory, true);
    for (int offset = 0; offset < total; offset += UploadWord) {
        putLsb(request, 0, address + static_cast<unsigned int>(offset), 4);
        task.request = request;
        task.response.clear();
        if (!run(&task) || task.response.size() < UploadWord)
            return {};
        // The last read may return more than remains: for a length of 10, the third task copies
        // only 2 bytes.
        const int n = int(std::min<qint64>(UploadWord, total - offset));
        std::copy(task.response.constBegin(), task.response.constBegin() + n, result.begin() + offset);
    }
    return result;
}

} // namespace N_Onchip
} // namespace NS_CANDriver
