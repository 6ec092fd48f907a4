/*
 * Presents the transmit items as a two-level tree: each top row is an item, and column 0 of an
 * item has one child row per signal of the item's private copy of its database message. Cell edits
 * go through setData into the item's fields; renewing the database link also removes and inserts
 * the child rows. Items are sent by hand, by one timer per periodic item kept in m_timers, or when
 * a received frame's key matches an entry in m_triggers. initRecv starts the timers of valid items
 * and tmntRecv stops them all. m_refusalTold limits refusal reports, and an item must leave
 * m_timers, m_triggers and m_refusalTold before it is deleted.
 */
#include "views/datatxmodel.h"

#include "shell/devcontrol.h"
#include "shell/mainwnd.h"
#include "views/datatxdata.h"

#include <bexwall/addrtext.h>
#include <bexwall/candataid.h>
#include <bexwall/canidkey.h>
#include <bexwall/commng.h>
#include <bexwall/groupseldialogs.h>
#include <bexwall/poolphyval.h>
#include <gvxclass/action.h>
#include <gvxclass/application.h>
#include <gvxclass/dispatch.h>
#include <gvxclass/inputdialog.h>
#include <gvxclass/mainframe.h>
#include <gvxclass/menu.h>
#include <gvxclass/timer.h>
#include <gvxclass/userdialog.h>
#include <pandrel/appcanrawpack.h>
#include <quillon/color.h>
#include <quillon/conversions.h>
#include <quillon/fmtval.h>
#include <quillon/imgconvert.h>
#include <quillon/msgbox.h>

