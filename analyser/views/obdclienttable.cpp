/*
 * Shows a record's task list as a table and edits it. TTMdata exposes the record's list as a flat
 * model, TTMproxy sorts it for display, TIDdata paints the send column and turns editor text into
 * task fields, and TTVdata ties these together with a context menu and mouse handling. Edits go
 * from the delegate's setModelData through the model's setData into the tasks. Insertions and
 * removals go through the model so that views receive begin and end notifications. The view maps
 * proxy indexes to source indexes before every model call. The send column holds no data: a press
 * there is kept in m_press, the delegate reads it to draw the button sunken, and the release emits
 * sgnlUserCommand.
 */
#include "views/obdclienttable.h"

#include "views/obdclientdata.h"

#include <gvxclass/application.h>
#include <gvxclass/inputdialog.h>
#include <gvxclass/itemviews.h>
#include <quillon/conversions.h>
#include <quillon/fmtval.h>
#include <quillon/imgconvert.h>
#include <quillon/msgbox.h>

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QStyle>
#include <QStyleOptionFrame>
#include <qdrawutil.h>

#include <algorithm>
#include <functional>

namespace NS_Brastel {
namespace N_OBDClient {

namespace {

constexpr int kAlignLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int kAlignCentre = Qt::AlignCenter;

int alignmentOf(int column)
{
    // The same alignment serves cells and header sections: option bytes and comments on the left,
    // the rest centred.
    return column == TTMdata::COL_OPTVAL || column == TTMdata::COL_COMMENT ? kAlignLeft : kAlignCentre;
}

ROBDClientTask* taskOf(QModelIndex const& index)
{
    // This is meaningful only on TTMdata indexes, because index() stores the task pointer there.
    // The proxy's lessThan receives source indexes.
    return static_cast<ROBDClientTask*>(index.internalPointer());
}

QString hex2(unsigned int value)
{
    // 10 gives "0A" and 255 gives "FF".
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

void showErr(QString const& text, QWidget* parent)
{
    // Without a message box instance, the error text is dropped.
    if (NS_UTLib::TMsgBox::s_inst)
        NS_UTLib::TMsgBox::s_inst->showErrMsg(text, parent, NS_UTLib::TMsgBox::MSG_PLAIN);
}

// The option bytes' edit text ("0x00 0x20 0x40") is longer than what their
// cell shows ("00 20 40"): their editor grows to the width its text needs,
// as far as the view reaches, and never below the cell.
void widenToText(QLineEdit* line)
{
    // The editor's parent is the view's viewport, whose width bounds the growth.
    QWidget const* viewport = line->parentWidget();
    if (!viewport)
        return;
    QStyleOptionFrame option;
    option.initFrom(line);
    // This builds the style option the way a line edit builds it for its own size, so the style
    // adds the same frame.
    option.lineWidth = line->hasFrame() ? line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, line) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    QMargins const text = line->textMargins();
    QMargins const contents = line->contentsMargins();
    // The text, the cursor and the two pixels the edit keeps clear on each
    // side.
    QSize const inner(line->fontMetrics().horizontalAdvance(line->text()) + 1 + 2 * 2 + text.left() + text.right(),
                      line->fontMetrics().height());
    int const needed = line->style()->sizeFromContents(QStyle::CT_LineEdit, &option, inner, line).width() +
                       contents.left() + contents.right();
    // room is the space from the editor's left edge to the viewport's right edge.
    int const room = viewport->width() - line->x();
    if (line->width() < needed)
        line->resize(std::max(line->width(), std::min(needed, room)), line->height());
}

} // namespace

// ---- model

TTMdata::TTMdata(QList<ROBDClientTask*>* tasks, QObject* parent)
    : QAbstractItemModel(parent)
    , m_tasks(tasks)
{
}

void TTMdata::insertTask(ROBDClientTask* task, int row)
{
    // Each insertion is one row at the top level.
    beginInsertRows(QModelIndex(), row, row);
    m_tasks->insert(row, task);
    endInsertRows();
}

void TTMdata::addTask(QModelIndex const& current, QWidget*)
{
    // The new task goes below the current row, or at the end when there is none: current row 2
    // puts it at row 3.
    insertTask(new ROBDClientTask, current.isValid() ? current.row() + 1 : m_tasks->size());
}

void TTMdata::copyAndInsertTask(QModelIndex const& current, QWidget* parent)
{
    if (!current.isValid()) {
        showErr(tr("select item first!"), parent);
        return;
    }
    // The copy takes every field of the original and sits directly below it.
    insertTask(new ROBDClientTask(*m_tasks->at(current.row())), current.row() + 1);
}

void TTMdata::clearTasks(QWidget* parent)
{
    if (m_tasks->isEmpty())
        return;
    // Clearing needs a confirmation. Without a message box instance, nothing is cleared.
    if (!NS_UTLib::TMsgBox::s_inst ||
        !NS_UTLib::TMsgBox::s_inst->showCfmMsg(tr("Are you sure to all request sk?"), parent))
        return;
    // A reset is used because every row goes at once.
    beginResetModel();
    qDeleteAll(*m_tasks);
    m_tasks->clear();
    endResetModel();
}

QModelIndex TTMdata::removeTasks(QList<QModelIndex> const& indexes, QWidget* parent)
{
    if (indexes.isEmpty()) {
        showErr(tr("select item first!"), parent);
        return QModelIndex();
    }
    QList<int> rows;
    for (QModelIndex const& index : indexes) {
        // Invalid, out-of-range and repeated rows are dropped, so each task is deleted once.
        if (index.isValid() && index.row() < m_tasks->size() && !rows.contains(index.row()))
            rows.append(index.row());
    }
    // Rows are removed from the highest down, so earlier removals do not shift rows still to come.
    // For rows 1 and 4, removing 4 first leaves row 1 on the same task.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int const row : rows) {
        beginRemoveRows(QModelIndex(), row, row);
        delete m_tasks->takeAt(row);
        endRemoveRows();
    }
    if (m_tasks->isEmpty() || rows.isEmpty())
        return QModelIndex();
    // rows.first() is the highest removed row. The next current row is whichever row slid into
    // that position, or else the last row: removing rows 3 and 4 of 5 leaves 3 tasks and selects
    // qMin(2, 4) = 2.
    return index(qMin(m_tasks->size() - 1, rows.first()), 0);
}

QModelIndex TTMdata::index(int row, int column, QModelIndex const& parent) const
{
    // The list is flat, so a valid parent has no children.
    if (parent.isValid() || row < 0 || row >= m_tasks->size() || column < 0 || column >= COL_COUNT)
        return QModelIndex();
    return createIndex(row, column, m_tasks->at(row));
}

QModelIndex TTMdata::parent(QModelIndex const&) const
{
    return QModelIndex();
}

int TTMdata::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : m_tasks->size();
}

