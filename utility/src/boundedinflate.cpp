#include <quillon/boundedinflate.h>

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace NS_UTLib {

namespace {

// deflate cannot expand data by more than about 1032 to 1; a little slack
// covers the stream's header and trailer.
constexpr qint64 kMaxRatio = 1032;
constexpr qint64 kSlack = 1024;
// First output buffer when the claim is large; doubled as data arrives.
constexpr qint64 kFirstChunk = 64 * 1024;

} // namespace

bool boundedUncompress(QByteArray const& packed, QByteArray* out, qint64 maxOutput)
{
    out->clear();
    if (packed.size() < 4)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(packed.constData());
    const qint64 claimed = (qint64(bytes[0]) << 24) | (qint64(bytes[1]) << 16) | (qint64(bytes[2]) << 8) | bytes[3];
    const qint64 streamSize = packed.size() - 4;
    if (claimed == 0)
        return streamSize == 0; // qCompress writes an empty input as four zero bytes
    if (claimed > maxOutput || claimed > streamSize * kMaxRatio + kSlack || claimed > qint64(INT_MAX) - 1)
        return false;

    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = const_cast<Bytef*>(bytes + 4);
    zs.avail_in = static_cast<uInt>(streamSize);

    QByteArray result;
    result.resize(int(std::min(claimed, std::max(kFirstChunk, streamSize * 4))));
    qint64 produced = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (produced == result.size()) {
            if (produced == claimed) {
                // Full but the stream goes on: more data than claimed, unless
                // only the end marker is left (checked with a spare byte).
                char spare = 0;
                zs.next_out = reinterpret_cast<Bytef*>(&spare);
                zs.avail_out = 1;
                rc = inflate(&zs, Z_FINISH);
                if (rc != Z_STREAM_END || zs.avail_out == 0)
                    rc = Z_DATA_ERROR;
                break;
            }
            result.resize(int(std::min(claimed, produced * 2)));
        }
        zs.next_out = reinterpret_cast<Bytef*>(result.data() + produced);
        zs.avail_out = static_cast<uInt>(result.size() - produced);
        rc = inflate(&zs, Z_NO_FLUSH);
        produced = result.size() - zs.avail_out;
        if (rc == Z_BUF_ERROR && zs.avail_out == 0)
            rc = Z_OK; // output full: grow and go on
    }
    const bool ok = rc == Z_STREAM_END && produced == claimed && zs.avail_in == 0;
    inflateEnd(&zs);
    if (!ok)
        return false;
    result.resize(int(produced));
    *out = result;
    return true;
}

} // namespace NS_UTLib