#include <QCursor>
#include <QDebug>
#include <QMap>
#include <QMouseEvent>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace NS_Brastel {
namespace N_DataTx {

using NS_GvxClass::TAction;
using NS_GvxClass::TApplication;

namespace {

// A signal row's internal id is its item's pointer with bit 0 set, while an item row carries the
// bare pointer. This works because an RTrstData, holding ints, is never at an odd address.
constexpr quintptr SignalRowBit = 1;

// The decorations, made once; as icons they take the view's icon size.
QIcon const& iconOf(char const* name)
{
    // Each pixmap is built on the first request for its name and kept for the rest of the program.
    static QHash<QString, QIcon> s_icons;
    QString const key = QLatin1String(name);
    auto it = s_icons.find(key);
    if (it == s_icons.end())
        it = s_icons.insert(key, QIcon(NS_UTLib::TImgConvert::buildPixmapFrmQRC(key)));
    return *it;
}

} // namespace

GVX_IMPLEMENT_MSGMAP(TTMdataDetail, NS_GvxClass::TMsgTarget)

TTMdataDetail::TMsgHandlerTable const& TTMdataDetail::_init_msg_handlers()
{
    // Every command has a handler and an update handler that sets the action's enabled state.
    // Insert, copy insert and delete are enabled only while an item row is current.
    mapMsg(CMD_TRST, &TTMdataDetail::OnTrst, &TTMdataDetail::OnTrst_update);
    mapMsg(CMD_NEW, &TTMdataDetail::OnNew, &TTMdataDetail::OnActionEnable_update);
    mapMsg(CMD_NEW_FROM_PROJECT_DB, &TTMdataDetail::OnNewFromProjectDb, &TTMdataDetail::OnActionEnable_update);
    mapMsg(CMD_INSERT, &TTMdataDetail::OnInsert, &TTMdataDetail::OnItemRow_update);
    mapMsg(CMD_COPY_INSERT, &TTMdataDetail::OnCopyInsert, &TTMdataDetail::OnItemRow_update);
    mapMsg(CMD_ENABLE_ALL, &TTMdataDetail::OnEnableAll, &TTMdataDetail::OnActionEnable_update);
    mapMsg(CMD_DISABLE_ALL, &TTMdataDetail::OnDisableAll, &TTMdataDetail::OnActionEnable_update);
    mapMsg(CMD_SORT, &TTMdataDetail::OnSort, &TTMdataDetail::OnActionEnable_update);
    mapMsg(CMD_DEL, &TTMdataDetail::OnDel, &TTMdataDetail::OnItemRow_update);
    mapMsg(CMD_CLEAR, &TTMdataDetail::OnClear, &TTMdataDetail::OnClear_update);
    return msgHandlers();
}

// The model observes J1939 receptions only when there is a device control. Items already in the
// list get their timers here, and a timer starts at once only if the device is running and the
// item is valid.
TTMdataDetail::TTMdataDetail(RTrstItemList* list, TDevControl* devControl, NS_GvxClass::TTreeView* view)
    : NS_GvxClass::TTreeModel(view)
    , m_list(list)
    , m_devControl(devControl)
{
    if (m_devControl)
        m_devControl->insertRecvObserver_j1939(this);
    for (RTrstData* item : qAsConst(m_list->items))
        createPeriodTimer(item);
}

// Only the timers are freed here; the items stay in the list, which the work context owns.
TTMdataDetail::~TTMdataDetail()
{
    if (m_devControl)
        m_devControl->removeRecvObserver_j1939(this);
    clearTimers();
}

// ---- tree ----

QModelIndex TTMdataDetail::index(int row, int column, QModelIndex const& parent) const
{
    // Child indexes exist only under column 0 of an item row, and only for rows below the bound
    // message's signal count.
    if (row < 0 || column < 0 || column >= COLUMN_COUNT)
        return QModelIndex();
    if (!parent.isValid())
        return row < m_list->items.size() ? createIndex(row, column, m_list->items[row]) : QModelIndex();
    if (!isItemRow(parent) || parent.column() != 0)
        return QModelIndex();
    RTrstData* item = m_list->items[parent.row()];
    if (!item->dbMessage() || row >= item->dbMessage()->count())
        return QModelIndex();
    return createIndex(row, column, quintptr(item) | SignalRowBit);
}

// The parent is found by searching the item's current row, so a signal index still reaches the
// right parent after a sort or an insert. An item no longer in the list gives no parent.
QModelIndex TTMdataDetail::parent(QModelIndex const& child) const
{
    if (!child.isValid() || !(child.internalId() & SignalRowBit))
        return QModelIndex();
    auto* item = reinterpret_cast<RTrstData*>(child.internalId() & ~SignalRowBit);
    int const row = rowOf(item);
    return row < 0 ? QModelIndex() : createIndex(row, 0, item);
}

// Only column 0 of an item row has children; an item without a database message has none.
int TTMdataDetail::rowCount(QModelIndex const& parent) const
{
    if (!parent.isValid())
        return m_list->items.size();
    if (!isItemRow(parent) || parent.column() != 0)
        return 0;
    NS_CANDriver::TCANdataID const* message = m_list->items[parent.row()]->dbMessage();
    return message ? message->count() : 0;
}

int TTMdataDetail::columnCount(QModelIndex const&) const
{
    return COLUMN_COUNT;
}

// The model check keeps indexes of other models out, and the row check keeps out indexes whose row
// is past the list's end.
bool TTMdataDetail::isItemRow(QModelIndex const& index) const
{
    return index.isValid() && index.model() == this && !(index.internalId() & SignalRowBit) &&
           index.row() < m_list->items.size();
}

bool TTMdataDetail::isSignalRow(QModelIndex const& index) const
{
    return signalOf(index) != nullptr;
}

// A signal row's decoded pointer is used only if it is still in the list, so an index kept past a
// delete gives null.
RTrstData* TTMdataDetail::itemOf(QModelIndex const& index) const
{
    if (isItemRow(index))
        return m_list->items[index.row()];
    if (!index.isValid() || index.model() != this || !(index.internalId() & SignalRowBit))
        return nullptr;
    auto* item = reinterpret_cast<RTrstData*>(index.internalId() & ~SignalRowBit);
    return rowOf(item) < 0 ? nullptr : item;
}

// The row must be below the message's signal count, since the message can be replaced by a rebind
// after the index was made.
NS_CANDriver::TCANdataDetail* TTMdataDetail::signalOf(QModelIndex const& index) const
{
    if (!index.isValid() || !(index.internalId() & SignalRowBit))
        return nullptr;
    RTrstData* item = itemOf(index);
    NS_CANDriver::TCANdataID const* message = item ? item->dbMessage() : nullptr;
    return message && index.row() < message->count() ? message->at(index.row()) : nullptr;
}

// Linear search; gives -1 for an item not in the list.
int TTMdataDetail::rowOf(RTrstData const* item) const
{
    return m_list->items.indexOf(const_cast<RTrstData*>(item));
}

// ---- cells ----

QString TTMdataDetail::j1939Text(RTrstData const* item) const
{
    // The protocol cell applies only in J1939 transmit mode to extended frames longer than 8
    // bytes. A transfer counts as broadcast when BAM is chosen or the destination is the global
    // address.
    if (!isJ1939Mode() || !item->extended || item->dataLength <= 8)
        return QStringLiteral("---");
    bool const broadcast = item->j1939.bam || item->j1939.da == NS_Pandrel::TAppcanProperty_j1939tx::GlobalAddress;
    return QStringLiteral("<J1939> DA = %1,%2")
        .arg(NS_UTLib::uint2HexText(item->j1939.da, 2), broadcast ? tr("brodcast") : tr("P2P"));
}

QVariant TTMdataDetail::data(QModelIndex const& index, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft);
    // For signal rows, column 0 shows the name, column 1 the value decoded from the item's payload
    // and column 2 the unit. The editor gets the plain numeric value.
    if (NS_CANDriver::TCANdataDetail const* signal = signalOf(index)) {
        RTrstData const* item = itemOf(index);
        switch (role) {
        case Qt::DisplayRole:
            if (index.column() == 0)
                return signal->getName();
            if (index.column() == 1)
                return signal->getDispText(item->payload, QString());
            if (index.column() == 2)
                return signal->getUnit();
            return QVariant();
        case Qt::EditRole: return index.column() == 1 ? QVariant(signal->value(item->payload, 0.0)) : QVariant();
        case Qt::DecorationRole: return index.column() == 0 ? QVariant(iconOf("send_small")) : QVariant();
        case Qt::ForegroundRole:
            return index.column() == 1 ? TApplication::unifyColorOfForeground() : NS_UTLib::TColor::s_gray;
        default: return QVariant();
        }
    }
    if (!isItemRow(index))
        return QVariant();
    RTrstData const* item = m_list->items[index.row()];
    if (role == Qt::DecorationRole)
        return index.column() == COL_ID ? QVariant(iconOf("send_black")) : QVariant();
    if (role == Qt::ForegroundRole) {
        // The send button of a manual item shows red only while it can send, meaning the item is
        // valid and the device is running.
        if (index.column() == COL_PROPERTY && item->type == RTrstData::TRST_MANUAL)
            return item->valid && isDevStarted() ? NS_UTLib::TColor::s_red : NS_UTLib::TColor::s_gray;
        return TApplication::unifyColorOfForeground();
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    bool const edit = role == Qt::EditRole;
    switch (index.column()) {
    case COL_ID: {
        QString const id = NS_CANDriver::TCANdataID::getIDOfTxtFormat(item->id, item->extended);
        // The editor gets the bare identifier text so it can parse it back; the display adds the
        // bound message's name in brackets.
        if (edit || !item->dbMessage())
            return id;
        return QStringLiteral("%1 [%2]").arg(id, item->dbMessage()->getName());
    }
    case COL_FORMAT: return item->extended ? tr("ex") : tr("st");
    // Channels show one-based: channel 0 reads "CAN 1".
    case COL_CHANNEL: return QStringLiteral("CAN %1").arg(int(item->channel) + 1);
    case COL_LENGTH: return item->dataLength;
    case COL_CONTENT:
        return NS_UTLib::byteArray2HexText(edit ? QStringLiteral(" 0x") : QStringLiteral(" "), item->payload);
    case COL_PROTOCOL: return j1939Text(item);
    case COL_TYPE: return RTrstData::typeText(item->type);
    // Only periodic items show their period, for example "100 ms".
    case COL_PROPERTY: return item->type == RTrstData::TRST_PERIOD ? tr("%1 ms").arg(item->period) : QVariant();
    case COL_VALID: return item->valid ? QStringLiteral("OOO") : QStringLiteral("XXX");
    case COL_COMMENT: return item->comment;
    default: return QVariant();
    }
}

QVariant TTMdataDetail::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Vertical header sections are numbered from 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    // The titles follow the column order and must stay COLUMN_COUNT long.
    static char const* const s_titles[COLUMN_COUNT] = {
        QT_TR_NOOP("CAN ID"),      QT_TR_NOOP("ID Format"),     QT_TR_NOOP("Channel"),
        QT_TR_NOOP("Data Length"), QT_TR_NOOP("Trst content"),  QT_TR_NOOP("protocol Property"),
        QT_TR_NOOP("Trst type"),   QT_TR_NOOP("Trst Property"), QT_TR_NOOP("Valid"),
        QT_TR_NOOP("Comment"),
    };
    return section >= 0 && section < COLUMN_COUNT ? tr(s_titles[section]) : QVariant();
}

