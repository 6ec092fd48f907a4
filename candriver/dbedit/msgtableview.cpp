/*
 * Shows and edits the signals of one CAN message as a table, one row per signal and one column per
 * property. TMsgTableModel holds the message set by setCANid, reads each cell from the signal
 * pointer stored in its index, and writes edits back through setData; TMsgDelegate builds a
 * matching editor per column and checks its text before calling setData. Every edit sends
 * sgnlContentChanged, and edits that can move a signal's bits also send sgnlLayoutChanged with the
 * message and a row, or -1. TMsgTableView owns the model, the delegate and the context menu, while
 * TPosAdjTableView shows the same signals' positions through a grid over its own TPosData list.
 */
#include <bexwall/msgtableview.h>

#include "dbedit_p.h"

#include <bexwall/candbmultipdialog.h>
#include <bexwall/dispeditdialog.h>

#include <gvxclass/enumgrouping.h>
#include <gvxclass/inputwidgets.h>
#include <gvxclass/itemviews.h>
#include <quillon/color.h>
#include <quillon/imgconvert.h>
#include <quillon/regexp.h>

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <algorithm>

namespace NS_CANDriver {
namespace N_CANdb {

namespace {

using NS_UTLib::IDataDetail;

bool isFloat(EBsNumType type)
{
    // Float types fix the length: its cell is grayed and read-only for both, and the bit cell too
    // for 64-bit floats.
    return type == BS_FLOAT32 || type == BS_FLOAT64;
}

// The message the edit role of any cell carries.
TCANdataID* messageOfEditRole(QModelIndex const& index)
{
    // Reads back the pointer that data() packs into the edit role as an integer; an index with no
    // signal gives null.
    return reinterpret_cast<TCANdataID*>(index.data(Qt::EditRole).toULongLong());
}

QStringList numTypeTexts()
{
    // Order matters: the combo index is cast straight to EBsNumType in setData and set from it in
    // setEditorData, so entry i must be the type whose value is i.
    return {IDataDetail::textOfBsNumType(BS_SINT), IDataDetail::textOfBsNumType(BS_UINT),
            IDataDetail::textOfBsNumType(BS_FLOAT32), IDataDetail::textOfBsNumType(BS_FLOAT64)};
}

QStringList byteOrderTexts()
{
    // Index 0 is LSB and 1 MSB, as setData and setEditorData assume.
    return {IDataDetail::textOfByteOrder(NS_UTLib::EBO_LSB), IDataDetail::textOfByteOrder(NS_UTLib::EBO_MSB)};
}

} // namespace

TMsgTableModel::TMsgTableModel(TPoolPhyvalDetail* db, QObject* parent)
    : QAbstractTableModel(parent)
    , m_db(db)
{
}

void TMsgTableModel::setCANid(TCANdataID* message)
{
    // A reset, since the row count changes with the message; null shows an empty table.
    beginResetModel();
    m_message = message;
    endResetModel();
}

bool TMsgTableModel::zeroBased() const
{
    // Read on every call, so the byte column follows the pool's current base.
    return m_db->editAssist()->zerobase;
}

TCANdataDetail* TMsgTableModel::signalOf(QModelIndex const& index)
{
    return index.isValid() ? static_cast<TCANdataDetail*>(index.internalPointer()) : nullptr;
}

QModelIndex TMsgTableModel::index(int row, int column, QModelIndex const& parent) const
{
    // No message means no rows; any index outside the signal list or the column range is invalid.
    if (!m_message || parent.isValid() || row < 0 || row >= m_message->count() || column < 0 || column >= COL_COUNT)
        return QModelIndex();
    // The signal pointer rides in the index, which signalOf reads back.
    return createIndex(row, column, m_message->at(row));
}

int TMsgTableModel::rowCount(QModelIndex const& parent) const
{
    return !m_message || parent.isValid() ? 0 : m_message->count();
}

int TMsgTableModel::columnCount(QModelIndex const&) const
{
    return COL_COUNT;
}

QVariant TMsgTableModel::data(QModelIndex const& index, int role) const
{
    TCANdataDetail const* signal = signalOf(index);
    if (!m_message || !signal)
        return QVariant();
    EBsNumType const type = signal->getBsNumType();
    // Every cell's edit role carries the message pointer as an integer, which the delegate reads
    // to bound the absolute bit editor; editors take their text from the signal instead.
    if (role == Qt::EditRole)
        return QVariant::fromValue(qulonglong(reinterpret_cast<quintptr>(m_message)));
    if (role == Qt::BackgroundRole) {
        // Gray marks exactly the cells that flags() leaves read-only for float types.
        if ((index.column() == COL_LEN && isFloat(type)) || (index.column() == COL_BIT && type == BS_FLOAT64))
            return NS_UTLib::TColor::s_gray;
        return QVariant();
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case COL_NAME: return signal->getName();
    // Stored byte positions start at 0; with a 1-based setting byte 0 shows as 1.
    case COL_BYTE: return signal->getBytePos() + (zeroBased() ? 0 : 1);
    case COL_BIT: return signal->getBitPos();
    // Byte 2, bit 5 shows as 21.
    case COL_ABSBIT: return signal->getBytePos() * 8 + signal->getBitPos();
    case COL_LEN: return signal->getLen();
    case COL_LSB: return signal->getLsb();
    case COL_OFFSET: return signal->getOffset();
    case COL_TYPE: return IDataDetail::textOfBsNumType(type);
    case COL_ORDER: return IDataDetail::textOfByteOrder(signal->getByteOrder());
    case COL_UNIT: return signal->getUnit();
    case COL_DISP: return signal->getTextDisplay() ? signal->getTextDisplay()->getDesc() : tr("Auto");
    case COL_ROLE:
        switch (signal->getDataDetailType()) {
        // A switch with id 3 reads "mulitp_switch[=3]".
        case NS_UTLib::DDT_SWITCH: return tr("mulitp_switch[=%1]").arg(signal->getMswID());
        case NS_UTLib::DDT_TARGET:
            return tr("mulitp_target[s=%1,val=%2]").arg(signal->getMswID()).arg(signal->getMswDescForConditionAll());
        default: return tr("normal signal");
        }
    case COL_MIN: return signal->getMinActivity();
    case COL_MAX: return signal->getMaxActivity();
    case COL_COMMENT: return signal->getComment();
    default: return QVariant();
    }
}

QVariant TMsgTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role != Qt::DisplayRole)
            return QVariant();
        switch (section) {
        case COL_NAME: return tr("NAME");
        case COL_BYTE: return zeroBased() ? tr("BYTE_POS(0~#)") : tr("BYTE_POS(1~#)");
        case COL_BIT: return tr("BIT_POS(0~7)");
        case COL_ABSBIT: return tr("BIT_POS(0~totalbit-1)");
        case COL_LEN: return tr("LEN(1~64 BITS)");
        case COL_LSB: return tr("LSB");
        case COL_OFFSET: return tr("OFFSET");
        case COL_TYPE: return tr("BIN_TYPE");
        case COL_ORDER: return tr("Byte order");
        case COL_UNIT: return tr("UNIT");
        case COL_DISP: return tr("DISPLAY");
        case COL_ROLE: return tr("signal type");
        case COL_MIN: return tr("MIN_ACTV");
        case COL_MAX: return tr("MAX_ACTV");
        default: return tr("COMMENT");
        }
    }
    // Only vertical headers reach here for colors; row n takes entry n modulo the list size, so
    // the colors repeat down the table.
    if (role == Qt::ForegroundRole) {
        QList<QColor> const& colors = NS_UTLib::TColor::sc_listOfColor;
        return colors.at(std::max(section, 0) % colors.size());
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    // Row labels count from 1 and mark switches with M and targets with m; row index 2 as a switch
    // of id 5 reads "3[M5]".
    TCANdataDetail const* signal = m_message ? m_message->value(section) : nullptr;
    int const n = section + 1;
    if (signal && signal->getDataDetailType() == NS_UTLib::DDT_SWITCH)
        return QStringLiteral("%1[M%2]").arg(n).arg(signal->getMswID());
    if (signal && signal->getDataDetailType() == NS_UTLib::DDT_TARGET)
        return QStringLiteral("%1[m%2]").arg(n).arg(signal->getMswID());
    return n;
}

