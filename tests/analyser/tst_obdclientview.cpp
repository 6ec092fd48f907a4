// The OBD client view: its summary line, the lines of each request and of
// each way a request ends, the refusals, the message area, and its life as
// a listener of the requests it sends (on the virtual adapter, where no
// device answers).

#include "shell/devcontrol.h"
#include "shell/textdisplay.h"
#include "shell/textdisplay_p.h"
#include "views/obdclientdata.h"
#include "views/obdclienttable.h"
#include "views/obdclientview.h"

#include <bexwall/cfgdata.h>
#include <bexwall/commng.h>
#include <gvxclass/application.h>
#include <gvxclass/pixmapbutton.h>

#include <QDialog>
#include <QLineEdit>
#include <QtTest>

#include "../framework/modalhelper.h"
#include "msgcatcher.h"

using namespace NS_Brastel;
using NS_Brastel::N_OBDClient::ROBDClientData;
using NS_Brastel::N_OBDClient::ROBDClientTask;
using NS_Pandrel::RObdApppack;

namespace {

// One line of the message area as the tests compare it: the text with its time stamp stripped, and
// the colour it was drawn in.
struct RLine
{
    QString text;
    QColor color;
};

// The lines of the message area without their time stamps.
QList<RLine> linesOf(TOBDClientViewdisplay const& view)
{
    QList<RLine> lines;
    NS_GvxClass::N_TextDisplay::TDrwDisplay const* surface = view.m_pTEMsghint->drwDisplay();
    // The stamp is two digits, a dot, two digits, a dot, two digits, a colon and a space at the
    // start, so "12.34.56: request >> service = 01 " becomes "request >> service = 01 ".
    static QRegularExpression const stamp(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d: "));
    for (int i = 0; i < surface->lineCount(); ++i) {
        QString text = surface->lineText(i);
        // A line drawn without a stamp gets this marker in front, so its text no longer equals any
        // expected line and the comparison shows the missing stamp instead of passing.
        if (!text.contains(stamp))
            text.prepend(QStringLiteral("NO TIME STAMP "));
        // The pattern is anchored at the start, so a marked line keeps its marker and only a
        // leading stamp is removed.
        lines.append({text.remove(stamp), surface->lineColor(i)});
    }
    return lines;
}

// Texts alone, in display order, for comparing the whole area against a QStringList.
QStringList textsOf(TOBDClientViewdisplay const& view)
{
    QStringList texts;
    for (RLine const& line : linesOf(view))
        texts << line.text;
    return texts;
}

// A configuration from a default application profile, which the benches below use as the virtual
// adapter on which no device answers.
NS_CANDriver::RCfgData virtualCfg()
{
    return NS_CANDriver::RCfgData{NS_CANDriver::RAppProfile{}};
}

// The colour of ordinary lines such as the numbered separator and the request's first line, as
// opposed to magenta, blue or red lines.
const QColor kForeground(38, 59, 83);

// A view bound to a record with `tasks` default tasks (service ids 1, 2,
// ...) and a device control on the virtual adapter.
struct RBench
{
    // Row r of the table holds service id r + 1; with three tasks, rows 0, 1 and 2 send services
    // 01, 02 and 03.
    explicit RBench(int tasks)
    {
        for (int i = 1; i <= tasks; ++i) {
            auto* task = new ROBDClientTask;
            task->sid = quint8(i);
            data.tsklist << task;
        }
        // The communication manager is configured before the view exists, so the view is never
        // bound to an unconfigured control.
        control.comMng()->config(virtualCfg());
        // The view gets the slot's address and empties the slot when it is destroyed, which the
        // closing test checks; the slot is filled only after construction.
        view = new TOBDClientViewdisplay(&slot, nullptr);
        slot = view;
        // Binding hands over the record and the control; from then on the table shows the record's
        // tasks.
        view->bind(&data, &control);
    }
    ~RBench()
    {
        // The view goes before the device stops, so the stop's cancellations reach no view; when a
        // test has already deleted the view and set it to null, this delete does nothing.
        delete view;
        control.devinav();
    }
    // Clears any earlier selection, then selects whole rows in the given order, which is the order
    // the view sends them; an empty list leaves nothing selected.
    void select(QList<int> const& rows)
    {
        N_OBDClient::TTVdata* table = view->m_pTVdata;
        table->selectionModel()->clear();
        for (int row : rows)
            table->selectionModel()->select(table->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    ROBDClientData data;
    TDevControl control{nullptr};
    // Holds the view while it lives and is set back to null by the view's destruction.
    NS_GvxClass::TChildFrame* slot = nullptr;
    TOBDClientViewdisplay* view = nullptr;
};

} // namespace

class TstOBDClientView : public QObject
{
    Q_OBJECT

    TMsgCatcher* m_msg = nullptr;

private slots:
    // A fresh catcher before every test, so each test's error list starts empty; the last one is
    // freed in cleanupTestCase.
    void init()
    {
        delete m_msg;
        m_msg = new TMsgCatcher;
    }
    void cleanupTestCase() { delete m_msg; }

    void form();
    void summary_data();
    void summary();
    void requestLines_data();
    void requestLines();
    void resultLines_data();
    void resultLines();
    void refusals_data();
    void refusals();
    void idsBeyondFormat_data();
    void idsBeyondFormat();
    void sendNumbersAndQueues();
    void clearMessages();
    void optionsDialogRefreshes();
    void closedWithRequestsQueued();
};

void TstOBDClientView::form()
{
    RBench bench(1);
    TOBDClientViewdisplay& view = *bench.view;
    QCOMPARE(view.windowTitle(), QString("obd client"));
    QVERIFY(!view.m_pLEOptval->isEnabled());
    QVERIFY(view.m_pLEOptval->font().bold());
    QVERIFY(!view.m_pLEMsghint->isEnabled());
    // The message area keeps at most 4096 lines.
    QCOMPARE(view.m_pTEMsghint->drwDisplay()->capacity(), 4096);
    QCOMPARE(view.m_pBNAdd->size(), QSize(24, 24));
    // The add button adds to the record's list.
    QTest::mouseClick(view.m_pBNAdd, Qt::LeftButton);
    // The bench started with one task, so one click of the add button makes two.
    QCOMPARE(bench.data.tsklist.size(), 2);
}

// The shown channel is index + 1 (3 gives CAN4); extended format prints both ids as eight hex
// digits (0x7E0 as 0x000007E0, 0x1 as 0x00000001) and ends in "ex id", while standard format
// prints them unpadded and ends in "st id".
void TstOBDClientView::summary_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<quint32>("hstid");
    QTest::addColumn<quint32>("devid");
    QTest::addColumn<bool>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("defaults") << 0 << 0x18DA00F1u << 0x18DAF100u << true
                              << "use channel = CAN1, request id  = 0x18DA00F1, dev rsp id  = 0x18DAF100, ex id";
    QTest::newRow("standard on CAN2") << 1 << 0x7E0u << 0x7E8u << false
                                      << "use channel = CAN2, request id  = 0x7E0, dev rsp id  = 0x7E8, st id";
    QTest::newRow("short extended") << 3 << 0x7E0u << 0x1u << true
                                    << "use channel = CAN4, request id  = 0x000007E0, dev rsp id  = 0x00000001, ex id";
}

void TstOBDClientView::summary()
{
    RBench bench(0);
    QFETCH(int, channel);
    QFETCH(quint32, hstid);
    QFETCH(quint32, devid);
    QFETCH(bool, format);
    bench.data.channel = channel;
    bench.data.hstid = hstid;
    bench.data.devid = devid;
    bench.data.format = format;
    // The record's fields were changed directly, so the summary is only rebuilt on this explicit
    // call.
    bench.view->refreshOptval();
    QTEST(bench.view->m_pLEOptval->text(), "text");
}

// Functional and wanted choose the wording of the first line; option bytes follow as spaced hex
// with a trailing space, and without data the line ends after the service.
void TstOBDClientView::requestLines_data()
{
    QTest::addColumn<bool>("functional");
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<int>("sid");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("physical, with options")
        << false << true << 0x01 << QByteArray::fromHex("00BE")
        << QStringList{"physical id request, need devrsp", "request >> service = 01, option = 00 BE "};
    QTest::newRow("functional, no answer, no options")
        << true << false << 0x0A << QByteArray()
        << QStringList{"function id request, do not need devrsp", "request >> service = 0A "};
}

void TstOBDClientView::requestLines()
{
    QFETCH(bool, functional);
    QFETCH(bool, wanted);
    QFETCH(int, sid);
    QFETCH(QByteArray, data);
    RBench bench(0);
    RObdApppack pack;
    pack.functional = functional;
    pack.waitResponse = wanted;
    pack.sid = quint8(sid);
    pack.data = data;
    bench.view->notifyObdPhsRequest(&pack);
    // The expected texts hold only the two request lines, and the hint below still ends with the
    // second one, so this message neither adds a line nor replaces the hint.
    bench.view->notifyObdMessage(QStringLiteral("start to request"));
    QTEST(textsOf(*bench.view), "texts");
    QList<RLine> const lines = linesOf(*bench.view);
    QCOMPARE(lines.at(0).color, kForeground);
    QCOMPARE(lines.at(1).color, QColor(Qt::magenta));
    QVERIFY(bench.view->m_pLEMsghint->text().endsWith(lines.at(1).text));
}

// Result 0 is positive and blue, with the response service being sid + 0x40 (01 gives 41, 04 gives
// 44); a positive result means a negative response, red, with bit 6 cleared from the shown service
// (61 gives 21) and the code in hex; a negative result is a net error whose code is its two-digit
// magnitude (-2 gives 02).
void TstOBDClientView::resultLines_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("sid");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QColor const blue(Qt::blue);
    QColor const red(Qt::red);
    QTest::newRow("positive with data") << 0 << 0x01 << QByteArray::fromHex("00BE1FA813") << true
                                        << "actv response << rsp service = 41, option = 00 BE 1F A8 13 " << blue;
    QTest::newRow("positive, empty") << 0 << 0x04 << QByteArray() << true << "actv response << rsp service = 44"
                                     << blue;
    QTest::newRow("no answer wanted") << 0 << 0x01 << QByteArray() << false
                                      << "actv response << rsp service = 41, omit devrsp" << blue;
    QTest::newRow("negative 0x31") << 0x31 << 0x22 << QByteArray() << true
                                   << "ntgv response << service = 22, ngtv code = 31" << red;
    QTest::newRow("negative, sid with bit 6")
        << 0x11 << 0x61 << QByteArray() << true << "ntgv response << service = 21, ngtv code = 11" << red;
    QTest::newRow("no answer in time (-2)")
        << -2 << 0x01 << QByteArray() << true << "net data error, error code = 02" << red;
    QTest::newRow("cancelled at start or stop (-1)")
        << -1 << 0x01 << QByteArray() << true << "net data error, error code = 01" << red;
    QTest::newRow("too long (-3)") << -3 << 0x01 << QByteArray() << true << "net data error, error code = 03" << red;
    QTest::newRow("flow control abort (-7)")
        << -7 << 0x01 << QByteArray() << true << "net data error, error code = 07" << red;
}

void TstOBDClientView::resultLines()
{
    QFETCH(int, result);
    QFETCH(int, sid);
    QFETCH(QByteArray, data);
    QFETCH(bool, wanted);
    RBench bench(0);
    RObdApppack pack;
    pack.sid = quint8(sid);
    pack.data = data;
    pack.waitResponse = wanted;
    bench.view->notifyObdFinished(result, &pack);
    QList<RLine> const lines = linesOf(*bench.view);
    // Each finish writes exactly one line, whatever its kind.
    QCOMPARE(lines.size(), 1);
    QTEST(lines.at(0).text, "text");
    QTEST(lines.at(0).color, "color");
}

void TstOBDClientView::refusals_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("message");
    // A stopped device is refused first, even when a task is selected.
    QTest::newRow("stopped, none selected") << false << QList<int>{} << "start device first!";
    QTest::newRow("stopped, one selected") << false << QList<int>{0} << "start device first!";
    QTest::newRow("started, none selected") << true << QList<int>{} << "select the tsk first!";
}

