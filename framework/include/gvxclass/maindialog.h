#pragma once

// Main frames that show a single view instead of a workspace: TMainDialog
// with a window frame, TMainToplevel without one. Both have a style menu,
// which also serves as their child-list menu.

#include <gvxclass/mainframe.h>

namespace NS_GvxClass {

class TMainDialog : public TMainFrame
{
    Q_OBJECT

public:
    explicit TMainDialog(TApplication* app);

    // There are no child frames: these do nothing.
    void insertChildFrame(TChildFrame* frame) override;
    void removeChildFrame(TChildFrame const* frame) override;
    void closeChildFrame(TChildFrame* frame) override;
    // The style menu.
    TMenu* getMenuOfChildList() const override;
    // The frame's own kind takes the commands again.
    void setActvNextTarget() override;
    // The base steps, then the stored style colour.
    void hasReady() override;
};

// A frameless main frame with a plain kind of its own.
class TMainToplevel : public TMainFrame
{
    Q_OBJECT

public:
    explicit TMainToplevel(TApplication* app);

    void insertChildFrame(TChildFrame* frame) override;
    void removeChildFrame(TChildFrame const* frame) override;
    void closeChildFrame(TChildFrame* frame) override;
    TMenu* getMenuOfChildList() const override;
    void setActvNextTarget() override;
    void hasReady() override;
    TCFrmMeta* makeCFrmMeta() override;
};

} // namespace NS_GvxClass
