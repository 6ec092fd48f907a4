// The signal table of the database edit view, its in-place editors, the
// layout grid and the multiplexer dialog: what each cell shows and takes,
// which edits move the layout, where copies land, and the dialog's checks.

#include "candbedittestutil.h"
#include "candbfixture.h"
#include "msgcatcher.h"

#include <bexwall/candbmultipdialog.h>
#include <bexwall/msgtableview.h>

#include <quillon/color.h>

#include <QAction>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace NS_CANDriver;
using namespace NS_CANDriver::N_CANdb;
using namespace candbedit;
using candbfixture::signal;

namespace {

// A document with one 8-byte message holding the given signals.
struct RDoc
{
    // Builds the message with makeMessage and files it in db. The signal list defaults to empty,
    // so gridShape can start with an empty message and add signals one by one.
    explicit RDoc(QList<TCANdataDetail*> const& fields = {})
    {
        // Kept as a raw pointer so tests can reach the signals and switch settings after the
        // message has gone into db.
        message = makeMessage(0x100, false, "m", fields);
        db.insert(message);
    }
    // The pool each view, model and grid is started on. Its editAssist() holds the zerobase and
    // lsbDefault choices the tests set.
    TPoolPhyvalDetail db;
    TCANdataID* message;
};

// Opens the cell's editor in the table and hands it to the test.
QWidget* openEditor(TMsgTableView& view, int row, int column)
{
    // The cell is made current before edit() so the view opens its editor there. indexWidget()
    // gives null when no editor opened; callers catch that with qobject_cast and QVERIFY.
    QModelIndex const cell = view.model()->index(row, column);
    view.setCurrentIndex(cell);
    view.edit(cell);
    return view.indexWidget(cell);
}

// Calls the delegate's setModelData directly, so the typed text reaches the model without a focus
// change or key press. Any refusal shows up in m_msgs.errors right after this call.
void commit(TMsgTableView& view, QWidget* editor, int row, int column)
{
    view.itemDelegate()->setModelData(editor, view.model(), view.model()->index(row, column));
}

} // namespace

// Most slots come in pairs, where the _data slot lists rows for its plain twin. The view, model,
// grid and multiplexer dialog are each built fresh inside every test.
class TestMsgTableView : public QObject
{
    Q_OBJECT

private slots:
    void bytePositionBase_data();
    void bytePositionBase();
    void absoluteBitEditor();
    void floatCellsGray_data();
    void floatCellsGray();
    void layoutSignal_data();
    void layoutSignal();
    void newSignalByteOrder_data();
    void newSignalByteOrder();
    void copyLandsBehind_data();
    void copyLandsBehind();
    void deleteKeepsRowInRange();
    void numberAndNameEditors_data();
    void numberAndNameEditors();
    void multiplexLabels();
    void autoMaxMinIsAChange();
    void sortAndClear();
    void rightClickBelowRows();
    void gridShape_data();
    void gridShape();
    void gridMoveWritesSignal();
    void multipOpensOnOwnSwitch();
    void multipSwitchId_data();
    void multipSwitchId();
    void multipTargetRefusals_data();
    void multipTargetRefusals();
    void multipRanges();
    void multipRangeDialogRefusesReversed();
    void multipFromTable_data();
    void multipFromTable();
    void displayFromTable_data();
    void displayFromTable();

private:
    // Catches messages and confirmation prompts instead of showing them. Tests clear errors (or
    // all) just before the step they check, so earlier messages don't count. confirmAnswer sets
    // how a confirmation prompt is answered.
    TMsgCatcher m_msgs;
};

// zerobase picks the base of the byte column. The same signal at stored byte 2 shows as 2 with
// base 0 and as 3 with base 1. The editor's range shifts by one in the same way. Typing 1 with
// base 1 stores byte 0.
void TestMsgTableView::bytePositionBase_data()
{
    QTest::addColumn<bool>("zero");
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("stored");

    QTest::newRow("from 0") << true << "BYTE_POS(0~#)" << 2 << 0 << 1784 << 3 << 3;
    QTest::newRow("from 1") << false << "BYTE_POS(1~#)" << 3 << 1 << 1785 << 1 << 0;
}

void TestMsgTableView::bytePositionBase()
{
    QFETCH(bool, zero);
    QFETCH(QString, header);
    QFETCH(int, shown);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, typed);
    QFETCH(int, stored);

    // One unsigned 8-bit signal at byte 2, bit 0. The base is set on the pool before the view is
    // built.
    RDoc doc({signal("s", 2, 0, 8, BS_UINT)});
    doc.db.editAssist()->zerobase = zero;
    TMsgTableView view;
    view.initial(&doc.db);
    view.setCANid(doc.message);
    view.show();
    // The byte column header spells out the base in use, so the user can tell which counting the
    // numbers follow.
    QCOMPARE(view.model()->headerData(1, Qt::Horizontal).toString(), header);
    QCOMPARE(view.model()->index(0, 1).data().toInt(), shown);
    auto* editor = qobject_cast<QSpinBox*>(openEditor(view, 0, 1));
    QVERIFY(editor);
    QCOMPARE(editor->value(), shown);
    QCOMPARE(editor->minimum(), minimum);
    QCOMPARE(editor->maximum(), maximum);
    editor->setValue(typed);
    commit(view, editor, 0, 1);
    // The signal always stores the zero-based byte, whatever base the editor showed.
    QCOMPARE(doc.message->at(0)->getBytePos(), stored);
}

