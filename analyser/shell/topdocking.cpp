/*
 * Builds the top panel's widgets and moves its settings between the widgets and a bound driver
 * configuration. The constructor fills the combos, colours the lamps and wires the two buttons.
 * bind then hands in the configuration, the log control and the device control, and registers the
 * panel for run callbacks and bus statistics; unbind undoes this in reverse. syncFromConfig and
 * syncToConfig copy the adapter type and the first two channels' settings in opposite directions.
 * The run callbacks lock and unlock the hardware controls, and each bus-information report
 * refreshes one channel row.
 */
#include "shell/topdocking.h"

#include "shell/devcontrol.h"
#include "views/logging.h"

#include <bexwall/cfgdata.h>

#include <gvxclass/application.h>
#include <gvxclass/dispatch.h>
#include <pandrel/bscaninfo.h>
#include <quillon/color.h>
#include <quillon/imgconvert.h>

namespace NS_Brastel {

namespace {

// The main window's command that makes the record folder and opens it.
constexpr unsigned int CMD_OPEN_LOG_FOLDER = 10153;

// Builds a pixmap from the application resource image of the given name.
QPixmap pixmap(char const* name)
{
    return NS_UTLib::TImgConvert::buildPixmapFrmQRC(QString::fromLatin1(name));
}

} // namespace

TTopToolDocking::TTopToolDocking(QWidget* parent)
    : NS_GvxClass::TToolDocking(parent)
{
    setupUi(this);
    // Gathering each channel's widgets into one row lets every later loop, and the channel index
    // of a bus report, treat both channels alike; m_rows[0] is the first channel.
    m_rows[0] = {m_pCBBrval_CH1,        m_pBNTRes_CH1, m_pBNListenOnly_CH1, m_pLEBusload_CH1, m_pLERawpackCount_CH1,
                 m_pLEErrpackCount_CH1, m_pLampRx_CH1, m_pLampTx_CH1,       m_pLampErr_CH1};
    m_rows[1] = {m_pCBBrval_CH2,        m_pBNTRes_CH2, m_pBNListenOnly_CH2, m_pLEBusload_CH2, m_pLERawpackCount_CH2,
                 m_pLEErrpackCount_CH2, m_pLampRx_CH2, m_pLampTx_CH2,       m_pLampErr_CH2};

    // The item data is the hardware type code: syncFromConfig looks it up with findData, and
    // syncToConfig stores it in hardParameter.type.
    m_pCBHardlink->addItem(QStringLiteral("Brastel-C1"), 16);
    m_pCBHardlink->addItem(QStringLiteral("Merlask"), 2);
    for (RChannelRow& row : m_rows) {
        // Data 0 marks the channel unused, so syncToConfig writes a bit rate of 0 and clears the
        // channel's valid flag. The other items carry bits per second, as 125000 for 125 Kbps.
        row.brval->addItem(tr("not using"), 0u);
        row.brval->addItem(QStringLiteral("100 Kbps"), 100000u);
        row.brval->addItem(QStringLiteral("125 Kbps"), 125000u);
        row.brval->addItem(QStringLiteral("250 Kbps"), 250000u);
        row.brval->addItem(QStringLiteral("500 Kbps"), 500000u);
        row.brval->addItem(QStringLiteral("1000 Kbps"), 1000000u);
        // However narrow the window, the longest entry shows whole.
        int longest = 0;
        // The length is counted in characters, which is the unit setMinimumContentsLength takes.
        for (int i = 0; i < row.brval->count(); ++i)
            longest = qMax(longest, row.brval->itemText(i).size());
        row.brval->setMinimumContentsLength(longest);
        row.lampRx->setLampColor(NS_UTLib::TColor::s_green);
        row.lampTx->setLampColor(NS_UTLib::TColor::s_green);
        row.lampErr->setLampColor(NS_UTLib::TColor::s_red);
    }

    const QColor highlight = NS_GvxClass::TApplication::unifyColorOfHighlight();
    m_pBNActvLogging->setPixmapActvNormal(pixmap("logging_black_forbidden"));
    m_pBNActvLogging->setPixmapActvPress(pixmap("logging_black"));
    m_pBNActvLogging->setPixmapInavUnify(pixmap("logging_dis"));
    m_pBNActvLogging->setBackground(Qt::transparent);
    m_pBNActvLogging->setHighlight(highlight);
    // Without a bound log control the toggle only changes its own look.
    connect(m_pBNActvLogging, &NS_GvxClass::TPixmapToggleButton::toggled, this, [this](bool on) {
        if (m_logging)
            m_logging->setActv(on);
    });

    m_pBNLogFolder->setPixmapActvNormal(pixmap("open_log_black"));
    m_pBNLogFolder->setPixmapActvPress(pixmap("open_log"));
    m_pBNLogFolder->setPixmapInavUnify(pixmap("open_log_black_dis"));
    m_pBNLogFolder->setBackground(Qt::transparent);
    m_pBNLogFolder->setHighlight(highlight);
    // The button only sends the command; the main window's handler does the work.
    connect(m_pBNLogFolder, &NS_GvxClass::TPixmapPushButton::clicked, this,
            [] { NS_GvxClass::gvx_dispatch_message(CMD_OPEN_LOG_FOLDER, true); });
}

TTopToolDocking::~TTopToolDocking() = default;

void TTopToolDocking::bind(NS_CANDriver::RCfgData* cfg, TLogging* logging, TDevControl* devControl)
{
    m_cfg = cfg;
    m_logging = logging;
    m_devControl = devControl;
    if (m_logging) {
        // Recording that stops itself (a log file that cannot be written)
        // shows as off.
        connect(m_logging, &TLogging::sgnlActvChanged, m_pBNActvLogging, &NS_GvxClass::TPixmapToggleButton::setToggled);
    }
    if (m_devControl) {
        // After this the device control calls the run callbacks and notifyBscanBusinfo on this
        // panel until unbind removes both registrations.
        m_devControl->insertRecvObserver(this);
        m_devControl->insertBscanBusinfoListening(this);
    }
}

void TTopToolDocking::unbind()
{
    if (m_devControl) {
        // Registrations are removed in the reverse order of bind. The pointers are then cleared,
        // so later syncs return at once.
        m_devControl->removeBscanBusinfoListening(this);
        m_devControl->removeRecvObserver(this);
    }
    if (m_logging)
        disconnect(m_logging, nullptr, m_pBNActvLogging, nullptr);
    m_cfg = nullptr;
    m_logging = nullptr;
    m_devControl = nullptr;
}

void TTopToolDocking::syncFromConfig()
{
    if (!m_cfg)
        return;
    // An adapter type missing from the combo falls back to the first item, so a later syncToConfig
    // writes that item's code back.
    int index = m_pCBHardlink->findData(m_cfg->hardParameter.type);
    if (index < 0)
        index = 0;
    m_pCBHardlink->setCurrentIndex(qMin(index, m_pCBHardlink->count() - 1));

    // At most two channels are shown; with a single configured channel the second row keeps
    // whatever it showed before.
    const int channels = qMin(m_cfg->bscanConfigs.size(), 2);
    for (int i = 0; i < channels; ++i) {
        NS_CANDriver::RBscanConfig const& channel = m_cfg->bscanConfigs.at(i);
        RChannelRow const& row = m_rows[i];
        int found = row.brval->findData(uint(channel.baudrate));
        // A stored rate not in the list, say 50000, is added as an item whose text is the plain
        // number, so it survives a round trip through syncToConfig. The item stays in the combo
        // for later syncs.
        if (found < 0) {
            row.brval->addItem(QString::number(channel.baudrate), uint(channel.baudrate));
            found = row.brval->count() - 1;
        }
        row.brval->setCurrentIndex(found);
        row.tres->setChecked(channel.actv_tres);
        // Listen-only is the inverse of acknowledging frames: mark_ack true leaves the box clear.
        row.listenOnly->setChecked(!channel.mark_ack);
    }
    // The toggle shows off when no log control is bound.
    m_pBNActvLogging->setToggled(m_logging && m_logging->isActv());
}

void TTopToolDocking::syncToConfig()
{
    if (!m_cfg)
        return;
    m_cfg->hardParameter.type = m_pCBHardlink->currentData().toInt();
    const int channels = qMin(m_cfg->bscanConfigs.size(), 2);
    for (int i = 0; i < channels; ++i) {
        NS_CANDriver::RBscanConfig& channel = m_cfg->bscanConfigs[i];
        RChannelRow const& row = m_rows[i];
        channel.baudrate = row.brval->currentData().toUInt();
        channel.mark_ack = !row.listenOnly->isChecked();
        // These three settings have no widgets, so every sync overwrites them with the same fixed
        // values.
        channel.hilospd = 0;
        channel.roll_back = true;
        channel.auto_rec_busoff = true;
        channel.actv_tres = row.tres->isChecked();
        // A channel set to not using (rate 0) is marked invalid; any other rate makes it valid.
        channel.valid = channel.baudrate != 0;
    }
}

QSize TTopToolDocking::sizeHint() const
{
    return QSize(128, 72);
}

// Hardware controls stay disabled from the start of a run until either termination callback
// re-enables them, including when initialisation fails.
void TTopToolDocking::initRecv()
{
    enableHardware(false);
}

void TTopToolDocking::joinRecv() {}

void TTopToolDocking::tmntForInitFailed()
{
    enableHardware(true);
}

void TTopToolDocking::tmntRecv(NS_GvxClass::TTskArray*)
{
    enableHardware(true);
}

void TTopToolDocking::notifyBscanBusinfo(NS_Pandrel::RBscanBusinfoChannel const& info, NS_Pandrel::TBscanRawpack const&,
                                         NS_Pandrel::TBscanRawpack const&)
{
    // Reports for any channel other than 0 and 1 have no row and are dropped.
    if (info.channel != 0 && info.channel != 1)
        return;
    RChannelRow const& row = m_rows[info.channel];
    // Counts are summed in 64 bits. With srx 10, erx 2, stx 0 and etx 0, the frame field shows 12,
    // the Rx lamp lights and the Tx lamp stays dark.
    const qint64 received = qint64(info.srx) + info.erx;
    const qint64 sent = qint64(info.stx) + info.etx;
    row.busload->setText(QString::number(info.load));
    row.rawpackCount->setText(QString::number(received + sent));
    row.errpackCount->setText(QString::number(info.err));
    row.lampRx->setOn(received > 0);
    row.lampTx->setOn(sent > 0);
    row.lampErr->setOn(info.err > 0);
}

void TTopToolDocking::notifyBscanBustracing(NS_Pandrel::RBscanBustracingAll const&) {}

// Only the settings that syncToConfig reads are locked; the statistic fields and the logging
// buttons stay usable.
void TTopToolDocking::enableHardware(bool enabled)
{
    m_pCBHardlink->setEnabled(enabled);
    for (RChannelRow const& row : m_rows) {
        row.brval->setEnabled(enabled);
        row.tres->setEnabled(enabled);
        row.listenOnly->setEnabled(enabled);
    }
}

} // namespace NS_Brastel
