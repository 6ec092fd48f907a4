#pragma once

#include <gvxclass/application.h>
#include <gvxclass/mainframe.h>

namespace NS_GvxClass {

// The main frame registered with the application object, as the parent of
// the dialogs the framework's widgets open; null without either.
inline QWidget* mainFrameWidget()
{
    TApplication* app = TApplication::inst();
    return app ? app->getMainFrame() : nullptr;
}

} // namespace NS_GvxClass
