// The physical-value view in the analyser's main window: opened by the
// ready step, its command and launcher button, its options in the project
// file, keys handed to the trace, and decoded rows of the simulated board's
// traffic after "dev start".

#include "shell/commandids.h"
#include "shell/devcontrol.h"
#include "shell/leftdocking.h"
#include "shell/mainwnd.h"
#include "shell/simbench.h"
#include "views/dataflowoption.h"
#include "views/oscrtvalcontrol.h"
#include "views/oscrtvalview.h"
#include "views/phyvalgroup.h"
#include "views/phyvalitems.h"
#include "views/phyvaloption.h"
#include "views/phyvalview.h"

#include <bexwall/apvdetail.h>
#include <bexwall/candataid.h>
#include <bexwall/canidkey.h>
#include <bexwall/poolphyval.h>
#include <gvxclass/action.h>
#include <gvxclass/dispatch.h>
#include <gvxclass/oscdata.h>
#include <pandrel/bscaninfo.h>

#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include "mainwndfixture.h"

using namespace NS_Brastel;

namespace {

// Translates one text of one context.
class TOneTextTranslator : public QTranslator
{
public:
    // Holds the context and source pointers rather than copies, so the texts passed in must
    // outlive the translator. The string literals used here do.
    TOneTextTranslator(char const* context, char const* source, QString translation)
        : m_context(context)
        , m_source(source)
        , m_translation(std::move(translation))
    {
    }
    // Reports itself as not empty, since it loads no file.
    bool isEmpty() const override { return false; }
    QString translate(char const* context, char const* source, char const* = nullptr, int = -1) const override
    {
        // Anything other than the one context and source gives an empty string, which Qt takes as
        // no translation here.
        return qstrcmp(context, m_context) == 0 && qstrcmp(source, m_source) == 0 ? m_translation : QString();
    }

private:
    char const* m_context;
    char const* m_source;
    QString m_translation;
};

} // namespace
using NS_GvxClass::gvx_dispatch_message;

class TstPhyvalShell : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // One simulated bench serves every test of the class and is dropped in cleanupTestCase.
    std::unique_ptr<TSimBench> m_bench;

private slots:
    void initTestCase()
    {
        m_bench = std::make_unique<TSimBench>(QStringLiteral(ZENDRIP_PATH));
        QVERIFY(m_bench->isPlugged());
    }
    void cleanupTestCase() { m_bench.reset(); }
    // Resetting the test application before each test keeps windows and collected messages from
    // carrying over.
    void init() { resetTestApp(); }

    void openedWhenReady();
    void commandAndButton();
    void projectSection();
    void addToFlowview();
    void addToOscRTVal_data();
    void addToOscRTVal();
    void oscItemsInProject();
    void addToOscRTValOnce();
    void liveTraffic();
};

// The ready step alone opens the view. It shares the window's option object and frame metadata,
// and the launcher button is shown.
void TstPhyvalShell::openedWhenReady()
{
    auto window = readyWindow();
    TPhyvalDetailViewdisplay* view = window->phyvalDetailView();
    QVERIFY(view);
    QCOMPARE(view->windowTitle(), QString("CAN detail"));
    QCOMPARE(view->option(), window->phyvalDetailOption());
    QCOMPARE(window->getFrmMetaCRT(), view->getFrmMeta());
    QVERIFY(!window->leftToolDocking()->m_pBNPhyval->isHidden());
}

// The view command does not open a second view while one exists. Grouping set through the command
// lives in the window's option, so it outlives the deleted view and applies to the one the button
// opens.
void TstPhyvalShell::commandAndButton()
{
    auto window = readyWindow();
    TPhyvalDetailViewdisplay* first = window->phyvalDetailView();
    gvx_dispatch_message(CMD_VIEW_PHYVAL, true);
    QCOMPARE(window->phyvalDetailView(), first);
    gvx_dispatch_message(TPhyvalDetailViewdisplay::CMD_GROUP_BY_CHANNEL, true);
    QVERIFY(window->phyvalDetailOption()->isGroupByChannel());
    // Deleting the view must clear the window's pointer to it.
    delete first;
    QVERIFY(!window->phyvalDetailView());
    QTest::mouseClick(window->leftToolDocking()->m_pBNPhyval, Qt::LeftButton);
    QVERIFY(window->phyvalDetailView());
    QVERIFY(window->phyvalDetailView()->option()->isGroupByChannel());
    // The Data menu's entries follow the view.
    QVERIFY(enabled(*window, TPhyvalDetailViewdisplay::CMD_FRESH_PERIOD));
    // With the view open, the period entry is enabled and freeze is not.
    QVERIFY(!enabled(*window, TPhyvalDetailViewdisplay::CMD_FREEZE));
}

