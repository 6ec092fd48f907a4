#pragma once

// The tool launcher: a page of large picture buttons that start the suite's
// tools (bit-rate detection, the CAN-database editor, the log convert
// dialog, the log viewer, the curve viewer, the OBD client view). Most
// buttons fire the main window's command, so a tool runs exactly as from
// the menus. While the device runs, detection and conversion (which need
// the adapter, or a quiet bus) are disabled.

#include <gvxclass/cfrmmeta.h>
#include <gvxclass/childframe.h>

#include <bexwall/recvobserver.h>

#include "ui_UIUtilityViewdisplay.h"

namespace NS_Brastel {

class TDevControl;

namespace N_Utility {

// The view's kind: its icon, tool bar and menus (the real-time
// oscilloscope's Data menu among them, whose commands do nothing here).
class TCFrmMeta : public NS_GvxClass::TCFrmMeta
{
    Q_OBJECT

public:
    static TCFrmMeta* getInst();

private:
    explicit TCFrmMeta(QObject* parent);
};

} // namespace N_Utility

class TUtilityViewdisplay : public NS_GvxClass::TChildFrame,
                            public NS_CANDriver::TRecvObserver,
                            public Ui::UIUtilityViewdisplay
{
    Q_OBJECT
    GVX_DECLARE_MSGMAP(TUtilityViewdisplay)

public:
    // The database editor's program name.
    static QString editorProgram();

    TUtilityViewdisplay(NS_GvxClass::TChildFrame** backRef, QWidget* parent);
    ~TUtilityViewdisplay() override;

    // Keeps the device control and registers as frame observer.
    void bind(TDevControl* devControl);

    using NS_CANDriver::TRecvObserver::retvRecv;
    void initRecv() override {}
    void joinRecv() override;
    void tmntRecv(NS_GvxClass::TTskArray* tasks) override;

public slots:
    // Starts the database editor program; a start failure is reported.
    void slotCANdbEdit();
    void slotBrvalDetect();
    // Runs the log convert dialog.
    void slotCvtCANRecord();

private:
    TDevControl* m_devControl = nullptr;
};

} // namespace NS_Brastel
