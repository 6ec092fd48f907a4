/*
 * Fills the message maps of the two demo views. Trace start gets a command handler that counts
 * starts and an update handler that enables it. Trace clear and both plot commands get update
 * handlers only, with nullptr as their command handler.
 */
#include "demowindow.h"

namespace demo {

GVX_IMPLEMENT_MSGMAP(TraceView, NS_GvxClass::TChildFrame)

TraceView::TMsgHandlerTable const& TraceView::_init_msg_handlers()
{
    mapMsg(ID_TRACE_START, &TraceView::OnStart, &TraceView::OnStart_update);
    mapMsg(ID_TRACE_CLEAR, nullptr, &TraceView::OnActionDisable_update);
    return msgHandlers();
}

GVX_IMPLEMENT_MSGMAP(PlotView, NS_GvxClass::TChildFrame)

PlotView::TMsgHandlerTable const& PlotView::_init_msg_handlers()
{
    mapMsg(ID_PLOT_ZOOM, nullptr, &PlotView::OnActionEnable_update);
    mapMsg(ID_PLOT_FIT, nullptr, &PlotView::OnActionEnable_update);
    return msgHandlers();
}

} // namespace demo
