#pragma once

// Pixmaps and multi-state icons by base name from the shared icon set, and
// grey-scale copies of images.

#include <quillon/quillon_global.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace NS_UTLib {

class QUILLON_EXPORT TImgConvert
{
public:
    TImgConvert();
    ~TImgConvert();

    // The image ":img/res/img/<name>.png"; null when there is none.
    static QPixmap buildPixmapFrmQRC(QString const& name);
    // Normal look from the plain image, disabled look from "_dis".
    static QIcon buildICONFrmQRC(QString const& name);
    // Checked: the plain image; unchecked: "_black"; disabled: "_dis".
    static QIcon buildICONFrmQRC_LIGHT_ACTV(QString const& name);
    // Checked: "_black"; unchecked: the plain image; disabled: "_black_dis".
    static QIcon buildICONFrmQRC_DARK_ACTV(QString const& name);

    // An 8-bit grey image of the same size; alpha is dropped.
    static QImage toGray(QImage const& image);
    static QPixmap toGray(QPixmap const& pixmap);
};

} // namespace NS_UTLib
