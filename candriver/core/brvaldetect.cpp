/*
 * Searches for the bit rate of one CAN channel. It starts at HighestRate and steps down by the
 * chosen 5, 10 or 50 kbit/s, reconfiguring the adapter at each rate. Two stateless singleton
 * strategies decide success. The active one sends a probe frame and succeeds when that probe comes
 * back on the channel. The passive one only listens and succeeds after FramesNeeded received
 * frames. A 50 ms timer drives the strategy's forward, which after TrialMs moves to the next rate.
 * configBrval stops the device, computes timing with a wider sample-point window than the
 * automatic set-up, and restarts it. Running below LowestRate ends the search as a failure.
 */
#include <bexwall/brvaldetect.h>

#include "bitoption_p.h"

#include <bexwall/commng.h>
#include <bexwall/trsmsg.h>

#include <gvxclass/application.h>
#include <pandrel/bscanrawpack.h>
#include <quillon/msgbox.h>

#include <QCoreApplication>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

namespace NS_CANDriver {

namespace {

constexpr int kTickMs = 50;
constexpr int kSteps[] = {5, 10, 50};
constexpr int kDefaultStep = 1; // index of 10 kbit/s
// Item data of the active entry in the method box; slotDetect picks the active method for any data
// above 0.
constexpr int kActiveMethod = 1;
// Detection accepts a wider sample-point window than the automatic set-up.
constexpr double kSampleLow = 0.75;
constexpr double kSampleHigh = 0.90;

} // namespace

// ---- work methods ----

namespace N_BrvalDetect {

TWorkMethod::~TWorkMethod() = default;

void TWorkMethod::succeed(TBrvalDetectControl* panel, QString const& text)
{
    // The device and both timers stop first, so no later tick or frame can move the search on;
    // m_rate is the rate reported.
    panel->doCstop();
    // The detection is over, whichever rate it stopped at.
    panel->m_pPBProgress->setValue(panel->m_pPBProgress->maximum());
    panel->message(text, TBrvalDetectControl::MSG_SUCCESS);
    panel->updateUICstatus(false);
    panel->showInformation(text);
}

TWM_active const* TWM_active::instance()
{
    static const TWM_active method;
    return &method;
}

void TWM_active::initial(TBrvalDetectControl* panel) const
{
    panel->message(QCoreApplication::translate("TWM_active", "tart active method detect"),
                   TBrvalDetectControl::MSG_PLAIN);
    panel->m_cfg.bscanConfigs[panel->selectedChannel()].mark_ack = true;
    // Both methods start at the highest rate; configBrval applies it and calls started only if the
    // device activates.
    panel->m_rate = TBrvalDetectControl::HighestRate;
    panel->configBrval();
}

void TWM_active::started(TBrvalDetectControl* panel) const
{
    // One probe is sent per rate, then the tick clock for this rate starts from 0.
    panel->m_mng->transmit(RTrsMsg(false, ProbeId, static_cast<unsigned char>(panel->selectedChannel()), 0,
                                   QVector<unsigned char>(RTrsMsg::MaxLength, 0)));
    panel->m_timer->start();
    panel->m_elapsed = 0;
}

void TWM_active::arrived(NS_Pandrel::TBscanRawpack const& frame, TBrvalDetectControl* panel) const
{
    // Only our own probe, reported sent: another node acknowledged it.
    if (int(frame.channel) != panel->selectedChannel() || frame.id != ProbeId || frame.extended || frame.dlc != 0)
        return;
    succeed(panel, QCoreApplication::translate("TWM_active", "detect ok,baudrate = %1 Kbps").arg(panel->m_rate));
}

void TWM_active::forward(int ms, TBrvalDetectControl* panel) const
{
    // Each tick adds the timer interval. Once TrialMs has passed without success, the rate drops
    // by one step, for example 250 to 240 with a step of 10.
    panel->m_elapsed += ms;
    if (panel->m_elapsed < TrialMs)
        return;
    panel->m_rate -= panel->m_step;
    panel->configBrval();
}

TWM_passive const* TWM_passive::instance()
{
    static const TWM_passive method;
    return &method;
}

void TWM_passive::initial(TBrvalDetectControl* panel) const
{
    panel->message(QCoreApplication::translate("TWM_passive", "tart passive method detect"),
                   TBrvalDetectControl::MSG_PLAIN);
    panel->m_cfg.bscanConfigs[panel->selectedChannel()].mark_ack = false;
    panel->m_rate = TBrvalDetectControl::HighestRate;
    panel->configBrval();
}

void TWM_passive::started(TBrvalDetectControl* panel) const
{
    panel->m_timer->start();
    panel->m_elapsed = 0;
    panel->m_frames = 0;
}

void TWM_passive::arrived(NS_Pandrel::TBscanRawpack const& frame, TBrvalDetectControl* panel) const
{
    // Only received frames count. Each one restarts the wait, so a rate with live traffic is held
    // until FramesNeeded frames arrive. started resets m_frames at each new rate.
    if (frame.direction != NS_Pandrel::CANMSG_DRCT_RX)
        return;
    if (++panel->m_frames >= FramesNeeded) {
        succeed(panel, QCoreApplication::translate("TWM_passive", "detect ok,baudrate = %1 Kbps").arg(panel->m_rate));
        return;
    }
    panel->m_elapsed = 0;
}

void TWM_passive::forward(int ms, TBrvalDetectControl* panel) const
{
    panel->m_elapsed += ms;
    if (panel->m_elapsed < TrialMs)
        return;
    panel->m_rate -= panel->m_step;
    panel->configBrval();
}

} // namespace N_BrvalDetect

// ---- the panel ----

TBrvalDetectControl::TBrvalDetectControl(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    m_mng = new TComMng();
    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &TBrvalDetectControl::slotForward);
    // A zero-delay single shot moves to the next rate from the event loop instead of calling
    // configBrval from within itself, so a run of rates without timing does not nest calls.
    m_skip = new QTimer(this);
    m_skip->setSingleShot(true);
    m_skip->setInterval(0);
    connect(m_skip, &QTimer::timeout, this, [this] {
        m_rate -= m_step;
        configBrval();
    });