Qt::ItemFlags TTMdataDetail::flags(QModelIndex const& index) const
{
    Qt::ItemFlags const shown = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // A signal row can be edited only in its value column.
    if (isSignalRow(index))
        return index.column() == 1 ? shown | Qt::ItemIsEditable : shown;
    if (!isItemRow(index))
        return Qt::NoItemFlags;
    switch (index.column()) {
    case COL_PROTOCOL:
    // These cells are changed by double click instead of an editor.
    case COL_VALID: return shown;
    case COL_PROPERTY:
        // The send button of the other types takes the mouse instead.
        return m_list->items[index.row()]->type == RTrstData::TRST_PERIOD ? shown | Qt::ItemIsEditable
                                                                          : Qt::ItemIsEnabled;
    default: return shown | Qt::ItemIsEditable;
    }
}

void TTMdataDetail::showError(QString const& message, QWidget* parent) const
{
    // Without a message box instance the error is dropped.
    if (NS_UTLib::TMsgBox* box = NS_UTLib::TMsgBox::s_inst)
        box->showErrMsg(message, parent, NS_UTLib::TMsgBox::MSG_PLAIN);
}

bool TTMdataDetail::setData(QModelIndex const& index, QVariant const& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    RTrstData* item = itemOf(index);
    if (!item)
        return false;
    // A signal edit returns true even when it reports an error and changes nothing, so the rows
    // repaint either way.
    bool const done = isItemRow(index) ? setItemData(item, index, value) : setSignalData(item, index, value);
    if (!done)
        return false;
    // The payload, the format and the link show in several cells and in
    // the signal rows.
    int const row = rowOf(item);
    // The whole item row and all its signal rows are repainted, because one edit can change
    // several cells.
    emit dataChanged(this->index(row, 0), this->index(row, COLUMN_COUNT - 1));
    QModelIndex const head = this->index(row, 0);
    if (int const signalRows = rowCount(head))
        emit dataChanged(this->index(0, 0, head), this->index(signalRows - 1, COLUMN_COUNT - 1, head));
    return true;
}

