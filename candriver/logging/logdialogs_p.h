#pragma once

// What the log tool dialogs tell the user and the busy cursor they show,
// through the application object when there is one.

#include <gvxclass/application.h>
#include <quillon/msgbox.h>

#include <QGuiApplication>

namespace NS_CANDriver {
namespace N_Logging {

inline void showErrorOver(QWidget* parent, QString const& text)
{
    if (NS_UTLib::TMsgBox::s_inst != nullptr)
        NS_UTLib::TMsgBox::s_inst->showErrMsg(text, parent, NS_UTLib::TMsgBox::MSG_PLAIN);
}

inline void showInformationOver(QWidget* parent, QString const& text)
{
    if (NS_UTLib::TMsgBox::s_inst != nullptr)
        NS_UTLib::TMsgBox::s_inst->showInfMsg(text, parent);
}

inline void forceBusy()
{
    if (auto* app = NS_GvxClass::TApplication::inst())
        app->forceBusy();
    else
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

inline void cancelBusy()
{
    if (auto* app = NS_GvxClass::TApplication::inst())
        app->cancelBusy();
    else
        QGuiApplication::restoreOverrideCursor();
}

} // namespace N_Logging
} // namespace NS_CANDriver
