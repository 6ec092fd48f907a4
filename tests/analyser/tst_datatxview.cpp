// The transmit view: the send button under the mouse, the editors of the
// cells, and what stays when the view is closed and opened again.

#include "shell/devcontrol.h"
#include "views/datatxdata.h"
#include "views/datatxmodel.h"
#include "views/datatxview.h"

#include <bexwall/candataid.h>
#include <bexwall/cfgdata.h>
#include <bexwall/commng.h>
#include <bexwall/poolphyval.h>
#include <gvxclass/toolbar.h>
#include <gvxclass/visibility.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QtTest>

#include "../framework/modalhelper.h"
#include "headertitles.h"
#include "msgcatcher.h"

using namespace NS_Brastel;
using NS_Brastel::N_DataTx::RTrstData;
using NS_Brastel::N_DataTx::RTrstItemList;
using NS_Brastel::N_DataTx::TTMdataDetail;

namespace {

// Builds one heap item for a test list. Only the identifier, its format, the type and the valid
// flag are set; every other field keeps its default, such as the 8-byte length the length editor
// later shows.
RTrstData* item(unsigned int id, int type = RTrstData::TRST_MANUAL, bool valid = true)
{
    auto* result = new RTrstData;
    result->id = id;
    // The format follows from the number alone: an identifier above StdIdMax becomes extended. So
    // item(0x18FEF100) is extended and can match the bench's extended database message, while
    // item(0x100) stays standard.
    result->extended = id > RTrstData::StdIdMax;
    result->type = type;
    result->valid = valid;
    return result;
}

// A shown transmit view over a virtual adapter.
struct RBench
{
    // Collects the errors the code under test reports, so tests can compare them with the exact
    // expected texts.
    TMsgCatcher messages;
    TDevControl control{nullptr};
    // The item list lives in the bench, not in the view. It outlives each frame, so a closed view
    // can be opened again over the same items and column settings.
    RTrstItemList list;
    // The view is handed this slot's address. The frame test shows that deleting the view sets the
    // slot back to null.
    NS_GvxClass::TChildFrame* slot = nullptr;
    // Null until open() runs, and again after a test deletes the view itself and clears this
    // pointer, which keeps the destructor from deleting it twice.
    TDataTxViewdisplay* frame = nullptr;

