// The database editor in process: the databases of its command line opened
// in order, the commands and tool bar of each kind, the same file opened
// twice, Save falling back to Save As, Save over a DBC file that holds
// what the database does not keep asking first, Save As opening in the
// document's folder and moving the program's current folder only to a file
// chosen, the close questions of frames and program, About, the help page
// that is not there, and a database that could not be read, which Save must
// not overwrite.

#include "companion.h"
#include "editviewdisplay.h"
#include "mainwnd.h"

#include <bexwall/candbeditview.h>
#include <bexwall/poolphyval.h>

#include <gvxclass/curpath.h>
#include <gvxclass/msgbox.h>

#include <QTemporaryDir>
#include <QtTest>

#include "../framework/modalhelper.h"
#include "companionfixture.h"

using NS_Morsquet::TEditViewdisplay;
using NS_Morsquet::TMainWnd;

namespace {

const QString kFixtures = QStringLiteral(CANSUITE_SOURCE "/tests/apps/fixtures");
const QString kFirst = kFixtures + "/engine.dbc";
const QString kSecond = kFixtures + "/body.dbc";
// Names nodes, gives attribute values and comments on the network: all
// what the database does not keep.
const QString kNotKept = kFixtures + "/nodes_and_attributes.dbc";
// The title of the question for the order of a DBC file's messages.
const QString kOrderQuestion = QStringLiteral("CAN db save  order option");

class TAskApp : public TCatchApp
{
public:
    using TCatchApp::showCfmMsg;
    using TCatchApp::TCatchApp;

    bool showCfmMsg(QString const& message, QWidget*) override
    {
        questions.append(message);
        return answer;
    }

    QStringList questions;
    bool answer = true;
};

TAskApp* app()
{
    return static_cast<TAskApp*>(NS_GvxClass::TApplication::inst());
}

QByteArray readFile(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers, while it lives, each modal window shown with the next answer:
// "yes", "no" or "cancel" for a question box, a path (nothing: cancel) for a
// file dialog; any other window, and every one once the answers have run
// out, is cancelled. Notes what each window was: the question's text,
// "file dialog", or the window's title.
class TModalAnswers : public QObject
{
public:
    explicit TModalAnswers(QStringList answers)
        : m_answers(std::move(answers))
    {
        connect(&m_timer, &QTimer::timeout, this, &TModalAnswers::poll);
        m_timer.start(5);
    }

    QStringList seen;

private:
    void poll()
    {
        QWidget* widget = QApplication::activeModalWidget();
        if (!widget || !widget->isVisible() || m_handled.contains(widget))
            return;
        m_handled.append(widget);
        const QString answer = m_answers.isEmpty() ? QString() : m_answers.takeFirst();
        // From a fresh event, so that a modal loop the answer opens is
        // answered too.
        QPointer<QWidget> target(widget);
        QTimer::singleShot(0, this, [this, target, answer] {
            if (target)
                respond(target, answer);
        });
    }

    void respond(QWidget* widget, QString const& answer)
    {
        if (auto* box = qobject_cast<NS_GvxClass::TQstBox*>(widget)) {
            seen << box->m_pLBDisplay->text();
            QPushButton* button = answer == "yes" ? box->m_pBNYes : answer == "no" ? box->m_pBNNo : box->m_pBNCancel;
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (qobject_cast<QFileDialog*>(widget)) {
            seen << QStringLiteral("file dialog");
            chooseFile(widget, answer);
        } else {
            seen << widget->windowTitle();
            static_cast<QDialog*>(widget)->reject();
        }
    }

    QStringList m_answers;
    QTimer m_timer;
    QList<QPointer<QWidget>> m_handled;
};

QList<TEditViewdisplay*> frames(TMainWnd const& window)
{
    return ::frames<TEditViewdisplay>(window);
}

std::unique_ptr<TMainWnd> emptyWindow()
{
    return ::emptyWindow<TMainWnd, TEditViewdisplay>();
}

} // namespace

class TstMorsquet : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void init()
    {
        app()->take();
        app()->infos.clear();
        app()->questions.clear();
        app()->answer = true;
    }

    // The command line's databases open in its order, each titled with its
    // native path and not modified; the window is maximised.
    void commandLine()
    {
        auto window = readyWindow<TMainWnd>();
        const QList<TEditViewdisplay*> opened = frames(*window);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.at(0)->path(), kFirst);
        QCOMPARE(opened.at(1)->path(), kSecond);
        QCOMPARE(opened.at(0)->windowTitle().remove("[*]"), QDir::toNativeSeparators(kFirst));
        QVERIFY(opened.at(0)->document()->count() > 0);
        QVERIFY(!opened.at(0)->isWndModified() && !opened.at(1)->isWndModified());
        QVERIFY(window->isAppearAsMaxwnd());
        QVERIFY(app()->take().isEmpty());
        // Both files name nodes, which the database does not keep: each
        // import says so, once.
        QCOMPARE(app()->infos.size(), 2);
        for (QString const& info : app()->infos)
            QVERIFY2(info.contains("the file names 2 node(s) (") && info.contains("TESTER"), qPrintable(info));
    }

