#pragma once

// The property panel of the oscilloscope view: shows and edits the current
// curve's Y range, decimals, line width, colour, own Y axis and lost-data
// marking; moves the curve up or down, zooms its range around the first
// shown value, fits the range to the shown samples, puts the cursors on the
// shown extremes and asks the canvas for marks and deltas. Holding exactly
// Ctrl while a range box changes shifts the whole range; a maximum not above
// the minimum (or a minimum not below the maximum) is refused and the box
// shows the stored value again. Without a current curve nothing happens.
// GUI thread only.

#include <gvxclass/mntsgnlview.h>

#include "ui_UIMntsgnlProperty.h"

#include <QFrame>

namespace NS_GvxClass {
namespace N_OscilloView {

class TMntsgnlProperty : public QFrame, public Ui::UIMntsgnlProperty
{
    Q_OBJECT

public:
    explicit TMntsgnlProperty(QWidget* parent = nullptr);

    void init(TOscData* data, TMntsgnlView* view);
    void start() {}
    void stop() {}
    // Shifts the range by dy.
    void moveCurve(double dy);
    RMntdata* getMntdataCRT() const { return m_current; }

public slots:
    // Shows the curve's properties; null keeps what is shown.
    void setMntdataCRT(NS_GvxClass::N_OscilloView::RMntdata const* curve);
    void slotMaxChanged(double value);
    void slotMinChanged(double value);
    void slotThickChanged(int value);
    void slotDecimalsChanged(int value);
    void slotColorChanged();
    void slotVslAxisY(bool on);
    void slotMarkPacklost(int state);
    void slotPacklostLimitter(int value);
    void slotMoveCurveUp();
    void slotMoveCurveDown();
    void slotCurveExpand();
    void slotCurveNarrow();
    // The range becomes the shown samples' extremes.
    void fillCanvas();
    // Cursor A on the shown maximum, cursor B on the shown minimum.
    void findMinmax();
    void addMarkA();
    void addMarkB();
    void markOverview();
    void addDelta();
    void editDeltas();
    void showMark();
    void showDelta();
    void slotFrshAction() {}

signals:
    void sgnlMntdataCRTpropertyChangedNotify();
    void sgnlAddMarkRequest(NS_GvxClass::N_OscilloView::EMark which, NS_GvxClass::N_OscilloView::RMntdata* curve);
    void sgnlMarkOverviewRequest(NS_GvxClass::N_OscilloView::RMntdata* curve);
    void sgnlDeltaOverviewRequest(NS_GvxClass::N_OscilloView::RMntdata* curve);
    void sgnlAddDeltaRequest(NS_GvxClass::N_OscilloView::RMntdata* curve);
    void sgnlFrshDisplay();

private:
    // Zooms in (expand) or out around the first shown value.
    void doAdjAxis(bool expand);
    // The span from the first valid shown sample to the last shown one;
    // false when there is none.
    bool shownSpan(int& from, int& to) const;
    static bool ctrlOnly();

    TMntsgnlView* m_view = nullptr;
    RMntdata* m_current = nullptr;
    TOscData* m_data = nullptr;
    bool m_moving = false;
    bool m_feeding = true;
};

} // namespace N_OscilloView
} // namespace NS_GvxClass
