/*
 * Lets the user edit one enum property: its name, its default text and a table of integer keys
 * with display texts. TTMdata keeps its own heap copies of the property's entries in m_rows, and
 * the property itself is only changed when accept writes those copies back. TTVdata is the table
 * view over that model; it forwards add, delete, sort and clear, passing itself as the parent for
 * any message box. TEnumEditControl puts the table beside the name and default fields and wires
 * the four icon buttons to it. TEnumEditDialog edits a property in place, and the control's state
 * reaches that property only when the user presses OK.
 */
#include <bexwall/enumeditcontrol.h>

#include "dbedit_p.h"

#include <gvxclass/application.h>
#include <gvxclass/pixmapbutton.h>
#include <quillon/imgconvert.h>

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace NS_CANDriver {

// Derives three pixmaps from one resource base name: "<icon>_black" for normal, "<icon>" for
// pressed and "<icon>_black_dis" for inactive, so "add" loads add_black, add and add_black_dis.
void decorateIconButton(NS_GvxClass::TPixmapPushButton* button, QString const& icon)
{
    using NS_UTLib::TImgConvert;
    button->setPixmapActvNormal(TImgConvert::buildPixmapFrmQRC(icon + "_black"));
    button->setPixmapActvPress(TImgConvert::buildPixmapFrmQRC(icon));
    button->setPixmapInavUnify(TImgConvert::buildPixmapFrmQRC(icon + "_black_dis"));
    button->setBackground(Qt::transparent);
    button->setHighlight(NS_GvxClass::TApplication::unifyColorOfHighlight());
}

namespace N_EnumEditDialog {

// The model owns a copy of each entry, so edits never touch the property until accept; rows start
// in ascending key order.
TTMdata::TTMdata(REnumProperty const& property, QObject* parent)
    : QAbstractTableModel(parent)
{
    // Keys are sorted explicitly, so the first row order does not depend on how the entries
    // container iterates.
    QList<long long> keys = property.entries.keys();
    std::sort(keys.begin(), keys.end());
    for (long long key : keys)
        m_rows.append(new RValData(*property.entries.value(key)));
}

TTMdata::~TTMdata()
{
    deleteRows();
}

// Frees every owned copy and empties the list; callers that must keep views consistent wrap this
// in a model reset.
void TTMdata::deleteRows()
{
    qDeleteAll(m_rows);
    m_rows.clear();
}

// Reloads the rows from another property inside a reset; unlike the constructor it keeps the
// container's iteration order and does not sort by key.
void TTMdata::syncTo(REnumProperty const& property, QWidget*)
{
    beginResetModel();
    deleteRows();
    for (RValData const* entry : property.entries)
        m_rows.append(new RValData(*entry));
    endResetModel();
}

// Replaces the property's entries completely: the old entry objects are freed, then one fresh copy
// of each row is inserted under the row's current key.
void TTMdata::accept(REnumProperty* property, QWidget*) const
{
    qDeleteAll(property->entries);
    property->entries.clear();
    for (RValData const* row : m_rows) {
        long long const key = row->val.value_i64();
        // If two rows share a key, the earlier copy is freed here and the last row with that key
        // is the one kept.
        delete property->entries.value(key);
        property->entries.insert(key, new RValData(*row));
    }
}

// Picks the smallest non-negative key no row uses (keys 0, 1 and 3 give 2), inserts an empty-text
// row after the current row or at the end, and returns its index so the view can make it current.
QModelIndex TTMdata::add(QModelIndex const& current, QWidget*)
{
    long long key = 0;
    auto used = [this](long long k) {
        return std::any_of(m_rows.begin(), m_rows.end(), [k](RValData* r) { return r->val.value_i64() == k; });
    };
    while (used(key))
        ++key;
    // With no valid current row the new row is appended: for 4 rows it goes in at row 4.
    int const row = current.isValid() ? current.row() + 1 : m_rows.size();
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(row, new RValData(key, QString()));
    endInsertRows();
    return index(row, 0);
}

QModelIndex TTMdata::del(QModelIndexList const& indexes, QWidget* parent)
{
    // Only the first index is checked; an empty list or an invalid current index shows the
    // selection error and changes nothing.
    if (indexes.isEmpty() || !indexes.first().isValid()) {
        showPlainError(tr("select item first!"), parent);
        return QModelIndex();
    }
    QList<int> const rows = rowsHighestFirst(indexes);
    for (int row : rows) {
        beginRemoveRows(QModelIndex(), row, row);
        delete m_rows.takeAt(row);
        endRemoveRows();
    }
    if (m_rows.isEmpty())
        return QModelIndex();
    // The next current row is the first listed row, clamped to the new last row: deleting row 4 of
    // 5 leaves 4 rows and returns row 3.
    return index(std::min(rows.first(), m_rows.size() - 1), 0);
}

// Stable sort, so rows with equal keys keep their relative order; a reset is used because every
// row may move.
void TTMdata::sort(QWidget*)
{
    beginResetModel();
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](RValData* a, RValData* b) { return a->val.value_i64() < b->val.value_i64(); });
    endResetModel();
}

