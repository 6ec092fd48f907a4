#pragma once

// Inside the text display: the drawing surface that holds the lines, lays
// them out and paints them, and the three mouse actions that make and use a
// selection (none, dragging one out, waiting for an operation on one).

#include <QColor>
#include <QFontMetrics>
#include <QList>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

class QAbstractScrollArea;
class QAction;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QWheelEvent;

namespace NS_GvxClass {
namespace N_TextDisplay {

class TDrwDisplay;

// One line: its text, colour and the owner's tag (never read here).
struct RLineItem
{
    RLineItem() = default;
    RLineItem(QString const& text, QColor const& color, quint64 tag)
        : text(text)
        , color(color)
        , tag(tag)
    {
    }

    QString text;
    QColor color = Qt::black;
    quint64 tag = 0;
};

// A state of the mouse and keyboard handling; the states are stateless
// singletons, the surface keeps the current one. entry() runs on every
// switch to the state, with the event that caused it or null.
class TMouseAction
{
public:
    virtual ~TMouseAction();
    virtual void entry(QMouseEvent* event, TDrwDisplay* drw) = 0;
    virtual void mousePress(QMouseEvent* event, TDrwDisplay* drw) = 0;
    virtual void mouseRelease(QMouseEvent* event, TDrwDisplay* drw) = 0;
    virtual void mouseMove(QMouseEvent* event, TDrwDisplay* drw) = 0;
    virtual void keyPress(QKeyEvent* event, TDrwDisplay* drw);
    // Follows the pointer again after the view scrolled.
    virtual void track(TDrwDisplay* drw);
};

// No selection.
class TMA_NONE : public TMouseAction
{
public:
    static TMA_NONE* instance();
    void entry(QMouseEvent* event, TDrwDisplay* drw) override;
    void mousePress(QMouseEvent* event, TDrwDisplay* drw) override;
    void mouseRelease(QMouseEvent* event, TDrwDisplay* drw) override;
    void mouseMove(QMouseEvent* event, TDrwDisplay* drw) override;
    void keyPress(QKeyEvent* event, TDrwDisplay* drw) override;
};

// The left button is held: the selection follows the pointer.
class TMA_SELECT : public TMouseAction
{
public:
    static TMA_SELECT* instance();
    void entry(QMouseEvent* event, TDrwDisplay* drw) override;
    void mousePress(QMouseEvent* event, TDrwDisplay* drw) override;
    void mouseRelease(QMouseEvent* event, TDrwDisplay* drw) override;
    void mouseMove(QMouseEvent* event, TDrwDisplay* drw) override;
    void track(TDrwDisplay* drw) override;
};

// A selection exists and waits to be copied, extended or dropped.
class TMA_WAITOP : public TMouseAction
{
public:
    static TMA_WAITOP* instance();
    void entry(QMouseEvent* event, TDrwDisplay* drw) override;
    void mousePress(QMouseEvent* event, TDrwDisplay* drw) override;
    void mouseRelease(QMouseEvent* event, TDrwDisplay* drw) override;
    void mouseMove(QMouseEvent* event, TDrwDisplay* drw) override;
    void keyPress(QKeyEvent* event, TDrwDisplay* drw) override;
};

// The scroll area's viewport: the lines, their layout and painting, the
// selection and the context menu.
class TDrwDisplay : public QWidget
{
    Q_OBJECT

public:
    TDrwDisplay();
    ~TDrwDisplay() override;

    void appendLine(QString const& text, QColor const& color, quint64 tag);
    void setLineCapacity(int capacity);
    bool setFreeze(bool freeze);
    bool isFreeze() const { return m_bFreeze; }
    int lineCount() const { return m_lines.size(); }
    quint64 lineTag(int index) const;
    QString lineText(int index) const;
    QColor lineColor(int index) const;
    void setClearVisible(bool visible) { m_bClearVisible = visible; }
    void setTextFont(QFont const& font);

    // Follows the area's scroll bar; from here on new content starts the
    // relayout timer.
    void bindScrollArea(QAbstractScrollArea* area);
    void relayout();
    // Paints the lines that meet `area` (the whole surface or a part of it).
    void paintLines(QRect const& area);
    void setMouseAction(TMouseAction* action, QMouseEvent* event);