int TTMdata::columnCount(QModelIndex const&) const
{
    return COL_COUNT;
}

QVariant TTMdata::data(QModelIndex const& index, int role) const
{
    if (!index.isValid() || index.row() >= m_tasks->size())
        return QVariant();
    // Alignment is answered for every column before the roles are filtered.
    if (role == Qt::TextAlignmentRole)
        return alignmentOf(index.column());
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    ROBDClientTask const* task = m_tasks->at(index.row());
    bool const edit = role == Qt::EditRole;
    switch (index.column()) {
    // The cell shows "0A" while the editor gets "0x0A".
    case COL_SID: return edit ? QStringLiteral("0x%1").arg(hex2(task->sid)) : hex2(task->sid);
    case COL_OPTVAL:
        // Only the separator differs between the roles; the editor's text is what setModelData
        // parses back.
        return NS_UTLib::byteArray2HexText(edit ? QStringLiteral(" 0x") : QStringLiteral(" "), task->optval);
    case COL_USEFID:
        // The edit value is 0 or 1, which is the combo index in the order createEditor lists the
        // items.
        if (edit)
            return int(task->usefid);
        return task->usefid ? tr("use function id") : tr("use physical id");
    case COL_RSPWANT:
        if (edit)
            return int(task->rspwant);
        return task->rspwant ? tr("need dev rsp") : tr("do not need devrsp");
    case COL_COMMENT: return task->comment;
    default: return QVariant();
    }
}