bool TTMdataDetail::setItemData(RTrstData* item, QModelIndex const& index, QVariant const& value)
{
    // Child rows hang under column 0, so rebinding needs that sibling whatever column was edited.
    QModelIndex const head = index.sibling(index.row(), 0);
    switch (index.column()) {
    case COL_ID: {
        long long id = 0;
        // The limit follows the item's current format: a standard item rejects 0x800, since it is
        // above 0x7FF.
        QString const message =
            NS_GvxClass::TFmtVal::getIntValByLimitCheck(0, RTrstData::idLimit(item->extended), value.toString(), id);
        if (!message.isEmpty()) {
            showError(message);
            return false;
        }
        // The editor's database entries set the format before the
        // identifier comes here: a message of the same identifier in the
        // other format needs the link renewed too.
        NS_CANDriver::TCANdataID const* linked = item->dbMessage();
        bool const formatMoved = linked && linked->isExtended() != item->extended;
        // The link is renewed when the identifier changes, when the bound message is of the other
        // format, or when an unlinked item's identifier now has a message in the database.
        // Otherwise the edit changes nothing.
        if (unsigned(id) != item->id || formatMoved ||
            (!linked && pool() && pool()->findByCANid(unsigned(id), item->extended))) {
            item->id = unsigned(id);
            rebindItem(item, head);
        }
        break;
    }
    case COL_FORMAT: {
        bool const extended = value.toInt() > 0;
        if (extended == item->extended)
            break;
        // Going to standard format is refused while the identifier needs 29 bits. For example, an
        // identifier of 0x1234 keeps the item extended and shows the parser's range error.
        if (!extended && item->id > RTrstData::StdIdMax) {
            // The parser's own range text for the identifier as it stands.
            long long unused = 0;
            showError(
                NS_GvxClass::TFmtVal::getIntValByLimitCheck(0, RTrstData::StdIdMax, QString::number(item->id), unused));
            break;
        }
        item->extended = extended;
        rebindItem(item, head);
        break;
    }
    // Only the low byte is kept here; the value is not clamped to MaxChannel.
    case COL_CHANNEL: item->channel = static_cast<unsigned char>(value.toUInt() & 0xFFu); break;
    case COL_LENGTH:
        // The length is clamped to 1785, and the payload never gets shorter than 8 bytes. For
        // example, a length of 3 leaves an 8-byte payload, and 64 grows it to 64.
        item->dataLength = int(std::min(value.toUInt(), unsigned(RTrstData::MaxDataLen)));
        item->resizePayload(std::max(item->dataLength, 8));
        break;
    case COL_CONTENT: {
        QString message;
        // Any number of bytes is accepted. transmitItem later sends exactly dataLength bytes,
        // cutting off extra bytes or padding with zeros.
        QVector<unsigned char> const bytes =
            NS_GvxClass::TInputDialog::getByteArrayDivByWhitespace(value.toString(), -1, message);
        if (!message.isEmpty()) {
            showError(message);
            return false;
        }
        item->payload = QByteArray(reinterpret_cast<char const*>(bytes.constData()), bytes.size());
        break;
    }
    case COL_TYPE: {
        // A combo box without a choice gives -1.
        int const type = value.toInt();
        if (!RTrstData::isTypeValid(type))
            return false;
        // The old timer goes before the type changes, so an item that stops being periodic loses
        // its timer, and a new periodic item gets one.
        removePeriodTimer(item);
        item->type = type;
        createPeriodTimer(item);
        break;
    }
    case COL_PROPERTY:
        if (item->type != RTrstData::TRST_PERIOD)
            break;
        // The period is at least 1 ms, and a running timer takes the new interval without
        // restarting.
        item->period = std::max(1, value.toInt());
        if (NS_GvxClass::TTimer* timer = m_timers.value(item))
            timer->setInterval(item->period);
        break;
    case COL_COMMENT: item->comment = value.toString().trimmed(); break;
    default: break;
    }
    return true;
}

bool TTMdataDetail::setSignalData(RTrstData* item, QModelIndex const& index, QVariant const& value)
{
    NS_CANDriver::TCANdataDetail const* signal = signalOf(index);
    // Edits anywhere but the value column are ignored without an error.
    if (!signal || index.column() != 1)
        return true;
    NS_GvxClass::TFmtVal number;
    QString const message = number.retvInfoFrmText(value.toString().trimmed());
    if (!message.isEmpty()) {
        showError(message);
        return true;
    }
    // A field outside the bytes that are sent would be lost without a word.
    if (!signal->isTtlLenValid(item->dataLength) || signal->getLowBytePos() < 0) {
        showError(tr("the signal lies beyond the data length, nothing changed!"));
        return true;
    }
    // The payload is grown to the data length first, so the bytes the signal writes exist.
    if (item->payload.size() < item->dataLength)
        item->resizePayload(item->dataLength);
    signal->fill(item->payload, double(number.value()));
    return true;
}

