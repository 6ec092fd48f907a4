#pragma once

// What the database file code shares: showing a failure to the user.

#include <gvxclass/application.h>
#include <gvxclass/mainframe.h>

#include <quillon/msgbox.h>

namespace NS_CANDriver {
namespace N_Candb {

// Through the application when there is one, else the message-box interface.
inline void showError(QString const& text, QWidget* parent, NS_UTLib::TMsgBox::EMsgType type)
{
    if (NS_GvxClass::TApplication* app = NS_GvxClass::TApplication::inst())
        app->showErrMsg(text, parent, type);
    else if (NS_UTLib::TMsgBox::s_inst)
        NS_UTLib::TMsgBox::s_inst->showErrMsg(text, parent, type);
}

// An information for the user, the same way.
inline void showInformation(QString const& text, QWidget* parent)
{
    if (NS_GvxClass::TApplication* app = NS_GvxClass::TApplication::inst())
        app->showInfMsg(text, parent);
    else if (NS_UTLib::TMsgBox::s_inst)
        NS_UTLib::TMsgBox::s_inst->showInfMsg(text, parent);
}

inline QWidget* mainFrame()
{
    NS_GvxClass::TApplication* app = NS_GvxClass::TApplication::inst();
    return app ? app->getMainFrame() : nullptr;
}

} // namespace N_Candb
} // namespace NS_CANDriver
