#pragma once

// The real-time oscilloscope view: hosts a curve canvas bound to the work
// context's oscilloscope control, forwards reception to the control and
// maps the Data menu's commands onto control and canvas. The control and
// its items outlive the view; closing the view stops sampling, reopening it
// resumes.

#include <gvxclass/cfrmmeta.h>
#include <gvxclass/childframe.h>

#include <bexwall/lumacet.h>
#include <bexwall/recvobserver.h>

namespace NS_Brastel {

class TDevControl;

namespace N_OscRTVal {

class TOscControl;

// The canvas of the analyser's control.
class TLumacet : public NS_CANDriver::N_OscRTVal::TLumacet
{
    Q_OBJECT

public:
    explicit TLumacet(TOscControl* control);
};

// The view's kind: its icon, tool bar and menus.
class TCFrmMeta : public NS_GvxClass::TCFrmMeta
{
    Q_OBJECT

public:
    static TCFrmMeta* getInst();

private:
    explicit TCFrmMeta(QObject* parent);
};

} // namespace N_OscRTVal

class TOscRTValViewdisplay : public NS_GvxClass::TChildFrame,
                             public NS_CANDriver::TRecvObserver_j1939,
                             public NS_CANDriver::TBscanBusinfoListening
{
    Q_OBJECT
    GVX_DECLARE_MSGMAP(TOscRTValViewdisplay)

public:
    TOscRTValViewdisplay(N_OscRTVal::TOscControl* control, NS_GvxClass::TChildFrame** backRef, QWidget* parent);
    // Stops sampling and ends the registrations; the control stays.
    ~TOscRTValViewdisplay() override;

    // Keeps the device control and registers as message observer and
    // bus-information listener.
    void bind(TDevControl* devControl);

    N_OscRTVal::TLumacet* canvas() const { return m_canvas; }

    void initRecv() override;
    void tmntRecv(NS_GvxClass::TTskArray* tasks) override;
    void retvRecv(NS_Pandrel::TAppcanRawpack const& message) override;
    void notifyBscanBusinfo(NS_Pandrel::RBscanBusinfoChannel const& info, NS_Pandrel::TBscanRawpack const& received,
                            NS_Pandrel::TBscanRawpack const& summary) override;
    void notifyBscanBustracing(NS_Pandrel::RBscanBustracingAll const&) override {}

    void OnAdjustItem(NS_GvxClass::TAction* action);
    void OnAddItem(NS_GvxClass::TAction* action);
    void OnFreshWay(NS_GvxClass::TAction* action);
    void OnAutoColor(NS_GvxClass::TAction* action);
    void OnDiffAxisY(NS_GvxClass::TAction* action);
    void OnExpandAxisY(NS_GvxClass::TAction* action);
    void OnClear(NS_GvxClass::TAction* action);

private:
    N_OscRTVal::TOscControl* m_control;
    TDevControl* m_devControl = nullptr;
    N_OscRTVal::TLumacet* m_canvas;
};

} // namespace NS_Brastel