// ---- mouse and keys ----

void TTMdataDetail::doubleClicked(QMouseEvent* event, QWidget* view)
{
    NS_GvxClass::TTreeModel::doubleClicked(event, view);
    QModelIndex const current = currentIndex();
    // Only left double clicks on item rows act here; other columns open their editors through the
    // flags.
    if (event->button() != Qt::LeftButton || !isItemRow(current))
        return;
    RTrstData* item = m_list->items[current.row()];
    if (current.column() == COL_PROTOCOL) {
        if (!isJ1939Mode() || !item->extended || item->dataLength <= 8) {
            showError(tr("no txpro hint can be set!"));
            return;
        }
        editJ1939Property(item);
        reportColumns(current.row(), COL_PROTOCOL, COL_PROTOCOL);
    } else if (current.column() == COL_VALID) {
        // For a periodic item on a running device, the toggle also starts or stops its timer. The
        // property cell is repainted too, because its colour depends on validity.
        item->valid = !item->valid;
        if (item->type == RTrstData::TRST_PERIOD && isDevStarted()) {
            if (item->valid)
                startPeriodTimer(item);
            else
                stopPeriodTimer(item);
        }
        reportColumns(current.row(), COL_PROPERTY, COL_VALID);
    }
}

bool TTMdataDetail::editJ1939Property(RTrstData* item)
{
    TApplication* app = TApplication::inst();
    // The dialog reads the item's current destination, method and interval, and changes the item
    // only when the user confirms a valid combination.
    NS_GvxClass::TUserDialog dialog(tr("j1939 mulpack tx pro hint"), app ? app->getMainFrame() : nullptr);
    NS_GvxClass::TInputDialog::TIntInput target(0, RTrstData::MaxJ1939Address,
                                                NS_GvxClass::TFmtVal(NS_GvxClass::HEX, (long long)item->j1939.da),
                                                tr("tx target"));
    NS_GvxClass::TUserDialog::RSelData method(item->j1939.bam ? 1 : 0, {tr("P2P"), tr("BAM")}, false);
    NS_GvxClass::TUserDialog::RIntData interval(item->j1939.interval, RTrstData::MinPackInterval,
                                                RTrstData::MaxPackInterval, QString());
    dialog.insert(&target);
    dialog.insert(&method, tr("tx method"));
    dialog.insert(&interval, tr("pack interval(ms)"));
    // The dialog reopens until it is cancelled, which returns false, or given a combination that
    // is accepted.
    for (;;) {
        if (dialog.exec() != 1)
            return false;
        unsigned int const da = unsigned(dialog.getInput(0, NS_GvxClass::TUserDialog::INP_INT_INPUT).toLongLong());
        int const chosen = dialog.getInput(0, NS_GvxClass::TUserDialog::INP_SEL).toInt();
        // The global address with P2P (choice 0) is refused, and any other pairing is taken. For
        // example, the global address with BAM passes.
        if (da != NS_Pandrel::TAppcanProperty_j1939tx::GlobalAddress || chosen != 0) {
            item->j1939.bam = chosen != 0;
            item->j1939.da = da;
            item->j1939.interval = dialog.getInput(0, NS_GvxClass::TUserDialog::INP_INT).toInt();
            return true;
        }
        showError(tr("if target is 0xFF,then trst method must be broadcast!"));
    }
}

void TTMdataDetail::clicked(QMouseEvent* event, QWidget*)
{
    // A right click opens the transmit menu at the cursor, whatever cell is under it.
    if (event->button() == Qt::RightButton)
        TMainWnd::menuDataTx()->exec(QCursor::pos());
}

void TTMdataDetail::keyPressDel(QKeyEvent*, NS_GvxClass::TTreeView*)
{
    // The Delete key removes the current item only when an item row is current.
    if (isItemRow(currentIndex()))
        OnDel(nullptr);
}

void TTMdataDetail::currentChanged(QModelIndex const&)
{
    // Asks the update handlers to recompute the command states for the new current row.
    NS_GvxClass::gvx_update_tool_factors(false);
}

// ---- sending ----

bool TTMdataDetail::isDevStarted() const
{
    // Without a device control the device counts as stopped.
    return m_devControl && m_devControl->comMng()->isStarted();
}

bool TTMdataDetail::isJ1939Mode() const
{
    return m_devControl && m_devControl->comMng()->isJ1939TrmtMode();
}

NS_CANDriver::TPoolPhyvalDetail const* TTMdataDetail::pool() const
{
    return m_devControl ? m_devControl->poolPhyvalDetail() : nullptr;
}

bool TTMdataDetail::listensOnly(RTrstData const* item) const
{
    if (!m_devControl)
        return false;
    // A channel listens only when its configuration is valid and does not acknowledge frames. A
    // channel past the configured ones does not count as listening only.
    QVector<NS_CANDriver::RBscanConfig> const& channels = m_devControl->comMng()->cfgData().bscanConfigs;
    int const channel = int(item->channel);
    return channel < channels.size() && channels.at(channel).valid && !channels.at(channel).mark_ack;
}

