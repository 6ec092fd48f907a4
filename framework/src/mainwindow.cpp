/*
 * Main window whose central frame holds the child frames; child-frame and tool-docking calls are
 * passed straight to it. The window menu carries the layout commands, a style submenu and
 * close-all, and each command has an update handler. The layout commands are enabled only while
 * child frames exist. When a next target is needed, the active child frame comes first, then a
 * target for an empty workspace, then the window's own kind.
 */
#include <gvxclass/mainwindow.h>

#include <gvxclass/action.h>
#include <gvxclass/application.h>
#include <gvxclass/cfrmmeta.h>
#include <gvxclass/childframe.h>
#include <gvxclass/menu.h>

#include <quillon/conversions.h>

#include <QCloseEvent>

namespace NS_GvxClass {

namespace {

QIcon menuIcon(char const* name)
{
    return QIcon(QStringLiteral(":menu/res/png/%1").arg(QLatin1String(name)));
}

} // namespace

GVX_IMPLEMENT_MSGMAP(TMainWindow, TMainFrame)

TMainWindow::TMsgHandlerTable const& TMainWindow::_init_msg_handlers()
{
    // Each window command is paired with an update handler that sets its enabled or checked state.
    mapMsg(TAction::CMD_CHILD_TILE_VERTICAL, &TMainWindow::OnChildTileVertical,
           &TMainWindow::OnChildTileVertical_update);
    mapMsg(TAction::CMD_CHILD_TILE_HORIZONTAL, &TMainWindow::OnChildTileHorizontal,
           &TMainWindow::OnChildTileHorizontal_update);
    mapMsg(TAction::CMD_CHILD_CASCADE, &TMainWindow::OnChildCascade, &TMainWindow::OnChildCascade_update);
    mapMsg(TAction::CMD_CHILD_TILE_BOX, &TMainWindow::OnChildTileBoxLayout, &TMainWindow::OnChildTileBoxLayout_update);
    mapMsg(TAction::CMD_CHILD_VISUAL, &TMainWindow::OnChildVisual, &TMainWindow::OnChildVisual_update);
    mapMsg(TAction::CMD_CHILD_CLOSE, &TMainWindow::OnChildClose, &TMainWindow::OnChildClose_update);
    mapMsg(TAction::CMD_CHILD_CLOSE_ALL, &TMainWindow::OnChildCloseAll, &TMainWindow::OnChildCloseAll_update);
    return msgHandlers();
}

TMainWindow::TMainWindow(TApplication* app, EPosDrct tabPosition)
    : TMainFrame(app)
{
    m_pCentralFrame = new TCentralFrame(this, tabPosition);
    setCentralWidget(m_pCentralFrame);

    // The menu has no parent, so the destructor deletes it.
    m_pWndMenu = new TMenu(tr("WINDOW(&W)"), nullptr);
    m_pWndMenu->insertAction(TAction::CMD_CHILD_CASCADE, tr("CASCADE(&C)"))
        ->setIcon(menuIcon("wnd_layout_cascade_16.png"));
    m_pWndMenu->insertAction(TAction::CMD_CHILD_TILE_HORIZONTAL, tr("HORIZONTAL(&H)"))
        ->setIcon(menuIcon("wnd_layout_hor_16.png"));
    m_pWndMenu->insertAction(TAction::CMD_CHILD_TILE_VERTICAL, tr("VERTICAL(&V)"))
        ->setIcon(menuIcon("wnd_layout_ver_16.png"));
    m_pWndMenu->insertAction(TAction::CMD_CHILD_TILE_BOX, tr("BOXLAYOUT(&G)"))
        ->setIcon(menuIcon("wnd_layout_box_16.png"));
    // The style submenu lives inside the window menu and is owned by it.
    installStyleMenu(m_pWndMenu->insertMenu(tr("Style(&S)")), tr("Blue style"));
    m_pWndMenu->insertSeparator();
    m_pWndMenu->insertAction(TAction::CMD_CHILD_CLOSE_ALL, tr("CLOSE ALL(&X)"));
    m_pWndMenu->insertSeparator();
}

TMainWindow::~TMainWindow()
{
    delete m_pWndMenu;
    m_pWndMenu = nullptr;
}

void TMainWindow::insertChildFrame(TChildFrame* frame)
{
    m_pCentralFrame->insertChildFrame(frame);
}

void TMainWindow::removeChildFrame(TChildFrame const* frame)
{
    m_pCentralFrame->removeChildFrame(frame);
}

void TMainWindow::closeChildFrame(TChildFrame* frame)
{
    m_pCentralFrame->closeChildFrame(frame);
}

TMenu* TMainWindow::getMenuOfChildList() const
{
    return m_pWndMenu;
}

QList<TChildFrame*> TMainWindow::listOfChildFrameAll() const
{
    return m_pCentralFrame->listOfChildFrameAll();
}

TChildFrame* TMainWindow::getActiveChildFrame() const
{
    return m_pCentralFrame->getActiveChildFrame();
}

void TMainWindow::setTabVisible(bool visible)
{
    m_pCentralFrame->setTabVisible(visible);
}

void TMainWindow::setLeftToolDocking(TToolDocking* docking)
{
    m_pCentralFrame->setLeftToolDocking(docking);
}

void TMainWindow::addTopToolDocking(TToolDocking* docking)
{
    m_pCentralFrame->addTopToolDocking(docking);
}

void TMainWindow::delTopToolDocking(TToolDocking* docking)
{
    m_pCentralFrame->delTopToolDocking(docking);
}

void TMainWindow::clearTopToolDocking()
{
    m_pCentralFrame->clearTopToolDocking();
}

void TMainWindow::setActvNextTarget()
{
    // The first match wins: the active child frame, then the empty-workspace target, then the
    // window's own kind.
    if (TChildFrame* active = m_pCentralFrame->getActiveChildFrame()) {
        active->makeVisual();
        return;
    }
    if (TMsgTarget* target = getMsgTargetForEmptyWorkspace()) {
        target->setActvTarget(true);
        return;
    }
    setOwnKindCurrent();
}

void TMainWindow::hasReady()
{
    TMainFrame::hasReady();
    applyStoredStyle();
}

bool TMainWindow::isUserCloseChildFramePermitted() const
{
    return true;
}

TMsgTarget* TMainWindow::getMsgTargetForEmptyWorkspace() const
{
    // By default there is no such target, so setActvNextTarget falls through to the window's own
    // kind.
    return nullptr;
}

void TMainWindow::closeEvent(QCloseEvent* event)
{
    removeChildFrame(nullptr);
    // Every registered frame kind is told the application is about to quit, and the main window is
    // saved, before the base close handling runs.
    const QList<TCFrmMeta*> kinds = TCFrmMeta::listOfCFrmMeta();
    for (TCFrmMeta* kind : kinds)
        kind->readyAppQuit(this);
    if (TApplication* app = TApplication::inst())
        app->saveMainWindow();
    TMainFrame::closeEvent(event);
}

void TMainWindow::enableWithChildFrames(TAction* action)
{
    // Enabled only while the central frame holds at least one child frame.
    action->setEnabled(m_pCentralFrame->getChildFrameCount() > 0);
}

TChildFrame* TMainWindow::childFrameOf(TAction* action) const
{
    // The entry's data is an address: only a frame of this workspace is
    // trusted with it.
    auto* wanted = static_cast<TChildFrame*>(NS_UTLib::variant2pointer(action->data()));
    return wanted && listOfChildFrameAll().contains(wanted) ? wanted : nullptr;
}

void TMainWindow::OnChildTileVertical(TAction*)
{
    m_pCentralFrame->tileVertical();
}

void TMainWindow::OnChildTileVertical_update(TAction* action)
{
    enableWithChildFrames(action);
}

void TMainWindow::OnChildTileHorizontal(TAction*)
{
    m_pCentralFrame->tileHorizontal();
}

void TMainWindow::OnChildTileHorizontal_update(TAction* action)
{
    enableWithChildFrames(action);
}

void TMainWindow::OnChildCascade(TAction*)
{
    m_pCentralFrame->cascade();
}

void TMainWindow::OnChildCascade_update(TAction* action)
{
    enableWithChildFrames(action);
}

void TMainWindow::OnChildTileBoxLayout(TAction*)
{
    m_pCentralFrame->tileBoxLayout();
}

void TMainWindow::OnChildTileBoxLayout_update(TAction* action)
{
    enableWithChildFrames(action);
}

void TMainWindow::OnChildVisual(TAction* action)
{
    if (TChildFrame* frame = childFrameOf(action))
        frame->makeVisual();
}

void TMainWindow::OnChildVisual_update(TAction* action)
{
    TChildFrame* frame = childFrameOf(action);
    // Only the entry pointing at the active frame is checked; entries with no matching frame are
    // unchecked.
    action->setChecked(frame && frame == getActiveChildFrame());
}

void TMainWindow::OnChildClose(TAction*)
{
    closeChildFrame(getActiveChildFrame());
}

void TMainWindow::OnChildClose_update(TAction* action)
{
    // Greyed out while no child frame is active.
    action->setEnabled(getActiveChildFrame() != nullptr);
}

void TMainWindow::OnChildCloseAll(TAction*)
{
    closeChildFrame(nullptr);
}

void TMainWindow::OnChildCloseAll_update(TAction* action)
{
    // Close-all depends only on the permission, not on whether any child frame exists.
    action->setEnabled(isUserCloseChildFramePermitted());
}

} // namespace NS_GvxClass
