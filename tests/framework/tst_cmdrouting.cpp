/*
 * Tests how commands and update requests are routed between the main frame, its frame kinds
 * (TCFrmMeta) and the active child view. Test-local frame and view classes map the ids below in
 * their message tables. Their handlers append to g_calls, and a message handler collects debug
 * lines such as the unhandled-command notice. Each test gets a fresh CountingFrame from init(),
 * and cleanup() deletes it and flushes posted events before the next test. The tests cover action
 * registration by id, routing order, posted commands, kind activation with its menu and tool-bar
 * swap, and child-frame bookkeeping.
 */
#include "testframe.h"

#include <gvxclass/childframe.h>
#include <gvxclass/dispatch.h>
#include <gvxclass/event.h>
#include <gvxclass/toolbar.h>

#include <quillon/conversions.h>
#include <quillon/msgobj.h>

#include <QCloseEvent>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QSignalSpy>
#include <QtTest>

using namespace NS_GvxClass;

namespace {

// Which tables map each id decides every routing expectation below. ID_BOTH checks that the active
// view wins over the frame, and ID_NONE checks the unhandled path.
enum : unsigned int {
    ID_VIEW = 1000,  // the views' table only
    ID_FRAME = 1001, // the frame's table only
    ID_BOTH = 1002,  // both tables
    ID_NONE = 1003,  // nobody
    ID_SUB = 1004,   // the derived view's table
};

// Every handler call, in order.
QStringList g_calls;

// Lines written to the debug log while a test watches.
QStringList g_debugLines;
// Kept so that non-debug messages still reach the previous handler, and so cleanup() can reinstall
// it.
QtMessageHandler g_previousHandler = nullptr;

// Records only debug messages, which the tests count. Every other type is passed on to the
// previous handler if there was one.
void recordDebug(QtMsgType type, QMessageLogContext const& context, QString const& text)
{
    if (type == QtDebugMsg)
        g_debugLines << text;
    else if (g_previousHandler)
        g_previousHandler(type, context, text);
}

class RoutingFrame : public TestFrame
{
public:
    using TestFrame::TestFrame;

    int handleCount = 0;
    int menuClears = 0;
    TAction* actionSeenByHandler = nullptr;

    // The qualified call bypasses CountingFrame's override, so a lookup made this way does not
    // raise handleCount.
    bool handleMessageCounted(TAction* action) { return RoutingFrame::handleMessage(action); }

    // Counted so tests can show that switching targets within one kind does not rebuild the menu
    // bar.
    void removeAllMenu() override
    {
        ++menuClears;
        TestFrame::removeAllMenu();
    }

    // Gives the frame's own kind a single "MAIN" menu. menuBarTitles() checks for it to tell that
    // this kind is current.
    TCFrmMeta* makeCFrmMeta() override
    {
        auto* kind = new TCFrmMeta(this);
        kind->insertMenu(QStringLiteral("MAIN"));
        return kind;
    }

    void OnFrame(TAction* action)
    {
        g_calls << QStringLiteral("frame:%1").arg(action->getCmdID());
        // Looks the id up while the handler runs. temporaryActionRegisteredDuringDispatch expects
        // an action to exist here even though none exists before or after.
        actionSeenByHandler = TAction::getAction(action->getCmdID());
    }
    // Makes the action checkable and checked, so tests can read isChecked() as proof that this
    // updater ran.
    void OnFrame_update(TAction* action)
    {
        action->setCheckable(true);
        action->setChecked(true);
    }

    GVX_DECLARE_MSGMAP(RoutingFrame)
};

GVX_IMPLEMENT_MSGMAP(RoutingFrame, TestFrame)

RoutingFrame::TMsgHandlerTable const& RoutingFrame::_init_msg_handlers()
{
    // ID_FRAME is the frame's alone. ID_BOTH uses the frame's handler with the disabling updater,
    // which only answers when no view is active (updateRoute).
    mapMsg(ID_FRAME, &RoutingFrame::OnFrame, &RoutingFrame::OnFrame_update);
    mapMsg(ID_BOTH, &RoutingFrame::OnFrame, &RoutingFrame::OnActionDisable_update);
    return msgHandlers();
}

// Counts every call of the frame's own table lookup.
class CountingFrame : public RoutingFrame
{
public:
    using RoutingFrame::RoutingFrame;

