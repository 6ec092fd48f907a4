/*
 * Lists the CAN messages of a TPoolPhyvalDetail and lets the user add, copy, edit, re-key and
 * delete them. TIDLstModel keeps its own row list of the pool's messages and stores each message
 * pointer in its index. It keeps that list and the pool in step on insert, delete, clear and
 * re-key. TIDLstProxy sorts by name or by identifier, and TIDLstView owns both, drives them from a
 * context menu, the mouse and keys, and turns each change of current row into sgnlBeselNotify
 * carrying the selected message or null. initial must run before the view's model-driven methods,
 * since it creates the model and the proxy.
 */
#include <bexwall/idlstview.h>

#include "dbedit_p.h"

#include <gvxclass/inputdialog.h>
#include <gvxclass/userdialog.h>
#include <quillon/imgconvert.h>
#include <quillon/regexp.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

namespace NS_CANDriver {
namespace N_CANdb {

namespace {

// The channels the message dialog offers; a message may name a later one.
QStringList dialogChannels()
{
    // Index 0 is channel 0, which the list text shows as CH1.
    return {TIDLstModel::tr("CAN1"), TIDLstModel::tr("CAN2")};
}

} // namespace

// The rows are a snapshot of the pool taken here; pool changes made outside this model show only
// after syncToCurrent.
TIDLstModel::TIDLstModel(TPoolPhyvalDetail* db, QObject* parent)
    : QAbstractItemModel(parent)
    , m_db(db)
    , m_rows(db->values(TPoolPhyvalDetail::FND_ALL))
{
}

QModelIndex TIDLstModel::index(int row, int column, QModelIndex const& parent) const
{
    // The list is flat with one column: children and other columns get an invalid index.
    if (parent.isValid() || column != 0 || row < 0 || row >= m_rows.size())
        return QModelIndex();
    // The message pointer rides in the index, which is how messageOf and the proxy's lessThan
    // reach the message without reading m_rows.
    return createIndex(row, column, m_rows.at(row));
}

QModelIndex TIDLstModel::parent(QModelIndex const&) const
{
    return QModelIndex();
}

int TIDLstModel::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int TIDLstModel::columnCount(QModelIndex const&) const
{
    return 1;
}

TCANdataID* TIDLstModel::messageOf(QModelIndex const& index)
{
    // Works only on indexes of this model: a proxy index must be mapped to the source first, as
    // the view does before every call.
    return index.isValid() ? static_cast<TCANdataID*>(index.internalPointer()) : nullptr;
}

QVariant TIDLstModel::data(QModelIndex const& index, int role) const
{
    TCANdataID const* message = messageOf(index);
    if (!message)
        return QVariant();
    if (role == Qt::DecorationRole) {
        // Built once on first use and shared by every row.
        static QPixmap const icon = NS_UTLib::TImgConvert::buildPixmapFrmQRC(QStringLiteral("mail_small"));
        return icon;
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    QString info;
    // With the assist text on, period 100, channel 0 and comment "ECU" give "-- 100ms, CH1 ,ECU";
    // an empty comment drops the tail.
    if (m_infAssist)
        info =
            QStringLiteral("-- %1ms, CH%2%3")
                .arg(message->getPeriod())
                .arg(message->getChannel() + 1)
                .arg(message->getComment().isEmpty() ? QString() : QStringLiteral(" ,%1").arg(message->getComment()));
    // The byte count is right-aligned in two places and runs into "byte", so an 8-byte standard
    // message named Speed ends in "s ( 8byte, Speed) " before the assist text; an unnamed one
    // shows "---".
    return QStringLiteral("%1%2 (%3%4, %5) %6")
        .arg(message->getTextOfFormatted(), message->isExtended() ? QStringLiteral("x") : QStringLiteral("s"))
        .arg(message->getByteCount(), 2)
        .arg(tr("byte"), message->getName().isEmpty() ? QStringLiteral("---") : message->getName(), info);
}

void TIDLstModel::showInfAssist(bool show)
{
    // A reset rather than dataChanged, so every row is redrawn with or without the assist text.
    beginResetModel();
    m_infAssist = show;
    endResetModel();
}

void TIDLstModel::syncToCurrent()
{
    beginResetModel();
    // Replaces the row list with the pool's current contents, for changes made to the pool
    // elsewhere.
    m_rows = m_db->values(TPoolPhyvalDetail::FND_ALL);
    endResetModel();
}

void TIDLstModel::newCANid(QModelIndex const& current, QWidget* parent)
{
    // A new message starts at id 0 in the format last accepted in the dialog, so a run of extended
    // ids needs no re-picking.
    doAddCANid(current, new TCANdataID(0, m_lastExtended, QString()), parent);
}

void TIDLstModel::copyAndInsCANid(QModelIndex const& current, QWidget* parent)
{
    TCANdataID const* source = messageOf(current);
    if (!source) {
        showPlainError(tr("select item first!"), parent);
        return;
    }
    // The copy keeps every field of the source and proposes the next id; the dialog still refuses
    // it if that id is taken.
    auto* copy = new TCANdataID(*source);
    copy->setID(source->getID() + 1);
    doAddCANid(current, copy, parent);
}

void TIDLstModel::doAddCANid(QModelIndex const& current, TCANdataID* message, QWidget* parent)
{
    // On cancel the message never reached the pool or the row list, so it is deleted here.
    if (!doEditCANid(true, message, parent)) {
        delete message;
        return;
    }
    // Inserted just below the current row, or appended when nothing is current.
    int const row = current.isValid() ? current.row() + 1 : m_rows.size();
    beginInsertRows(QModelIndex(), row, row);
    m_db->insert(message);
    m_rows.insert(row, message);
    endInsertRows();
    emit sgnlContentChanged();
    // The view maps this source index through the proxy and makes the new row current.
    emit sgnlBeselNotify(message, index(row, 0));
}

// Returns false only when the dialog is cancelled; invalid or clashing input shows an error and
// reopens the dialog with the entries kept. The id and format are checked and stored first, the
// other fields only after they pass.
bool TIDLstModel::doEditCANid(bool isNew, TCANdataID* message, QWidget* parent)
{
    using NS_GvxClass::TUserDialog;
    TUserDialog dialog(parent, isNew ? tr("new CAN ID") : tr("edit CAN ID"));
    TUserDialog::RCANID id(int(message->getID()), false);
    // Index 0 is standard and 1 extended; any value above 0 is read back as extended.
    TUserDialog::RSelData format(message->isExtended() ? 1 : 0, {tr("st"), tr("ex")}, false);
    TUserDialog::RIntData bytes(message->getByteCount(), 0, 1785, QString());
    TUserDialog::RRegData name(message->getName(), NS_UTLib::RRegExp::REG_ANY_CAN_EMPTY(), tr("any charactor(ref)"));
    QStringList const channels = dialogChannels();
    bool const channelListed = message->getChannel() >= 0 && message->getChannel() < channels.size();
    TUserDialog::RSelData channel(channelListed ? message->getChannel() : 0, channels, false);
    TUserDialog::RIntData period(message->getPeriod(), 0, 100000, QString());
    TUserDialog::RRegData comment(message->getComment(), NS_UTLib::RRegExp::REG_ANY_CAN_EMPTY(),
                                  tr("any charactor(ref)"));
    // getInput counts inputs per kind in insertion order: index 0 of INP_SEL is the format and 1
    // the channel, and likewise byte count and period for INP_INT, name and comment for INP_REG.
    dialog.insert(&id, tr("can id"));
    dialog.insert(&format, tr("can id format"));
    dialog.insert(&bytes, tr("byte count"));
    dialog.insert(&name, tr("name"));
    dialog.insert(&channel, tr("can channel,ref only"));
    dialog.insert(&period, tr("cycle,ref only"));
    dialog.insert(&comment, tr("comment"));
    if (!channelListed) {
        // A channel the dialog does not offer shows no choice and is kept
        // unless the user picks one.
        for (QComboBox* combo : dialog.findChildren<QComboBox*>())
            if (combo->count() == channels.size() && combo->itemText(0) == channels.first())
                combo->setCurrentIndex(-1);
    }

    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Base 0 reads "0x" as hex, a leading 0 as octal and anything else as decimal; lowering
        // the case lets "0X7FF" read as 0x7FF.
        bool ok = false;
        // An identifier of more digits than 32 bits hold reads as out of range.
        unsigned int const value = dialog.getInput(0, TUserDialog::INP_CANID).toString().toLower().toUInt(&ok, 0);
        bool const extended = dialog.getInput(0, TUserDialog::INP_SEL).toInt() > 0;
        // Values beyond 29 bits fail in both formats; 0x800 passes here as extended but is refused
        // as standard by the next check.
        if (!ok || value > 0x1FFFFFFF) {
            showPlainError(tr("CAN ID is outof range(0~0x1FFFFFFF)!"), parent);
            continue;
        }
        if (!extended && value > 0x7FF) {
            showPlainError(tr("stand ID is 0~0x7FF!"), parent);
            continue;
        }
        // When editing, the message itself counts as taken if its id and format are unchanged, so
        // only a key that differs is refused below.
        bool const taken = m_db->exists(value, extended);
        if (isNew) {
            if (taken) {
                showPlainError(tr("same is exists!"), parent);
                continue;
            }
            message->setID(value);
            message->setExtended(extended);
            m_lastExtended = extended;
        } else if (taken) {
            if (value != message->getID() || extended != message->isExtended()) {
                showPlainError(tr("same is exists!"), parent);
                continue;
            }
        } else {
            // A free new key moves the message in the pool; the row keeps its place in m_rows.
            rekey(message, value, extended);
            m_lastExtended = extended;
        }
        break;
    }
    message->setByteCount(dialog.getInput(0, TUserDialog::INP_INT).toInt());
    message->setName(dialog.getInput(0, TUserDialog::INP_REG).toString());
    // -1 when the channel combo was left blank for an unlisted channel, which keeps the stored
    // channel.
    int const chosen = dialog.getInput(1, TUserDialog::INP_SEL).toInt();
    if (chosen >= 0)
        message->setChannel(chosen);
    message->setPeriod(dialog.getInput(1, TUserDialog::INP_INT).toInt());
    message->setComment(dialog.getInput(1, TUserDialog::INP_REG).toString());
    return true;
}

void TIDLstModel::rekey(TCANdataID* message, unsigned int id, bool extended)
{
    // Taken out while it still carries its old id and format, then inserted with the new ones.
    m_db->take(message);
    message->setID(id);
    message->setExtended(extended);
    m_db->insert(message);
}

void TIDLstModel::editCANid(QModelIndex const& current, QWidget* parent)
{
    TCANdataID* message = messageOf(current);
    if (!message) {
        showPlainError(tr("select item first!"), parent);
        return;
    }
    // Nothing is announced on cancel; otherwise only this row is redrawn.
    if (!doEditCANid(false, message, parent))
        return;
    emit dataChanged(current, current);
    emit sgnlEditedNotify(message);
    emit sgnlContentChanged();
}

QModelIndex TIDLstModel::delCANid(QList<QModelIndex> const& rows, QWidget* parent)
{
    if (rows.isEmpty()) {
        showPlainError(tr("select item first!"), parent);
        return QModelIndex();
    }
    // Each takeAt uses a row number from before any removal, so rows must come highest first;
    // removing a lower row first would shift the higher ones by one.
    QList<int> const removed = rowsHighestFirst(rows);
    for (int row : removed) {
        beginRemoveRows(QModelIndex(), row, row);
        m_db->remove(m_rows.takeAt(row));
        endRemoveRows();
    }
    emit sgnlContentChanged();
    if (m_rows.isEmpty() || removed.isEmpty())
        return QModelIndex();
    // The row now at the first removed position becomes the next current, clamped to the last row;
    // removing rows 7 and 3 of 9 leaves 7 rows and returns row 6.
    return index(std::min(removed.first(), int(m_rows.size()) - 1), 0);
}

void TIDLstModel::clearCANid(QWidget* parent)
{
    // Nothing is asked on an empty list; a refusal leaves both the pool and the rows untouched.
    if (m_rows.isEmpty() || !askConfirm(tr("Are you sure to all CAN data?"), parent))
        return;
    beginResetModel();
    // The rows and the pool are emptied between the begin and end of the reset, so no view reads
    // the rows mid-change.
    m_rows.clear();
    m_db->clear();
    endResetModel();
    emit sgnlContentChanged();
}

void TIDLstModel::editUnifyChannel(QList<QModelIndex> const& rows, QWidget* parent)
{
    if (rows.isEmpty()) {
        showPlainError(tr("select CAN ID first!"), parent);
        return;
    }
    int channel = 0;
    // channel receives the chosen index, 0 for CAN1 and 1 for CAN2; a cancel leaves every message
    // unchanged.
    if (!NS_GvxClass::TInputDialog::showUserInputDialogForSelection(channel, QStringLiteral("select can channel"),
                                                                    {QStringLiteral("CAN1"), QStringLiteral("CAN2")},
                                                                    QStringLiteral("set channel"), true))
        return;
    for (QModelIndex const& row : rows) {
        if (TCANdataID* message = messageOf(row)) {
            message->setChannel(channel);
            emit dataChanged(row, row);
        }
    }
    emit sgnlContentChanged();
}

void TIDLstModel::editUnifySA(QList<QModelIndex> const& rows, QWidget* parent)
{
    if (rows.isEmpty()) {
        showPlainError(tr("select CAN ID first!"), parent);
        return;
    }
    unsigned int sa = 0;
    if (!NS_GvxClass::TInputDialog::showUserInputDialogForIntegerAll_HEXVIEW(
            sa, 0, 255, tr("J1939 SA"), tr("edit id's sa(for ex id only)"), parent))
        return;
    int failures = 0;
    for (QModelIndex const& row : rows) {
        TCANdataID* message = messageOf(row);
        if (!message)
            continue;
        // Replaces the low byte with the source address: id 0x18FEF100 with sa 0x21 becomes
        // 0x18FEF121.
        unsigned int const id = (message->getID() & ~0xFFu) | sa;
        // Standard ids are skipped, as is any new id that already exists in the pool as extended;
        // both count as failures for the closing message.
        if (!message->isExtended() || m_db->exists(id, true)) {
            ++failures;
            continue;
        }
        rekey(message, id, true);
        emit dataChanged(row, row);
    }
    emit sgnlContentChanged();
    if (failures)
        showPlainError(tr("total %1, %2 item can nod modify sa,for it's not ex id,or conflict to other id")
                           .arg(rows.size())
                           .arg(failures),
                       parent);
}

TIDLstProxy::TIDLstProxy(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    // Sorting happens only when sortByName or sortByID calls sort; edits and inserts leave rows
    // where they are until the next sort.
    setDynamicSortFilter(false);
}

bool TIDLstProxy::lessThan(QModelIndex const& left, QModelIndex const& right) const
{
    // The proxy hands lessThan source indexes, so messageOf applies directly.
    TCANdataID const* a = TIDLstModel::messageOf(left);
    TCANdataID const* b = TIDLstModel::messageOf(right);
    if (!a || !b)
        return false;
    // Names compare in the order of the user's locale.
    if (sortRole() == Qt::DisplayRole)
        return a->getName().localeAwareCompare(b->getName()) < 0;
    return a->getIdentifier() < b->getIdentifier();
}

TIDLstView::TIDLstView(QWidget* parent)
    : QListView(parent)
    , m_menu(new QMenu(this))
{
    using NS_UTLib::TImgConvert;
    // Several rows can be selected; delete, channel and SA edits act on the whole selection.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // mousePressEvent switches only copy, edit and delete on and off; add, sort and clear stay
    // enabled.
    m_actAdd = m_menu->addAction(TImgConvert::buildICONFrmQRC("add"), tr("add(&N)"), this, &TIDLstView::newCANid);
    m_actCopy = m_menu->addAction(TImgConvert::buildICONFrmQRC("add_edit"), tr("copy and insert(&C)"), this,
                                  &TIDLstView::copyAndInsCANid);
    m_actEdit = m_menu->addAction(TImgConvert::buildICONFrmQRC("edit"), tr("edit(&E)"), this, &TIDLstView::editCANid);
    m_menu->addSeparator();
    m_actSortName = m_menu->addAction(TImgConvert::buildICONFrmQRC("sort_inc"), tr("sort by name(&S)"), this,
                                      &TIDLstView::sortByName);
    m_actSortID =
        m_menu->addAction(TImgConvert::buildICONFrmQRC("sortid"), tr("sort by ID(&I)"), this, &TIDLstView::sortByID);
    m_menu->addSeparator();
    m_actDel = m_menu->addAction(TImgConvert::buildICONFrmQRC("delete"), tr("delete(&D)"), this, &TIDLstView::delCANid);
    m_actClear =
        m_menu->addAction(TImgConvert::buildICONFrmQRC("clear"), tr("clear(&X)"), this, &TIDLstView::clearCANid);
}

void TIDLstView::initial(TPoolPhyvalDetail* db)
{
    // A fixed-width font keeps the padded byte counts lined up.
    setFont(QFont(QStringLiteral("Courier"), 10));
    m_proxy = new TIDLstProxy(this);
    m_model = new TIDLstModel(db, this);
    m_proxy->setSourceModel(m_model);
    setModel(m_proxy);
    // The model sends source indexes, which must be mapped through the proxy before they become
    // current.
    connect(m_model, &TIDLstModel::sgnlBeselNotify, this,
            [this](TCANdataID*, QModelIndex const& index) { setCurrentIndex(m_proxy->mapFromSource(index)); });
    connect(m_model, &TIDLstModel::sgnlEditedNotify, this, &TIDLstView::sgnlEditedNotify);
    connect(m_model, &TIDLstModel::sgnlContentChanged, this, &TIDLstView::sgnlContentChanged);
    // A reset drops the current item without telling the view (the selection
    // model is silent then); the followers must let go of a message the
    // document may no longer hold.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &TIDLstView::notifyCurrent);
}

void TIDLstView::syncToCurrent()
{
    m_model->syncToCurrent();
}

void TIDLstView::setFilterWildcard(QString const& pattern, bool caseSensitive)
{
    m_proxy->setFilterCaseSensitivity(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    m_proxy->setFilterWildcard(pattern);
}

void TIDLstView::sortByName()
{
    m_proxy->setSortRole(Qt::DisplayRole);
    m_proxy->sort(0, Qt::AscendingOrder);
}

void TIDLstView::sortByID()
{
    // lessThan checks only whether the role is Qt::DisplayRole, so this value just selects
    // identifier order.
    m_proxy->setSortRole(257);
    m_proxy->sort(0, Qt::AscendingOrder);
}

QModelIndex TIDLstView::currentSource() const
{
    // Every model call goes through this, since the view's current index is a proxy index.
    return m_proxy->mapToSource(currentIndex());
}

void TIDLstView::newCANid()
{
    m_model->newCANid(currentSource(), this);
}

void TIDLstView::copyAndInsCANid()
{
    m_model->copyAndInsCANid(currentSource(), this);
}

void TIDLstView::editCANid()
{
    m_model->editCANid(currentSource(), this);
}

void TIDLstView::delCANid()
{
    // The model returns a source index, mapped back here; an invalid one leaves the current index
    // as the removal left it.
    QModelIndex const next = m_model->delCANid(usersel(), this);
    if (next.isValid())
        setCurrentIndex(m_proxy->mapFromSource(next));
}

void TIDLstView::clearCANid()
{
    // Clearing the current index first emits sgnlBeselNotify with null before any message is
    // deleted; this happens even if the user then declines.
    setCurrentIndex(QModelIndex());
    m_model->clearCANid(this);
}

void TIDLstView::editUnifyChannel()
{
    m_model->editUnifyChannel(usersel(), this);
}

void TIDLstView::editUnifySA()
{
    m_model->editUnifySA(usersel(), this);
}

void TIDLstView::showInfAssist(bool show)
{
    m_model->showInfAssist(show);
}

QList<QModelIndex> TIDLstView::usersel() const
{
    QList<QModelIndex> result;
    // Each selected row is mapped back to its source row, whatever the sort or filter.
    for (QModelIndex const& i : selectionModel()->selectedIndexes())
        result << m_proxy->mapToSource(i);
    return result;
}

QList<QAction*> TIDLstView::menuActions() const
{
    return m_menu->actions();
}

void TIDLstView::mousePressEvent(QMouseEvent* event)
{
    // The base handler runs first so that the selection follows the click; the current index is
    // then set here.
    QListView::mousePressEvent(event);
    QModelIndex const under = indexAt(event->pos());
    if (event->button() == Qt::LeftButton) {
        // A plain left click makes the row under the pointer current, and a click on empty space
        // clears it; with Shift or Ctrl the base class's handling is kept.
        if (!(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
            setCurrentIndex(under);
    } else if (event->button() == Qt::RightButton) {
        // The right-clicked row becomes current so the menu acts on it; copy, edit and delete are
        // enabled only over a row.
        setCurrentIndex(under);
        bool const current = currentIndex().isValid();
        m_actCopy->setEnabled(current);
        m_actEdit->setEnabled(current);
        m_actDel->setEnabled(current);
        // popup does not block, so the chosen action runs later through its slot.
        m_menu->popup(event->globalPos());
    }
}

void TIDLstView::keyPressEvent(QKeyEvent* event)
{
    // Return edits and Delete removes after the base class has handled the key.
    QListView::keyPressEvent(event);
    if (event->key() == Qt::Key_Return)
        editCANid();
    else if (event->key() == Qt::Key_Delete)
        delCANid();
}

void TIDLstView::currentChanged(QModelIndex const& current, QModelIndex const& previous)
{
    QListView::currentChanged(current, previous);
    // The proxy index is mapped before the message is read; no current row sends null.
    emit sgnlBeselNotify(TIDLstModel::messageOf(m_proxy->mapToSource(current)));
}

void TIDLstView::notifyCurrent()
{
    // Sends the message now current, or null when the reset left no current row.
    emit sgnlBeselNotify(TIDLstModel::messageOf(currentSource()));
}

} // namespace N_CANdb
} // namespace NS_CANDriver
