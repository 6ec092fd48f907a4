// The analyser's main window headless: the ready step and the options it
// reads, the title, the project file written and read through the window,
// the project commands with their dialogs driven, the close question and
// the options it leaves, the enabled rules and the commands that open
// documents and folders, and the window on a laptop's screen.

#include "shell/commandids.h"
#include "shell/devcontrol.h"
#include "shell/mainwnd.h"
#include "views/dataflowoption.h"
#include "views/dataflowview.h"
#include "views/phyvalview.h"

#include <gvxclass/action.h>
#include <gvxclass/application.h>
#include <gvxclass/dispatch.h>
#include <gvxclass/mainframe.h>
#include <gvxclass/menu.h>

#include <bexwall/brval.h>
#include <bexwall/cfgdata.h>
#include <bexwall/poolphyval.h>

#include <QCloseEvent>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <utility>

#include "debianpython.h"
#include "laptopfit.h"
#include "limitedchild.h"
#include "mainwndfixture.h"
#include "recorderprogram.h"

using namespace NS_Brastel;
using NS_GvxClass::TAction;
using NS_UTLib::TMsgBox;

namespace {

const QByteArray kDbc = "VERSION \"\"\n\nBO_ 291 Speed: 8 ECU\n"
                        " SG_ VehicleSpeed : 0|16@1+ (0.1,0) [0|6553.5] \"km/h\" Vector__XXX\n";

// What a failed save of `path` shows: the path, then why.
QString saveFailed(QString const& path, QString const& reason)
{
    return "Failed to save file: " + QDir::toNativeSeparators(path) + "\n" + reason;
}

// Why a folder could not be made where the file `blocker` stands.
QString fileInFolderPlace(QString const& blocker)
{
    return "The folder could not be made: " + QDir::toNativeSeparators(blocker) + " (File exists)";
}

} // namespace

class TstMainWnd : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    static void setOptions(QVariant const& defaultFlag, QVariant const& last)
    {
        testApp()->setOpt("Brastel", "default", defaultFlag);
        testApp()->setOpt("Brastel", "lastconfig", last);
    }

    static bool close(TMainWnd& window)
    {
        QCloseEvent event;
        QCoreApplication::sendEvent(&window, &event);
        return event.isAccepted();
    }

    // A project file saved by a window whose hardware is `type`.
    void makeProject(QString const& path, unsigned int type)
    {
        {
            TMainWnd window(testApp());
            setHardware(window, type);
            QVERIFY(window.saveConfig(path, false));
        }
        // The ready step the window posted goes with it, not to the next
        // window.
        QCoreApplication::sendPostedEvents();
    }

    // The messages of the database the next start reads with the default
    // project; -1 when that project cannot be read.
    static int messagesAtNextStart()
    {
        TMainWnd again(testApp());
        if (again.loadConfig(TMainWnd::defaultConfigPath()) != TMainWnd::LOAD_OK)
            return -1;
        return again.devControl()->poolPhyvalDetail()->count();
    }

    static QString configFolder() { return QFileInfo(TMainWnd::defaultConfigPath()).absolutePath(); }

    // The messages of the project database file `path`; -1 when there is
    // none.
    static int savedMessages(QString const& path)
    {
        NS_CANDriver::TPoolPhyvalDetail db;
        return QFile::exists(path) && db.loadAsEncrypt(path, nullptr) ? db.count() : -1;
    }

    // A ready window on the default project with a database of one message
    // that could not be saved: a file stands where the configuration folder
    // should be (cleanup() removes it). Nothing is left caught.
    std::unique_ptr<TMainWnd> windowWithUnsavedDatabase()
    {
        writeAll(configFolder(), "not a folder");
        const QString dbc = m_dir.filePath("blocked.dbc");
        writeAll(dbc, kDbc);
        auto window = readyWindow();
        chooseInDialog(dbc);
        NS_GvxClass::gvx_dispatch_message(CMD_IMPORT_CANDB, true);
        [&] {
            QCOMPARE(testApp()->errors,
                     QStringList(saveFailed(configFolder() + "/db.kdq", fileInFolderPlace(configFolder()))));
            QCOMPARE(window->devControl()->poolPhyvalDetail()->count(), 1);
        }();
        testApp()->errors.clear();
        return window;
    }

    // A command of the File menu given the way the user gives it: the menu
    // opens (which updates its entries) and the entry is clicked.
    static void clickFileMenu(unsigned int id)
    {
        NS_GvxClass::TMenu* menu = TMainWnd::menuFile();
        const QList<QAction*> entries = menu->actions();
        const auto entry = std::find_if(entries.begin(), entries.end(), [id](QAction* action) {
            auto* command = qobject_cast<TAction*>(action);
            return command && command->getCmdID() == id;
        });
        QVERIFY(entry != entries.end());
        menu->popup(QPoint());
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QVERIFY((*entry)->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(*entry).center());
        QVERIFY(!menu->isVisible());
    }