    void commandsPerKind_data()
    {
        QTest::addColumn<bool>("withFrame");
        QTest::addColumn<QString>("toolBar");
        QTest::addColumn<bool>("frameCommands");
        QTest::newRow("empty workspace") << false << "main_toolbar" << false;
        QTest::newRow("edit frame active") << true << "edit_toolbar" << true;
    }

    // New, open, help and About always; import, save and save as only
    // while an edit frame is active. Each kind shows its own tool bar and
    // the menus File, window list and Help.
    void commandsPerKind()
    {
        QFETCH(bool, withFrame);
        QFETCH(QString, toolBar);
        QFETCH(bool, frameCommands);
        auto window = emptyWindow();
        if (withFrame)
            NS_GvxClass::TAction::getAction(TMainWnd::CMD_FILE_NEW)->trigger();
        QTRY_COMPARE(shownToolBar(*window).first, toolBar);
        QCOMPARE(shownToolBar(*window).second,
                 (QList<unsigned int>{TMainWnd::CMD_FILE_NEW, TMainWnd::CMD_FILE_OPEN, 0, TMainWnd::CMD_FILE_SAVE, 0}));
        for (unsigned int id :
             {TMainWnd::CMD_FILE_NEW, TMainWnd::CMD_FILE_OPEN, TMainWnd::CMD_HELP_DOCUMENT, TMainWnd::CMD_ABOUT})
            QVERIFY(enabled(*window, id));
        for (unsigned int id : {TMainWnd::CMD_FILE_IMPORT, TMainWnd::CMD_FILE_SAVE, TMainWnd::CMD_FILE_SAVE_AS})
            QCOMPARE(enabled(*window, id), frameCommands);
        QCOMPARE(menuTitles(*window).size(), 3);
        QCOMPARE(menuTitles(*window).first(), QStringLiteral("File(&F)"));
        QCOMPARE(menuTitles(*window).last(), QStringLiteral("Help(&H)"));
        if (withFrame)
            QCOMPARE(frames(*window).value(0)->windowTitle().remove("[*]"), QStringLiteral("New CAN db"));
    }

    // Two frames over two documents: a change in one is not in the other.
    void sameFileTwice()
    {
        auto window = emptyWindow();
        TEditViewdisplay* first = window->openDatabase(kFirst);
        TEditViewdisplay* second = window->openDatabase(kFirst);
        QVERIFY(first != second);
        QVERIFY(first->document() != second->document());
        const int messages = second->document()->count();
        first->document()->clear();
        QCOMPARE(second->document()->count(), messages);
    }

