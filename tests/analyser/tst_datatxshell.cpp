// The transmit view in the analyser's main window: its command, launcher
// button and Data menu, the item list in the project file, and items that
// reach the simulated board's bus through "dev start": by hand, by period
// and, in J1939 mode, as a broadcast transfer.

#include "shell/commandids.h"
#include "shell/devcontrol.h"
#include "shell/leftdocking.h"
#include "shell/mainwnd.h"
#include "shell/simbench.h"
#include "shell/topdocking.h"
#include "views/datatxdata.h"
#include "views/datatxmodel.h"
#include "views/datatxview.h"

#include <bexwall/candataid.h>
#include <bexwall/commng.h>
#include <bexwall/poolphyval.h>
#include <gvxclass/dispatch.h>
#include <gvxclass/menu.h>
#include <gvxclass/timer.h>
#include <gvxclass/visibility.h>
#include <wiskettsim/simboard.h>

#include <QCheckBox>
#include <QTemporaryDir>
#include <QtTest>

#include "mainwndfixture.h"
#include "recordingobserver.h"
#include "warningcatcher.h"

using namespace NS_Brastel;
using NS_Brastel::N_DataTx::RTrstData;
using NS_Brastel::N_DataTx::TTMdataDetail;
using NS_GvxClass::gvx_dispatch_message;

namespace {

// The frames the board reported back as sent with this identifier.
QVector<NS_Pandrel::TBscanRawpack> sentWith(TRecordingObserver const& seen, quint32 id)
{
    QVector<NS_Pandrel::TBscanRawpack> frames;
    for (NS_Pandrel::TBscanRawpack const& frame : seen.frames)
        if (frame.direction != NS_Pandrel::CANMSG_DRCT_RX && frame.id == id)
            frames << frame;
    return frames;
}

QByteArray bytesOf(NS_Pandrel::TBscanRawpack const& frame)
{
    return QByteArray(reinterpret_cast<char const*>(frame.data.data()), frame.dlc);
}

// A J1939 broadcast transfer as J1939-21 lays it out: one TP.CM frame (PF
// 0xEC) with control byte 32 (BAM), the size, the packet count and the
// PGN, then TP.DT frames (PF 0xEB) with a sequence number and 7 bytes each.
struct RBamTransfer
{
    bool complete = false;
    int size = 0;
    int packets = 0;
    quint32 pgn = 0;
    quint8 destination = 0;
    QByteArray data;
};

RBamTransfer decodeBam(QList<NS_Pandrel::TBscanRawpack> const& frames, quint8 source)
{
    RBamTransfer transfer;
    QMap<int, QByteArray> packets;
    for (NS_Pandrel::TBscanRawpack const& frame : frames) {
        if (!frame.extended || (frame.id & 0xFF) != source || frame.dlc != 8)
            continue;
        quint8 const pf = quint8(frame.id >> 16);
        QByteArray const bytes = bytesOf(frame);
        if (pf == 0xEC && quint8(bytes[0]) == 32) {
            transfer.size = quint8(bytes[1]) | (quint8(bytes[2]) << 8);
            transfer.packets = quint8(bytes[3]);
            transfer.pgn = quint8(bytes[5]) | (quint8(bytes[6]) << 8) | (quint32(quint8(bytes[7])) << 16);
            transfer.destination = quint8(frame.id >> 8);
        } else if (pf == 0xEB) {
            packets.insert(quint8(bytes[0]), bytes.mid(1));
        }
    }
    for (int sequence = 1; sequence <= transfer.packets; ++sequence)
        transfer.data += packets.value(sequence);
    transfer.complete = transfer.packets > 0 && packets.size() == transfer.packets;
    transfer.data.truncate(transfer.size);
    return transfer;
}

} // namespace

class TstDataTxShell : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TSimBench> m_bench;

private slots:
    void initTestCase()
    {
        m_bench = std::make_unique<TSimBench>(QStringLiteral(ZENDRIP_PATH));
        QVERIFY(m_bench->isPlugged());
    }
    void cleanupTestCase() { m_bench.reset(); }
    void init() { resetTestApp(); }

    void showOnceAndAgain();
    void launcherButton();
    void dataMenu();
    void projectSection();
    void manualAndPeriodOnTheBus();
    void listenOnlySendsNothing();
    void periodicOnListenOnlyTold();
    void j1939Broadcast();
};

