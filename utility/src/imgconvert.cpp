/*
 * Builds pixmaps and icons from PNG files in the Qt resource tree, and converts images to 8-bit
 * grayscale. An icon combines a base image with variants named by a suffix, each registered for
 * one mode and state. toGray builds an indexed image whose palette maps each index to the same
 * gray level.
 */
#include <quillon/imgconvert.h>

#include <cstring>

namespace NS_UTLib {

namespace {
// For example, name "open" with suffix "_dis" gives ":img/res/img/open_dis.png".
QString resourcePath(QString const& name, char const* suffix)
{
    return QStringLiteral(":img/res/img/%1%2.png").arg(name, QLatin1String(suffix));
}

// A missing file gives a null pixmap, which QIcon::addPixmap ignores: Qt then
// derives that look from the images the icon has.
void addImage(QIcon& icon, QString const& name, char const* suffix, QIcon::Mode mode, QIcon::State state)
{
    icon.addPixmap(QPixmap(resourcePath(name, suffix)), mode, state);
}
} // namespace

TImgConvert::TImgConvert() = default;
TImgConvert::~TImgConvert() = default;

QPixmap TImgConvert::buildPixmapFrmQRC(QString const& name)
{
    return QPixmap(resourcePath(name, ""));
}

QIcon TImgConvert::buildICONFrmQRC(QString const& name)
{
    QIcon icon;
    addImage(icon, name, "", QIcon::Normal, QIcon::Off);
    addImage(icon, name, "_dis", QIcon::Disabled, QIcon::Off);
    return icon;
}

// The plain image is the On state and the "_black" variant is Off; the DARK variant below swaps
// the two and uses "_black_dis" for its disabled look.
QIcon TImgConvert::buildICONFrmQRC_LIGHT_ACTV(QString const& name)
{
    QIcon icon;
    addImage(icon, name, "", QIcon::Normal, QIcon::On);
    addImage(icon, name, "_black", QIcon::Normal, QIcon::Off);
    addImage(icon, name, "_dis", QIcon::Disabled, QIcon::Off);
    return icon;
}

QIcon TImgConvert::buildICONFrmQRC_DARK_ACTV(QString const& name)
{
    QIcon icon;
    addImage(icon, name, "_black", QIcon::Normal, QIcon::On);
    addImage(icon, name, "", QIcon::Normal, QIcon::Off);
    addImage(icon, name, "_black_dis", QIcon::Disabled, QIcon::Off);
    return icon;
}

QImage TImgConvert::toGray(QImage const& image)
{
    const int width = image.width();
    const int height = image.height();
    QImage gray(width, height, QImage::Format_Indexed8);
    // Index i maps to gray level i, so each pixel byte written below is itself the gray value.
    QVector<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(i, i, i);
    gray.setColorTable(table);
    // Formats without a rule below come out black rather than undefined.
    gray.fill(0);

    switch (image.format()) {
    // The source bytes are copied as they are, so its own color table is ignored and its indexes
    // are taken as gray levels.
    case QImage::Format_Indexed8:
        for (int y = 0; y < height; ++y)
            std::memcpy(gray.scanLine(y), image.constScanLine(y), static_cast<size_t>(width));
        break;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        for (int y = 0; y < height; ++y) {
            auto const* src = reinterpret_cast<QRgb const*>(image.constScanLine(y));
            uchar* dst = gray.scanLine(y);
            for (int x = 0; x < width; ++x)
                dst[x] = static_cast<uchar>((11 * qRed(src[x]) + 16 * qGreen(src[x]) + 5 * qBlue(src[x])) >> 5);
        }
        break;
    default: break;
    }
    return gray;
}

QPixmap TImgConvert::toGray(QPixmap const& pixmap)
{
    return QPixmap::fromImage(toGray(pixmap.toImage()));
}

} // namespace NS_UTLib
