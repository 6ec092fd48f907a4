#pragma once

// Morsquet, the CAN-database editor: an MDI program with one edit frame per
// open database, its application object, main window and the main window's
// own child-frame kind.

#include "companion.h"

#include <gvxclass/cfrmmeta.h>
#include <gvxclass/mainwindow.h>

namespace NS_GvxClass {
class TMenu;
}

namespace NS_Morsquet {

class TEditViewdisplay;

class TApplication : public NS_Companion::TCompanionApp
{
public:
    using TCompanionApp::TCompanionApp;
};

namespace N_MainWnd {

// The main window's kind, in force while no edit frame is active.
class TCFrmMeta : public NS_GvxClass::TCFrmMeta
{
    Q_OBJECT

public:
    explicit TCFrmMeta(QObject* parent);
    static TCFrmMeta* instance();
};

} // namespace N_MainWnd

class TMainWnd : public NS_GvxClass::TMainWindow
{
    Q_OBJECT
    GVX_DECLARE_MSGMAP(TMainWnd)

public:
    enum ECmdID : unsigned int {
        CMD_ABOUT = 10001,
        CMD_HELP_DOCUMENT = 10002,
        CMD_FILE_NEW = 10003,
        CMD_FILE_OPEN = 10004,
        CMD_FILE_IMPORT = 10006,
        CMD_FILE_SAVE = 10010,
        CMD_FILE_SAVE_AS = 10012,
    };

    explicit TMainWnd(NS_GvxClass::TApplication* app);

    // Opens each start-up argument after the program name, then shows the
    // window maximised.
    void hasReady() override;
    NS_GvxClass::TCFrmMeta* makeCFrmMeta() override;
    NS_GvxClass::TMsgTarget* getMsgTargetForEmptyWorkspace() const override;

    // One database file in a new edit frame (also when it is open already).
    TEditViewdisplay* openDatabase(QString const& path);

    // The menus every kind of the program shows, built once.
    static NS_GvxClass::TMenu* fileMenu();
    static NS_GvxClass::TMenu* helpMenu();

    void OnAbout(NS_GvxClass::TAction* action);
    void OnHelpDocument(NS_GvxClass::TAction* action);
    void OnFileNew(NS_GvxClass::TAction* action);
    void OnFileOpen(NS_GvxClass::TAction* action);

protected:
    // Asks once when frames hold unsaved changes; saves nothing.
    void closeEvent(QCloseEvent* event) override;

private:
    TEditViewdisplay* newFrame();
};

// How the program starts: icon, translations, name and version (1.10).
NS_Companion::RStartup const& startup();
// The program: start-up, window and event loop.
int runMorsquet(int& argc, char** argv);

} // namespace NS_Morsquet