    m_pCBActvMethod->addItem(tr("passive method"), 0);
    m_pCBActvMethod->addItem(tr("active  method"), kActiveMethod);
    // Index 1 makes the active method the default.
    m_pCBActvMethod->setCurrentIndex(1);
    for (int step : kSteps)
        m_pCBKbpsForward->addItem(tr("%1 Kbps").arg(step), step);
    m_pCBKbpsForward->setCurrentIndex(kDefaultStep);

    connect(m_pBNDetect, &QPushButton::clicked, this, &TBrvalDetectControl::slotDetect);
    connect(m_pBNAbort, &QPushButton::clicked, this, &TBrvalDetectControl::slotAbort);
    // Registers for received frames, which arrive through retvRecv.
    m_mng->insertRecvObserver(this);

    message(tr("active method will may bother the bus,it is for standalone ecu or net has no auto-tx"), MSG_PLAIN);
    message(tr("passiv method will just listen to the bus,will not bother it,it is for standalone the net that ha "
               "auto-tx data"),
            MSG_PLAIN);
}

TBrvalDetectControl::~TBrvalDetectControl()
{
    // Stops the timers and deactivates the device before the observer is removed and the manager
    // deleted, so no tick or frame reaches a half-destroyed panel.
    m_timer->stop();
    m_skip->stop();
    m_mng->removeRecvObserver(this);
    m_mng->devinav();
    delete m_timer;
    m_timer = nullptr;
    // Ends the manager thread, which closes the device.
    delete m_mng;
    m_mng = nullptr;
}

