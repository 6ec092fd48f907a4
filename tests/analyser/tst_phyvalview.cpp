// The physical-value view: its rows and their texts, reception with the
// refresh timer, bus rows, sorting, grouping, masking, the context commands
// and the period dialog.

#include "shell/devcontrol.h"
#include "views/phyvalgroup.h"
#include "views/phyvalitems.h"
#include "views/phyvaloption.h"
#include "views/phyvalview.h"

#include <bexwall/canidkey.h>
#include <bexwall/poolphyval.h>
#include <gvxclass/action.h>
#include <gvxclass/application.h>
#include <pandrel/appcanrawpack.h>
#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawpack.h>
#include <quillon/msgobj.h>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "../framework/modalhelper.h"
#include "../framework/testframe.h"
#include "headertitles.h"
#include "paintcounter.h"
#include "paintlog.h"

using namespace NS_Brastel;
using namespace NS_Brastel::N_PhyvalDetail;
using NS_Pandrel::TAppcanRawpack;

namespace {

// A main frame that notes the keys handed to the trace (command 10150).
class TKeyFrame : public TestFrame
{
public:
    using TestFrame::TestFrame;

    // Returns false, handling nothing, for any command id but 10150. For 10150 it reads the
    // action's user object as a TMsgObj_uint64 and keeps its value, so an action of that id must
    // carry an object of that type.
    bool handleMessage(NS_GvxClass::TAction* action) override
    {
        if (action->getCmdID() != 10150)
            return false;
        keys << static_cast<NS_UTLib::TMsgObj_uint64 const*>(action->getUserObject())->m_value;
        return true;
    }

    // Every key received, in arrival order. init() empties the list before each test function, and
    // addToFlowview counts it and reads its last entry.
    QList<unsigned long long> keys;
};

// Channel is zero-based here, while the view shows it one-based: channel 0 appears as "1" and
// channel 3 as "4". The defaults give an 8-byte, all-zero Rx standard frame stamped 1000 µs.
TAppcanRawpack msg(quint32 id, int channel = 0, quint64 timeUs = 1000, QByteArray const& data = QByteArray(8, 0),
                   bool tx = false, bool extended = false)
{
    TAppcanRawpack message;
    message.id = id;
    message.extended = extended;
    message.channel = quint32(channel);
    message.direction = tx ? NS_Pandrel::CANMSG_DRCT_TX : NS_Pandrel::CANMSG_DRCT_RX;
    message.data = data;
    message.timestamp = timeUs;
    return message;
}

// The view's items() map is keyed by this value, which combines identifier, direction, channel and
// id type. A fresh msg() built with the same fields therefore finds the row of an earlier frame.
// Frames that differ in any of those fields get separate rows, as separateRows checks.
unsigned long long keyOf(TAppcanRawpack const& message)
{
    return NS_CANDriver::formatCANidWithDrctAndChannelAndType(message);
}

// Collects all COLUMN_COUNT texts of one row, so single fields can be picked out by their column
// constants.
QStringList rowTexts(QTreeWidgetItem const* item)
{
    QStringList texts;
    for (int column = 0; column < COLUMN_COUNT; ++column)
        texts << item->text(column);
    return texts;
}

// The tree as indented lines of column 0, headings and rows alike (signal
// and value rows left out).
void dump(QTreeWidgetItem const* item, int depth, QStringList& lines)
{
    if (dynamic_cast<TTWChildItem_normal const*>(item) || dynamic_cast<TTWChildItem_status const*>(item))
        return;
    // Two spaces per depth level, so a row under one heading reads "  0x00000001 [st]" and a row
    // under two headings has four spaces.
    lines << QString(depth * 2, ' ') + item->text(COL_ID);
    for (int i = 0; i < item->childCount(); ++i)
        dump(item->child(i), depth + 1, lines);
}

// Walks the top-level items in tree order. The result shows headings, bus rows ("bus info"), the
// mask heading and message rows in the order the tree holds them.
QStringList dump(QTreeWidget const* tree)
{
    QStringList lines;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        dump(tree->topLevelItem(i), 0, lines);
    return lines;
}

// The summary frame of one channel's bus statistics, as listeners get it.
NS_Pandrel::TBscanRawpack busSummary(int channel, int state = 0, int load = 0)
{
    NS_Pandrel::TBscanRawpack frame;
    frame.id = 0x80000000u;
    frame.channel = quint8(channel);
    // Traced through busValues, which expects 37, 272, 5, 3, 4. Byte 0 carries the state in its
    // low two bits and the error count above them (5 << 2 gives 5). Byte 4 is the load. Bytes 2
    // and 3 show as the chip-rx and chip-tx counters. Bytes 6 and 7 (0x10, 0x01) show as 272 =
    // 0x10 + 0x01 × 256, so they are read low byte first.
    frame.data = NS_Pandrel::TCANBytes({quint8(state), 0, 3, 4, quint8(load), 0, 0x10, 0x01});
    frame.dlc = 8;
    return frame;
}

// A view with its own options and device control, reception started.
struct RView
{
    // With start false, the view is built and bound but reception is not started. retvRecv then
    // has no effect until initRecv is called, as nothingWhileStopped shows.
    explicit RView(bool start = true)
        : devControl(nullptr)
        , view(&option, nullptr, nullptr)
    {
        // Binds the fixture's own device control. decodedSignals loads a database into it, and the
        // view's rows then show the decoded signals.
        view.bind(&devControl);
        if (start)
            view.initRecv();
    }
    // The destructor body runs before any member is destroyed, so the view is unbound while both
    // objects still exist. The members then go in reverse order: view, devControl, option.
    ~RView() { view.bind(nullptr); }

    // Acts like a context command. The given row is made current, updateByCurrentItem captures it
    // into the action, and the handler is called with that same action. maskRows shows that the
    // handler acts on what the action captured. With no row given, the current item stays as it
    // is.
    void command(void (TPhyvalDetailViewdisplay::*handler)(NS_GvxClass::TAction*), QTreeWidgetItem* on = nullptr,
                 unsigned int id = 10718)
    {
        NS_GvxClass::TAction action(id, QStringLiteral("test"));
        if (on)
            view.tree()->setCurrentItem(on);
        view.updateByCurrentItem(&action);
        (view.*handler)(&action);
    }

    // Declared before view, which is built with a pointer to it, so the option exists when the
    // view's constructor uses it. Tests change its fields directly (raw_format, clear_onactv,
    // mask_id), and the view follows those changes.
    RDispOption option;
    TDevControl devControl;
    TPhyvalDetailViewdisplay view;
};

// Names no nodes: the import reports none over the view.
QString const DbcText = QStringLiteral("VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_:\n\n"
                                       "BO_ 291 Engine: 8 Vector__XXX\n"
                                       " SG_ Speed : 0|16@1+ (0.5,0) [0|32767] \"km/h\" Vector__XXX\n"
                                       " SG_ Gear : 16|8@1+ (1,0) [0|255] \"\" Vector__XXX\n\n"
                                       "BO_ 2364539904 Mux: 8 Vector__XXX\n"
                                       " SG_ Sel M : 0|8@1+ (1,0) [0|255] \"\" Vector__XXX\n"
                                       " SG_ A m1 : 8|8@1+ (1,0) [0|255] \"\" Vector__XXX\n"
                                       " SG_ B m2 : 8|8@1+ (1,0) [0|255] \"\" Vector__XXX\n\n"
                                       "VAL_ 291 Gear 0 \"Neutral\" 1 \"First\" ;\n");

} // namespace