void TstDataTxShell::showOnceAndAgain()
{
    auto window = readyWindow();
    QVERIFY(!window->dataTxView());
    gvx_dispatch_message(CMD_VIEW_DATATX, true);
    TDataTxViewdisplay* first = window->dataTxView();
    QVERIFY(first);
    QCOMPARE(first->itemList(), window->trstItemList());
    gvx_dispatch_message(CMD_VIEW_DATATX, true);
    QCOMPARE(window->dataTxView(), first);
    // The commands reach the model while the view is active.
    gvx_dispatch_message(TTMdataDetail::CMD_NEW, true);
    QCOMPARE(window->trstItemList()->items.size(), 1);
    delete first;
    QVERIFY(!window->dataTxView());
    QCOMPARE(window->trstItemList()->items.size(), 1);
    gvx_dispatch_message(CMD_VIEW_DATATX, true);
    QVERIFY(window->dataTxView());
    QCOMPARE(window->dataTxView()->model()->rowCount(), 1);
}

void TstDataTxShell::launcherButton()
{
    auto window = readyWindow();
    window->show();
    QVERIFY(window->leftToolDocking()->m_pBNTransmit->isVisibleTo(window->leftToolDocking()));
    QTest::mouseClick(window->leftToolDocking()->m_pBNTransmit, Qt::LeftButton);
    TDataTxViewdisplay* view = window->dataTxView();
    QVERIFY(view);
    QTest::mouseClick(window->leftToolDocking()->m_pBNTransmit, Qt::LeftButton);
    QCOMPARE(window->dataTxView(), view);
}

void TstDataTxShell::dataMenu()
{
    auto window = readyWindow();
    NS_GvxClass::TMenu* menu = TMainWnd::menuDataTx();
    QCOMPARE(menu->title(), QString("Data(&D)"));
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QString("-") : action->text());
    QCOMPARE(texts, (QStringList{"Trst(&X)", "-", "New(&N)", "new item from project db(&I)", "Insert(&I)",
                                 "Copy and insert(&Y)", "-", "Enable all(&A)", "Disable all(&L)", "Sort(&S)", "-",
                                 "DEL(&D)", "Clear(&X)"}));
    QVERIFY(!menu->actions().value(0)->icon().isNull());
    // With the view active, its commands are enabled as the items say.
    gvx_dispatch_message(CMD_VIEW_DATATX, true);
    QVERIFY(enabled(*window, TTMdataDetail::CMD_NEW));
    QVERIFY(!enabled(*window, TTMdataDetail::CMD_CLEAR));
    QVERIFY(!enabled(*window, TTMdataDetail::CMD_TRST));
}

// The items go into the project file with their payloads as blobs; after
// the load they find their messages in the project database again.
void TstDataTxShell::projectSection()
{
    QString const path = m_dir.filePath("tx/tx.vqz");
    {
        auto window = readyWindow();
        window->devControl()->poolPhyvalDetail()->insert(new NS_CANDriver::TCANdataID(0x123, false, "engine"));
        window->devControl()->poolPhyvalDetail()->findByCANid(0x123, false)->insert(new NS_CANDriver::TCANdataDetail);
        auto* item = new RTrstData;
        item->id = 0x123;
        item->payload = QByteArray::fromHex("0A0B0C");
        item->type = RTrstData::TRST_PERIOD;
        item->period = 250;
        item->comment = "kept";
        window->trstItemList()->items << item << new RTrstData;
        window->trstItemList()->columns->setWidth(9, 210);
        QVERIFY(window->saveConfig(path, false));
        QVERIFY(window->devControl()->saveAsEncrypt(m_dir.filePath("tx/" + TMainWnd::candbPath()), nullptr));
    }
    QVERIFY(readAll(path).contains("<data_tx>"));
    auto window = readyWindow();
    QCOMPARE(window->loadConfig(path), TMainWnd::LOAD_OK);
    QList<RTrstData*> const& items = window->trstItemList()->items;
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0]->payload, QByteArray::fromHex("0A0B0C"));
    QCOMPARE(items[0]->period, 250);
    QCOMPARE(items[0]->comment, QString("kept"));
    QVERIFY(items[0]->dbMessage());
    QCOMPARE(items[0]->dbMessage()->getName(), QString("engine"));
    QVERIFY(!items[1]->dbMessage());
    QCOMPARE(window->trstItemList()->columns->getWidth(9), 210);
}

