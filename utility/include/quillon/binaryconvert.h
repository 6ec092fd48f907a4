#pragma once

// Fonts, icons, colours and pixmaps as bytes (Qt's data-stream form) and
// back, and an icon kept together with the bytes of the file it came from.

#include <quillon/quillon_global.h>

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace NS_UTLib {

class QUILLON_EXPORT TBinaryConvert
{
public:
    TBinaryConvert();
    ~TBinaryConvert();

    static QByteArray fontCsaving(QFont const& font);
    static QFont fontLoading(QByteArray const& bytes);
    static QByteArray iconCsaving(QIcon const& icon);
    static QIcon iconLoading(QByteArray const& bytes);
    static QByteArray colorCsaving(QColor const& color);
    static QColor colorLoading(QByteArray const& bytes);
    static QByteArray pixmapCsaving(QPixmap const& pixmap);
    static QPixmap pixmapLoading(QByteArray const& bytes);
};

class QUILLON_EXPORT TRawicon
{
public:
    TRawicon();
    explicit TRawicon(QString const& path);

    // Reads the file's bytes and makes the icon from it; an unreadable file
    // changes nothing.
    void open(QString const& path);
    // Version 1, the icon, the raw bytes.
    QByteArray save() const;
    // Restores what save() wrote; other versions and damaged bytes change
    // nothing.
    void load(QByteArray const& bytes);

    QIcon icon;
    QByteArray rawData;
};

} // namespace NS_UTLib
