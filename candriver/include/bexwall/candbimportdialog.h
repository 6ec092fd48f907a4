#pragma once

// The question asked before a second database is imported into the open
// document: which parts to take over (messages, enumeration tables, units)
// and whether enumeration tables of a name the document already has are left
// out. It only reports the choices; the caller reads them after exec()
// returned Accepted.

#include <bexwall/bexwall_global.h>

#include <gvxclass/flessdialog.h>

#include "ui_UICANdbImportDialog.h"

namespace NS_CANDriver {

class BEXWALL_EXPORT TCANdbImportDialog : public NS_GvxClass::TFlessDialog, public Ui::UICANdbImportDialog
{
    Q_OBJECT

public:
    explicit TCANdbImportDialog(QWidget* parent = nullptr);
    ~TCANdbImportDialog() override;

    bool shouldLoadCANdataID() const;
    // Writes the exclude-same-name choice into `exclude` whatever the result
    // (when given) and returns whether enumeration tables are loaded.
    bool shouldLoadEnumProperty(bool* exclude) const;
    bool shouldLoadUnit() const;
};

} // namespace NS_CANDriver
