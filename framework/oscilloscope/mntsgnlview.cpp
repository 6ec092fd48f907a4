/*
 * Plots the curves of a TOscData on a framed canvas. The visible window is kept in
 * RAxisParameterX: first index, offset of the last shown sample, points per grid, cursor offsets,
 * draw-skip count and an optional min/max envelope. init must come first, since most methods read
 * the data without checking it. While recording, m_running calls slotForward every 50 ms.
 * slotForward repaints the whole canvas when the frame state has changed and otherwise only the
 * strip of new samples. It stops itself when neither the canvas nor its index viewer is visible,
 * and resumeRefresh restarts it. Mouse and key events go to the current interaction state, and the
 * mark and delta dialogs run through process-wide function pointers.
 */
#include <gvxclass/mntsgnlview.h>

#include <gvxclass/application.h>
#include <gvxclass/mainframe.h>
#include <gvxclass/workspace.h>

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainterPath>
#include <QTimer>

#include <cmath>
#include <limits>

namespace NS_GvxClass {
namespace N_OscilloView {

using N_MntsgnlView::TATN_NONE;

namespace {

// Points per grid, summed over all curves, that are drawn without skipping; beyond it, samples are
// skipped.
constexpr int kPointBudget = 5000;
// Points per grid when the data has no curves.
constexpr int kDefaultPointsPerGrid = 200;
// Period, in milliseconds, of both the refresh timer and the single-shot delay timer.
constexpr int kTimerInterval = 50;

// Dialog hooks shared by every view. Each stays null until setMarkEditors or setOverviews sets it,
// and the action that needs it then does nothing.
TMntsgnlView::FMarkEdit g_markEdit = nullptr;
TMntsgnlView::FDeltaEdit g_deltaEdit = nullptr;
TMntsgnlView::FOverview g_markOverview = nullptr;
TMntsgnlView::FOverview g_deltaOverview = nullptr;

// The main frame, over which the mark and delta dialogs open.
QWidget* dialogParent()
{
    TApplication* app = TApplication::inst();
    return app ? app->getMainFrame() : nullptr;
}

void showNoData()
{
    if (TApplication* app = TApplication::inst())
        app->showErrMsg(QCoreApplication::translate("NS_GvxClass::N_OscilloView::TMntsgnlView", "no data exists!"),
                        NS_UTLib::TMsgBox::EMsgType(0));
}

// a / b rounded up, for b > 0; with truncating division as the axis counts.
int ceilDiv(int a, int b)
{
    // E.g. ceilDiv(100, 5) = 20 and ceilDiv(101, 5) = 21.
    return a / b + (a % b != 0 ? 1 : 0);
}

} // namespace

// ---------------------------------------------------------------- X axis

int TMntsgnlView::RAxisParameterX::getPointCountOfEachGridOfNoskip() const
{
    int const curves = data ? data->getCurveCount() : 0;
    // Spreads the budget over the curves: 3 curves give 1666 points per grid, and the result is
    // never below 1.
    return curves > 0 ? std::max(1, kPointBudget / curves) : kDefaultPointsPerGrid;
}

int TMntsgnlView::RAxisParameterX::getDrwskipCount() const
{
    // Skipping applies only while recording or when skipAlways is set; otherwise every sample is
    // drawn.
    if (!data || (!data->shouldActAsWorking() && !data->option()->skipAlways))
        return 1;
    // long long keeps the product from overflowing. E.g. 2000 points per grid and 5 curves give
    // 10000, so every 2nd sample is drawn.
    long long const points = static_cast<long long>(pointsPerGrid) * data->getCurveCount();
    return std::max(1, int((points + kPointBudget - 1) / kPointBudget));
}

void TMntsgnlView::RAxisParameterX::start(int n)
{
    pointsPerGrid = std::max(1, n);
    firstIndex = 0;
    lastOffset = 0;
    skipCounter = 0;
    cursorAx = cursorBx = 0.0;
    rangeStartX = rangeEndX = 0;
    // Cursors start at 30% and 70% of five grids: n 200 gives w 1001, cursor A 299 and cursor B
    // 699.
    double const w = 5.0 * pointsPerGrid + 1;
    cursorA = std::max(int(w * 0.3 - 1.0), 0);
    cursorB = std::max(int(w * 0.7 - 1.0), 0);
    setViewEnvelope(false);
}

void TMntsgnlView::RAxisParameterX::tmnt()
{
    // Fits the whole recording: count 101 gives last offset 100, 20 points per grid, cursor A at 2
    // and cursor B at 98. qBound keeps A at 0 for a single sample.
    int const count = data->count();
    firstIndex = 0;
    lastOffset = std::max(count - 1, 0);
    // One sample would give 0 points per grid and so no width per index.
    pointsPerGrid = std::max(1, tryCalPointCountOfEachGrid(count));
    cursorA = qBound(0, count - 1, 2);
    cursorB = std::max(count - 3, 0);
    setViewEnvelope(false);
}

// Advances the window after new data. stable is the fraction of the window that stays on screen
// when it jumps.
void TMntsgnlView::RAxisParameterX::forward()
{
    int const skip = getDrwskipCount();
    int const w = span();
    int const count = data->count();
    double const stable = data->option()->forward;
    if (data->total() <= data->capacity()) {
        // Until the buffer wraps, a window not yet full grows, or shows every sample while they
        // all fit.
        if (lastOffset < w) {
            if (count > w) {
                lastOffset += 1;
            } else {
                firstIndex = 0;
                lastOffset = count - 1;
            }
        } else if (++skipCounter >= skip) {
            skipCounter = 0;
            int const jump = int((w + 1) * (1.0 - stable));
            firstIndex += std::max(1, ceilDiv(jump, skip)) * skip;
            lastOffset = count - firstIndex - 1;
        }
    } else {
        // Every new sample drops the oldest: kept indexes move down by one.
        ++skipCounter;
        --firstIndex;
        // After wrapping, the window grows by skip on every skip-th call until it holds min(w + 1,
        // count) samples, then jumps the same way.
        if (skipCounter >= skip) {
            skipCounter = 0;
            int const m = std::min(w + 1, count);
            if (lastOffset + 1 < m) {
                lastOffset += skip;
            } else {
                int const jump = int((1.0 - stable) * m);
                firstIndex += std::max(1, ceilDiv(jump, skip)) * skip;
                lastOffset = count - firstIndex - 1;
            }
        }
    }
    // After this clamp the window spans at most w offsets and ends on the newest sample.
    if (lastOffset > w) {
        lastOffset = w;
        firstIndex = count - lastOffset - 1;
    }
}

int TMntsgnlView::RAxisParameterX::points()
{
    cursorA = 0;
    cursorB = span() + 1;
    cursorAx = cursorBx = 0.0;
    rangeStartX = rangeEndX = 0;
    return span() + 1;
}

void TMntsgnlView::RAxisParameterX::setFirstIndex(int index)
{
    firstIndex = index;
    // Turns the envelope view off and drops its entries, which hold absolute indexes of the
    // previous window.
    setViewEnvelope(false);
}

void TMntsgnlView::RAxisParameterX::setPointCountOfEachGrid(int n)
{
    pointsPerGrid = n > 0 ? n : 1;
    setViewEnvelope(false);
    int const w = span() + 1;
    int const count = data->count();
    cursorA = 0;
    // While recording, the window is pinned to the newest samples. When stopped, it keeps its
    // first index and is cut to what remains: count 500, first index 450 and w 101 give last
    // offset min(101, 50) - 1 = 49.
    if (data->shouldActAsWorking()) {
        lastOffset = std::max(std::min(count, w) - 1, 0);
        firstIndex = count - lastOffset - 1;
        skipCounter = 0;
    } else {
        lastOffset = std::max(std::min(w, count - firstIndex) - 1, 0);
    }
    cursorB = lastOffset;
}

void TMntsgnlView::RAxisParameterX::freeze(bool frozen)
{
    // Only unfreezing acts: it returns to the no-skip grid size.
    if (!frozen)
        setPointCountOfEachGrid(getPointCountOfEachGridOfNoskip());
}

void TMntsgnlView::RAxisParameterX::setViewEnvelope(bool on)
{
    envelopeView = on;
    envelope.clear();
    // An envelope is built only when requested and samples are being skipped (skip of at least 2).
    if (on && data && getDrwskipCount() >= 2)
        buildEnvelope();
}

void TMntsgnlView::RAxisParameterX::buildEnvelope()
{
    // Each block of 4 * skip + 1 samples yields two indexes, its extremes. A remainder of one
    // sample yields that sample, and a longer remainder yields two. Skip 2 and 100 shown samples
    // give blocks of 9: 11 full blocks, rest 1, 23 entries.
    int const block = 4 * getDrwskipCount() + 1;
    int const length = lastOffset + 1;
    int const full = length / block;
    int const rest = length % block;
    int const size = 2 * full + (rest == 0 ? 0 : (rest == 1 ? 1 : 2));
    // The extremes of [s, s + n): the last index counts whatever its flag.
    auto const extremes = [](RMntdata const* curve, int s, int n, int* out) {
        int const e = s + n - 1;
        int hi = e;
        int lo = e;
        double max = curve->oneval(e).value;
        double min = max;
        // While scanning backward, a sample that sets a new maximum is not also tested as a
        // minimum, and invalid samples are passed over.
        for (int i = e - 1; i >= s; --i) {
            ROneVal const& sample = curve->oneval(i);
            if (!sample.valid)
                continue;
            if (sample.value > max) {
                max = sample.value;
                hi = i;
            } else if (sample.value < min) {
                min = sample.value;
                lo = i;
            }
        }
        // Stored in index order, earlier extreme first.
        out[0] = std::min(lo, hi);
        out[1] = std::max(lo, hi);
    };
    for (RMntdata const* curve : data->curves()) {
        // Curves not being drawn get no entry, so envelope holds one vector per drawn curve, in
        // the data's curve order.
        if (!curve->drawing)
            continue;
        QVector<int> entries(size);
        for (int k = 0; k < full; ++k)
            extremes(curve, firstIndex + k * block, block, entries.data() + 2 * k);
        if (rest == 1)
            entries[2 * full] = firstIndex + lastOffset;
        else if (rest > 1)
            extremes(curve, firstIndex + full * block, rest, entries.data() + 2 * full);
        envelope.append(entries);
    }
}

// ---------------------------------------------------------------- canvas

void TMntsgnlView::setMarkEditors(FMarkEdit markEdit, FDeltaEdit deltaEdit)
{
    g_markEdit = markEdit;
    g_deltaEdit = deltaEdit;
}

void TMntsgnlView::setOverviews(FOverview marks, FOverview deltas)
{
    g_markOverview = marks;
    g_deltaOverview = deltas;
}

TMntsgnlView::TMntsgnlView(QWidget* parent)
    : QFrame(parent)
    , m_state(TATN_NONE::getInst())
    , m_delayTimer(new QTimer(this))
    , m_phase(TDP_normal::instance())
    , m_running(new QTimer(this))
    , m_path(new QPainterPath)
    , m_drawFrom(-std::numeric_limits<double>::infinity())
    , m_drawTo(std::numeric_limits<double>::infinity())
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Sunken);
    // Every frame fills the canvas first: nothing beneath needs painting,
    // which matters for the narrow strips a running acquisition repaints.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Single-shot: each startDelayDrawing restarts it, and 50 ms after the last call m_delayed
    // clears and the whole canvas repaints.
    m_delayTimer->setSingleShot(true);
    m_delayTimer->setInterval(kTimerInterval);
    connect(m_delayTimer, &QTimer::timeout, this, [this] {
        m_delayed = false;
        update();
    });
    m_running->setInterval(kTimerInterval);
    connect(m_running, &QTimer::timeout, this, &TMntsgnlView::slotForward);
    // Back in sight (its window restored, its tab or sub-window shown
    // again): the refresh does not wait for a paint.
    new TSightWatch(this, [this] { resumeRefresh(); });
}

