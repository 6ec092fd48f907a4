/*
 * Menu that keeps its own list of command actions and asks each to update itself whenever the menu
 * is about to be shown, so enabled and checked states are fresh when it opens. Separators and
 * submenus are added without joining that list, so they are not updated from here.
 */
#include <gvxclass/menu.h>

#include <gvxclass/action.h>

namespace NS_GvxClass {

TMenu::TMenu(QString const& title, QWidget* parent)
    : QMenu(title, parent)
{
    connect(this, &QMenu::aboutToShow, this, &TMenu::update);
}

QAction* TMenu::insertAction(unsigned int cmdID, QString const& text, QKeySequence const& shortcut)
{
    auto* action = new TAction(cmdID, text, shortcut);
    insertAction(action);
    return action;
}

void TMenu::insertAction(TAction* action)
{
    // The list and the widget must change together; removeAction drops the action from both.
    m_actions.append(action);
    addAction(action);
}

void TMenu::removeAction(TAction* action)
{
    m_actions.removeAll(action);
    QWidget::removeAction(action);
}

void TMenu::insertSeparator()
{
    addAction(TAction::separator());
}

void TMenu::insertMenu(TMenu* menu)
{
    addMenu(menu);
}

TMenu* TMenu::insertMenu(QString const& title, QIcon const& icon)
{
    // The new submenu is parented to this menu and refreshes through its own aboutToShow.
    auto* menu = new TMenu(title, this);
    if (!icon.isNull())
        menu->setIcon(icon);
    addMenu(menu);
    return menu;
}

void TMenu::update()
{
    emit sgnlReadyUpdate();
    // A copy: an update handler may change the menu.
    const QList<TAction*> actions = m_actions;
    for (TAction* action : actions)
        action->update();
}

TPopMenu::TPopMenu(QWidget* parent)
    : TMenu(QString(), parent)
{
}

} // namespace NS_GvxClass