// Column 3 holds the absolute bit, byte * 8 + bit. The editor's top is 63, the last of the 8 * 8
// bits. Typing 13 splits into byte 1 (8) and bit 5, and the cell then reads 13 again.
void TestMsgTableView::absoluteBitEditor()
{
    RDoc doc({signal("s", 0, 0, 8, BS_UINT)});
    TMsgTableView view;
    view.initial(&doc.db);
    view.setCANid(doc.message);
    view.show();
    auto* editor = qobject_cast<QSpinBox*>(openEditor(view, 0, 3));
    QVERIFY(editor);
    QCOMPARE(editor->maximum(), 63);
    editor->setValue(13);
    commit(view, editor, 0, 3);
    QCOMPARE(doc.message->at(0)->getBytePos(), 1);
    QCOMPARE(doc.message->at(0)->getBitPos(), 5);
    QCOMPARE(view.model()->index(0, 3).data().toInt(), 13);
}

// A 64-bit float locks both its bit column (2) and its length column (4). A 32-bit float locks
// only the length. Integer types leave both open.
void TestMsgTableView::floatCellsGray_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("bitGray");
    QTest::addColumn<bool>("lenGray");

    QTest::newRow("64-bit float") << int(BS_FLOAT64) << true << true;
    QTest::newRow("32-bit float") << int(BS_FLOAT32) << false << true;
    QTest::newRow("unsigned") << int(BS_UINT) << false << false;
    QTest::newRow("signed") << int(BS_SINT) << false << false;
}

void TestMsgTableView::floatCellsGray()
{
    QFETCH(int, type);
    QFETCH(bool, bitGray);
    QFETCH(bool, lenGray);

    RDoc doc({signal("s", 0, 0, 8, EBsNumType(type))});
    TMsgTableModel model(&doc.db);
    model.setCANid(doc.message);
    // A locked cell must return the s_gray background and drop ItemIsEditable. An open cell
    // returns no background value at all and stays editable.
    auto check = [&](int column, bool gray) {
        QModelIndex const cell = model.index(0, column);
        QCOMPARE(cell.data(Qt::BackgroundRole).isValid(), gray);
        if (gray)
            QCOMPARE(cell.data(Qt::BackgroundRole).value<QColor>(), NS_UTLib::TColor::s_gray);
        QCOMPARE(bool(model.flags(cell) & Qt::ItemIsEditable), !gray);
    };
    check(2, bitGray);
    check(4, lenGray);
    // Columns 10 and 11 are never editable in place. The last two tests change them through
    // dialogs opened by double-click instead.
    for (int column : {10, 11})
        QVERIFY(!(model.flags(model.index(0, column)) & Qt::ItemIsEditable));
}

// Lists which column edits must move the signal on the layout grid. These are byte, bit, length
// and byte order, plus a type change only when it changes the length. Names, factor, unit and
// comment never do.
void TestMsgTableView::layoutSignal_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("layout");

    QTest::newRow("name") << 0 << QVariant("n") << false;
    QTest::newRow("byte") << 1 << QVariant(2) << true;
    QTest::newRow("bit") << 2 << QVariant(3) << true;
    QTest::newRow("length") << 4 << QVariant(12) << true;
    QTest::newRow("factor") << 5 << QVariant("0.5") << false;
    QTest::newRow("type, same length") << 7 << QVariant(int(BS_SINT)) << false;
    // The float forces 32 bits on the 8-bit signal: the grid must follow.
    QTest::newRow("type, float") << 7 << QVariant(int(BS_FLOAT32)) << true;
    QTest::newRow("byte order") << 8 << QVariant(1) << true;
    QTest::newRow("unit") << 9 << QVariant("V") << false;
    QTest::newRow("comment") << 14 << QVariant(" c ") << false;
}

void TestMsgTableView::layoutSignal()
{
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(bool, layout);

    // Two signals, and every edit goes to row 1. So the layout signal, when sent, must name row 1,
    // and row 0 shows the edit touched only one row.
    RDoc doc({signal("a", 0, 0, 8, BS_UINT), signal("b", 1, 0, 8, BS_UINT)});
    TMsgTableModel model(&doc.db);
    model.setCANid(doc.message);
    // sgnlLayoutChanged carries the message pointer first and the affected row second.
    QSignalSpy layoutSpy(&model, &TMsgTableModel::sgnlLayoutChanged);
    QSignalSpy changed(&model, &TMsgTableModel::sgnlContentChanged);
    QVERIFY(model.setData(model.index(1, column), value));
    QCOMPARE(layoutSpy.count(), layout ? 1 : 0);
    if (layout) {
        QCOMPARE(layoutSpy.at(0).at(0).value<TCANdataID*>(), doc.message);
        QCOMPARE(layoutSpy.at(0).at(1).toInt(), 1);
    }
    // Every accepted edit sends exactly one content change, whether or not the layout moved.
    QCOMPARE(changed.count(), 1);
    // The same value with DisplayRole is refused. Writes go through the edit role only, which is
    // setData's default.
    QVERIFY(!model.setData(model.index(1, column), value, Qt::DisplayRole));
}