// Returns true only after the rows are actually deleted, which lets the view drop its current
// index; it returns false if the table is already empty or the user declines.
bool TTMdata::clear(QWidget* parent)
{
    if (m_rows.isEmpty())
        return false;
    if (!askConfirm(tr("Are you sure to all enum items?"), parent))
        return false;
    beginResetModel();
    deleteRows();
    endResetModel();
    return true;
}

// Each index carries its row's RValData pointer, which data and setData read back; only columns 0
// and 1 exist.
QModelIndex TTMdata::index(int row, int column, QModelIndex const& parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= 2)
        return QModelIndex();
    return createIndex(row, column, m_rows.at(row));
}

int TTMdata::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int TTMdata::columnCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TTMdata::data(QModelIndex const& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    auto const* entry = static_cast<RValData const*>(index.internalPointer());
    // Column 0 shows the key as formatted value text, and column 1 shows the display text.
    return index.column() == 0 ? entry->val.getValText() : entry->text;
}

// Column 1 takes any text. Column 0 parses the text into a typed value and rejects parse errors,
// non-integer types and keys held by another row, showing an error and keeping the old key. It
// still emits dataChanged and returns true, so the view redraws the key that was kept.
bool TTMdata::setData(QModelIndex const& index, QVariant const& value, int)
{
    if (!index.isValid())
        return false;
    auto* entry = static_cast<RValData*>(index.internalPointer());
    if (index.column() == 1) {
        entry->text = value.toString();
    } else {
        NS_GvxClass::TFmtVal typed;
        QString const error = typed.retvInfoFrmText(value.toString());
        if (!error.isEmpty()) {
            showPlainError(error);
        } else if (!typed.isIntType()) {
            showPlainError(tr("key must be int type!"));
        } else {
            long long const key = typed.value_i64();
            // A row's own key is not a clash, so re-entering key 3 on the row that already holds 3
            // passes.
            bool const taken =
                key != entry->val.value_i64() &&
                std::any_of(m_rows.begin(), m_rows.end(), [key](RValData* r) { return r->val.value_i64() == key; });
            if (taken)
                showPlainError(QString("%1(%2)!").arg(tr("THE SAME VENUM ITEM HAS EXISTED"), typed.getValText()));
            else
                entry->val = typed;
        }
    }
    emit dataChanged(index, index);
    return true;
}

QVariant TTMdata::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    return section == 0 ? tr("key") : tr("display textual");
}

Qt::ItemFlags TTMdata::flags(QModelIndex const&) const
{
    // Every cell is editable, including the key column.
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

TIDdata::TIDdata(QObject* parent)
    : QItemDelegate(parent)
{
}

void TIDdata::paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const
{
    QItemDelegate::paint(painter, option, index);
}

// A plain line edit for both columns; installing the delegate as event filter lets QItemDelegate
// commit or close the editor on Enter, Escape and focus loss.
QWidget* TIDdata::createEditor(QWidget* parent, QStyleOptionViewItem const&, QModelIndex const&) const
{
    auto* editor = new QLineEdit(parent);
    editor->installEventFilter(const_cast<TIDdata*>(this));
    return editor;
}

void TIDdata::setEditorData(QWidget* editor, QModelIndex const& index) const
{
    static_cast<QLineEdit*>(editor)->setText(index.data(Qt::DisplayRole).toString());
}

void TIDdata::setModelData(QWidget* editor, QAbstractItemModel* model, QModelIndex const& index) const
{
    // The text is trimmed before setData, so surrounding spaces never reach key parsing or the
    // stored display text.
    model->setData(index, static_cast<QLineEdit*>(editor)->text().trimmed(), Qt::EditRole);
}

void TIDdata::updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option, QModelIndex const&) const
{
    editor->setGeometry(option.rect);
}

