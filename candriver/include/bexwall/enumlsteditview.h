#pragma once

// The enumeration list editor: the database's enumeration properties, one
// line each, added, copied, edited (in the enumeration item dialog),
// deleted, sorted, filtered and cleared. In read-only mode it is the body of
// the dialog that picks one property.

#include <bexwall/bexwall_global.h>
#include <bexwall/enumlstview.h>

#include <gvxclass/flessdialog.h>

#include <QWidget>

#include "ui_UIEnumLstEditView.h"

namespace NS_CANDriver {

class BEXWALL_EXPORT TEnumLstEditView : public QWidget, public Ui::UIEnumLstEditView
{
    Q_OBJECT

public:
    explicit TEnumLstEditView(QWidget* parent = nullptr);

    void initial(NS_GvxClass::TEnumGrouping* grouping, bool readOnly);
    void syncToCurrent();
    void appendEnumPropertyExternal(NS_UTLib::N_TextDisplay::REnumProperty const& property);
    NS_UTLib::N_TextDisplay::REnumProperty* getEnumPropertyCurrent() const;
    NS_GvxClass::TEnumGrouping* db() const { return m_grouping; }
    void updateAsCurrent(NS_UTLib::N_TextDisplay::REnumProperty*) {}

signals:
    void sgnlContentChanged();
    void sgnlDoubleClicked();
    void sgnlBuildEnumLstRequest(bool excludeSameName);

private:
    void rebuildFilter();

    NS_GvxClass::TEnumGrouping* m_grouping = nullptr;
    bool m_readOnly = false;
};

} // namespace NS_CANDriver
