#pragma once

// Drives modal loops from inside a test: the action runs on the next modal
// dialog (or popup menu) once it is on screen.

#include <QApplication>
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
