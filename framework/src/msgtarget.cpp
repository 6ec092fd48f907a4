/*
 * A base for objects that receive actions. A target may belong to a TCFrmMeta kind, and
 * setActvTarget makes it both that kind's message target and the main frame's current kind, or
 * gives both up. The handler hooks report nothing handled unless a derived target overrides them.
 */
#include <gvxclass/msgtarget.h>

#include <gvxclass/action.h>
#include <gvxclass/application.h>
#include <gvxclass/cfrmmeta.h>
#include <gvxclass/mainframe.h>

namespace NS_GvxClass {

unsigned int msgCmdID(TAction const* action)
{
    return action->getCmdID();
}

TMsgTarget::TMsgTarget(TCFrmMeta* kind)
    : m_frmMeta(kind)
{
}

TMsgTarget::~TMsgTarget()
{
    // On destruction the target is taken off the application's post-event targets, if an
    // application still exists.
    if (TApplication* app = TApplication::inst())
        app->removeMsgTargetOfPostEventTarget(this);
}

QString TMsgTarget::getTitle() const
{
    return QString();
}

void TMsgTarget::setActvTarget(bool active)
{
    TCFrmMeta* const kind = m_frmMeta;
    if (!kind)
        return;
    TApplication* app = TApplication::inst();
    TMainFrame* const frame = app ? app->getMainFrame() : nullptr;
    const bool isCurrent = frame && frame->getFrmMetaCRT() == kind;

    if (active) {
        const bool isTarget = kind->getMsgTarget() == this;
        // If this is already the target and the kind is already current, nothing happens. The
        // toolbar is refreshed only when the target changes, while kind->update runs on every
        // other activation.
        if (isTarget && isCurrent)
            return;
        if (!isTarget) {
            kind->setMsgTarget(this);
            kind->freshToolBarVisual();
        }
        if (!isCurrent && frame)
            frame->setFrmMetaCRT(kind);
        kind->update();
        return;
    }

    // Deactivation clears both the target and the current kind only while this object holds its
    // kind and that kind is current. Otherwise nothing changes.
    if (isCurrent && kind->getMsgTarget() == this) {
        kind->setMsgTarget(nullptr);
        frame->setFrmMetaCRT(nullptr);
    }
}

bool TMsgTarget::isVslToolBarRequest(TToolBar const*) const
{
    return true;
}

bool TMsgTarget::handleMessage(TAction*)
{
    return false;
}

bool TMsgTarget::updateMessage(TAction*)
{
    return false;
}

void TMsgTarget::updateMessageEx(TCFrmMeta*) {}

void TMsgTarget::OnActionEnable_update(TAction* action)
{
    action->setEnabled(true);
}

void TMsgTarget::OnActionDisable_update(TAction* action)
{
    action->setEnabled(false);
}

} // namespace NS_GvxClass
