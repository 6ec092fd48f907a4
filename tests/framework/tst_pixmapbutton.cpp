/*
 * Tests the pixmap buttons. For the push button it checks when clicked is emitted and how the face
 * is painted in pressed and inactive states. It also covers the menu button's popup, the toggle
 * button's signal, the emphasis button's text layout and size, and TPushButton's context pointer.
 * Faces are checked by grabbing the widget and reading single pixels, and the menu popup is closed
 * through onNextModal so the press can return.
 */
#include <gvxclass/pixmapbutton.h>

#include "modalhelper.h"

#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

using namespace NS_GvxClass;

namespace {
QPixmap solid(QColor const& color)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(color);
    return pixmap;
}

// grab() renders the widget at its current size, so the callers resize the button first.
QColor pixelAt(QWidget& widget, int x, int y)
{
    return QColor(widget.grab().toImage().pixel(x, y));
}
} // namespace

class TestPixmapButton : public QObject
{
    Q_OBJECT

private slots:
    // A click needs a left press and release with the button active and enabled throughout; a
    // right press in between, or going inactive while held, cancels it.
    void clickLogic_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("rightWhileHeld");
        QTest::addColumn<bool>("deactivateWhileHeld");
        QTest::addColumn<int>("clicks");
        QTest::newRow("plain click") << true << true << false << false << 1;
        QTest::newRow("right press while held cancels") << true << true << true << false << 0;
        QTest::newRow("inactive") << false << true << false << false << 0;
        QTest::newRow("disabled") << true << false << false << false << 0;
        QTest::newRow("made inactive while held") << true << true << false << true << 0;
    }
    void clickLogic()
    {
        QFETCH(bool, active);
        QFETCH(bool, enabled);
        QFETCH(bool, rightWhileHeld);
        QFETCH(bool, deactivateWhileHeld);
        QFETCH(int, clicks);

        TPixmapPushButton button;
        button.resize(32, 32);
        button.setActv(active);
        button.setEnabled(enabled);
        QSignalSpy spy(&button, &TPixmapPushButton::clicked);
        QTest::mousePress(&button, Qt::LeftButton);
        if (rightWhileHeld)
            QTest::mousePress(&button, Qt::RightButton);
        if (deactivateWhileHeld)
            button.setActv(false);
        QTest::mouseRelease(&button, Qt::LeftButton);
        QCOMPARE(spy.count(), clicks);
        // Every row must end with the pressed state cleared, whether or not a click was emitted.
        QVERIFY(!button.isPressed());
    }

    // A right press cancels only the press it interrupts, so the next full left click still emits.
    void cancelIsClearedByNextPress()
    {
        TPixmapPushButton button;
        button.resize(32, 32);
        QSignalSpy spy(&button, &TPixmapPushButton::clicked);
        QTest::mousePress(&button, Qt::LeftButton);
        QTest::mousePress(&button, Qt::RightButton);
        QTest::mouseRelease(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        // A right click alone never clicks.
        QTest::mouseClick(&button, Qt::RightButton);
        QCOMPARE(spy.count(), 1);
    }

    void sizeHint()
    {
        TPixmapPushButton button;
        // Both buttons report an invalid size hint, so layouts take their size from elsewhere.
        QCOMPARE(button.sizeHint(), QSize(-1, -1));
        TPixmapToggleButton toggle;
        QCOMPARE(toggle.sizeHint(), QSize(-1, -1));
    }

    void pressedFaceMovesIn()
    {
        TPixmapPushButton button;
        button.resize(40, 40);
        button.setPixmapActvNormal(solid(Qt::red));
        QCOMPARE(pixelAt(button, 2, 2), QColor(Qt::red));
        QTest::mousePress(&button, Qt::LeftButton);
        // No pressed picture: the normal one, one pixel further in.
        QCOMPARE(pixelAt(button, 2, 2), QColor(Qt::gray));
        QCOMPARE(pixelAt(button, 3, 3), QColor(Qt::red));
        // Setting a pressed picture while the button is held repaints it straight away.
        button.setPixmapActvPress(solid(Qt::blue));
        QCOMPARE(pixelAt(button, 3, 3), QColor(Qt::blue));
    }

    void inactiveFace()
    {
        TPixmapPushButton button;
        button.resize(48, 48);
        button.setPixmapActvNormal(solid(Qt::red));
        button.setActv(false);
        QVERIFY(!TPixmapPushButton::inavMsk().isNull());
        // The normal face, crossed by the mask band in its middle third.
        QCOMPARE(pixelAt(button, 24, 6), QColor(Qt::red));
        QVERIFY(pixelAt(button, 24, 24) != QColor(Qt::red));
        button.setPixmapInavUnify(solid(Qt::green));
        // A dedicated inactive picture replaces the masked face.
        QCOMPARE(pixelAt(button, 24, 24), QColor(Qt::green));
    }

    void menuButtonClicksAfterMenu()
    {
        TPixmapMenuButton button;
        button.resize(24, 24);
        button.show();
        QMenu menu;
        menu.addAction("first");
        button.setMenuContext(&menu);
        QSignalSpy spy(&button, &TPixmapPushButton::clicked);
        bool menuShown = false;
        // The popup is closed in the callback so the press can return; the button then emits
        // clicked once and is left unpressed.
        onNextModal(
            [&menuShown](QWidget* popup) {
                menuShown = true;
                popup->close();
            },
            true);
        QTest::mousePress(&button, Qt::LeftButton);
        QVERIFY(menuShown);
        QCOMPARE(spy.count(), 1);
        QVERIFY(!button.isPressed());

        // Without a menu it is a plain button.
        button.setMenuContext(nullptr);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(spy.count(), 2);
    }

    void toggle()
    {
        TPixmapToggleButton button;
        button.resize(32, 32);
        QSignalSpy spy(&button, &TPixmapToggleButton::toggled);
        // A left press toggles at once, without waiting for the release; a right press does not
        // toggle.
        QTest::mousePress(&button, Qt::LeftButton);
        QVERIFY(button.isToggled());
        QTest::mouseRelease(&button, Qt::LeftButton);
        QTest::mousePress(&button, Qt::RightButton);
        QVERIFY(button.isToggled());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), true);

        // setToggled emits only on a change: setting true again is silent, and setting false emits
        // with false.
        button.setToggled(true);
        QCOMPARE(spy.count(), 1);
        button.setToggled(false);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toBool(), false);

        // An inactive toggle button ignores presses.
        button.setActv(false);
        QTest::mousePress(&button, Qt::LeftButton);
        QVERIFY(!button.isToggled());
        QCOMPARE(spy.count(), 2);
    }

    void emphasisButton()
    {
        TEphsPushButton button;
        // The font is set explicitly so the expected sizes come from the same metrics the button
        // uses.
        QFont font("DejaVu Sans", 10);
        button.setFont(font);
        button.setEphsTextual("CAN1");
        button.appendNormalTextual("500 kbit/s");
        button.appendNormalTextual("a much longer second line");
        button.appendNormalTextual("x");
        QCOMPARE(button.getNormalTexttualAt(1), QString("a much longer second line"));

        const QFontMetrics metrics(font);
        const int h = metrics.height();
        // Expected height for three normal lines is h + 2h + 3·1.2h + h; with h = 15 that is 15 +
        // 30 + 54 + 15 = 114. The width is that of the widest normal line.
        QCOMPARE(button.sizeHint().height(), int(h + 2.0 * h + 3 * (1.2 * h) + h));
        QCOMPARE(button.sizeHint().width(), metrics.horizontalAdvance("a much longer second line"));

        button.resize(button.sizeHint());
        QSignalSpy spy(&button, &TEphsPushButton::clicked);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        button.setActv(false);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);

        button.clearNormalTextual();
        // With no normal lines the line term drops, leaving h + 2h + h = 4h.
        QCOMPARE(button.sizeHint().height(), 4 * h);
    }

    void pushButtonKeepsContext()
    {
        int owner = 0;
        TPushButton button(&owner, "text");
        // The owner's address comes back unchanged as a void*.
        QCOMPARE(button.getContext(), static_cast<void*>(&owner));
        QCOMPARE(button.text(), QString("text"));
    }
};

QTEST_MAIN(TestPixmapButton)
#include "tst_pixmapbutton.moc"
