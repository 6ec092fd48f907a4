/*
 * Tests the display widgets: the plain and formatted text displays, automatic font sizing, the
 * seven-segment renderer, the lamp and the stretched pixmap. ProbeDisplay overrides the
 * text-painting hook to record the painter's font just before and after the base drawing. litArea
 * reduces a grabbed image to the bounding box of its non-background pixels, and the geometry tests
 * compare that box with computed positions within one pixel. Repaints are counted with
 * PaintCounter between two processEvents calls, so only the repaint caused by setValue is counted.
 */
#include <gvxclass/display.h>

#include <quillon/color.h>

#include <QPainter>
#include <QtTest>

#include "paintcounter.h"

using namespace NS_GvxClass;

namespace {

// A text display that records the font its value was drawn in.
class ProbeDisplay : public TDisplay
{
public:
    // A fixed text, so the painted content never depends on a value.
    QString getDispText() const override { return QStringLiteral("42"); }
    QFont fontBefore;
    QFont fontAfter;

protected:
    void paintDispText(QPainter& painter, QRect const& rect) override
    {
        // fontBefore holds what the painter carried into the hook and fontAfter what the base call
        // left set; the tests read the computed point size from fontAfter.
        fontBefore = painter.font();
        TDisplay::paintDispText(painter, rect);
        fontAfter = painter.font();
    }
};

// The bounding box of the pixels that differ from the background.
QRect litArea(QImage const& image, QColor const& background)
{
    // Starts null and unites each differing pixel in as a 1 x 1 rectangle, so an image without one
    // yields a null rectangle, which sevenSegmentCells checks for.
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background)
                area |= QRect(x, y, 1, 1);
    return area;
}

} // namespace

class TestDisplays : public QObject
{
    Q_OBJECT

private slots:
    void plainTextShowsDashesWhenEmpty()
    {
        TNmlDisplay display;
        // An empty display shows three dashes until text is set, and its minimum size is 48 x 24.
        QCOMPARE(display.getDispText(), QStringLiteral("---"));
        display.setText(QStringLiteral("ready"));
        QCOMPARE(display.getDispText(), QStringLiteral("ready"));
        QCOMPARE(display.minimumSize(), QSize(48, 24));
    }