Qt::ItemFlags TMsgTableModel::flags(QModelIndex const& index) const
{
    // Every cell is selectable; only the editable flag varies by column and type.
    Qt::ItemFlags const base = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    TCANdataDetail const* signal = signalOf(index);
    if (!signal)
        return base;
    EBsNumType const type = signal->getBsNumType();
    switch (index.column()) {
    case COL_BIT: return type == BS_FLOAT64 ? base : base | Qt::ItemIsEditable;
    case COL_LEN: return isFloat(type) ? base : base | Qt::ItemIsEditable;
    // Display and role cells are never edited inline; a double click opens their dialogs.
    case COL_DISP:
    case COL_ROLE: return base;
    default: return base | Qt::ItemIsEditable;
    }
}

// Writes one edited cell into the signal; any role but EditRole, a missing signal or a column
// without a case returns false and changes nothing.
bool TMsgTableModel::setData(QModelIndex const& index, QVariant const& value, int role)
{
    TCANdataDetail* signal = signalOf(index);
    if (role != Qt::EditRole || !m_message || !signal)
        return false;
    // Set when the edit can move the signal's bits, which sgnlLayoutChanged then reports with the
    // row.
    bool layout = false;
    switch (index.column()) {
    case COL_NAME: signal->setName(value.toString()); break;
    case COL_BYTE:
        // The inverse of the display offset: typing 1 in a 1-based table stores byte 0.
        signal->setBytePos(value.toInt() - (zeroBased() ? 0 : 1));
        layout = true;
        break;
    case COL_BIT:
        signal->setBitPos(value.toInt());
        layout = true;
        break;
    case COL_ABSBIT:
        // 21 stores byte 2, bit 5.
        signal->setBytePos(value.toInt() / 8);
        signal->setBitPos(value.toInt() % 8);
        layout = true;
        break;
    case COL_LEN:
        signal->setLen(value.toInt());
        layout = true;
        break;
    case COL_LSB: signal->setLsb(value.toDouble()); break;
    case COL_OFFSET: signal->setOffset(value.toDouble()); break;
    case COL_TYPE: {
        // A float type forces its length (and a double its bit): the layout
        // moves although only the type was chosen.
        int const len = signal->getLen();
        int const bit = signal->getBitPos();
        signal->setBsNumType(EBsNumType(value.toInt()));
        layout = signal->getLen() != len || signal->getBitPos() != bit;
        break;
    }
    case COL_ORDER:
        // Any nonzero index means MSB, matching byteOrderTexts.
        signal->setByteOrder(value.toInt() != 0 ? NS_UTLib::EBO_MSB : NS_UTLib::EBO_LSB);
        layout = true;
        break;
    case COL_UNIT: signal->setUnit(value.toString()); break;
    case COL_MIN: signal->setMinActivity(value.toDouble()); break;
    case COL_MAX: signal->setMaxActivity(value.toDouble()); break;
    case COL_COMMENT: signal->setComment(value.toString()); break;
    default: return false;
    }
    if (layout)
        emit sgnlLayoutChanged(m_message, index.row());
    // After a switch is edited, every target of the message is refreshed against it.
    if (signal->getDataDetailType() == NS_UTLib::DDT_SWITCH)
        m_message->freshMultiplexerForAllTarget(signal);
    // The whole row is redrawn because one edit can change other cells, such as the absolute bit
    // after a byte edit or the length after a type change.
    announceRow(index.row());
    emit sgnlContentChanged();
    return true;
}

