/*
 * Implements the trace view's kind (icon, tool bar, menus) and the trace child window. After bind,
 * the window receives frames through the device control. initRecv opens a reception by choosing
 * the display method from the options and printing the start banner. retvRecv filters frames
 * through that method and the monitored-identifier table, and tmntRecv prints the stop banner and
 * clears the method so later frames are ignored. The options record is shared with its owner and
 * read on each frame, so menu toggles affect the next line.
 */
#include "views/dataflowview.h"

#include "shell/commandids.h"
#include "shell/devcontrol.h"
#include "shell/mainwnd.h"
#include "shell/textdisplay.h"
#include "views/dataflowdisp.h"
#include "views/dataflowline.h"
#include "views/dataflowoption.h"
#include "views/viewkind.h"

#include <bexwall/canidkey.h>
#include <bexwall/canidpassdialog.h>
#include <bexwall/commng.h>
#include <gvxclass/action.h>
#include <gvxclass/application.h>
#include <gvxclass/dispatch.h>
#include <gvxclass/mainframe.h>
#include <gvxclass/menu.h>
#include <gvxclass/toolbar.h>
#include <gvxclass/userdialog.h>
#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawpack.h>
#include <quillon/color.h>
#include <quillon/imgconvert.h>
#include <quillon/msgbox.h>

#include <QDateTime>
#include <QVBoxLayout>

