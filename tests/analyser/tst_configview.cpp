// The log configuration view in the analyser's main window: its fields show
// the log control's, the manager's and the physical-value options' settings
// without changing them, write each change straight back, and lock the
// settings that count only at a start while the simulated board runs.

#include "shell/commandids.h"
#include "shell/devcontrol.h"
#include "shell/leftdocking.h"
#include "shell/mainwnd.h"
#include "shell/simbench.h"
#include "views/configview.h"
#include "views/logging.h"
#include "views/phyvaloption.h"

#include <bexwall/commng.h>
#include <bexwall/logwriter.h>
#include <gvxclass/dispatch.h>
#include <pandrel/bscaninfo.h>
#include <wiskettsim/simboard.h>

#include <QProcess>
#include <QtTest>

#include "debianpython.h"
#include "mainwndfixture.h"
#include "recordingobserver.h"

using namespace NS_Brastel;
using NS_GvxClass::gvx_dispatch_message;

// Tests of the log configuration view share one simulated bench that lives for the whole run. init
// builds a new main window before each test and cleanup closes it, so settings one test leaves on
// the logging, the manager or the options do not reach the next.
class TstConfigView : public QObject
{
    Q_OBJECT

    std::unique_ptr<TSimBench> m_bench;
    // Owned here between init and cleanup; every helper below reads the view and the logging
    // through it, so the helpers only work inside a test function.
    std::unique_ptr<TMainWnd> m_window;

    // Returns null while no config view is open; launcherButton relies on that after the work
    // context is freed.
    TConfigViewdisplay* view() const { return static_cast<TConfigViewdisplay*>(m_window->configView()); }
    TLogging* logging() const { return m_window->logging(); }

    // The fields that count only at a start, in form order.
    QList<QWidget*> startFields() const
    {
        // These four are the settings that count only at a start; the other switches are left out
        // because they stay enabled while the device runs.
        return {view()->m_pCBGantrel, view()->m_pSBLogTimeMX, view()->m_pBNJ1939MulRx, view()->m_pBNJ1939MulTx};
    }
    // True only when all four start fields are enabled. With some on and some off, both editable()
    // and locked() are false, so either check also catches a lock applied to only part of the
    // form.
    bool editable() const
    {
        for (QWidget* field : startFields()) {
            if (!field->isEnabled())
                return false;
        }
        return true;
    }
    bool locked() const
    {
        for (QWidget* field : startFields()) {
            if (field->isEnabled())
                return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        // Built once; if the simulated board is not plugged, the whole run stops here instead of
        // each test failing on its own.
        m_bench = std::make_unique<TSimBench>(QStringLiteral(ZENDRIP_PATH));
        QVERIFY(m_bench->isPlugged());
    }
    void cleanupTestCase() { m_bench.reset(); }
    void init()
    {
        // Each test starts from a reset application and a fresh window that has no config view
        // yet.
        resetTestApp();
        m_window = readyWindow();
    }
    void cleanup() { closeWindow(m_window); }

    // The "config" button opens the view once; the form's texts.
    void launcherButton()
    {
        TLeftToolDocking* docking = m_window->leftToolDocking();
        QVERIFY(docking->m_pBNOptVal->isVisibleTo(docking));
        // The first click opens the view; view() returns it only after this.
        QTest::mouseClick(docking->m_pBNOptVal, Qt::LeftButton);
        TConfigViewdisplay* const first = view();
        QVERIFY(first);
        QCOMPARE(first->windowTitle(), QStringLiteral("config view"));
        QStringList items;
        QList<int> data;
        for (int i = 0; i < first->m_pCBGantrel->count(); ++i) {
            items << first->m_pCBGantrel->itemText(i);
            data << first->m_pCBGantrel->itemData(i).toInt();
        }
        QCOMPARE(items, QStringList({"QZT,text format", "QZB,binary format", "ASC,ASC format"}));
        // The item data jumps from 1 to 3, so the third item writes format 3, not its index 2; the
        // tests below depend on that mapping.
        QCOMPARE(data, QList<int>({0, 1, 3}));
        QCOMPARE(first->m_pSBLogTimeMX->minimum(), 5);
        QCOMPARE(first->m_pSBLogTimeMX->maximum(), 1440);
        QCOMPARE(first->m_pSBLogTimeMX->suffix(), QStringLiteral(" minute"));
        // A second click must bring back the same view rather than open another one.
        QTest::mouseClick(docking->m_pBNOptVal, Qt::LeftButton);
        QCOMPARE(view(), first);
        // A project command takes the view with the work context; the
        // button brings a new one bound to the new context.
        m_window->freeWorkContext();
        // Freeing the work context takes the view with it; the new context has none until the
        // button is clicked again.
        m_window->makeWorkContext();
        QVERIFY(!view());
        QTest::mouseClick(docking->m_pBNOptVal, Qt::LeftButton);
        QVERIFY(view());
        // The new view shows the time of the logging that belongs to the new context.
        QCOMPARE(view()->m_pSBLogTimeMX->value(), logging()->m_time);
    }

    // format is written into the logging, and shown is the combo index expected for it: formats 1
    // and 2 both show index 1, and the unknown 7 falls back to index 0. Each row sets some fields
    // to flags and the others to its negation, so a field bound to the wrong owner shows the wrong
    // value in at least one row.
    void bindingChangesNothing_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("shown"); // item index
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("flags");
        QTest::newRow("text") << 0 << 0 << 10 << true;
        QTest::newRow("binary") << 1 << 1 << 5 << false;
        QTest::newRow("binary writer 2") << 2 << 1 << 1440 << true;
        QTest::newRow("asc") << 3 << 2 << 60 << false;
        QTest::newRow("unknown") << 7 << 0 << 30 << true;
    }

