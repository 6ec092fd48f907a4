/*
 * Tests the application object through the one instance that main builds, and starts helper
 * processes for behaviour that needs a program run of its own. A test that needs a main frame
 * builds a TestFrame on the stack, and a BoxWatcher closes and records each message box the test
 * opens. After every test, cleanup drops cursors, the main frame and posted events. Helper runs go
 * through HelperProcess: their output is read back as text, and the option files they leave are
 * opened with TOptAssembly to check what was saved.
 */
#include "testframe.h"

#include <gvxclass/curpath.h>
#include <gvxclass/event.h>
#include <gvxclass/statusbar.h>

#include <quillon/optassembly.h>

#include <QCursor>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <QtTest>

using namespace NS_GvxClass;

namespace {

// Every test goes through the single application built in main.
TApplication* app()
{
    return TApplication::inst();
}

// Records the order in which events reach it.
class EventLog : public QObject
{
public:
    QList<int> types;

protected:
    // Events of user types are recorded in arrival order and accepted here; all other events are
    // handed on to QObject.
    bool event(QEvent* e) override
    {
        if (e->type() >= QEvent::User) {
            types << static_cast<int>(e->type());
            return true;
        }
        return QObject::event(e);
    }
};

// An application that keeps the texts of debug events.
class CollectingApp : public TApplication
{
public:
    using TApplication::TApplication;

    QStringList debugTexts;

    // Keeps each debug text in a list instead of passing it on, so debugEventReachesProgram can
    // read back what arrived.
    void insertDebugMessage(QString const& text) override { debugTexts << text; }
};

class HelperProcess : public QProcess
{
public:
    // Defaults to the helper program whose path the build supplies. Error output is forwarded to
    // this test's own, while standard output stays readable.
    explicit HelperProcess(QStringList const& args, QString const& program = QStringLiteral(GVX_HELPER_PATH))
    {
        setProgram(program);
        setArguments(args);
        setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
};

// Returns the helper's trimmed standard output, or "timeout" after 20 seconds. A hung helper then
// fails the comparison instead of blocking the test.
QString runHelper(QStringList const& args)
{
    HelperProcess process(args);
    process.start();
    if (!process.waitForFinished(20000))
        return QStringLiteral("timeout");
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test. It drops any override cursor, deletes whatever getMainFrame returns
    // and delivers posted events, so nothing a test leaves pending reaches the next one.
    void cleanup()
    {
        app()->clearOverrideCursor();
        delete app()->getMainFrame();
        QCoreApplication::sendPostedEvents();
    }

    void optionFileNamedAfterProgram()
    {
        // The running program is tst_application, so its option file is tst_application.opt beside
        // it.
        QCOMPARE(app()->getOptFilePath(), QCoreApplication::applicationDirPath() + "/tst_application.opt");

        // A program name with dots: only the part before the first dot counts.
        const QString dir = QFileInfo(QStringLiteral(GVX_HELPER_PATH)).absolutePath();
        const QString program = dir + "/my.tool.bin";
        const QString optFile = dir + "/my.opt";
        QFile::remove(program);
        QFile::remove(optFile);
        // The helper is copied under a dotted name and made executable for its owner, so it runs
        // as a program called my.tool.bin.
        QVERIFY(QFile::copy(QStringLiteral(GVX_HELPER_PATH), program));
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
        HelperProcess process({"optfile"}, program);
        process.start();
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 0);
        NS_UTLib::TOptAssembly options;
        QVERIFY(options.open(optFile));
        // The value 42 must be found in my.opt, which is the name my.tool.bin gives when cut at
        // its first dot.
        QCOMPARE(options.value("TEST", "VALUE").toInt(), 42);
        QFile::remove(program);
        QFile::remove(optFile);
    }