    // Counts each lookup in the frame's own table. frameAsTargetIsAskedOnce expects one lookup per
    // dispatch even when the frame is also the current target.
    bool handleMessage(TAction* action) override
    {
        ++handleCount;
        return RoutingFrame::handleMessage(action);
    }
};

class TestView : public TChildFrame
{
public:
    // The tests pass backRef as a pointer that must be set to null when the view is destroyed (see
    // childFramesGoWithTheMainFrame).
    TestView(TCFrmMeta* kind, TChildFrame** backRef = nullptr)
        : TChildFrame(kind, backRef, nullptr)
    {
    }

    // When false, the tool bar titled "second" is reported as not wanted, so activating this view
    // hides it.
    bool showSecondBar = true;
    bool titleIsPath = false;
    bool markModified = true;
    // Raised on each updateMessageEx call, which activation triggers and re-activating the same
    // target does not.
    int updateExCount = 0;
    // Last user object seen by OnView, used to check that payloads arrive unchanged.
    void* lastUserObject = nullptr;

    bool isVslToolBarRequest(TToolBar const* toolBar) const override
    {
        return showSecondBar || toolBar->windowTitle() != QLatin1String("second");
    }
    void updateMessageEx(TCFrmMeta*) override { ++updateExCount; }
    bool isTitleAsFilepath() const override { return titleIsPath; }
    bool shouldMarkTitleOnModified() const override { return markModified; }

    void OnView(TAction* action)
    {
        g_calls << QStringLiteral("view:%1").arg(action->getCmdID());
        lastUserObject = action->getUserObject();
    }

    GVX_DECLARE_MSGMAP(TestView)
};

GVX_IMPLEMENT_MSGMAP(TestView, TChildFrame)

TestView::TMsgHandlerTable const& TestView::_init_msg_handlers()
{
    // ID_VIEW disables its action on update. ID_BOTH enables it, which overrides the frame's
    // disabling updater while this view is the active target.
    mapMsg(ID_VIEW, &TestView::OnView, &TestView::OnActionDisable_update);
    mapMsg(ID_BOTH, &TestView::OnView, &TestView::OnActionEnable_update);
    return msgHandlers();
}

// A view class derived from another one with a table of its own: ids it
// does not know go to the base class's table.
class SubView : public TestView
{
public:
    using TestView::TestView;

    void OnSub(TAction* action) { g_calls << QStringLiteral("sub:%1").arg(action->getCmdID()); }

    GVX_DECLARE_MSGMAP(SubView)
};

GVX_IMPLEMENT_MSGMAP(SubView, TestView)

SubView::TMsgHandlerTable const& SubView::_init_msg_handlers()
{
    // No updater is given for ID_SUB, so only its command path is mapped.
    mapMsg(ID_SUB, &SubView::OnSub, nullptr);
    return msgHandlers();
}

// Returns the menu bar's entry texts in order, used to tell which kind's menus are installed.
QStringList menuBarTitles(QMainWindow* frame)
{
    QStringList titles;
    const QList<QAction*> actions = frame->menuBar()->actions();
    for (QAction* action : actions)
        titles << action->text();
    return titles;
}

// Counts the debug lines the router writes for an id nobody handled. The text must match exactly,
// including the two spaces.
int unhandledLines(unsigned int cmdID)
{
    return g_debugLines.count(QStringLiteral("CMD NO HANDLED:  %1").arg(cmdID));
}

} // namespace

class TestCmdRouting : public QObject
{
    Q_OBJECT

    CountingFrame* m_frame = nullptr;

    // A ready main frame: its own kind is current and it is its target.
    void makeFrame()
    {
        // Delivers whatever the constructor posted to the application, so the frame's kind is
        // current before the test. The counter is then reset so that lookups made during setup are
        // not counted.
        m_frame = new CountingFrame(TApplication::inst());
        QCoreApplication::sendPostedEvents(TApplication::inst());
        m_frame->handleCount = 0;
    }

private slots:
    void init()
    {
        g_calls.clear();
        g_debugLines.clear();
        // Installed per test so each test sees only its own debug lines.
        g_previousHandler = qInstallMessageHandler(recordDebug);
        makeFrame();
    }

    void cleanup()
    {
        delete m_frame;
        m_frame = nullptr;
        // With no receiver this flushes events posted to every object, so commands left pending by
        // one test cannot run in the next.
        QCoreApplication::sendPostedEvents();
        qInstallMessageHandler(g_previousHandler);
    }

    // ---- actions ----