class TstPhyvalView : public QObject
{
    Q_OBJECT

    TKeyFrame* m_frame = nullptr;

private slots:
    // One frame serves the whole run, parented to the application instance. sendPostedEvents
    // delivers the events already posted, such as those from the frame's construction, before the
    // first test function runs.
    void initTestCase()
    {
        m_frame = new TKeyFrame(NS_GvxClass::TApplication::inst());
        QCoreApplication::sendPostedEvents();
    }
    void cleanupTestCase() { delete m_frame; }
    // Runs before every test function, so keys holds only what that function sends.
    void init() { m_frame->keys.clear(); }

    // Each slot named *_data feeds rows to the slot of the same name through QtTest's data-driven
    // mechanism. That slot then runs once per row.
    void construction();
    void bytes_data();
    void bytes();
    void countSpinner();
    void firstTimeDiff_data();
    void firstTimeDiff();
    void nothingWhileStopped();
    void refreshPaintsOnlyNews();
    void freeze();
    void separateRows();
    void decodedSignals();
    void busRows_data();
    void busRows();
    void busValues_data();
    void busValues();
    void sort_data();
    void sort();
    void sortKeepsEqualKeys();
    void grouping_data();
    void grouping();
    void groupingOffKeepsCounts();
    void descendingInsideHeadings();
    void maskTransportKeys();
    void filterAllWithSharedKeys();
    void maskRows();
    void clearWithMasks_data();
    void clearWithMasks();
    void projectMasksWithoutClear();
    void addToFlowview_data();
    void addToFlowview();
    void period_data();
    void period();
    void contextMenus();
    void sequences();
    void columnLayout();
    void titlesWhole_data();
    void titlesWhole();
    void busRowsWhole_data();
    void busRowsWhole();
};

void TstPhyvalView::construction()
{
    // Built unstarted, so the timer checks at the end see the state before initRecv.
    RView fixture(false);
    TPhyvalDetailViewdisplay& view = fixture.view;
    QCOMPARE(view.windowTitle(), QString("CAN detail"));
    QCOMPARE(view.tree()->columnCount(), 16);
    QStringList headers;
    for (int i = 0; i < 16; ++i)
        headers << view.tree()->headerItem()->text(i);
    QCOMPARE(headers, (QStringList{"CAN ID", "VALUE", "DLC", "Ch", "TxRx", "0", "1", "2", "3", "4", "5", "6", "7",
                                   "ASCII", "count", "time diff(ms)"}));
    QCOMPARE(view.tree()->font().family(), QString("Courier"));
    QCOMPARE(view.tree()->font().styleHint(), QFont::TypeWriter);
    // Column 5 is the first byte column, headed "0".
    QCOMPARE(view.tree()->columnWidth(5), 35);
    QCOMPARE(view.freshTimer()->interval(), 500);
    // The refresh timer already has its 500 ms default interval, but it stays inactive until
    // reception starts.
    QVERIFY(!view.freshTimer()->isActive());
}

void TstPhyvalView::bytes_data()
{
    // Each byte text ends in a space: hex always has two digits ("00 "), decimal has no padding
    // ("0 "). Byte columns past the payload show "-", and the ASCII column pads with spaces to
    // eight characters. Bytes outside the printable range, here 00 and 7F, show as '.', while 7E
    // shows as '~'.
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("rawFormat");
    QTest::addColumn<QStringList>("bytes");
    QTest::addColumn<QString>("dlc");
    QTest::addColumn<QString>("ascii");
    QStringList const dashes5{"-", "-", "-", "-", "-"};
    QTest::newRow("41 00 7F hex") << QByteArray::fromHex("41007F") << 0 << QStringList{"41 ", "00 ", "7F "} + dashes5
                                  << "3"
                                  << "A..     ";
    QTest::newRow("41 00 7F dec") << QByteArray::fromHex("41007F") << 1 << QStringList{"65 ", "0 ", "127 "} + dashes5
                                  << "3"
                                  << "A..     ";
    QTest::newRow("empty") << QByteArray() << 0 << QStringList{"-", "-", "-", "-", "-", "-", "-", "-"} << "0"
                           << QString(8, ' ');
    // The DLC column shows the full length of 20, but the byte and ASCII columns keep only the
    // first eight bytes.
    QTest::newRow("20 bytes") << QByteArray::fromHex("2021222324257E7F") + QByteArray(12, 'x') << 0
                              << QStringList{"20 ", "21 ", "22 ", "23 ", "24 ", "25 ", "7E ", "7F "} << "20"
                              << " !\"#$%~.";
}

void TstPhyvalView::bytes()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, rawFormat);
    QFETCH(QStringList, bytes);
    QFETCH(QString, dlc);
    QFETCH(QString, ascii);
    RView fixture;
    // Set after reception starts but before the refresh that writes the texts. Per the data rows,
    // 0 gives hex and 1 gives decimal.
    fixture.option.raw_format = rawFormat;
    TAppcanRawpack const message = msg(0x123, 0, 1000, payload);
    fixture.view.retvRecv(message);
    // Called directly, so the texts are checked without waiting for the timer.
    fixture.view.slotFresh();
    TTWTopItem_normal* item = fixture.view.items().value(keyOf(message));
    QVERIFY(item);
    QStringList const texts = rowTexts(item);
    QCOMPARE(texts.mid(COL_BYTE0, 8), bytes);
    QCOMPARE(texts[COL_DLC], dlc);
    QCOMPARE(texts[COL_ASCII], ascii);
    // "[st]" marks a standard identifier, written as eight hex digits. Channel 0 shows as "1".
    QCOMPARE(texts[COL_ID], QString("0x00000123 [st]"));
    QCOMPARE(texts[COL_CH], QString("1"));
    QCOMPARE(texts[COL_DRCT], QString("Rx"));
    QCOMPARE(texts[COL_COUNT], QString("1"));
}

void TstPhyvalView::countSpinner()
{
    TDataCountDisplay counter;
    counter.count = 999999;
    QCOMPARE(counter.getCountText(), QString("999999"));
    counter.count = 1000000;
    QStringList shown;
    for (int refresh = 0; refresh < 5; ++refresh) {
        shown << counter.getCountText();
        QCOMPARE(counter.count, 1000000);
        QVERIFY(!counter.changed);
        counter.count += 7; // frames of the next period
    }
    QCOMPARE(shown, (QStringList{"999999+\\", "999999+|", "999999+/", "999999+-", "999999+\\"}));
}

void TstPhyvalView::firstTimeDiff_data()
{
    // A key's first frame has nothing earlier to compare with, so its time column shows its own
    // timestamp in ms. 5000000 µs gives 5000.0, right-aligned to eight characters. 20000000000000
    // µs would be 20000000000 ms, too wide for the column, so the capped value 9999999.9 is shown.
    QTest::addColumn<quint64>("timeUs");
    QTest::addColumn<QString>("shown");
    QTest::newRow("own time in ms") << quint64(5000000) << "  5000.0";
    QTest::newRow("capped") << quint64(20000000000000ULL) << "9999999.9";
}