    void curPath()
    {
        QCOMPARE(app()->getCurPath(), QCoreApplication::applicationDirPath() + "/");
        // The kept path always ends in one slash: "/data/logs/" stays as it is and "/data/dbc"
        // becomes "/data/dbc/". The PROGRAM/PATH option holds the path without the slash.
        app()->setCurPath("/data/logs/");
        QCOMPARE(app()->getCurPath(), QStringLiteral("/data/logs/"));
        app()->setCurPath("/data/dbc");
        QCOMPARE(app()->getCurPath(), QStringLiteral("/data/dbc/"));
        QCOMPARE(app()->option("PROGRAM", "PATH").toString(), QStringLiteral("/data/dbc"));

        // The file dialogs' folder goes to the option file too.
        ICurPathKeeper::instance()->setCurPath("/data/osc");
        QCOMPARE(app()->option("PROGRAM", "PATH").toString(), QStringLiteral("/data/osc"));
        QCOMPARE(ICurPathKeeper::instance()->getCurPath(), QStringLiteral("/data/osc/"));
    }

    void errorMessageTexts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << 0 << "/a/b.xml";
        QTest::newRow("open") << 1 << "Failed to open file: /a/b.xml";
        QTest::newRow("save") << 2 << "Failed to save file: /a/b.xml";
        QTest::newRow("version") << 6 << "File version unmatch: /a/b.xml";
        QTest::newRow("unknown type") << 9 << "/a/b.xml";
    }
    // Each row gives a message type and the text its box must show; types 0 and 9 show only the
    // path. The title must be "error" and the parent must be the frame built here.
    void errorMessageTexts()
    {
        QFETCH(int, type);
        QFETCH(QString, shown);
        TestFrame frame(app());
        BoxWatcher watcher;
        app()->showErrMsg("/a/b.xml", nullptr, static_cast<NS_UTLib::TMsgBox::EMsgType>(type));
        QCOMPARE(watcher.boxes.size(), 1);
        QCOMPARE(watcher.boxes.at(0).text, shown);
        QCOMPARE(watcher.boxes.at(0).title, QStringLiteral("error"));
        QCOMPARE(watcher.boxes.at(0).parent, &frame);
    }