void TMsgTableModel::announceRow(int row)
{
    emit dataChanged(index(row, 0), index(row, COL_COUNT - 1));
}

QModelIndex TMsgTableModel::newCANMsg(QModelIndex const& current, QWidget* parent)
{
    if (!m_message) {
        showPlainError(tr("Please select CAN ID in left panel first"), parent);
        return QModelIndex();
    }
    // Inserted below the current row, or appended when nothing is current.
    int const row = current.isValid() ? current.row() + 1 : m_message->count();
    beginInsertRows(QModelIndex(), row, row);
    auto* signal = new TCANdataDetail();
    // The default byte order comes from the pool's edit settings.
    signal->setByteOrder(m_db->editAssist()->lsbDefault ? NS_UTLib::EBO_LSB : NS_UTLib::EBO_MSB);
    m_message->insert(signal, row);
    endInsertRows();
    // Reports the new row as the one whose layout changed.
    emit sgnlLayoutChanged(m_message, row);
    emit sgnlContentChanged();
    return index(row, 0);
}

QModelIndex TMsgTableModel::copyAndInsCANMsg(QModelIndex const& current, QWidget* parent)
{
    TCANdataDetail const* source = signalOf(current);
    if (!m_message || !source) {
        showPlainError(tr("Please select can detail first!"), parent);
        return QModelIndex();
    }
    auto* copy = new TCANdataDetail(*source);
    // The byte order object matching the source's order decides where the copy starts.
    NS_UTLib::TByteOrder const* order =
        source->getByteOrder() == NS_UTLib::EBO_MSB
            ? static_cast<NS_UTLib::TByteOrder const*>(NS_UTLib::TByteOrder_msb::getInst())
            : NS_UTLib::TByteOrder_lsb::getInst();
    // The absolute bit from getAbsPos for the source's byte, bit and length becomes the copy's
    // start; 21 places it at byte 2, bit 5.
    int const after = order->getAbsPos(source->getBytePos(), source->getBitPos(), source->getLen());
    copy->setBytePos(after / 8);
    copy->setBitPos(after % 8);
    // current is valid here, because signalOf found a signal for it.
    int const row = current.row() + 1;
    beginInsertRows(QModelIndex(), row, row);
    m_message->insert(copy, row);
    // The copy of a switch or target joins the message's relations as a
    // reload would link it.
    m_message->syncMultiplexerRelationship();
    endInsertRows();
    // -1 reports the layout change without naming a row.
    emit sgnlLayoutChanged(m_message, -1);
    emit sgnlContentChanged();
    return index(row, 0);
}