TMntsgnlView::~TMntsgnlView()
{
    m_delayTimer->stop();
    // m_path is a plain allocation rather than a QObject child, so it is deleted here; the timers
    // are children of the view.
    delete m_path;
}

void TMntsgnlView::init(TOscData const* data)
{
    m_data = data;
    m_axisX.init(data);
    // Starts at the no-skip grid size for the data's curve count.
    m_axisX.pointsPerGrid = m_axisX.getPointCountOfEachGridOfNoskip();
}

void TMntsgnlView::start()
{
    // Starts the refresh timer, returns mouse handling to idle and resets the window with the
    // default grid size.
    m_running->start();
    setMsATN(TATN_NONE::getInst(), nullptr);
    m_axisX.start();
    emit sgnlPointCountOfEachGridChanged(m_axisX.pointsPerGrid);
    update();
}

void TMntsgnlView::stop()
{
    m_running->stop();
    setMsATN(TATN_NONE::getInst(), nullptr);
    // When stopped, the window shows the whole recording.
    m_axisX.tmnt();
    emit sgnlPointCountOfEachGridChanged(m_axisX.pointsPerGrid);
    notifyFreshIndex();
    update();
}

// Resets the axis without signals or a repaint.
void TMntsgnlView::reset()
{
    m_axisX.start();
}

