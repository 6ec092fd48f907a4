// The transmit item model: its cells and editing, the hand-over of items to
// the communication manager (through a virtual adapter that loops every
// sent frame back), the period timers and the transmit commands.

#include "shell/devcontrol.h"
#include "shell/mainwnd.h"
#include "views/datatxdata.h"
#include "views/datatxmodel.h"

#include <bexwall/candataid.h>
#include <bexwall/cfgdata.h>
#include <bexwall/commng.h>
#include <bexwall/groupseldialogs.h>
#include <bexwall/poolphyval.h>
#include <bexwall/trsmsg.h>
#include <gvxclass/action.h>
#include <gvxclass/menu.h>
#include <gvxclass/timer.h>
#include <pandrel/appcanrawpack.h>
#include <quillon/color.h>

#include <QtTest>

#include "../framework/modalhelper.h"
#include "msgcatcher.h"

using namespace NS_Brastel;
using NS_Brastel::N_DataTx::RTrstData;
using NS_Brastel::N_DataTx::RTrstItemList;
using NS_Brastel::N_DataTx::TTMdataDetail;
using NS_Pandrel::TAppcanRawpack;

namespace {

// What the manager hands the application-message observers as sent.
class TSentObserver : public NS_CANDriver::TRecvObserver_j1939
{
public:
    // Only the sent-frame hook does anything here; the init and terminate hooks are empty.
    void initRecv() override {}
    void tmntRecv(NS_GvxClass::TTskArray*) override {}
    // Called by the communication manager for each application message it reports to the j1939
    // receive observers.
    void retvRecv(TAppcanRawpack const& message) override
    {
        // Frames marked as received are skipped, so `sent` only collects frames with any other
        // direction, i.e. what the manager put out.
        if (message.direction != NS_Pandrel::CANMSG_DRCT_RX)
            sent.append(message);
    }
    // Frames in arrival order. Delivery is asynchronous, so tests read its size through QTRY_
    // macros before indexing into it.
    QVector<TAppcanRawpack> sent;
};

// Builds a bare transmit item. Any id above RTrstData::StdIdMax is flagged extended, so 0x18FEF100
// becomes an extended item and 0x123 a standard one. Data length and payload keep the item's
// defaults.
RTrstData* item(unsigned int id, int type = RTrstData::TRST_MANUAL, bool valid = true)
{
    auto* result = new RTrstData;
    result->id = id;
    result->extended = id > RTrstData::StdIdMax;
    result->type = type;
    result->valid = valid;
    return result;
}

// Builds a database signal at the given byte and bit position and bit length. `factor` goes to
// setLsb, so with 2.0 a physical 50 is stored as raw 25.
NS_CANDriver::TCANdataDetail* signalOf(QString const& name, int bytePos, int bitPos, int len,
                                       NS_UTLib::EByteOrder order = NS_UTLib::EBO_LSB, double factor = 1.0)
{
    auto* signal = new NS_CANDriver::TCANdataDetail;
    signal->setName(name);
    signal->setBytePos(bytePos);
    signal->setBitPos(bitPos);
    signal->setLen(len);
    signal->setByteOrder(order);
    signal->setLsb(factor);
    return signal;
}

// A device control over a virtual adapter, an item list and the model over
// it in a tree view, and an observer of what was sent.
struct RBench
{
    // Records the texts the model shows: `errors`, `all`, and the answer given to confirm
    // questions (`confirmAnswer`). It is declared first so it exists before the device control and
    // model that report through it.
    TMsgCatcher messages;
    // Constructed without a parent window.
    TDevControl control{nullptr};
    RTrstItemList list;
    NS_GvxClass::TTreeView view;
    // Null until makeModel; every helper that touches the model needs makeModel called first.
    TTMdataDetail* model = nullptr;
    TSentObserver seen;

    // Configures the device with a default application profile and registers the sent-frame
    // observer before any test starts the device.
    RBench()
    {
        NS_CANDriver::RCfgData cfg{NS_CANDriver::RAppProfile{}};
        control.config(cfg);
        // From here on, every frame the manager hands its j1939 observers reaches `seen`.
        control.insertRecvObserver_j1939(&seen);
    }
    // Stops the device first, then unregisters the observer that was inserted in the constructor.
    ~RBench()
    {
        control.devinav();
        control.removeRecvObserver_j1939(&seen);
    }
    // The model over the items the list holds now.
    TTMdataDetail* makeModel()
    {
        // Built over the items in `list` at this moment, which is why each test fills `list.items`
        // (and binds the pool) before calling this.
        model = new TTMdataDetail(&list, &control, &view);
        view.setModel(model);
        return model;
    }
    // Starts the device; tests check the result because transmits, timers and the send button all
    // depend on a running device.
    bool start() { return control.devactv(nullptr); }
    // Top-level cells only; signal rows need model->index with a parent.
    QModelIndex cell(int row, int column) const { return model->index(row, column); }
    // Moves the view's current index. The row commands and the command updaters act on this
    // current row.
    void makeCurrent(int row, int column = 0) { view.setCurrentIndex(cell(row, column)); }
    // Looks up the data-transmit menu action whose command id matches, lets the model refresh it,
    // and reports whether the command is currently allowed.
    bool enabled(unsigned int id)
    {
        // Without an application object the menu holds the only actions.
        for (QAction* entry : TMainWnd::menuDataTx()->actions())
            if (auto* action = qobject_cast<NS_GvxClass::TAction*>(entry);
                action && NS_GvxClass::msgCmdID(action) == id) {
                // The refresh has to come before isEnabled, otherwise the state would reflect an
                // earlier view selection or device state.
                model->updateMessage(action);
                return action->isEnabled();
            }
        // An id with no action in the menu counts as disabled.
        return false;
    }
    // Adds a database message with the given signals to the device's physical-value pool. Items
    // link to it only through list.bindPool or the database commands.
    void addDatabaseMessage(unsigned int id, bool extended, QString const& name,
                            QList<NS_CANDriver::TCANdataDetail*> const& fields)
    {
        auto* message = new NS_CANDriver::TCANdataID(id, extended, name);
        for (NS_CANDriver::TCANdataDetail* signal : fields)
            message->insert(signal);
        // From here on, the pool owns the message; the signals were handed to the message before
        // this.
        control.poolPhyvalDetail()->insert(message);
    }
};

} // namespace