    // Sets up the device control with a default profile. It also adds one database message,
    // 0x18FEF100 "engine", which is extended, 12 bytes long and has one signal. The identifier
    // editor offers this message, and bindPool links items with that identifier to it.
    RBench()
    {
        control.config(NS_CANDriver::RCfgData{NS_CANDriver::RAppProfile{}});
        auto* message = new NS_CANDriver::TCANdataID(0x18FEF100, true, QStringLiteral("engine"));
        message->setByteCount(12);
        message->insert(new NS_CANDriver::TCANdataDetail);
        control.poolPhyvalDetail()->insert(message);
    }
    // Deletes the view, together with any period timers it holds, before the device is
    // deactivated. Deleting a null frame does nothing.
    ~RBench()
    {
        delete frame;
        control.devinav();
    }
    // Each call makes a new view. A test that opens a second time must first delete the old frame
    // and clear the pointer, as closeAndReopen does.
    TDataTxViewdisplay* open()
    {
        frame = new TDataTxViewdisplay(&control, &list, &slot, nullptr);
        slot = frame;
        // Wide enough for every column at its default width, titles whole.
        frame->resize(1200, 300);
        frame->show();
        return frame;
    }
    N_DataTx::TTVdataDetail* view() const { return frame->treeView(); }
    QModelIndex cell(int row, int column) const { return frame->model()->index(row, column); }
    // The centre of the cell's rectangle, in viewport coordinates. It only hits the cell while
    // that cell is scrolled into view, which the 1200-pixel width is there to ensure.
    QPoint centre(QModelIndex const& index) const { return view()->visualRect(index).center(); }
    void press(QModelIndex const& index, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(view()->viewport(), button, modifiers, centre(index));
    }
    void release(QModelIndex const& index, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(view()->viewport(), button, Qt::NoModifier, centre(index));
    }
    // The editor the delegate makes for a cell, filled from the model.
    QWidget* editorOf(QModelIndex const& index)
    {
        // The editor is made and filled the way the view's delegate would do it, but it is not
        // opened in the view. The caller owns it and must either commit it or delete it.
        QWidget* editor = view()->itemDelegate()->createEditor(view()->viewport(), QStyleOptionViewItem(), index);
        view()->itemDelegate()->setEditorData(editor, index);
        return editor;
    }
    void commit(QWidget* editor, QModelIndex const& index)
    {
        // Writes the editor's value through the delegate into the model, then frees the editor.
        // The editor must not be used after this call.
        view()->itemDelegate()->setModelData(editor, frame->model(), index);
        delete editor;
    }
};

// The texts of the box's entries in order, so a test can compare exactly what a combo editor
// offers.
QStringList entries(QComboBox const* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

// QtTest runs these slots in the order they are declared. Each one builds its own RBench, so no
// items or device state carry over from one test to the next.
class TstDataTxView : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void frame();
    void sendButton();
    void pressNotArming_data();
    void pressNotArming();
    void releaseOverAnotherRow();
    void invalidItemStillAsks();
    void typeEditor_data();
    void typeEditor();
    void channelEditor();
    void identifierEditor();
    void identifierEditorRelinksOnFormat();
    void titlesWhole_data();
    void titlesWhole();
    void choiceEditorsWhole_data();
    void choiceEditorsWhole();
    void refusedEntryStaysTyped_data();
    void refusedEntryStaysTyped();
    void lengthAndPeriodEditors();
    void closeAndReopen();
    void doubleClickNeverExpands();
    void editWhileSending();
    void j1939Dialog_data();
    void j1939Dialog();
};

// Deletes only tool bars that have no parent. Within them, only actions with no parent are deleted
// first, because a tool bar does not free actions it does not own; actions that have a parent are
// left to it.
void TstDataTxView::cleanupTestCase()
{
    // Without a main frame the kind's tool bar and its separators have no
    // owner.
    for (NS_GvxClass::TToolBar* toolBar : N_DataTx::TCFrmMeta::getInst()->listOfToolBar()) {
        if (toolBar->parent())
            continue;
        for (QAction* action : toolBar->actions())
            if (!action->parent())
                delete action;
        delete toolBar;
    }
}

void TstDataTxView::frame()
{
    RBench bench;
    bench.open();
    QCOMPARE(bench.frame->windowTitle(), QString("can data transmit"));
    // A double click on a row must not expand it. Double clicks are kept for editing and toggling;
    // see doubleClickNeverExpands.
    QVERIFY(!bench.view()->expandsOnDoubleClick());
    QCOMPARE(bench.view()->columnWidth(4), 300);
    QCOMPARE(bench.view()->columnWidth(0), 150);
    // The view is deleted by hand and the pointer cleared, so the bench destructor does not delete
    // it again.
    delete bench.frame;
    bench.frame = nullptr;
    QVERIFY(!bench.slot);
}

void TstDataTxView::sendButton()
{
    RBench bench;
    bench.list.items << item(0x100);
    bench.open();
    // devactv returns false when the device does not start. Without an active device the release
    // below would report an error instead of sending.
    QVERIFY(bench.control.devactv(nullptr));
    // For a manual item, column 7 is the send button. The press only arms it; the item is counted
    // when the button is released.
    bench.press(bench.cell(0, 7));
    QCOMPARE(QModelIndex(bench.view()->pressedIndex()), bench.cell(0, 7)); // drawn sunken
    bench.release(bench.cell(0, 7));
    QVERIFY(!bench.view()->pressedIndex().isValid());
    QCOMPARE(bench.list.items[0]->sendCount, 1u);
    QVERIFY(bench.messages.errors.isEmpty());

    // Once the device is stopped, the same click is refused with "start device first!" and the
    // count stays at 1.
    bench.control.devinav();
    bench.press(bench.cell(0, 7));
    bench.release(bench.cell(0, 7));
    QCOMPARE(bench.messages.errors, QStringList{"start device first!"});
    QCOMPARE(bench.list.items[0]->sendCount, 1u);
}

// In each row the press must not arm a send button. A row of -1 means the first signal row under
// the third item. The "period item" row needs no modifiers: column 7 of a periodic item holds its
// period, not a button.
void TstDataTxView::pressNotArming_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("shift") << 0 << int(Qt::LeftButton) << int(Qt::ShiftModifier);
    QTest::newRow("control") << 0 << int(Qt::LeftButton) << int(Qt::ControlModifier);
    QTest::newRow("right button") << 0 << int(Qt::RightButton) << 0;
    QTest::newRow("period item") << 1 << int(Qt::LeftButton) << 0;
    QTest::newRow("signal row") << -1 << int(Qt::LeftButton) << 0;
}

