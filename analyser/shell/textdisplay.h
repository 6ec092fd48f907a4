#pragma once

// The analyser's scrolling display of coloured text lines, built for the
// line rates of a busy bus: the trace and the OBD client append one line per
// frame or request. It keeps at most its capacity of lines; once full, each
// new line reuses the record of the oldest, so appending allocates nothing.
// Appending only marks the display dirty; a 50 ms timer relays it out and
// repaints it, so a burst of lines costs one repaint. The user selects whole
// lines with the mouse (Ctrl or Shift extends a selection) or Ctrl+A, copies
// them with Ctrl+C or the context menu; the corner shows the position, the
// selection and how full the buffer is. The display follows the newest line
// while it stands at the end; scrolled away from it (wheel, keys, slider) or
// frozen by the owner, it keeps showing the same lines while new ones arrive
// and the oldest drop, until the user scrolls back to the end: End or
// Ctrl+End, the slider, or the wheel and the arrow and page keys back down
// to where the view left the newest line, however many came in meanwhile.
//
// Set a capacity above 0 before appending: while it is 0 or below, lines are
// not kept. GUI thread only.

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>

class QFont;

namespace NS_GvxClass {

namespace N_TextDisplay {
class TDrwDisplay;
} // namespace N_TextDisplay

class TTextDisplay : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TTextDisplay(QWidget* parent = nullptr);
    ~TTextDisplay() override;

    void appendLine(QString const& text, QColor const& color, quint64 tag);
    // In the default colour.
    void appendLine(QString const& text, quint64 tag);
    // Lines already held are kept, even above the new capacity: each new
    // line then reuses the oldest.
    void setLineCapacity(int capacity);
    void setBufCount(int capacity) { setLineCapacity(capacity); }
    // Freezing stops following the newest line (lines are still taken) and
    // returns whether the buffer has room left; unfreezing jumps to the
    // newest line and returns true.
    bool setFreeze(bool freeze);
    bool isFreeze() const;
    // Drops every line and the selection.
    void clear();
    int lineCount() const;
    // The tag of a line, 0 = the oldest.
    quint64 lineTag(int index) const;
    void scrollToTop();
    // Whether the context menu offers "Clear(&X)".
    void setClearVisible(bool visible);
    void setTextFont(QFont const& font);

    N_TextDisplay::TDrwDisplay* drwDisplay() const { return m_drw; }

    // The colour of lines appended without one; black at first.
    QColor m_clrDefault;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The surface follows the bar itself and repaints only what moved in.
    void scrollContentsBy(int dx, int dy) override;

private:
    N_TextDisplay::TDrwDisplay* m_drw;
};

} // namespace NS_GvxClass