    void formattedNumberRepaintsOnlyOnChange_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("repaints");
        // The rows assume a new display holds 0 as I32: the same type and number must not repaint,
        // while another type with the same number, or another number, must repaint once.
        QTest::newRow("equal value, same type") << int(I32) << 0.0 << 0;
        QTest::newRow("equal number, other type") << int(N8) << 0.0 << 1;
        QTest::newRow("other value") << int(I32) << 5.0 << 1;
    }
    void formattedNumberRepaintsOnlyOnChange()
    {
        QFETCH(int, type);
        QFETCH(double, value);
        QFETCH(int, repaints);
        TLCDDisplay display;
        display.resize(120, 40);
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        // Paints left over from showing are flushed before the counter starts, so it counts only
        // what setValue causes.
        QCoreApplication::processEvents();
        PaintCounter counter(&display);
        display.setValue(TFmtVal(static_cast<ENumType>(type), static_cast<long double>(value)));
        QCoreApplication::processEvents();
        QCOMPARE(counter.count, repaints);
        // Both 0 and 5 must display as QString::number of the value, whatever the number type.
        QCOMPARE(display.getDispText(), QString::number(value));
    }

    void formattedNumberInItsFormat()
    {
        TLCDDisplay display;
        display.setValue(TFmtVal(I32, 255));
        display.setDispFormat(HEX);
        QCOMPARE(display.getDispText(), TFmtVal(I32, 255).getValText(HEX));
        // Setting a plain double after an I32 value keeps the number type I32.
        display.setValue(12.0);
        QCOMPARE(display.value().getNumType(), I32);
    }

    // Two thirds of the height: (2 * 89 + 2) / 3 points for 90 pixels; the
    // corner text goes first, in the painter's own font.
    void automaticFontSize_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("points");
        QTest::newRow("90 px") << 90 << 60;
        // The same rule gives (2 * 29 + 2) / 3 = 20 points for 30 pixels and (2 * 23 + 2) / 3 = 16
        // for 24.
        QTest::newRow("30 px") << 30 << 20;
        QTest::newRow("24 px") << 24 << 16;
    }
    void automaticFontSize()
    {
        QFETCH(int, height);
        QFETCH(int, points);
        ProbeDisplay display;
        display.showNookText(true);
        display.setNookText(QStringLiteral("km/h"));
        display.resize(200, height);
        // grab forces a paint, which runs paintDispText and records both fonts.
        display.grab();
        QCOMPARE(display.fontAfter.pointSize(), points);
        QCOMPARE(display.fontBefore, display.font());
        // With automatic sizing off, the text must be drawn in the widget's own font.
        display.setAutoFontSize(false);
        display.grab();
        QCOMPARE(display.fontAfter, display.font());
    }

    void sevenSegmentDefaults()
    {
        TLCDDisplay2 display;
        // A new seven-segment display renders 0.00 yet getDispText stays empty. setValue rounds to
        // the current number of decimals, so -3.14159 shows as -3.14, then as -3 after
        // setDecimal(0); setDisplay puts its text in as given.
        QCOMPARE(display.displayText(), QByteArray("0.00"));
        QVERIFY(display.getDispText().isEmpty());
        display.setValue(-3.14159);
        QCOMPARE(display.displayText(), QByteArray("-3.14"));
        display.setDecimal(0);
        QCOMPARE(display.displayText(), QByteArray("-3"));
        display.setDisplay(QStringLiteral("E-1"));
        QCOMPARE(display.displayText(), QByteArray("E-1"));
    }

    // 0.00 in green on black, 30 pixels high: s = 10, t = 2, gap 8. The cells
    // span 3.5 * 10 + 2.5 * 8 = 55 pixels, centred; the outer segments reach
    // t beyond the cells' origins.
    void sevenSegmentGeometry()
    {
        TLCDDisplay2 display;
        display.resize(200, 30);
        const QImage image = display.grab().toImage();
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
        const QRect lit = litArea(image, Qt::black);
        // x0 = (200 - 55) / 2 = 72.5, the first cell's left edge; the lit area must begin t to its
        // left, near 70.5.
        const double x0 = (200 - 55) * 0.5;
        QVERIFY2(qAbs(lit.left() - (x0 - 2)) <= 1, qPrintable(QString::number(lit.left())));
        // The right edge is expected near 72.5 + 45 + 10 + 2 = 129.5.
        QVERIFY2(qAbs(lit.right() - (x0 + 45 + 10 + 2)) <= 1, qPrintable(QString::number(lit.right())));
        // Vertically the lit pixels must run from about row 3 to row 27 of the 30.
        QVERIFY2(qAbs(lit.top() - 3) <= 1, qPrintable(QString::number(lit.top())));
        QVERIFY2(qAbs(lit.bottom() - 27) <= 1, qPrintable(QString::number(lit.bottom())));
        // Outlined in the pen colour, filled at half its brightness.
        QCOMPARE(image.pixelColor(qRound(x0 + 5), 5).rgb(), QColor(Qt::green).darker(200).rgb());
        QCOMPARE(image.pixelColor(qRound(x0 + 5), 3), QColor(Qt::green));
    }

    // Where the cells go and where drawing ends; characters without segments
    // keep a blank cell of full width.
    void sevenSegmentCells_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("end");
        QTest::addColumn<int>("litLeft");
        QTest::addColumn<int>("litRight");
        // s 10, t 2, g 8, a rectangle 200 wide.
        QTest::newRow("8") << QByteArray("8") << 0 << 95.0 + 18 << 93 << 107;
        QTest::newRow("8x8, blank middle cell") << QByteArray("8x8") << 0 << 77.0 + 54 << 75 << 125;
        QTest::newRow("0.00") << QByteArray("0.00") << 2 << 72.5 + 63 << 70 << 130;
        QTest::newRow("only blanks") << QByteArray("ab") << 0 << 86.0 + 36 << -1 << -1;
    }
    void sevenSegmentCells()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, decimals);
        QFETCH(double, end);
        QFETCH(int, litLeft);
        QFETCH(int, litRight);
        QImage image(200, 30, QImage::Format_RGB32);
        image.fill(Qt::black);
        double drawnTo = 0;
        {
            QPainter painter(&image);
            painter.setPen(Qt::green);
            // draw returns the x where drawing ended; the pen set above gives the segment colour.
            drawnTo = TLCDDisplay2::draw(painter, 10, 5, decimals, QRect(0, 0, 200, 30), text);
        }
        QCOMPARE(drawnTo, end);
        const QRect lit = litArea(image, Qt::black);
        // A row with -1 expects nothing lit at all, so litArea must return a null rectangle.
        if (litLeft < 0) {
            QVERIFY(lit.isNull());
            return;
        }
        QVERIFY2(qAbs(lit.left() - litLeft) <= 1, qPrintable(QString::number(lit.left())));
        QVERIFY2(qAbs(lit.right() - litRight) <= 1, qPrintable(QString::number(lit.right())));
        // With the start at 77, the x's blank cell spans 95 to 105, inside the columns checked
        // below.
        if (text == "8x8") {
            // Nothing between the two eights.
            for (int x = 90; x < 110; ++x)
                QCOMPARE(image.pixelColor(x, 15), QColor(Qt::black));
        }
    }

    void lampColours_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QColor>("color");
        QTest::newRow("off") << false << NS_UTLib::TColor::s_gray;
        QTest::newRow("on") << true << NS_UTLib::TColor::s_blue;
    }
    void lampColours()
    {
        QFETCH(bool, on);
        QFETCH(QColor, color);
        TLampDisplay lamp;
        lamp.resize(40, 40);
        lamp.setOn(on);
        // The centre pixel of a 40 x 40 lamp must be the library's gray when off and its blue when
        // on.
        QCOMPARE(lamp.grab().toImage().pixelColor(20, 20), color);
    }

    void pixmapSizeHint_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("hint");
        QTest::addColumn<QSize>("expected");
        // Without a picture the hint is 16 x 16 whatever was set. With a picture, an unset hint
        // stays invalid, a set hint is returned as it is, and a zero width gives the picture's own
        // size.
        QTest::newRow("no picture, hint set") << QSize() << QSize(30, 20) << QSize(16, 16);
        QTest::newRow("picture, default hint") << QSize(50, 40) << QSize(-1, -1) << QSize(-1, -1);
        QTest::newRow("picture, hint set") << QSize(50, 40) << QSize(30, 20) << QSize(30, 20);
        QTest::newRow("picture, zero width") << QSize(50, 40) << QSize(0, 20) << QSize(50, 40);
    }
    void pixmapSizeHint()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, hint);
        QFETCH(QSize, expected);
        TDrwPixmap widget;
        if (picture.isValid()) {
            QPixmap pixmap(picture);
            pixmap.fill(Qt::red);
            widget.setPixmap(pixmap);
        }
        widget.setSizeHint(hint);
        QCOMPARE(widget.sizeHint(), expected);
        // Every row also expects the widget to draw without a system background.
        QVERIFY(widget.testAttribute(Qt::WA_NoSystemBackground));
    }

    void pixmapIsStretched()
    {
        TDrwPixmap widget;
        QPixmap pixmap(4, 4);
        pixmap.fill(Qt::red);
        widget.setPixmap(pixmap);
        widget.resize(100, 20);
        const QImage image = widget.grab().toImage();
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::red));
        // A 4 x 4 pixmap must reach the far corner of a 100 x 20 widget, so it is scaled to the
        // widget, not drawn at its own size.
        QCOMPARE(image.pixelColor(99, 19), QColor(Qt::red));
    }
};

QTEST_MAIN(TestDisplays)

#include "tst_displays.moc"
