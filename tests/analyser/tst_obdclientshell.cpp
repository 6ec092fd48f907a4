// The OBD client in the analyser's main window: its launcher button and
// command, the record that outlives the view and its project section, and
// requests through the view to the simulated board's ECU, line by line.

#include "shell/commandids.h"
#include "shell/leftdocking.h"
#include "shell/mainwnd.h"
#include "shell/simbench.h"
#include "shell/textdisplay.h"
#include "shell/textdisplay_p.h"
#include "views/obdclientdata.h"
#include "views/obdclienttable.h"
#include "views/obdclientview.h"

#include <gvxclass/dispatch.h>
#include <gvxclass/pixmapbutton.h>
#include <wiskettsim/simboard.h>
#include <wiskettsim/simobdecu.h>

#include <QComboBox>
#include <QTemporaryDir>
#include <QtTest>

#include "mainwndfixture.h"

using namespace NS_Brastel;
using NS_Brastel::N_OBDClient::ROBDClientData;
using NS_Brastel::N_OBDClient::ROBDClientTask;
using NS_GvxClass::gvx_dispatch_message;
using NS_HardDriver::TSimObdEcu;

namespace {

QStringList textsOf(TOBDClientViewdisplay const* view)
{
    QStringList texts;
    NS_GvxClass::N_TextDisplay::TDrwDisplay const* surface = view->m_pTEMsghint->drwDisplay();
    static QRegularExpression const stamp(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d: "));
    for (int i = 0; i < surface->lineCount(); ++i)
        texts << surface->lineText(i).remove(stamp);
    return texts;
}

ROBDClientTask* task(int sid, QByteArray const& optval, bool functional = false, bool wanted = true)
{
    auto* out = new ROBDClientTask;
    out->sid = quint8(sid);
    out->optval = optval;
    out->usefid = functional;
    out->rspwant = wanted;
    return out;
}

// The ECU's answer to 01 00.
const QString kPid00 = QStringLiteral("actv response << rsp service = 41, option = 00 BE 1F A8 13 ");

} // namespace

class TstOBDClientShell : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TSimBench> m_bench;
    std::shared_ptr<TSimObdEcu> m_ecu;
    std::unique_ptr<TMainWnd> m_window;

    TOBDClientViewdisplay* view() const { return m_window->obdClientView(); }
    ROBDClientData* record() const { return m_window->obdClientData(); }

    // Sends the tasks at these list positions with one click and waits
    // until the message area holds `lines` lines more.
    QStringList send(QList<int> const& rows, int lines, int timeoutMs = 5000)
    {
        N_OBDClient::TTVdata* table = view()->m_pTVdata;
        table->selectionModel()->clear();
        for (int row : rows)
            table->selectionModel()->select(table->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        int const before = textsOf(view()).size();
        QTest::mouseClick(view()->m_pBNRequest, Qt::LeftButton);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(textsOf(view()).size() >= before + lines, timeoutMs); }();
        QTest::qWait(20); // nothing more comes
        return textsOf(view()).mid(before);
    }

    // The view open on a standard-identifier ECU set-up with these tasks.
    void openOn(QList<ROBDClientTask*> const& tasks, bool extended)
    {
        gvx_dispatch_message(CMD_VIEW_OBDCLIENT, true);
        QVERIFY(view());
        record()->format = extended;
        record()->hstid = extended ? m_ecu->physicalExt() : TSimObdEcu::PhysicalStd;
        record()->devid = extended ? m_ecu->responseExt() : TSimObdEcu::ResponseStd;
        delete view();
        qDeleteAll(record()->tsklist);
        record()->tsklist = tasks;
        gvx_dispatch_message(CMD_VIEW_OBDCLIENT, true);
        view()->m_pTVdata->header()->setSortIndicator(-1, Qt::AscendingOrder);
    }

