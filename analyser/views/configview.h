#pragma once

// The log configuration view: how live recording writes its files, the
// communication manager's two J1939 switches and whether the physical-value
// view clears itself at a device start. Each change goes straight into the
// object that owns the setting (the log control, the manager, the
// physical-value options); the view keeps nothing of its own. While the
// device runs, the settings that only count at a start are locked.

#include <gvxclass/cfrmmeta.h>
#include <gvxclass/childframe.h>

#include <bexwall/recvobserver.h>

#include "ui_UIConfigViewDisplay.h"

namespace NS_Brastel {

class TDevControl;
class TLogging;
namespace N_PhyvalDetail {
struct RDispOption;
}

namespace N_Config {

// The view's kind: its icon, tool bar and menus.
class TCFrmMeta : public NS_GvxClass::TCFrmMeta
{
    Q_OBJECT

public:
    static TCFrmMeta* getInst();

private:
    explicit TCFrmMeta(QObject* parent);
};

} // namespace N_Config

class TConfigViewdisplay : public NS_GvxClass::TChildFrame,
                           public NS_CANDriver::TRecvObserver,
                           public Ui::UIConfigViewDisplay
{
    Q_OBJECT
    GVX_DECLARE_MSGMAP(TConfigViewdisplay)

public:
    TConfigViewdisplay(NS_GvxClass::TChildFrame** backRef, QWidget* parent);
    ~TConfigViewdisplay() override;

    // Shows the three objects' settings, then connects the fields to them
    // (so binding changes nothing) and registers as frame observer.
    void bind(TLogging* logging, N_PhyvalDetail::RDispOption* phyvalOption, TDevControl* devControl);

    using NS_CANDriver::TRecvObserver::retvRecv;
    void initRecv() override {}
    // Locks the fields that count only at a start.
    void joinRecv() override;
    void tmntRecv(NS_GvxClass::TTskArray* tasks) override;

private:
    void lockStartSettings(bool locked);

    TDevControl* m_devControl = nullptr;
    TLogging* m_logging = nullptr;
    N_PhyvalDetail::RDispOption* m_phyvalOption = nullptr;
};

} // namespace NS_Brastel
