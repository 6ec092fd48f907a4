/*
 * An editable list of unit names, kept directly in the `units` list of an RPoolPhyvalUnitControl.
 * TUnitLstModel is a flat, single-column model that writes straight into that list and emits
 * sgnlContentChanged after each change. TUnitLstProxy filters it for display, and TUnitLstDelegate
 * edits a name in a line edit. TUnitLstView maps between proxy and source indexes for every action
 * and offers the same actions in a context menu. TUnitLstEditView wires its buttons, keyword field
 * and case checkbox to that view and passes its signals on. initial() must run before use, because
 * it creates the model and proxy.
 */
#include <bexwall/unitlsteditview.h>

#include "dbedit_p.h"

#include <bexwall/enumeditcontrol.h>

#include <gvxclass/pixmapbutton.h>
#include <quillon/imgconvert.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

namespace NS_CANDriver {
namespace N_UnitEdit {

// The model keeps only the pointer, so the unit control must outlive it.
TUnitLstModel::TUnitLstModel(RPoolPhyvalUnitControl* units, QObject* parent)
    : QAbstractItemModel(parent)
    , m_units(units)
{
}

void TUnitLstModel::syncToCurrent()
{
    // An empty reset makes attached views re-read a list that may have been changed from outside.
    beginResetModel();
    endResetModel();
}

bool TUnitLstModel::isUnitExisted(QString const& unit) const
{
    return m_units->units.contains(unit, Qt::CaseSensitive);
}

void TUnitLstModel::add(QModelIndex const& current, QWidget*)
{
    // Inserts after the current source row, or appends when there is no current row.
    int const row = current.isValid() ? current.row() + 1 : m_units->units.size();
    QString name;
    // Picks the first free name. With unit-1 and unit-2 taken it picks unit-3; with only unit-2
    // taken it picks unit-1.
    for (int n = 1;; ++n) {
        name = QString("unit-%1").arg(n);
        if (!isUnitExisted(name))
            break;
    }
    beginInsertRows(QModelIndex(), row, row);
    m_units->units.insert(row, name);
    endInsertRows();
    emit sgnlContentChanged();
}

void TUnitLstModel::sort()
{
    beginResetModel();
    // QString's operator< compares UTF-16 code units, so the sort is case-sensitive and uppercase
    // names come before lowercase ones.
    std::sort(m_units->units.begin(), m_units->units.end());
    endResetModel();
    emit sgnlContentChanged();
}

QModelIndex TUnitLstModel::del(QModelIndexList const& indexes, QWidget* parent)
{
    if (indexes.isEmpty()) {
        showPlainError(tr("select item first!"), parent);
        return QModelIndex();
    }
    // Each row is removed by its original number, which stays valid only while removal goes from
    // higher rows to lower.
    QList<int> const rows = rowsHighestFirst(indexes);
    for (int row : rows) {
        beginRemoveRows(QModelIndex(), row, row);
        m_units->units.removeAt(row);
        endRemoveRows();
    }
    emit sgnlContentChanged();
    // The next current row is the first row in `rows`, clamped to the last remaining unit. For
    // example, 4 with three units left gives row 2.
    if (m_units->units.isEmpty() || rows.isEmpty())
        return QModelIndex();
    return index(std::min(rows.first(), m_units->units.size() - 1), 0);
}

bool TUnitLstModel::clear(QWidget* parent)
{
    // Returns false without asking when the list is empty, and also when the user declines; the
    // view resets its current index only on true.
    if (m_units->units.isEmpty() || !askConfirm(tr("Are you sure to all unit?"), parent))
        return false;
    beginResetModel();
    m_units->units.clear();
    endResetModel();
    emit sgnlContentChanged();
    return true;
}

QModelIndex TUnitLstModel::index(int row, int column, QModelIndex const& parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || row >= m_units->units.size())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex TUnitLstModel::parent(QModelIndex const&) const
{
    return QModelIndex();
}

int TUnitLstModel::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : m_units->units.size();
}

int TUnitLstModel::columnCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant TUnitLstModel::data(QModelIndex const& index, int role) const
{
    // Display and edit both show the same stored string.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return m_units->units.at(index.row());
}

bool TUnitLstModel::setData(QModelIndex const& index, QVariant const& value, int)
{
    if (!index.isValid())
        return false;
    QString const text = value.toString();
    // The delegate trims the text first, so a name of only spaces arrives here empty and is
    // rejected.
    if (text.isEmpty()) {
        showPlainError(tr("unit should not be empty!"));
        return false;
    }
    // Unchanged text returns false without a message, so an item is never reported as a duplicate
    // of itself.
    if (text == m_units->units.at(index.row()))
        return false;
    // The duplicate check is case-sensitive, so "V" and "v" can both exist.
    if (isUnitExisted(text)) {
        showPlainError(tr("unit has exists!"));
        return false;
    }
    m_units->units[index.row()] = text;
    emit sgnlContentChanged();
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags TUnitLstModel::flags(QModelIndex const&) const
{
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

TUnitLstProxy::TUnitLstProxy(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    // With dynamic sorting off, the proxy does not re-sort or re-filter by itself when the source
    // data changes.
    setDynamicSortFilter(false);
}

TUnitLstDelegate::TUnitLstDelegate(QObject* parent)
    : QItemDelegate(parent)
{
}

QWidget* TUnitLstDelegate::createEditor(QWidget* parent, QStyleOptionViewItem const&, QModelIndex const&) const
{
    auto* editor = new QLineEdit(parent);
    // QItemDelegate's event filter handles commit and cancel keys for the editor. The const_cast
    // is needed because this method is const.
    editor->installEventFilter(const_cast<TUnitLstDelegate*>(this));
    return editor;
}

void TUnitLstDelegate::setEditorData(QWidget* editor, QModelIndex const& index) const
{
    static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
}

void TUnitLstDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, QModelIndex const& index) const
{
    // Surrounding spaces are trimmed before the value reaches the model, so " V " is stored as
    // "V".
    model->setData(index, static_cast<QLineEdit*>(editor)->text().trimmed(), Qt::EditRole);
}

void TUnitLstDelegate::updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                                            QModelIndex const&) const
{
    editor->setGeometry(option.rect);
}

TUnitLstView::TUnitLstView(QWidget* parent)
    : QListView(parent)
    , m_menu(new QMenu(this))
{
    using NS_UTLib::TImgConvert;
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    m_menu->addAction(TImgConvert::buildICONFrmQRC("add"), tr("add(&N)"), this, &TUnitLstView::add);
    m_menu->addAction(TImgConvert::buildICONFrmQRC("sort_inc"), tr("sort(&S)"), this, &TUnitLstView::sort);
    m_menu->addSeparator();
    // Kept so that Delete can be enabled or disabled each time the menu opens.
    m_actDel = m_menu->addAction(TImgConvert::buildICONFrmQRC("delete"), tr("delete(&D)"), this, &TUnitLstView::del);
    m_menu->addAction(TImgConvert::buildICONFrmQRC("clear"), tr("clear(&X)"), this, &TUnitLstView::clear);
}

void TUnitLstView::initial(RPoolPhyvalUnitControl* units)
{
    m_proxy = new TUnitLstProxy(this);
    m_model = new TUnitLstModel(units, this);
    m_proxy->setSourceModel(m_model);
    setModel(m_proxy);
    setItemDelegate(new TUnitLstDelegate(this));
    connect(m_model, &TUnitLstModel::sgnlContentChanged, this, &TUnitLstView::sgnlContentChanged);
}

// The selection is mapped to source rows, so deleting works while a filter is active.
QModelIndexList TUnitLstView::usersel() const
{
    return selectedSourceRows(this, m_proxy);
}

void TUnitLstView::setFilterWildcard(QString const& pattern, bool caseSensitive)
{
    setProxyWildcard(m_proxy, pattern, caseSensitive);
}

void TUnitLstView::syncToCurrent()
{
    m_model->syncToCurrent();
}

void TUnitLstView::add()
{
    m_model->add(m_proxy->mapToSource(currentIndex()), this);
}

void TUnitLstView::del()
{
    // The model returns a source index. If the filter hides that row, the mapped index is invalid
    // and the view ends up with no current item.
    setCurrentIndex(m_proxy->mapFromSource(m_model->del(usersel(), this)));
}

void TUnitLstView::sort()
{
    m_model->sort();
}

void TUnitLstView::clear()
{
    if (m_model->clear(this))
        setCurrentIndex(QModelIndex());
}

void TUnitLstView::mousePressEvent(QMouseEvent* event)
{
    QListView::mousePressEvent(event);
    // Base handling runs first so the press can update the current index; the menu opens only for
    // presses that pressMakesCurrent accepts.
    if (!pressMakesCurrent(this, event))
        return;
    // Delete is offered only when there is a current item.
    m_actDel->setEnabled(currentIndex().isValid());
    m_menu->popup(event->globalPos());
}

void TUnitLstView::keyPressEvent(QKeyEvent* event)
{
    QListView::keyPressEvent(event);
    // The Delete key removes the selection only after the base class has handled the key.
    if (event->key() == Qt::Key_Delete)
        del();
}

void TUnitLstView::currentChanged(QModelIndex const& current, QModelIndex const& previous)
{
    QListView::currentChanged(current, previous);
}

} // namespace N_UnitEdit