    void start()
    {
        gvx_dispatch_message(CMD_DEV_START, true);
        QVERIFY(m_window->isDevStarted());
    }

private slots:
    void initTestCase()
    {
        m_bench = std::make_unique<TSimBench>(QStringLiteral(ZENDRIP_PATH));
        QVERIFY(m_bench->isPlugged());
        m_ecu = std::make_shared<TSimObdEcu>();
        m_bench->board()->setBusNode(m_ecu);
    }
    void cleanupTestCase() { m_bench.reset(); }
    void init()
    {
        resetTestApp();
        m_window = readyWindow();
    }
    void cleanup() { closeWindow(m_window); }

    void launcherButton();
    void recordOutlivesView();
    void projectSection_data();
    void projectSection();
    void dialogChannels_data();
    void dialogChannels();
    void refusals();
    void standardIdentifiers();
    void silence();
    void extendedIdentifiers();
    void stopMidRequest();
    void closedWithRequestsQueued();
};

void TstOBDClientShell::launcherButton()
{
    TLeftToolDocking* docking = m_window->leftToolDocking();
    QVERIFY(docking->m_pBNOBDClient->isVisibleTo(docking));
    QVERIFY(docking->label_obdclient->isVisibleTo(docking));
    QCOMPARE(docking->label_obdclient->text(), QString("OBD client"));
    QVERIFY(!record());
    QTest::mouseClick(docking->m_pBNOBDClient, Qt::LeftButton);
    TOBDClientViewdisplay* const first = view();
    QVERIFY(first);
    QVERIFY(record());
    QTest::qWait(50);
    QCOMPARE(m_window->getActiveChildFrame(), static_cast<NS_GvxClass::TChildFrame*>(first));
    // Its kind shows the oscilloscope's Data menu, as the launcher's does.
    QVERIFY(N_OBDClient::TCFrmMeta::getInst()->listOfMenu().contains(TMainWnd::menuOscRTVal()));
    QCOMPARE(first->m_pLEOptval->text(),
             QString("use channel = CAN1, request id  = 0x18DA00F1, dev rsp id  = 0x18DAF100, ex id"));
    QTest::mouseClick(docking->m_pBNOBDClient, Qt::LeftButton);
    QCOMPARE(view(), first);
}

void TstOBDClientShell::recordOutlivesView()
{
    gvx_dispatch_message(CMD_VIEW_OBDCLIENT, true);
    QTest::mouseClick(view()->m_pBNAdd, Qt::LeftButton);
    QTest::mouseClick(view()->m_pBNAdd, Qt::LeftButton);
    ROBDClientData* const data = record();
    delete view();
    QVERIFY(!view());
    QCOMPARE(record(), data);
    gvx_dispatch_message(CMD_VIEW_OBDCLIENT, true);
    QCOMPARE(view()->m_pTVdata->model()->rowCount(), 2);
    // A new project takes the record and the view with the work context.
    m_window->freeWorkContext();
    m_window->makeWorkContext();
    QVERIFY(!record());
    QVERIFY(!view());
}

void TstOBDClientShell::projectSection_data()
{
    QTest::addColumn<bool>("saved");
    QTest::newRow("with a record") << true;
    QTest::newRow("never opened") << false;
}

// A project holds the section exactly when the record exists; reading a
// project without it drops the record and its view.
void TstOBDClientShell::projectSection()
{
    QFETCH(bool, saved);
    QString const path = m_dir.filePath(QStringLiteral("obd%1/obd.vqz").arg(saved));
    if (saved) {
        gvx_dispatch_message(CMD_VIEW_OBDCLIENT, true);
        record()->channel = 1;
        record()->format = false;
        record()->hstid = 0x7E0;
        record()->devid = 0x7E8;
        record()->tsklist << task(0x09, QByteArray::fromHex("02")) << task(0x01, QByteArray(), true, false);
    }
    QVERIFY(m_window->saveConfig(path, false));
    QCOMPARE(readAll(path).contains("<obdclient"), saved);

    m_window->freeWorkContext();
    m_window->makeWorkContext();
    gvx_dispatch_message(CMD_VIEW_OBDCLIENT, true);
    record()->tsklist << task(0x22, QByteArray());
    QCOMPARE(m_window->loadConfig(path), TMainWnd::LOAD_OK);
    if (!saved) {
        QVERIFY(!record());
        QVERIFY(!view());
        return;
    }
    QCOMPARE(record()->channel, 1);
    QVERIFY(!record()->format);
    QCOMPARE(record()->hstid, 0x7E0u);
    QCOMPARE(record()->devid, 0x7E8u);
    // Read into the record there was: behind its task.
    QCOMPARE(record()->tsklist.size(), 3);
    QCOMPARE(record()->tsklist.at(1)->optval, QByteArray::fromHex("02"));
    QVERIFY(record()->tsklist.at(2)->optval.isEmpty());
    QVERIFY(record()->tsklist.at(2)->usefid);
    QVERIFY(!record()->tsklist.at(2)->rspwant);
}

