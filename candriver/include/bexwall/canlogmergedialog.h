#pragma once

// The log merge dialog: joins several logs, in the order of its list, into
// one log. The frames of each file follow those of the file before after a
// fixed gap, the time steps inside a file are kept (a stamp that runs
// backwards takes its predecessor's time), and the boxes say whether bus
// statistics and error frames go along; the first file that names a
// channel's bit rate fixes it. The merged log's start is the first file's, so
// that file's frames keep their times (after a reset to the gap the start
// moves with the stamps, by whole milliseconds; the rest of a millisecond
// stays in the stamps). Loads and saves go through the log format
// dispatcher, so any supported format can be read and the output's suffix
// picks its format. A file that fails to load stops the merge with its
// text, and nothing is written; a failed save leaves the target as it was.
// The dialog stays open after a merge.

#include <bexwall/bexwall_global.h>

#include <gantrel/gantrel.h>
#include <gvxclass/flessdialog.h>
#include <gvxclass/itemviews.h>

#include "ui_UICANLogMergeDialog.h"

namespace NS_CANDriver {

class BEXWALL_EXPORT TCANLogMergeDialog : public NS_GvxClass::TFlessDialog,
                                          public NS_Gantrel::TLoadNotifyForward,
                                          public NS_Gantrel::TCsavNotifyForward,
                                          public Ui::UICANLogMergeDialog
{
    Q_OBJECT

public:
    explicit TCANLogMergeDialog(QWidget* parent = nullptr);
    ~TCANLogMergeDialog() override;

    // Merges the listed files into `path`; true when it was written.
    bool doCsavDoucment(QString const& path);

    void notifyLoadLogCapacity(int capacity) override;
    void notifyLoadLogProgress(int position, int count) override;
    void notifyLoadLogFinsihed() override;
    void notifyCsavLogCapacity(int capacity) override;
    void notifyCsavLogProgress(int count) override;
    void notifyCsavLogFinished() override;

public slots:
    // Asks for the output and merges; the dialog stays open.
    void accept() override;
    void slotAdd();
    void slotDel();
    void slotMovUp();
    void slotMovDown();

private:
    void startBusy(int capacity);
    void endBusy();

    // Busy cursors shown and not yet removed.
    int m_busy = 0;
};

} // namespace NS_CANDriver