QModelIndex TMsgTableModel::delCANMsg(QModelIndex const& current, QWidget* parent)
{
    TCANdataDetail* signal = signalOf(current);
    if (!m_message || !signal) {
        showPlainError(tr("Please select can detail first!"), parent);
        return QModelIndex();
    }
    int const row = current.row();
    beginRemoveRows(QModelIndex(), row, row);
    m_message->remove(signal);
    endRemoveRows();
    emit sgnlContentChanged();
    // The row that slid into the removed place, or the new last row, becomes the next; removing
    // row 4 of 5 returns row 3.
    if (m_message->count() > 0) {
        int const next = std::min(row, m_message->count() - 1);
        emit sgnlLayoutChanged(m_message, next);
        return index(next, 0);
    }
    emit sgnlLayoutChanged(m_message, -1);
    return QModelIndex();
}

void TMsgTableModel::clearCANMsg(QWidget* parent)
{
    // Asks only when there are signals to clear; a refusal changes nothing.
    if (!m_message || m_message->count() == 0 || !askConfirm(tr("Sure clear all signal?"), parent))
        return;
    beginResetModel();
    m_message->clear();
    endResetModel();
    emit sgnlContentChanged();
    emit sgnlLayoutChanged(m_message, -1);
}

void TMsgTableModel::sortCANMsg(QWidget*)
{
    if (!m_message || m_message->count() == 0)
        return;
    beginResetModel();
    // A reset, since any row may move; the view then makes row 0 current.
    m_message->sort();
    endResetModel();
    emit sgnlContentChanged();
    emit sgnlLayoutChanged(m_message, -1);
}

void TMsgTableModel::autoMnMxCANMsg(QModelIndex const& current, QWidget* parent)
{
    TCANdataDetail* signal = signalOf(current);
    if (!m_message || !signal) {
        showPlainError(tr("Please select can detail first!"), parent);
        return;
    }
    // Copies the signal's own min and max into its active range.
    signal->setMinActivity(signal->getMin());
    signal->setMaxActivity(signal->getMax());
    emit dataChanged(index(current.row(), COL_MIN), index(current.row(), COL_MIN));
    emit dataChanged(index(current.row(), COL_MAX), index(current.row(), COL_MAX));
    // The active range is saved with the signal.
    emit sgnlContentChanged();
}

void TMsgTableModel::updateCANMsg(TCANdataDetail const* signal)
{
    if (!m_message)
        return;
    // The signal is found by pointer; one that is not in the shown message redraws nothing.
    int const row = m_message->signalList().indexOf(const_cast<TCANdataDetail*>(signal));
    if (row >= 0)
        announceRow(row);
}

void TMsgTableModel::notifyBytePosBaseChanged()
{
    // Only the byte column's title depends on the base.
    emit headerDataChanged(Qt::Horizontal, COL_BYTE, COL_BYTE);
}

