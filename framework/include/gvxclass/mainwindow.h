#pragma once

// The MDI main window: child frames in a workspace with a tab bar, tool
// dockings around it, and the window menu with the layout and style
// commands followed by one entry per child frame.

#include <gvxclass/centralframe.h>
#include <gvxclass/mainframe.h>

namespace NS_GvxClass {

class TMainWindow : public TMainFrame
{
    Q_OBJECT

public:
    // The position places the tab bar (above with POS_DRCT_TOP).
    TMainWindow(TApplication* app, EPosDrct tabPosition);
    ~TMainWindow() override;

    void insertChildFrame(TChildFrame* frame) override;
    void removeChildFrame(TChildFrame const* frame) override;
    void closeChildFrame(TChildFrame* frame) override;
    // The window menu.
    TMenu* getMenuOfChildList() const override;
    void setActvNextTarget() override;
    // The base steps, then the stored style colour.
    void hasReady() override;

    // Whether the user may close child frames (one or all).
    virtual bool isUserCloseChildFramePermitted() const;
    // The target that takes commands while no child frame is open; null
    // lets the frame's own kind take them.
    virtual TMsgTarget* getMsgTargetForEmptyWorkspace() const;

    QList<TChildFrame*> listOfChildFrameAll() const;
    TChildFrame* getActiveChildFrame() const;
    void setTabVisible(bool visible);
    void setLeftToolDocking(TToolDocking* docking);
    void addTopToolDocking(TToolDocking* docking);
    void delTopToolDocking(TToolDocking* docking);
    void clearTopToolDocking();

    TCentralFrame* getCentralFrame() const { return m_pCentralFrame; }

    void OnChildTileVertical(TAction* action);
    void OnChildTileVertical_update(TAction* action);
    void OnChildTileHorizontal(TAction* action);
    void OnChildTileHorizontal_update(TAction* action);
    void OnChildCascade(TAction* action);
    void OnChildCascade_update(TAction* action);
    void OnChildTileBoxLayout(TAction* action);
    void OnChildTileBoxLayout_update(TAction* action);
    void OnChildVisual(TAction* action);
    void OnChildVisual_update(TAction* action);
    void OnChildClose(TAction* action);
    void OnChildClose_update(TAction* action);
    void OnChildCloseAll(TAction* action);
    void OnChildCloseAll_update(TAction* action);

protected:
    // Deletes every child frame without asking, takes every kind's tool
    // bars out and stores the window layout.
    void closeEvent(QCloseEvent* event) override;

private:
    // Enabled while at least one child frame exists.
    void enableWithChildFrames(TAction* action);
    // The child frame a window-list entry stands for, when it still exists.
    TChildFrame* childFrameOf(TAction* action) const;

    TCentralFrame* m_pCentralFrame;
    TMenu* m_pWndMenu;

    GVX_DECLARE_MSGMAP(TMainWindow)
};

} // namespace NS_GvxClass