// Each private slot is one test case. The `_data` slots feed rows to the test of the same name.
class TstDataTxModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void itemCells_data();
    void itemCells();
    void headersAndFlags();
    void setItemData_data();
    void setItemData();
    void identifierFormatSwitch_data();
    void identifierFormatSwitch();
    void typeOutOfRangeRefused();
    void handOverLength_data();
    void handOverLength();
    void manualSendRules();
    void refusedManualSendNotCounted();
    void periodTimers();
    void timerRefusalLoggedOnce();
    void signalRows();
    void signalEdit_data();
    void signalEdit();
    void sortExample();
    void rowCommands();
    void copyInsertRunsOwnTimer();
    void clearAsksFirst();
    void trstCommand();
    void updatersWithDeviceStopped();
    void itemsFromMessages();
    void itemsFromProjectDb_data();
    void itemsFromProjectDb();
    void receptionSendsNothingWithoutTriggers();
};

// Runs once before all other test cases. It builds its own bench, because a periodic item only
// gets a timer once a model is made over it.
void TstDataTxModel::initTestCase()
{
    // The period timers are precise: a coarse timer misses 1 ms periods.
    RBench bench;
    bench.list.items << item(0x100, RTrstData::TRST_PERIOD);
    bench.makeModel();
    QCOMPARE(bench.model->periodTimer(bench.list.items[0])->timerType(), Qt::PreciseTimer);
}

void TstDataTxModel::itemCells_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("expected");
    // Shorthand for one data row: column, role, and the expected cell text.
    auto row = [](char const* name, int column, int role, QString const& expected) {
        QTest::newRow(name) << column << role << expected;
    };
    // The identifier is shown as 0x plus eight hex digits, whatever its format.
    row("id", 0, Qt::DisplayRole, "0x18FEF100");
    row("format", 1, Qt::DisplayRole, "ex");
    // The item's channel is stored as 3; the cell shows it one higher, as "CAN 4".
    row("channel 4 shows as CAN 4", 2, Qt::DisplayRole, "CAN 4");
    row("length", 3, Qt::DisplayRole, "12");
    // Only the three payload bytes are shown, even though the data length is 12.
    row("content", 4, Qt::DisplayRole, "01 AB 00");
    // The edit text prefixes each byte with 0x, a form that setData accepts back.
    row("content to edit", 4, Qt::EditRole, "0x01 0xAB 0x00");
    row("J1939 off", 5, Qt::DisplayRole, "---");
    row("type", 6, Qt::DisplayRole, "period");
    row("period", 7, Qt::DisplayRole, "20 ms");
    // The item is built with valid = false, which shows as XXX; setItemData shows a valid item as
    // OOO.
    row("valid", 8, Qt::DisplayRole, "XXX");
    row("comment", 9, Qt::DisplayRole, "note");
}

void TstDataTxModel::itemCells()
{
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QString, expected);
    RBench bench;
    // One extended, periodic, invalid item; each data row checks one of its cells.
    RTrstData* data = item(0x18FEF100, RTrstData::TRST_PERIOD, false);
    data->channel = 3;
    data->dataLength = 12;
    data->payload = QByteArray::fromHex("01AB00");
    data->period = 20;
    data->comment = "note";
    bench.list.items << data;
    bench.makeModel();
    QCOMPARE(bench.cell(0, column).data(role).toString(), expected);
    // Every column is expected left-aligned.
    QCOMPARE(bench.cell(0, column).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft));
}

void TstDataTxModel::headersAndFlags()
{
    RBench bench;
    bench.list.items << item(0x100) << item(0x101, RTrstData::TRST_PERIOD);
    TTMdataDetail* model = bench.makeModel();
    QStringList headers;
    // Column headers 0 to 9, in model order.
    for (int i = 0; i < 10; ++i)
        headers << model->headerData(i, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"CAN ID", "ID Format", "Channel", "Data Length", "Trst content", "protocol Property",
                                   "Trst type", "Trst Property", "Valid", "Comment"}));
    // Vertical headers count from 1, so row 1 is headed 2.
    QCOMPARE(model->headerData(1, Qt::Vertical).toInt(), 2);
    Qt::ItemFlags const editable = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    Qt::ItemFlags const shown = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    QCOMPARE(model->flags(bench.cell(0, 0)), editable);
    // The protocol property cell can be selected but not edited.
    QCOMPARE(model->flags(bench.cell(0, 5)), shown);
    // The valid cell cannot be edited in place; setItemData's "valid not editable" row confirms
    // that setData leaves it unchanged.
    QCOMPARE(model->flags(bench.cell(0, 8)), shown);
    // For a manual item, column 7 is the send button: enabled, but neither selectable nor
    // editable.
    QCOMPARE(model->flags(bench.cell(0, 7)), Qt::ItemFlags(Qt::ItemIsEnabled)); // the send button
    // For a periodic item, the same column holds an editable period.
    QCOMPARE(model->flags(bench.cell(1, 7)), editable);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->columnCount(), 10);
    // One past the last row gives an invalid index.
    QVERIFY(!model->index(2, 0).isValid());
}

