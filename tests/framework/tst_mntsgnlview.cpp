// The curve canvas: its X axis while running and stopped, scrolling,
// zooming, time searches, the envelope, marks and deltas, the mouse states
// through synthetic events, and frames painted on offscreen images and on a
// device that keeps what was drawn.

#include <gvxclass/mntsgnlview.h>

#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEngine>
#include <QPainterPath>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <gvxclass/workspace.h>
#include <quillon/color.h>

#include "catchapp.h"
#include "paintcounter.h"
#include "paintlog.h"
#include "swallowevents.h"

#include <memory>

using namespace NS_GvxClass;
using namespace NS_GvxClass::N_OscilloView;
using namespace NS_GvxClass::N_OscilloView::N_MntsgnlView;

namespace {

// Data with curves and `samples` steps one millisecond apart, value = step.
struct RFixture
{
    explicit RFixture(int curves, int samples = 0, int capacity = 65530)
        : data(capacity, true)
    {
        for (int c = 0; c < curves; ++c)
            data.append(QStringLiteral("c%1").arg(c), 0, 100)->color = QColor(Qt::darkGreen);
        view.init(&data);
        view.resize(640, 400);
        if (curves > 0)
            view.setMntdataCRT(data.curve(0));
        data.start();
        view.start();
        add(samples);
    }
    void add(int samples)
    {
        for (int i = 0; i < samples; ++i) {
            for (RMntdata* curve : data.curves())
                curve->update(double(data.total() % 100));
            data.forward(quint64(data.total() + 1) * 1000);
            view.forward();
        }
    }
    void stop()
    {
        data.stop();
        view.stop();
    }
    // Paints one frame, which also lays the plot out.
    QImage frame()
    {
        QImage image(view.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        view.render(&image);
        return image;
    }
    // Paints one frame on a device that keeps what was drawn.
    std::unique_ptr<TPaintLog> logged()
    {
        auto log = std::make_unique<TPaintLog>(view.size());
        view.render(log.get());
        return log;
    }
    // The boxes of the texts one frame draws, by text.
    QMultiHash<QString, QRectF> textBoxes()
    {
        TPaintLog log(view.size());
        view.render(&log);
        QMultiHash<QString, QRectF> out;
        for (int i = 0; i < log.texts.size(); ++i)
            out.insert(log.texts.at(i), log.boxes.at(i));
        return out;
    }
    // Where sample i was drawn in the last frame, across.
    double xOf(int i) const { return view.getPlotLeft() + (i - view.axisX().firstIndex) * view.axisX().pixelsPerIndex; }
    int pixelsOf(QImage const& image, QColor const& color) const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == color ? 1 : 0;
        }
        return n;
    }

    TOscData data;
    TMntsgnlView view;
};

void press(QWidget* w, Qt::MouseButton button, int x)
{
    QTest::mousePress(w, button, Qt::NoModifier, QPoint(x, 200));
}
void release(QWidget* w, Qt::MouseButton button, int x)
{
    QTest::mouseRelease(w, button, Qt::NoModifier, QPoint(x, 200));
}
void move(QWidget* w, int x, Qt::MouseButton held = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(x, 200), Qt::NoButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// The mark and delta editors the dialogs will install: accept or cancel.
bool g_accept = true;
int g_edits = 0;
bool markEdit(RMark* mark, RMntdata const*, QWidget*)
{
    ++g_edits;
    mark->comment = QStringLiteral("edited");
    return g_accept;
}
bool deltaEdit(RDelta*, RMntdata*, TOscData const*, TMntsgnlView*, QWidget*)
{
    ++g_edits;
    return g_accept;
}

// A drawing phase that records the bands it is given and draws as usual.
class TBandRecorder : public TDrwPhsing
{
public:
    void paint(TMntsgnlView* view, QPainter& painter, QRect const&, QList<RMntdata*> const& curves,
               QVector<TMntsgnlView::RTmntVER> const& bands) const override
    {
        drawn = curves;
        this->bands = bands;
        view->draw_curves(painter, curves, bands);
    }
    mutable QList<RMntdata*> drawn;
    mutable QVector<TMntsgnlView::RTmntVER> bands;
};

TCatchApp* app()
{
    return static_cast<TCatchApp*>(TApplication::inst());
}

} // namespace

class TstMntsgnlView : public QObject
{
    Q_OBJECT

private slots:
    void defaultPointsPerGrid_data();
    void defaultPointsPerGrid();
    void cursorsAtStart();
    void stop_data();
    void stop();
    void growthWhileRunning();
    void fullWindowMovesBySkips();
    void overflowedRingKeepsNewest();
    void scrollPastTheNewest();
    void displayAtCenter();
    void equalTimeZoom();
    void timeZoom();
    void timeSearches_data();
    void timeSearches();
    void envelope();
    void markWithoutValue();
    void markAndDeltaEdits();
    void pressNearCursors_data();
    void pressNearCursors();
    void cursorDragClamped();
    void viewDragStopsAtTheEnds();
    void rangeZoom_data();
    void rangeZoom();
    void leftClickCancelsRange();
    void keysConsumed();
    void doubleClick();
    void noDataTexts_data();
    void noDataTexts();
    void noticesFitTheCanvas_data();
    void noticesFitTheCanvas();
    void shownBeforeBound();
    void curvesDrawnInTheirColour();
    void narrowCanvas();
    void flatCurve();
    void pixmapPhaseDrawsCurvesOnce();
    void bandArrangements_data();
    void bandArrangements();
    void deltaTexts_data();
    void deltaTexts();
    void cursorTexts_data();
    void cursorTexts();
    void curveTitleApartFromCursorTexts_data();
    void curveTitleApartFromCursorTexts();
    void lowestLabelsApart();
    void lossMarkerWithoutCircle();
    void pathPointsUnderSkip_data();
    void pathPointsUnderSkip();
    void curvesStayInTheirPlotArea_data();
    void curvesStayInTheirPlotArea();
    void refreshStopsWhileCovered();
    void refreshRepaintsNewSamplesOnly();
    void stripMatchesWholeFrame_data();
    void stripMatchesWholeFrame();
    void changesRepaintTheCanvas_data();
    void changesRepaintTheCanvas();
    void minimisedWindowStopsTheRefresh_data();
    void minimisedWindowStopsTheRefresh();
};

void TstMntsgnlView::defaultPointsPerGrid_data()
{
    QTest::addColumn<int>("curves");
    QTest::addColumn<int>("points");
    QTest::newRow("none") << 0 << 200;
    QTest::newRow("1") << 1 << 5000;
    QTest::newRow("3") << 3 << 1666;
}

void TstMntsgnlView::defaultPointsPerGrid()
{
    QFETCH(int, curves);
    QFETCH(int, points);
    RFixture f(curves);
    QCOMPARE(f.view.axisX().pointsPerGrid, points);
    QCOMPARE(f.view.axisX().getPointCountOfEachGridOfNoskip(), points);
}

void TstMntsgnlView::cursorsAtStart()
{
    RFixture f(1);
    f.view.axisX().start(200);
    QCOMPARE(f.view.axisX().cursorA, 299);
    QCOMPARE(f.view.axisX().cursorB, 699);
    f.view.points();
    QCOMPARE(f.view.axisX().cursorA, 0);
    QCOMPARE(f.view.axisX().cursorB, 1001);
}

void TstMntsgnlView::stop_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::newRow("10") << 10 << 2 << 9 << 2 << 7;
    QTest::newRow("none") << 0 << 1 << 0 << 0 << 0;
    // One sample would have given 0 points per grid.
    QTest::newRow("one") << 1 << 1 << 0 << 0 << 0;
}