bool TTMdata::setData(QModelIndex const& index, QVariant const& value, int role)
{
    // Only EditRole is accepted. Any other column still emits dataChanged and reports true.
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_tasks->size())
        return false;
    ROBDClientTask* task = m_tasks->at(index.row());
    switch (index.column()) {
    case COL_SID: task->sid = quint8(value.toUInt()); break;
    case COL_OPTVAL: task->optval = value.toByteArray(); break;
    // Both flags come from combo indexes, so 1 means true.
    case COL_USEFID: task->usefid = value.toInt() > 0; break;
    case COL_RSPWANT: task->rspwant = value.toInt() > 0; break;
    case COL_COMMENT: task->comment = value.toString(); break;
    default: break;
    }
    emit dataChanged(index, index);
    return true;
}

QVariant TTMdata::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return alignmentOf(section);
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    switch (section) {
    case COL_SID: return tr("Service ID");
    case COL_OPTVAL: return tr("request option");
    case COL_USEFID: return tr("id use method");
    case COL_RSPWANT: return tr("dev rsp hint");
    case COL_SEND: return tr("exec request");
    case COL_COMMENT: return tr("comment");
    default: return QVariant();
    }
}

Qt::ItemFlags TTMdata::flags(QModelIndex const& index) const
{
    // The send column is neither editable nor selectable; presses on it are handled in TTVdata's
    // mouse events.
    if (index.column() == COL_SEND)
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

// ---- proxy

TTMproxy::TTMproxy(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}

bool TTMproxy::lessThan(QModelIndex const& left, QModelIndex const& right) const
{
    ROBDClientTask const* a = taskOf(left);
    ROBDClientTask const* b = taskOf(right);
    // Invalid indexes compare as not less, which leaves their order alone.
    if (!a || !b)
        return false;
    switch (left.column()) {
    case TTMdata::COL_SID: return a->sid < b->sid;
    // Option bytes sort by length only, so two lists of equal length compare as equal.
    case TTMdata::COL_OPTVAL: return a->optval.size() < b->optval.size();
    // false sorts before true.
    case TTMdata::COL_USEFID: return !a->usefid && b->usefid;
    case TTMdata::COL_RSPWANT: return !a->rspwant && b->rspwant;
    // The comment column and the send column both sort by the comment text.
    default: return QString::localeAwareCompare(a->comment, b->comment) < 0;
    }
}

// ---- delegate

TIDdata::TIDdata(QPersistentModelIndex const* press, QObject* parent)
    : QItemDelegate(parent)
    , m_press(press)
{
}

void TIDdata::paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const
{
    if (index.column() != TTMdata::COL_SEND) {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    // The pixmap is loaded on the first paint and shared by every later paint.
    static QPixmap const s_send = NS_UTLib::TImgConvert::buildPixmapFrmQRC(QStringLiteral("send_black"));
    QRect const cell = option.rect;
    int const width = cell.right() - cell.left() + 1;
    // The button is about twice the cell height wide but no wider than the cell. A 100 by 20 cell
    // (bottom-top 19) gives min(100, 40) = 40, centred 30 pixels in.
    int const button = qMin(width, 2 * (cell.bottom() - cell.top()) + 2);
    int const left = cell.left() + (width - button) / 2;
    int const bottom = cell.bottom() + 1;
    QColor const background = NS_GvxClass::TApplication::unifyColorOfBackground();
    QBrush const fill(background);
    // The button is drawn sunken while the view's remembered press is in this row; m_press points
    // at the view's own member.
    bool const sunken = m_press && m_press->isValid() && m_press->row() == index.row();
    qDrawShadeRect(painter, cell, QPalette(background), sunken, 1, 0, &fill);
    // The icon is inset by 2 pixels on each side of the button.
    painter->drawPixmap(QRect(left + 2, cell.top() + 2, button - 4, bottom - cell.top() - 4), s_send);
}

QWidget* TIDdata::createEditor(QWidget* parent, QStyleOptionViewItem const&, QModelIndex const& index) const
{
    QWidget* editor = nullptr;
    switch (index.column()) {
    case TTMdata::COL_USEFID: {
        auto* combo = new QComboBox(parent);
        combo->addItems({tr("use physical id"), tr("use function id")});
        editor = combo;
        break;
    }
    case TTMdata::COL_RSPWANT: {
        auto* combo = new QComboBox(parent);
        combo->addItems({tr("do not need devrsp"), tr("need devrsp")});
        editor = combo;
        break;
    }
    case TTMdata::COL_SEND: return nullptr;
    default: editor = new QLineEdit(parent); break;
    }
    editor->installEventFilter(const_cast<TIDdata*>(this));
    return editor;
}

void TIDdata::setEditorData(QWidget* editor, QModelIndex const& index) const
{
    QVariant const value = index.data(Qt::EditRole);
    // The edit value, 0 or 1, selects the matching combo item.
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        combo->setCurrentIndex(value.toInt());
    else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        QString text = value.toString();
        if (index.column() == TTMdata::COL_OPTVAL) {
            // An editor opened again after a refusal shows what was typed.
            m_refused.take(index, &text);
            line->setText(text);
            // The editor is widened here as well as in updateEditorGeometry, because its text may
            // arrive after its geometry.
            widenToText(line);
            return;
        }
        line->setText(text);
    }
}

void TIDdata::setModelData(QWidget* editor, QAbstractItemModel* model, QModelIndex const& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // The combo index is stored as the 0 or 1 the model expects.
        model->setData(index, combo->currentIndex(), Qt::EditRole);
        return;
    }
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return;
    QString const text = line->text().trimmed();
    QString error;
    switch (index.column()) {
    case TTMdata::COL_SID: {
        long long sid = 0;
        // Values from 0 to 255 are accepted, so "256" gives error text and leaves the task
        // unchanged.
        error = NS_GvxClass::TFmtVal::getIntValByLimitCheck(0, 255, text, sid);
        if (error.isEmpty())
            model->setData(index, unsigned(sid), Qt::EditRole);
        break;
    }
    case TTMdata::COL_OPTVAL: {
        QVector<unsigned char> const bytes = NS_GvxClass::TInputDialog::getByteArrayDivByWhitespace(text, -1, error);
        if (error.isEmpty()) {
            model->setData(index, NS_UTLib::convert(bytes), Qt::EditRole);
            break;
        }
        // One bad byte would throw away every byte typed with it.
        showErr(error, nullptr);
        // The delegate's parent is the view that created it. The kept text reappears when
        // setEditorData reopens this cell. Returning here skips the error display at the end, so
        // the error shows once.
        m_refused.keep(qobject_cast<QAbstractItemView*>(parent()), index, text);
        return;
    }
    case TTMdata::COL_COMMENT: model->setData(index, text, Qt::EditRole); break;
    default: break;
    }
    // A refused SID is reported here, after the switch.
    if (!error.isEmpty())
        showErr(error, nullptr);
}