// The pool's lsbDefault decides the byte order a new signal gets: true gives EBO_LSB, false gives
// EBO_MSB.
void TestMsgTableView::newSignalByteOrder_data()
{
    QTest::addColumn<bool>("lsbDefault");
    QTest::addColumn<int>("order");

    QTest::newRow("lsb") << true << int(NS_UTLib::EBO_LSB);
    QTest::newRow("msb") << false << int(NS_UTLib::EBO_MSB);
}

void TestMsgTableView::newSignalByteOrder()
{
    QFETCH(bool, lsbDefault);
    QFETCH(int, order);

    RDoc doc({signal("a", 0, 0, 8, BS_UINT)});
    doc.db.editAssist()->lsbDefault = lsbDefault;
    TMsgTableView view;
    view.initial(&doc.db);
    view.setCANid(doc.message);
    QSignalSpy layout(&view, &TMsgTableView::sgnlLayoutChanged);
    // With row 0 current, the new signal is inserted at row 1, right behind it. The current cell
    // then jumps to column 0 of the new row, whatever column was current before.
    view.setCurrentIndex(view.model()->index(0, 3));
    view.newCANMsg();
    QCOMPARE(doc.message->count(), 2);
    QCOMPARE(int(doc.message->at(1)->getByteOrder()), order);
    QCOMPARE(view.currentIndex(), view.model()->index(1, 0));
    QCOMPARE(layout.last().at(1).toInt(), 1);

    // A model with no message set refuses to add a signal. It returns an invalid index and reports
    // the error instead.
    TMsgTableModel empty(&doc.db);
    m_msgs.errors.clear();
    QVERIFY(!empty.newCANMsg(QModelIndex(), nullptr).isValid());
    QCOMPARE(m_msgs.errors, QStringList({"Please select CAN ID in left panel first"}));
}

// A copy is placed on the first bit right behind its source. For Intel 0/0/12 that is bit 12,
// which is byte 1, bit 4. For Motorola 2/0/8 it lands at byte 1, bit 0. Intel 7/4/4 ends on bit
// 63, so the copy starts at bit 64, byte 8.
void TestMsgTableView::copyLandsBehind_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("bit");
    QTest::addColumn<int>("len");
    QTest::addColumn<int>("copyByte");
    QTest::addColumn<int>("copyBit");

    QTest::newRow("Intel 0/0/12") << int(NS_UTLib::EBO_LSB) << 0 << 0 << 12 << 1 << 4;
    QTest::newRow("Motorola 2/0/8") << int(NS_UTLib::EBO_MSB) << 2 << 0 << 8 << 1 << 0;
    QTest::newRow("Intel 7/4/4") << int(NS_UTLib::EBO_LSB) << 7 << 4 << 4 << 8 << 0;
}

void TestMsgTableView::copyLandsBehind()
{
    QFETCH(int, order);
    QFETCH(int, byte);
    QFETCH(int, bit);
    QFETCH(int, len);
    QFETCH(int, copyByte);
    QFETCH(int, copyBit);

    // Signal t at byte 5 sits apart from every copy position. Because of it, the copy at row 1
    // proves an insert right behind the source rather than an append at the end.
    RDoc doc({signal("s", byte, bit, len, BS_UINT, NS_UTLib::EByteOrder(order)), signal("t", 5, 0, 8, BS_UINT)});
    TMsgTableView view;
    view.initial(&doc.db);
    view.setCANid(doc.message);
    QSignalSpy layout(&view, &TMsgTableView::sgnlLayoutChanged);
    view.setCurrentIndex(view.model()->index(0, 0));
    view.copyAndInsCANMsg();
    QCOMPARE(doc.message->count(), 3);
    TCANdataDetail const* copy = doc.message->at(1);
    QCOMPARE(copy->getName(), QString("s"));
    QCOMPARE(copy->getBytePos(), copyByte);
    QCOMPARE(copy->getBitPos(), copyBit);
    QCOMPARE(copy->getLen(), len);
    QCOMPARE(view.currentIndex().row(), 1);
    // After a copy, the layout signal names row -1, not the copy's row.
    QCOMPARE(layout.last().at(1).toInt(), -1);
}

// Deleting the last row moves the current row up, so it stays in range. Deleting the only row
// clears the current index, sends row -1 for both layout and sgnlBeselNotify, and a further delete
// with nothing selected reports an error.
void TestMsgTableView::deleteKeepsRowInRange()
{
    RDoc doc({signal("a", 0, 0, 8, BS_UINT), signal("b", 1, 0, 8, BS_UINT)});
    TMsgTableView view;
    view.initial(&doc.db);
    view.setCANid(doc.message);
    view.show();
    QSignalSpy layout(&view, &TMsgTableView::sgnlLayoutChanged);
    QSignalSpy besel(&view, &TMsgTableView::sgnlBeselNotify);
    view.setCurrentIndex(view.model()->index(1, 4));
    // The Delete key on any column of row 1 removes the whole signal, not just the cell's value.
    QTest::keyClick(&view, Qt::Key_Delete);
    QCOMPARE(doc.message->count(), 1);
    QCOMPARE(doc.message->at(0)->getName(), QString("a"));
    QCOMPARE(view.currentIndex().row(), 0);
    QCOMPARE(layout.last().at(1).toInt(), 0);
    view.delCANMsg();
    QCOMPARE(doc.message->count(), 0);
    QVERIFY(!view.currentIndex().isValid());
    QCOMPARE(layout.last().at(1).toInt(), -1);
    QCOMPARE(besel.last().at(0).toInt(), -1);
    m_msgs.errors.clear();
    view.delCANMsg();
    QCOMPARE(m_msgs.errors, QStringList({"Please select can detail first!"}));
}

