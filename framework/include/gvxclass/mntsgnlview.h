#pragma once

// The curve canvas of the oscilloscope view and its X axis. Every X position
// is a logical sample index of the bound data; the axis has 5 divisions of
// "points per grid" indexes each, so a full window spans W = 5 x points per
// grid index steps and shows W + 1 samples. The canvas follows the data
// while acquisition runs (newest samples in view, moving by whole multiples
// of the skip count), shows the whole recording when it stops, and is
// scrolled, zoomed, measured with two cursors A and B and marked by the
// user. The mouse goes through a few stateless states and the curve layer
// through drawing phases that can reuse one drawn pixmap while a cursor or
// a range is dragged over a stopped recording.
//
// Points per grid is at least 1; a plot without width moves and zooms
// nothing; a curve whose range is empty is drawn against [min, min + 0.01];
// time searches over no samples find nothing. Requests that need samples on
// empty data say "no data exists!" and change nothing. GUI thread only.

#include <gvxclass/oscdata.h>

#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QVector>

class QKeyEvent;
class QMouseEvent;
class QPainter;
class QPainterPath;
class QTimer;

namespace NS_GvxClass {
namespace N_OscilloView {

class TMntsgnlView;
class TDrwPhsing;

// Which cursor a mark is taken from.
enum EMark : int {
    MARK_A = 0,
    MARK_B = 1,
};

namespace N_MntsgnlView {

// The mouse states: stateless singletons, the canvas keeps the current one.
class TMsATN
{
public:
    virtual ~TMsATN();
    virtual void init(QMouseEvent* event, TMntsgnlView* view) const;
    virtual void mousePress(QMouseEvent* event, TMntsgnlView* view) const;
    virtual void mouseRelease(QMouseEvent* event, TMntsgnlView* view) const;
    virtual void mouseMove(QMouseEvent* event, TMntsgnlView* view) const;
    virtual void keyPress(QKeyEvent* event, TMntsgnlView* view) const;
};

// Idle: a press with data starts a view drag (left) or a range (right).
class TATN_NONE : public TMsATN
{
public:
    static TATN_NONE const* getInst();
    void init(QMouseEvent* event, TMntsgnlView* view) const override;
    void mousePress(QMouseEvent* event, TMntsgnlView* view) const override;
};

// Left button down: drags the cursor within 5 px, else the window.
class TATN_VIEW : public TMsATN
{
public:
    static TATN_VIEW const* getInst();
    void init(QMouseEvent* event, TMntsgnlView* view) const override;
    void mouseRelease(QMouseEvent* event, TMntsgnlView* view) const override;
    void mouseMove(QMouseEvent* event, TMntsgnlView* view) const override;
};

// Drags the window over a stopped recording.
class TATN_MOVE : public TMsATN
{
public:
    static TATN_MOVE const* getInst();
    void init(QMouseEvent* event, TMntsgnlView* view) const override;
    void mousePress(QMouseEvent* event, TMntsgnlView* view) const override;
    void mouseRelease(QMouseEvent* event, TMntsgnlView* view) const override;
    void mouseMove(QMouseEvent* event, TMntsgnlView* view) const override;
};

// Right button down: selects an X range to zoom into.
class TATN_RANGE : public TMsATN
{
public:
    static TATN_RANGE const* getInst();
    void init(QMouseEvent* event, TMntsgnlView* view) const override;
    void mousePress(QMouseEvent* event, TMntsgnlView* view) const override;
    void mouseRelease(QMouseEvent* event, TMntsgnlView* view) const override;
    void mouseMove(QMouseEvent* event, TMntsgnlView* view) const override;

private:
    static void free(TMntsgnlView* view);
};

} // namespace N_MntsgnlView

class TMntsgnlView : public QFrame
{
    Q_OBJECT

public:
    // The shared band's label and grid count.
    struct RAxisParameterY
    {
        int count = 6;
    };

    // The vertical extent of one curve band, in pixels.
    struct RTmntVER
    {
        double top = 0.0;
        double bottom = 0.0;
    };

