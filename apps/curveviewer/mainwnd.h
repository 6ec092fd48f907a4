#pragma once

// Lumacet, the curve viewer: an MDI program that shows saved oscilloscope
// data files read-only, one curve frame per file, with its application
// object, main window and the main window's own child-frame kind.

#include "companion.h"

#include <gvxclass/cfrmmeta.h>
#include <gvxclass/mainwindow.h>

namespace NS_GvxClass {
class TMenu;
}

namespace NS_Lumacet {

class TCurveViewdisplay;

class TApplication : public NS_Companion::TCompanionApp
{
public:
    using TCompanionApp::TCompanionApp;
};

namespace N_MainWnd {

// The main window's kind, in force while no curve frame is active.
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
        CMD_FILE_OPEN = 10004,
        CMD_FILE_SAVE = 10008,
        CMD_AUTO_COLOR = 10100,
        CMD_DIFF_AXIS_Y = 10102,
        CMD_EXPAND_AXIS_Y = 10104,
        CMD_ADJUST_ITEM = 10106,
    };

    explicit TMainWnd(NS_GvxClass::TApplication* app);

    // Shows each start-up argument after the program name.
    void hasReady() override;
    NS_GvxClass::TCFrmMeta* makeCFrmMeta() override;
    NS_GvxClass::TMsgTarget* getMsgTargetForEmptyWorkspace() const override;

    // One data file in a new curve frame (also when it is shown already);
    // a file the view refused (it said why) gets no frame: null.
    TCurveViewdisplay* openCurveView(QString const& path);

    static NS_GvxClass::TMenu* fileMenu();
    static NS_GvxClass::TMenu* helpMenu();

    void OnAbout(NS_GvxClass::TAction* action);
    void OnHelpDocument(NS_GvxClass::TAction* action);
    void OnFileOpen(NS_GvxClass::TAction* action);
};

// How the program starts: icon, translations, name and version (1.00).
NS_Companion::RStartup const& startup();
// The program: start-up, window and event loop.
int runLumacet(int& argc, char** argv);

} // namespace NS_Lumacet