void TstDataTxView::pressNotArming()
{
    QFETCH(int, row);
    QFETCH(int, button);
    QFETCH(int, modifiers);
    RBench bench;
    // The third item has the database message's identifier. bindPool links it, so it gets a signal
    // row, and expandAll makes that row visible for the "signal row" case.
    bench.list.items << item(0x100) << item(0x101, RTrstData::TRST_PERIOD) << item(0x18FEF100);
    bench.list.bindPool(bench.control.poolPhyvalDetail());
    bench.open();
    QVERIFY(bench.control.devactv(nullptr));
    bench.view()->expandAll();
    // For row -1 the target is column 7 of child row 0, whose parent is the third item's first
    // cell.
    QModelIndex const target = row >= 0 ? bench.cell(row, 7) : bench.frame->model()->index(0, 7, bench.cell(2, 0));
    QVERIFY(target.isValid());
    // A right press opens a modal widget. The handler closes it, so that mousePress returns and
    // the test can go on.
    if (button == Qt::RightButton)
        onNextModal([](QWidget* menu) { menu->close(); }, true);
    bench.press(target, Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers));
    QVERIFY(!bench.view()->pressedIndex().isValid());
    bench.release(target, Qt::MouseButton(button));
    // No case may send anything, not only the row that was pressed.
    for (RTrstData const* data : bench.list.items)
        QCOMPARE(data->sendCount, 0u);
}

// A press on one send button sends that item wherever it is released.
void TstDataTxView::releaseOverAnotherRow()
{
    RBench bench;
    bench.list.items << item(0x100) << item(0x101);
    bench.open();
    QVERIFY(bench.control.devactv(nullptr));
    // The item is chosen at the press. Releasing over row 1 still sends row 0 once and leaves row
    // 1 untouched.
    bench.press(bench.cell(0, 7));
    QTest::mouseMove(bench.view()->viewport(), bench.centre(bench.cell(1, 7)));
    bench.release(bench.cell(1, 7));
    QCOMPARE(bench.list.items[0]->sendCount, 1u);
    QCOMPARE(bench.list.items[1]->sendCount, 0u);
}

void TstDataTxView::invalidItemStillAsks()
{
    // The device is never started here. The invalid item's button still arms, which shows that the
    // valid flag does not block the press; the device check at release then refuses the send.
    RBench bench;
    bench.list.items << item(0x100, RTrstData::TRST_MANUAL, false);
    bench.open();
    bench.press(bench.cell(0, 7));
    QVERIFY(bench.view()->pressedIndex().isValid());
    bench.release(bench.cell(0, 7));
    QCOMPARE(bench.messages.errors, QStringList{"start device first!"});
    QCOMPARE(bench.list.items[0]->sendCount, 0u);
}

// Type numbers 0 to 3 are manual, period, on_can_rx and on_can_tx. Manual and period are always
// offered. A reception-triggered type is offered only to an item that already has it.
void TstDataTxView::typeEditor_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("manual") << 0 << QStringList{"manual", "period"};
    QTest::newRow("period") << 1 << QStringList{"manual", "period"};
    QTest::newRow("on_can_rx") << 2 << QStringList{"manual", "period", "on_can_rx"};
    QTest::newRow("on_can_tx") << 3 << QStringList{"manual", "period", "on_can_tx"};
}

// A reception-triggered item's editor offers its own type and keeps it when
// left unchanged.
void TstDataTxView::typeEditor()
{
    QFETCH(int, type);
    QFETCH(QStringList, offered);
    RBench bench;
    bench.list.items << item(0x100, type);
    bench.open();
    // Column 6 is the type. The editor is committed unchanged, so the type must come back the
    // same.
    QWidget* editor = bench.editorOf(bench.cell(0, 6));
    auto* box = qobject_cast<QComboBox*>(editor);
    QVERIFY(box);
    QCOMPARE(entries(box), offered);
    QCOMPARE(box->currentText(), RTrstData::typeText(type));
    bench.commit(editor, bench.cell(0, 6));
    QCOMPARE(bench.list.items[0]->type, type);
}