void TstDataTxShell::manualAndPeriodOnTheBus()
{
    TRecordingObserver seen; // outlives the window's manager
    auto window = readyWindow();
    window->resize(1600, 900);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->devControl()->insertRecvObserver(&seen);
    auto* manual = new RTrstData;
    manual->id = 0x555;
    manual->payload = QByteArray::fromHex("DEADBEEF");
    manual->dataLength = 4;
    auto* periodic = new RTrstData;
    periodic->id = 0x18FF0011;
    periodic->extended = true;
    periodic->type = RTrstData::TRST_PERIOD;
    periodic->period = 20;
    periodic->payload = QByteArray::fromHex("0102030405060708");
    window->trstItemList()->items << manual << periodic;
    gvx_dispatch_message(CMD_VIEW_DATATX, true);
    TDataTxViewdisplay* view = window->dataTxView();

    gvx_dispatch_message(CMD_DEV_START, true);
    QVERIFY(window->isDevStarted());
    N_DataTx::TTVdataDetail* tree = view->treeView();
    QPoint const button = tree->visualRect(view->model()->index(0, TTMdataDetail::COL_PROPERTY)).center();
    QTRY_VERIFY(tree->viewport()->rect().contains(button));
    QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, button);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, button);
    QCOMPARE(manual->sendCount, 1u);
    QTRY_COMPARE(sentWith(seen, 0x555).size(), 1);
    QCOMPARE(bytesOf(sentWith(seen, 0x555)[0]), QByteArray::fromHex("DEADBEEF"));
    QCOMPARE(int(sentWith(seen, 0x555)[0].channel), 0);

    QTRY_VERIFY_WITH_TIMEOUT(sentWith(seen, 0x18FF0011).size() >= 10, 3000);
    gvx_dispatch_message(CMD_DEV_STOP, true);
    QVector<NS_Pandrel::TBscanRawpack> const frames = sentWith(seen, 0x18FF0011);
    QVERIFY(frames[0].extended);
    QCOMPARE(bytesOf(frames[0]), periodic->payload);
    // Sent by its own timer at its period, never faster (how close to the
    // period a loaded machine keeps it, bench_datatx measures).
    QCOMPARE(view->model()->periodTimer(periodic)->interval(), 20);
    qint64 const spanUs = frames.last().timestamp - frames.first().timestamp;
    QVERIFY2(spanUs >= (frames.size() - 1) * 18000LL, qPrintable(QString::number(spanUs)));
    window->devControl()->removeRecvObserver(&seen);
    QVERIFY(testApp()->errors.isEmpty());
}

// With "listen only" ticked for CAN1 its controller sends nothing: the send
// button says why and counts nothing, the periodic item stays silent, and
// no frame reaches the board or comes back as transmitted.
void TstDataTxShell::listenOnlySendsNothing()
{
    TRecordingObserver seen; // outlives the window's manager
    auto window = readyWindow();
    window->resize(1600, 900);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->devControl()->insertRecvObserver(&seen);
    auto* manual = new RTrstData;
    manual->id = 0x556;
    manual->payload = QByteArray::fromHex("0102");
    manual->dataLength = 2;
    auto* periodic = new RTrstData;
    periodic->id = 0x557;
    periodic->type = RTrstData::TRST_PERIOD;
    periodic->period = 10;
    window->trstItemList()->items << manual << periodic;
    QCheckBox* listenOnly = window->topToolDocking()->channelRow(0).listenOnly;
    QTest::mouseClick(listenOnly, Qt::LeftButton);
    QVERIFY(listenOnly->isChecked());
    gvx_dispatch_message(CMD_VIEW_DATATX, true);
    TDataTxViewdisplay* view = window->dataTxView();
    int const tasks = m_bench->board()->transmitTasks();

    gvx_dispatch_message(CMD_DEV_START, true);
    QVERIFY(window->isDevStarted());
    N_DataTx::TTVdataDetail* tree = view->treeView();
    QPoint const button = tree->visualRect(view->model()->index(0, TTMdataDetail::COL_PROPERTY)).center();
    QTRY_VERIFY(tree->viewport()->rect().contains(button));
    QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, button);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, button);
    QString const told =
        QStringLiteral("CAN 1 listens only: a channel in listen-only mode sends nothing, so the message was not sent!");
    QVERIFY(testApp()->errors.contains(told));
    QCOMPARE(manual->sendCount, 0u);
    QTest::qWait(200);
    // Once for the manual send, once for the periodic item's start.
    QCOMPARE(testApp()->errors, QStringList({told, told}));
    gvx_dispatch_message(CMD_DEV_STOP, true);
    QCOMPARE(m_bench->board()->transmitTasks(), tasks);
    QVERIFY(sentWith(seen, 0x556).isEmpty());
    QVERIFY(sentWith(seen, 0x557).isEmpty());
    window->devControl()->removeRecvObserver(&seen);
}

