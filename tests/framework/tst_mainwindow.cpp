/*
 * Tests the main window, its child frames, tab bar, workspace tiling, tool dockings, timers and
 * status bar, using a demonstration window and a test pane whose close can be refused. Each test
 * slot builds a fresh window through makeWindow, which delivers the posted ready sequence before
 * adding a pane kind, and QtTest calls cleanup after every slot to delete that window and flush
 * pending deletions. Frames closed through the window are only gone after DeferredDelete events
 * are sent, so tests flush them before checking. Stored options are shared across slots: main
 * deletes the option file first, and the first slot relies on finding no style stored.
 */
#include "demowindow.h"
#include "paintcounter.h"
#include "testframe.h"

#include <gvxclass/centralframe.h>
#include <gvxclass/maindialog.h>
#include <gvxclass/statusbar.h>
#include <gvxclass/timer.h>
#include <gvxclass/workspace.h>

#include <quillon/conversions.h>

#include <QLabel>
#include <QMenuBar>
#include <QSignalSpy>
#include <QtTest>

using namespace NS_GvxClass;

namespace {

// Shorthand for the one application instance that main creates before any test runs.
TApplication* app()
{
    return TApplication::inst();
}

// Collects the menu bar's top-level texts in order, so a test can see which kind's menus are in
// place.
QStringList menuBarTitles(QMainWindow* window)
{
    QStringList titles;
    for (QAction* action : window->menuBar()->actions())
        titles << action->text();
    return titles;
}

// A child frame that may refuse to close.
class Pane : public TChildFrame
{
public:
    // The back reference goes to TChildFrame unchanged; removeOneFrame shows that removing the
    // frame clears the pointer it names.
    Pane(TCFrmMeta* kind, QString const& title, TChildFrame** backRef = nullptr)
        : TChildFrame(kind, backRef, nullptr)
    {
        setWindowTitle(title);
    }

    // Counts each question twice, on the pane and across all panes, then answers with the pane's
    // switch. Nothing is closed here; the caller decides.
    bool isClosePermitted() override
    {
        ++closeQuestions;
        // The shared count survives the pane's deletion, so a test can prove a deleted pane was
        // never asked.
        ++s_closeQuestions;
        return permitClose;
    }

    // Tests set this to false to make every close route refuse this pane.
    bool permitClose = true;
    int closeQuestions = 0;
    // Questions asked of any pane, also of one gone since.
    static int s_closeQuestions;
};

// Tests that read the shared count reset it to zero first, because earlier slots add to it.
int Pane::s_closeQuestions = 0;

// The demonstration window with switches for what programs override.
class Window : public demo::DemoWindow
{
public:
    using DemoWindow::DemoWindow;

    // Returning false makes the close-all command disabled and stops closeChildFrame from deleting
    // panes, even panes that permit it.
    bool isUserCloseChildFramePermitted() const override { return userMayClose; }
    // Returning false disables every style command, CMD_CSS_NONE included.
    bool isCssMdfyPermitted() const override { return cssMayChange; }
    // When the workspace empties, the window takes this target and its kind instead of its own.
    // Null keeps the window's own.
    TMsgTarget* getMsgTargetForEmptyWorkspace() const override { return emptyTarget; }
    // An empty value falls back to the demo window's own path; filePaths sets a fixed one so the
    // expected results are known.
    QString workPath() const override { return work.isEmpty() ? DemoWindow::workPath() : work; }

    bool userMayClose = true;
    bool cssMayChange = true;
    TMsgTarget* emptyTarget = nullptr;
    QString work;
};

// A left panel with the size hint the programs' own give theirs.
class LeftDocking : public TToolDocking
{
public:
    LeftDocking()
        : TToolDocking(nullptr)
    {
    }
    // Gives the panel a fixed hint so the width share measured in topAndLeftDockings depends on
    // the layout's stretch factors.
    QSize sizeHint() const override { return QSize(64, 128); }
};

// Runs an action's update route and says whether it came out enabled.
bool enabledAfterUpdate(unsigned int cmdID)
{
    // Builds a new action for each call, so no enabled state carries over from an earlier check.
    // The result depends only on the command id and the window's state at that moment.
    TAction action(cmdID, QString());
    action.update();
    return action.isEnabled();
}

// Finds the MDI sub-window that holds the frame and returns its geometry within the workspace.
QRect geometryOf(TWorkspace const& ws, TChildFrame* frame)
{
    for (QMdiSubWindow* window : ws.subWindowList()) {
        if (window->widget() == frame)
            return window->geometry();
    }
    // A frame in no sub-window gives a null rectangle, which matches none of the expected cells in
    // tilings.
    return QRect();
}

} // namespace

// QtTest runs each private slot in declaration order, calling cleanup after each one. Slots ending
// in _data supply rows for the slot of the same name.
class TestMainWindow : public QObject
{
    Q_OBJECT

    Window* m_window = nullptr;
    // The pane kind that makeWindow creates, with a "PANE" menu. It is set only after makeWindow
    // runs.
    TCFrmMeta* m_kind = nullptr;

