#include <gvxclass/toolbar.h>

#include <gvxclass/action.h>

namespace NS_GvxClass {

TToolBar::TToolBar(QString const& title, QWidget* parent)
    : QToolBar(title, parent)
{
    setObjectName(QString::fromLatin1(title.toLatin1()));
    setMovable(true);
    setIconSize(QSize(24, 24));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

TAction* TToolBar::insertAction(unsigned int cmdID, QIcon const& icon)
{
    auto* action = new TAction(cmdID, QString(), QKeySequence());
    action->setIcon(icon);
    insertAction(action);
    return action;
}

void TToolBar::insertAction(TAction* action)
{
    addAction(action);
    m_actions.append(action);
}

void TToolBar::insertSeparator()
{
    TAction* const separator = TAction::separator();
    // Without an application object to own it, the tool bar does.
    if (!separator->parent())
        separator->setParent(this);
    addAction(separator);
}

void TToolBar::update()
{
    // A copy: an update handler may change the tool bar.
    const QList<TAction*> actions = m_actions;
    for (TAction* action : actions)
        action->update();
}

} // namespace NS_GvxClass
