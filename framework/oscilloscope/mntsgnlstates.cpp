/*
 * Implements the canvas's mouse-interaction states and its curve-drawing phases as stateless const
 * singletons that the view swaps in. A press in the idle state starts cursor dragging or panning
 * on the left button, and range zooming on the right. Each state keeps its drag data on the view
 * (dragTarget, pressX, pressIndex, the range band) and returns to idle when done. The phases
 * decide how paint draws the curves: normal redraws them, pixmap_initial draws them once into the
 * view's pixmap and hands over to pixmap_using, which only copies it. Dragging and zooming switch
 * to the cached phases only while the recording is not running.
 */
#include <gvxclass/mntsgnlview.h>

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace NS_GvxClass {
namespace N_OscilloView {
namespace N_MntsgnlView {

namespace {

// The event's x, rounded half away from zero.
int xOf(QMouseEvent const* event)
{
    return int(std::lround(event->localPos().x()));
}

// The curve layer is drawn once and reused while the recording stands still.
void cacheCurves(TMntsgnlView* view)
{
    // While the data acts as working, the phase is left alone, since new samples keep changing the
    // curves.
    if (!view->getOscData()->shouldActAsWorking())
        view->setDrwPhsing(TDP_pixmap_initial::instance());
}

void drawCurvesAgain(TMntsgnlView* view)
{
    if (!view->getOscData()->shouldActAsWorking())
        view->setDrwPhsing(TDP_normal::instance());
}

} // namespace

// The base handlers do nothing, so a state overrides only the events it reacts to.
TMsATN::~TMsATN() = default;
void TMsATN::init(QMouseEvent*, TMntsgnlView*) const {}
void TMsATN::mousePress(QMouseEvent*, TMntsgnlView*) const {}
void TMsATN::mouseRelease(QMouseEvent*, TMntsgnlView*) const {}
void TMsATN::mouseMove(QMouseEvent*, TMntsgnlView*) const {}
void TMsATN::keyPress(QKeyEvent*, TMntsgnlView*) const {}

// ---------------------------------------------------------------- none

TATN_NONE const* TATN_NONE::getInst()
{
    // A function-local static gives one shared instance, built on first use; states hold no data,
    // so every view can share it.
    static TATN_NONE const inst;
    return &inst;
}

void TATN_NONE::init(QMouseEvent*, TMntsgnlView* view) const
{
    view->unsetCursor();
}

void TATN_NONE::mousePress(QMouseEvent* event, TMntsgnlView* view) const
{
    // Without data, no interaction starts.
    if (!view->getOscData()->hasData())
        return;
    // A left press starts cursor dragging, which hands over to panning when it misses both
    // cursors; a right press starts a range selection.
    if (event->button() == Qt::LeftButton)
        view->setMsATN(TATN_VIEW::getInst(), event);
    else if (event->button() == Qt::RightButton)
        view->setMsATN(TATN_RANGE::getInst(), event);
}

// ---------------------------------------------------------------- view

TATN_VIEW const* TATN_VIEW::getInst()
{
    static TATN_VIEW const inst;
    return &inst;
}

void TATN_VIEW::init(QMouseEvent* event, TMntsgnlView* view) const
{
    TMntsgnlView::RAxisParameterX const& axis = view->axisX();
    int const x = xOf(event);
    // A press within four pixels of cursor A's line grabs A. A is tested first, so it wins when
    // the two lines overlap. dragTarget 1 is A and 2 is B.
    if (axis.cursorAx - 5 < x && x < axis.cursorAx + 5) {
        view->dragTarget = 1;
        // pressX takes the cursor's own x, so the drag is measured from the line rather than from
        // the click.
        view->pressX = axis.cursorAx;
        view->pressIndex = axis.cursorA;
    } else if (axis.cursorBx - 5 < x && x < axis.cursorBx + 5) {
        view->dragTarget = 2;
        view->pressX = axis.cursorBx;
        view->pressIndex = axis.cursorB;
    } else {
        view->setMsATN(TATN_MOVE::getInst(), event);
        return;
    }
    view->setCursor(Qt::CrossCursor);
    // When stopped, the curves are cached, so each drag repaint only copies them under the moving
    // cursor.
    if (!view->getOscData()->shouldActAsWorking()) {
        cacheCurves(view);
        view->update();
    }
}

void TATN_VIEW::mouseMove(QMouseEvent* event, TMntsgnlView* view) const
{
    TMntsgnlView::RAxisParameterX& axis = view->axisX();
    if (axis.pixelsPerIndex <= 0.0)
        return;
    // Whole indexes moved since the press, truncated toward zero and kept within the window: ppi
    // 4, pressX 100, pressIndex 20 and x 113 give 20 + 3 = 23.
    int const index =
        qBound(0, view->pressIndex + int((xOf(event) - view->pressX) / axis.pixelsPerIndex), axis.lastOffset);
    int& cursor = view->dragTarget == 1 ? axis.cursorA : axis.cursorB;
    // Only an actual index change is announced; the repaint runs on every move.
    if (cursor != index) {
        cursor = index;
        view->notifyFreshIndex();
    }
    view->update();
}

void TATN_VIEW::mouseRelease(QMouseEvent* event, TMntsgnlView* view) const
{
    // Only releasing the left button, which began the drag, ends it.
    if (event->button() != Qt::LeftButton)
        return;
    view->setMsATN(TATN_NONE::getInst(), event);
    if (!view->getOscData()->shouldActAsWorking()) {
        drawCurvesAgain(view);
        view->update();
    }
}

// ---------------------------------------------------------------- move

TATN_MOVE const* TATN_MOVE::getInst()
{
    static TATN_MOVE const inst;
    return &inst;
}

void TATN_MOVE::init(QMouseEvent* event, TMntsgnlView* view) const
{
    TOscData const* data = view->getOscData();
    // Panning needs a stopped recording with more than one sample; otherwise the press drops back
    // to idle.
    if (data->shouldActAsWorking() || data->count() <= 1) {
        view->setMsATN(TATN_NONE::getInst(), event);
        return;
    }
    view->setCursor(Qt::ClosedHandCursor);
    view->pressX = xOf(event);
    // Pan offsets are measured from the first index at the press, not accumulated per move.
    view->pressIndex = view->axisX().firstIndex;
}

void TATN_MOVE::mouseMove(QMouseEvent* event, TMntsgnlView* view) const
{
    double const perIndex = view->axisX().pixelsPerIndex;
    if (perIndex <= 0.0)
        return;
    // Dragging left gives positive steps and later samples: ppi 2 and 10 pixels to the left move
    // the window 5 indexes on, clamped to the recorded range.
    int const steps = int((view->pressX - xOf(event)) / perIndex);
    if (steps == 0)
        return;
    view->stepMoveDisplay(qBound(0, view->pressIndex + steps, view->getOscData()->count() - 1));
}

void TATN_MOVE::mousePress(QMouseEvent*, TMntsgnlView* view) const
{
    // Any further press ends the pan; idle's init ignores its event, so null is passed.
    view->setMsATN(TATN_NONE::getInst(), nullptr);
    view->update();
}

void TATN_MOVE::mouseRelease(QMouseEvent*, TMntsgnlView* view) const
{
    view->setMsATN(TATN_NONE::getInst(), nullptr);
    view->update();
}

// ---------------------------------------------------------------- range

TATN_RANGE const* TATN_RANGE::getInst()
{
    static TATN_RANGE const inst;
    return &inst;
}

void TATN_RANGE::init(QMouseEvent* event, TMntsgnlView* view) const
{
    if (view->getOscData()->count() <= 0) {
        view->setMsATN(TATN_NONE::getInst(), nullptr);
        return;
    }
    view->setCursor(Qt::SplitHCursor);
    // The band's start and end both begin at the press; moves update only the end.
    view->axisX().rangeStartX = view->axisX().rangeEndX = xOf(event);
    // Cached curves let the band repaint without the curves being redrawn.
    cacheCurves(view);
    view->update();
}

void TATN_RANGE::mouseMove(QMouseEvent* event, TMntsgnlView* view) const
{
    view->axisX().rangeEndX = xOf(event);
    view->update();
}

void TATN_RANGE::mousePress(QMouseEvent* event, TMntsgnlView* view) const
{
    // A left press cancels the selection.
    if (event->button() == Qt::LeftButton)
        free(view);
}

void TATN_RANGE::mouseRelease(QMouseEvent* event, TMntsgnlView* view) const
{
    // Only the right-button release, matching the press that began the selection, applies the
    // zoom.
    if (event->button() != Qt::RightButton)
        return;
    TMntsgnlView::RAxisParameterX& axis = view->axisX();
    double const left = view->getPlotLeft();
    double const right = view->getPlotRight();
    // The band's ends are clamped to the plot, so parts outside it select nothing.
    double const lo = qBound(left, double(std::min(axis.rangeStartX, axis.rangeEndX)), right);
    double const hi = qBound(left, double(std::max(axis.rangeStartX, axis.rangeEndX)), right);
    // A plot without width zooms nothing.
    int const n = axis.pixelsPerIndex > 0.0 ? int((hi - lo) / axis.pixelsPerIndex) : 0;
    // A band of more than 5 indexes becomes the window: ppi 2, plot left 40 and a band from 100 to
    // 300 give n 100. The first index then moves on by 30, and the grid is set to ceil(99 / 5) =
    // 20 points.
    if (n > 5) {
        axis.setFirstIndex(axis.firstIndex + int((lo - left) / axis.pixelsPerIndex));
        view->setPointCountOfEachGrid(TMntsgnlView::tryCalPointCountOfEachGrid(n));
    }
    free(view);
}

void TATN_RANGE::free(TMntsgnlView* view)
{
    // Clearing the band, going idle and restoring live drawing end both the cancel and the apply
    // paths.
    view->axisX().rangeStartX = view->axisX().rangeEndX = 0;
    view->setMsATN(TATN_NONE::getInst(), nullptr);
    drawCurvesAgain(view);
    view->update();
}

} // namespace N_MntsgnlView

// ---------------------------------------------------------------- phases

TDrwPhsing::~TDrwPhsing() = default;

TDP_normal const* TDP_normal::instance()
{
    static TDP_normal const inst;
    return &inst;
}

void TDP_normal::paint(TMntsgnlView* view, QPainter& painter, QRect const&, QList<RMntdata*> const& curves,
                       QVector<TMntsgnlView::RTmntVER> const& bands) const
{
    // Redraws every curve on each paint.
    view->draw_curves(painter, curves, bands);
}

TDP_pixmap_initial const* TDP_pixmap_initial::instance()
{
    static TDP_pixmap_initial const inst;
    return &inst;
}

void TDP_pixmap_initial::paint(TMntsgnlView* view, QPainter& painter, QRect const&, QList<RMntdata*> const& curves,
                               QVector<TMntsgnlView::RTmntVER> const& bands) const
{
    QPixmap& pixmap = view->curvePixmap();
    // A fresh transparent pixmap of the widget's size holds only the curves.
    pixmap = QPixmap(view->width(), view->height());
    pixmap.fill(Qt::transparent);
    {
        QPainter cache(&pixmap);
        // Uses the widget painter's font, so cached text matches live drawing.
        cache.setFont(painter.font());
        view->draw_curves(cache, curves, bands);
    }
    painter.drawPixmap(QRect(0, 0, view->width(), view->height()), pixmap);
    // Later paints reuse the cache until a state switches back to normal.
    view->setDrwPhsing(TDP_pixmap_using::instance());
}

TDP_pixmap_using const* TDP_pixmap_using::instance()
{
    static TDP_pixmap_using const inst;
    return &inst;
}

void TDP_pixmap_using::paint(TMntsgnlView* view, QPainter& painter, QRect const&, QList<RMntdata*> const&,
                             QVector<TMntsgnlView::RTmntVER> const&) const
{
    // Copies the cached curves; the curves and bands passed in are ignored.
    painter.drawPixmap(QRect(0, 0, view->width(), view->height()), view->curvePixmap());
}

} // namespace N_OscilloView
} // namespace NS_GvxClass
