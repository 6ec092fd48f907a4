/*
 * Holds two dialogs of the oscilloscope view. The curve dialog shows each curve of a TOscData as a
 * checkable row that carries the curve's pointer, and it lets the caller's optional add, delete,
 * edit and choose handlings act on those rows. Check states, row order and deletions are written
 * back only in accept, while edits take effect at once. The dialog is an observer of the data from
 * construction to destruction, so curves added while it is open gain rows. The save dialog maps
 * five radio buttons to ids 0 to 4 and returns the checked one.
 */
#include <gvxclass/oscdialogs.h>

#include <QButtonGroup>
#include <QHeaderView>
#include <QTimer>

#include "curvetitles_p.h"

namespace NS_GvxClass {
namespace N_OscilloView {

// ---------------------------------------------------------------- curve choice

TOscilloDoselDialog::TOscilloDoselDialog(TOscData* data, ROscAddHandling const* add, ROscDelHandling const* del,
                                         ROscEditHandling const* edit, ROscDoselHandling const* dosel,
                                         bool orderPermitted, QWidget* parent)
    : TFlessDialog(parent)
    , m_data(data)
    , m_add(add)
    , m_del(del)
    , m_edit(edit)
    , m_dosel(dosel)
{
    setupUi(this);
    setWindowTitle(tr("osc item adjust dialog(check means drawing"));
    connect(buttonBox, &QDialogButtonBox::accepted, this, &TOscilloDoselDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &TOscilloDoselDialog::reject);
    connect(m_pTWDosel, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && m_edit)
            slotEdit();
    });
    connect(m_pBNAdd, &QPushButton::clicked, this, &TOscilloDoselDialog::slotAdd);
    connect(m_pBNDel, &QPushButton::clicked, this, &TOscilloDoselDialog::slotDel);
    connect(m_pBNEdit, &QPushButton::clicked, this, &TOscilloDoselDialog::slotEdit);
    connect(m_pBNMoveUp, &QPushButton::clicked, this, &TOscilloDoselDialog::slotMoveUp);
    connect(m_pBNMoveDown, &QPushButton::clicked, this, &TOscilloDoselDialog::slotMoveDown);
    connect(m_pBNDoselAll, &QPushButton::clicked, this, [this]() { doselAll(true); });
    connect(m_pBNUnselAll, &QPushButton::clicked, this, [this]() { doselAll(false); });
    m_pTWDosel->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    // A missing handling disables its button. The choose button is also hidden and left
    // unconnected.
    m_pBNAdd->setEnabled(m_add != nullptr);
    m_pBNDel->setEnabled(m_del != nullptr);
    m_pBNEdit->setEnabled(m_edit != nullptr);
    m_pBNMoveUp->setEnabled(orderPermitted);
    m_pBNMoveDown->setEnabled(orderPermitted);
    m_pBNDoselOther->setVisible(m_dosel != nullptr);
    if (m_dosel) {
        m_pBNDoselOther->setText(m_dosel->caption);
        connect(m_pBNDoselOther, &QPushButton::clicked, this, &TOscilloDoselDialog::doselOther);
    }

    // Rows start in the data's curve order; accept later writes this order back through
    // setCurveOrder.
    for (RMntdata const* curve : m_data->curves())
        setMntData(curve, new QTreeWidgetItem(m_pTWDosel));
    frshTitles();
    // Registered last, so append only ever sees curves added after the initial rows were built.
    m_data->appendObserver(this);
}

TOscilloDoselDialog::~TOscilloDoselDialog()
{
    // Unregisters so the data never calls back into a destroyed dialog.
    m_data->removeObserver(this);
}

void TOscilloDoselDialog::setMntData(RMntdata const* curve, QTreeWidgetItem* item)
{
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setText(0, curve->name);
    // The curve pointer is stored as an integer, and getMntData turns it back into a pointer. It
    // stays valid while the data owns the curve, and rows deleted here are not freed before
    // accept.
    item->setData(0, Qt::UserRole, QVariant::fromValue(quint64(reinterpret_cast<quintptr>(curve))));
    item->setCheckState(0, curve->drawing ? Qt::Checked : Qt::Unchecked);
    if (curve->display)
        item->setText(1, curve->display->getObjectDescription());
}

RMntdata* TOscilloDoselDialog::getMntData(QTreeWidgetItem const* item)
{
    return reinterpret_cast<RMntdata*>(quintptr(item->data(0, Qt::UserRole).toULongLong()));
}

QSize TOscilloDoselDialog::sizeHint() const
{
    // Width fits all columns plus the delete button and a margin of 20, at a fixed height of 300.
    return QSize(m_pTWDosel->header()->length() + m_pBNDel->width() + 20, 300);
}

void TOscilloDoselDialog::append(RMntdata* curve)
{
    setMntData(curve, new QTreeWidgetItem(m_pTWDosel));
    frshTitles();
    // Several appends in one event loop pass share a single queued refresh, because the flag stays
    // set until refreshDescriptions runs.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, &TOscilloDoselDialog::refreshDescriptions);
}

void TOscilloDoselDialog::refreshDescriptions()
{
    m_refreshPending = false;
    // Whoever added the curve has set its channel by now.
    frshTitles();
    for (int i = 0; i < m_pTWDosel->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_pTWDosel->topLevelItem(i);
        RMntdata const* curve = getMntData(item);
        if (curve->display)
            item->setText(1, curve->display->getObjectDescription());
    }
}

