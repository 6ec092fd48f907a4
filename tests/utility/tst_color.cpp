/*
 * Tests the colour header's style colours, palettes and groupings, its hover-edge classification
 * and its drawing helpers. Most tests compare returned values; the drawing tests paint into a
 * QImage and read pixels back. Because those tests paint, the program uses QTEST_MAIN, which
 * creates an application object, where the other test programs use QTEST_APPLESS_MAIN.
 */
#include <quillon/color.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QtTest>

#include <type_traits>

using namespace NS_UTLib;

// Registers the enum so it can be a column type in position_data.
Q_DECLARE_METATYPE(NS_UTLib::EHoverPosition)

class TestColor : public QObject
{
    Q_OBJECT

private slots:
    void styleColor_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("shade");
        QTest::addColumn<QColor>("color");
        // Style 0 still depends on the shade: shade 1 gives light gray, and the -3 row shows that
        // shade 0 gives white.
        QTest::newRow("none") << 0 << 1 << QColor(Qt::lightGray);
        QTest::newRow("green") << 1 << 0 << QColor(0xE0FFE0u);
        QTest::newRow("blue") << 2 << 3 << QColor(0x4B7DC8u);
        QTest::newRow("purple") << 3 << 2 << QColor(0xD7AFFFu);
        QTest::newRow("gray") << 4 << 1 << QColor(0xC0C0C0u);
        // The style number is clamped to the nearest valid style, while the shade is applied as
        // usual. So 7 with shade 2 gives the gray style's third shade.
        QTest::newRow("above clamps to gray") << 7 << 2 << QColor(0xA0A0A0u);
        QTest::newRow("below clamps to none") << -3 << 0 << QColor(Qt::white);
    }
    void styleColor()
    {
        QFETCH(int, style);
        QFETCH(int, shade);
        QFETCH(QColor, color);
        QCOMPARE(TColor::styleColor(static_cast<ECssColor>(style), shade), color);
    }

    void styleColorDesc_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("desc");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("green") << 1 << "green";
        QTest::newRow("blue") << 2 << "blue";
        QTest::newRow("purple") << 3 << "purple";
        QTest::newRow("gray") << 4 << "gray";
        // Unlike styleColor, styleColorDesc does not clamp: 7 gives an empty string, the same as
        // style 0.
        QTest::newRow("out of range") << 7 << QString();
    }
    void styleColorDesc()
    {
        QFETCH(int, style);
        QFETCH(QString, desc);
        // The class-scope name and the namespace-level one are the same type.
        static_assert(std::is_same<TColor::ECssColor, ECssColor>::value, "one style-colour type");
        QCOMPARE(TColor::styleColorDesc(static_cast<TColor::ECssColor>(style)), desc);
    }

    void curvePalettes()
    {
        // There are 21 curve colours, ending in white. The no-white list is exactly the first 20,
        // so an index means the same colour in both lists.
        QCOMPARE(TColor::sc_listOfColor.size(), 21);
        QCOMPARE(TColor::sc_listOfColor.at(2), QColor(0xAA00FFu));
        QCOMPARE(TColor::sc_listOfColor.at(14), QColor(0xFF4829u));
        QCOMPARE(TColor::sc_listOfColor.last(), QColor(Qt::white));
        QCOMPARE(TColor::sc_listOfColorNoWhite, TColor::sc_listOfColor.mid(0, 20));
        QVERIFY(!TColor::sc_listOfColorNoWhite.contains(QColor(Qt::white)));
        QCOMPARE(TColor::s_darkYellow, QColor(Qt::darkYellow));
        QCOMPARE(TColor::s_gray, QColor(Qt::gray));
    }

    void groupings()
    {
        QCOMPARE(TColorGrping::sc_listOfGrping.size(), 4);
        TColorGrping const& g0 = TColorGrping::group(GRPING_BLUE);
        QCOMPARE(g0.color1, QColor(0x1C6ABDu));
        QCOMPARE(g0.color2, QColor(0xAAFF00u));
        QCOMPARE(g0.color3, QColor(Qt::white));
        QCOMPARE(g0.color5, QColor(0x001330u));
        QCOMPARE(g0.brush.color(), QColor(0x5184CFu));
        QCOMPARE(g0.brush.style(), Qt::SolidPattern);
        QCOMPARE(g0.font.family(), QString("Microsoft YaHei UI"));
        QCOMPARE(g0.font.pointSize(), 11);
        TColorGrping const& g3 = TColorGrping::group(GRPING_ORANGE);
        QCOMPARE(g3.color1, QColor(0xF79C07u));
        QCOMPARE(g3.color5, QColor(0x7E4C33u));
        QCOMPARE(g3.brush.color(), QColor(0xE4F8D5u));
        QCOMPARE(g3.grping, GRPING_ORANGE);

        // A default-built grouping has invalid colours and the first grouping value, GRPING_BLUE.
        const TColorGrping empty;
        QVERIFY(!empty.color1.isValid());
        QVERIFY(!empty.color7.isValid());
        QCOMPARE(empty.grping, GRPING_BLUE);
    }

    void position_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<double>("margin");
        QTest::addColumn<EHoverPosition>("expected");
        // The rectangle is (10, 20, 100, 50): right edge 110, bottom 70.
        QTest::newRow("inside") << QPointF(50, 40) << 1.0 << HOVER_INSIDE;
        // The edge band is three times the margin, but never less than 3, and its inner boundary
        // counts as edge. With margin 0.5, x = 13 (10 + 3) is still left and 13.5 is inside; with
        // margin 2, the band reaches 16.
        QTest::newRow("small margin uses 3: on the line") << QPointF(13, 40) << 0.5 << HOVER_LEFT;
        QTest::newRow("small margin uses 3: beyond") << QPointF(13.5, 40) << 0.5 << HOVER_INSIDE;
        QTest::newRow("margin 2 uses 6") << QPointF(16, 40) << 2.0 << HOVER_LEFT;
        // Points outside the rectangle are not rejected: x = -500 still reads as the left edge.
        QTest::newRow("far left counts as left") << QPointF(-500, 40) << 1.0 << HOVER_LEFT;
        QTest::newRow("right") << QPointF(108, 40) << 1.0 << HOVER_RIGHT;
        QTest::newRow("top") << QPointF(50, 22) << 1.0 << HOVER_TOP;
        QTest::newRow("bottom") << QPointF(50, 68) << 1.0 << HOVER_BOTTOM;
        // Where a point lies in two bands at once, the corner wins: (11, 21) is 1 from the left
        // and 1 from the top.
        QTest::newRow("top left") << QPointF(11, 21) << 1.0 << HOVER_TOP_LEFT;
        QTest::newRow("top right") << QPointF(109, 21) << 1.0 << HOVER_TOP_RIGHT;
        QTest::newRow("bottom left") << QPointF(11, 69) << 1.0 << HOVER_BOTTOM_LEFT;
        QTest::newRow("bottom right") << QPointF(109, 69) << 1.0 << HOVER_BOTTOM_RIGHT;
    }
    void position()
    {
        QFETCH(QPointF, point);
        QFETCH(double, margin);
        QFETCH(EHoverPosition, expected);
        QCOMPARE(THoverPosition::position(point, QRectF(10, 20, 100, 50), margin), expected);
    }

    void cursorAndEdge()
    {
        // Bottom-right maps to SizeFDiagCursor and bottom-left to SizeBDiagCursor; the inside gets
        // the plain arrow.
        QCOMPARE(THoverPosition::cursor(HOVER_TOP), Qt::SizeVerCursor);
        QCOMPARE(THoverPosition::cursor(HOVER_RIGHT), Qt::SizeHorCursor);
        QCOMPARE(THoverPosition::cursor(HOVER_BOTTOM_RIGHT), Qt::SizeFDiagCursor);
        QCOMPARE(THoverPosition::cursor(HOVER_BOTTOM_LEFT), Qt::SizeBDiagCursor);
        QCOMPARE(THoverPosition::cursor(HOVER_INSIDE), Qt::ArrowCursor);
        QVERIFY(THoverPosition::isAtEdge(HOVER_TOP_LEFT));
        QVERIFY(!THoverPosition::isAtEdge(HOVER_INSIDE));
        // HOVER_NONE counts as off the edge, just as HOVER_INSIDE does.
        QVERIFY(!THoverPosition::isAtEdge(HOVER_NONE));
    }

    void propertyRows()
    {
        QImage image(400, 300, QImage::Format_ARGB32);
        QPainter painter(&image);
        const QRectF area(0, 0, 400, 300);
        // h is the line height of the painter's current font, the same font TDrawProperty measures
        // with.
        const int h = painter.fontMetrics().height();

        // The layout starts at row 3. The first nextVertical returns 5 and moves the row to 4, so
        // the second returns 4 * (h + 5) + 5.
        TDrawProperty plain(painter, area, 3);
        QCOMPARE(plain.nextVertical(), 5.0);
        QCOMPARE(plain.row(), 4);
        // The second line follows from the starting row.
        QCOMPARE(plain.nextVertical(), 4.0 * (h + 5) + 5);

        // Both layouts draw the same key, one beside a 30-pixel-high picture and one beside text.
        // The picture pushes the next line down by exactly 30.
        TDrawProperty withPicture(painter, area, 0);
        TDrawProperty without(painter, area, 0);
        QPixmap picture(20, 30);
        picture.fill(Qt::red);
        withPicture.draw("key", picture, Qt::black);
        without.draw("key", "value", Qt::black);
        QCOMPARE(withPicture.nextVertical(), without.nextVertical() + 30);
    }

    void rowOrdered()
    {
        QImage image(400, 300, QImage::Format_ARGB32);
        QPainter painter(&image);
        const QRectF area(0, 0, 400, 300);
        TDrawProperty layout(painter, area, 0);
        // x starts at 10. Each call moves it by one first-column width, or by the text's width
        // plus 10 when that is wider, as the 40-W string is.
        const double col = layout.firstColWidth();
        QCOMPARE(layout.drawRowOrdered("a", false), 10 + col);
        QCOMPARE(layout.drawRowOrdered("b", true), 10 + 2 * col); // short text: at least one column
        const QString longText(40, QChar('W'));
        const double wide = painter.fontMetrics().horizontalAdvance(longText) + 10.0;
        QCOMPARE(layout.drawRowOrdered(longText, true), 10 + 2 * col + wide);
        // newRow returns x to the starting 10.
        layout.newRow(Qt::black);
        QCOMPARE(layout.x(), 10.0);
    }

    void gradient()
    {
        // For a 40 x 20 rectangle, the centre is (20, 10) and the radius is half the width. The
        // focal point lies a quarter of the half-width to the left and half the half-height up, at
        // (15, 5).
        const QRadialGradient g = TDrawAssit::setupRadialGradient(QRectF(0, 0, 40, 20), Qt::red);
        QCOMPARE(g.center(), QPointF(20, 10));
        QCOMPARE(g.radius(), 20.0);
        QCOMPARE(g.focalPoint(), QPointF(20 - 0.25 * 20, 10 - 0.5 * 10));
        QCOMPARE(g.spread(), QGradient::RepeatSpread);
        QCOMPARE(g.stops().size(), 3);
        QCOMPARE(g.stops().at(0).second, QColor(Qt::white));
        QCOMPARE(g.stops().at(1).first, 0.96);
        // The last stop is the given colour at half brightness, which is what darker(200) gives.
        QCOMPARE(g.stops().at(2).second, QColor(Qt::red).darker(200));
    }

    void textPicture()
    {
        QImage probe(1, 1, QImage::Format_ARGB32);
        QPainter painter(&probe);
        const QFontMetrics metrics = painter.fontMetrics();
        // The pixmap is 10 pixels wider and taller than the text. The pixels checked are (0, 0)
        // and column width - 2, which must be green, and column width - 1 and (2, 2), which must
        // be black. These fix where the green is drawn without depending on how the font renders.
        const QPixmap pixmap = TDrawAssit::drawPixmapByText("CAN1", metrics);
        QCOMPARE(pixmap.width(), metrics.horizontalAdvance("CAN1") + 10);
        QCOMPARE(pixmap.height(), metrics.height() + 10);
        const QImage image = pixmap.toImage();
        QCOMPARE(QColor(image.pixel(0, 0)), QColor(Qt::green));
        QCOMPARE(QColor(image.pixel(pixmap.width() - 2, 3)), QColor(Qt::green));
        QCOMPARE(QColor(image.pixel(pixmap.width() - 1, 3)), QColor(Qt::black));
        QCOMPARE(QColor(image.pixel(2, 2)), QColor(Qt::black));
    }

    void panelShadow()
    {
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The rectangle runs from x 4.4 to 24.4. In row 14, column 4 must have coverage while
        // columns 3 and 24 stay fully transparent.
        TDrawAssit::drawPanelshadow(painter, QRectF(4.4, 4.6, 20, 20), Qt::blue);
        // end() flushes all painting into the image before any pixel is read.
        painter.end();
        // Filled inside the frame, nothing outside the rounded rectangle.
        QCOMPARE(QColor(image.pixel(14, 14)), QColor(Qt::blue));
        QCOMPARE(qAlpha(image.pixel(3, 14)), 0);
        QVERIFY(qAlpha(image.pixel(4, 14)) != 0);
        QCOMPARE(qAlpha(image.pixel(24, 14)), 0);
    }
};

QTEST_MAIN(TestColor)
#include "tst_color.moc"
