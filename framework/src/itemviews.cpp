/*
 * Provides table and tree views that hand their input events to models built around them. Each
 * model takes its view as its QObject parent and finds that view again through the parent to read
 * the current index. setModel wires signals both ways: model requests to change the current index,
 * expand a node or scroll go to the view, and the view's current-change notices go back to the
 * model. The views pass Delete key presses, clicks and double clicks to model hooks, most of which
 * do nothing here. Header height is fixed from the font height and application scale, and column
 * widths and visibility can be copied to and from visibility records.
 */
#include <gvxclass/itemviews.h>

#include <gvxclass/application.h>
#include <gvxclass/dispatch.h>
#include <gvxclass/visibility.h>

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionHeader>

namespace NS_GvxClass {

namespace {

// Setting both the minimum and the maximum pins the header to one height, whatever its contents.
void fixHeaderHeight(QHeaderView* header, QWidget* widget)
{
    const int height = TTreeWidget::unifyHeadHeight(widget);
    header->setMinimumHeight(height);
    header->setMaximumHeight(height);
}

} // namespace

// ---- table model ----

TTableModel::TTableModel(TTableView* view)
    : QAbstractTableModel(view)
{
}

// Returns null when the model's parent is not an item view; currentIndex then yields an invalid
// index.
QAbstractItemView* TTableModel::view() const
{
    return qobject_cast<QAbstractItemView*>(QObject::parent());
}

QModelIndex TTableModel::currentIndex() const
{
    QAbstractItemView* v = view();
    return v ? v->currentIndex() : QModelIndex();
}

bool TTableModel::isValid(QModelIndex const& index) const
{
    // Requires a non-null model and checks the row against this model's row count, but checks
    // neither which model the index belongs to nor the column against columnCount.
    return index.row() >= 0 && index.column() >= 0 && index.model() && index.row() < rowCount(QModelIndex());
}

bool TTableModel::isValid(int row) const
{
    return row >= 0 && row < rowCount(QModelIndex());
}

// Marks the whole grid as changed so that views repaint every cell while selection and the current
// index survive. With no rows or no columns nothing is emitted, because index(rows - 1, ...) would
// be invalid.
void TTableModel::update()
{
    const int rows = rowCount(QModelIndex());
    const int columns = columnCount(QModelIndex());
    if (rows > 0 && columns > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
}

// A reset drops the view's current index, so the row and column are requested back through
// sgnlChgIndexRequest, which setModel connects to TTableView::setCurrentIndex.
void TTableModel::fresh(int row, int column)
{
    beginResetModel();
    endResetModel();
    emit sgnlChgIndexRequest(row, column);
    gvx_update_tool_factors(false);
}

void TTableModel::fresh(QModelIndex const& index)
{
    fresh(index.row(), index.column());
}

// Unlike fresh, this resets without asking for the current index back and without calling
// gvx_update_tool_factors.
void TTableModel::do_reset_action()
{
    beginResetModel();
    endResetModel();
}

// Empty hooks: the view calls them, and they act only where a subclass overrides them.
void TTableModel::currentChanged(QModelIndex const&) {}

// The only hook with a default action: every double click becomes sgnlMsDblClicked.
void TTableModel::doubleClicked(QMouseEvent*, QWidget*)
{
    emit sgnlMsDblClicked();
}

void TTableModel::clicked(QMouseEvent*, QWidget*) {}

void TTableModel::keyPressDel(QKeyEvent*) {}

void TTableModel::mousePressEvent(QMouseEvent*) {}

void TTableModel::mouseReleaseEvent(QMouseEvent*) {}

void TTableModel::mouseMoveEvent(QMouseEvent*) {}

// ---- tree model ----

TTreeModel::TTreeModel(TTreeView* view)
    : QAbstractItemModel(view)
{
}

QModelIndex TTreeModel::currentIndex() const
{
    auto* v = qobject_cast<QAbstractItemView*>(QObject::parent());
    return v ? v->currentIndex() : QModelIndex();
}

void TTreeModel::do_reset_action()
{
    beginResetModel();
    endResetModel();
}

// Refuses every drag by default, so TTreeView ignores drag entries unless a subclass overrides
// this.
bool TTreeModel::isDragEnterPermitted(QDragEnterEvent*) const
{
    return false;
}

// Same reset as TTableModel::fresh, but no current index is requested back.
void TTreeModel::fresh()
{
    beginResetModel();
    endResetModel();
    gvx_update_tool_factors(false);
}

// Header section clicks reach this through TTreeView::setModel, so clicking sorts nothing unless a
// subclass overrides it.
void TTreeModel::sort(int, Qt::SortOrder) {}

void TTreeModel::currentChanged(QModelIndex const&) {}

void TTreeModel::doubleClicked(QMouseEvent*, QWidget*)
{
    emit sgnlMsDblClicked();
}

void TTreeModel::clicked(QMouseEvent*, QWidget*) {}

void TTreeModel::keyPressDel(QKeyEvent*, TTreeView*) {}

// ---- table view ----

TTableView::TTableView(QWidget* parent)
    : QTableView(parent)
{
    // Editing starts on a double click or on any typed key.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The horizontal header shares the fixed height used by the tree views.
    fixHeaderHeight(horizontalHeader(), this);
}

TTableModel* TTableView::tableModel() const
{
    return qobject_cast<TTableModel*>(model());
}

void TTableView::setModel(TTableModel* model)
{
    // The base call runs first, so even a null model replaces the old one; for null, no signals
    // are wired.
    QTableView::setModel(model);
    if (!model)
        return;
    // A model's fresh thus restores the current cell by row and column through the int overload
    // below.
    connect(model, &TTableModel::sgnlChgIndexRequest, this, QOverload<int, int>::of(&TTableView::setCurrentIndex));
    connect(this, &TTableView::sgnlCrtChangedNotify, model, &TTableModel::currentChanged);
    connect(model, &TTableModel::sgnlVslRequest, this, &TTableView::slotVslRequest);
}

// An out-of-range row or column gives an invalid index, which clears the current cell.
void TTableView::setCurrentIndex(int row, int column)
{
    TTableModel* m = tableModel();
    if (!m)
        return;
    const QModelIndex index = m->index(row, column, QModelIndex());
    QTableView::setCurrentIndex(index);
    // The view reports no change for an invalid index: the model hears of it here.
    if (!m->isValid(index))
        emit sgnlCrtChangedNotify(index);
}

// Scrolls first, so the index is on screen when it becomes current.
void TTableView::slotVslRequest(QModelIndex const& index)
{
    scrollTo(index, QAbstractItemView::EnsureVisible);
    QTableView::setCurrentIndex(index);
}

void TTableView::currentChanged(QModelIndex const& current, QModelIndex const& previous)
{
    QTableView::currentChanged(current, previous);
    // Every current change, from mouse, keyboard or code, reaches the model through the connection
    // made in setModel.
    emit sgnlCrtChangedNotify(current);
}

void TTableView::keyPressEvent(QKeyEvent* event)
{
    // The model hears of Delete only after the view's default key handling has run.
    QTableView::keyPressEvent(event);
    if (event->key() == Qt::Key_Delete)
        if (TTableModel* m = tableModel())
            m->keyPressDel(event);
}

void TTableView::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
    TTableModel* m = tableModel();
    if (!m)
        return;
    // A click below the last row or beyond the last column yields an index that isValid rejects;
    // making it current clears the selection cursor instead of keeping a stale cell.
    const QModelIndex index = indexAt(event->pos());
    if (!m->isValid(index))
        QTableView::setCurrentIndex(index);
    // Both hooks run after the base press handling, so the model's currentIndex already reflects
    // the click.
    m->clicked(event, this);
    m->mousePressEvent(event);
}

void TTableView::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    if (TTableModel* m = tableModel())
        m->mouseReleaseEvent(event);
}

