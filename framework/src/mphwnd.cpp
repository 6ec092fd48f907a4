/*
 * A main frame whose central widget is a TMphControl: the activity calls are passed straight to
 * that control, and actions reach it before the frame's own handlers. The frame keeps no child
 * frames and shows no status bar or status hints, so those overrides do nothing, and the style
 * menu also serves as the child list menu.
 */
#include <gvxclass/mphwnd.h>

#include <gvxclass/menu.h>
#include <gvxclass/mphcontrol.h>

namespace NS_GvxClass {

TMphWnd::TMphWnd(TApplication* app)
    : TMainFrame(app)
{
    m_pMphControl = new TMphControl(this);
    setCentralWidget(m_pMphControl);
    installStyleMenu(new TMenu(tr("SYTLE(&W)"), this), tr("Blue style"));
}

void TMphWnd::appendActivity(TMphActivity_toplay* activity)
{
    m_pMphControl->appendActivity(activity);
}

void TMphWnd::appendActivity(TMphActivity_sublay* activity)
{
    m_pMphControl->appendActivity(activity);
}

void TMphWnd::removeActivity(TMphActivity_sublay* activity)
{
    m_pMphControl->removeActivity(activity);
}

void TMphWnd::showActivity(TMphActivity* activity)
{
    m_pMphControl->showActivity(activity);
}

void TMphWnd::notifyActivityAppendFinished()
{
    m_pMphControl->notifyActivityAppendFinished();
}

// Actions go first to the control and then to this frame's handleMessage. defaultMessageHandler
// runs only when neither of them reports the action handled.
void TMphWnd::dispatch(TAction* action)
{
    // The handler may delete the action: nothing touches it after a step
    // that handled it.
    if (m_pMphControl->handleMessage(action))
        return;
    if (handleMessage(action))
        return;
    defaultMessageHandler(action);
}

void TMphWnd::update(TAction* action)
{
    // The frame's own updateMessage runs only when the control leaves the action unhandled.
    if (!m_pMphControl->updateMessage(action))
        updateMessage(action);
}

bool TMphWnd::shouldVslCstatusbar() const
{
    return false;
}

void TMphWnd::statusMsghint(QString const&) {}

void TMphWnd::insertChildFrame(TChildFrame*) {}

void TMphWnd::removeChildFrame(TChildFrame const*) {}

void TMphWnd::closeChildFrame(TChildFrame*) {}

TMenu* TMphWnd::getMenuOfChildList() const
{
    return getStyleMenu();
}

void TMphWnd::setActvNextTarget()
{
    setOwnKindCurrent();
}

} // namespace NS_GvxClass