void TstMntsgnlView::stop()
{
    QFETCH(int, samples);
    RFixture f(1, samples);
    QSignalSpy points(&f.view, &TMntsgnlView::sgnlPointCountOfEachGridChanged);
    f.stop();
    QTEST(f.view.axisX().pointsPerGrid, "points");
    QTEST(f.view.axisX().lastOffset, "last");
    QTEST(f.view.axisX().cursorA, "a");
    QTEST(f.view.axisX().cursorB, "b");
    QCOMPARE(f.view.axisX().firstIndex, 0);
    QCOMPARE(points.size(), 1);
    QVERIFY(f.view.getMsATN() == TATN_NONE::getInst());
    // A stopped frame with samples paints with a finite width per index.
    f.frame();
    if (samples > 0)
        QVERIFY(std::isfinite(f.view.axisX().pixelsPerIndex) && f.view.axisX().pixelsPerIndex > 0);
}

void TstMntsgnlView::growthWhileRunning()
{
    RFixture f(1);
    f.view.setPointCountOfEachGrid(4); // W = 20
    for (int n = 1; n <= 21; ++n) {
        f.add(1);
        QCOMPARE(f.view.axisX().firstIndex, 0);
        QCOMPARE(f.view.axisX().lastOffset, n - 1);
    }
}

void TstMntsgnlView::fullWindowMovesBySkips()
{
    RFixture f(1);
    f.data.option()->forward = 0.5;
    f.view.setPointCountOfEachGrid(10001); // 10001 x 1 curve / 5000: skip 3
    QCOMPARE(f.view.axisX().getDrwskipCount(), 3);
    int const w = f.view.axisX().span();
    f.add(w + 1);
    QCOMPARE(f.view.axisX().lastOffset, w);
    QCOMPARE(f.view.axisX().firstIndex, 0);
    int const jump = (int((w + 1) * 0.5) + 2) / 3 * 3;
    f.add(2);
    QCOMPARE(f.view.axisX().firstIndex, 0);
    f.add(1);
    QCOMPARE(f.view.axisX().firstIndex, jump);
    QCOMPARE(f.view.axisX().lastOffset, f.data.count() - jump - 1);
}

void TstMntsgnlView::overflowedRingKeepsNewest()
{
    RFixture f(1, 0, 50);
    f.view.setPointCountOfEachGrid(4); // W = 20
    f.add(80);
    QCOMPARE(f.data.count(), 50);
    int const first = f.view.axisX().firstIndex;
    int const last = f.view.axisX().lastOffset;
    QVERIFY(first >= 0);
    QVERIFY(last <= 20);
    QVERIFY(first + last <= 49);
    QVERIFY(first + last >= 49 - 1);
}

void TstMntsgnlView::scrollPastTheNewest()
{
    RFixture f(1, 30);
    f.stop();
    QSignalSpy first(&f.view, &TMntsgnlView::sgnlFirstIndexChanged);
    f.view.stepMoveDisplay(500);
    QCOMPARE(f.view.axisX().firstIndex, 29);
    QCOMPARE(f.view.axisX().lastOffset, 0);
    QCOMPARE(f.view.axisX().cursorA, 0);
    QCOMPARE(f.view.axisX().cursorB, 0);
    QVERIFY(f.view.isDelayDrawing());
    QCOMPARE(first.size(), 1);
    f.view.stepMoveDisplay(29); // already there
    QCOMPARE(first.size(), 1);
    QTRY_VERIFY(!f.view.isDelayDrawing());
}

void TstMntsgnlView::displayAtCenter()
{
    RFixture f(1, 3000);
    f.stop();
    f.view.setPointCountOfEachGrid(200);
    f.view.stepMoveDisplay(700);
    f.view.displayAtCenter(10);
    QCOMPARE(f.view.axisX().firstIndex, 0);
    f.view.displayAtCenter(1000);
    QCOMPARE(f.view.axisX().firstIndex, 1000 - 1001 / 2);
}

void TstMntsgnlView::equalTimeZoom()
{
    RFixture f(1, 3000);
    f.stop();
    f.view.setPointCountOfEachGrid(100);
    f.view.scaleAndAdjCursor(1.5, 1.5); // index 1499
    QCOMPARE(f.view.axisX().firstIndex, 1499 - 200);
    QCOMPARE(f.view.axisX().cursorA, 200);
    QCOMPARE(f.view.axisX().cursorB, 200);
}

void TstMntsgnlView::timeZoom()
{
    RFixture f(1, 3000);
    f.stop();
    f.view.scaleAndAdjCursorUs(500000, 700000); // indexes 499 and 699
    QCOMPARE(f.view.axisX().pointsPerGrid, 100);
    QCOMPARE(f.view.axisX().firstIndex, 499 - 150);
    QCOMPARE(f.view.axisX().firstIndex + f.view.axisX().cursorA, 499);
    QCOMPARE(f.view.axisX().firstIndex + f.view.axisX().cursorB, 699);
    f.view.scaleAndAdjCursor(0.0001, 0.0001); // before the first: index 0
    QCOMPARE(f.view.axisX().firstIndex, 0);
}

void TstMntsgnlView::timeSearches_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("index");
    QTest::newRow("before") << 0.0 << 0 << 10 << 0;
    QTest::newRow("between") << 0.0045 << 0 << 10 << 3;
    QTest::newRow("exact") << 0.005 << 0 << 10 << 4;
    QTest::newRow("after") << 1.0 << 2 << 5 << 6;
    QTest::newRow("n 0") << 0.005 << 0 << 0 << -1;
    QTest::newRow("n -3") << 0.005 << 5 << -3 << -1;
    QTest::newRow("n 1 after") << 0.0045 << 3 << 1 << 3;
    QTest::newRow("n 1 before") << 0.0035 << 3 << 1 << 3;
}

void TstMntsgnlView::timeSearches()
{
    QFETCH(double, seconds);
    QFETCH(int, from);
    QFETCH(int, n);
    RFixture f(1, 10);
    QTEST(f.view.doFindIndexByTimestamp(seconds, from, n), "index");
    QTEST(f.view.doFindIndexByTimestampUs(quint64(std::llround(seconds * 1e6)), from, n), "index");

    // On an empty model nothing is read and nothing moves.
    RFixture empty(1);
    empty.stop();
    QCOMPARE(empty.view.doFindIndexByTimestamp(seconds, 0, empty.data.count()), -1);
    empty.view.jmpto(seconds);
    QCOMPARE(empty.view.axisX().firstIndex, 0);
}

void TstMntsgnlView::envelope()
{
    RFixture f(2, 100);
    f.data.curve(1)->drawing = false;
    f.stop();
    f.data.option()->skipAlways = true;
    f.view.axisX().pointsPerGrid = 5000; // skip 2 over two curves
    QCOMPARE(f.view.axisX().getDrwskipCount(), 2);
    f.view.axisX().firstIndex = 10;
    f.view.axisX().lastOffset = 24;
    f.view.setViewEnvelope(true);
    QVERIFY(f.view.shouldViewEnvelope());
    QCOMPARE(f.view.axisX().envelope.size(), 1);
    QVector<int> const entries = f.view.axisX().envelope.first();
    QCOMPARE(entries.size(), 6);
    // Values rise with the index: each block's extremes are its ends.
    QCOMPARE(entries, (QVector<int>{10, 18, 19, 27, 28, 34}));
    f.view.stepMoveDisplay(20);
    QVERIFY(!f.view.shouldViewEnvelope());
    QVERIFY(f.view.axisX().envelope.isEmpty());
}