void TMsgTableModel::doubleClicked(QMouseEvent* event, QModelIndex const& index, QWidget* parent)
{
    TCANdataDetail* signal = signalOf(index);
    // Only a left double click on a signal cell does anything.
    if (!m_message || !signal || !event || event->button() != Qt::LeftButton)
        return;
    // Display and role are the columns flags() keeps read-only; this is their edit path.
    if (index.column() == COL_DISP) {
        if (!editTextDisplay(signal, parent))
            return;
    } else if (index.column() == COL_ROLE) {
        TCANdbMultipDialog dialog(signal, m_message, parent);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // The role, id and ranges show in the row and its label.
        emit headerDataChanged(Qt::Vertical, 0, m_message->count() - 1);
        emit dataChanged(this->index(0, COL_ROLE), this->index(m_message->count() - 1, COL_ROLE));
    } else {
        return;
    }
    // The clicked cell and the content change are announced only after an accepted dialog.
    emit dataChanged(index, index);
    emit sgnlContentChanged();
}

bool TMsgTableModel::editTextDisplay(TCANdataDetail* signal, QWidget* parent)
{
    // The dialog starts from the signal's current text display and the pool's enum groups.
    TDispEditDialog dialog(signal->getTextDisplay(), signal->getName(), m_db->enumGrouping(), parent);
    // Forwarded while the dialog runs, so a request to add an enum property reaches listeners
    // before the result is taken.
    connect(&dialog, &TDispEditDialog::sgnlAddEnumPropertyRequest, this, &TMsgTableModel::sgnlAddEnumPropertyRequest);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The result replaces the signal's text display only on accept.
    signal->setTextDisplay(dialog.getResult());
    return true;
}

TMsgDelegate::TMsgDelegate(QObject* parent)
    : QItemDelegate(parent)
{
}

QWidget* TMsgDelegate::createEditor(QWidget* parent, QStyleOptionViewItem const&, QModelIndex const& index) const
{
    // Whole-number spin boxes for the position and length columns.
    auto spin = [parent](int minimum, int maximum) {
        auto* box = new QSpinBox(parent);
        box->setRange(minimum, maximum);
        box->setSingleStep(1);
        return box;
    };
    QWidget* editor = nullptr;
    switch (index.column()) {
    case TMsgTableModel::COL_NAME: editor = new QLineEdit(parent); break;
    case TMsgTableModel::COL_BYTE: {
        auto const* model = qobject_cast<TMsgTableModel const*>(index.model());
        // Without this model type the 0-based range is used; both ranges span the same bytes, 0 to
        // 1784 or 1 to 1785.
        bool const zero = !model || model->db()->editAssist()->zerobase;
        editor = zero ? spin(0, 1784) : spin(1, 1785);
        break;
    }
    case TMsgTableModel::COL_BIT: editor = spin(0, 7); break;
    // A loose bound that setEditorData lowers to the message's last bit.
    case TMsgTableModel::COL_ABSBIT: editor = spin(0, 99999); break;
    case TMsgTableModel::COL_LEN: editor = spin(1, 64); break;
    case TMsgTableModel::COL_TYPE: {
        auto* box = new QComboBox(parent);
        box->addItems(numTypeTexts());
        editor = box;
        break;
    }
    case TMsgTableModel::COL_ORDER: {
        auto* box = new QComboBox(parent);
        box->addItems(byteOrderTexts());
        editor = box;
        break;
    }
    case TMsgTableModel::COL_UNIT: {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        if (auto const* model = qobject_cast<TMsgTableModel const*>(index.model()))
            box->addItems(model->db()->unitControl()->units);
        editor = box;
        break;
    }
    case TMsgTableModel::COL_COMMENT: editor = new QPlainTextEdit(parent); break;
    case TMsgTableModel::COL_LSB:
    case TMsgTableModel::COL_OFFSET:
    case TMsgTableModel::COL_MIN:
    // The numeric text columns share one line edit type, checked in setModelData.
    case TMsgTableModel::COL_MAX: editor = new NS_GvxClass::TNumLineEdit(parent); break;
    // Display and role columns get no inline editor.
    default: return nullptr;
    }
    // QItemDelegate's event filter commits on Enter or Tab and closes on Escape, for these editors
    // as for its own.
    editor->installEventFilter(const_cast<TMsgDelegate*>(this));
    return editor;
}

