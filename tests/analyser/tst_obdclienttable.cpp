// The OBD client's task table: texts and edit values of the model, the edit
// commands and where they leave the current row, sorting, the context menu,
// the send cells and the editors.

#include "views/obdclientdata.h"
#include "views/obdclienttable.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include "headertitles.h"
#include "msgcatcher.h"

using namespace NS_Brastel::N_OBDClient;

namespace {

// Makes a heap task with the given service id, option bytes (00 20 40 unless given) and comment,
// leaving every other field at the ROBDClientTask defaults; the returned pointer goes into a
// record's tsklist, and nothing in this helper frees it.
ROBDClientTask* taskWith(int sid, QByteArray const& optval = QByteArray::fromHex("002040"),
                         QString const& comment = QString())
{
    auto* task = new ROBDClientTask;
    task->sid = quint8(sid);
    task->optval = optval;
    task->comment = comment;
    return task;
}

// A table over a record with tasks whose service ids are 1, 2, ... n.
struct RTable
{
    // The record's list is filled with service ids 1 to n before setClientData, so the model sees
    // the tasks from the start. The view is shown and exposed before any test runs, so visualRect
    // and the mouse clicks land on real cell geometry.
    explicit RTable(int tasks)
    {
        for (int i = 1; i <= tasks; ++i)
            data.tsklist << taskWith(i);
        view.setClientData(&data);
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

    // Reads the record's list, not the view, so after a sort it still gives list order: three
    // tasks sorted descending still give {1, 2, 3}.
    QList<int> sids() const
    {
        QList<int> out;
        for (ROBDClientTask const* task : data.tsklist)
            out << task->sid;
        return out;
    }
    // The current row of the view (list order is the view's order unless
    // sorted).
    int currentRow() const { return view.currentIndex().isValid() ? view.currentIndex().row() : -1; }
    // Indexes the view's own model, so row numbers are positions as shown, after any sort;
    // sourceModel() is the unsorted one.
    QModelIndex at(int row, int column) const { return view.model()->index(row, column); }
    // Viewport coordinates, as the mouse helpers take them for clicks on the viewport.
    QPoint centre(int row, int column) const { return view.visualRect(at(row, column)).center(); }
    // Selection is cleared first so only these rows end up selected, each as a whole row; the
    // order given is kept, and selectedTasks reports tasks in that order.
    void selectRows(QList<int> const& rows)
    {
        view.selectionModel()->clear();
        for (int row : rows)
            view.selectionModel()->select(at(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Declared before the view, so the record is built first and destroyed after the view that
    // points at it.
    ROBDClientData data;
    // No parent: the table is its own top-level window.
    TTVdata view{nullptr};
};

} // namespace

// The catcher records every message box text in `all`, error texts in `errors`, and answers
// confirmations with `confirmAnswer`.
class TstOBDClientTable : public QObject
{
    Q_OBJECT

    TMsgCatcher* m_msg = nullptr;

private slots:
    // A fresh catcher for each test, so messages from one test never show in the next; the last
    // one is freed when the test case ends.
    void init()
    {
        delete m_msg;
        m_msg = new TMsgCatcher;
    }
    void cleanupTestCase() { delete m_msg; }

    void newTaskTexts();
    void header();
    void titlesWhole_data();
    void titlesWhole();
    void add_data();
    void add();
    void copyAndInsert();
    void delete__data();
    void delete_();
    void deleteKey();
    void clear_data();
    void clear();
    void sortByOptionCount();
    void sortKeepsListOrder();
    void rightClick_data();
    void rightClick();
    void sendCell();
    void modifiedClickOnSendCell_data();
    void modifiedClickOnSendCell();
    void selectedTasksOnePerRow();
    void editors_data();
    void editors();
    void combos();
    void optionEditorWhole_data();
    void optionEditorWhole();
    void refusedOptionsStayTyped();
};

// A new task: 01, 00 20 40, physical, answer wanted, no send text, no
// comment; its edit texts in "0x" notation.
void TstOBDClientTable::newTaskTexts()
{
    // With no tasks there is no current row, so addTask appends the single new task at row 0.
    RTable table(0);
    table.view.addTask();
    TTMdata* model = table.view.sourceModel();
    // Reads a role of row 0 straight from the source model, with no sorting in between.
    auto text = [&](int column, int role) { return model->index(0, column).data(role); };
    QCOMPARE(text(0, Qt::DisplayRole).toString(), QString("01"));
    QCOMPARE(text(1, Qt::DisplayRole).toString(), QString("00 20 40"));
    QCOMPARE(text(2, Qt::DisplayRole).toString(), QString("use physical id"));
    QCOMPARE(text(3, Qt::DisplayRole).toString(), QString("need dev rsp"));
    // The send cell has no text in either role; it is drawn, not typed into.
    QVERIFY(!text(4, Qt::DisplayRole).isValid());
    QCOMPARE(text(5, Qt::DisplayRole).toString(), QString());
    // Edit texts carry "0x" on each byte, which is what an editor opens with.
    QCOMPARE(text(0, Qt::EditRole).toString(), QString("0x01"));
    QCOMPARE(text(1, Qt::EditRole).toString(), QString("0x00 0x20 0x40"));
    // The combo columns edit as item indexes: physical id is item 0, and "need devrsp" is item 1
    // of its combo.
    QCOMPARE(text(2, Qt::EditRole), QVariant(0));
    QCOMPARE(text(3, Qt::EditRole), QVariant(1));
    QVERIFY(!text(4, Qt::EditRole).isValid());
    // 0x84 is Qt::AlignHCenter | Qt::AlignVCenter for the send cell; 0x81 is Qt::AlignLeft |
    // Qt::AlignVCenter for text cells.
    QCOMPARE(text(4, Qt::TextAlignmentRole), QVariant(0x84));
    QCOMPARE(text(1, Qt::TextAlignmentRole), QVariant(0x81));
    QVERIFY(!text(0, Qt::ToolTipRole).isValid());
    // 0xA0 is ItemIsEnabled | ItemNeverHasChildren, so the send cell can be neither selected nor
    // edited; 0xA3 adds ItemIsSelectable and ItemIsEditable.
    QCOMPARE(int(model->flags(model->index(0, 4))), 0xA0);
    QCOMPARE(int(model->flags(model->index(0, 0))), 0xA3);
    // A row past the last task gives an invalid value rather than any text.
    QVERIFY(!model->index(1, 0).data().isValid());

    // The other texts of addressing and answer.
    table.data.tsklist.at(0)->usefid = true;
    // The fields are changed in the task itself with no model signal, and the next data() call
    // shows them, so the model reads the task on every call.
    table.data.tsklist.at(0)->rspwant = false;
    QCOMPARE(text(2, Qt::DisplayRole).toString(), QString("use function id"));
    QCOMPARE(text(3, Qt::DisplayRole).toString(), QString("do not need devrsp"));
}

void TstOBDClientTable::header()
{
    RTable table(1);
    QAbstractItemModel* model = table.view.sourceModel();
    QStringList texts;
    for (int c = 0; c < model->columnCount(); ++c)
        texts << model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(texts,
             (QStringList{"Service ID", "request option", "id use method", "dev rsp hint", "exec request", "comment"}));
    // Vertical headers number rows from 1, not 0.
    QCOMPARE(model->headerData(0, Qt::Vertical), QVariant(1));
    // Header titles use the same left and vertically centred alignment as the text cells.
    QCOMPARE(model->headerData(5, Qt::Horizontal, Qt::TextAlignmentRole), QVariant(0x81));
    QVERIFY(!model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

void TstOBDClientTable::titlesWhole_data()
{
    QTest::addColumn<bool>("styleSheet");
    QTest::newRow("plain style") << false;
    QTest::newRow("programs' style sheet") << true;
}

// No column title is cut at the widths the table starts with ("request
// option").
void TstOBDClientTable::titlesWhole()
{
    QFETCH(bool, styleSheet);
    QVERIFY(useProgramStyleSheet(styleSheet));
    RTable table(1);
    // Measured while the chosen style applies; plain style is restored before the check, so a
    // failure does not leave the style sheet set for later tests.
    QStringList const cut = cutTitles(table.view.header());
    useProgramStyleSheet(false);
    QCOMPARE(cut, QStringList());
}

void TstOBDClientTable::add_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("sids"); // 1 is the new task
    // Three tasks 1, 2, 3; the new task also has service id 1, so {1, 1, 2, 3} means it went in
    // behind row 0.
    QTest::newRow("no current row: appended") << -1 << QList<int>{1, 2, 3, 1};
    QTest::newRow("behind the first") << 0 << QList<int>{1, 1, 2, 3};
    QTest::newRow("behind the last") << 2 << QList<int>{1, 2, 3, 1};
}

void TstOBDClientTable::add()
{
    QFETCH(int, current);
    RTable table(3);
    // Row -1 stands for no current index at all.
    table.view.setCurrentIndex(current < 0 ? QModelIndex() : table.at(current, 0));
    // QList::value gives nullptr for -1, so `old` is null exactly when there is no current row.
    ROBDClientTask* const old = table.data.tsklist.value(current);
    table.view.addTask();
    QTEST(table.sids(), "sids");
    // Both the old and the new task have service id 1, so only the pointer shows that the task
    // behind the current one is the new one and not the old one.
    if (old)
        QVERIFY(table.data.tsklist.at(current + 1) != old);
    QCOMPARE(table.view.model()->rowCount(), 4);
}

void TstOBDClientTable::copyAndInsert()
{
    RTable table(3);
    // Copy needs a current row; without one it reports an error and the list keeps its three
    // tasks.
    table.view.setCurrentIndex(QModelIndex());
    table.view.copyAndInsertTask();
    QCOMPARE(m_msg->errors, QStringList{"select item first!"});
    QCOMPARE(table.data.tsklist.size(), 3);

    // Every field is set to a non-default value, so the checks below show each of them copied into
    // the new task.
    ROBDClientTask* source = table.data.tsklist.at(1);
    source->usefid = true;
    source->rspwant = false;
    source->optval = QByteArray::fromHex("0902");
    source->comment = QStringLiteral("vin");
    table.view.setCurrentIndex(table.at(1, 0));
    table.view.copyAndInsertTask();
    QCOMPARE(table.sids(), (QList<int>{1, 2, 2, 3}));
    ROBDClientTask* copy = table.data.tsklist.at(2);
    // The copy is a new task placed behind its source at row 2, not the same pointer inserted
    // twice.
    QVERIFY(copy != source);
    QVERIFY(copy->usefid);
    QVERIFY(!copy->rspwant);
    QCOMPARE(copy->optval, QByteArray::fromHex("0902"));
    QCOMPARE(copy->comment, QString("vin"));
}

void TstOBDClientTable::delete__data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QList<int>>("sids");
    QTest::addColumn<int>("current"); // -1: none
    // With five tasks 1 to 5, deleting rows 3 and 1 (ids 4 and 2) leaves {1, 3, 5}; the last
    // column is the expected current row afterwards, -1 once the list is empty.
    QTest::newRow("1 and 3 of five") << QList<int>{3, 1} << QList<int>{1, 3, 5} << 2;
    QTest::newRow("the last two") << QList<int>{3, 4} << QList<int>{1, 2, 3} << 2;
    QTest::newRow("the first") << QList<int>{0} << QList<int>{2, 3, 4, 5} << 0;
    QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4} << QList<int>{} << -1;
}

void TstOBDClientTable::delete_()
{
    QFETCH(QList<int>, selected);
    RTable table(5);
    table.selectRows(selected);
    // Deletion follows the selection; the current index plays no part here.
    table.view.deleteTasks();
    QTEST(table.sids(), "sids");
    QTEST(table.currentRow(), "current");
    QVERIFY(m_msg->errors.isEmpty());
}

void TstOBDClientTable::deleteKey()
{
    RTable table(3);
    // Delete with nothing selected gives the same error as copy with no current row, and the list
    // is unchanged.
    QTest::keyClick(&table.view, Qt::Key_Delete);
    QCOMPARE(m_msg->errors, QStringList{"select item first!"});
    QCOMPARE(table.sids(), (QList<int>{1, 2, 3}));
    table.selectRows({1});
    QTest::keyClick(&table.view, Qt::Key_Delete);
    QCOMPARE(table.sids(), (QList<int>{1, 3}));
}

void TstOBDClientTable::clear_data()
{
    QTest::addColumn<int>("tasks");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("left");
    QTest::addColumn<bool>("asked");
    // Columns: tasks to start with, the answer to the confirmation, tasks left, and whether a
    // confirmation was asked at all.
    QTest::newRow("yes") << 3 << true << 0 << true;
    QTest::newRow("no") << 3 << false << 3 << true;
    QTest::newRow("empty: nothing asked") << 0 << true << 0 << false;
}

void TstOBDClientTable::clear()
{
    QFETCH(int, tasks);
    QFETCH(bool, yes);
    RTable table(tasks);
    // The catcher answers the confirmation that clearTasks puts up.
    m_msg->confirmAnswer = yes;
    table.view.clearTasks();
    QTEST(int(table.data.tsklist.size()), "left");
    // `all` must hold exactly this question; an empty list clears without asking anything.
    QTEST(m_msg->all == QStringList{"Are you sure to all request sk?"}, "asked");
    // The model's row count follows the list whichever way the answer went.
    QCOMPARE(table.view.model()->rowCount(), table.data.tsklist.size());
}

// By "request option" the count of bytes decides, not their values.
void TstOBDClientTable::sortByOptionCount()
{
    RTable table(0);
    table.data.tsklist.clear();
    // The record is set again after its list was emptied, and two new tasks are added through the
    // view.
    table.view.setClientData(&table.data);
    table.view.addTask();
    table.view.addTask();
    // Option bytes are changed directly in the tasks; the sort reads them from there.
    table.data.tsklist.at(0)->optval = QByteArray::fromHex("000000");
    table.data.tsklist.at(1)->optval = QByteArray::fromHex("0102");
    // Ascending by option count puts the two-byte 01 02 before the three-byte 00 00 00, although
    // 00 is lower than 01.
    table.view.sortByColumn(1, Qt::AscendingOrder);
    QCOMPARE(table.at(0, 1).data().toString(), QString("01 02"));
    QCOMPARE(table.at(1, 1).data().toString(), QString("00 00 00"));
}

// Sorting changes what is shown, never the list; a new task goes into the
// list behind the current one wherever it shows.
void TstOBDClientTable::sortKeepsListOrder()
{
    RTable table(3);
    QCOMPARE(table.at(0, 0).data().toString(), QString("01")); // list order at first
    // Sorted descending by service id, shown row 0 is the task with id 3, while the list stays {1,
    // 2, 3}.
    table.view.sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(table.at(0, 0).data().toString(), QString("03"));
    QCOMPARE(table.sids(), (QList<int>{1, 2, 3}));
    table.view.setCurrentIndex(table.at(0, 0)); // the task with sid 3
    // The current task is list index 2, so the new task goes to list index 3, though it would show
    // elsewhere in the sort.
    table.view.addTask();
    QCOMPARE(table.sids(), (QList<int>{1, 2, 3, 1}));
    table.data.tsklist.at(1)->comment = QStringLiteral("b");
    table.data.tsklist.at(2)->comment = QStringLiteral("a");
    // Sorted by comment, list tasks 0 and 3 have empty comments and come first; "a" (id 3) is
    // shown row 2 and "b" (id 2) is shown row 3.
    table.view.sortByColumn(5, Qt::AscendingOrder);
    QCOMPARE(table.at(2, 0).data().toString(), QString("03"));
    QCOMPARE(table.at(3, 0).data().toString(), QString("02"));
}

void TstOBDClientTable::rightClick_data()
{
    QTest::addColumn<bool>("onRow");
    QTest::newRow("on a row") << true;
    QTest::newRow("below the last row") << false;
}

// Add and clear always; copy, delete and send only on a row.
void TstOBDClientTable::rightClick()
{
    QFETCH(bool, onRow);
    RTable table(2);
    // Either the centre of row 1 or a point 5 px above the bottom of the 300 px high view, below
    // both rows.
    QPoint const at = onRow ? table.centre(1, 0) : QPoint(20, table.view.viewport()->height() - 5);
    // The menu appears after the click returns, so its visibility is awaited.
    QTest::mouseClick(table.view.viewport(), Qt::RightButton, {}, at);
    QMenu* menu = table.view.contextMenu();
    QTRY_VERIFY(menu->isVisible());
    // A right click on a row makes it current; a right click below the rows leaves no current row.
    QCOMPARE(table.currentRow(), onRow ? 1 : -1);
    QVERIFY(table.view.actionAdd()->isEnabled());
    QVERIFY(table.view.actionClear()->isEnabled());
    QCOMPARE(table.view.actionCopy()->isEnabled(), onRow);
    QCOMPARE(table.view.actionDelete()->isEnabled(), onRow);
    QCOMPARE(table.view.actionSend()->isEnabled(), onRow);
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(texts,
             (QStringList{"send rquest(&S)", "-", "add(&N)", "copy and insert(&C)", "-", "delete(&D)", "clear(&X)"}));
    menu->hide();
    // The send action emits sgnlUserCommand once when triggered, even with the menu already
    // hidden.
    QSignalSpy sends(&table.view, &TTVdata::sgnlUserCommand);
    table.view.actionSend()->trigger();
    QCOMPARE(sends.count(), 1);
}

// A press on a send cell holds it (drawn sunken) and selects its row
// alone; the release sends, wherever the pointer is.
void TstOBDClientTable::sendCell()
{
    RTable table(3);
    // Rows 0 and 2 start selected; pressing the send cell of row 1 replaces that selection.
    table.selectRows({0, 2});
    QSignalSpy sends(&table.view, &TTVdata::sgnlUserCommand);
    QList<QList<ROBDClientTask*>> sent;
    // Reads the selection at the moment the signal fires, which is what a receiver would send.
    connect(&table.view, &TTVdata::sgnlUserCommand, this, [&] { sent << table.view.selectedTasks(); });
    QTest::mousePress(table.view.viewport(), Qt::LeftButton, {}, table.centre(1, 4));
    QCOMPARE(table.view.heldPress().row(), 1);
    QCOMPARE(sends.count(), 0);
    // Released over row 0's first cell, away from the held cell, and it still sends.
    QTest::mouseRelease(table.view.viewport(), Qt::LeftButton, {}, table.centre(0, 0));
    QCOMPARE(sends.count(), 1);
    // Only task 1 was sent: the press selected its row alone.
    QCOMPARE(sent.value(0), QList<ROBDClientTask*>{table.data.tsklist.at(1)});
    // The release lets go of the held cell.
    QVERIFY(!table.view.heldPress().isValid());

    // A press elsewhere holds nothing and sends nothing.
    QTest::mouseClick(table.view.viewport(), Qt::LeftButton, {}, table.centre(2, 1));
    QCOMPARE(sends.count(), 1);
}

void TstOBDClientTable::modifiedClickOnSendCell_data()
{
    QTest::addColumn<int>("modifier");
    QTest::newRow("shift") << int(Qt::ShiftModifier);
    QTest::newRow("control") << int(Qt::ControlModifier);
}

void TstOBDClientTable::modifiedClickOnSendCell()
{
    QFETCH(int, modifier);
    RTable table(3);
    // A plain click makes row 0 selected and current before the modified click.
    QTest::mouseClick(table.view.viewport(), Qt::LeftButton, {}, table.centre(0, 0));
    QSignalSpy sends(&table.view, &TTVdata::sgnlUserCommand);
    // With Shift or Control held, a click on row 2's send cell neither holds it nor sends.
    QTest::mouseClick(table.view.viewport(), Qt::LeftButton, Qt::KeyboardModifiers(modifier), table.centre(2, 4));
    QCOMPARE(sends.count(), 0);
    QVERIFY(!table.view.heldPress().isValid());
    // Row 0 stays in the selection, so the modified click only extended the selection.
    QVERIFY(table.view.selectedTasks().contains(table.data.tsklist.at(0)));
}

void TstOBDClientTable::selectedTasksOnePerRow()
{
    RTable table(4);
    table.selectRows({3, 1});
    // Rows selected as 3 then 1 give tasks in that order, one task per row.
    QCOMPARE(table.view.selectedTasks(), (QList<ROBDClientTask*>{table.data.tsklist.at(3), table.data.tsklist.at(1)}));
}

void TstOBDClientTable::editors_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("shown"); // display text afterwards
    QTest::addColumn<QString>("error");
    QTest::newRow("sid hex") << 0 << " 0x1A "
                             << "1A"
                             << "";
    // Plain decimal is read as decimal: 34 is shown as 22.
    QTest::newRow("sid decimal") << 0 << "34"
                                 << "22"
                                 << "";
    // Row 4's task has id 5, so a refused id leaves "05" shown.
    QTest::newRow("sid past a byte") << 0 << "256"
                                     << "05"
                                     << "Data must be 0~255!";
    QTest::newRow("sid not an integer") << 0 << "1.5"
                                        << "05"
                                        << "Data should be int type!";
    // Hex and decimal bytes mix in one input, and runs of spaces separate bytes like single ones.
    QTest::newRow("options") << 1 << "0x09  2 255"
                             << "09 02 FF"
                             << "";
    QTest::newRow("options cleared") << 1 << "  "
                                     << ""
                                     << "";
    // One byte above 255 refuses the whole input, so the task keeps its default 00 20 40.
    QTest::newRow("options: a bad byte changes none") << 1 << "1 2 300"
                                                      << "00 20 40"
                                                      << "Data must be 0~255!";
    QTest::newRow("comment trimmed") << 5 << "  ecu one  "
                                     << "ecu one"
                                     << "";
}

void TstOBDClientTable::editors()
{
    QFETCH(int, column);
    QFETCH(QString, input);
    QFETCH(QString, error);
    RTable table(5);
    // The last of five rows, task id 5, with the default option bytes.
    QModelIndex const index = table.at(4, column);
    QAbstractItemDelegate* delegate = table.view.itemDelegate();
    // The editor is made through the delegate directly, with no in-place editing by the view.
    QWidget* editor = delegate->createEditor(table.view.viewport(), QStyleOptionViewItem(), index);
    auto* line = qobject_cast<QLineEdit*>(editor);
    QVERIFY(line);
    delegate->setEditorData(editor, index);
    // The editor opens with the cell's edit text, such as "0x05" or "0x00 0x20 0x40".
    QCOMPARE(line->text(), index.data(Qt::EditRole).toString());
    line->setText(input);
    // Checking and refusal happen here, when the text is written back to the model.
    delegate->setModelData(editor, table.view.model(), index);
    delete editor;
    QTEST(index.data().toString(), "shown");
    QCOMPARE(m_msg->errors, error.isEmpty() ? QStringList() : QStringList{error});
}

void TstOBDClientTable::combos()
{
    RTable table(1);
    QAbstractItemDelegate* delegate = table.view.itemDelegate();
    // The send cell has no editor at all.
    QVERIFY(!delegate->createEditor(table.view.viewport(), QStyleOptionViewItem(), table.at(0, 4)));
    for (int column : {2, 3}) {
        QModelIndex const index = table.at(0, column);
        auto* combo =
            qobject_cast<QComboBox*>(delegate->createEditor(table.view.viewport(), QStyleOptionViewItem(), index));
        QVERIFY(combo);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        QCOMPARE(items, column == 2 ? (QStringList{"use physical id", "use function id"})
                                    : (QStringList{"do not need devrsp", "need devrsp"}));
        delegate->setEditorData(combo, index);
        // A new task is physical (item 0) and wants an answer (item 1).
        QCOMPARE(combo->currentIndex(), column == 2 ? 0 : 1);
        // Each choice is flipped, so the task's fields below show that both combos wrote back.
        combo->setCurrentIndex(column == 2 ? 1 : 0);
        delegate->setModelData(combo, table.view.model(), index);
        delete combo;
    }
    QVERIFY(table.data.tsklist.at(0)->usefid);
    QVERIFY(!table.data.tsklist.at(0)->rspwant);
}

void TstOBDClientTable::optionEditorWhole_data()
{
    QTest::addColumn<bool>("styleSheet");
    QTest::addColumn<QByteArray>("optval");
    // Each option length is checked with the plain style and with the programs' style sheet.
    for (bool const styleSheet : {false, true}) {
        char const* const style = styleSheet ? "programs' style sheet" : "plain style";
        QTest::addRow("new task, %s", style) << styleSheet << QByteArray::fromHex("002040");
        QTest::addRow("seven bytes, %s", style) << styleSheet << QByteArray::fromHex("00112233445566");
    }
}

// The option editor opened in its cell shows its whole text: its edit text
// ("0x00 0x20 0x40") is longer than the cell's ("00 20 40").
void TstOBDClientTable::optionEditorWhole()
{
    QFETCH(bool, styleSheet);
    QFETCH(QByteArray, optval);
    QVERIFY(useProgramStyleSheet(styleSheet));
    RTable table(1);
    table.data.tsklist.at(0)->optval = optval;
    QModelIndex const cell = table.at(0, TTMdata::COL_OPTVAL);
    table.view.setCurrentIndex(cell);
    // Opens the delegate's editor in place in the cell, where indexWidget finds it.
    table.view.edit(cell);
    auto* line = qobject_cast<QLineEdit*>(table.view.indexWidget(cell));
    QVERIFY(line);
    QCOMPARE(line->text(), cell.data(Qt::EditRole).toString());
    // Measured before plain style is restored; the checks come after the reset so a failure leaves
    // no style sheet behind.
    bool const whole = showsWholeText(line);
    int const width = line->width();
    useProgramStyleSheet(false);
    QVERIFY2(whole, qPrintable(QStringLiteral("%1 px for %2").arg(width).arg(line->text())));
    // The editor is at least as wide as its column, not narrowed to the cell.
    QVERIFY(width >= table.view.columnWidth(TTMdata::COL_OPTVAL));
}

// Option bytes typed with one above 255: the refusal is told, the task
// keeps its bytes, and the editor comes back with all that was typed, to
// be corrected and taken.
void TstOBDClientTable::refusedOptionsStayTyped()
{
    RTable table(1);
    QModelIndex const cell = table.at(0, TTMdata::COL_OPTVAL);
    table.view.setCurrentIndex(cell);
    table.view.edit(cell);
    auto* line = qobject_cast<QLineEdit*>(table.view.indexWidget(cell));
    QVERIFY(line);
    // 0x900 is 2304, above a byte, so this input is refused.
    QString const typed = QStringLiteral("0x22 0xF1 0x900 0x03");
    line->selectAll();
    QTest::keyClicks(line, typed);
    // Return commits the typed text, which sends it through the delegate's check.
    QTest::keyClick(line, Qt::Key_Return);
    // The error and the reopened editor come after the key press returns, so both are awaited.
    QTRY_COMPARE(m_msg->errors, QStringList{"Data must be 0~255!"});
    // The refusal changed no byte of the task.
    QCOMPARE(table.data.tsklist.at(0)->optval, QByteArray::fromHex("002040"));
    QTRY_VERIFY(qobject_cast<QLineEdit*>(table.view.indexWidget(cell)));
    // Read again from the cell, since the editor is now the one that came back after the refusal.
    line = qobject_cast<QLineEdit*>(table.view.indexWidget(cell));
    QCOMPARE(line->text(), typed);

    // The stray zero taken out, the bytes are taken.
    line->setCursorPosition(typed.indexOf(QLatin1String("0x900")) + 5);
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClick(line, Qt::Key_Return);
    // Now 0x22 0xF1 0x90 0x03 are all bytes, and they are taken as 22 F1 90 03.
    QTRY_COMPARE(table.data.tsklist.at(0)->optval, QByteArray::fromHex("22F19003"));
    // The corrected input adds no second error.
    QCOMPARE(m_msg->errors.size(), 1);
}

// Builds the application object and runs every test slot of the class in turn.
QTEST_MAIN(TstOBDClientTable)
#include "tst_obdclienttable.moc"