// The section keeps the options, with the open view's column layout.
void TstPhyvalShell::projectSection()
{
    // The path is in a subdirectory that is not created here, so the save must make it.
    QString const path = m_dir.filePath("phyval/phyval.vqz");
    {
        auto window = readyWindow();
        N_PhyvalDetail::RDispOption* option = window->phyvalDetailOption();
        option->period = 750;
        option->mask_id.insert(0x123);
        option->appendGroup(&N_PhyvalDetail::TGroup_drct::create, window->phyvalDetailView()->tree());
        // The column width is set on the tree, not on the option. Reading back 300 in headview[0]
        // shows the save takes the open view's layout.
        window->phyvalDetailView()->tree()->setColumnWidth(0, 300);
        QVERIFY(window->saveConfig(path, false));
    }
    QVERIFY(readAll(path).contains("<phyvaldetail>"));
    auto window = readyWindow();
    QCOMPARE(window->loadConfig(path), TMainWnd::LOAD_OK);
    N_PhyvalDetail::RDispOption const* option = window->phyvalDetailOption();
    QCOMPARE(option->period, 750);
    QCOMPARE(option->mask_id, QSet<unsigned long long>{0x123});
    QVERIFY(option->isGroupByDrct());
    QCOMPARE(option->headview[0].width, 300);
}

// The add action is enabled only with a message row current. The key handed to the flow view's
// options is the same key that indexes the view's rows.
void TstPhyvalShell::addToFlowview()
{
    auto window = readyWindow();
    TPhyvalDetailViewdisplay* view = window->phyvalDetailView();
    view->initRecv();
    NS_Pandrel::TAppcanRawpack message;
    message.id = 0x321;
    message.extended = false;
    message.channel = 1;
    view->retvRecv(message);
    NS_GvxClass::TAction action(TPhyvalDetailViewdisplay::CMD_ADD_TO_FLOWVIEW, QStringLiteral("add"));
    view->tree()->setCurrentItem(view->items().begin().value());
    view->OnAddToFlowview_update(&action);
    QVERIFY(action.isEnabled());
    view->OnAddToFlowview(&action);
    quint64 const key = NS_CANDriver::formatCANidWithDrctAndChannelAndType(message);
    QVERIFY(window->dataFlowOption()->ids.value(key).valid);
    // Ends receiving on the view at the end of the test.
    view->tmntRecv(nullptr);
}

namespace {

// The oscilloscope control's items, in curve order.
QList<NS_CANDriver::TApvDetail*> oscItems(TMainWnd const& window)
{
    QList<NS_CANDriver::TApvDetail*> items;
    for (auto const* curve : window.oscControl()->getOscData()->curves())
        items << N_OscRTVal::TOscControl::itemOf(curve);
    return items;
}

} // namespace

void TstPhyvalShell::addToOscRTVal_data()
{
    // The expected channel is 1 for every row. Bus rows report RX, while the signal row takes the
    // TX direction of its message.
    QTest::addColumn<QString>("row"); // "signal", "bus", "bus value"
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("drct");
    QTest::newRow("signal row") << "signal"
                                << "Low" << 1 << int(NS_Pandrel::CANMSG_DRCT_TX);
    QTest::newRow("bus information") << "bus"
                                     << "bscan bus status-CAN2" << 1 << int(NS_Pandrel::CANMSG_DRCT_RX);
    QTest::newRow("bus value") << "bus value"
                               << "-CAN2" << 1 << int(NS_Pandrel::CANMSG_DRCT_RX);
}