void TMntsgnlView::forward()
{
    // A frozen display keeps its window.
    if (!m_data->isFrzDisplay())
        m_axisX.forward();
}

void TMntsgnlView::points()
{
    m_axisX.points();
    update();
}

void TMntsgnlView::freeze(bool frozen)
{
    m_axisX.freeze(frozen);
    notifyFreshIndex();
    emit sgnlPointCountOfEachGridChanged(m_axisX.pointsPerGrid);
    emit sgnlFirstIndexChanged(m_axisX.firstIndex);
    update();
}

void TMntsgnlView::setViewEnvelope(bool on)
{
    m_axisX.setViewEnvelope(on);
    update();
}

void TMntsgnlView::setMntdataCRT(RMntdata const* curve)
{
    m_current = curve;
    update();
}

void TMntsgnlView::setPointCountOfEachGrid(int n)
{
    m_axisX.setPointCountOfEachGrid(n);
    startDelayDrawing();
    notifyFreshIndex();
    emit sgnlPointCountOfEachGridChanged(m_axisX.pointsPerGrid);
    emit sgnlFirstIndexChanged(m_axisX.firstIndex);
    update();
}

void TMntsgnlView::stepMoveDisplay(int index)
{
    int const count = m_data->count();
    // Nothing to do when the window would not move or there are no samples.
    if (index == m_axisX.firstIndex || count <= 0)
        return;
    startDelayDrawing();
    m_axisX.setFirstIndex(std::min(index, count - 1));
    int const room = count - 1 - m_axisX.firstIndex;
    // The window then ends at the newest sample or after span() offsets, and both cursors are kept
    // inside it: count 1000, index 950 and span 200 give last offset 49.
    m_axisX.lastOffset = std::min(room, m_axisX.span());
    m_axisX.cursorA = std::min(m_axisX.cursorA, room);
    m_axisX.cursorB = std::min(m_axisX.cursorB, room);
    notifyFreshIndex();
    emit sgnlFirstIndexChanged(m_axisX.firstIndex);
    update();
}