void TMsgDelegate::setEditorData(QWidget* editor, QModelIndex const& index) const
{
    TCANdataDetail const* signal = TMsgTableModel::signalOf(index);
    if (!signal)
        return;
    // Six significant digits: 0.1 shows as "0.1" and 1234567 as "1.23457e+06".
    auto number = [](double value) { return QString::number(value, 'g', 6); };
    switch (index.column()) {
    case TMsgTableModel::COL_NAME: static_cast<QLineEdit*>(editor)->setText(signal->getName()); break;
    // Takes the displayed value, which already holds the 1-based offset, so the inverse in setData
    // matches it.
    case TMsgTableModel::COL_BYTE: static_cast<QSpinBox*>(editor)->setValue(index.data().toInt()); break;
    case TMsgTableModel::COL_BIT: static_cast<QSpinBox*>(editor)->setValue(signal->getBitPos()); break;
    case TMsgTableModel::COL_ABSBIT: {
        auto* box = static_cast<QSpinBox*>(editor);
        // With an 8-byte message the highest allowed absolute bit is 63.
        if (TCANdataID const* message = messageOfEditRole(index))
            box->setMaximum(message->getByteCount() * 8 - 1);
        box->setValue(signal->getBytePos() * 8 + signal->getBitPos());
        break;
    }
    case TMsgTableModel::COL_LEN: static_cast<QSpinBox*>(editor)->setValue(signal->getLen()); break;
    case TMsgTableModel::COL_LSB: static_cast<QLineEdit*>(editor)->setText(number(signal->getLsb())); break;
    case TMsgTableModel::COL_OFFSET: static_cast<QLineEdit*>(editor)->setText(number(signal->getOffset())); break;
    case TMsgTableModel::COL_MIN: static_cast<QLineEdit*>(editor)->setText(number(signal->getMinActivity())); break;
    case TMsgTableModel::COL_MAX: static_cast<QLineEdit*>(editor)->setText(number(signal->getMaxActivity())); break;
    // The type's enum value is used as the combo index.
    case TMsgTableModel::COL_TYPE: static_cast<QComboBox*>(editor)->setCurrentIndex(signal->getBsNumType()); break;
    case TMsgTableModel::COL_ORDER:
        static_cast<QComboBox*>(editor)->setCurrentIndex(signal->getByteOrder() == NS_UTLib::EBO_MSB ? 1 : 0);
        break;
    case TMsgTableModel::COL_UNIT: static_cast<QComboBox*>(editor)->setCurrentText(signal->getUnit()); break;
    case TMsgTableModel::COL_COMMENT: static_cast<QPlainTextEdit*>(editor)->setPlainText(signal->getComment()); break;
    default: break;
    }
}

// Invalid text shows an error and returns without calling setData, so the cell keeps its old
// value.
void TMsgDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, QModelIndex const& index) const
{
    QVariant value;
    switch (index.column()) {
    case TMsgTableModel::COL_NAME: {
        // Surrounding spaces are trimmed, so an all-space name counts as empty.
        QString const name = static_cast<QLineEdit*>(editor)->text().trimmed();
        if (name.isEmpty()) {
            showPlainError(tr("Name should not be empty!"));
            return;
        }
        value = name;
        break;
    }
    case TMsgTableModel::COL_LSB:
    case TMsgTableModel::COL_OFFSET:
    case TMsgTableModel::COL_MIN:
    case TMsgTableModel::COL_MAX: {
        QString const text = static_cast<QLineEdit*>(editor)->text().trimmed();
        if (!NS_UTLib::RRegExp::isNumberNormal(text)) {
            showPlainError(tr("Data must be float or integer  type! "));
            return;
        }
        // The text is passed on and turned into a double by setData.
        value = text;
        break;
    }
    case TMsgTableModel::COL_TYPE:
    case TMsgTableModel::COL_ORDER: value = static_cast<QComboBox*>(editor)->currentIndex(); break;
    case TMsgTableModel::COL_UNIT: value = static_cast<QComboBox*>(editor)->currentText().trimmed(); break;
    case TMsgTableModel::COL_COMMENT: value = static_cast<QPlainTextEdit*>(editor)->toPlainText(); break;
    case TMsgTableModel::COL_BYTE:
    case TMsgTableModel::COL_BIT:
    case TMsgTableModel::COL_ABSBIT:
    case TMsgTableModel::COL_LEN: value = static_cast<QSpinBox*>(editor)->value(); break;
    default: return;
    }
    // Spin box and combo values are already within range and go straight to setData.
    model->setData(index, value, Qt::EditRole);
}

