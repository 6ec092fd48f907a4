#pragma once

// Menus built from command actions. Each time a menu is about to show it
// refreshes the enabled and checked states of its actions through the main
// frame's update route.

#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QString>

namespace NS_GvxClass {

class TAction;

class TMenu : public QMenu
{
    Q_OBJECT

public:
    TMenu(QString const& title, QWidget* parent);

    // A new action (parent: the application object) appended to the menu.
    QAction* insertAction(unsigned int cmdID, QString const& text, QKeySequence const& shortcut = QKeySequence());
    void insertAction(TAction* action);
    // Takes every occurrence out of the menu; the action is not deleted.
    void removeAction(TAction* action);
    void insertSeparator();
    void insertMenu(TMenu* menu);
    TMenu* insertMenu(QString const& title, QIcon const& icon = QIcon());

    QList<TAction*> listOfAction() const { return m_actions; }

signals:
    void sgnlReadyUpdate();

public slots:
    void update();

private:
    QList<TAction*> m_actions;
};

// A menu without title, for context menus.
class TPopMenu : public TMenu
{
    Q_OBJECT

public:
    explicit TPopMenu(QWidget* parent);
};

} // namespace NS_GvxClass
