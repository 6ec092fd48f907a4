/*
 * Hosts the document area: a tab bar and a workspace stacked in a vertical layout, which sits
 * inside a horizontal layout that can also take a tool docking on the left. The workspace gets the
 * tab bar when it is built. The tab bar turns left clicks and its right-click menu choices into
 * signals that carry a tab index, asking for a tab to be activated or closed. The frame passes
 * child-frame management and window arrangement calls straight to the workspace. Top dockings are
 * kept in a list so that each new one goes in above the tabs and workspace, and so they can be
 * deleted later.
 */
#include <gvxclass/centralframe.h>

#include <gvxclass/application.h>
#include <gvxclass/mainwindow.h>
#include <gvxclass/tooldocking.h>
#include <gvxclass/workspace.h>

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

namespace NS_GvxClass {

namespace {

// Translation context for the labels of the tab bar's context menu.
const char* const kTabBarContext = "NS_GvxClass::TMdiTabBar";

} // namespace

// ---- TMdiTabBar ----

TMdiTabBar::TMdiTabBar(QWidget* parent)
    : QTabBar(parent)
{
    setExpanding(false);
    m_pMenuContext = new QMenu(this);
    m_pActVisual = m_pMenuContext->addAction(QCoreApplication::translate(kTabBarContext, "show(&W)"));
    m_pMenuContext->addSeparator();
    m_pActClose = m_pMenuContext->addAction(QCoreApplication::translate(kTabBarContext, "close(&X)"));
    connect(m_pActVisual, &QAction::triggered, this, &TMdiTabBar::slotVslTab);
    connect(m_pActClose, &QAction::triggered, this, &TMdiTabBar::slotCloseTab);
}

void TMdiTabBar::slotVslTab()
{
    emit sgnlActvRequest(m_contextIndex);
}

void TMdiTabBar::slotCloseTab()
{
    emit sgnlCloseRequest(m_contextIndex);
}

void TMdiTabBar::contextMenuEvent(QContextMenuEvent* event)
{
    // The index is kept for the menu slots, which run later. tabAt gives -1 off any tab, and then
    // no menu opens.
    m_contextIndex = tabAt(event->pos());
    if (m_contextIndex < 0)
        return;
    // Showing the tab that is already current would do nothing, so that entry is disabled for it.
    m_pActVisual->setEnabled(m_contextIndex != currentIndex());
    TApplication* app = TApplication::inst();
    auto* window = app ? qobject_cast<TMainWindow*>(app->getMainFrame()) : nullptr;
    // Closing stays enabled when no main window can be found; otherwise the main window's
    // permission decides.
    m_pActClose->setEnabled(!window || window->isUserCloseChildFramePermitted());
    m_pMenuContext->popup(event->globalPos());
}

void TMdiTabBar::mousePressEvent(QMouseEvent* event)
{
    // The base class switches tabs first. The request is then emitted with the tab under the
    // cursor, which is -1 when the press falls outside every tab.
    QTabBar::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        emit sgnlActvRequest(tabAt(event->localPos().toPoint()));
}

// ---- TCentralFrame ----

TCentralFrame::TCentralFrame(QWidget* parent, EPosDrct tabPosition)
    : QFrame(parent)
{
    m_pHLayout = new QHBoxLayout(this);
    m_pHLayout->setContentsMargins(0, 0, 0, 0);
    m_pHLayout->setSpacing(2);
    m_pVLayout = new QVBoxLayout();
    m_pVLayout->setContentsMargins(0, 0, 0, 0);
    m_pVLayout->setSpacing(1);
    // The vertical layout is nested at index 0 of the horizontal one, so a left docking inserted
    // at index 0 lands before it.
    m_pHLayout->addLayout(m_pVLayout);

    m_pTabBar = new TMdiTabBar(this);
    // The tab shape stays south-facing whichever side the bar is placed on.
    m_pTabBar->setShape(QTabBar::RoundedSouth);
    m_pWorkspace = new TWorkspace(m_pTabBar, this);
    // Only POS_DRCT_TOP puts the tab bar above the workspace; any other value puts it below.
    if (tabPosition == POS_DRCT_TOP) {
        m_pVLayout->addWidget(m_pTabBar);
        m_pVLayout->addWidget(m_pWorkspace);
    } else {
        m_pVLayout->addWidget(m_pWorkspace);
        m_pVLayout->addWidget(m_pTabBar);
    }
    m_pWorkspace->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

TCentralFrame::~TCentralFrame()
{
    // The panels go with the frame's widgets; only the list is dropped.
    m_topDockings.clear();
}

void TCentralFrame::insertChildFrame(TChildFrame* frame)
{
    m_pWorkspace->insertChildFrame(frame);
}

void TCentralFrame::removeChildFrame(TChildFrame const* frame)
{
    m_pWorkspace->removeChildFrame(frame);
}

void TCentralFrame::closeChildFrame(TChildFrame* frame)
{
    m_pWorkspace->closeChildFrame(frame);
}

TChildFrame* TCentralFrame::getActiveChildFrame() const
{
    return m_pWorkspace->getActiveChildFrame();
}

QList<TChildFrame*> TCentralFrame::listOfChildFrameAll() const
{
    return m_pWorkspace->listOfChildFrameAll();
}

int TCentralFrame::getChildFrameCount() const
{
    return m_pWorkspace->getChildFrameCount();
}

void TCentralFrame::setTabVisible(bool visible)
{
    m_pTabBar->setVisible(visible);
}

void TCentralFrame::setLeftToolDocking(TToolDocking* docking)
{
    // The docking takes index 0, and the nested vertical layout moves to index 1. Stretch 1 to 19
    // gives the docking about a twentieth of the width.
    m_pHLayout->insertWidget(0, docking);
    m_pHLayout->setStretch(0, 1);
    m_pHLayout->setStretch(1, 19);
}

void TCentralFrame::addTopToolDocking(TToolDocking* docking)
{
    // Inserting at the current count keeps dockings in the order they were added, above the tabs
    // and workspace. For example, with two dockings present the third goes in at index 2.
    m_pVLayout->insertWidget(m_topDockings.size(), docking);
    docking->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_topDockings.append(docking);
}

void TCentralFrame::delTopToolDocking(TToolDocking* docking)
{
    if (!docking)
        return;
    // removeAll also drops any duplicate entries. Deleting the widget takes it out of the layout.
    m_topDockings.removeAll(docking);
    delete docking;
}

void TCentralFrame::clearTopToolDocking()
{
    // The list is cleared after the deletes so it holds no dangling pointers.
    qDeleteAll(m_topDockings);
    m_topDockings.clear();
}

void TCentralFrame::cascade()
{
    m_pWorkspace->cascadeSubWindows();
}

void TCentralFrame::tileHorizontal()
{
    m_pWorkspace->tileHorizontal();
}

void TCentralFrame::tileVertical()
{
    m_pWorkspace->tileVertical();
}

void TCentralFrame::tileBoxLayout()
{
    m_pWorkspace->tileBoxLayout();
}

} // namespace NS_GvxClass
