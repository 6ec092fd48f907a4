#pragma once

// The page host of single-window programs: pages (activities) shown one at a
// time. Top-layer pages share one toplevel sheet with a row of tail buttons;
// sub-layer pages are pushed over it and discarded when left. A head row
// shows a go-back button, the page's title and its context menu. Commands
// reach the activity of the page shown.

#include <gvxclass/msgtarget.h>

#include <QFrame>
#include <QHash>
#include <QPixmap>
#include <QWidget>

#include "ui_UIMphControl.h"
#include "ui_UIMphTopLevelActivity.h"

class QMenu;

namespace NS_GvxClass {

class TMphToplevelActivity;

// One page: a command target that supplies its widget and title.
class TMphActivity : public TMsgTarget
{
public:
    TMphActivity();
    ~TMphActivity() override;

    virtual QString title() const = 0;
    // The page widget.
    virtual QWidget* sheet() const = 0;
    // The toplevel sheet that hosts a top-layer page; null otherwise.
    virtual TMphToplevelActivity* toplevelActivity() const = 0;
    virtual bool isGooffPermitted() const = 0;
    virtual bool isGobackButtonEnabled() const = 0;
    // Told when the page is being left.
    virtual void notifyGooffing();
    virtual QMenu* getMenuContext() const;
};

// A main page of the program, hosted by the toplevel sheet.
class TMphActivity_toplay : public TMphActivity
{
public:
    explicit TMphActivity_toplay(QPixmap const& picture);

    TMphToplevelActivity* toplevelActivity() const override { return m_toplevel; }
    bool isGooffPermitted() const override;
    bool isGobackButtonEnabled() const override;
    void notifyGooffing() override;

    QPixmap picture() const { return m_picture; }

private:
    friend class TMphControl;

    QPixmap m_picture;
    TMphToplevelActivity* m_toplevel = nullptr;
};

// A page pushed over the toplevel sheet; leaving it removes it.
class TMphActivity_sublay : public TMphActivity
{
public:
    TMphActivity_sublay();

    TMphToplevelActivity* toplevelActivity() const override;
    bool isGooffPermitted() const override;
    bool isGobackButtonEnabled() const override;
    // Asks the main frame to remove this page.
    void notifyGooffing() override;
};

// The sheet that stacks the top-layer pages above their tail buttons.
class TMphToplevelActivity : public QFrame, public TMphActivity, public Ui::UIMphTopLevelActivity
{
    Q_OBJECT

public:
    explicit TMphToplevelActivity(QWidget* parent = nullptr);

    QString title() const override;
    QWidget* sheet() const override;
    TMphToplevelActivity* toplevelActivity() const override;
    bool isGooffPermitted() const override;
    bool isGobackButtonEnabled() const override;
    QMenu* getMenuContext() const override;
    // Passed to the current top-layer page.
    bool handleMessage(TAction* action) override;
    bool updateMessage(TAction* action) override;

    void appendActivity(TMphActivity_toplay* activity);
    void showActivity(TMphActivity* activity);
    void notifyActivityAppendFinished();
    // The top-layer page shown, or null.
    TMphActivity_toplay* getActivityCurrent() const;

private:
    QHash<QWidget*, TMphActivity_toplay*> m_activities;
};

class TMphControl : public QWidget, public TMsgTarget, public Ui::UIMphControl
{
    Q_OBJECT

public:
    explicit TMphControl(QWidget* parent = nullptr);

    // Passed to the activity of the page shown; false when none is.
    bool handleMessage(TAction* action) override;
    bool updateMessage(TAction* action) override;

    void appendActivity(TMphActivity_toplay* activity);
    void appendActivity(TMphActivity_sublay* activity);
    // Takes the page out and deletes its sheet later; the activity stays.
    void removeActivity(TMphActivity_sublay* activity);
    void showActivity(TMphActivity* activity);
    // Shows the first page once every page is in.
    void notifyActivityAppendFinished();

    TMphToplevelActivity* toplevel() const { return m_toplevel; }
    // The activity of the page shown, or null.
    TMphActivity* currentActivity() const;

public slots:
    void slotGobacking();

private:
    void registerPage(TMphActivity* activity);
    void refreshHead();

    QHash<QWidget*, TMphActivity*> m_activities;
    TMphToplevelActivity* m_toplevel = nullptr;
};

} // namespace NS_GvxClass