void TstMntsgnlView::markWithoutValue()
{
    RFixture f(1);
    app()->take();
    f.view.addMarkToMntdata(MARK_A, f.data.curve(0));
    QCOMPARE(app()->take(), QStringList{TCatchApp::errMsgText("no data exists!", NS_UTLib::TMsgBox::EMsgType(0))});
    // Samples before the curve's first value are not valid.
    RFixture g(1);
    RMntdata* late = g.data.append(QStringLiteral("late"), 0, 1);
    g.add(5);
    late->discard(0);
    g.stop();
    g_edits = 0;
    TMntsgnlView::setMarkEditors(markEdit, deltaEdit);
    g.view.addMarkToMntdata(MARK_A, late);
    g.view.addDeltaToMntdata(late);
    QCOMPARE(app()->take().size(), 2);
    QCOMPARE(g_edits, 0);
    QVERIFY(late->marks.isEmpty() && late->deltas.isEmpty());
    TMntsgnlView::setMarkEditors(nullptr, nullptr);
}

void TstMntsgnlView::markAndDeltaEdits()
{
    RFixture f(1, 10, 6);
    f.stop();
    RMntdata* curve = f.data.curve(0);
    TMntsgnlView::setMarkEditors(markEdit, deltaEdit);
    g_accept = false;
    f.view.addMarkToMntdata(MARK_B, curve);
    f.view.addDeltaToMntdata(curve);
    QVERIFY(curve->marks.isEmpty() && curve->deltas.isEmpty());
    g_accept = true;
    f.view.addMarkToMntdata(MARK_B, curve);
    QCOMPARE(curve->marks.size(), 1);
    // Cursor B at offset 3 of 6 kept samples; 10 written into 6 slots.
    QCOMPARE(curve->marks.first().index, 3);
    QCOMPARE(curve->marks.first().position, 7LL);
    QCOMPARE(curve->marks.first().comment, QStringLiteral("edited"));
    QCOMPARE(curve->marks.first().color, QColor(Qt::darkGreen));
    f.view.addDeltaToMntdata(curve);
    QCOMPARE(curve->deltas.size(), 1);
    QCOMPARE(curve->deltas.first().indexA, 2);
    QCOMPARE(curve->deltas.first().positionB, 7LL);
    TMntsgnlView::setMarkEditors(nullptr, nullptr);
}

void TstMntsgnlView::pressNearCursors_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<bool>("dragsA");
    QTest::newRow("4 px") << 4 << true;
    QTest::newRow("5 px") << 5 << false;
    QTest::newRow("-4 px") << -4 << true;
}

void TstMntsgnlView::pressNearCursors()
{
    QFETCH(int, dx);
    QFETCH(bool, dragsA);
    RFixture f(1, 1000);
    f.stop();
    f.frame();
    // Whole pixels on the same side of the cursor's x as dx says.
    int const ax = int(std::ceil(f.view.axisX().cursorAx));
    press(&f.view, Qt::LeftButton, ax + dx);
    if (dragsA) {
        QVERIFY(f.view.getMsATN() == TATN_VIEW::getInst());
        QCOMPARE(f.view.dragTarget, 1);
        QVERIFY(f.view.getDrwPhsing() == TDP_pixmap_initial::instance());
    } else {
        QVERIFY(f.view.getMsATN() == TATN_MOVE::getInst());
    }
    release(&f.view, Qt::LeftButton, ax + dx);
    QVERIFY(f.view.getMsATN() == TATN_NONE::getInst());
    QVERIFY(f.view.getDrwPhsing() == TDP_normal::instance());

    // Cursors 3 px apart: a press between them takes A.
    f.view.axisX().cursorB = f.view.axisX().cursorA + 1;
    f.frame();
    QVERIFY(f.view.axisX().cursorBx - f.view.axisX().cursorAx < 4);
    press(&f.view, Qt::LeftButton, int(f.view.axisX().cursorBx));
    QCOMPARE(f.view.dragTarget, 1);
    release(&f.view, Qt::LeftButton, 0);
}

void TstMntsgnlView::cursorDragClamped()
{
    RFixture f(1, 1000);
    f.stop();
    f.frame();
    QSignalSpy fresh(&f.view, &TMntsgnlView::sgnlFrshIndex);
    int const bx = int(f.view.axisX().cursorBx);
    press(&f.view, Qt::LeftButton, bx);
    QCOMPARE(f.view.dragTarget, 2);
    move(&f.view, 10000);
    QCOMPARE(f.view.axisX().cursorB, f.view.axisX().lastOffset);
    move(&f.view, -10000);
    QCOMPARE(f.view.axisX().cursorB, 0);
    QCOMPARE(fresh.size(), 2);
    release(&f.view, Qt::LeftButton, 0);
}

void TstMntsgnlView::viewDragStopsAtTheEnds()
{
    RFixture f(1, 1000);
    f.stop();
    f.view.setPointCountOfEachGrid(20); // W = 100
    f.view.stepMoveDisplay(400);
    f.frame();
    int const mid = int((f.view.getPlotLeft() + f.view.getPlotRight()) / 2);
    press(&f.view, Qt::LeftButton, mid);
    QVERIFY(f.view.getMsATN() == TATN_MOVE::getInst());
    move(&f.view, 100000); // to the right: earlier samples
    QCOMPARE(f.view.axisX().firstIndex, 0);
    move(&f.view, -100000);
    QCOMPARE(f.view.axisX().firstIndex, 999);
    release(&f.view, Qt::LeftButton, 0);
    QVERIFY(f.view.getMsATN() == TATN_NONE::getInst());

    // While running the window is not dragged.
    RFixture running(1, 1000);
    running.frame();
    press(&running.view, Qt::LeftButton, int(running.view.getPlotLeft()) + 200);
    QVERIFY(running.view.getMsATN() == TATN_NONE::getInst());
}

void TstMntsgnlView::rangeZoom_data()
{
    QTest::addColumn<int>("indexes");
    QTest::addColumn<bool>("zooms");
    QTest::newRow("5 indexes") << 5 << false;
    QTest::newRow("40 indexes") << 40 << true;
}

void TstMntsgnlView::rangeZoom()
{
    QFETCH(int, indexes);
    QFETCH(bool, zooms);
    RFixture f(1, 1001);
    f.stop(); // 200 points per grid, W = 1000
    f.frame();
    double const perIndex = f.view.axisX().pixelsPerIndex;
    int const start = int(f.view.getPlotLeft() + 100 * perIndex) + 1;
    // Just 5 indexes wide, or somewhat more than 40.
    int const end = start + (zooms ? int(std::ceil((indexes + 0.5) * perIndex)) : int(indexes * perIndex));
    press(&f.view, Qt::RightButton, start);
    QVERIFY(f.view.getMsATN() == TATN_RANGE::getInst());
    move(&f.view, end, Qt::RightButton);
    QCOMPARE(f.view.axisX().rangeEndX, end);
    release(&f.view, Qt::RightButton, end);
    QCOMPARE(f.view.axisX().rangeStartX, 0);
    QCOMPARE(f.view.axisX().rangeEndX, 0);
    QVERIFY(f.view.getMsATN() == TATN_NONE::getInst());
    if (zooms) {
        QCOMPARE(f.view.axisX().firstIndex, 100);
        QCOMPARE(f.view.axisX().pointsPerGrid, TMntsgnlView::tryCalPointCountOfEachGrid(indexes));
        QCOMPARE(f.view.axisX().lastOffset, 5 * TMntsgnlView::tryCalPointCountOfEachGrid(indexes));
    } else {
        QCOMPARE(f.view.axisX().pointsPerGrid, 200);
        QCOMPARE(f.view.axisX().firstIndex, 0);
    }

    // A range beyond the plot's edges is clamped to them: the whole window.
    press(&f.view, Qt::RightButton, 1);
    move(&f.view, f.view.width() - 1, Qt::RightButton);
    release(&f.view, Qt::RightButton, f.view.width() - 1);
    QVERIFY(f.view.axisX().firstIndex >= 0);
}