void TBrvalDetectControl::initial(int hwType)
{
    // A second call replaces the adapter rather than listing two.
    m_pCBHwType->clear();
    m_pCBChannel->clear();
    m_pCBHwType->addItem(RHardParameter::getHardDescription(hwType), hwType);
    m_pCBHwType->setCurrentIndex(0);
    m_pCBHwType->setEnabled(false);

    m_cfg.hardParameter.type = hwType;
    // One configuration per CAN channel of this adapter type; only the first is enabled until a
    // detection picks a channel.
    m_cfg.bscanConfigs.resize(RCfgData::DEV_COUNT_BSCAN(static_cast<unsigned int>(hwType)));
    for (int i = 0; i < m_cfg.bscanConfigs.size(); ++i) {
        m_cfg.bscanConfigs[i].valid = false;
        m_cfg.bscanConfigs[i].mark_ack = false;
        m_pCBChannel->addItem(tr("CAN %1").arg(i + 1));
    }
    m_pCBChannel->setCurrentIndex(0);
    if (!m_cfg.bscanConfigs.isEmpty())
        m_cfg.bscanConfigs[0].valid = true;
    m_mng->config(m_cfg);
    updateUICstatus(false);
}

int TBrvalDetectControl::selectedChannel() const
{
    return m_pCBChannel->currentIndex();
}

void TBrvalDetectControl::slotDetect()
{
    const int channel = selectedChannel();
    // An adapter without CAN channels has nothing to detect.
    if (channel < 0 || channel >= m_cfg.bscanConfigs.size())
        return;
    if (m_pCBActvMethod->currentData().toInt() > 0)
        m_method = N_BrvalDetect::TWM_active::instance();
    else
        m_method = N_BrvalDetect::TWM_passive::instance();
    m_pTBDisplay->clear();
    m_msgNumber = 0;
    // The step in kbit/s, taken from the step box's item data: 5, 10 or 50.
    m_step = m_pCBKbpsForward->currentData().toInt();
    m_pPBProgress->setRange(LowestRate, HighestRate);
    m_pPBProgress->setValue(LowestRate);

    // Only the selected channel is enabled for the search.
    for (RBscanConfig& config : m_cfg.bscanConfigs)
        config.valid = false;
    RBscanConfig& config = m_cfg.bscanConfigs[channel];
    config.valid = true;
    config.roll_back = true;
    config.auto_rec_busoff = true;
    config.actv_tres = m_pBNActvTRes->isChecked();
    config.hilospd = 0;

    updateUICstatus(true);
    m_method->initial(this);
}

void TBrvalDetectControl::slotAbort()
{
    doCstop();
    message(tr("user abort operator"), MSG_PLAIN);
    updateUICstatus(false);
}

void TBrvalDetectControl::slotForward()
{
    if (m_method)
        m_method->forward(m_timer->interval(), this);
}

void TBrvalDetectControl::configBrval()
{
    doCstop();
    // Every rate down to the lowest was tried without success.
    if (m_rate < LowestRate) {
        const QString text = tr("CANNOT DETECT CORRECT BITRATE,PLEASE CHECK WHETHER CAN DEVICE EXIST ON NET,OR THE "
                                "DEVICE IS SENDING DATA!");
        // Every rate was tried.
        m_pPBProgress->setValue(m_pPBProgress->maximum());
        message(text, MSG_FAILURE);
        showError(text);
        updateUICstatus(false);
        return;
    }
    m_pPBProgress->setValue(HighestRate - m_rate);

    const unsigned int clock = RBitOption::getVykCANClock(m_pCBHwType->currentData().toUInt());
    // m_rate is in kbit/s, so 250 becomes 250000 bit/s.
    const unsigned int bitrate = static_cast<unsigned int>(m_rate) * 1000u;
    N_BitTiming::RTiming timing;
    if (!N_BitTiming::chooseTiming(bitrate, clock, kSampleLow, kSampleHigh, timing)) {
        message(tr("can not find valid parameter,skip baudreate %1 Kpbs").arg(m_rate), MSG_PLAIN);
        // The rate is skipped through m_skip, which steps down and calls configBrval again.
        m_skip->start();
        return;
    }
    m_option = timing.option;
    RBscanConfig& config = m_cfg.bscanConfigs[selectedChannel()];
    config.baudrate = bitrate;
    config.swj = m_option.sjw;
    config.tseg1 = m_option.tseg1;
    config.tseg2 = m_option.tseg2;
    config.brp = timing.prescaler;
    m_mng->config(m_cfg);
    message(QStringLiteral("%1 %2Kpbs").arg(tr("test brval")).arg(config.baudrate / 1000), MSG_PLAIN);
    // If the device cannot be activated, the search ends here with the controls re-enabled and no
    // failure message written.
    if (m_mng->devactv(this))
        m_method->started(this);
    else
        updateUICstatus(false);
}