// A periodic item on a listen-only channel sends nothing and says so once
// each time it starts (with "dev start", and when the user switches it off
// and on in its valid cell), not once a period, and nothing goes to the
// error output.
void TstDataTxShell::periodicOnListenOnlyTold()
{
    TRecordingObserver seen; // outlives the window's manager
    auto window = readyWindow();
    window->resize(1600, 900);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->devControl()->insertRecvObserver(&seen);
    auto* periodic = new RTrstData;
    periodic->id = 0x557;
    periodic->type = RTrstData::TRST_PERIOD;
    periodic->period = 10;
    window->trstItemList()->items << periodic;
    QCheckBox* listenOnly = window->topToolDocking()->channelRow(0).listenOnly;
    QTest::mouseClick(listenOnly, Qt::LeftButton);
    QVERIFY(listenOnly->isChecked());
    gvx_dispatch_message(CMD_VIEW_DATATX, true);
    TDataTxViewdisplay* view = window->dataTxView();
    QString const told =
        QStringLiteral("CAN 1 listens only: a channel in listen-only mode sends nothing, so the message was not sent!");
    TWarningCatcher warnings;

    gvx_dispatch_message(CMD_DEV_START, true);
    QVERIFY(window->isDevStarted());
    QTest::qWait(200); // twenty periods
    QCOMPARE(testApp()->errors, QStringList{told});

    N_DataTx::TTVdataDetail* tree = view->treeView();
    QPoint const valid = tree->visualRect(view->model()->index(0, TTMdataDetail::COL_VALID)).center();
    QTRY_VERIFY(tree->viewport()->rect().contains(valid));
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, valid);
    QVERIFY(!periodic->valid);
    QTest::qWait(100);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, valid);
    QVERIFY(periodic->valid);
    QTest::qWait(200);
    QCOMPARE(testApp()->errors, QStringList({told, told}));

    gvx_dispatch_message(CMD_DEV_STOP, true);
    gvx_dispatch_message(CMD_DEV_START, true);
    QTest::qWait(200);
    gvx_dispatch_message(CMD_DEV_STOP, true);
    QCOMPARE(testApp()->errors, QStringList({told, told, told}));
    QVERIFY(sentWith(seen, 0x557).isEmpty());
    QCOMPARE(warnings.warnings.filter(QStringLiteral("Transmit")), QStringList());
    window->devControl()->removeRecvObserver(&seen);
}

// A 20-byte item on an extended identifier in J1939 mode goes out as a
// broadcast announcement and three data packets.
void TstDataTxShell::j1939Broadcast()
{
    TRecordingObserver seen; // outlives the window's manager
    auto window = readyWindow();
    window->devControl()->insertRecvObserver(&seen);
    window->devControl()->comMng()->setJ1939TrmtMode(true);
    auto* item = new RTrstData;
    item->id = 0x18FEF121; // PGN 0xFEF1 from address 0x21
    item->extended = true;
    item->dataLength = 20;
    item->payload = QByteArray::fromHex("000102030405060708090A0B0C0D0E0F10111213");
    item->j1939.interval = 10;
    window->trstItemList()->items << item;
    gvx_dispatch_message(CMD_VIEW_DATATX, true);
    gvx_dispatch_message(CMD_DEV_START, true);
    QVERIFY(window->isDevStarted());
    QCOMPARE(window->dataTxView()->model()->index(0, 5).data().toString(), QString("<J1939> DA = 0xFF,brodcast"));
    window->dataTxView()->treeView()->setCurrentIndex(window->dataTxView()->model()->index(0, 0));
    gvx_dispatch_message(TTMdataDetail::CMD_TRST, true);
    QCOMPARE(item->sendCount, 1u);
    RBamTransfer transfer;
    QTRY_VERIFY_WITH_TIMEOUT((transfer = decodeBam(seen.frames, 0x21)).complete, 3000);
    gvx_dispatch_message(CMD_DEV_STOP, true);
    QCOMPARE(transfer.size, 20);
    QCOMPARE(transfer.packets, 3);
    QCOMPARE(transfer.pgn, 0xFEF1u);
    QCOMPARE(int(transfer.destination), 0xFF);
    QCOMPARE(transfer.data, item->payload);
    window->devControl()->removeRecvObserver(&seen);
}

MAINWND_TEST_MAIN(TstDataTxShell, "tst_datatxshell")
#include "tst_datatxshell.moc"
