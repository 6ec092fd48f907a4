#pragma once

// Picks one enumeration property of a grouping from the read-only list
// editor; the result stays owned by the grouping.

#include <bexwall/bexwall_global.h>
#include <bexwall/enumlsteditview.h>

#include <gvxclass/flessdialog.h>

#include "ui_UIEnumOneselDialog.h"

namespace NS_CANDriver {

class BEXWALL_EXPORT TEnumOneselDialog : public NS_GvxClass::TFlessDialog, public Ui::UIEnumOneselDialog
{
    Q_OBJECT

public:
    TEnumOneselDialog(NS_GvxClass::TEnumGrouping const* grouping, QWidget* parent = nullptr);

    NS_UTLib::N_TextDisplay::REnumProperty* result() const { return m_result; }

public slots:
    void accept() override;

private:
    NS_UTLib::N_TextDisplay::REnumProperty* m_result = nullptr;
};

} // namespace NS_CANDriver
