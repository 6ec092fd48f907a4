/*
 * Lists the enum properties of a TEnumGrouping and lets the user add, copy, edit, delete, clear,
 * sort and filter them. TEnumLstModel keeps m_rows as a flat list of the grouping's property
 * pointers and updates the grouping and the list together on every insert and removal. It edits
 * each property through TEnumEditDialog and emits sgnlContentChanged after each change.
 * TEnumLstProxy sorts by name and filters on demand; TEnumLstView owns both models and maps every
 * index between proxy and source before calling the model. TEnumLstEditView adds toolbar buttons,
 * a keyword filter and a read-only mode, and TEnumOneselDialog uses it read-only to pick one
 * property.
 */
#include <bexwall/enumlsteditview.h>
#include <bexwall/enumoneseldialog.h>

#include "dbedit_p.h"

#include <bexwall/enumeditcontrol.h>

#include <gvxclass/pixmapbutton.h>
#include <quillon/imgconvert.h>

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

namespace NS_CANDriver {
namespace N_EnumEdit {

// m_rows starts as a snapshot of the grouping's values in their order; the row icon is loaded once
// and returned for every row.
TEnumLstModel::TEnumLstModel(NS_GvxClass::TEnumGrouping* grouping, QObject* parent)
    : QAbstractItemModel(parent)
    , m_grouping(grouping)
    , m_rows(grouping->values())
    , m_icon(NS_UTLib::TImgConvert::buildPixmapFrmQRC("mail_small"))
{
}

// Builds the one-line text of a property with its entries sorted by key. For example, name Gear,
// keys that print as 0 and 1 with texts Off and On, and default Unknown give "[ Gear ] ,<0> =
// Off,<1> = On,<?> = Unknown".
QString TEnumLstModel::displayText(REnumProperty const& property)
{
    QString text = QString("[ %1 ] ").arg(property.name);
    QList<long long> keys = property.entries.keys();
    std::sort(keys.begin(), keys.end());
    for (long long key : keys) {
        auto const* entry = property.entries.value(key);
        text = QString("%1,<%2> = %3").arg(text, entry->val.getValText(), entry->text);
    }
    return QString("%1,<?> = %2").arg(text, property.defaultText);
}

// Re-reads the grouping inside a reset, so changes made to it elsewhere show up.
void TEnumLstModel::syncToCurrent()
{
    beginResetModel();
    m_rows = m_grouping->values();
    endResetModel();
}

// After confirmation, empties the grouping as well as the row list; it returns true only when
// something was cleared.
bool TEnumLstModel::clear(QWidget* parent)
{
    if (m_rows.isEmpty() || !askConfirm(tr("Are you sure to all enum property?"), parent))
        return false;
    beginResetModel();
    m_grouping->clear();
    m_rows.clear();
    endResetModel();
    emit sgnlContentChanged();
    return true;
}

// Inserts a copy of the property, not the caller's object, into the grouping and appends it as the
// last row.
void TEnumLstModel::appendEnumPropertyExternal(REnumProperty const& property)
{
    auto* copy = new REnumProperty(property);
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size());
    m_grouping->insert(copy);
    m_rows.append(copy);
    endInsertRows();
    emit sgnlContentChanged();
}

QModelIndex TEnumLstModel::del(QModelIndexList const& indexes, QWidget* parent)
{
    // Each listed row is removed from the grouping and then from the list; the returned index
    // follows the same clamping as in the entry table.
    QList<int> const rows = rowsHighestFirst(indexes);
    if (rows.isEmpty()) {
        showPlainError(tr("select item first!"), parent);
        return QModelIndex();
    }
    for (int row : rows) {
        beginRemoveRows(QModelIndex(), row, row);
        m_grouping->remove(m_rows.at(row));
        m_rows.removeAt(row);
        endRemoveRows();
    }
    emit sgnlContentChanged();
    if (m_rows.isEmpty())
        return QModelIndex();
    return index(std::min(rows.first(), m_rows.size() - 1), 0);
}

// Edits the property object in place through the dialog; if the dialog is cancelled, no signal is
// emitted.
void TEnumLstModel::edit(QModelIndex const& index, QWidget* parent)
{
    if (!index.isValid()) {
        showPlainError(tr("select item first!"), parent);
        return;
    }
    auto* property = m_rows.at(index.row());
    if (!doEditEnumProperty(false, property, parent))
        return;
    emit dataChanged(index, index);
    emit sgnlEditedNotify(property);
    emit sgnlContentChanged();
}

void TEnumLstModel::add(QModelIndex const& index, QWidget* parent)
{
    // A blank property goes through the edit dialog first and is inserted only if accepted.
    doAddEnumProperty(index, new REnumProperty, parent);
}

void TEnumLstModel::copyAndInsert(QModelIndex const& index, QWidget* parent)
{
    if (!index.isValid()) {
        showPlainError(tr("select item first!"), parent);
        return;
    }
    // The copy, not the selected property, is opened in the dialog, so cancelling leaves the
    // original untouched.
    doAddEnumProperty(index, new REnumProperty(*m_rows.at(index.row())), parent);
}

// A cancelled dialog frees the property. An accepted one is added to the grouping and inserted
// after the given source row, or at the end; the new source index is then sent to the view so it
// can select the row.
void TEnumLstModel::doAddEnumProperty(QModelIndex const& index, REnumProperty* property, QWidget* parent)
{
    if (!doEditEnumProperty(true, property, parent)) {
        delete property;
        return;
    }
    int const row = index.isValid() ? index.row() + 1 : m_rows.size();
    beginInsertRows(QModelIndex(), row, row);
    m_grouping->insert(property);
    m_rows.insert(row, property);
    endInsertRows();
    emit sgnlContentChanged();
    emit sgnlBeselNotify(property, this->index(row, 0));
}

bool TEnumLstModel::doEditEnumProperty(bool, REnumProperty* property, QWidget* parent)
{
    TEnumEditDialog dialog(property, parent);
    return dialog.exec() == QDialog::Accepted;
}

QModelIndex TEnumLstModel::index(int row, int column, QModelIndex const& parent) const
{
    // The list is flat with a single column, and each index carries its property pointer.
    if (parent.isValid() || column != 0 || row < 0 || row >= m_rows.size())
        return QModelIndex();
    return createIndex(row, column, m_rows.at(row));
}

QModelIndex TEnumLstModel::parent(QModelIndex const&) const
{
    return QModelIndex();
}

int TEnumLstModel::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int TEnumLstModel::columnCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant TEnumLstModel::data(QModelIndex const& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole)
        return displayText(*static_cast<REnumProperty const*>(index.internalPointer()));
    if (role == Qt::DecorationRole)
        return m_icon;
    return QVariant();
}

