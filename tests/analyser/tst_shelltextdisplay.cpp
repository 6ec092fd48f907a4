// The analyser's text display: the rolling line buffer, layout, status text,
// freezing, following the newest line, selecting, extending and copying
// lines with synthetic mouse and key events on the offscreen platform, and
// no layout work while the display is behind another view.

#include "shell/textdisplay.h"
#include "shell/textdisplay_p.h"

#include <gvxclass/workspace.h>

#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

#include <functional>
#include <memory>

#include "swallowevents.h"

using NS_GvxClass::TTextDisplay;
using namespace NS_GvxClass::N_TextDisplay;

namespace {

QString letter(int i)
{
    return QString(QChar('A' + i));
}

// The pixels that hold ink: anything darker than mid-grey.
QRect inkRect(QImage const& image)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// Tells each paint of a widget's surface, with the part painted.
class TPaintSpy : public QObject
{
public:
    TPaintSpy(QWidget* widget, std::function<void(QRect const&)> onPaint)
        : m_onPaint(std::move(onPaint))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_onPaint(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }

private:
    std::function<void(QRect const&)> m_onPaint;
};

} // namespace

class TstShellTextDisplay : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTextDisplay> m_display;

    TDrwDisplay* drw() const { return m_display->drwDisplay(); }
    int pitch() const { return drw()->linePitch(); }
    // The baseline of a line while line 0 is the first visible one.
    int yOf(int line) const { return drw()->topMargin() + line * pitch(); }

    // A shown display whose surface draws exactly six lines: y stops at
    // height - top margin = top + 6 pitches.
    void makeDisplay(int capacity, int lines)
    {
        m_display = std::make_unique<TTextDisplay>();
        m_display->setFrameShape(QFrame::NoFrame);
        m_display->setLineCapacity(capacity);
        m_display->resize(400, 2 * drw()->topMargin() + 6 * pitch());
        m_display->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_display.get()));
        for (int i = 0; i < lines; ++i)
            m_display->appendLine(letter(i), Qt::black, quint64(100 + i));
        drw()->relayout();
    }

    // Shows the oldest lines: frozen at the top.
    void toTop()
    {
        m_display->setFreeze(true);
        m_display->scrollToTop();
        paint();
    }

    void paint() { m_display->grab(); }

    void mouse(QEvent::Type type, Qt::MouseButton button, int y, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const QPoint at(20, y);
        // A move carries the held button, the button of a release is up.
        QMouseEvent event(type, at, drw()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), mods);
        QCoreApplication::sendEvent(drw(), &event);
        paint();
    }

    // Drags with the left button from one line to another and releases.
    void drag(int from, int to)
    {
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, yOf(from));
        mouse(QEvent::MouseMove, Qt::LeftButton, yOf(to));
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, yOf(to));
    }