void TMntsgnlView::displayAtCenter(int index)
{
    // Centres index: span 200 and index 500 put the window's start at 400.
    stepMoveDisplay(std::max(index - (m_axisX.span() + 1) / 2, 0));
}

void TMntsgnlView::jmpto(double seconds)
{
    int const index = doFindIndexByTimestamp(seconds, 0, m_data->count());
    if (index >= 0)
        stepMoveDisplay(index);
}

void TMntsgnlView::jmptoUs(unsigned long long us)
{
    int const index = doFindIndexByTimestampUs(us, 0, m_data->count());
    if (index >= 0)
        stepMoveDisplay(index);
}

// Zooms so that times a and b land on the cursors. Equal indexes keep the grid and start the
// window two grids earlier, and adjacent indexes use 1 point per grid. Otherwise the grid is half
// their distance and the window starts 1.5 grids before c, so c and d sit 1.5 and 3.5 grids in: c
// 1000 and d 1400 give 200 per grid and first index 700.
template <class Time, class Find>
void TMntsgnlView::scaleTo(Time a, Time b, Find const& find)
{
    int const count = m_data->count();
    int const c = find(std::min(a, b), 0, count);
    if (c < 0)
        return;
    // The later time is searched only from c onward.
    int const d = find(std::max(a, b), c, count - c);
    if (d < 0)
        return;
    if (d == c) {
        stepMoveDisplay(std::max(c - 2 * m_axisX.pointsPerGrid, 0));
    } else if (d - c == 1) {
        // The grid is set before the move, since stepMoveDisplay sizes the window from it.
        setPointCountOfEachGrid(1);
        stepMoveDisplay(std::max(c - 2 * m_axisX.pointsPerGrid, 0));
    } else {
        setPointCountOfEachGrid((d - c) / 2);
        stepMoveDisplay(std::max(c - int(std::lround(1.5 * m_axisX.pointsPerGrid)), 0));
    }
    // Cursor offsets are taken against the first index after the move.
    setCursorIndexA(c - m_axisX.firstIndex);
    setCursorIndexB(d - m_axisX.firstIndex);
}