    // Every field shows its owner's value and nothing is written while the
    // view binds; a format of 2 (a binary writer) shows the binary item.
    void bindingChangesNothing()
    {
        QFETCH(int, format);
        QFETCH(int, shown);
        QFETCH(int, minutes);
        QFETCH(bool, flags);
        // All owners are set before the view exists, so the view has to read them while it binds.
        logging()->m_format = format;
        logging()->m_time = minutes;
        logging()->m_bus = flags;
        logging()->m_err = !flags;
        NS_CANDriver::TComMng* mng = m_window->devControl()->comMng();
        mng->setJ1939RecvEnabled(flags);
        mng->setJ1939TrmtMode(!flags);
        m_window->phyvalDetailOption()->clear_onactv = !flags;

        gvx_dispatch_message(CMD_VIEW_CONFIG, true);
        QVERIFY(view());
        QCOMPARE(view()->m_pCBGantrel->currentIndex(), shown);
        QCOMPARE(view()->m_pSBLogTimeMX->value(), minutes);
        QCOMPARE(view()->m_pBNLogBuspack->isChecked(), flags);
        QCOMPARE(view()->m_pBNLogErrpack->isChecked(), !flags);
        QCOMPARE(view()->m_pBNJ1939MulRx->isChecked(), flags);
        QCOMPARE(view()->m_pBNJ1939MulTx->isChecked(), !flags);
        QCOMPARE(view()->m_pBNClearPhyvalDetailOnDevactv->isChecked(), !flags);
        // Reading the owners again proves that setting up the widgets wrote nothing back, even in
        // the format 2 and 7 rows, whose shown item maps to a different format.
        QCOMPARE(logging()->m_format, format);
        QCOMPARE(logging()->m_time, minutes);
        QCOMPARE(logging()->m_bus, flags);
        QCOMPARE(logging()->m_err, !flags);
        QCOMPARE(mng->isJ1939RecvEnabled(), flags);
        QCOMPARE(mng->isJ1939TrmtMode(), !flags);
        QCOMPARE(m_window->phyvalDetailOption()->clear_onactv, !flags);

        // Picking an item writes its format.
        view()->m_pCBGantrel->setCurrentIndex((shown + 1) % 3);
        // (shown + 1) % 3 always picks another item: for the text row, shown 0 gives index 1 and
        // format 1; for the ASC row, shown 2 wraps to index 0 and format 0.
        QCOMPARE(logging()->m_format, QList<int>({0, 1, 3}).at((shown + 1) % 3));
    }