// The send button refuses: nothing queued, no line, the count kept.
void TstOBDClientView::refusals()
{
    QFETCH(bool, started);
    QFETCH(QList<int>, selected);
    RBench bench(2);
    if (started)
        QVERIFY(bench.control.devactv(nullptr));
    bench.select(selected);
    QTest::mouseClick(bench.view->m_pBNRequest, Qt::LeftButton);
    // value(0) yields an empty string when nothing was reported, so a silent send fails the
    // comparison instead of reading past the list.
    QTEST(m_msg->errors.value(0), "message");
    QCOMPARE(m_msg->errors.size(), 1);
    QVERIFY(textsOf(*bench.view).isEmpty());
    QCOMPARE(bench.view->requestCounter(), 0);
}

void TstOBDClientView::idsBeyondFormat_data()
{
    QTest::addColumn<bool>("format");
    QTest::addColumn<quint32>("hstid");
    QTest::addColumn<quint32>("devid");
    QTest::addColumn<QString>("message");
    // The standard-format limit is 2047, so 0x800 (2048) is the first response id refused; the
    // extended limit is 536870911, which 0x20000000 passes by one.
    QTest::newRow("extended request id, standard format") << false << 0x18DA00F1u << 0x7E8u << "Data must be 0~2047!";
    QTest::newRow("extended response id, standard format") << false << 0x7E0u << 0x800u << "Data must be 0~2047!";
    QTest::newRow("past 29 bits") << true << 0x20000000u << 0x18DAF100u << "Data must be 0~536870911!";
}