void TstMntsgnlView::leftClickCancelsRange()
{
    RFixture f(1, 1001);
    f.stop();
    f.frame();
    press(&f.view, Qt::RightButton, 100);
    move(&f.view, 400, Qt::RightButton);
    press(&f.view, Qt::LeftButton, 400);
    QVERIFY(f.view.getMsATN() == TATN_NONE::getInst());
    QCOMPARE(f.view.axisX().rangeStartX, 0);
    release(&f.view, Qt::RightButton, 400);
    QCOMPARE(f.view.axisX().pointsPerGrid, 200);
}

void TstMntsgnlView::keysConsumed()
{
    QWidget parent;
    struct TKeyCatcher : QObject
    {
        int keys = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            keys += e->type() == QEvent::KeyPress ? 1 : 0;
            return false;
        }
    } catcher;
    RFixture f(1, 10);
    f.view.setParent(&parent);
    parent.installEventFilter(&catcher);
    QTest::keyClick(&f.view, Qt::Key_Left);
    QTest::keyClick(&f.view, Qt::Key_A);
    QCOMPARE(catcher.keys, 0);
    f.view.setParent(nullptr);
}

void TstMntsgnlView::doubleClick()
{
    RFixture f(1, 300);
    f.view.setPointCountOfEachGrid(10);
    QTest::mouseDClick(&f.view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    QCOMPARE(f.view.axisX().pointsPerGrid, 5000);
    QCOMPARE(f.view.axisX().lastOffset, 299);
    f.stop();
    f.view.setPointCountOfEachGrid(10);
    f.view.stepMoveDisplay(100);
    QSignalSpy first(&f.view, &TMntsgnlView::sgnlFirstIndexChanged);
    QTest::mouseDClick(&f.view, Qt::RightButton, Qt::NoModifier, QPoint(300, 200));
    QCOMPARE(f.view.axisX().firstIndex, 100);
    QTest::mouseDClick(&f.view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    QCOMPARE(f.view.axisX().firstIndex, 0);
    QCOMPARE(f.view.axisX().pointsPerGrid, 60);
    QCOMPARE(first.size(), 1);
}

void TstMntsgnlView::noDataTexts_data()
{
    QTest::addColumn<int>("curves");
    QTest::addColumn<int>("samples");
    QTest::addColumn<bool>("current");
    QTest::newRow("no curve") << 0 << 0 << false;
    QTest::newRow("no current") << 1 << 5 << false;
    QTest::newRow("no sample") << 1 << 0 << true;
}

void TstMntsgnlView::noDataTexts()
{
    QFETCH(int, curves);
    QFETCH(int, samples);
    QFETCH(bool, current);
    RFixture f(curves, samples);
    if (!current)
        f.view.setMntdataCRT(nullptr);
    QImage const image = f.frame();
    // Only the red text: no axis and no curve in the curve's colour.
    QVERIFY(f.pixelsOf(image, Qt::red) > 50);
    QCOMPARE(f.pixelsOf(image, QColor(Qt::darkGreen)), 0);
}

void TstMntsgnlView::noticesFitTheCanvas_data()
{
    QTest::addColumn<int>("curves");
    QTest::addColumn<bool>("current");
    QTest::addColumn<bool>("fullBuffer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QString const point = QStringLiteral("NO DATA POINT,CAN NOT DRAW");
    QString const full = QStringLiteral("liner buffer is full,samping to freeze");
    // As wide as in the analyser's maximised window on a laptop's screen.
    QTest::newRow("no sample, maximised") << 1 << true << false << point << 620;
    QTest::newRow("no sample, narrow") << 1 << true << false << point << 300;
    QTest::newRow("no sample, wide") << 1 << true << false << point << 1600;
    QTest::newRow("no curve, narrow") << 0 << false << false << QStringLiteral("NO DATA AVAILABLE") << 300;
    QTest::newRow("no current, narrow") << 1 << false << false << QStringLiteral("NO DATA IS DRAWING") << 300;
    QTest::newRow("linear buffer full, maximised") << 1 << true << true << full << 620;
}

void TstMntsgnlView::noticesFitTheCanvas()
{
    QFETCH(int, curves);
    QFETCH(bool, current);
    QFETCH(bool, fullBuffer);
    QFETCH(QString, text);
    QFETCH(int, width);
    // A notice across the canvas stands whole inside it: large where it
    // fits, else as large as fits.
    RFixture f(curves, 0, 50);
    if (!current)
        f.view.setMntdataCRT(nullptr);
    if (fullBuffer) {
        f.data.option()->bfm = BFM_LINE;
        // Nothing else red about the middle of the canvas.
        f.data.option()->vslCursorVer = false;
        f.add(60);
    }
    f.view.resize(width, 300);
    f.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    QImage const shown = f.view.screen()->grabWindow(f.view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    // The notice stands in the middle, apart from the red cursor texts at
    // the top.
    QRect red;
    for (int y = shown.height() / 4; y < shown.height() * 3 / 4; ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            QColor const pixel = shown.pixelColor(x, y);
            if (pixel.red() > 200 && pixel.green() < 140 && pixel.blue() < 140)
                red |= QRect(x, y, 1, 1);
        }
    }
    f.view.hide();
    QVERIFY(!red.isEmpty());
    // The text is drawn into the content rectangle, which cuts what does
    // not fit: a text cut reaches both its edges.
    int const margin = f.view.fontMetrics().height() / 2;
    QVERIFY2(red.left() > margin && red.right() < width - 1 - margin,
             qPrintable(QStringLiteral("text at %1..%2 of %3..%4")
                            .arg(red.left())
                            .arg(red.right())
                            .arg(margin)
                            .arg(width - 1 - margin)));
    QFont large = f.view.font();
    large.setPointSizeF(large.pointSizeF() * 3);
    large.setWeight(75);
    double const whole = QFontMetricsF(large, &f.view).horizontalAdvance(text);
    double const room = width - 2 * margin;
    // Shrunk no more than needed.
    double const expected = std::min(whole, room);
    QVERIFY2(red.width() > expected * 0.9 && red.width() <= expected + 2,
             qPrintable(QStringLiteral("text %1 px wide, %2 expected").arg(red.width()).arg(expected)));
}

// A canvas shown before a data model is bound paints "no data" and
// takes the mouse and keys without acting on them.
void TstMntsgnlView::shownBeforeBound()
{
    TMntsgnlView view;
    view.resize(500, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    view.render(&image);
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            red += image.pixelColor(x, y) == QColor(Qt::red) ? 1 : 0;
    }
    QVERIFY(red > 50);
    for (Qt::MouseButton const button : {Qt::LeftButton, Qt::RightButton}) {
        press(&view, button, 100);
        move(&view, 300, button);
        release(&view, button, 300);
        QTest::mouseDClick(&view, button, Qt::NoModifier, QPoint(200, 200));
    }
    QTest::keyClick(&view, Qt::Key_Left);
    QTest::keyClick(&view, Qt::Key_Right);
    view.repaint();
    QCOMPARE(view.getOscData(), static_cast<TOscData const*>(nullptr));
}

void TstMntsgnlView::curvesDrawnInTheirColour()
{
    RFixture f(1, 500);
    f.stop();
    QImage const image = f.frame();
    QVERIFY(f.pixelsOf(image, QColor(Qt::darkGreen)) > 200);
    QCOMPARE(f.pixelsOf(image, Qt::white) > 1000, true);
}

void TstMntsgnlView::narrowCanvas()
{
    RFixture f(1, 50);
    f.stop();
    f.view.resize(10, 400);
    f.frame();
    QVERIFY(f.view.axisX().pixelsPerIndex <= 0);
    int const first = f.view.axisX().firstIndex;
    int const points = f.view.axisX().pointsPerGrid;
    press(&f.view, Qt::RightButton, 1);
    move(&f.view, 9, Qt::RightButton);
    release(&f.view, Qt::RightButton, 9);
    press(&f.view, Qt::LeftButton, 5);
    move(&f.view, -500);
    release(&f.view, Qt::LeftButton, 0);
    QCOMPARE(f.view.axisX().firstIndex, first);
    QCOMPARE(f.view.axisX().pointsPerGrid, points);
}

void TstMntsgnlView::flatCurve()
{
    RFixture f(1, 50);
    f.stop();
    RMntdata* curve = f.data.curve(0);
    curve->min = curve->max = 40.0;
    for (int i = 0; i < curve->count(); ++i)
        curve->setVal(i, 40.0);
    QImage const image = f.frame();
    // Drawn at the bottom of the band, not lost to an infinite y.
    QVERIFY(f.pixelsOf(image, QColor(Qt::darkGreen)) > 100);
}

void TstMntsgnlView::pixmapPhaseDrawsCurvesOnce()
{
    RFixture f(1, 500);
    f.stop();
    f.frame();
    press(&f.view, Qt::LeftButton, int(f.view.axisX().cursorAx));
    QVERIFY(f.view.getDrwPhsing() == TDP_pixmap_initial::instance());
    QImage const first = f.frame();
    QVERIFY(f.view.getDrwPhsing() == TDP_pixmap_using::instance());
    // The curves now come from the pixmap: change them and they stay.
    for (int i = 0; i < f.data.curve(0)->count(); ++i)
        f.data.curve(0)->setVal(i, 0.0);
    // (Only the cursors' dots move with the values.)
    int const before = f.pixelsOf(f.frame(), QColor(Qt::darkGreen));
    QVERIFY(qAbs(before - f.pixelsOf(first, QColor(Qt::darkGreen))) < 100);
    release(&f.view, Qt::LeftButton, 0);
    int const after = f.pixelsOf(f.frame(), QColor(Qt::darkGreen));
    QVERIFY2(qAbs(after - before) > 1000, qPrintable(QStringLiteral("%1 %2").arg(before).arg(after)));
}

void TstMntsgnlView::bandArrangements_data()
{
    QTest::addColumn<int>("curves");
    QTest::addColumn<int>("ownAxes");
    QTest::addColumn<bool>("divided");
    QTest::newRow("shared") << 3 << 2 << false;
    QTest::newRow("one strip") << 1 << 1 << true;
    QTest::newRow("mixed") << 3 << 2 << true;
}

void TstMntsgnlView::bandArrangements()
{
    QFETCH(int, curves);
    QFETCH(int, ownAxes);
    QFETCH(bool, divided);
    RFixture f(curves, 100);
    f.stop();
    for (int c = 0; c < ownAxes; ++c)
        f.data.curve(curves - 1 - c)->vslAxisY = true;
    f.data.option()->divDrwing = divided;
    TBandRecorder recorder;
    f.view.setDrwPhsing(&recorder);
    f.frame();
    f.view.setDrwPhsing(TDP_normal::instance());
    int const fh = QFontMetrics(f.view.font()).height();
    double const top = fh / 2 + 20 + 2 * fh;
    double const bottom = (f.view.height() - 1 - fh / 2) - 29;
    QCOMPARE(recorder.drawn.size(), curves);
    QCOMPARE(recorder.bands.size(), curves);
    if (!divided || curves == 1) {
        // One band over the whole height.
        for (TMntsgnlView::RTmntVER const& band : qAsConst(recorder.bands)) {
            QCOMPARE(band.top, top);
            QCOMPARE(band.bottom, bottom);
        }
        return;
    }
    // The main band 2t high (rating 20), each own-axis strip t, gaps 3 fh.
    double const gap = 3.0 * fh;
    double const t = ((bottom - top) - ownAxes * gap) / (ownAxes + 2.0);
    QCOMPARE(recorder.bands.at(0).top, top);
    QCOMPARE(recorder.bands.at(0).bottom, top + 2 * t);
    QCOMPARE(recorder.bands.at(1).top, top + 2 * t + gap);
    QCOMPARE(recorder.bands.at(1).bottom, top + 3 * t + gap);
    QCOMPARE(recorder.bands.at(2).top, top + 3 * t + 2 * gap);
    QCOMPARE(recorder.bands.at(2).bottom, bottom);
}

void TstMntsgnlView::deltaTexts_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("leg"); // -1 vertical leg at the left, 1 at the right, 0 flat
    QTest::newRow("flat") << 40.0 << 40.0 << "deltaY = 0.00" << 0;
    QTest::newRow("right higher") << 10.0 << 40.0 << "deltaY = 30.00" << 1;
    QTest::newRow("left higher") << 40.0 << 10.0 << "deltaY = 30.00" << -1;
}

void TstMntsgnlView::deltaTexts()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(QString, text);
    QFETCH(int, leg);
    RFixture f(1, 100);
    f.stop();
    RMntdata* curve = f.data.curve(0);
    curve->setVal(20, a);
    curve->setVal(60, b);
    // Given from right to left: the drawing orders the points by x.
    RDelta delta(60, 20, curve);
    delta.vslX = false;
    curve->deltas.append(delta);
    auto const log = f.logged();
    QStringList deltaTexts = log->texts.filter(QStringLiteral("deltaY"));
    QCOMPARE(deltaTexts, QStringList{text});
    // The triangle's three corners and the two points: three circles.
    QCOMPARE(log->circlesIn(QColor(Qt::darkGreen)).size(), 3);
    if (leg == 0)
        return;
    // The dotted vertical leg stands under the higher point.
    QVector<QLineF> legs;
    for (TPaintLog::RLine const& line : log->lines)
        if (line.pen.style() == Qt::DotLine && line.line.x1() == line.line.x2() && line.line.dy() != 0)
            legs.append(line.line);
    QCOMPARE(legs.size(), 1);
    double const left = f.xOf(20);
    double const right = f.xOf(60);
    double const x = legs.first().x1();
    QVERIFY2(leg < 0 ? qAbs(x - left) < 2 : qAbs(x - right) < 2,
             qPrintable(QStringLiteral("leg at %1, points at %2 and %3").arg(x).arg(left).arg(right)));
}

void TstMntsgnlView::cursorTexts_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<bool>("points");
    QTest::addColumn<QString>("a"); // cursor A's index + 1, or "---"
    QTest::addColumn<QString>("b");
    // Running with 10 samples: cursors at 299 and 699, past the newest.
    QTest::newRow("both past the newest") << 10 << false << "---"
                                          << "---";
    QTest::newRow("B past the newest") << 500 << false << "300"
                                       << "---";
    QTest::newRow("both inside") << 800 << false << "300"
                                 << "700";
    // After points: A at the first index, B one past the window.
    QTest::newRow("points") << 10 << true << "1"
                            << "---";
}

