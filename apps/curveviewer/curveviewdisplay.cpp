/*
 * Shows one curve data file in a frame: the constructor loads the file into a read-only
 * oscilloscope view, and each of the frame's commands forwards to that view. The frame's kind
 * supplies its menus and edit tool bar. The Data menu is shared by all curve frames and made once
 * while its main frame lives. Saving goes through saveFromFolder, so its dialogs start in the data
 * file's folder.
 */
#include "curveviewdisplay.h"

#include "companion.h"
#include "mainwnd.h"

#include <gvxclass/menu.h>
#include <gvxclass/oscilloview.h>
#include <gvxclass/toolbar.h>

#include <quillon/conversions.h>
#include <quillon/imgconvert.h>

#include <QFileInfo>
#include <QPointer>
#include <QVBoxLayout>

namespace NS_Lumacet {

namespace N_CurveViewdisplay {

TCFrmMeta::TCFrmMeta(QObject* parent)
    : NS_GvxClass::TCFrmMeta(parent)
{
    setIcon(NS_UTLib::TImgConvert::buildICONFrmQRC_LIGHT_ACTV(QStringLiteral("osc_view")));
    // Menus in this order: File, Data, the main frame's child list, Help; the main frame must
    // already exist here.
    insertMenu(TMainWnd::fileMenu());
    insertMenu(TCurveViewdisplay::dataMenu());
    insertMenu(NS_GvxClass::TApplication::inst()->getMainFrame()->getMenuOfChildList());
    insertMenu(TMainWnd::helpMenu());
    // The actions are those of the menus built above.
    NS_Companion::fillToolBar(insertToolBar(QStringLiteral("edit_toolbar")),
                              {TMainWnd::CMD_FILE_OPEN, TMainWnd::CMD_FILE_SAVE, 0, TMainWnd::CMD_ADJUST_ITEM, 0,
                               TMainWnd::CMD_AUTO_COLOR, TMainWnd::CMD_DIFF_AXIS_Y, TMainWnd::CMD_EXPAND_AXIS_Y});
}

TCFrmMeta* TCFrmMeta::instance()
{
    // Rebuilt when the main frame changes, since its menus and tool bar hang on that frame.
    return NS_Companion::kindOf<TCFrmMeta>();
}

} // namespace N_CurveViewdisplay

GVX_IMPLEMENT_MSGMAP(TCurveViewdisplay, NS_GvxClass::TChildFrame)

TCurveViewdisplay::TMsgHandlerTable const& TCurveViewdisplay::_init_msg_handlers()
{
    // Save is handled and enabled here, while the main window's own map gives it no handler and
    // disables it.
    mapMsg(TMainWnd::CMD_FILE_SAVE, &TCurveViewdisplay::OnFileSave, &TCurveViewdisplay::OnActionEnable_update);
    mapMsg(TMainWnd::CMD_AUTO_COLOR, &TCurveViewdisplay::OnAutoColor, &TCurveViewdisplay::OnActionEnable_update);
    mapMsg(TMainWnd::CMD_DIFF_AXIS_Y, &TCurveViewdisplay::OnDiffAxisY, &TCurveViewdisplay::OnActionEnable_update);
    mapMsg(TMainWnd::CMD_EXPAND_AXIS_Y, &TCurveViewdisplay::OnExpandAxisY, &TCurveViewdisplay::OnActionEnable_update);
    mapMsg(TMainWnd::CMD_ADJUST_ITEM, &TCurveViewdisplay::OnAdjustItem, &TCurveViewdisplay::OnActionEnable_update);
    return msgHandlers();
}

TCurveViewdisplay::TCurveViewdisplay(QString const& path, NS_GvxClass::TChildFrame** backRef, QWidget* parent)
    : NS_GvxClass::TChildFrame(N_CurveViewdisplay::TCFrmMeta::instance(), backRef, parent)
    , m_pView(new NS_GvxClass::TOscilloViewReadOnly(nullptr))
    , m_folder(QFileInfo(path).absolutePath())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pView);
    // A failed load still builds the frame; the caller checks isLoaded and discards it.
    m_loaded = m_pView->openOscDocument(QFileInfo(path));
    setWndTitle(NS_UTLib::unifyNativePath(path));
}

NS_GvxClass::TMenu* TCurveViewdisplay::dataMenu()
{
    // Rebuilt only after the menu has been deleted, e.g. together with the main frame that parents
    // it.
    static QPointer<NS_GvxClass::TMenu> s_menu;
    if (s_menu)
        return s_menu;
    s_menu = new NS_GvxClass::TMenu(tr("Data(&D)"), NS_GvxClass::TApplication::inst()->getMainFrame());
    NS_Companion::insertEntry(s_menu, TMainWnd::CMD_ADJUST_ITEM, tr("adjust item(O)"), "item_adjust");
    s_menu->insertSeparator();
    NS_Companion::insertEntry(s_menu, TMainWnd::CMD_AUTO_COLOR, tr("Auto color adjust"), "auto_color");
    NS_Companion::insertEntry(s_menu, TMainWnd::CMD_DIFF_AXIS_Y, tr("diff axis y"), "div_curve");
    NS_Companion::insertEntry(s_menu, TMainWnd::CMD_EXPAND_AXIS_Y, tr("expand axis y"), "expand_axis");
    return s_menu;
}

// A cancelled save dialog leaves the program's current folder as it was.
void TCurveViewdisplay::OnFileSave(NS_GvxClass::TAction*)
{
    // Its dialogs open beside the data file.
    NS_Companion::saveFromFolder(m_folder, [this] { m_pView->saveAsUserDosel(); });
}

void TCurveViewdisplay::OnAutoColor(NS_GvxClass::TAction*)
{
    // Each remaining command forwards unchanged to the view.
    m_pView->autoColorAdjust();
}

void TCurveViewdisplay::OnDiffAxisY(NS_GvxClass::TAction*)
{
    m_pView->diffAxisY();
}

void TCurveViewdisplay::OnExpandAxisY(NS_GvxClass::TAction*)
{
    m_pView->expandAxisY();
}

void TCurveViewdisplay::OnAdjustItem(NS_GvxClass::TAction*)
{
    m_pView->adjustCurveDrawing();
}

} // namespace NS_Lumacet
