#pragma once

// The column of large buttons on the left of the analyser's main window:
// each opens (or brings forward) one view by dispatching that view's command
// id to the main frame, as the matching menu entry does. It holds no state.

#include "ui_UILeftToolDocking.h"

#include <gvxclass/tooldocking.h>

#include <QHash>
#include <QPair>

class QScrollArea;

namespace NS_Brastel {

class TLeftToolDocking : public NS_GvxClass::TToolDocking, public Ui::UILeftToolDocking
{
    Q_OBJECT

public:
    explicit TLeftToolDocking(QWidget* parent = nullptr);
    ~TLeftToolDocking() override;

    QSize sizeHint() const override;
    // As wide as the column with a scroll bar beside it (so it never
    // scrolls sideways), as low as the scroll area can be.
    QSize minimumSizeHint() const override;

    // The scroll area that holds the column of buttons.
    QScrollArea* scrollArea() const { return m_pScroll; }

    // Shows the button and label of the view opened by the command.
    void showView(unsigned int cmdID);

private:
    QScrollArea* m_pScroll;
    QWidget* m_pColumn;
    QHash<unsigned int, QPair<QWidget*, QLabel*>> m_entries;
};

} // namespace NS_Brastel
