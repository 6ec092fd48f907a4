/*
 * Edits where items sit in a block of bytes. A dialog shows a table of items (name, byte position,
 * bit position, length) and a grid of bytes by eight bits, coloured by the items occupying each
 * bit. TAdjData owns the TPosData copies and keeps an occupancy map from absolute bit to item
 * indexes; hashAdjust must run after any position change and before the grid paints. Table edits
 * rebuild the map and repaint the grid, and dragging in the grid moves an item through two shared
 * mouse states, TATN_NONE and TATN_MOVE. Signals receive the changes on accept, and moves also
 * reach them at once when applyAtOnce is set.
 */
#include <gvxclass/posadjust.h>

#include <gvxclass/application.h>
#include <quillon/color.h>
#include <quillon/datadetail.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <qdrawutil.h>

#include <algorithm>

namespace NS_GvxClass {
namespace N_PosAdjust {

namespace {

// The value an editor showed when it opened; unchanged editors commit nothing.
const char* const kShownProperty = "posadjust_shown";

QList<int> sortedItems(QSet<int> const& items)
{
    QList<int> sorted = items.values();
    // A set's order is unspecified, so the indexes are sorted to give each cell's stripes a fixed
    // top-to-bottom order by item index.
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

void drawFrame(QPainter* painter, QRect const& rect, QColor const& color)
{
    QPalette palette;
    // The frame's light and dark edges are derived from the item colour, using lighter(150) and
    // darker(200).
    palette.setColor(QPalette::Light, color.lighter(150));
    palette.setColor(QPalette::Dark, color.darker(200));
    palette.setColor(QPalette::Mid, color);
    // Two pixels of frame and two of mid line, with no fill, so the colour already painted in the
    // cell stays visible inside.
    qDrawShadeRect(painter, rect, palette, false, 2, 2, nullptr);
}

void showError(QString const& message)
{
    if (TApplication* app = TApplication::inst())
        app->showErrMsg(message, NS_UTLib::TMsgBox::MSG_PLAIN);
}

} // namespace

QColor colorOfItem(int item)
{
    QList<QColor> const& colors = NS_UTLib::TColor::sc_listOfColor;
    // Colours repeat by index: with 10 colours, item 12 gets colour 2. A negative item or an empty
    // colour list gives an invalid QColor.
    return colors.isEmpty() || item < 0 ? QColor() : colors.at(item % colors.size());
}

// ---- items ----

TPosData::TPosData(NS_UTLib::IDataDetail* signal)
    : name(signal->getName())
    , bytePos(signal->getBytePos())
    , bitPos(signal->getBitPos())
    , len(signal->getLen())
    , signal(signal)
{
}

NS_UTLib::TByteOrder const* TPosData::byteOrder() const
{
    // A non-zero byte order from the signal selects the msb order, and zero selects the lsb order;
    // both are returned by getInst.
    if (signal->getByteOrder() != 0)
        return NS_UTLib::TByteOrder_msb::getInst();
    return NS_UTLib::TByteOrder_lsb::getInst();
}

void TPosData::accept() const
{
    // All four fields are written back to the signal, the name included, and nothing is
    // range-checked here.
    signal->setName(name);
    signal->setBytePos(bytePos);
    signal->setBitPos(bitPos);
    signal->setLen(len);
}

TAdjData::TAdjData(int byteLength, bool byteLengthFixed)
    : byteLength(byteLength)
    , byteLengthFixed(byteLengthFixed)
    , applyAtOnce(false)
{
}

TAdjData::~TAdjData()
{
    // The list owns its items: they are deleted with it, and cleanup deletes them and empties the
    // list.
    qDeleteAll(*this);
}

void TAdjData::cleanup()
{
    qDeleteAll(*this);
    clear();
}

void TAdjData::hashAdjust()
{
    // Rebuilt from scratch each time. Every bit of every item is mapped to its absolute position
    // through the item's byte order, and the item's index is added to that position's set. The
    // stored indexes are list positions, so they only hold until the list next changes.
    occupancy.clear();
    for (int k = 0; k < size(); ++k) {
        TPosData const* item = at(k);
        NS_UTLib::TByteOrder const* order = item->byteOrder();
        for (int i = 0; i < item->len; ++i)
            occupancy[order->getAbsPos(item->bytePos, item->bitPos, i)].insert(k);
    }
}

QSet<int> TAdjData::getPosDataIndex(int absBit) const
{
    // Returns an empty set for a bit that no item covers.
    return occupancy.value(absBit);
}

void TAdjData::accept()
{
    for (TPosData const* item : qAsConst(*this))
        item->accept();
}

// ---- item table ----

TTMPosAdjust::TTMPosAdjust(TAdjData* data, TTableView* view)
    : TTableModel(view)
    , m_data(data)
{
}

int TTMPosAdjust::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : m_data->size();
}

int TTMPosAdjust::columnCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QModelIndex TTMPosAdjust::index(int row, int column, QModelIndex const& parent) const
{
    // An index carries its item's pointer, so an out-of-range row or column yields an invalid
    // index rather than a bad pointer.
    if (parent.isValid() || row < 0 || row >= m_data->size() || column < 0 || column >= 4)
        return QModelIndex();
    return createIndex(row, column, m_data->at(row));
}

QVariant TTMPosAdjust::data(QModelIndex const& index, int role) const
{
    if (role != Qt::DisplayRole || !isValid(index))
        return QVariant();
    TPosData const* item = m_data->at(index.row());
    switch (index.column()) {
    case 0: return item->name;
    case 1: return item->bytePos;
    case 2: return item->bitPos;
    case 3: return item->len;
    default: return QVariant();
    }
}

QVariant TTMPosAdjust::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // Row headers number items from 1 and are drawn in the item's grid colour, which ties each
        // table row to its stripes in the grid.
        if (role == Qt::DisplayRole)
            return section + 1;
        if (role == Qt::ForegroundRole)
            return colorOfItem(section);
        return QVariant();
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return tr("name");
    case 1: return tr("BytePos(0~%1").arg(1023);
    case 2: return tr("BitPos(0~7)");
    case 3: return tr("Len(1~32 bits)");
    default: return QVariant();
    }
}