void TstOBDClientShell::dialogChannels_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("shown");
    QTest::newRow("CAN2") << 1 << "CAN2";
    QTest::newRow("5: the last") << 5 << "CAN2";
    QTest::newRow("-1: the first") << -1 << "CAN1";
}

// The analyser's hardware has two CAN channels.
void TstOBDClientShell::dialogChannels()
{
    QFETCH(int, channel);
    gvx_dispatch_message(CMD_VIEW_OBDCLIENT, true);
    record()->channel = channel;
    N_OBDClient::TNetoptDialog dialog(record(), view());
    QCOMPARE(dialog.m_pCBChannel->count(), 2);
    QTEST(dialog.m_pCBChannel->currentText(), "shown");
}

// Both refusals, through the buttons a user sees.
void TstOBDClientShell::refusals()
{
    openOn({task(0x01, QByteArray::fromHex("00"))}, false);
    QTest::mouseClick(view()->m_pBNRequest, Qt::LeftButton);
    start();
    view()->m_pTVdata->selectionModel()->clear();
    QTest::mouseClick(view()->m_pBNRequest, Qt::LeftButton);
    QCOMPARE(testApp()->errors, (QStringList{"start device first!", "select the tsk first!"}));
    QVERIFY(textsOf(view()).isEmpty());
}

// 11-bit identifiers 0x7E0 / 0x7E8 and the functional 0x7DF: every kind of
// answer the ECU gives, in the order the lines come.
void TstOBDClientShell::standardIdentifiers()
{
    QString const vin = QString::fromLatin1(QByteArray("WSK0BD2SIM1234567").toHex(' ').toUpper());
    openOn({task(0x01, QByteArray::fromHex("00")), task(0x22, QByteArray::fromHex("F190")), task(0x04, QByteArray()),
            task(0x09, QByteArray::fromHex("02")), task(0x01, QByteArray::fromHex("00"), true),
            task(0x01, QByteArray::fromHex("00"), false, false), new ROBDClientTask,
            task(0x31, QByteArray::fromHex("0102030405060708090A"))},
           false);
    start();
    size_t const heard = m_ecu->requests().size();

    QCOMPARE(
        send({0, 1}, 7),
        (QStringList{"------ 1. request tsk ------", "physical id request, need devrsp",
                     "request >> service = 01, option = 00 ", kPid00, "physical id request, need devrsp",
                     "request >> service = 22, option = F1 90 ", "ntgv response << service = 22, ngtv code = 31"}));
    QList<QColor> colours;
    for (int i = 0; i < 7; ++i)
        colours << view()->m_pTEMsghint->drwDisplay()->lineColor(i);
    QColor const fore(38, 59, 83);
    QCOMPARE(colours, (QList<QColor>{fore, fore, Qt::magenta, Qt::blue, fore, Qt::magenta, Qt::red}));

    // "Response pending" first, then one positive line.
    QCOMPARE(send({2}, 4), (QStringList{"------ 2. request tsk ------", "physical id request, need devrsp",
                                        "request >> service = 04 ", "actv response << rsp service = 44"}));
    // A 20-byte answer in a first and two consecutive frames.
    QCOMPARE(send({3}, 4).value(3), "actv response << rsp service = 49, option = 02 01 " + vin + " ");
    QCOMPARE(send({4}, 4).mid(1),
             (QStringList{"function id request, need devrsp", "request >> service = 01, option = 00 ", kPid00}));
    QCOMPARE(send({5}, 4).value(3), QString("actv response << rsp service = 41, omit devrsp"));
    QCOMPARE(send({6}, 4).value(3),
             QString("actv response << rsp service = 41, option = 00 BE 1F A8 13 20 80 00 00 01 40 40 00 00 00 "));
    // An 11-byte request goes in a first and a consecutive frame.
    QCOMPARE(send({7}, 4).value(3), QString("ntgv response << service = 31, ngtv code = 11"));

    std::vector<TSimObdEcu::RRequest> const requests = m_ecu->requests();
    QCOMPARE(requests.size() - heard, size_t(8));
    QVERIFY(!requests.at(heard).functional);
    QVERIFY(requests.at(heard + 4).functional);
    QCOMPARE(requests.back().bytes.size(), size_t(11));
    QCOMPARE(view()->requestCounter(), 7);
}