    // The window over the sample indexes and the cursors.
    class RAxisParameterX
    {
    public:
        void init(TOscData const* bound) { data = bound; }
        // 5000 drawn points per division shared by the curves; 200 without.
        int getPointCountOfEachGridOfNoskip() const;
        // Every how many samples a curve is drawn through.
        int getDrwskipCount() const;
        // A new run: the window at the beginning, the cursors at 30 % and 70 %.
        void start(int pointsPerGrid);
        void start() { start(pointsPerGrid); }
        // Stopped: the whole recording in view.
        void tmnt();
        // One more sample was stored.
        void forward();
        // All points dropped: cursors at the start and one past the widest
        // window; returns W + 1.
        int points();
        void setFirstIndex(int index);
        void setPointCountOfEachGrid(int n);
        void freeze(bool frozen);
        void setViewEnvelope(bool on);
        bool shouldViewEnvelope() const { return envelopeView; }
        // Index steps of a full window.
        int span() const { return 5 * pointsPerGrid; }

        int lastOffset = 0;
        int cursorA = 0;
        int cursorB = 0;
        double cursorAx = 0.0;
        double cursorBx = 0.0;
        double pixelsPerIndex = 0.0;
        bool envelopeView = false;
        // Per drawn curve, the sample indexes of the min-max envelope.
        QList<QVector<int>> envelope;
        int rangeStartX = 0;
        int rangeEndX = 0;
        TOscData const* data = nullptr;
        int firstIndex = 0;
        int pointsPerGrid = 200;
        int skipCounter = 0;

    private:
        void buildEnvelope();
    };

    // The editors of a new mark or delta on `curve`; true when accepted.
    // The oscilloscope's dialogs install them.
    using FMarkEdit = bool (*)(RMark* mark, RMntdata const* curve, QWidget* parent);
    using FDeltaEdit = bool (*)(RDelta* delta, RMntdata* curve, TOscData const* data, TMntsgnlView* view,
                                QWidget* parent);
    // The lists of a curve's marks or deltas.
    using FOverview = void (*)(RMntdata* curve, TOscData const* data, TMntsgnlView* view, QWidget* parent);
    static void setMarkEditors(FMarkEdit markEdit, FDeltaEdit deltaEdit);
    static void setOverviews(FOverview marks, FOverview deltas);

    explicit TMntsgnlView(QWidget* parent = nullptr);
    ~TMntsgnlView() override;

    void init(TOscData const* data);
    void start();
    void stop();
    void reset();
    void forward();
    void points();
    void freeze(bool frozen);
    void setViewEnvelope(bool on);
    bool shouldViewEnvelope() const { return m_axisX.shouldViewEnvelope(); }
    void jmpto(double seconds);
    void jmptoUs(unsigned long long us);
    void scaleAndAdjCursor(double a, double b);
    void scaleAndAdjCursorUs(unsigned long long a, unsigned long long b);
    void setCursorTimestampA(double seconds);
    void setCursorTimestampB(double seconds);
    void setCursorIndexA(int offset);
    void setCursorIndexB(int offset);
    int getFirstIndexOfActvVal(RMntdata const* curve) const;
    int doFindIndexByTimestamp(double seconds, int from, int n) const;
    int doFindIndexByTimestampUs(unsigned long long us, int from, int n) const;
    void startDelayDrawing();
    bool isDelayDrawing() const { return m_delayed; }
    static int tryCalPointCountOfEachGrid(int n);
    void notifyFreshIndex();

    void setMsATN(N_MntsgnlView::TMsATN const* state, QMouseEvent* event);
    N_MntsgnlView::TMsATN const* getMsATN() const { return m_state; }
    void setDrwPhsing(TDrwPhsing const* phase) { m_phase = phase; }
    TDrwPhsing const* getDrwPhsing() const { return m_phase; }

    // The curve layer of the given curves, the k-th in the k-th band.
    void draw_curves(QPainter& painter, QList<RMntdata*> const& curves, QVector<RTmntVER> const& bands);

