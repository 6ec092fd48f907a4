#pragma once

// Writes a firmware file as the firmware update dialog reads it: the record
// (product tag, image, hardware word with bit 31 for a bootloader, version
// word, CRC-16 of the image) in a Qt data stream, enciphered with the
// envelope of its suffix (".lqafwu" the user-level one, else the
// device-level one). `crcFlip` is xor-ed into the stored CRC.

#include <quillon/xmlio.h>

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QString>

inline bool writeFirmwareFile(QString const& path, QString const& tag, QByteArray const& image, unsigned int type,
                              bool bootloader, unsigned int version, quint16 crcFlip = 0)
{
    QByteArray plain;
    QDataStream out(&plain, QIODevice::WriteOnly);
    out << tag << image << qint32(type | (bootloader ? 0x80000000u : 0u)) << qint32(version)
        << quint16(qChecksum(image.constData(), uint(image.size())) ^ crcFlip);
    const QByteArray envelope = path.endsWith(QLatin1String(".lqafwu")) ? NS_UTLib::TXmlWriter::encryptNmLevel(plain)
                                                                        : NS_UTLib::TXmlWriter::encryptHiLevel(plain);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(envelope) == envelope.size();
}
