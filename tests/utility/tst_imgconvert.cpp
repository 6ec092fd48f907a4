/*
 * Checks the image helpers against the icon resources under :img/res/img. The tests cover the size
 * and naming of the resource set, how TImgConvert maps plain, "_black" and "_dis" files onto icon
 * modes and states, and grey conversion into an 8-bit indexed image with a grey ramp palette. They
 * also round-trip fonts, colours, pixmaps and icons through TBinaryConvert byte arrays, and check
 * TRawicon's file reading and its versioned save and load. Images are compared at 128 by 128 in
 * premultiplied ARGB.
 */
#include <quillon/binaryconvert.h>
#include <quillon/imgconvert.h>

#include <QDataStream>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace NS_UTLib;

namespace {
QImage resourceImage(QString const& file)
{
    // Converting to one format means equality checks compare pixels rather than depending on how
    // each image was loaded.
    return QImage(QStringLiteral(":img/res/img/%1.png").arg(file)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage iconImage(QIcon const& icon, QIcon::Mode mode, QIcon::State state)
{
    return icon.pixmap(QSize(128, 128), mode, state).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool hasImage(QIcon const& icon, QIcon::Mode mode, QIcon::State state)
{
    // availableSizes lists only images added for that exact mode and state, so images QIcon
    // generates or borrows from another state don't count.
    return !icon.availableSizes(mode, state).isEmpty();
}
} // namespace

class TestImgConvert : public QObject
{
    Q_OBJECT

private slots:
    void iconSetIsComplete()
    {
        const QStringList files = QDir(":img/res/img").entryList(QDir::Files);
        // The count pins the resource set, so adding or removing any image breaks this line.
        QCOMPARE(files.size(), 518);
        for (char const* base : {"3847", "write_to_dev", "action_blank", "working", "fail_red", "working_white"})
            QVERIFY2(files.contains(QString(base) + ".png"), base);
        // These names exist only in black, each with a disabled variant.
        for (QString black : {"cancel", "close", "msg", "question", "warn"}) {
            QVERIFY(files.contains(black + "_black.png"));
            QVERIFY(files.contains(black + "_black_dis.png"));
            QVERIFY(!files.contains(black + ".png"));
        }
        // Every resource must load, carry alpha and be 128 by 128.
        for (QString const& file : files) {
            const QImage image(":img/res/img/" + file);
            QVERIFY2(!image.isNull(), qPrintable(file));
            QVERIFY2(image.hasAlphaChannel(), qPrintable(file));
            QCOMPARE(image.size(), QSize(128, 128));
        }
    }

    void pixmapByName()
    {
        const QPixmap send = TImgConvert::buildPixmapFrmQRC("send");
        QCOMPARE(send.size(), QSize(128, 128));
        // An unknown name gives a null pixmap rather than failing.
        QVERIFY(TImgConvert::buildPixmapFrmQRC("no_such_icon").isNull());
        // The black-only names have no plain image.
        QVERIFY(TImgConvert::buildPixmapFrmQRC("close").isNull());
    }

    void plainIcon()
    {
        // A plain icon has a normal image from name.png and a disabled image from name_dis.png,
        // with nothing for the On state.
        const QIcon icon = TImgConvert::buildICONFrmQRC("send");
        QVERIFY(hasImage(icon, QIcon::Normal, QIcon::Off));
        QVERIFY(hasImage(icon, QIcon::Disabled, QIcon::Off));
        QVERIFY(!hasImage(icon, QIcon::Normal, QIcon::On));
        QCOMPARE(iconImage(icon, QIcon::Normal, QIcon::Off), resourceImage("send"));
        QCOMPARE(iconImage(icon, QIcon::Disabled, QIcon::Off), resourceImage("send_dis"));

        // A name with no plain file yields a null icon.
        QVERIFY(TImgConvert::buildICONFrmQRC("close").isNull());
    }

    void lightActiveIcon()
    {
        // Light style: the checked state uses the plain image, the unchecked state uses "_black",
        // and disabled uses "_dis".
        const QIcon icon = TImgConvert::buildICONFrmQRC_LIGHT_ACTV("connect");
        QCOMPARE(iconImage(icon, QIcon::Normal, QIcon::On), resourceImage("connect"));
        QCOMPARE(iconImage(icon, QIcon::Normal, QIcon::Off), resourceImage("connect_black"));
        QCOMPARE(iconImage(icon, QIcon::Disabled, QIcon::Off), resourceImage("connect_dis"));

        // Without a "_black" file the unchecked look comes from the checked image.
        const QIcon noBlack = TImgConvert::buildICONFrmQRC_LIGHT_ACTV("copy");
        QVERIFY(!hasImage(noBlack, QIcon::Normal, QIcon::Off));
        // QIcon falls back to the On image when no Off image was added, which is why this still
        // matches copy.png.
        QCOMPARE(iconImage(noBlack, QIcon::Normal, QIcon::Off), resourceImage("copy"));
    }

    void darkActiveIcon()
    {
        // Dark style swaps them: checked uses "_black", unchecked uses the plain image, and
        // disabled uses "_black_dis".
        const QIcon icon = TImgConvert::buildICONFrmQRC_DARK_ACTV("connect");
        QCOMPARE(iconImage(icon, QIcon::Normal, QIcon::On), resourceImage("connect_black"));
        QCOMPARE(iconImage(icon, QIcon::Normal, QIcon::Off), resourceImage("connect"));
        QCOMPARE(iconImage(icon, QIcon::Disabled, QIcon::Off), resourceImage("connect_black_dis"));

        // For a black-only name the icon is still built from the black files. Only the unchecked
        // plain image is absent.
        const QIcon close = TImgConvert::buildICONFrmQRC_DARK_ACTV("close");
        QVERIFY(!close.isNull());
        QVERIFY(hasImage(close, QIcon::Normal, QIcon::On));
        QVERIFY(hasImage(close, QIcon::Disabled, QIcon::Off));
        QVERIFY(!hasImage(close, QIcon::Normal, QIcon::Off));
    }

    void toGray_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("index");
        // Each colour is filled into both 32-bit formats. The expected index is the grey level for
        // that pure colour, with white at the top of the 0..255 ramp.
        for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
            const QByteArray f = QByteArray::number(format);
            QTest::newRow("white " + f) << int(format) << QColor(Qt::white) << 255;
            QTest::newRow("red " + f) << int(format) << QColor(Qt::red) << 87;
            QTest::newRow("green " + f) << int(format) << QColor(Qt::green) << 127;
            QTest::newRow("blue " + f) << int(format) << QColor(Qt::blue) << 39;
            QTest::newRow("black " + f) << int(format) << QColor(Qt::black) << 0;
        }
        // Alpha plays no part.
        QTest::newRow("transparent red") << int(QImage::Format_ARGB32) << QColor(255, 0, 0, 0) << 87;
        QTest::newRow("premultiplied opaque blue")
            << int(QImage::Format_ARGB32_Premultiplied) << QColor(Qt::blue) << 39;
        // An unhandled format still yields an Indexed8 image of the right size, but every index is
        // 0, even for white.
        QTest::newRow("unsupported format") << int(QImage::Format_RGB888) << QColor(Qt::white) << 0;
    }
    void toGray()
    {
        QFETCH(int, format);
        QFETCH(QColor, color);
        QFETCH(int, index);
        QImage source(5, 3, static_cast<QImage::Format>(format));
        source.fill(color);
        const QImage gray = TImgConvert::toGray(source);
        QCOMPARE(gray.format(), QImage::Format_Indexed8);
        QCOMPARE(gray.size(), QSize(5, 3));
        QCOMPARE(gray.colorCount(), 256);
        // The palette is a ramp in which entry i is the grey (i, i, i), so the index itself is the
        // grey level.
        QCOMPARE(gray.color(index), qRgb(index, index, index));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                QCOMPARE(gray.pixelIndex(x, y), index);
    }

    void toGrayKeepsIndices()
    {
        // An indexed image keeps its pixel indices. Only its palette is replaced by the grey ramp,
        // so index 2, blue before, now shows as (2, 2, 2).
        QImage indexed(3, 2, QImage::Format_Indexed8);
        indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)});
        indexed.fill(0);
        indexed.setPixel(1, 1, 2);
        const QImage gray = TImgConvert::toGray(indexed);
        QCOMPARE(gray.pixelIndex(0, 0), 0);
        QCOMPARE(gray.pixelIndex(1, 1), 2);
        QCOMPARE(gray.pixel(1, 1), qRgb(2, 2, 2));

        QPixmap pixmap(4, 4);
        pixmap.fill(Qt::red);
        // The pixmap overload gives the same result as the image path: red becomes grey 87.
        QCOMPARE(TImgConvert::toGray(pixmap).toImage().pixel(2, 2), qRgb(87, 87, 87));
    }

    void binaryRoundTrips()
    {
        QFont font("DejaVu Sans", 13);
        font.setBold(true);
        QCOMPARE(TBinaryConvert::fontLoading(TBinaryConvert::fontCsaving(font)), font);

        const QColor color(12, 34, 56, 78);
        QCOMPARE(TBinaryConvert::colorLoading(TBinaryConvert::colorCsaving(color)), color);
        // Empty input gives an invalid colour here, and below a null pixmap and a null icon.
        QVERIFY(!TBinaryConvert::colorLoading(QByteArray()).isValid());

        const QPixmap pixmap = TImgConvert::buildPixmapFrmQRC("chip");
        QCOMPARE(TBinaryConvert::pixmapLoading(TBinaryConvert::pixmapCsaving(pixmap)).toImage(), pixmap.toImage());
        QVERIFY(TBinaryConvert::pixmapLoading(QByteArray()).isNull());

        const QIcon icon = TImgConvert::buildICONFrmQRC("chip");
        const QIcon back = TBinaryConvert::iconLoading(TBinaryConvert::iconCsaving(icon));
        // The icon round trip keeps the separately added disabled image.
        QCOMPARE(iconImage(back, QIcon::Disabled, QIcon::Off), resourceImage("chip_dis"));
        QVERIFY(TBinaryConvert::iconLoading(QByteArray()).isNull());
    }

    void byteFormIsQtStream()
    {
        const QColor color(Qt::red);
        QByteArray expected;
        // Uses the default QDataStream version, so the helper must write with that version too.
        QDataStream out(&expected, QIODevice::WriteOnly);
        out << color;
        QCOMPARE(TBinaryConvert::colorCsaving(color), expected);
    }

    void rawicon()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("app.png");
        QVERIFY(QFile::copy(":img/res/img/device.png", path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();

        // Construction reads the file's bytes into rawData and builds the icon from them.
        const TRawicon raw(path);
        QCOMPARE(raw.rawData, bytes);
        QVERIFY(!raw.icon.isNull());

        const QByteArray saved = raw.save();
        // save() starts with a qint32 version, currently 1. QDataStream writes it big-endian by
        // default, so byte 3 holds its low byte.
        QDataStream in(saved);
        qint32 version = 0;
        in >> version;
        QCOMPARE(version, 1);

        TRawicon back;
        back.load(saved);
        QCOMPARE(back.rawData, bytes);
        QCOMPARE(iconImage(back.icon, QIcon::Normal, QIcon::Off), iconImage(raw.icon, QIcon::Normal, QIcon::Off));

        // Another version, damaged bytes and an unreadable file change nothing.
        QByteArray otherVersion = saved;
        // Setting the low byte to 2 turns the stored version into 2.
        otherVersion[3] = 2;
        back.load(otherVersion);
        QCOMPARE(back.rawData, bytes);
        // Cutting 10 bytes off the end leaves a truncated stream.
        back.load(saved.left(saved.size() - 10));
        QCOMPARE(back.rawData, bytes);
        // A file that can't be opened keeps both the previous bytes and the previous icon.
        back.open(dir.filePath("missing.ico"));
        QCOMPARE(back.rawData, bytes);
        QVERIFY(!back.icon.isNull());
    }
};

// Creates the application object that QPixmap and QIcon need.
QTEST_MAIN(TestImgConvert)
#include "tst_imgconvert.moc"
