#pragma once

// Makes a frameless window movable by dragging one of its handle widgets
// (normally its drawn title bar) with the left mouse button.

#include <QList>
#include <QObject>
#include <QPoint>

class QMouseEvent;
class QWidget;

namespace NS_GvxClass {

class TWndMvctl;

namespace N_WndMvctl {

// A state of the drag machine; stateless, one shared object per state.
class TMsAction
{
public:
    virtual ~TMsAction();
    // Entry operation, run with the event that caused the switch.
    virtual void initial(QMouseEvent* event, TWndMvctl* controller) const = 0;
    virtual void mousePress(QMouseEvent* event, TWndMvctl* controller) const = 0;
    virtual void mouseRelease(QMouseEvent* event, TWndMvctl* controller) const = 0;
    virtual void mouseMove(QMouseEvent* event, TWndMvctl* controller) const = 0;
};

class TMA_idling : public TMsAction
{
public:
    static TMA_idling const* instance();

    void initial(QMouseEvent* event, TWndMvctl* controller) const override;
    void mousePress(QMouseEvent* event, TWndMvctl* controller) const override;
    void mouseRelease(QMouseEvent* event, TWndMvctl* controller) const override;
    void mouseMove(QMouseEvent* event, TWndMvctl* controller) const override;
};

class TMA_moving : public TMsAction
{
public:
    static TMA_moving const* instance();

    void initial(QMouseEvent* event, TWndMvctl* controller) const override;
    void mousePress(QMouseEvent* event, TWndMvctl* controller) const override;
    void mouseRelease(QMouseEvent* event, TWndMvctl* controller) const override;
    void mouseMove(QMouseEvent* event, TWndMvctl* controller) const override;
};

} // namespace N_WndMvctl

class TWndMvctl : public QObject
{
    Q_OBJECT

public:
    // Watches every handle; the target is borrowed.
    TWndMvctl(QWidget* target, QList<QWidget*> const& handles, QObject* parent);

    // Makes the target movable by its handles; the parent owns the controller.
    static void ACTV_MOVING(QObject* parent, QWidget* target, QList<QWidget*> const& handles);

    // Makes the state current and runs its entry with the event.
    void setMsAction(N_WndMvctl::TMsAction const* state, QMouseEvent* event);
    N_WndMvctl::TMsAction const* getMsAction() const { return m_state; }

    QWidget* getTarget() const { return m_target; }
    // Where the target and the mouse (global, rounded) were when the drag began.
    void setPressPositions(QPoint const& window, QPoint const& mouse);
    QPoint getWindowPosAtPress() const { return m_wndPosAtPress; }
    QPoint getMousePosAtPress() const { return m_mousePosAtPress; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_target;
    N_WndMvctl::TMsAction const* m_state;
    QPoint m_wndPosAtPress;
    QPoint m_mousePosAtPress;
};

} // namespace NS_GvxClass
