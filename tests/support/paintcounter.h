#pragma once

// Counts the paint events a widget receives and keeps the part each one
// painted.

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRect>
#include <QVector>
#include <QWidget>

class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;
    QVector<QRect> parts;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
            parts.append(static_cast<QPaintEvent*>(event)->rect());
        }
        return false;
    }
};