TEnumLstProxy::TEnumLstProxy(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    // Dynamic sorting is off, so rows are only reordered when sort is called, not after each
    // change.
    setDynamicSortFilter(false);
}

// The proxy passes source indexes here, so the pointers are the properties themselves; names are
// compared in locale order, and the sort role set in sort has no effect on this.
bool TEnumLstProxy::lessThan(QModelIndex const& left, QModelIndex const& right) const
{
    auto const* a = static_cast<REnumProperty const*>(left.internalPointer());
    auto const* b = static_cast<REnumProperty const*>(right.internalPointer());
    return QString::localeAwareCompare(a->name, b->name) < 0;
}

TEnumLstView::TEnumLstView(QWidget* parent)
    : QListView(parent)
    , m_menu(new QMenu(this))
{
    using NS_UTLib::TImgConvert;
    // Extended selection allows several rows to go to del at once; the copy, edit and delete
    // actions are kept so they can be enabled only when a row is current.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    m_menu->addAction(TImgConvert::buildICONFrmQRC("add"), tr("add(&N)"), this, &TEnumLstView::add);
    m_actCopy = m_menu->addAction(TImgConvert::buildICONFrmQRC("add_edit"), tr("copy and insert(&C)"), this,
                                  &TEnumLstView::copyAndInsert);
    m_actEdit = m_menu->addAction(TImgConvert::buildICONFrmQRC("edit"), tr("edit(&E)"), this, &TEnumLstView::edit);
    m_menu->addSeparator();
    m_menu->addAction(TImgConvert::buildICONFrmQRC("sort_inc"), tr("sort(&S)"), this, &TEnumLstView::sort);
    m_menu->addSeparator();
    m_actDel = m_menu->addAction(TImgConvert::buildICONFrmQRC("delete"), tr("delete(&D)"), this, &TEnumLstView::del);
    m_menu->addAction(TImgConvert::buildICONFrmQRC("clear"), tr("clear(&X)"), this, &TEnumLstView::clear);
}

// Must run before any slot that uses m_model or m_proxy.
void TEnumLstView::initial(NS_GvxClass::TEnumGrouping* grouping, bool readOnly)
{
    m_readOnly = readOnly;
    m_proxy = new TEnumLstProxy(this);
    m_model = new TEnumLstModel(grouping, this);
    m_proxy->setSourceModel(m_model);
    setModel(m_proxy);
    connect(m_model, &TEnumLstModel::sgnlBeselNotify, this,
            [this](REnumProperty*, QModelIndex const& index) { setCurrentIndex(m_proxy->mapFromSource(index)); });
    connect(m_model, &TEnumLstModel::sgnlEditedNotify, this, &TEnumLstView::sgnlEditedNotify);
    connect(m_model, &TEnumLstModel::sgnlContentChanged, this, &TEnumLstView::sgnlContentChanged);
}

