/*
 * Provides the dialogs that edit one mark or delta of a curve and the overview dialogs that list
 * all of a curve's marks or deltas. A static object registers the four entry functions with
 * TMntsgnlView when the library loads, so the canvas can open these dialogs. The edit dialogs fill
 * their widgets from a record and write back into that record only when accepted. The overviews
 * first copy each record to the heap and store the copy's address in its row, and edits, deletes
 * and clears act on those copies. The curve's list is replaced by the copies only on accept, so
 * rejecting an overview changes nothing.
 */
#include <gvxclass/oscmarkdialogs.h>

#include <gvxclass/application.h>
#include <gvxclass/mntsgnlview.h>

#include <QButtonGroup>
#include <QIcon>

#include <cmath>

namespace NS_GvxClass {
namespace N_OscilloView {

namespace {

// ---- edit dialogs: a mark and a delta share what the user sets

// Connects the button box, shows the record's flags, comment and colour
// rule; a colour mode without a button (an edited file) checks the curve's
// colour, as drawing treats it. The group's ids are the colour modes.
template <class Form, class Record>
QButtonGroup* showRecord(QDialog* dialog, Form* form, Record const& record, QAbstractButton* showX,
                         QAbstractButton* showY)
{
    QObject::connect(form->buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(form->buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    showX->setChecked(record.vslX);
    showY->setChecked(record.vslY);
    form->m_pBNVslComment->setChecked(record.vslCmmt);
    form->m_pTEComment->appendPlainText(record.comment);
    auto* group = new QButtonGroup(dialog);
    group->addButton(form->m_pBNColorOriginal, 0);
    group->addButton(form->m_pBNColorLighter, 1);
    group->addButton(form->m_pBNColorDarker, 2);
    group->addButton(form->m_pBNColorUserdef, 3);
    // button() returns null for an id outside 0..3.
    QAbstractButton* mode = group->button(record.drwColor);
    (mode ? mode : form->m_pBNColorOriginal)->setChecked(true);
    form->m_pBNVslColorDialog->setColor(record.color);
    return group;
}

template <class Form, class Record>
void takeRecord(Form const* form, QButtonGroup const* group, Record& record, QAbstractButton const* showX,
                QAbstractButton const* showY)
{
    record.vslX = showX->isChecked();
    record.vslY = showY->isChecked();
    record.vslCmmt = form->m_pBNVslComment->isChecked();
    // Surrounding whitespace is dropped from the stored comment.
    record.comment = form->m_pTEComment->toPlainText().trimmed();
    // One of 0..3, because showRecord always checks a button and a QButtonGroup is exclusive by
    // default.
    record.drwColor = group->checkedId();
    record.color = form->m_pBNVslColorDialog->getColor();
}

// ---- overviews: rows over heap copies of a curve's marks or deltas

template <class Record>
Record* copyOf(QTreeWidgetItem const* item)
{
    // Reverses fillOverview's storage of the copy's address as a quint64 under UserRole in column
    // 0; only rows that fillOverview created carry it.
    return reinterpret_cast<Record*>(quintptr(item->data(0, Qt::UserRole).toULongLong()));
}

// Connects the commands, sets the headers and adds one row per record,
// each over a copy the dialog owns.
template <class Dialog, class Record>
void fillOverview(Dialog* dialog, QTreeWidget* table, QStringList const& headers, QList<Record> const& records,
                  QList<Record*>& copies, void (Dialog::*fresh)(QTreeWidgetItem*))
{
    QObject::connect(dialog->buttonBox, &QDialogButtonBox::accepted, dialog, &Dialog::accept);
    QObject::connect(dialog->buttonBox, &QDialogButtonBox::rejected, dialog, &Dialog::reject);
    QObject::connect(dialog->m_pBNEdit, &QPushButton::clicked, dialog, &Dialog::slotEdit);
    QObject::connect(dialog->m_pBNJmpTo, &QPushButton::clicked, dialog, &Dialog::slotJmpTo);
    QObject::connect(dialog->m_pBNDel, &QPushButton::clicked, dialog, &Dialog::slotDel);
    QObject::connect(dialog->m_pBNClear, &QPushButton::clicked, dialog, &Dialog::slotClear);
    QObject::connect(table, &QTreeWidget::itemDoubleClicked, dialog, &Dialog::slotItemDoubleClicked);
    table->setColumnCount(headers.size());
    table->setHeaderLabels(headers);
    for (Record const& record : records) {
        auto* copy = new Record(record);
        copies.append(copy);
        auto* item = new QTreeWidgetItem(table);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // The row holds only the address; the copies list owns the record.
        item->setData(0, Qt::UserRole, QVariant::fromValue(quint64(reinterpret_cast<quintptr>(copy))));
        (dialog->*fresh)(item);
    }
}

// The texts in the record's colour; the last three columns carry the icons
// of show x, show y and show comment.
template <class Record>
void showRow(QTreeWidgetItem* item, QColor const& color, QStringList const& texts, Record const& record)
{
    QBrush const brush(color);
    for (int c = 0; c < texts.size(); ++c) {
        item->setForeground(c, brush);
        item->setText(c, texts.at(c));
    }
    bool const shown[] = {record.vslX, record.vslY, record.vslCmmt};
    // A mark row has 4 texts, so icons go on columns 1..3; a delta row has 5, so they go on
    // columns 2..4.
    int const first = texts.size() - 3;
    for (int k = 0; k < 3; ++k)
        item->setIcon(first + k, QIcon(shown[k] ? QStringLiteral(":menu/res/png/sel_16.png")
                                                : QStringLiteral(":menu/res/png/unsel_16.png")));
}

QString number(double value)
{
    // Six significant digits, e.g. 0.1234567 gives "0.123457".
    return QString::number(value, 'g', 6);
}

template <class Record>
void deleteCurrent(QTreeWidget* table, QList<Record*>& copies)
{
    QTreeWidgetItem* item = table->currentItem();
    if (!item)
        return;
    // Read before the item is deleted, since the address lives in the item's data.
    Record* copy = copyOf<Record>(item);
    // Taking it off the list keeps the destructor's qDeleteAll from deleting it a second time.
    copies.removeOne(copy);
    delete item;
    delete copy;
}

template <class Record>
void clearAll(QTreeWidget* table, QList<Record*>& copies)
{
    // Rows go first, then the copies; the emptied list leaves nothing for the destructor to
    // delete.
    table->clear();
    qDeleteAll(copies);
    copies.clear();
}

template <class Record>
void writeBack(QList<Record>& records, QList<Record*> const& copies)
{
    // The curve's list becomes the copies in list order, so deleted rows are gone and edits are
    // kept.
    records.clear();
    for (Record const* copy : copies)
        records.append(*copy);
}

// ---- the canvas's editors and overviews

bool editMark(RMark* mark, RMntdata const* curve, QWidget* parent)
{
    // The dialog writes into *mark only when it is accepted.
    TOscilloDataMarkEditDialog dialog(mark, curve, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool editDelta(RDelta* delta, RMntdata* curve, TOscData const* data, TMntsgnlView* view, QWidget* parent)
{
    TOscilloDataDeltaEditDialog dialog(delta, curve, data, parent);
    // The delta editor may append marks to the curve before it closes, so each such addition
    // repaints the canvas.
    QObject::connect(&dialog, &TOscilloDataDeltaEditDialog::sgnlFrshDisplay, view, [view] { view->update(); });
    return dialog.exec() == QDialog::Accepted;
}

void overviewMarks(RMntdata* curve, TOscData const* data, TMntsgnlView* view, QWidget* parent)
{
    TOscilloDataMarkOverviewDialog dialog(curve, data, parent);
    QObject::connect(&dialog, &TOscilloDataMarkOverviewDialog::sgnlVslMarkRequest, view,
                     &TMntsgnlView::displayAtCenter);
    // Overview changes reach the curve only on accept, so the canvas is repainted only then.
    if (dialog.exec() == QDialog::Accepted)
        view->update();
}

void overviewDeltas(RMntdata* curve, TOscData const* data, TMntsgnlView* view, QWidget* parent)
{
    TOscilloDataDeltaOverviewDialog dialog(curve, data, parent);
    QObject::connect(&dialog, &TOscilloDataDeltaOverviewDialog::sgnlVslDeltaRequest, view,
                     &TMntsgnlView::displayAtCenter);
    QObject::connect(&dialog, &TOscilloDataDeltaOverviewDialog::sgnlFrshDisplay, view, [view] { view->update(); });
    if (dialog.exec() == QDialog::Accepted)
        view->update();
}

// The canvas opens these dialogs from the moment the library is loaded.
struct RInstall
{
    // Runs during static initialisation of this file's objects, before any canvas can ask for an
    // editor.
    RInstall()
    {
        TMntsgnlView::setMarkEditors(&editMark, &editDelta);
        TMntsgnlView::setOverviews(&overviewMarks, &overviewDeltas);
    }
} const s_install;

} // namespace

// ---------------------------------------------------------------- mark edit

TOscilloDataMarkEditDialog::TOscilloDataMarkEditDialog(RMark* mark, RMntdata const* curve, QWidget* parent)
    : TFlessDialog(parent)
    , m_mark(mark)
{
    setupUi(this);
    setWindowTitle(tr("edit data mark[%1]").arg(curve->name));
    m_colors = showRecord(this, this, *mark, m_pBNVslValX, m_pBNVslValY);
}

void TOscilloDataMarkEditDialog::accept()
{
    // Written back only on accept; rejecting leaves the mark unchanged.
    takeRecord(this, m_colors, *m_mark, m_pBNVslValX, m_pBNVslValY);
    TFlessDialog::accept();
}

// ---------------------------------------------------------------- mark overview

TOscilloDataMarkOverviewDialog::TOscilloDataMarkOverviewDialog(RMntdata* curve, TOscData const* data, QWidget* parent)
    : TFlessDialog(parent)
    , m_curve(curve)
    , m_data(data)
{
    setupUi(this);
    setWindowTitle(tr("data mark overview[%1]").arg(curve->name));
    fillOverview(this, m_pTWMark, {tr("index"), tr("value-x"), tr("value-y"), tr("comment")}, curve->marks, m_marks,
                 &TOscilloDataMarkOverviewDialog::freshMarkDisplay);
}

TOscilloDataMarkOverviewDialog::~TOscilloDataMarkOverviewDialog()
{
    // Frees the copies still listed, whether the dialog was accepted or not.
    qDeleteAll(m_marks);
}

void TOscilloDataMarkOverviewDialog::freshMarkDisplay(QTreeWidgetItem* item)
{
    RMark const* mark = copyOf<RMark>(item);
    // The index is shown 1-based; x is the axis value and y the curve's value at the mark's index.
    showRow(item, mark->getColor(m_curve->color),
            {QString::number(mark->index + 1), number(m_data->getAxisFlag(mark->index)),
             number(m_curve->oneval(mark->index).value), mark->comment},
            *mark);
}

void TOscilloDataMarkOverviewDialog::accept()
{
    writeBack(m_curve->marks, m_marks);
    TFlessDialog::accept();
}

void TOscilloDataMarkOverviewDialog::slotEdit()
{
    QTreeWidgetItem* item = m_pTWMark->currentItem();
    if (!item)
        return;
    // The editor changes the copy, and the curve changes only when the overview is accepted.
    TOscilloDataMarkEditDialog dialog(copyOf<RMark>(item), m_curve, this);
    if (dialog.exec() == QDialog::Accepted)
        freshMarkDisplay(item);
}

void TOscilloDataMarkOverviewDialog::slotJmpTo()
{
    if (QTreeWidgetItem const* item = m_pTWMark->currentItem())
        emit sgnlVslMarkRequest(copyOf<RMark>(item)->index);
}

void TOscilloDataMarkOverviewDialog::slotDel()
{
    deleteCurrent(m_pTWMark, m_marks);
}

void TOscilloDataMarkOverviewDialog::slotClear()
{
    clearAll(m_pTWMark, m_marks);
}

void TOscilloDataMarkOverviewDialog::slotItemDoubleClicked(QTreeWidgetItem*, int)
{
    slotEdit();
}

// ---------------------------------------------------------------- delta edit

TOscilloDataDeltaEditDialog::TOscilloDataDeltaEditDialog(RDelta* delta, RMntdata* curve, TOscData const* data,
                                                         QWidget* parent)
    : TFlessDialog(parent)
    , m_delta(delta)
    , m_curve(curve)
    , m_data(data)
{
    setupUi(this);
    setWindowTitle(tr("edit data delta[%1]").arg(curve->name));
    m_colors = showRecord(this, this, *delta, m_pBNVslDeltaX, m_pBNVslDeltaY);
    connect(m_pBNAddMarkA, &QPushButton::clicked, this, &TOscilloDataDeltaEditDialog::slotAddMarkA);
    connect(m_pBNAddMarkB, &QPushButton::clicked, this, &TOscilloDataDeltaEditDialog::slotAddMarkB);
}

void TOscilloDataDeltaEditDialog::accept()
{
    takeRecord(this, m_colors, *m_delta, m_pBNVslDeltaX, m_pBNVslDeltaY);
    TFlessDialog::accept();
}

void TOscilloDataDeltaEditDialog::slotAddMarkA()
{
    doAddMark(m_delta->indexA);
}

void TOscilloDataDeltaEditDialog::slotAddMarkB()
{
    doAddMark(m_delta->indexB);
}

void TOscilloDataDeltaEditDialog::doAddMark(int index)
{
    // Asks only once, even if several marks share the index.
    for (RMark const& existing : m_curve->marks) {
        if (existing.index != index)
            continue;
        TApplication* app = TApplication::inst();
        // Without an application instance, or when the user declines, no mark is added.
        if (!app || !app->showCfmMsg(tr("at this index,mark has existed,would you like to add new one?"), nullptr))
            return;
        break;
    }
    long long const total = m_data->total();
    long long const capacity = m_data->capacity();
    // When more points have arrived than fit, the second value is shifted: capacity 1000, total
    // 1500 and index 10 give 510.
    RMark mark(index, total > capacity ? index + total - capacity : index);
    mark.color = m_curve->color;
    TOscilloDataMarkEditDialog dialog(&mark, m_curve, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Appended straight to the curve, not to any overview's copies, and the canvas is told to
    // refresh.
    m_curve->marks.append(mark);
    emit sgnlFrshDisplay();
}

// ---------------------------------------------------------------- delta overview

TOscilloDataDeltaOverviewDialog::TOscilloDataDeltaOverviewDialog(RMntdata* curve, TOscData const* data, QWidget* parent)
    : TFlessDialog(parent)
    , m_curve(curve)
    , m_data(data)
{
    setupUi(this);
    setWindowTitle(tr("data delta overview[%1]").arg(curve->name));
    fillOverview(this, m_pTWDelta, {tr("index_a"), tr("index_b"), tr("delta-x"), tr("delta-y"), tr("comment")},
                 curve->deltas, m_deltas, &TOscilloDataDeltaOverviewDialog::freshDeltaDisplay);
}

TOscilloDataDeltaOverviewDialog::~TOscilloDataDeltaOverviewDialog()
{
    qDeleteAll(m_deltas);
}

void TOscilloDataDeltaOverviewDialog::freshDeltaDisplay(QTreeWidgetItem* item)
{
    RDelta const* delta = copyOf<RDelta>(item);
    // Absolute differences, e.g. axis values 1.2 and 0.5 give 0.7.
    double const dx = std::fabs(m_data->getAxisFlag(delta->indexA) - m_data->getAxisFlag(delta->indexB));
    double const dy = std::fabs(m_curve->oneval(delta->indexA).value - m_curve->oneval(delta->indexB).value);
    showRow(item, delta->getColor(m_curve->color),
            {QString::number(delta->indexA + 1), QString::number(delta->indexB + 1), number(dx), number(dy),
             delta->comment},
            *delta);
}

void TOscilloDataDeltaOverviewDialog::accept()
{
    writeBack(m_curve->deltas, m_deltas);
    TFlessDialog::accept();
}

void TOscilloDataDeltaOverviewDialog::slotEdit()
{
    QTreeWidgetItem* item = m_pTWDelta->currentItem();
    if (!item)
        return;
    TOscilloDataDeltaEditDialog dialog(copyOf<RDelta>(item), m_curve, m_data, this);
    // Forwards mark additions made in the editor to whoever refreshes the canvas.
    connect(&dialog, &TOscilloDataDeltaEditDialog::sgnlFrshDisplay, this,
            &TOscilloDataDeltaOverviewDialog::sgnlFrshDisplay);
    if (dialog.exec() == QDialog::Accepted)
        freshDeltaDisplay(item);
}

void TOscilloDataDeltaOverviewDialog::slotJmpTo()
{
    if (QTreeWidgetItem const* item = m_pTWDelta->currentItem()) {
        RDelta const* delta = copyOf<RDelta>(item);
        // The canvas centres on the lower of the two indexes.
        emit sgnlVslDeltaRequest(std::min(delta->indexA, delta->indexB));
    }
}

void TOscilloDataDeltaOverviewDialog::slotDel()
{
    deleteCurrent(m_pTWDelta, m_deltas);
}

void TOscilloDataDeltaOverviewDialog::slotClear()
{
    clearAll(m_pTWDelta, m_deltas);
}

void TOscilloDataDeltaOverviewDialog::slotItemDoubleClicked(QTreeWidgetItem*, int)
{
    slotEdit();
}

} // namespace N_OscilloView
} // namespace NS_GvxClass