// "Add to OscRTVal(&A)" on a signal row or a bus-information row hands
// the row's item to the main window's oscilloscope control; on a message
// row it is disabled.
void TstPhyvalShell::addToOscRTVal()
{
    QFETCH(QString, row);
    QFETCH(QString, name);
    QFETCH(int, channel);
    QFETCH(int, drct);
    QString const dbc = m_dir.filePath("osc.dbc");
    // Message 288 is the 0x120 fed in below, carrying one 8-bit signal "Low".
    writeAll(dbc, "VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_: ECU\n\nBO_ 288 Counter: 8 ECU\n"
                  " SG_ Low : 0|8@1+ (1,0) [0|255] \"\" ECU\n");
    auto window = readyWindow();
    setHardware(*window, 2); // the bench's two-channel adapter
    window->devControl()->loadAutoFormat(dbc);
    TPhyvalDetailViewdisplay* view = window->phyvalDetailView();
    view->initRecv();
    NS_Pandrel::TAppcanRawpack message;
    message.id = 0x120;
    message.extended = false;
    message.channel = 1;
    message.direction = NS_Pandrel::CANMSG_DRCT_TX;
    view->retvRecv(message);
    NS_Pandrel::RBscanBusinfoChannel info;
    info.channel = 1;
    // The same summary is passed as both packets.
    NS_Pandrel::TBscanRawpack const summary(info, NS_Pandrel::BUSINFO_FORMAT_SUMMARY);
    view->notifyBscanBusinfo(info, summary, summary);
    N_PhyvalDetail::TTWTopItem_normal* top = view->items().begin().value();
    // "signal" is the message row's first child, "bus" is channel 1's status row, and "bus value"
    // is that status row's first child.
    QTreeWidgetItem* current = row == "signal" ? top->child(0)
                               : row == "bus"  ? static_cast<QTreeWidgetItem*>(view->statusItem(1))
                                               : view->statusItem(1)->child(0);
    QVERIFY(current);
    NS_GvxClass::TAction command(TPhyvalDetailViewdisplay::CMD_ADD_TO_OSCRTVAL, QStringLiteral("add"));
    NS_GvxClass::TAction* action = &command;
    view->tree()->setCurrentItem(top);
    view->OnAddToOscRTVal_update(action);
    // On the message row itself, the action is disabled.
    QVERIFY(!action->isEnabled());

    view->tree()->setCurrentItem(current);
    view->OnAddToOscRTVal_update(action);
    QVERIFY(action->isEnabled());
    view->OnAddToOscRTVal(action);
    QList<NS_CANDriver::TApvDetail*> const items = oscItems(*window);
    QCOMPARE(items.size(), 1);
    // Only the end of the name is fixed, so whatever comes before it is not checked.
    QVERIFY2(items[0]->getName().endsWith(name), qPrintable(items[0]->getName()));
    QCOMPARE(items[0]->getChannel(), channel);
    QCOMPARE(int(items[0]->getDrct()), drct);
    QVERIFY(items[0]->isTakeval());
    if (row == "signal")
        QCOMPARE(items[0]->getCANid(), 0x120u);
    // A row that went since the update hands nothing over.
    view->clearDisplay();
    view->OnAddToOscRTVal(action);
    QCOMPARE(oscItems(*window).size(), 1);
    view->tmntRecv(nullptr);
}

// The control's items are the project's section "lumacet".
void TstPhyvalShell::oscItemsInProject()
{
    QString const path = m_dir.filePath(QStringLiteral("osc/osc.vqz"));
    {
        auto window = readyWindow();
        NS_CANDriver::TCANdataDetail signal;
        signal.setName(QStringLiteral("Speed"));
        signal.setLen(8);
        // Built on the stack. Only a clone is dispatched to the control.
        NS_CANDriver::TApvDetail item(&signal, 0x321, false, QStringLiteral("Vehicle"), 1, NS_Pandrel::CANMSG_DRCT_RX,
                                      true);
        NS_GvxClass::gvx_dispatch_message_ext(item.clone(), CMD_ADD_TO_OSCRTVAL);
        QCOMPARE(oscItems(*window).size(), 1);
        QVERIFY(window->saveConfig(path, false));
        QVERIFY(readAll(path).size() > 0);
    }
    auto window = readyWindow();
    // A fresh window starts without curves, so the items after loadConfig come from the project.
    QCOMPARE(oscItems(*window).size(), 0);
    QCOMPARE(window->loadConfig(path), TMainWnd::LOAD_OK);
    QList<NS_CANDriver::TApvDetail*> const items = oscItems(*window);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0]->getCANid(), 0x321u);
    QCOMPARE(items[0]->getChannel(), 1);
    QCOMPARE(items[0]->getName(), QStringLiteral("Speed"));
}

namespace {

// The oscilloscope navigator's rows: title, and "*" on the current one.
QStringList naviRows(TMainWnd const& window)
{
    // With no oscilloscope view open, the list is empty.
    QStringList rows;
    TOscRTValViewdisplay* view = window.oscRTValView();
    if (!view)
        return rows;
    auto const* navi = view->canvas()->m_pMntsgnlNavn;
    for (int row = 0; row < navi->topLevelItemCount(); ++row)
        rows << navi->rowItem(row)->text(0) + (navi->currentRow() == navi->rowItem(row) ? "*" : "");
    return rows;
}

} // namespace

