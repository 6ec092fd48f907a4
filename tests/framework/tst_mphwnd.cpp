/*
 * Qt Test suite for a multi-page window and the host control it puts in its centre: top-layer
 * pages share one toplevel sheet and are picked with tail buttons, while a sub-layer page is shown
 * alone, has its sheet deleted when left, and enables the go-back button. Before each test, init
 * builds a PageWindow with two TopPage objects and finishes appending them. After each test,
 * cleanup deletes everything and flushes deferred deletes. The tests check the head row (title
 * label, go-back button, context-menu button) after each move, and follow command dispatch through
 * the pages' message maps by reading g_answeredBy.
 */
#include <gvxclass/action.h>
#include <gvxclass/application.h>
#include <gvxclass/cfrmmeta.h>
#include <gvxclass/menu.h>
#include <gvxclass/mphcontrol.h>
#include <gvxclass/mphtail.h>
#include <gvxclass/mphwnd.h>

#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QPointer>
#include <QtTest>

using namespace NS_GvxClass;

namespace {

// Command id that both page types map to OnPage, so after a dispatch g_answeredBy shows which page
// got it.
enum : unsigned int { ID_PAGE = 30001 };

// Which page answered the last command.
QString g_answeredBy;

// Top-layer page whose sheet is a label showing its title; the QPointer turns null if something
// else deletes the label, so the destructor's delete then does nothing.
class TopPage : public TMphActivity_toplay
{
public:
    // The empty QPixmap goes to the base constructor.
    explicit TopPage(QString const& title)
        : TMphActivity_toplay(QPixmap())
        , m_title(title)
        , m_sheet(new QLabel(title))
    {
    }
    ~TopPage() override { delete m_sheet; }

    QString title() const override { return m_title; }
    QWidget* sheet() const override { return m_sheet; }

    // Records which page handled ID_PAGE; commandsReachThePageShown compares it after each
    // dispatch.
    void OnPage(TAction*) { g_answeredBy = m_title; }

private:
    QString m_title;
    QPointer<QLabel> m_sheet;

    GVX_DECLARE_MSGMAP(TopPage)
};

GVX_IMPLEMENT_MSGMAP(TopPage, TMphActivity_toplay)

TopPage::TMsgHandlerTable const& TopPage::_init_msg_handlers()
{
    // Binds ID_PAGE to OnPage in this class's table; the returned table is what the message map
    // macros use.
    mapMsg(ID_PAGE, &TopPage::OnPage, nullptr);
    return msgHandlers();
}

// A detail page; its sheet belongs to the host once appended.
class SubPage : public TMphActivity_sublay
{
public:
    // The menu pointer is stored but not owned; a null menu means the host's context-menu button
    // stays disabled.
    explicit SubPage(QString const& title, QMenu* menu = nullptr)
        : m_sheet(new QLabel(title))
        , m_title(title)
        , m_menu(menu)
    {
    }
    // Once the host has deleted the sheet by deferred delete, m_sheet is null and this delete does
    // nothing.
    ~SubPage() override { delete m_sheet; }

    QString title() const override { return m_title; }
    QWidget* sheet() const override { return m_sheet; }
    // The host reads this when the page is shown, to fill and enable the context-menu button.
    QMenu* getMenuContext() const override { return m_menu; }

    void OnPage(TAction*) { g_answeredBy = m_title; }

    // Public so tests can check that it became null after the host deleted the sheet.
    QPointer<QLabel> m_sheet;

private:
    QString m_title;
    QMenu* m_menu;

    GVX_DECLARE_MSGMAP(SubPage)
};

GVX_IMPLEMENT_MSGMAP(SubPage, TMphActivity_sublay)

SubPage::TMsgHandlerTable const& SubPage::_init_msg_handlers()
{
    mapMsg(ID_PAGE, &SubPage::OnPage, nullptr);
    return msgHandlers();
}

// Minimal concrete window; makeCFrmMeta gives it a TCFrmMeta bound to this window.
class PageWindow : public TMphWnd
{
public:
    using TMphWnd::TMphWnd;
    TCFrmMeta* makeCFrmMeta() override { return new TCFrmMeta(this); }
};

} // namespace

class TestMphWnd : public QObject
{
    Q_OBJECT