void TIDdata::updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option, QModelIndex const& index) const
{
    // The base class first fits the editor to the cell; only then is the option editor widened
    // past it.
    QItemDelegate::updateEditorGeometry(editor, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && index.column() == TTMdata::COL_OPTVAL)
        widenToText(line);
}

// ---- view

TTVdata::TTVdata(QWidget* parent)
    : QTreeView(parent)
    , m_menu(new QMenu(this))
{
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Sorting goes through the proxy, so the record's list keeps its own order.
    setSortingEnabled(true);
    header()->setSortIndicatorShown(true);

    auto entry = [this](char const* text, char const* icon) {
        return m_menu->addAction(NS_UTLib::TImgConvert::buildICONFrmQRC(QString::fromLatin1(icon)), tr(text));
    };
    m_actSend = entry("send rquest(&S)", "send");
    m_menu->addSeparator();
    m_actAdd = entry("add(&N)", "add");
    m_actCopy = entry("copy and insert(&C)", "add_edit");
    m_menu->addSeparator();
    m_actDelete = entry("delete(&D)", "delete");
    m_actClear = entry("clear(&X)", "clear");
    // The menu entry and the send-column button emit the same signal.
    connect(m_actSend, &QAction::triggered, this, &TTVdata::sgnlUserCommand);
    connect(m_actAdd, &QAction::triggered, this, &TTVdata::addTask);
    connect(m_actCopy, &QAction::triggered, this, &TTVdata::copyAndInsertTask);
    connect(m_actDelete, &QAction::triggered, this, &TTVdata::deleteTasks);
    connect(m_actClear, &QAction::triggered, this, &TTVdata::clearTasks);
}