void TstMntsgnlView::cursorTexts()
{
    QFETCH(int, samples);
    QFETCH(bool, points);
    QFETCH(QString, a);
    QFETCH(QString, b);
    RFixture f(1);
    f.view.axisX().start(200); // cursors at 299 and 699
    f.add(samples);
    if (points)
        f.view.points();
    auto const at = [&f](QString const& place) {
        return place == "---" ? place : f.data.getAxisDisplayX(place.toInt() - 1);
    };
    auto const log = f.logged();
    QVERIFY(log->texts.contains(QStringLiteral(" loop buffer [ %1 / 65530 @%2 ]").arg(a, at(a))));
    QVERIFY(log->texts.contains(QStringLiteral("[ %1 / 65530 @%2 ]").arg(b, at(b))));
}

void TstMntsgnlView::curveTitleApartFromCursorTexts_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("the analyser's oscilloscope") << QSize(400, 430);
    QTest::newRow("the curve viewer") << QSize(445, 265);
}

// The current curve's name over the plot stays clear of both cursor texts
// on a canvas of the size the programs open with.
void TstMntsgnlView::curveTitleApartFromCursorTexts()
{
    QFETCH(QSize, size);
    RFixture f(1, 100);
    f.data.curve(0)->name = QStringLiteral("total pack count-CAN1");
    f.stop();
    f.view.resize(size);
    QMultiHash<QString, QRectF> const boxes = f.textBoxes();
    QRectF title;
    for (QRectF const& box : boxes.values(f.data.curve(0)->name))
        if (box.width() > box.height()) // the Y axis carries it upright
            title = box;
    QVERIFY(!title.isEmpty());
    QStringList cursorTexts;
    for (auto it = boxes.begin(); it != boxes.end(); ++it) {
        if (!it.key().startsWith(QLatin1String(" loop buffer [")) && !it.key().startsWith(QLatin1String("[ ")))
            continue;
        cursorTexts << it.key();
        QVERIFY2(!title.intersects(it.value()), qPrintable(it.key()));
    }
    QCOMPARE(cursorTexts.size(), 2);
}

