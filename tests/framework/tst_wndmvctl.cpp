/*
 * Exercises the window-moving controller and the frameless dialog's title bar by sending synthetic
 * mouse events straight to handle widgets. The send helper fixes the local position at (5, 5) and
 * varies only the global one, so any movement a test sees must come from global coordinates. The
 * drag tests check that a left press arms the controller, that moves shift the target by the
 * global delta, and that a release or a second press returns it to its idle state object. The
 * title bar tests check title mirroring, dragging the dialog, the close button's rejection and the
 * enabling of the menu button.
 */
#include <gvxclass/flessdialog.h>
#include <gvxclass/wndmvctl.h>

#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace NS_GvxClass;

namespace {
// A handle that counts the mouse presses it gets itself.
class CountingHandle : public QWidget
{
public:
    using QWidget::QWidget;
    // Counts presses that reach the widget's own handler, so a test can check that the controller
    // lets the press through.
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Builds one mouse event and delivers it synchronously. Held buttons are empty on release and the
// given button otherwise, and a move reports no triggering button while still holding it, as a
// real drag does. For example, send(h, MouseMove, LeftButton, p) gives button NoButton, buttons
// LeftButton and global position p.
void send(QWidget* handle, QEvent::Type type, Qt::MouseButton button, QPointF const& global)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(5, 5), QPointF(5, 5), global, type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
    QApplication::sendEvent(handle, &event);
}
} // namespace

class TestWndMvctl : public QObject
{
    Q_OBJECT

private slots:
    // Each row drags from pressAt to releaseAt with one move at the midpoint. The third row shows
    // that global positions are rounded before subtracting: (100.4, 100.6) becomes (100, 101) and
    // (110.6, 90.4) becomes (111, 90), so the window moves (11, -11) rather than the raw (10.2,
    // -10.2).
    void dragMovesByMouseDelta_data()
    {
        QTest::addColumn<QPointF>("pressAt");
        QTest::addColumn<QPointF>("releaseAt");
        QTest::addColumn<QPoint>("moved");
        QTest::newRow("right and up") << QPointF(300, 200) << QPointF(330, 188) << QPoint(30, -12);
        QTest::newRow("other grab point") << QPointF(12, 900) << QPointF(42, 888) << QPoint(30, -12);
        QTest::newRow("rounded positions") << QPointF(100.4, 100.6) << QPointF(110.6, 90.4) << QPoint(11, -11);
    }
    void dragMovesByMouseDelta()
    {
        QFETCH(QPointF, pressAt);
        QFETCH(QPointF, releaseAt);
        QFETCH(QPoint, moved);
        QWidget target;
        target.move(400, 300);
        // Parented to target, so it is destroyed with it.
        auto* handle = new CountingHandle(&target);
        TWndMvctl::ACTV_MOVING(&target, &target, {handle});

        send(handle, QEvent::MouseButtonPress, Qt::LeftButton, pressAt);
        // A press alone must not move the window; only the moves do.
        QCOMPARE(target.pos(), QPoint(400, 300));
        send(handle, QEvent::MouseMove, Qt::LeftButton, (pressAt + releaseAt) / 2);
        send(handle, QEvent::MouseMove, Qt::LeftButton, releaseAt);
        send(handle, QEvent::MouseButtonRelease, Qt::LeftButton, releaseAt);
        // The start (400, 300) plus the first row's (30, -12) gives (430, 288).
        QCOMPARE(target.pos(), QPoint(400, 300) + moved);

        // After the release, moves leave the window alone.
        send(handle, QEvent::MouseMove, Qt::NoButton, releaseAt + QPointF(50, 50));
        QCOMPARE(target.pos(), QPoint(400, 300) + moved);
        // The handle itself still got its press.
        QCOMPARE(handle->presses, 1);
    }

    void rightButtonDoesNotDrag()
    {
        QWidget target;
        target.move(10, 10);
        auto* handle = new QWidget(&target);
        TWndMvctl mover(&target, {handle}, nullptr);
        send(handle, QEvent::MouseButtonPress, Qt::RightButton, QPointF(100, 100));
        // The state objects are shared instances, so states are compared by pointer.
        QCOMPARE(mover.getMsAction(), N_WndMvctl::TMA_idling::instance());
        send(handle, QEvent::MouseMove, Qt::RightButton, QPointF(150, 150));
        QCOMPARE(target.pos(), QPoint(10, 10));
    }

    void secondPressEndsDrag()
    {
        QWidget target;
        target.move(10, 10);
        auto* handle = new QWidget(&target);
        TWndMvctl mover(&target, {handle}, nullptr);
        send(handle, QEvent::MouseButtonPress, Qt::LeftButton, QPointF(100, 100));
        QCOMPARE(mover.getMsAction(), N_WndMvctl::TMA_moving::instance());
        // Any further press while moving, here the right button, ends the drag, so the left-button
        // move that follows leaves the window in place.
        send(handle, QEvent::MouseButtonPress, Qt::RightButton, QPointF(100, 100));
        QCOMPARE(mover.getMsAction(), N_WndMvctl::TMA_idling::instance());
        send(handle, QEvent::MouseMove, Qt::LeftButton, QPointF(160, 120));
        QCOMPARE(target.pos(), QPoint(10, 10));
    }

    void titleBarFollowsTitleAndMovesDialog()
    {
        TFlessDialog dialog;
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(dialog.isSizeGripEnabled());
        auto* bar = new TFlessTextheading(&dialog);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(bar);
        QCOMPARE(bar->getTitle(), QString());
        dialog.setWindowTitle("Channel settings");
        QCOMPARE(bar->getTitle(), QString("Channel settings"));

        dialog.move(200, 150);
        // The dialog is at (200, 150). The press at global (250, 160) and the move to (230, 200)
        // give a delta of (-20, 40), so the dialog ends at (180, 190).
        send(bar, QEvent::MouseButtonPress, Qt::LeftButton, QPointF(250, 160));
        send(bar, QEvent::MouseMove, Qt::LeftButton, QPointF(230, 200));
        send(bar, QEvent::MouseButtonRelease, Qt::LeftButton, QPointF(230, 200));
        QCOMPARE(dialog.pos(), QPoint(180, 190));
    }

    void titleBarCloseRejects()
    {
        TFlessDialog dialog;
        auto* bar = new TFlessTextheading(&dialog);
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        QSignalSpy closeRequest(bar, &TFlessTextheading::sgnlCloseRequest);
        // One click on the close button must produce exactly one close request and one rejection
        // of the dialog.
        QTest::mouseClick(bar->m_pBNClose, Qt::LeftButton);
        QCOMPARE(closeRequest.count(), 1);
        QCOMPARE(rejected.count(), 1);
    }

    void titleBarMenu()
    {
        QApplication::setWindowIcon(QIcon(QStringLiteral(":img/res/img/device.png")));
        TFlessDialog dialog;
        auto* bar = new TFlessTextheading(&dialog);
        // The menu button stays disabled while no menu is set, and clearing the menu with nullptr
        // disables it again.
        QVERIFY(!bar->m_pBNMenuContext->isEnabled());
        QCOMPARE(bar->m_pBNMenuContext->getMenuContext(), static_cast<QMenu*>(nullptr));

        QMenu menu;
        bar->setMenuContext(&menu);
        QVERIFY(bar->m_pBNMenuContext->isEnabled());
        QCOMPARE(bar->m_pBNMenuContext->getMenuContext(), &menu);
        bar->setMenuContext(nullptr);
        QVERIFY(!bar->m_pBNMenuContext->isEnabled());
    }
};

QTEST_MAIN(TestWndMvctl)
#include "tst_wndmvctl.moc"
