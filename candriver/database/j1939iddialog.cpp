/*
 * Builds the CAN identifier for sending or watching one J1939 parameter group, either in a dialog
 * with live checks or in a plain input dialog for a transmission configuration. In the dialog,
 * every edit of target, source or priority and every switch between normal and multi-packet frames
 * rebuilds the identifier through one routine. That routine refuses an address outside 0 to 255
 * and otherwise shows the result, and accepting the dialog goes through the same check.
 * makeMntDetail turns the chosen channel, direction and frame kind into a monitor entry for one
 * item of the group.
 */
#include <bexwall/j1939iddialog.h>

#include <bexwall/candataid.h>
#include <bexwall/mntdetail.h>
#include <bexwall/pdunit.h>

#include "candbfiles_p.h"

#include <gvxclass/userdialog.h>

#include <quillon/regexp.h>

namespace NS_CANDriver {
namespace N_j1939 {

Tj1939IDDialog::Tj1939IDDialog(TPDUnit const* unit, QString const& title, QWidget* parent)
    : QDialog(parent)
    , m_unit(unit)
{
    setupUi(this);
    setWindowTitle(title);
    m_pLEPGN->setText(QStringLiteral("%1 %2").arg(unit->getTextOfFormatted(), unit->getName()));
    // The direction list is read by position: index 1 means transmit and any other index means
    // receive.
    m_pCBDrct->addItem(tr("RECV"));
    m_pCBDrct->addItem(tr("TRST"));
    connect(m_pLETarget, &QLineEdit::editingFinished, this, &Tj1939IDDialog::slotTarget);
    connect(m_pLESource, &QLineEdit::editingFinished, this, &Tj1939IDDialog::slotSource);
    connect(m_pSBPriority, QOverload<int>::of(&QSpinBox::valueChanged), this, &Tj1939IDDialog::slotPriority);
    connect(m_pBNFrmNormal, &QRadioButton::clicked, this, &Tj1939IDDialog::slotFrmNormal);
    connect(m_pBNFrmMul, &QRadioButton::clicked, this, &Tj1939IDDialog::slotFrmMul);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &Tj1939IDDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &Tj1939IDDialog::reject);
    // The identifier is built once at the start, in the normal frame form.
    slotFrmNormal();
}

Tj1939IDDialog::~Tj1939IDDialog()
{
    // A field losing the focus while the widgets go must not reach the
    // members already destroyed.
    m_pLETarget->disconnect(this);
    m_pLESource->disconnect(this);
}

bool Tj1939IDDialog::parseAddress(QLineEdit* edit, NS_GvxClass::TFmtVal& value, QString const& refusal)
{
    // An address must parse, be an integer and fall within 0 to 255; when parsing fails, the
    // parser's own text is shown instead of the given refusal.
    QString message = value.retvInfoFrmText(edit->text().trimmed());
    if (message.isEmpty() && (!value.isIntType() || value.value() < 0 || value.value() > 255))
        message = refusal;
    if (message.isEmpty())
        return true;
    // The box and the focus move make a field lose the focus, which checks
    // again: one refusal, one box.
    if (m_refusing)
        return false;
    m_refusing = true;
    N_Candb::showError(message, this, NS_UTLib::TMsgBox::MSG_PLAIN);
    edit->setFocus();
    m_refusing = false;
    return false;
}

bool Tj1939IDDialog::freshCANid()
{
    if (!parseAddress(m_pLETarget, m_target, tr("target must be 0~255")) ||
        !parseAddress(m_pLESource, m_source, tr("source must be 0~255")))
        return false;
    // m_id and the shown identifier change only when both addresses pass, so after a refusal they
    // keep their previous values.
    auto const priority = static_cast<unsigned char>(m_pSBPriority->value());
    auto const da = static_cast<unsigned char>(m_target.value_i64());
    auto const sa = static_cast<unsigned char>(m_source.value_i64());
    if (m_pBNFrmNormal->isChecked()) {
        m_id = TPDUnit::formatToCANid(priority, m_unit->getID(), da, sa);
        m_pLECANid->setText(TCANdataID::getIDOfTxtFormatWithIDFormat(m_id, true));
    } else {
        // The announcement (TP.CM) toward the target, and the data frames.
        unsigned int const route = (unsigned(priority) << 26) | (unsigned(da) << 8) | sa;
        // For example, priority 6, target 0x12 and source 0x34 give the route 0x18001234, so the
        // announcement is 0x18EC1234 and the data frames are 0x18EB1234.
        m_id = route | 0xEC0000u;
        m_pLECANid->setText(
            QStringLiteral("%1 / %2").arg(TCANdataID::getIDOfTxtFormatWithIDFormat(m_id, true),
                                          TCANdataID::getIDOfTxtFormatWithIDFormat(route | 0xEB0000u, true)));
    }
    return true;
}

void Tj1939IDDialog::slotTarget()
{
    freshCANid();
}

void Tj1939IDDialog::slotSource()
{
    freshCANid();
}

void Tj1939IDDialog::slotPriority()
{
    freshCANid();
}

void Tj1939IDDialog::slotFrmNormal()
{
    // In normal mode the target field is disabled for a group that TPDUnit::isPDU2 reports;
    // multi-packet mode always enables it.
    if (freshCANid())
        m_pLETarget->setEnabled(!TPDUnit::isPDU2(m_unit->getID()));
}

void Tj1939IDDialog::slotFrmMul()
{
    if (freshCANid())
        m_pLETarget->setEnabled(true);
}

void Tj1939IDDialog::accept()
{
    // The dialog closes only when the current entries give a valid identifier.
    if (freshCANid())
        QDialog::accept();
}

TMntDetail* Tj1939IDDialog::makeMntDetail(TPUitem const* item) const
{
    // The channel is the combo box position, so the first entry is channel 0.
    auto const channel = static_cast<unsigned char>(m_pCBChannel->currentIndex());
    auto const direction = m_pCBDrct->currentIndex() == 1 ? NS_Pandrel::CANMSG_DRCT_TX : NS_Pandrel::CANMSG_DRCT_RX;
    if (m_pBNFrmMul->isChecked())
        return new TMntDetail_j1939_mul(item, m_unit, m_id, channel, direction, true);
    return new TMntDetail_j1939(item, m_unit, m_id, channel, direction, true);
}

// ---------------------------------------------------------------- transmission

namespace {

char const* const kUnitContext = "NS_CANDriver::N_j1939::TPDUnit";

// The address of a row, or -1 when it is no whole number from 0 to 255.
int addressOf(QString const& text)
{
    NS_GvxClass::TFmtVal value;
    // For example, "255" gives 255, while "300" or "-1" gives -1.
    if (!value.retvInfoFrmText(text).isEmpty() || !value.isIntType() || value.value() < 0 || value.value() > 255)
        return -1;
    return int(value.value_i64());
}

} // namespace

bool TPDUnit::showUserDialogForTrsConfig(QString const& targetLabel, QString const& sourceLabel, QString const& title,
                                         RTrsConfig& answer)
{
    using NS_GvxClass::TUserDialog;
    QString const hint = QCoreApplication::translate(kUnitContext, "0~255 int type");
    TUserDialog dialog(N_Candb::mainFrame(), title);
    // The target starts at 0xFF and the source at 0x00; both take integer text, and their range is
    // checked only after the dialog is accepted.
    TUserDialog::RRegData target(QStringLiteral("0xFF"), NS_UTLib::RRegExp::REG_INT_ALL_PLUS(), hint);
    TUserDialog::RRegData source(QStringLiteral("0x00"), NS_UTLib::RRegExp::REG_INT_ALL_PLUS(), hint);
    TUserDialog::RSelData channel(0, {QStringLiteral("CAN 1"), QStringLiteral("CAN 2")}, false);
    // The number input itself limits priority to 0 to 7.
    TUserDialog::RIntData priority(0, 0, 7, QString());
    dialog.insert(&target, targetLabel);
    dialog.insert(&source, sourceLabel);
    dialog.insert(&channel, QCoreApplication::translate(kUnitContext, "set channel"));
    dialog.insert(&priority, QCoreApplication::translate(kUnitContext, "set proirity"));
    // The same dialog runs again after a refusal, so the entries stay.
    for (;;) {
        // Cancelling returns false and leaves answer untouched; answer is written only once both
        // addresses pass.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        int const da = addressOf(dialog.getInput(0, TUserDialog::INP_REG).toString());
        int const sa = addressOf(dialog.getInput(1, TUserDialog::INP_REG).toString());
        if (da < 0) {
            N_Candb::showError(QCoreApplication::translate(kUnitContext, "target must be 0~255"), &dialog,
                               NS_UTLib::TMsgBox::MSG_PLAIN);
            continue;
        }
        if (sa < 0) {
            N_Candb::showError(QCoreApplication::translate(kUnitContext, "source must be 0~255"), &dialog,
                               NS_UTLib::TMsgBox::MSG_PLAIN);
            continue;
        }
        answer.source = static_cast<unsigned char>(sa);
        answer.target = static_cast<unsigned char>(da);
        // Inputs are fetched by kind and by position within that kind: the two text fields are 0
        // and 1, and the one choice and the one number are each 0.
        answer.channel = static_cast<unsigned char>(dialog.getInput(0, TUserDialog::INP_SEL).toInt());
        answer.priority = static_cast<unsigned char>(dialog.getInput(0, TUserDialog::INP_INT).toInt());
        return true;
    }
}

} // namespace N_j1939
} // namespace NS_CANDriver