void TTableView::mouseMoveEvent(QMouseEvent* event)
{
    QTableView::mouseMoveEvent(event);
    if (TTableModel* m = tableModel())
        m->mouseMoveEvent(event);
}

void TTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (TTableModel* m = tableModel())
        m->doubleClicked(event, this);
}

// ---- tree view ----

TTreeView::TTreeView(QWidget* parent, bool sortable)
    : QTreeView(parent)
{
    // Without sortable, header sections are not made clickable here and sorting stays off.
    if (sortable) {
        header()->setSectionsClickable(true);
        setSortingEnabled(true);
    }
    fixHeaderHeight(header(), this);
}

// One record entry is read per header section, so the record must answer for every column index;
// record must not be null.
void TTreeView::loadVisibility(TTreeViewVisibility const* record)
{
    for (int i = 0; i < header()->count(); ++i) {
        setColumnWidth(i, record->getWidth(i));
        setColumnHidden(i, !record->isVisible(i));
    }
}

// Only visible columns have their width written, so a hidden column keeps the width last recorded
// for it.
void TTreeView::fillVisibility(TTreeViewVisibility* record) const
{
    for (int i = 0; i < header()->count(); ++i) {
        const bool visible = !isColumnHidden(i);
        if (visible)
            record->setWidth(i, columnWidth(i));
        record->setVisible(i, visible);
    }
}

TTreeModel* TTreeView::treeModel() const
{
    return qobject_cast<TTreeModel*>(model());
}

