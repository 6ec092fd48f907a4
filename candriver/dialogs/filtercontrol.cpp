/*
 * Edits an ordered list of CAN acceptance filters, together with the filtering method of a
 * property set. TTMdata shows the entry pointers as a flat three-column tree model. It changes
 * them only through append, modify, remove and the two moves, which edit entries in a modal form
 * via doEdit and ask the view to select the affected row through sgnlChgIndexRequest.
 * TFilterControl holds the property set and connects its buttons to those operations. On
 * getPssProperty it copies the chosen method into the set before returning it; TFilterEditsheet
 * only embeds one control and forwards its three calls.
 */
#include <bexwall/filtercontrol.h>

#include <bexwall/candataid.h>

#include <gvxclass/userdialog.h>
#include <quillon/msgbox.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace NS_CANDriver {

namespace {

// The same 29-bit and 11-bit limits as in the identifier table, applied here to both id and mask
// in doEdit.
constexpr quint32 kMaxExtendedId = 0x1FFFFFFFu;
constexpr quint32 kMaxStandardId = 0x7FFu;

QString trModel(char const* text)
{
    return QCoreApplication::translate("NS_CANDriver::N_FilterControl::TTMdata", text);
}

void warn(QString const& text, QWidget* parent)
{
    if (NS_UTLib::TMsgBox::s_inst)
        NS_UTLib::TMsgBox::s_inst->showErrMsg(text, parent, NS_UTLib::TMsgBox::MSG_PLAIN);
}

// C prefixes ("0x" hexadecimal); a text that does not parse reads as 0.
quint32 parseId(QVariant const& text)
{
    bool ok = false;
    // Base 0 also reads a leading 0 as octal and plain digits as decimal.
    const uint value = text.toString().toUInt(&ok, 0);
    // Returning 0 on failure means an unreadable field is stored as 0.
    return ok ? value : 0;
}

} // namespace

namespace N_FilterControl {

// Built over the entry list of the set that the control passes in; the entries are pointers, and
// the model deletes those it removes.
TTMdata::TTMdata(NS_Pandrel::RBscanPssProperty& set, NS_GvxClass::TTreeView* view)
    : TTreeModel(view)
    , m_entries(set.entries)
{
}

QModelIndex TTMdata::index(int row, int column, QModelIndex const& parent) const
{
    // Only top-level rows and three columns exist; the entry pointer rides in the index.
    if (parent.isValid() || row < 0 || row >= m_entries.size() || column < 0 || column > 2)
        return QModelIndex();
    return createIndex(row, column, m_entries.at(row));
}

QModelIndex TTMdata::parent(QModelIndex const&) const
{
    // The list is flat, so no index has a parent.
    return QModelIndex();
}

int TTMdata::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : m_entries.size();
}

int TTMdata::columnCount(QModelIndex const&) const
{
    return 3;
}

QVariant TTMdata::data(QModelIndex const& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_entries.size())
        return QVariant();
    NS_Pandrel::RBscanPssID const* entry = m_entries.at(index.row());
    // Values get an "x" suffix for extended format and an "s" suffix for standard.
    const QString format = entry->format ? QStringLiteral("x") : QStringLiteral("s");
    switch (index.column()) {
    case 0: return TCANdataID::getIDOfTxtFormatWithIDFormat(entry->id, entry->format) + format;
    case 1: return TCANdataID::getIDOfTxtFormatWithIDFormat(entry->msk, entry->format) + format;
    // Column 2, and any other column, shows the mode.
    default: return entry->mode ? trModel("mask mode") : trModel("list mode");
    }
}

QVariant TTMdata::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section == 0)
        return trModel("filter id");
    if (section == 1)
        return trModel("filter msk");
    // Any other section falls back to the mode title.
    return trModel("filter mode");
}

