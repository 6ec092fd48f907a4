/*
 * Turns Qt fonts, icons, colors and pixmaps into QDataStream bytes and back, and keeps an icon
 * together with the file bytes it was built from. TRawicon's save writes a version number, the
 * icon and the raw bytes in that order, and load reads them back in the same order.
 */
#include <quillon/binaryconvert.h>

#include <QDataStream>
#include <QFile>

namespace NS_UTLib {

namespace {
template <typename T>
QByteArray toBytes(T const& value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << value;
    return bytes;
}

// The stream reads into the passed-in value, which is then returned.
template <typename T>
T fromBytes(QByteArray const& bytes, T value)
{
    QDataStream in(bytes);
    in >> value;
    return value;
}

const qint32 kRawiconVersion = 1;
} // namespace

TBinaryConvert::TBinaryConvert() = default;
TBinaryConvert::~TBinaryConvert() = default;

QByteArray TBinaryConvert::fontCsaving(QFont const& font)
{
    return toBytes(font);
}
QFont TBinaryConvert::fontLoading(QByteArray const& bytes)
{
    return fromBytes(bytes, QFont());
}
QByteArray TBinaryConvert::iconCsaving(QIcon const& icon)
{
    return toBytes(icon);
}
QIcon TBinaryConvert::iconLoading(QByteArray const& bytes)
{
    return fromBytes(bytes, QIcon());
}
QByteArray TBinaryConvert::colorCsaving(QColor const& color)
{
    return toBytes(color);
}
QColor TBinaryConvert::colorLoading(QByteArray const& bytes)
{
    return fromBytes(bytes, QColor());
}
QByteArray TBinaryConvert::pixmapCsaving(QPixmap const& pixmap)
{
    return toBytes(pixmap);
}
QPixmap TBinaryConvert::pixmapLoading(QByteArray const& bytes)
{
    return fromBytes(bytes, QPixmap());
}

TRawicon::TRawicon() = default;

TRawicon::TRawicon(QString const& path)
{
    open(path);
}

// When the file cannot be opened, icon and rawData keep what they held.
void TRawicon::open(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    rawData = file.readAll();
    file.close();
    icon = QIcon(path);
}

QByteArray TRawicon::save() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // load expects exactly this order after the version number.
    out << kRawiconVersion << icon << rawData;
    return bytes;
}

void TRawicon::load(QByteArray const& bytes)
{
    QDataStream in(bytes);
    qint32 version = 0;
    in >> version;
    // Bytes of any other version, including empty bytes, which leave version at 0, change nothing.
    if (version != kRawiconVersion)
        return;
    // Read into temporaries: truncated bytes must not wipe a good icon.
    QIcon loadedIcon;
    QByteArray loadedRaw;
    in >> loadedIcon >> loadedRaw;
    if (in.status() != QDataStream::Ok)
        return;
    icon = loadedIcon;
    rawData = loadedRaw;
}

} // namespace NS_UTLib