void TstDataTxView::channelEditor()
{
    RBench bench;
    RTrstData* data = item(0x100);
    // Channels are numbered from zero and shown plus one, so channel 3 reads "CAN 4". The editor
    // lists only CAN 1 and CAN 2 and, with channel 3 not among them, starts at index 1.
    data->channel = 3; // the cell shows it; the editor offers what the hardware has
    bench.list.items << data;
    bench.open();
    QCOMPARE(bench.cell(0, 2).data().toString(), QString("CAN 4"));
    QWidget* editor = bench.editorOf(bench.cell(0, 2));
    auto* box = qobject_cast<QComboBox*>(editor);
    QCOMPARE(entries(box), (QStringList{"CAN 1", "CAN 2"}));
    QCOMPARE(box->currentIndex(), 1);
    box->setCurrentIndex(0);
    // Choosing index 0 ("CAN 1") stores channel 0.
    bench.commit(editor, bench.cell(0, 2));
    QCOMPARE(int(data->channel), 0);
}

void TstDataTxView::identifierEditor()
{
    RBench bench;
    bench.list.items << item(0x100) << item(0x101);
    bench.open();
    TTMdataDetail* model = bench.frame->model();

    // A database message brings its format, length and signal rows.
    QWidget* editor = bench.editorOf(bench.cell(0, 0));
    auto* box = qobject_cast<QComboBox*>(editor);
    QVERIFY(box->isEditable());
    // The first entry is the item's own identifier in eight hex digits. After it come the database
    // messages, each with its name in brackets.
    QCOMPARE(entries(box), (QStringList{"0x00000100", "0x18FEF100[ engine ]"}));
    box->setCurrentIndex(1);
    // Choosing a database message takes its identifier, its extended format and its length of 12.
    // It zeroes the 12-byte payload and adds one child row for the message's one signal.
    bench.commit(editor, bench.cell(0, 0));
    RTrstData const* chosen = bench.list.items[0];
    QCOMPARE(chosen->id, 0x18FEF100u);
    QVERIFY(chosen->extended);
    QCOMPARE(chosen->dataLength, 12);
    QCOMPARE(chosen->payload, QByteArray(12, '\0'));
    QCOMPARE(model->rowCount(bench.cell(0, 0)), 1);

    // A typed identifier keeps format and length.
    editor = bench.editorOf(bench.cell(1, 0));
    box = qobject_cast<QComboBox*>(editor);
    // Text typed into the box instead of an entry chosen from it. Only the identifier changes, so
    // 0x7F0 stays standard and the length stays at the default 8.
    box->setEditText("0x7F0");
    bench.commit(editor, bench.cell(1, 0));
    QCOMPARE(bench.list.items[1]->id, 0x7F0u);
    QVERIFY(!bench.list.items[1]->extended);
    QCOMPARE(bench.list.items[1]->dataLength, 8);
}

// Choosing the database message of the same identifier in the other
// format links the item to that message and its signals, not to the one
// it had.
void TstDataTxView::identifierEditorRelinksOnFormat()
{
    RBench bench;
    // Two messages share identifier 0x100. "body" is standard with two signals and "wide" is
    // extended with one, so the number of child rows shows which one the item is linked to.
    auto* body = new NS_CANDriver::TCANdataID(0x100, false, QStringLiteral("body"));
    body->insert(new NS_CANDriver::TCANdataDetail);
    body->insert(new NS_CANDriver::TCANdataDetail);
    auto* wide = new NS_CANDriver::TCANdataID(0x100, true, QStringLiteral("wide"));
    wide->insert(new NS_CANDriver::TCANdataDetail);
    QVERIFY(bench.control.poolPhyvalDetail()->insert(body));
    QVERIFY(bench.control.poolPhyvalDetail()->insert(wide));
    bench.list.items << item(0x100);
    bench.list.bindPool(bench.control.poolPhyvalDetail());
    bench.open();
    TTMdataDetail* model = bench.frame->model();
    RTrstData const* chosen = bench.list.items[0];
    QCOMPARE(model->rowCount(bench.cell(0, 0)), 2);

    // Switches to the extended message first and then back to the standard one. Each time the link
    // must follow the chosen format: 1 child row for "wide", 2 for "body".
    for (bool const toExtended : {true, false}) {
        QWidget* editor = bench.editorOf(bench.cell(0, 0));
        auto* box = qobject_cast<QComboBox*>(editor);
        int const entry = entries(box).indexOf(QRegularExpression(toExtended ? ".*\\[ wide \\]" : ".*\\[ body \\]"));
        // Index 0 is the item's own identifier, so a database entry must come after it.
        QVERIFY(entry > 0);
        box->setCurrentIndex(entry);
        bench.commit(editor, bench.cell(0, 0));
        QCOMPARE(chosen->id, 0x100u);
        QCOMPARE(chosen->extended, toExtended);
        QVERIFY(chosen->dbMessage());
        QCOMPARE(chosen->dbMessage()->isExtended(), toExtended);
        QCOMPARE(model->rowCount(bench.cell(0, 0)), toExtended ? 1 : 2);
    }
}