    void mousePress(QMouseEvent* event);
    void mouseRelease(QMouseEvent* event);
    void mouseMove(QMouseEvent* event);
    void keyPress(QKeyEvent* event);
    void wheel(QWheelEvent* event);
    // After the wheel or a key moved the scroll bar from `before`: a move
    // down that reaches the lines that came in after the view stopped
    // following the newest line follows it again, however many came in.
    void scrolledByUser(int before);
    // Shows the newest line and, unless frozen or the slider is held,
    // follows it again.
    void scrollToEnd();

    QSize minimumSizeHint() const override;

    // What the state, the tests and the bench read.
    TMouseAction* mouseAction() const { return m_action; }
    int anchorLine() const { return m_anchor; }
    int endLine() const { return m_end; }
    int firstVisible() const { return m_firstVisible; }
    int lastDrawn() const { return m_lastDrawn; }
    int linePitch() const { return m_lineHeight + m_extraSpacing; }
    int topMargin() const { return m_topMargin; }
    int capacity() const { return m_capacity; }
    bool isDirty() const { return m_bDirty; }
    bool isRelayoutPending() const { return m_timer.isActive(); }
    // New lines wait, without a timer, for the surface to be shown or
    // painted again: it was behind another view, hidden or minimised when
    // they were due.
    bool isParked() const { return m_bParked; }
    int relayoutCount() const { return m_relayouts; }
    QMenu* contextMenu() const { return m_menu; }
    QAction* actionCopy() const { return m_actCopy; }
    QAction* actionCselAll() const { return m_actCselAll; }
    QAction* actionClear() const { return m_actClear; }
    // The corner text of the last paint.
    QString statusText() const;
    // The line under a y position of the surface.
    int lineAt(int y) const;

public slots:
    void clear();
    void slotCopy();
    void slotCselAll();

private:
    friend class TMA_NONE;
    friend class TMA_SELECT;
    friend class TMA_WAITOP;

    void popupMenu(QMouseEvent* event, bool copyEnabled);
    // New content waits for the next relayout, at most one timer interval.
    void markDirty();
    void relayoutIfDirty();
    // Seen again: what came in while parked is laid out right after the
    // event at hand.
    void unpark();
    // After a relayout: where only new lines came in below the lines shown
    // (the view following the newest line), moves the pixels of the lines
    // still shown up and paints only the new lines and the corner text;
    // anything else repaints the whole surface.
    void repaintNewLines();

    int m_extraSpacing = 0;
    int m_lineHeight = 0;
    TMouseAction* m_action;
    int m_capacity = 0;
    int m_firstVisible = -1;
    int m_lastDrawn = -1;
    int m_topMargin = 0;
    bool m_bDirty = false;
    bool m_bDragging = false;
    bool m_bFreeze = false;
    bool m_bClearVisible = false;
    QList<RLineItem*> m_lines; // oldest first
    // Oldest lines reused since the last relayout: behind another view for
    // an hour that is over a hundred million, whose height in pixels passes
    // the range of an int; both count in 64 bits.
    qint64 m_dropped = 0;
    qint64 m_droppedTotal = 0; // every line dropped: a line's number is this + its index
    // The number of the newest line the last relayout laid out, and of the
    // newest line when the view last followed.
    qint64 m_laidOutNewest = -1;
    qint64 m_followedNewest = -1;
    // What the surface's pixels show: the number of the first line, how
    // many lines, at which size, and whether a selection is among them
    // (no lines: repaint the whole surface next time).
    qint64 m_shownTop = 0;
    int m_shownRows = 0;
    QSize m_shownSize;
    bool m_shownSelection = false;
    bool m_bRelayouting = false;
    bool m_bParked = false;
    QAbstractScrollArea* m_area = nullptr;
    QSize m_szMinHint{100, 0};
    QFontMetrics m_metrics;
    QTimer m_timer;
    QMenu* m_menu;
    QAction* m_actCopy;
    QAction* m_actCselAll;
    QAction* m_actClear;
    int m_pressPos = 0;
    int m_curPos = 0;
    int m_anchor = -1;
    int m_end = -1;
    int m_bSelStarted = 0;
    int m_relayouts = 0;
};

} // namespace N_TextDisplay
} // namespace NS_GvxClass