Qt::ItemFlags TTMPosAdjust::flags(QModelIndex const& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

bool TTMPosAdjust::setData(QModelIndex const& index, QVariant const& value, int role)
{
    if (role != Qt::EditRole || !isValid(index))
        return false;
    TPosData* item = m_data->at(index.row());
    switch (index.column()) {
    // A name change returns at once, without dataChanged or sgnlChgNotify, because the grid draws
    // no names and its map does not depend on them.
    case 0: item->name = value.toString().trimmed(); return true;
    case 1: item->bytePos = value.toInt(); break;
    case 2: item->bitPos = value.toInt(); break;
    case 3: item->len = value.toInt(); break;
    // Columns other than the four known ones are accepted and ignored.
    default: return true;
    }
    emit dataChanged(index, index);
    // Position and length edits notify the view, then emit sgnlChgNotify, which the dialog routes
    // to the grid so the occupancy map is rebuilt.
    emit sgnlChgNotify();
    return true;
}

void TTMPosAdjust::currentChanged(QModelIndex const& current)
{
    // Sends -1 when the new current index is invalid, so the grid then emphasizes no item.
    emit sgnlEmpItemRequest(isValid(current) ? current.row() : -1);
}

TIDPosAdjust::TIDPosAdjust(QObject* parent)
    : QItemDelegate(parent)
{
}

QWidget* TIDPosAdjust::createEditor(QWidget* parent, QStyleOptionViewItem const&, QModelIndex const& index) const
{
    QWidget* editor = nullptr;
    if (index.column() == 0) {
        editor = new QLineEdit(parent);
    } else {
        auto* spin = new QSpinBox(parent);
        switch (index.column()) {
        // The spin box ranges match the headers: byte 0 to 1023, bit 0 to 7, length 1 to 32.
        case 1: spin->setRange(0, 1023); break;
        case 2: spin->setRange(0, 7); break;
        default: spin->setRange(1, 32); break;
        }
        editor = spin;
    }
    // The delegate filters the editor's events, which lets QItemDelegate commit or close the
    // editor on Enter, Tab, Escape and loss of focus.
    editor->installEventFilter(const_cast<TIDPosAdjust*>(this));
    return editor;
}

void TIDPosAdjust::setEditorData(QWidget* editor, QModelIndex const& index) const
{
    const QVariant value = index.data(Qt::DisplayRole);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(value.toString());
        line->setProperty(kShownProperty, line->text());
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        spin->setValue(value.toInt());
        // What the spin box shows may be the stored value cut to its range.
        spin->setProperty(kShownProperty, spin->value());
    }
}

void TIDPosAdjust::setModelData(QWidget* editor, QAbstractItemModel* model, QModelIndex const& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        if (line->text() != line->property(kShownProperty).toString())
            model->setData(index, line->text(), Qt::EditRole);
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        // interpretText takes in digits that were typed but not yet confirmed, so the value
        // compared is the one the user sees.
        spin->interpretText();
        // Only a changed value is written, so opening and closing an editor alone never emits
        // sgnlChgNotify.
        if (spin->value() != spin->property(kShownProperty).toInt())
            model->setData(index, spin->value(), Qt::EditRole);
    }
}

