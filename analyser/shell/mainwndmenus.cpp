// The main window's child-frame kind and the menus the analyser's kinds
// share. Each menu is built once per process and kept (without parent, so
// the same menu serves every kind and every main frame).

#include "shell/commandids.h"
#include "shell/mainwnd.h"
#include "views/dataflowview.h"
#include "views/datatxmodel.h"
#include "views/phyvalview.h"

#include <gvxclass/action.h>
#include <gvxclass/application.h>
#include <gvxclass/mainframe.h>
#include <gvxclass/menu.h>
#include <gvxclass/toolbar.h>

#include <quillon/imgconvert.h>

#include <QPointer>

using NS_GvxClass::TAction;
using NS_GvxClass::TMenu;

namespace NS_Brastel {

namespace {

// Loads the named icon from the program's Qt resources through the image helper.
QIcon icon(char const* name)
{
    return NS_UTLib::TImgConvert::buildICONFrmQRC(QLatin1String(name));
}

QWidget* mainFrame()
{
    // Null when there is no application object or it has no main frame; each caller checks before
    // using it.
    NS_GvxClass::TApplication* app = NS_GvxClass::TApplication::inst();
    return app ? app->getMainFrame() : nullptr;
}

// One entry: the id, its text in the main window's context and its icon.
void entry(TMenu* menu, unsigned int id, QString const& text, char const* iconName = nullptr)
{
    QAction* action = menu->insertAction(id, text);
    // Entries given no icon name get no icon set here.
    if (iconName)
        action->setIcon(icon(iconName));
}

} // namespace

namespace N_MainWnd {

TCFrmMeta::TCFrmMeta(QObject* parent)
    : NS_GvxClass::TCFrmMeta(parent)
{
    // The order of insertion is the menu bar's order: File, system, the frame's window list (only
    // when the main frame is a TMainFrame) and Help.
    insertToolBar(QStringLiteral("main_toolbar"));
    insertMenu(TMainWnd::menuFile());
    insertMenu(TMainWnd::menuSystem());
    if (auto* frame = qobject_cast<NS_GvxClass::TMainFrame*>(mainFrame()))
        insertMenu(frame->getMenuOfChildList());
    insertMenu(TMainWnd::menuHelp());
    // The bar inserted above is the kind's first tool bar; its buttons are looked up by command id
    // only after the File and system menus were built, so the buttons share those menus' actions.
    NS_GvxClass::TToolBar* bar = listOfToolBar().value(0);
    bar->insertAction(TAction::getAction(CMD_DEV_START));
    bar->insertAction(TAction::getAction(CMD_DEV_STOP));
    bar->insertSeparator();
    bar->insertAction(TAction::getAction(CMD_IMPORT_CANDB));
}

TCFrmMeta* TCFrmMeta::instance()
{
    // The kind holds tool bars of its main frame: it goes with that frame.
    static QPointer<TCFrmMeta> s_kind;
    static QPointer<QWidget> s_frame;
    // A new kind is made when the old one went with its frame (the QPointer is then null) or when
    // the application's main frame is no longer the one it was made for; after frame A closes and
    // frame B opens, the next call builds a kind for B, while a kind still held by a live older
    // frame stays with it.
    if (!s_kind || s_frame != mainFrame()) {
        s_frame = mainFrame();
        // Parented to the frame when there is one, else to the application object, so the QPointer
        // goes null when that owner is deleted.
        s_kind = new TCFrmMeta(s_frame ? static_cast<QObject*>(s_frame.data()) : NS_GvxClass::TApplication::inst());
    }
    return s_kind;
}

} // namespace N_MainWnd

// Built on the first call with the project commands, the database commands and the quit action in
// separated groups; later calls return the same menu.
TMenu* TMainWnd::menuFile()
{
    static QPointer<TMenu> s_menu;
    // A QPointer rather than a raw pointer: if the menu is ever deleted, the next call builds it
    // again instead of returning a dangling one.
    if (s_menu)
        return s_menu;
    s_menu = new TMenu(tr("File(&F)"), nullptr);
    entry(s_menu, CMD_NEW_CONFIG, tr("new configuration(&N)"), "file_new");
    entry(s_menu, CMD_OPEN_CONFIG, tr("open configuration(&O)"), "file_open");
    s_menu->insertSeparator();
    entry(s_menu, CMD_SAVE_CONFIG, tr("save configuration(&S)"), "file_save");
    entry(s_menu, CMD_SAVE_CONFIG_AS, tr("save configuration as(&A)"));
    s_menu->insertSeparator();
    entry(s_menu, CMD_CLOSE_CONFIG, tr("close configuration(&X)"));
    s_menu->insertSeparator();
    entry(s_menu, CMD_IMPORT_CANDB, tr("import candb(&I)"), "database");
    entry(s_menu, CMD_SYNC_SAVE_CANDB, tr("sync save candb"), "sync_save");
    s_menu->insertSeparator();
    entry(s_menu, CMD_SAVE_CANDB_AS, tr("save candb as"));
    s_menu->insertSeparator();
    // Quit is the library's shared action, not one made by id; it is added as it is, with its icon
    // set here.
    TAction* quit = TAction::getQuitAction();
    quit->setIcon(icon("exit"));
    s_menu->insertAction(quit);
    return s_menu;
}

TMenu* TMainWnd::menuSystem()
{
    static QPointer<TMenu> s_menu;
    if (s_menu)
        return s_menu;
    s_menu = new TMenu(tr("system(&S)"), nullptr);
    entry(s_menu, CMD_DEV_START, tr("dev start(&B)"), "system_start");
    entry(s_menu, CMD_DEV_STOP, tr("dev stop(&E)"), "system_stop");
    return s_menu;
}

TMenu* TMainWnd::menuHelp()
{
    static QPointer<TMenu> s_menu;
    if (s_menu)
        return s_menu;
    s_menu = new TMenu(tr("Help(&H)"), nullptr);
    entry(s_menu, CMD_HELP_DOCUMENT, tr("Help document(&H)"), "help");
    entry(s_menu, CMD_INSTALL_DRIVER, tr("install driver(&I)"), "driver");
    s_menu->insertSeparator();
    entry(s_menu, CMD_ABOUT, tr("About(&A)"));
    return s_menu;
}

TMenu* TMainWnd::menuDataFlow()
{
    static QPointer<TMenu> s_menu;
    if (s_menu)
        return s_menu;
    using TView = TDataFlowViewdisplay;
    // Entry texts are translated in the view's context, so they share that view's translations,
    // while the menu title uses this class's.
    auto text = [](char const* source) {
        return QCoreApplication::translate("NS_Brastel::TDataFlowViewdisplay", source);
    };
    // Returns the action so that the caller can add an icon, as the freeze entry does; no checked
    // state is set here.
    auto checkable = [](TMenu* menu, unsigned int id, QString const& label) {
        QAction* action = menu->insertAction(id, label);
        action->setCheckable(true);
        return action;
    };
    s_menu = new TMenu(tr("Data(&D)"), nullptr);
    entry(s_menu, TView::CMD_MONITOR_ID_SETTING, text("Monitor id setting(&O)"), "item_adjust");
    entry(s_menu, TView::CMD_BUF_SETTING, text("Buf setting(&B)"), "buffer");
    s_menu->insertSeparator();
    checkable(s_menu, TView::CMD_SHOW_ASCII, text("show ascii(&T)"));
    checkable(s_menu, TView::CMD_ABS_TIME, text("abs time(&M)"));
    checkable(s_menu, TView::CMD_RELATIVE_TIME, text("relative time(&L)"));
    s_menu->insertSeparator();
    checkable(s_menu, TView::CMD_FREEZE, text("Freeze display(&F)"))->setIcon(icon("freeze"));
    entry(s_menu, TView::CMD_CLEAR, text("Clear(&X)"), "clear");
    return s_menu;
}

TMenu* TMainWnd::menuDataTx()
{
    static QPointer<TMenu> s_menu;
    if (s_menu)
        return s_menu;
    using TModel = N_DataTx::TTMdataDetail;
    auto text = [](char const* source) {
        return QCoreApplication::translate("NS_Brastel::TDataTxViewdisplay", source);
    };
    // The transmit commands are the model's ids, but their texts use the view's translation
    // context.
    s_menu = new TMenu(tr("Data(&D)"), nullptr);
    entry(s_menu, TModel::CMD_TRST, text("Trst(&X)"), "send");
    s_menu->insertSeparator();
    entry(s_menu, TModel::CMD_NEW, text("New(&N)"), "add");
    entry(s_menu, TModel::CMD_NEW_FROM_PROJECT_DB, text("new item from project db(&I)"));
    entry(s_menu, TModel::CMD_INSERT, text("Insert(&I)"));
    entry(s_menu, TModel::CMD_COPY_INSERT, text("Copy and insert(&Y)"));
    s_menu->insertSeparator();
    entry(s_menu, TModel::CMD_ENABLE_ALL, text("Enable all(&A)"), "actv_view_white");
    entry(s_menu, TModel::CMD_DISABLE_ALL, text("Disable all(&L)"), "forbidden");
    entry(s_menu, TModel::CMD_SORT, text("Sort(&S)"), "sort_inc");
    s_menu->insertSeparator();
    entry(s_menu, TModel::CMD_DEL, text("DEL(&D)"), "delete");
    entry(s_menu, TModel::CMD_CLEAR, text("Clear(&X)"), "clear");
    return s_menu;
}

TMenu* TMainWnd::menuPhyvalDetail()
{
    static QPointer<TMenu> s_menu;
    if (s_menu)
        return s_menu;
    using TView = TPhyvalDetailViewdisplay;
    auto text = [](char const* source) {
        return QCoreApplication::translate("NS_Brastel::TPhyvalDetailViewdisplay", source);
    };
    // Unlike the trace menu's helper, this one always sets an icon and returns nothing.
    auto checkable = [](TMenu* menu, unsigned int id, QString const& label, char const* iconName) {
        QAction* action = menu->insertAction(id, label);
        action->setCheckable(true);
        action->setIcon(icon(iconName));
    };
    s_menu = new TMenu(tr("Data(&D)"), nullptr);
    entry(s_menu, TView::CMD_FRESH_PERIOD, text("Fresh period(&T)"));
    s_menu->insertSeparator();
    entry(s_menu, TView::CMD_EXPAND_ITEMS, text("Expand itmes(&E)"), "expand");
    entry(s_menu, TView::CMD_COLLAPSE_ITEMS, text("Collapse itmes(&C)"), "collapse");
    entry(s_menu, TView::CMD_INC_SORT, text("inc sort by CAN id(&I)"), "sort_inc");
    entry(s_menu, TView::CMD_DEC_SORT, text("dec sort by CAN id(&D)"), "sort_dec");
    checkable(s_menu, TView::CMD_GROUP_BY_CHANNEL, text("group by channel(&G)"), "group_by_channel");
    checkable(s_menu, TView::CMD_GROUP_BY_DRCT, text("group by drct(&R)"), "group_by_drct");
    s_menu->insertSeparator();
    checkable(s_menu, TView::CMD_FREEZE, text("Freeze display(&F)"), "freeze");
    entry(s_menu, TView::CMD_CLEAR, text("Clear(&X)"), "clear");
    return s_menu;
}

TMenu* TMainWnd::menuOscRTVal()
{
    static QPointer<TMenu> s_menu;
    if (s_menu)
        return s_menu;
    // Unlike the other shared menus, this one is parented to the main frame when there is one, so
    // it is deleted with that frame and the QPointer makes the next call build a new one.
    s_menu = new TMenu(tr("Data(&D)"), mainFrame());
    entry(s_menu, CMD_OSC_ADJUST_ITEM, tr("adjust item(O)"), "item_adjust");
    entry(s_menu, CMD_OSC_ADD_ITEM, tr("add item(A)"), "add");
    entry(s_menu, CMD_OSC_FRESH_WAY, tr("Fresh way(E)"), "sampling");
    s_menu->insertSeparator();
    entry(s_menu, CMD_OSC_AUTO_COLOR, tr("Auto color adjust"), "auto_color");
    entry(s_menu, CMD_OSC_DIFF_AXIS_Y, tr("diff axis y"), "div_curve");
    entry(s_menu, CMD_OSC_EXPAND_AXIS_Y, tr("expand axis y"), "expand_axis");
    s_menu->insertSeparator();
    entry(s_menu, CMD_OSC_CLEAR, tr("clear(&X)"), "clear");
    return s_menu;
}

void TMainWnd::fillViewKind(NS_GvxClass::TCFrmMeta* kind, QString const& toolBar, TMenu* dataMenu,
                            std::initializer_list<unsigned int> tools)
{
    // The bar is made first but filled last, after the menus exist.
    NS_GvxClass::TToolBar* bar = kind->insertToolBar(toolBar, nullptr);
    kind->insertMenu(menuFile());
    if (dataMenu)
        kind->insertMenu(dataMenu);
    kind->insertMenu(menuSystem());
    // The window list comes from the main frame itself and is left out when that frame is not a
    // TMainFrame.
    if (auto* frame = qobject_cast<NS_GvxClass::TMainFrame*>(mainFrame()))
        kind->insertMenu(frame->getMenuOfChildList());
    kind->insertMenu(menuHelp());
    // The actions are those of the menus above.
    for (unsigned int const id : tools) {
        // Zero is a separator; an id with no registered action is skipped without a message.
        // Example: {CMD_DEV_START, 0, CMD_IMPORT_CANDB} gives start, a separator, then import.
        if (id == 0)
            bar->insertSeparator();
        else if (TAction* action = TAction::getAction(id))
            bar->insertAction(action);
    }
}

} // namespace NS_Brastel
