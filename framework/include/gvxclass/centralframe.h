#pragma once

// The central widget of the MDI main window: the workspace with its tab bar,
// an optional tool docking on the left and any number stacked above.

#include <QFrame>
#include <QList>
#include <QTabBar>

class QAction;
class QHBoxLayout;
class QMenu;
class QVBoxLayout;

namespace NS_GvxClass {

class TChildFrame;
class TToolDocking;
class TWorkspace;

// Where the tab bar stands; POS_DRCT_TOP puts it above the workspace, every
// other value below.
enum EPosDrct : int {
    POS_DRCT_LEFT = 0,
    POS_DRCT_RIGHT = 1,
    POS_DRCT_BOTTOM = 2,
    POS_DRCT_TOP = 3,
};

// One tab per child frame. A left click on a tab asks to show its frame; the
// context menu shows or closes it.
class TMdiTabBar : public QTabBar
{
    Q_OBJECT

public:
    explicit TMdiTabBar(QWidget* parent);

    QMenu* contextMenu() const { return m_pMenuContext; }

signals:
    void sgnlActvRequest(int index);
    void sgnlCloseRequest(int index);

public slots:
    void slotVslTab();
    void slotCloseTab();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QMenu* m_pMenuContext;
    QAction* m_pActVisual;
    QAction* m_pActClose;
    int m_contextIndex = -1;
};

class TCentralFrame : public QFrame
{
    Q_OBJECT

public:
    TCentralFrame(QWidget* parent, EPosDrct tabPosition);
    ~TCentralFrame() override;

    void insertChildFrame(TChildFrame* frame);
    void removeChildFrame(TChildFrame const* frame);
    void closeChildFrame(TChildFrame* frame);
    TChildFrame* getActiveChildFrame() const;
    QList<TChildFrame*> listOfChildFrameAll() const;
    int getChildFrameCount() const;

    void setTabVisible(bool visible);
    // The panel takes the left place with one part of the extra width
    // against nineteen for the workspace.
    void setLeftToolDocking(TToolDocking* docking);
    // Below the top panels already there, above tab bar and workspace.
    void addTopToolDocking(TToolDocking* docking);
    // Deletes the panel; null is ignored.
    void delTopToolDocking(TToolDocking* docking);
    void clearTopToolDocking();

    TWorkspace* workspace() const { return m_pWorkspace; }
    TMdiTabBar* tabBar() const { return m_pTabBar; }

public slots:
    void cascade();
    void tileHorizontal();
    void tileVertical();
    void tileBoxLayout();

private:
    TWorkspace* m_pWorkspace;
    TMdiTabBar* m_pTabBar;
    QList<TToolDocking*> m_topDockings;
    QVBoxLayout* m_pVLayout;
    QHBoxLayout* m_pHLayout;
};

} // namespace NS_GvxClass
