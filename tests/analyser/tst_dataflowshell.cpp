// The trace in the analyser's main window: its command and launcher
// button, the work context's trace options in the project file, keys added
// to the trace from elsewhere, and live traffic from the simulated board
// through "dev start" and "dev stop".

#include "shell/commandids.h"
#include "shell/devcontrol.h"
#include "shell/leftdocking.h"
#include "shell/mainwnd.h"
#include "shell/simbench.h"
#include "shell/textdisplay.h"
#include "shell/textdisplay_p.h"
#include "shell/topdocking.h"
#include "views/dataflowoption.h"
#include "views/dataflowview.h"
#include "views/phyvalview.h"

#include <bexwall/canidkey.h>
#include <bexwall/recvobserver.h>
#include <gvxclass/dispatch.h>
#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawpack.h>
#include <quillon/msgobj.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "mainwndfixture.h"

using namespace NS_Brastel;
using NS_CANDriver::N_CANidPassDialog::RCANidOption;
using NS_GvxClass::gvx_dispatch_message;

namespace {

QStringList linesOf(TDataFlowViewdisplay const* view)
{
    QStringList lines;
    for (int i = 0; i < view->display()->lineCount(); ++i)
        lines << view->display()->drwDisplay()->lineText(i);
    return lines;
}

// The hardware type of the bench's two-channel adapter, the "Merlask"; a
// fresh configuration names the one-channel "Brastel-C1".
constexpr unsigned int kTwoChannels = 2;

// A window past its ready step with the trace opened by its command, for
// the adapter of `hardware` (0: as a fresh configuration has it).
std::unique_ptr<TMainWnd> traceWindow(unsigned int hardware = 0)
{
    auto window = readyWindow();
    if (hardware)
        setHardware(*window, hardware);
    gvx_dispatch_message(CMD_VIEW_DATAFLOW, true);
    return window;
}

quint64 keyOf(quint32 id, int channel)
{
    return NS_CANDriver::formatCANidWithDrctAndChannelAndType(id, id > 0x7FF, unsigned(channel),
                                                              NS_Pandrel::CANMSG_DRCT_RX);
}

// Counts each channel's data frames between two of its statistics records
// and notes what each record says.
class TStatisticsWatch : public NS_CANDriver::TRecvObserver, public NS_CANDriver::TBscanBusinfoListening
{
public:
    struct RInterval
    {
        int counted; // data frames seen since the channel's previous record
        int bits;    // what they put on the wire, as the board counts them
        NS_Pandrel::RBscanBusinfoChannel info;
    };

    void initRecv() override {}
    void tmntRecv(NS_GvxClass::TTskArray*) override {}
    using NS_CANDriver::TRecvObserver::retvRecv;
    void retvRecv(NS_Pandrel::TBscanRawpack const& frame) override
    {
        if (frame.channel > 1)
            return;
        ++m_counted[frame.channel];
        m_bits[frame.channel] += (frame.extended ? 67 : 47) + 8 * frame.dlc;
    }
    void notifyBscanBusinfo(NS_Pandrel::RBscanBusinfoChannel const& info, NS_Pandrel::TBscanRawpack const&,
                            NS_Pandrel::TBscanRawpack const&) override
    {
        if (info.channel < 0 || info.channel > 1)
            return;
        intervals[info.channel].append({m_counted[info.channel], m_bits[info.channel], info});
        m_counted[info.channel] = 0;
        m_bits[info.channel] = 0;
    }
    void notifyBscanBustracing(NS_Pandrel::RBscanBustracingAll const&) override {}

    QList<RInterval> intervals[2];

private:
    int m_counted[2] = {0, 0};
    int m_bits[2] = {0, 0};
};

} // namespace

class TstDataFlowShell : public QObject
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
    void projectCommandsOpenViews_data();
    void projectCommandsOpenViews();
    void addToFlowview_data();
    void addToFlowview();
    void projectSection();
    void liveTraffic();
    void panelFigures();
    void channelNotInUse_data();
    void channelNotInUse();
    void channelAtAnotherRate_data();
    void channelAtAnotherRate();
};

void TstDataFlowShell::showOnceAndAgain()
{
    auto window = traceWindow();
    QCOMPARE(window->dataFlowView()->windowTitle(), QString("data flow"));
    TDataFlowViewdisplay* first = window->dataFlowView();
    gvx_dispatch_message(CMD_VIEW_DATAFLOW, true);
    QCOMPARE(window->dataFlowView(), first);

    // A setting made in the view stays with the work context.
    gvx_dispatch_message(TDataFlowViewdisplay::CMD_ABS_TIME, true);
    QVERIFY(window->dataFlowOption()->ts_abs);
    delete first;
    QVERIFY(!window->dataFlowView());
    gvx_dispatch_message(CMD_VIEW_DATAFLOW, true);
    QVERIFY(window->dataFlowView());
    QCOMPARE(window->dataFlowView()->option(), window->dataFlowOption());
    QVERIFY(window->dataFlowOption()->ts_abs);
}

