#pragma once

// Turns the mouse wheel over a point of the screen as the window system does
// it: the event goes to the widget under the pointer, marked as coming from
// the system, so that the application gives focus by the widgets' focus
// policies and passes an ignored event on to the parents, as it does for a
// real wheel.

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

// The widget of `window` under the screen point `global` (the window itself
// where no child lies there).
inline QWidget* widgetUnderPointer(QWidget* window, QPoint const& global)
{
    QWidget* const child = window->childAt(window->mapFromGlobal(global));
    return child ? child : window;
}

// One wheel turn of `angle` (120 per notch; a positive y turns away from the
// user, which scrolls up) over `global` in `window`. True when a widget
// took it.
inline bool turnWheel(QWidget* window, QPoint const& global, QPoint const& angle)
{
    QWidget* const target = widgetUnderPointer(window, global);
    QWheelEvent wheel(QPointF(target->mapFromGlobal(global)), QPointF(global), QPoint(), angle, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(target, &wheel);
    QCoreApplication::processEvents();
    return wheel.isAccepted();
}

// One notch down (negative) or up over the middle of `widget`, in its window.
inline bool turnWheelOver(QWidget* widget, int notches)
{
    return turnWheel(widget->window(), widget->mapToGlobal(widget->rect().center()), QPoint(0, 120 * notches));
}