    // A shown, ready window with a kind for the test's panes.
    void makeWindow()
    {
        // The window does not finish setting up in its constructor. Sending the application's
        // posted events runs its ready sequence, which creates the status bar, the current kind
        // and the style.
        m_window = new Window(app());
        QCoreApplication::sendPostedEvents(app());
        // The kind is created after the ready sequence has run, so the window already has its own
        // kind and menus when this one joins.
        m_kind = new TCFrmMeta(m_window);
        m_kind->insertMenu(QStringLiteral("PANE"));
        m_window->resize(900, 600);
        m_window->show();
        // Waits for the real exposure, because tab rectangles, mouse clicks and geometry checks
        // need laid-out, visible widgets.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    Pane* addPane(QString const& title)
    {
        auto* pane = new Pane(m_kind, title);
        // Inserting adds a sub-window, a tab and a window-menu entry. makeVisual then makes the
        // new pane active, so the pane added last is the current one.
        m_window->insertChildFrame(pane);
        pane->show();
        pane->makeVisual();
        return pane;
    }

    // Both accessors go through the central frame on every call, so they follow whatever window
    // makeWindow last created.
    TWorkspace* workspace() const { return m_window->getCentralFrame()->workspace(); }
    TMdiTabBar* tabBar() const { return m_window->getCentralFrame()->tabBar(); }

private slots:
    void cleanup()
    {
        // Deletes the window left by the test. Tests that delete it themselves set the pointer to
        // null first, so it is never deleted twice.
        delete m_window;
        m_window = nullptr;
        m_kind = nullptr;
        // Frames closed with deferred deletion might otherwise be destroyed during the next test
        // and disturb its counts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ---- ready sequence and style ----

    void readySequenceAppliesStoredStyle()
    {
        // Nothing stored yet: the blue sheet comes up and is stored.
        QVERIFY(app()->option("PROGRAM", "STYLE").isNull());
        // Before the posted ready sequence runs, the window has no current kind, no status bar and
        // no style.
        m_window = new Window(app());
        QVERIFY(!m_window->getFrmMetaCRT());
        QVERIFY(!m_window->getStatusBar());
        QCOMPARE(m_window->getCssColor(), NS_UTLib::CSS_NONE);

        // Delivering the ready sequence creates the status bar, sets the window's own kind as
        // current and the window as target, and applies the blue sheet with its stored value 2.
        QCoreApplication::sendPostedEvents(app());
        QVERIFY(m_window->getStatusBar());
        QCOMPARE(m_window->statusBar(), static_cast<QStatusBar*>(m_window->getStatusBar()));
        QVERIFY(m_window->getFrmMeta());
        QCOMPARE(m_window->getFrmMetaCRT(), m_window->getFrmMeta());
        QCOMPARE(m_window->currentTarget(), static_cast<TMsgTarget*>(m_window));
        QCOMPARE(menuBarTitles(m_window), (QStringList{"FILE(&F)", "WINDOW(&W)"}));
        QCOMPARE(m_window->getCssColor(), NS_UTLib::CSS_BLUE);
        QCOMPARE(app()->option("PROGRAM", "STYLE").toInt(), 2);
        QVERIFY(qApp->styleSheet().contains(":style/style/img/blue/"));
        // After this delete, m_window is reassigned at once, so cleanup deletes only the second
        // window.
        delete m_window;

        // A stored colour is what the next window comes up with.
        app()->setOpt("PROGRAM", "STYLE", 3);
        // The stored 3 comes up as purple, showing that the ready sequence reads the option rather
        // than always choosing blue.
        m_window = new Window(app());
        QCoreApplication::sendPostedEvents(app());
        QCOMPARE(m_window->getCssColor(), NS_UTLib::CSS_PURPLE);
        QVERIFY(qApp->styleSheet().contains(":style/style/img/purple/"));
    }

    void styleClamps_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("applied");
        QTest::addColumn<QString>("sheetMark");
        // Each row gives the requested value, the value expected to be applied and stored, and a
        // path the sheet must contain. An empty mark means the sheet must be empty.
        QTest::newRow("green") << 1 << 1 << ":style/style/img/green/";
        QTest::newRow("gray") << 4 << 4 << ":style/style/img/gray/";
        // Values above the range clamp to 4 (gray), and values below clamp to 0, which leaves no
        // sheet, as the "below" row shows.
        QTest::newRow("above") << 7 << 4 << ":style/style/img/gray/";
        QTest::newRow("below") << -3 << 0 << "";
        QTest::newRow("none") << 0 << 0 << "";
    }

    void styleClamps()
    {
        QFETCH(int, requested);
        QFETCH(int, applied);
        QFETCH(QString, sheetMark);
        makeWindow();
        // The cast passes values outside the enum on purpose, so the clamping inside styleNotify
        // is what gets tested.
        m_window->styleNotify(static_cast<NS_UTLib::ECssColor>(requested));
        QCOMPARE(int(m_window->getCssColor()), applied);
        // The stored option holds the clamped value, so a bad request cannot persist into the next
        // start.
        QCOMPARE(app()->option("PROGRAM", "STYLE").toInt(), applied);
        if (sheetMark.isEmpty())
            QVERIFY(qApp->styleSheet().isEmpty());
        else
            QVERIFY(qApp->styleSheet().contains(sheetMark));
    }

    // Every sheet and every picture it names is in the resources.
    void styleSheetsAreComplete_data()
    {
        QTest::addColumn<QString>("name");
        for (char const* name : {"blue", "green", "gray", "purple"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void styleSheetsAreComplete()
    {
        QFETCH(QString, name);
        makeWindow();
        // Reads the sheet straight from the resources, independent of what the window applied.
        QFile file(QStringLiteral(":style/style/%1.css").arg(name));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString sheet = QString::fromUtf8(file.readAll());
        QRegularExpression url(QStringLiteral("url\\(([^)]+)\\)"));
        int pictures = 0;
        // The counter goes up once per url( ) match in the loop header. Each path must lie in the
        // same colour's picture folder and must load as a pixmap.
        for (auto it = url.globalMatch(sheet); it.hasNext(); ++pictures) {
            const QString path = it.next().captured(1);
            QVERIFY2(path.startsWith(":style/style/img/" + name + "/"), qPrintable(path));
            QVERIFY2(!QPixmap(path).isNull(), qPrintable(path));
        }
        // More than twenty pictures and the child-frame selector guard against an empty or
        // truncated sheet passing the loop.
        QVERIFY(pictures > 20);
        QVERIFY(sheet.contains("NS_GvxClass--TChildFrame"));
        // Equal counts of opening and closing braces are a coarse check that no rule block is cut
        // off.
        QCOMPARE(sheet.count('{'), sheet.count('}'));
    }

    void styleCommands()
    {
        makeWindow();
        // Each command id selects its colour directly through dispatch. Ending on blue leaves the
        // window in its default style.
        m_window->dispatch(TAction::CMD_CSS_GREEN, true);
        QCOMPARE(m_window->getCssColor(), NS_UTLib::CSS_GREEN);
        m_window->dispatch(TAction::CMD_CSS_GRAY, true);
        QCOMPARE(m_window->getCssColor(), NS_UTLib::CSS_GRAY);
        m_window->dispatch(TAction::CMD_CSS_PURPLE, true);
        QCOMPARE(m_window->getCssColor(), NS_UTLib::CSS_PURPLE);
        m_window->dispatch(TAction::CMD_CSS_NONE, true);
        QCOMPARE(m_window->getCssColor(), NS_UTLib::CSS_NONE);
        QVERIFY(qApp->styleSheet().isEmpty());
        m_window->dispatch(TAction::CMD_CSS_BLUE, true);
        QCOMPARE(m_window->getCssColor(), NS_UTLib::CSS_BLUE);

        QVERIFY(enabledAfterUpdate(TAction::CMD_CSS_GREEN));
        // With the switch off, even the command that removes the sheet is disabled.
        m_window->cssMayChange = false;
        QVERIFY(!enabledAfterUpdate(TAction::CMD_CSS_GREEN));
        QVERIFY(!enabledAfterUpdate(TAction::CMD_CSS_NONE));
    }

    // Clearing the sheet and setting one again, with widgets destroyed in
    // between, leaves nothing behind that a later change would reach.
    void styleChangesOutliveDestroyedWidgets()
    {
        makeWindow();
        // openViews creates the demo window's views, so the style changes below reach real child
        // frames.
        m_window->openViews();
        m_window->styleNotify(NS_UTLib::CSS_NONE);
        m_window->styleNotify(NS_UTLib::CSS_GREEN);
        // A null frame closes every child frame. The flush destroys them before the next style
        // changes run.
        m_window->closeChildFrame(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_window->listOfChildFrameAll().isEmpty());
        m_window->styleNotify(NS_UTLib::CSS_BLUE);
        m_window->styleNotify(NS_UTLib::CSS_NONE);
        m_window->styleNotify(NS_UTLib::CSS_PURPLE);
        // m_window is nulled at once so makeWindow and cleanup do not touch the deleted window.
        delete m_window;
        m_window = nullptr;
        // The next window's ready handling changes the sheet again.
        makeWindow();
        // A new window whose ready sequence sets the sheet again must still change style after all
        // the earlier widgets are gone.
        m_window->styleNotify(NS_UTLib::CSS_GRAY);
        QCOMPARE(m_window->getCssColor(), NS_UTLib::CSS_GRAY);
    }

    void windowMenuLayout()
    {
        makeWindow();
        TMenu* menu = m_window->getMenuOfChildList();
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        // Separators appear as "-". The style submenu shows as its title entry between the tiling
        // commands and the first separator.
        QCOMPARE(texts, (QStringList{"CASCADE(&C)", "HORIZONTAL(&H)", "VERTICAL(&V)", "BOXLAYOUT(&G)", "Style(&S)", "-",
                                     "CLOSE ALL(&X)", "-"}));
        // Only the first four entries, the tiling commands, must carry icons.
        for (QAction* action : menu->actions().mid(0, 4))
            QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
        TMenu* style = m_window->getStyleMenu();
        QCOMPARE(style->title(), QStringLiteral("Style(&S)"));
        // The first entry of the style submenu must be the blue command, with its text and icon.
        auto* blue = qobject_cast<TAction*>(style->actions().value(0));
        QVERIFY(blue);
        QCOMPARE(blue->getCmdID(), unsigned(TAction::CMD_CSS_BLUE));
        QCOMPARE(blue->text(), QStringLiteral("Blue style"));
        QVERIFY(!blue->icon().isNull());

        // Child frames append their entries after the fixed ones.
        Pane* pane = addPane("one");
        // The pane's own list action is appended after the fixed entries and the trailing
        // separator.
        QCOMPARE(menu->actions().constLast(), static_cast<QAction*>(pane->getWndListAction()));
    }

    void singleViewFrames()
    {
        // Stores green first, so the check below shows the top-level window reads the stored style
        // too.
        app()->setOpt("PROGRAM", "STYLE", 1);
        TMainToplevel toplevel(app());
        QCoreApplication::sendPostedEvents(app());
        QVERIFY(toplevel.windowFlags() & Qt::FramelessWindowHint);
        // A single-view window has no separate child-list menu; the style menu stands in for it.
        QCOMPARE(toplevel.getMenuOfChildList(), toplevel.getStyleMenu());
        QCOMPARE(toplevel.getStyleMenu()->title(), QStringLiteral("SYTLE(&W)"));
        QCOMPARE(toplevel.getFrmMetaCRT(), toplevel.getFrmMeta());
        QCOMPARE(toplevel.getCssColor(), NS_UTLib::CSS_GREEN);
        auto* entry = qobject_cast<TAction*>(toplevel.getStyleMenu()->actions().value(0));
        QVERIFY(entry && entry->getCmdID() == TAction::CMD_CSS_BLUE);
        // Null frame arguments are expected to do nothing here; the test passes if these calls
        // return.
        toplevel.insertChildFrame(nullptr);
        toplevel.closeChildFrame(nullptr);
        toplevel.removeChildFrame(nullptr);
    }

    void filePaths()
    {
        makeWindow();
        // A fixed work path makes every result below predictable.
        m_window->work = QStringLiteral("/opt/prog");
        // Native separators in, "/" out.
        QCOMPARE(m_window->getAbsFilePath(QDir::toNativeSeparators("sub/x.txt")),
                 QStringLiteral("/opt/prog/sub/x.txt"));
        // Relative paths are joined to the work path and cleaned, so "sub/../y.txt" becomes
        // "/opt/prog/y.txt".
        QCOMPARE(m_window->getAbsFilePath(QStringLiteral("sub/../y.txt")), QStringLiteral("/opt/prog/y.txt"));
        // An absolute path is returned as given, and its ".." is kept.
        QCOMPARE(m_window->getAbsFilePath(QStringLiteral("/data/a/../b.txt")), QStringLiteral("/data/a/../b.txt"));
        QCOMPARE(m_window->getAbsFilePath(QStringLiteral("logs/run.qzt")), QStringLiteral("/opt/prog/logs/run.qzt"));
        // Relative paths are computed from the work path, with ".." steps to leave it when the
        // file lies elsewhere.
        QCOMPARE(m_window->getRlvFilePath(QStringLiteral("/opt/prog/logs/run.qzt")), QStringLiteral("logs/run.qzt"));
        QCOMPARE(m_window->getRlvFilePath(QStringLiteral("/opt/other/a.txt")), QStringLiteral("../other/a.txt"));
    }

    // ---- kinds of child frames ----

    void menusAndToolBarsFollowTheActiveFrame()
    {
        makeWindow();
        m_window->openViews();
        // Each view kind owns one tool bar. The test follows their visibility as the active view
        // changes.
        TToolBar* traceBar = m_window->traceKind->listOfToolBar().value(0);
        TToolBar* plotBar = m_window->plotKind->listOfToolBar().value(0);

        m_window->trace->makeVisual();
        // Activating the trace view makes its kind current, swaps in its menus, shows only its
        // tool bar and selects its tab.
        QCOMPARE(m_window->getActiveChildFrame(), static_cast<TChildFrame*>(m_window->trace));
        QCOMPARE(m_window->getFrmMetaCRT(), m_window->traceKind);
        QCOMPARE(menuBarTitles(m_window), (QStringList{"TRACE(&T)", "WINDOW(&W)"}));
        QVERIFY(!traceBar->isHidden() && plotBar->isHidden());
        QCOMPARE(tabBar()->currentIndex(), m_window->trace->getIndex());

        // The trace view answers its own commands, the main window the rest.
        m_window->dispatch(demo::ID_TRACE_START, true);
        // The command reaches the trace view's handler, which counts starts. The clear command
        // comes out disabled under the same routing.
        QCOMPARE(m_window->trace->starts, 1);
        QVERIFY(!enabledAfterUpdate(demo::ID_TRACE_CLEAR));

        // A click on the plot's tab brings the plot kind.
        const QRect plotTab = tabBar()->tabRect(m_window->plot->getIndex());
        // Clicks the centre of the plot's tab, so activation goes through the tab bar's own mouse
        // handling.
        QTest::mouseClick(tabBar(), Qt::LeftButton, Qt::NoModifier, plotTab.center());
        QCOMPARE(m_window->getActiveChildFrame(), static_cast<TChildFrame*>(m_window->plot));
        QCOMPARE(m_window->getFrmMetaCRT(), m_window->plotKind);
        QCOMPARE(menuBarTitles(m_window), (QStringList{"PLOT(&P)", "WINDOW(&W)"}));
        QVERIFY(traceBar->isHidden() && !plotBar->isHidden());

        // The window-menu entry of the trace view brings it back, checked.
        TAction* traceEntry = m_window->trace->getWndListAction();
        // Triggering the list entry activates the trace view again. The menu is then updated so
        // its check marks reflect that.
        traceEntry->trigger();
        QCOMPARE(m_window->getFrmMetaCRT(), m_window->traceKind);
        m_window->getMenuOfChildList()->update();
        QVERIFY(traceEntry->isChecked());
        QVERIFY(!m_window->plot->getWndListAction()->isChecked());

        // When every view is gone the window's own kind takes over.
        m_window->closeChildFrame(nullptr);
        // Closing all views and flushing the deferred deletes empties the workspace. The window's
        // own kind and menus return and both view tool bars are hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_window->listOfChildFrameAll().isEmpty());
        QCOMPARE(m_window->getFrmMetaCRT(), m_window->getFrmMeta());
        QCOMPARE(m_window->currentTarget(), static_cast<TMsgTarget*>(m_window));
        QCOMPARE(menuBarTitles(m_window), (QStringList{"FILE(&F)", "WINDOW(&W)"}));
        QVERIFY(traceBar->isHidden() && plotBar->isHidden());
    }

    void emptyWorkspaceTarget()
    {
        makeWindow();
        TCFrmMeta other(m_window);
        other.insertMenu(QStringLiteral("OTHER"));
        // Declared after other, so it is destroyed first, while the kind it was built with still
        // exists.
        Pane standIn(&other, "stand-in");
        m_window->emptyTarget = &standIn;
        addPane("only");
        QCOMPARE(m_window->getFrmMetaCRT(), m_kind);
        m_window->closeChildFrame(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Once the last pane is gone, the window takes the offered target and its kind instead of
        // its own.
        QCOMPARE(m_window->getFrmMetaCRT(), &other);
        QCOMPARE(m_window->currentTarget(), static_cast<TMsgTarget*>(&standIn));
        m_window->emptyTarget = nullptr;
        standIn.setActvTarget(false);
        QCOMPARE(m_window->getFrmMetaCRT(), m_window->getFrmMeta());
    }

    void windowCommandStates()
    {
        makeWindow();
        // With an empty workspace these command ids are expected to be disabled. The same ids are
        // expected enabled once a pane exists.
        for (unsigned int id : {10u, 11u, 12u, 13u, 21u})
            QVERIFY2(!enabledAfterUpdate(id), qPrintable(QString::number(id)));
        // Close-all stays enabled with no frames and depends only on the window's permission.
        QVERIFY(enabledAfterUpdate(TAction::CMD_CHILD_CLOSE_ALL));
        m_window->userMayClose = false;
        QVERIFY(!enabledAfterUpdate(TAction::CMD_CHILD_CLOSE_ALL));
        // Restores permission before adding a pane, so the second loop tests frame presence alone.
        m_window->userMayClose = true;

        addPane("one");
        for (unsigned int id : {10u, 11u, 12u, 13u, 21u})
            QVERIFY2(enabledAfterUpdate(id), qPrintable(QString::number(id)));
    }

    void closeCommands()
    {
        makeWindow();
        Pane* one = addPane("one");
        Pane* two = addPane("two");
        // QPointer becomes null when its pane is deleted, which shows which frames the commands
        // actually destroyed.
        QPointer<Pane> first(one);
        QPointer<Pane> second(two);
        QCOMPARE(m_window->getActiveChildFrame(), static_cast<TChildFrame*>(two));

        // 21 closes the active one only.
        m_window->dispatch(TAction::CMD_CHILD_CLOSE, true);
        // Only the active pane, the one added last, is closed. The remaining pane becomes active.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!second);
        QVERIFY(first);
        QCOMPARE(m_window->getActiveChildFrame(), static_cast<TChildFrame*>(one));

        // 22 asks every frame.
        addPane("three");
        // Close-all closes every frame that permits it, here both remaining panes.
        m_window->dispatch(TAction::CMD_CHILD_CLOSE_ALL, true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_window->listOfChildFrameAll().isEmpty());
    }

    // ---- refused closes ----

    void childFrameRefusesClose()
    {
        // The second pane permits closing, so each route below has a target besides the stubborn
        // one.
        makeWindow();
        Pane* stubborn = addPane("stubborn");
        Pane* other = addPane("other");
        QPointer<Pane> guard(stubborn);
        // From here on, every route that asks this pane is refused.
        stubborn->permitClose = false;

        // Through the tab bar.
        emit tabBar()->sgnlCloseRequest(stubborn->getIndex());
        // Through the window commands.
        stubborn->makeVisual();
        // The pane is made active first so the close command targets it and not the other pane.
        m_window->dispatch(TAction::CMD_CHILD_CLOSE, true);
        m_window->dispatch(TAction::CMD_CHILD_CLOSE_ALL, true);
        // Through an exclusive show of another frame.
        other->makeVisualExclsv();
        // Each of the four routes asks the stubborn pane once, so closeQuestions reaches 4. The
        // pane and its tab remain, while the other pane's tab is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QVERIFY(guard);
        QCOMPARE(stubborn->closeQuestions, 4);
        QVERIFY(m_window->listOfChildFrameAll().contains(stubborn));
        QCOMPARE(tabBar()->count(), 1);

        // The main window may forbid closing too.
        stubborn->permitClose = true;
        // Now the pane would agree, but the window's refusal alone keeps it.
        m_window->userMayClose = false;
        m_window->closeChildFrame(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard);
    }

    // ---- closing the main window ----

    void closeDeletesFramesAndStoresGeometry()
    {
        makeWindow();
        m_window->openViews();
        // This pane refuses, yet closing the main window must still remove it.
        Pane* stubborn = addPane("stubborn");
        stubborn->permitClose = false;
        QPointer<Pane> guard(stubborn);
        TToolBar* traceBar = m_window->traceKind->listOfToolBar().value(0);
        // Clearing both options first proves the close below writes them.
        app()->setOpt("PROGRAM", "GEOMERY", QString());
        app()->setOpt("PROGRAM", "WND", QString());

        Pane::s_closeQuestions = 0;
        // Closing the main window deletes child frames at once, without calling isClosePermitted
        // on any of them. The shared counter stays at zero.
        QVERIFY(m_window->close());
        QVERIFY(!guard); // deleted at once, without being asked
        QCOMPARE(Pane::s_closeQuestions, 0);
        QVERIFY(m_window->listOfChildFrameAll().isEmpty());
        // The view kinds' tool bars are taken out of the window on close.
        QCOMPARE(m_window->toolBarArea(traceBar), Qt::NoToolBarArea);
        // The geometry is stored as base64 text. Decoding it gives the bytes that restoreGeometry
        // accepts.
        const QByteArray geometry = QByteArray::fromBase64(app()->option("PROGRAM", "GEOMERY").toString().toLatin1());
        QVERIFY(!geometry.isEmpty());
        QVERIFY(!app()->option("PROGRAM", "WND").toString().isEmpty());

        // The stored geometry brings the size back.
        delete m_window;
        // A new window restored from those bytes gets back the 900 by 600 size set in makeWindow.
        m_window = new Window(app());
        QVERIFY(m_window->restoreGeometry(geometry));
        QCOMPARE(m_window->size(), QSize(900, 600));
    }

    // ---- tab bar ----

    void tabContextMenu_data()
    {
        QTest::addColumn<bool>("onCurrent");
        QTest::addColumn<bool>("userMayClose");
        QTest::addColumn<bool>("showEnabled");
        QTest::addColumn<bool>("closeEnabled");
        // The show entry is disabled only on the current tab. The close entry follows the window's
        // close permission.
        QTest::newRow("current tab") << true << true << false << true;
        QTest::newRow("other tab") << false << true << true << true;
        QTest::newRow("closing forbidden") << false << false << true << false;
    }

    void tabContextMenu()
    {
        QFETCH(bool, onCurrent);
        QFETCH(bool, userMayClose);
        QFETCH(bool, showEnabled);
        QFETCH(bool, closeEnabled);
        makeWindow();
        Pane* one = addPane("one");
        Pane* two = addPane("two");
        // Set after both panes exist, so only the menu state is affected, not the inserts.
        m_window->userMayClose = userMayClose;
        Pane* target = onCurrent ? two : one;
        // The pane added last is current, so the "current tab" row targets two and the others
        // target one.
        QCOMPARE(tabBar()->currentIndex(), two->getIndex());

        const QPoint pos = tabBar()->tabRect(target->getIndex()).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, tabBar()->mapToGlobal(pos));
        QCoreApplication::sendEvent(tabBar(), &event);
        QMenu* menu = tabBar()->contextMenu();
        // Polled, since the menu may become visible only after events are processed.
        QTRY_VERIFY(menu->isVisible());
        const QList<QAction*> entries = menu->actions();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(0)->text(), QStringLiteral("show(&W)"));
        QVERIFY(entries.at(1)->isSeparator());
        QCOMPARE(entries.at(2)->text(), QStringLiteral("close(&X)"));
        QCOMPARE(entries.at(0)->isEnabled(), showEnabled);
        QCOMPARE(entries.at(2)->isEnabled(), closeEnabled);

        // The entries act on the tab under the menu.
        QSignalSpy shown(tabBar(), &TMdiTabBar::sgnlActvRequest);
        // The menu slots emit their signals with the index of the tab the menu was opened on, not
        // the current tab.
        QSignalSpy closed(tabBar(), &TMdiTabBar::sgnlCloseRequest);
        tabBar()->slotVslTab();
        tabBar()->slotCloseTab();
        QCOMPARE(shown.value(0).value(0).toInt(), target->getIndex());
        QCOMPARE(closed.value(0).value(0).toInt(), target->getIndex());
        // Hidden so the popup does not stay open into later tests.
        menu->hide();
    }

    void tabBarBesideTheTabs()
    {
        makeWindow();
        addPane("one");
        // A point near the right edge of the bar is past the single tab, so tabAt reports -1.
        const QPoint beside(tabBar()->width() - 2, tabBar()->height() / 2);
        QCOMPARE(tabBar()->tabAt(beside), -1);
        QContextMenuEvent event(QContextMenuEvent::Mouse, beside, tabBar()->mapToGlobal(beside));
        QCoreApplication::sendEvent(tabBar(), &event);
        QCoreApplication::processEvents();
        // A context request outside every tab opens no menu.
        QVERIFY(!tabBar()->contextMenu()->isVisible());

        QSignalSpy requests(tabBar(), &TMdiTabBar::sgnlActvRequest);
        QTest::mouseClick(tabBar(), Qt::LeftButton, Qt::NoModifier, beside);
        // A left click beside the tabs still emits an activation request, with -1 as index. A
        // right click emits none.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).at(0).toInt(), -1);
        QTest::mouseClick(tabBar(), Qt::RightButton, Qt::NoModifier, beside);
        QCOMPARE(requests.size(), 1);
    }

    void tabPosition_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("above");
        // Each row gives a tab position and whether the bar should sit above the workspace. Only
        // the top position puts it there.
        QTest::newRow("top") << int(POS_DRCT_TOP) << true;
        QTest::newRow("bottom") << int(POS_DRCT_BOTTOM) << false;
        QTest::newRow("left") << int(POS_DRCT_LEFT) << false;
    }

    void tabPosition()
    {
        QFETCH(int, position);
        QFETCH(bool, above);
        TCentralFrame frame(nullptr, static_cast<EPosDrct>(position));
        frame.resize(400, 300);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // Every row expects the south tab shape, whatever the position.
        QCOMPARE(frame.tabBar()->shape(), QTabBar::RoundedSouth);
        QCOMPARE(frame.tabBar()->y() < frame.workspace()->y(), above);
        frame.setTabVisible(false);
        QVERIFY(frame.tabBar()->isHidden());
    }

    // ---- workspace ----

    void renumberingAfterClose()
    {
        makeWindow();
        Pane* a = addPane("alpha");
        Pane* b = addPane("beta");
        Pane* c = addPane("gamma");
        QCOMPARE(a->getIndex(), 0);
        QCOMPARE(b->getIndex(), 1);
        // Indexes follow insertion order from zero, and the tab text is the pane's title.
        QCOMPARE(c->getIndex(), 2);
        QCOMPARE(tabBar()->tabText(2), QStringLiteral("gamma"));

        // Asks to close the middle tab, index 1. After the flush, the pane after it moves down to
        // index 1.
        emit tabBar()->sgnlCloseRequest(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(tabBar()->count(), 2);
        QCOMPARE(c->getIndex(), 1);
        // The tab's data holds a pointer to its frame, so a renumbered tab still leads to the
        // right pane.
        QCOMPARE(NS_UTLib::variant2pointer(tabBar()->tabData(1)), static_cast<void*>(c));
        QCOMPARE(tabBar()->tabText(1), QStringLiteral("gamma"));
        // List entries read "[index]- title", and they are rebuilt with the new index.
        QCOMPARE(c->getWndListAction()->text(), QStringLiteral("[1]- gamma"));
        QCOMPARE(a->getWndListAction()->text(), QStringLiteral("[0]- alpha"));
        QCOMPARE(m_window->listOfChildFrameAll().size(), 2);

        // Retitling reaches the tab and the sub-window.
        c->setWndTitle(QStringLiteral("delta"));
        // A new title updates the tab and the sub-window. The sub-window title gains Qt's "[*]"
        // marker for modified windows.
        QCOMPARE(tabBar()->tabText(1), QStringLiteral("delta"));
        QCOMPARE(c->parentWidget()->windowTitle(), QStringLiteral("delta[*]"));
    }

    void tilings_data()
    {
        QTest::addColumn<QString>("tiling");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<QRect>>("cells");
        // The workspace is 901 by 200. Three side by side get 901 / 3 = 300 each, and the leftover
        // pixel is unused.
        QTest::newRow("side by side") << "horizontal" << 3
                                      << QList<QRect>{{0, 0, 300, 200}, {300, 0, 300, 200}, {600, 0, 300, 200}};
        // Three stacked get 200 / 3 = 66 high each and the full 901 width.
        QTest::newRow("one above the other")
            << "vertical" << 3 << QList<QRect>{{0, 0, 901, 66}, {0, 66, 901, 66}, {0, 132, 901, 66}};
        // One frame fills the whole workspace. Two share it as 450 + 450, one pixel short of 901.
        QTest::newRow("grid of one") << "box" << 1 << QList<QRect>{{0, 0, 901, 200}};
        QTest::newRow("grid of two") << "box" << 2 << QList<QRect>{{0, 0, 450, 200}, {450, 0, 450, 200}};
        // Five frames form three columns of 300 and two rows of 100, filled row by row.
        QTest::newRow("grid of five") << "box" << 5
                                      << QList<QRect>{{0, 0, 300, 100},
                                                      {300, 0, 300, 100},
                                                      {600, 0, 300, 100},
                                                      {0, 100, 300, 100},
                                                      {300, 100, 300, 100}};
        // Seven frames need three rows of 66, with three columns of 300. The last row holds one
        // frame.
        QTest::newRow("grid of seven") << "box" << 7
                                       << QList<QRect>{{0, 0, 300, 66},  {300, 0, 300, 66},  {600, 0, 300, 66},
                                                       {0, 66, 300, 66}, {300, 66, 300, 66}, {600, 66, 300, 66},
                                                       {0, 132, 300, 66}};
        // Ten frames use four columns of 901 / 4 = 225 and three rows of 66.
        QTest::newRow("grid of ten") << "box" << 10
                                     << QList<QRect>{{0, 0, 225, 66},    {225, 0, 225, 66},  {450, 0, 225, 66},
                                                     {675, 0, 225, 66},  {0, 66, 225, 66},   {225, 66, 225, 66},
                                                     {450, 66, 225, 66}, {675, 66, 225, 66}, {0, 132, 225, 66},
                                                     {225, 132, 225, 66}};
    }

    void tilings()
    {
        QFETCH(QString, tiling);
        QFETCH(int, count);
        QFETCH(QList<QRect>, cells);
        // A standalone kind, tab bar and workspace, without a main window, so the workspace size
        // is exactly the one set below.
        TCFrmMeta kind(nullptr);
        TMdiTabBar bar(nullptr);
        TWorkspace ws(&bar, nullptr);
        ws.resize(901, 200);
        ws.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ws));
        for (int i = 0; i < count; ++i) {
            auto* pane = new Pane(&kind, QString::number(i));
            // Panes are inserted straight into the workspace, which adds their tabs to the bar
            // passed above.
            ws.insertChildFrame(pane);
            pane->show();
        }
        if (tiling == "horizontal")
            ws.tileHorizontal();
        else if (tiling == "vertical")
            ws.tileVertical();
        else
            ws.tileBoxLayout();
        // Cells are filled in the workspace's own order of its frames.
        const QList<TChildFrame*> frames = ws.listOfChildFrameAll();
        QCOMPARE(frames.size(), count);
        for (int i = 0; i < count; ++i)
            QCOMPARE(geometryOf(ws, frames.at(i)), cells.at(i));
        // A null frame removes every frame and its tab.
        ws.removeChildFrame(nullptr);
        QCOMPARE(ws.getChildFrameCount(), 0);
        QCOMPARE(bar.count(), 0);
        // Nothing to lay out: nothing happens.
        ws.tileBoxLayout();
        // Tiling and removal on an empty workspace must return without effect.
        ws.removeChildFrame(nullptr);
    }

    // Under a sheet that gives sub-windows their ground, as the suite's do,
    // a repaint inside the front frame paints nothing of the frames behind
    // it (a blinking text cursor or a live value repainted every view behind
    // the front one), and the front frame's ground is still the sheet's.
    void frontFrameCoversTheFramesBehind()
    {
        makeWindow();
        qApp->setStyleSheet(QStringLiteral("QMdiSubWindow { background-color: rgb(10, 200, 30); }"));
        // The sheet goes whatever the outcome: the next tests run without it.
        auto const resetSheet = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        // Both panes are added with the green ground sheet in place.
        Pane* back = addPane("back");
        Pane* front = addPane("front");
        auto* backWindow = qobject_cast<QMdiSubWindow*>(back->parentWidget());
        auto* frontWindow = qobject_cast<QMdiSubWindow*>(front->parentWidget());
        QVERIFY(backWindow && frontWindow);
        // Both are maximised and the front one is activated, so the front one covers the back one
        // completely.
        backWindow->showMaximized();
        frontWindow->showMaximized();
        workspace()->setActiveSubWindow(frontWindow);
        // The label stands for a live value inside the front frame. Repainting it must stay within
        // the front frame.
        auto* value = new QLabel(QStringLiteral("12.5"), front);
        value->move(20, 20);
        value->show();
        QVERIFY(backWindow->isVisible());
        // Waits and processes events so the first paints are done before the counters are
        // attached.
        QTest::qWait(50);
        QCoreApplication::processEvents();

        // Counters attached only now count just the repaint triggered below.
        PaintCounter behind(backWindow);
        PaintCounter behindPane(back);
        PaintCounter shown(value);
        value->update();
        QCoreApplication::processEvents();
        QCOMPARE(shown.count, 1);
        QCOMPARE(behind.count, 0);
        QCOMPARE(behindPane.count, 0);
        QImage const shot = frontWindow->grab().toImage();
        // The label sits near the top-left corner, so the centre pixel of the front sub-window
        // shows the sheet's ground colour.
        QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(10, 200, 30));
    }