void TIDPosAdjust::updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option, QModelIndex const&) const
{
    editor->setGeometry(option.rect);
}

// ---- mouse states ----

TMsATN::~TMsATN() = default;

TATN_NONE* TATN_NONE::getInst()
{
    // A function-local static created on first use. Every grid shares this instance, and the same
    // holds for TATN_MOVE.
    static TATN_NONE inst;
    return &inst;
}

void TATN_NONE::mousePress(QMouseEvent* event, TTMGrid* grid)
{
    // Only a left press on a valid cell can start a move.
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex cell = grid->view()->indexAt(event->pos());
    if (!grid->isValid(cell))
        return;
    const QSet<int> items = grid->adjData()->getPosDataIndex(TTMGrid::getAbsPos(cell));
    int item = -1;
    // The item to move is the only one on that bit, or, where items overlap, the emphasized item
    // when it is among them. Otherwise an error box is shown and nothing moves; a bit that no item
    // covers starts nothing.
    if (items.size() == 1) {
        item = *items.begin();
    } else if (items.size() > 1) {
        if (!items.contains(grid->emphasized())) {
            showError(QObject::tr("more than 1 item overlap,if you what to adjust the postion,please select the item "
                                  "on the view above as current item!"));
            return;
        }
        item = grid->emphasized();
    }
    if (item < 0)
        return;
    // The state switches before setOrgIndex, so the refresh that setOrgIndex requests already uses
    // the move state.
    grid->setState(TATN_MOVE::getInst());
    TATN_MOVE::getInst()->setOrgIndex(cell, item, grid);
}

TATN_MOVE* TATN_MOVE::getInst()
{
    static TATN_MOVE inst;
    return &inst;
}

void TATN_MOVE::setOrgIndex(QModelIndex const& origin, int item, TTMGrid* grid)
{
    m_origin = origin;
    m_current = origin;
    m_item = item;
    // A zero offset previews the item where it currently is.
    freshHash(0, 0, grid->adjData());
    grid->fresh(m_origin);
}

void TATN_MOVE::adjustToNormal(int& bytePos, int& bitPos, TPosData const* item) const
{
    NS_UTLib::TByteOrder const* order = item->byteOrder();
    // A drag changes the bit by at most 7, and bitPos starts between 0 and 7, so the sum lies
    // between -7 and 14 and one byte of carry is enough. For example, -3 becomes 5 and 10 becomes
    // 2, with the byte moved by the amount the order gives for each case.
    if (bitPos < 0) {
        bitPos += 8;
        bytePos += order->getPlusByteWhenBitPosLessThanZero();
    } else if (bitPos > 7) {
        bitPos %= 8;
        bytePos += order->getPlusByteWhenBitPosMoreThanEight();
    }
}

void TATN_MOVE::freshHash(int byteOffset, int bitOffset, TAdjData const* data)
{
    m_preview.clear();
    // An out-of-range item leaves the preview empty.
    if (m_item < 0 || m_item >= data->size())
        return;
    TPosData const* item = data->at(m_item);
    int bytePos = item->bytePos + byteOffset;
    int bitPos = item->bitPos + bitOffset;
    adjustToNormal(bytePos, bitPos, item);
    NS_UTLib::TByteOrder const* order = item->byteOrder();
    for (int i = 0; i < item->len; ++i)
        m_preview.insert(order->getAbsPos(bytePos, bitPos, i));
}

void TATN_MOVE::mousePress(QMouseEvent*, TTMGrid* grid)
{
    // Any press during a move cancels it: the state returns to none and the item stays where it
    // was.
    grid->setState(TATN_NONE::getInst());
    grid->fresh(m_origin);
}

void TATN_MOVE::mouseMove(QMouseEvent* event, TTMGrid* grid)
{
    const QModelIndex cell = grid->view()->indexAt(event->pos());
    // Movement within the same cell is ignored, so the preview is rebuilt only when the cell
    // changes.
    if (!grid->isValid(cell) || (cell.row() == m_current.row() && cell.column() == m_current.column()))
        return;
    m_current = cell;
    // Rows are bytes, so the row difference is the byte offset. Columns run from bit 7 down to bit
    // 0, so moving right lowers the bit: moving from column 2 to column 5 gives a bit offset of
    // -3.
    freshHash(m_current.row() - m_origin.row(), m_origin.column() - m_current.column(), grid->adjData());
    grid->fresh(m_current);
}