void TstPhyvalView::firstTimeDiff()
{
    QFETCH(quint64, timeUs);
    QFETCH(QString, shown);
    RView fixture;
    fixture.view.retvRecv(msg(0x1, 0, timeUs));
    fixture.view.slotFresh();
    // begin() is the only row, since one frame was sent.
    QCOMPARE(fixture.view.items().begin().value()->text(COL_TIME), shown);
}

void TstPhyvalView::nothingWhileStopped()
{
    RView fixture(false);
    // Frames before initRecv are dropped and make no row.
    fixture.view.retvRecv(msg(0x10));
    QVERIFY(fixture.view.items().isEmpty());
    fixture.view.initRecv();
    QVERIFY(fixture.view.freshTimer()->isActive());
    fixture.view.retvRecv(msg(0x10));
    QCOMPARE(fixture.view.items().size(), 1);
    // The count rises in retvRecv itself, with no refresh needed.
    QCOMPARE(fixture.view.items().begin().value()->count, 1);
    // tmntRecv stops the timer. The count text then reads "1", although slotFresh was never called
    // directly. Frames received afterwards are dropped again, so the count stays 1.
    fixture.view.tmntRecv(nullptr);
    QVERIFY(!fixture.view.freshTimer()->isActive());
    QCOMPARE(fixture.view.items().begin().value()->text(COL_COUNT), QString("1"));
    fixture.view.retvRecv(msg(0x10));
    QCOMPARE(fixture.view.items().begin().value()->count, 1);
}

// A refresh with no frame since the one before paints nothing; a frame
// after such a quiet spell is shown at the next refresh.
void TstPhyvalView::refreshPaintsOnlyNews()
{
    RView fixture;
    fixture.view.resize(900, 300);
    fixture.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.view));
    // Counts the paint events that reach the tree's viewport.
    PaintCounter paints(fixture.view.tree()->viewport());
    TAppcanRawpack const first = msg(0x123, 0, 1000);
    fixture.view.retvRecv(first);
    fixture.view.slotFresh();
    QTRY_VERIFY(paints.count > 0);
    // Lets the paints caused by the first refresh finish before the counter is zeroed, so they are
    // not charged to the quiet refresh.
    QTest::qWait(50);

    paints.count = 0;
    fixture.view.slotFresh();
    // A refresh with no new frame in between must schedule no repaint at all within this wait.
    QTest::qWait(100);
    QCOMPARE(paints.count, 0);

    // A second frame of the same key at 9000 µs: the existing row must now count 2 and show the
    // new last byte "08 ".
    fixture.view.retvRecv(msg(0x123, 0, 9000, QByteArray::fromHex("0102030405060708")));
    fixture.view.slotFresh();
    QTRY_VERIFY(paints.count > 0);
    QStringList const texts = rowTexts(fixture.view.items().value(keyOf(first)));
    QCOMPARE(texts[COL_COUNT], QString("2"));
    QCOMPARE(texts[COL_BYTE0 + 7], QString("08 "));
}

void TstPhyvalView::freeze()
{
    RView fixture;
    TPhyvalDetailViewdisplay& view = fixture.view;
    view.retvRecv(msg(0x10, 0, 1000));
    // The first call freezes the view and stops the timer. Frames are then ignored: the 0x10 frame
    // at 2000 µs is not counted, and 0x99 makes no row.
    view.OnFreezeDisplay(nullptr);
    QVERIFY(!view.freshTimer()->isActive());
    view.retvRecv(msg(0x10, 0, 2000));
    view.retvRecv(msg(0x99, 0, 2500));
    // The second call resumes reception.
    view.OnFreezeDisplay(nullptr);
    view.retvRecv(msg(0x10, 0, 4000));
    TTWTopItem_normal* item = view.items().begin().value();
    QCOMPARE(view.items().size(), 1);
    QCOMPARE(item->count, 2);
    // timeDiff is in ms between the last two counted frames: (4000 − 1000) µs = 3.0 ms. The frozen
    // frame at 2000 µs never became the previous one.
    QCOMPARE(item->timeDiff, 3.0);
}

void TstPhyvalView::separateRows()
{
    RView fixture;
    // Two channels times Rx/Tx make four keys for one identifier. Each key gets two frames, so
    // each row must count 2.
    for (int channel = 0; channel < 2; ++channel) {
        for (bool tx : {false, true}) {
            fixture.view.retvRecv(msg(0x123, channel, 1000, QByteArray(8, 0), tx));
            fixture.view.retvRecv(msg(0x123, channel, 2000, QByteArray(8, 0), tx));
        }
    }
    QCOMPARE(fixture.view.items().size(), 4);
    for (TTWTopItem_normal const* item : fixture.view.items())
        QCOMPARE(item->count, 2);
}

void TstPhyvalView::decodedSignals()
{
    QTemporaryDir dir;
    QString const path = dir.filePath("small.dbc");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(DbcText.toUtf8());
    file.close();
    RView fixture;
    // Reads the database into the device control. Its pool then holds the file's two messages,
    // Engine and Mux.
    fixture.devControl.loadAutoFormat(path);
    QCOMPARE(fixture.devControl.poolPhyvalDetail()->count(), 2);

    // Both channels share the database's message.
    for (int channel = 0; channel < 2; ++channel)
        fixture.view.retvRecv(msg(0x123, channel, 1000, QByteArray::fromHex("C800010000000000")));
    fixture.view.slotFresh();
    for (TTWTopItem_normal const* item : fixture.view.items()) {
        QCOMPARE(item->text(COL_VALUE), QString("Engine"));
        QCOMPARE(item->childCount(), 2);
        QCOMPARE(item->child(0)->text(COL_ID), QString("Speed  [ km/h ]"));
        QCOMPARE(item->child(0)->text(COL_VALUE), QString("100"));
        QCOMPARE(item->child(1)->text(COL_ID), QString("Gear"));
        QCOMPARE(item->child(1)->text(COL_VALUE), QString("First"));
    }

    // A multiplexed signal the switch does not select keeps its last text.
    TAppcanRawpack const first = msg(0x0CF00400, 0, 1000, QByteArray::fromHex("0107"), false, true);
    fixture.view.retvRecv(first);
    fixture.view.slotFresh();
    TTWTopItem_normal const* mux = fixture.view.items().value(keyOf(first));
    QCOMPARE(mux->text(COL_ID), QString("0x0CF00400 [ex]"));
    // Sel, A and B each have a row, even the one the switch did not select.
    QCOMPARE(mux->childCount(), 3);
    // The rows follow the message's own signal order.
    auto valueOf = [mux](QString const& name) {
        for (int i = 0; i < mux->childCount(); ++i) {
            if (mux->child(i)->text(COL_ID) == name)
                return mux->child(i)->text(COL_VALUE);
        }
        return QStringLiteral("no row");
    };
    QCOMPARE(valueOf("A"), QString("7"));
    QCOMPARE(valueOf("B"), QString());
    // Sel = 2 now picks B = 9, and A keeps its earlier 7.
    fixture.view.retvRecv(msg(0x0CF00400, 0, 2000, QByteArray::fromHex("0209"), false, true));
    fixture.view.slotFresh();
    QCOMPARE(valueOf("A"), QString("7"));
    QCOMPARE(valueOf("B"), QString("9"));
    QCOMPARE(valueOf("Sel"), QString("2"));

    // Rows keep their unfolding when sorted or grouped.
    TTWTopItem_normal* folded = fixture.view.items().value(keyOf(msg(0x123, 1)));
    // Only the channel-1 row is folded. The sort and the two grouping toggles rebuild the tree,
    // and each row's own expanded state must survive that.
    folded->setExpanded(false);
    fixture.view.OnDecSort(nullptr);
    fixture.view.OnGroupByChannel(nullptr);
    // The second toggle turns channel grouping off again.
    fixture.view.OnGroupByChannel(nullptr);
    QVERIFY(!folded->isExpanded());
    QVERIFY(fixture.view.items().value(keyOf(msg(0x123, 0)))->isExpanded());
    QVERIFY(mux->isExpanded());

    // Unknown identifiers have no signal rows and no name.
    fixture.view.retvRecv(msg(0x124));
    TTWTopItem_normal const* unknown = fixture.view.items().value(keyOf(msg(0x124)));
    QCOMPARE(unknown->childCount(), 0);
    QCOMPARE(unknown->text(COL_VALUE), QString());
}