void TMntsgnlView::scaleAndAdjCursor(double a, double b)
{
    scaleTo(a, b, [this](double t, int from, int n) { return doFindIndexByTimestamp(t, from, n); });
}

void TMntsgnlView::scaleAndAdjCursorUs(unsigned long long a, unsigned long long b)
{
    scaleTo(a, b, [this](unsigned long long t, int from, int n) { return doFindIndexByTimestampUs(t, from, n); });
}

void TMntsgnlView::setCursorTimestampA(double seconds)
{
    // Cursor times are searched only within the shown window.
    int const index = doFindIndexByTimestamp(seconds, m_axisX.firstIndex, m_axisX.lastOffset + 1);
    if (index >= 0)
        setCursorIndexA(index - m_axisX.firstIndex);
}

void TMntsgnlView::setCursorTimestampB(double seconds)
{
    int const index = doFindIndexByTimestamp(seconds, m_axisX.firstIndex, m_axisX.lastOffset + 1);
    if (index >= 0)
        setCursorIndexB(index - m_axisX.firstIndex);
}

void TMntsgnlView::setCursorIndexA(int offset)
{
    m_axisX.cursorA = offset;
    notifyFreshIndex();
    update();
}

void TMntsgnlView::setCursorIndexB(int offset)
{
    m_axisX.cursorB = offset;
    notifyFreshIndex();
    update();
}

// Returns the absolute index of the first valid shown sample, or -1 when no sample in the window
// is valid.
int TMntsgnlView::getFirstIndexOfActvVal(RMntdata const* curve) const
{
    for (int i = m_axisX.firstIndex; i <= m_axisX.firstIndex + m_axisX.lastOffset; ++i) {
        if (curve->oneval(i).valid)
            return i;
    }
    return -1;
}

// Linear search for the sample whose interval [t(i), t(i+1)) holds t; times outside the span map
// to its first or last index. Times 0, 10, 20 and t 15 give the index of 10. Returns -1 when no
// interval matches.
template <class Time, class TimeOf>
int TMntsgnlView::findIndex(Time t, int from, int n, TimeOf const& timeOf) const
{
    // Nothing to search: no time stamp is read.
    if (n < 1)
        return -1;
    if (t <= timeOf(from))
        return from;
    if (t >= timeOf(from + n - 1))
        return from + n - 1;
    for (int i = from; i <= from + n - 2; ++i) {
        if (timeOf(i) <= t && t < timeOf(i + 1))
            return i;
    }
    return -1;
}

