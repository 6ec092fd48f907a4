/*
 * Lets the user drag a window by pressing and moving the mouse on handle widgets. TWndMvctl
 * filters the mouse events of each handle and hands them to its current state, idling or moving. A
 * left press switches to moving, which records the target's position and the global mouse
 * position. Each move then places the target at that position plus the mouse's travel, and any
 * press or release returns to idling.
 */
#include <gvxclass/wndmvctl.h>

#include <QMouseEvent>
#include <QWidget>

namespace NS_GvxClass {

namespace N_WndMvctl {

namespace {
QPoint globalPos(QMouseEvent const* event)
{
    return event->screenPos().toPoint();
}
} // namespace

TMsAction::~TMsAction() = default;

TMA_idling const* TMA_idling::instance()
{
    // States hold no data, so one shared instance of each serves every controller.
    static const TMA_idling state;
    return &state;
}

void TMA_idling::initial(QMouseEvent*, TWndMvctl*) const {}

void TMA_idling::mousePress(QMouseEvent* event, TWndMvctl* controller) const
{
    if (event->button() == Qt::LeftButton)
        controller->setMsAction(TMA_moving::instance(), event);
}

void TMA_idling::mouseRelease(QMouseEvent*, TWndMvctl*) const {}
void TMA_idling::mouseMove(QMouseEvent*, TWndMvctl*) const {}

TMA_moving const* TMA_moving::instance()
{
    static const TMA_moving state;
    return &state;
}

void TMA_moving::initial(QMouseEvent* event, TWndMvctl* controller) const
{
    event->accept();
    controller->setPressPositions(controller->getTarget()->pos(), globalPos(event));
}

void TMA_moving::mousePress(QMouseEvent* event, TWndMvctl* controller) const
{
    // Any further press during a drag, such as a right click, ends it.
    controller->setMsAction(TMA_idling::instance(), event);
}

void TMA_moving::mouseRelease(QMouseEvent* event, TWndMvctl* controller) const
{
    controller->setMsAction(TMA_idling::instance(), event);
}

void TMA_moving::mouseMove(QMouseEvent* event, TWndMvctl* controller) const
{
    // E.g. with the target at (100,50) and the press at (300,200), the mouse at (320,210) moves
    // the target to (120,60).
    controller->getTarget()->move(controller->getWindowPosAtPress() + globalPos(event) -
                                  controller->getMousePosAtPress());
}

} // namespace N_WndMvctl

TWndMvctl::TWndMvctl(QWidget* target, QList<QWidget*> const& handles, QObject* parent)
    : QObject(parent)
    , m_target(target)
    , m_state(N_WndMvctl::TMA_idling::instance())
{
    for (QWidget* handle : handles)
        handle->installEventFilter(this);
}

void TWndMvctl::ACTV_MOVING(QObject* parent, QWidget* target, QList<QWidget*> const& handles)
{
    // The controller is owned by parent and lives until parent is destroyed.
    new TWndMvctl(target, handles, parent);
}

void TWndMvctl::setMsAction(N_WndMvctl::TMsAction const* state, QMouseEvent* event)
{
    m_state = state;
    // The new state's initial receives the event that caused the switch.
    m_state->initial(event, this);
}

void TWndMvctl::setPressPositions(QPoint const& window, QPoint const& mouse)
{
    m_wndPosAtPress = window;
    m_mousePosAtPress = mouse;
}

bool TWndMvctl::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: m_state->mousePress(static_cast<QMouseEvent*>(event), this); break;
    case QEvent::MouseButtonRelease: m_state->mouseRelease(static_cast<QMouseEvent*>(event), this); break;
    case QEvent::MouseMove: m_state->mouseMove(static_cast<QMouseEvent*>(event), this); break;
    default: break;
    }
    // The handle still gets every event.
    return QObject::eventFilter(watched, event);
}

} // namespace NS_GvxClass