// Identifiers a project file brought that do not fit their format are
// refused as the dialog refuses them, before anything goes out.
void TstOBDClientView::idsBeyondFormat()
{
    QFETCH(bool, format);
    QFETCH(quint32, hstid);
    QFETCH(quint32, devid);
    RBench bench(1);
    bench.data.format = format;
    bench.data.hstid = hstid;
    bench.data.devid = devid;
    // The device runs and a row is selected, so the identifier check is the only thing left that
    // can refuse.
    QVERIFY(bench.control.devactv(nullptr));
    bench.select({0});
    QTest::mouseClick(bench.view->m_pBNRequest, Qt::LeftButton);
    QTEST(m_msg->errors.value(0), "message");
    QVERIFY(textsOf(*bench.view).isEmpty());
    QCOMPARE(bench.view->requestCounter(), 0);
}

// One send of two tasks: one numbered separator, the first request at once,
// the second queued behind it; stopping the device ends both (with the
// machine's cancel code) and the next send is numbered 2.
void TstOBDClientView::sendNumbersAndQueues()
{
    RBench bench(3);
    bench.data.format = false;
    bench.data.hstid = 0x7E0;
    bench.data.devid = 0x7E8;
    QVERIFY(bench.control.devactv(nullptr));
    // Row 2 (service 03) goes out first and gets lines; row 0 (service 01) waits in the queue and
    // writes nothing yet.
    bench.select({2, 0});
    QTest::mouseClick(bench.view->m_pBNRequest, Qt::LeftButton);
    QVERIFY(m_msg->errors.isEmpty());
    QCOMPARE(textsOf(*bench.view), (QStringList{"------ 1. request tsk ------", "physical id request, need devrsp",
                                                "request >> service = 03, option = 00 20 40 "}));
    QCOMPARE(linesOf(*bench.view).at(0).color, kForeground);
    // Stopping ends both the running and the queued request, each with error code 01, after the
    // three lines of the send.
    bench.control.comMng()->devinav();
    QStringList texts = textsOf(*bench.view);
    QCOMPARE(texts.mid(3), (QStringList{"net data error, error code = 01", "net data error, error code = 01"}));

    QVERIFY(bench.control.devactv(nullptr));
    bench.select({1});
    QTest::mouseClick(bench.view->m_pBNRequest, Qt::LeftButton);
    texts = textsOf(*bench.view);
    // The first five lines are the earlier send's three lines and the two cancellations; the
    // separator number continues at 2.
    QCOMPARE(texts.mid(5), (QStringList{"------ 2. request tsk ------", "physical id request, need devrsp",
                                        "request >> service = 02, option = 00 20 40 "}));
    QCOMPARE(bench.view->requestCounter(), 2);
}