Qt::ItemFlags TTMdata::flags(QModelIndex const&) const
{
    // Cells are read-only: every change goes through doEdit.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

bool TTMdata::isDragEnterPermitted(QDragEnterEvent*) const
{
    // Dragging is refused in all cases.
    return false;
}

void TTMdata::keyPressDel(QKeyEvent* event, NS_GvxClass::TTreeView* view)
{
    // The Delete key removes the current row, and warns like the button when nothing is selected.
    if (event->key() == Qt::Key_Delete)
        remove(view);
}

bool TTMdata::hasCurrent() const
{
    const QModelIndex current = currentIndex();
    // Guards against a current index left over from a longer list.
    return current.isValid() && current.row() < m_entries.size();
}

void TTMdata::append(QWidget* parent)
{
    // At most MaxEntries filters; the limit is checked before the form opens.
    if (m_entries.size() >= MaxEntries) {
        warn(trModel("only permitted %1 filter at most!").arg(MaxEntries), parent);
        return;
    }
    auto* entry = new NS_Pandrel::RBscanPssID;
    // A cancelled form deletes the unused entry.
    if (!doEdit(entry, trModel("add filter"), parent)) {
        delete entry;
        return;
    }
    // Inserts just below the current row, or at the end when none is current: with row 2 current,
    // the new filter becomes row 3.
    const int row = hasCurrent() ? currentIndex().row() + 1 : m_entries.size();
    beginInsertRows(QModelIndex(), row, row);
    m_entries.insert(row, entry);
    endInsertRows();
    emit sgnlChgIndexRequest(index(row, 0));
}

void TTMdata::modify(QWidget* parent)
{
    if (!hasCurrent()) {
        warn(trModel("please select edit target first!"), parent);
        return;
    }
    const QModelIndex current = currentIndex();
    // doEdit writes the entry only on acceptance, so a cancelled edit leaves it unchanged and
    // signals nothing.
    if (doEdit(m_entries.at(current.row()), trModel("edit filter"), parent))
        emit dataChanged(index(current.row(), 0), index(current.row(), 2));
}

void TTMdata::remove(QWidget* parent)
{
    if (!hasCurrent()) {
        warn(trModel("please select delete target first!"), parent);
        return;
    }
    const int row = currentIndex().row();
    beginRemoveRows(QModelIndex(), row, row);
    delete m_entries.takeAt(row);
    endRemoveRows();
    if (!m_entries.isEmpty())
        emit sgnlChgIndexRequest(index(qMin(row, m_entries.size() - 1), 0));
}

void TTMdata::moveCurrent(int step)
{
    if (!hasCurrent())
        return;
    const int row = currentIndex().row();
    const int target = row + step;
    // Moving the first row up or the last row down does nothing.
    if (target < 0 || target >= m_entries.size())
        return;
    // Moving down by one is announced as the row below moving up.
    const int first = qMin(row, target);
    // Example: row 3 moving down has target 4 and first 3, so row 4 is announced as moving before
    // row 3; moving up from row 3 gives first 2, so row 3 moves before row 2. Both match the swap
    // only for steps of ±1, the only values moveup and movedown pass.
    beginMoveRows(QModelIndex(), first + 1, first + 1, QModelIndex(), first);
    m_entries.swapItemsAt(row, target);
    endMoveRows();
    emit sgnlChgIndexRequest(index(target, 0));
}

void TTMdata::moveup(QWidget*)
{
    moveCurrent(-1);
}

void TTMdata::movedown(QWidget*)
{
    moveCurrent(1);
}

bool TTMdata::doEdit(NS_Pandrel::RBscanPssID* entry, QString const& title, QWidget* parent)
{
    using NS_GvxClass::TUserDialog;
    // Opens a modal form seeded from the entry and reopens it after each out-of-range value; only
    // an accepted, in-range form writes the entry.
    TUserDialog dialog(parent, title);
    TUserDialog::RCANID id(int(entry->id), false);
    TUserDialog::RCANID msk(int(entry->msk), false);
    // Option value 0 is standard format or list mode, and 1 is extended format or mask mode.
    TUserDialog::RDoselDataEx format(
        entry->format ? 1 : 0,
        {TUserDialog::TDoselFactor(0, trModel("stand id")), TUserDialog::TDoselFactor(1, trModel("extend id"))}, false);
    TUserDialog::RDoselDataEx mode(
        entry->mode ? 1 : 0,
        {TUserDialog::TDoselFactor(0, trModel("list mode")), TUserDialog::TDoselFactor(1, trModel("mask mode"))},
        false);
    dialog.insert(&id, trModel("filter id"));
    dialog.insert(&msk, trModel("filter id/msk"));
    dialog.insert(&format, trModel("id format"));
    dialog.insert(&mode, trModel("filter method"));
    // A result of 1 is acceptance; any other result leaves the loop and returns false.
    while (dialog.exec() == 1) {
        // Inputs are read by position among fields of one kind: CAN-ID fields 0 and 1 are id and
        // mask, and option fields 0 and 1 are format and mode, in the insert order above.
        const quint32 newId = parseId(dialog.getInput(0, TUserDialog::INP_CANID));
        const quint32 newMsk = parseId(dialog.getInput(1, TUserDialog::INP_CANID));
        const bool extended = dialog.getInput(0, TUserDialog::INP_DOSEL_EX).toULongLong() != 0;
        // Both limits follow the format chosen in the form, not the entry's old one: id 0x800 is
        // refused with standard chosen and accepted with extended.
        const quint32 limit = extended ? kMaxExtendedId : kMaxStandardId;
        if (newId > limit) {
            warn(trModel("id exceed the range!"), parent);
            continue;
        }
        if (newMsk > limit) {
            warn(trModel("msk exceed the range!"), parent);
            continue;
        }
        entry->format = extended;
        entry->id = newId;
        entry->msk = newMsk;
        entry->mode = dialog.getInput(1, TUserDialog::INP_DOSEL_EX).toULongLong() == 1;
        return true;
    }
    return false;
}

} // namespace N_FilterControl