void TstPhyvalView::busRows_data()
{
    // Top rows are listed by their one-based channel text. The message row of channel 0 stays
    // last, and bus rows are placed above it in channel order, whatever the arrival order.
    // Channels 4 and 7 are ignored, which leaves only channel 2, shown as "3".
    QTest::addColumn<QList<int>>("arrival");
    QTest::addColumn<QStringList>("top");
    QTest::newRow("channel 1 into an empty tree") << QList<int>{1} << QStringList{"2", "1"};
    QTest::newRow("1 then 0") << QList<int>{1, 0} << QStringList{"1", "2", "1"};
    QTest::newRow("four channels, last first") << QList<int>{3, 2, 1, 0} << QStringList{"1", "2", "3", "4", "1"};
    QTest::newRow("four channels, mixed") << QList<int>{2, 0, 3, 1} << QStringList{"1", "2", "3", "4", "1"};
    QTest::newRow("a fifth channel is ignored") << QList<int>{4, 2, 7} << QStringList{"3", "1"};
}

// Bus rows lead the tree in channel order, above the message rows, one per
// channel; a message row is there first.
void TstPhyvalView::busRows()
{
    QFETCH(QList<int>, arrival);
    QFETCH(QStringList, top);
    RView fixture;
    fixture.view.retvRecv(msg(0x10));
    for (int const channel : arrival) {
        // Each summary is sent twice: the channel's row must count 2 and no second row may appear.
        fixture.view.notifyBscanBusinfo({}, {}, busSummary(channel));
        fixture.view.notifyBscanBusinfo({}, {}, busSummary(channel));
    }
    QStringList channels;
    QTreeWidget* tree = fixture.view.tree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        channels << tree->topLevelItem(i)->text(COL_CH);
    QCOMPARE(channels, top);
    // The loop covers only channels below MaxChannels, so the ignored channels 4 and 7 are not
    // checked here.
    for (int channel = 0; channel < TPhyvalDetailViewdisplay::MaxChannels; ++channel) {
        TTWTopItem_status const* row = fixture.view.statusItem(channel);
        QCOMPARE(row != nullptr, arrival.contains(channel));
        if (row)
            QCOMPARE(row->count, 2);
    }
}

void TstPhyvalView::busValues_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    // State 0 to 2 each have a name; any other value, here 3, shows as "undef".
    QTest::newRow("normal") << 0 << "normal";
    QTest::newRow("error passive") << 1 << "errpassive";
    QTest::newRow("bus off") << 2 << "busoff";
    QTest::newRow("other") << 3 << "undef";
}

void TstPhyvalView::busValues()
{
    QFETCH(int, state);
    QFETCH(QString, text);
    RView fixture(false);
    // Built unstarted: bus summaries are taken before initRecv, unlike frames. Byte 0 holds state
    // 1 in its low bits and error count 5 above them, and the load is 37.
    fixture.view.notifyBscanBusinfo({}, {}, busSummary(1, state | (5 << 2), 37));
    fixture.view.slotFresh();
    TTWTopItem_status const* row = fixture.view.statusItem(1);
    QCOMPARE(row->text(COL_ID), QString("bus info"));
    QCOMPARE(row->text(COL_VALUE), text);
    // A bus row has no DLC ("-"), and its channel shows one-based: channel 1 as "2".
    QCOMPARE(row->text(COL_DLC), QString("-"));
    QCOMPARE(row->text(COL_CH), QString("2"));
    QStringList labels;
    QStringList values;
    for (int i = 0; i < row->childCount(); ++i) {
        labels << row->child(i)->text(COL_ID);
        values << row->child(i)->text(COL_VALUE);
    }
    QCOMPARE(labels, (QStringList{"bus load  [ % ]", "total pack count  [ pack per sec ]",
                                  "total error count  [ pack per sec ]", "chip-rx err count", "chip-tx err count"}));
    // 272 comes from busSummary's bytes 0x10 and 0x01; 3 and 4 come from its bytes 2 and 3.
    QCOMPARE(values, (QStringList{"37", "272", "5", "3", "4"}));
}

void TstPhyvalView::sort_data()
{
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("order");
    // Identifier, then standard before extended, then channel, then Rx
    // before Tx: channel 2 must not weigh as the extended flag.
    QStringList const ascending{"0x00000100 [st] 1 Rx", "0x00000100 [st] 1 Tx", "0x00000100 [st] 3 Rx",
                                "0x00000100 [st] 4 Rx", "0x00000100 [ex] 1 Rx", "0x00000101 [st] 1 Rx"};
    // Descending is the exact reverse of ascending over the message rows.
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QTest::newRow("ascending") << true << ascending;
    QTest::newRow("descending") << false << descending;
}

void TstPhyvalView::sort()
{
    QFETCH(bool, ascending);
    QFETCH(QStringList, order);
    RView fixture;
    // A bus row for channel 0 is added so the check that it stays first covers both directions.
    fixture.view.notifyBscanBusinfo({}, {}, busSummary(0));
    // Frames arrive scrambled, so both orders have to be produced by the sort itself.
    fixture.view.retvRecv(msg(0x100, 3));
    fixture.view.retvRecv(msg(0x100, 0, 1000, QByteArray(8, 0), false, true));
    fixture.view.retvRecv(msg(0x101, 0));
    fixture.view.retvRecv(msg(0x100, 2));
    fixture.view.retvRecv(msg(0x100, 0, 1000, QByteArray(8, 0), true));
    fixture.view.retvRecv(msg(0x100, 0));
    if (ascending)
        fixture.view.OnIncSort(nullptr);
    else
        fixture.view.OnDecSort(nullptr);
    QTreeWidget* tree = fixture.view.tree();
    QCOMPARE(tree->topLevelItemCount(), 7);
    // The bus row leads the tree whichever way the rows are sorted.
    QCOMPARE(tree->topLevelItem(0), static_cast<QTreeWidgetItem*>(fixture.view.statusItem(0)));
    QStringList rows;
    for (int i = 1; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem const* item = tree->topLevelItem(i);
        rows << QStringLiteral("%1 %2 %3").arg(item->text(COL_ID), item->text(COL_CH), item->text(COL_DRCT));
    }
    QCOMPARE(rows, order);
}

