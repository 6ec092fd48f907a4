/*
 * Builds the database editor's main window: the shared File and Help menus, the window's own frame
 * kind, its message map, the opening of edit frames and the check on exit. It also provides the
 * start-up description that runMorsquet hands to NS_Companion::runCompanion. While the workspace
 * is empty, commands reach this window's map. Only New, Open, About and Help act there; Import,
 * Save and Save As are disabled until an edit frame handles them. New and Open both go through
 * newFrame, and Open then loads the chosen file into that frame.
 */
#include "mainwnd.h"

#include "companion.h"
#include "editviewdisplay.h"

#include <gvxclass/action.h>
#include <gvxclass/menu.h>

#include <bexwall/poolphyval.h>

#include <QCloseEvent>
#include <QPointer>

// Q_INIT_RESOURCE cannot be used inside a namespace. It is therefore wrapped in a function at
// global scope and called from runMorsquet before the application starts.
static void initMorsquetResources()
{
    // The resources of a static library are linked in by name.
    Q_INIT_RESOURCE(Morsquet);
}

namespace NS_Morsquet {

namespace N_MainWnd {

TCFrmMeta::TCFrmMeta(QObject* parent)
    : NS_GvxClass::TCFrmMeta(parent)
{
    // The main window's kind shows the same menus as the edit frames' kind, with the main frame's
    // child-window list between them, and a toolbar of the same commands.
    insertMenu(TMainWnd::fileMenu());
    insertMenu(NS_GvxClass::TApplication::inst()->getMainFrame()->getMenuOfChildList());
    insertMenu(TMainWnd::helpMenu());
    // The actions are those of the menus built above.
    NS_Companion::fillToolBar(insertToolBar(QStringLiteral("main_toolbar")),
                              {TMainWnd::CMD_FILE_NEW, TMainWnd::CMD_FILE_OPEN, 0, TMainWnd::CMD_FILE_SAVE, 0});
}

TCFrmMeta* TCFrmMeta::instance()
{
    return NS_Companion::kindOf<TCFrmMeta>();
}

} // namespace N_MainWnd

GVX_IMPLEMENT_MSGMAP(TMainWnd, NS_GvxClass::TMainWindow)

TMainWnd::TMsgHandlerTable const& TMainWnd::_init_msg_handlers()
{
    mapMsg(CMD_ABOUT, &TMainWnd::OnAbout, &TMainWnd::OnActionEnable_update);
    mapMsg(CMD_HELP_DOCUMENT, &TMainWnd::OnHelpDocument, &TMainWnd::OnActionEnable_update);
    mapMsg(CMD_FILE_NEW, &TMainWnd::OnFileNew, &TMainWnd::OnActionEnable_update);
    mapMsg(CMD_FILE_OPEN, &TMainWnd::OnFileOpen, &TMainWnd::OnActionEnable_update);
    // A null handler with the disable updater greys these commands out here; TEditViewdisplay maps
    // them to its own handlers.
    mapMsg(CMD_FILE_IMPORT, nullptr, &TMainWnd::OnActionDisable_update);
    mapMsg(CMD_FILE_SAVE, nullptr, &TMainWnd::OnActionDisable_update);
    mapMsg(CMD_FILE_SAVE_AS, nullptr, &TMainWnd::OnActionDisable_update);
    return msgHandlers();
}

TMainWnd::TMainWnd(NS_GvxClass::TApplication* app)
    : TMainWindow(app, NS_GvxClass::POS_DRCT_TOP)
{
}

NS_GvxClass::TMenu* TMainWnd::fileMenu()
{
    // A QPointer resets to null if the menu is deleted, so the next call builds a fresh menu
    // instead of returning a dangling pointer. The menu has no parent.
    static QPointer<NS_GvxClass::TMenu> s_menu;
    if (s_menu)
        return s_menu;
    s_menu = new NS_GvxClass::TMenu(tr("File(&F)"), nullptr);
    NS_Companion::insertEntry(s_menu, CMD_FILE_NEW, tr("new db(&N)"), "file_new");
    NS_Companion::insertEntry(s_menu, CMD_FILE_OPEN, tr("open db(&O)"), "file_open");
    NS_Companion::insertEntry(s_menu, CMD_FILE_IMPORT, tr("import db(&I)"));
    s_menu->insertSeparator();
    NS_Companion::insertEntry(s_menu, CMD_FILE_SAVE, tr("save(&S)"), "file_save");
    NS_Companion::insertEntry(s_menu, CMD_FILE_SAVE_AS, tr("save as(&A)"));
    s_menu->insertSeparator();
    NS_Companion::insertQuit(s_menu);
    return s_menu;
}

NS_GvxClass::TMenu* TMainWnd::helpMenu()
{
    static QPointer<NS_GvxClass::TMenu> s_menu;
    if (s_menu)
        return s_menu;
    s_menu = new NS_GvxClass::TMenu(tr("Help(&H)"), nullptr);
    NS_Companion::insertEntry(s_menu, CMD_HELP_DOCUMENT, tr("Document(&D)"), "help");
    NS_Companion::insertEntry(s_menu, CMD_ABOUT, tr("About(&A)"));
    return s_menu;
}

void TMainWnd::hasReady()
{
    // The base class runs first. Each start-up file then opens in its own frame, and a file that
    // fails to load still gets a frame titled with its path.
    TMainWindow::hasReady();
    for (QString const& path : NS_Companion::startupFiles())
        openDatabase(path);
    showAsMaxwnd();
}

NS_GvxClass::TCFrmMeta* TMainWnd::makeCFrmMeta()
{
    return N_MainWnd::TCFrmMeta::instance();
}

NS_GvxClass::TMsgTarget* TMainWnd::getMsgTargetForEmptyWorkspace() const
{
    // Returning the window itself makes its own message map serve commands while no child frame
    // exists.
    return const_cast<TMainWnd*>(this);
}

TEditViewdisplay* TMainWnd::newFrame()
{
    // No back-reference and no parent are given; insertChildFrame places the frame in the
    // workspace before it is made visible.
    auto* frame = new TEditViewdisplay(nullptr, nullptr);
    insertChildFrame(frame);
    frame->makeVisual();
    return frame;
}

TEditViewdisplay* TMainWnd::openDatabase(QString const& path)
{
    // The frame is made visible before loading, so a failed load leaves an empty frame titled with
    // the path rather than no frame at all.
    TEditViewdisplay* frame = newFrame();
    frame->loadFile(path);
    return frame;
}

void TMainWnd::OnAbout(NS_GvxClass::TAction*)
{
    NS_GvxClass::TApplication::inst()->showInfMsg(NS_Companion::aboutText(), this);
}

void TMainWnd::OnHelpDocument(NS_GvxClass::TAction*)
{
    NS_Companion::openHelpPage(QStringLiteral("Morsquet"), this);
}

void TMainWnd::OnFileNew(NS_GvxClass::TAction*)
{
    newFrame();
}

void TMainWnd::OnFileOpen(NS_GvxClass::TAction*)
{
    const QString path = NS_CANDriver::TPoolPhyvalDetail::showOpenDialog(this);
    // An empty path means the dialog was cancelled, and nothing opens.
    if (!path.isEmpty())
        openDatabase(path);
}

void TMainWnd::closeEvent(QCloseEvent* event)
{
    // Example: with three frames of which two are modified, the prompt reads "2 file
    // modified,..."; with none modified, the window closes without a prompt.
    int modified = 0;
    for (NS_GvxClass::TChildFrame const* frame : listOfChildFrameAll()) {
        if (frame->isWndModified())
            ++modified;
    }
    if (modified > 0 && !NS_GvxClass::TApplication::inst()->showCfmMsg(
                            tr("%1 file modified,but not save,are you sure exit?").arg(modified), this)) {
        // Ignoring the event keeps the window and every frame open.
        event->ignore();
        return;
    }
    TMainWindow::closeEvent(event);
}

NS_Companion::RStartup const& startup()
{
    // The translation resources are listed in the order runCompanion receives them. The icon, the
    // main window's class name as a string, the program name and the two version numbers sit
    // around that list.
    static const NS_Companion::RStartup s_startup{":/res/ico/Morsquet.ico",
                                                  {":lang/qt_zh_CN", ":lang/UTLib_chs", ":lang/GvxClass_chs",
                                                   ":lang/Nuvarix_chs", ":lang/CANDriver_chs", ":lang/Morsquet_chs"},
                                                  "NS_Morsquet::TMainWnd",
                                                  "Morsquet",
                                                  1,
                                                  1};
    return s_startup;
}

int runMorsquet(int& argc, char** argv)
{
    initMorsquetResources();
    return NS_Companion::runCompanion<TApplication, TMainWnd>(argc, argv, startup());
}

} // namespace NS_Morsquet
