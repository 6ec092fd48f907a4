/*
 * Builds the tool-launcher page: the view's kind with its icon and tool bar, then six picture
 * buttons, three wired to this view's slots and three that dispatch a command directly. The view
 * joins the device control's receive observers in bind and leaves them in its destructor. Between
 * joinRecv and tmntRecv the detection and conversion buttons stay disabled. No command is mapped
 * to this view itself.
 */
#include "views/utilityview.h"

#include "shell/commandids.h"
#include "shell/devcontrol.h"
#include "shell/mainwnd.h"
#include "views/viewkind.h"

#include <bexwall/canlogcvtdialog.h>
#include <gvxclass/application.h>
#include <gvxclass/dispatch.h>
#include <quillon/imgconvert.h>

namespace NS_Brastel {

namespace N_Utility {

TCFrmMeta* TCFrmMeta::getInst()
{
    // The kind is made on first use and again once the main frame changes; the lambda only tells
    // viewKindOf how to build it with the parent it picks.
    return viewKindOf<TCFrmMeta>([](QObject* parent) { return new TCFrmMeta(parent); });
}

TCFrmMeta::TCFrmMeta(QObject* parent)
    : NS_GvxClass::TCFrmMeta(parent)
{
    setIcon(NS_UTLib::TImgConvert::buildICONFrmQRC_LIGHT_ACTV(QStringLiteral("tool")));
    TMainWnd::fillViewKind(this, QStringLiteral("utility_toolbar"), TMainWnd::menuOscRTVal(),
                           {CMD_DEV_START, CMD_DEV_STOP, 0, CMD_IMPORT_CANDB});
}

} // namespace N_Utility

GVX_IMPLEMENT_MSGMAP(TUtilityViewdisplay, NS_GvxClass::TChildFrame)

TUtilityViewdisplay::TMsgHandlerTable const& TUtilityViewdisplay::_init_msg_handlers()
{
    // No command is mapped here: the page reacts to its buttons, not to menu commands.
    return msgHandlers();
}

QString TUtilityViewdisplay::editorProgram()
{
    return QStringLiteral("Morsquet");
}

TUtilityViewdisplay::TUtilityViewdisplay(NS_GvxClass::TChildFrame** backRef, QWidget* parent)
    : NS_GvxClass::TChildFrame(N_Utility::TCFrmMeta::getInst(), backRef, parent)
{
    // setupUi must come first, because it creates the button members that the loop below dresses.
    setupUi(this);
    setWndTitle(tr("utility"));

    using NS_GvxClass::TPixmapPushButton;
    // Makes a click handler that dispatches command `id`, so those buttons act exactly as that
    // command issued anywhere else.
    auto command = [](unsigned int id) { return [id] { NS_GvxClass::gvx_dispatch_message(id, true); }; };
    struct RButton
    {
        TPixmapPushButton* button;
        char const* pixmap;
    };
    for (RButton const& entry : {RButton{m_pBNBrvalDetect, "detect"}, RButton{m_pBNCANdbEdit, "database"},
                                 RButton{m_pBNCvtCANRecord, "cvtlog"}, RButton{m_pBNViewCANRecord, "viewlog"},
                                 RButton{m_pBNLumacet, "viewosc"}, RButton{m_pBNOBDClient, "obd"}}) {
        // Each button takes three images from one base name, e.g. "detect": "detect_black" when
        // idle, "detect" while pressed, "detect_black_dis" when disabled.
        QString const base = QString::fromLatin1(entry.pixmap);
        entry.button->setPixmapActvNormal(NS_UTLib::TImgConvert::buildPixmapFrmQRC(base + QStringLiteral("_black")));
        entry.button->setPixmapActvPress(NS_UTLib::TImgConvert::buildPixmapFrmQRC(base));
        entry.button->setPixmapInavUnify(NS_UTLib::TImgConvert::buildPixmapFrmQRC(base + QStringLiteral("_black_dis")));
        entry.button->setBackground(Qt::transparent);
        entry.button->setHighlight(NS_GvxClass::TApplication::unifyColorOfHighlight());
    }
    connect(m_pBNBrvalDetect, &TPixmapPushButton::clicked, this, &TUtilityViewdisplay::slotBrvalDetect);
    connect(m_pBNCANdbEdit, &TPixmapPushButton::clicked, this, &TUtilityViewdisplay::slotCANdbEdit);
    connect(m_pBNCvtCANRecord, &TPixmapPushButton::clicked, this, &TUtilityViewdisplay::slotCvtCANRecord);
    connect(m_pBNViewCANRecord, &TPixmapPushButton::clicked, this, command(CMD_OPEN_LOG_FILE));
    connect(m_pBNLumacet, &TPixmapPushButton::clicked, this, command(CMD_OPEN_MONITOR_DATA));
    connect(m_pBNOBDClient, &TPixmapPushButton::clicked, this, command(CMD_VIEW_OBDCLIENT));
}

TUtilityViewdisplay::~TUtilityViewdisplay()
{
    // Only a bound view was registered, so an unbound one has nothing to remove.
    if (m_devControl)
        m_devControl->removeRecvObserver(this);
}

void TUtilityViewdisplay::bind(TDevControl* devControl)
{
    m_devControl = devControl;
    // devControl must be non-null, and the kept pointer is what the destructor later uses to
    // unregister.
    m_devControl->insertRecvObserver(this);
}

void TUtilityViewdisplay::joinRecv()
{
    // Detection and conversion stay disabled until tmntRecv enables them again.
    m_pBNBrvalDetect->setEnabled(false);
    m_pBNCvtCANRecord->setEnabled(false);
}

void TUtilityViewdisplay::tmntRecv(NS_GvxClass::TTskArray*)
{
    m_pBNBrvalDetect->setEnabled(true);
    m_pBNCvtCANRecord->setEnabled(true);
}

void TUtilityViewdisplay::slotCANdbEdit()
{
    TMainWnd::startProgram(editorProgram(), {});
}

void TUtilityViewdisplay::slotBrvalDetect()
{
    NS_GvxClass::gvx_dispatch_message(CMD_BRVAL_DETECT, true);
}

void TUtilityViewdisplay::slotCvtCANRecord()
{
    // Modal: exec returns only when the dialog is closed, and the dialog is destroyed on leaving
    // this method.
    NS_CANDriver::TCANLogCvtDialog dialog(this);
    dialog.exec();
}

} // namespace NS_Brastel
