/*
 * Shows a list of opaque item pointers that the user can filter by a wildcard keyword, reorder,
 * select and take out. The data model holds the pointers in one flat column and turns each into
 * display text through a caller-supplied function. It also hands the pointer out as each index's
 * internal pointer. The proxy filters that model, and the view maps every proxy index back to the
 * source before reading the pointer. The view must be set up with initial first, since that is
 * where both models are made; the display widget wraps the view with a keyword field and a case
 * box that re-filter on every change.
 */
#include <gvxclass/lstselview.h>

#include <gvxclass/application.h>

#include <QItemSelectionModel>
#include <QVBoxLayout>

#include <algorithm>

namespace NS_GvxClass {

// ---- data model ----

TLstselDataModel::TLstselDataModel(TLstselTextFn toText, QObject* parent)
    : QAbstractItemModel(parent)
    , m_delHandler(nullptr)
    , m_toText(toText)
{
}

void TLstselDataModel::setDelHandler(TLstselDelFn handler)
{
    m_delHandler = handler;
}

void TLstselDataModel::append(QList<void*> const& items)
{
    // An empty list would give beginInsertRows a last row before its first; with 3 items and 2
    // appended, the rows announced are 3 to 4.
    if (items.isEmpty())
        return;
    beginInsertRows(QModelIndex(), m_items.size(), m_items.size() + items.size() - 1);
    m_items.append(items);
    endInsertRows();
}

QList<void*> TLstselDataModel::all() const
{
    return m_items;
}

void TLstselDataModel::swap(QModelIndex const& first, QModelIndex const& second)
{
    const int a = first.row();
    const int b = second.row();
    // Out-of-range rows, including the row -1 of an invalid index, leave the list as it is.
    if (a < 0 || b < 0 || a >= m_items.size() || b >= m_items.size())
        return;
    // Only the list changes and no row signal is sent, so callers repaint the view themselves, as
    // moveCurrent does.
    m_items.swapItemsAt(a, b);
}

void TLstselDataModel::takeout(QList<QModelIndex> const& indexes)
{
    // Invalid, out-of-range and repeated rows are dropped, so each row is removed at most once.
    QList<int> rows;
    for (QModelIndex const& index : indexes)
        if (index.isValid() && index.row() < m_items.size() && !rows.contains(index.row()))
            rows.append(index.row());
    // Removing from the highest row down keeps the lower row numbers valid: for rows 1 and 3, row
    // 3 goes first and row 1 is still row 1.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : qAsConst(rows)) {
        // Each row gets its own begin/end pair because the chosen rows need not be contiguous.
        beginRemoveRows(QModelIndex(), row, row);
        m_items.removeAt(row);
        endRemoveRows();
    }
}

void TLstselDataModel::clear()
{
    // Nobody to free the items: removing them would lose them.
    if (m_items.isEmpty() || !m_delHandler)
        return;
    beginRemoveRows(QModelIndex(), 0, m_items.size() - 1);
    // The handler sees every item inside one remove notification, before the list is emptied.
    for (void* item : qAsConst(m_items))
        m_delHandler(item);
    m_items.clear();
    endRemoveRows();
}

QModelIndex TLstselDataModel::index(int row, int column, QModelIndex const& parent) const
{
    // A flat list: children of any valid parent, and rows outside the list, get an invalid index.
    if (parent.isValid() || row < 0 || row >= m_items.size())
        return QModelIndex();
    // The item pointer rides in the index; the view reads it back through
    // mapToSource(...).internalPointer().
    return createIndex(row, column, m_items.at(row));
}

QModelIndex TLstselDataModel::parent(QModelIndex const&) const
{
    return QModelIndex();
}

int TLstselDataModel::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

int TLstselDataModel::columnCount(QModelIndex const&) const
{
    return 1;
}

QVariant TLstselDataModel::data(QModelIndex const& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_items.size())
        return QVariant();
    // Without a text function every row shows empty text.
    return m_toText ? m_toText(m_items.at(index.row())) : QString();
}

// ---- proxy ----

TLstselProxyModel::TLstselProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}

// ---- view ----

TLstselFilterView::TLstselFilterView(QWidget* parent)
    : QListView(parent)
    , m_source(nullptr)
    , m_proxy(nullptr)
    , m_delHandler(nullptr)
{
    // Double clicks are reported as the source item pointer, and only once initial has made the
    // proxy.
    connect(this, &QListView::doubleClicked, this, [this](QModelIndex const& index) {
        if (index.isValid() && m_proxy)
            emit sgnlDoubleClickedNotify(m_proxy->mapToSource(index).internalPointer());
    });
}

void TLstselFilterView::initial(TLstselTextFn toText, bool multiple)
{
    setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // Both models are Qt children of the view and are destroyed with it.
    m_source = new TLstselDataModel(toText, this);
    // Passes on a delete handler that was set before the models existed.
    m_source->setDelHandler(m_delHandler);
    m_proxy = new TLstselProxyModel(this);
    m_proxy->setSourceModel(m_source);
    setModel(m_proxy);
}

void TLstselFilterView::setDelHandler(TLstselDelFn handler)
{
    // Kept for initial when it comes first.
    m_delHandler = handler;
    if (m_source)
        m_source->setDelHandler(handler);
}

TLstselProxyModel* TLstselFilterView::proxy() const
{
    return m_proxy;
}

TLstselDataModel* TLstselFilterView::source() const
{
    return m_source;
}

