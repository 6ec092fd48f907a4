#pragma once

// Keeps events of one type from reaching a widget (and the filters
// installed on it before this one) while it lives: for a test that shows
// what a widget does when the window system delivers another event first,
// or not at all.

#include <QEvent>
#include <QObject>

class TSwallowEvents : public QObject
{
public:
    TSwallowEvents(QObject* target, QEvent::Type type)
        : m_target(target)
        , m_type(type)
    {
        target->installEventFilter(this);
    }
    ~TSwallowEvents() override { m_target->removeEventFilter(this); }

    int swallowed = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_target || event->type() != m_type)
            return false;
        ++swallowed;
        return true;
    }

private:
    QObject* const m_target;
    QEvent::Type const m_type;
};
