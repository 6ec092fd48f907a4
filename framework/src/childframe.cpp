/*
 * A framed child window that also acts as the message target for its kind. On construction it puts
 * a checkable action into the main frame's child-list menu; the action's text is "[index]- title"
 * and its data is the frame's own address. The frame's signals ask for it to be shown and report
 * title, modified and closed changes. The destructor takes the action out of the menu, reports the
 * deletion, clears the owner's back reference and deactivates the target.
 */
#include <gvxclass/childframe.h>

#include <gvxclass/action.h>
#include <gvxclass/application.h>
#include <gvxclass/cfrmmeta.h>
#include <gvxclass/mainframe.h>
#include <gvxclass/menu.h>

#include <quillon/conversions.h>

#include <QCloseEvent>
#include <QRegularExpression>

namespace NS_GvxClass {

namespace {

TMenu* childListMenu()
{
    TApplication* app = TApplication::inst();
    TMainFrame* frame = app ? app->getMainFrame() : nullptr;
    return frame ? frame->getMenuOfChildList() : nullptr;
}

} // namespace

TChildFrame::TChildFrame(TCFrmMeta* kind, TChildFrame** backRef, QWidget* parent)
    : QFrame(parent)
    , TMsgTarget(kind)
    , m_backRef(backRef)
{
    setFrameShadow(QFrame::Sunken);
    setFrameShape(QFrame::Box);
    m_wndListAction = new TAction(TAction::CMD_CHILD_VISUAL, QString(), this);
    // The address is stored as an integer so that whoever handles the action can find the frame
    // again.
    m_wndListAction->setData(QVariant::fromValue<quint64>(reinterpret_cast<quintptr>(this)));
    m_wndListAction->setCheckable(true);
    if (TMenu* menu = childListMenu())
        menu->insertAction(m_wndListAction);
}

TChildFrame::~TChildFrame()
{
    if (TMenu* menu = childListMenu())
        menu->removeAction(m_wndListAction);
    emit sgnlDelNotify(this);
    // The owner's pointer is cleared so it never refers to a destroyed frame.
    if (m_backRef)
        *m_backRef = nullptr;
    setActvTarget(false);
}

void TChildFrame::setWndTitle(QString const& title)
{
    setWindowTitle(title);
    // Setting the same index again rebuilds the menu text with the new title.
    setIndex(m_index);
    emit sgnlTtlChgdNotify(this);
}

QString TChildFrame::getTitle() const
{
    return windowTitle();
}

QString TChildFrame::getHelpLink() const
{
    return windowTitle();
}

void TChildFrame::saveLayoutProperty() {}

bool TChildFrame::isClosePermitted()
{
    return true;
}

void TChildFrame::setActvTarget(bool active)
{
    TMsgTarget::setActvTarget(active);
}

QIcon TChildFrame::getWndIcon() const
{
    TCFrmMeta* kind = getFrmMeta();
    return kind ? kind->getIcon() : QIcon();
}

bool TChildFrame::shouldMarkTitleOnModified() const
{
    return true;
}

bool TChildFrame::isTitleAsFilepath() const
{
    return false;
}

void TChildFrame::setIndex(int index)
{
    m_index = index;
    // For example, index 3 and title "a.txt" give "[3]- a.txt".
    m_wndListAction->setText(QStringLiteral("[%1]- %2").arg(index).arg(shortTitle()));
}

QString TChildFrame::shortTitle() const
{
    if (!isTitleAsFilepath())
        return windowTitle();
    // Either separator ends a component, so Windows paths shorten on every
    // platform.
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    // Only the last path component is kept; a title with no separator comes back whole.
    return NS_UTLib::unifyNativePath(windowTitle()).split(separators).constLast();
}

void TChildFrame::updatePixmapForMIvisual()
{
    m_wndListAction->setIcon(getWndIcon());
}

QSize TChildFrame::sizeHint() const
{
    return QSize(600, 400);
}

void TChildFrame::makeVisual()
{
    emit sgnlVslRequest(this, false);
}

void TChildFrame::makeVisualExclsv()
{
    emit sgnlVslRequest(this, true);
}

void TChildFrame::setWndModified(bool modified)
{
    m_modified = modified;
    // The flag is always stored, but the signal goes out only when this frame marks modified
    // titles.
    if (shouldMarkTitleOnModified())
        emit sgnlWndModifiedNotify(modified);
}

void TChildFrame::slotStateChanged(Qt::WindowStates, Qt::WindowStates) {}

void TChildFrame::closeEvent(QCloseEvent* event)
{
    // Listeners are told before the base class processes the close.
    emit sgnlClosedNotify(this);
    QFrame::closeEvent(event);
}

} // namespace NS_GvxClass