private slots:
    void init() { resetTestApp(); }
    void cleanup() { QFile::remove(configFolder()); }

    void firstStart()
    {
        auto window = readyWindow();
        QCOMPARE(projectTitle(*window), QStringLiteral("Trevonix < default project >"));
        QVERIFY(window->projectPath().isEmpty());
        QCOMPARE(window->cfgData()->hardParameter.type, 224);
        QCOMPARE(window->getLogDir(), QCoreApplication::applicationDirPath() + "/localconfig/RECORD");
        QVERIFY(testApp()->errors.isEmpty());
        // The view opened by the ready step is active, with its kind.
        QVERIFY(window->phyvalDetailView());
        QCOMPARE(window->getFrmMetaCRT(), window->phyvalDetailView()->getFrmMeta());
    }

    void defaultProjectReopened()
    {
        makeProject(TMainWnd::defaultConfigPath(), 2);
        setOptions(1, "/somewhere/else.vqz");
        auto window = readyWindow();
        QCOMPARE(window->cfgData()->hardParameter.type, 2);
        QCOMPARE(projectTitle(*window), QStringLiteral("Trevonix < default project >"));
        QVERIFY(window->projectPath().isEmpty());
    }

    void missingLastconfig()
    {
        const QString gone = m_dir.filePath("gone/gone.vqz");
        setOptions(0, gone);
        auto window = readyWindow();
        QCOMPARE(window->projectPath(), gone);
        QCOMPARE(projectTitle(*window), QStringLiteral("Trevonix < %1 >").arg(gone));
        QCOMPARE(window->cfgData()->hardParameter.type, 224);
        QVERIFY(testApp()->errors.isEmpty());
    }

    void unreadableLastconfig_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("version 2") << QByteArray::fromHex("00000002") << "File version unmatch: ";
        QTest::newRow("short") << QByteArray::fromHex("000000010000") << "Failed to open file: ";
        QTest::newRow("not XML") << QByteArray::fromHex("00000001000000023C3C00000000") << "Failed to open file: ";
        QTest::newRow("a folder") << QByteArray() << "Failed to open file: ";
    }

    // A project that exists but cannot be read is reported and not taken;
    // the default project file, not read either, keeps its settings.
    void unreadableLastconfig()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString path = m_dir.filePath(QStringLiteral("bad%1/bad.vqz").arg(QTest::currentDataTag()));
        if (bytes.isEmpty())
            QVERIFY(QDir().mkpath(path));
        else
            writeAll(path, bytes);
        makeProject(TMainWnd::defaultConfigPath(), 2);
        const QByteArray defaultProject = readAll(TMainWnd::defaultConfigPath());
        setOptions(0, path);
        auto window = readyWindow();
        QCOMPARE(testApp()->errors, QStringList(message + QDir::toNativeSeparators(path)));
        QVERIFY(window->projectPath().isEmpty());
        QCOMPARE(projectTitle(*window), QStringLiteral("Trevonix < default project >"));
        QVERIFY(close(*window));
        QCOMPARE(readAll(TMainWnd::defaultConfigPath()), defaultProject);
        QCOMPARE(testApp()->option("Brastel", "default").toInt(), 1);
    }

    // A default project file that could not be read stays as it is when
    // the window closes.
    void damagedDefaultKept()
    {
        const QByteArray damaged = QByteArray::fromHex("0000000100000010");
        writeAll(TMainWnd::defaultConfigPath(), damaged);
        setOptions(1, QString());
        auto window = readyWindow();
        QCOMPARE(testApp()->errors.size(), 1);
        QVERIFY(close(*window));
        QCOMPARE(readAll(TMainWnd::defaultConfigPath()), damaged);
        QCOMPARE(testApp()->option("Brastel", "default").toInt(), 1);
    }

    void roundTripThroughWindow()
    {
        const QString path = m_dir.filePath("round/round.vqz");
        makeProject(path, 2);
        const QByteArray bytes = readAll(path);
        QVERIFY(bytes.startsWith(QByteArray::fromHex("00000001")));
        QVERIFY(bytes.mid(8).startsWith("<?xml version=\"1.0\" encoding=\"utf-8\" ?>"));
        TMainWnd window(testApp());
        QCOMPARE(window.loadConfig(path), TMainWnd::LOAD_OK);
        QCOMPARE(window.cfgData()->hardParameter.type, 2);
        QCOMPARE(window.loadConfig(m_dir.filePath("round/none.vqz")), TMainWnd::LOAD_MISSING);
        QVERIFY(testApp()->errors.isEmpty());
    }

    // Sections in their order, read by an independent reader.
    void sectionsSeenByPython()
    {
        const QString interpreter = python();
        if (interpreter.isEmpty())
            QSKIP("no python3");
        const QString path = m_dir.filePath("py/py.vqz");
        makeProject(path, 16);
        QProcess reader;
        reader.start(interpreter, {QFINDTESTDATA("vqzreader.py"), path});
        QVERIFY(reader.waitForFinished(20000));
        QCOMPARE(reader.exitCode(), 0);
        const QJsonObject seen = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
        QCOMPARE(seen["root"].toString(), QStringLiteral("BRASTEL"));
        QCOMPARE(seen["sections"].toArray(),
                 QJsonArray({"config", "vq_hwopt", "data_tx", "phyvaldetail", "dataflow", "lumacet", "logging"}));
        QCOMPARE(seen["blobs"].toArray(), QJsonArray());
        QCOMPARE(seen["trailing"].toInt(), 0);
    }

    // The root element's name is not compared when reading.
    void anyRootName()
    {
        const QString path = m_dir.filePath("root/root.vqz");
        makeProject(path, 2);
        QByteArray bytes = readAll(path);
        bytes.replace("BRASTEL", "OTHERNM");
        writeAll(path, bytes);
        TMainWnd window(testApp());
        QCOMPARE(window.loadConfig(path), TMainWnd::LOAD_OK);
        QCOMPARE(window.cfgData()->hardParameter.type, 2);
    }

    void saveIntoImpossibleFolder()
    {
        const QString blocker = m_dir.filePath("blocker");
        writeAll(blocker, "a file");
        const QString path = blocker + "/sub/p.vqz";
        TMainWnd window(testApp());
        QVERIFY(!window.saveConfig(path, false));
        QCOMPARE(testApp()->errors, QStringList(saveFailed(path, fileInFolderPlace(blocker))));
        QVERIFY(!QFile::exists(path));
    }

    // A save that cannot be completed (the disk full half-way) is reported
    // and keeps the old file whole.
    void failedSaveKeepsOldFile()
    {
        const QString path = m_dir.filePath("keep/keep.vqz");
        makeProject(path, 16);
        const QByteArray old = readAll(path);
        QVERIFY(old.size() > 64);
        RChildLimits limits;
        limits.fileSize = 64;
        const int result = runLimitedChild(limits, [&] {
            TMainWnd window(testApp());
            setHardware(window, 2);
            // The file and why it could not be written.
            return !window.saveConfig(path, false) && testApp()->errors.size() == 1 &&
                   testApp()->errors.first().startsWith(saveFailed(path, "Failed to write ") +
                                                        QDir::toNativeSeparators(path) + ": ");
        });
        QCOMPARE(result, 1);
        QCOMPARE(readAll(path), old);
    }

    void closeQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("written");
        QTest::newRow("yes") << int(TMsgBox::CFM_YES) << true << true;
        QTest::newRow("no") << int(TMsgBox::CFM_NO) << true << false;
        QTest::newRow("cancel") << int(TMsgBox::CFM_CANCEL) << false << false;
    }

    void closeQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(bool, written);
        const QString path = m_dir.filePath(QStringLiteral("close%1/close.vqz").arg(answer));
        makeProject(path, 16);
        const QByteArray before = readAll(path);
        setOptions(0, path);
        auto window = readyWindow();
        setHardware(*window, 2);
        setOptions(QStringLiteral("untouched"), QStringLiteral("untouched"));
        testApp()->answer = TMsgBox::ECfmResult(answer);
        QCOMPARE(close(*window), closes);
        QCOMPARE(testApp()->questions, QStringList("SAVE PROJECT BEFORE CLOSE?"));
        QCOMPARE(readAll(path) != before, written);
        if (closes) {
            QCOMPARE(testApp()->option("Brastel", "default").toInt(), 0);
            QCOMPARE(testApp()->option("Brastel", "lastconfig").toString(), path);
        } else {
            QCOMPARE(testApp()->option("Brastel", "default").toString(), QStringLiteral("untouched"));
            QCOMPARE(window->projectPath(), path);
            QCOMPARE(window->cfgData()->hardParameter.type, 2);
        }
    }

    // "yes" and a save that fails: the window stays open.
    void closeWithFailedSaveStaysOpen()
    {
        const QString blocker = m_dir.filePath("blocker2");
        writeAll(blocker, "a file");
        setOptions(0, blocker + "/p/p.vqz");
        auto window = readyWindow();
        QVERIFY(!close(*window));
        QCOMPARE(testApp()->errors.size(), 1);
    }

    void closeOnDefaultProject()
    {
        auto window = readyWindow();
        setHardware(*window, 2);
        QVERIFY(close(*window));
        QVERIFY(testApp()->questions.isEmpty());
        QCOMPARE(testApp()->option("Brastel", "default").toInt(), 1);
        QCOMPARE(testApp()->option("Brastel", "lastconfig").toString(), QString());
        TMainWnd again(testApp());
        QCOMPARE(again.loadConfig(TMainWnd::defaultConfigPath()), TMainWnd::LOAD_OK);
        QCOMPARE(again.cfgData()->hardParameter.type, 2);
    }

    // A first run has no configuration folder beside the program: the
    // first import and a sync save make it, closing asks nothing, and the
    // next start has the database.
    void firstImportMakesFolder()
    {
        const QString folder = QFileInfo(TMainWnd::defaultConfigPath()).absolutePath();
        QVERIFY(!QFileInfo::exists(folder));
        const QString dbc = m_dir.filePath("first.dbc");
        writeAll(dbc, kDbc);
        auto window = readyWindow();
        chooseInDialog(dbc);
        NS_GvxClass::gvx_dispatch_message(CMD_IMPORT_CANDB, true);
        QCOMPARE(testApp()->errors, QStringList());
        QVERIFY(QFile::exists(folder + "/db.kdq"));

        QVERIFY(QDir(folder).removeRecursively());
        NS_GvxClass::gvx_dispatch_message(CMD_VIEW_CANDB, true);
        NS_GvxClass::gvx_dispatch_message(CMD_SYNC_SAVE_CANDB, true);
        QCOMPARE(testApp()->errors, QStringList());
        QVERIFY(testApp()->infos.contains("db has sync to config"));
        QVERIFY(QFile::exists(folder + "/db.kdq"));

        QVERIFY(close(*window));
        QVERIFY(testApp()->questions.isEmpty());
        QCOMPARE(messagesAtNextStart(), 1);
    }

    // A database that could not be saved (a file stands where the folder
    // should be) is not reported as saved and counts as not saved: closing
    // the default project asks, and a "yes" whose save fails again keeps
    // the window open.
    void unsavedDatabaseAsksOnClose()
    {
        const QString folder = configFolder();
        auto window = windowWithUnsavedDatabase();
        const QStringList failed(saveFailed(folder + "/db.kdq", fileInFolderPlace(folder)));
        NS_GvxClass::gvx_dispatch_message(CMD_VIEW_CANDB, true);
        NS_GvxClass::gvx_dispatch_message(CMD_SYNC_SAVE_CANDB, true);
        QCOMPARE(testApp()->errors, failed);
        QVERIFY(!testApp()->infos.contains("db has sync to config"));
        testApp()->errors.clear();

        testApp()->answer = TMsgBox::CFM_CANCEL;
        QVERIFY(!close(*window));
        QCOMPARE(testApp()->questions, QStringList("SAVE PROJECT BEFORE CLOSE?"));
        QVERIFY(testApp()->errors.isEmpty());
        testApp()->answer = TMsgBox::CFM_YES;
        QVERIFY(!close(*window));
        QCOMPARE(testApp()->errors, failed);
        testApp()->errors.clear();

        // The folder can be made now: "yes" saves the database, then the
        // project, and the window closes.
        QVERIFY(QFile::remove(folder));
        QVERIFY(close(*window));
        QVERIFY(testApp()->errors.isEmpty());
        QCOMPARE(messagesAtNextStart(), 1);
    }

    void replacingAsksForUnsavedDatabase_data()
    {
        QTest::addColumn<unsigned int>("command");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("folderFree"); // the database can be saved by then
        QTest::addColumn<bool>("replaced");
        const std::pair<char const*, unsigned int> commands[] = {{"new", CMD_NEW_CONFIG}, {"open", CMD_OPEN_CONFIG}};
        for (auto const& [name, command] : commands) {
            QTest::addRow("%s, cancel", name) << command << int(TMsgBox::CFM_CANCEL) << false << false;
            QTest::addRow("%s, no", name) << command << int(TMsgBox::CFM_NO) << false << true;
            QTest::addRow("%s, yes, fails again", name) << command << int(TMsgBox::CFM_YES) << false << false;
            QTest::addRow("%s, yes, saved", name) << command << int(TMsgBox::CFM_YES) << true << true;
        }
    }

    // New and open on a default project whose database could not be saved
    // ask first, as closing does: cancel keeps the project, no drops the
    // database, yes saves it, and a save that fails again keeps the project
    // and says why. A cancelled dialog, or a project that cannot be read,
    // asks nothing.
    void replacingAsksForUnsavedDatabase()
    {
        QFETCH(unsigned int, command);
        QFETCH(int, answer);
        QFETCH(bool, folderFree);
        QFETCH(bool, replaced);
        const bool open = command == CMD_OPEN_CONFIG;
        const QString target = m_dir.filePath(QStringLiteral("replace %1/Target").arg(QTest::currentDataTag()));
        const QString project = QDir::toNativeSeparators(target + "/Target.vqz");
        if (open)
            makeProject(project, 2);
        else
            QVERIFY(QDir().mkpath(target));
        auto window = windowWithUnsavedDatabase();

        chooseInDialog(QString());
        clickFileMenu(command);
        if (open) {
            const QString damaged = target + "/damaged.vqz";
            writeAll(damaged, QByteArray::fromHex("00000002"));
            chooseInDialog(damaged);
            clickFileMenu(command);
            QCOMPARE(testApp()->errors, QStringList("File version unmatch: " + QDir::toNativeSeparators(damaged)));
            testApp()->errors.clear();
        }
        QVERIFY(testApp()->questions.isEmpty());
        QCOMPARE(window->devControl()->poolPhyvalDetail()->count(), 1);

        if (folderFree)
            QVERIFY(QFile::remove(configFolder()));
        testApp()->answer = TMsgBox::ECfmResult(answer);
        chooseInDialog(open ? project : target);
        clickFileMenu(command);
        QCOMPARE(testApp()->questions, QStringList("SAVE PROJECT BEFORE CLOSE?"));
        const QString database = configFolder() + "/db.kdq";
        const bool failsAgain = answer == TMsgBox::CFM_YES && !folderFree;
        QCOMPARE(testApp()->errors,
                 failsAgain ? QStringList(saveFailed(database, fileInFolderPlace(configFolder()))) : QStringList());
        QCOMPARE(window->projectPath(), replaced ? project : QString());
        QCOMPARE(window->devControl()->poolPhyvalDetail()->count(), replaced ? 0 : 1);
        QCOMPARE(savedMessages(database), folderFree ? 1 : -1);
    }

    void enableRules()
    {
        auto window = readyWindow();
        QVERIFY(enabled(*window, CMD_NEW_CONFIG));
        QVERIFY(enabled(*window, CMD_OPEN_CONFIG));
        QVERIFY(!enabled(*window, CMD_CLOSE_CONFIG));
        QVERIFY(enabled(*window, CMD_SAVE_CONFIG));
        QVERIFY(enabled(*window, CMD_SAVE_CONFIG_AS));
        QVERIFY(enabled(*window, CMD_ABOUT));
        QVERIFY(enabled(*window, CMD_HELP_DOCUMENT));
        QVERIFY(!enabled(*window, CMD_SAVE_CANDB_AS));
        QVERIFY(!enabled(*window, CMD_SYNC_SAVE_CANDB));

        chooseInDialog(m_dir.filePath("rules"));
        QVERIFY(QDir().mkpath(m_dir.filePath("rules")));
        NS_GvxClass::gvx_dispatch_message(CMD_NEW_CONFIG, true);
        QVERIFY(!window->projectPath().isEmpty());
        QVERIFY(!enabled(*window, CMD_NEW_CONFIG));
        QVERIFY(!enabled(*window, CMD_OPEN_CONFIG));
        QVERIFY(enabled(*window, CMD_CLOSE_CONFIG));
        QVERIFY(enabled(*window, CMD_SAVE_CONFIG));
    }

    void about()
    {
        auto window = readyWindow();
        NS_GvxClass::gvx_dispatch_message(CMD_ABOUT, true);
        QCOMPARE(testApp()->infos, QStringList("Trevonix 1.10"));
    }

    // New, save as, save, close and open, each through its dialog.
    void projectCommands()
    {
        auto window = readyWindow();
        const QString folder = m_dir.filePath("Pro#ject 1");
        QVERIFY(QDir().mkpath(folder));
        const QString file = QDir::toNativeSeparators(folder + "/Pro#ject 1.vqz");

        chooseInDialog(QString());
        NS_GvxClass::gvx_dispatch_message(CMD_NEW_CONFIG, true);
        QVERIFY(window->projectPath().isEmpty());

        chooseInDialog(folder);
        setHardware(*window, 2);
        NS_GvxClass::gvx_dispatch_message(CMD_NEW_CONFIG, true);
        QCOMPARE(window->projectPath(), file);
        QCOMPARE(projectTitle(*window), QStringLiteral("Trevonix < %1 >").arg(file));
        QCOMPARE(window->cfgData()->hardParameter.type, 224); // a fresh work context
        QVERIFY(!QFile::exists(file));                        // nothing written yet

        setHardware(*window, 2);
        NS_GvxClass::gvx_dispatch_message(CMD_SAVE_CONFIG, true);
        QVERIFY(QFile::exists(file));

        testApp()->answer = TMsgBox::CFM_NO;
        NS_GvxClass::gvx_dispatch_message(CMD_CLOSE_CONFIG, true);
        QVERIFY(window->projectPath().isEmpty());
        QCOMPARE(window->cfgData()->hardParameter.type, 224);

        chooseInDialog(file);
        NS_GvxClass::gvx_dispatch_message(CMD_OPEN_CONFIG, true);
        QCOMPARE(window->projectPath(), file);
        QCOMPARE(window->cfgData()->hardParameter.type, 2);

        testApp()->answer = TMsgBox::CFM_CANCEL;
        NS_GvxClass::gvx_dispatch_message(CMD_CLOSE_CONFIG, true);
        QCOMPARE(window->projectPath(), file);

        const QString other = m_dir.filePath("Other");
        QVERIFY(QDir().mkpath(other));
        chooseInDialog(other);
        NS_GvxClass::gvx_dispatch_message(CMD_SAVE_CONFIG_AS, true);
        const QString otherFile = QDir::toNativeSeparators(other + "/Other.vqz");
        QCOMPARE(window->projectPath(), otherFile);
        QVERIFY(QFile::exists(otherFile));
        QVERIFY(testApp()->errors.isEmpty());
    }

    void openDamaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("version 2") << QByteArray::fromHex("00000002") << "File version unmatch: ";
        QTest::newRow("short") << QByteArray::fromHex("000000010000") << "Failed to open file: ";
    }

    // Opening a file that cannot be read is reported and leaves the current
    // project open and unchanged; at quit it is saved as it was.
    void openDamaged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        auto window = readyWindow();
        setHardware(*window, 2);
        window->dataFlowOption()->ts_abs = true;
        // An open view shows that the work context was not replaced.
        NS_GvxClass::gvx_dispatch_message(CMD_VIEW_DATAFLOW, true);
        TDataFlowViewdisplay* view = window->dataFlowView();
        QVERIFY(view);
        const QString path = m_dir.filePath(QStringLiteral("damaged%1/damaged.vqz").arg(QTest::currentDataTag()));
        writeAll(path, bytes);
        chooseInDialog(path);
        NS_GvxClass::gvx_dispatch_message(CMD_OPEN_CONFIG, true);
        QCOMPARE(testApp()->errors, QStringList(message + QDir::toNativeSeparators(path)));
        QVERIFY(window->projectPath().isEmpty());
        QCOMPARE(window->cfgData()->hardParameter.type, 2);
        QVERIFY(window->dataFlowOption()->ts_abs);
        QCOMPARE(window->dataFlowView(), view);

        QVERIFY(close(*window));
        TMainWnd reopened(testApp());
        QCOMPARE(reopened.loadConfig(TMainWnd::defaultConfigPath()), TMainWnd::LOAD_OK);
        QCOMPARE(reopened.cfgData()->hardParameter.type, 2);
        QVERIFY(reopened.dataFlowOption()->ts_abs);
    }

    // A save-as that could not write the project file is reported and
    // leaves the project's path and title as they were.
    void failedSaveAsKeepsName()
    {
        auto window = readyWindow();
        const QString title = projectTitle(*window);
        const QString folder = m_dir.filePath("Blocked");
        // A folder where the project file should go cannot be replaced.
        QVERIFY(QDir().mkpath(folder + "/Blocked.vqz"));
        chooseInDialog(folder);
        NS_GvxClass::gvx_dispatch_message(CMD_SAVE_CONFIG_AS, true);
        const QString file = folder + "/Blocked.vqz";
        QCOMPARE(testApp()->errors, QStringList(saveFailed(file, "A folder stands where the file should be: " +
                                                                     QDir::toNativeSeparators(file))));
        QVERIFY(window->projectPath().isEmpty());
        QCOMPARE(projectTitle(*window), title);
    }

    void rootFolderRefused()
    {
        auto window = readyWindow();
        chooseInDialog(QStringLiteral("/"));
        NS_GvxClass::gvx_dispatch_message(CMD_SAVE_CONFIG_AS, true);
        QVERIFY(window->projectPath().isEmpty());
        QCOMPARE(testApp()->errors, QStringList("please select a folder,project name is save as the folder name"));
    }

    void helpDocument()
    {
        TFakeOpener opener;
        auto window = readyWindow();
        const QString help = QCoreApplication::applicationDirPath() + "/document/Trevonix/help.pdf";
        QFile::remove(help);
        NS_GvxClass::gvx_dispatch_message(CMD_HELP_DOCUMENT, true);
        QCOMPARE(testApp()->errors, QStringList("No file existed: " + QDir::toNativeSeparators(help)));
        writeAll(help, "%PDF-1.4");
        NS_GvxClass::gvx_dispatch_message(CMD_HELP_DOCUMENT, true);
        QTRY_COMPARE(opener.arguments().size(), 1);
        QCOMPARE(QUrl::fromEncoded(opener.arguments().first().toLatin1()), QUrl::fromLocalFile(help));
        QFile::remove(help);
        QCOMPARE(testApp()->errors.size(), 1);
    }

    // The record folder is made and opened the desktop way; '#', '%' and
    // '?' in its path survive.
    void recordFolder()
    {
        TFakeOpener opener;
        auto window = readyWindow();
        const QString folder = m_dir.filePath("a#b%c?d");
        QVERIFY(QDir().mkpath(folder));
        chooseInDialog(folder);
        NS_GvxClass::gvx_dispatch_message(CMD_SAVE_CONFIG_AS, true);
        NS_GvxClass::gvx_dispatch_message(CMD_EXPLORER, true);
        const QString record = folder + "/RECORD";
        QVERIFY(QFileInfo(record).isDir());
        QTRY_COMPARE(opener.arguments().size(), 1);
        QCOMPARE(QUrl::fromEncoded(opener.arguments().first().toLatin1()).toLocalFile(), record);
    }

    void desktopCannotOpen_data()
    {
        QTest::addColumn<unsigned int>("command");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("reason");
        const QString none = "no program opens documents and folders here (install xdg-utils)";
        const QString noDesktop = "the desktop's opener xdg-open ended with error 3 (no desktop, or no program for it)";
        QTest::newRow("record folder, no opener") << unsigned(CMD_EXPLORER) << -1 << none;
        QTest::newRow("help document, no opener") << unsigned(CMD_HELP_DOCUMENT) << -1 << none;
        QTest::newRow("record folder, no desktop") << unsigned(CMD_EXPLORER) << 3 << noDesktop;
        QTest::newRow("help document, no desktop") << unsigned(CMD_HELP_DOCUMENT) << 3 << noDesktop;
    }

    // Without xdg-open on PATH, or with one that ends with an error, the
    // message names what could not be opened and why.
    void desktopCannotOpen()
    {
        QFETCH(unsigned int, command);
        QFETCH(int, exitCode);
        QFETCH(QString, reason);
        auto window = readyWindow();
        const QString help = QCoreApplication::applicationDirPath() + "/document/Trevonix/help.pdf";
        writeAll(help, "%PDF-1.4");
        {
            TFakeOpener opener(qMax(exitCode, 0), exitCode < 0);
            NS_GvxClass::gvx_dispatch_message(command, true);
            QTRY_COMPARE(testApp()->errors.size(), 1);
        }
        QFile::remove(help);
        const QString opened = command == CMD_HELP_DOCUMENT ? help : window->getLogDir();
        QCOMPARE(testApp()->errors, QStringList("Could not open " + QDir::toNativeSeparators(opened) + ": " + reason));
    }

    // The window fits the room of a 1366 x 768 screen beside a panel with
    // every view open; the launcher scrolls to each of its buttons.
    void fitsLaptopScreen()
    {
        auto window = readyWindow();
        window->resize(laptopRoom());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->size(), laptopRoom());
        // The launcher's column is taller than its place there.
        QVERIFY(window->leftToolDocking()->scrollArea()->verticalScrollBar()->isVisible());
        reachEveryView(*window, window->geometry());
        closeWindow(window);
    }

    // At the size the window first opens with on that screen every control
    // of every view can be reached, scrolled to where a view scrolls (the
    // offscreen platform's wider fonts may keep the window wider).
    void fitsDefaultSize()
    {
        auto window = readyWindow();
        window->resize(defaultWindowSize());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->size(), defaultWindowSize().expandedTo(smallestSize(*window)));
        reachEveryView(*window, window->geometry());
        closeWindow(window);
    }

    void brvalFromConfiguration()
    {
        TMainWnd window(testApp());
        window.cfgData()->bscanConfigs[0].baudrate = 500000;
        window.cfgData()->bscanConfigs[0].valid = 1;
        window.cfgData()->bscanConfigs[1].valid = 0;
        const NS_CANDriver::TBrVal brval = window.getBrVal();
        QCOMPARE(brval.value(0), 500000u);
        QVERIFY(!brval.contains(1));
    }
};

MAINWND_TEST_MAIN(TstMainWnd, "tst_mainwnd")

#include "tst_mainwnd.moc"
