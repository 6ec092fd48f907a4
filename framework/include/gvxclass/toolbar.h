#pragma once

// A tool bar of command actions; its update() refreshes their enabled and
// checked states through the main frame's update route.

#include <QIcon>
#include <QList>
#include <QString>
#include <QToolBar>

namespace NS_GvxClass {

class TAction;

class TToolBar : public QToolBar
{
    Q_OBJECT

public:
    TToolBar(QString const& title, QWidget* parent);

    // A new action for the id (empty text), added to the bar.
    TAction* insertAction(unsigned int cmdID, QIcon const& icon);
    void insertAction(TAction* action);
    void insertSeparator();

    QList<TAction*> listOfAction() const { return m_actions; }

public slots:
    void update();

private:
    QList<TAction*> m_actions;
};

} // namespace NS_GvxClass