// Selected proxy indexes are mapped to source indexes, because the model's methods work on source
// rows.
QModelIndexList TEnumLstView::usersel() const
{
    QModelIndexList result;
    for (QModelIndex const& i : selectionModel()->selectedIndexes())
        result << m_proxy->mapToSource(i);
    return result;
}

REnumProperty* TEnumLstView::getEnumPropertyCurrent() const
{
    QModelIndexList const selected = usersel();
    // Uses the first selected index rather than the current one, and returns null when nothing is
    // selected.
    return selected.isEmpty() ? nullptr : static_cast<REnumProperty*>(selected.first().internalPointer());
}

void TEnumLstView::setFilterWildcard(QString const& pattern, bool caseSensitive)
{
    m_proxy->setFilterCaseSensitivity(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    // With the proxy's default key column and role, the pattern is matched against the whole
    // display text, entries included.
    m_proxy->setFilterWildcard(pattern);
}

QModelIndex TEnumLstView::currentSource() const
{
    return m_proxy->mapToSource(currentIndex());
}

void TEnumLstView::sort()
{
    m_proxy->setSortRole(Qt::DisplayRole);
    m_proxy->sort(0, Qt::AscendingOrder);
}

void TEnumLstView::add()
{
    m_model->add(currentSource(), this);
}

void TEnumLstView::copyAndInsert()
{
    m_model->copyAndInsert(currentSource(), this);
}

void TEnumLstView::edit()
{
    m_model->edit(currentSource(), this);
}

void TEnumLstView::del()
{
    // The source index returned by del is mapped back to the proxy before it becomes current.
    setCurrentIndex(m_proxy->mapFromSource(m_model->del(usersel(), this)));
}

void TEnumLstView::clear()
{
    if (m_model->clear(this))
        setCurrentIndex(QModelIndex());
}

void TEnumLstView::syncToCurrent()
{
    m_model->syncToCurrent();
}

void TEnumLstView::appendEnumPropertyExternal(REnumProperty const& property)
{
    m_model->appendEnumPropertyExternal(property);
}

void TEnumLstView::mousePressEvent(QMouseEvent* event)
{
    QListView::mousePressEvent(event);
    QModelIndex const under = indexAt(event->pos());
    // A plain left click makes the row under the cursor current, and a click on empty space clears
    // it; Shift or Ctrl clicks leave the current row to the base selection handling.
    if (event->button() == Qt::LeftButton) {
        if (!(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
            setCurrentIndex(under);
    } else if (event->button() == Qt::RightButton) {
        // A right click first selects the row under the cursor; in read-only mode no menu appears,
        // otherwise the row actions are enabled only if a row is current.
        setCurrentIndex(under);
        if (m_readOnly)
            return;
        bool const current = currentIndex().isValid();
        m_actCopy->setEnabled(current);
        m_actEdit->setEnabled(current);
        m_actDel->setEnabled(current);
        m_menu->popup(event->globalPos());
    }
}

void TEnumLstView::keyPressEvent(QKeyEvent* event)
{
    QListView::keyPressEvent(event);
    if (m_readOnly)
        return;
    // Return edits and Delete removes; both run after the base handling and are ignored in
    // read-only mode.
    if (event->key() == Qt::Key_Return)
        edit();
    else if (event->key() == Qt::Key_Delete)
        del();
}

void TEnumLstView::currentChanged(QModelIndex const& current, QModelIndex const& previous)
{
    QListView::currentChanged(current, previous);
    // m_proxy stays null until initial, and a null property is emitted when no row is current.
    QModelIndex const source = m_proxy ? m_proxy->mapToSource(current) : QModelIndex();
    emit sgnlBeselNotify(source.isValid() ? static_cast<REnumProperty*>(source.internalPointer()) : nullptr);
}

} // namespace N_EnumEdit

// Each toolbar button is described by its icon base name, tooltip and a pointer to the list-view
// slot that a click calls. A double click edits the row unless the view is read-only, and
// sgnlDoubleClicked is always emitted. The build button sends the state of the exclude check box
// with its request.
TEnumLstEditView::TEnumLstEditView(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    struct Button
    {
        NS_GvxClass::TPixmapPushButton* button;
        char const* icon;
        QString tip;
        void (N_EnumEdit::TEnumLstView::*action)();
    };
    using N_EnumEdit::TEnumLstView;
    Button const buttons[] = {
        {m_pBNAdd, "add", tr("create new enum property"), &TEnumLstView::add},
        {m_pBNCopyAndInsert, "add_edit", tr("copy select id's content to create a new enum property"),
         &TEnumLstView::copyAndInsert},
        {m_pBNEdit, "edit", tr("edit selected enum property"), &TEnumLstView::edit},
        {m_pBNDel, "delete", tr("delete selected enum property"), &TEnumLstView::del},
        {m_pBNClear, "clear", tr("clear all enum property and it's content"), &TEnumLstView::clear},
        {m_pBNCsort, "sort_inc", tr("sort inc"), &TEnumLstView::sort},
    };
    for (Button const& b : buttons) {
        decorateIconButton(b.button, b.icon);
        b.button->setToolTip(b.tip);
        connect(b.button, &NS_GvxClass::TPixmapPushButton::clicked, m_pLVEnumLstEdit, b.action);
    }
    connect(m_pLEKeyword, &QLineEdit::textChanged, this, &TEnumLstEditView::rebuildFilter);
    connect(m_pBNCaseSensitive, &QCheckBox::stateChanged, this, &TEnumLstEditView::rebuildFilter);
    connect(m_pLVEnumLstEdit, &QListView::doubleClicked, this, [this] {
        if (!m_readOnly)
            m_pLVEnumLstEdit->edit();
        emit sgnlDoubleClicked();
    });
    connect(m_pLVEnumLstEdit, &TEnumLstView::sgnlContentChanged, this, &TEnumLstEditView::sgnlContentChanged);
    connect(m_pBNBuildEnumLstFrmDB, &QPushButton::clicked, this,
            [this] { emit sgnlBuildEnumLstRequest(m_pBNExcludeEnumOfCsameName->isChecked()); });
}

void TEnumLstEditView::initial(NS_GvxClass::TEnumGrouping* grouping, bool readOnly)
{
    m_grouping = grouping;
    m_readOnly = readOnly;
    m_pLVEnumLstEdit->initial(grouping, readOnly);
    // Read-only mode hides every button that changes or rebuilds the list; the sort button and the
    // filter stay visible.
    if (readOnly) {
        for (QWidget* w : std::initializer_list<QWidget*>{m_pBNAdd, m_pBNCopyAndInsert, m_pBNDel, m_pBNClear, m_pBNEdit,
                                                          m_pBNBuildEnumLstFrmDB, m_pBNExcludeEnumOfCsameName})
            w->hide();
    }
}

void TEnumLstEditView::syncToCurrent()
{
    m_pLVEnumLstEdit->syncToCurrent();
}

void TEnumLstEditView::appendEnumPropertyExternal(NS_UTLib::N_TextDisplay::REnumProperty const& property)
{
    m_pLVEnumLstEdit->appendEnumPropertyExternal(property);
}

NS_UTLib::N_TextDisplay::REnumProperty* TEnumLstEditView::getEnumPropertyCurrent() const
{
    return m_pLVEnumLstEdit->getEnumPropertyCurrent();
}

void TEnumLstEditView::rebuildFilter()
{
    // The trimmed keyword is wrapped in asterisks so it matches anywhere: "gear" becomes "*gear*",
    // and an empty keyword becomes "**", which matches every row.
    m_pLVEnumLstEdit->setFilterWildcard(QString("*%1*").arg(m_pLEKeyword->text().trimmed()),
                                        m_pBNCaseSensitive->isChecked());
}

// A double click accepts the dialog, the same as OK.
TEnumOneselDialog::TEnumOneselDialog(NS_GvxClass::TEnumGrouping const* grouping, QWidget* parent)
    : TFlessDialog(parent)
{
    setupUi(this);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &TEnumOneselDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &TEnumOneselDialog::reject);
    connect(m_pEnumLstEditView, &TEnumLstEditView::sgnlDoubleClicked, this, &TEnumOneselDialog::accept);
    // Read-only mode changes nothing in the grouping.
    m_pEnumLstEditView->initial(const_cast<NS_GvxClass::TEnumGrouping*>(grouping), true);
}

void TEnumOneselDialog::accept()
{
    // The dialog stays open with an error until a property is selected; m_result then holds the
    // selected property.
    m_result = m_pEnumLstEditView->getEnumPropertyCurrent();
    if (!m_result) {
        showPlainError(tr("please one item!"), this);
        return;
    }
    TFlessDialog::accept();
}

} // namespace NS_CANDriver