int TMntsgnlView::doFindIndexByTimestamp(double seconds, int from, int n) const
{
    return findIndex(seconds, from, n, [this](int i) { return m_data->getAxisFlag(i); });
}

int TMntsgnlView::doFindIndexByTimestampUs(unsigned long long us, int from, int n) const
{
    return findIndex(us, from, n, [this](int i) { return m_data->getAxisTimestamp(i); });
}

void TMntsgnlView::startDelayDrawing()
{
    // Restarting the timer extends the delay, so m_delayed stays set through a run of zoom or pan
    // steps; frameState counts it as a fivefold step.
    m_delayTimer->start();
    m_delayed = true;
}

int TMntsgnlView::tryCalPointCountOfEachGrid(int n)
{
    // E.g. 101 indexes give 20; one index gives 0, which tmnt raises to 1.
    return ceilDiv(n - 1, 5);
}

void TMntsgnlView::notifyFreshIndex()
{
    int const first = m_axisX.firstIndex;
    // Sends the absolute indexes of cursor A, cursor B and the last shown sample.
    emit sgnlFrshIndex(first + m_axisX.cursorA, first + m_axisX.cursorB, first + m_axisX.lastOffset);
}

void TMntsgnlView::slotForward()
{
    bool const seen = isWidgetExposed(this);
    if (!seen && !isWidgetExposed(m_indexViewer)) {
        // Behind another view, hidden or minimised: nothing to refresh
        // until the canvas is shown again (its window restored, its tab or
        // sub-window back) or it or its index viewer is painted again
        // (uncovered).
        m_running->stop();
        return;
    }
    // The index display stays current even while only the index viewer is visible.
    notifyFreshIndex();
    if (!seen)
        return;
    RFrameState const now = frameState();
    // Any change other than new samples at the right end, or no frame recorded yet, needs a full
    // repaint.
    if (!m_shown.valid || !now.sameFrame(m_shown)) {
        update();
        return;
    }
    long long const total = m_data->total();
    // flowing is true when samples arrived since the previous tick.
    bool const flowing = total != m_refreshedTotal;
    m_refreshedTotal = total;
    double const ppi = m_axisX.pixelsPerIndex;
    // While samples keep coming, those that do not reach the next pixel yet
    // wait for the next refresh.
    if (now.lastOffset <= m_shown.lastOffset || (flowing && (now.lastOffset - m_shown.lastOffset) * ppi < 1.0))
        return;
    // Only new samples at the right: their strip, from the last sample drawn.
    double const margin = sampleMargin();
    // The strip starts step samples before the last one drawn, so the segment joining it to the
    // new samples is redrawn, and it widens by the margin on each side. Plot left 50, ppi 2, shown
    // offset 100, step 1, new offset 110 and margin 3 give x from 245 to 273.
    double const from = m_plotLeft + std::max(0, m_shown.lastOffset - now.step) * ppi - margin;
    double const to = m_plotLeft + now.lastOffset * ppi + margin;
    update(QRect(int(std::floor(from)), int(std::floor(m_bandTop - margin)), int(std::ceil(to - from)) + 2,
                 int(std::ceil(m_bandBottom - m_bandTop + 2 * margin)) + 2));
    // The next strip starts from here.
    m_shown.lastOffset = now.lastOffset;
}

bool TMntsgnlView::isRefreshing() const
{
    return m_running->isActive();
}

void TMntsgnlView::setIndexViewer(QWidget* viewer)
{
    // Painted again, it resumes the refresh; a scroll area paints its
    // viewport.
    auto const surface = [](QWidget* widget) -> QWidget* {
        auto* area = qobject_cast<QAbstractScrollArea*>(widget);
        return area ? area->viewport() : widget;
    };
    // Moving the filter keeps at most one index viewer watched.
    if (m_indexViewer)
        surface(m_indexViewer)->removeEventFilter(this);
    m_indexViewer = viewer;
    if (viewer)
        surface(viewer)->installEventFilter(this);
}

