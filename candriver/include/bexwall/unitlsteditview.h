#pragma once

// The unit list editor: the database's unit texts, one per line, added,
// renamed in place, deleted, sorted, filtered and cleared. The model works
// on the bound list itself.

#include <bexwall/bexwall_global.h>
#include <bexwall/unitlstview.h>

#include <QWidget>

#include "ui_UIUnitLstEditView.h"

namespace NS_CANDriver {

class BEXWALL_EXPORT TUnitLstEditView : public QWidget, public Ui::UIUnitLstEditView
{
    Q_OBJECT

public:
    explicit TUnitLstEditView(QWidget* parent = nullptr);

    void initial(RPoolPhyvalUnitControl* units);
    void syncToCurrent();

signals:
    void sgnlContentChanged();
    void sgnlBuildUnitLstRequest();

private:
    void rebuildFilter();

    RPoolPhyvalUnitControl* m_units = nullptr;
};

} // namespace NS_CANDriver
