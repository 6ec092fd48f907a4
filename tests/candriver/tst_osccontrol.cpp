// The real-time oscilloscope control: items and curves, both trigger
// methods, the dialogs, the XML form, and the whole road from the virtual
// adapter through the communication manager, also into the view bound to
// the control.

#include <bexwall/osccontrol.h>

#include <bexwall/candataid.h>
#include <bexwall/cfgdata.h>
#include <bexwall/commng.h>
#include <bexwall/lumacet.h>
#include <bexwall/poolphyval.h>
#include <bexwall/recvobserver.h>
#include <bexwall/trsmsg.h>

#include <gvxclass/oscdata.h>
#include <gvxclass/userdialog.h>
#include <pandrel/bscaninfo.h>
#include <quillon/textdisplay.h>
#include <quillon/xmlio.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "modalhelper.h"
#include "msgcatcher.h"

using namespace NS_CANDriver;
using namespace NS_CANDriver::N_OscRTVal;
using NS_GvxClass::N_OscilloView::RMntdata;
using NS_Pandrel::TAppcanRawpack;

namespace {

// Tests TOscControl. The control turns items (TApvDetail: one signal of a CAN id on a channel and
// direction) into curves of its TOscData and groups the items by a key built from id, channel and
// direction. Messages arrive through initRecv, retvRecv and tmntRecv, either from the test
// directly or from a TForwarder registered with a TComMng. In arrival mode each matching message
// adds a point to every curve; in period mode it only refreshes its group's last message, and
// slotTimeout adds the points. Dialogs are answered by scripted onNextModal/onEachModal callbacks,
// and the static selection dialog is swapped through setApvSelector and reset by every test that
// sets it.
class TTestControl : public TOscControl
{
public:
    TPoolPhyvalDetail const* getPoolPhyvalDetail() const override { return nullptr; }
    bool isDevStarted() const override { return started; }
    // isDevStarted reads this. Tests clear it to show that a stopped control ignores messages and
    // ticks.
    bool started = true;
};

// An 8-bit signal at byte 0, factor 1.
TApvDetail* itemOf(unsigned int id, int channel, NS_Pandrel::ECANMsgDrct direction, bool takeval = true,
                   QString const& name = QStringLiteral("S"))
{
    // Returns a new item. When takeval is false, the curve plots the time between messages of the
    // id instead of the signal's value.
    TCANdataDetail signal;
    signal.setName(name);
    signal.setLen(8);
    return new TApvDetail(&signal, id, false, QString(), channel, direction, takeval);
}

// A standard-frame reception whose timestamp is in microseconds, as the cycle values below show.
TAppcanRawpack messageOf(unsigned int id, int channel, QByteArray const& data, quint64 timestamp)
{
    TAppcanRawpack message;
    message.id = id;
    message.extended = false;
    message.channel = quint32(channel);
    message.direction = NS_Pandrel::CANMSG_DRCT_RX;
    message.data = data;
    message.timestamp = timestamp;
    return message;
}

// Saves the control under a root named doc and returns the text.
QString xmlOf(TOscControl const& control)
{
    NS_UTLib::TXmlWriter writer(QStringLiteral("doc"));
    control.save(writer);
    QString text;
    writer.save(text);
    return text;
}

// Expects a document whose root holds the control's elements, as xmlOf writes them.
void loadInto(TOscControl& control, QString const& text)
{
    NS_UTLib::TXmlLoader loader(text);
    control.load(loader);
}

// Invalid points become NaN. NaN never equals itself, so tests check those entries with qIsNaN.
QList<double> values(RMntdata const* curve)
{
    QList<double> list;
    for (int i = 0; i < curve->count(); ++i)
        list.append(curve->oneval(i).valid ? curve->oneval(i).value : qQNaN());
    return list;
}

// The scripted selection dialog: two items, or none when told to cancel.
bool g_cancelSelection = false;
// The parent the latest selection was opened with.
QWidget* g_selectionParent = nullptr;
// Two new items on channel 0: 0x10 plotting the value and 0x11 plotting the cycle, so they fall
// into two groups.
QList<TApvDetail*> scriptedSelection(TPoolPhyvalDetail const*, QWidget* parent)
{
    g_selectionParent = parent;
    if (g_cancelSelection)
        return {};
    return {itemOf(0x10, 0, NS_Pandrel::CANMSG_DRCT_RX, true, QStringLiteral("A")),
            itemOf(0x11, 0, NS_Pandrel::CANMSG_DRCT_RX, false, QStringLiteral("B"))};
}

// Forwards the communication manager's application messages to a control,
// as the analyser's own control does.
class TForwarder : public TRecvObserver_j1939
{
public:
    TForwarder(TOscControl& control)
        : m_control(control)
    {
    }
    // The manager's start, each application message and its stop reach the control in that order.
    void initRecv() override { m_control.initRecv(); }
    void tmntRecv(NS_GvxClass::TTskArray*) override { m_control.tmntRecv(); }
    void retvRecv(TAppcanRawpack const& message) override { m_control.retvRecv(message); }

private:
    TOscControl& m_control;
};

// Reports the manager's running state, so retvRecv and slotTimeout follow devactv and devinav.
class TManagedControl : public TOscControl
{
public:
    explicit TManagedControl(TComMng const& mng)
        : m_mng(mng)
    {
    }
    TPoolPhyvalDetail const* getPoolPhyvalDetail() const override { return nullptr; }
    bool isDevStarted() const override { return m_mng.isStarted(); }

private:
    TComMng const& m_mng;
};

// The database the analyser's view picks from: one message with a scaled
// level signal.
struct RLevelDatabase
{
    // Level is 8 bits at byte 0 with an LSB of 0.5, so raw 30 reads 15.
    RLevelDatabase()
    {
        auto* level = new TCANdataDetail;
        level->setName(QStringLiteral("Level"));
        level->setLen(8);
        level->setLsb(0.5);
        message->insert(level);
        message->setByteCount(8);
        db.insert(message);
    }
    TPoolPhyvalDetail db;
    // A default member initializer runs before the constructor body, so the body can fill the
    // message and insert it into db.
    TCANdataID* message = new TCANdataID(0x321, false, QStringLiteral("tank"));
};

// Set by viewEndToEnd for the length of that test; pickLevel and TDatabaseControl read it.
RLevelDatabase* g_levels = nullptr;

// The selection dialog as the user answers it: the level signal on the
// channel that receives what channel 0 sends.
QList<TApvDetail*> pickLevel(TPoolPhyvalDetail const* database, QWidget*)
{
    // Any other database gives an empty selection, so nothing is added.
    if (database != &g_levels->db)
        return {};
    // The database's Level signal on channel 1, receive direction, plotting the value.
    return {new TApvDetail(g_levels->message->at(0), g_levels->message, 1, NS_Pandrel::CANMSG_DRCT_RX, true)};
}

class TDatabaseControl : public TManagedControl
{
public:
    using TManagedControl::TManagedControl;
    TPoolPhyvalDetail const* getPoolPhyvalDetail() const override { return &g_levels->db; }
};

// The analyser derives its view from the library's, outside the library.
class TAnalyserOscView : public TLumacet
{
    Q_OBJECT

public:
    using TLumacet::TLumacet;
};

} // namespace