// "Add to OscRTVal(&A)" on a signal already plotted adds no second curve:
// its curve becomes the current one, also once the oscilloscope view was
// closed and opened again, the curve renamed, or the project saved and
// opened again. The same signal on another channel is a curve of its own.
void TstPhyvalShell::addToOscRTValOnce()
{
    QString const dbc = m_dir.filePath("once.dbc");
    writeAll(dbc, "VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_: ECU\n\nBO_ 288 Counter: 8 ECU\n"
                  " SG_ Low : 0|8@1+ (1,0) [0|255] \"\" ECU\n");
    QString const project = m_dir.filePath(QStringLiteral("once/once.vqz"));
    auto window = readyWindow();
    setHardware(*window, 2); // the bench's two-channel adapter
    window->devControl()->loadAutoFormat(dbc);
    // Clears the collected infos so the later comparison sees only the messages from adding
    // curves.
    testApp()->infos.clear();
    // One frame of 0x120 on channel 0 and one on channel 1 gives the view two message rows.
    auto const receive = [&window]() {
        TPhyvalDetailViewdisplay* view = window->phyvalDetailView();
        view->initRecv();
        for (quint32 channel : {0u, 1u}) {
            NS_Pandrel::TAppcanRawpack message;
            message.id = 0x120;
            message.extended = false;
            message.channel = channel;
            view->retvRecv(message);
        }
    };
    // "Add to OscRTVal(&A)" on the signal row of the counter on a channel.
    auto const add = [&window](quint32 channel) {
        TPhyvalDetailViewdisplay* view = window->phyvalDetailView();
        // Uses the first row whose frame is on the given channel and adds its first signal row.
        for (N_PhyvalDetail::TTWTopItem_normal* top : view->items()) {
            if (top->frame().channel != channel)
                continue;
            view->tree()->setCurrentItem(top->child(0));
            NS_GvxClass::TAction command(TPhyvalDetailViewdisplay::CMD_ADD_TO_OSCRTVAL, QStringLiteral("add"));
            view->OnAddToOscRTVal_update(&command);
            QVERIFY(command.isEnabled());
            view->OnAddToOscRTVal(&command);
            return;
        }
        QFAIL("no row of the channel");
    };
    receive();
    add(0);
    add(0);
    // A second add on channel 0 only makes the existing curve current.
    QCOMPARE(oscItems(*window).size(), 1);
    QCOMPARE(naviRows(*window), QStringList{"Low*"});
    add(1);
    // Once both channels are plotted, each title gets its channel, with channel 0 shown as CAN 1.
    QCOMPARE(naviRows(*window), (QStringList{"Low (CAN 1)", "Low (CAN 2)*"}));
    add(0);
    QCOMPARE(naviRows(*window), (QStringList{"Low (CAN 1)*", "Low (CAN 2)"}));

    // The view closed: the control keeps the curves, a new view shows them
    // once, and adding the signal again adds nothing.
    delete window->oscRTValView();
    QVERIFY(!window->oscRTValView());
    // Adding after the view was deleted brings up a view again, without adding a third item.
    add(1);
    QCOMPARE(naviRows(*window), (QStringList{"Low (CAN 1)", "Low (CAN 2)*"}));
    QCOMPARE(oscItems(*window).size(), 2);

    // A renamed curve still plots its signal.
    NS_GvxClass::TOscData* data = window->oscControl()->getOscData();
    NS_GvxClass::N_OscilloView::RMntdata* first = data->curve(0);
    // Both the item and the curve are renamed, and update() passes the new name on.
    oscItems(*window).at(0)->setName(QStringLiteral("Counter low"));
    first->name = QStringLiteral("Counter low");
    data->update(first);
    add(0);
    QCOMPARE(naviRows(*window), (QStringList{"Counter low*", "Low"}));
    // A curve that is not drawn has no row to choose: a message names it.
    first->drawing = false;
    window->oscRTValView()->canvas()->m_pMntsgnlNavn->adjust();
    add(0);
    QCOMPARE(oscItems(*window).size(), 2);
    QCOMPARE(testApp()->infos, QStringList{"Already plotted, not added again: Counter low"});
    QVERIFY(testApp()->errors.isEmpty());
    // The text is the oscilloscope control's, in its translation.
    {
        // The context and source must match the control's exactly, or the translator returns
        // nothing.
        TOneTextTranslator translator("NS_CANDriver::N_OscRTVal::TOscControl", "Already plotted, not added again: %1",
                                      "Schon gezeichnet: %1");
        QCoreApplication::installTranslator(&translator);
        testApp()->infos.clear();
        add(0);
        // The translator is removed before it goes out of scope at the closing brace.
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(testApp()->infos, QStringList{"Schon gezeichnet: Counter low"});
    }
    window->phyvalDetailView()->tmntRecv(nullptr);

    // The project's curves read back plot the same signals.
    QVERIFY(window->saveConfig(project, false));
    // The reopened window reloads the project, then the database, and receives the frames again
    // before adding.
    closeWindow(window);
    window = readyWindow();
    QCOMPARE(window->loadConfig(project), TMainWnd::LOAD_OK);
    QCOMPARE(oscItems(*window).size(), 2);
    window->devControl()->loadAutoFormat(dbc);
    receive();
    add(1);
    add(0);
    // Both adds find curves read from the project, so the count stays at 2.
    QCOMPARE(oscItems(*window).size(), 2);
    QCOMPARE(naviRows(*window), QStringList{"Low*"});
    window->phyvalDetailView()->tmntRecv(nullptr);
}