void TstDataTxView::titlesWhole_data()
{
    QTest::addColumn<bool>("styleSheet");
    QTest::newRow("plain style") << false;
    QTest::newRow("programs' style sheet") << true;
}

// With the stored default widths no column title is cut ("ID Format",
// "Channel", "Data Length", "protocol Property"); a section the user made
// wider keeps its width.
void TstDataTxView::titlesWhole()
{
    QFETCH(bool, styleSheet);
    // useProgramStyleSheet returns false when it cannot apply the sheet. The test is run both with
    // and without the program's style sheet.
    QVERIFY(useProgramStyleSheet(styleSheet));
    RBench bench;
    bench.list.items << item(0x100);
    // A width stored in the list before opening. The view must keep it and not shrink it back to
    // the default.
    bench.list.columns->setWidth(TTMdataDetail::COL_CONTENT, 350);
    bench.open();
    QVERIFY(QTest::qWaitForWindowExposed(bench.frame));
    QStringList const cut = cutTitles(bench.view()->header());
    int const content = bench.view()->header()->sectionSize(TTMdataDetail::COL_CONTENT);
    // The style sheet is switched off before any check. A failing QCOMPARE returns from the test
    // at once and would otherwise leave the sheet on for the tests after it.
    useProgramStyleSheet(false);
    QCOMPARE(cut, QStringList());
    QCOMPARE(content, 350);
}

void TstDataTxView::choiceEditorsWhole_data()
{
    QTest::addColumn<bool>("styleSheet");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("type");
    // Five cases for each style, ten rows in all. The type column gives the item type, so the
    // reception-triggered choices are covered too.
    for (bool const styleSheet : {false, true}) {
        char const* const style = styleSheet ? "programs' style sheet" : "plain style";
        QTest::addRow("format, %s", style) << styleSheet << int(TTMdataDetail::COL_FORMAT) << 0;
        QTest::addRow("channel, %s", style) << styleSheet << int(TTMdataDetail::COL_CHANNEL) << 0;
        QTest::addRow("manual type, %s", style) << styleSheet << int(TTMdataDetail::COL_TYPE) << 0;
        QTest::addRow("on_can_rx type, %s", style) << styleSheet << int(TTMdataDetail::COL_TYPE) << 2;
        QTest::addRow("on_can_tx type, %s", style) << styleSheet << int(TTMdataDetail::COL_TYPE) << 3;
    }
}

// A choice editor opened in its cell at the stored default width shows its
// choice whole ("manual", not "manua"; "CAN 1", not "CAN").
void TstDataTxView::choiceEditorsWhole()
{
    QFETCH(bool, styleSheet);
    QFETCH(int, column);
    QFETCH(int, type);
    QVERIFY(useProgramStyleSheet(styleSheet));
    RBench bench;
    bench.list.items << item(0x100, type);
    bench.open();
    QVERIFY(QTest::qWaitForWindowExposed(bench.frame));
    QModelIndex const cell = bench.cell(0, column);
    bench.view()->setCurrentIndex(cell);
    // Opens the delegate's editor in the cell itself, at the column's real width. This differs
    // from editorOf, which makes an editor outside the view.
    bench.view()->edit(cell);
    auto* editor = qobject_cast<QComboBox*>(bench.view()->indexWidget(cell));
    QVERIFY(editor);
    QCOMPARE(editor->currentText(), cell.data().toString());
    // Both widths are read before the style sheet is reset, since resetting it can change the
    // editor's size hint.
    int const width = editor->width();
    int const needed = editor->sizeHint().width();
    useProgramStyleSheet(false);
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
}

