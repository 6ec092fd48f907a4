/*
 * Implements the OBD client view: the icon and tool bar of its kind, the wiring of its buttons to
 * the task table, the sending of the selected tasks, and the display of each request's
 * notifications as coloured lines. bind stores the record and the device control. Until bind has
 * run, slotRequest only reports that the device must be started. slotRequest checks the device,
 * the selection and both identifiers, then transmits one pack per selected task with this view as
 * listener. The listener calls arrive at notifyObdPhsRequest and notifyObdFinished, which write
 * through appendMsghint. m_counter numbers each send batch until slotClearMsghint resets it.
 */
#include "views/obdclientview.h"

#include "shell/commandids.h"
#include "shell/devcontrol.h"
#include "shell/mainwnd.h"
#include "shell/textdisplay.h"
#include "views/obdclientdata.h"
#include "views/obdclienttable.h"
#include "views/viewkind.h"

#include <bexwall/candataid.h>
#include <bexwall/commng.h>
#include <gvxclass/action.h>
#include <gvxclass/application.h>
#include <quillon/color.h>
#include <quillon/conversions.h>
#include <quillon/imgconvert.h>
#include <quillon/msgbox.h>

#include <QDateTime>

namespace NS_Brastel {

namespace N_OBDClient {

TCFrmMeta* TCFrmMeta::getInst()
{
    // The kind is reached through viewKindOf, which is given the factory that builds it; the
    // private constructor is reachable only through this lambda.
    return viewKindOf<TCFrmMeta>([](QObject* parent) { return new TCFrmMeta(parent); });
}

TCFrmMeta::TCFrmMeta(QObject* parent)
    : NS_GvxClass::TCFrmMeta(parent)
{
    setIcon(NS_UTLib::TImgConvert::buildICONFrmQRC_LIGHT_ACTV(QStringLiteral("obd")));
    // This tool bar holds only the device start and stop commands.
    TMainWnd::fillViewKind(this, QStringLiteral("obdclient_toolbar"), TMainWnd::menuOscRTVal(),
                           {CMD_DEV_START, CMD_DEV_STOP});
}

} // namespace N_OBDClient

namespace {

QString hex2(unsigned int value)
{
    // Masks to the low byte and pads to two upper-case hex digits: 0x1A3 gives "A3" and 7 gives
    // "07".
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

QString hexBytes(QByteArray const& bytes)
{
    // Writes the bytes as hex text separated by single spaces.
    return NS_UTLib::byteArray2HexText(QStringLiteral(" "), bytes);
}

void showErr(QString const& text, QWidget* parent)
{
    // When no message box instance exists, the error is dropped without being shown.
    if (NS_UTLib::TMsgBox::s_inst)
        NS_UTLib::TMsgBox::s_inst->showErrMsg(text, parent, NS_UTLib::TMsgBox::MSG_PLAIN);
}

} // namespace

GVX_IMPLEMENT_MSGMAP(TOBDClientViewdisplay, NS_GvxClass::TChildFrame)

TOBDClientViewdisplay::TMsgHandlerTable const& TOBDClientViewdisplay::_init_msg_handlers()
{
    // This view maps no commands of its own, so the table is returned unchanged.
    return msgHandlers();
}

TOBDClientViewdisplay::TOBDClientViewdisplay(NS_GvxClass::TChildFrame** backRef, QWidget* parent)
    : NS_GvxClass::TChildFrame(N_OBDClient::TCFrmMeta::getInst(), backRef, parent)
{
    setupUi(this);
    setWndTitle(tr("obd client"));

    struct RButton
    {
        NS_GvxClass::TPixmapPushButton* button;
        char const* pixmap;
    };
    // Each button gets three pixmaps from one base name: base + "_black" when active, the bare
    // name when pressed, and base + "_black_dis" when inactive. Both clear buttons share the
    // "clear" set.
    for (RButton const& entry :
         {RButton{m_pBNAdd, "add"}, RButton{m_pBNCopyAndInsert, "add_edit"}, RButton{m_pBNDel, "delete"},
          RButton{m_pBNClear, "clear"}, RButton{m_pBNRequest, "send"}, RButton{m_pBNOptval, "config"},
          RButton{m_pBNClearMsghint, "clear"}}) {
        QString const base = QString::fromLatin1(entry.pixmap);
        entry.button->setPixmapActvNormal(NS_UTLib::TImgConvert::buildPixmapFrmQRC(base + QStringLiteral("_black")));
        entry.button->setPixmapActvPress(NS_UTLib::TImgConvert::buildPixmapFrmQRC(base));
        entry.button->setPixmapInavUnify(NS_UTLib::TImgConvert::buildPixmapFrmQRC(base + QStringLiteral("_black_dis")));
        entry.button->setBackground(Qt::transparent);
        entry.button->setHighlight(NS_GvxClass::TApplication::unifyColorOfHighlight());
    }
    using N_OBDClient::TTVdata;
    using NS_GvxClass::TPixmapPushButton;
    // The table's edit commands are wired straight to the table. The send button and the table's
    // own sgnlUserCommand both lead to slotRequest.
    connect(m_pBNAdd, &TPixmapPushButton::clicked, m_pTVdata, &TTVdata::addTask);
    connect(m_pBNCopyAndInsert, &TPixmapPushButton::clicked, m_pTVdata, &TTVdata::copyAndInsertTask);
    connect(m_pBNDel, &TPixmapPushButton::clicked, m_pTVdata, &TTVdata::deleteTasks);
    connect(m_pBNClear, &TPixmapPushButton::clicked, m_pTVdata, &TTVdata::clearTasks);
    connect(m_pBNRequest, &TPixmapPushButton::clicked, this, &TOBDClientViewdisplay::slotRequest);
    connect(m_pTVdata, &TTVdata::sgnlUserCommand, this, &TOBDClientViewdisplay::slotRequest);
    connect(m_pBNOptval, &TPixmapPushButton::clicked, this, &TOBDClientViewdisplay::slotOptval);
    connect(m_pBNClearMsghint, &TPixmapPushButton::clicked, this, &TOBDClientViewdisplay::slotClearMsghint);
    // Sets the log's line capacity to 4096. The single-line field beside it shows only the latest
    // line.
    m_pTEMsghint->setLineCapacity(4096);
}

TOBDClientViewdisplay::~TOBDClientViewdisplay()
{
    // No notification may reach the view once it is gone.
    abortObdOperating();
}

void TOBDClientViewdisplay::bind(N_OBDClient::ROBDClientData* data, TDevControl* devControl)
{
    m_data = data;
    m_devControl = devControl;
    m_pTVdata->setClientData(data);
    // Refreshed at once so that the summary matches the record just bound.
    refreshOptval();
}

void TOBDClientViewdisplay::refreshOptval()
{
    // Without a record the summary keeps its old text.
    if (!m_data)
        return;
    using NS_CANDriver::TCANdataID;
    // The channel is shown one-based, so channel 0 reads "CAN1". Both identifiers are formatted by
    // the record's format, and a nonzero format is labelled as an extended identifier.
    m_pLEOptval->setText(QStringLiteral("%1 = CAN%2, %3 = %4, %5 = %6, %7")
                             .arg(tr("use channel"), QString::number(m_data->channel + 1), tr("request id "),
                                  TCANdataID::getIDOfTxtFormatWithIDFormat(m_data->hstid, m_data->format),
                                  tr("dev rsp id "),
                                  TCANdataID::getIDOfTxtFormatWithIDFormat(m_data->devid, m_data->format),
                                  m_data->format ? tr("ex id") : tr("st id")));
}

void TOBDClientViewdisplay::appendMsghint(QString const& text, QColor const& color)
{
    // Prefixes the time as HH.mm.ss, so a line reads like "14.05.09: text".
    QString const line =
        QStringLiteral("%1: %2").arg(QDateTime::currentDateTime().toString(QStringLiteral("HH.mm.ss")), text);
    m_pLEMsghint->setText(line);
    m_pTEMsghint->appendLine(line, color, 0);
}

void TOBDClientViewdisplay::slotRequest()
{
    // The checks run in a fixed order: device, then selection and record, then identifiers. The
    // first failure shows one error and nothing is sent.
    if (!m_devControl || !m_devControl->comMng()->isStarted()) {
        showErr(tr("start device first!"), this);
        return;
    }
    QList<N_OBDClient::ROBDClientTask*> const tasks = m_pTVdata->selectedTasks();
    if (tasks.isEmpty() || !m_data) {
        showErr(tr("select the tsk first!"), this);
        return;
    }
    // An identifier read from a file may lie beyond its format: it is
    // refused as the network options dialog refuses it.
    for (quint32 const id : {m_data->hstid, m_data->devid}) {
        // An empty text from checkId means the identifier is accepted; any other text is the error
        // shown.
        QString const error = m_data->checkId(id);
        if (!error.isEmpty()) {
            showErr(error, this);
            return;
        }
    }
    // The counter rises once per batch, not once per task, so a third send of five tasks writes a
    // single "------ 3. request tsk ------" line.
    ++m_counter;
    appendMsghint(QStringLiteral("------ %1. %2 ------").arg(QString::number(m_counter), tr("request tsk")),
                  NS_GvxClass::TApplication::unifyColorOfForeground());

    // The channel, the identifiers and the format are set once. Each pass of the loop then
    // overwrites only the task's own fields in the same pack before calling transmit.
    NS_Pandrel::RObdApppack pack;
    pack.channel = quint32(m_data->channel);
    pack.reqId = m_data->hstid;
    pack.rspId = m_data->devid;
    pack.extended = m_data->format;
    for (N_OBDClient::ROBDClientTask const* task : tasks) {
        pack.functional = task->usefid;
        pack.waitResponse = task->rspwant;
        pack.sid = task->sid;
        pack.data = task->optval;
        m_devControl->transmit(pack, this);
    }
}

void TOBDClientViewdisplay::slotOptval()
{
    if (m_data) {
        // The dialog edits the record directly. The summary below is refreshed even when no record
        // is bound.
        N_OBDClient::TNetoptDialog dialog(m_data, this);
        dialog.exec();
    }
    refreshOptval();
}

void TOBDClientViewdisplay::slotClearMsghint()
{
    m_pLEMsghint->clear();
    m_pTEMsghint->clear();
    // The next batch is numbered 1 again.
    m_counter = 0;
}

void TOBDClientViewdisplay::notifyObdPhsRequest(NS_Pandrel::RObdApppack const* pack)
{
    // The first line states whether the request uses functional or physical addressing and whether
    // a device response is awaited. The second line adds the option bytes only when there are any.
    appendMsghint(QStringLiteral("%1, %2").arg(pack->functional ? tr("function id request") : tr("physical id request"),
                                               pack->waitResponse ? tr("need devrsp") : tr("do not need devrsp")),
                  NS_GvxClass::TApplication::unifyColorOfForeground());
    if (pack->data.isEmpty())
        appendMsghint(QStringLiteral("%1 >> %2 = %3 ").arg(tr("request"), tr("service"), hex2(pack->sid)),
                      NS_UTLib::TColor::s_magenta);
    else
        appendMsghint(QStringLiteral("%1 >> %2 = %3, %4 = %5 ")
                          .arg(tr("request"), tr("service"), hex2(pack->sid), tr("option"), hexBytes(pack->data)),
                      NS_UTLib::TColor::s_magenta);
}

void TOBDClientViewdisplay::notifyObdFinished(qint32 result, NS_Pandrel::RObdApppack const* pack)
{
    // Every failure of the request machinery, whatever its code, reads as
    // a transport failure with that code.
    if (result < 0) {
        // The negated code is shown as two hex digits, so a result of -3 reads "03".
        appendMsghint(
            QStringLiteral("%1, %2 = %3").arg(tr("net data error"), tr("error code"), hex2(unsigned(-result))),
            NS_UTLib::TColor::s_red);
    } else if (result > 0) {
        // The service is shown with bit 0x40 cleared and the result is shown as the code: a sid of
        // 0x50 shows "10".
        appendMsghint(QStringLiteral("%1 << %2 = %3, %4 = %5")
                          .arg(tr("ntgv response"), tr("service"), hex2(pack->sid & ~0x40u), tr("ngtv code"),
                               hex2(unsigned(result))),
                      NS_UTLib::TColor::s_red);
    } else if (!pack->data.isEmpty()) {
        // The service is shown with bit 0x40 set: a sid of 0x10 shows "50", followed by the
        // returned bytes.
        appendMsghint(QStringLiteral("%1 << %2 = %3, %4 = %5 ")
                          .arg(tr("actv response"), tr("rsp service"), hex2(pack->sid | 0x40u), tr("option"),
                               hexBytes(pack->data)),
                      NS_UTLib::TColor::s_blue);
    } else {
        // With no data, the note "omit devrsp" is added only when no response was awaited.
        appendMsghint(QStringLiteral("%1 << %2 = %3%4")
                          .arg(tr("actv response"), tr("rsp service"), hex2(pack->sid | 0x40u),
                               pack->waitResponse ? QString() : QStringLiteral(", %1").arg(tr("omit devrsp"))),
                      NS_UTLib::TColor::s_blue);
    }
}

// The text is discarded.
void TOBDClientViewdisplay::notifyObdMessage(QString const&)
{
    // The machine's status texts are not shown.
}

} // namespace NS_Brastel