void TATN_MOVE::mouseRelease(QMouseEvent* event, TTMGrid* grid)
{
    // The state returns to none before anything is checked, so an error box shown below leaves the
    // grid ready for a new press.
    grid->setState(TATN_NONE::getInst());
    TAdjData* data = grid->adjData();
    // Only a left release applies the move, and only while the item index still lies within the
    // list.
    if (event->button() == Qt::LeftButton && m_item >= 0 && m_item < data->size()) {
        TPosData* item = data->at(m_item);
        int bytePos = item->bytePos + m_current.row() - m_origin.row();
        int bitPos = item->bitPos + m_origin.column() - m_current.column();
        adjustToNormal(bytePos, bitPos, item);
        NS_UTLib::TByteOrder const* order = item->byteOrder();
        // Both ends are checked because the byte order decides which end is lower. With byteLength
        // at 8, every absolute bit must stay between 0 and 63.
        const int first = order->getAbsPos(bytePos, bitPos, 0);
        const int last = order->getAbsPos(bytePos, bitPos, qMax(item->len - 1, 0));
        if (qMin(first, last) < 0)
            showError(QObject::tr("Layout has excced the byte lowest pos!"));
        else if (qMax(first, last) >= data->byteLength * 8)
            showError(QObject::tr("Layout has excced the byte highest pos!"));
        else
            grid->setAdjResult(bytePos, bitPos, item);
    }
    grid->fresh(m_origin);
}

void TATN_MOVE::drawAdjust(QPainter* painter, QStyleOptionViewItem const& option, int absBit, TTMGrid const*) const
{
    // The preview frame marks the bits the item would cover if dropped at the cursor's cell, drawn
    // in the item's colour.
    if (m_preview.contains(absBit))
        drawFrame(painter, option.rect, colorOfItem(m_item));
}

// ---- grid ----

TTMGrid::TTMGrid(TAdjData* data, TTableView* view)
    : TTableModel(view)
    , m_data(data)
    , m_emphasized(-1)
    , m_state(TATN_NONE::getInst())
    , m_zeroBased(true)
{
}

int TTMGrid::rowCount(QModelIndex const& parent) const
{
    // One row per byte; a negative byteLength gives no rows.
    return parent.isValid() ? 0 : qMax(m_data->byteLength, 0);
}

int TTMGrid::columnCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : 8;
}

QModelIndex TTMGrid::index(int row, int column, QModelIndex const& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= 8)
        return QModelIndex();
    return createIndex(row, column);
}

QVariant TTMGrid::data(QModelIndex const&, int) const
{
    // Cells hold no data, because TIDGrid draws every cell through paint.
    return QVariant();
}

QVariant TTMGrid::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Byte headers count from 0 or from 1, as setBytePosZeroBasing chose. Column headers run from
    // bit 7 at the left down to bit 0.
    if (orientation == Qt::Vertical)
        return tr("byte %1").arg(m_zeroBased ? section : section + 1);
    return tr("bit %1").arg(7 - section);
}

