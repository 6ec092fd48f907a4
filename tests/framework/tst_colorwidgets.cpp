/*
 * Tests the colour and font picker widgets, the font-and-colour value and the named-colour combo
 * box, run by QtTest from main. The button tests click to open a modal dialog and answer it
 * through a handler passed to onNextModal. They then check the colour or font the dialog opened
 * with, how often the notify signal fired, and the value the button stored. The paint tests grab
 * the widget into an image and compare single pixels with the expected swatch colour. A TestFrame
 * made once in initTestCase is the parent the colour dialog must get, and cleanupTestCase deletes
 * it.
 */
#include <gvxclass/colorwidgets.h>

#include "catchapp.h"
#include "modalhelper.h"
#include "testframe.h"

#include <quillon/color.h>

#include <QColorDialog>
#include <QDataStream>
#include <QFontDialog>
#include <QListView>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

using namespace NS_GvxClass;

class TestColorWidgets : public QObject
{
    Q_OBJECT

    TestFrame* m_frame = nullptr;

private slots:
    void initTestCase()
    {
        // Built with the application instance as argument; posted events are delivered at once so
        // whatever was queued while building it has run before the first test opens a dialog.
        m_frame = new TestFrame(TApplication::inst());
        QCoreApplication::sendPostedEvents();
    }
    void cleanupTestCase() { delete m_frame; }

