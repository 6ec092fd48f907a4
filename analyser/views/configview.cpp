/*
 * Defines the configuration view kind and the view that edits recording, J1939 and physical-value
 * settings in place. The constructor builds the page and the format list. bind needs all three
 * objects non-null: it shows their current values, connects each field to write straight back into
 * its object and registers the view as frame observer. joinRecv and tmntRecv then lock and unlock
 * the fields that count only at a device start.
 */
#include "views/configview.h"

#include "shell/commandids.h"
#include "shell/devcontrol.h"
#include "shell/mainwnd.h"
#include "views/logging.h"
#include "views/phyvaloption.h"
#include "views/viewkind.h"

#include <bexwall/commng.h>
#include <gvxclass/widget.h>
#include <quillon/imgconvert.h>

#include <QVBoxLayout>

#include <algorithm>

namespace NS_Brastel {

namespace N_Config {

TCFrmMeta* TCFrmMeta::getInst()
{
    // The factory lambda is the only caller of the private constructor.
    return viewKindOf<TCFrmMeta>([](QObject* parent) { return new TCFrmMeta(parent); });
}

TCFrmMeta::TCFrmMeta(QObject* parent)
    : NS_GvxClass::TCFrmMeta(parent)
{
    setIcon(NS_UTLib::TImgConvert::buildICONFrmQRC_LIGHT_ACTV(QStringLiteral("config")));
    TMainWnd::fillViewKind(this, QStringLiteral("config_toolbar"), nullptr,
                           {CMD_DEV_START, CMD_DEV_STOP, 0, CMD_IMPORT_CANDB});
}

} // namespace N_Config

GVX_IMPLEMENT_MSGMAP(TConfigViewdisplay, NS_GvxClass::TChildFrame)

TConfigViewdisplay::TMsgHandlerTable const& TConfigViewdisplay::_init_msg_handlers()
{
    return msgHandlers();
}

TConfigViewdisplay::TConfigViewdisplay(NS_GvxClass::TChildFrame** backRef, QWidget* parent)
    : NS_GvxClass::TChildFrame(N_Config::TCFrmMeta::getInst(), backRef, parent)
{
    // In a window smaller than the page needs, it scrolls instead of being
    // cut.
    auto* page = new QWidget;
    setupUi(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(NS_GvxClass::makeScrolledPanel(page));
    setWndTitle(tr("config view"));
    // The live formats (NS_CANDriver::EGantrel).
    m_pCBGantrel->addItem(QIcon(), tr("QZT,text format"), 0);
    m_pCBGantrel->addItem(QIcon(), tr("QZB,binary format"), 1);
    m_pCBGantrel->addItem(QIcon(), tr("ASC,ASC format"), 3);
}

TConfigViewdisplay::~TConfigViewdisplay()
{
    // Only a bound view registered itself, so an unbound one has nothing to remove.
    if (m_devControl)
        m_devControl->removeRecvObserver(this);
}

void TConfigViewdisplay::bind(TLogging* logging, N_PhyvalDetail::RDispOption* phyvalOption, TDevControl* devControl)
{
    m_logging = logging;
    m_phyvalOption = phyvalOption;
    m_devControl = devControl;

    // Format 2 writes the binary format too: it shows as that item and stays
    // 2 until the user picks one.
    int const shown = m_logging->m_format == 2 ? 1 : m_logging->m_format;
    // A code with no item, where findData returns -1, shows the first item. The fields are
    // connected only afterwards, so showing the values writes nothing back.
    m_pCBGantrel->setCurrentIndex(std::max(0, m_pCBGantrel->findData(shown)));
    m_pSBLogTimeMX->setValue(m_logging->m_time);
    m_pBNLogBuspack->setChecked(m_logging->m_bus);
    m_pBNLogErrpack->setChecked(m_logging->m_err);
    connect(m_pBNLogBuspack, &QCheckBox::toggled, this, [this](bool on) { m_logging->m_bus = on; });
    connect(m_pBNLogErrpack, &QCheckBox::toggled, this, [this](bool on) { m_logging->m_err = on; });
    connect(m_pCBGantrel, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { m_logging->m_format = m_pCBGantrel->itemData(index).toInt(); });
    // The log time is stored once editing finishes, not at each step of the spin box.
    connect(m_pSBLogTimeMX, &QSpinBox::editingFinished, this, [this] { m_logging->m_time = m_pSBLogTimeMX->value(); });

    NS_CANDriver::TComMng* const mng = m_devControl->comMng();
    m_pBNJ1939MulRx->setChecked(mng->isJ1939RecvEnabled());
    m_pBNJ1939MulTx->setChecked(mng->isJ1939TrmtMode());
    connect(m_pBNJ1939MulRx, &QCheckBox::toggled, this, [mng](bool on) { mng->setJ1939RecvEnabled(on); });
    connect(m_pBNJ1939MulTx, &QCheckBox::toggled, this, [mng](bool on) { mng->setJ1939TrmtMode(on); });

    m_pBNClearPhyvalDetailOnDevactv->setChecked(m_phyvalOption->clear_onactv);
    connect(m_pBNClearPhyvalDetailOnDevactv, &QCheckBox::toggled, this,
            [this](bool on) { m_phyvalOption->clear_onactv = on; });

    m_devControl->insertRecvObserver(this);
}

void TConfigViewdisplay::joinRecv()
{
    // The fields are locked from the join of a run until its termination. initRecv does nothing,
    // so they stay free while the run is still initialising.
    lockStartSettings(true);
}

void TConfigViewdisplay::tmntRecv(NS_GvxClass::TTskArray*)
{
    lockStartSettings(false);
}

void TConfigViewdisplay::lockStartSettings(bool locked)
{
    // Recording of bus and error frames and the physical-value option stay editable while the
    // device runs.
    for (QWidget* field : {static_cast<QWidget*>(m_pCBGantrel), static_cast<QWidget*>(m_pSBLogTimeMX),
                           static_cast<QWidget*>(m_pBNJ1939MulRx), static_cast<QWidget*>(m_pBNJ1939MulTx)})
        field->setEnabled(!locked);
}

} // namespace NS_Brastel