    void saveFallsBackToSaveAs_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("savedAs");
        QTest::addColumn<bool>("refused");
        const QString vyk = QStringLiteral("zeltr format database(*.vykcandb)");
        QTest::newRow("cancelled") << ""
                                   << ""
                                   << "" << false;
        QTest::newRow("own format") << ""
                                    << "saved.qzd"
                                    << "saved.qzd" << false;
        QTest::newRow("no suffix takes the filter's") << ""
                                                      << "saved"
                                                      << "saved.qzd" << false;
        QTest::newRow("no suffix, other filter chosen") << vyk << "saved"
                                                        << "saved.vykcandb" << false;
        QTest::newRow("suffix typed wins over the filter") << vyk << "saved.qzd"
                                                           << "saved.qzd" << false;
        QTest::newRow("no known format") << ""
                                         << "saved.unknown"
                                         << "" << true;
    }

    // Save on a frame that was never saved asks where; cancelling leaves
    // everything as it was; a name takes the path and title, with the
    // chosen filter's suffix when typed without one; a name without a known
    // format saves nothing, says so and leaves name, title and mark.
    void saveFallsBackToSaveAs()
    {
        QFETCH(QString, filter);
        QFETCH(QString, choice);
        QFETCH(QString, savedAs);
        QFETCH(bool, refused);
        auto window = emptyWindow();
        NS_GvxClass::TAction::getAction(TMainWnd::CMD_FILE_NEW)->trigger();
        TEditViewdisplay* frame = frames(*window).value(0);
        emit frame->editView()->sgnlContentChanged();
        QVERIFY(frame->isWndModified());
        const QString prefix = m_dir.filePath(QString::number(qHash(QTest::currentDataTag())) + '-');
        const QString typed = choice.isEmpty() ? QString() : prefix + choice;
        const QString saved = savedAs.isEmpty() ? QString() : prefix + savedAs;
        onNextModal([filter, typed](QWidget* widget) {
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && !filter.isEmpty())
                dialog->selectNameFilter(filter);
            chooseFile(widget, typed);
        });
        NS_GvxClass::TAction::getAction(TMainWnd::CMD_FILE_SAVE)->trigger();
        QCOMPARE(frame->isWndModified(), saved.isEmpty());
        QCOMPARE(frame->path(), saved);
        if (!saved.isEmpty())
            QVERIFY(QFileInfo(saved).isFile());
        if (!typed.isEmpty() && typed != saved)
            QVERIFY(!QFileInfo::exists(typed));
        QCOMPARE(frame->windowTitle().remove("[*]"),
                 saved.isEmpty() ? QStringLiteral("New CAN db") : QDir::toNativeSeparators(saved));
        QCOMPARE(app()->take(),
                 refused ? QStringList("no database format has the suffix of " + QDir::toNativeSeparators(typed) +
                                       " (choose .qzd, .vykcandb, .dbc or .xlsx)")
                         : QStringList());
    }

    // Save As over a named frame that fails keeps the old name and title.
    void failedSaveAsKeepsName()
    {
        auto window = emptyWindow();
        TEditViewdisplay* frame = window->openDatabase(kFirst);
        emit frame->editView()->sgnlContentChanged();
        chooseInDialog(m_dir.filePath("renamed.txt"));
        NS_GvxClass::TAction::getAction(TMainWnd::CMD_FILE_SAVE_AS)->trigger();
        QCOMPARE(frame->path(), kFirst);
        QCOMPARE(frame->windowTitle().remove("[*]"), QDir::toNativeSeparators(kFirst));
        QVERIFY(frame->isWndModified());
        QCOMPARE(app()->take().size(), 1);
        QVERIFY(!QFileInfo::exists(m_dir.filePath("renamed.txt")));
    }

    // Save As opens in the document's folder, wherever the program's
    // current folder is.
    void saveAsStartsInDocumentFolder()
    {
        auto window = emptyWindow();
        TEditViewdisplay* frame = window->openDatabase(kFirst);
        app()->take();
        NS_GvxClass::ICurPathKeeper::instance()->setCurPath(QCoreApplication::applicationDirPath());
        QString shown;
        onNextModal([&shown](QWidget* widget) {
            if (auto* dialog = qobject_cast<QFileDialog*>(widget))
                shown = dialog->directory().absolutePath();
            chooseFile(widget, QString());
        });
        NS_GvxClass::TAction::getAction(TMainWnd::CMD_FILE_SAVE_AS)->trigger();
        QCOMPARE(shown, QFileInfo(kFirst).absolutePath());
        QCOMPARE(frame->path(), kFirst);
    }

    void saveOverDbcAsks_data()
    {
        QTest::addColumn<bool>("lossy");
        QTest::addColumn<int>("saves");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("seen");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("savedAs");
        const QString question = QStringLiteral("question");
        const QString file = QStringLiteral("file dialog");
        QTest::newRow("yes writes, and only the first save asks")
            << true << 2 << QStringList{"yes"} << QStringList{question, kOrderQuestion, kOrderQuestion} << true << "";
        QTest::newRow("no offers save as, cancelled")
            << true << 1 << QStringList{"no", ""} << QStringList{question, file} << false << "";
        QTest::newRow("no offers save as, another file asks nothing")
            << true << 1 << QStringList{"no", "other.qzd"} << QStringList{question, file} << false << "other.qzd";
        QTest::newRow("cancel writes nothing")
            << true << 1 << QStringList{"cancel"} << QStringList{question} << false << "";
        QTest::newRow("a file that loses nothing asks nothing")
            << false << 1 << QStringList() << QStringList{kOrderQuestion} << true << "";
    }

    // Save over a DBC file that holds what the database does not keep asks
    // first, with what would be lost: yes writes (and the frame asks no
    // more), no offers Save As, cancel writes nothing.
    void saveOverDbcAsks()
    {
        QFETCH(bool, lossy);
        QFETCH(int, saves);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, seen);
        QFETCH(bool, written);
        QFETCH(QString, savedAs);
        const QString prefix = m_dir.filePath(QString::number(qHash(QTest::currentDataTag())) + '-');
        const QString path = prefix + "database.dbc";
        if (lossy) {
            QVERIFY(QFile::copy(kNotKept, path));
        } else {
            QFile plain(path);
            QVERIFY(plain.open(QIODevice::WriteOnly));
            plain.write("VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_:\n\nBO_ 256 A: 8 Vector__XXX\n"
                        " SG_ S : 0|8@1+ (1,0) [0|255] \"\" Vector__XXX\n");
        }
        const QByteArray original = readFile(path);
        // A name chosen in the file dialog lies beside the file.
        answers.replaceInStrings(QRegularExpression("^(.*\\.qzd)$"), prefix + "\\1");
        auto window = emptyWindow();
        TEditViewdisplay* frame = window->openDatabase(path);
        QCOMPARE(frame->path(), path);
        QStringList shown;
        {
            TModalAnswers modals(answers);
            for (int i = 0; i < saves; ++i) {
                emit frame->editView()->sgnlContentChanged();
                NS_GvxClass::TAction::getAction(TMainWnd::CMD_FILE_SAVE)->trigger();
            }
            shown = modals.seen;
        }
        seen.replaceInStrings(QRegularExpression("^question$"),
                              "Saving over " + QFileInfo(path).fileName() +
                                  " loses what the database does not keep of it:\nthe VERSION text \"1.2\", 2 "
                                  "node(s) (ECU, TESTER), 3 attribute value(s), 1 other statement(s) (CM_)\nSave "
                                  "over it? (No: save as another file)");
        QCOMPARE(shown, seen);
        QCOMPARE(readFile(path) != original, written);
        const QString saved = savedAs.isEmpty() ? QString() : prefix + savedAs;
        QCOMPARE(frame->path(), saved.isEmpty() ? path : saved);
        QCOMPARE(frame->isWndModified(), !written && saved.isEmpty());
        if (!saved.isEmpty())
            QVERIFY(QFileInfo(saved).isFile());
    }

    void saveAsKeepsCurrentFolderUnlessChosen_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("cancelled") << false;
        QTest::newRow("file chosen") << true;
    }

    // Save As opens in the document's folder, but the program's current
    // folder (where the next Open starts, also after a restart) becomes
    // another only when a file was chosen: then it is that file's.
    void saveAsKeepsCurrentFolderUnlessChosen()
    {
        QFETCH(bool, chosen);
        auto window = emptyWindow();
        TEditViewdisplay* frame = window->openDatabase(kFirst);
        app()->take();
        NS_GvxClass::ICurPathKeeper* keeper = NS_GvxClass::ICurPathKeeper::instance();
        const QString former = QCoreApplication::applicationDirPath() + '/';
        keeper->setCurPath(former);
        const QString saved = m_dir.filePath("chosen.qzd");
        chooseInDialog(chosen ? saved : QString());
        NS_GvxClass::TAction::getAction(TMainWnd::CMD_FILE_SAVE_AS)->trigger();
        QCOMPARE(frame->path(), chosen ? saved : kFirst);
        QCOMPARE(keeper->getCurPath(), chosen ? m_dir.path() + '/' : former);
    }

    // A file that could not be read gives an empty frame titled with its
    // path that does not keep the path: Save asks where to save instead of
    // writing the empty database over the file.
    void failedLoadNotAdopted()
    {
        const QString path = m_dir.filePath("damaged.qzd");
        const QByteArray damaged = "<not a database";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(damaged);
        file.close();
        auto window = emptyWindow();
        TEditViewdisplay* frame = window->openDatabase(path);
        QCOMPARE(app()->take(), QStringList("Failed to open file: " + QDir::toNativeSeparators(path)));
        QCOMPARE(frame->windowTitle().remove("[*]"), QDir::toNativeSeparators(path));
        QVERIFY(frame->path().isEmpty());
        QVERIFY(!frame->isWndModified());

        bool asked = false;
        onNextModal([&asked](QWidget* dialog) {
            asked = true;
            static_cast<QDialog*>(dialog)->reject();
        });
        NS_GvxClass::TAction::getAction(TMainWnd::CMD_FILE_SAVE)->trigger();
        QVERIFY(asked);
        QCOMPARE(readFile(path), damaged);
    }

    void closeProgram_data()
    {
        QTest::addColumn<int>("modified");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("nothing modified") << 0 << false << true;
        QTest::newRow("three modified, yes") << 3 << true << true;
        QTest::newRow("three modified, no") << 3 << false << false;
    }

    // Closing asks once, with the number of modified frames, and only when
    // there are any; no keeps every frame open and modified.
    void closeProgram()
    {
        QFETCH(int, modified);
        QFETCH(bool, answer);
        QFETCH(bool, closes);
        auto window = emptyWindow();
        for (int i = 0; i < 4; ++i)
            NS_GvxClass::TAction::getAction(TMainWnd::CMD_FILE_NEW)->trigger();
        for (int i = 0; i < modified; ++i)
            emit frames(*window).at(i)->editView()->sgnlContentChanged();
        app()->answer = answer;
        QCOMPARE(window->close(), closes);
        QCOMPARE(app()->questions,
                 modified
                     ? QStringList(QStringLiteral("%1 file modified,but not save,are you sure exit?").arg(modified))
                     : QStringList());
        if (!closes) {
            QCOMPARE(frames(*window).size(), 4);
            QVERIFY(frames(*window).at(2)->isWndModified());
        }
    }

    void closeFrame_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("not modified") << false << false << true;
        QTest::newRow("modified, yes") << true << true << true;
        QTest::newRow("modified, no") << true << false << false;
    }

    // A frame asks before it closes only when it is modified.
    void closeFrame()
    {
        QFETCH(bool, modified);
        QFETCH(bool, answer);
        QFETCH(bool, closes);
        auto window = emptyWindow();
        TEditViewdisplay* frame = window->openDatabase(kFirst);
        if (modified)
            emit frame->editView()->sgnlContentChanged();
        app()->answer = answer;
        QCOMPARE(frame->isClosePermitted(), closes);
        QCOMPARE(app()->questions,
                 modified ? QStringList(QStringLiteral("File has modified,are you to close?")) : QStringList());
    }

    // About shows the name and 1.10.
    void about()
    {
        NS_Companion::applyNameAndVersion(NS_Morsquet::startup());
        auto window = emptyWindow();
        NS_GvxClass::TAction::getAction(TMainWnd::CMD_ABOUT)->trigger();
        QCOMPARE(app()->infos, QStringList("Morsquet 1.10"));
    }

    // Beside the tests there is no help page: the user is told which file
    // is missing.
    void helpPageMissing()
    {
        auto window = emptyWindow();
        NS_GvxClass::TAction::getAction(TMainWnd::CMD_HELP_DOCUMENT)->trigger();
        QCOMPARE(app()->take(),
                 QStringList("No file existed: " + QDir::toNativeSeparators(QCoreApplication::applicationDirPath() +
                                                                            "/document/Morsquet/index.html")));
    }

    // A page the desktop cannot show (no desktop: its opener ends with an
    // error) is named in a message, not passed over in silence.
    void helpPageDesktopFails()
    {
        auto window = emptyWindow();
        auto const [page, shown] = helpWithFailingOpener("Morsquet", TMainWnd::CMD_HELP_DOCUMENT, 3);
        QCOMPARE(shown, QStringList("Could not open " + QDir::toNativeSeparators(page) +
                                    ": the desktop's opener xdg-open ended with error 3 (no desktop, or no program "
                                    "for it)"));
    }
};

int main(int argc, char** argv)
{
    // The program's own command line: two databases.
    QByteArray first = kFirst.toLocal8Bit();
    QByteArray second = kSecond.toLocal8Bit();
    char* programArgs[] = {argv[0], first.data(), second.data(), nullptr};
    int programArgc = 3;
    TAskApp app(programArgc, programArgs, 0, QString());
    app.setQuitOnLastWindowClosed(false);
    TstMorsquet test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_morsquet.moc"
