/*
 * Hosts a stack of activity pages in the page frame. Top-layer activities share one toplevel sheet
 * that has a tail row of buttons, one per activity, while each sub-layer activity gets a page of
 * its own. Every page is found through its sheet widget, so messages, the head title, the context
 * menu and the back button follow whichever sheet the stack shows. showActivity calls
 * notifyGooffing on the page being left, and a sub-layer page answers by removing itself, so it
 * does not outlive being left. notifyActivityAppendFinished shows the first page once all
 * activities are added.
 */
#include <gvxclass/mphcontrol.h>

#include <gvxclass/application.h>
#include <gvxclass/mphtail.h>
#include <gvxclass/mphwnd.h>

#include <QHBoxLayout>
#include <QMenu>

namespace NS_GvxClass {

namespace {

TMphWnd* pageFrame()
{
    // Null when there is no application object or its main frame is not a TMphWnd.
    TApplication* app = TApplication::inst();
    return app ? qobject_cast<TMphWnd*>(app->getMainFrame()) : nullptr;
}

} // namespace

// ---- activities ----

TMphActivity::TMphActivity()
    : TMsgTarget(nullptr)
{
}

TMphActivity::~TMphActivity() = default;

void TMphActivity::notifyGooffing() {}

QMenu* TMphActivity::getMenuContext() const
{
    return nullptr;
}

TMphActivity_toplay::TMphActivity_toplay(QPixmap const& picture)
    : m_picture(picture)
{
}

bool TMphActivity_toplay::isGooffPermitted() const
{
    return true;
}

bool TMphActivity_toplay::isGobackButtonEnabled() const
{
    return false;
}

void TMphActivity_toplay::notifyGooffing() {}

TMphActivity_sublay::TMphActivity_sublay() = default;

TMphToplevelActivity* TMphActivity_sublay::toplevelActivity() const
{
    return nullptr;
}

bool TMphActivity_sublay::isGooffPermitted() const
{
    return true;
}

bool TMphActivity_sublay::isGobackButtonEnabled() const
{
    return true;
}

void TMphActivity_sublay::notifyGooffing()
{
    if (TMphWnd* frame = pageFrame())
        frame->removeActivity(this);
}

// ---- tail row ----

TMphTailButton::TMphTailButton(TMphActivity_toplay* activity)
    : QPushButton(nullptr)
    , m_activity(activity)
{
    setText(activity->title());
    connect(this, &QPushButton::clicked, this, &TMphTailButton::slotClicked);
}

void TMphTailButton::slotClicked()
{
    if (TMphWnd* frame = pageFrame())
        frame->showActivity(m_activity);
}

TMphTailDisplay::TMphTailDisplay(QWidget* parent)
    : QFrame(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
}

void TMphTailDisplay::appendActivity(TMphActivity_toplay* activity)
{
    layout()->addWidget(new TMphTailButton(activity));
}

// ---- toplevel sheet ----

TMphToplevelActivity::TMphToplevelActivity(QWidget* parent)
    : QFrame(parent)
{
    setupUi(this);
}

TMphActivity_toplay* TMphToplevelActivity::getActivityCurrent() const
{
    // Null when the stack's current widget is not a registered sheet, for instance while the stack
    // is empty.
    return m_activities.value(m_pActvDisplay->currentWidget());
}

QString TMphToplevelActivity::title() const
{
    TMphActivity_toplay* current = getActivityCurrent();
    return current ? current->title() : QString();
}

QWidget* TMphToplevelActivity::sheet() const
{
    return const_cast<TMphToplevelActivity*>(this);
}

TMphToplevelActivity* TMphToplevelActivity::toplevelActivity() const
{
    return nullptr;
}

bool TMphToplevelActivity::isGooffPermitted() const
{
    TMphActivity_toplay* current = getActivityCurrent();
    // Leaving is allowed when no activity is showing.
    return !current || current->isGooffPermitted();
}

bool TMphToplevelActivity::isGobackButtonEnabled() const
{
    return false;
}

QMenu* TMphToplevelActivity::getMenuContext() const
{
    TMphActivity_toplay* current = getActivityCurrent();
    return current ? current->getMenuContext() : nullptr;
}

bool TMphToplevelActivity::handleMessage(TAction* action)
{
    TMphActivity_toplay* current = getActivityCurrent();
    // Messages reach only the activity on show; with none, they are not handled.
    return current && current->handleMessage(action);
}

bool TMphToplevelActivity::updateMessage(TAction* action)
{
    TMphActivity_toplay* current = getActivityCurrent();
    return current && current->updateMessage(action);
}

void TMphToplevelActivity::appendActivity(TMphActivity_toplay* activity)
{
    // The same sheet serves as the lookup key, the stacked page and the source of a tail button.
    m_activities.insert(activity->sheet(), activity);
    m_pActvDisplay->addWidget(activity->sheet());
    m_pTailDisplay->appendActivity(activity);
}

void TMphToplevelActivity::showActivity(TMphActivity* activity)
{
    m_pActvDisplay->setCurrentWidget(activity->sheet());
}

void TMphToplevelActivity::notifyActivityAppendFinished()
{
    // Shows the first activity appended to the sheet.
    m_pActvDisplay->setCurrentIndex(0);
}

// ---- page host ----

TMphControl::TMphControl(QWidget* parent)
    : QWidget(parent)
    , TMsgTarget(nullptr)
{
    setupUi(this);
    connect(m_pBNHeadGobacking, &QToolButton::clicked, this, &TMphControl::slotGobacking);
}

TMphActivity* TMphControl::currentActivity() const
{
    return m_activities.value(m_pActvDisplay->currentWidget());
}

bool TMphControl::handleMessage(TAction* action)
{
    TMphActivity* current = currentActivity();
    return current && current->handleMessage(action);
}

bool TMphControl::updateMessage(TAction* action)
{
    TMphActivity* current = currentActivity();
    return current && current->updateMessage(action);
}

void TMphControl::registerPage(TMphActivity* activity)
{
    m_activities.insert(activity->sheet(), activity);
    m_pActvDisplay->addWidget(activity->sheet());
}

void TMphControl::appendActivity(TMphActivity_toplay* activity)
{
    // The toplevel sheet is made on the first top-layer activity and registered as an ordinary
    // page.
    if (!m_toplevel) {
        m_toplevel = new TMphToplevelActivity();
        registerPage(m_toplevel);
    }
    // The activity learns its sheet before it is shown.
    activity->m_toplevel = m_toplevel;
    m_toplevel->appendActivity(activity);
    showActivity(activity);
}

void TMphControl::appendActivity(TMphActivity_sublay* activity)
{
    registerPage(activity);
    showActivity(activity);
}

void TMphControl::removeActivity(TMphActivity_sublay* activity)
{
    QWidget* sheet = activity->sheet();
    // The sheet is about to go: it must not stay behind as a key.
    m_activities.remove(sheet);
    m_pActvDisplay->removeWidget(sheet);
    // Deletion is deferred because this is reached from the page's own notifyGooffing while
    // showActivity is still running.
    sheet->deleteLater();
    // When the page shown went, the stack shows another one: the head row
    // follows it.
    refreshHead();
}

void TMphControl::showActivity(TMphActivity* activity)
{
    TMphActivity* const current = currentActivity();
    TMphToplevelActivity* const top = m_toplevel;
    // An activity counts as top layer when toplevelActivity returns non-null; sub-layer pages and
    // the toplevel sheet return null here.
    const bool topLayer = activity->toplevelActivity() != nullptr;

    // From the toplevel sheet, a top-layer activity switches tabs inside the sheet (nothing when
    // already shown) and any other page replaces the sheet. From another page, a top-layer
    // activity brings the sheet back on its tab and a different page replaces the current one.
    // Showing the current page again only refreshes the head.
    if (current == top) {
        if (topLayer) {
            if (top->getActivityCurrent() != activity) {
                top->notifyGooffing();
                top->showActivity(activity);
            }
        } else {
            if (top)
                top->notifyGooffing();
            m_pActvDisplay->setCurrentWidget(activity->sheet());
        }
    } else if (topLayer) {
        if (current)
            current->notifyGooffing();
        m_pActvDisplay->setCurrentWidget(top->sheet());
        top->showActivity(activity);
    } else if (activity != current) {
        if (current)
            current->notifyGooffing();
        m_pActvDisplay->setCurrentWidget(activity->sheet());
    }
    refreshHead();
}

void TMphControl::refreshHead()
{
    TMphActivity* shown = currentActivity();
    if (!shown)
        return;
    m_pHeadDisplay->setText(shown->title());
    QMenu* menu = shown->getMenuContext();
    m_pBNHeadMenuContext->setMenu(menu);
    m_pBNHeadMenuContext->setEnabled(menu != nullptr);
    // The back button works only on pages that allow it; the toplevel sheet disables it.
    m_pBNHeadGobacking->setEnabled(shown->isGobackButtonEnabled());
}

void TMphControl::slotGobacking()
{
    // Back always returns to the toplevel sheet; without one, nothing happens.
    if (m_toplevel)
        showActivity(m_toplevel);
}

void TMphControl::notifyActivityAppendFinished()
{
    if (m_toplevel)
        m_toplevel->notifyActivityAppendFinished();
    // Shows whichever page was registered first at stack position 0.
    if (TMphActivity* first = m_activities.value(m_pActvDisplay->widget(0)))
        showActivity(first);
}

} // namespace NS_GvxClass