void TstDataTxView::refusedEntryStaysTyped_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("kept"); // the cell's edit text after the refusal
    QTest::addColumn<QString>("corrected");
    QTest::newRow("content, one byte above 255")
        << int(TTMdataDetail::COL_CONTENT) << "0x11 0x22 0x33 300 0x55 0x66 0x77 0x88"
        << "Data must be 0~255!"
        << "0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08"
        << "0x11 0x22 0x33 0x44 0x55 0x66 0x77 0x88";
    // 0x7F10 is 32528, above the standard limit of 2047. The corrected 0x7F1, which is 2033, is
    // accepted and shown padded to eight hex digits.
    QTest::newRow("identifier past a standard one") << int(TTMdataDetail::COL_ID) << "0x7F10"
                                                    << "Data must be 0~2047!"
                                                    << "0x00000100"
                                                    << "0x000007F1";
}

// An entry the model refuses: the refusal is told, the item keeps its
// value, and the editor comes back with all that was typed, to be corrected
// and taken.
void TstDataTxView::refusedEntryStaysTyped()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, error);
    QFETCH(QString, kept);
    QFETCH(QString, corrected);
    RBench bench;
    bench.list.items << item(0x100);
    bench.list.items[0]->payload = QByteArray::fromHex("0102030405060708");
    bench.open();
    QVERIFY(QTest::qWaitForWindowExposed(bench.frame));
    QModelIndex const cell = bench.cell(0, column);
    // The content's line edit, or the one of the identifier's combo box.
    auto const lineOf = [&] {
        QWidget* editor = bench.view()->indexWidget(cell);
        auto* box = qobject_cast<QComboBox*>(editor);
        return box ? box->lineEdit() : qobject_cast<QLineEdit*>(editor);
    };
    bench.view()->setCurrentIndex(cell);
    bench.view()->edit(cell);
    QLineEdit* line = lineOf();
    QVERIFY(line);
    line->selectAll();
    QTest::keyClicks(line, typed);
    QTest::keyClick(line, Qt::Key_Return);
    // QTRY waits because the refusal and the reopened editor arrive only after events have been
    // processed.
    QTRY_COMPARE(bench.messages.errors, QStringList{error});
    QCOMPARE(cell.data(Qt::EditRole).toString(), kept);
    QTRY_VERIFY(lineOf());
    line = lineOf();
    // The reopened editor holds the whole refused text, not the item's kept value.
    QCOMPARE(line->text(), typed);

    line->selectAll();
    QTest::keyClicks(line, corrected);
    QTest::keyClick(line, Qt::Key_Return);
    QTRY_COMPARE(cell.data(Qt::EditRole).toString(), corrected);
    // Taking the corrected entry adds no second error.
    QCOMPARE(bench.messages.errors.size(), 1);
}

void TstDataTxView::lengthAndPeriodEditors()
{
    RBench bench;
    bench.list.items << item(0x100, RTrstData::TRST_PERIOD);
    bench.open();
    // Column 3 is the data length. The spin box starts at the item's default of 8.
    auto* length = qobject_cast<QSpinBox*>(bench.editorOf(bench.cell(0, 3)));
    QCOMPARE(length->maximum(), 1785);
    QCOMPARE(length->value(), 8);
    length->setValue(3);
    bench.commit(length, bench.cell(0, 3));
    QCOMPARE(bench.list.items[0]->dataLength, 3);
    // Column 7 of a periodic item is its period. The spin box shows a default of 100, a minimum of
    // 1 and the suffix " ms".
    auto* period = qobject_cast<QSpinBox*>(bench.editorOf(bench.cell(0, 7)));
    QCOMPARE(period->minimum(), 1);
    QCOMPARE(period->suffix(), QString(" ms"));
    QCOMPARE(period->value(), 100);
    auto* content = qobject_cast<QLineEdit*>(bench.editorOf(bench.cell(0, 4)));
    QCOMPARE(content->text(), QString("0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00"));
    // These two editors were never committed, so they are freed here. The length editor was
    // already freed by commit.
    delete period;
    delete content;
}