// Each slot is one test. Data-driven slots get their rows from the matching _data slot.
class TstOscControl : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void periodHint();
    void itemsBecomeCurves();
    void ignoredMessages();
    void arrivalMode();
    void periodModeSamplesOnTicks();
    void tickBeforeAnyMessage();
    void periodTimeBaseIsMonotonic();
    void deletingTheOnlyItemRemovesItsGroup();
    void editRxToTx();
    void editCancelledChangesNothing();
    void oneSignalOnTwoChannels();
    void busInformation();
    void objectTexts_data();
    void objectTexts();
    void selectionThroughTheInstalledDialog();
    void alreadyPlottedIsNotAddedAgain();
    void samplingDialog();
    void xmlRoundTrip();
    void loadBounds_data();
    void loadBounds();
    void endToEndThroughTheManager_data();
    void endToEndThroughTheManager();
    void viewEndToEnd_data();
    void viewEndToEnd();
};

// A new control samples on arrival with a 100 ms interval and room for 65530 points, and its XML
// writes frsh 0 and interval 100.
void TstOscControl::defaults()
{
    TTestControl control;
    QCOMPARE(control.getTrigMethod(), int(TOscControl::TRIG_ARRIVAL));
    QCOMPARE(control.getInterval(), 100);
    QCOMPARE(control.getOscData()->capacity(), 65530);
    QCOMPARE(control.getOscData()->option()->trigHint, QStringLiteral("On CANdata Arrive(sec)"));
    QString const text = xmlOf(control);
    // The writer keeps no order among an element's attributes.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("<option (?=[^>]*frsh=\"0\")(?=[^>]*interval=\"100\")"))),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("<apv_list count=\"0\"/>")));
    QVERIFY(text.contains(QStringLiteral("<lumacet_p")));

    // An option element without "frsh" selects period sampling.
    loadInto(control, QStringLiteral("<doc><option/></doc>"));
    QCOMPARE(control.getTrigMethod(), int(TOscControl::TRIG_PERIOD));
    QCOMPARE(control.getInterval(), 100);
}

// The hint gives the interval in seconds: 250 ms shows as 0.25, and 1000 ms as 1 with no decimals.
void TstOscControl::periodHint()
{
    TTestControl control;
    loadInto(control, QStringLiteral("<doc><option frsh=\"1\" interval=\"250\"/></doc>"));
    QCOMPARE(control.getOscData()->option()->trigHint, QStringLiteral("On Period(0.25) sec"));
    loadInto(control, QStringLiteral("<doc><option frsh=\"1\" interval=\"1000\"/></doc>"));
    QCOMPARE(control.getOscData()->option()->trigHint, QStringLiteral("On Period(1) sec"));
}

// Each appended item gets one curve, in order, linked both ways through userObject and getMntVal.
// Items on one key share a group. An 8-bit value curve spans 0 to 255; a cycle curve spans 0 to
// 1000 and has no display for value texts, though its item has one.
void TstOscControl::itemsBecomeCurves()
{
    TTestControl control;
    TApvDetail* value = itemOf(0x123, 0, NS_Pandrel::CANMSG_DRCT_RX, true, QStringLiteral("Speed"));
    TApvDetail* cycle = itemOf(0x123, 0, NS_Pandrel::CANMSG_DRCT_RX, false, QStringLiteral("Cycle"));
    control.appendApvDetail(value);
    control.appendApvDetail(cycle);
    NS_GvxClass::TOscData* data = control.getOscData();
    QCOMPARE(data->getCurveCount(), 2);
    RMntdata* curve = data->curve(0);
    QCOMPARE(curve->name, QStringLiteral("Speed"));
    QCOMPARE(curve->min, 0.0);
    QCOMPARE(curve->max, 255.0);
    QCOMPARE(curve->userObject, static_cast<void*>(value));
    QCOMPARE(value->getMntVal(), static_cast<NS_GvxClass::RMntVal*>(curve));
    QVERIFY(value->getValDisplay());
    QCOMPARE(curve->display, value->getValDisplay());
    // Cycle items show no value descriptions.
    QVERIFY(cycle->getValDisplay());
    QVERIFY(!data->curve(1)->display);
    QCOMPARE(data->curve(1)->max, 1000.0);
    QCOMPARE(control.groups().size(), 1);
    QCOMPARE(value->getApvGroup(), cycle->getApvGroup());
}