void TMsgDelegate::updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option, QModelIndex const&) const
{
    // The editor fills the whole cell.
    editor->setGeometry(option.rect);
}

TMsgTableView::TMsgTableView(QWidget* parent)
    : QTableView(parent)
{
}

void TMsgTableView::initial(TPoolPhyvalDetail* db)
{
    using NS_UTLib::TImgConvert;
    m_model = new TMsgTableModel(db, this);
    setModel(m_model);
    // Titles such as "BYTE_POS(0~#)" are wider than a default section.
    NS_GvxClass::fitSectionsToTitles(horizontalHeader());
    // The delegate builds every editor; columns it refuses stay uneditable.
    setItemDelegate(new TMsgDelegate(this));
    // Signal names are often longer than the title "name": its column
    // widens to the longest name of the message shown, as a name is typed,
    // and as signals come in.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TMsgTableView::fitNameColumn);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &TMsgTableView::fitNameColumn);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &TMsgTableView::fitNameColumn);
    connect(m_model, &TMsgTableModel::sgnlLayoutChanged, this, &TMsgTableView::sgnlLayoutChanged);
    connect(m_model, &TMsgTableModel::sgnlContentChanged, this, &TMsgTableView::sgnlContentChanged);
    connect(m_model, &TMsgTableModel::sgnlAddEnumPropertyRequest, this, &TMsgTableView::sgnlAddEnumPropertyRequest);

    // The menu exists only after initial; menuActions and mousePressEvent check m_menu for that
    // reason.
    m_menu = new QMenu(this);
    m_actAdd = m_menu->addAction(TImgConvert::buildICONFrmQRC("add"), tr("add(&N)"), this, &TMsgTableView::newCANMsg);
    m_actCopy = m_menu->addAction(TImgConvert::buildICONFrmQRC("add_edit"), tr("copy and insert(&E)"), this,
                                  &TMsgTableView::copyAndInsCANMsg);
    m_menu->addSeparator();
    // Auto max-min, copy and delete need a current cell and are toggled in mousePressEvent.
    m_actAutoMnMx = m_menu->addAction(tr("auto max-min(&R)"), this, &TMsgTableView::autoMnMxCANMsg);
    m_menu->addSeparator();
    m_actSort = m_menu->addAction(TImgConvert::buildICONFrmQRC("sort_inc"), tr("sort by pos(&S)"), this,
                                  &TMsgTableView::sortCANMsg);
    m_menu->addSeparator();
    m_actDel =
        m_menu->addAction(TImgConvert::buildICONFrmQRC("delete"), tr("delete(&D)"), this, &TMsgTableView::delCANMsg);
    m_actClear = m_menu->addAction(TImgConvert::buildICONFrmQRC("clear"), tr("clear(&X)"), this,
                                   [this] { m_model->clearCANMsg(this); });
}

void TMsgTableView::setCANid(TCANdataID* message)
{
    m_model->setCANid(message);
}

void TMsgTableView::fitNameColumn()
{
    // Measured as the delegate draws each name, with the grid line.
    int needed = 0;
    for (int row = 0; row < m_model->rowCount(); ++row)
        needed = std::max(needed, sizeHintForIndex(m_model->index(row, TMsgTableModel::COL_NAME)).width());
    needed += showGrid() ? 1 : 0;
    // The column only widens; a shorter name never narrows it.
    if (columnWidth(TMsgTableModel::COL_NAME) < needed)
        setColumnWidth(TMsgTableModel::COL_NAME, needed);
}

void TMsgTableView::newCANMsg()
{
    // The model returns the new row's index, or an invalid one on error, which clears the current
    // cell.
    setCurrentIndex(m_model->newCANMsg(currentIndex(), this));
}

void TMsgTableView::copyAndInsCANMsg()
{
    setCurrentIndex(m_model->copyAndInsCANMsg(currentIndex(), this));
}

void TMsgTableView::delCANMsg()
{
    // The model returns the next row to select, or an invalid index when none is left.
    setCurrentIndex(m_model->delCANMsg(currentIndex(), this));
}