void TstDataTxView::closeAndReopen()
{
    RBench bench;
    bench.list.items << item(0x100, RTrstData::TRST_PERIOD, false) << item(0x101);
    bench.list.items[0]->period = 40;
    bench.list.items[1]->sendCount = 4;
    bench.open();
    // The width and the hidden column are written to the list's columns when the view is closed,
    // and read back from there when it opens again.
    bench.view()->setColumnWidth(9, 222);
    bench.view()->setColumnHidden(5, true);
    delete bench.frame;
    bench.frame = nullptr;
    QCOMPARE(bench.list.columns->getWidth(9), 222);
    QVERIFY(!bench.list.columns->isVisible(5));
    bench.open();
    QCOMPARE(bench.view()->columnWidth(9), 222);
    QVERIFY(bench.view()->isColumnHidden(5));
    // The period is shown as "40 ms". Column 8 of the invalid periodic item reads "XXX".
    QCOMPARE(bench.cell(0, 7).data().toString(), QString("40 ms"));
    QCOMPARE(bench.cell(0, 8).data().toString(), QString("XXX"));
    QCOMPARE(bench.list.items[1]->sendCount, 4u); // stopped: the counts stay
    // The reopened model has a timer for the periodic item again, even with the device stopped and
    // the item invalid.
    QVERIFY(bench.frame->model()->periodTimer(bench.list.items[0]));
}

void TstDataTxView::doubleClickNeverExpands()
{
    RBench bench;
    bench.list.items << item(0x18FEF100);
    bench.list.bindPool(bench.control.poolPhyvalDetail());
    bench.open();
    // Double clicks on the identifier, J1939 and valid columns. None of them may expand the linked
    // item's signal row.
    for (int column : {0, 5, 8}) {
        QTest::mouseDClick(bench.view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                           bench.centre(bench.cell(0, column)));
        QVERIFY(!bench.view()->isExpanded(bench.cell(0, 0)));
        // When a double click opened an editor that took the focus, it is closed so that the next
        // double click reaches the view.
        if (QWidget* editor = QApplication::focusWidget(); editor && editor != bench.view())
            bench.view()->closePersistentEditor(bench.cell(0, column));
    }
    // The double click on "Valid" toggled it; on the J1939 column it told
    // why nothing can be set.
    QVERIFY(!bench.list.items[0]->valid);
    QVERIFY(bench.messages.errors.contains("no txpro hint can be set!"));
}

// Items deleted, retyped and cleared, and the view closed, while their
// 1 ms timers run: nothing fires on an item that is gone (the ASan run).
void TstDataTxView::editWhileSending()
{
    RBench bench;
    for (unsigned int id = 0x100; id < 0x106; ++id)
        bench.list.items << item(id, RTrstData::TRST_PERIOD);
    for (RTrstData* data : bench.list.items)
        data->period = 1;
    bench.open();
    QVERIFY(bench.control.devactv(nullptr));
    TTMdataDetail* model = bench.frame->model();
    // Each 20 ms wait lets the 1 ms timers fire on the list as it has just been changed.
    QTest::qWait(20);
    bench.view()->setCurrentIndex(bench.cell(0, 0));
    // Deletes the current row, 0x100. Row 0 is then 0x101, whose type is set to manual (0). Row 1,
    // 0x102, goes to manual and back to period (1).
    model->OnDel(nullptr);
    QVERIFY(model->setData(bench.cell(0, 6), 0, Qt::EditRole)); // period to manual
    QVERIFY(model->setData(bench.cell(1, 6), 0, Qt::EditRole));
    QVERIFY(model->setData(bench.cell(1, 6), 1, Qt::EditRole)); // and back
    QTest::qWait(20);
    bench.view()->setCurrentIndex(bench.cell(2, 0));
    // Copies and inserts the current row, row 2, while the timers are running.
    model->OnCopyInsert(nullptr);
    QTest::qWait(20);
    model->OnClear(nullptr);
    QVERIFY(bench.list.items.isEmpty());
    // After the clear, one new item is made periodic at 1 ms, so a timer is running when the view
    // is deleted.
    model->OnNew(nullptr);
    QVERIFY(model->setData(bench.cell(0, 6), 1, Qt::EditRole));
    QVERIFY(model->setData(bench.cell(0, 7), 1, Qt::EditRole));
    QTest::qWait(20);
    delete bench.frame; // closed with its timer running
    bench.frame = nullptr;
    QTest::qWait(20);
    // The list outlives the view: the one new item is still there.
    QCOMPARE(bench.list.items.size(), 1);
}

