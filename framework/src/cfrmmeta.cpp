/*
 * Describes one kind of child frame: the menus and tool bars that belong to it. Every instance
 * adds itself to a process-wide list when built and leaves it when destroyed. setup installs the
 * kind's menus into the main frame and refreshes tool bar visibility from the message target;
 * release removes all menus and hides the tool bars. readyAppQuit takes the tool bars off the
 * frame before shutdown. update repaints the tool bars and lets the message target refresh this
 * kind's commands.
 */
#include <gvxclass/cfrmmeta.h>

#include <gvxclass/application.h>
#include <gvxclass/mainframe.h>
#include <gvxclass/menu.h>
#include <gvxclass/msgtarget.h>
#include <gvxclass/toolbar.h>

namespace NS_GvxClass {

namespace {

QList<TCFrmMeta*>& allKinds()
{
    // A function-local static exists before the first kind registers, whatever order static
    // objects are built in.
    static QList<TCFrmMeta*> kinds;
    return kinds;
}

TMainFrame* mainFrame()
{
    TApplication* app = TApplication::inst();
    return app ? app->getMainFrame() : nullptr;
}

} // namespace

TCFrmMeta::TCFrmMeta(QObject* parent)
    : QObject(parent)
{
    allKinds().append(this);
}

TCFrmMeta::~TCFrmMeta()
{
    // A kind normally lives for the whole run, but one that goes (with its
    // main frame, say) must not stay behind in the list of kinds that the
    // closing main window walks.
    allKinds().removeAll(this);
    // Only tool bars created here without a parent are deleted. A QPointer reads null once its
    // tool bar is gone, and deleting null does nothing.
    for (QPointer<TToolBar> const& toolBar : qAsConst(m_ownToolBars))
        delete toolBar.data();
}

QList<TCFrmMeta*> TCFrmMeta::listOfCFrmMeta()
{
    // Callers get a copy, so kinds that register or leave later do not change a list being walked.
    return allKinds();
}

TMenu* TCFrmMeta::insertMenu(QString const& title)
{
    auto* menu = new TMenu(title, mainFrame());
    m_menus.append(menu);
    return menu;
}

void TCFrmMeta::insertMenu(TMenu* menu)
{
    m_menus.append(menu);
}

TMenu* TCFrmMeta::getMenu(int index) const
{
    return index >= 0 && index < m_menus.size() ? m_menus.at(index) : nullptr;
}

TMenu* TCFrmMeta::getMenu(QString const& title) const
{
    for (TMenu* menu : m_menus) {
        if (menu->title() == title)
            return menu;
    }
    return nullptr;
}

TToolBar* TCFrmMeta::insertToolBar(QString const& title, TToolBar* before)
{
    auto* toolBar = new TToolBar(title, mainFrame());
    // With no main frame the tool bar has no parent, so this kind becomes its owner.
    if (!toolBar->parent())
        m_ownToolBars.append(toolBar);
    insertToolBar(toolBar, before);
    return toolBar;
}

void TCFrmMeta::insertToolBar(TToolBar* toolBar, TToolBar* before)
{
    if (!before)
        m_toolBars.append(toolBar);
    else
        m_toolBars.insert(qMax(0, m_toolBars.indexOf(before)), toolBar);
    if (TMainFrame* frame = mainFrame())
        frame->addToolBar(toolBar);
    // New tool bars start hidden until freshToolBarVisual decides.
    toolBar->hide();
}

void TCFrmMeta::readyAppQuit(TMainFrame* frame)
{
    for (TToolBar* toolBar : qAsConst(m_toolBars))
        frame->removeToolBar(toolBar);
}

void TCFrmMeta::setup(TMainFrame* frame)
{
    for (TMenu* menu : qAsConst(m_menus))
        frame->insertMenu(menu);
    freshToolBarVisual();
}

void TCFrmMeta::release(TMainFrame* frame)
{
    frame->removeAllMenu();
    for (TToolBar* toolBar : qAsConst(m_toolBars))
        toolBar->hide();
}

void TCFrmMeta::update()
{
    for (TToolBar* toolBar : qAsConst(m_toolBars))
        toolBar->update();
    if (m_msgTarget)
        m_msgTarget->updateMessageEx(this);
}

void TCFrmMeta::freshToolBarVisual()
{
    for (TToolBar* toolBar : qAsConst(m_toolBars))
        toolBar->setVisible(m_msgTarget && m_msgTarget->isVslToolBarRequest(toolBar));
}

} // namespace NS_GvxClass