// The view creates and parents its own model; single selection of single cells means del only ever
// gets the current cell.
TTVdata::TTVdata(REnumProperty const& property, QWidget* parent)
    : QTableView(parent)
    , m_model(new TTMdata(property, this))
{
    setModel(m_model);
    setItemDelegate(new TIDdata(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    horizontalHeader()->setStretchLastSection(true);
}

void TTVdata::add()
{
    setCurrentIndex(m_model->add(currentIndex(), this));
}

void TTVdata::del()
{
    setCurrentIndex(m_model->del({currentIndex()}, this));
}

void TTVdata::sort()
{
    m_model->sort(this);
    // The current index is cleared because the model reset in sort invalidates it.
    setCurrentIndex(QModelIndex());
}

void TTVdata::clear()
{
    if (m_model->clear(this))
        setCurrentIndex(QModelIndex());
}

void TTVdata::syncTo(REnumProperty const& property)
{
    m_model->syncTo(property, this);
}

void TTVdata::accept(REnumProperty* property)
{
    m_model->accept(property, this);
}

void TTVdata::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
    // After the base handling, a click on a cell makes it current; a click on empty space leaves
    // the current index unchanged.
    QModelIndex const under = indexAt(event->pos());
    if (under.isValid())
        setCurrentIndex(under);
}

void TTVdata::keyPressEvent(QKeyEvent* event)
{
    QTableView::keyPressEvent(event);
    // Delete removes the current row; with no current row, del reports the selection error
    // instead.
    if (event->key() == Qt::Key_Delete)
        del();
}

} // namespace N_EnumEditDialog

TEnumEditControl::TEnumEditControl(QWidget* parent)
    : QWidget(parent)
{
}

// Must run once before syncTo or accept, because m_table is created here. The table fills m_group
// with no margins, and each icon button is connected to the matching table slot.
void TEnumEditControl::initial(NS_UTLib::N_TextDisplay::REnumProperty const& property)
{
    setupUi(this);
    m_table = new N_EnumEditDialog::TTVdata(property, m_group);
    auto* layout = new QVBoxLayout(m_group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    m_pLEName->setText(property.name);
    m_pLEDefault->setText(property.defaultText);
    decorateIconButton(m_pBNAdd, "add");
    decorateIconButton(m_pBNCsort, "sort_inc");
    decorateIconButton(m_pBNDel, "delete");
    decorateIconButton(m_pBNClear, "clear");
    connect(m_pBNAdd, &NS_GvxClass::TPixmapPushButton::clicked, m_table, &N_EnumEditDialog::TTVdata::add);
    connect(m_pBNCsort, &NS_GvxClass::TPixmapPushButton::clicked, m_table, &N_EnumEditDialog::TTVdata::sort);
    connect(m_pBNDel, &NS_GvxClass::TPixmapPushButton::clicked, m_table, &N_EnumEditDialog::TTVdata::del);
    connect(m_pBNClear, &NS_GvxClass::TPixmapPushButton::clicked, m_table, &N_EnumEditDialog::TTVdata::clear);
}

// Reloads the table and both text fields from the given property.
void TEnumEditControl::syncTo(NS_UTLib::N_TextDisplay::REnumProperty const& property)
{
    m_table->syncTo(property);
    m_pLEName->setText(property.name);
    m_pLEDefault->setText(property.defaultText);
}

// Writes the entries first, then the trimmed name and default text.
void TEnumEditControl::accept(NS_UTLib::N_TextDisplay::REnumProperty* property)
{
    m_table->accept(property);
    property->name = m_pLEName->text().trimmed();
    property->defaultText = m_pLEDefault->text().trimmed();
}

// The control is created without a parent, and adding it to the layout reparents it into m_group;
// the property pointer is kept so accept can write to it later.
TEnumEditDialog::TEnumEditDialog(NS_UTLib::N_TextDisplay::REnumProperty* property, QWidget* parent)
    : TFlessDialog(parent)
    , m_property(property)
    , m_control(new TEnumEditControl)
{
    setupUi(this);
    auto* layout = new QVBoxLayout(m_group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_control);
    m_control->initial(*property);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &TEnumEditDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &TEnumEditDialog::reject);
}

void TEnumEditDialog::accept()
{
    // Only OK writes the control's state into the property; reject leaves the property exactly as
    // it was.
    m_control->accept(m_property);
    TFlessDialog::accept();
}

} // namespace NS_CANDriver