// The trace's launcher button is there for the user: closing the trace's
// window and clicking it brings the trace back, a second click keeps it.
void TstDataFlowShell::launcherButton()
{
    auto window = readyWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    TLeftToolDocking* launcher = window->leftToolDocking();
    QVERIFY(launcher->m_pBNFlwView->isVisible());
    QVERIFY(launcher->label_flwview->isVisible());
    // Every view has its button, the last one at the foot of the column.
    QVERIFY(launcher->m_pBNOptVal->isVisible());

    // The ready step opens the physical-value view, not the trace.
    QVERIFY(!window->dataFlowView());
    QTest::mouseClick(launcher->m_pBNFlwView, Qt::LeftButton);
    TDataFlowViewdisplay* view = window->dataFlowView();
    QVERIFY(view);
    QVERIFY(view->isVisible());
    QTest::mouseClick(launcher->m_pBNFlwView, Qt::LeftButton);
    QCOMPARE(window->dataFlowView(), view);
}

void TstDataFlowShell::projectCommandsOpenViews_data()
{
    QTest::addColumn<unsigned int>("command");
    QTest::newRow("new") << unsigned(CMD_NEW_CONFIG);
    QTest::newRow("open") << unsigned(CMD_OPEN_CONFIG);
    QTest::newRow("close") << unsigned(CMD_CLOSE_CONFIG);
}

// Each project command ends with the project's views open, bound to the new
// work context, as at start-up: the physical-value view; a trace the user
// opens again from its button sees the traffic.
void TstDataFlowShell::projectCommandsOpenViews()
{
    QFETCH(unsigned int, command);
    QString const folder = m_dir.filePath(QStringLiteral("views%1").arg(command));
    QString const file = QDir(folder).filePath(QStringLiteral("views%1.vqz").arg(command));
    QVERIFY(QDir().mkpath(folder));
    {
        auto window = readyWindow();
        QVERIFY(window->saveConfig(file, false));
    }
    if (command == CMD_CLOSE_CONFIG)
        testApp()->setOpt("Brastel", "lastconfig", file);
    auto window = readyWindow();
    window->closeChildFrame(window->phyvalDetailView());
    QTRY_VERIFY(!window->phyvalDetailView());
    testApp()->answer = NS_UTLib::TMsgBox::CFM_NO;
    if (command == CMD_NEW_CONFIG)
        chooseInDialog(folder);
    else if (command == CMD_OPEN_CONFIG)
        chooseInDialog(file);
    gvx_dispatch_message(command, true);
    QCOMPARE(window->projectPath().isEmpty(), command == CMD_CLOSE_CONFIG);
    QVERIFY(window->phyvalDetailView());
    QCOMPARE(window->phyvalDetailView()->option(), window->phyvalDetailOption());
    QVERIFY(!window->dataFlowView());
    gvx_dispatch_message(CMD_VIEW_DATAFLOW, true);
    TDataFlowViewdisplay* view = window->dataFlowView();
    QVERIFY(view);
    QCOMPARE(view->option(), window->dataFlowOption());

    gvx_dispatch_message(CMD_DEV_START, true);
    QVERIFY(testApp()->errors.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(view->lineCounter() >= 5, 5000);
    gvx_dispatch_message(CMD_DEV_STOP, true);
}

void TstDataFlowShell::addToFlowview_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("viewOpen");
    QTest::newRow("new key, view open") << false << true;
    QTest::newRow("present key, view open") << true << true;
    QTest::newRow("new key, view closed") << false << false;
}

// A new key comes monitored in the foreground colour; a present one is
// monitored again and keeps its colour; the open trace names it.
void TstDataFlowShell::addToFlowview()
{
    QFETCH(bool, present);
    QFETCH(bool, viewOpen);
    auto window = traceWindow();
    N_DataFlow::RDataFlowOption* option = window->dataFlowOption();
    quint64 const key = keyOf(0x18FEF100, 1);
    option->ids.insert(keyOf(0x100, 0), RCANidOption(Qt::blue, true));
    if (present)
        option->ids.insert(key, RCANidOption(Qt::magenta, false));
    if (!viewOpen)
        delete window->dataFlowView();
    int const before = viewOpen ? window->dataFlowView()->display()->lineCount() : 0;

    NS_UTLib::TMsgObj_uint64 message(key, nullptr);
    NS_GvxClass::gvx_dispatch_message_ext(&message, CMD_ADD_TO_FLOWVIEW);
    QCOMPARE(option->ids.size(), 2);
    QCOMPARE(option->ids.value(key),
             RCANidOption(present ? QColor(Qt::magenta) : NS_GvxClass::TApplication::unifyColorOfForeground(), true));
    if (viewOpen) {
        QStringList const lines = linesOf(window->dataFlowView());
        QCOMPARE(lines.size(), before + 1);
        QCOMPARE(lines.last(), QString("monitor 2: 0x18FEF100 extend channel2 recv"));
    }
}