// A message with another id, or the right id on another channel, is dropped. When the control is
// not started, even a matching message adds no point and leaves the group's last message empty.
void TstOscControl::ignoredMessages()
{
    TTestControl control;
    control.appendApvDetail(itemOf(0x123, 0, NS_Pandrel::CANMSG_DRCT_RX));
    control.initRecv();
    NS_GvxClass::TOscData* data = control.getOscData();
    control.retvRecv(messageOf(0x124, 0, QByteArray(1, '\x05'), 10));
    control.retvRecv(messageOf(0x123, 1, QByteArray(1, '\x05'), 10));
    QCOMPARE(data->count(), 0);
    control.started = false;
    control.retvRecv(messageOf(0x123, 0, QByteArray(1, '\x05'), 10));
    QCOMPARE(data->count(), 0);
    QVERIFY(control.groups().begin().value()->getLastMessage().data.isEmpty());
}

// Every message for any group adds one point to all curves, and curves it does not hit repeat
// their previous value, flagged as not new. At 1.05 s only 0x200 arrives, so curve 0 repeats 5.
// The cycle curve reads 100 at the third point (1.1 s − 1.0 s, in ms) and has no value at the
// first.
void TstOscControl::arrivalMode()
{
    TTestControl control;
    TApvDetail* speed = itemOf(0x123, 0, NS_Pandrel::CANMSG_DRCT_RX);
    TApvDetail* cycle = itemOf(0x123, 0, NS_Pandrel::CANMSG_DRCT_RX, false);
    TApvDetail* other = itemOf(0x200, 0, NS_Pandrel::CANMSG_DRCT_RX);
    control.appendApvDetail(speed);
    control.appendApvDetail(cycle);
    control.appendApvDetail(other);
    control.initRecv();
    control.retvRecv(messageOf(0x123, 0, QByteArray(1, '\x05'), 1000000));
    control.retvRecv(messageOf(0x200, 0, QByteArray(1, '\x07'), 1050000));
    control.retvRecv(messageOf(0x123, 0, QByteArray(1, '\x06'), 1100000));
    NS_GvxClass::TOscData* data = control.getOscData();
    QCOMPARE(data->count(), 3);
    QCOMPARE(data->getAxisTimestamp(1), 1050000ULL);
    QCOMPARE(values(data->curve(0)), (QList<double>{5, 5, 6}));
    QCOMPARE(data->curve(0)->isNewVal(1), false);
    QCOMPARE(values(data->curve(1)).last(), 100.0);
    QVERIFY(qIsNaN(values(data->curve(1)).first()));
    // The 0x200 curve has no value at the first point, then 7 twice.
    QCOMPARE(values(data->curve(2)).mid(1), (QList<double>{7, 7}));
    control.tmntRecv();
    QVERIFY(!data->shouldActAsWorking());
}

// The 5000 ms interval keeps the timer from firing during the test, so only the explicit
// slotTimeout calls add points. Each tick samples the latest messages, so 5 then 9 gives a single
// 9.
void TstOscControl::periodModeSamplesOnTicks()
{
    TTestControl control;
    loadInto(control, QStringLiteral("<doc><option frsh=\"1\" interval=\"5000\"/></doc>"));
    control.appendApvDetail(itemOf(0x123, 0, NS_Pandrel::CANMSG_DRCT_RX));
    control.appendApvDetail(itemOf(0x200, 0, NS_Pandrel::CANMSG_DRCT_RX));
    control.initRecv();
    NS_GvxClass::TOscData* data = control.getOscData();
    control.retvRecv(messageOf(0x123, 0, QByteArray(1, '\x05'), 10));
    control.retvRecv(messageOf(0x123, 0, QByteArray(1, '\x09'), 20));
    // Messages only update the groups' last messages.
    QCOMPARE(data->count(), 0);
    control.slotTimeout();
    QCOMPARE(data->count(), 1);
    QCOMPARE(values(data->curve(0)), QList<double>{9});
    control.retvRecv(messageOf(0x200, 0, QByteArray(1, '\x02'), 30));
    control.slotTimeout();
    QCOMPARE(values(data->curve(0)), (QList<double>{9, 9}));
    // The 0x200 group had no message at the first tick, so its first point is invalid.
    QVERIFY(qIsNaN(values(data->curve(1)).first()));
    QCOMPARE(values(data->curve(1)).last(), 2.0);
    QVERIFY(data->getAxisTimestamp(1) >= data->getAxisTimestamp(0));
    // Not started: a tick does nothing.
    control.started = false;
    control.slotTimeout();
    QCOMPARE(data->count(), 2);
    control.tmntRecv();
}

void TstOscControl::tickBeforeAnyMessage()
{
    TTestControl control;
    loadInto(control, QStringLiteral("<doc><option frsh=\"1\" interval=\"5000\"/></doc>"));
    control.appendApvDetail(itemOf(0x123, 0, NS_Pandrel::CANMSG_DRCT_RX));
    NS_GvxClass::TOscData* data = control.getOscData();
    // A run before: the key's last message holds data.
    control.initRecv();
    control.retvRecv(messageOf(0x123, 0, QByteArray(1, '\x05'), 10));
    control.slotTimeout();
    control.tmntRecv();
    // The next run ticks before the key is seen again: no value, not the
    // codec's 0.0 on the emptied message and not the old run's value.
    control.initRecv();
    control.slotTimeout();
    control.slotTimeout();
    // initRecv also drops the first run's point, so only this run's two ticks are counted.
    QCOMPARE(data->count(), 2);
    QVERIFY(!data->curve(0)->oneval(0).valid);
    QVERIFY(!data->curve(0)->oneval(1).valid);
    control.retvRecv(messageOf(0x123, 0, QByteArray(1, '\x08'), 20));
    control.slotTimeout();
    // Index 2 is this run's third tick, taken after the message holding 8.
    QCOMPARE(data->curve(0)->oneval(2).value, 8.0);
    QVERIFY(data->curve(0)->oneval(2).valid);
    control.tmntRecv();
}