// Each editor value as the delegate hands it; a refused one changes
// nothing and its message is shown.
void TstDataTxModel::setItemData_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("cell");     // column 4 when not named
    QTest::addColumn<QString>("expected"); // the cell's text afterwards
    QTest::addColumn<QString>("message");
    // The standard item starts at 0x123. 0x7FF is the largest 11-bit value, so it is taken and
    // shown padded to eight digits.
    QTest::newRow("id typed") << 0 << QVariant("0x7FF") << "0"
                              << "0x000007FF"
                              << "";
    // 0x800 is 2048, one past the standard range, so the id stays 0x123 and the range text is
    // shown.
    QTest::newRow("id above 0x7FF for standard") << 0 << QVariant("0x800") << "0"
                                                 << "0x00000123"
                                                 << "Data must be 0~2047!";
    // A fraction is refused with its own message, separate from the range check.
    QTest::newRow("id not integer") << 0 << QVariant("1.5") << "0"
                                    << "0x00000123"
                                    << "Data should be int type!";
    // Text that parses as no number is quoted back in the message.
    QTest::newRow("id unreadable") << 0 << QVariant("zz") << "0"
                                   << "0x00000123"
                                   << "[ zz ]is invalid number text!";
    // 300 is above 255, so the whole text is refused and the payload keeps all eight of its
    // starting bytes; no part of the input is applied.
    QTest::newRow("content 0x10 0x20 300") << 4 << QVariant("0x10 0x20 300") << "4"
                                           << "11 22 33 44 55 66 77 88"
                                           << "Data must be 0~255!";
    // A shorter valid text replaces the payload, so two bytes remain.
    QTest::newRow("content 1 2") << 4 << QVariant("1 2") << "4"
                                 << "01 02"
                                 << "";
    // Shortening the data length leaves the stored payload at eight bytes; only the handover to
    // the manager cuts it, as handOverLength shows.
    QTest::newRow("length 3 keeps payload") << 3 << QVariant(3) << "4"
                                            << "11 22 33 44 55 66 77 88"
                                            << "";
    // A longer data length pads the payload with zero bytes, from 8 to 12 here.
    QTest::newRow("length 12 pads payload") << 3 << QVariant(12) << "4"
                                            << "11 22 33 44 55 66 77 88 00 00 00 00"
                                            << "";
    // Channel value 1 is shown as CAN 2.
    QTest::newRow("channel") << 2 << QVariant(1) << "2"
                             << "CAN 2"
                             << "";
    // A manual item shows no period, even after 40 is written.
    QTest::newRow("period of a manual item") << 7 << QVariant(40) << "7"
                                             << ""
                                             << "";
    QTest::newRow("comment trimmed") << 9 << QVariant("  hello ") << "9"
                                     << "hello"
                                     << "";
    // Writing XXX leaves the valid item showing OOO.
    QTest::newRow("valid not editable") << 8 << QVariant("XXX") << "8"
                                        << "OOO"
                                        << "";
}

void TstDataTxModel::setItemData()
{
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(QString, cell);
    QFETCH(QString, expected);
    QFETCH(QString, message);
    RBench bench;
    RTrstData* data = item(0x123);
    data->payload = QByteArray::fromHex("1122334455667788");
    bench.list.items << data;
    bench.makeModel();
    // A refused identifier or content is not taken, and setData says so.
    bool const refused =
        (column == TTMdataDetail::COL_ID || column == TTMdataDetail::COL_CONTENT) && !message.isEmpty();
    QCOMPARE(bench.model->setData(bench.cell(0, column), value, Qt::EditRole), !refused);
    QCOMPARE(bench.cell(0, cell.toInt()).data().toString(), expected);
    // Each row expects at most one error text.
    QCOMPARE(bench.messages.errors, message.isEmpty() ? QStringList() : QStringList{message});
    // No row sets the length except through column 3, so every other row expects the item's
    // starting data length of 8.
    QCOMPARE(data->dataLength, column == 3 ? value.toInt() : 8);
}

// The identifier stays within its format: 29 bits for an extended item, 11
// for a standard one; a switch to standard that would cut it is refused
// with the parser's range text.
void TstDataTxModel::identifierFormatSwitch_data()
{
    QTest::addColumn<unsigned int>("id");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("format"); // -1: no switch
    QTest::addColumn<unsigned int>("expectedId");
    QTest::addColumn<bool>("expectedExtended");
    QTest::addColumn<QString>("message");
    // 0x1FFFFFFF is 536870911, the largest 29-bit value, so it is taken as typed.
    QTest::newRow("extended max") << 0x100u << true << "0x1FFFFFFF" << -1 << 0x1FFFFFFFu << true << "";
    // One past 29 bits is refused, and the id stays at 0x100.
    QTest::newRow("extended above 29 bits")
        << 0x100u << true << "0x20000000" << -1 << 0x100u << true << "Data must be 0~536870911!";
    // Switching 0x800 to standard would not fit in 11 bits, so both the id and the extended flag
    // stay as they were.
    QTest::newRow("to standard refused") << 0x800u << true << "" << 0 << 0x800u << true << "Data must be 0~2047!";
    // 0x7FF fits in 11 bits, so the switch to standard is taken.
    QTest::newRow("to standard fits") << 0x7FFu << true << "" << 0 << 0x7FFu << false << "";
    QTest::newRow("to extended") << 0x7FFu << false << "" << 1 << 0x7FFu << true << "";
}

void TstDataTxModel::identifierFormatSwitch()
{
    QFETCH(unsigned int, id);
    QFETCH(bool, extended);
    QFETCH(QString, typed);
    QFETCH(int, format);
    QFETCH(unsigned int, expectedId);
    QFETCH(bool, expectedExtended);
    QFETCH(QString, message);
    RBench bench;
    RTrstData* data = item(id);
    data->extended = extended;
    bench.list.items << data;
    bench.makeModel();
    // Empty text means this row only tests a format switch.
    if (!typed.isEmpty())
        bench.model->setData(bench.cell(0, 0), typed, Qt::EditRole);
    // Format 0 asks for standard and 1 for extended; the switch goes through column 1.
    if (format >= 0)
        bench.model->setData(bench.cell(0, 1), format, Qt::EditRole);
    QCOMPARE(data->id, expectedId);
    QCOMPARE(data->extended, expectedExtended);
    QCOMPARE(bench.messages.errors, message.isEmpty() ? QStringList() : QStringList{message});
}

