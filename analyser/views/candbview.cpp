/*
 * Defines the CAN-database view kind and the view that places the database edit view in a
 * scrolling frame. initial must hand in the database before save-as can do anything; until then
 * OnSaveCandbAs returns at once.
 */
#include "views/candbview.h"

#include "shell/commandids.h"
#include "shell/mainwnd.h"
#include "views/viewkind.h"

#include <bexwall/candbeditview.h>
#include <bexwall/poolphyval.h>
#include <gvxclass/widget.h>
#include <quillon/imgconvert.h>

#include <QVBoxLayout>

namespace NS_Brastel {

namespace N_CANdb {

TCFrmMeta* TCFrmMeta::getInst()
{
    // The factory lambda is the only caller of the private constructor.
    return viewKindOf<TCFrmMeta>([](QObject* parent) { return new TCFrmMeta(parent); });
}

TCFrmMeta::TCFrmMeta(QObject* parent)
    : NS_GvxClass::TCFrmMeta(parent)
{
    setIcon(NS_UTLib::TImgConvert::buildICONFrmQRC_LIGHT_ACTV(QStringLiteral("using")));
    TMainWnd::fillViewKind(this, QStringLiteral("candb_toolbar"), nullptr,
                           {CMD_DEV_START, CMD_DEV_STOP, 0, CMD_IMPORT_CANDB, 0, CMD_SYNC_SAVE_CANDB});
}

} // namespace N_CANdb

GVX_IMPLEMENT_MSGMAP(TCANdbViewdisplay, NS_GvxClass::TChildFrame)

TCANdbViewdisplay::TMsgHandlerTable const& TCANdbViewdisplay::_init_msg_handlers()
{
    using T = TCANdbViewdisplay;
    // Both commands are enabled through the same update handler; only save-as has a handler here.
    mapMsg(CMD_SAVE_CANDB_AS, &T::OnSaveCandbAs, &T::OnActionEnable_update);
    // Handled by the main window; enabled while this view is active.
    mapMsg(CMD_SYNC_SAVE_CANDB, nullptr, &T::OnActionEnable_update);
    return msgHandlers();
}

TCANdbViewdisplay::TCANdbViewdisplay(NS_GvxClass::TChildFrame** backRef, QWidget* parent)
    : NS_GvxClass::TChildFrame(N_CANdb::TCFrmMeta::getInst(), backRef, parent)
    , m_editView(new NS_CANDriver::TCANdbEditView(nullptr))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // In a window smaller than the editor needs, it scrolls instead of
    // being cut.
    layout->addWidget(NS_GvxClass::makeScrolledPanel(m_editView));
    setWndTitle(tr("CAN db edit"));
}

TCANdbViewdisplay::~TCANdbViewdisplay() = default;

void TCANdbViewdisplay::initial(NS_CANDriver::TPoolPhyvalDetail* db)
{
    m_db = db;
    // The edit view works on the same database pointer that save-as uses.
    m_editView->initial(db);
}

void TCANdbViewdisplay::syncToCurrent()
{
    m_editView->syncToCurrent();
}

void TCANdbViewdisplay::OnSaveCandbAs(NS_GvxClass::TAction*)
{
    if (!m_db)
        return;
    // An empty path means the file dialog was cancelled.
    QString const path = NS_CANDriver::TPoolPhyvalDetail::showCsavDialog(this);
    if (path.isEmpty())
        return;
    m_db->saveChosenFile(path, this);
}

} // namespace NS_Brastel