// Period points are stamped from the control's own clock since initRecv, in microseconds rounded
// to whole milliseconds. After two 30 ms waits, the points are at least 30000 apart, are no later
// than the outside timer plus one millisecond, and are multiples of 1000.
void TstOscControl::periodTimeBaseIsMonotonic()
{
    TTestControl control;
    loadInto(control, QStringLiteral("<doc><option frsh=\"1\" interval=\"5000\"/></doc>"));
    control.appendApvDetail(itemOf(0x123, 0, NS_Pandrel::CANMSG_DRCT_RX));
    QElapsedTimer outside;
    outside.start();
    control.initRecv();
    QTest::qWait(30);
    control.slotTimeout();
    QTest::qWait(30);
    control.slotTimeout();
    qint64 const bound = outside.elapsed();
    NS_GvxClass::TOscData* data = control.getOscData();
    QCOMPARE(data->count(), 2);
    quint64 const first = data->getAxisTimestamp(0);
    quint64 const second = data->getAxisTimestamp(1);
    QVERIFY2(first >= 30000 && second >= first + 30000, qPrintable(QStringLiteral("%1 %2").arg(first).arg(second)));
    QVERIFY(second <= quint64(bound) * 1000 + 1000);
    QVERIFY(second % 1000 == 0);
    control.tmntRecv();
}

// Three items on two keys. Deleting curve 0, the only 0x123 item, removes its group; deleting the
// new curve 0 leaves one 0x200 item in its group.
void TstOscControl::deletingTheOnlyItemRemovesItsGroup()
{
    TTestControl control;
    control.appendApvDetail(itemOf(0x123, 0, NS_Pandrel::CANMSG_DRCT_RX));
    control.appendApvDetail(itemOf(0x200, 0, NS_Pandrel::CANMSG_DRCT_RX));
    control.appendApvDetail(itemOf(0x200, 0, NS_Pandrel::CANMSG_DRCT_RX));
    NS_GvxClass::TOscData* data = control.getOscData();
    QCOMPARE(control.groups().size(), 2);
    // The key combines id, extended flag, channel and direction; the same call gives the key to
    // expect.
    unsigned long long const kept =
        TCANdataID::formatCANidWithDrctAndChannelAndType(0x200, false, 0, NS_Pandrel::CANMSG_DRCT_RX);
    TOscControl::handleOscDel(data->curve(0), &control, nullptr);
    QCOMPARE(data->getCurveCount(), 2);
    QCOMPARE(control.groups().keys(), QList<unsigned long long>{kept});
    TOscControl::handleOscDel(data->curve(0), &control, nullptr);
    QCOMPARE(control.groups().size(), 1);
    QCOMPARE(control.groups().value(kept)->items().size(), 1);
}

// The edit dialog shows the name, a channel box with one entry per bus channel, the direction and
// a disabled signal box. Switching to Tx moves the item into a new group for the Tx key and
// invalidates the curve's old Rx points.
void TstOscControl::editRxToTx()
{
    TTestControl control;
    TApvDetail* item = itemOf(0x123, 0, NS_Pandrel::CANMSG_DRCT_RX, true, QStringLiteral("Speed"));
    control.appendApvDetail(item);
    control.appendApvDetail(itemOf(0x123, 0, NS_Pandrel::CANMSG_DRCT_RX));
    control.initRecv();
    control.retvRecv(messageOf(0x123, 0, QByteArray(1, '\x05'), 10));
    NS_GvxClass::TOscData* data = control.getOscData();
    RMntdata* curve = data->curve(0);
    QVERIFY(curve->oneval(0).valid);
    TApvGroup* before = item->getApvGroup();

    onNextModal([](QWidget* dialog) {
        auto* name = dialog->findChild<QLineEdit*>();
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("Speed"));
        name->setText(QStringLiteral("Speed Tx"));
        QList<QComboBox*> const boxes = dialog->findChildren<QComboBox*>();
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(boxes.at(0)->count(), RCfgData::APP_COUNT_BSCAN());
        QCOMPARE(boxes.at(0)->itemText(0), QStringLiteral("CAN 1"));
        QCOMPARE(boxes.at(1)->currentText(), QStringLiteral("Rx"));
        QVERIFY(!boxes.at(2)->isEnabled());
        QCOMPARE(boxes.at(2)->currentText(), QStringLiteral("ID= 0x123s,BY_P= 0,BI_P= 0,BI_L= 8"));
        boxes.at(1)->setCurrentIndex(1);
        static_cast<QDialog*>(dialog)->accept();
    });
    TOscControl::handleOscEdit(curve, &control, nullptr);
    QCOMPARE(item->getDrct(), NS_Pandrel::CANMSG_DRCT_TX);
    QCOMPARE(item->getName(), QStringLiteral("Speed Tx"));
    QCOMPARE(curve->name, QStringLiteral("Speed Tx"));
    QVERIFY(item->getApvGroup() != before);
    QCOMPARE(item->getApvGroup()->getKey(),
             TCANdataID::formatCANidWithDrctAndChannelAndType(0x123, false, 0, NS_Pandrel::CANMSG_DRCT_TX));
    // The old group keeps the second Rx item, so both keys remain.
    QCOMPARE(before->items().size(), 1);
    QCOMPARE(control.groups().size(), 2);
    // The old points belong to the other key.
    QCOMPARE(curve->oneval(0).value, 0.0);
    QVERIFY(!curve->oneval(0).valid);
    control.tmntRecv();
}

// Rejecting the dialog discards the direction chosen in it.
void TstOscControl::editCancelledChangesNothing()
{
    TTestControl control;
    TApvDetail* item = itemOf(0x123, 0, NS_Pandrel::CANMSG_DRCT_RX, true, QStringLiteral("Speed"));
    control.appendApvDetail(item);
    TApvGroup* before = item->getApvGroup();
    onNextModal([](QWidget* dialog) {
        dialog->findChildren<QComboBox*>().at(1)->setCurrentIndex(1);
        static_cast<QDialog*>(dialog)->reject();
    });
    TOscControl::handleOscEdit(control.getOscData()->curve(0), &control, nullptr);
    QCOMPARE(item->getDrct(), NS_Pandrel::CANMSG_DRCT_RX);
    QCOMPARE(item->getApvGroup(), before);
}