// The name column trims spaces and refuses a blank name. Number columns need digits on both sides
// of a decimal point, or an exponent form. Hex is refused. On refusal the cell keeps its old
// value, so "shown" is then the value from before.
void TestMsgTableView::numberAndNameEditors_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QString>("shown");

    // The refusal text must match exactly, including its doubled space and trailing space.
    QString const number = "Data must be float or integer  type! ";
    QTest::newRow("blank name") << 0 << "   " << QStringList({"Name should not be empty!"}) << "s";
    QTest::newRow("name trimmed") << 0 << " rpm " << QStringList() << "rpm";
    QTest::newRow(".5") << 6 << ".5" << QStringList({number}) << "0";
    QTest::newRow("5.") << 6 << "5." << QStringList({number}) << "0";
    QTest::newRow("hex") << 6 << "0x10" << QStringList({number}) << "0";
    QTest::newRow("-0.5") << 6 << "-0.5" << QStringList() << "-0.5";
    QTest::newRow("2.5E-3") << 12 << "2.5E-3" << QStringList() << "0.0025";
    // Spaces around the number are trimmed, and 1e3 is then shown as 1000.
    QTest::newRow("1e3") << 13 << " 1e3 " << QStringList() << "1000";
    // The editor passes a factor of 0; the signal keeps its own rule.
    QTest::newRow("factor 0") << 5 << "0" << QStringList() << "0";
    QTest::newRow("factor -0.5") << 5 << "-0.5" << QStringList() << "-0.5";
}

void TestMsgTableView::numberAndNameEditors()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QStringList, errors);
    QFETCH(QString, shown);

    RDoc doc({signal("s", 0, 0, 8, BS_UINT)});
    TMsgTableView view;
    view.initial(&doc.db);
    view.setCANid(doc.message);
    view.show();
    QSignalSpy changed(&view, &TMsgTableView::sgnlContentChanged);
    auto* editor = qobject_cast<QLineEdit*>(openEditor(view, 0, column));
    QVERIFY(editor);
    editor->setText(typed);
    m_msgs.errors.clear();
    commit(view, editor, 0, column);
    QCOMPARE(m_msgs.errors, errors);
    // A content change is sent only when the edit is taken, never on refusal.
    QCOMPARE(changed.count(), errors.isEmpty() ? 1 : 0);
    QCOMPARE(view.model()->index(0, column).data().toString(), shown);
}

// Column 11 labels a switch with its id and a target with its switch id and ranges. The ranges
// appear sorted by lower end: {4,6},{1,1} becomes (1:1),(4:6). The vertical header adds [M id] for
// a switch and [m id] for a target to the 1-based row number.
void TestMsgTableView::multiplexLabels()
{
    RDoc doc({signal("sw", 0, 0, 4, BS_UINT), signal("tg", 1, 0, 8, BS_UINT), signal("n", 2, 0, 8, BS_UINT)});
    doc.message->setDataDetailTypeToMultiplexer_switch(doc.message->at(0));
    doc.message->setMswID(3, doc.message->at(0));
    doc.message->at(1)->setMswCondition(QList<NS_UTLib::RMswCondition>{{4, 6}, {1, 1}});
    doc.message->setDataDetailTypeToMultiplexer_target(doc.message->at(1), doc.message->at(0));
    TMsgTableModel model(&doc.db);
    model.setCANid(doc.message);
    QCOMPARE(model.index(0, 11).data().toString(), QString("mulitp_switch[=3]"));
    QCOMPARE(model.index(1, 11).data().toString(), QString("mulitp_target[s=3,val=(1:1),(4:6)]"));
    QCOMPARE(model.index(2, 11).data().toString(), QString("normal signal"));
    QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QString("1[M3]"));
    QCOMPARE(model.headerData(1, Qt::Vertical).toString(), QString("2[m3]"));
    QCOMPARE(model.headerData(2, Qt::Vertical).toString(), QString("3"));
    QCOMPARE(model.index(2, 10).data().toString(), QString("Auto"));
    QList<QColor> const& colors = NS_UTLib::TColor::sc_listOfColor;
    // Header colours repeat through sc_listOfColor. Row colors.size() + 1 wraps round to entry 1.
    QCOMPARE(model.headerData(colors.size() + 1, Qt::Vertical, Qt::ForegroundRole).value<QColor>(), colors.at(1));
    // A switch edited in the table passes its coding on to its targets.
    QVERIFY(model.setData(model.index(0, 4), 6));
    QCOMPARE(doc.message->at(1)->getMultiplexer().getLen(), 6);
}