Qt::ItemFlags TTMGrid::flags(QModelIndex const& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void TTMGrid::mousePressEvent(QMouseEvent* event)
{
    // Mouse events go to the current state object, which may replace m_state before the next event
    // arrives.
    m_state->mousePress(event, this);
}

void TTMGrid::mouseReleaseEvent(QMouseEvent* event)
{
    m_state->mouseRelease(event, this);
}

void TTMGrid::mouseMoveEvent(QMouseEvent* event)
{
    m_state->mouseMove(event, this);
}

int TTMGrid::getAbsPos(QModelIndex const& index)
{
    // Eight bits per byte with bit 7 in column 0: row 2, column 0 gives 23, and row 2, column 7
    // gives 16.
    return index.row() * 8 - index.column() + 7;
}

void TTMGrid::paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const
{
    const int absBit = getAbsPos(index);
    const QList<int> items = sortedItems(m_data->getPosDataIndex(absBit));
    const QRect rect = option.rect;
    // One item fills the whole cell. Several items split it into equal horizontal stripes in index
    // order, so three items in a 30 pixel cell get 10 pixels each. The state's shouldDraw may skip
    // an item and leave its stripe unpainted.
    if (items.size() == 1) {
        if (m_state->shouldDraw(items.first()))
            painter->fillRect(rect, colorOfItem(items.first()));
    } else if (items.size() > 1) {
        const double stripe = double(rect.height()) / items.size();
        for (int l = 0; l < items.size(); ++l) {
            if (!m_state->shouldDraw(items.at(l)))
                continue;
            painter->fillRect(QRect(rect.left(), rect.top() + int(l * stripe), rect.width(), int(stripe)),
                              colorOfItem(items.at(l)));
        }
    }
    // The emphasized item gets a raised frame on each bit it covers, as long as the state allows
    // it.
    if (items.contains(m_emphasized) && m_state->shouldDrawEmp())
        drawFrame(painter, rect, colorOfItem(m_emphasized));
    // The state's own overlay is drawn next, and the bit number goes on top of everything.
    m_state->drawAdjust(painter, option, absBit, this);
    painter->drawText(rect, Qt::AlignCenter, QString::number(absBit));
}

void TTMGrid::setAdjResult(int bytePos, int bitPos, TPosData* item)
{
    item->bytePos = bytePos;
    item->bitPos = bitPos;
    // The map is rebuilt before the signal is emitted, so the table and grid repaint against the
    // new layout.
    m_data->hashAdjust();
    // With applyAtOnce, only the two positions go to the signal now; the name and length wait for
    // accept.
    if (m_data->applyAtOnce) {
        item->signal->setBytePos(bytePos);
        item->signal->setBitPos(bitPos);
    }
    emit sgnlPosChanged(item->signal);
}

void TTMGrid::emphasize(int item)
{
    m_emphasized = item;
    fresh(currentIndex());
}

void TTMGrid::adjust()
{
    m_data->hashAdjust();
    fresh(currentIndex());
}

void TTMGrid::setBytePosZeroBasing(bool zeroBased)
{
    m_zeroBased = zeroBased;
    // No header signal is emitted for an empty grid, since 0 to -1 is no range.
    if (rowCount() > 0)
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

TIDGrid::TIDGrid(TAdjData* data, QObject* parent)
    : QItemDelegate(parent)
    , m_data(data)
{
}

void TIDGrid::paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const
{
    // Cells belonging to any other model are left unpainted.
    if (auto const* grid = qobject_cast<TTMGrid const*>(index.model()))
        grid->paint(painter, option, index);
}

} // namespace N_PosAdjust

// ---- dialog ----

TPosAdjustDialog::TPosAdjustDialog(N_PosAdjust::TAdjData* data, QWidget* parent)
    : TFlessDialog(parent)
    , m_data(data)
    , m_table(nullptr)
    , m_grid(nullptr)
{
    setupUi(this);
    // The byte length can go up to 1024, which matches byte positions 0 to 1023.
    m_pSBLenByte->setMaximum(1024);
    m_pSBLenByte->setValue(data->byteLength);
    // A fixed byte length cannot be changed in this dialog.
    m_pSBLenByte->setEnabled(!data->byteLengthFixed);
    setWindowTitle(tr("Item pos adjust"));
    // The occupancy map must exist before the grid paints for the first time.
    data->hashAdjust();

    m_table = new N_PosAdjust::TTMPosAdjust(data, m_pTVPosAdjust);
    m_pTVPosAdjust->setModel(m_table);
    m_pTVPosAdjust->setItemDelegate(new N_PosAdjust::TIDPosAdjust(m_pTVPosAdjust));
    m_grid = new N_PosAdjust::TTMGrid(data, m_pTVGrid);
    m_pTVGrid->setModel(m_grid);
    m_pTVGrid->setItemDelegate(new N_PosAdjust::TIDGrid(data, m_pTVGrid));
    m_pTVGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    connect(m_pSBLenByte, QOverload<int>::of(&QSpinBox::valueChanged), this, &TPosAdjustDialog::slotLenByte);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &TPosAdjustDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &TPosAdjustDialog::reject);
    // Table edits rebuild the map and repaint the grid, the table's current row chooses the
    // emphasized item, and grid moves call the table's update.
    connect(m_table, &N_PosAdjust::TTMPosAdjust::sgnlChgNotify, m_grid, &N_PosAdjust::TTMGrid::adjust);
    connect(m_table, &N_PosAdjust::TTMPosAdjust::sgnlEmpItemRequest, m_grid, &N_PosAdjust::TTMGrid::emphasize);
    connect(m_grid, &N_PosAdjust::TTMGrid::sgnlPosChanged, m_table, &TTableModel::update);
}

void TPosAdjustDialog::slotLenByte(int byteLength)
{
    // The new length sets the grid's row count and the upper bound checked when a move is dropped.
    m_data->byteLength = byteLength;
    m_grid->fresh(m_grid->currentIndex());
}

void TPosAdjustDialog::accept()
{
    // Each item's name, positions and length go back to its signal only here. Rejecting leaves the
    // signals as they were, apart from positions already written under applyAtOnce.
    m_data->accept();
    TFlessDialog::accept();
}

} // namespace NS_GvxClass