void TTVdata::setClientData(ROBDClientData* data)
{
    // The model works on the record's list without owning it, so the record must outlive this
    // view.
    m_model = new TTMdata(&data->tsklist, this);
    m_proxy = new TTMproxy(this);
    m_proxy->setSourceModel(m_model);
    setModel(m_proxy);
    // The list's own order until the user sorts by a column.
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    // The default width is narrower than some titles ("request option").
    NS_GvxClass::fitSectionsToTitles(header());
    // The delegate reads m_press through this pointer to paint the pressed button.
    setItemDelegate(new TIDdata(&m_press, this));
}

QModelIndex TTVdata::toSource(QModelIndex const& index) const
{
    // Without a proxy, every mapped index is invalid, so adding appends and copying reports that
    // nothing is selected.
    return m_proxy ? m_proxy->mapToSource(index) : QModelIndex();
}

QList<QModelIndex> TTVdata::selectedSourceIndexes() const
{
    QList<QModelIndex> out;
    QSet<int> rows;
    // selectedIndexes holds one index per column, so only the first index of each row is kept.
    for (QModelIndex const& index : selectedIndexes()) {
        if (rows.contains(index.row()))
            continue;
        rows.insert(index.row());
        out.append(toSource(index));
    }
    return out;
}

QList<ROBDClientTask*> TTVdata::selectedTasks() const
{
    QList<ROBDClientTask*> tasks;
    for (QModelIndex const& index : selectedSourceIndexes())
        tasks.append(taskOf(index));
    return tasks;
}

void TTVdata::addTask()
{
    if (m_model)
        m_model->addTask(toSource(currentIndex()), this);
}

void TTVdata::copyAndInsertTask()
{
    if (m_model)
        m_model->copyAndInsertTask(toSource(currentIndex()), this);
}

void TTVdata::deleteTasks()
{
    if (!m_model)
        return;
    QModelIndex const next = m_model->removeTasks(selectedSourceIndexes(), this);
    // next is a source index; it is mapped back because the view shows the proxy.
    if (next.isValid())
        setCurrentIndex(m_proxy->mapFromSource(next));
}

void TTVdata::clearTasks()
{
    if (m_model)
        m_model->clearTasks(this);
}

void TTVdata::keyPressEvent(QKeyEvent* event)
{
    QTreeView::keyPressEvent(event);
    // The base class handles the key first; Delete then removes the selected rows.
    if (event->key() == Qt::Key_Delete)
        deleteTasks();
}

void TTVdata::mousePressEvent(QMouseEvent* event)
{
    QTreeView::mousePressEvent(event);
    if (m_press.isValid()) {
        // A stale press is cleared and its cell repainted raised.
        QModelIndex const held = m_press;
        m_press = QPersistentModelIndex();
        update(held);
    }
    QModelIndex const at = indexAt(event->pos());
    if (event->button() == Qt::LeftButton) {
        if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
            return;
        // A plain left click makes the clicked row the only selection. A click on the send column
        // also remembers the press, so the release sends the request.
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QModelIndex const current = currentIndex();
        if (current.isValid() && current.column() == TTMdata::COL_SEND) {
            m_press = current;
            update(current);
        }
    } else if (event->button() == Qt::RightButton) {
        // Right-clicking moves the current row under the cursor. On empty space the index is
        // invalid, so only add and clear stay enabled.
        setCurrentIndex(at);
        bool const onRow = currentIndex().isValid();
        m_actAdd->setEnabled(true);
        m_actClear->setEnabled(true);
        m_actCopy->setEnabled(onRow);
        m_actDelete->setEnabled(onRow);
        m_actSend->setEnabled(onRow);
        m_menu->popup(event->globalPos());
    }
}

void TTVdata::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    if (!m_press.isValid())
        return;
    // The press is copied before the signal, because its slots may change the model. If that row
    // goes, the persistent index turns invalid and nothing is repainted.
    QPersistentModelIndex const held = m_press;
    emit sgnlUserCommand();
    m_press = QPersistentModelIndex();
    if (held.isValid())
        update(held);
}

} // namespace N_OBDClient
} // namespace NS_Brastel
