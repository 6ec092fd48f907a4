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
#include "views/dataflowoption.h"
#include "views/dataflowview.h"

#include <bexwall/canidkey.h>
#include <gvxclass/dispatch.h>
#include <quillon/msgobj.h>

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

// A window past its ready step with the trace opened by its command.
std::unique_ptr<TMainWnd> traceWindow()
{
    auto window = readyWindow();
    gvx_dispatch_message(CMD_VIEW_DATAFLOW, true);
    return window;
}

quint64 keyOf(quint32 id, int channel)
{
    return NS_CANDriver::formatCANidWithDrctAndChannelAndType(id, id > 0x7FF, unsigned(channel),
                                                              NS_Pandrel::CANMSG_DRCT_RX);
}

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
    void init()
    {
        QDir(QFileInfo(TMainWnd::defaultConfigPath()).absolutePath()).removeRecursively();
        resetTestApp();
    }

    void showOnceAndAgain();
    void launcherButton();
    void addToFlowview_data();
    void addToFlowview();
    void projectSection();
    void liveTraffic();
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

void TstDataFlowShell::launcherButton()
{
    auto window = readyWindow();
    QVERIFY(!window->dataFlowView());
    QTest::mouseClick(window->leftToolDocking()->m_pBNFlwView, Qt::LeftButton);
    TDataFlowViewdisplay* view = window->dataFlowView();
    QVERIFY(view);
    QTest::mouseClick(window->leftToolDocking()->m_pBNFlwView, Qt::LeftButton);
    QCOMPARE(window->dataFlowView(), view);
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

// "dev start" on the simulated board: the open trace starts with its
// banner and shows the board's frames; "dev stop" closes it.
void TstDataFlowShell::liveTraffic()
{
    auto window = traceWindow();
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

MAINWND_TEST_MAIN(TstDataFlowShell, "tst_dataflowshell")
#include "tst_dataflowshell.moc"