    void errorTypeTexts_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("unknown") << 0 << "Unkown error!";
        QTest::newRow("invalid") << 1 << "Data invalid!";
        QTest::newRow("version") << 2 << "Data version unmatch!";
        QTest::newRow("other") << 7 << "Error";
    }
    void errorTypeTexts()
    {
        QFETCH(int, error);
        QFETCH(QString, shown);
        BoxWatcher watcher;
        // Each error kind maps to a fixed text, and kind 7 falls back to "Error".
        app()->showErrMsg(static_cast<NS_UTLib::TMsgBox::EErrType>(error), nullptr);
        QCOMPARE(watcher.texts(), QStringList{shown});
    }

    void postedErrorsShowInOrder()
    {
        BoxWatcher watcher;
        // From a worker thread, as the libraries report.
        QThread* worker = QThread::create([] {
            app()->postErrMsg(NS_UTLib::TMsgBox::ERR_DATA_INVALID);
            app()->postErrMsg("/x/y.qzd", NS_UTLib::TMsgBox::MSG_NO_FILE);
            app()->postInfMsg("done");
        });
        worker->start();
        QVERIFY(worker->wait(5000));
        delete worker;
        QCoreApplication::sendPostedEvents(app());
        QCOMPARE(watcher.texts(), (QStringList{"Data invalid!", "No file existed: /x/y.qzd", "done"}));
    }

    void informationAndQuestions()
    {
        TestFrame frame(app());
        BoxWatcher watcher;
        app()->showInfMsg("saved", nullptr);
        // The watcher rejects every box. The yes/no question therefore answers false, and the
        // three-way one, passed CFM_YES, still returns CFM_CANCEL.
        QVERIFY(!app()->showCfmMsg("remove?", nullptr)); // closed unanswered
        QCOMPARE(app()->showCfmMsg("keep?", NS_UTLib::TMsgBox::CFM_YES, nullptr), NS_UTLib::TMsgBox::CFM_CANCEL);
        QCOMPARE(watcher.texts(), (QStringList{"saved", "remove?", "keep?"}));
        QCOMPARE(watcher.boxes.at(0).title, QStringLiteral("message"));
        QCOMPARE(watcher.boxes.at(0).parent, &frame);
        QCOMPARE(watcher.boxes.at(1).parent, &frame);
        QCOMPARE(watcher.boxes.at(2).parent, nullptr); // the three-way box takes the parent as given
    }

    void mainWindowLayoutRoundTrip()
    {
        TestFrame frame(app());
        frame.setGeometry(40, 50, 320, 240);
        app()->saveMainWindow();
        QVERIFY(!app()->option("PROGRAM", "WND").toString().isEmpty());
        QVERIFY(!app()->option("PROGRAM", "GEOMERY").toString().isEmpty());

        // Through the option file and back.
        const QString path =
            QDir::temp().filePath(QStringLiteral("gvx-layout-%1.opt").arg(QCoreApplication::applicationPid()));
        {
            // The geometry is written to a temporary option file, read back and set again, so the
            // round trip goes through the file.
            NS_UTLib::TOptAssembly store;
            store.setVal("PROGRAM", "GEOMERY", app()->option("PROGRAM", "GEOMERY"));
            QVERIFY(store.save(path));
        }
        NS_UTLib::TOptAssembly reread;
        QVERIFY(reread.open(path));
        QFile::remove(path);
        app()->setOpt("PROGRAM", "GEOMERY", reread.value("PROGRAM", "GEOMERY"));

        TestFrame other(app());
        other.setGeometry(0, 0, 100, 100);
        // Loading applies the saved geometry to the current main frame, here the second one, which
        // goes from 100x100 to 320x240.
        app()->loadMainWindow();
        QCOMPARE(other.size(), QSize(320, 240));
    }

    void fatalErrorSavesOptionsAndExitsNonZero()
    {
        const QString dir = QFileInfo(QStringLiteral(GVX_HELPER_PATH)).absolutePath();
        const QString optFile = dir + "/gvx_helper.opt";
        QFile::remove(optFile);
        // The helper's "fatal" run must end normally with a non-zero code and without printing
        // "returned". Its option file must still hold TEST/VALUE 7.
        HelperProcess process({"fatal"});
        process.start();
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY(process.exitCode() != 0);
        QVERIFY(!process.readAllStandardOutput().contains("returned"));
        NS_UTLib::TOptAssembly options;
        QVERIFY(options.open(optFile));
        QCOMPARE(options.value("TEST", "VALUE").toInt(), 7);
        QFile::remove(optFile);
    }

    // A damaged option file is reported, kept aside whole, and a good file
    // is written in its place at exit.
    void damagedOptionFileKeptAside()
    {
        const QString dir = QFileInfo(QStringLiteral(GVX_HELPER_PATH)).absolutePath();
        const QString optFile = dir + "/gvx_helper.opt";
        NS_UTLib::TOptAssembly good;
        good.setVal("TEST", "OLD", "kept");
        QVERIFY(good.save(optFile));
        QFile file(optFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Cutting the last byte of a good file makes the file damaged. The cut bytes are kept so
        // they can be compared with the copy set aside.
        const QByteArray cut = file.readAll().chopped(1);
        file.close();
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(cut);
        file.close();
        QFile::remove(optFile + ".damaged");

        const QString output = runHelper({"damagedopt"});
        // The helper's output must contain the box text with the file path written in native
        // separators.
        QVERIFY2(output.contains("box: Damaged option file: " + QDir::toNativeSeparators(optFile)), qPrintable(output));
        QFile aside(optFile + ".damaged");
        QVERIFY(aside.open(QIODevice::ReadOnly));
        // The copy set aside must equal the cut bytes exactly. The new file must read as undamaged
        // and hold the helper's TEST/VALUE of 9.
        QCOMPARE(aside.readAll(), cut);
        NS_UTLib::TOptAssembly reread;
        QVERIFY(reread.open(optFile));
        QVERIFY(!reread.wasDamaged());
        QCOMPARE(reread.value("TEST", "VALUE").toInt(), 9);
        QFile::remove(optFile);
        QFile::remove(optFile + ".damaged");
    }

    // An option file that cannot be written at exit is shown to the user.
    void failedOptionSaveShown()
    {
        const QString dir = QFileInfo(QStringLiteral(GVX_HELPER_PATH)).absolutePath();
        const QString optFile = dir + "/gvx_helper.opt";
        QFile::remove(optFile);
        // A folder where the file should be: it can be neither read nor replaced.
        QVERIFY(QDir().mkpath(optFile));
        const QString output = runHelper({"optsavefail"});
        // The folder is removed before the check, so a failing check still leaves nothing behind.
        QDir(optFile).removeRecursively();
        QVERIFY2(output.contains("box: Failed to save file: " + QDir::toNativeSeparators(optFile)), qPrintable(output));
    }

    void fatalErrorWithoutExitReturns()
    {
        BoxWatcher watcher;
        // With false as the second argument the call returns after showing two boxes: the message,
        // then a restart notice.
        app()->showFatalMsg("disk gone", false);
        QCOMPARE(watcher.texts(),
                 (QStringList{"disk gone", "for the fatal error,please close the program,and restart again!"}));
    }

    void cursorDepth()
    {
        app()->overrideCursor(QCursor(Qt::CrossCursor));
        app()->overrideCursor(QCursor(Qt::IBeamCursor));
        app()->forceBusy();
        // Two overrides plus forceBusy give a depth of 2 with the wait cursor on top;
        // clearOverrideCursor then empties the stack.
        QCOMPARE(app()->overrideCursorDepth(), 2);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        app()->clearOverrideCursor();
        QCOMPARE(app()->overrideCursorDepth(), 0);
        QVERIFY(!QGuiApplication::overrideCursor());

        // At depth 0 a restore still pops one cursor.
        app()->forceBusy();
        // forceBusy adds no depth, yet restoreCursor still removes its cursor.
        app()->restoreCursor();
        QCOMPARE(app()->overrideCursorDepth(), 0);
        QVERIFY(!QGuiApplication::overrideCursor());

        app()->overrideCursor(QCursor(Qt::CrossCursor));
        app()->restoreCursor();
        QCOMPARE(app()->overrideCursorDepth(), 0);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void scaleWithoutMainFrame()
    {
        // Without a main frame the scale is 1.0, and rectangles pass through unchanged.
        QCOMPARE(TApplication::scaleVal(), 1.0);
        QCOMPARE(TApplication::scale(QRect(3, 4, 10, 20)), QRect(3, 4, 10, 20));
    }

    void scaledRectangles()
    {
        TestFrame frame(app());
        // At 0.75 only rectangles change. Single numbers and sizes come back as given, a 100
        // square scales to 75, and descale leaves it at 100.
        frame.setScale(0.75);
        QCOMPARE(TApplication::scale(100), 100);
        QCOMPARE(TApplication::scale(QSize(100, 50)), QSize(100, 50));
        QCOMPARE(TApplication::scale(QRect(0, 0, 100, 100)), QRect(0, 0, 75, 75));
        QCOMPARE(TApplication::descale(QRect(0, 0, 100, 100)), QRect(0, 0, 100, 100));

        // At 1.5, halves round away from zero: 1.5 gives 2, 4.5 gives 5 and -1.5 gives -2.
        // Descaling 100 gives 66.7, shown as 67. A 9-point font scales to 13.5, shown as 14, and
        // descales to 6.
        frame.setScale(1.5);
        QCOMPARE(TApplication::descale(QRect(3, 3, 100, 100)), QRect(2, 2, 67, 67));
        QCOMPARE(TApplication::scale(QRect(1, 3, 5, 7)), QRect(2, 5, 8, 11)); // halves away from zero
        QCOMPARE(TApplication::scale(QRect(-1, -3, 5, 7)), QRect(-2, -5, 8, 11));
        QCOMPARE(TApplication::scale(3), 5);
        QCOMPARE(TApplication::descale(100), 67);
        QCOMPARE(TApplication::scale(2.0), 3.0);
        QCOMPARE(TApplication::descale(QSize(30, 45)), QSize(20, 30));
        QFont font;
        font.setPointSize(9);
        QCOMPARE(TApplication::scale(font).pointSize(), 14);
        QCOMPARE(TApplication::descale(font).pointSize(), 6);
    }

    void readyFrameTakesScreenScale()
    {
        TestFrame frame(app());
        // The frame takes its scale once posted events are delivered: logical dots per inch over
        // 96, so 144 dpi gives 1.5.
        QCoreApplication::sendPostedEvents(app());
        QVERIFY(frame.getFrmMetaCRT());
        QCOMPARE(frame.getScaleVal(), frame.screen()->logicalDotsPerInch() / 96.0);
    }

    void versionWord()
    {
        // Version 1, 1 formats as "1.10" with major "1.1". Version 2, 13 with plugin bits 0xA5
        // gives major "2.13". Kind 6 and name "test" come from the CollectingApp built in main.
        app()->setVersion(1, 1, 0, 0);
        QCOMPARE(app()->getVersionOfFormatted(), QStringLiteral("1.10"));
        QCOMPARE(app()->getMajorVersionOfFormatted(), QStringLiteral("1.1"));
        app()->setVersion(2, 13, 4, 0xA5);
        QCOMPARE(app()->getPluginBitmap(), 0xA5u);
        QCOMPARE(app()->getMajorVersionOfFormatted(), QStringLiteral("2.13"));
        QCOMPARE(app()->programKind(), 6u);
        QCOMPARE(app()->programName(), QStringLiteral("test"));
    }

    void unifiedColours()
    {
        QCOMPARE(TApplication::unifyColorOfBackground(), QColor(219, 230, 245));
        QCOMPARE(TApplication::unifyColorOfForeground(), QColor(38, 59, 83));
        QCOMPARE(TApplication::unifyColorOfHighlight(), QColor(54, 111, 196).lighter(150));
    }

    void lowestPriorityComesLast()
    {
        EventLog log;
        TApplication::postEventByOrder(&log, new TEvent(QEvent::User + 1));
        QCoreApplication::postEvent(&log, new TEvent(QEvent::User + 2));
        TApplication::postEventByOrder(&log, new TEvent(QEvent::User + 3));
        QCoreApplication::postEvent(&log, new TEvent(QEvent::User + 4), Qt::LowEventPriority);
        QCoreApplication::sendPostedEvents(&log);
        // Events posted by order arrive after both the normal and the low-priority posts, among
        // themselves in the order they were posted: User+2 and User+4 come first, then User+1 and
        // User+3.
        QCOMPARE(log.types, (QList<int>{QEvent::User + 2, QEvent::User + 4, QEvent::User + 1, QEvent::User + 3}));
    }

    void debugEventReachesProgram()
    {
        // The cast holds because main builds a CollectingApp. The debug text arrives only when
        // posted events are delivered.
        auto* collecting = static_cast<CollectingApp*>(app());
        QCoreApplication::postEvent(app(), new TEvtDebug("probe"));
        QVERIFY(collecting->debugTexts.isEmpty());
        QCoreApplication::sendPostedEvents(app());
        QCOMPARE(collecting->debugTexts, QStringList{"probe"});
    }

    void statusAndProgress()
    {
        // Without a main frame nothing happens.
        app()->startPrgDisplay(0, 10, "x");
        QCOMPARE(app()->getPrgDisplayMaxminDiff(), 0);

        TestFrame frame(app());
        QCoreApplication::sendPostedEvents(app());
        QVERIFY(frame.getStatusBar());
        app()->statusMsghint("ready");
        QCOMPARE(frame.getStatusBar()->currentMessage(), QStringLiteral("ready"));

        // 50 in a 0 to 200 range shows as 25% after the title, and the range difference is 200.
        app()->startPrgDisplay(0, 200, "Loading");
        app()->updatePrgDisplay(50, true);
        auto* bar = frame.getStatusBar()->findChild<QProgressBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->text(), QStringLiteral("Loading--25%  "));
        QCOMPARE(app()->getPrgDisplayCount(), 50);
        QCOMPARE(app()->getPrgDisplayMaxminDiff(), 200);

        // A second start reuses the display.
        app()->startPrgDisplay(10, 20, "Saving");
        QCOMPARE(frame.getStatusBar()->findChildren<QProgressBar*>().size(), 1);
        QCOMPARE(app()->getPrgDisplayCount(), 10);

        // Finishing twice leaves the count at 0. An update after finishing changes nothing until
        // the next start.
        app()->finishPrgDisplay();
        app()->finishPrgDisplay();
        QCOMPARE(app()->getPrgDisplayCount(), 0);
        app()->updatePrgDisplay(5, false);
        QCOMPARE(app()->getPrgDisplayCount(), 0);
        app()->startPrgDisplay(0, 4, "Again");
        QCOMPARE(app()->getPrgDisplayMaxminDiff(), 4);
    }

    void unknownEventIsLoggedOnly()
    {
        // Type 1007 is only logged, as this debug line, which the filter rule in main turns on; no
        // box appears.
        QTest::ignoreMessage(QtDebugMsg, "Unkonw Event (In TApplication)");
        BoxWatcher watcher;
        QCoreApplication::postEvent(app(), new TEvent(1007));
        QCoreApplication::sendPostedEvents(app());
        QVERIFY(watcher.boxes.isEmpty());
    }

    void singleInstance()
    {
        // The key carries this process's id, so runs of the test in parallel don't share a guard.
        const QString key = QStringLiteral("gvx-test-%1").arg(QCoreApplication::applicationPid());
        HelperProcess holder({"instance", key, "hold"});
        holder.start();
        QVERIFY(holder.waitForReadyRead(20000));
        // The holding helper prints "first". While it runs, a second helper prints "second" and
        // this process is refused as well.
        QCOMPARE(QString::fromUtf8(holder.readLine()).trimmed(), QStringLiteral("first"));

        QCOMPARE(runHelper({"instance", key}), QStringLiteral("second"));
        QVERIFY(!app()->forceOnlyOneInstance(key, false));

        // A holder that crashes leaves no lasting guard behind.
        holder.kill();
        QVERIFY(holder.waitForFinished(20000));
        QCOMPARE(runHelper({"instance", key}), QStringLiteral("first"));

        // The guard of a holder that ends normally goes with it as well.
        HelperProcess second({"instance", key, "hold"});
        second.start();
        QVERIFY(second.waitForReadyRead(20000));
        QCOMPARE(QString::fromUtf8(second.readLine()).trimmed(), QStringLiteral("first"));
        // The holder is sent a line and its input is closed before the test waits for it to
        // finish.
        second.write("\n");
        second.closeWriteChannel();
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(runHelper({"instance", key}), QStringLiteral("first"));
    }

    void singleInstanceWarns()
    {
        const QString key = QStringLiteral("gvx-warn-%1").arg(QCoreApplication::applicationPid());
        // The first call takes the guard. The second is refused and shows exactly one box.
        QVERIFY(app()->forceOnlyOneInstance(key, true));
        BoxWatcher watcher;
        QVERIFY(!app()->forceOnlyOneInstance(key, true));
        QCOMPARE(watcher.texts(), QStringList{"You can not run more than one instance at one time!"});
    }

    void argumentsStartWithProgram()
    {
        const QStringList args = app()->getCstartupArguments();
        QVERIFY(!args.isEmpty());
        // The first startup argument is the program path, whose file name is tst_application.
        QCOMPARE(QFileInfo(args.first()).fileName(), QStringLiteral("tst_application"));
    }
};

int main(int argc, char** argv)
{
    // Start from defaults: no option file left by an earlier run.
    const QFileInfo program(QString::fromLocal8Bit(argv[0]));
    // argv[0]'s base name gives tst_application.opt, the file that optionFileNamedAfterProgram
    // expects beside the program.
    QFile::remove(program.absolutePath() + "/" + program.baseName() + ".opt");
    // Kind 6 and name "test" are what versionWord reads back. Building a CollectingApp is what
    // makes the cast in debugEventReachesProgram valid.
    CollectingApp application(argc, argv, 6, QStringLiteral("test"));
    // The debug lines it checks are off by default.
    QLoggingCategory::setFilterRules(QStringLiteral("cansuite.*.debug=true"));
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
