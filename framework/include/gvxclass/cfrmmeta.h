#pragma once

// A child-frame kind: the menus, tool bars and icon that belong to one kind
// of child frame, and the command target that currently speaks for the kind.
// The main frame shows the menus and tool bars of the current kind only.

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace NS_GvxClass {

class TMainFrame;
class TMenu;
class TMsgTarget;
class TToolBar;

class TCFrmMeta : public QObject
{
    Q_OBJECT

public:
    explicit TCFrmMeta(QObject* parent);
    ~TCFrmMeta() override;

    // Every kind in existence, in construction order.
    static QList<TCFrmMeta*> listOfCFrmMeta();

    void setMsgTarget(TMsgTarget* target) { m_msgTarget = target; }
    TMsgTarget* getMsgTarget() const { return m_msgTarget; }

    void setIcon(QIcon const& icon) { m_icon = icon; }
    QIcon getIcon() const { return m_icon; }

    // A new menu with the main frame as parent, appended to the kind.
    TMenu* insertMenu(QString const& title);
    void insertMenu(TMenu* menu);
    TMenu* getMenu(int index) const;
    TMenu* getMenu(QString const& title) const;
    QList<TMenu*> listOfMenu() const { return m_menus; }

    // A new tool bar with the main frame as parent, placed in front of the
    // reference tool bar (see the overload). Without a main frame the kind
    // owns it and deletes it with itself.
    TToolBar* insertToolBar(QString const& title, TToolBar* before = nullptr);
    // Places the tool bar in front of `before`: appended when `before` is
    // null, first when `before` is not one of this kind's; then adds it to
    // the main window, hidden.
    void insertToolBar(TToolBar* toolBar, TToolBar* before = nullptr);
    QList<TToolBar*> listOfToolBar() const { return m_toolBars; }

    // Takes the kind's tool bars out of the main window before it closes.
    virtual void readyAppQuit(TMainFrame* frame);
    // Puts the kind's menus into the menu bar and shows its tool bars as the
    // target asks.
    virtual void setup(TMainFrame* frame);
    // Clears the whole menu bar and hides the kind's tool bars.
    virtual void release(TMainFrame* frame);
    // Refreshes the tool bars' command states, then tells the target.
    virtual void update();

    // Shows each tool bar the target asks for and hides the others.
    void freshToolBarVisual();

private:
    TMsgTarget* m_msgTarget = nullptr;
    QList<TMenu*> m_menus;
    QList<TToolBar*> m_toolBars;
    QList<QPointer<TToolBar>> m_ownToolBars; // made without a main frame to own them
    QIcon m_icon;
};

} // namespace NS_GvxClass