// The bounds follow the raw range times the factor. A 4-bit signed signal runs from -8 to 7, which
// times 0.5 gives -4.0 to 3.5. The view counts this as one content change and keeps row 0 current.
void TestMsgTableView::autoMaxMinIsAChange()
{
    TCANdataDetail* s = signal("s", 0, 0, 4, BS_SINT);
    s->setLsb(0.5);
    RDoc doc({s});
    TMsgTableView view;
    view.initial(&doc.db);
    view.setCANid(doc.message);
    QSignalSpy changed(&view, &TMsgTableView::sgnlContentChanged);
    view.setCurrentIndex(view.model()->index(0, 0));
    view.autoMnMxCANMsg();
    QCOMPARE(s->getMinActivity(), -4.0);
    QCOMPARE(s->getMaxActivity(), 3.5);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(view.currentIndex().row(), 0);
}

// Sorting by position puts "a" (byte 1) before "b" (byte 3), selects cell (0, 0), sends layout row
// -1 and one content change. Clearing asks first and does nothing if refused. On an empty message,
// sort selects nothing and sends no change, so the count stays at 2.
void TestMsgTableView::sortAndClear()
{
    RDoc doc({signal("b", 3, 0, 8, BS_UINT), signal("a", 1, 0, 8, BS_UINT)});
    TMsgTableView view;
    view.initial(&doc.db);
    view.setCANid(doc.message);
    QSignalSpy changed(&view, &TMsgTableView::sgnlContentChanged);
    QSignalSpy layout(&view, &TMsgTableView::sgnlLayoutChanged);
    view.sortCANMsg();
    QCOMPARE(doc.message->at(0)->getName(), QString("a"));
    QCOMPARE(view.currentIndex(), view.model()->index(0, 0));
    QCOMPARE(layout.last().at(1).toInt(), -1);
    // Declining the prompt must leave both signals in place.
    m_msgs.confirmAnswer = false;
    view.clearCANMsg();
    QCOMPARE(doc.message->count(), 2);
    m_msgs.confirmAnswer = true;
    m_msgs.all.clear();
    view.clearCANMsg();
    QCOMPARE(m_msgs.all, QStringList({"Sure clear all signal?"}));
    QCOMPARE(doc.message->count(), 0);
    QCOMPARE(changed.count(), 2);
    view.sortCANMsg();
    QVERIFY(!view.currentIndex().isValid());
    QCOMPARE(changed.count(), 2);
}

// A right-click below the last row clears the current index. Only the actions that need no
// selected signal stay enabled. The popup is closed right after reading so it doesn't stay open
// while later steps run.
void TestMsgTableView::rightClickBelowRows()
{
    RDoc doc({signal("a", 0, 0, 8, BS_UINT)});
    TMsgTableView view;
    view.initial(&doc.db);
    view.setCANid(doc.message);
    view.resize(600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // In a 300-pixel-high view with one row, y 250 falls below every row.
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, QPoint(20, 250));
    QStringList enabled;
    for (QAction* action : view.menuActions())
        if (!action->isSeparator() && action->isEnabled())
            enabled << action->text();
    if (QWidget* menu = QApplication::activePopupWidget())
        menu->close();
    QVERIFY(!view.currentIndex().isValid());
    QCOMPARE(enabled, QStringList({"add(&N)", "sort by pos(&S)", "clear(&X)"}));
    // Hiding the byte and bit columns (1 and 2) leaves the absolute bit column (3) visible, so
    // positions can still be read there.
    view.showByteAndBitPos(false);
    QVERIFY(view.isColumnHidden(1) && view.isColumnHidden(2) && !view.isColumnHidden(3));
    view.showByteAndBitPos(true);
    QVERIFY(!view.isColumnHidden(1) && !view.isColumnHidden(2));
}

// The grid has one row per message byte and always 8 bit columns. With no message it has no rows.
// An empty message still shows its bytes.
void TestMsgTableView::gridShape_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("fields");
    QTest::addColumn<bool>("none");

    QTest::newRow("8 bytes") << 8 << 2 << false;
    QTest::newRow("no signals") << 4 << 0 << false;
    QTest::newRow("no message") << 0 << 0 << true;
}

void TestMsgTableView::gridShape()
{
    QFETCH(int, bytes);
    QFETCH(int, fields);
    QFETCH(bool, none);

    RDoc doc;
    doc.message->setByteCount(bytes);
    for (int i = 0; i < fields; ++i)
        doc.message->insert(signal(QString("s%1").arg(i), i, 0, 8, BS_UINT));
    TPosAdjTableView grid;
    grid.setCANid(none ? nullptr : doc.message);
    QCOMPARE(grid.model()->rowCount(), bytes);
    QCOMPARE(grid.model()->columnCount(), 8);
    // The grid's adjData holds one entry per signal of the message.
    QCOMPARE(grid.source()->adjData()->size(), fields);
    // The header of row 0 follows the chosen base, here counting from 1.
    grid.setBytePosZeroBasing(false);
    if (bytes)
        QCOMPARE(grid.model()->headerData(0, Qt::Vertical).toString(), QString("byte 1"));
    // emphasize(-1) leaves no signal emphasized, and the source reports -1.
    grid.emphasize(-1);
    QCOMPARE(grid.source()->emphasized(), -1);
}

