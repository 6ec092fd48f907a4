#pragma once

// A main frame that shows pages through a page host instead of child
// frames. Commands go to the page shown first, then to the frame's tables.

#include <gvxclass/mainframe.h>

namespace NS_GvxClass {

class TMphActivity;
class TMphActivity_sublay;
class TMphActivity_toplay;
class TMphControl;

class TMphWnd : public TMainFrame
{
    Q_OBJECT

public:
    explicit TMphWnd(TApplication* app);

    void appendActivity(TMphActivity_toplay* activity);
    void appendActivity(TMphActivity_sublay* activity);
    void removeActivity(TMphActivity_sublay* activity);
    void showActivity(TMphActivity* activity);
    void notifyActivityAppendFinished();

    TMphControl* getMphControl() const { return m_pMphControl; }

    void dispatch(TAction* action) override;
    void update(TAction* action) override;
    using TMainFrame::dispatch;
    using TMainFrame::update;

    bool shouldVslCstatusbar() const override;
    // Pages have no status bar: texts are ignored.
    void statusMsghint(QString const& text) override;
    void insertChildFrame(TChildFrame* frame) override;
    void removeChildFrame(TChildFrame const* frame) override;
    void closeChildFrame(TChildFrame* frame) override;
    // The style menu.
    TMenu* getMenuOfChildList() const override;
    void setActvNextTarget() override;

private:
    TMphControl* m_pMphControl;
};

} // namespace NS_GvxClass