void TMsgTableView::autoMnMxCANMsg()
{
    m_model->autoMnMxCANMsg(currentIndex(), this);
}

void TMsgTableView::sortCANMsg()
{
    m_model->sortCANMsg(this);
    // Row 0 becomes current after sorting; with no rows the index is invalid.
    setCurrentIndex(m_model->index(0, 0));
}

void TMsgTableView::clearCANMsg()
{
    m_model->clearCANMsg(this);
}

void TMsgTableView::updateCANMsg(TCANdataDetail const* signal)
{
    m_model->updateCANMsg(signal);
}

void TMsgTableView::notifyBytePosBaseChanged()
{
    m_model->notifyBytePosBaseChanged();
}

void TMsgTableView::showByteAndBitPos(bool show)
{
    // Hiding these leaves the absolute bit column to show positions.
    horizontalHeader()->setSectionHidden(TMsgTableModel::COL_BYTE, !show);
    horizontalHeader()->setSectionHidden(TMsgTableModel::COL_BIT, !show);
}

QList<QAction*> TMsgTableView::menuActions() const
{
    return m_menu ? m_menu->actions() : QList<QAction*>();
}

void TMsgTableView::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
    // Any button, with or without modifiers, moves the current cell to the one clicked; empty
    // space clears it.
    setCurrentIndex(indexAt(event->pos()));
    if (event->button() != Qt::RightButton || !m_menu)
        return;
    bool const current = currentIndex().isValid();
    m_actCopy->setEnabled(current);
    m_actAutoMnMx->setEnabled(current);
    m_actDel->setEnabled(current);
    m_menu->popup(event->globalPos());
}

void TMsgTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // currentIndex is the cell the press just made current.
    QTableView::mouseDoubleClickEvent(event);
    if (m_model)
        m_model->doubleClicked(event, currentIndex(), this);
}

void TMsgTableView::keyPressEvent(QKeyEvent* event)
{
    QTableView::keyPressEvent(event);
    // Delete removes the current row after the base class has handled the key.
    if (event->key() == Qt::Key_Delete && m_model)
        delCANMsg();
}

void TMsgTableView::currentChanged(QModelIndex const& current, QModelIndex const& previous)
{
    QTableView::currentChanged(current, previous);
    // Followers get the signal's row in the message, or -1 for none.
    emit sgnlBeselNotify(current.isValid() ? current.row() : -1);
}

TPosAdjTableView::TPosAdjTableView(QWidget* parent)
    : TTableView(parent)
    , m_data(0, false)
{
    using namespace NS_GvxClass::N_PosAdjust;
    m_data.applyAtOnce = true;
    // The grid model and its delegate share m_data, so both work on the same position list.
    m_grid = new TTMGrid(&m_data, this);
    setModel(m_grid);
    setItemDelegate(new TIDGrid(&m_data, this));
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Each position change is reported as the signal that moved and as a content change; the cast
    // back requires the detail to be one of the signals setCANid loaded.
    connect(m_grid, &TTMGrid::sgnlPosChanged, this, [this](NS_UTLib::IDataDetail const* signal) {
        emit sgnlCANMsgPosChanged(static_cast<TCANdataDetail const*>(signal));
        emit sgnlContentChanged();
    });
}

TPosAdjTableView::~TPosAdjTableView() = default;

void TPosAdjTableView::setCANid(TCANdataID* message)
{
    using NS_GvxClass::N_PosAdjust::TPosData;
    // The old positions are dropped before the new message's are loaded; a null message leaves an
    // empty grid of length 0.
    m_data.cleanup();
    m_data.byteLength = message ? message->getByteCount() : 0;
    if (message)
        for (int i = 0; i < message->count(); ++i)
            m_data.append(new TPosData(message->at(i)));
    m_data.hashAdjust();
    m_grid->fresh(0, 0);
}

void TPosAdjTableView::setBytePosZeroBasing(bool zeroBased)
{
    m_grid->setBytePosZeroBasing(zeroBased);
}

void TPosAdjTableView::emphasize(int row)
{
    m_grid->emphasize(row);
}

void TPosAdjTableView::adjust()
{
    m_grid->adjust();
}

} // namespace N_CANdb
} // namespace NS_CANDriver