// The lowest value of the Y axis and the first time of the X axis meet at
// the plot's corner: their labels stay apart.
void TstMntsgnlView::lowestLabelsApart()
{
    RFixture f(1, 200);
    RMntdata* curve = f.data.curve(0);
    curve->min = -78635.2;
    curve->max = 65533;
    f.stop();
    f.view.resize(445, 265);
    QMultiHash<QString, QRectF> const boxes = f.textBoxes();
    QList<QRectF> const lowest = boxes.values(QStringLiteral("-78635.20"));
    QList<QRectF> const first = boxes.values(f.data.getAxisDisplayX(f.view.axisX().firstIndex));
    QCOMPARE(lowest.size(), 1);
    QCOMPARE(first.size(), 1);
    QVERIFY(!lowest.first().intersects(first.first()));
}

void TstMntsgnlView::lossMarkerWithoutCircle()
{
    RFixture f(1);
    RMntdata* curve = f.data.curve(0);
    curve->markLost = true;
    curve->setPackLostLimtter(10);
    curve->thickness = 2;
    f.data.option()->vslNewvalMark = true;
    // 100 new values 1 ms apart, with 100 ms lost before step 50.
    unsigned long long us = 0;
    for (int i = 0; i < 100; ++i) {
        curve->update(double(i % 100));
        us += i == 50 ? 100000 : 1000;
        f.data.forward(us);
        f.view.forward();
    }
    f.stop();
    auto const log = f.logged();
    QColor const color(Qt::darkGreen);
    double const lost = f.xOf(50);
    // One X: two lines of 2 x 4 x thick crossing at the point, a pen thick + 1.
    int crossing = 0;
    for (TPaintLog::RLine const& line : log->lines) {
        bool const diagonal = line.line.dx() != 0 && qAbs(line.line.dx()) == qAbs(line.line.dy());
        if (line.pen.color() == color && diagonal) {
            ++crossing;
            QVERIFY(qAbs(line.line.center().x() - lost) < 2);
            QCOMPARE(line.pen.widthF(), 3.0);
            QCOMPARE(qAbs(line.line.dx()), 16.0);
        }
    }
    QCOMPARE(crossing, 2);
    // A new-value circle on every other point but the first, none on the X.
    QVector<QRectF> const circles = log->circlesIn(color);
    QCOMPARE(circles.size(), 98);
    auto const at = [](QRectF const& circle, double x) { return qAbs(circle.center().x() - x) < 2; };
    for (QRectF const& circle : circles)
        QVERIFY(!at(circle, lost));
    QVERIFY(std::any_of(circles.begin(), circles.end(), [&](QRectF const& c) { return at(c, f.xOf(51)); }));
}

void TstMntsgnlView::pathPointsUnderSkip_data()
{
    QTest::addColumn<int>("curves");
    QTest::addColumn<int>("pointsPerGrid"); // 0: as the stop set it
    QTest::addColumn<bool>("delayed");      // drawn before the delayed drawing ends
    QTest::addColumn<int>("elements");
    // 1000 samples stopped; offsets 0 .. 999 step by the skip count, five
    // times that while a zoom's delayed drawing runs.
    QTest::newRow("skip 1") << 1 << 0 << false << 1000;
    QTest::newRow("skip 3") << 1 << 10001 << false << 334;
    QTest::newRow("skip 2, two curves") << 2 << 5000 << false << 500;
    QTest::newRow("skip 1 delayed") << 1 << 0 << true << 200;
    QTest::newRow("skip 3 delayed") << 1 << 10001 << true << 67;
    QTest::newRow("skip 2, two curves delayed") << 2 << 5000 << true << 100;
}

void TstMntsgnlView::pathPointsUnderSkip()
{
    QFETCH(int, curves);
    QFETCH(int, pointsPerGrid);
    QFETCH(bool, delayed);
    QFETCH(int, elements);
    RFixture f(curves, 1000);
    f.stop();
    if (pointsPerGrid > 0)
        f.view.setPointCountOfEachGrid(pointsPerGrid);
    QCOMPARE(f.view.axisX().lastOffset, 999);
    if (delayed && !f.view.isDelayDrawing())
        f.view.startDelayDrawing();
    if (!delayed)
        QTRY_VERIFY(!f.view.isDelayDrawing());
    auto const log = f.logged();
    QVector<int> counts;
    for (TPaintLog::RPath const& path : log->paths)
        if (path.pen.color() == QColor(Qt::darkGreen))
            counts.append(path.elements);
    QCOMPARE(counts, QVector<int>(curves, elements));
}

void TstMntsgnlView::curvesStayInTheirPlotArea_data()
{
    QTest::addColumn<int>("curves");
    QTest::addColumn<int>("ownAxes");
    QTest::addColumn<bool>("divided");
    QTest::addColumn<bool>("envelope");
    QTest::newRow("shared band") << 2 << 0 << false << false;
    QTest::newRow("own strips") << 2 << 2 << true << false;
    QTest::newRow("main band and a strip") << 3 << 1 << true << false;
    QTest::newRow("envelope") << 2 << 0 << false << true;
}

