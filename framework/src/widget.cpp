#include <gvxclass/widget.h>

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QChildEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

namespace NS_GvxClass {

namespace {

// Whether the wheel changes the widget's value: combo boxes, spin boxes and
// sliders. A scroll bar, of a list or on its own, scrolls.
bool changesOnWheel(QWidget const* widget)
{
    return qobject_cast<QComboBox const*>(widget) || qobject_cast<QAbstractSpinBox const*>(widget) ||
           (qobject_cast<QAbstractSlider const*>(widget) && !qobject_cast<QScrollBar const*>(widget));
}

// Keeps the wheel with the panel while it passes over its fields: a field
// takes the wheel only while it has the focus the user gave it (clicked,
// tabbed into or reached by a shortcut; the focus a view gives its first
// field when it opens is no choice of the user's), and the wheel gives it no
// focus; otherwise the field lets the wheel go on to the scroll area.
// Watches every widget of the panel, so that fields the panel gets later are
// kept too. Lists, tables and other scroll areas on the panel keep their own
// wheel, with all that lies inside them.
class TPanelWheelKeeper : public QObject
{
public:
    explicit TPanelWheelKeeper(QScrollArea* area)
        : QObject(area)
    {
    }

    void watch(QWidget* widget)
    {
        if (qobject_cast<QAbstractScrollArea*>(widget))
            return;
        widget->installEventFilter(this);
        if (changesOnWheel(widget)) {
            if (widget->focusPolicy() == Qt::WheelFocus)
                widget->setFocusPolicy(Qt::StrongFocus);
            // Its line edit and list are its own.
            return;
        }
        for (QObject* child : widget->children()) {
            if (child->isWidgetType())
                watch(static_cast<QWidget*>(child));
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildPolished: {
            // A child is complete once polished: before it is shown, or on
            // joining the panel when it was polished before.
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType())
                watch(static_cast<QWidget*>(child));
            break;
        }
        case QEvent::FocusIn:
            if (changesOnWheel(static_cast<QWidget*>(watched)) &&
                userChoice(static_cast<QFocusEvent*>(event)->reason()))
                m_chosen = static_cast<QWidget*>(watched);
            break;
        case QEvent::FocusOut:
            // The window or a field's popup list took the focus for a while:
            // it comes back to the field it left.
            if (!passing(static_cast<QFocusEvent*>(event)->reason()) && m_chosen == watched)
                m_chosen = nullptr;
            break;
        case QEvent::Wheel: {
            auto* widget = static_cast<QWidget*>(watched);
            if (changesOnWheel(widget) && !(widget->hasFocus() && m_chosen == widget)) {
                event->ignore();
                return true;
            }
            break;
        }
        default: break;
        }
        return false;
    }

private:
    static bool userChoice(Qt::FocusReason reason)
    {
        return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
               reason == Qt::ShortcutFocusReason;
    }
    static bool passing(Qt::FocusReason reason)
    {
        return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    }

    // The field the user gave the focus to.
    QPointer<QWidget> m_chosen;
};

} // namespace

QScrollArea* makeScrolledPanel(QWidget* content, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // It shows no focus: Tab goes from field to field across it.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidget(content);
    (new TPanelWheelKeeper(area))->watch(content);
    return area;
}

} // namespace NS_GvxClass
