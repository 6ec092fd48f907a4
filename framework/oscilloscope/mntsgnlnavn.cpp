/*
 * Shows one row per drawn curve in a tree whose columns are the curve's title, its newest value,
 * its values at the two cursors, their difference, and its running minimum and maximum. `init`
 * binds the data model and sets up the header, `adjust` rebuilds the rows, and `frshValue` fills
 * in the numbers from sample indexes handed in by the caller. Changing the current row updates the
 * row icons and emits sgnlCurrentMntdataChangedNotify with the row's curve. The keys and mouse
 * buttons handled here turn into removal, menu or visibility requests. `start`, `stop` and
 * `freeze` show or hide the newest column to follow the acquisition state.
 */
#include <gvxclass/mntsgnlnavn.h>

#include <gvxclass/visibility.h>

#include <quillon/conversions.h>
#include <quillon/imgconvert.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegExp>

#include "curvetitles_p.h"

namespace NS_GvxClass {
namespace N_OscilloView {

namespace {

// Header titles in column order, marked for translation under the class's context and translated
// in getHeadTextual. The array is sized by COL_COUNT, so a new column needs a title here.
char const* const kHeads[TMntsgnlNavn::COL_COUNT] = {
    QT_TRANSLATE_NOOP("NS_GvxClass::TMntsgnlNavn", "flag"),  QT_TRANSLATE_NOOP("NS_GvxClass::TMntsgnlNavn", "newest"),
    QT_TRANSLATE_NOOP("NS_GvxClass::TMntsgnlNavn", "data1"), QT_TRANSLATE_NOOP("NS_GvxClass::TMntsgnlNavn", "data2"),
    QT_TRANSLATE_NOOP("NS_GvxClass::TMntsgnlNavn", "diff"),  QT_TRANSLATE_NOOP("NS_GvxClass::TMntsgnlNavn", "min"),
    QT_TRANSLATE_NOOP("NS_GvxClass::TMntsgnlNavn", "max"),
};

// The three icons are built once, on first use, and then shared. Any name other than "sel" or
// "invsl" gets the unselected icon.
QIcon const& rowIcon(char const* name)
{
    static QIcon const unsel = NS_UTLib::TImgConvert::buildICONFrmQRC(QStringLiteral("unsel"));
    static QIcon const sel = NS_UTLib::TImgConvert::buildICONFrmQRC(QStringLiteral("sel"));
    static QIcon const invsl = NS_UTLib::TImgConvert::buildICONFrmQRC(QStringLiteral("invsl"));
    return qstrcmp(name, "sel") == 0 ? sel : qstrcmp(name, "invsl") == 0 ? invsl : unsel;
}

} // namespace

// ---------------------------------------------------------------- rows

TMntsgnlNavn::Titem::Titem()
    : QTreeWidgetItem(0)
{
    // Rows can be selected but neither edited nor checked.
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    setIcon(COL_FLAG, rowIcon("unsel"));
    // Every cell shows "-" until a curve and its values are filled in.
    for (int column = 0; column < COL_COUNT; ++column)
        setText(column, QStringLiteral("-"));
}

// A null curve only clears the link and leaves the texts as they are. The row number comes from
// the tree (0 before the row is added), and the data model is used only when the tree is a
// TMntsgnlNavn. Calling this again re-titles the row, which append relies on.
void TMntsgnlNavn::Titem::setMntdata(RMntdata* curve)
{
    m_curve = curve;
    if (!curve)
        return;
    auto const* tree = qobject_cast<TMntsgnlNavn const*>(treeWidget());
    const int row = treeWidget() ? treeWidget()->indexOfTopLevelItem(this) : 0;
    QString const title = curveRowTitle(tree ? tree->m_data : nullptr, curve);
    setText(COL_FLAG, title.isEmpty() ? untitled(row) : title);
    fresh();
}

// The untitled name is one-based: row 0 becomes "channel-#1".
QString TMntsgnlNavn::Titem::untitled(int row)
{
    return QCoreApplication::translate("NS_GvxClass::TMntsgnlNavn", "channel-#%1").arg(row + 1);
}

void TMntsgnlNavn::Titem::fresh()
{
    if (m_curve)
        setForeground(COL_FLAG, m_curve->color);
}

void TMntsgnlNavn::Titem::setChecked(bool current)
{
    if (!m_curve)
        return;
    // A hidden curve shows the invisible icon whether or not its row is current; otherwise the
    // icon marks the current row.
    setIcon(COL_FLAG, rowIcon(!m_curve->visible ? "invsl" : current ? "sel" : "unsel"));
}

// ---------------------------------------------------------------- the tree

TMntsgnlNavn::TMntsgnlNavn(QWidget* parent)
    : TTreeWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setRootIsDecorated(false);
    // Every row is one line of the same fonts: a changed value, which
    // acquisition brings many times a second, measures no row.
    setUniformRowHeights(true);
    // The list paints all of its ground itself, so that a changed value
    // repaints its cell only. A style sheet leaves the ground to the list's
    // frame, and Qt would then paint every widget beneath a cell first (the
    // sub-window with its title bar, the view's panels), many times a
    // second while acquisition runs.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Every change of the current row passes through slotCrtItemChanged, which keeps the icons and
    // the notification in step.
    connect(this, &QTreeWidget::currentItemChanged, this, &TMntsgnlNavn::slotCrtItemChanged);
}

// Cursor A's column is blue and cursor B's is red, matching the cursor colours the canvas uses.
// The newest column starts hidden and is shown by start.
void TMntsgnlNavn::init(TOscData const* data)
{
    m_data = data;
    setColumnCount(COL_COUNT);
    QTreeWidgetItem* head = headerItem();
    for (int column = 0; column < COL_COUNT; ++column) {
        head->setText(column, getHeadTextual(column));
        head->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
    }
    QFont bold = head->font(COL_NEWEST);
    bold.setBold(true);
    head->setFont(COL_NEWEST, bold);
    head->setForeground(COL_DATA1, QColor(Qt::blue));
    head->setForeground(COL_DATA2, QColor(Qt::red));
    m_newestShown = false;
    adjustVisibility();
}

// The stored column visibility is loaded first, and the newest column is then set from the run
// state, overriding it.
void TMntsgnlNavn::adjustVisibility()
{
    if (m_data)
        loadVisibility(m_data->option()->naviProperty.get());
    showNewest(m_newestShown);
}

// fillVisibility overwrites every stored column from the current header. The newest column's shown
// state reflects acquisition, not the user's choice, so its stored value is saved first and put
// back.
void TMntsgnlNavn::syncHeadProperty(ROscilloOption* option) const
{
    TTreeWidgetVisibility* columns = option->naviProperty.get();
    // The newest column follows the run state; its stored visibility is the
    // user's choice.
    const bool newest = columns->isVisible(COL_NEWEST);
    fillVisibility(columns);
    columns->setVisible(COL_NEWEST, newest);
}

QString TMntsgnlNavn::getHeadTextual(int column) const
{
    // An out-of-range column gets an empty title.
    if (column < 0 || column >= COL_COUNT)
        return QString();
    return QCoreApplication::translate("NS_GvxClass::TMntsgnlNavn", kHeads[column]);
}

void TMntsgnlNavn::showNewest(bool shown)
{
    m_newestShown = shown;
    setColumnHidden(COL_NEWEST, !shown);
    // A stored width (or the default one) may be narrower than a title, the
    // bold "newest" among them.
    fitSectionsToTitles(header());
}

void TMntsgnlNavn::start()
{
    // The loop clears every column from COL_NEWEST to the last, in kHeads order, so the values of
    // an earlier run vanish until frshValue fills them.
    showNewest(true);
    for (int row = 0; row < topLevelItemCount(); ++row) {
        for (int column = COL_NEWEST; column < COL_COUNT; ++column)
            topLevelItem(row)->setText(column, QString());
    }
}

void TMntsgnlNavn::stop()
{
    showNewest(false);
}

void TMntsgnlNavn::freeze(bool frozen)
{
    // A frozen view hides the newest column; thawing shows it again.
    showNewest(!frozen);
}

QString TMntsgnlNavn::valueText(RMntdata const* curve, double value) const
{
    const QString number = NS_UTLib::double2Text(value, curve->decimals);
    if (curve->display && curve->display->hasValueDescription())
        return QStringLiteral("%1 [%2]").arg(number, curve->display->getValueDescription(value));
    return number;
}

// `a` and `b` are the sample indexes of the two cursors and `newest` is the newest sample. Invalid
// samples blank their cells. The newest cell is written only while the model acts as working and
// the sample is valid, so otherwise it keeps its last text. The difference is B minus A: A 1.5 and
// B 4.0 give 2.5. Min and max come from the curve's running range and stay blank until a first new
// value arrives.
void TMntsgnlNavn::frshValue(int a, int b, int newest)
{
    const bool working = m_data && m_data->shouldActAsWorking();
    for (int row = 0; row < topLevelItemCount(); ++row) {
        Titem* item = rowItem(row);
        RMntdata const* curve = item->getMntdata();
        if (!curve)
            continue;
        ROneVal const& sA = curve->oneval(a);
        ROneVal const& sB = curve->oneval(b);
        ROneVal const& sN = curve->oneval(newest);
        item->setText(COL_DATA1, sA.valid ? valueText(curve, sA.value) : QString());
        item->setText(COL_DATA2, sB.valid ? valueText(curve, sB.value) : QString());
        if (working && sN.valid)
            item->setText(COL_NEWEST, valueText(curve, sN.value));
        item->setText(COL_MIN,
                      curve->rangeValid ? NS_UTLib::double2Text(curve->runningMin, curve->decimals) : QString());
        item->setText(COL_MAX,
                      curve->rangeValid ? NS_UTLib::double2Text(curve->runningMax, curve->decimals) : QString());
        item->setText(COL_DIFF,
                      sA.valid && sB.valid ? NS_UTLib::double2Text(sB.value - sA.value, curve->decimals) : QString());
    }
}

TMntsgnlNavn::Titem* TMntsgnlNavn::newRow(RMntdata* curve)
{
    // The row is added to the tree before setMntdata, so that setMntdata can find the tree and the
    // row number it needs for the title.
    auto* item = new Titem;
    addTopLevelItem(item);
    QFont bold = item->font(COL_NEWEST);
    bold.setBold(true);
    item->setFont(COL_NEWEST, bold);
    item->setMntdata(curve);
    setBackground(item);
    return item;
}

// Linear search by curve pointer; returns null when the curve has no row.
TMntsgnlNavn::Titem* TMntsgnlNavn::rowOf(RMntdata const* curve) const
{
    for (int row = 0; row < topLevelItemCount(); ++row) {
        if (rowItem(row)->getMntdata() == curve)
            return rowItem(row);
    }
    return nullptr;
}

void TMntsgnlNavn::frshTitles()
{
    frshCurveTitles(
        this, m_data, [](QTreeWidgetItem const* item) { return static_cast<Titem const*>(item)->getMntdata(); },
        &Titem::untitled);
    frshAllColor();
}

// Rows of an existing curve with the same name are re-titled first, through setMntdata on their
// own curve. A curve that is not drawn gets no row, but its name still changes the other titles.
void TMntsgnlNavn::append(RMntdata* curve)
{
    if (!curve)
        return;
    // A curve of a name already shown on another channel names those rows
    // apart.
    for (int row = 0; row < topLevelItemCount(); ++row) {
        RMntdata* other = rowItem(row)->getMntdata();
        if (other && TOscData::isSameName(other->name, curve->name))
            rowItem(row)->setMntdata(other);
    }
    if (!curve->drawing)
        return;
    // The new current row announces its curve.
    setCurrentItem(newRow(curve));
}

void TMntsgnlNavn::update(RMntdata const* curve)
{
    if (!curve)
        return;
    // A new name or channel may change the titles of the other rows too.
    frshTitles();
    if (!curve->drawing)
        return;
    if (Titem* item = rowOf(curve))
        setBackground(item);
    emit sgnlCurrentMntdataChangedNotify(curve);
}

// The signal blocker keeps clear() and the new rows from emitting current-row changes, so the icon
// slot does not run during the rebuild. Afterwards one notification follows: null for an empty
// list, or the first row's curve through setCurrentItem.
void TMntsgnlNavn::adjust()
{
    {
        const QSignalBlocker quiet(this);
        clear();
        if (m_data) {
            for (RMntdata* curve : m_data->curves()) {
                if (curve->drawing)
                    newRow(curve);
            }
        }
    }
    if (topLevelItemCount() == 0) {
        emit sgnlCurrentMntdataChangedNotify(nullptr);
        return;
    }
    // The new current row announces its curve.
    setCurrentItem(topLevelItem(0));
}

void TMntsgnlNavn::select(int row)
{
    // A row number out of range is ignored.
    if (row >= 0 && row < topLevelItemCount())
        setCurrentItem(topLevelItem(row));
}

bool TMntsgnlNavn::selectCurve(RMntdata const* curve)
{
    Titem* item = curve ? rowOf(curve) : nullptr;
    if (item)
        setCurrentItem(item);
    return item != nullptr;
}

// Gives the row to select after the curve's row is deleted: the same row number, since the next
// row moves up into it, or the row before when the last row goes. Example with 5 rows: deleting
// row 2 gives 2 and deleting row 4 gives 3. Returns -1 when the curve has no row or is the only
// row.
int TMntsgnlNavn::siblingIndexOnDel(RMntdata const* curve) const
{
    Titem* item = rowOf(curve);
    const int count = topLevelItemCount();
    if (!item || count <= 1)
        return -1;
    const int row = indexOfTopLevelItem(item);
    return row == count - 1 ? count - 2 : row;
}

void TMntsgnlNavn::lookup(QString const& text)
{
    if (text.isEmpty())
        return;
    // A case-insensitive wildcard match for the text anywhere in the title. The first matching row
    // becomes current, and no match leaves the selection as it is. Wildcard characters in the text
    // keep their wildcard meaning.
    const QRegExp pattern(QStringLiteral("*%1*").arg(text), Qt::CaseInsensitive, QRegExp::Wildcard);
    for (int row = 0; row < topLevelItemCount(); ++row) {
        if (pattern.exactMatch(topLevelItem(row)->text(COL_FLAG))) {
            setCurrentItem(topLevelItem(row));
            return;
        }
    }
}

void TMntsgnlNavn::doToggleVisibility(Titem* item)
{
    if (!item || !item->getMntdata())
        return;
    RMntdata* curve = item->getMntdata();
    // Flips the curve's visibility in the model itself; the background, the icon and the
    // notification follow.
    curve->visible = !curve->visible;
    setBackground(item);
    emit sgnlCurrentMntdataChangedNotify(curve);
}

void TMntsgnlNavn::toggleVisibilityCurrent()
{
    doToggleVisibility(currentRow());
}

void TMntsgnlNavn::frshAllColor()
{
    for (int row = 0; row < topLevelItemCount(); ++row)
        rowItem(row)->fresh();
}

void TMntsgnlNavn::frshMntdataCRTproperty()
{
    Titem* item = currentRow();
    if (!item)
        return;
    item->fresh();
    emit sgnlCurrentMntdataChangedNotify(item->getMntdata());
}

void TMntsgnlNavn::slotCrtItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    // The previous row loses its selected icon before the new row gets it.
    if (previous)
        static_cast<Titem*>(previous)->setChecked(false);
    if (!current)
        return;
    static_cast<Titem*>(current)->setChecked(true);
    emit sgnlCurrentMntdataChangedNotify(static_cast<Titem*>(current)->getMntdata());
}

