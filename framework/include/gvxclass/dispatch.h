#pragma once

// Firing and refreshing commands by id from anywhere in the GUI thread; each
// goes through the main frame registered with the application object.

namespace NS_GvxClass {

class TAction;
class TMsgTarget;

// Runs the command now (true) or after the events already pending (false).
void gvx_dispatch_message(unsigned int cmdID, bool now);
// Runs the command now with a user object the handler can read.
void gvx_dispatch_message_ext(void* userObject, unsigned int cmdID);
bool gvx_dispatch_message_to_handler(TAction* action, TMsgTarget* target);
bool gvx_dispatch_message_to_updater(TAction* action, TMsgTarget* target);
bool gvx_dispatch_message_to_target_handler(TMsgTarget* target, TAction* action);
// Posts the command to one target; it is dropped when the target is no
// longer registered with the application at delivery.
void gvx_dispatch_message_to_handler_by_postmethod(unsigned int cmdID, void* userObject, TMsgTarget* target);
void gvx_update_action(unsigned int cmdID, bool enabled);
void gvx_update_action(unsigned int cmdID);
void gvx_update_tool_factors(bool freshVisual);

} // namespace NS_GvxClass