void TBrvalDetectControl::doCstop()
{
    // Stops the timers before deactivating and disconnecting, so no tick arrives while the device
    // is down.
    m_timer->stop();
    m_skip->stop();
    m_mng->devinav();
    m_mng->discnnt();
}

void TBrvalDetectControl::message(QString const& text, EMsgType type)
{
    static char const* const formats[] = {
        "<p><font color=\"black\">%1.%2</font><p>",
        "<p><b><font color=\"blue\">%1.%2</font></b><p>",
        "<p><b><font color=\"red\">%1.%2</font></b><p>",
    };
    ++m_msgNumber;
    // Any other type falls back to the plain style. Each entry is numbered, as in "3.test brval
    // 250Kpbs".
    const int kind = type >= MSG_PLAIN && type <= MSG_FAILURE ? int(type) : int(MSG_PLAIN);
    QTextCursor cursor = m_pTBDisplay->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertHtml(QString::fromLatin1(formats[kind]).arg(QString::number(m_msgNumber), text));
    m_pTBDisplay->setTextCursor(cursor);
    m_pTBDisplay->ensureCursorVisible();
}

void TBrvalDetectControl::updateUICstatus(bool running)
{
    // While running, only Abort is enabled; all settings stay locked until the search ends.
    m_pBNAbort->setEnabled(running);
    m_pCBChannel->setEnabled(!running);
    m_pCBKbpsForward->setEnabled(!running);
    m_pBNDetect->setEnabled(!running);
    m_pBNActvTRes->setEnabled(!running);
    m_pCBActvMethod->setEnabled(!running);
}

// Start and stop of reception need no work here.
void TBrvalDetectControl::initRecv() {}

void TBrvalDetectControl::tmntRecv(NS_GvxClass::TTskArray*) {}

void TBrvalDetectControl::retvRecv(NS_Pandrel::TBscanRawpack const& frame)
{
    // Before the first detection m_method is null and frames are ignored.
    if (m_method)
        m_method->arrived(frame, this);
}

void TBrvalDetectControl::retvRecv(NS_Pandrel::RCANCstsEvent const&, NS_Pandrel::TBscanRawpack const&) {}

void TBrvalDetectControl::showError(QString const& text)
{
    // Uses the application's message box if there is one, else the global box; with neither,
    // nothing is shown.
    if (NS_GvxClass::TApplication* app = NS_GvxClass::TApplication::inst())
        app->showErrMsg(text, this, NS_UTLib::TMsgBox::MSG_PLAIN);
    else if (NS_UTLib::TMsgBox::s_inst)
        NS_UTLib::TMsgBox::s_inst->showErrMsg(text, this, NS_UTLib::TMsgBox::MSG_PLAIN);
}

void TBrvalDetectControl::showInformation(QString const& text)
{
    if (NS_GvxClass::TApplication* app = NS_GvxClass::TApplication::inst())
        app->showInfMsg(text, this);
    else if (NS_UTLib::TMsgBox::s_inst)
        NS_UTLib::TMsgBox::s_inst->showInfMsg(text, this);
}

} // namespace NS_CANDriver
