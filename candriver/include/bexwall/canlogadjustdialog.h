#pragma once

// The log adjust dialog: picks which messages of a recorded log are kept,
// remaps each to another identifier, extended flag, channel or direction,
// and says whether bus statistics and error frames go along. Accepting
// rewrites the record's frames (the kept ones keep their stamps, and the
// start, the moment of stamp 0, stays); cancelling leaves the record as it
// was. The two check boxes are kept in the option group "CANLOGADJ"
// whichever way the dialog closes.

#include <bexwall/bexwall_global.h>
#include <bexwall/canlogadjustlists.h>

#include <gvxclass/flessdialog.h>
#include <pandrel/bscanrawpack.h>

#include <QHash>
#include <QVector>

#include "ui_UICANLogAdjustDialog.h"

namespace NS_Pandrel {
class RBscanRawrecord;
}

namespace NS_CANDriver {

class BEXWALL_EXPORT TCANLogAdjustDialog : public NS_GvxClass::TFlessDialog, public Ui::UICANLogAdjustDialog
{
    Q_OBJECT

public:
    // `record` must outlive the dialog.
    TCANLogAdjustDialog(NS_Pandrel::RBscanRawrecord& record, QWidget* parent = nullptr);
    // Stores the check boxes.
    ~TCANLogAdjustDialog() override;

    // Fills both lists anew: the offered keys ascending, then the picked ones.
    void updateDisplay(N_CANLogCvtDialog::RCselContent const& content);

    // The frames a choice keeps, in order; reserved records other than bus
    // statistics and error frames never are.
    static QVector<NS_Pandrel::TBscanRawpack>
    adjustedFrames(QVector<NS_Pandrel::TBscanRawpack> const& frames,
                   QHash<unsigned long long, unsigned long long> const& mapping, bool keepBusinfo, bool keepErrpack);

public slots:
    void accept() override;
    // A key offered becomes a picked one mapped to itself.
    void slotDosel(unsigned long long key);
    // A picked key is offered again.
    void slotUnsel(unsigned long long key);
    // Offered and picked swap places.
    void slotRevert();

private:
    NS_Pandrel::RBscanRawrecord& m_record;
};

} // namespace NS_CANDriver