    // The swatch covers (5, 5) .. (w-8, h-8) and nothing more; an invalid
    // colour paints no swatch.
    void colorButtonSwatch_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("painted");
        QTest::newRow("fresh, invalid") << QColor() << false;
        QTest::newRow("red") << QColor(Qt::red) << true;
        QTest::newRow("dark blue") << QColor(0x000040) << true;
    }
    void colorButtonSwatch()
    {
        QFETCH(QColor, color);
        QFETCH(bool, painted);
        TColorButton button;
        button.resize(60, 30);
        // A fresh button keeps its invalid colour, which the first row needs; setColor is called
        // only for valid colours.
        if (color.isValid())
            button.setColor(color);
        const QImage image = button.grab().toImage();
        const int w = button.width();
        const int h = button.height();
        // With no valid colour there is nothing to look for, so black is probed instead and the
        // row expects it at none of the swatch points.
        const QColor probe = color.isValid() ? color : QColor(Qt::black);
        // At 60 x 30 the checked points are the corners (5, 5) and (52, 22) and the centre (30,
        // 15); each must match exactly when painted is true and differ otherwise.
        QCOMPARE(image.pixelColor(5, 5) == probe, painted);
        QCOMPARE(image.pixelColor(w - 8, h - 8) == probe, painted);
        QCOMPARE(image.pixelColor(w / 2, h / 2) == probe, painted);
        // One pixel past each swatch edge, at (4, 15), (53, 15) and (30, 23), must differ from the
        // probe even in painted rows, so the swatch can't spill over its border.
        QVERIFY(image.pixelColor(4, h / 2) != probe);
        QVERIFY(image.pixelColor(w - 7, h / 2) != probe);
        QVERIFY(image.pixelColor(w / 2, h - 7) != probe);
    }

    void colorButtonPicksThroughTheDialog_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void colorButtonPicksThroughTheDialog()
    {
        QFETCH(bool, confirm);
        TColorButton button;
        button.setColor(Qt::red);
        QSignalSpy notified(&button, &TColorButton::sgnlColorNotify);
        QColor initial;
        QWidget* parent = nullptr;
        // The handler records the colour the dialog opened with and the dialog's parent, picks
        // green, then accepts or rejects; the mouse click below is what opens the dialog.
        onNextModal([&](QWidget* widget) {
            auto* dialog = qobject_cast<QColorDialog*>(widget);
            QVERIFY(dialog);
            initial = dialog->currentColor();
            parent = dialog->parentWidget();
            dialog->setCurrentColor(Qt::green);
            if (confirm)
                dialog->accept();
            else
                dialog->reject();
        });
        QTest::mouseClick(&button, Qt::LeftButton);
        // The dialog must start from the button's current red and be parented to the frame made in
        // initTestCase.
        QCOMPARE(initial, QColor(Qt::red));
        QCOMPARE(parent, static_cast<QWidget*>(m_frame));
        // Accepting must emit once and store green; cancelling must emit nothing and keep red.
        QCOMPARE(notified.count(), confirm ? 1 : 0);
        QCOMPARE(button.getColor(), confirm ? QColor(Qt::green) : QColor(Qt::red));
    }

    void fontButtonPicksThroughTheDialog_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void fontButtonPicksThroughTheDialog()
    {
        QFETCH(bool, confirm);
        TFontButton button;
        // 17 points is the size the dialog must open with; the handler changes only the size, to
        // 23, so the outcome can be read from pointSize alone.
        QFont start(QStringLiteral("Serif"), 17);
        button.setFont(start);
        QSignalSpy notified(&button, &TFontButton::sgnlFontNotify);
        QFont initial;
        onNextModal([&](QWidget* widget) {
            auto* dialog = qobject_cast<QFontDialog*>(widget);
            QVERIFY(dialog);
            initial = dialog->currentFont();
            QFont chosen = dialog->currentFont();
            chosen.setPointSize(23);
            dialog->setCurrentFont(chosen);
            if (confirm)
                dialog->accept();
            else
                dialog->reject();
        });
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(initial.pointSize(), 17);
        QCOMPARE(notified.count(), confirm ? 1 : 0);
        QCOMPARE(button.getFont().pointSize(), confirm ? 23 : 17);
    }

    void fontAndColorButtonDrawsInTheChosenColour()
    {
        TFontAndColorButton button;
        button.resize(160, 30);
        const QImage before = button.grab().toImage();
        // Counts pixels exactly equal to the given colour, scanning every row and column of the
        // image.
        auto countOf = [](QImage const& image, QColor const& color) {
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixelColor(x, y) == color;
            return count;
        };
        // Before a value is set no pixel may be pure red; after a red 9-point font is set, more
        // than 20 red pixels show the button draws in the value's colour.
        QCOMPARE(countOf(before, Qt::red), 0);
        QFont font(QStringLiteral("Sans"), 9);
        button.setFontAndColor(RFontAndColor(font, Qt::red));
        QVERIFY(countOf(button.grab().toImage(), Qt::red) > 20);
        QCOMPARE(button.getFontAndColor().font.pointSize(), 9);
    }

    void byteFormRoundTrip()
    {
        QFont font(QStringLiteral("Monospace"), 13);
        font.setItalic(true);
        const RFontAndColor value(font, QColor(12, 34, 56));
        const QByteArray bytes = value.save();

        // Colour first, then the font, nothing else.
        QByteArray expected;
        // The expected bytes come from a QDataStream with default settings, so save must use the
        // same stream version and write only these two values in this order.
        QDataStream stream(&expected, QIODevice::WriteOnly);
        stream << QColor(12, 34, 56) << font;
        QCOMPARE(bytes, expected);

        RFontAndColor back;
        // load must restore both fields exactly, the italic flag set above included.
        back.load(bytes);
        QCOMPARE(back.color, QColor(12, 34, 56));
        QCOMPARE(back.font, font);
    }

    void truncatedBytesLeaveTheValue_data()
    {
        QTest::addColumn<int>("cut");
        QTest::newRow("empty") << 0;
        // Cuts of 0, 5 and 11 bytes, and -1, which the test reads as all but the last byte.
        QTest::newRow("half a colour") << 5;
        QTest::newRow("colour only") << 11;
        QTest::newRow("one byte short") << -1;
    }
    void truncatedBytesLeaveTheValue()
    {
        QFETCH(int, cut);
        const QByteArray bytes = RFontAndColor(QFont(QStringLiteral("Serif"), 21), Qt::blue).save();
        // A negative cut drops only the final byte, so the colour is complete and the font ends
        // one byte early.
        const QByteArray truncated = cut >= 0 ? bytes.left(cut) : bytes.left(bytes.size() - 1);
        const QFont keep(QStringLiteral("Monospace"), 7);
        RFontAndColor value(keep, Qt::magenta);
        // Whatever the cut, the earlier magenta and 7-point Monospace must survive; even the
        // "colour only" row, whose colour is whole, must not apply it.
        value.load(truncated);
        QCOMPARE(value.color, QColor(Qt::magenta));
        QCOMPARE(value.font, keep);
    }

    void defaultValue()
    {
        const RFontAndColor value;
        // A default value takes the application font and the library's black.
        QCOMPARE(value.font, QApplication::font());
        QCOMPARE(value.color, NS_UTLib::TColor::s_black);
    }

    void colourIndex_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("position");
        QTest::newRow("red") << "#ff0000" << 0;
        QTest::newRow("blue") << "#0000ff" << 1;
        QTest::newRow("green") << "#00ff00" << 17;
        QTest::newRow("white") << "#ffffff" << 20;
    }
    void colourIndex()
    {
        QFETCH(QString, name);
        QFETCH(int, position);
        // The lookup holds 21 colour names mapped to their list positions; an unknown name gives
        // -1 through value's default. Comparing the two addresses checks that each call returns
        // the same object.
        QCOMPARE(TColorCombox::hashOfColor().size(), 21);
        QCOMPARE(TColorCombox::hashOfColor().value(name, -1), position);
        QCOMPARE(&TColorCombox::hashOfColor(), &TColorCombox::hashOfColor());
    }

    void comboHoldsTheNamedColours()
    {
        TColorCombox combo;
        // The combo lists the same 21 colours in list order and starts on red at row 0. Each item
        // shows its colour only as background, with empty text, and carries just the selectable
        // and enabled flags.
        QCOMPARE(combo.count(), 21);
        QCOMPARE(combo.currentIndex(), 0);
        QCOMPARE(combo.getColor(), QColor(Qt::red));
        for (int i = 0; i < combo.count(); ++i) {
            QCOMPARE(combo.itemData(i, Qt::BackgroundRole).value<QColor>(), NS_UTLib::TColor::sc_listOfColor.at(i));
            QVERIFY(combo.itemText(i).isEmpty());
            QCOMPARE(combo.model()->flags(combo.model()->index(i, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        }
    }

    // Choosing a row in the popup, also the current one, reports the colour.
    void activatedOnAnyRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("current row") << 0;
        QTest::newRow("purple") << 2;
    }
    void activatedOnAnyRow()
    {
        QFETCH(int, row);
        TColorCombox combo;
        combo.resize(80, 24);
        // Shown and exposed first so the popup can open and the row rectangle has real geometry.
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        QSignalSpy notified(&combo, &TColorCombox::sgnlColorNotify);
        combo.showPopup();
        QAbstractItemView* view = combo.view();
        QTRY_VERIFY(view->isVisible());
        const QRect rowRect = view->visualRect(view->model()->index(row, 0));
        // The click goes to the viewport at the centre of the row's rectangle; row 0 is already
        // current, so that row checks the signal fires without any change of index.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rowRect.center());
        // QTRY_COMPARE keeps processing events until the signal has arrived or the timeout passes.
        QTRY_COMPARE(notified.count(), 1);
        QCOMPARE(combo.getColor(), NS_UTLib::TColor::sc_listOfColor.at(row));
    }

    void swatchShowsAColourOutsideTheList()
    {
        TColorCombox combo;
        combo.resize(80, 24);
        // Row 3 is chosen first and then a colour that isn't among the 21 is set; the index must
        // stay 3 while the swatch and getColor show the outside colour.
        combo.setCurrentIndex(3);
        const QColor outside(1, 2, 3);
        combo.setColor(outside);
        const QImage image = combo.grab().toImage();
        // At 80 x 24 the swatch must cover (5, 5) and (72, 16) and must not reach (73, 12).
        QCOMPARE(image.pixelColor(5, 5), outside);
        QCOMPARE(image.pixelColor(combo.width() - 8, combo.height() - 8), outside);
        QVERIFY(image.pixelColor(combo.width() - 7, combo.height() / 2) != outside);
        QCOMPARE(combo.currentIndex(), 3);
        QCOMPARE(combo.getColor(), outside);
    }

    // Painted in parts, as where another window uncovered a part, the
    // swatch shows as painted whole.
    void swatchPaintedInParts()
    {
        TColorCombox combo;
        combo.resize(120, 24);
        combo.setColor(NS_UTLib::TColor::sc_listOfColor.at(2));
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        // Captures what the screen holds for the window instead of rendering afresh as grab does,
        // converted to one format and deep-copied, so two captures compare by pixels.
        auto const shown = [&combo] {
            return combo.screen()->grabWindow(combo.winId()).toImage().convertToFormat(QImage::Format_RGB32).copy();
        };
        combo.repaint();
        const QImage whole = shown();
        // Two 60-pixel-wide repaints together cover the 120-pixel widget; the screen must then
        // match the single full repaint exactly.
        combo.repaint(QRect(0, 0, 60, 24));
        combo.repaint(QRect(60, 0, 60, 24));
        QCOMPARE(shown(), whole);
    }
};

int main(int argc, char** argv)
{
    // The application object is created before the test object and stays alive while qExec runs
    // every slot.
    TCatchApp application(argc, argv, 0, QStringLiteral("colorwidgets"));
    TestColorWidgets test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_colorwidgets.moc"