bool TMntsgnlView::eventFilter(QObject* watched, QEvent* event)
{
    // A paint of the index viewer's surface resumes the refresh; the event itself still passes on.
    if (event->type() == QEvent::Paint)
        resumeRefresh();
    return QFrame::eventFilter(watched, event);
}

void TMntsgnlView::resumeRefresh()
{
    // Restarts only while the data acts as working and the timer has stopped.
    if (m_data && m_data->shouldActAsWorking() && !m_running->isActive())
        m_running->start();
}

bool TMntsgnlView::RFrameState::sameFrame(RFrameState const& other) const
{
    // lastOffset may only grow, and the sample count is compared only as empty or not, so new
    // samples alone do not force a full repaint.
    return valid == other.valid && size == other.size && first == other.first && pointsPerGrid == other.pointsPerGrid &&
           step == other.step && plotLeft == other.plotLeft && plotRight == other.plotRight &&
           normalPhase == other.normalPhase && current == other.current && curves == other.curves &&
           (count == 0) == (other.count == 0) && labels == other.labels && cursors == other.cursors &&
           fullWarning == other.fullWarning && lastOffset >= other.lastOffset;
}

TMntsgnlView::RFrameState TMntsgnlView::frameState() const
{
    RFrameState state;
    if (!m_data)
        return state;
    int const count = m_data->count();
    int const first = m_axisX.firstIndex;
    state.valid = true;
    state.size = size();
    // first is a position in the whole recording, so it stays equal when the buffer drops its
    // oldest sample and the index shifts down by one.
    state.first = positionOf(first);
    state.pointsPerGrid = m_axisX.pointsPerGrid;
    // The step is the draw skip, made five times coarser while delayed drawing is on.
    state.step = m_axisX.getDrwskipCount() * (m_delayed ? 5 : 1);
    state.plotLeft = m_plotLeft;
    state.plotRight = m_plotRight;
    state.normalPhase = m_phase == TDP_normal::instance() && !m_axisX.shouldViewEnvelope();
    state.current = m_current;
    state.curves = m_data->getCurveCount();
    state.count = count;
    // Counts which of the six grid lines fall on recorded samples.
    for (int i = 0; i <= 5; ++i) {
        long long const index = first + static_cast<long long>(i) * m_axisX.pointsPerGrid;
        state.labels += index >= 0 && index < count ? 1 : 0;
    }
    // Bits 0 and 2 mark cursors A and B inside the data; bits 1 and 3 mark the current curve as
    // valid there.
    int bit = 1;
    for (int offset : {m_axisX.cursorA, m_axisX.cursorB}) {
        int const index = first + offset;
        state.cursors |= index >= 0 && index < count ? bit : 0;
        state.cursors |= m_current && m_current->oneval(index).valid ? bit << 1 : 0;
        bit <<= 2;
    }
    state.fullWarning = m_data->shouldActAsWorking() && m_data->isFull() && m_data->option()->isLineBuffer();
    state.lastOffset = m_axisX.lastOffset;
    return state;
}

int TMntsgnlView::sampleMargin() const
{
    // Half the (bold) pen of a line, the new-value dot of 2 x thick around
    // its point, the packet-loss cross of 4 x thick with a pen of thick + 1.
    int margin = 2;
    if (m_data) {
        bool const dots = m_data->option()->vslNewvalMark;
        for (RMntdata const* curve : m_data->curves()) {
            int const thick = curve->thickness;
            margin = std::max(margin, (thick + 2) / 2 + 1);
            if (dots)
                margin = std::max(margin, 2 * thick + 2);
            // E.g. thickness 2 with packet-loss marks gives 4 * 2 + 2 + 1 = 11.
            if (curve->markLost)
                margin = std::max(margin, 4 * thick + (thick + 2) / 2 + 1);
        }
    }
    return margin;
}

bool TMntsgnlView::checkHasSamples() const
{
    // Without samples, the user is told so in a message box.
    if (m_data->count() > 0)
        return true;
    showNoData();
    return false;
}