    void showFollowsTheCurrentFrame()
    {
        makeWindow();
        Pane* a = addPane("a");
        Pane* b = addPane("b");
        // The parent is checked before the cast, so a pane without a sub-window gives null and
        // fails the check below.
        QMdiSubWindow* windowA = a->parentWidget() ? qobject_cast<QMdiSubWindow*>(a->parentWidget()) : nullptr;
        QMdiSubWindow* windowB = qobject_cast<QMdiSubWindow*>(b->parentWidget());
        QVERIFY(windowA && windowB);

        // A minimised frame shown while the current one is normal: normal.
        windowB->showNormal();
        // Pane a is minimised while b is active and normal. Showing a restores it to the same
        // normal state.
        windowA->showMinimized();
        workspace()->setActiveSubWindow(windowB);
        a->makeVisual();
        QCOMPARE(workspace()->activeSubWindow(), windowA);
        QCOMPARE(windowA->windowState() & ~Qt::WindowActive, Qt::WindowNoState);

        // ... while the current one is maximised: maximised.
        windowA->showMinimized();
        // With b maximised, showing a brings a up maximised as well.
        workspace()->setActiveSubWindow(windowB);
        windowB->showMaximized();
        a->makeVisual();
        QCOMPARE(workspace()->activeSubWindow(), windowA);
        QVERIFY(windowA->isMaximized());

        // The only frame is always shown maximised.
        delete b;
        // After b is deleted directly, a is the only frame and is shown maximised.
        a->makeVisual();
        QVERIFY(windowA->isMaximized());
    }