// One signal plotted from two channels: the text form names each curve's
// channel in its heading, and read back the two columns stay two curves
// with their own values. An edit of the channel follows into the heading.
void TstOscControl::oneSignalOnTwoChannels()
{
    TTestControl control;
    control.appendApvDetail(itemOf(0x123, 0, NS_Pandrel::CANMSG_DRCT_RX, true, QStringLiteral("Speed")));
    control.appendApvDetail(itemOf(0x123, 1, NS_Pandrel::CANMSG_DRCT_RX, true, QStringLiteral("Speed")));
    control.initRecv();
    control.retvRecv(messageOf(0x123, 0, QByteArray(1, '\x05'), 10));
    control.retvRecv(messageOf(0x123, 1, QByteArray(1, '\x07'), 20));
    control.tmntRecv();
    NS_GvxClass::TOscData* data = control.getOscData();
    // Arrival mode adds one point per message: two in all.
    QCOMPARE(data->count(), 2);

    TLumacet view(&control);
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("speed.csv"));
    // Reads the file's first line, the heading row. A file that cannot be opened gives an empty
    // string.
    auto const heading = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readLine()).trimmed() : QString();
    };
    QVERIFY(view.saveAsCsv(QFileInfo(path), NS_GvxClass::TOscilloView::CSAV_ALL));
    QVERIFY2(heading().endsWith(QStringLiteral(",Speed (CAN 1),Speed (CAN 2)")), qPrintable(heading()));
    {
        NS_GvxClass::TOscilloViewReadOnly reader;
        QVERIFY(reader.openOscDocument(QFileInfo(path)));
        NS_GvxClass::TOscData const* back = reader.getOscData();
        QCOMPARE(back->getCurveCount(), 2);
        QCOMPARE(back->curve(0)->name, QStringLiteral("Speed (CAN 1)"));
        QCOMPARE(back->curve(1)->name, QStringLiteral("Speed (CAN 2)"));
        QCOMPARE(values(back->curve(0)), (QList<double>{5, 5}));
        // CAN 2 had no value at the first step: none is read back.
        QVERIFY(!back->curve(1)->oneval(0).valid);
        QCOMPARE(back->curve(1)->oneval(1).value, 7.0);
    }

    // Both on CAN 1: the channel no longer tells them apart.
    onNextModal([](QWidget* dialog) {
        QList<QComboBox*> const boxes = dialog->findChildren<QComboBox*>();
        QCOMPARE(boxes.at(0)->currentText(), QStringLiteral("CAN 2"));
        boxes.at(0)->setCurrentIndex(0);
        static_cast<QDialog*>(dialog)->accept();
    });
    // Edits curve 1, the CAN 2 item, back to CAN 1.
    TOscControl::handleOscEdit(data->curve(1), &control, nullptr);
    QCOMPARE(data->curve(1)->channel, QStringLiteral("CAN 1"));
    QVERIFY(view.saveAsCsv(QFileInfo(path), NS_GvxClass::TOscilloView::CSAV_ALL));
    // The names are equal again, so the heading drops the channel suffix.
    QVERIFY2(heading().endsWith(QStringLiteral(",Speed,Speed")), qPrintable(heading()));
    view.handleClosing();
}

// An item on id 0x40000000, channel 1, matches the bus information summary. notifyBscanBusinfo
// adds one point stamped 777 whose value is the first byte, 42.
void TstOscControl::busInformation()
{
    TTestControl control;
    NS_Pandrel::RBscanBusinfoChannel info;
    NS_Pandrel::TBscanRawpack summary;
    summary.id = 0x40000000u;
    summary.channel = 1;
    summary.timestamp = 777;
    summary.data = NS_Pandrel::TCANBytes(QVector<unsigned char>{42, 0, 0, 0, 0, 0, 0, 0});
    summary.dlc = 8;
    TApvDetail* item = itemOf(0x40000000u, 1, NS_Pandrel::CANMSG_DRCT_RX);
    control.appendApvDetail(item);
    QCOMPARE(item->getValDisplay()->getObjectDescription(), QStringLiteral("bus can bus info"));
    control.initRecv();
    control.notifyBscanBusinfo(info, NS_Pandrel::TBscanRawpack(), summary);
    NS_GvxClass::TOscData* data = control.getOscData();
    QCOMPARE(data->count(), 1);
    QCOMPARE(data->getAxisTimestamp(0), 777ULL);
    QCOMPARE(data->curve(0)->oneval(0).value, 42.0);
    control.tmntRecv();
}

// The object text is the id with s for a standard frame, the channel counted from 1, then the
// direction.
void TstOscControl::objectTexts_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("text");
    QTest::newRow("CAN1 Rx") << 0 << false << QStringLiteral("0x123s,CH=CAN1,Rx");
    QTest::newRow("CAN2 Tx") << 1 << true << QStringLiteral("0x123s,CH=CAN2,Tx");
}

void TstOscControl::objectTexts()
{
    QFETCH(int, channel);
    QFETCH(bool, sent);
    QFETCH(QString, text);
    std::unique_ptr<TApvDetail> item(
        itemOf(0x123, channel, sent ? NS_Pandrel::CANMSG_DRCT_TX : NS_Pandrel::CANMSG_DRCT_RX));
    // There are no value texts until the signal gets a text display; the enum pattern then maps 1
    // to on.
    TOscValDisplay display(item.get());
    QCOMPARE(display.getObjectDescription(), text);
    QVERIFY(!display.hasValueDescription());
    item->getDataDetail()->setTextDisplay(new NS_UTLib::TTextDisplay_enum(QStringLiteral("[2]<0:off><1:on>")));
    QVERIFY(display.hasValueDescription());
    QCOMPARE(display.getValueDescription(1), QStringLiteral("on"));
}