// Rows of one sort key all come back, in the order they stood.
void TstPhyvalView::sortKeepsEqualKeys()
{
    QTreeWidget tree;
    QList<QTreeWidgetItem*> rows;
    // Rows 0 and 2 share id 0x60, and row 1 has 0x50. Ascending puts row 1 first, then rows 0 and
    // 2 in their standing order. Descending puts the 0x60 rows first but still keeps 0 before 2,
    // so rows with equal keys are never reversed.
    for (int i = 0; i < 3; ++i) {
        auto* row = new TTWTopItem_normal(nullptr, msg(i == 1 ? 0x50 : 0x60), &tree);
        row->setText(COL_VALUE, QString::number(i));
        tree.addTopLevelItem(row);
    }
    // A bare TGroup_none root sorts a plain tree directly, with no view involved.
    std::unique_ptr<TGroup> root(TGroup_none::create());
    root->sortSlot(true, nullptr, &tree);
    QCOMPARE(tree.topLevelItemCount(), 3);
    QStringList order;
    for (int i = 0; i < 3; ++i)
        order << tree.topLevelItem(i)->text(COL_VALUE);
    QCOMPARE(order, (QStringList{"1", "0", "2"}));
    root->sortSlot(false, nullptr, &tree);
    order.clear();
    for (int i = 0; i < 3; ++i)
        order << tree.topLevelItem(i)->text(COL_VALUE);
    QCOMPARE(order, (QStringList{"0", "2", "1"}));
}

void TstPhyvalView::grouping_data()
{
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<bool>("before");
    QTest::addColumn<QStringList>("tree");
    // "channel 4" is msg's channel 3. Direction headings read "drct data recv" for Rx and "drct
    // data trst" for Tx. idtype splits [st] rows from [ex] rows. The order of kinds sets the
    // nesting, outermost first.
    QStringList const channelOnly{"channel 1",         "  0x00000001 [st]", "  0x00000002 [st]",
                                  "  0x00000003 [ex]", "channel 4",         "  0x00000004 [st]"};
    QStringList const channelDrct{"channel 1",           "  drct data recv", "    0x00000001 [st]",
                                  "    0x00000003 [ex]", "  drct data trst", "    0x00000002 [st]",
                                  "channel 4",           "  drct data recv", "    0x00000004 [st]"};
    QStringList const drctChannel{"drct data recv",      "  channel 1", "    0x00000001 [st]",
                                  "    0x00000003 [ex]", "  channel 4", "    0x00000004 [st]",
                                  "drct data trst",      "  channel 1", "    0x00000002 [st]"};
    QStringList const idtype{"id type std id",    "  0x00000001 [st]", "  0x00000002 [st]",
                             "  0x00000004 [st]", "id type ext id",    "  0x00000003 [ex]"};
    QStringList const none{"0x00000001 [st]", "0x00000002 [st]", "0x00000003 [ex]", "0x00000004 [st]"};
    QTest::newRow("no grouping") << QStringList() << true << none;
    QTest::newRow("channel, rows first") << QStringList{"channel"} << false << channelOnly;
    QTest::newRow("channel, rows after") << QStringList{"channel"} << true << channelOnly;
    QTest::newRow("channel then drct") << QStringList{"channel", "drct"} << false << channelDrct;
    QTest::newRow("channel then drct, rows after") << QStringList{"channel", "drct"} << true << channelDrct;
    QTest::newRow("drct then channel") << QStringList{"drct", "channel"} << false << drctChannel;
    QTest::newRow("id type") << QStringList{"idtype"} << false << idtype;
}

// The same tree whether the grouping comes before the rows or after them.
void TstPhyvalView::grouping()
{
    QFETCH(QStringList, kinds);
    QFETCH(bool, before);
    QFETCH(QStringList, tree);
    RView fixture;
    // Appends the factories to the option with the view's tree. Called after the frames, it
    // regroups the rows that already exist.
    auto group = [&] {
        for (QString const& kind : kinds)
            fixture.option.appendGroup(TGroup::factoryOfName(kind), fixture.view.tree());
    };
    if (before)
        group();
    fixture.view.retvRecv(msg(0x1, 0));
    fixture.view.retvRecv(msg(0x2, 0, 1000, QByteArray(8, 0), true));
    fixture.view.retvRecv(msg(0x3, 0, 1000, QByteArray(8, 0), false, true));
    fixture.view.retvRecv(msg(0x4, 3));
    if (!before)
        group();
    QCOMPARE(dump(fixture.view.tree()), tree);
    for (int i = 0; i < fixture.view.tree()->topLevelItemCount(); ++i) {
        QTreeWidgetItem const* top = fixture.view.tree()->topLevelItem(i);
        // Every group heading at the top level must come out expanded.
        QVERIFY(!dynamic_cast<TTWitemGroup const*>(top) || top->isExpanded());
    }
}

void TstPhyvalView::groupingOffKeepsCounts()
{
    RView fixture;
    // Both groupings are switched on through the commands, with channel as the outer level.
    fixture.view.OnGroupByChannel(nullptr);
    fixture.view.OnGroupByDrct(nullptr);
    QVERIFY(fixture.option.isGroupByChannel() && fixture.option.isGroupByDrct());
    // Three frames each: 0x1 on channel 1 (Rx) and 0x2 on channel 0 (Tx).
    for (int i = 0; i < 3; ++i) {
        fixture.view.retvRecv(msg(0x1, 1));
        fixture.view.retvRecv(msg(0x2, 0, 1000, QByteArray(8, 0), true));
    }
    fixture.view.OnGroupByChannel(nullptr);
    QVERIFY(!fixture.option.isGroupByChannel());
    // Placed again channel by channel: the headings come in that order.
    QCOMPARE(dump(fixture.view.tree()),
             (QStringList{"drct data trst", "  0x00000002 [st]", "drct data recv", "  0x00000001 [st]"}));
    // The rows were moved between headings, not rebuilt, so each still counts 3.
    fixture.view.slotFresh();
    for (TTWTopItem_normal const* item : fixture.view.items())
        QCOMPARE(item->text(COL_COUNT), QString("3"));
    // With both groupings off the tree is flat, and no group factory remains in the option.
    fixture.view.OnGroupByDrct(nullptr);
    QCOMPARE(dump(fixture.view.tree()), (QStringList{"0x00000001 [st]", "0x00000002 [st]"}));
    QCOMPARE(fixture.option.groupFactories.size(), 0);
}

void TstPhyvalView::descendingInsideHeadings()
{
    RView fixture;
    fixture.view.OnGroupByChannel(nullptr);
    // 0x5, 0x9 and 0x7 go to channel 1 (heading "channel 2"), and 0x3 and 0x4 go to channel 0.
    for (quint32 id : {0x5, 0x9, 0x7})
        fixture.view.retvRecv(msg(id, 1));
    fixture.view.retvRecv(msg(0x3, 0));
    fixture.view.retvRecv(msg(0x4, 0));
    // The descending sort orders the headings (channel 2 before channel 1) as well as the rows
    // inside each heading.
    fixture.view.OnDecSort(nullptr);
    QCOMPARE(dump(fixture.view.tree()),
             (QStringList{"channel 2", "  0x00000009 [st]", "  0x00000007 [st]", "  0x00000005 [st]", "channel 1",
                          "  0x00000004 [st]", "  0x00000003 [st]"}));
}