void TstMntsgnlView::curvesStayInTheirPlotArea()
{
    QFETCH(int, curves);
    QFETCH(int, ownAxes);
    QFETCH(bool, divided);
    QFETCH(bool, envelope);
    RFixture f(curves);
    QColor const colours[] = {Qt::darkGreen, Qt::darkMagenta, Qt::darkCyan};
    for (int c = 0; c < curves; ++c) {
        RMntdata* curve = f.data.curve(c);
        curve->color = colours[c];
        curve->thickness = 2;
        curve->markLost = true;
        curve->setPackLostLimtter(10);
    }
    for (int c = 0; c < ownAxes; ++c)
        f.data.curve(curves - 1 - c)->vslAxisY = true;
    f.data.option()->divDrwing = divided;
    f.data.option()->vslNewvalMark = true;
    f.data.option()->vslCursorHor = true;
    // Every curve's range is 0 .. 100: most values far above it, some far
    // below, a few inside, one lost stretch before a value above it.
    unsigned long long us = 0;
    for (int i = 0; i < 200; ++i) {
        for (RMntdata* curve : f.data.curves())
            curve->update(i % 10 == 5 ? -80.0 : i % 10 == 7 ? 50.0 : 250.0 + i);
        us += i == 50 ? 100000 : 1000;
        f.data.forward(us);
        f.view.forward();
    }
    f.stop();
    if (envelope) {
        f.data.option()->skipAlways = true;
        f.view.setPointCountOfEachGrid(5000);
        QVERIFY(f.view.axisX().getDrwskipCount() >= 2);
        f.view.setViewEnvelope(true);
        QVERIFY(!f.view.axisX().envelope.isEmpty());
    }
    f.view.setCursorIndexA(20);
    TBandRecorder recorder;
    f.view.setDrwPhsing(&recorder);
    f.frame();
    TPaintLog log(f.view.size());
    f.view.render(&log);
    f.view.setDrwPhsing(TDP_normal::instance());
    QCOMPARE(recorder.bands.size(), curves);

    // The plot across, the band up and down, with room for half a pen.
    auto const inside = [&](QRectF const& shown, TMntsgnlView::RTmntVER const& band, double pen) {
        double const slack = pen / 2 + 0.5;
        return !shown.isNull() && shown.left() >= f.view.getPlotLeft() - 0.5 &&
               shown.right() <= f.view.getPlotRight() + 0.5 && shown.top() >= band.top - slack &&
               shown.bottom() <= band.bottom + slack;
    };
    for (int c = 0; c < curves; ++c) {
        QColor const colour = recorder.drawn.at(c)->color;
        TMntsgnlView::RTmntVER const band = recorder.bands.at(c);
        int paths = 0;
        double width = 0; // the curve's pen: room for its markers too
        for (TPaintLog::RPath const& path : log.paths) {
            if (path.pen.color() != colour)
                continue;
            ++paths;
            width = path.pen.widthF();
            QVERIFY2(inside(path.shown(), band, width),
                     qPrintable(QStringLiteral("curve %1: path over %2..%3, band %4..%5")
                                    .arg(c)
                                    .arg(path.shown().top())
                                    .arg(path.shown().bottom())
                                    .arg(band.top)
                                    .arg(band.bottom)));
        }
        QCOMPARE(paths, 1);
        int markers = 0;
        for (TPaintLog::RCircle const& circle : log.circles) {
            if (circle.pen.color() != colour || circle.shown().isNull())
                continue;
            ++markers;
            QVERIFY(inside(circle.shown(), band, width));
        }
        QVERIFY(markers > 0);
        // The loss marker's cross, the only slanted lines of the curve.
        for (TPaintLog::RLine const& line : log.lines) {
            if (line.pen.color() == colour && line.line.dx() != 0 && line.line.dy() != 0 && !line.shown().isNull())
                QVERIFY(inside(line.shown(), band, width));
        }
    }
    // The cursors' lines and dots stay in the bands: cursor A stands on a
    // value above the current curve's range, so it has no level line.
    auto const inSomeBand = [&](QRectF const& shown, double slack) {
        return std::any_of(recorder.bands.cbegin(), recorder.bands.cend(), [&](TMntsgnlView::RTmntVER const& band) {
            return shown.top() >= band.top - slack && shown.bottom() <= band.bottom + slack;
        });
    };
    for (QColor const& cursor : {QColor(NS_UTLib::TColor::s_blue), QColor(NS_UTLib::TColor::s_red)}) {
        for (TPaintLog::RLine const& line : log.lines) {
            if (line.pen.color() == cursor)
                QVERIFY(inSomeBand(line.shown(), 1));
        }
        for (QRectF const& dot : log.circlesIn(cursor))
            QVERIFY(inSomeBand(dot, 5));
    }
}

void TstMntsgnlView::refreshStopsWhileCovered()
{
    // Behind another sub-window (whose style paints its own ground) the
    // running canvas is not painted and its refresh stops; brought to the
    // front it resumes and shows every sample that came meanwhile.
    TOscData data(65530, true);
    data.append(QStringLiteral("c"), 0, 100)->color = QColor(Qt::darkGreen);
    QMdiArea area;
    area.setStyleSheet(QStringLiteral("QMdiSubWindow { background-color: white; border: 1px solid gray; }"));
    area.resize(700, 500);
    auto* view = new TMntsgnlView;
    view->init(&data);
    view->setMntdataCRT(data.curve(0));
    QMdiSubWindow* back = area.addSubWindow(view);
    QMdiSubWindow* front = area.addSubWindow(new QWidget);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    back->showMaximized();
    area.setActiveSubWindow(back);
    PaintCounter counter(view);
    int& paints = counter.count;
    data.start();
    view->start();
    auto const add = [&](int samples) {
        for (int i = 0; i < samples; ++i) {
            data.curve(0)->update(double(data.total() % 100));
            data.forward(quint64(data.total() + 1) * 1000);
            view->forward();
        }
    };
    add(100);
    QTRY_VERIFY(paints > 0);
    QVERIFY(view->isRefreshing());

    front->showMaximized();
    area.setActiveSubWindow(front);
    QTRY_VERIFY(!view->isRefreshing());
    QCoreApplication::processEvents();
    paints = 0;
    add(400);
    QTest::qWait(200);
    QCOMPARE(paints, 0);
    QVERIFY(!view->isRefreshing());
    QCOMPARE(view->axisX().lastOffset, 499);

    area.setActiveSubWindow(back);
    back->showMaximized();
    QTRY_VERIFY(paints > 0);
    QTRY_VERIFY(view->isRefreshing());
    auto const log = std::make_unique<TPaintLog>(view->size());
    view->render(log.get());
    QCOMPARE(log->paths.size(), 1);
    QCOMPARE(log->paths.first().elements, 500);
    view->stop();
    data.stop();
}

void TstMntsgnlView::refreshRepaintsNewSamplesOnly()
{
    RFixture f(2, 300);
    f.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    PaintCounter counter(&f.view);
    QVector<QRect>& parts = counter.parts;
    f.view.repaint();
    parts.clear();
    // Nothing new: nothing painted.
    f.view.slotForward();
    QCoreApplication::processEvents();
    QVERIFY(parts.isEmpty());
    // New samples: the strip from the last one drawn to the newest.
    double const from = f.xOf(299);
    f.add(200);
    f.view.slotForward();
    QCoreApplication::processEvents();
    QCOMPARE(parts.size(), 1);
    QRect const part = parts.first();
    QVERIFY2(part.width() < f.view.width() / 4, qPrintable(QString::number(part.width())));
    QVERIFY(part.left() <= from && part.right() >= f.xOf(499));
    QVERIFY(part.top() > 0 && part.bottom() < f.view.height() - 1);
    f.view.hide();
}