void TstOBDClientView::clearMessages()
{
    RBench bench(1);
    QVERIFY(bench.control.devactv(nullptr));
    bench.select({0});
    QTest::mouseClick(bench.view->m_pBNRequest, Qt::LeftButton);
    QVERIFY(!bench.view->m_pLEMsghint->text().isEmpty());
    // Clearing empties the area and the hint and resets the counter, so the next send is numbered
    // 1 again.
    QTest::mouseClick(bench.view->m_pBNClearMsghint, Qt::LeftButton);
    QVERIFY(bench.view->m_pLEMsghint->text().isEmpty());
    QVERIFY(textsOf(*bench.view).isEmpty());
    QCOMPARE(bench.view->requestCounter(), 0);
    bench.control.comMng()->devinav();
    QVERIFY(bench.control.devactv(nullptr));
    bench.select({0});
    QTest::mouseClick(bench.view->m_pBNRequest, Qt::LeftButton);
    QCOMPARE(textsOf(*bench.view).value(1), QString("------ 1. request tsk ------"));
}

// Cancelled or not, the dialog is followed by a fresh summary.
void TstOBDClientView::optionsDialogRefreshes()
{
    RBench bench(0);
    bench.data.channel = 1;
    onNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    QTest::mouseClick(bench.view->m_pBNOptval, Qt::LeftButton);
    // The cancelled dialog still leads to a summary built from the record, where channel 1 shows
    // as CAN2.
    QVERIFY(bench.view->m_pLEOptval->text().startsWith("use channel = CAN2,"));
    onNextModal([](QWidget* widget) {
        auto* dialog = qobject_cast<N_OBDClient::TNetoptDialog*>(widget);
        QVERIFY(dialog);
        // Format index 0 is the standard format, which the expected summary shows as "st id" with
        // unpadded ids.
        dialog->m_pCBFormat->setCurrentIndex(0);
        dialog->m_pLEHstAddr->setText("0x7E0");
        dialog->m_pLEDevAddr->setText("0x7E8");
        dialog->accept();
    });
    QTest::mouseClick(bench.view->m_pBNOptval, Qt::LeftButton);
    QCOMPARE(bench.view->m_pLEOptval->text(),
             QString("use channel = CAN2, request id  = 0x7E0, dev rsp id  = 0x7E8, st id"));
}