// Masking a reassembled message masks its transport identifiers too, and
// every row of those keys goes; later frames count in the masked rows only.
void TstPhyvalView::maskTransportKeys()
{
    RView fixture;
    TPhyvalDetailViewdisplay& view = fixture.view;
    TAppcanRawpack whole = msg(0x18FEF100, 0, 1000, QByteArray(20, 1), false, true);
    // srcIds names the transport identifiers the whole message was built from.
    whole.srcIds = {0x1CECFF00, 0x1CEBFF00};
    TAppcanRawpack const announce = msg(0x1CECFF00, 0, 900, QByteArray(8, 2), false, true);
    TAppcanRawpack const data = msg(0x1CEBFF00, 0, 950, QByteArray(8, 3), false, true);
    view.retvRecv(announce);
    view.retvRecv(data);
    view.retvRecv(whole);
    view.retvRecv(msg(0x55));
    // Four rows: announce, data, whole and 0x55.
    QCOMPARE(view.items().size(), 4);

    // Masking the whole message's row masks three keys. The keys of its transport ids equal
    // keyOf(announce) and keyOf(data), so they carry the message's channel, direction and id type.
    fixture.command(&TPhyvalDetailViewdisplay::OnFilterId, view.items().value(keyOf(whole)));
    QCOMPARE(view.items().size(), 1);
    QCOMPARE(fixture.option.mask_id, (QSet<unsigned long long>{keyOf(whole), keyOf(announce), keyOf(data)}));
    // The mask heading comes after the remaining rows and lists every masked key beneath it.
    QCOMPARE(dump(view.tree()), (QStringList{"0x00000055 [st]", "masked id", "  0x18FEF100 [ex]", "  0x1CECFF00 [ex]",
                                             "  0x1CEBFF00 [ex]"}));
    TTWTopItem_mask* mask = view.maskItem();
    // "3 frame" counts the masked keys.
    QCOMPARE(mask->text(COL_VALUE), QString("3 frame"));
    view.slotFresh();
    // The data key had one frame before masking, yet its mask row starts at 0.
    QCOMPARE(mask->row(keyOf(data))->text(COL_COUNT), QString("0"));
    // Frames of a masked key make no row but count in its mask row: 2 after two frames, while the
    // whole message's row stays at 0.
    view.retvRecv(data);
    view.retvRecv(data);
    view.slotFresh();
    QCOMPARE(view.items().size(), 1);
    QCOMPARE(mask->row(keyOf(data))->text(COL_COUNT), QString("2"));
    QCOMPARE(mask->row(keyOf(whole))->text(COL_COUNT), QString("0"));
}

// "filter id All" over rows whose keys reach each other's rows.
void TstPhyvalView::filterAllWithSharedKeys()
{
    RView fixture;
    TPhyvalDetailViewdisplay& view = fixture.view;
    QList<TAppcanRawpack> messages;
    for (quint32 id = 1; id <= 6; ++id) {
        TAppcanRawpack message = msg(id, int(id % 2));
        // Odd ids go to channel 1 and even ids to channel 0, and each id names two others as
        // transport ids. Id 1 names 2 and 4, and id 6 names 1 and 3. So the keys reach across rows
        // of both channels.
        message.srcIds = {id % 6 + 1, (id + 2) % 6 + 1};
        messages << message;
        view.retvRecv(message);
    }
    // "filter id All" (10720), issued from the third top row, must mask every row.
    fixture.command(&TPhyvalDetailViewdisplay::OnFilterIdAll, view.tree()->topLevelItem(2), 10720);
    QVERIFY(view.items().isEmpty());
    for (TAppcanRawpack const& message : messages)
        QVERIFY(fixture.option.mask_id.contains(keyOf(message)));
    // Only the mask heading stays at the top. It holds one row per key in mask_id, however many
    // keys the transport ids added.
    QCOMPARE(view.tree()->topLevelItemCount(), 1);
    QCOMPARE(view.maskItem()->rowCount(), fixture.option.mask_id.size());
}

void TstPhyvalView::maskRows()
{
    RView fixture;
    TPhyvalDetailViewdisplay& view = fixture.view;
    for (quint32 id : {0x1, 0x2, 0x3})
        view.retvRecv(msg(id));
    for (quint32 id : {0x1, 0x2, 0x3})
        fixture.command(&TPhyvalDetailViewdisplay::OnFilterId, view.items().value(keyOf(msg(id))));
    TTWTopItem_mask* mask = view.maskItem();
    QCOMPARE(mask->text(COL_VALUE), QString("3 frame"));
    // Unmasking 0x2 (10722) drops its mask row and its key. The heading's text becomes "2".
    fixture.command(&TPhyvalDetailViewdisplay::OnUnfilterId, mask->row(keyOf(msg(0x2))), 10722);
    QCOMPARE(mask->text(COL_VALUE), QString("2"));
    QVERIFY(!fixture.option.mask_id.contains(keyOf(msg(0x2))));
    // Frames of an unmasked key make a row again.
    view.retvRecv(msg(0x2));
    QVERIFY(view.items().contains(keyOf(msg(0x2))));
    // A row that went is not acted on.
    NS_GvxClass::TAction stale(10722, QStringLiteral("stale"));
    view.tree()->setCurrentItem(mask->row(keyOf(msg(0x1))));
    view.updateByCurrentItem(&stale);
    fixture.command(&TPhyvalDetailViewdisplay::OnUnfilterId, mask->row(keyOf(msg(0x1))), 10722);
    view.OnUnfilterId(&stale);
    QCOMPARE(fixture.option.mask_id, QSet<unsigned long long>{keyOf(msg(0x3))});
    // Unmasking the last key removes the mask heading itself.
    fixture.command(&TPhyvalDetailViewdisplay::OnUnfilterId, view.maskItem()->row(keyOf(msg(0x3))), 10722);
    QVERIFY(!view.maskItem());
    QVERIFY(fixture.option.mask_id.isEmpty());

    // Accepted with no masks at all. Once a key is masked again, the call empties mask_id and
    // drops the heading.
    view.OnUnfilterIdAll(nullptr);
    fixture.command(&TPhyvalDetailViewdisplay::OnFilterId, view.items().value(keyOf(msg(0x2))));
    QVERIFY(view.maskItem());
    view.OnUnfilterIdAll(nullptr);
    QVERIFY(!view.maskItem());
    QVERIFY(fixture.option.mask_id.isEmpty());
}

void TstPhyvalView::clearWithMasks_data()
{
    QTest::addColumn<bool>("masked");
    QTest::newRow("masks") << true;
    QTest::newRow("no masks") << false;
}