namespace NS_Brastel {

namespace N_DataFlow {

TCFrmMeta* TCFrmMeta::getInst()
{
    // The constructor is private, so this lambda passed to viewKindOf is the only place here that
    // builds the instance.
    return viewKindOf<TCFrmMeta>([](QObject* parent) { return new TCFrmMeta(parent); });
}

TCFrmMeta::TCFrmMeta(QObject* parent)
    : NS_GvxClass::TCFrmMeta(parent)
{
    setIcon(NS_UTLib::TImgConvert::buildICONFrmQRC_LIGHT_ACTV(QStringLiteral("flw_view")));
    NS_GvxClass::TToolBar* toolBar = insertToolBar(QStringLiteral("dataflow_toolbar"), nullptr);
    insertMenu(TMainWnd::menuFile());
    insertMenu(TMainWnd::menuDataFlow());
    insertMenu(TMainWnd::menuSystem());
    NS_GvxClass::TApplication* const app = NS_GvxClass::TApplication::inst();
    // The child-window list is inserted only when an application with a main frame exists, between
    // the System and Help menus.
    if (NS_GvxClass::TMainFrame* frame = app ? app->getMainFrame() : nullptr)
        insertMenu(frame->getMenuOfChildList());
    insertMenu(TMainWnd::menuHelp());

    // The actions are those of the menus built above.
    for (unsigned int const id :
         {unsigned(CMD_DEV_START), unsigned(CMD_DEV_STOP), 0u, unsigned(CMD_IMPORT_CANDB), 0u,
          unsigned(TDataFlowViewdisplay::CMD_MONITOR_ID_SETTING), unsigned(TDataFlowViewdisplay::CMD_BUF_SETTING), 0u,
          unsigned(TDataFlowViewdisplay::CMD_FREEZE), unsigned(TDataFlowViewdisplay::CMD_CLEAR)}) {
        if (id == 0)
            toolBar->insertSeparator();
        else if (NS_GvxClass::TAction* action = NS_GvxClass::TAction::getAction(id))
            toolBar->insertAction(action);
    }
}

} // namespace N_DataFlow

using N_DataFlow::TrContext;

namespace {

// Uses the same translation context as the line builders, so the view's strings and the trace
// texts translate together.
QString tr(char const* text)
{
    return QCoreApplication::translate(TrContext, text);
}

} // namespace

GVX_IMPLEMENT_MSGMAP(TDataFlowViewdisplay, NS_GvxClass::TChildFrame)

TDataFlowViewdisplay::TMsgHandlerTable const& TDataFlowViewdisplay::_init_msg_handlers()
{
    // Each command pairs a handler with an update handler that sets the action's enabled and
    // checked state.
    mapMsg(CMD_CLEAR, &TDataFlowViewdisplay::OnClear, &TDataFlowViewdisplay::OnActionEnable_update);
    mapMsg(CMD_FREEZE, &TDataFlowViewdisplay::OnFreeze, &TDataFlowViewdisplay::OnFreeze_update);
    mapMsg(CMD_MONITOR_ID_SETTING, &TDataFlowViewdisplay::OnMonitorIdSetting,
           &TDataFlowViewdisplay::OnActionEnable_update);
    mapMsg(CMD_BUF_SETTING, &TDataFlowViewdisplay::OnBufSetting, &TDataFlowViewdisplay::OnActionEnable_update);
    mapMsg(CMD_ABS_TIME, &TDataFlowViewdisplay::OnAbsTime, &TDataFlowViewdisplay::OnAbsTime_update);
    mapMsg(CMD_RELATIVE_TIME, &TDataFlowViewdisplay::OnRelativeTime, &TDataFlowViewdisplay::OnRelativeTime_update);
    mapMsg(CMD_SHOW_ASCII, &TDataFlowViewdisplay::OnShowAscii, &TDataFlowViewdisplay::OnShowAscii_update);
    return msgHandlers();
}

TDataFlowViewdisplay::TDataFlowViewdisplay(N_DataFlow::RDataFlowOption* option, NS_GvxClass::TChildFrame** backRef,
                                           QWidget* parent)
    : NS_GvxClass::TChildFrame(N_DataFlow::TCFrmMeta::getInst(), backRef, parent)
    , m_pDisplay(new NS_GvxClass::TTextDisplay(this))
    , m_option(option)
{
    setWndTitle(tr("data flow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pDisplay);
    // At construction the capacity is exactly buf lines, whereas applyBufCount later calls
    // setBufCount with buf plus 1024.
    m_pDisplay->setLineCapacity(m_option->buf);
    m_pDisplay->m_clrDefault = NS_GvxClass::TApplication::unifyColorOfForeground();
}

TDataFlowViewdisplay::~TDataFlowViewdisplay()
{
    // Unregisters so the device control does not call back into a destroyed view.
    if (m_devControl)
        m_devControl->removeRecvObserver(this);
}

void TDataFlowViewdisplay::bind(TDevControl* devControl)
{
    // Leaves the old control first so frames do not keep arriving from it; a null devControl just
    // unbinds.
    if (m_devControl)
        m_devControl->removeRecvObserver(this);
    m_devControl = devControl;
    if (m_devControl)
        m_devControl->insertRecvObserver(this);
}

bool TDataFlowViewdisplay::isDeviceStarted() const
{
    // Returns false while unbound; otherwise the communication manager decides.
    return m_devControl && m_devControl->comMng()->isStarted();
}

void TDataFlowViewdisplay::appendLine(QString const& text, QColor const& color)
{
    m_pDisplay->appendLine(text, color, 0);
}

void TDataFlowViewdisplay::appendLine(QString const& text)
{
    m_pDisplay->appendLine(text, 0);
}

void TDataFlowViewdisplay::appendMonitorIdLine(quint64 key)
{
    // The number shown is the table's current size, so the key must already be inserted: the first
    // key added shows 1.
    appendLine(N_DataFlow::monitorIdLine(true, m_option->ids.size(), key));
}

void TDataFlowViewdisplay::printStartBanner()
{
    // The method is chosen anew on each banner, so a disp_type changed in the dialog applies once
    // the banner is reprinted; setting it is what opens reception for retvRecv.
    m_dispMethod = N_DataFlow::TDispMethod::ofDispType(m_option->disp_type);
    appendLine(N_DataFlow::separatorLine());
    appendLine(N_DataFlow::bannerLine("start", QDateTime::currentDateTime()));
    m_dispMethod->printHead(this);
}

void TDataFlowViewdisplay::initRecv()
{
    printStartBanner();
    // Unfreezes so the new reception is visible. Resetting the previous time makes the first
    // relative time equal the frame's own timestamp.
    m_pDisplay->setFreeze(false);
    m_prevFrameUs = 0;
}

void TDataFlowViewdisplay::joinRecv() {}

void TDataFlowViewdisplay::tmntForInitFailed() {}

void TDataFlowViewdisplay::tmntRecv(NS_GvxClass::TTskArray*)
{
    appendLine(N_DataFlow::bannerLine("stop", QDateTime::currentDateTime()));
    appendLine(N_DataFlow::separatorLine());
    // Clearing the method closes the reception, so frames arriving after stop fail the check in
    // retvRecv.
    m_dispMethod = nullptr;
}

void TDataFlowViewdisplay::retvRecv(NS_Pandrel::TBscanRawpack const& frame)
{
    if (!m_dispMethod)
        return;
    // The table key combines identifier, direction, channel and type. A key that is in the table
    // but not monitored passes found=true and valid=false; an unknown key that the method still
    // shows is drawn in black.
    auto const it = m_option->ids.constFind(NS_CANDriver::formatCANidWithDrctAndChannelAndType(frame));
    bool const found = it != m_option->ids.constEnd();
    bool const valid = found && it->valid;
    if (m_dispMethod->isDisplay(found, valid, frame, this))
        appendFrameLine(frame, found ? it->color : NS_UTLib::TColor::s_black);
}

// Status events add nothing to the trace.
void TDataFlowViewdisplay::retvRecv(NS_Pandrel::RCANCstsEvent const&, NS_Pandrel::TBscanRawpack const&) {}

void TDataFlowViewdisplay::retvRecv(NS_Pandrel::RBscanErrpack const& error, NS_Pandrel::TBscanRawpack const& frame)
{
    if (!m_dispMethod)
        return;
    // Error frames bypass the display method: the none setting shows none, the two channel
    // settings match error channel 0 or 1, and the raw frame is what gets formatted.
    int const shown = m_option->vsl_errpack;
    if (shown == NS_CANDriver::N_CANidPassDialog::ERRPACK_PLUS_ALL ||
        (shown == NS_CANDriver::N_CANidPassDialog::ERRPACK_PLUS_CH0 && error.channel == 0) ||
        (shown == NS_CANDriver::N_CANidPassDialog::ERRPACK_PLUS_CH1 && error.channel == 1))
        appendFrameLine(frame, NS_UTLib::TColor::s_red);
}

void TDataFlowViewdisplay::appendFrameLine(NS_Pandrel::TBscanRawpack const& frame, QColor const& color)
{
    // The counter is incremented before formatting, so the first line after a clear shows 1.
    ++m_lineCounter;
    // In relative mode, a previous line at 1000000 µs and this frame at 1002500 µs shows 2500.
    // Error lines also update the previous time, so the gap is measured to the last shown line.
    qint64 const timeUs = m_option->ts_abs ? frame.timestamp : frame.timestamp - m_prevFrameUs;
    // Identifiers from 0xE0000000 up are formatted as error frames rebuilt from the raw frame,
    // always in red whatever colour was passed.
    if (frame.id >= 0xE0000000u)
        m_pDisplay->appendLine(N_DataFlow::errorLine(m_lineCounter, NS_Pandrel::RBscanErrpack(frame), timeUs),
                               NS_UTLib::TColor::s_red, 0);
    else
        m_pDisplay->appendLine(N_DataFlow::frameLine(m_lineCounter, frame, timeUs, m_option->vsl_ascii), color, 0);
    m_prevFrameUs = frame.timestamp;
}

// The counter restarts; while running, a new start banner is printed so the cleared trace still
// shows its head. The tool factors are then refreshed for the button states.
void TDataFlowViewdisplay::OnClear(NS_GvxClass::TAction*)
{
    m_pDisplay->clear();
    m_pDisplay->setFreeze(false);
    m_lineCounter = 0;
    if (isDeviceStarted())
        initRecv();
    NS_GvxClass::gvx_update_tool_factors(false);
}

void TDataFlowViewdisplay::OnFreeze(NS_GvxClass::TAction*)
{
    // setFreeze reports whether there is room. In loop mode a full buffer cannot freeze, so the
    // freeze is undone and a message is shown if a message box exists.
    bool const freeze = !m_pDisplay->isFreeze();
    bool const hasRoom = m_pDisplay->setFreeze(freeze);
    if (freeze && !hasRoom && m_option->loopbuffer) {
        // Refused: the trace keeps following, and the button says so.
        m_pDisplay->setFreeze(false);
        if (NS_UTLib::TMsgBox::s_inst)
            NS_UTLib::TMsgBox::s_inst->showErrMsg(tr("buffer is full,in loop mode,freeze can not work!"), this,
                                                  NS_UTLib::TMsgBox::MSG_PLAIN);
    }
    NS_GvxClass::gvx_update_tool_factors(false);
}

void TDataFlowViewdisplay::OnFreeze_update(NS_GvxClass::TAction* action)
{
    action->setEnabled(true);
    action->setChecked(m_pDisplay->isFreeze());
}

void TDataFlowViewdisplay::OnMonitorIdSetting(NS_GvxClass::TAction*)
{
    NS_CANDriver::TCANidPassDialog dialog(2, m_option->ids, m_option->disp_type, m_option->vsl_errpack, this);
    // On acceptance only the table is copied back from result(); reprinting the banner while
    // running picks up disp_type again.
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_option->ids = dialog.result();
    if (isDeviceStarted())
        printStartBanner();
}

void TDataFlowViewdisplay::OnBufSetting(NS_GvxClass::TAction*)
{
    NS_GvxClass::TUserDialog dialog(this, tr("set buf count"));
    // The dialog works in K: a buf of 4096 shows 4, bounded by BufMinK..BufMaxK.
    NS_GvxClass::TUserDialog::RIntData count(m_option->buf / 1024, N_DataFlow::RDataFlowOption::BufMinK,
                                             N_DataFlow::RDataFlowOption::BufMaxK, QString());
    dialog.insert(&count, tr("BUF COUNT(K)"));
    // Any result other than 1 leaves the options untouched.
    if (dialog.exec() != 1)
        return;
    // For example, entering 16 gives 16384 lines.
    applyBufCount(dialog.getInput(0, NS_GvxClass::TUserDialog::INP_INT).toInt() * 1024);
}

void TDataFlowViewdisplay::applyBufCount(int lines)
{
    if (lines == m_option->buf)
        return;
    // Clears before resizing, so the counter restarts and a running trace gets a fresh banner; the
    // display is then given 1024 lines more than buf.
    OnClear(nullptr);
    m_option->buf = lines;
    m_pDisplay->setBufCount(lines + 1024);
}

void TDataFlowViewdisplay::OnAbsTime(NS_GvxClass::TAction*)
{
    // Only the option changes; lines already shown keep their times, and the next line uses the
    // new mode.
    m_option->ts_abs = true;
}

void TDataFlowViewdisplay::OnAbsTime_update(NS_GvxClass::TAction* action)
{
    action->setEnabled(true);
    action->setChecked(m_option->ts_abs);
}

void TDataFlowViewdisplay::OnRelativeTime(NS_GvxClass::TAction*)
{
    m_option->ts_abs = false;
}

void TDataFlowViewdisplay::OnRelativeTime_update(NS_GvxClass::TAction* action)
{
    action->setEnabled(true);
    action->setChecked(!m_option->ts_abs);
}

void TDataFlowViewdisplay::OnShowAscii(NS_GvxClass::TAction*)
{
    // Takes effect from the next line onward; existing lines are not reformatted.
    m_option->vsl_ascii = !m_option->vsl_ascii;
}

void TDataFlowViewdisplay::OnShowAscii_update(NS_GvxClass::TAction* action)
{
    action->setEnabled(true);
    action->setChecked(m_option->vsl_ascii);
}

} // namespace NS_Brastel