long long TMntsgnlView::positionOf(int index) const
{
    long long const total = m_data->total();
    long long const capacity = m_data->capacity();
    // Counts from the first sample recorded: with capacity 1000 and total 1500, index 10 is
    // position 510.
    return total > capacity ? index + total - capacity : index;
}

void TMntsgnlView::addMarkToMntdata(EMark which, RMntdata* curve)
{
    if (!curve || !checkHasSamples())
        return;
    // Marks go at the chosen cursor's absolute index.
    int const index = m_axisX.firstIndex + (which == MARK_A ? m_axisX.cursorA : m_axisX.cursorB);
    RMark mark(index, positionOf(index));
    mark.color = curve->color;
    if (!curve->oneval(index).valid) {
        showNoData();
        return;
    }
    bool const exists =
        std::any_of(curve->marks.cbegin(), curve->marks.cend(), [index](RMark const& m) { return m.index == index; });
    // A mark already at this index needs the user's confirmation; without an application instance
    // it is refused.
    if (exists &&
        (!TApplication::inst() || !TApplication::inst()->showCfmMsg(
                                      tr("at this index,mark has existed,would you like to add new one?"), nullptr)))
        return;
    // The mark is kept only when the editor hook exists and accepts it.
    if (!g_markEdit || !g_markEdit(&mark, curve, dialogParent()))
        return;
    curve->marks.append(mark);
    update();
}

void TMntsgnlView::addDeltaToMntdata(RMntdata* curve)
{
    if (!curve || !checkHasSamples())
        return;
    int const a = m_axisX.firstIndex + m_axisX.cursorA;
    int const b = m_axisX.firstIndex + m_axisX.cursorB;
    // Both cursor samples must be valid.
    if (!curve->oneval(a).valid || !curve->oneval(b).valid) {
        showNoData();
        return;
    }
    RDelta delta(a, positionOf(a), b, positionOf(b));
    if (!g_deltaEdit || !g_deltaEdit(&delta, curve, m_data, this, dialogParent()))
        return;
    curve->deltas.append(delta);
    update();
}

void TMntsgnlView::overviewMntdataMark(RMntdata* curve)
{
    if (checkHasSamples() && g_markOverview)
        g_markOverview(curve, m_data, this, dialogParent());
}

void TMntsgnlView::overviewMntdataDelta(RMntdata* curve)
{
    if (checkHasSamples() && g_deltaOverview)
        g_deltaOverview(curve, m_data, this, dialogParent());
}

// ---------------------------------------------------------------- events

void TMntsgnlView::setMsATN(N_MntsgnlView::TMsATN const* state, QMouseEvent* event)
{
    m_state = state;
    // Each state's init runs at once. Every call here that passes a null event targets the idle
    // state, whose init ignores the event.
    m_state->init(event, this);
}

void TMntsgnlView::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // Press and release are accepted here so they do not reach the parent; without data they are
    // otherwise ignored.
    event->accept();
    if (!m_data)
        return;
    m_state->mousePress(event, this);
}

void TMntsgnlView::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    event->accept();
    if (!m_data)
        return;
    m_state->mouseRelease(event, this);
}

void TMntsgnlView::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (!m_data)
        return;
    m_state->mouseMove(event, this);
}

void TMntsgnlView::keyPressEvent(QKeyEvent* event)
{
    // Every key is accepted, so none reaches the parent widget.
    event->accept();
    if (!m_data)
        return;
    m_state->keyPress(event, this);
}

void TMntsgnlView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton || !m_data)
        return;
    // While running, the canvas returns to the no-skip grid pinned to the newest samples; when
    // stopped, it fits the whole recording.
    if (m_data->shouldActAsWorking()) {
        setPointCountOfEachGrid(m_axisX.getPointCountOfEachGridOfNoskip());
        return;
    }
    m_axisX.tmnt();
    emit sgnlPointCountOfEachGridChanged(m_axisX.pointsPerGrid);
    emit sgnlFirstIndexChanged(m_axisX.firstIndex);
    update();
}

} // namespace N_OscilloView
} // namespace NS_GvxClass