void TstDataFlowShell::projectSection()
{
    QString const path = m_dir.filePath("flow/flow.vqz");
    {
        auto window = readyWindow();
        N_DataFlow::RDataFlowOption* option = window->dataFlowOption();
        option->buf = 8192;
        option->disp_type = NS_CANDriver::N_CANidPassDialog::DISP_PLUS_CH0_ID;
        option->vsl_errpack = NS_CANDriver::N_CANidPassDialog::ERRPACK_PLUS_ALL;
        option->vsl_ascii = true;
        option->ids.insert(keyOf(0x123, 0), RCANidOption(QColor(1, 2, 3), false));
        QVERIFY(window->saveConfig(path, false));
    }
    QVERIFY(readAll(path).contains("<dataflow>"));
    auto window = readyWindow();
    QCOMPARE(window->loadConfig(path), TMainWnd::LOAD_OK);
    N_DataFlow::RDataFlowOption const* option = window->dataFlowOption();
    QCOMPARE(option->buf, 8192);
    QCOMPARE(int(option->disp_type), 1);
    QCOMPARE(int(option->vsl_errpack), 3);
    QVERIFY(option->vsl_ascii);
    QCOMPARE(option->ids.value(keyOf(0x123, 0)), RCANidOption(QColor(1, 2, 3), false));
}

// "dev start" on the simulated two-channel board: the open trace starts with its
// banner and shows the board's frames; "dev stop" closes it.
void TstDataFlowShell::liveTraffic()
{
    auto window = traceWindow(kTwoChannels);
    TDataFlowViewdisplay* view = window->dataFlowView();
    gvx_dispatch_message(CMD_DEV_START, true);
    QVERIFY(testApp()->errors.isEmpty());
    QVERIFY(window->isDevStarted());
    QVERIFY(linesOf(view).value(1).startsWith("start @ "));
    QTRY_VERIFY_WITH_TIMEOUT(view->lineCounter() >= 10, 5000);
    gvx_dispatch_message(CMD_DEV_STOP, true);
    QStringList const lines = linesOf(view);
    QVERIFY(lines.value(lines.size() - 2).startsWith("stop @ "));
    QCOMPARE(lines.last(), QString(44, '/'));
    QVERIFY(lines.filter(QRegularExpression(" Rx \\[ch:1,")).size() > 0);
    QVERIFY(lines.filter(QRegularExpression(" Rx \\[ch:2,")).size() > 0);
    QTest::qWait(100);
    QCOMPARE(linesOf(view), lines);
}