    // Each field writes its owner at once.
    void changesGoStraightThrough()
    {
        gvx_dispatch_message(CMD_VIEW_CONFIG, true);
        NS_CANDriver::TComMng* mng = m_window->devControl()->comMng();
        // Each field is driven both ways, so a value that already matched before the change cannot
        // pass the check alone.
        for (bool on : {false, true}) {
            view()->m_pBNLogBuspack->setChecked(on);
            view()->m_pBNLogErrpack->setChecked(on);
            view()->m_pBNJ1939MulRx->setChecked(on);
            view()->m_pBNJ1939MulTx->setChecked(on);
            view()->m_pBNClearPhyvalDetailOnDevactv->setChecked(on);
            QCOMPARE(logging()->m_bus, on);
            QCOMPARE(logging()->m_err, on);
            QCOMPARE(mng->isJ1939RecvEnabled(), on);
            QCOMPARE(mng->isJ1939TrmtMode(), on);
            QCOMPARE(m_window->phyvalDetailOption()->clear_onactv, on);
        }
        // Index 2 writes the item's data, 3.
        view()->m_pCBGantrel->setCurrentIndex(2);
        QCOMPARE(logging()->m_format, 3);
    }

    void timeOnEditingFinished_data()
    {
        QTest::addColumn<QString>("typed");
        // -1 stands for the value the logging had before typing; the test puts that value in place
        // before comparing.
        QTest::addColumn<int>("stored"); // -1: the value before
        QTest::newRow("within") << "25" << 25;
        // With a maximum of 1440, the box rejects the fourth 9 as it is typed, so "999" is what
        // remains and is stored on Enter.
        QTest::newRow("above the maximum") << "9999" << 999;
        // "2" is below the minimum of 5, so Enter does not take it, and both the logging and the
        // box keep the value from before.
        QTest::newRow("below the minimum") << "2" << -1;
    }

