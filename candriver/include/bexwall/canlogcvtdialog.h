#pragma once

// The log convert dialog: loads a log of any supported format, optionally
// lets the user pick and remap messages (the log adjust dialog), makes the
// times relative to the first frame (the start moves with them by whole
// milliseconds, the rest of a millisecond stays in the stamps) and saves the
// result in the format the target's suffix names. What the target keeps of
// each frame's time is what its format holds: the own text, own binary, ASC
// and BLF forms keep every frame's moment to the microsecond; the logger
// form's head holds whole seconds, so its frames keep their distances but
// come early by the start's milliseconds; the CSV form holds no date, only
// the stamps from the first frame. The bit rates are those the source
// names, none where it names none (an ASC or BLF log). Load and save
// progress shows on the dialog's own bar; while they
// run the window repaints but takes no input. Every failure ends in a message
// box over the dialog; a failed load writes nothing and a failed save leaves
// the target as it was.

#include <bexwall/bexwall_global.h>

#include <gantrel/gantrel.h>
#include <gvxclass/flessdialog.h>

#include "ui_UICANLogCvtDialog.h"

namespace NS_Pandrel {
class RBscanRawrecord;
}

namespace NS_CANDriver {

class BEXWALL_EXPORT TCANLogCvtDialog : public NS_GvxClass::TFlessDialog,
                                        public NS_Gantrel::TLoadNotifyForward,
                                        public NS_Gantrel::TCsavNotifyForward,
                                        public Ui::UICANLogCvtDialog
{
    Q_OBJECT

public:
    explicit TCANLogCvtDialog(QWidget* parent = nullptr);

    // Runs the adjust dialog on the record; true when it was accepted.
    bool pickup(NS_Pandrel::RBscanRawrecord& record);

    void notifyLoadLogCapacity(int capacity) override;
    void notifyLoadLogProgress(int position, int count) override;
    void notifyLoadLogFinsihed() override;
    int stepOfLoadLogDisplay() const override;
    void notifyCsavLogCapacity(int capacity) override;
    void notifyCsavLogProgress(int count) override;
    void notifyCsavLogFinished() override;
    int stepOfCsavLogDisplay() const override;

public slots:
    void slotConvert();
    void slotOpenOriginal();
    void slotOpenTarget();
};

} // namespace NS_CANDriver