// The panel shows the two-channel board's statistics once a second: per channel the
// frames that arrived since the previous record, no errors, and the bus load
// those frames make at 250 kbit/s.
void TstDataFlowShell::panelFigures()
{
    auto window = readyWindow();
    setHardware(*window, kTwoChannels);
    TStatisticsWatch watch;
    window->devControl()->insertRecvObserver(&watch);
    window->devControl()->insertBscanBusinfoListening(&watch);
    gvx_dispatch_message(CMD_DEV_START, true);
    QVERIFY(testApp()->errors.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(watch.intervals[0].size() >= 3 && watch.intervals[1].size() >= 3, 8000);
    gvx_dispatch_message(CMD_DEV_STOP, true);
    window->devControl()->removeRecvObserver(&watch);
    window->devControl()->removeBscanBusinfoListening(&watch);

    for (int channel = 0; channel < 2; ++channel) {
        // The first interval began before reception was open.
        for (int i = 1; i < watch.intervals[channel].size(); ++i) {
            TStatisticsWatch::RInterval const& interval = watch.intervals[channel].at(i);
            NS_Pandrel::RBscanBusinfoChannel const& info = interval.info;
            QCOMPARE(info.srx + info.erx + info.stx + info.etx, interval.counted);
            QVERIFY(info.srx > 0 && info.erx > 0);
            QCOMPARE(info.err, 0);
            // About a second at the 250 kbit/s both channels run at.
            QVERIFY2(qAbs(info.load - interval.bits * 100 / 250000) <= 1,
                     qPrintable(QStringLiteral("load %1 for %2 bits").arg(info.load).arg(interval.bits)));
            if (channel == 0)
                QVERIFY(info.load > 0);
        }
        TTopToolDocking::RChannelRow const& row = window->topToolDocking()->channelRow(channel);
        NS_Pandrel::RBscanBusinfoChannel const& last = watch.intervals[channel].last().info;
        QCOMPARE(row.rawpackCount->text(), QString::number(last.srx + last.erx + last.stx + last.etx));
        QCOMPARE(row.busload->text(), QString::number(last.load));
        QCOMPARE(row.errpackCount->text(), QString("0"));
    }
}

void TstDataFlowShell::channelNotInUse_data()
{
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("second");
    QTest::newRow("second not in use") << true << false;
    QTest::newRow("first not in use") << false << true;
    QTest::newRow("none in use") << false << false;
}

// A channel set "not using" in the panel delivers nothing to the trace; a
// start with none in use is refused with a message.
void TstDataFlowShell::channelNotInUse()
{
    QFETCH(bool, first);
    QFETCH(bool, second);
    auto window = traceWindow(kTwoChannels);
    bool const inUse[2] = {first, second};
    for (int channel = 0; channel < 2; ++channel) {
        QComboBox* brval = window->topToolDocking()->channelRow(channel).brval;
        if (!inUse[channel])
            brval->setCurrentIndex(brval->findData(0u));
    }
    TDataFlowViewdisplay* view = window->dataFlowView();
    gvx_dispatch_message(CMD_DEV_START, true);
    if (!first && !second) {
        QCOMPARE(testApp()->errors,
                 QStringList("no CAN channel is in use: choose a bit rate for at least one channel"));
        QVERIFY(!window->isDevStarted());
        return;
    }
    QVERIFY(testApp()->errors.isEmpty());
    QVERIFY(window->isDevStarted());
    // The busiest source of each channel sends every 10 or 50 ms.
    QTRY_VERIFY_WITH_TIMEOUT(view->lineCounter() >= 20, 5000);
    QTest::qWait(300);
    gvx_dispatch_message(CMD_DEV_STOP, true);
    QStringList const lines = linesOf(view);
    QCOMPARE(lines.filter(QRegularExpression(" Rx \\[ch:1,")).isEmpty(), !first);
    QCOMPARE(lines.filter(QRegularExpression(" Rx \\[ch:2,")).isEmpty(), !second);
}

void TstDataFlowShell::channelAtAnotherRate_data()
{
    QTest::addColumn<unsigned int>("hardware");
    QTest::addColumn<unsigned int>("first");
    QTest::addColumn<unsigned int>("second");
    QTest::addColumn<bool>("heardFirst");
    QTest::addColumn<bool>("heardSecond");
    QTest::newRow("CAN2 at 500 kbit/s") << kTwoChannels << 250000u << 500000u << true << false;
    QTest::newRow("CAN1 at 500 kbit/s") << kTwoChannels << 500000u << 250000u << false << true;
    QTest::newRow("CAN1 at 125 kbit/s") << kTwoChannels << 125000u << 250000u << false << true;
    QTest::newRow("Brastel-C1, CAN2 at 500 kbit/s") << 16u << 250000u << 500000u << true << false;
    QTest::newRow("Brastel-C1 has no CAN2") << 16u << 250000u << 250000u << true << false;
}

// The simulated bus runs at 250 kbit/s: a channel set to another rate, as
// a controller that cannot follow the bus, receives no frame, and so does
// the second channel of the one-channel "Brastel-C1", which no setting
// reaches; the other channel shows the bus's frames.
void TstDataFlowShell::channelAtAnotherRate()
{
    QFETCH(unsigned int, hardware);
    QFETCH(unsigned int, first);
    QFETCH(unsigned int, second);
    QFETCH(bool, heardFirst);
    QFETCH(bool, heardSecond);
    auto window = traceWindow(hardware);
    unsigned int const rates[2] = {first, second};
    for (int channel = 0; channel < 2; ++channel) {
        QComboBox* brval = window->topToolDocking()->channelRow(channel).brval;
        brval->setCurrentIndex(brval->findData(rates[channel]));
    }
    TDataFlowViewdisplay* view = window->dataFlowView();
    gvx_dispatch_message(CMD_DEV_START, true);
    QVERIFY(testApp()->errors.isEmpty());
    QVERIFY(window->isDevStarted());
    // The channel that hears the bus gets a frame every 10 or 50 ms.
    QTRY_VERIFY_WITH_TIMEOUT(view->lineCounter() >= 10, 5000);
    QTest::qWait(300);
    gvx_dispatch_message(CMD_DEV_STOP, true);
    QStringList const lines = linesOf(view);
    QCOMPARE(lines.filter(QRegularExpression(" Rx \\[ch:1,")).isEmpty(), !heardFirst);
    QCOMPARE(lines.filter(QRegularExpression(" Rx \\[ch:2,")).isEmpty(), !heardSecond);
}

MAINWND_TEST_MAIN(TstDataFlowShell, "tst_dataflowshell")
#include "tst_dataflowshell.moc"