// With no selector, or with a cancelled (empty) selection, handleOscAdd adds nothing. Otherwise
// both items are added, and the given parent reaches the selector. The selector is static, so it
// is reset for later tests.
void TstOscControl::selectionThroughTheInstalledDialog()
{
    TTestControl control;
    QWidget parent;
    TOscControl::setApvSelector(nullptr);
    TOscControl::handleOscAdd(&control, &parent);
    QCOMPARE(control.getOscData()->getCurveCount(), 0);
    TOscControl::setApvSelector(scriptedSelection);
    g_cancelSelection = true;
    TOscControl::handleOscAdd(&control, &parent);
    QCOMPARE(control.getOscData()->getCurveCount(), 0);
    g_cancelSelection = false;
    TOscControl::handleOscAdd(&control, &parent);
    QCOMPARE(g_selectionParent, &parent);
    QCOMPARE(control.getOscData()->getCurveCount(), 2);
    QCOMPARE(control.getOscData()->curve(1)->name, QStringLiteral("B"));
    QCOMPARE(control.groups().size(), 2);
    TOscControl::setApvSelector(nullptr);
}

// A signal already plotted is not added again through the selection: one
// message names what was left out. Its curve is found whatever it is
// called; the signal on another channel, in another direction or mode, or
// another message's signal is another.
void TstOscControl::alreadyPlottedIsNotAddedAgain()
{
    TTestControl control;
    QWidget parent;
    NS_GvxClass::TOscData const* data = control.getOscData();
    TOscControl::setApvSelector(scriptedSelection);
    TOscControl::handleOscAdd(&control, &parent);
    QCOMPARE(data->getCurveCount(), 2);
    TMsgCatcher messages;
    TOscControl::handleOscAdd(&control, &parent);
    TOscControl::setApvSelector(nullptr);
    QCOMPARE(data->getCurveCount(), 2);
    QCOMPARE(control.groups().size(), 2);
    // One message lists both names that were left out.
    QCOMPARE(messages.all, QStringList{"Already plotted, not added again: A, B"});

    RMntdata* a = data->curve(0);
    TOscControl::itemOf(a)->setName(QStringLiteral("renamed"));
    a->name = QStringLiteral("renamed");
    // A fresh item that matches curve A in id, channel, direction and mode.
    std::unique_ptr<TApvDetail> const same(itemOf(0x10, 0, NS_Pandrel::CANMSG_DRCT_RX, true, QStringLiteral("A")));
    QCOMPARE(control.findPlotted(same.get()), a);
    for (TApvDetail* other : {itemOf(0x10, 1, NS_Pandrel::CANMSG_DRCT_RX, true, QStringLiteral("A")),
                              itemOf(0x10, 0, NS_Pandrel::CANMSG_DRCT_TX, true, QStringLiteral("A")),
                              itemOf(0x10, 0, NS_Pandrel::CANMSG_DRCT_RX, false, QStringLiteral("A")),
                              itemOf(0x12, 0, NS_Pandrel::CANMSG_DRCT_RX, true, QStringLiteral("A"))}) {
        QVERIFY(!control.findPlotted(other));
        delete other;
    }
}

// The method box lists period first, so method 1 is index 0 and method 0 is index 1. The spin box
// takes 20 to 5000 ms. Changing the method clears the points; changing only the interval keeps
// them.
void TstOscControl::samplingDialog()
{
    TTestControl control;
    control.appendApvDetail(itemOf(0x123, 0, NS_Pandrel::CANMSG_DRCT_RX));
    control.initRecv();
    control.retvRecv(messageOf(0x123, 0, QByteArray(1, '\x05'), 10));
    QCOMPARE(control.getOscData()->count(), 1);
    auto const choose = [](int method, int interval) {
        return [method, interval](QWidget* dialog) {
            auto* methodBox = dialog->findChild<QComboBox*>();
            QCOMPARE(methodBox->count(), 2);
            QCOMPARE(methodBox->itemText(0), QStringLiteral("period samping"));
            methodBox->setCurrentIndex(method == 1 ? 0 : 1);
            auto* spin = dialog->findChild<QSpinBox*>();
            QCOMPARE(spin->minimum(), 20);
            QCOMPARE(spin->maximum(), 5000);
            spin->setValue(interval);
            static_cast<QDialog*>(dialog)->accept();
        };
    };
    onNextModal(choose(1, 250));
    control.setupTrigMethod(nullptr);
    QCOMPARE(control.getTrigMethod(), 1);
    QCOMPARE(control.getInterval(), 250);
    QCOMPARE(control.getOscData()->count(), 0);
    QCOMPARE(control.getOscData()->option()->trigHint, QStringLiteral("On Period(0.25) sec"));
    // The 250 ms timer samples because the control reports started.
    QTRY_VERIFY(control.getOscData()->count() > 0); // the timer samples
    // Same method, new period: the points stay.
    onNextModal(choose(1, 5000));
    control.setupTrigMethod(nullptr);
    QVERIFY(control.getOscData()->count() > 0);
    QCOMPARE(control.getInterval(), 5000);
    onNextModal(choose(0, 5000));
    control.setupTrigMethod(nullptr);
    QCOMPARE(control.getTrigMethod(), 0);
    QCOMPARE(control.getOscData()->count(), 0);
    QCOMPARE(control.getOscData()->option()->trigHint, QStringLiteral("On CANdata Arrive(sec)"));
    control.tmntRecv();
}