    // Typing changes `time` only when editing finishes (Enter), with the
    // spin box's value within its limits.
    void timeOnEditingFinished()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        // The window is shown so the spin box can take focus and receive the key events.
        m_window->show();
        gvx_dispatch_message(CMD_VIEW_CONFIG, true);
        QSpinBox* box = view()->m_pSBLogTimeMX;
        int const before = logging()->m_time;
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, typed);
        // Typing alone must not write; only Enter, which finishes the edit, does.
        QCOMPARE(logging()->m_time, before);
        QTest::keyClick(box, Qt::Key_Return);
        if (stored < 0)
            stored = before;
        QCOMPARE(logging()->m_time, stored);
        QCOMPARE(box->value(), stored);
    }

    // Locked by the start, editable after the stop; a view opened while the
    // device runs opens locked; a start that fails leaves it editable.
    void lockedWhileRunning()
    {
        gvx_dispatch_message(CMD_VIEW_CONFIG, true);
        QVERIFY(editable());
        gvx_dispatch_message(CMD_DEV_START, true);
        QVERIFY(m_window->isDevStarted());
        // A start moves all four start fields to disabled.
        QVERIFY(locked());
        // The switches whose change counts at once stay open.
        QVERIFY(view()->m_pBNLogBuspack->isEnabled() && view()->m_pBNLogErrpack->isEnabled() &&
                view()->m_pBNClearPhyvalDetailOnDevactv->isEnabled());
        // Deleting the view and opening a new one checks that a view created while the device runs
        // picks up the lock itself, not only through a start it saw.
        delete view();
        gvx_dispatch_message(CMD_VIEW_CONFIG, true);
        // QTRY_VERIFY polls, so the lock may be applied after the open command returns.
        QTRY_VERIFY(locked());
        gvx_dispatch_message(CMD_DEV_STOP, true);
        QVERIFY(editable());

        // The board's answer to the connect is cut short: the start fails.
        m_bench->board()->setShortAnswer(1, 4);
        gvx_dispatch_message(CMD_DEV_START, true);
        m_bench->board()->setShortAnswer(1, -1);
        QVERIFY(!m_window->isDevStarted());
        QVERIFY(editable());
    }

    // Unchecking "log err pack" during a reception stops error frames from
    // being logged from the next one on.
    void errPackOffMidReception()
    {
        gvx_dispatch_message(CMD_VIEW_CONFIG, true);
        // Error packs are switched on first, so the first error is sure to be logged.
        view()->m_pBNLogErrpack->setChecked(true);
        logging()->setActv(true);
        gvx_dispatch_message(CMD_DEV_START, true);
        QVERIFY(m_window->isDevStarted());
        NS_Pandrel::RBscanErrpack error;
        error.lec = 3;
        NS_Pandrel::TBscanRawpack const record(error);
        // Errors are fed to the logging directly rather than provoked on the bus, so each call
        // adds at most one record.
        logging()->retvRecv(error, record);
        QVERIFY(logging()->writer());
        int const logged = logging()->writer()->recordCount();
        QVERIFY(logged >= 1);
        view()->m_pBNLogErrpack->setChecked(false);
        // The count is taken after the uncheck, so the comparison isolates the one call made while
        // the switch is off.
        int const before = logging()->writer()->recordCount();
        logging()->retvRecv(error, record);
        QCOMPARE(logging()->writer()->recordCount(), before);
        view()->m_pBNLogErrpack->setChecked(true);
        logging()->retvRecv(error, record);
        // Switching back on resumes logging with the very next error.
        QCOMPARE(logging()->writer()->recordCount(), before + 1);
        gvx_dispatch_message(CMD_DEV_STOP, true);
        logging()->setActv(false);
    }

    // After choosing "ASC,ASC format" the recording of the board's traffic
    // is an ASC log that python-can reads as the frames the bus carried.
    void ascReadByPythonCan()
    {
        if (python().isEmpty())
            QSKIP("python3 is not installed");
        gvx_dispatch_message(CMD_VIEW_CONFIG, true);
        // The item is picked by its text, so the test does not depend on the combo's item order.
        view()->m_pCBGantrel->setCurrentIndex(view()->m_pCBGantrel->findText(QStringLiteral("ASC,ASC format")));
        // With bus and error packs off, the log should hold only frames, which is what the
        // comparison with the observed frames below expects.
        view()->m_pBNLogBuspack->setChecked(false);
        view()->m_pBNLogErrpack->setChecked(false);
        QCOMPARE(logging()->m_format, 3);
        TRecordingObserver observer;
        // The observer sees the same received frames the logging gets and serves as the reference
        // for the comparison.
        m_window->devControl()->insertRecvObserver(&observer);
        logging()->setActv(true);
        gvx_dispatch_message(CMD_DEV_START, true);
        QVERIFY(m_window->isDevStarted());
        // Waits up to 10 seconds for at least 20 frames before stopping.
        QTRY_VERIFY_WITH_TIMEOUT(observer.frames.size() >= 20, 10000);
        gvx_dispatch_message(CMD_DEV_STOP, true);
        m_window->devControl()->removeRecvObserver(&observer);
        // The writer's path is taken before logging is switched off.
        QString const path = logging()->writer()->currentPath();
        logging()->setActv(false);
        QVERIFY(path.endsWith(QStringLiteral(".asc")));

        QProcess reader;
        // The script prints "missing" and exits with 0 when python-can cannot be imported.
        // Otherwise it prints one line per message: channel, hex identifier, extended flag, dlc,
        // and the upper-case hex data or "-" when the data is empty.
        reader.start(python(), {QStringLiteral("-c"),
                                QStringLiteral("import sys\n"
                                               "try:\n"
                                               "    import can\n"
                                               "except ImportError:\n"
                                               "    print('missing'); sys.exit(0)\n"
                                               "with can.ASCReader(sys.argv[1]) as r:\n"
                                               "    for m in r:\n"
                                               "        print('%d %X %d %d %s' % (m.channel, "
                                               "m.arbitration_id, int(m.is_extended_id), "
                                               "m.dlc, m.data.hex().upper() or '-'))\n"),
                                path});
        QVERIFY(reader.waitForFinished(60000));
        QStringList const read =
            QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (read == QStringList{QStringLiteral("missing")})
            QSKIP("python3-can is not installed");
        QCOMPARE(reader.exitCode(), 0);
        QStringList sent;
        // Each observed frame is formatted the way the script prints: QString::number(id,
        // 16).toUpper() matches %X, and empty data becomes "-".
        for (NS_Pandrel::TBscanRawpack const& frame : qAsConst(observer.frames)) {
            QByteArray const bytes = frame.getData().toByteArray().toHex().toUpper();
            sent << QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(frame.channel)
                        .arg(QString::number(frame.id, 16).toUpper())
                        .arg(frame.extended ? 1 : 0)
                        .arg(frame.dlc)
                        .arg(bytes.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(bytes));
        }
        // Equal lists mean the log holds the same frames in the same order, with no line extra or
        // missing.
        QCOMPARE(read, sent);
    }
};

MAINWND_TEST_MAIN(TstConfigView, "tst_configview")

#include "tst_configview.moc"
