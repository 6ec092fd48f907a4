#pragma once

// The bytes of a project file (".vqz"): a format version, the project's XML
// document and a side list of binary blobs that sections of the document
// refer to by index. Everything is big-endian, as a Qt data stream writes it:
//
//   qint32  version (1)
//   quint32 length of the XML document, then its bytes
//   qint32  number of blobs, then each blob as a quint32 length and its bytes
//
// A length of 0xFFFFFFFF stands for a null array. Reading checks the stream
// after every field and bounds every count and length by the bytes left in
// the file, so a damaged or forged file is refused without reading or
// allocating more than the file holds.

#include <QByteArray>
#include <QList>

class QIODevice;

namespace NS_Brastel {

struct RProjectFile
{
    // The only version written and read.
    static constexpr qint32 sc_nVersion = 1;

    enum EReadResult {
        READ_OK,
        READ_VERSION, // another format version; nothing after it was read
        READ_DAMAGED, // short, inconsistent or unreadable
    };

    qint32 version = sc_nVersion;
    QByteArray xml;
    QList<QByteArray> blobs;

    // Writes the whole file to the device; false when a write failed.
    bool write(QIODevice& device) const;
    // Reads a whole file from a device opened for reading (not sequential).
    // On any result but READ_OK the fields after `version` are empty.
    EReadResult read(QIODevice& device);
};

} // namespace NS_Brastel
