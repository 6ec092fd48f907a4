// The three scrambled byte envelopes. Each wraps its content with checks
// (ISO CRC, seeded CRC-16 and CRC-32), an exclusive-or mask and zlib
// compression; opening one verifies every check and gives an empty array on
// any mismatch. Seeds, offsets and mask come from the envelope key setting.

#include <quillon/xmlio.h>

#include <quillon/checksums.h>
#include <quillon/envelopekey.h>

#include <quillon/boundedinflate.h>

#include <QDataStream>

namespace NS_UTLib {

namespace {

const unsigned char* ubytes(QByteArray const& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

quint16 isoCrc(QByteArray const& bytes)
{
    return qChecksum(bytes.constData(), uint(bytes.size()));
}

quint16 seededCrc16(QByteArray const& bytes, quint16 seed)
{
    return __utlib_xxx_16_1010__(ubytes(bytes), bytes.size(), seed);
}

quint32 seededCrc32(QByteArray const& bytes, quint32 seed)
{
    return __utlib_xxx_aaa__(ubytes(bytes), bytes.size(), seed);
}

// Every byte whose index is a multiple of `step`.
void applyMask(QByteArray& bytes, unsigned char mask, int step)
{
    char* data = bytes.data();
    for (int i = 0; i < bytes.size(); i += step)
        data[i] = char(static_cast<unsigned char>(data[i]) ^ mask);
}

QByteArray masked(QByteArray bytes, unsigned char mask)
{
    applyMask(bytes, mask, 1);
    return bytes;
}

void appendLe32(QByteArray& bytes, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// Removes the last four bytes and returns them as a value stored least
// significant byte first. The caller has checked the size.
quint32 takeLe32(QByteArray& bytes)
{
    const unsigned char* tail = ubytes(bytes) + bytes.size() - 4;
    const quint32 value =
        quint32(tail[0]) | (quint32(tail[1]) << 8) | (quint32(tail[2]) << 16) | (quint32(tail[3]) << 24);
    bytes.chop(4);
    return value;
}

// Both levelled envelopes. They differ in the copy seed, in having the inner
// check, in the first front byte and in which bytes the outer mask touches.
struct RLevel
{
    quint32 copySeed;
    bool innerCheck;
    int maskStep;
};

RLevel hiLevel(REnvelopeKey const& key)
{
    return {key.hiCopySeed, true, 2};
}

RLevel nmLevel(REnvelopeKey const& key)
{
    return {key.nmCopySeed, false, 3};
}

QByteArray packLevelled(QByteArray const& content, REnvelopeKey const& key, RLevel const& level)
{
    const quint16 check = seededCrc16(content, key.crc16Seed);
    const QByteArray copy = masked(content, key.mask);
    const quint32 copyCheck = seededCrc32(copy, level.copySeed);

    QByteArray block;
    {
        QDataStream stream(&block, QIODevice::WriteOnly);
        stream << isoCrc(content) << check << quint32(copy.size());
        stream.writeRawData(copy.constData(), copy.size());
        stream << copyCheck;
    }
    quint32 inner = 0;
    if (level.innerCheck) {
        inner = seededCrc32(block, key.innerSeed);
        appendLe32(block, inner - key.innerOffset);
    }

    QByteArray out;
    out.append(char((level.innerCheck ? inner : copyCheck) & 0xFF));
    out.append(char(check & 0xFF));
    out.append(qCompress(block, 9));
    applyMask(out, key.mask, level.maskStep);
    appendLe32(out, copyCheck - key.tailOffset);
    return out;
}

QByteArray unpackLevelled(QByteArray envelope, REnvelopeKey const& key, RLevel const& level, int maxContent)
{
    if (envelope.size() < 4 + 2)
        return QByteArray();
    const quint32 tail = takeLe32(envelope);
    applyMask(envelope, key.mask, level.maskStep);
    // The block holds the content and its fixed fields.
    const int fixedSize = 2 + 2 + 4 + 4 + (level.innerCheck ? 4 : 0);
    QByteArray block;
    if (!boundedUncompress(envelope.mid(2), &block, qint64(qMax(0, maxContent)) + fixedSize))
        return QByteArray();

    if (block.size() < fixedSize)
        return QByteArray();
    if (level.innerCheck) {
        const quint32 innerTail = takeLe32(block);
        if (seededCrc32(block, key.innerSeed) != innerTail + key.innerOffset)
            return QByteArray();
    }

    QDataStream stream(block);
    quint16 iso = 0;
    quint16 check = 0;
    quint32 copySize = 0;
    stream >> iso >> check >> copySize;
    // The block holds exactly the copy between its fixed fields.
    if (copySize != quint32(block.size() - 12))
        return QByteArray();
    QByteArray copy(int(copySize), Qt::Uninitialized);
    stream.readRawData(copy.data(), copy.size());
    quint32 copyCheck = 0;
    stream >> copyCheck;
    if (stream.status() != QDataStream::Ok)
        return QByteArray();

    if (copyCheck != tail + key.tailOffset || seededCrc32(copy, level.copySeed) != copyCheck)
        return QByteArray();
    const QByteArray content = masked(copy, key.mask);
    if (seededCrc16(content, key.crc16Seed) != check || isoCrc(content) != iso)
        return QByteArray();
    return content;
}

} // namespace

QByteArray TXmlWriter::encrypt(QByteArray const& content)
{
    const REnvelopeKey key = envelopeKey();
    const quint16 crc = isoCrc(content);
    QByteArray out = qCompress(masked(content, key.mask), 9);
    out.append(char(crc >> 8));
    out.append(char(crc & 0xFF));
    return out;
}

QByteArray TXmlLoader::decrypt(QByteArray const& envelope, int maxContent)
{
    if (envelope.size() < 2)
        return QByteArray();
    const REnvelopeKey key = envelopeKey();
    const auto* bytes = reinterpret_cast<const unsigned char*>(envelope.constData());
    const quint16 stored = quint16((bytes[envelope.size() - 2] << 8) | bytes[envelope.size() - 1]);
    QByteArray content;
    if (!boundedUncompress(envelope.left(envelope.size() - 2), &content, qMax(0, maxContent)))
        return QByteArray();
    applyMask(content, key.mask, 1);
    return isoCrc(content) == stored ? content : QByteArray();
}

QByteArray TXmlWriter::encryptHiLevel(QByteArray const& content)
{
    const REnvelopeKey key = envelopeKey();
    return packLevelled(content, key, hiLevel(key));
}

QByteArray TXmlLoader::decryptHiLevel(QByteArray const& envelope, int maxContent)
{
    const REnvelopeKey key = envelopeKey();
    return unpackLevelled(envelope, key, hiLevel(key), maxContent);
}

QByteArray TXmlWriter::encryptNmLevel(QByteArray const& content)
{
    const REnvelopeKey key = envelopeKey();
    return packLevelled(content, key, nmLevel(key));
}

QByteArray TXmlLoader::decryptNmLevel(QByteArray const& envelope, int maxContent)
{
    const REnvelopeKey key = envelopeKey();
    return unpackLevelled(envelope, key, nmLevel(key), maxContent);
}

} // namespace NS_UTLib