private slots:
    void cleanup()
    {
        if (m_display)
            drw()->contextMenu()->close();
        m_display.reset();
    }

    void rollingBuffer_data()
    {
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("appended");
        QTest::addColumn<QString>("held");
        QTest::newRow("capacity 3, four lines") << 3 << 4 << "BCD";
        QTest::newRow("capacity 3, seven lines") << 3 << 7 << "EFG";
        QTest::newRow("not full") << 5 << 2 << "AB";
        QTest::newRow("capacity 1") << 1 << 3 << "C";
    }

    // The buffer keeps the newest lines; the record of the oldest is reused.
    void rollingBuffer()
    {
        QFETCH(int, capacity);
        QFETCH(int, appended);
        QFETCH(QString, held);
        TTextDisplay display;
        display.setLineCapacity(capacity);
        for (int i = 0; i < appended; ++i)
            display.appendLine(letter(i), Qt::red, quint64(100 + i));
        QCOMPARE(display.lineCount(), held.size());
        for (int i = 0; i < held.size(); ++i) {
            QCOMPARE(display.drwDisplay()->lineText(i), QString(held[i]));
            QCOMPARE(display.lineTag(i), quint64(100 + held[i].unicode() - 'A'));
        }
    }

    // Lowering the capacity drops nothing; new lines then recycle the oldest.
    void loweringCapacity()
    {
        TTextDisplay display;
        display.setLineCapacity(5);
        for (int i = 0; i < 5; ++i)
            display.appendLine(letter(i), quint64(i));
        display.setLineCapacity(3);
        QCOMPARE(display.lineCount(), 5);
        display.appendLine(QStringLiteral("F"), 5);
        QCOMPARE(display.lineCount(), 5);
        QCOMPARE(display.lineTag(0), quint64(1));
        QCOMPARE(display.drwDisplay()->lineText(4), QStringLiteral("F"));
    }

    // Without a capacity nothing is kept, and painting the status text does
    // not divide by the capacity.
    void capacityZero()
    {
        makeDisplay(0, 3);
        QCOMPARE(m_display->lineCount(), 0);
        paint();
        QCOMPARE(drw()->firstVisible(), -1);
        QVERIFY(drw()->statusText().isEmpty());

        m_display->setLineCapacity(4);
        for (int i = 0; i < 4; ++i)
            m_display->appendLine(letter(i), 0);
        m_display->setLineCapacity(0);
        m_display->appendLine(QStringLiteral("X"), 0);
        QCOMPARE(m_display->lineCount(), 4);
        QCOMPARE(drw()->lineText(3), QStringLiteral("D"));
        m_display->setLineCapacity(-2);
        m_display->appendLine(QStringLiteral("Y"), 0);
        QCOMPARE(m_display->lineCount(), 4);
        toTop();
        QCOMPARE(drw()->statusText(), QStringLiteral("4/4,100%, --100% "));
    }

    void statusText_data()
    {
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("top");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("status");
        QTest::newRow("lines 0 to 5 of 10") << 20 << 10 << true << -1 << -1 << "6/10,60%, --50% ";
        QTest::newRow("following the newest") << 20 << 10 << false << -1 << -1 << "10/10,100%, --50% ";
        QTest::newRow("lines 2 to 4 selected") << 20 << 10 << true << 2 << 4 << "(3,5),6/10,60%, --50% ";
        QTest::newRow("selected upwards") << 30 << 10 << true << 4 << 1 << "(2,5),6/10,60%, --33% ";
        QTest::newRow("fewer lines than fit") << 8 << 3 << true << -1 << -1 << "3/3,100%, --37% ";
        QTest::newRow("full") << 10 << 10 << true << -1 << -1 << "6/10,60%, --100% ";
    }

    void statusText()
    {
        QFETCH(int, capacity);
        QFETCH(int, lines);
        QFETCH(bool, top);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, status);
        makeDisplay(capacity, lines);
        if (top)
            toTop();
        paint();
        if (from >= 0)
            drag(from, to);
        QCOMPARE(drw()->statusText(), status);
    }

    void emptyDisplayShowsDashes()
    {
        makeDisplay(10, 0);
        paint();
        QCOMPARE(drw()->firstVisible(), -1);
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, yOf(1));
        QCOMPARE(drw()->mouseAction(), TMA_NONE::instance());
        QCOMPARE(drw()->anchorLine(), -1);
        drw()->slotCselAll();
        QCOMPARE(drw()->mouseAction(), TMA_NONE::instance());
    }

    // Lines 2 to 4 selected: copy puts their texts, joined by line feeds,
    // on the clipboard; colours and tags are not copied.
    void copySelection()
    {
        makeDisplay(20, 10);
        toTop();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        drag(2, 4);
        QCOMPARE(drw()->mouseAction(), TMA_WAITOP::instance());
        drw()->slotCopy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("C\nD\nE"));

        QTest::keyClick(m_display.get(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(drw()->anchorLine(), 0);
        QCOMPARE(drw()->endLine(), 9);
        QTest::keyClick(m_display.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("A\nB\nC\nD\nE\nF\nG\nH\nI\nJ"));
    }

    void copyWithoutSelectionChangesNothing()
    {
        makeDisplay(20, 10);
        toTop();
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        drw()->slotCopy();
        QTest::keyClick(m_display.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    }

    // Dragging upwards keeps the anchor below the end while the button is
    // held; the release orders the selection.
    void upwardDrag()
    {
        makeDisplay(20, 10);
        toTop();
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, yOf(5));
        QCOMPARE(drw()->mouseAction(), TMA_SELECT::instance());
        mouse(QEvent::MouseMove, Qt::LeftButton, yOf(3));
        mouse(QEvent::MouseMove, Qt::LeftButton, yOf(2));
        QCOMPARE(drw()->anchorLine(), 5);
        QCOMPARE(drw()->endLine(), 2);
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, yOf(2));
        QCOMPARE(drw()->mouseAction(), TMA_WAITOP::instance());
        QCOMPARE(drw()->anchorLine(), 2);
        QCOMPARE(drw()->endLine(), 5);
    }

    // A drag below the last drawn line ends at that line.
    void dragBeyondTheLastLine()
    {
        makeDisplay(20, 4);
        toTop();
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, yOf(1));
        mouse(QEvent::MouseMove, Qt::LeftButton, yOf(5));
        QCOMPARE(drw()->anchorLine(), 1);
        QCOMPARE(drw()->endLine(), 3);
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, yOf(5));
        QCOMPARE(drw()->mouseAction(), TMA_WAITOP::instance());
    }

    void clickWithoutDragSelectsOneLine()
    {
        makeDisplay(20, 10);
        toTop();
        drag(3, 3);
        QCOMPARE(drw()->anchorLine(), 3);
        QCOMPARE(drw()->endLine(), 3);
        // A plain press elsewhere starts anew.
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, yOf(1));
        QCOMPARE(drw()->mouseAction(), TMA_SELECT::instance());
        QCOMPARE(drw()->anchorLine(), 1);
    }

    void ctrlClick_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("end");
        QTest::newRow("ctrl below extends the end") << 5 << int(Qt::ControlModifier) << 2 << 5;
        QTest::newRow("ctrl above extends the start") << 0 << int(Qt::ControlModifier) << 0 << 3;
        QTest::newRow("ctrl inside changes nothing") << 2 << int(Qt::ControlModifier) << 2 << 3;
        QTest::newRow("shift below extends the end") << 4 << int(Qt::ShiftModifier) << 2 << 4;
    }

    void ctrlClick()
    {
        QFETCH(int, line);
        QFETCH(int, modifiers);
        QFETCH(int, anchor);
        QFETCH(int, end);
        makeDisplay(20, 10);
        toTop();
        drag(2, 3);
        const auto mods = Qt::KeyboardModifiers(modifiers);
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, yOf(line), mods);
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, yOf(line), mods);
        QCOMPARE(drw()->mouseAction(), TMA_WAITOP::instance());
        QCOMPARE(drw()->anchorLine(), anchor);
        QCOMPARE(drw()->endLine(), end);
    }

    // Ctrl-click beyond the lines stops at the last line.
    void ctrlClickBelowTheLines()
    {
        makeDisplay(20, 4);
        toTop();
        drag(0, 1);
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, yOf(5), Qt::ControlModifier);
        QCOMPARE(drw()->endLine(), 3);
    }

    void rightClick_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<int>("anchor");
        QTest::newRow("inside the selection") << 3 << true << 2;
        QTest::newRow("outside the selection") << 7 << false << -1;
    }

    void rightClick()
    {
        QFETCH(int, line);
        QFETCH(bool, copy);
        QFETCH(int, anchor);
        makeDisplay(20, 10);
        toTop();
        drag(2, 4);
        mouse(QEvent::MouseButtonPress, Qt::RightButton, yOf(line));
        QVERIFY(drw()->contextMenu()->isVisible());
        QCOMPARE(drw()->actionCopy()->isEnabled(), copy);
        QVERIFY(drw()->actionCselAll()->isEnabled());
        QVERIFY(!drw()->actionClear()->isVisible());
        QCOMPARE(drw()->anchorLine(), anchor);
        drw()->contextMenu()->close();
    }

    void clearOffered()
    {
        makeDisplay(20, 10);
        m_display->setClearVisible(true);
        mouse(QEvent::MouseButtonPress, Qt::RightButton, yOf(1));
        QVERIFY(drw()->actionClear()->isVisible());
        drw()->actionClear()->trigger();
        QCOMPARE(m_display->lineCount(), 0);
        QCOMPARE(drw()->mouseAction(), TMA_NONE::instance());
    }

    void clearDropsSelection()
    {
        makeDisplay(20, 10);
        toTop();
        drag(1, 3);
        m_display->clear();
        QCOMPARE(m_display->lineCount(), 0);
        QCOMPARE(drw()->anchorLine(), -1);
        QCOMPARE(drw()->mouseAction(), TMA_NONE::instance());
        m_display->appendLine(QStringLiteral("after"), 1);
        QCOMPARE(m_display->lineCount(), 1);
    }

    // While the slider is held new lines do not move the view, nor after
    // its release away from the end; put back at the end, the view follows
    // the newest line again.
    void sliderHeld()
    {
        makeDisplay(200, 20);
        QScrollBar* bar = m_display->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        bar->setSliderDown(true);
        bar->setValue(pitch() * 2);
        for (int i = 0; i < 20; ++i)
            m_display->appendLine(QStringLiteral("more"), 0);
        const int relayouts = drw()->relayoutCount();
        QTRY_VERIFY(drw()->relayoutCount() > relayouts);
        QCOMPARE(bar->value(), pitch() * 2);
        QVERIFY(bar->maximum() > pitch() * 2);
        bar->setSliderDown(false);
        m_display->appendLine(QStringLiteral("newer"), 0);
        drw()->relayout();
        QCOMPARE(bar->value(), pitch() * 2);
        bar->setValue(bar->maximum());
        m_display->appendLine(QStringLiteral("newest"), 0);
        QTRY_COMPARE(bar->value(), bar->maximum());
        QTRY_COMPARE(drw()->lineText(drw()->lastDrawn()), QStringLiteral("newest"));
    }

    // A wheel step up in a full loop buffer while lines keep coming: the
    // view stays on the lines the user scrolled to while the oldest drop.
    void lookBackInFullBuffer()
    {
        makeDisplay(30, 30);
        QScrollBar* bar = m_display->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        QWheelEvent wheel(QPointF(10, 10), m_display->viewport()->mapToGlobal(QPoint(10, 10)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_display->viewport(), &wheel);
        QVERIFY(bar->value() < bar->maximum());
        paint();
        const QString shown = drw()->lineText(drw()->firstVisible());
        for (int i = 0; i < 5; ++i)
            m_display->appendLine(QStringLiteral("new %1").arg(i), 0);
        drw()->relayout();
        paint();
        QCOMPARE(m_display->lineCount(), 30);
        QCOMPARE(drw()->lineText(drw()->firstVisible()), shown);
        QVERIFY(bar->value() < bar->maximum());
    }

    // One step of the user's: a wheel notch (three lines) or a key.
    void step(int key, bool down)
    {
        if (key == 0) {
            const QPoint at(10, 10);
            QWheelEvent wheel(at, m_display->viewport()->mapToGlobal(at), QPoint(), QPoint(0, down ? -120 : 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_display->viewport(), &wheel);
        } else {
            const Qt::Key up = key == Qt::Key_PageDown ? Qt::Key_PageUp : Qt::Key_Up;
            QTest::keyClick(m_display.get(), down ? Qt::Key(key) : up);
        }
    }

    void backDownToTheEnd_data()
    {
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("key");
        QTest::newRow("wheel, full buffer") << 100 << 0;
        QTest::newRow("wheel, filling") << 1000 << 0;
        QTest::newRow("arrow keys, full buffer") << 100 << int(Qt::Key_Down);
        QTest::newRow("arrow keys, filling") << 1000 << int(Qt::Key_Down);
        QTest::newRow("page keys, full buffer") << 100 << int(Qt::Key_PageDown);
        QTest::newRow("page keys, filling") << 1000 << int(Qt::Key_PageDown);
    }

    // Lines come in faster than a step moves: stepping up looks back at
    // the same lines, and as many steps down come back to the newest line
    // and follow it again, whether the buffer rolls or still fills.
    void backDownToTheEnd()
    {
        QFETCH(int, capacity);
        QFETCH(int, key);
        makeDisplay(capacity, 100);
        QScrollBar* bar = m_display->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        int next = 0;
        auto lineArrives = [&] {
            for (int i = 0; i < 10; ++i)
                m_display->appendLine(QStringLiteral("new %1").arg(next++), 0);
            drw()->relayout();
        };
        constexpr int Steps = 4;
        for (int i = 0; i < Steps; ++i) {
            step(key, false);
            lineArrives();
        }
        paint();
        const QString looked = drw()->lineText(drw()->firstVisible());
        for (int i = 0; i < Steps - 1; ++i) {
            step(key, true);
            lineArrives();
            QVERIFY(bar->value() < bar->maximum());
        }
        paint();
        QVERIFY(drw()->lineText(drw()->firstVisible()) != looked);
        step(key, true);
        lineArrives();
        QCOMPARE(bar->value(), bar->maximum());
        lineArrives();
        paint();
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(drw()->lineText(drw()->lastDrawn()), QStringLiteral("new %1").arg(next - 1));
    }

    void endKey_data()
    {
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("frozen");
        QTest::newRow("End, filling") << 200 << 40 << int(Qt::NoModifier) << false;
        QTest::newRow("End, full buffer") << 40 << 40 << int(Qt::NoModifier) << false;
        QTest::newRow("Ctrl+End, filling") << 200 << 40 << int(Qt::ControlModifier) << false;
        QTest::newRow("Ctrl+End, full buffer") << 40 << 40 << int(Qt::ControlModifier) << false;
        QTest::newRow("End, frozen") << 40 << 40 << int(Qt::NoModifier) << true;
    }

    // End and Ctrl+End from a look-back at the oldest lines go to the
    // newest line and follow it again; frozen, the display shows the
    // newest line and holds it.
    void endKey()
    {
        QFETCH(int, capacity);
        QFETCH(int, lines);
        QFETCH(int, modifiers);
        QFETCH(bool, frozen);
        makeDisplay(capacity, lines);
        m_display->setFreeze(frozen);
        QScrollBar* bar = m_display->verticalScrollBar();
        bar->setValue(0);
        for (int i = 0; i < 5; ++i)
            m_display->appendLine(QStringLiteral("new %1").arg(i), 0);
        drw()->relayout();
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(m_display.get(), Qt::Key_End, Qt::KeyboardModifiers(modifiers));
        paint();
        QCOMPARE(drw()->lineText(drw()->lastDrawn()), QStringLiteral("new 4"));
        for (int i = 5; i < 10; ++i)
            m_display->appendLine(QStringLiteral("new %1").arg(i), 0);
        drw()->relayout();
        paint();
        QCOMPARE(drw()->lineText(drw()->lastDrawn()), frozen ? QStringLiteral("new 4") : QStringLiteral("new 9"));
        QCOMPARE(m_display->isFreeze(), frozen);
    }

    void freeze()
    {
        makeDisplay(3, 2);
        QVERIFY(m_display->setFreeze(true));
        QVERIFY(m_display->isFreeze());
        m_display->appendLine(QStringLiteral("third"), 0);
        QVERIFY(!m_display->setFreeze(true));
        // Frozen, the display keeps taking lines but stays where it is.
        m_display->scrollToTop();
        m_display->appendLine(QStringLiteral("fourth"), 0);
        drw()->relayout();
        QCOMPARE(m_display->verticalScrollBar()->value(), 0);
        QCOMPARE(drw()->lineText(2), QStringLiteral("fourth"));
        QVERIFY(m_display->setFreeze(false));
        QVERIFY(!m_display->isFreeze());
        QCOMPARE(m_display->verticalScrollBar()->value(), m_display->verticalScrollBar()->maximum());
    }

    void freezeHoldsTheViewWhileLinesArrive()
    {
        makeDisplay(100, 30);
        m_display->setFreeze(true);
        m_display->scrollToTop();
        for (int i = 0; i < 30; ++i)
            m_display->appendLine(QStringLiteral("x"), 0);
        drw()->relayout();
        QCOMPARE(m_display->verticalScrollBar()->value(), 0);
        m_display->setFreeze(false);
        QCOMPARE(m_display->verticalScrollBar()->value(), m_display->verticalScrollBar()->maximum());
    }

    // A burst costs one relayout, on the next tick; a tick without new
    // lines does none.
    void oneRelayoutPerTick()
    {
        // Enough lines for the scroll bar, so that its showing does not
        // resize the surface.
        makeDisplay(1000, 50);
        QTest::qWait(120);
        const int before = drw()->relayoutCount();
        for (int i = 0; i < 5000; ++i)
            m_display->appendLine(QStringLiteral("burst line"), Qt::blue, quint64(i));
        QCOMPARE(drw()->relayoutCount(), before);
        QVERIFY(drw()->isDirty());
        QTRY_COMPARE(drw()->relayoutCount(), before + 1);
        QTest::qWait(150);
        QCOMPARE(drw()->relayoutCount(), before + 1);
        QCOMPARE(m_display->lineCount(), 1000);
        QCOMPARE(m_display->lineTag(999), quint64(4999));
    }

    // The part of the surface above the status text that the last paint
    // filled with lines.
    QRect linesRect() const
    {
        const int shown = drw()->lastDrawn() - drw()->firstVisible() + 1;
        return QRect(0, 0, drw()->width(), yOf(shown - 1) + drw()->fontMetrics().descent() + 1);
    }

    // What the lines should look like: white, each shown line drawn at its
    // baseline in its colour.
    QImage expectedLines() const
    {
        QImage image(drw()->size(), QImage::Format_ARGB32_Premultiplied);
        // The font's points in the surface's pixels.
        image.setDotsPerMeterX(qRound(drw()->logicalDpiX() / 0.0254));
        image.setDotsPerMeterY(qRound(drw()->logicalDpiY() / 0.0254));
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(drw()->font());
        for (int i = drw()->firstVisible(); i <= drw()->lastDrawn(); ++i) {
            painter.setPen(drw()->lineColor(i));
            painter.drawText(QPoint(0, yOf(i - drw()->firstVisible())), drw()->lineText(i));
        }
        return image.convertToFormat(QImage::Format_RGB32).copy(linesRect());
    }

    QImage shownLines() const
    {
        return drw()->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(linesRect());
    }

    // Every shown line is drawn as its text, also after the rolling buffer
    // reused the line objects of the paint before for new texts, and texts
    // that look like markup stay plain.
    void linesShowTheirTexts()
    {
        makeDisplay(6, 6);
        QImage shown = shownLines();
        QCOMPARE(shown, expectedLines());
        for (int i = 0; i < 4; ++i)
            m_display->appendLine(QStringLiteral("<b>%1</b> & 0x%2").arg(i).arg(0x120 + i, 0, 16), Qt::darkGreen, 0);
        drw()->relayout();
        shown = shownLines();
        QCOMPARE(drw()->lineText(drw()->lastDrawn()), QStringLiteral("<b>3</b> & 0x123"));
        QCOMPARE(shown, expectedLines());
    }

    // What the window shows of the surface now (its backing store, after
    // the pending paints).
    QImage windowPixels() const
    {
        QCoreApplication::sendPostedEvents();
        const QRect area(drw()->mapTo(m_display.get(), QPoint()), drw()->size());
        return QGuiApplication::primaryScreen()
            ->grabWindow(m_display->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32)
            .copy(area);
    }

    // What the window shows after a paint of the whole surface.
    QImage wholePaint() const
    {
        drw()->repaint();
        return windowPixels();
    }

    void newLinesLookAsAWholeRepaint_data()
    {
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("added");
        QTest::addColumn<bool>("freeze");
        QTest::addColumn<bool>("partly");
        QTest::newRow("below the last line") << 100 << 1 << 1 << false << true;
        QTest::newRow("scrolling") << 100 << 8 << 2 << false << true;
        QTest::newRow("full buffer rolling") << 10 << 10 << 3 << false << true;
        QTest::newRow("more than a view") << 100 << 8 << 9 << false << false;
        QTest::newRow("frozen, full buffer") << 20 << 20 << 2 << true << true;
    }

    // After new lines the window shows, pixel for pixel, what a paint of
    // the whole surface shows (lines, colours and the corner text), also
    // where only the new lines were drawn.
    void newLinesLookAsAWholeRepaint()
    {
        QFETCH(int, capacity);
        QFETCH(int, lines);
        QFETCH(int, added);
        QFETCH(bool, freeze);
        QFETCH(bool, partly);
        makeDisplay(capacity, lines);
        m_display->setFreeze(freeze);
        // The scroll bar shown and the surface laid out for it.
        QTest::qWait(120);
        const QColor colours[] = {Qt::red, Qt::black, Qt::darkGreen, Qt::blue};
        int painted = 0;
        QRect lastPaint;
        TPaintSpy spy(drw(), [&](QRect const& rect) {
            ++painted;
            lastPaint = rect;
        });
        for (int step = 0; step < 5; ++step) {
            for (int i = 0; i < added; ++i)
                m_display->appendLine(QStringLiteral("%1 step %2 %3").arg(lines + i).arg(step).arg(QString(i + 1, 'x')),
                                      colours[(step + i) % 4], quint64(i));
            lines += added;
            painted = 0;
            drw()->relayout();
            const QImage shown = windowPixels();
            QVERIFY(painted > 0);
            QCOMPARE(lastPaint.height() < drw()->height(), partly);
            QCOMPARE(drw()->lastDrawn() == drw()->lineCount() - 1, !freeze);
            // Each line in its place (how the window smooths glyphs may
            // differ from a paint into an image).
            QCOMPARE(inkRect(shown.copy(linesRect())), inkRect(expectedLines()));
            QCOMPARE(shown, wholePaint());
        }
    }

    // A quiet display waits for nothing: no timer runs until a line
    // arrives, and a line after a quiet spell is laid out and shown on the
    // next tick.
    void lineAfterQuietSpell()
    {
        makeDisplay(100, 10);
        QTest::qWait(120);
        QVERIFY(!drw()->isRelayoutPending());
        const int before = drw()->relayoutCount();
        m_display->appendLine(QStringLiteral("late"), Qt::red, 7);
        QVERIFY(drw()->isRelayoutPending());
        QTRY_COMPARE_WITH_TIMEOUT(drw()->relayoutCount(), before + 1, 1000);
        QVERIFY(!drw()->isRelayoutPending());
        paint();
        QCOMPARE(drw()->lineText(drw()->lastDrawn()), QStringLiteral("late"));
    }

    void wheelWhileDraggingTracks()
    {
        makeDisplay(100, 40);
        toTop();
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, yOf(1));
        mouse(QEvent::MouseMove, Qt::LeftButton, yOf(3));
        QCOMPARE(drw()->endLine(), 3);
        m_display->verticalScrollBar()->setValue(pitch() * 4);
        paint();
        // What a wheel step does after the base scrolled.
        drw()->wheel(nullptr);
        QCOMPARE(drw()->endLine(), 7);
    }

    // Behind another view (a sub-window stacked above, whose style paints
    // its own ground) the display takes every line but lays nothing out and
    // runs no timer; brought to the front it shows them all at once.
    void parkedWhileCovered()
    {
        QMdiArea area;
        area.setStyleSheet(QStringLiteral("QMdiSubWindow { background-color: white; border: 1px solid gray; }"));
        area.resize(600, 400);
        auto* display = new TTextDisplay;
        display->setLineCapacity(100);
        QMdiSubWindow* back = area.addSubWindow(display);
        QMdiSubWindow* front = area.addSubWindow(new QWidget);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        back->showMaximized();
        area.setActiveSubWindow(back);
        TDrwDisplay* surface = display->drwDisplay();
        display->appendLine(QStringLiteral("seen"), Qt::black, 1);
        QTRY_VERIFY(!surface->isDirty());
        QVERIFY(NS_GvxClass::isWidgetExposed(surface));

        front->showMaximized();
        area.setActiveSubWindow(front);
        QCoreApplication::processEvents();
        QVERIFY(!NS_GvxClass::isWidgetExposed(surface));
        int const relayouts = surface->relayoutCount();
        int paints = 0;
        TPaintSpy spy(surface, [&](QRect const&) { ++paints; });
        for (int i = 0; i < 150; ++i)
            display->appendLine(QStringLiteral("hidden %1").arg(i), Qt::black, quint64(i + 2));
        QTRY_VERIFY(surface->isParked());
        QTest::qWait(150);
        QCOMPARE(surface->relayoutCount(), relayouts);
        QVERIFY(!surface->isRelayoutPending());
        QCOMPARE(paints, 0);
        // Kept all along, the oldest dropped by the capacity only.
        QCOMPARE(display->lineCount(), 100);
        QCOMPARE(surface->lineText(99), QStringLiteral("hidden 149"));

        area.setActiveSubWindow(back);
        back->showMaximized();
        QTRY_VERIFY(!surface->isParked());
        QTRY_VERIFY(surface->relayoutCount() > relayouts);
        surface->grab();
        QCOMPARE(surface->lastDrawn(), 99);
    }

    // In a minimised window (whose widgets stay visible) the display takes
    // every line but lays nothing out.
    void parkedWhileMinimised_data()
    {
        // What the window system delivers first on a restore: the show
        // event, or the window's state change (the show came while the
        // window still counted as minimised).
        QTest::addColumn<bool>("stateChangeOnly");
        QTest::newRow("show") << false;
        QTest::newRow("state change") << true;
    }
    void parkedWhileMinimised()
    {
        QFETCH(bool, stateChangeOnly);
        TTextDisplay display;
        display.setLineCapacity(100);
        display.resize(600, 400);
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        TDrwDisplay* surface = display.drwDisplay();
        display.appendLine(QStringLiteral("seen"), Qt::black, 1);
        QTRY_VERIFY(!surface->isDirty());

        display.showMinimized();
        QVERIFY(surface->isVisible());
        int const relayouts = surface->relayoutCount();
        for (int i = 0; i < 150; ++i)
            display.appendLine(QStringLiteral("hidden %1").arg(i), Qt::black, quint64(i + 2));
        QTRY_VERIFY(surface->isParked());
        QTest::qWait(150);
        QCOMPARE(surface->relayoutCount(), relayouts);
        QCOMPARE(display.lineCount(), 100);

        // Restored, it lays them all out by itself: the window system may
        // show the former pixels without a paint.
        std::unique_ptr<TSwallowEvents> shows;
        if (stateChangeOnly)
            shows = std::make_unique<TSwallowEvents>(surface, QEvent::Show);
        display.showNormal();
        QTRY_VERIFY(!surface->isParked());
        QTRY_VERIFY(surface->relayoutCount() > relayouts);
        QTRY_COMPARE(surface->lineText(surface->lastDrawn()), QStringLiteral("hidden 149"));
        QVERIFY(!shows || shows->swallowed > 0);
    }

    // Held away from the newest line and parked behind another view while
    // lines keep coming (an hour at full load): the height of the lines
    // dropped meanwhile passes the range of an int. A tall font gets there
    // with a few million lines. Every line the view held is gone, so it
    // comes back at the oldest line kept.
    void parkedPastIntRange()
    {
        TTextDisplay display;
        display.setFrameShape(QFrame::NoFrame);
        QFont font = display.drwDisplay()->font();
        font.setPixelSize(2000);
        display.setTextFont(font);
        display.setLineCapacity(100);
        display.resize(400, 300);
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        TDrwDisplay* surface = display.drwDisplay();
        const int pitch = surface->linePitch();
        QVERIFY2(pitch >= 1000, qPrintable(QStringLiteral("line pitch %1").arg(pitch)));
        for (int i = 0; i < 100; ++i)
            display.appendLine(QStringLiteral("held %1").arg(i), Qt::black, 0);
        surface->relayout();
        display.setFreeze(true);
        display.verticalScrollBar()->setValue(50 * pitch);
        QCOMPARE(display.verticalScrollBar()->value(), 50 * pitch);

        display.hide();
        // Just past 2^32 pixels: cut to 32 bits, a few pixels.
        const qint64 dropped = (qint64(1) << 32) / pitch + 1;
        const QString text = QStringLiteral("parked");
        for (qint64 i = 0; i < dropped; ++i)
            display.appendLine(text, Qt::black, 0);
        QTRY_VERIFY(surface->isParked());
        display.show();
        QTRY_VERIFY(!surface->isParked());
        QTRY_VERIFY(!surface->isDirty());
        QCOMPARE(display.verticalScrollBar()->value(), 0);
        QCOMPARE(display.lineCount(), 100);
    }

    void defaultColour()
    {
        TTextDisplay display;
        QCOMPARE(display.m_clrDefault, QColor(Qt::black));
        QVERIFY(display.font().fixedPitch() || display.drwDisplay()->font().styleHint() == QFont::Monospace);
        QCOMPARE(display.drwDisplay()->font().family(), QStringLiteral("Courier New"));
    }
};

QTEST_MAIN(TstShellTextDisplay)
#include "tst_shelltextdisplay.moc"