// Column c of the grid is bit 7 - c, so column 7 is bit 0 and column 5 is bit 2. Dragging from
// (row 0, column 7) to (row 1, column 5) moves the signal to byte 1, bit 2. The grid reports one
// position change for that signal and one content change.
void TestMsgTableView::gridMoveWritesSignal()
{
    RDoc doc({signal("a", 0, 0, 4, BS_UINT)});
    TPosAdjTableView grid;
    grid.setCANid(doc.message);
    grid.resize(500, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Registered so QSignalSpy can record the const signal pointer that sgnlCANMsgPosChanged
    // carries.
    qRegisterMetaType<TCANdataDetail const*>();
    QSignalSpy moved(&grid, &TPosAdjTableView::sgnlCANMsgPosChanged);
    QSignalSpy changed(&grid, &TPosAdjTableView::sgnlContentChanged);
    // Bit 0 of byte 0 is the rightmost column; drag it one byte down and
    // two bits left.
    QPoint const from = grid.visualRect(grid.model()->index(0, 7)).center();
    QPoint const to = grid.visualRect(grid.model()->index(1, 5)).center();
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, from);
    // The move event is built by hand so that its button state shows the left button still held.
    // The grid sees a drag and not a plain hover.
    QMouseEvent move(QEvent::MouseMove, to, grid.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &move);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, to);
    QCOMPARE(doc.message->at(0)->getBytePos(), 1);
    QCOMPARE(doc.message->at(0)->getBitPos(), 2);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(0).value<TCANdataDetail const*>(), doc.message->at(0));
    QCOMPARE(changed.count(), 1);
}

// A target's dialog opens with its own switch, sw2 with id 2, selected among both switches. Only
// then are the switch list and range add button enabled, and the id box disabled. Picking type
// index 1 (switch) swaps which controls are enabled but keeps the switch list.
void TestMsgTableView::multipOpensOnOwnSwitch()
{
    RDoc doc({signal("sw1", 0, 0, 4, BS_UINT), signal("sw2", 0, 4, 4, BS_UINT), signal("tg", 1, 0, 8, BS_UINT)});
    TCANdataID* m = doc.message;
    m->setDataDetailTypeToMultiplexer_switch(m->at(0));
    m->setMswID(1, m->at(0));
    m->setDataDetailTypeToMultiplexer_switch(m->at(1));
    m->setMswID(2, m->at(1));
    m->setDataDetailTypeToMultiplexer_target(m->at(2), m->at(1));
    TCANdbMultipDialog dialog(m->at(2), m);
    QCOMPARE(dialog.windowTitle(), QString("signal type settings"));
    QCOMPARE(dialog.m_pCBDataDetailType->currentText(), QString("mulitp_target"));
    QCOMPARE(dialog.m_pCBMswitch->count(), 2);
    QCOMPARE(dialog.m_pCBMswitch->currentText(), QString("sw2[=2]"));
    QVERIFY(dialog.m_pCBMswitch->isEnabled() && dialog.m_pBNMswConditionAdd->isEnabled());
    QVERIFY(!dialog.m_pSBMswithID->isEnabled());
    dialog.m_pCBDataDetailType->setCurrentIndex(1);
    QVERIFY(!dialog.m_pCBMswitch->isEnabled() && dialog.m_pSBMswithID->isEnabled());
    QCOMPARE(dialog.m_pCBMswitch->count(), 2);
}

// A switch keeps its id of 150 when the id box is left untouched. An id already used by another
// switch is refused, leaving the signal normal with id -1. A switch may keep its own id. A free id
// such as 7 is stored.
void TestMsgTableView::multipSwitchId_data()
{
    QTest::addColumn<bool>("isSwitch");
    QTest::addColumn<int>("ownId");
    QTest::addColumn<int>("otherId");
    QTest::addColumn<int>("typed");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<int>("stored");

    QTest::newRow("id above 99 kept") << true << 150 << -1 << -1 << QStringList() << 150;
    QTest::newRow("id taken by another switch")
        << false << -1 << 3 << 3 << QStringList({"the msw id has existed!"}) << -1;
    QTest::newRow("own id kept") << true << 3 << 4 << 3 << QStringList() << 3;
    QTest::newRow("new id") << false << -1 << 3 << 7 << QStringList() << 7;
}