TUnitLstEditView::TUnitLstEditView(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    decorateIconButton(m_pBNAdd, "add");
    decorateIconButton(m_pBNDel, "delete");
    decorateIconButton(m_pBNClear, "clear");
    decorateIconButton(m_pBNCsort, "sort_inc");
    m_pBNAdd->setToolTip(tr("create new unit"));
    m_pBNDel->setToolTip(tr("delete selected unit"));
    m_pBNClear->setToolTip(tr("clear all unit"));
    m_pBNCsort->setToolTip(tr("sort inc"));
    using N_UnitEdit::TUnitLstView;
    using NS_GvxClass::TPixmapPushButton;
    connect(m_pBNAdd, &TPixmapPushButton::clicked, m_pLVUnitLstEdit, &TUnitLstView::add);
    connect(m_pBNDel, &TPixmapPushButton::clicked, m_pLVUnitLstEdit, &TUnitLstView::del);
    connect(m_pBNClear, &TPixmapPushButton::clicked, m_pLVUnitLstEdit, &TUnitLstView::clear);
    connect(m_pBNCsort, &TPixmapPushButton::clicked, m_pLVUnitLstEdit, &TUnitLstView::sort);
    connect(m_pLEKeyword, &QLineEdit::textChanged, this, &TUnitLstEditView::rebuildFilter);
    connect(m_pBNCaseSensitive, &QCheckBox::stateChanged, this, &TUnitLstEditView::rebuildFilter);
    connect(m_pLVUnitLstEdit, &TUnitLstView::sgnlContentChanged, this, &TUnitLstEditView::sgnlContentChanged);
    // A build-from-database request is not handled here; it is only forwarded as a signal.
    connect(m_pBNBuildUnitLstFrmDB, &QPushButton::clicked, this, &TUnitLstEditView::sgnlBuildUnitLstRequest);
}

void TUnitLstEditView::initial(RPoolPhyvalUnitControl* units)
{
    m_units = units;
    m_pLVUnitLstEdit->initial(units);
}

void TUnitLstEditView::syncToCurrent()
{
    m_pLVUnitLstEdit->syncToCurrent();
}

void TUnitLstEditView::rebuildFilter()
{
    // The keyword is wrapped in asterisks so it matches anywhere in a name. "volt" becomes
    // "*volt*", and an empty field gives "**", which matches every unit.
    m_pLVUnitLstEdit->setFilterWildcard(QString("*%1*").arg(m_pLEKeyword->text().trimmed()),
                                        m_pBNCaseSensitive->isChecked());
}

} // namespace NS_CANDriver
