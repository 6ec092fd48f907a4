#pragma once

// The column of large buttons on the left of the analyser's main window:
// each opens (or brings forward) one view by dispatching that view's command
// id to the main frame, as the matching menu entry does. It holds no state.

#include "ui_UILeftToolDocking.h"

#include <gvxclass/tooldocking.h>

namespace NS_Brastel {

class TLeftToolDocking : public NS_GvxClass::TToolDocking, public Ui::UILeftToolDocking
{
    Q_OBJECT

public:
    explicit TLeftToolDocking(QWidget* parent = nullptr);
    ~TLeftToolDocking() override;

    QSize sizeHint() const override;
};

} // namespace NS_Brastel
