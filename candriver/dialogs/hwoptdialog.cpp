/*
 * Edits a hardware configuration record in a modal dialog. THwoptDialog hosts a THwoptControl,
 * which fills a hardware-type choice box from the program kind and adds one tab panel per CAN,
 * RS485, RS232, LIN and KLINE record in RCfgData. Each panel keeps a pointer to its record:
 * freshDisplay copies the record into the widgets, and accept copies the widgets back. On OK the
 * dialog first calls checkAccept on every panel in tab order. If one refuses, its reason is shown,
 * the dialog stays open and no record is written. For program kinds 6 and 7, the TRes checkboxes
 * of CAN and RS485 panels mirror each other through relay signals on the control.
 */
#include <bexwall/hwoptdialog.h>

#include "../core/bitoption_p.h"

#include <bexwall/canbitoptionavaildialog.h>
#include <bexwall/drvimpl.h>

#include <gvxclass/application.h>
#include <gvxclass/inputdialog.h>
#include <gvxclass/mainframe.h>
#include <quillon/msgbox.h>

#include <QCoreApplication>
#include <QIcon>
#include <QVBoxLayout>

#include <cmath>

namespace NS_CANDriver {

namespace {

// The configuration's hardware type, on the choice box while no item of it
// is current.
char const* const kKeptHwType = "keptHwType";

// The translation context is the panel class's qualified name, so panel texts are looked up under
// that class.
QString trPanel(char const* text)
{
    return QCoreApplication::translate("NS_CANDriver::N_HwoptDialog::THwoptPanel", text);
}

// Same as trPanel, but under the control class's context.
QString trControl(char const* text)
{
    return QCoreApplication::translate("NS_CANDriver::THwoptControl", text);
}

// Returns null when no application instance exists; callers pass the result on as a message
// parent.
QWidget* mainFrame()
{
    NS_GvxClass::TApplication* app = NS_GvxClass::TApplication::inst();
    return app ? app->getMainFrame() : nullptr;
}

// Does nothing when no message box instance is registered, so an error can pass without being
// shown.
void showErr(QString const& text, QWidget* parent)
{
    if (NS_UTLib::TMsgBox::s_inst)
        NS_UTLib::TMsgBox::s_inst->showErrMsg(text, parent, NS_UTLib::TMsgBox::MSG_PLAIN);
}

// Selects the item carrying `value`; none when no item does.
void selectData(QComboBox* box, int value)
{
    // findData gives -1 for an absent value, and setCurrentIndex(-1) clears the selection; that
    // empty state is what dataOr and hwTypeOfChoice test for.
    box->setCurrentIndex(box->findData(value));
}

// The current item's value, or `kept` while none is current.
int dataOr(QComboBox const* box, int kept)
{
    return box->currentIndex() < 0 ? kept : box->currentData().toInt();
}

// The kilobit box as whole bit/s, halves away from zero.
quint32 bitrateOf(QDoubleSpinBox const* box)
{
    // Example: 125.5 kbit/s becomes 125500; 0.0005 becomes 0.5 and rounds to 1.
    return quint32(std::lround(box->value() * 1000.0));
}

} // namespace

namespace N_HwoptDialog {

THwoptPanel::THwoptPanel(QWidget* parent)
    : QFrame(parent)
{
}

bool THwoptPanel::checkAccept(QString&) const
{
    return true;
}

// Falls back to the kKeptHwType property that THwoptControl::freshDisplay stores. A stored type
// that is not on the offered list therefore still gives the right clock. It gives 0 for a null
// box, or when no property has been set.
unsigned int hwTypeOfChoice(QComboBox const* choice)
{
    if (!choice)
        return 0;
    if (choice->currentIndex() >= 0)
        return choice->currentData().toUInt();
    return choice->property(kKeptHwType).toUInt();
}

// --- CAN channel

THwoptPanel_bscan::THwoptPanel_bscan(int channel, RBscanConfig& record, QComboBox const* hwTypes, QWidget* parent,
                                     RAppProfile const& profile)
    : THwoptPanel(parent)
    , m_record(&record)
    , m_channel(channel)
    , m_hwTypes(hwTypes)
    , m_profile(profile)
{
    // The generated widgets must exist before anything below touches them.
    setupUi(this);
    // The filter control is set up from the record here, and refreshed from it again in
    // freshDisplay.
    m_pFilterControl->initial(record.pss_property);

    connect(m_pBNAutoOption, &QPushButton::clicked, this, &THwoptPanel_bscan::slotAutoOption);
    connect(m_pBNAvailOption, &QPushButton::clicked, this, &THwoptPanel_bscan::slotAvailOption);
    // The panel passes itself along so the control can find its tab and change that tab's icon.
    connect(m_pBNValid, &QCheckBox::clicked, this, [this](bool checked) { emit sgnlValidNotify(checked, this); });
    // The button only shows guidance; it does not start any detection from here.
    connect(m_pBNAutoDetect, &QPushButton::clicked, this, [] {
        if (NS_UTLib::TMsgBox::s_inst)
            NS_UTLib::TMsgBox::s_inst->showInfMsg(
                trPanel("Please close the project(if project exist),and use the menu TOOL-CAN AUTO DETECT,to "
                        "detect the baurdrate!"),
                mainFrame());
    });

    m_pSBTSeg1->setMaximum(16);
    m_pSBTSeg2->setMaximum(8);
    m_pSBSJW->setMaximum(4);
    // Integer division truncates to whole MHz (for example, 36000000 gives 36). The title is built
    // once, from whichever hardware item is current at construction.
    m_pGBTitle->setTitle(QStringLiteral("%1=%2Mhz").arg(trPanel("system hz")).arg(clock() / 1000000));
    // Item data is the hilospd value written to the record: 0 for high speed, 1 for low speed.
    m_pCBHilospd->addItem(trPanel("hs can"), 0);
    m_pCBHilospd->addItem(trPanel("ls can"), 1);
    connect(m_pBNActvTRes, &QCheckBox::toggled, this, &THwoptPanel_bscan::sgnlTResActvNotify);
    // Program kind 7 greys out bus-off recovery and auto-detect, and hides the roll-back option.
    if (m_profile.kind == 7) {
        m_pBNAutoRecoverBusoff->setEnabled(false);
        m_pBNRollBackTrstDataToHost->hide();
        m_pBNAutoDetect->setEnabled(false);
    }
}

// Follows the control's hardware choice box, so changing the hardware type changes the prescaler
// check and the automatic timing search.
unsigned int THwoptPanel_bscan::clock() const
{
    return RBitOption::getVykCANClock(hwTypeOfChoice(m_hwTypes));
}

void THwoptPanel_bscan::freshDisplay()
{
    m_pBNValid->setChecked(m_record->valid);
    m_pBNActvTRes->setChecked(m_record->actv_tres);
    m_pSBBrVal->setValue(m_record->baudrate / 1000.0);
    m_pSBTSeg1->setValue(m_record->tseg1);
    m_pSBTSeg2->setValue(m_record->tseg2);
    m_pSBSJW->setValue(m_record->swj);
    // A channel without low-speed support shows the hidden box on item 0. Accept then writes
    // hilospd 0 whatever the record held before.
    const bool lowSpeed = RCfgData::BE_VALID_APP_BSCAN_LOSPEED(m_channel, m_profile);
    selectData(m_pCBHilospd, lowSpeed ? m_record->hilospd : 0);
    m_pCBHilospd->setVisible(lowSpeed);
    // Listen-only is shown as the inverse of mark_ack, and accept inverts it back.
    m_pBNListenOnly->setChecked(!m_record->mark_ack);
    m_pBNRollBackTrstDataToHost->setChecked(m_record->roll_back);
    m_pBNAutoRecoverBusoff->setChecked(m_record->auto_rec_busoff);
    m_pFilterControl->freshDisplay(m_record->pss_property);
}

// Quanta per bit are TSEG1 + TSEG2 + 1; TSEG1 13 and TSEG2 2 give 16. A result of 0 means no
// prescaler fits, and checkAccept relies on that.
quint32 THwoptPanel_bscan::prescaler() const
{
    const int quanta = m_pSBTSeg1->value() + m_pSBTSeg2->value() + 1;
    return TCANBitOptionAvailDialog::exactPrescaler(bitrateOf(m_pSBBrVal), clock(), quanta);
}

bool THwoptPanel_bscan::checkAccept(QString& reason) const
{
    if (prescaler() != 0)
        return true;
    // The channel is shown 1-based, the bit rate with three decimals, and the clock in MHz with
    // its fraction kept.
    reason = trPanel("CAN_%1: no prescaler from 1 to 1024 gives %2 kbit/s with TSEG1 %3 and TSeg2 %4 on a %5 Mhz "
                     "clock!")
                 .arg(m_channel + 1)
                 .arg(m_pSBBrVal->value(), 0, 'f', 3)
                 .arg(m_pSBTSeg1->value())
                 .arg(m_pSBTSeg2->value())
                 .arg(clock() / 1000000.0);
    return false;
}

// Runs only after checkAccept has passed, so the prescaler recomputed here from the same widgets
// is non-zero.
void THwoptPanel_bscan::accept()
{
    m_record->valid = m_pBNValid->isChecked();
    m_record->actv_tres = m_pBNActvTRes->isChecked();
    m_record->baudrate = bitrateOf(m_pSBBrVal);
    m_record->tseg1 = quint8(m_pSBTSeg1->value());
    m_record->tseg2 = quint8(m_pSBTSeg2->value());
    m_record->swj = quint8(m_pSBSJW->value());
    m_record->brp = prescaler();
    // Writes 0 when no item is current.
    m_record->hilospd = m_pCBHilospd->currentIndex() < 0 ? 0 : m_pCBHilospd->currentData().toInt();
    m_record->mark_ack = !m_pBNListenOnly->isChecked();
    m_record->roll_back = m_pBNRollBackTrstDataToHost->isChecked();
    m_record->auto_rec_busoff = m_pBNAutoRecoverBusoff->isChecked();
    m_record->pss_property = m_pFilterControl->getPssProperty();
}

void THwoptPanel_bscan::setReadOnly()
{
    // Disabling the filter group box also disables every input inside it.
    for (QWidget* input :
         std::initializer_list<QWidget*>{m_pBNValid, m_pBNActvTRes, m_pSBBrVal, m_pSBSJW, m_pSBTSeg1, m_pSBTSeg2,
                                         m_pBNAutoOption, m_pBNAvailOption, m_pBNAutoDetect, m_pBNAutoRecoverBusoff,
                                         m_pBNRollBackTrstDataToHost, m_pBNListenOnly, m_pCBHilospd, m_pGBFilter})
        input->setEnabled(false);
}

bool THwoptPanel_bscan::isDevValid() const
{
    return m_record->valid;
}

// Applies only a real change, so a state relayed in from an RS485 panel stops here instead of
// bouncing back.
void THwoptPanel_bscan::actvTResControl(bool on)
{
    if (m_pBNActvTRes->isChecked() != on)
        m_pBNActvTRes->setChecked(on);
}

// Searches for timing at the shown bit rate and current clock, within the automatic sample-point
// bounds. On failure the segment boxes stay as they were.
void THwoptPanel_bscan::slotAutoOption()
{
    N_BitTiming::RTiming timing;
    if (!N_BitTiming::chooseTiming(bitrateOf(m_pSBBrVal), clock(), N_BitTiming::kAutoSampleLow,
                                   N_BitTiming::kAutoSampleHigh, timing)) {
        showErr(trPanel("No valid parameter existed!"), this);
        return;
    }
    m_pSBTSeg1->setValue(timing.option.tseg1);
    m_pSBTSeg2->setValue(timing.option.tseg2);
    m_pSBSJW->setValue(timing.option.sjw);
}

// The bit-rate box is rewritten from `bitrate` after the dialog, so any value the dialog leaves in
// that variable becomes the displayed rate.
void THwoptPanel_bscan::slotAvailOption()
{
    unsigned int bitrate = bitrateOf(m_pSBBrVal);
    RBitOption option;
    TCANBitOptionAvailDialog dialog(bitrate, option, clock(), this);
    // Cancelling leaves every box untouched.
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_pSBTSeg1->setValue(option.tseg1);
    m_pSBTSeg2->setValue(option.tseg2);
    m_pSBSJW->setValue(option.sjw);
    m_pSBBrVal->setValue(bitrate / 1000.0);
}

// --- serial channels

THwoptPanel_usart::THwoptPanel_usart(NS_Pandrel::RUsartConfig& record, QWidget* parent)
    : THwoptPanel(parent)
    , m_record(&record)
{
    // The items are always looked up by data, never by position. The stop-bit items, for example,
    // are listed in the order 1, 0, 3, 2.
    setupUi(this);
    m_pCBParity->addItem(trPanel("No Parity"), 0);
    m_pCBParity->addItem(trPanel("Parity odd"), 1);
    m_pCBParity->addItem(trPanel("Parity even"), 2);
    m_pCBCstopBit->addItem(trPanel("0.5 stop bit"), 1);
    m_pCBCstopBit->addItem(trPanel("One stop bit"), 0);
    m_pCBCstopBit->addItem(trPanel("1.5 stop bit"), 3);
    m_pCBCstopBit->addItem(trPanel("Two stop bit"), 2);
    m_pCBBitCount->addItem(trPanel("7 bit"), 0);
    m_pCBBitCount->addItem(trPanel("8 bit"), 1);
    m_pCBMBusTxMethod->addItem(trPanel("RTU"), 0);
    m_pCBMBusFilterMethod->addItem(trPanel("permitted pass"), 0);
    m_pCBMBusFilterMethod->addItem(trPanel("block pass"), 1);
    // The add and delete buttons edit only the address list box; the record changes in accept.
    connect(m_pBNMBusAddFilter, &QPushButton::clicked, this, &THwoptPanel_usart::slotMBusAddFilterAddress);
    connect(m_pBNMBusDelFilter, &QPushButton::clicked, this, &THwoptPanel_usart::slotMBusDelFilterAddress);
    connect(m_pBNValid, &QCheckBox::clicked, this, [this](bool checked) { emit sgnlValidNotify(checked, this); });
    // A protocol change decides whether the Modbus group is enabled.
    connect(m_pCBProtocol, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &THwoptPanel_usart::slotProtocol);
}

// Every serial subclass calls this once, from its constructor. Item 0 is always raw (data 0), item
// 1 is the subclass's protocol code, and the TRes checkbox is hidden.
void THwoptPanel_usart::addProtocols(QString const& raw, QString const& other, int otherCode)
{
    m_pBNActvTRes->hide();
    m_pCBProtocol->addItem(raw, 0);
    m_pCBProtocol->addItem(other, otherCode);
}

void THwoptPanel_usart::showProtocol()
{
    // An unknown protocol code falls back to item 0, the raw protocol.
    m_pCBProtocol->setCurrentIndex(qMax(0, m_pCBProtocol->findData(m_record->protocol)));
}

void THwoptPanel_usart::freshDisplay()
{
    m_pBNValid->setChecked(m_record->valid);
    m_pBNActvTRes->setChecked(m_record->actv_tres);
    m_pBNActvDMARx->setChecked(m_record->actv_dmarx);
    // Clamps in unsigned arithmetic before converting to int, so a baud rate above the int range
    // cannot turn negative.
    m_pSBBrVal->setValue(int(qMin<quint32>(m_record->baudrate, quint32(m_pSBBrVal->maximum()))));
    m_pBNTxMsgRollback->setChecked(m_record->txmsg_rollback);
    m_pSBP2Us->setValue(m_record->t35);
    selectData(m_pCBParity, m_record->parity);
    selectData(m_pCBCstopBit, m_record->stop_bit_count);
    selectData(m_pCBBitCount, m_record->data_bit_count);
    const int txMethod = m_pCBMBusTxMethod->findData(m_record->tx_method);
    // A transmit method not found in the list falls back to the first item, RTU.
    m_pCBMBusTxMethod->setCurrentIndex(txMethod < 0 ? 0 : qMin(txMethod, m_pCBMBusTxMethod->count() - 1));
    selectData(m_pCBMBusFilterMethod, m_record->block ? 1 : 0);
    m_pCBMBusFilterAddr->clear();
    // The stored count is bounded to 0..AddrCount, so the loop never reads past the addr array.
    const int count = qBound(0, int(m_record->count), int(NS_Pandrel::RUsartConfig::AddrCount));
    // doAddMbusFilerAddress inserts in sorted order, so the list ends up ascending whatever order
    // the record holds.
    for (int i = 0; i < count; ++i)
        doAddMbusFilerAddress(m_record->addr[i]);
    if (m_pCBMBusFilterAddr->count() > 0)
        m_pCBMBusFilterAddr->setCurrentIndex(0);
}

void THwoptPanel_usart::accept()
{
    m_record->valid = m_pBNValid->isChecked();
    m_record->actv_tres = m_pBNActvTRes->isChecked();
    m_record->actv_dmarx = m_pBNActvDMARx->isChecked();
    // The protocol, transmit method and filter method fall back to 0 when nothing is current.
    // Parity, stop bits and data bits fall back to the record's own values, so a code with no
    // matching item is kept.
    m_record->protocol = dataOr(m_pCBProtocol, 0);
    m_record->baudrate = quint32(m_pSBBrVal->value());
    m_record->parity = dataOr(m_pCBParity, m_record->parity);
    m_record->stop_bit_count = dataOr(m_pCBCstopBit, m_record->stop_bit_count);
    m_record->data_bit_count = dataOr(m_pCBBitCount, m_record->data_bit_count);
    m_record->txmsg_rollback = m_pBNTxMsgRollback->isChecked();
    m_record->t35 = m_pSBP2Us->value();
    m_record->tx_method = dataOr(m_pCBMBusTxMethod, 0);
    m_record->block = dataOr(m_pCBMBusFilterMethod, 0) != 0;
    // At most AddrCount addresses are stored; any list items beyond that are dropped.
    const int count = qMin(m_pCBMBusFilterAddr->count(), int(NS_Pandrel::RUsartConfig::AddrCount));
    m_record->count = count;
    for (int i = 0; i < count; ++i)
        m_record->addr[i] = quint8(m_pCBMBusFilterAddr->itemData(i).toUInt());
}

void THwoptPanel_usart::setReadOnly()
{
    for (QWidget* input :
         std::initializer_list<QWidget*>{m_pBNValid, m_pBNActvTRes, m_pCBProtocol, m_pSBBrVal, m_pCBParity,
                                         m_pCBCstopBit, m_pCBBitCount, m_pBNTxMsgRollback, m_pSBP2Us, m_pCBMBusTxMethod,
                                         m_pCBMBusFilterMethod, m_pBNMBusAddFilter, m_pBNMBusDelFilter})
        input->setEnabled(false);
}

bool THwoptPanel_usart::isDevValid() const
{
    return m_record->valid;
}

void THwoptPanel_usart::doAddMbusFilerAddress(int address)
{
    // Example: 10 gives "0x0A (10)".
    const QString hex = QString::number(address, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    const QString text = QStringLiteral("%1 (%2)").arg(QStringLiteral("0x") + hex).arg(address);
    int row = 0;
    // Inserts after every item whose value is less than or equal to the new one. With 5 and 20
    // listed, adding 10 lands at row 1.
    while (row < m_pCBMBusFilterAddr->count() && m_pCBMBusFilterAddr->itemData(row).toInt() <= address)
        ++row;
    m_pCBMBusFilterAddr->insertItem(row, text, address);
}

void THwoptPanel_usart::slotMBusAddFilterAddress()
{
    // The limit here is MaxFilterAddr, separate from the record's AddrCount cap in accept.
    if (m_pCBMBusFilterAddr->count() >= MaxFilterAddr) {
        showErr(trPanel("filer addr count exceed %1").arg(MaxFilterAddr), this);
        return;
    }
    int address = 0;
    // Asks again after each duplicate entry; cancelling the input dialog returns without adding
    // anything.
    for (;;) {
        if (!NS_GvxClass::TInputDialog::showUserInputDialogForIntegerAll(address, 0, 255, trPanel("input mbus addr"),
                                                                         trPanel("add pass fileter addr")))
            return;
        if (m_pCBMBusFilterAddr->findData(address) < 0)
            break;
        showErr(trPanel("addr %1 has existed!").arg(address), this);
    }
    doAddMbusFilerAddress(address);
    // Selects the new entry, because inserting an item does not make it current.
    m_pCBMBusFilterAddr->setCurrentIndex(m_pCBMBusFilterAddr->findData(address));
}

void THwoptPanel_usart::slotMBusDelFilterAddress()
{
    // With an empty list this reports an error; otherwise it removes the selected entry, if one is
    // selected.
    if (m_pCBMBusFilterAddr->count() == 0) {
        showErr(trPanel("not filer addr existed!"), this);
        return;
    }
    if (m_pCBMBusFilterAddr->currentIndex() >= 0)
        m_pCBMBusFilterAddr->removeItem(m_pCBMBusFilterAddr->currentIndex());
}

void THwoptPanel_usart::slotProtocol()
{
    // The Modbus group is enabled only for protocol code 1. LIN (2) and KWP2000 (3) never enable
    // it.
    m_pGBMBusConfig->setEnabled(m_pCBProtocol->currentIndex() >= 0 && m_pCBProtocol->currentData().toInt() == 1);
}

THwoptPanel_usart_rs485::THwoptPanel_usart_rs485(NS_Pandrel::RUsartConfig& record, QWidget* parent)
    : THwoptPanel_usart(record, parent)
{
    addProtocols(trPanel("Raw protocol"), trPanel("Modbus"), 1);
    // Forwards TRes toggles; the control relays them to CAN panels only for the wired program
    // kinds.
    connect(m_pBNActvTRes, &QCheckBox::toggled, this, &THwoptPanel_usart_rs485::sgnlTResActvNotify);
}

void THwoptPanel_usart_rs485::freshDisplay()
{
    THwoptPanel_usart::freshDisplay();
    // Must follow the base freshDisplay, which leaves the protocol box unchanged.
    showProtocol();
}

void THwoptPanel_usart_rs485::actvTResControl(bool on)
{
    if (m_pBNActvTRes->isChecked() != on)
        m_pBNActvTRes->setChecked(on);
}

THwoptPanel_usart_rs232::THwoptPanel_usart_rs232(NS_Pandrel::RUsartConfig& record, QWidget* parent)
    : THwoptPanel_usart(record, parent)
{
    addProtocols(trPanel("Raw protocol"), trPanel("Modbus"), 1);
}

void THwoptPanel_usart_rs232::freshDisplay()
{
    THwoptPanel_usart::freshDisplay();
    showProtocol();
}

THwoptPanel_usart_rslin::THwoptPanel_usart_rslin(NS_Pandrel::RUsartConfig& record, QWidget* parent)
    : THwoptPanel_usart(record, parent)
{
    addProtocols(trPanel("Raw protocol"), trPanel("LIN Protocol"), 2);
    // The box is locked; freshDisplay forces raw, so accept always writes protocol 0.
    m_pCBProtocol->setEnabled(false);
}

void THwoptPanel_usart_rslin::freshDisplay()
{
    THwoptPanel_usart::freshDisplay();
    // Raw only: the record's protocol becomes 0 when the dialog is accepted.
    m_pCBProtocol->setCurrentIndex(0);
}

THwoptPanel_usart_rskln::THwoptPanel_usart_rskln(NS_Pandrel::RUsartConfig& record, QWidget* parent)
    : THwoptPanel_usart(record, parent)
{
    // KLINE behaves like LIN: protocol code 3 is listed but never selectable, and raw is forced on
    // refresh.
    addProtocols(trPanel("Raw protocol"), trPanel("KWP2000"), 3);
    m_pCBProtocol->setEnabled(false);
}

void THwoptPanel_usart_rskln::freshDisplay()
{
    THwoptPanel_usart::freshDisplay();
    m_pCBProtocol->setCurrentIndex(0);
}

} // namespace N_HwoptDialog

// --- control

using N_HwoptDialog::THwoptPanel;

THwoptControl::THwoptControl(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
}

// The list order becomes the item order in the hardware box. Its first entry becomes current when
// the box is filled. Any kind not listed offers type 224 only.
QList<int> THwoptControl::offeredHwTypes(unsigned int programKind)
{
    switch (programKind) {
    case 1: return {1, 224, 225, 243, 240, 241};
    case 2: return {2, 224, 225, 242, 241, 240};
    case 5: return {7};
    case 6: return {224, 16};
    case 7: return {224, 17};
    case 10: return {216, 241, 224, 225};
    case 11: return {217, 224, 225};
    case 12: return {2, 16, 224};
    case 15: return {20, 16, 224};
    case 240: return {20};
    default: return {224};
    }
}

// Only these program kinds cross-link the TRes checkboxes of CAN and RS485 panels.
bool THwoptControl::isTResWired(unsigned int programKind)
{
    return programKind == 6 || programKind == 7;
}

void THwoptControl::initial(RCfgData* cfg)
{
    initial(cfg, RAppProfile::current());
}

void THwoptControl::addTab(THwoptPanel* panel, char const* kind, int number, bool valid)
{
    // Produces labels such as "CAN_1". The icon is set after addTab because slotDevValidNotify
    // finds the panel by its tab index.
    m_pTabGroup->addTab(panel, QStringLiteral("%1_%2").arg(trControl(kind)).arg(number));
    slotDevValidNotify(valid, panel);
}

void THwoptControl::initial(RCfgData* cfg, RAppProfile const& profile)
{
    using namespace N_HwoptDialog;
    m_cfg = cfg;
    // The box must be filled before the CAN panels are built, since their clock reads it.
    for (int const type : offeredHwTypes(profile.kind))
        m_pCBHwType->addItem(RHardParameter::getHardDescription(type), type);
    const bool wired = isTResWired(profile.kind);

    // Panels are created without a parent and are reparented by the tab widget. Channel indices
    // are 0-based and tab numbers 1-based.
    for (int i = 0; i < cfg->bscanConfigs.size(); ++i) {
        auto* panel = new THwoptPanel_bscan(i, cfg->bscanConfigs[i], m_pCBHwType, nullptr, profile);
        addTab(panel, "CAN", i + 1, cfg->bscanConfigs[i].valid);
        if (wired) {
            // Cross-wiring: a CAN toggle goes out as sgnlBscanTResActvNotify, which drives the
            // RS485 panels, and RS485 toggles come back through sgnlUsartTResActvNotify.
            connect(panel, &THwoptPanel_bscan::sgnlTResActvNotify, this, &THwoptControl::sgnlBscanTResActvNotify);
            connect(this, &THwoptControl::sgnlUsartTResActvNotify, panel, &THwoptPanel_bscan::actvTResControl);
        }
    }
    for (int i = 0; i < cfg->usartRS485.size(); ++i) {
        auto* panel = new THwoptPanel_usart_rs485(cfg->usartRS485[i], nullptr);
        addTab(panel, "RS485", i + 1, cfg->usartRS485[i].valid);
        if (wired) {
            connect(panel, &THwoptPanel_usart_rs485::sgnlTResActvNotify, this, &THwoptControl::sgnlUsartTResActvNotify);
            connect(this, &THwoptControl::sgnlBscanTResActvNotify, panel, &THwoptPanel_usart_rs485::actvTResControl);
        }
    }
    for (int i = 0; i < cfg->usartRS232.size(); ++i)
        addTab(new THwoptPanel_usart_rs232(cfg->usartRS232[i], nullptr), "RS232", i + 1, cfg->usartRS232[i].valid);
    for (int i = 0; i < cfg->usartRSLIN.size(); ++i)
        addTab(new THwoptPanel_usart_rslin(cfg->usartRSLIN[i], nullptr), "LIN", i + 1, cfg->usartRSLIN[i].valid);
    for (int i = 0; i < cfg->usartRSKLN.size(); ++i)
        addTab(new THwoptPanel_usart_rskln(cfg->usartRSKLN[i], nullptr), "KLINE", i + 1, cfg->usartRSKLN[i].valid);

    // Validity signals are connected once every tab exists; each checkbox click then changes its
    // own tab's icon.
    for (int i = 0; i < m_pTabGroup->count(); ++i)
        connect(panel(i), &THwoptPanel::sgnlValidNotify, this, &THwoptControl::slotDevValidNotify);
    // Loads all records into the widgets, which includes choosing the stored hardware type.
    freshDisplay();
}

THwoptPanel* THwoptControl::panel(int tab) const
{
    // Every tab added above is a panel, so the cast does not yield null for these tabs.
    return qobject_cast<THwoptPanel*>(m_pTabGroup->widget(tab));
}

void THwoptControl::freshDisplay()
{
    if (!m_cfg)
        return;
    // Stores the raw type before selecting it. If the type is not offered, the box is left with
    // nothing current, and hwTypeOfChoice and accept use this kept value.
    m_pCBHwType->setProperty(kKeptHwType, m_cfg->hardParameter.type);
    selectData(m_pCBHwType, m_cfg->hardParameter.type);
    for (int i = 0; i < m_pTabGroup->count(); ++i) {
        THwoptPanel* tab = panel(i);
        tab->freshDisplay();
        // Refreshes the tab icon, since freshDisplay sets the Valid checkbox without a click
        // signal.
        slotDevValidNotify(tab->isDevValid(), tab);
    }
}

// Returns the first refusal in tab order; an empty string means every panel passed.
QString THwoptControl::checkAccept() const
{
    for (int i = 0; i < m_pTabGroup->count(); ++i) {
        QString reason;
        if (!panel(i)->checkAccept(reason))
            return reason;
    }
    return QString();
}

void THwoptControl::accept()
{
    if (!m_cfg)
        return;
    // Panels write their records before the hardware type is stored.
    for (int i = 0; i < m_pTabGroup->count(); ++i)
        panel(i)->accept();
    // Keeps the stored type when no offered item is current.
    m_cfg->hardParameter.type = dataOr(m_pCBHwType, m_cfg->hardParameter.type);
}

void THwoptControl::setReadOnly()
{
    m_pCBHwType->setEnabled(false);
    for (int i = 0; i < m_pTabGroup->count(); ++i)
        panel(i)->setReadOnly();
}

void THwoptControl::slotDevValidNotify(bool valid, THwoptPanel* panel)
{
    const int tab = m_pTabGroup->indexOf(panel);
    if (tab < 0)
        return;
    // The choice is between a valid icon and an invalid icon from the application resources.
    m_pTabGroup->setTabIcon(tab, QIcon(valid ? QStringLiteral(":icon/res/png/valid_red_16.png")
                                             : QStringLiteral(":icon/res/png/invalid_16.png")));
}

// --- dialog

THwoptDialog::THwoptDialog(RCfgData& cfg, QWidget* parent)
    : THwoptDialog(cfg, RAppProfile::current(), parent)
{
}

THwoptDialog::THwoptDialog(RCfgData& cfg, RAppProfile const& profile, QWidget* parent)
    : TFlessDialog(parent)
    , m_control(nullptr)
{
    setupUi(this);
    // The control fills the placeholder widget with no margins.
    auto* layout = new QVBoxLayout(m_pUIControl);
    layout->setContentsMargins(0, 0, 0, 0);
    m_control = new THwoptControl(m_pUIControl);
    layout->addWidget(m_control);
    // OK goes through the overridden accept, so validation cannot be skipped.
    connect(m_pBNOK, &QPushButton::clicked, this, &THwoptDialog::accept);
    connect(m_pBNCancel, &QPushButton::clicked, this, &THwoptDialog::reject);
    // Loads the configuration last, once the UI and its connections are in place.
    m_control->initial(&cfg, profile);
}

void THwoptDialog::accept()
{
    const QString refusal = m_control->checkAccept();
    // A refusal keeps the dialog open with every record unchanged.
    if (!refusal.isEmpty()) {
        showErr(refusal, this);
        return;
    }
    m_control->accept();
    // Closes with the Accepted result only after all records have been written.
    TFlessDialog::accept();
}

void THwoptDialog::setReadOnly()
{
    // Both buttons are disabled, so the dialog has to be closed some other way.
    m_pBNOK->setEnabled(false);
    m_pBNCancel->setEnabled(false);
    m_control->setReadOnly();
}

// The communication core's configuration entry.
bool TDrvImpl::setup(RCfgData& cfg, TDrvImpl* /* kept for the callers' signature */)
{
    // Records are written only through the dialog's accept, so a cancelled dialog leaves cfg
    // unchanged and returns false.
    THwoptDialog dialog(cfg, mainFrame());
    return dialog.exec() == QDialog::Accepted;
}

} // namespace NS_CANDriver