void TestMsgTableView::multipSwitchId()
{
    QFETCH(bool, isSwitch);
    QFETCH(int, ownId);
    QFETCH(int, otherId);
    QFETCH(int, typed);
    QFETCH(QStringList, errors);
    QFETCH(int, stored);

    RDoc doc({signal("me", 0, 0, 4, BS_UINT), signal("other", 1, 0, 4, BS_UINT)});
    TCANdataID* m = doc.message;
    if (isSwitch) {
        m->setDataDetailTypeToMultiplexer_switch(m->at(0));
        m->setMswID(ownId, m->at(0));
    }
    if (otherId >= 0) {
        m->setDataDetailTypeToMultiplexer_switch(m->at(1));
        m->setMswID(otherId, m->at(1));
    }
    // The dialog is opened on "me" and then set to type index 1, the switch type.
    TCANdbMultipDialog dialog(m->at(0), m);
    if (isSwitch)
        QCOMPARE(dialog.m_pSBMswithID->value(), ownId);
    dialog.m_pCBDataDetailType->setCurrentIndex(1);
    // A negative typed value means the id box is left as the dialog loaded it.
    if (typed >= 0)
        dialog.m_pSBMswithID->setValue(typed);
    m_msgs.errors.clear();
    dialog.accept();
    QCOMPARE(m_msgs.errors, errors);
    // A refused OK leaves the dialog Rejected, and the signal keeps its type unless it was already
    // a switch.
    QCOMPARE(dialog.result(), errors.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(m->at(0)->getDataDetailType(), errors.isEmpty() || isSwitch ? NS_UTLib::DDT_SWITCH : NS_UTLib::DDT_NORMAL);
    QCOMPARE(m->at(0)->getMswID(), stored);
}

// A target needs some other switch in the message. With none at all, or only itself, OK is
// refused. With "other" as switch 5, a plain signal becomes its target.
void TestMsgTableView::multipTargetRefusals_data()
{
    QTest::addColumn<bool>("selfSwitch");
    QTest::addColumn<bool>("otherSwitch");
    QTest::addColumn<QStringList>("errors");

    QTest::newRow("no switch") << false << false
                               << QStringList({"you must select the msw,if no msw exist,please close the dialog,and "
                                               "set one!"});
    QTest::newRow("itself") << true << false << QStringList({"target can not use itself as mswitch!"});
    QTest::newRow("converted from ordinary") << false << true << QStringList();
}

void TestMsgTableView::multipTargetRefusals()
{
    QFETCH(bool, selfSwitch);
    QFETCH(bool, otherSwitch);
    QFETCH(QStringList, errors);

    RDoc doc({signal("me", 0, 0, 4, BS_UINT), signal("other", 1, 0, 4, BS_UINT)});
    TCANdataID* m = doc.message;
    if (selfSwitch)
        m->setDataDetailTypeToMultiplexer_switch(m->at(0));
    if (otherSwitch) {
        m->setDataDetailTypeToMultiplexer_switch(m->at(1));
        m->setMswID(5, m->at(1));
    }
    TCANdbMultipDialog dialog(m->at(0), m);
    // Type index 2 is the target type.
    dialog.m_pCBDataDetailType->setCurrentIndex(2);
    m_msgs.errors.clear();
    dialog.accept();
    QCOMPARE(m_msgs.errors, errors);
    if (errors.isEmpty()) {
        QCOMPARE(m->at(0)->getDataDetailType(), NS_UTLib::DDT_TARGET);
        QCOMPARE(m->at(0)->getMswID(), 5);
        // A new target takes the only other switch's id and starts with the single range (0:0).
        QCOMPARE(m->at(0)->getMswDescForConditionAll(), QString("(0:0)"));
    } else {
        QCOMPARE(m->at(0)->getDataDetailType(), selfSwitch ? NS_UTLib::DDT_SWITCH : NS_UTLib::DDT_NORMAL);
    }
}

// The range list shows "lo : hi", or a single number when lo equals hi, sorted by lower end.
// Adding inserts right after the current entry, editing loads the current range, and deleting the
// last remaining range is refused. All of this stays in the dialog until accept().
void TestMsgTableView::multipRanges()
{
    RDoc doc({signal("sw", 0, 0, 4, BS_UINT), signal("tg", 1, 0, 8, BS_UINT)});
    TCANdataID* m = doc.message;
    m->setDataDetailTypeToMultiplexer_switch(m->at(0));
    m->setMswID(2, m->at(0));
    m->at(1)->setMswCondition(QList<NS_UTLib::RMswCondition>{{5, 5}, {1, 4}});
    m->setDataDetailTypeToMultiplexer_target(m->at(1), m->at(0));
    TCANdbMultipDialog dialog(m->at(1), m);
    auto texts = [&] {
        QStringList out;
        for (int i = 0; i < dialog.m_pCBMswCondition->count(); ++i)
            out << dialog.m_pCBMswCondition->itemText(i);
        return out;
    };
    QCOMPARE(texts(), QStringList({"1 : 4", "5"}));
    // Added right after the current range, which stays current.
    dialog.m_pCBMswCondition->setCurrentIndex(0);
    // onNextModal answers the range dialog that the next click opens. Its first spin box is the
    // lower end and the second the upper end.
    onNextModal([](QWidget* range) {
        QList<QSpinBox*> const rows = range->findChildren<QSpinBox*>();
        rows.at(0)->setValue(7);
        rows.at(1)->setValue(9);
        press(range, QDialogButtonBox::Ok);
    });
    dialog.m_pBNMswConditionAdd->click();
    QCOMPARE(texts(), QStringList({"1 : 4", "7 : 9", "5"}));
    QCOMPARE(dialog.m_pCBMswCondition->currentIndex(), 0);
    dialog.m_pCBMswCondition->setCurrentIndex(2);
    onNextModal([](QWidget* range) {
        QList<QSpinBox*> const rows = range->findChildren<QSpinBox*>();
        // Editing entry 2 ("5") opens with that range loaded, so the lower end reads 5.
        QCOMPARE(rows.at(0)->value(), 5);
        rows.at(0)->setValue(6);
        rows.at(1)->setValue(6);
        press(range, QDialogButtonBox::Ok);
    });
    dialog.m_pBNMswConditionEdit->click();
    QCOMPARE(texts(), QStringList({"1 : 4", "7 : 9", "6"}));
    dialog.m_pBNMswConditionDel->click();
    dialog.m_pBNMswConditionDel->click();
    m_msgs.errors.clear();
    dialog.m_pBNMswConditionDel->click();
    QCOMPARE(m_msgs.errors, QStringList({"at least one msw condition is nessesary!"}));
    QCOMPARE(texts().size(), 1);
    // Nothing reaches the signal before OK.
    QCOMPARE(m->at(1)->getMswDescForConditionAll(), QString("(1:4),(5:5)"));
    dialog.accept();
    // After accept, the signal holds just the one range left in the list.
    QCOMPARE(m->at(1)->getMswCondition().size(), 1);
}

// A range with lower end 10 above upper end 2 is refused with an error. The range dialog then
// opens again still showing 10 and 2. Cancelling it makes doEditMswCondition return false and
// leaves the passed range at (1, 1).
void TestMsgTableView::multipRangeDialogRefusesReversed()
{
    RDoc doc({signal("s", 0, 0, 4, BS_UINT)});
    TCANdbMultipDialog dialog(doc.message->at(0), doc.message);
    QList<int> shownAgain;
    // onEachModal answers successive modal dialogs in order: the first handler types the reversed
    // range, and the second records what reopened and cancels.
    onEachModal({[](QWidget* range) {
                     QList<QSpinBox*> const rows = range->findChildren<QSpinBox*>();
                     rows.at(0)->setValue(10);
                     rows.at(1)->setValue(2);
                     press(range, QDialogButtonBox::Ok);
                 },
                 [&](QWidget* range) {
                     for (QSpinBox* row : range->findChildren<QSpinBox*>())
                         shownAgain << row->value();
                     cancelAnswer()(range);
                 }});
    m_msgs.errors.clear();
    NS_UTLib::RMswCondition condition(1, 1);
    QVERIFY(!dialog.doEditMswCondition(condition, QString()));
    QCOMPARE(m_msgs.errors, QStringList({"lo limit must <= hi limit"}));
    QCOMPARE(shownAgain, QList<int>({10, 2}));
    QCOMPARE(condition.lo, 1);
    QCOMPARE(condition.hi, 1);
}

// Double-clicking column 11 opens the multiplexer dialog. OK with the switch type makes the signal
// switch 0 and sends one content change. Cancel changes nothing.
void TestMsgTableView::multipFromTable_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("changes");
    QTest::addColumn<QString>("role");

    QTest::newRow("OK") << true << 1 << "mulitp_switch[=0]";
    QTest::newRow("cancel") << false << 0 << "normal signal";
}

