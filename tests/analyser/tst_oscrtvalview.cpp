// The real-time oscilloscope view and the CAN-database view in the
// analyser's main window, on the simulated board: reception forwarded to
// the oscilloscope control, sampling that stops with the view and resumes
// with a new one, the Data menu's commands, and the database view's save
// and its refresh after an import.

#include "shell/commandids.h"
#include "shell/devcontrol.h"
#include "shell/leftdocking.h"
#include "shell/mainwnd.h"
#include "shell/simbench.h"
#include "views/candbview.h"
#include "views/oscrtvalcontrol.h"
#include "views/oscrtvalview.h"

#include <bexwall/apvdetail.h>
#include <bexwall/candataid.h>
#include <bexwall/candbeditview.h>
#include <bexwall/poolphyval.h>
#include <gvxclass/action.h>
#include <gvxclass/dispatch.h>
#include <gvxclass/oscdata.h>
#include <pandrel/bscaninfo.h>

#include <QAbstractItemView>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "debianpython.h"
#include "mainwndfixture.h"

using namespace NS_Brastel;
using NS_GvxClass::gvx_dispatch_message;

namespace {

// The board's frame 0x120 on the first channel carries a counter.
const QByteArray kDbc = "VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_: ECU\n\n"
                        "BO_ 288 Counter: 8 ECU\n"
                        " SG_ Low : 0|8@1+ (1,0) [0|255] \"\" ECU\n";

} // namespace

class TstOscRTValView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TSimBench> m_bench;
    std::unique_ptr<TMainWnd> m_window;

    TOscRTValViewdisplay* view() const { return m_window->oscRTValView(); }
    NS_GvxClass::TOscData* data() const { return m_window->oscControl()->getOscData(); }

    // The project database knows the counter; the control plots it.
    void plotCounter()
    {
        QString const dbc = m_dir.filePath(QStringLiteral("board.dbc"));
        writeAll(dbc, kDbc);
        m_window->devControl()->loadAutoFormat(dbc);
        NS_CANDriver::TCANdataID const* message = m_window->devControl()->poolPhyvalDetail()->findByCANid(0x120, false);
        QVERIFY(message);
        auto* item = new NS_CANDriver::TApvDetail(message->at(0), message, 0, NS_Pandrel::CANMSG_DRCT_RX, true);
        NS_GvxClass::gvx_dispatch_message_ext(item, CMD_ADD_TO_OSCRTVAL);
        QCOMPARE(data()->curves().size(), 1);
    }

    // Samples taken during `ms` of traffic.
    int sampledDuring(int ms)
    {
        int const before = data()->count();
        QTest::qWait(ms);
        return data()->count() - before;
    }

