/*
 * Edits how one signal takes part in its message's multiplexing: as a normal signal, as a switch
 * with its own id, or as a target that follows a switch under value-range conditions. The
 * constructor fills the type, switch and condition lists from the signal and the message. The add,
 * edit and delete slots change only the condition list. Nothing reaches the signal or the message
 * until accept checks the choice and calls the message's setters; a refused choice leaves the
 * dialog open.
 */
#include <bexwall/candbmultipdialog.h>

#include "dbedit_p.h"

#include <gvxclass/userdialog.h>

#include <limits>

namespace NS_CANDriver {
namespace N_CANdb {

using NS_UTLib::IDataDetail_multiplexer;
using NS_UTLib::RMswCondition;

namespace {

// Switch list items carry their signal's pointer as a number; this turns it back, so it only fits
// data filled by the constructor's switch loop.
IDataDetail_multiplexer* switchOf(QVariant const& data)
{
    return reinterpret_cast<IDataDetail_multiplexer*>(quintptr(data.toULongLong()));
}

} // namespace

TCANdbMultipDialog::TCANdbMultipDialog(IDataDetail_multiplexer* signal, NS_UTLib::IDetailGroup_multiplexer* message,
                                       QWidget* parent)
    : TFlessDialog(parent)
    , m_signal(signal)
    , m_message(message)
{
    setupUi(this);
    setWindowTitle(tr("signal type settings"));
    connect(buttonBox, &QDialogButtonBox::accepted, this, &TCANdbMultipDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &TCANdbMultipDialog::reject);
    connect(m_pBNMswConditionDel, &QToolButton::clicked, this, &TCANdbMultipDialog::slotDelMswCondition);
    connect(m_pBNMswConditionAdd, &QToolButton::clicked, this, &TCANdbMultipDialog::slotAddMswCondition);
    connect(m_pBNMswConditionEdit, &QToolButton::clicked, this, &TCANdbMultipDialog::slotEditMswCondition);

    m_pCBDataDetailType->addItem(tr("normal signal"), int(NS_UTLib::DDT_NORMAL));
    m_pCBDataDetailType->addItem(tr("mulitp_switch"), int(NS_UTLib::DDT_SWITCH));
    m_pCBDataDetailType->addItem(tr("mulitp_target"), int(NS_UTLib::DDT_TARGET));
    // A type missing from the list makes findData return -1, so the dialog falls back to position
    // 0, a normal signal.
    int const role = std::max(m_pCBDataDetailType->findData(int(signal->getDataDetailType())), 0);
    m_pCBDataDetailType->setCurrentIndex(role);
    // The index was set before the connect, so this call sets the starting enabled state by hand.
    slotDataDetailTypeChanged(role);
    connect(m_pCBDataDetailType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TCANdbMultipDialog::slotDataDetailTypeChanged);

    for (IDataDetail_multiplexer* each : message->getMultiplexerAll_switch())
        m_pCBMswitch->addItem(QStringLiteral("%1[=%2]").arg(each->getName()).arg(each->getMswID()),
                              QVariant::fromValue(qulonglong(quintptr(each))));
    // Every switch id a file can hold: an id above the spin box's default
    // range is shown and kept as it is.
    m_pSBMswithID->setRange(0, std::numeric_limits<int>::max());
    m_pSBMswithID->setValue(signal->getMswID());
    for (RMswCondition const& condition : signal->getMswCondition())
        m_pCBMswCondition->addItem(IDataDetail_multiplexer::getMswDescForCondition(condition, true),
                                   QVariant::fromValue(condition));
    // For a target, the switch whose id equals the signal's own switch id is preselected; if none
    // matches, the list stays at its first entry.
    if (signal->getDataDetailType() == NS_UTLib::DDT_TARGET) {
        for (int i = 0; i < m_pCBMswitch->count(); ++i) {
            if (switchOf(m_pCBMswitch->itemData(i))->getMswID() == signal->getMswID()) {
                m_pCBMswitch->setCurrentIndex(i);
                break;
            }
        }
    }
}

void TCANdbMultipDialog::slotDataDetailTypeChanged(int position)
{
    // The item's data decides, not its position: only a switch edits its id, and only a target
    // edits its switch and conditions.
    int const role = m_pCBDataDetailType->itemData(position).toInt();
    m_pSBMswithID->setEnabled(role == NS_UTLib::DDT_SWITCH);
    bool const target = role == NS_UTLib::DDT_TARGET;
    m_pCBMswitch->setEnabled(target);
    m_pCBMswCondition->setEnabled(target);
    m_pBNMswConditionDel->setEnabled(target);
    m_pBNMswConditionEdit->setEnabled(target);
    m_pBNMswConditionAdd->setEnabled(target);
}

bool TCANdbMultipDialog::doEditMswCondition(RMswCondition& condition, QString const&)
{
    using NS_GvxClass::TUserDialog;
    TUserDialog dialog(this, tr("msw condition setting"));
    TUserDialog::RIntData lo(condition.lo, -9999999, 9999999, QString());
    TUserDialog::RIntData hi(condition.hi, -9999999, 9999999, QString());
    dialog.insert(&lo, tr("msw-condtion lo limit"));
    dialog.insert(&hi, tr("msw-condtion hi limit"));
    // The input dialog reopens after each refusal until the limits are in order or the user
    // cancels, and a cancel leaves condition untouched. For example, lo 5 with hi 3 is refused,
    // while lo 3 with hi 3 is kept.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return false;
        int const low = dialog.getInput(0, TUserDialog::INP_INT).toInt();
        int const high = dialog.getInput(1, TUserDialog::INP_INT).toInt();
        if (high >= low) {
            condition.lo = low;
            condition.hi = high;
            return true;
        }
        showPlainError(tr("lo limit must <= hi limit"));
    }
}

RMswCondition TCANdbMultipDialog::conditionAt(QComboBox const* box, int index)
{
    QVariant const data = box->itemData(index);
    // Data that is not a condition reads as the range 0 to 0.
    return data.canConvert<RMswCondition>() ? data.value<RMswCondition>() : RMswCondition(0, 0);
}

void TCANdbMultipDialog::slotAddMswCondition()
{
    RMswCondition condition(0, 0);
    if (!doEditMswCondition(condition, QString()))
        return;
    // The new condition goes right after the current one; in an empty list the current index is
    // -1, so it becomes the first item.
    m_pCBMswCondition->insertItem(m_pCBMswCondition->currentIndex() + 1,
                                  IDataDetail_multiplexer::getMswDescForCondition(condition, true),
                                  QVariant::fromValue(condition));
}

void TCANdbMultipDialog::slotEditMswCondition()
{
    int const current = m_pCBMswCondition->currentIndex();
    if (current < 0)
        return;
    RMswCondition condition = conditionAt(m_pCBMswCondition, current);
    if (!doEditMswCondition(condition, QString()))
        return;
    m_pCBMswCondition->setItemText(current, IDataDetail_multiplexer::getMswDescForCondition(condition, true));
    m_pCBMswCondition->setItemData(current, QVariant::fromValue(condition));
}

void TCANdbMultipDialog::slotDelMswCondition()
{
    if (m_pCBMswCondition->count() == 1) {
        showPlainError(tr("at least one msw condition is nessesary!"));
        return;
    }
    m_pCBMswCondition->removeItem(m_pCBMswCondition->currentIndex());
}

void TCANdbMultipDialog::accept()
{
    int const role = m_pCBDataDetailType->currentData().toInt();
    if (role == NS_UTLib::DDT_SWITCH) {
        int const id = m_pSBMswithID->value();
        // The id must differ from those of the message's other switches, so re-accepting a switch
        // with its own id passes.
        for (IDataDetail_multiplexer* other : m_message->getMultiplexerAll_switch()) {
            if (other != m_signal && other->getMswID() == id) {
                showPlainError(tr("the msw id has existed!"));
                return;
            }
        }
        // The type changes only when the signal is not a switch yet; either way the chosen id is
        // stored next.
        if (m_signal->getDataDetailType() != NS_UTLib::DDT_SWITCH)
            m_message->setDataDetailTypeToMultiplexer_switch(m_signal);
        m_message->setMswID(id, m_signal);
    } else if (role == NS_UTLib::DDT_TARGET) {
        if (m_pCBMswitch->count() == 0) {
            showPlainError(tr("you must select the msw,if no msw exist,please close the dialog,and set one!"));
            return;
        }
        // The list holds every switch of the message, this signal too when it already is one, so
        // choosing itself is refused.
        IDataDetail_multiplexer* switchSignal = switchOf(m_pCBMswitch->currentData());
        if (switchSignal == m_signal) {
            showPlainError(tr("target can not use itself as mswitch!"));
            return;
        }
        QList<RMswCondition> conditions;
        // Conditions are stored in list order, and they are set on the signal before the message
        // makes it a target of the chosen switch.
        for (int i = 0; i < m_pCBMswCondition->count(); ++i)
            conditions << conditionAt(m_pCBMswCondition, i);
        m_signal->setMswCondition(conditions);
        m_message->setDataDetailTypeToMultiplexer_target(m_signal, switchSignal);
    } else {
        m_message->setDataDetailTypeToMultiplexer_normal(m_signal);
    }
    // Reached only after every check has passed, so the dialog closes with the changes applied.
    TFlessDialog::accept();
}

} // namespace N_CANdb
} // namespace NS_CANDriver