void TOscilloDoselDialog::slotAdd()
{
    if (m_add)
        m_add->func(m_add->context, this);
}

void TOscilloDoselDialog::slotEdit()
{
    QTreeWidgetItem* item = m_pTWDosel->currentItem();
    if (!item || !m_edit)
        return;
    RMntdata* curve = getMntData(item);
    // The edit handling acts on the curve at once, even if the dialog is later cancelled. The row
    // is then rebuilt from the edited curve.
    m_edit->func(curve, m_edit->context, this);
    setMntData(curve, item);
    frshTitles();
}

void TOscilloDoselDialog::frshTitles()
{
    N_OscilloView::frshCurveTitles(m_pTWDosel, m_data, &TOscilloDoselDialog::getMntData);
}

void TOscilloDoselDialog::slotDel()
{
    QTreeWidgetItem* item = m_pTWDosel->currentItem();
    if (!item || !m_del)
        return;
    // Only the row goes now; the curve is handed to the delete handling in accept, so cancelling
    // keeps every curve.
    m_deleted.append(getMntData(item));
    delete item;
}

void TOscilloDoselDialog::slotMoveUp()
{
    QTreeWidgetItem* item = m_pTWDosel->currentItem();
    int const i = item ? m_pTWDosel->indexOfTopLevelItem(item) - 1 : -1;
    if (i < 0)
        return;
    // Takes the current row from i + 1 and puts it back at i, one place up. The current item is
    // set again afterwards so the selection follows the moved row.
    m_pTWDosel->insertTopLevelItem(i, m_pTWDosel->takeTopLevelItem(i + 1));
    m_pTWDosel->setCurrentItem(item);
}

void TOscilloDoselDialog::slotMoveDown()
{
    QTreeWidgetItem* item = m_pTWDosel->currentItem();
    int const i = item ? m_pTWDosel->indexOfTopLevelItem(item) : -1;
    if (i < 0 || i + 1 >= m_pTWDosel->topLevelItemCount())
        return;
    // Takes the row below the current one and puts it at the current index. For example, with rows
    // A, B, C and B current, the result is A, C, B.
    m_pTWDosel->insertTopLevelItem(i, m_pTWDosel->takeTopLevelItem(i + 1));
    m_pTWDosel->setCurrentItem(item);
}

void TOscilloDoselDialog::doselAll(bool on)
{
    for (int i = 0; i < m_pTWDosel->topLevelItemCount(); ++i)
        m_pTWDosel->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

void TOscilloDoselDialog::doselOther()
{
    QList<TOscDoselFactor*> factors;
    for (int i = 0; i < m_pTWDosel->topLevelItemCount(); ++i) {
        QTreeWidgetItem const* item = m_pTWDosel->topLevelItem(i);
        factors.append(new TOscDoselFactor(item->checkState(0) == Qt::Checked, getMntData(item)));
    }
    // Choices are written back by position, and only if the handling returns true. The factors are
    // freed either way.
    if (m_dosel->func(&factors, m_dosel->context, this)) {
        for (int i = 0; i < factors.size() && i < m_pTWDosel->topLevelItemCount(); ++i)
            m_pTWDosel->topLevelItem(i)->setCheckState(0, factors.at(i)->chosen ? Qt::Checked : Qt::Unchecked);
    }
    qDeleteAll(factors);
}

void TOscilloDoselDialog::accept()
{
    QList<RMntdata*> rows;
    for (int i = 0; i < m_pTWDosel->topLevelItemCount(); ++i) {
        QTreeWidgetItem const* item = m_pTWDosel->topLevelItem(i);
        RMntdata* curve = getMntData(item);
        curve->drawing = item->checkState(0) == Qt::Checked;
        rows.append(curve);
    }
    // Drawing flags and order go to the data first; the deleted curves are handed over afterwards.
    m_data->setCurveOrder(rows);
    for (RMntdata const* curve : qAsConst(m_deleted))
        m_del->func(curve, m_del->context, this);
    TFlessDialog::accept();
}

// ---------------------------------------------------------------- save option

TOscilloDataSaveOptionDialog::TOscilloDataSaveOptionDialog(QWidget* parent)
    : TFlessDialog(parent)
    , m_group(new QButtonGroup(this))
{
    setupUi(this);
    setWindowTitle(tr("osc data save option dialog"));
    connect(buttonBox, &QDialogButtonBox::accepted, this, &TOscilloDataSaveOptionDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &TOscilloDataSaveOptionDialog::reject);
    // Button ids 0 to 4 are what saveOption returns.
    m_group->addButton(m_pBNSaveAll, 0);
    m_group->addButton(m_pBNSaveCurrent, 1);
    m_group->addButton(m_pBNSaveBetweenCursor, 2);
    m_group->addButton(m_pBNSaveScreenShotToFile, 3);
    m_group->addButton(m_pBNSaveScreenShotToClipboard, 4);
    // Saving all is preselected, so checkedId does not return -1 unless the user clears it.
    m_pBNSaveAll->setChecked(true);
}

int TOscilloDataSaveOptionDialog::saveOption() const
{
    return m_group->checkedId();
}

} // namespace N_OscilloView
} // namespace NS_GvxClass