// back already holds one item, so the two loaded items become curves 1 and 2. Saved curve settings
// apply by position from 0: curve 0, the kept item, takes the name "shown A", and curve 1 takes
// thickness 3.
void TstOscControl::xmlRoundTrip()
{
    TTestControl control;
    control.appendApvDetail(itemOf(0x123, 2, NS_Pandrel::CANMSG_DRCT_TX, true, QStringLiteral("A")));
    control.appendApvDetail(itemOf(0x200, 1, NS_Pandrel::CANMSG_DRCT_RX, false, QStringLiteral("B")));
    control.getOscData()->curve(0)->name = QStringLiteral("shown A");
    control.getOscData()->curve(1)->thickness = 3;
    loadInto(control, QStringLiteral("<doc><option frsh=\"1\" interval=\"300\"/></doc>"));
    QString const text = xmlOf(control);

    TTestControl back;
    back.appendApvDetail(itemOf(0x300, 0, NS_Pandrel::CANMSG_DRCT_RX, true, QStringLiteral("kept")));
    loadInto(back, text);
    NS_GvxClass::TOscData* data = back.getOscData();
    QCOMPARE(back.getTrigMethod(), 1);
    QCOMPARE(back.getInterval(), 300);
    // Loaded items join those present; curve settings match by position.
    QCOMPARE(data->getCurveCount(), 3);
    TApvDetail* a = TOscControl::itemOf(data->curve(1));
    QCOMPARE(a->getCANid(), 0x123u);
    QCOMPARE(a->getChannel(), 2);
    QCOMPARE(a->getDrct(), NS_Pandrel::CANMSG_DRCT_TX);
    QVERIFY(!TOscControl::itemOf(data->curve(2))->isTakeval());
    QCOMPARE(data->curve(0)->name, QStringLiteral("shown A"));
    QCOMPARE(data->curve(1)->thickness, 3);
    QCOMPARE(back.groups().size(), 3);
    QCOMPARE(data->option()->trigHint, QStringLiteral("On Period(0.3) sec"));
}

void TstOscControl::loadBounds_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("curves");
    // An interval of 0 or below is raised to 20 and 99999 is lowered to 5000. Rows without an
    // option keep the default 100.
    QTest::newRow("interval 0") << QStringLiteral("<option interval=\"0\"/>") << 20 << 0;
    QTest::newRow("interval -5") << QStringLiteral("<option interval=\"-5\"/>") << 20 << 0;
    QTest::newRow("interval 99999") << QStringLiteral("<option interval=\"99999\"/>") << 5000 << 0;
    // A huge count still yields only the one item present.
    QTest::newRow("count 2^31-1, one item")
        << QStringLiteral("<apv_list count=\"2147483647\"><xsi_0 canid=\"5\"/></apv_list>") << 100 << 1;
    // With xsi_1 absent, count 3 still yields three curves.
    QTest::newRow("count 3, items 0 and 2")
        << QStringLiteral("<apv_list count=\"3\"><xsi_0 canid=\"5\"/><xsi_2 canid=\"6\"/></apv_list>") << 100 << 3;
}

void TstOscControl::loadBounds()
{
    QFETCH(QString, xml);
    QFETCH(int, interval);
    QFETCH(int, curves);
    TTestControl control;
    loadInto(control, QStringLiteral("<doc>%1</doc>").arg(xml));
    QCOMPARE(control.getInterval(), interval);
    QCOMPARE(control.getOscData()->getCurveCount(), curves);
}

void TstOscControl::endToEndThroughTheManager_data()
{
    QTest::addColumn<int>("method");
    QTest::newRow("on arrival") << 0;
    QTest::newRow("by period") << 1;
}

// Frames sent on channel 0 come back on channel 1 of the virtual adapter and reach the control
// through the forwarder. On arrival, three frames give three points. By period, the 20 ms timer
// keeps adding points, and at least three of them carry new values.
void TstOscControl::endToEndThroughTheManager()
{
    QFETCH(int, method);
    TComMng mng;
    TManagedControl control(mng);
    loadInto(control, QStringLiteral("<doc><option frsh=\"%1\" interval=\"20\"/></doc>").arg(method));
    // The virtual adapter receives on channel 1 what channel 0 sends.
    control.appendApvDetail(itemOf(0x321, 1, NS_Pandrel::CANMSG_DRCT_RX, true, QStringLiteral("Level")));
    control.appendApvDetail(itemOf(0x321, 1, NS_Pandrel::CANMSG_DRCT_RX, false, QStringLiteral("Cycle")));
    TForwarder forwarder(control);
    mng.insertRecvObserver_j1939(&forwarder);
    RCfgData cfg(RAppProfile{});
    cfg.bscanConfigs[0].roll_back = false;
    cfg.bscanConfigs[1].roll_back = false;
    mng.config(cfg);
    QVERIFY(mng.devactv(nullptr));
    NS_GvxClass::TOscData* data = control.getOscData();
    // Starting the manager calls initRecv through the forwarder, so the data reports working.
    QVERIFY(data->shouldActAsWorking());
    for (unsigned char level : {10, 20, 30}) {
        mng.transmit(RTrsMsg(false, 0x321, 0, QVector<unsigned char>{level}));
        // Waits until the group's last message carries this level, so the next frame goes out only
        // after this one has arrived.
        QTRY_COMPARE(TOscControl::itemOf(data->curve(0))->getApvGroup()->getLastMessage().data,
                     QByteArray(1, char(level)));
        if (method == 1)
            QTRY_COMPARE(data->curve(0)->oneval(data->count() - 1).value, double(level));
    }
    RMntdata const* level = data->curve(0);
    if (method == 0) {
        QCOMPARE(data->count(), 3);
        QCOMPARE(values(level), (QList<double>{10, 20, 30}));
        QVERIFY(data->getAxisTimestamp(2) >= data->getAxisTimestamp(0));
        QVERIFY(data->curve(1)->oneval(2).valid);
    } else {
        QTRY_VERIFY(data->count() > 3);
        int newValues = 0;
        for (int i = 0; i < data->count(); ++i)
            newValues += level->isNewVal(i) ? 1 : 0;
        QVERIFY(newValues >= 3);
    }
    // After devinav the data stops working, and a tick adds nothing because isDevStarted now reads
    // false.
    mng.devinav();
    QVERIFY(!data->shouldActAsWorking());
    int const stored = data->count();
    control.slotTimeout();
    QCOMPARE(data->count(), stored);
    mng.removeRecvObserver_j1939(&forwarder);
}