// A view closed with requests running and queued withdraws them: the
// stop reaches no deleted view, and the slot is emptied.
void TstOBDClientView::closedWithRequestsQueued()
{
    RBench bench(3);
    QVERIFY(bench.control.devactv(nullptr));
    bench.select({0, 1, 2});
    QTest::mouseClick(bench.view->m_pBNRequest, Qt::LeftButton);
    // The separator, the mode line and the first request's line; the other two requests are still
    // queued and have no lines.
    QCOMPARE(textsOf(*bench.view).size(), 3);
    delete bench.view;
    bench.view = nullptr;
    QVERIFY(!bench.slot);
    // Pending events run while the view is gone, before the device is stopped.
    QTest::qWait(50);
    // This stop cancels the running and the queued requests after the view is deleted; the test
    // passes only if those cancellations reach no deleted view.
    bench.control.devinav();

    // A new view on the same record starts with an empty message area.
    bench.view = new TOBDClientViewdisplay(&bench.slot, nullptr);
    bench.view->bind(&bench.data, &bench.control);
    // The record outlived the view, so the new table shows the same three tasks.
    QCOMPARE(bench.view->m_pTVdata->model()->rowCount(), 3);
    QVERIFY(textsOf(*bench.view).isEmpty());
}

QTEST_MAIN(TstOBDClientView)
#include "tst_obdclientview.moc"