    PageWindow* m_window = nullptr;
    // Owned by the test, not by the window: cleanup deletes both pages after the window.
    TopPage* m_first = nullptr;
    TopPage* m_second = nullptr;

    // Helpers that read the host's head-row widgets, used after each navigation step.
    TMphControl* host() const { return m_window->getMphControl(); }
    QString head() const { return host()->m_pHeadDisplay->text(); }
    bool gobackEnabled() const { return host()->m_pBNHeadGobacking->isEnabled(); }

private slots:
    void init()
    {
        g_answeredBy.clear();
        m_window = new PageWindow(TApplication::inst());
        // Delivers events posted to the application while the window was being built, before any
        // page is appended.
        QCoreApplication::sendPostedEvents(TApplication::inst());
        m_first = new TopPage("first");
        m_second = new TopPage("second");
        m_window->appendActivity(m_first);
        m_window->appendActivity(m_second);
        // Ends appending; as appendFinishedShowsTheFirstPage checks, this makes the first top page
        // current.
        m_window->notifyActivityAppendFinished();
    }

    void cleanup()
    {
        // The window goes first, then the pages; each page's QPointer keeps its destructor from
        // deleting a sheet that is already gone.
        delete m_window;
        delete m_first;
        delete m_second;
        // Flushes deleteLater requests so no deferred objects carry over into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void frameWithoutStatusBar()
    {
        QVERIFY(!m_window->getStatusBar());
        // Without a status bar, the hint has nowhere to go and must not create one.
        m_window->statusMsghint("ignored");
        QVERIFY(!m_window->getStatusBar());
        QCOMPARE(m_window->getFrmMetaCRT(), m_window->getFrmMeta());
        QCOMPARE(m_window->getMenuOfChildList(), m_window->getStyleMenu());
        QCOMPARE(m_window->centralWidget(), static_cast<QWidget*>(host()));
    }

    void topLayerPagesShareTheToplevelSheet()
    {
        TMphToplevelActivity* top = host()->toplevel();
        QVERIFY(top);
        // The host holds only the shared toplevel sheet, while the toplevel holds one sheet per
        // top page.
        QCOMPARE(host()->m_pActvDisplay->count(), 1);
        QCOMPARE(top->m_pActvDisplay->count(), 2);
        // One tail button per top page, in append order, each labelled with the page title.
        const QList<TMphTailButton*> tails = top->findChildren<TMphTailButton*>();
        QCOMPARE(tails.size(), 2);
        QCOMPARE(tails.at(0)->text(), QStringLiteral("first"));
        QCOMPARE(tails.at(1)->text(), QStringLiteral("second"));
        QCOMPARE(m_first->toplevelActivity(), top);

        // After appending, the first page shows.
        QCOMPARE(top->getActivityCurrent(), static_cast<TMphActivity_toplay*>(m_first));
        QCOMPARE(head(), QStringLiteral("first"));

        // A tail click switches the toplevel's current page; the host still shows the toplevel,
        // and go-back stays off.
        tails.at(1)->click();
        QCOMPARE(top->getActivityCurrent(), static_cast<TMphActivity_toplay*>(m_second));
        QCOMPARE(host()->currentActivity(), static_cast<TMphActivity*>(top));
        QCOMPARE(head(), QStringLiteral("second"));
        QVERIFY(!gobackEnabled());
    }

    void subLayerPageIsDiscardedWhenLeft()
    {
        // Sub-layer page: appending it shows it at once and enables go-back.
        auto* detail = new SubPage("detail");
        m_window->appendActivity(detail);
        QCOMPARE(host()->currentActivity(), static_cast<TMphActivity*>(detail));
        QCOMPARE(head(), QStringLiteral("detail"));
        QVERIFY(gobackEnabled());

        QTest::mouseClick(host()->m_pBNHeadGobacking, Qt::LeftButton);
        // Going back returns to the toplevel, which still shows the page it had before, "first".
        QCOMPARE(host()->currentActivity(), static_cast<TMphActivity*>(host()->toplevel()));
        QCOMPARE(head(), QStringLiteral("first"));
        QVERIFY(!gobackEnabled());
        // The sheet is deleted only when deferred deletes run, so the null check must come after
        // this flush.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!detail->m_sheet);
        QCOMPARE(host()->m_pActvDisplay->count(), 1);
        // The host released the sheet but not the page object, so the test deletes it.
        delete detail;
    }

    void topLayerPageReplacesSubLayerPage()
    {
        auto* detail = new SubPage("detail");
        m_window->appendActivity(detail);
        // Showing a top page leaves the sub-layer page, which discards it just as go-back would.
        m_window->showActivity(m_second);
        QCOMPARE(host()->currentActivity(), static_cast<TMphActivity*>(host()->toplevel()));
        QCOMPARE(host()->toplevel()->getActivityCurrent(), static_cast<TMphActivity_toplay*>(m_second));
        QCOMPARE(head(), QStringLiteral("second"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!detail->m_sheet);
        delete detail;
    }

    void contextMenuButtonFollowsThePage()
    {
        QMenu menu;
        auto* withMenu = new SubPage("with menu", &menu);
        QVERIFY(!host()->m_pBNHeadMenuContext->isEnabled());
        m_window->appendActivity(withMenu);
        QVERIFY(host()->m_pBNHeadMenuContext->isEnabled());
        QCOMPARE(host()->m_pBNHeadMenuContext->menu(), &menu);
        // Calling the slot directly has the same effect as a click: the menu is detached and the
        // button disabled.
        host()->slotGobacking();
        QVERIFY(!host()->m_pBNHeadMenuContext->isEnabled());
        QVERIFY(!host()->m_pBNHeadMenuContext->menu());
        delete withMenu;
    }

    void commandsReachThePageShown()
    {
        m_window->dispatch(ID_PAGE, true);
        QCOMPARE(g_answeredBy, QStringLiteral("first"));
        // Once the second page is shown, it receives the command.
        m_window->showActivity(m_second);
        m_window->dispatch(ID_PAGE, true);
        QCOMPARE(g_answeredBy, QStringLiteral("second"));
        auto* detail = new SubPage("detail");
        m_window->appendActivity(detail);
        // A sub-layer page on top takes the command ahead of the toplevel pages.
        m_window->dispatch(ID_PAGE, true);
        QCOMPARE(g_answeredBy, QStringLiteral("detail"));

        // Nobody's: the frame's own tables, then the debug log.
        QTest::ignoreMessage(QtDebugMsg, "CMD NO HANDLED:  50");
        // No page or frame table handles this id, so the expected debug line must be printed, or
        // ignoreMessage fails the test.
        m_window->dispatch(TAction::CMD_DUMMY, true);
        // The frame's own commands still work with a page shown.
        m_window->dispatch(TAction::CMD_CSS_GREEN, true);
        // Page dispatch must not stop the frame's own command tables from being reached.
        QCOMPARE(m_window->getCssColor(), NS_UTLib::CSS_GREEN);
        delete detail;
    }

    void appendFinishedShowsTheFirstPage()
    {
        m_window->showActivity(m_second);
        auto* detail = new SubPage("detail");
        m_window->appendActivity(detail);
        // Ending appending again resets the host to the first top page, even after
        // showActivity(m_second), and drops the sub-layer page.
        m_window->notifyActivityAppendFinished();
        QCOMPARE(host()->currentActivity(), static_cast<TMphActivity*>(host()->toplevel()));
        QCOMPARE(host()->toplevel()->getActivityCurrent(), static_cast<TMphActivity_toplay*>(m_first));
        QCOMPARE(head(), QStringLiteral("first"));
        QVERIFY(!gobackEnabled());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!detail->m_sheet);
        delete detail;
    }

    // A host with sub-layer pages only: go-back has nowhere to go.
    void gobackWithoutToplevel()
    {
        // A standalone control with no window and no top-layer page.
        TMphControl control;
        SubPage detail("detail");
        control.appendActivity(&detail);
        QVERIFY(!control.toplevel());
        QCOMPARE(control.m_pHeadDisplay->text(), QStringLiteral("detail"));
        // With no toplevel, go-back keeps the sub-layer page current, and so does finishing
        // appending.
        QTest::mouseClick(control.m_pBNHeadGobacking, Qt::LeftButton);
        QCOMPARE(control.currentActivity(), static_cast<TMphActivity*>(&detail));
        control.notifyActivityAppendFinished();
        QCOMPARE(control.currentActivity(), static_cast<TMphActivity*>(&detail));
        control.removeActivity(&detail);
        // Removes the page and flushes the sheet's deferred delete before the stack objects go out
        // of scope.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Removing the page shown directly: the head row follows the page the
    // host shows now.
    void removingTheShownPageRefreshesTheHead()
    {
        QMenu menu;
        auto* detail = new SubPage("detail", &menu);
        m_window->appendActivity(detail);
        QVERIFY(gobackEnabled());
        QVERIFY(host()->m_pBNHeadMenuContext->isEnabled());
        // Removing the shown page makes the host show the toplevel and refreshes the head row, so
        // the go-back and menu buttons turn off.
        m_window->removeActivity(detail);
        QCOMPARE(host()->currentActivity(), static_cast<TMphActivity*>(host()->toplevel()));
        QCOMPARE(head(), QStringLiteral("first"));
        QVERIFY(!gobackEnabled());
        QVERIFY(!host()->m_pBNHeadMenuContext->isEnabled());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!detail->m_sheet);
        delete detail;
    }

    // Checks the widget properties the form setup gives a fresh control and a fresh toplevel
    // sheet.
    void forms()
    {
        TMphControl control;
        QCOMPARE(control.objectName(), QStringLiteral("UIMphControl"));
        QCOMPARE(control.size(), QSize(373, 531));
        QCOMPARE(control.windowTitle(), QStringLiteral("MphControl"));
        QCOMPARE(control.verticalLayout->spacing(), 2);
        QCOMPARE(control.verticalLayout->contentsMargins(), QMargins(2, 2, 2, 2));
        QCOMPARE(control.frame->minimumHeight(), 32);
        QCOMPARE(control.frame->maximumHeight(), 32);
        QCOMPARE(control.frame->frameShape(), QFrame::NoFrame);
        QCOMPARE(control.horizontalLayout->spacing(), 0);
        QCOMPARE(control.m_pBNHeadGobacking->minimumSize(), QSize(32, 32));
        QCOMPARE(control.m_pBNHeadGobacking->maximumSize(), QSize(32, 32));
        QCOMPARE(control.m_pBNHeadGobacking->arrowType(), Qt::LeftArrow);
        QCOMPARE(control.m_pBNHeadMenuContext->popupMode(), QToolButton::InstantPopup);
        QCOMPARE(control.m_pHeadDisplay->text(), QStringLiteral("HEAD DISPLAY"));
        QCOMPARE(control.m_pHeadDisplay->alignment(), Qt::AlignCenter);
        QCOMPARE(control.m_pHeadDisplay->sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
        QCOMPARE(control.m_pActvDisplay->frameShape(), QFrame::Panel);
        QCOMPARE(control.m_pActvDisplay->frameShadow(), QFrame::Sunken);

        // A standalone toplevel sheet, checked apart from any host.
        TMphToplevelActivity top;
        QCOMPARE(top.objectName(), QStringLiteral("UIMphTopLevelActivity"));
        QCOMPARE(top.size(), QSize(428, 544));
        QCOMPARE(top.windowTitle(), QStringLiteral("MphControl"));
        QCOMPARE(top.verticalLayout->spacing(), 2);
        QCOMPARE(top.verticalLayout->contentsMargins(), QMargins(2, 2, 2, 2));
        QCOMPARE(top.m_pTailDisplay->minimumHeight(), 32);
        QCOMPARE(top.m_pTailDisplay->maximumHeight(), 32);
        QCOMPARE(top.m_pTailDisplay->frameShape(), QFrame::Panel);
        QCOMPARE(top.m_pTailDisplay->frameShadow(), QFrame::Sunken);
        QCOMPARE(top.m_pActvDisplay->frameShape(), QFrame::Panel);
        QCOMPARE(top.m_pTailDisplay->layout()->contentsMargins(), QMargins(2, 2, 2, 2));
    }
};

int main(int argc, char** argv)
{
    // The application must exist before qExec, since init parents each window to
    // TApplication::inst().
    TApplication application(argc, argv, 0, QStringLiteral("mphwnd"));
    // The debug lines it checks are off by default.
    QLoggingCategory::setFilterRules(QStringLiteral("cansuite.*.debug=true"));
    TestMphWnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mphwnd.moc"
