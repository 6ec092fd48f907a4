#pragma once

// Drives modal loops from inside a test: the action runs on the next modal
// dialog (or popup menu) once it is on screen.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

inline void onNextModal(std::function<void(QWidget*)> action, bool popup = false)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action, popup] {
        QWidget* widget = popup ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
        if (!widget || !widget->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(widget);
    });
    timer->start();
}

// Runs the actions in order, one on each modal dialog shown from now on (a
// dialog run again counts again, and so does a dialog that becomes the
// active one again when the one over it closes).
inline void onEachModal(QList<std::function<void(QWidget*)>> actions)
{
    struct Runner : QObject
    {
        QList<std::function<void(QWidget*)>> pending;
        QTimer timer;
        QPointer<QWidget> handled;
        bool armed = true;

        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
                armed = true;
            return false;
        }
    };
    auto* runner = new Runner;
    runner->pending = actions;
    qApp->installEventFilter(runner);
    runner->timer.setInterval(5);
    QObject::connect(&runner->timer, &QTimer::timeout, runner, [runner] {
        QWidget* widget = QApplication::activeModalWidget();
        if (!widget || !widget->isVisible() || (!runner->armed && widget == runner->handled))
            return;
        runner->armed = false;
        runner->handled = widget;
        auto action = runner->pending.takeFirst();
        if (runner->pending.isEmpty()) {
            runner->timer.stop();
            runner->deleteLater();
        }
        // Run from a fresh event, so that a modal loop the action opens can
        // be answered by this timer too.
        QPointer<QWidget> target(widget);
        QTimer::singleShot(0, [action, target] {
            if (target)
                action(target);
        });
    });
    runner->timer.start();
}