void TstPhyvalView::clearWithMasks()
{
    QFETCH(bool, masked);
    RView fixture;
    TPhyvalDetailViewdisplay& view = fixture.view;
    // Channel grouping makes the clear remove headings as well as rows.
    fixture.option.appendGroup(&TGroup_channel::create, view.tree());
    view.notifyBscanBusinfo({}, {}, busSummary(0));
    view.retvRecv(msg(0x1));
    view.retvRecv(msg(0x2));
    if (masked) {
        fixture.command(&TPhyvalDetailViewdisplay::OnFilterId, view.items().value(keyOf(msg(0x1))));
        // A frame of the masked key, so its mask row has a count before the clear.
        view.retvRecv(msg(0x1));
    }
    // Clear drops the message rows, the bus rows and the headings. The mask heading stays only
    // when keys are masked, and then it is the only top item.
    view.OnClear(nullptr);
    QVERIFY(view.items().isEmpty());
    QVERIFY(!view.statusItem(0));
    QCOMPARE(view.maskItem() != nullptr, masked);
    QCOMPARE(view.tree()->topLevelItemCount(), masked ? 1 : 0);
    // After the refresh the mask row's count reads 0 again.
    view.slotFresh();
    if (masked)
        QCOMPARE(view.maskItem()->row(keyOf(msg(0x1)))->text(COL_COUNT), QString("0"));
    // The headings come again on demand.
    view.retvRecv(msg(0x2));
    // When masked, the first two lines are the mask heading and its single row, so they are
    // skipped.
    QCOMPARE(dump(view.tree()).mid(masked ? 2 : 0), (QStringList{"channel 1", "  0x00000002 [st]"}));
}

// Masks of a project, clear on start off: shown as ordinary rows until the
// view is cleared or another key is masked.
void TstPhyvalView::projectMasksWithoutClear()
{
    RView fixture(false);
    TPhyvalDetailViewdisplay& view = fixture.view;
    // mask_id is preset before initRecv with clear-on-start off, so the preset key is not applied
    // as a mask when reception starts.
    fixture.option.clear_onactv = false;
    fixture.option.mask_id.insert(keyOf(msg(0x1)));
    view.initRecv();
    view.retvRecv(msg(0x1));
    // The preset key still gets an ordinary row.
    QCOMPARE(view.items().size(), 1);
    view.retvRecv(msg(0x2));
    // Masking 0x2 brings the preset key under the mask as well: the mask lists both keys and
    // counts later 0x1 frames.
    fixture.command(&TPhyvalDetailViewdisplay::OnFilterId, view.items().value(keyOf(msg(0x2))));
    view.retvRecv(msg(0x1));
    view.slotFresh();
    QCOMPARE(view.maskItem()->rowCount(), 2);
    QCOMPARE(view.maskItem()->row(keyOf(msg(0x1)))->text(COL_COUNT), QString("1"));
    // The row made before the mask stays, no longer counted.
    QCOMPARE(view.items().value(keyOf(msg(0x1)))->count, 1);
}

void TstPhyvalView::addToFlowview_data()
{
    // With no transport ids the single key is sent without a dialog. One transport id makes two
    // keys and a checklist, where unticking the first entry sends only the transport key.
    QTest::addColumn<QList<quint32>>("transport");
    QTest::addColumn<bool>("untickFirst");
    QTest::addColumn<int>("sent");
    QTest::newRow("one key, no dialog") << QList<quint32>{} << false << 1;
    QTest::newRow("two keys, both") << QList<quint32>{0x1CEBFF00} << false << 2;
    QTest::newRow("two keys, second only") << QList<quint32>{0x1CEBFF00} << true << 1;
}