    void actionDescription_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("desc");
        // Only a trailing "(&letter)" accelerator group of either case is stripped. A group at the
        // start, a digit accelerator, or text too short to hold one are kept. A group on its own
        // leaves an empty description.
        QTest::newRow("trailing group") << "Quit(&Q)"
                                        << "Quit";
        QTest::newRow("lower-case letter") << "Save(&s)"
                                           << "Save";
        QTest::newRow("group at the start") << "(&F)ile open"
                                            << "(&F)ile open";
        QTest::newRow("digit is no accelerator") << "Open(&1)"
                                                 << "Open(&1)";
        QTest::newRow("group alone") << "(&X)"
                                     << "";
        QTest::newRow("short text") << "Go"
                                    << "Go";
    }
    void actionDescription()
    {
        QFETCH(QString, text);
        QFETCH(QString, desc);
        TAction action(ID_NONE, text, QKeySequence());
        QCOMPARE(action.getDescFromFullDescription(), desc);
        QCOMPARE(action.statusTip(), desc);
        if (!desc.isEmpty()) { // Qt makes up a tool tip for an empty one
            QCOMPARE(action.toolTip(), desc);
            QCOMPARE(action.iconText(), desc);
        }
        // Actions built without a parent are parented to the application object.
        QCOMPARE(action.parent(), TApplication::inst());
    }

    void actionsTableByID()
    {
        QVERIFY(TAction::findAction(12).isEmpty());
        auto* menuEntry = new TAction(12, "CASCADE(&C)", QKeySequence());
        auto* toolButton = new TAction(12, QString(), QKeySequence());
        // Both actions share id 12 and the newest comes first, so getAction returns the tool
        // button. Deleting one takes it out of the id table.
        QCOMPARE(TAction::findAction(12), (QList<TAction*>{toolButton, menuEntry}));
        QCOMPARE(TAction::getAction(12), toolButton);
        delete toolButton;
        QCOMPARE(TAction::findAction(12), QList<TAction*>{menuEntry});
        delete menuEntry;
        QVERIFY(!TAction::getAction(12));

        // Separators are neither registered nor routed.
        std::unique_ptr<TAction> separator(TAction::separator());
        QVERIFY(separator->isSeparator());
        // Separators carry the fixed id 30 but are never put into the id table.
        QCOMPARE(separator->getCmdID(), 30u);
        QVERIFY(TAction::findAction(30).isEmpty());

        TAction::update(ID_NONE, false); // no actions: nothing happens
        // The quit action is a single shared object with id 31.
        QCOMPARE(TAction::getQuitAction(), TAction::getQuitAction());
        QCOMPARE(TAction::getQuitAction()->getCmdID(), 31u);
        QCOMPARE(TAction::getQuitAction()->text(), QStringLiteral("Quit(&Q)"));
    }

    void removeTakesActionsOutOfMenu()
    {
        TMenu menu("M", nullptr);
        menu.insertAction(ID_NONE, "one");
        auto* twice = new TAction(ID_NONE, "two", QKeySequence());
        menu.insertAction(twice);
        // Inserting the same action twice gives two entries, so listOfAction counts 4 in all.
        menu.insertAction(twice);
        menu.insertAction(ID_FRAME, "other");
        QCOMPARE(menu.listOfAction().size(), 4);
        // Every action with the id leaves both the menu's list and its QActions, duplicates
        // included. A null menu then removes the remaining id's actions from the menu too.
        TAction::remove(ID_NONE, &menu);
        QVERIFY(TAction::findAction(ID_NONE).isEmpty());
        QCOMPARE(menu.listOfAction().size(), 1);
        QCOMPARE(menu.actions().size(), 1);
        TAction::remove(ID_FRAME, nullptr);
        QVERIFY(menu.actions().isEmpty());
    }

    void updateByID()
    {
        TAction a(ID_VIEW, "a", QKeySequence());
        TAction b(ID_VIEW, "b", QKeySequence());
        // gvx_update_action and TAction::update both set the enabled state of every action
        // registered under the id.
        gvx_update_action(ID_VIEW, false);
        QVERIFY(!a.isEnabled() && !b.isEnabled());
        TAction::update(ID_VIEW, true);
        QVERIFY(a.isEnabled() && b.isEnabled());
    }

    // ---- command route ----

    void routingOrder()
    {
        TCFrmMeta kind(m_frame);
        TestView view(&kind);
        view.setActvTarget(true);

        // With the view active, it is asked before the frame. ID_BOTH therefore reaches only the
        // view, and ID_NONE falls through to one unhandled notice.
        m_frame->dispatch(ID_VIEW, true);
        m_frame->dispatch(ID_FRAME, true);
        m_frame->dispatch(ID_BOTH, true);
        m_frame->dispatch(ID_NONE, true);
        QCOMPARE(g_calls, (QStringList{"view:1000", "frame:1001", "view:1002"}));
        QCOMPARE(unhandledLines(ID_NONE), 1);
        // Handled commands write no debug line, so the notice is the only one.
        QCOMPARE(g_debugLines.size(), 1);
    }

    void derivedTableFallsBackToBase()
    {
        TCFrmMeta kind(m_frame);
        SubView view(&kind);
        view.setActvTarget(true);
        // The free function needs no frame pointer. It routes through the current target, and
        // SubView's table falls back to TestView's for ID_VIEW.
        gvx_dispatch_message(ID_SUB, true);
        gvx_dispatch_message(ID_VIEW, true);
        QCOMPARE(g_calls, (QStringList{"sub:1004", "view:1000"}));

        // The frame's base class table: quit closes the frame.
        m_frame->show();
        gvx_dispatch_message(TAction::CMD_QUIT, true);
        QVERIFY(!m_frame->isVisible());
    }

    void frameAsTargetIsAskedOnce()
    {
        // After makeFrame the frame is its own current target. It must still be asked only once
        // per dispatch, handled or not.
        QCOMPARE(m_frame->currentTarget(), static_cast<TMsgTarget*>(m_frame));
        m_frame->dispatch(ID_NONE, true);
        QCOMPARE(m_frame->handleCount, 1);
        QCOMPARE(unhandledLines(ID_NONE), 1);
        m_frame->dispatch(ID_FRAME, true);
        QCOMPARE(m_frame->handleCount, 2);
        QCOMPARE(g_calls, QStringList{"frame:1001"});
    }

    void triggeredActionIsRouted()
    {
        TAction action(ID_FRAME, "go", QKeySequence());
        // Triggering a registered action routes its id the same way as a direct dispatch.
        action.trigger();
        QCOMPARE(g_calls, QStringList{"frame:1001"});
    }

    void temporaryActionRegisteredDuringDispatch()
    {
        // No action exists for ID_FRAME, so dispatch makes a temporary one that exists only while
        // the handler runs.
        gvx_dispatch_message(ID_FRAME, true);
        QVERIFY(m_frame->actionSeenByHandler);
        QVERIFY(!TAction::getAction(ID_FRAME));
    }

    void payloadReachesHandler()
    {
        TCFrmMeta kind(m_frame);
        TestView view(&kind);
        view.setActvTarget(true);
        NS_UTLib::TMsgObj_uint64 payload(0x1234567890ull, nullptr);
        // The payload's address is passed through as the action's user object, and its value is
        // readable from the handler.
        gvx_dispatch_message_ext(&payload, ID_VIEW);
        QCOMPARE(view.lastUserObject, static_cast<void*>(&payload));
        QCOMPARE(static_cast<NS_UTLib::TMsgObj_uint64*>(view.lastUserObject)->m_value, 0x1234567890ull);
    }

    // ---- update route ----

    void updateRoute()
    {
        TCFrmMeta kind(m_frame);
        TestView view(&kind);
        view.setActvTarget(true);

        TAction viewOnly(ID_VIEW, "v", QKeySequence());
        TAction frameOnly(ID_FRAME, "f", QKeySequence());
        TAction both(ID_BOTH, "b", QKeySequence());
        TAction nobody(ID_NONE, "n", QKeySequence());
        // both and nobody start disabled. If both ends enabled, the view's enabling updater ran.
        // nobody has no updater anywhere, so it must stay disabled and unchecked.
        both.setEnabled(false);
        nobody.setEnabled(false);
        nobody.setCheckable(true);

        viewOnly.update();
        frameOnly.update();
        both.update();
        nobody.update();
        // The view's updater for ID_VIEW disables its action.
        QVERIFY(!viewOnly.isEnabled());
        QVERIFY(frameOnly.isChecked());
        QVERIFY(both.isEnabled()); // the view's updater wins over the frame's
        QVERIFY(!nobody.isEnabled());
        QVERIFY(!nobody.isChecked());

        // Without an active view the frame's tables answer, and an id only
        // the view knows keeps its state.
        view.setActvTarget(false);
        viewOnly.setEnabled(true);
        viewOnly.update();
        both.update();
        QVERIFY(viewOnly.isEnabled());
        // With no view active, the frame's updater for ID_BOTH disables it again.
        QVERIFY(!both.isEnabled());
        // Updates run only updaters and never call a command handler.
        QVERIFY(g_calls.isEmpty());
    }

    void menuRefreshesBeforeShowing()
    {
        TMenu menu("M", nullptr);
        QAction* viewAction = menu.insertAction(ID_BOTH, "both");
        QAction* frameAction = menu.insertAction(ID_FRAME, "frame");
        menu.insertSeparator();
        viewAction->setEnabled(true);
        // Showing the menu refreshes every entry and emits sgnlReadyUpdate once. No view is
        // active, so the frame's updaters answer: ID_BOTH is disabled and ID_FRAME is checked.
        QSignalSpy ready(&menu, &TMenu::sgnlReadyUpdate);
        emit menu.aboutToShow();
        QCOMPARE(ready.count(), 1);
        QVERIFY(!viewAction->isEnabled());
        QVERIFY(frameAction->isChecked());
        TAction::remove(ID_BOTH, &menu);
        TAction::remove(ID_FRAME, &menu);
    }

    void toolFactorsRefresh()
    {
        TToolBar fixed("fixed", m_frame);
        // A registered fixed tool bar starts hidden, and gvx_update_tool_factors skips hidden
        // bars, so the action keeps the state set just before.
        m_frame->registerFixedToolFactor(Qt::TopToolBarArea, &fixed);
        QVERIFY(fixed.isHidden());
        TAction* hiddenAction = fixed.insertAction(ID_BOTH, QIcon());
        hiddenAction->setEnabled(true);
        gvx_update_tool_factors(false);
        QVERIFY(hiddenAction->isEnabled()); // hidden: not refreshed

        // Both the frame and the bar must be shown before the bar's actions are refreshed.
        m_frame->show();
        fixed.show();
        gvx_update_tool_factors(false);
        QVERIFY(!hiddenAction->isEnabled());
        TAction::remove(ID_BOTH, nullptr);
    }

    // ---- posted commands ----

    void commandRunsLater()
    {
        // Passing false posts the command to the application instead of running it. The action
        // made for it stays registered until its event is delivered and then goes away.
        m_frame->dispatch(ID_FRAME, false);
        QVERIFY(g_calls.isEmpty());
        QVERIFY(TAction::getAction(ID_FRAME)); // pending: owned by its event
        QCoreApplication::sendPostedEvents(TApplication::inst());
        QCOMPARE(g_calls, QStringList{"frame:1001"});
        QVERIFY(!TAction::getAction(ID_FRAME));

        // The free function with false posts too, so nothing runs until the events are sent.
        gvx_dispatch_message(ID_FRAME, false);
        QCOMPARE(g_calls.size(), 1);
        QCoreApplication::sendPostedEvents(TApplication::inst());
        QCOMPARE(g_calls.size(), 2);
    }

    void lateCommandAfterFrameGone()
    {
        m_frame->dispatch(ID_FRAME, false);
        m_frame->dispatch(ID_NONE, false);
        // The frame is gone before delivery. Neither the handler nor the unhandled notice runs,
        // and the pending action is still released.
        delete m_frame;
        m_frame = nullptr;
        QCoreApplication::sendPostedEvents(TApplication::inst());
        QVERIFY(g_calls.isEmpty());
        QCOMPARE(unhandledLines(ID_NONE), 0);
        QVERIFY(!TAction::getAction(ID_FRAME));
    }

    void commandPostedToTarget()
    {
        TCFrmMeta kind(m_frame);
        TestView view(&kind);
        int payload = 5;

        // Not registered: dropped.
        gvx_dispatch_message_to_handler_by_postmethod(ID_VIEW, &payload, &view);
        QCoreApplication::sendPostedEvents(TApplication::inst());
        QVERIFY(g_calls.isEmpty());

        TApplication::inst()->insertMsgTargetOfPostEventTarget(&view);
        gvx_dispatch_message_to_handler_by_postmethod(ID_VIEW, &payload, &view);
        QVERIFY(g_calls.isEmpty());
        QCoreApplication::sendPostedEvents(TApplication::inst());
        QCOMPARE(g_calls, QStringList{"view:1000"});
        // The payload arrives as the user object, the same as with gvx_dispatch_message_ext.
        QCOMPARE(view.lastUserObject, static_cast<void*>(&payload));

        // Unregistered while the command is pending: dropped.
        gvx_dispatch_message_to_handler_by_postmethod(ID_VIEW, &payload, &view);
        TApplication::inst()->removeMsgTargetOfPostEventTarget(&view);
        QCoreApplication::sendPostedEvents(TApplication::inst());
        QCOMPARE(g_calls.size(), 1);
    }

    void commandPostedToDestroyedTarget()
    {
        TCFrmMeta kind(m_frame);
        auto* view = new TestView(&kind);
        TApplication::inst()->insertMsgTargetOfPostEventTarget(view);
        gvx_dispatch_message_to_handler_by_postmethod(ID_VIEW, nullptr, view);
        // Destroying a registered target unregisters it, so its pending command is dropped.
        delete view; // without unregistering first
        QVERIFY(!TApplication::inst()->isPostEventTarget(view));
        QCoreApplication::sendPostedEvents(TApplication::inst());
        QVERIFY(g_calls.isEmpty());
    }

    // ---- kinds, activation, tool bars ----

    void activationSwitchesKinds()
    {
        // A kind's menus and tool bars stay out of the frame until one of its targets becomes
        // active. Its tool bars start hidden, and the frame still shows its own "MAIN" menu.
        auto* kind = new TCFrmMeta(m_frame);
        kind->insertMenu(QStringLiteral("TRACE"));
        TToolBar* first = kind->insertToolBar(QStringLiteral("first"));
        TToolBar* second = kind->insertToolBar(QStringLiteral("second"));
        QVERIFY(first->isHidden() && second->isHidden());
        QCOMPARE(menuBarTitles(m_frame), QStringList{"MAIN"});

        TestView one(kind);
        TestView two(kind);
        two.showSecondBar = false;

        // Activation makes the view's kind current and the view its target. The kind's menus then
        // replace the menu bar, its tool bars show, and updateMessageEx is called.
        one.setActvTarget(true);
        QCOMPARE(m_frame->getFrmMetaCRT(), kind);
        QCOMPARE(kind->getMsgTarget(), static_cast<TMsgTarget*>(&one));
        QCOMPARE(menuBarTitles(m_frame), QStringList{"TRACE"});
        QVERIFY(!first->isHidden() && !second->isHidden());
        QVERIFY(one.updateExCount > 0);

        // Same kind, other target: tool bars follow, the menu bar stays.
        const int clears = m_frame->menuClears;
        two.setActvTarget(true);
        QCOMPARE(kind->getMsgTarget(), static_cast<TMsgTarget*>(&two));
        // Tool bar visibility is asked of the new target: two rejects "second", so only that bar
        // hides.
        QVERIFY(!first->isHidden() && second->isHidden());
        QCOMPARE(m_frame->menuClears, clears);
        QCOMPARE(menuBarTitles(m_frame), QStringList{"TRACE"});

        // Already the active target of the current kind: nothing at all.
        const int updates = two.updateExCount;
        two.setActvTarget(true);
        QCOMPARE(two.updateExCount, updates);

        // Not the kind's target: deactivating changes nothing.
        one.setActvTarget(false);
        QCOMPARE(kind->getMsgTarget(), static_cast<TMsgTarget*>(&two));
        QCOMPARE(m_frame->getFrmMetaCRT(), kind);

        // The active target gives up: the frame's own kind comes back.
        two.setActvTarget(false);
        QVERIFY(!kind->getMsgTarget());
        QCOMPARE(m_frame->getFrmMetaCRT(), m_frame->getFrmMeta());
        QCOMPARE(m_frame->currentTarget(), static_cast<TMsgTarget*>(m_frame));
        QCOMPARE(menuBarTitles(m_frame), QStringList{"MAIN"});
        QVERIFY(first->isHidden() && second->isHidden());
    }

    void deactivatingOutsideCurrentKindChangesNothing()
    {
        TCFrmMeta kind(m_frame);
        TCFrmMeta other(m_frame);
        TestView view(&kind);
        TestView elsewhere(&other);
        view.setActvTarget(true);
        // Setting the target directly does not make the kind current. Deactivating a target of a
        // kind that is not current leaves both its kind and the current kind alone.
        other.setMsgTarget(&elsewhere);
        elsewhere.setActvTarget(false);
        QCOMPARE(other.getMsgTarget(), static_cast<TMsgTarget*>(&elsewhere));
        QCOMPARE(m_frame->getFrmMetaCRT(), &kind);

        // Without a kind a target never activates.
        TestView kindless(nullptr);
        kindless.setActvTarget(true);
        QCOMPARE(m_frame->getFrmMetaCRT(), &kind);
    }

    void sameKindAgainIsSetUpWithoutRelease()
    {
        TCFrmMeta* own = m_frame->getFrmMeta();
        const int clears = m_frame->menuClears;
        // Making the already-current kind current again does not clear the menus.
        m_frame->setFrmMetaCRT(own);
        QCOMPARE(m_frame->menuClears, clears);
        QCOMPARE(menuBarTitles(m_frame), QStringList{"MAIN"});
    }

    void kindLookups()
    {
        TCFrmMeta kind(m_frame);
        TMenu* file = kind.insertMenu(QStringLiteral("FILE"));
        kind.insertMenu(QStringLiteral("EDIT"));
        // Index lookups are range-checked and give null outside 0..count-1. Name lookups are
        // case-sensitive.
        QCOMPARE(kind.getMenu(0), file);
        QVERIFY(!kind.getMenu(-1));
        QVERIFY(!kind.getMenu(2));
        QCOMPARE(kind.getMenu(QStringLiteral("FILE")), file);
        QVERIFY(!kind.getMenu(QStringLiteral("file")));
        QVERIFY(!kind.getMenu(QStringLiteral("VIEW")));
        // Menus inserted into a kind are parented to the frame.
        QCOMPARE(file->parent(), m_frame);
    }

    void toolBarOrdering()
    {
        TCFrmMeta kind(m_frame);
        TCFrmMeta other(m_frame);
        TToolBar* foreign = other.insertToolBar("foreign");
        TToolBar* a = kind.insertToolBar("a");
        TToolBar* b = kind.insertToolBar("b");
        // A bar inserted before b is placed ahead of it. One anchored on a bar of another kind
        // goes to the front, and a null anchor appends. That gives d, a, c, b, e.
        TToolBar* c = kind.insertToolBar("c", b);
        TToolBar* d = kind.insertToolBar("d", foreign);
        TToolBar* e = kind.insertToolBar("e", nullptr);
        QCOMPARE(kind.listOfToolBar(), (QList<TToolBar*>{d, a, c, b, e}));
        // New bars land in the top area with 24x24 icons and the text shown under the icon.
        QCOMPARE(m_frame->toolBarArea(a), Qt::TopToolBarArea);
        QCOMPARE(a->objectName(), QStringLiteral("a"));
        QCOMPARE(a->iconSize(), QSize(24, 24));
        QCOMPARE(a->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }

    void toolBarUpdatesItsActions()
    {
        TToolBar bar("bar", m_frame);
        TAction* action = bar.insertAction(ID_FRAME, QIcon());
        bar.insertSeparator();
        // listOfAction holds only the routed action. The separator appears only among the
        // QActions.
        QCOMPARE(bar.listOfAction(), QList<TAction*>{action});
        QCOMPARE(bar.actions().size(), 2);
        bar.update();
        QVERIFY(action->isChecked());
        TAction::remove(ID_FRAME, nullptr);
    }

    void kindListFollowsKinds()
    {
        auto* a = new TCFrmMeta(m_frame);
        auto* b = new TCFrmMeta(m_frame);
        QList<TCFrmMeta*> kinds = TCFrmMeta::listOfCFrmMeta();
        // The class-wide list keeps kinds in creation order and drops a kind when it is deleted.
        QVERIFY(kinds.indexOf(a) >= 0 && kinds.indexOf(a) < kinds.indexOf(b));
        delete a;
        QVERIFY(!TCFrmMeta::listOfCFrmMeta().contains(a));
        QVERIFY(TCFrmMeta::listOfCFrmMeta().contains(b));
    }

    // ---- child frames ----

    void windowListEntry()
    {
        TCFrmMeta kind(m_frame);
        kind.setIcon(QIcon(QPixmap(4, 4)));
        TestView view(&kind);
        TAction* entry = view.getWndListAction();
        // Each view gets a checkable window-list entry with id 20. The entry's data holds the
        // view's pointer, and it sits in the frame's child-list menu.
        QCOMPARE(entry->getCmdID(), 20u);
        QVERIFY(entry->isCheckable());
        QCOMPARE(NS_UTLib::variant2pointer(entry->data()), static_cast<void*>(static_cast<TChildFrame*>(&view)));
        QVERIFY(m_frame->getMenuOfChildList()->listOfAction().contains(entry));
        view.setIndex(3);
        view.setWndTitle(QStringLiteral("Trace"));
        // The entry text is built as "[index]- " followed by the short title.
        QCOMPARE(entry->text(), QStringLiteral("[3]- Trace"));
        QCOMPARE(view.getIndex(), 3);
        QCOMPARE(view.sizeHint(), QSize(600, 400));
        view.updatePixmapForMIvisual();
        QVERIFY(!entry->icon().isNull());
    }

    void shortTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("asPath");
        QTest::addColumn<QString>("shortTitle");
        // As a path, the short title is the text after the last slash or backslash, so a trailing
        // separator leaves it empty. Otherwise the whole title is kept.
        QTest::newRow("windows path") << R"(C:\logs\run.qzt)" << true << "run.qzt";
        QTest::newRow("unix path") << "/home/u/run.osc" << true << "run.osc";
        QTest::newRow("trailing backslash") << R"(C:\logs\)" << true << "";
        QTest::newRow("not a path") << R"(C:\logs\run.qzt)" << false << R"(C:\logs\run.qzt)";
    }
    void shortTitle()
    {
        QFETCH(QString, title);
        QFETCH(bool, asPath);
        QFETCH(QString, shortTitle);
        TCFrmMeta kind(m_frame);
        TestView view(&kind);
        view.titleIsPath = asPath;
        view.setIndex(0);
        view.setWndTitle(title);
        QCOMPARE(view.shortTitle(), shortTitle);
        QCOMPARE(view.getWndListAction()->text(), QStringLiteral("[0]- ") + shortTitle);
    }

    void modifiedMark()
    {
        TCFrmMeta kind(m_frame);
        TestView view(&kind);
        QSignalSpy spy(&view, &TChildFrame::sgnlWndModifiedNotify);
        // Setting the flag emits the notify signal. With markModified false, clearing it still
        // resets the flag but emits nothing.
        view.setWndModified(true);
        QCOMPARE(spy.count(), 1);
        view.markModified = false;
        view.setWndModified(false);
        QVERIFY(!view.isWndModified());
        QCOMPARE(spy.count(), 1);
    }

    void visualRequests()
    {
        TCFrmMeta kind(m_frame);
        TestView view(&kind);
        QSignalSpy spy(&view, &TChildFrame::sgnlVslRequest);
        view.makeVisual();
        view.makeVisualExclsv();
        QCOMPARE(spy.count(), 2);
        // The second argument of sgnlVslRequest is false for makeVisual and true for
        // makeVisualExclsv.
        QCOMPARE(spy.at(0).at(1).toBool(), false);
        QCOMPARE(spy.at(1).at(1).toBool(), true);

        QSignalSpy closed(&view, &TChildFrame::sgnlClosedNotify);
        view.show();
        view.close();
        QCOMPARE(closed.count(), 1);
    }

    void childFramesGoWithTheMainFrame()
    {
        // The program deletes its main window with views still inside.
        auto* kind = new TCFrmMeta(m_frame);
        TChildFrame* kept = nullptr;
        // The back-reference is set after construction because the view is created first.
        auto* view = new TestView(kind, &kept);
        kept = view;
        view->setParent(m_frame);
        view->setActvTarget(true);
        // Deleting the main frame deletes the views parented to it, which nulls their
        // back-references, and clears the application's main frame.
        delete m_frame;
        m_frame = nullptr;
        QVERIFY(!kept);
        QVERIFY(!TApplication::inst()->getMainFrame());
    }

    void destructionClearsEverything()
    {
        TCFrmMeta kind(m_frame);
        TChildFrame* kept = nullptr;
        auto* view = new TestView(&kind, &kept);
        kept = view;
        TAction* entry = view->getWndListAction();
        bool deleted = false;
        // The delete signal carries the view while kept still points at it, which shows the signal
        // comes before the back-reference is nulled.
        connect(view, &TChildFrame::sgnlDelNotify, this, [&](TChildFrame* frame) { deleted = frame == kept; });
        view->setActvTarget(true);
        QCOMPARE(m_frame->getFrmMetaCRT(), &kind);

        delete view;
        QVERIFY(deleted);
        QVERIFY(!kept);
        QVERIFY(!m_frame->getMenuOfChildList()->listOfAction().contains(entry));
        // Destroying the active view also removes its window-list entry and gives the current kind
        // back to the frame.
        QCOMPARE(m_frame->getFrmMetaCRT(), m_frame->getFrmMeta());

        // Without a back-reference.
        auto* plain = new TestView(&kind);
        // A view without a back-reference must also take its entry out of the child-list menu.
        delete plain;
        QVERIFY(m_frame->getMenuOfChildList()->listOfAction().isEmpty());
    }
};

int main(int argc, char** argv)
{
    TApplication application(argc, argv, 0, QStringLiteral("routing"));
    // The debug lines it checks are off by default.
    QLoggingCategory::setFilterRules(QStringLiteral("cansuite.*.debug=true"));
    TestCmdRouting test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cmdrouting.moc"