bool TTMdataDetail::transmitItem(RTrstData* item)
{
    // Refusals here are silent; callers decide whether to report them.
    if (!isDevStarted() || !item->valid || listensOnly(item))
        return false;
    NS_Pandrel::TAppcanRawpack message;
    message.id = item->id;
    message.extended = item->extended;
    message.channel = item->channel;
    // The frame carries exactly dataLength bytes. For example, a length of 12 with an 8-byte
    // payload sends the 8 bytes followed by 4 zeros.
    message.data = QByteArray(item->dataLength, '\0');
    std::memcpy(message.data.data(), item->payload.constData(),
                size_t(std::min(item->payload.size(), item->dataLength)));
    return m_devControl->transmit(message, item->j1939);
}

QString TTMdataDetail::listenOnlyRefusal(RTrstData const* item)
{
    return tr("CAN %1 listens only: a channel in listen-only mode sends nothing, so the message was not sent!")
        .arg(int(item->channel) + 1);
}

bool TTMdataDetail::transmitByHand(RTrstData* item, QWidget* parent)
{
    // Only successful sends are counted.
    if (transmitItem(item)) {
        ++item->sendCount;
        return true;
    }
    // A failure on an invalid item or a stopped device is not reported; other failures get a
    // message naming the cause.
    if (!item->valid || !isDevStarted())
        return false;
    if (listensOnly(item))
        showError(listenOnlyRefusal(item), parent);
    else
        showError(tr("the message was refused and not sent!"), parent);
    return false;
}

void TTMdataDetail::clickTrst(QModelIndex const& index, QWidget* parent)
{
    RTrstData* item = itemOf(index);
    if (!item)
        return;
    // Clicking the send button while the device is stopped gives a hint instead of a silent
    // refusal.
    if (!isDevStarted()) {
        showError(tr("start device first!"), parent);
        return;
    }
    // On success only the clicked cell is repainted.
    if (transmitByHand(item, parent))
        emit dataChanged(index, index);
}

void TTMdataDetail::slotTimerDriver()
{
    // The timer's user data names the item it sends.
    auto* timer = qobject_cast<NS_GvxClass::TTimer*>(sender());
    auto* item = timer ? static_cast<RTrstData*>(timer->m_pUserData) : nullptr;
    // Every tick sends. A refusal is reported only while the device runs, the item is valid and it
    // has not been reported since the item's timer last started.
    if (!item || transmitItem(item) || !isDevStarted() || !item->valid || m_refusalTold.contains(item))
        return;
    // Once per start of the item, not once a period. Noted before the
    // message, whose box lets the timer run on.
    m_refusalTold.insert(item);
    if (listensOnly(item))
        showError(listenOnlyRefusal(item));
    else
        qWarning() << "Transmit: the periodic message"
                   << NS_CANDriver::TCANdataID::getIDOfTxtFormat(item->id, item->extended)
                   << "was refused; further refusals until it starts again are not logged";
}

void TTMdataDetail::createPeriodTimer(RTrstData* item)
{
    // Only periodic items get a timer.
    if (item->type != RTrstData::TRST_PERIOD)
        return;
    // The timer has no parent; the model deletes it through m_timers.
    auto* timer = new NS_GvxClass::TTimer(nullptr);
    timer->setTimerType(Qt::PreciseTimer);
    timer->m_pUserData = item;
    timer->setInterval(item->period);
    connect(timer, &QTimer::timeout, this, &TTMdataDetail::slotTimerDriver);
    // Any earlier timer of the same item is deleted, so one item never has two timers.
    delete m_timers.take(item);
    m_timers.insert(item, timer);
    if (isDevStarted() && item->valid)
        startPeriodTimer(item);
}

void TTMdataDetail::removePeriodTimer(RTrstData* item)
{
    delete m_timers.take(item);
}

void TTMdataDetail::clearTimers()
{
    // Clearing the timers also empties the triggers, since both are keyed by items.
    qDeleteAll(m_timers);
    m_timers.clear();
    m_triggers.clear();
}

void TTMdataDetail::startPeriodTimer(RTrstData* item)
{
    if (NS_GvxClass::TTimer* timer = m_timers.value(item)) {
        // Starting clears the refusal mark, so a refusal after this start is reported again.
        m_refusalTold.remove(item);
        timer->start();
    }
}

void TTMdataDetail::stopPeriodTimer(RTrstData* item)
{
    if (NS_GvxClass::TTimer* timer = m_timers.value(item))
        timer->stop();
}

void TTMdataDetail::initRecv()
{
    for (RTrstData* item : qAsConst(m_list->items)) {
        // Each run counts sends from zero; only valid items with a timer start.
        item->sendCount = 0;
        if (item->valid)
            startPeriodTimer(item);
    }
    reportColumnOfAll(COL_PROPERTY, COL_PROPERTY);
}