private slots:
    void initTestCase()
    {
        m_bench = std::make_unique<TSimBench>(QStringLiteral(ZENDRIP_PATH));
        QVERIFY(m_bench->isPlugged());
    }
    void cleanupTestCase() { m_bench.reset(); }
    void init()
    {
        resetTestApp();
        m_window = readyWindow();
    }
    void cleanup() { closeWindow(m_window); }

    // "curve" and "can db" open their views once each.
    void launcherButtons()
    {
        TLeftToolDocking* docking = m_window->leftToolDocking();
        QVERIFY(docking->m_pBNLumacet->isVisibleTo(docking));
        QVERIFY(docking->m_pBNCANdb->isVisibleTo(docking));
        QTest::mouseClick(docking->m_pBNLumacet, Qt::LeftButton);
        TOscRTValViewdisplay* const osc = view();
        QVERIFY(osc);
        QCOMPARE(osc->windowTitle(), QStringLiteral("oscillo scope"));
        QTest::mouseClick(docking->m_pBNLumacet, Qt::LeftButton);
        QCOMPARE(view(), osc);
        QTest::mouseClick(docking->m_pBNCANdb, Qt::LeftButton);
        TCANdbViewdisplay* const candb = m_window->candbView();
        QVERIFY(candb);
        QCOMPARE(candb->windowTitle(), QStringLiteral("CAN db edit"));
        QTest::mouseClick(docking->m_pBNCANdb, Qt::LeftButton);
        QCOMPARE(m_window->candbView(), candb);
    }

    // 10152 opens the oscilloscope view when it is closed, then the control
    // takes the item.
    void addOpensTheView()
    {
        QVERIFY(!view());
        plotCounter();
        QVERIFY(view());
    }

    // Each observer call reaches the control: sampling runs between the
    // start and the end of a reception, a message of a plotted key while
    // the device runs adds one sample.
    void forwards()
    {
        plotCounter();
        view()->initRecv();
        QVERIFY(data()->shouldActAsWorking());
        view()->tmntRecv(nullptr);
        QVERIFY(!data()->shouldActAsWorking());
        gvx_dispatch_message(CMD_DEV_START, true);
        QVERIFY(m_window->isDevStarted());
        QTRY_VERIFY(data()->shouldActAsWorking());
        NS_Pandrel::TAppcanRawpack message;
        message.id = 0x120;
        message.extended = false;
        message.channel = 0;
        message.data = QByteArray::fromHex("2a00000000000000");
        message.timestamp = 1000;
        int const before = data()->count();
        view()->retvRecv(message);
        QCOMPARE(data()->count(), before + 1);
        QCOMPARE(data()->curves().first()->oneval(data()->count() - 1).value, 42.0);
        NS_Pandrel::RBscanBusinfoChannel info;
        NS_Pandrel::TBscanRawpack const summary(info, NS_Pandrel::BUSINFO_FORMAT_SUMMARY);
        view()->notifyBscanBusinfo(info, summary, summary); // no item on the bus identifiers
        QCOMPARE(data()->count(), before + 1);
    }

    // Closing the view while the device runs stops sampling; a new view
    // resumes at once; the items stay with the control.
    void closeStopsReopenResumes()
    {
        plotCounter();
        gvx_dispatch_message(CMD_DEV_START, true);
        QVERIFY(m_window->isDevStarted());
        QTRY_VERIFY_WITH_TIMEOUT(data()->count() > 2, 5000);
        delete view();
        QVERIFY(!data()->shouldActAsWorking());
        QCOMPARE(sampledDuring(600), 0);
        QCOMPARE(data()->curves().size(), 1);
        gvx_dispatch_message(CMD_VIEW_OSCRTVAL, true);
        QTRY_VERIFY(data()->shouldActAsWorking());
        QTRY_VERIFY_WITH_TIMEOUT(sampledDuring(300) > 0, 5000);
    }

    void dataCommands_data()
    {
        QTest::addColumn<unsigned int>("id");
        QTest::addColumn<QString>("effect");
        QTest::newRow("adjust item") << unsigned(CMD_OSC_ADJUST_ITEM) << "dialog";
        QTest::newRow("add item") << unsigned(CMD_OSC_ADD_ITEM) << "dialog";
        QTest::newRow("fresh way") << unsigned(CMD_OSC_FRESH_WAY) << "dialog";
        QTest::newRow("auto color") << unsigned(CMD_OSC_AUTO_COLOR) << "colour";
        QTest::newRow("diff axis y") << unsigned(CMD_OSC_DIFF_AXIS_Y) << "range";
        QTest::newRow("expand axis y") << unsigned(CMD_OSC_EXPAND_AXIS_Y) << "range";
        QTest::newRow("clear") << unsigned(CMD_OSC_CLEAR) << "clear";
    }

    // Each Data command, enabled whether or not the device runs, reaches
    // the canvas or the control.
    void dataCommands()
    {
        QFETCH(unsigned int, id);
        QFETCH(QString, effect);
        plotCounter();
        QTest::qWait(20);
        QCOMPARE(m_window->getActiveChildFrame(), static_cast<NS_GvxClass::TChildFrame*>(view()));
        QVERIFY(enabled(*m_window, id));
        gvx_dispatch_message(CMD_DEV_START, true);
        QTRY_VERIFY_WITH_TIMEOUT(data()->count() > 2, 5000);
        gvx_dispatch_message(CMD_DEV_STOP, true);
        auto* curve = data()->curves().first();
        curve->color = QColor(1, 2, 3);
        // A range far from the sampled values, so that a range command
        // shows by changing it.
        curve->min = -1000.0;
        curve->max = 1000.0;
        bool dialog = false;
        if (effect == QLatin1String("dialog")) {
            onNextModal([&dialog](QWidget* widget) {
                dialog = true;
                static_cast<QDialog*>(widget)->reject();
            });
        }
        gvx_dispatch_message(id, true);
        if (effect == QLatin1String("dialog"))
            QVERIFY(dialog);
        else if (effect == QLatin1String("colour"))
            QVERIFY(curve->color != QColor(1, 2, 3));
        else if (effect == QLatin1String("range"))
            QVERIFY(curve->max < 1000.0 && curve->min > -1000.0 && curve->max >= curve->runningMax &&
                    curve->min <= curve->runningMin);
        else
            QCOMPARE(data()->count(), 0);
        QCOMPARE(data()->curves().size(), 1);

        gvx_dispatch_message(CMD_DEV_START, true);
        QVERIFY(m_window->isDevStarted());
        QVERIFY(enabled(*m_window, id));
    }

    // "save candb as" only with the database view active; a cancelled save
    // writes nothing, a chosen ".dbc" holds the project's messages (read
    // back by canmatrix when it is there).
    void saveCandbAs()
    {
        QTemporaryDir dir;
        QString const dbc = dir.filePath(QStringLiteral("project.dbc"));
        writeAll(dbc, kDbc);
        m_window->devControl()->loadAutoFormat(dbc);
        // The file's node is not kept: the import says so.
        QCOMPARE(testApp()->infos.size(), 1);
        QVERIFY(testApp()->infos.takeFirst().contains(QStringLiteral("the file names 1 node(s)")));
        QVERIFY(!enabled(*m_window, CMD_SAVE_CANDB_AS));
        QVERIFY(!enabled(*m_window, CMD_SYNC_SAVE_CANDB));
        gvx_dispatch_message(CMD_VIEW_CANDB, true);
        QTest::qWait(20);
        QVERIFY(enabled(*m_window, CMD_SAVE_CANDB_AS));
        QVERIFY(enabled(*m_window, CMD_SYNC_SAVE_CANDB));

        QString const target = dir.filePath(QStringLiteral("saved as.dbc"));
        chooseInDialog(QString());
        gvx_dispatch_message(CMD_SAVE_CANDB_AS, true);
        QVERIFY(!QFile::exists(target));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("project.dbc")});

        // The DBC writer asks for the messages' order.
        onEachModal({[target](QWidget* widget) { chooseFile(widget, target); },
                     [](QWidget* widget) { static_cast<QDialog*>(widget)->accept(); }});
        gvx_dispatch_message(CMD_SAVE_CANDB_AS, true);
        QVERIFY(QFile::exists(target));
        QCOMPARE(testApp()->errors, QStringList());

        // The sync command still reaches the main window.
        gvx_dispatch_message(CMD_SYNC_SAVE_CANDB, true);
        QCOMPARE(testApp()->infos, QStringList{QStringLiteral("db has sync to config")});

        if (python().isEmpty())
            QSKIP("python3 is not installed");
        QProcess reader;
        reader.start(python(), {QStringLiteral("-c"),
                                QStringLiteral("import sys\n"
                                               "try:\n"
                                               "    import canmatrix.formats\n"
                                               "except ImportError:\n"
                                               "    print('missing'); sys.exit(0)\n"
                                               "db = canmatrix.formats.loadp_flat(sys.argv[1], import_type='dbc')\n"
                                               "for f in db.frames:\n"
                                               "    print(f.arbitration_id.id, f.name, "
                                               "','.join(s.name for s in f.signals))\n"),
                                target});
        QVERIFY(reader.waitForFinished(60000));
        QString const output = QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
        if (output == QLatin1String("missing"))
            QSKIP("python3-canmatrix is not installed");
        QCOMPARE(reader.exitCode(), 0);
        QCOMPARE(output, QStringLiteral("288 Counter Low"));
    }

    // After an import the open database view shows the new database.
    void syncAfterImport()
    {
        gvx_dispatch_message(CMD_VIEW_CANDB, true);
        TCANdbViewdisplay* candb = m_window->candbView();
        QCOMPARE(candb->editView()->m_pLVCANid->model()->rowCount(), 0);
        QString const dbc = m_dir.filePath(QStringLiteral("import.dbc"));
        writeAll(dbc, kDbc);
        chooseInDialog(dbc);
        gvx_dispatch_message(CMD_IMPORT_CANDB, true);
        QVERIFY(m_window->devControl()->poolPhyvalDetail()->findByCANid(0x120, false));
        QCOMPARE(candb->editView()->m_pLVCANid->model()->rowCount(), 1);
    }
};

MAINWND_TEST_MAIN(TstOscRTValView, "tst_oscrtvalview")

#include "tst_oscrtvalview.moc"