TFilterControl::TFilterControl(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    auto tr = [](char const* text) { return QCoreApplication::translate("NS_CANDriver::TFilterControl", text); };
    // Item data is the method value stored in the set; getPssProperty reads it back.
    m_pCBMethod->addItem(tr("forbiden"), 0);
    m_pCBMethod->addItem(tr("pass"), 1);
    m_pCBMethod->addItem(tr("block"), 2);
    m_model = new N_FilterControl::TTMdata(m_set, m_pTVView);
    m_pTVView->setModel(m_model);
    m_pTVView->setRootIsDecorated(false);
    m_pTVView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(m_pBNAdd, &QPushButton::clicked, this, [this] { m_model->append(this); });
    connect(m_pBNEdit, &QPushButton::clicked, this, [this] { m_model->modify(this); });
    connect(m_pBNDel, &QPushButton::clicked, this, [this] { m_model->remove(this); });
    connect(m_pBNMoveUp, &QToolButton::clicked, this, [this] { m_model->moveup(this); });
    connect(m_pBNMoveDown, &QToolButton::clicked, this, [this] { m_model->movedown(this); });
    // A double-click edits only while a row is current, so it never shows the selection warning.
    connect(m_model, &N_FilterControl::TTMdata::sgnlMsDblClicked, this, [this] {
        if (m_model->currentIndex().isValid())
            m_model->modify(this);
    });
}

void TFilterControl::initial(NS_Pandrel::RBscanPssProperty const& set)
{
    freshDisplay(set);
}

void TFilterControl::freshDisplay(NS_Pandrel::RBscanPssProperty const& set)
{
    // Replaces the whole set, selects the method item with a matching value (or the first item),
    // then has the model refresh.
    m_set = set;
    const int found = m_pCBMethod->findData(int(set.method));
    m_pCBMethod->setCurrentIndex(qBound(0, found, m_pCBMethod->count() - 1));
    m_model->fresh();
}

NS_Pandrel::RBscanPssProperty const& TFilterControl::getPssProperty() const
{
    // The method lives only in the combo until this call copies it into the set; the returned
    // reference points at the control's own set.
    m_set.method = quint32(m_pCBMethod->currentData().toInt());
    return m_set;
}

TFilterEditsheet::TFilterEditsheet(QWidget* parent)
    : QWidget(parent)
    , m_control(new TFilterControl(this))
{
    auto* layout = new QVBoxLayout(this);
    // Zero margins so the embedded control fills the sheet.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_control);
}

void TFilterEditsheet::initial(NS_Pandrel::RBscanPssProperty const& set)
{
    m_control->initial(set);
}

void TFilterEditsheet::freshDisplay(NS_Pandrel::RBscanPssProperty const& set)
{
    m_control->freshDisplay(set);
}

NS_Pandrel::RBscanPssProperty const& TFilterEditsheet::getPssProperty() const
{
    return m_control->getPssProperty();
}

} // namespace NS_CANDriver