void TMntsgnlNavn::setBackground(Titem* item)
{
    if (!item || !item->getMntdata())
        return;
    // Rows of hidden curves are grey and the others white; the icon is refreshed at the same time.
    const QBrush brush(item->getMntdata()->visible ? QColor(Qt::white) : QColor(Qt::gray));
    for (int column = 0; column < COL_COUNT; ++column)
        item->setBackground(column, brush);
    item->setChecked(item == currentItem());
}

void TMntsgnlNavn::paintEvent(QPaintEvent* event)
{
    {
        // Only the exposed rectangle is filled, because the viewport is marked opaque. The painter
        // is closed in its own scope before the tree paints, so two painters are never active on
        // the viewport at once.
        QPainter painter(viewport());
        painter.fillRect(event->rect(), viewport()->palette().brush(viewport()->backgroundRole()));
    }
    TTreeWidget::paintEvent(event);
}

void TMntsgnlNavn::keyPressEvent(QKeyEvent* event)
{
    // Every key is consumed here without the tree's own key handling; only Delete with a current
    // row does anything, asking for that curve's removal.
    event->accept();
    if (event->key() == Qt::Key_Delete && currentRow())
        emit sgnlRmvRequest(currentRow()->getMntdata());
}

void TMntsgnlNavn::mousePressEvent(QMouseEvent* event)
{
    // The base handler runs first, so a right-click also makes its row current before the menu
    // request. A click on empty space sends a null curve.
    TTreeWidget::mousePressEvent(event);
    if (event->button() == Qt::RightButton) {
        auto* item = static_cast<Titem*>(itemAt(event->pos()));
        emit sgnlOscValMenuRequest(item ? item->getMntdata() : nullptr, event->globalPos());
    }
}

void TMntsgnlNavn::mouseDoubleClickEvent(QMouseEvent* event)
{
    TTreeWidget::mouseDoubleClickEvent(event);
    // A double-click on empty space finds no item and changes nothing.
    doToggleVisibility(static_cast<Titem*>(itemAt(event->pos())));
}

} // namespace N_OscilloView
} // namespace NS_GvxClass