    TOscData const* getOscData() const { return m_data; }
    RMntdata const* getMntdataCRT() const { return m_current; }
    RAxisParameterX& axisX() { return m_axisX; }
    RAxisParameterX const& axisX() const { return m_axisX; }
    double getPlotLeft() const { return m_plotLeft; }
    double getPlotRight() const { return m_plotRight; }
    double getContentLeft() const { return m_contentLeft; }
    QPixmap& curvePixmap() { return m_pixmap; }
    // While acquisition runs, the timer that refreshes the canvas; it stops
    // while nothing of the canvas nor of its index viewer can be seen and
    // starts again when the canvas is shown again (its window restored) or
    // either is painted again.
    bool isRefreshing() const;
    // The widget that shows the values at the indexes of sgnlFrshIndex (the
    // navigator beside the canvas): while it can be seen, the refresh keeps
    // it current, though nothing of the canvas itself may be seen.
    void setIndexViewer(QWidget* viewer);

    // What the mouse states keep between events.
    int dragTarget = 0;
    double pressX = 0.0;
    int pressIndex = 0;

public slots:
    void setMntdataCRT(NS_GvxClass::N_OscilloView::RMntdata const* curve);
    void setPointCountOfEachGrid(int n);
    void stepMoveDisplay(int index);
    void displayAtCenter(int index);
    void addMarkToMntdata(NS_GvxClass::N_OscilloView::EMark which, NS_GvxClass::N_OscilloView::RMntdata* curve);
    void addDeltaToMntdata(NS_GvxClass::N_OscilloView::RMntdata* curve);
    void overviewMntdataMark(NS_GvxClass::N_OscilloView::RMntdata* curve);
    void overviewMntdataDelta(NS_GvxClass::N_OscilloView::RMntdata* curve);
    void slotForward();

signals:
    // Absolute indexes of cursor A, cursor B and the last shown sample.
    void sgnlFrshIndex(int a, int b, int last);
    void sgnlPointCountOfEachGridChanged(int pointsPerGrid);
    void sgnlFirstIndexChanged(int firstIndex);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a frame shows besides the samples it draws. A refresh that finds
    // it as the last frame left it repaints only the strip of the new
    // samples; any other change repaints the whole canvas.
    struct RFrameState
    {
        bool valid = false;
        QSize size;
        long long first = 0; // absolute step number of the first index
        int pointsPerGrid = 0;
        int step = 0;
        double plotLeft = 0.0;
        double plotRight = 0.0;
        bool normalPhase = false;
        RMntdata const* current = nullptr;
        int curves = 0;
        int count = 0;   // only whether 0 counts
        int labels = 0;  // X labels of held samples
        int cursors = 0; // cursors on held samples, and on valid ones of the current curve
        bool fullWarning = false;
        int lastOffset = 0; // the samples drawn: up to this offset

        bool sameFrame(RFrameState const& other) const;
    };
    RFrameState frameState() const;
    // Room around a new sample for the pens and markers drawn there.
    int sampleMargin() const;
    // The canvas shown, or it or its index viewer painted, while
    // acquisition runs: they can be seen again, so the refresh goes on.
    void resumeRefresh();

    // False (and "no data exists!") when the data holds no sample.
    bool checkHasSamples() const;
    // The absolute step number of index i.
    long long positionOf(int index) const;
    template <class Time, class TimeOf>
    int findIndex(Time t, int from, int n, TimeOf const& timeOf) const;
    template <class Time, class Find>
    void scaleTo(Time a, Time b, Find const& find);