void TstPhyvalView::addToFlowview()
{
    QFETCH(QList<quint32>, transport);
    QFETCH(bool, untickFirst);
    QFETCH(int, sent);
    RView fixture;
    TAppcanRawpack message = msg(0x18FEF100, 1, 1000, QByteArray(8, 0), false, true);
    message.srcIds = transport;
    fixture.view.retvRecv(message);
    QStringList entries;
    if (!transport.isEmpty()) {
        // Answers the dialog the command opens. It records the entries, may untick the first one,
        // and accepts with OK.
        onNextModal([&](QWidget* widget) {
            auto* tree = widget->findChild<QTreeWidget*>();
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                entries << tree->topLevelItem(i)->text(0);
            if (untickFirst)
                tree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
            widget->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
    }
    fixture.command(&TPhyvalDetailViewdisplay::OnAddToFlowview, fixture.view.items().value(keyOf(message)), 10726);
    QCOMPARE(m_frame->keys.size(), sent);
    // The transport key is built as extended, channel 1, Rx, matching the message, and it is the
    // last key sent in both two-key rows.
    QCOMPARE(m_frame->keys.last(), transport.isEmpty() ? keyOf(message)
                                                       : NS_CANDriver::formatCANidWithDrctAndChannelAndType(
                                                             transport[0], true, 1, NS_Pandrel::CANMSG_DRCT_RX));
    if (!transport.isEmpty())
        QCOMPARE(entries, (QStringList{"0x18FEF100 [ch = 2]", "0x1CEBFF00 [ch = 2]"}));
}

void TstPhyvalView::period_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("period");
    // "9" is below the minimum of 10, and the default period of 500 stays.
    QTest::newRow("9 refused") << "9" << 500;
    QTest::newRow("10") << "10" << 10;
    QTest::newRow("10000") << "10000" << 10000;
    // The fifth digit is refused: 1000 stands.
    QTest::newRow("10001 refused") << "10001" << 1000;
}

void TstPhyvalView::period()
{
    QFETCH(QString, typed);
    QFETCH(int, period);
    RView fixture;
    int minimum = 0;
    int maximum = 0;
    // Ctrl+A then Delete empties the spin box, so the typed digits replace its value instead of
    // joining it.
    onNextModal([&](QWidget* widget) {
        auto* spin = widget->findChild<QSpinBox*>();
        minimum = spin->minimum();
        maximum = spin->maximum();
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(spin, Qt::Key_Delete);
        QTest::keyClicks(spin, typed);
        widget->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    // Runs the period dialog modally, and the onNextModal handler set above answers it.
    fixture.view.OnFreshPeriod(nullptr);
    QCOMPARE(minimum, 10);
    QCOMPARE(maximum, 10000);
    // The accepted value goes both to option.period and to the timer's interval, and the timer
    // keeps running.
    QCOMPARE(fixture.option.period, period);
    QCOMPARE(fixture.view.freshTimer()->interval(), period);
    QVERIFY(fixture.view.freshTimer()->isActive());
}

// The empty-area menu offers its two entries, "filter id All" only with a
// current row; a heading has no menu.
void TstPhyvalView::contextMenus()
{
    RView fixture;
    TPhyvalDetailViewdisplay& view = fixture.view;
    view.resize(900, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QWidget* viewport = view.tree()->viewport();
    QStringList texts;
    // Collects the popup's action texts and closes it, so the click below returns.
    onNextModal(
        [&](QWidget* popup) {
            for (QAction* action : popup->actions())
                texts << action->text();
            popup->close();
        },
        true);
    // With no frames the tree is empty, so (50, 300) hits empty area. The separator's text is
    // empty.
    QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(50, 300));
    QCOMPARE(texts, (QStringList{"filter id All(&F)", "", "un filter id All(&U)"}));
    NS_GvxClass::TAction filterAll(10720, QStringLiteral("all"));
    // With no current row, "filter id All" is disabled.
    view.updateByCurrentItem(&filterAll);
    QVERIFY(!filterAll.isEnabled());

    fixture.option.appendGroup(&TGroup_channel::create, view.tree());
    view.retvRecv(msg(0x1));
    QTreeWidgetItem* heading = view.tree()->topLevelItem(0);
    QRect const rect = view.tree()->visualItemRect(heading);
    // A right click on a heading opens no popup within 50 ms, but it still makes the heading the
    // current item.
    QTest::mouseClick(viewport, Qt::RightButton, {}, rect.center());
    QTest::qWait(50);
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(view.tree()->currentItem(), heading);
}

// Random runs of the commands keep the table and the tree in step.
void TstPhyvalView::sequences()
{
    // The fixed seed 56 makes every run repeat the same steps.
    QRandomGenerator random(56);
    for (int run = 0; run < 20; ++run) {
        RView fixture;
        TPhyvalDetailViewdisplay& view = fixture.view;
        for (int step = 0; step < 200; ++step) {
            // Values 10 and 11 fall to the default branch, so about one step in six receives a
            // frame.
            int const what = random.bounded(12);
            // Ids 0 to 7 and channels 0 to 5, Tx and extended each half the time. The timestamps
            // grow by 1000 µs per step.
            TAppcanRawpack message = msg(random.bounded(8), random.bounded(6), quint64(step) * 1000,
                                         QByteArray(8, char(step)), random.bounded(2) == 1, random.bounded(2) == 1);
            // About a quarter of the frames carry two transport ids.
            if (random.bounded(4) == 0)
                message.srcIds = {quint32(random.bounded(8)), quint32(random.bounded(8))};
            QList<TTWTopItem_normal*> const rows = view.items().values();
            // row is null while no rows exist, and command then leaves the current item as it is.
            TTWTopItem_normal* const row = rows.isEmpty() ? nullptr : rows[random.bounded(rows.size())];
            switch (what) {
            case 0: fixture.command(&TPhyvalDetailViewdisplay::OnFilterId, row); break;
            case 1: fixture.command(&TPhyvalDetailViewdisplay::OnFilterIdAll, row, 10720); break;
            case 2:
                if (view.maskItem() && view.maskItem()->childCount() > 0)
                    fixture.command(&TPhyvalDetailViewdisplay::OnUnfilterId, view.maskItem()->child(0), 10722);
                break;
            case 3: view.OnUnfilterIdAll(nullptr); break;
            case 4: view.OnClear(nullptr); break;
            case 5: view.OnGroupByChannel(nullptr); break;
            case 6: view.OnGroupByDrct(nullptr); break;
            case 7: view.OnIncSort(nullptr); break;
            case 8: view.OnDecSort(nullptr); break;
            case 9: view.notifyBscanBusinfo({}, {}, busSummary(random.bounded(6))); break;
            default: view.retvRecv(message); break;
            }
            if (random.bounded(5) == 0)
                view.slotFresh();
        }
        // After each run, every row in items() must still sit in the view's tree and carry the key
        // it is stored under.
        for (auto it = view.items().cbegin(); it != view.items().cend(); ++it) {
            QCOMPARE(it.value()->treeWidget(), static_cast<QTreeWidget*>(view.tree()));
            QCOMPARE(it.value()->key(), it.key());
        }
        if (view.maskItem())
            QCOMPARE(view.maskItem()->rowCount(), fixture.option.mask_id.size());
        // Toggling both groupings at the end regroups whatever state the run left, before the
        // fixture is destroyed.
        view.OnGroupByChannel(nullptr);
        view.OnGroupByDrct(nullptr);
    }
}

// The record keeps the layout of the tree when the view goes.
void TstPhyvalView::columnLayout()
{
    RDispOption option;
    // Hides column 1, gives column 2 a width of 77 and moves column 15 to visual position 0.
    option.headview[1].visible = false;
    option.headview[2].width = 77;
    option.headview[15].vsl_index = 0;
    {
        TPhyvalDetailViewdisplay view(&option, nullptr, nullptr);
        QHeaderView* header = view.tree()->header();
        QVERIFY(header->isSectionHidden(1));
        QCOMPARE(view.tree()->columnWidth(2), 77);
        QCOMPARE(header->visualIndex(15), 0);
        view.tree()->setColumnWidth(3, 61);
        RDispOption copy;
        // fillOption copies the header's current state, including the width just set.
        view.fillOption(copy);
        QCOMPARE(copy.headview[3].width, 61);
        QCOMPARE(copy.headview[15].vsl_index, 0);
    }
    // After the view is gone, the width set during its life is in the original option, so
    // destruction writes the layout back. The hidden column is still recorded as hidden.
    QCOMPARE(option.headview[3].width, 61);
    QVERIFY(!option.headview[1].visible);
}

void TstPhyvalView::titlesWhole_data()
{
    QTest::addColumn<bool>("styleSheet");
    QTest::newRow("plain style") << false;
    QTest::newRow("programs' style sheet") << true;
}

// With the default column widths no title is cut ("TxRx"); a section the
// user made wider keeps its width.
void TstPhyvalView::titlesWhole()
{
    QFETCH(bool, styleSheet);
    // useProgramStyleSheet reports whether the requested style could be applied.
    QVERIFY(useProgramStyleSheet(styleSheet));
    RDispOption option;
    // An ID column wider than the default checks that the view keeps a width the user set.
    option.headview[COL_ID].width = 400;
    TPhyvalDetailViewdisplay view(&option, nullptr, nullptr);
    view.resize(900, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QStringList const cut = cutTitles(view.tree()->header());
    int const id = view.tree()->columnWidth(COL_ID);
    // The style sheet is switched off before the comparisons. A failing QCOMPARE returns at once
    // and would otherwise leave it on for later test functions.
    useProgramStyleSheet(false);
    QCOMPARE(cut, QStringList());
    QCOMPARE(id, 400);
}

void TstPhyvalView::busRowsWhole_data()
{
    QTest::addColumn<bool>("styleSheet");
    QTest::newRow("plain style") << false;
    QTest::newRow("programs' style sheet") << true;
}

// The rows of a bus show their names and units whole ("total pack count
// [ pack per sec ]") with the default column widths, also when the rows
// came before the window showed.
void TstPhyvalView::busRowsWhole()
{
    QFETCH(bool, styleSheet);
    QVERIFY(useProgramStyleSheet(styleSheet));
    RView fixture;
    fixture.view.resize(900, 500);
    // Channel 0 arrives before the window shows and channel 1 after, so both paths are covered.
    fixture.view.notifyBscanBusinfo({}, {}, busSummary(0));
    fixture.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.view));
    fixture.view.notifyBscanBusinfo({}, {}, busSummary(1));
    fixture.view.slotFresh();
    // Expands everything so the child rows are painted.
    fixture.view.tree()->expandAll();
    // TPaintLog records the strings that are painted. A label not found there as a whole string
    // counts as cut.
    TPaintLog log(fixture.view.size());
    fixture.view.render(&log);
    useProgramStyleSheet(false);
    QStringList labels;
    for (int channel = 0; channel < 2; ++channel) {
        TTWTopItem_status const* row = fixture.view.statusItem(channel);
        for (int i = 0; i < row->childCount(); ++i)
            labels << row->child(i)->text(COL_ID);
    }
    // Five rows for each of the two channels.
    QCOMPARE(labels.size(), 10);
    QStringList cut;
    for (QString const& label : qAsConst(labels))
        if (log.texts.count(label) == 0)
            cut << label;
    QCOMPARE(cut, QStringList());
}

int main(int argc, char** argv)
{
    // The application object is created before the test object, and initTestCase parents the key
    // frame to its instance.
    NS_GvxClass::TApplication application(argc, argv, 6, QStringLiteral("phyvalview"));
    TstPhyvalView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_phyvalview.moc"
