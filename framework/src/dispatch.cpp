/*
 * Free functions that route commands to the main frame, to a message target directly, or through
 * the application's event queue. The calls that need the main frame quietly do nothing when there
 * is no application or no main frame.
 */
#include <gvxclass/dispatch.h>

#include <gvxclass/action.h>
#include <gvxclass/application.h>
#include <gvxclass/event.h>
#include <gvxclass/mainframe.h>

namespace NS_GvxClass {

namespace {

TMainFrame* mainFrame()
{
    TApplication* app = TApplication::inst();
    return app ? app->getMainFrame() : nullptr;
}

} // namespace

void gvx_dispatch_message(unsigned int cmdID, bool now)
{
    if (TMainFrame* frame = mainFrame())
        frame->dispatch(cmdID, now);
}

void gvx_dispatch_message_ext(void* userObject, unsigned int cmdID)
{
    if (TMainFrame* frame = mainFrame())
        frame->dispatch(userObject, cmdID);
}

bool gvx_dispatch_message_to_handler(TAction* action, TMsgTarget* target)
{
    // This call and gvx_dispatch_message_to_target_handler do the same thing; they differ only in
    // argument order.
    return target->handleMessage(action);
}

bool gvx_dispatch_message_to_updater(TAction* action, TMsgTarget* target)
{
    return target->updateMessage(action);
}

bool gvx_dispatch_message_to_target_handler(TMsgTarget* target, TAction* action)
{
    return target->handleMessage(action);
}

void gvx_dispatch_message_to_handler_by_postmethod(unsigned int cmdID, void* userObject, TMsgTarget* target)
{
    // The event is posted, so the target handles it later from the event loop, not during this
    // call. Qt takes ownership of a posted event. With no application object nothing is posted.
    if (TApplication* app = TApplication::inst())
        QCoreApplication::postEvent(app, new TEvtCmdPostToTarget(target, userObject, cmdID));
}

void gvx_update_action(unsigned int cmdID, bool enabled)
{
    TAction::update(cmdID, enabled);
}

void gvx_update_action(unsigned int cmdID)
{
    TAction::update(cmdID);
}

// freshVisual is passed unchanged to the main frame.
void gvx_update_tool_factors(bool freshVisual)
{
    if (TMainFrame* frame = mainFrame())
        frame->updateToolFactors(freshVisual);
}

} // namespace NS_GvxClass