    void paintFrame(QPainter& painter);
    // Whether the area meets the part of the canvas being painted (texts
    // wholly outside it are not laid out).
    bool touches(QRectF const& area) const;
    double yOf(RMntdata const* curve, RTmntVER const& band, double value) const;
    double xOf(int index) const;
    // Where a curve of the band may draw with a pen of the width: the plot
    // across, the band up and down.
    QRectF plotArea(RTmntVER const& band, double penWidth) const;
    void draw_assist(QPainter& painter, QRect const& content);
    double doDrawAxisY(QPainter& painter, RMntdata const* curve, double x, double labelWidth, RTmntVER const& band,
                       int labels, bool nameAbove, bool nameRotated);
    void update_cursor_position_x();
    void draw_axises(QPainter& painter, RMntdata const* curve, RTmntVER const& band, int n);
    void doDrawCurves_analogy(QPainter& painter, QList<RMntdata*> const& curves, QVector<RTmntVER> const& bands);
    void doDrawCurves_envelope(QPainter& painter, QList<RMntdata*> const& curves, QVector<RTmntVER> const& bands);
    void draw_cursor_line(QPainter& painter, RMntdata const* curve, RTmntVER const& band);
    void draw_mark_and_differ(QPainter& painter, QList<RMntdata*> const& curves, QVector<RTmntVER> const& bands);
    void doDrawDelta(QPainter& painter, RMntdata const* curve, RTmntVER const& band, RDelta const& delta);
    void doDrawMark(QPainter& painter, RMntdata const* curve, RTmntVER const& band, RMark const& mark);
    void draw_cursor_info(QPainter& painter, QRect const& content);
    void draw_warning_if_bufferfull(QPainter& painter, QRect const& content);
    void drawSharedBand(QPainter& painter, QList<RMntdata*> const& curves, RTmntVER const& band, double labelWidth);
    void drawBands(QPainter& painter, QList<RMntdata*> const& curves, QVector<RTmntVER> const& bands);

    TOscData const* m_data = nullptr;
    RMntdata const* m_current = nullptr;
    RAxisParameterY m_axisY;
    RAxisParameterX m_axisX;
    N_MntsgnlView::TMsATN const* m_state;
    double m_contentLeft = 0.0;
    double m_plotLeft = 0.0;
    double m_plotRight = 0.0;
    // The rows of every curve band, written by every paint.
    double m_bandTop = 0.0;
    double m_bandBottom = 0.0;
    bool m_delayed = false;
    QTimer* m_delayTimer;
    TDrwPhsing const* m_phase;
    QPixmap m_pixmap;
    QTimer* m_running;
    QPointer<QWidget> m_indexViewer;
    // The path every curve is built in; keeps its storage between frames.
    QPainterPath* m_path;
    // What the canvas shows now (as far as its refreshes asked for).
    RFrameState m_shown;
    // The data's step count at the last refresh.
    long long m_refreshedTotal = -1;
    // A part found the frame changed and asked for the whole canvas.
    bool m_wholeAsked = false;
    // The curve layer puts into its paths only the samples between these
    // x (those beyond the part being painted would be clipped away).
    double m_drawFrom;
    double m_drawTo;
    // The part being painted; null while the whole canvas is.
    QRect m_part;
};

// How the curve layer reaches the canvas: drawn directly, drawn once into
// the canvas's pixmap, or the pixmap drawn again.
class TDrwPhsing
{
public:
    virtual ~TDrwPhsing();
    virtual void paint(TMntsgnlView* view, QPainter& painter, QRect const& content, QList<RMntdata*> const& curves,
                       QVector<TMntsgnlView::RTmntVER> const& bands) const = 0;
};

class TDP_normal : public TDrwPhsing
{
public:
    static TDP_normal const* instance();
    void paint(TMntsgnlView* view, QPainter& painter, QRect const& content, QList<RMntdata*> const& curves,
               QVector<TMntsgnlView::RTmntVER> const& bands) const override;
};

class TDP_pixmap_initial : public TDrwPhsing
{
public:
    static TDP_pixmap_initial const* instance();
    void paint(TMntsgnlView* view, QPainter& painter, QRect const& content, QList<RMntdata*> const& curves,
               QVector<TMntsgnlView::RTmntVER> const& bands) const override;
};

class TDP_pixmap_using : public TDrwPhsing
{
public:
    static TDP_pixmap_using const* instance();
    void paint(TMntsgnlView* view, QPainter& painter, QRect const& content, QList<RMntdata*> const& curves,
               QVector<TMntsgnlView::RTmntVER> const& bands) const override;
};

} // namespace N_OscilloView
} // namespace NS_GvxClass