void TTMdataDetail::tmntRecv(NS_GvxClass::TTskArray*)
{
    // Every timer stops whatever its item's state; the property cells are repainted.
    for (NS_GvxClass::TTimer* timer : qAsConst(m_timers))
        timer->stop();
    reportColumnOfAll(COL_PROPERTY, COL_PROPERTY);
}

void TTMdataDetail::retvRecv(NS_Pandrel::TAppcanRawpack const& message)
{
    // The key is built only when some item waits for a frame.
    if (m_triggers.isEmpty())
        return;
    // Every item under the received frame's key is sent, and refusals are ignored.
    for (RTrstData* item : m_triggers.values(NS_CANDriver::formatCANidWithDrctAndChannelAndType(message)))
        transmitItem(item);
}

// ---- items ----

void TTMdataDetail::rebindItem(RTrstData* item, QModelIndex const& index)
{
    // Without an index no row signals are emitted, and the item just takes its link from the
    // database.
    if (!index.isValid()) {
        item->bindPool(pool());
        return;
    }
    QModelIndex const head = index.sibling(index.row(), 0);
    // The old signal rows are removed before the new ones are inserted, each change wrapped in its
    // begin and end call. The child count must change only between those calls.
    if (int const old = item->dbMessage() ? item->dbMessage()->count() : 0) {
        beginRemoveRows(head, 0, old - 1);
        item->setDbMessage(nullptr);
        endRemoveRows();
    }
    NS_CANDriver::TCANdataID const* found = pool() ? pool()->findByCANid(item->id, item->extended) : nullptr;
    int const rows = found ? found->count() : 0;
    if (rows > 0)
        beginInsertRows(head, 0, rows - 1);
    // The item keeps a clone, so it never depends on the database's own message.
    item->setDbMessage(found ? found->clone() : nullptr);
    if (rows > 0)
        endInsertRows();
}

RTrstData* TTMdataDetail::insertNewItem(int row)
{
    // No model signals are emitted here; callers wrap this call in begin and end calls.
    auto* item = new RTrstData;
    m_list->items.insert(row, item);
    return item;
}

void TTMdataDetail::setCurrent(int row, int column)
{
    emit sgnlChgIndexRequest(index(row, column));
}

void TTMdataDetail::insertItemAt(int row, RTrstData const* source)
{
    // The timer, the current row and the rebind follow endInsertRows, because the rebind inserts
    // child rows under a row that must already exist.
    beginInsertRows(QModelIndex(), row, row);
    RTrstData* item = insertNewItem(row);
    if (source)
        item->copyFieldsFrom(*source);
    endInsertRows();
    createPeriodTimer(item);
    setCurrent(row, 0);
    rebindItem(item, index(row, 0));
}

void TTMdataDetail::appendItemsFromMessages(QList<NS_CANDriver::TCANdataID const*> const& messages)
{
    if (messages.isEmpty())
        return;
    int const first = m_list->items.size();
    // All messages become rows in one insertion at the list's end.
    beginInsertRows(QModelIndex(), first, first + messages.size() - 1);
    for (NS_CANDriver::TCANdataID const* message : messages) {
        auto* item = new RTrstData;
        item->id = message->getID();
        item->extended = message->isExtended();
        // The length and channel are clamped to what an item may hold, and the payload is at least
        // 8 zero bytes.
        item->dataLength = std::clamp(message->getByteCount(), 0, RTrstData::MaxDataLen);
        item->channel = static_cast<unsigned char>(std::clamp(message->getChannel(), 0, RTrstData::MaxChannel));
        item->resizePayload(std::max(item->dataLength, 8));
        // A message with a period above 0 becomes a periodic item with that period.
        if (message->getPeriod() > 0) {
            item->type = RTrstData::TRST_PERIOD;
            item->period = message->getPeriod();
        }
        m_list->items.append(item);
        item->setDbMessage(new NS_CANDriver::TCANdataID(*message));
        createPeriodTimer(item);
    }
    endInsertRows();
}

void TTMdataDetail::appendItemsFromDb(NS_CANDriver::TPoolPhyvalDetail const* database)
{
    QList<NS_CANDriver::TCANdataID const*> avail;
    QList<NS_CANDriver::TCANdataID const*> chosen;
    // The dialog fills both lists, possibly with messages it created itself.
    NS_CANDriver::TAppcanGroupMulselDialog dialog(database, false, avail, chosen);
    if (dialog.exec() == QDialog::Accepted)
        appendItemsFromMessages(chosen);
    // The items hold copies. Messages the dialog read from a file or another
    // database passed to us on accept; the database keeps its own.
    QSet<NS_CANDriver::TCANdataID const*> spared;
    if (database)
        for (NS_CANDriver::TCANdataID const* message : database->values(NS_CANDriver::TPoolPhyvalDetail::FND_ALL))
            spared.insert(message);
    // Every listed message not in the database is deleted after use; with no database, all of them
    // are.
    for (NS_CANDriver::TCANdataID const* message : avail + chosen)
        if (!spared.contains(message))
            delete message;
}