void TTreeView::setModel(TTreeModel* model)
{
    QTreeView::setModel(model);
    if (!model)
        return;
    connect(model, &TTreeModel::sgnlChgIndexRequest, this,
            QOverload<QModelIndex const&>::of(&QAbstractItemView::setCurrentIndex));
    connect(model, &TTreeModel::sgnlExpandRequest, this, QOverload<QModelIndex const&, bool>::of(&TTreeView::expand));
    connect(this, &TTreeView::sgnlCrtChangedNotify, model, &TTreeModel::currentChanged);
    // Any header click calls the model's sort with the clicked column; the connection is tied to
    // the model and ends when the model is destroyed.
    connect(header(), &QHeaderView::sectionClicked, model, [model](int column) { model->sort(column); });
}

void TTreeView::expand(QModelIndex const& index, bool expand)
{
    setExpanded(index, expand);
}

void TTreeView::currentChanged(QModelIndex const& current, QModelIndex const& previous)
{
    QTreeView::currentChanged(current, previous);
    emit sgnlCrtChangedNotify(current);
}

void TTreeView::keyPressEvent(QKeyEvent* event)
{
    QTreeView::keyPressEvent(event);
    if (event->key() == Qt::Key_Delete)
        if (TTreeModel* m = treeModel())
            m->keyPressDel(event, this);
}

void TTreeView::mousePressEvent(QMouseEvent* event)
{
    QTreeView::mousePressEvent(event);
    const QModelIndex index = indexAt(event->pos());
    // A press on empty space clears the current index; unlike the table view, any valid index
    // counts here.
    if (!index.isValid())
        QTreeView::setCurrentIndex(index);
    if (TTreeModel* m = treeModel())
        m->clicked(event, this);
}

void TTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    if (TTreeModel* m = treeModel())
        m->doubleClicked(event, this);
}

void TTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    TTreeModel* m = treeModel();
    // The model alone decides; with no model, every drag is ignored.
    if (m && m->isDragEnterPermitted(event))
        event->accept();
    else
        event->ignore();
}

void TTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    // Every move is accepted, and the current index follows the cursor, becoming invalid over
    // empty space.
    event->accept();
    QTreeView::setCurrentIndex(indexAt(event->pos()));
}

// ---- item widgets ----

TTreeWidget::TTreeWidget(QWidget* parent)
    : QTreeWidget(parent)
{
    // Same fixed header height as TTableView and TTreeView.
    fixHeaderHeight(header(), this);
}

void TTreeWidget::loadVisibility(TTreeWidgetVisibility const* record)
{
    // Uses columnCount rather than the header's count; otherwise it behaves like
    // TTreeView::loadVisibility.
    for (int i = 0; i < columnCount(); ++i) {
        setColumnWidth(i, record->getWidth(i));
        setColumnHidden(i, !record->isVisible(i));
    }
}

void TTreeWidget::fillVisibility(TTreeWidgetVisibility* record) const
{
    for (int i = 0; i < columnCount(); ++i) {
        const bool visible = !isColumnHidden(i);
        if (visible)
            record->setWidth(i, columnWidth(i));
        record->setVisible(i, visible);
    }
}

int TTreeWidget::unifyHeadHeight(QWidget* widget)
{
    // Example: a 13-pixel font height at scale 1.0 gives 20.8, cut to 20; at scale 1.5 it gives
    // 31.2, cut to 31.
    return static_cast<int>(widget->fontMetrics().height() * 1.6 * TApplication::scaleVal());
}

TListWidget::TListWidget(QWidget* parent)
    : QListWidget(parent)
{
}

// Only widens sections whose title does not fit and never narrows one; hidden sections are
// skipped, and header->model() must not be null.
void fitSectionsToTitles(QHeaderView* header)
{
    // Measured with the style the header is drawn in (a style sheet's
    // padding included) and in the section's own font where it has one;
    // unlike the header's own hint, without room for a sort arrow or a bold
    // font the title is not drawn with.
    header->ensurePolished();
    QStyleOptionHeader option;
    option.initFrom(header);
    option.orientation = header->orientation();
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        option.section = section;
        option.text = header->model()->headerData(section, header->orientation()).toString();
        const QVariant font = header->model()->headerData(section, header->orientation(), Qt::FontRole);
        // When FontRole holds no font, the header's own font is used for measuring.
        option.fontMetrics = QFontMetrics(font.canConvert<QFont>() ? font.value<QFont>() : header->font());
        const int needed =
            header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
        // A section already wide enough keeps its size.
        if (header->sectionSize(section) < needed)
            header->resizeSection(section, needed);
    }
}

} // namespace NS_GvxClass