void TstDataTxModel::typeOutOfRangeRefused()
{
    RBench bench;
    bench.list.items << item(0x100, RTrstData::TRST_ON_CAN_RX);
    bench.makeModel();
    // A combo box without a current entry gives -1.
    QVERIFY(!bench.model->setData(bench.cell(0, 6), -1, Qt::EditRole));
    // 4 is one past the last type, on_can_tx (3), so it is refused and the item stays on_can_rx.
    QVERIFY(!bench.model->setData(bench.cell(0, 6), 4, Qt::EditRole));
    QCOMPARE(bench.cell(0, 6).data().toString(), QString("on_can_rx"));
    QVERIFY(bench.model->setData(bench.cell(0, 6), 3, Qt::EditRole));
    QCOMPARE(bench.cell(0, 6).data().toString(), QString("on_can_tx"));
    // Column 7 shows nothing for an on_can_tx item.
    QCOMPARE(bench.cell(0, 7).data().toString(), QString());
}

// The payload is cut or padded to the data length; outside J1939 mode the
// manager sends the first 8 bytes.
void TstDataTxModel::handOverLength_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("onBus");
    // A data length of 3 sends the first three bytes, while the item keeps all eight.
    QTest::newRow("3 of 8") << 3 << QByteArray::fromHex("1122334455667788") << QByteArray::fromHex("112233");
    // A data length of 12 puts eight bytes on the bus, because J1939 mode is off.
    QTest::newRow("12 of 8") << 12 << QByteArray::fromHex("1122334455667788")
                             << QByteArray::fromHex("1122334455667788");
    // A data length of 8 over a two-byte payload pads the frame with six zero bytes.
    QTest::newRow("8 of 2") << 8 << QByteArray::fromHex("0102") << QByteArray::fromHex("0102000000000000");
    // A data length of 0 sends a frame with no data.
    QTest::newRow("0") << 0 << QByteArray::fromHex("0102") << QByteArray();
}

void TstDataTxModel::handOverLength()
{
    QFETCH(int, length);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, onBus);
    RBench bench;
    RTrstData* data = item(0x321);
    data->dataLength = length;
    data->payload = payload;
    bench.list.items << data;
    bench.makeModel();
    // transmitItem needs a running device.
    QVERIFY(bench.start());
    // transmitItem returns true when the manager accepts the frame.
    QVERIFY(bench.model->transmitItem(data));
    // The loopback reports the frame asynchronously, hence the polling compare.
    QTRY_COMPARE(bench.seen.sent.size(), 1);
    QCOMPARE(bench.seen.sent[0].id, 0x321u);
    QCOMPARE(bench.seen.sent[0].data, onBus);
    // The padding and cutting apply only to the frame; the item's payload is left as it was.
    QCOMPARE(data->payload, payload); // the item keeps its payload
}

void TstDataTxModel::manualSendRules()
{
    RBench bench;
    bench.list.items << item(0x100) << item(0x101, RTrstData::TRST_MANUAL, false);
    bench.makeModel();
    // Stopped: nothing goes out, the count stays, the user is told.
    bench.model->clickTrst(bench.cell(0, 7), nullptr);
    // A press on a stopped device adds nothing to the item's send count.
    QCOMPARE(bench.messages.errors, QStringList{"start device first!"});
    QCOMPARE(bench.list.items[0]->sendCount, 0u);

    QVERIFY(bench.start());
    bench.messages.errors.clear();
    // Each accepted press adds one to the send count, so two presses give 2.
    bench.model->clickTrst(bench.cell(0, 7), nullptr);
    bench.model->clickTrst(bench.cell(0, 7), nullptr);
    QCOMPARE(bench.list.items[0]->sendCount, 2u);
    // The send button of a valid manual item is drawn red.
    QCOMPARE(bench.cell(0, 7).data(Qt::ForegroundRole).value<QColor>(), QColor(NS_UTLib::TColor::s_red));
    // An item that is not valid is never sent, and says nothing.
    bench.model->clickTrst(bench.cell(1, 7), nullptr);
    QCOMPARE(bench.list.items[1]->sendCount, 0u);
    // The send button of an invalid item is drawn gray.
    QCOMPARE(bench.cell(1, 7).data(Qt::ForegroundRole).value<QColor>(), QColor(NS_UTLib::TColor::s_gray));
    // Waits for the two frames from item 0, then lingers 30 ms to make sure the invalid item sends
    // nothing late.
    QTRY_COMPARE(bench.seen.sent.size(), 2);
    QTest::qWait(30);
    QCOMPARE(bench.seen.sent.size(), 2);
    QVERIFY(bench.messages.errors.isEmpty());
}

// In J1939 mode the manager refuses a long message on a standard
// identifier: the press is not counted, and the user hears why.
void TstDataTxModel::refusedManualSendNotCounted()
{
    RBench bench;
    RTrstData* data = item(0x123);
    // Twenty bytes on a standard identifier is what the manager refuses in J1939 mode.
    data->dataLength = 20;
    bench.list.items << data;
    bench.makeModel();
    // The mode is set on the manager before the device starts.
    bench.control.comMng()->setJ1939TrmtMode(true);
    QVERIFY(bench.start());
    // transmitItem reports the refusal by returning false.
    QVERIFY(!bench.model->transmitItem(data));
    bench.model->clickTrst(bench.cell(0, 7), nullptr);
    QCOMPARE(data->sendCount, 0u);
    QCOMPARE(bench.messages.errors, QStringList{"the message was refused and not sent!"});
    // The transmit command acts on the current row, so row 0 is made current first.
    bench.makeCurrent(0);
    bench.model->OnTrst(nullptr);
    QCOMPARE(data->sendCount, 0u);
    // The command adds a second refusal message and leaves the count at 0.
    QCOMPARE(bench.messages.errors.size(), 2);
}