void TestMsgTableView::multipFromTable()
{
    QFETCH(bool, accept);
    QFETCH(int, changes);
    QFETCH(QString, role);

    RDoc doc({signal("s", 0, 0, 4, BS_UINT)});
    TMsgTableModel model(&doc.db);
    model.setCANid(doc.message);
    QSignalSpy changed(&model, &TMsgTableModel::sgnlContentChanged);
    onNextModal([accept](QWidget* w) {
        auto* dialog = qobject_cast<TCANdbMultipDialog*>(w);
        QVERIFY(dialog);
        dialog->m_pCBDataDetailType->setCurrentIndex(1);
        press(dialog, accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    });
    // The double-click is fed straight to the model's handler, with no view involved.
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    model.doubleClicked(&click, model.index(0, 11), nullptr);
    QCOMPARE(changed.count(), changes);
    QCOMPARE(model.index(0, 11).data().toString(), role);
}

// Double-clicking column 10 opens the display dialog. Its index 2 picks the hex value display,
// whose description the cell then shows. Cancel leaves "Auto".
void TestMsgTableView::displayFromTable_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("changes");
    QTest::addColumn<QString>("shown");

    QTest::newRow("OK") << true << 1 << NS_UTLib::TTextDisplay_hex_val().getDesc();
    QTest::newRow("cancel") << false << 0 << "Auto";
}

void TestMsgTableView::displayFromTable()
{
    QFETCH(bool, accept);
    QFETCH(int, changes);
    QFETCH(QString, shown);

    RDoc doc({signal("s", 0, 0, 8, BS_UINT)});
    TMsgTableModel model(&doc.db);
    model.setCANid(doc.message);
    QSignalSpy changed(&model, &TMsgTableModel::sgnlContentChanged);
    onNextModal([accept](QWidget* dialog) {
        dialog->findChild<QComboBox*>(QStringLiteral("m_pCBDispType"))->setCurrentIndex(2);
        press(dialog, accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    });
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    model.doubleClicked(&click, model.index(0, 10), nullptr);
    QCOMPARE(changed.count(), changes);
    QCOMPARE(model.index(0, 10).data().toString(), shown);
    // Other buttons and other columns open nothing.
    QMouseEvent right(QEvent::MouseButtonDblClick, QPointF(), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    // A right-button double-click and a double-click on the name column must both leave the change
    // count where it was.
    model.doubleClicked(&right, model.index(0, 10), nullptr);
    model.doubleClicked(&click, model.index(0, 0), nullptr);
    QCOMPARE(changed.count(), changes);
}

// QTEST_MAIN supplies the QApplication the widgets need. The moc include is required because the
// Q_OBJECT test class lives in this .cpp file.
QTEST_MAIN(TestMsgTableView)
#include "tst_msgtableview.moc"
