/*
 * Two main-frame variants with no child frames. Each keeps a style menu with one blue-style entry
 * and leaves the child-frame hooks empty. Each offers that style menu where a child list is asked
 * for and makes its own frame kind current when a next target is needed. Both apply the stored
 * style once the base frame is ready, and the toplevel one is frameless and makes a plain frame
 * kind for itself.
 */
#include <gvxclass/maindialog.h>

#include <gvxclass/cfrmmeta.h>
#include <gvxclass/menu.h>

namespace NS_GvxClass {

// ---- TMainDialog ----

TMainDialog::TMainDialog(TApplication* app)
    : TMainFrame(app)
{
    installStyleMenu(new TMenu(tr("SYTLE(&W)"), this), tr("Blue style"));
}

void TMainDialog::insertChildFrame(TChildFrame*) {}

void TMainDialog::removeChildFrame(TChildFrame const*) {}

void TMainDialog::closeChildFrame(TChildFrame*) {}

TMenu* TMainDialog::getMenuOfChildList() const
{
    return getStyleMenu();
}

void TMainDialog::setActvNextTarget()
{
    setOwnKindCurrent();
}

void TMainDialog::hasReady()
{
    TMainFrame::hasReady();
    // The style is applied after the base setup has made the status bar and frame kind.
    applyStoredStyle();
}

// ---- TMainToplevel ----

TMainToplevel::TMainToplevel(TApplication* app)
    : TMainFrame(app)
{
    setWindowFlag(Qt::FramelessWindowHint);
    installStyleMenu(new TMenu(tr("SYTLE(&W)"), this), tr("Blue style"));
}

void TMainToplevel::insertChildFrame(TChildFrame*) {}

void TMainToplevel::removeChildFrame(TChildFrame const*) {}

void TMainToplevel::closeChildFrame(TChildFrame*) {}

TMenu* TMainToplevel::getMenuOfChildList() const
{
    return getStyleMenu();
}

void TMainToplevel::setActvNextTarget()
{
    setOwnKindCurrent();
}

void TMainToplevel::hasReady()
{
    TMainFrame::hasReady();
    applyStoredStyle();
}

TCFrmMeta* TMainToplevel::makeCFrmMeta()
{
    return new TCFrmMeta(this);
}

} // namespace NS_GvxClass