// Each step fills the dialog ("target|method|interval") and accepts it, or
// cancels it; destination 0xFF with point-to-point is refused and the
// dialog comes again.
void TstDataTxView::j1939Dialog_data()
{
    QTest::addColumn<bool>("j1939Mode");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<unsigned int>("da");
    QTest::addColumn<bool>("bam");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QString>("text"); // the J1939 column afterwards
    QString const refused = "if target is 0xFF,then trst method must be broadcast!";
    // Method 0 is point-to-point and 1 is broadcast. The "cancel" and "not in J1939 mode" rows
    // show the item's unchanged J1939 values: destination 0xFF, broadcast, interval 50.
    QTest::newRow("P2P to 0x21") << true << QStringList{"0x21|0|100"} << 0x21u << false << 100 << QStringList{}
                                 << "<J1939> DA = 0x21,P2P";
    QTest::newRow("BAM to 0x21") << true << QStringList{"0x21|1|10"} << 0x21u << true << 10 << QStringList{}
                                 << "<J1939> DA = 0x21,brodcast";
    // A destination of 0xFF with point-to-point is refused once, and the reopened dialog takes the
    // broadcast step.
    QTest::newRow("0xFF with P2P, then BAM") << true << QStringList{"0xFF|0|60", "0xFF|1|60"} << 255u << true << 60
                                             << QStringList{refused} << "<J1939> DA = 0xFF,brodcast";
    QTest::newRow("0xFF with P2P, then cancel") << true << QStringList{"0xFF|0|60", "cancel"} << 255u << true << 50
                                                << QStringList{refused} << "<J1939> DA = 0xFF,brodcast";
    QTest::newRow("cancel") << true << QStringList{"cancel"} << 255u << true << 50 << QStringList{}
                            << "<J1939> DA = 0xFF,brodcast";
    QTest::newRow("not in J1939 mode") << false << QStringList{} << 255u << true << 50
                                       << QStringList{"no txpro hint can be set!"} << "---";
}

void TstDataTxView::j1939Dialog()
{
    QFETCH(bool, j1939Mode);
    QFETCH(QStringList, steps);
    QFETCH(unsigned int, da);
    QFETCH(bool, bam);
    QFETCH(int, interval);
    QFETCH(QStringList, errors);
    QFETCH(QString, text);
    RBench bench;
    RTrstData* data = item(0x18FEF100);
    data->dataLength = 20;
    bench.list.items << data;
    // J1939 mode is set before the view opens. Without it, a double click on column 5 reports "no
    // txpro hint can be set!" and shows "---".
    bench.control.comMng()->setJ1939TrmtMode(j1939Mode);
    bench.open();
    QList<std::function<void(QWidget*)>> actions;
    for (QString const& step : steps)
        actions << [step](QWidget* dialog) {
            if (step == "cancel") {
                static_cast<QDialog*>(dialog)->reject();
                return;
            }
            QStringList const parts = step.split('|');
            // Uses the first line edit, combo box and spin box found in the dialog, for target,
            // method and interval.
            dialog->findChild<QLineEdit*>()->setText(parts[0]);
            dialog->findChild<QComboBox*>()->setCurrentIndex(parts[1].toInt());
            dialog->findChild<QSpinBox*>()->setValue(parts[2].toInt());
            static_cast<QDialog*>(dialog)->accept();
        };
    // No handler is set when no dialog is expected, as in the row that is not in J1939 mode.
    if (!actions.isEmpty())
        onEachModal(actions);
    // One double click on the J1939 cell. When an entry is refused, the dialog comes back within
    // this same call and the second handler runs.
    QTest::mouseDClick(bench.view()->viewport(), Qt::LeftButton, Qt::NoModifier, bench.centre(bench.cell(0, 5)));
    QCOMPARE(data->j1939.da, da);
    QCOMPARE(data->j1939.bam, bam);
    QCOMPARE(data->j1939.interval, interval);
    QCOMPARE(bench.messages.errors, errors);
    QCOMPARE(bench.cell(0, 5).data().toString(), text);
}

// Creates the application and runs the test slots in the order they are declared.
QTEST_MAIN(TstDataTxView)
#include "tst_datatxview.moc"
