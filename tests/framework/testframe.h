#pragma once

// Fixtures shared by the framework tests: a main frame without workspace,
// and a watcher that answers modal boxes and records what they showed.

#include <gvxclass/action.h>
#include <gvxclass/application.h>
#include <gvxclass/cfrmmeta.h>
#include <gvxclass/mainframe.h>
#include <gvxclass/menu.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QTimer>

// A main frame whose next target is always its own kind.
class TestFrame : public NS_GvxClass::TMainFrame
{
public:
    explicit TestFrame(NS_GvxClass::TApplication* app)
        : TMainFrame(app)
        , m_childMenu(new NS_GvxClass::TMenu(QStringLiteral("WINDOW"), this))
    {
    }

    void insertChildFrame(NS_GvxClass::TChildFrame*) override {}
    void removeChildFrame(NS_GvxClass::TChildFrame const*) override {}
    void closeChildFrame(NS_GvxClass::TChildFrame*) override {}
    NS_GvxClass::TMenu* getMenuOfChildList() const override { return m_childMenu; }
    void setActvNextTarget() override
    {
        getFrmMeta()->setMsgTarget(this);
        setFrmMetaCRT(getFrmMeta());
    }
    NS_GvxClass::TCFrmMeta* makeCFrmMeta() override { return new NS_GvxClass::TCFrmMeta(this); }

    void setScale(double scale) { setScaleVal(scale); }

private:
    NS_GvxClass::TMenu* m_childMenu;
};

// Records every dialog box in the order the boxes open, and closes each
// modal box as soon as it is the active one.
class BoxWatcher : public QObject
{
public:
    struct Box
    {
        QString text;
        QString title;
        QWidget* parent;
    };

    BoxWatcher()
    {
        qApp->installEventFilter(this);
        connect(&m_timer, &QTimer::timeout, this, &BoxWatcher::closeActive);
        m_timer.start(10);
    }

    QList<Box> boxes;

    QStringList texts() const
    {
        QStringList result;
        for (Box const& box : boxes)
            result << box.text;
        return result;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (event->type() == QEvent::Show && dialog && dialog->isWindow()) {
            // The framework's boxes show their message in this label.
            auto* display = dialog->findChild<QLabel*>(QStringLiteral("m_pLBDisplay"));
            const QString text = display ? display->text() : QString();
            boxes.append({text, dialog->windowTitle(), dialog->parentWidget()});
        }
        return false;
    }

private:
    void closeActive()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else if (modal)
            modal->close();
    }

    QTimer m_timer;
};