void TTMdataDetail::reportColumns(int row, int first, int last)
{
    emit dataChanged(index(row, first), index(row, last));
}

void TTMdataDetail::reportColumnOfAll(int first, int last)
{
    // An empty list has no rows to report, and index(-1, …) would be invalid.
    if (!m_list->items.isEmpty())
        emit dataChanged(index(0, first), index(m_list->items.size() - 1, last));
}

// ---- commands ----

void TTMdataDetail::OnTrst(TAction*)
{
    QModelIndex const current = currentIndex();
    if (!isDevStarted() || !isItemRow(current))
        return;
    RTrstData* item = m_list->items[current.row()];
    // Sending marks the item valid first. A periodic item starts its timer instead of sending
    // once.
    item->valid = true;
    if (item->type == RTrstData::TRST_PERIOD)
        startPeriodTimer(item);
    else
        transmitByHand(item, nullptr);
    reportColumns(current.row(), COL_PROPERTY, COL_VALID);
}

void TTMdataDetail::OnTrst_update(TAction* action)
{
    action->setEnabled(isDevStarted() && isItemRow(currentIndex()));
}

void TTMdataDetail::OnItemRow_update(TAction* action)
{
    action->setEnabled(isItemRow(currentIndex()));
}

void TTMdataDetail::OnClear_update(TAction* action)
{
    action->setEnabled(!m_list->items.isEmpty());
}

void TTMdataDetail::OnNew(TAction*)
{
    QModelIndex const current = currentIndex();
    // A new blank item goes after the current row, or at the end when no item row is current.
    insertItemAt(isItemRow(current) ? current.row() + 1 : m_list->items.size(), nullptr);
}

void TTMdataDetail::OnNewFromProjectDb(TAction*)
{
    appendItemsFromDb(pool());
}

void TTMdataDetail::OnInsert(TAction*)
{
    QModelIndex const current = currentIndex();
    // Inserts a blank item before the current one.
    if (isItemRow(current))
        insertItemAt(current.row(), nullptr);
}

void TTMdataDetail::OnCopyInsert(TAction*)
{
    QModelIndex const current = currentIndex();
    // Inserts after the current item a copy of its fields, which gets its own timer and link.
    if (isItemRow(current))
        insertItemAt(current.row() + 1, m_list->items[current.row()]);
}

void TTMdataDetail::OnDel(TAction*)
{
    QModelIndex const current = currentIndex();
    if (!isItemRow(current))
        return;
    int const row = current.row();
    beginRemoveRows(QModelIndex(), row, row);
    RTrstData* item = m_list->items.takeAt(row);
    // The item leaves the timers, triggers and refusal set before it is deleted, so no map keeps a
    // freed pointer.
    removePeriodTimer(item);
    for (auto it = m_triggers.begin(); it != m_triggers.end();)
        it = it.value() == item ? m_triggers.erase(it) : std::next(it);
    m_refusalTold.remove(item);
    delete item;
    endRemoveRows();
    // The current row stays at the same place or moves to the new last row. On an empty list
    // index(-1, 0) is invalid.
    setCurrent(std::min(row, m_list->items.size() - 1), 0);
}

void TTMdataDetail::OnClear(TAction*)
{
    if (m_list->items.isEmpty())
        return;
    NS_UTLib::TMsgBox* box = NS_UTLib::TMsgBox::s_inst;
    // Nothing is cleared without a message box or without the user's confirmation.
    if (!box || !box->showCfmMsg(tr("Sure clear all?"), nullptr))
        return;
    // The reset wraps the whole clearing, so the view sees no row disappear on its own.
    beginResetModel();
    clearTimers();
    m_refusalTold.clear();
    m_list->clear();
    endResetModel();
    NS_GvxClass::gvx_update_tool_factors(false);
}

void TTMdataDetail::OnSort(TAction*)
{
    QMultiMap<quint32, RTrstData*> sorted;
    for (RTrstData* item : qAsConst(m_list->items))
        // Qt 5 puts a new value before the values already under its key.
        sorted.insert(item->id | (item->extended ? 0x80000000u : 0u), item);
    beginResetModel();
    m_list->items = sorted.values();
    endResetModel();
    NS_GvxClass::gvx_update_tool_factors(false);
}

void TTMdataDetail::OnEnableAll(TAction*)
{
    bool const started = isDevStarted();
    for (RTrstData* item : qAsConst(m_list->items)) {
        item->valid = true;
        // Only periodic items on a running device have a timer to start.
        if (started)
            startPeriodTimer(item);
    }
    reportColumnOfAll(COL_PROPERTY, COL_VALID);
}

void TTMdataDetail::OnDisableAll(TAction*)
{
    for (RTrstData* item : qAsConst(m_list->items)) {
        item->valid = false;
        // Timers stop whether or not the device is running.
        stopPeriodTimer(item);
    }
    reportColumnOfAll(COL_PROPERTY, COL_VALID);
}

} // namespace N_DataTx
} // namespace NS_Brastel