void TstDataTxModel::periodTimers()
{
    RBench bench;
    bench.list.items << item(0x100, RTrstData::TRST_PERIOD) << item(0x101, RTrstData::TRST_PERIOD, false)
                     << item(0x102);
    // A nonzero starting count, to show that starting the device resets it.
    bench.list.items[0]->sendCount = 5;
    TTMdataDetail* model = bench.makeModel();
    RTrstData* valid = bench.list.items[0];
    RTrstData* invalid = bench.list.items[1];
    // Both periodic items get a timer, whether or not they are valid.
    QVERIFY(model->periodTimer(valid) && model->periodTimer(invalid));
    // A manual item gets no timer.
    QVERIFY(!model->periodTimer(bench.list.items[2]));
    QVERIFY(!model->periodTimer(valid)->isActive());

    // Enable all while stopped starts nothing; the next start does.
    model->OnEnableAll(nullptr);
    QVERIFY(!model->periodTimer(invalid)->isActive());
    // The flags are set back by hand after this, so whatever the two commands did to them, the
    // start below sees one valid and one invalid periodic item.
    model->OnDisableAll(nullptr);
    invalid->valid = false;
    valid->valid = true;
    QVERIFY(bench.start());
    // Starting the device resets the count from 5 to 0.
    QCOMPARE(valid->sendCount, 0u);
    QVERIFY(model->periodTimer(valid)->isActive());
    // An invalid item's timer stays idle while the device runs.
    QVERIFY(!model->periodTimer(invalid)->isActive());
    // At least three frames, so the timer is seen repeating.
    QTRY_VERIFY(bench.seen.sent.size() >= 3);

    // To manual and back: the timer goes, a new one comes and runs.
    QVERIFY(model->setData(bench.cell(0, 6), 0, Qt::EditRole));
    QVERIFY(!model->periodTimer(valid));
    // Type 1 is periodic; the new timer starts right away because the device is running.
    QVERIFY(model->setData(bench.cell(0, 6), 1, Qt::EditRole));
    QVERIFY(model->periodTimer(valid) && model->periodTimer(valid)->isActive());
    // Writing column 7 of a periodic item sets its period, and the timer's interval with it.
    QVERIFY(model->setData(bench.cell(0, 7), 30, Qt::EditRole));
    QCOMPARE(model->periodTimer(valid)->interval(), 30);

    // Stopping the device stops the timers but keeps them.
    bench.control.devinav();
    QVERIFY(!model->periodTimer(valid)->isActive());
    int const sent = bench.seen.sent.size();
    // 250 ms covers several 30 ms periods; the count must not grow.
    QTest::qWait(250);
    QCOMPARE(bench.seen.sent.size(), sent);
}

void TstDataTxModel::timerRefusalLoggedOnce()
{
    RBench bench;
    RTrstData* data = item(0x123, RTrstData::TRST_PERIOD);
    data->dataLength = 20;
    // 5 ms over the 120 ms wait below gives the timer about two dozen ticks, each one refused by
    // the manager.
    data->period = 5;
    bench.list.items << data;
    bench.makeModel();
    bench.control.comMng()->setJ1939TrmtMode(true);
    int warnings = 0;
    // A plain function pointer cannot capture a local variable, so the captureless handler reaches
    // `warnings` through a static pointer.
    static int* s_warnings = nullptr;
    s_warnings = &warnings;
    // Only warnings containing "was refused" are counted; the previous handler is restored after
    // the wait.
    QtMessageHandler const previous =
        qInstallMessageHandler([](QtMsgType type, QMessageLogContext const&, QString const& text) {
            if (type == QtWarningMsg && text.contains("was refused"))
                ++*s_warnings;
        });
    QVERIFY(bench.start());
    QTest::qWait(120);
    qInstallMessageHandler(previous);
    // Repeated refusals from one timer are expected to log a single warning.
    QCOMPARE(warnings, 1);
    // Refusals on a timer show no message to the user.
    QVERIFY(bench.messages.errors.isEmpty());
}