// "dev start" on the simulated two-channel board: rows of both channels, decoded
// through the project database, and bus rows on top.
void TstPhyvalShell::liveTraffic()
{
    QString const dbc = m_dir.filePath("board.dbc");
    // 2364539904 is 0x8CF00400, where the DBC marks an extended identifier with bit 31. The view
    // is expected to key it as the extended 0x0CF00400.
    writeAll(dbc, "VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_: ECU\n\n"
                  "BO_ 288 Counter: 8 ECU\n"
                  " SG_ Low : 0|8@1+ (1,0) [0|255] \"\" ECU\n\n"
                  "BO_ 2364539904 Engine: 8 ECU\n"
                  " SG_ Count : 0|16@1+ (1,0) [0|65535] \"n\" ECU\n");
    auto window = readyWindow();
    setHardware(*window, 2); // the bench's two-channel adapter
    window->devControl()->loadAutoFormat(dbc);
    TPhyvalDetailViewdisplay* view = window->phyvalDetailView();
    gvx_dispatch_message(CMD_DEV_START, true);
    QVERIFY(testApp()->errors.isEmpty());
    QVERIFY(window->isDevStarted());
    // The counter is expected on channel 0 and the engine message on channel 1, both received.
    quint64 const counter =
        NS_CANDriver::formatCANidWithDrctAndChannelAndType(0x120, false, 0, NS_Pandrel::CANMSG_DRCT_RX);
    quint64 const engine =
        NS_CANDriver::formatCANidWithDrctAndChannelAndType(0x0CF00400, true, 1, NS_Pandrel::CANMSG_DRCT_RX);
    // Polls for up to 5 seconds while the simulated board sends.
    QTRY_VERIFY_WITH_TIMEOUT(view->items().contains(counter) && view->items().contains(engine), 5000);
    // Waits until the engine's first signal has a decoded value, not just a row.
    QTRY_VERIFY_WITH_TIMEOUT(!view->items().value(engine)->child(0)->text(N_PhyvalDetail::COL_VALUE).isEmpty(), 5000);
    N_PhyvalDetail::TTWTopItem_normal const* row = view->items().value(counter);
    QCOMPARE(row->text(N_PhyvalDetail::COL_VALUE), QString("Counter"));
    QCOMPARE(row->child(0)->text(N_PhyvalDetail::COL_ID), QString("Low"));
    // Stopping the device must stop the refresh timer.
    gvx_dispatch_message(CMD_DEV_STOP, true);
    QVERIFY(!view->freshTimer()->isActive());
    int const count = row->count;
    // More than one frame was counted, and the row's count text matches the counter.
    QVERIFY(count > 1);
    QCOMPARE(row->text(N_PhyvalDetail::COL_COUNT), QString::number(count));
    // After 100 ms the count is unchanged, so no frame is taken once the device has stopped.
    QTest::qWait(100);
    QCOMPARE(row->count, count);
}

MAINWND_TEST_MAIN(TstPhyvalShell, "tst_phyvalshell")
#include "tst_phyvalshell.moc"