void TLstselFilterView::setFilterWildcard(QString const& pattern, bool caseSensitive)
{
    m_proxy->setFilterCaseSensitivity(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    m_proxy->setFilterWildcard(pattern);
}

void* TLstselFilterView::selected() const
{
    const QModelIndex current = currentIndex();
    // Null when the view has no current item.
    return current.isValid() ? m_proxy->mapToSource(current).internalPointer() : nullptr;
}

QList<void*> TLstselFilterView::usersel() const
{
    QList<void*> items;
    // With a single column, each selected row yields exactly one index.
    for (QModelIndex const& index : selectionModel()->selectedIndexes())
        items.append(m_proxy->mapToSource(index).internalPointer());
    return items;
}

QList<void*> TLstselFilterView::all() const
{
    return m_source->all();
}

void TLstselFilterView::append(QList<void*> const& items)
{
    m_source->append(items);
}

QList<void*> TLstselFilterView::takeout()
{
    const QModelIndexList chosen = selectionModel()->selectedIndexes();
    if (chosen.isEmpty())
        return {};
    // Tracks the highest selected proxy row so the current item can move past the selection before
    // it goes.
    QModelIndex highest = chosen.first();
    QList<QModelIndex> rows;
    QList<void*> items;
    for (QModelIndex const& index : chosen) {
        if (index.row() > highest.row())
            highest = index;
        const QModelIndex row = m_proxy->mapToSource(index);
        rows.append(row);
        items.append(row.internalPointer());
    }
    // Runs before the removal, while proxy rows still match the selection.
    doActvBelow(highest);
    m_source->takeout(rows);
    return items;
}

QList<void*> TLstselFilterView::takeall()
{
    QList<QModelIndex> rows;
    QList<void*> items;
    // Only rows the filter lets through are taken; items hidden by the filter stay in the model.
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        const QModelIndex index = m_proxy->mapToSource(m_proxy->index(row, 0));
        rows.append(index);
        items.append(index.internalPointer());
    }
    m_source->takeout(rows);
    return items;
}

void TLstselFilterView::clear()
{
    m_source->clear();
}

void TLstselFilterView::selrvt()
{
    QItemSelectionModel* selection = selectionModel();
    const int count = m_proxy->rowCount();
    // States are read first because the selection is cleared before being rebuilt; every visible
    // row that was unselected ends up selected and the rest unselected.
    QVector<bool> wasSelected(count);
    for (int row = 0; row < count; ++row)
        wasSelected[row] = selection->isRowSelected(row, QModelIndex());
    selection->clear();
    for (int row = 0; row < count; ++row)
        selection->select(m_proxy->index(row, 0),
                          wasSelected.at(row) ? QItemSelectionModel::Deselect : QItemSelectionModel::Select);
}

void TLstselFilterView::up()
{
    moveCurrent(-1);
}

void TLstselFilterView::down()
{
    moveCurrent(+1);
}

void TLstselFilterView::moveCurrent(int step)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row();
    // step is -1 or +1; moving up from the first row or down from the last does nothing.
    const int other = row + step;
    if (other < 0 || other >= m_proxy->rowCount())
        return;
    // The swap is between the items under adjacent proxy rows, so with a filter active two visible
    // neighbours swap even when hidden items lie between them.
    m_source->swap(m_proxy->mapToSource(m_proxy->index(row, 0)), m_proxy->mapToSource(m_proxy->index(other, 0)));
    // The current index follows the moved item, and the viewport repaint makes up for swap sending
    // no change signal.
    setCurrentIndex(m_proxy->index(other, 0));
    viewport()->update();
}

void TLstselFilterView::doActvBelow(QModelIndex const& index)
{
    const int row = index.row();
    const int count = m_proxy->rowCount();
    // With 5 rows and the index at row 2, the current becomes row 3; at the last row it becomes
    // row count-1; with a single row nothing changes.
    if (row + 1 < count)
        setCurrentIndex(m_proxy->index(row + 1, index.column()));
    else if (row > 0)
        setCurrentIndex(m_proxy->index(count - 1, index.column()));
}

// ---- display ----

TLstselFilterDisplay::TLstselFilterDisplay(QWidget* parent)
    : QWidget(parent)
    , m_view(nullptr)
{
    setupUi(this);
    m_view = new TLstselFilterView(this);
    // The view fills the form's central area with no margin.
    auto* layout = new QVBoxLayout(m_centeral);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    connect(m_pLEKeyword, &QLineEdit::textChanged, this, &TLstselFilterDisplay::slotFilter);
    connect(m_pBNCaseSensitive, &QCheckBox::stateChanged, this, &TLstselFilterDisplay::slotFilter);
    connect(m_view, &TLstselFilterView::sgnlDoubleClickedNotify, this, &TLstselFilterDisplay::sgnlDoubleClickedNotify);
}

void TLstselFilterDisplay::clear()
{
    TApplication* app = TApplication::inst();
    // Nothing is cleared without an application object or when the user declines.
    if (app && app->showCfmMsg(tr("Are you sure clear the items? del is not select!"), this))
        m_view->clear();
}

void TLstselFilterDisplay::slotFilter()
{
    // A keyword " ab " becomes "*ab*", matching any text that contains it; an empty keyword gives
    // "**", which matches every row.
    const QString pattern = QStringLiteral("*%1*").arg(m_pLEKeyword->text().trimmed());
    m_view->setFilterWildcard(pattern, m_pBNCaseSensitive->isChecked());
}

} // namespace NS_GvxClass