void TstDataTxModel::signalRows()
{
    RBench bench;
    // A database message 0x200 with two signals, rpm and temp; 0x201 has no database message.
    bench.addDatabaseMessage(0x200, false, "engine", {signalOf("rpm", 0, 0, 16), signalOf("temp", 2, 0, 8)});
    bench.list.items << item(0x200) << item(0x201);
    // Binding links each item whose identifier is in the pool to that database message.
    bench.list.bindPool(bench.control.poolPhyvalDetail());
    TTMdataDetail* model = bench.makeModel();
    // A linked item shows the message name after its id, while the edit text stays the bare id.
    QCOMPARE(bench.cell(0, 0).data().toString(), QString("0x00000200 [engine]"));
    QCOMPARE(bench.cell(0, 0).data(Qt::EditRole).toString(), QString("0x00000200"));
    // Each signal of the linked message becomes one child row; the unlinked item has none.
    QCOMPARE(model->rowCount(bench.cell(0, 0)), 2);
    QCOMPARE(model->rowCount(bench.cell(1, 0)), 0);
    // Row 1 under item 0 is the second signal, temp.
    QModelIndex const temp = model->index(1, 0, bench.cell(0, 0));
    QCOMPARE(temp.data().toString(), QString("temp"));
    QCOMPARE(model->parent(temp), bench.cell(0, 0));
    // Signal rows do not count as item rows.
    QVERIFY(!model->isItemRow(temp));
    // A signal's value, in column 1, is editable; its name, in column 0, is not.
    QCOMPARE(model->flags(temp.sibling(1, 1)), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    QCOMPARE(model->flags(temp), Qt::ItemIsSelectable | Qt::ItemIsEnabled);

    // Another identifier unlinks the item; back again links a fresh copy.
    QVERIFY(model->setData(bench.cell(0, 0), "0x201", Qt::EditRole));
    QCOMPARE(model->rowCount(bench.cell(0, 0)), 0);
    QCOMPARE(bench.cell(0, 0).data().toString(), QString("0x00000201"));
    // Item 1 had no link; taking 0x200 links it and brings back both signal rows.
    QVERIFY(model->setData(bench.cell(1, 0), "0x200", Qt::EditRole));
    QCOMPARE(model->rowCount(bench.cell(1, 0)), 2);
}

// A signal edit writes its field; a shorter payload is padded to the data
// length first; a field beyond the data length is refused and said so.
void TstDataTxModel::signalEdit_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("signalRow");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("message");
    // rpm covers bytes 0 and 1, least significant byte first: 4660 is 0x1234, stored as 34 12.
    QTest::newRow("little endian") << 8 << QByteArray(8, '\0') << 0 << "4660" << QByteArray::fromHex("3412000000000000")
                                   << "";
    // temp has factor 2.0, so 50 is stored as 25 = 0x19 in byte 2.
    QTest::newRow("scaled") << 8 << QByteArray(8, '\0') << 1 << "50" << QByteArray::fromHex("0000190000000000") << "";
    // A one-byte payload is padded to the eight-byte data length before temp is written to byte 2.
    QTest::newRow("short payload padded")
        << 8 << QByteArray::fromHex("AA") << 1 << "50" << QByteArray::fromHex("AA00190000000000") << "";
    // temp needs byte 2, but the data length is 2, so the edit is refused.
    QTest::newRow("beyond data length") << 2 << QByteArray::fromHex("AABB") << 1 << "50" << QByteArray::fromHex("AABB")
                                        << "the signal lies beyond the data length, nothing changed!";
    // The data length decides, not the payload: byte 2 exists here, yet the edit is still refused.
    QTest::newRow("beyond data length, longer payload")
        << 2 << QByteArray::fromHex("AABBCCDD") << 1 << "50" << QByteArray::fromHex("AABBCCDD")
        << "the signal lies beyond the data length, nothing changed!";
    // Text that is not a number leaves the payload untouched.
    QTest::newRow("unreadable") << 8 << QByteArray(8, '\0') << 0 << "abc" << QByteArray(8, '\0')
                                << "[ abc ]is invalid number text!";
}

void TstDataTxModel::signalEdit()
{
    QFETCH(int, length);
    QFETCH(QByteArray, payload);
    QFETCH(int, signalRow);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);
    QFETCH(QString, message);
    RBench bench;
    bench.addDatabaseMessage(0x200, false, "engine",
                             {signalOf("rpm", 0, 0, 16), signalOf("temp", 2, 0, 8, NS_UTLib::EBO_LSB, 2.0)});
    RTrstData* data = item(0x200);
    data->dataLength = length;
    data->payload = payload;
    bench.list.items << data;
    bench.list.bindPool(bench.control.poolPhyvalDetail());
    TTMdataDetail* model = bench.makeModel();
    // Column 1 of the signal row under item 0 holds the signal's value.
    QModelIndex const cell = model->index(signalRow, 1, bench.cell(0, 0));
    // Signal edits return true even when they are refused; the result shows in the payload and the
    // messages.
    QVERIFY(model->setData(cell, value, Qt::EditRole));
    QCOMPARE(data->payload, expected);
    QCOMPARE(bench.messages.errors, message.isEmpty() ? QStringList() : QStringList{message});
    if (message.isEmpty())
        QCOMPARE(cell.data(Qt::EditRole).toDouble(), value.toDouble());
}

void TstDataTxModel::sortExample()
{
    RBench bench;
    RTrstData* extended = item(0x100);
    extended->extended = true;
    RTrstData* second = item(0x100);
    second->comment = "second";
    // The old order is extended 0x100, standard 0x200, standard 0x100, standard 0x100 with comment
    // "second".
    bench.list.items << extended << item(0x200) << item(0x100) << second;
    RTrstData* const firstStd = bench.list.items[2];
    RTrstData* const std200 = bench.list.items[1];
    // Sorting puts standard items before extended ones, and ids in ascending order.
    bench.makeModel()->OnSort(nullptr);
    // Equal keys: the later one of the old order comes first.
    QCOMPARE(bench.list.items, (QList<RTrstData*>{second, firstStd, std200, extended}));
}

void TstDataTxModel::rowCommands()
{
    RBench bench;
    TTMdataDetail* model = bench.makeModel();
    // New with no current row appends; Insert with the first row current
    // puts the new item at row 0.
    model->OnNew(nullptr);
    // Each new item becomes current, so after the second New the current row is 1.
    model->OnNew(nullptr);
    QCOMPARE(bench.list.items.size(), 2);
    QCOMPARE(bench.view.currentIndex(), bench.cell(1, 0));
    bench.list.items[0]->comment = "first";
    bench.makeCurrent(0);
    // The item that was at row 0 moves to row 1, and the current index stays on row 0.
    model->OnInsert(nullptr);
    QCOMPARE(bench.list.items.size(), 3);
    QCOMPARE(bench.list.items[1]->comment, QString("first"));
    QCOMPARE(bench.view.currentIndex(), bench.cell(0, 0));

    // DEL on the last row selects the new last row; on the only row it
    // leaves no current row.
    bench.makeCurrent(2, 4);
    // The current index moves to column 0 of the new last row, not column 4.
    model->OnDel(nullptr);
    QCOMPARE(bench.list.items.size(), 2);
    QCOMPARE(bench.view.currentIndex(), bench.cell(1, 0));
    model->OnDel(nullptr);
    // With the only row deleted, no row is current.
    model->OnDel(nullptr);
    QVERIFY(bench.list.items.isEmpty());
    QVERIFY(!bench.view.currentIndex().isValid());
    model->OnDel(nullptr); // nothing current: nothing happens
}

