/*
 * Implements the oscilloscope view: a zero-margin layout holding the canvas, a message map that
 * sends the Data commands to either the canvas or the shared control, and reception callbacks that
 * pass straight to the control. bind registers the view with the device control for J1939 messages
 * and bus information. The destructor first stops reception, then undoes those registrations if
 * bind ran, and finally finalises the canvas.
 */
#include "views/oscrtvalview.h"

#include "shell/commandids.h"
#include "shell/devcontrol.h"
#include "shell/mainwnd.h"
#include "views/oscrtvalcontrol.h"
#include "views/viewkind.h"

#include <quillon/imgconvert.h>

#include <QVBoxLayout>

namespace NS_Brastel {

namespace N_OscRTVal {

// The canvas is built without a parent; adding it to the view's layout reparents it to the view.
TLumacet::TLumacet(TOscControl* control)
    : NS_CANDriver::N_OscRTVal::TLumacet(control, nullptr)
{
}

TCFrmMeta* TCFrmMeta::getInst()
{
    return viewKindOf<TCFrmMeta>([](QObject* parent) { return new TCFrmMeta(parent); });
}

TCFrmMeta::TCFrmMeta(QObject* parent)
    : NS_GvxClass::TCFrmMeta(parent)
{
    setIcon(NS_UTLib::TImgConvert::buildICONFrmQRC_LIGHT_ACTV(QStringLiteral("osc_view")));
    TMainWnd::fillViewKind(this, QStringLiteral("oscrtval_toolbar"), TMainWnd::menuOscRTVal(),
                           {CMD_DEV_START, CMD_DEV_STOP, 0, CMD_IMPORT_CANDB, 0, CMD_OSC_ADJUST_ITEM, CMD_OSC_ADD_ITEM,
                            CMD_OSC_FRESH_WAY, 0, CMD_OSC_AUTO_COLOR, CMD_OSC_DIFF_AXIS_Y, CMD_OSC_EXPAND_AXIS_Y, 0,
                            CMD_OSC_CLEAR});
}

} // namespace N_OscRTVal

GVX_IMPLEMENT_MSGMAP(TOscRTValViewdisplay, NS_GvxClass::TChildFrame)

TOscRTValViewdisplay::TMsgHandlerTable const& TOscRTValViewdisplay::_init_msg_handlers()
{
    using T = TOscRTValViewdisplay;
    // Each command shares the same update handler for its enabled state.
    mapMsg(CMD_OSC_ADJUST_ITEM, &T::OnAdjustItem, &T::OnActionEnable_update);
    mapMsg(CMD_OSC_ADD_ITEM, &T::OnAddItem, &T::OnActionEnable_update);
    mapMsg(CMD_OSC_FRESH_WAY, &T::OnFreshWay, &T::OnActionEnable_update);
    mapMsg(CMD_OSC_AUTO_COLOR, &T::OnAutoColor, &T::OnActionEnable_update);
    mapMsg(CMD_OSC_DIFF_AXIS_Y, &T::OnDiffAxisY, &T::OnActionEnable_update);
    mapMsg(CMD_OSC_EXPAND_AXIS_Y, &T::OnExpandAxisY, &T::OnActionEnable_update);
    mapMsg(CMD_OSC_CLEAR, &T::OnClear, &T::OnActionEnable_update);
    return msgHandlers();
}

TOscRTValViewdisplay::TOscRTValViewdisplay(N_OscRTVal::TOscControl* control, NS_GvxClass::TChildFrame** backRef,
                                           QWidget* parent)
    : NS_GvxClass::TChildFrame(N_OscRTVal::TCFrmMeta::getInst(), backRef, parent)
    , m_control(control)
    , m_canvas(new N_OscRTVal::TLumacet(control))
{
    auto* layout = new QVBoxLayout(this);
    // Zero margins let the canvas fill the whole frame.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_canvas);
    setWndTitle(tr("oscillo scope"));
}

TOscRTValViewdisplay::~TOscRTValViewdisplay()
{
    // Reception stops before deregistration. The registrations are undone only when bind set a
    // device control, and the canvas is finalised last.
    m_control->tmntRecv();
    if (m_devControl) {
        m_devControl->removeRecvObserver_j1939(this);
        m_devControl->removeBscanBusinfoListening(this);
    }
    m_canvas->final();
}

void TOscRTValViewdisplay::bind(TDevControl* devControl)
{
    // devControl is used without a null check.
    m_devControl = devControl;
    m_devControl->insertRecvObserver_j1939(this);
    m_devControl->insertBscanBusinfoListening(this);
}

void TOscRTValViewdisplay::initRecv()
{
    m_control->initRecv();
}

void TOscRTValViewdisplay::tmntRecv(NS_GvxClass::TTskArray*)
{
    // The task array is ignored; stopping is left entirely to the control.
    m_control->tmntRecv();
}

void TOscRTValViewdisplay::retvRecv(NS_Pandrel::TAppcanRawpack const& message)
{
    m_control->retvRecv(message);
}

void TOscRTValViewdisplay::notifyBscanBusinfo(NS_Pandrel::RBscanBusinfoChannel const& info,
                                              NS_Pandrel::TBscanRawpack const& received,
                                              NS_Pandrel::TBscanRawpack const& summary)
{
    m_control->notifyBscanBusinfo(info, received, summary);
}

void TOscRTValViewdisplay::OnAdjustItem(NS_GvxClass::TAction*)
{
    m_canvas->adjustCurveDrawing();
}

void TOscRTValViewdisplay::OnAddItem(NS_GvxClass::TAction*)
{
    // The view is passed as the parent of the item-selection and trigger dialogs.
    m_control->selectApvDetail(this);
}

void TOscRTValViewdisplay::OnFreshWay(NS_GvxClass::TAction*)
{
    m_control->setupTrigMethod(this);
}

void TOscRTValViewdisplay::OnAutoColor(NS_GvxClass::TAction*)
{
    m_canvas->autoColorAdjust();
}

void TOscRTValViewdisplay::OnDiffAxisY(NS_GvxClass::TAction*)
{
    m_canvas->diffAxisY();
}

void TOscRTValViewdisplay::OnExpandAxisY(NS_GvxClass::TAction*)
{
    m_canvas->expandAxisY();
}

void TOscRTValViewdisplay::OnClear(NS_GvxClass::TAction*)
{
    // The points are cleared in the shared control, not in the canvas.
    m_control->clearPoints();
}

} // namespace NS_Brastel
