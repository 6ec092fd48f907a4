/*
 * Reads and writes RProjectFile through a QDataStream in one fixed order: version, XML array, blob
 * count, blobs. Both directions go through one pair of array helpers, so a null array survives as
 * the 0xFFFFFFFF marker, and read stops at the first failure and leaves xml and blobs empty.
 */
#include "shell/projectfile.h"

#include <QDataStream>
#include <QIODevice>

namespace NS_Brastel {

namespace {

constexpr quint32 kNullArray = 0xFFFFFFFFu;

qint64 bytesLeft(QIODevice const& device)
{
    return device.size() - device.pos();
}

// One length-prefixed array; false when the stream failed or the length
// goes past the end of the file.
bool readArray(QDataStream& stream, QIODevice& device, QByteArray& array)
{
    quint32 length = 0;
    stream >> length;
    if (stream.status() != QDataStream::Ok)
        return false;
    if (length == kNullArray) {
        array = QByteArray();
        return true;
    }
    // Checked before the resize, so a stated length of 4 GB against 100 bytes left is refused
    // without allocating.
    if (qint64(length) > bytesLeft(device))
        return false;
    array.resize(int(length));
    return length == 0 || stream.readRawData(array.data(), int(length)) == int(length);
}

void writeArray(QDataStream& stream, QByteArray const& array)
{
    if (array.isNull()) {
        stream << kNullArray;
        return;
    }
    stream << quint32(array.size());
    stream.writeRawData(array.constData(), array.size());
}

} // namespace

bool RProjectFile::write(QIODevice& device) const
{
    QDataStream stream(&device);
    stream << version;
    writeArray(stream, xml);
    stream << qint32(blobs.size());
    for (QByteArray const& blob : blobs)
        writeArray(stream, blob);
    return stream.status() == QDataStream::Ok;
}

RProjectFile::EReadResult RProjectFile::read(QIODevice& device)
{
    // Cleared first so that the early returns for a damaged or foreign version header also leave
    // these empty.
    xml.clear();
    blobs.clear();
    QDataStream stream(&device);
    stream >> version;
    if (stream.status() != QDataStream::Ok)
        return READ_DAMAGED;
    if (version != sc_nVersion)
        return READ_VERSION;
    bool ok = readArray(stream, device, xml);
    qint32 count = 0;
    if (ok) {
        stream >> count;
        // Every blob takes at least its four length bytes.
        ok = stream.status() == QDataStream::Ok && count >= 0 && qint64(count) * 4 <= bytesLeft(device);
    }
    // Example: with 12 bytes left, a count of 3 passes the check above and a count of 4 is
    // refused; each blob is then bounded on its own.
    for (qint32 i = 0; ok && i < count; ++i) {
        QByteArray blob;
        ok = readArray(stream, device, blob);
        blobs.append(blob);
    }
    if (!ok) {
        xml.clear();
        blobs.clear();
        return READ_DAMAGED;
    }
    return READ_OK;
}

} // namespace NS_Brastel