// A copy of a running periodic item sends by its own timer.
void TstDataTxModel::copyInsertRunsOwnTimer()
{
    RBench bench;
    RTrstData* original = item(0x18FEF100, RTrstData::TRST_PERIOD);
    original->period = 20;
    original->channel = 1;
    original->payload = QByteArray::fromHex("0102");
    original->dataLength = 2;
    // The J1939 property is set to check that it is copied; the copy's da and interval are
    // compared below.
    original->j1939 = NS_Pandrel::TAppcanProperty_j1939tx(0x21, false, 70);
    original->comment = "copy me";
    bench.list.items << original;
    TTMdataDetail* model = bench.makeModel();
    QVERIFY(bench.start());
    bench.makeCurrent(0);
    // The copy goes directly after the current row and becomes current.
    model->OnCopyInsert(nullptr);
    QCOMPARE(bench.list.items.size(), 2);
    RTrstData* copy = bench.list.items[1];
    QCOMPARE(copy->id, original->id);
    QCOMPARE(copy->extended, true);
    QCOMPARE(copy->channel, original->channel);
    QCOMPARE(copy->payload, original->payload);
    QCOMPARE(copy->j1939.da, 0x21u);
    QCOMPARE(copy->j1939.interval, 70);
    QCOMPARE(copy->comment, QString("copy me"));
    QVERIFY(model->periodTimer(copy) && model->periodTimer(copy)->isActive());
    // The copy has a timer of its own, not the original's.
    QVERIFY(model->periodTimer(copy) != model->periodTimer(original));
    QCOMPARE(bench.view.currentIndex(), bench.cell(1, 0));
    bench.makeCurrent(0);
    model->OnDel(nullptr);
    // Deleting the original leaves the copy's timer running.
    QVERIFY(model->periodTimer(copy)->isActive());
}

void TstDataTxModel::clearAsksFirst()
{
    RBench bench;
    bench.list.items << item(0x100, RTrstData::TRST_PERIOD) << item(0x101);
    TTMdataDetail* model = bench.makeModel();
    // The next confirm question is answered no.
    bench.messages.confirmAnswer = false;
    model->OnClear(nullptr);
    // The only message is the question, and the answer no leaves both items in place.
    QCOMPARE(bench.messages.all, QStringList{"Sure clear all?"});
    QCOMPARE(bench.list.items.size(), 2);
    bench.messages.confirmAnswer = true;
    model->OnClear(nullptr);
    QVERIFY(bench.list.items.isEmpty());
    QCOMPARE(model->rowCount(), 0);
    bench.messages.all.clear();
    model->OnClear(nullptr); // empty: asks nothing
    QVERIFY(bench.messages.all.isEmpty());
}

void TstDataTxModel::trstCommand()
{
    RBench bench;
    // All three items start invalid, one of each type: manual, on_can_rx and periodic.
    bench.list.items << item(0x100, RTrstData::TRST_MANUAL, false) << item(0x101, RTrstData::TRST_ON_CAN_RX, false)
                     << item(0x102, RTrstData::TRST_PERIOD, false);
    TTMdataDetail* model = bench.makeModel();
    bench.makeCurrent(0);
    model->OnTrst(nullptr); // stopped: nothing
    // The command on a stopped device does not touch the valid flag either.
    QVERIFY(!bench.list.items[0]->valid);
    QVERIFY(bench.start());
    // On a running device the command makes the current item valid and sends it once.
    model->OnTrst(nullptr);
    QVERIFY(bench.list.items[0]->valid);
    QCOMPARE(bench.list.items[0]->sendCount, 1u);
    bench.makeCurrent(1);
    // An on_can_rx item is sent at once by the command, just like a manual one.
    model->OnTrst(nullptr);
    QVERIFY(bench.list.items[1]->valid);
    QCOMPARE(bench.list.items[1]->sendCount, 1u);
    bench.makeCurrent(2);
    // For a periodic item the command starts its timer instead of sending once.
    model->OnTrst(nullptr);
    QVERIFY(model->periodTimer(bench.list.items[2])->isActive());
    QTRY_VERIFY(bench.seen.sent.size() >= 3);
    // The two one-time frames come first, in command order, before the periodic ones.
    QCOMPARE(bench.seen.sent[0].id, 0x100u);
    QCOMPARE(bench.seen.sent[1].id, 0x101u);
}

void TstDataTxModel::updatersWithDeviceStopped()
{
    RBench bench;
    bench.list.items << item(0x100);
    bench.makeModel();
    using M = TTMdataDetail;
    // These commands need no current row.
    QVERIFY(bench.enabled(M::CMD_NEW) && bench.enabled(M::CMD_SORT) && bench.enabled(M::CMD_ENABLE_ALL) &&
            bench.enabled(M::CMD_DISABLE_ALL) && bench.enabled(M::CMD_CLEAR));
    // Insert, Delete and Copy insert need a current row.
    QVERIFY(!bench.enabled(M::CMD_INSERT) && !bench.enabled(M::CMD_DEL) && !bench.enabled(M::CMD_COPY_INSERT));
    QVERIFY(bench.enabled(M::CMD_NEW_FROM_PROJECT_DB));
    // Any column of a row counts as current, here column 3.
    bench.makeCurrent(0, 3);
    QVERIFY(bench.enabled(M::CMD_INSERT) && bench.enabled(M::CMD_DEL) && bench.enabled(M::CMD_COPY_INSERT));
    // Transmit additionally needs a running device.
    QVERIFY(!bench.enabled(M::CMD_TRST));
    QVERIFY(bench.start());
    QVERIFY(bench.enabled(M::CMD_TRST));
    bench.model->OnClear(nullptr);
    // Clear is disabled once the list is empty.
    QVERIFY(!bench.enabled(M::CMD_CLEAR));
}