// A request the ECU leaves unanswered (no PID of it supported) ends when
// the wait runs out.
void TstOBDClientShell::silence()
{
    openOn({task(0x01, QByteArray::fromHex("60"))}, false);
    start();
    QCOMPARE(send({0}, 4, 15000).value(3), QString("net data error, error code = 02"));
}

// 29-bit identifiers, physical and functional (0x18DB33F1).
void TstOBDClientShell::extendedIdentifiers()
{
    openOn({task(0x01, QByteArray::fromHex("00")), task(0x01, QByteArray::fromHex("00"), true)}, true);
    QCOMPARE(view()->m_pLEOptval->text(),
             QString("use channel = CAN1, request id  = 0x18DA00F1, dev rsp id  = 0x18DAF100, ex id"));
    start();
    size_t const heard = m_ecu->requests().size();
    QStringList const lines = send({0, 1}, 7);
    QCOMPARE(lines.value(3), kPid00);
    QCOMPARE(lines.value(4), QString("function id request, need devrsp"));
    QCOMPARE(lines.value(6), kPid00);
    std::vector<TSimObdEcu::RRequest> const requests = m_ecu->requests();
    QCOMPARE(requests.size() - heard, size_t(2));
    QVERIFY(requests.at(heard).extended && !requests.at(heard).functional);
    QVERIFY(requests.at(heard + 1).extended && requests.at(heard + 1).functional);
}

// "dev stop" while a request waits for its answer ends it with the
// machine's cancel code; after "dev start" a request works again.
void TstOBDClientShell::stopMidRequest()
{
    openOn({task(0x01, QByteArray::fromHex("60")), task(0x01, QByteArray::fromHex("00"))}, false);
    start();
    send({0}, 3);
    gvx_dispatch_message(CMD_DEV_STOP, true);
    QCOMPARE(textsOf(view()).last(), QString("net data error, error code = 01"));
    start();
    QCOMPARE(send({1}, 4).value(3), kPid00);
}

// Closing the view while requests run and wait: no line for them after the
// close, and a view opened again starts empty.
void TstOBDClientShell::closedWithRequestsQueued()
{
    openOn({task(0x01, QByteArray::fromHex("60")), task(0x01, QByteArray::fromHex("00")), task(0x04, QByteArray())},
           false);
    start();
    send({0, 1, 2}, 3);
    ROBDClientData* const data = record();
    delete view();
    QTest::qWait(100);
    gvx_dispatch_message(CMD_DEV_STOP, true);
    gvx_dispatch_message(CMD_VIEW_OBDCLIENT, true);
    QCOMPARE(record(), data);
    QVERIFY(textsOf(view()).isEmpty());
    QTest::qWait(100);
    QVERIFY(textsOf(view()).isEmpty());
}

MAINWND_TEST_MAIN(TstOBDClientShell, "tst_obdclientshell")
#include "tst_obdclientshell.moc"