    void removeOneFrame()
    {
        makeWindow();
        Pane* a = addPane("a");
        Pane* b = addPane("b");
        // The back reference starts at b. Inserting c must leave it unchanged.
        TChildFrame* kept = b;
        Pane* c = new Pane(m_kind, "c", &kept);
        m_window->insertChildFrame(c);
        QCOMPARE(kept, static_cast<TChildFrame*>(b));
        kept = c;
        // Removing c clears the pointer it was given, here kept, which was set to c just before.
        m_window->removeChildFrame(c);
        QVERIFY(!kept);
        QCOMPARE(m_window->listOfChildFrameAll().size(), 2);
        QCOMPARE(tabBar()->count(), 2);
        // A frame of no workspace is ignored.
        Pane stranger(m_kind, "stranger");
        // The pane was never inserted, so neither call changes the window's frames.
        m_window->removeChildFrame(&stranger);
        m_window->closeChildFrame(&stranger);
        QCOMPARE(m_window->listOfChildFrameAll().size(), 2);
        // a exists only so that two frames remain after c is removed.
        Q_UNUSED(a);
    }

    // ---- tool dockings ----

    void topAndLeftDockings()
    {
        makeWindow();
        TCentralFrame* central = m_window->getCentralFrame();
        // The demonstration window already has one.
        auto* first = central->findChild<TToolDocking*>();
        // Top dockings added below must stack under this existing one.
        QVERIFY(first);
        auto* a = new TToolDocking(nullptr);
        auto* b = new TToolDocking(nullptr);
        auto* c = new TToolDocking(nullptr);
        for (TToolDocking* docking : {a, b, c}) {
            // The minimum height gives each docking a real height, so their y positions differ.
            docking->setMinimumHeight(20);
            m_window->addTopToolDocking(docking);
        }
        // Added dockings are given a preferred size policy in both directions.
        QCOMPARE(a->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        QCOMPARE(a->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
        // Each added docking sits below the previous one, and all sit above the tab bar.
        QTRY_VERIFY(first->y() < a->y() && a->y() < b->y() && b->y() < c->y());
        QVERIFY(c->y() < tabBar()->y());

        QPointer<TToolDocking> gone(b);
        const int aTop = a->y();
        // Deleting b destroys it, and the null call is expected to do nothing. After the layout
        // runs again, a keeps its place and c moves up.
        m_window->delTopToolDocking(b);
        m_window->delTopToolDocking(nullptr);
        QVERIFY(!gone);
        QCoreApplication::processEvents();
        m_window->getCentralFrame()->layout()->activate();
        QCOMPARE(a->y(), aTop);
        QVERIFY(a->y() < c->y() && c->y() < tabBar()->y());

        // The left docking takes one part of the extra width in twenty.
        auto* left = new LeftDocking();
        // The left docking goes first in the central frame's row, with stretch 1 against 19 for
        // the rest.
        m_window->setLeftToolDocking(left);
        auto* row = qobject_cast<QHBoxLayout*>(central->layout());
        QVERIFY(row);
        QCOMPARE(row->itemAt(0)->widget(), static_cast<QWidget*>(left));
        QCOMPARE(row->stretch(0), 1);
        QCOMPARE(row->stretch(1), 19);
        // A panel added to a shown window shows on the next pass.
        QTRY_VERIFY(left->isVisible());
        // At a width of 2100, 1 / (1 + 19) = 0.05 of the width goes to the panel. The check
        // accepts 0.04 to 0.06.
        m_window->resize(2100, 600);
        QTRY_COMPARE(m_window->width(), 2100);
        central->layout()->activate();
        const double share = double(left->width()) / (central->width() - 2);
        QVERIFY2(share > 0.04 && share < 0.06, qPrintable(QString::number(share)));

        QPointer<TToolDocking> guardA(a);
        // Clearing removes and deletes all top dockings, so the pointer to a becomes null.
        m_window->clearTopToolDocking();
        QVERIFY(!guardA);
    }

    // ---- timer ----

    void timersCarryTheirOwnPointers()
    {
        int first = 1;
        int second = 2;
        TTimer a(nullptr);
        TTimer b(nullptr);
        QVERIFY(!a.m_pUserData);
        // Each timer carries its own pointer, and a new timer's pointer starts null.
        a.m_pUserData = &first;
        b.m_pUserData = &second;
        QList<void*> seen;
        QObject receiver;
        for (TTimer* timer : {&a, &b}) {
            timer->setSingleShot(true);
            timer->setInterval(1);
            // The lambda captures the timer itself, so each timeout reports its own timer's
            // pointer.
            connect(timer, &QTimer::timeout, &receiver, [&seen, timer] { seen << timer->m_pUserData; });
            timer->start();
        }
        QTRY_COMPARE(seen.size(), 2);
        // Both timeouts may fire in either order, so the check looks for membership, not position.
        QVERIFY(seen.contains(&first) && seen.contains(&second));
    }

    // ---- status bar ----

    void statusBarProgressText()
    {
        makeWindow();
        // Starts a display running from 0 to 200. Updating to 50 gives 50 / 200 = 25%, shown after
        // the label as "Loading--25%  ".
        app()->startPrgDisplay(0, 200, "Loading");
        app()->updatePrgDisplay(50, true);
        auto* bar = m_window->getStatusBar()->findChild<QProgressBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->text(), QStringLiteral("Loading--25%  "));
        // The status bar's maximum height is expected to be 18.
        QCOMPARE(m_window->getStatusBar()->maximumHeight(), 18);
        // Finishing removes the progress bar from the status bar entirely.
        app()->finishPrgDisplay();
        QVERIFY(!m_window->getStatusBar()->findChild<QProgressBar*>());
    }
};

int main(int argc, char** argv)
{
    // Each run starts without stored options.
    QFile::remove(QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath() + QStringLiteral("/tst_mainwindow.opt"));
    // Created before the test object, so every slot can reach it through app().
    TApplication application(argc, argv, 0, QStringLiteral("mainwindow"));
    TestMainWindow test;
    // Runs every private slot in declaration order, with QtTest's command-line arguments passed
    // through.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
