#pragma once

// What the database file code shares: showing a failure to the user, and
// the one table of the suffixes a database file takes and their forms.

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

// The forms a database file takes, by its lower-cased suffix.
enum class EForm { None, Encrypted, Xml, Dbc, Excel };

// The form of a path by its suffix (any case); None for any other.
EForm formOf(QString const& path);
// The name patterns ("*.qzd") of the suffixes the file dialogs offer, in the
// table's order, joined by blanks: those of one form, or with None all of
// them. The scrambled form is offered by none.
QString patternsOf(EForm form = EForm::None);
// Those suffixes with their dots, for a text that names them:
// ".qzd, .vykcandb, .dbc or .xlsx".
QString offeredSuffixes();

inline QWidget* mainFrame()
{
    NS_GvxClass::TApplication* app = NS_GvxClass::TApplication::inst();
    return app ? app->getMainFrame() : nullptr;
}

} // namespace N_Candb
} // namespace NS_CANDriver
