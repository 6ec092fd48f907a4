#pragma once

// The real-time oscilloscope view bound to one control: curves are added
// through the control's item selection, deleted with their items and
// edited (name, channel, direction) through the control's edit dialog.
// The analyser derives its own view from it. GUI thread only.

#include <bexwall/bexwall_global.h>

#include <gvxclass/oscilloview.h>

namespace NS_CANDriver {
namespace N_OscRTVal {

class TOscControl;

class BEXWALL_EXPORT TLumacet : public NS_GvxClass::TOscilloViewRTWorking
{
    Q_OBJECT

public:
    // The control is not owned and outlives the view; the view is bound to
    // its data model at once.
    explicit TLumacet(TOscControl* control, QWidget* parent = nullptr);

    NS_GvxClass::N_OscilloView::ROscAddHandling const* makeOscAddHandling() const override { return &m_add; }
    NS_GvxClass::N_OscilloView::ROscDelHandling const* makeOscDelHandling() const override { return &m_del; }
    NS_GvxClass::N_OscilloView::ROscEditHandling const* makeOscEditHandling() const override { return &m_edit; }

private:
    NS_GvxClass::N_OscilloView::ROscAddHandling m_add;
    NS_GvxClass::N_OscilloView::ROscDelHandling m_del;
    NS_GvxClass::N_OscilloView::ROscEditHandling m_edit;
};

} // namespace N_OscRTVal
} // namespace NS_CANDriver