void TstDataTxModel::itemsFromMessages()
{
    RBench bench;
    bench.list.items << item(0x1);
    TTMdataDetail* model = bench.makeModel();
    NS_CANDriver::TCANdataID first(0x100, false, "a");
    first.insert(signalOf("s", 0, 0, 8));
    // A byte count of 4 sets the data length to 4, while the payload is still eight zero bytes.
    first.setByteCount(4);
    NS_CANDriver::TCANdataID second(0x18FEF100, true, "b");
    // A message with a period becomes a periodic item that has a timer.
    second.setPeriod(100);
    second.setChannel(1);
    second.setByteCount(8);
    second.insert(signalOf("s1", 0, 0, 8));
    second.insert(signalOf("s2", 1, 0, 8));
    NS_CANDriver::TCANdataID third(0x300, false, "c");
    // A byte count of 12 gives a twelve-byte payload.
    third.setByteCount(12);
    // The new items are appended after the existing item 0x1, so they occupy rows 1 to 3.
    model->appendItemsFromMessages({&first, &second, &third});
    QCOMPARE(bench.list.items.size(), 4);
    RTrstData const* a = bench.list.items[1];
    QCOMPARE(a->id, 0x100u);
    QCOMPARE(a->dataLength, 4);
    QCOMPARE(a->payload, QByteArray(8, '\0'));
    QCOMPARE(a->type, int(RTrstData::TRST_MANUAL));
    RTrstData const* b = bench.list.items[2];
    QVERIFY(b->extended);
    QCOMPARE(int(b->channel), 1);
    QCOMPARE(b->type, int(RTrstData::TRST_PERIOD));
    QCOMPARE(b->period, 100);
    QVERIFY(model->periodTimer(bench.list.items[2]));
    // The second item is linked to its message, so its two signals show as child rows.
    QCOMPARE(model->rowCount(bench.cell(2, 0)), 2);
    QCOMPARE(bench.list.items[3]->payload.size(), 12);
}

// Reception-triggered items are sent by command only: no frame triggers
// them while nothing enters the trigger table.
void TstDataTxModel::receptionSendsNothingWithoutTriggers()
{
    RBench bench;
    RTrstData* data = item(0x100, RTrstData::TRST_ON_CAN_RX);
    // Trigger id 0x321 is set, yet this test expects no transmit from the item.
    data->triggerId = 0x321;
    bench.list.items << data;
    bench.makeModel();
    QVERIFY(bench.start());
    // A frame with id 0x321 is sent straight through the manager, not through the model.
    bench.control.comMng()->transmit(NS_CANDriver::RTrsMsg(false, 0x321, 0, QVector<unsigned char>{1}));
    QTRY_COMPARE(bench.seen.sent.size(), 1);
    // Waits 50 ms in case a triggered frame arrives late.
    QTest::qWait(50);
    QCOMPARE(bench.seen.sent.size(), 1);
    // The only frame is the one sent directly; item 0x100 was never sent.
    QCOMPARE(bench.seen.sent[0].id, 0x321u);
}

// Generates main, which runs initTestCase and then each private slot, in the order they are
// declared.
QTEST_MAIN(TstDataTxModel)
// "new item from project db" offers the project database's messages; the
// chosen ones become items linked to copies, a cancelled choice adds none.
void TstDataTxModel::itemsFromProjectDb_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QStringList>("items");

    // Both database messages are chosen, and the items show each message's name after its id.
    QTest::newRow("all chosen") << true << QStringList{"0x00000100 [Engine]", "0x18FEF100 [Speed]"};
    QTest::newRow("cancelled") << false << QStringList{};
}

void TstDataTxModel::itemsFromProjectDb()
{
    QFETCH(bool, accept);
    QFETCH(QStringList, items);

    RBench bench;
    bench.addDatabaseMessage(0x100, false, "Engine", {signalOf("rpm", 0, 0, 16)});
    bench.addDatabaseMessage(0x18FEF100, true, "Speed", {});
    bench.makeModel();
    // Answers the next modal dialog: it must be the multi-select dialog, where everything is
    // selected and then OK or Cancel is pressed.
    onNextModal([accept](QWidget* widget) {
        auto* dialog = qobject_cast<NS_CANDriver::TAppcanGroupMulselDialog*>(widget);
        QVERIFY(dialog);
        // Selects all entries before the dialog is closed either way.
        dialog->m_pMulselDisplay->m_pBNDoselAll->click();
        (accept ? dialog->m_pBNOK : dialog->m_pBNCancel)->click();
    });
    bench.model->OnNewFromProjectDb(nullptr);
    QStringList shown;
    for (int row = 0; row < bench.model->rowCount(); ++row)
        shown << bench.model->data(bench.cell(row, 0)).toString();
    QCOMPARE(shown, items);
    // The pool keeps exactly its two messages, whether the choice was accepted or cancelled.
    QCOMPARE(bench.control.poolPhyvalDetail()->count(), 2);
    if (accept) {
        // The Engine item shows its one signal, rpm, as a child row.
        QCOMPARE(bench.model->rowCount(bench.cell(0, 0)), 1);
        // The item links to a message other than the pool's own, which matches the copy described
        // above.
        QVERIFY(bench.list.items[0]->dbMessage() !=
                bench.control.poolPhyvalDetail()->values(NS_CANDriver::TPoolPhyvalDetail::FND_ALL)[0]);
    }
}

#include "tst_datatxmodel.moc"