void TstMntsgnlView::stripMatchesWholeFrame_data()
{
    QTest::addColumn<bool>("dots");
    QTest::addColumn<bool>("lossMarking");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("pointsPerGrid"); // 0: the default
    QTest::addColumn<bool>("cursorMoved");
    QTest::newRow("lines") << false << false << 640 << 0 << false;
    QTest::newRow("new-value dots") << true << false << 640 << 0 << false;
    QTest::newRow("loss marking") << true << true << 640 << 0 << false;
    // The strip reaches into the row of time labels under the plot.
    QTest::newRow("label row") << false << false << 640 << 100 << false;
    QTest::newRow("narrow canvas, label row") << false << false << 360 << 100 << false;
    QTest::newRow("narrow canvas, label row, dots") << true << false << 360 << 100 << false;
    QTest::newRow("cursor moved while running") << false << false << 640 << 0 << true;
}

void TstMntsgnlView::stripMatchesWholeFrame()
{
    QFETCH(bool, dots);
    QFETCH(bool, lossMarking);
    QFETCH(int, width);
    QFETCH(int, pointsPerGrid);
    QFETCH(bool, cursorMoved);
    // What the running canvas shows after its refresh repainted a strip
    // of new samples is what a whole frame shows, though only the points
    // about the strip are drawn.
    RFixture f(2);
    f.view.resize(width, 400);
    f.data.option()->vslNewvalMark = dots;
    for (RMntdata* curve : f.data.curves()) {
        curve->markLost = lossMarking;
        curve->setPackLostLimtter(10);
        curve->thickness = 2;
    }
    // Stamps of a long recording: time labels wider than a grid step of
    // the narrow canvas.
    unsigned long long us = 12345ULL * 1000 * 1000;
    auto const add = [&](int samples) {
        for (int i = 0; i < samples; ++i) {
            int const step = int(f.data.total());
            for (RMntdata* curve : f.data.curves())
                curve->update((step * 7) % 100);
            us += step % 50 == 0 ? 30000 : 1000;
            f.data.forward(us);
            f.view.forward();
        }
    };
    add(310);
    f.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    if (pointsPerGrid > 0) {
        f.view.setPointCountOfEachGrid(pointsPerGrid);
        QTRY_VERIFY(!f.view.isDelayDrawing());
    }
    f.view.repaint();
    PaintCounter counter(&f.view);
    // Samples up to the next grid line: no new time label.
    add(60);
    // As the cursor dialogs move it: from beyond the samples to further on.
    if (cursorMoved)
        f.view.setCursorIndexA(f.view.axisX().cursorA + 1200);
    f.view.slotForward();
    QCoreApplication::processEvents();
    QVERIFY(!counter.parts.isEmpty());
    if (!cursorMoved) {
        // A strip indeed, not the whole canvas.
        for (QRect const& part : qAsConst(counter.parts))
            QVERIFY2(part.width() < width / 3, qPrintable(QString::number(part.width())));
    }
    QImage const shown = f.view.screen()->grabWindow(f.view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    QImage const whole = f.frame().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), whole.size());
    int differ = 0;
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x)
            differ += whole.pixel(x, y) != shown.pixel(x, y) ? 1 : 0;
    }
    QCOMPARE(differ, 0);
    f.view.hide();
}

void TstMntsgnlView::changesRepaintTheCanvas_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("change");
    QTest::newRow("cursor A by index") << false << 0;
    QTest::newRow("cursor B by index") << false << 1;
    QTest::newRow("cursor A by time stamp") << false << 2;
    QTest::newRow("cursor B by time stamp") << false << 3;
    QTest::newRow("equal times at the window's start") << false << 4;
    QTest::newRow("samples dropped") << false << 5;
    QTest::newRow("cursor A by index, running") << true << 0;
}

void TstMntsgnlView::changesRepaintTheCanvas()
{
    QFETCH(bool, running);
    QFETCH(int, change);
    // What the canvas shows changed: the whole canvas is painted again, so
    // that no part of the former frame (a cursor line where the cursor
    // stood) stays on the screen.
    RFixture f(1, 500);
    if (!running)
        f.stop();
    f.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    f.view.repaint();
    PaintCounter counter(&f.view);
    double const second = f.data.getAxisFlag(0) + 0.1;
    switch (change) {
    case 0: f.view.setCursorIndexA(f.view.axisX().cursorA + 50); break;
    case 1: f.view.setCursorIndexB(f.view.axisX().cursorB - 50); break;
    case 2: f.view.setCursorTimestampA(second); break;
    case 3: f.view.setCursorTimestampB(second); break;
    case 4: f.view.scaleAndAdjCursor(second, second); break;
    default:
        // As the view passes the data's notice on.
        f.data.clearPointOnly();
        f.view.points();
        break;
    }
    QCoreApplication::processEvents();
    // The refreshes of a running canvas paint it whole as well.
    for (int i = 0; i < 5 && running && counter.parts.isEmpty(); ++i) {
        f.view.slotForward();
        QCoreApplication::processEvents();
    }
    QVERIFY(!counter.parts.isEmpty());
    QRegion painted;
    for (QRect const& part : qAsConst(counter.parts))
        painted += part;
    QCOMPARE(painted, QRegion(f.view.rect()));
    f.view.hide();
}

void TstMntsgnlView::minimisedWindowStopsTheRefresh_data()
{
    // What the window system delivers first on a restore: the show event,
    // or the window's state change (the show came while the window still
    // counted as minimised).
    QTest::addColumn<bool>("stateChangeOnly");
    QTest::newRow("show") << false;
    QTest::newRow("state change") << true;
}

void TstMntsgnlView::minimisedWindowStopsTheRefresh()
{
    QFETCH(bool, stateChangeOnly);
    // A minimised window keeps its widgets visible, but nothing of them can
    // be seen: the running canvas stops its refresh and paints nothing.
    RFixture f(1, 100);
    f.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    QTRY_VERIFY(f.view.isRefreshing());
    f.view.showMinimized();
    QVERIFY(f.view.isVisible());
    QVERIFY(!isWidgetExposed(&f.view));
    QTRY_VERIFY(!f.view.isRefreshing());
    QCoreApplication::processEvents();
    PaintCounter counter(&f.view);
    QSignalSpy values(&f.view, &TMntsgnlView::sgnlFrshIndex);
    f.add(300);
    QTest::qWait(200);
    QCOMPARE(counter.count, 0);
    QCOMPARE(values.count(), 0);
    QVERIFY(!f.view.isRefreshing());
    // Restored, it can be seen and refreshes again by itself (the window
    // system may show the former pixels without a paint).
    std::unique_ptr<TSwallowEvents> shows;
    if (stateChangeOnly)
        shows = std::make_unique<TSwallowEvents>(&f.view, QEvent::Show);
    f.view.showNormal();
    QVERIFY(isWidgetExposed(&f.view));
    QTRY_VERIFY(f.view.isRefreshing());
    QTRY_VERIFY(counter.count > 0);
    QTRY_VERIFY(values.count() > 0);
    QVERIFY(!shows || shows->swallowed > 0);
    f.view.hide();
}

int main(int argc, char** argv)
{
    TCatchApp application(argc, argv, 0, QStringLiteral("mntsgnlview"));
    TstMntsgnlView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mntsgnlview.moc"
