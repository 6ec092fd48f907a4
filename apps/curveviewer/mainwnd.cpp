/*
 * Builds the curve viewer's main window and starts the program. With no curve frame open, the
 * window's own kind and message map serve the File and Help menus, where save is mapped with no
 * handler and shown disabled. Each opened file becomes a curve frame, which is discarded when its
 * load fails. runLumacet links in the resources, then hands the start-up record to runCompanion.
 */
#include "mainwnd.h"

#include "companion.h"
#include "curveviewdisplay.h"

#include <gvxclass/action.h>
#include <gvxclass/menu.h>
#include <gvxclass/oscilloview.h>

#include <QPointer>

static void initLumacetResources()
{
    // The resources of a static library are linked in by name.
    Q_INIT_RESOURCE(Lumacet);
}

namespace NS_Lumacet {

namespace N_MainWnd {

TCFrmMeta::TCFrmMeta(QObject* parent)
    : NS_GvxClass::TCFrmMeta(parent)
{
    // The empty workspace's menus: File, the main frame's child list and Help, without Data.
    insertMenu(TMainWnd::fileMenu());
    insertMenu(NS_GvxClass::TApplication::inst()->getMainFrame()->getMenuOfChildList());
    insertMenu(TMainWnd::helpMenu());
    // The actions are those of the menus built above.
    NS_Companion::fillToolBar(insertToolBar(QStringLiteral("main_toolbar")),
                              {TMainWnd::CMD_FILE_OPEN, TMainWnd::CMD_FILE_SAVE});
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
    mapMsg(CMD_FILE_OPEN, &TMainWnd::OnFileOpen, &TMainWnd::OnActionEnable_update);
    // Save needs a curve frame; without one it is shown disabled.
    mapMsg(CMD_FILE_SAVE, nullptr, &TMainWnd::OnActionDisable_update);
    return msgHandlers();
}

TMainWnd::TMainWnd(NS_GvxClass::TApplication* app)
    : TMainWindow(app, NS_GvxClass::POS_DRCT_TOP)
{
}

NS_GvxClass::TMenu* TMainWnd::fileMenu()
{
    static QPointer<NS_GvxClass::TMenu> s_menu;
    if (s_menu)
        return s_menu;
    // Parentless and shared by both kinds; rebuilt only after it has been deleted.
    s_menu = new NS_GvxClass::TMenu(tr("File(&F)"), nullptr);
    NS_Companion::insertEntry(s_menu, CMD_FILE_OPEN, tr("open(&O)"), "file_open");
    NS_Companion::insertEntry(s_menu, CMD_FILE_SAVE, tr("save(&S)"), "file_save");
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
    s_menu->insertSeparator();
    NS_Companion::insertEntry(s_menu, CMD_ABOUT, tr("About(&A)"));
    return s_menu;
}

void TMainWnd::hasReady()
{
    // Frames open only after the base has run, one per start-up argument; a file that fails to
    // load is dropped, and the rest still open.
    TMainWindow::hasReady();
    for (QString const& path : NS_Companion::startupFiles())
        openCurveView(path);
}

NS_GvxClass::TCFrmMeta* TMainWnd::makeCFrmMeta()
{
    return N_MainWnd::TCFrmMeta::instance();
}

NS_GvxClass::TMsgTarget* TMainWnd::getMsgTargetForEmptyWorkspace() const
{
    // With no child frame, the window itself takes the commands.
    return const_cast<TMainWnd*>(this);
}

TCurveViewdisplay* TMainWnd::openCurveView(QString const& path)
{
    auto* frame = new TCurveViewdisplay(path, nullptr, nullptr);
    if (!frame->isLoaded()) {
        // A frame that failed to load never reaches the workspace, and callers get nullptr.
        delete frame;
        return nullptr;
    }
    insertChildFrame(frame);
    frame->makeVisual();
    return frame;
}

void TMainWnd::OnAbout(NS_GvxClass::TAction*)
{
    NS_GvxClass::TApplication::inst()->showInfMsg(NS_Companion::aboutText(), this);
}

void TMainWnd::OnHelpDocument(NS_GvxClass::TAction*)
{
    NS_Companion::openHelpPage(QStringLiteral("Lumacet"), this);
}

void TMainWnd::OnFileOpen(NS_GvxClass::TAction*)
{
    const QString path = NS_GvxClass::TOscilloView::fileOpen();
    // An empty path opens nothing.
    if (!path.isEmpty())
        openCurveView(path);
}

NS_Companion::RStartup const& startup()
{
    // Made once; its translations are installed in list order, and the last two fields set version
    // 1.0.
    static const NS_Companion::RStartup s_startup{
        ":/res/ico/Lumacet.ico",
        {":lang/qt_zh_CN", ":lang/UTLib_chs", ":lang/GvxClass_chs", ":lang/Lumacet_chs"},
        "NS_Lumacet::TMainWnd",
        "Lumacet",
        1,
        0};
    return s_startup;
}

int runLumacet(int& argc, char** argv)
{
    // Resources come first, because runCompanion loads the icon and translations from them.
    initLumacetResources();
    return NS_Companion::runCompanion<TApplication, TMainWnd>(argc, argv, startup());
}

} // namespace NS_Lumacet