// The same two rows as endToEndThroughTheManager.
void TstOscControl::viewEndToEnd_data()
{
    endToEndThroughTheManager_data();
}

// The same road through a derived view. The Add button runs pickLevel on the control's database,
// and the navigator shows the signal. Values are scaled by 0.5, and the binary save reopens
// read-only. An edit goes through the curve-choice dialog, and Delete removes the curve and its
// group.
void TstOscControl::viewEndToEnd()
{
    QFETCH(int, method);
    RLevelDatabase levels;
    g_levels = &levels;
    TOscControl::setApvSelector(pickLevel);
    TComMng mng;
    TDatabaseControl control(mng);
    loadInto(control, QStringLiteral("<doc><option frsh=\"%1\" interval=\"20\"/></doc>").arg(method));
    TAnalyserOscView view(&control);
    view.resize(900, 500);
    // The canvas refreshes the navigator's values while it can be seen.
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(view.m_pBNAdd->isEnabled());
    QVERIFY(view.m_pBNDel->isEnabled());

    // Add through the view's button.
    view.m_pBNAdd->clicked();
    NS_GvxClass::TOscData* data = control.getOscData();
    QCOMPARE(data->getCurveCount(), 1);
    QCOMPARE(view.m_pMntsgnlNavn->topLevelItemCount(), 1);
    QCOMPARE(view.m_pMntsgnlNavn->rowItem(0)->text(0), QStringLiteral("Level"));

    TForwarder forwarder(control);
    mng.insertRecvObserver_j1939(&forwarder);
    RCfgData cfg(RAppProfile{});
    cfg.bscanConfigs[0].roll_back = false;
    cfg.bscanConfigs[1].roll_back = false;
    mng.config(cfg);
    QVERIFY(mng.devactv(nullptr));
    // The view follows the model into the running state.
    QVERIFY(!view.m_pBNJmpTo->isEnabled());
    QVERIFY(!view.m_pBNCsaving->isEnabled());
    RMntdata* curve = data->curve(0);
    for (unsigned char raw : {10, 20, 30}) {
        mng.transmit(RTrsMsg(false, 0x321, 0, QVector<unsigned char>{raw}));
        // raw × 0.5: 10, 20 and 30 give 5, 10 and 15.
        QTRY_COMPARE(curve->oneval(data->count() - 1).value, raw * 0.5);
    }
    // Once the canvas refreshes, the newest column shows 15 with two decimals.
    QTRY_COMPARE(view.m_pMntsgnlNavn->rowItem(0)->text(NS_GvxClass::N_OscilloView::TMntsgnlNavn::COL_NEWEST),
                 QStringLiteral("15.00"));
    mng.devinav();
    mng.removeRecvObserver_j1939(&forwarder);
    QVERIFY(view.m_pBNJmpTo->isEnabled());
    const int stored = data->count();
    if (method == 0)
        QCOMPARE(stored, 3);
    // The scroll bar spans every stored point, indices 0 to stored − 1.
    QCOMPARE(view.m_pSCBMoving->maximum(), stored - 1);

    // Save, then reopen in a read-only view.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("levels.osc"));
    QVERIFY(view.saveAsBin(QFileInfo(path), NS_GvxClass::TOscilloView::CSAV_ALL));
    {
        NS_GvxClass::TOscilloViewReadOnly reader;
        reader.openOscDocument(QFileInfo(path));
        NS_GvxClass::TOscData const* loaded = reader.getOscData();
        QCOMPARE(loaded->count(), stored);
        QCOMPARE(loaded->curve(0)->name, QStringLiteral("Level"));
        // The last point read back is 30 × 0.5.
        QCOMPARE(loaded->curve(0)->oneval(stored - 1).value, 15.0);
        QCOMPARE(reader.m_pMntsgnlNavn->topLevelItemCount(), 1);
    }

    // Edit Rx to Tx through the curve choice's edit button.
    onEachModal({[](QWidget* dialog) {
                     auto* choice = qobject_cast<NS_GvxClass::N_OscilloView::TOscilloDoselDialog*>(dialog);
                     QVERIFY(choice);
                     choice->m_pTWDosel->setCurrentItem(choice->m_pTWDosel->topLevelItem(0));
                     choice->m_pBNEdit->click();
                 },
                 [](QWidget* dialog) {
                     dialog->findChild<QLineEdit*>()->setText(QStringLiteral("Level Tx"));
                     // The combos are ordered top to bottom; index 1 is the direction box, and its
                     // item 1 is Tx.
                     combosTopDown(dialog).at(1)->setCurrentIndex(1);
                     static_cast<QDialog*>(dialog)->accept();
                 },
                 [](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); }});
    // The scripts above answer, in order: the curve choice (select row 0, then Edit), the edit
    // dialog (new name, direction Tx) and the choice again (accept).
    view.m_pBNAdjust->clicked();
    TApvDetail* item = TOscControl::itemOf(curve);
    QCOMPARE(item->getDrct(), NS_Pandrel::CANMSG_DRCT_TX);
    QCOMPARE(curve->name, QStringLiteral("Level Tx"));
    QCOMPARE(view.m_pMntsgnlNavn->rowItem(0)->text(0), QStringLiteral("Level Tx"));
    // Rx points do not belong to the Tx key, so they are dropped.
    QVERIFY(!curve->oneval(0).valid);

    // Delete through the navigator.
    view.m_pMntsgnlNavn->select(0);
    // Delete on the selected row removes the only curve and with it the only group.
    QTest::keyClick(view.m_pMntsgnlNavn, Qt::Key_Delete);
    QCOMPARE(data->getCurveCount(), 0);
    QVERIFY(control.groups().isEmpty());
    QCOMPARE(view.m_pMntsgnlNavn->topLevelItemCount(), 0);

    view.handleClosing();
    // Resets the static selector and the global for later tests.
    TOscControl::setApvSelector(nullptr);
    g_levels = nullptr;
}

QTEST_MAIN(TstOscControl)
#include "tst_osccontrol.moc"
