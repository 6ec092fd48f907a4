/*
 * Base main window that routes command actions through a current frame kind and manages the
 * application style sheet, status-bar progress and fixed tool bars. It also resolves paths against
 * the program directory. A command goes first to the current kind's message target, then to the
 * frame's own message map, and last to a handler that only logs it; update requests take the same
 * first two steps. hasReady must run once the frame is built: it makes the frame's own kind, sets
 * it current and refreshes the tool bars. The chosen style is stored as an application option, and
 * applyStoredStyle reads it back.
 */
#include <gvxclass/mainframe.h>

#include <gvxclass/action.h>
#include <gvxclass/application.h>
#include <gvxclass/cfrmmeta.h>
#include <gvxclass/event.h>
#include <gvxclass/menu.h>
#include <gvxclass/statusbar.h>
#include <gvxclass/toolbar.h>

#include "resources_p.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QScreen>
#include <QTextStream>

// Debug lines are off unless QT_LOGGING_RULES turns "cansuite.framework.debug" on.
namespace {
Q_LOGGING_CATEGORY(lcDebug, "cansuite.framework", QtInfoMsg)
} // namespace

namespace NS_GvxClass {

namespace {

// Option group and key under which the style number is stored.
const QString kGroup = QStringLiteral("PROGRAM");
const QString kKeyStyle = QStringLiteral("STYLE");

} // namespace

GVX_IMPLEMENT_MSGMAP(TMainFrame, TMsgTarget)

TMainFrame::TMsgHandlerTable const& TMainFrame::_init_msg_handlers()
{
    // Quit has no update handler; all five style commands share one update handler, which enables
    // them while the frame permits style changes.
    mapMsg(TAction::CMD_QUIT, &TMainFrame::OnClose, nullptr);
    mapMsg(TAction::CMD_CSS_NONE, &TMainFrame::OnCssNone, &TMainFrame::OnCss_update);
    mapMsg(TAction::CMD_CSS_GREEN, &TMainFrame::OnCssGreen, &TMainFrame::OnCss_update);
    mapMsg(TAction::CMD_CSS_GRAY, &TMainFrame::OnCssGray, &TMainFrame::OnCss_update);
    mapMsg(TAction::CMD_CSS_BLUE, &TMainFrame::OnCssBlue, &TMainFrame::OnCss_update);
    mapMsg(TAction::CMD_CSS_PURPLE, &TMainFrame::OnCssPurple, &TMainFrame::OnCss_update);
    return msgHandlers();
}

TMainFrame::TMainFrame(TApplication* app)
    : QMainWindow(nullptr)
    , TMsgTarget(nullptr)
{
    initFrameworkResources();
    // Qt drops its style-sheet bookkeeping when the last style-sheet style
    // goes, which clearing the application's sheet does; widgets that live
    // on through that are then never forgotten when they are destroyed, and
    // the next sheet change reaches them after they are gone. A hidden child
    // with a sheet of its own keeps the bookkeeping alive for the frame's
    // lifetime.
    auto* styleKeeper = new QWidget(this);
    styleKeeper->setObjectName(QStringLiteral("gvx_style_keeper"));
    styleKeeper->hide();
    styleKeeper->setStyleSheet(QStringLiteral("#gvx_style_keeper {}"));
    // The frame registers itself with the application last, after the style keeper exists.
    if (app)
        app->setMainFrame(this);
}

TMainFrame::~TMainFrame()
{
    // Child frames still inside are destroyed by the widget base, when this
    // is no longer a main frame: they must not reach it through the
    // application any more.
    if (TApplication* app = TApplication::inst())
        app->resetMainFrame(this);
}

TMsgTarget* TMainFrame::currentTarget() const
{
    // Falls back to the frame itself when there is no current kind or the kind has no target, so
    // the result is never null.
    TMsgTarget* target = m_frmMetaCRT ? m_frmMetaCRT->getMsgTarget() : nullptr;
    return target ? target : const_cast<TMainFrame*>(this);
}

void TMainFrame::setFrmMetaCRT(TCFrmMeta* kind)
{
    // A null kind hands the choice of what becomes current to setActvNextTarget.
    if (!kind) {
        setActvNextTarget();
        return;
    }
    // The previous kind is released only when a different one replaces it; setting the same kind
    // again still runs setup.
    if (m_frmMetaCRT && m_frmMetaCRT != kind)
        m_frmMetaCRT->release(this);
    m_frmMetaCRT = kind;
    kind->setup(this);
}

void TMainFrame::showAsNmlwnd()
{
    showNormal();
}

void TMainFrame::showAsMaxwnd()
{
    showMaximized();
}

void TMainFrame::showAsMinwnd()
{
    showMinimized();
}

bool TMainFrame::isAppearAsMaxwnd() const
{
    return isMaximized();
}

void TMainFrame::dispatch(TAction* action)
{
    // The handler may close windows and delete the action: nothing touches
    // the action after the first step that handled it.
    TMsgTarget* const target = currentTarget();
    TMsgTarget* const self = this;
    if (target->handleMessage(action))
        return;
    // The frame's own map is tried only when the frame was not already the target, so no handler
    // runs twice.
    if (target != self && handleMessage(action))
        return;
    defaultMessageHandler(action);
}

void TMainFrame::update(TAction* action)
{
    TMsgTarget* const target = currentTarget();
    TMsgTarget* const self = this;
    if (target->updateMessage(action))
        return;
    if (target != self)
        updateMessage(action);
}

void TMainFrame::dispatch(unsigned int cmdID, bool now)
{
    if (!now) {
        // Posted to the application, so the command runs from the event loop after the caller has
        // returned.
        QCoreApplication::postEvent(TApplication::inst(), new TEvtCmd(cmdID));
        return;
    }
    // The temporary action lives on the stack only for the length of this dispatch.
    TAction action(cmdID, QString(), QKeySequence());
    dispatch(&action);
}

void TMainFrame::dispatch(void* userObject, unsigned int cmdID)
{
    TAction action(cmdID, QString(), QKeySequence());
    action.setUserObject(userObject);
    dispatch(&action);
}

void TMainFrame::updateToolFactors(bool freshVisual)
{
    if (m_frmMetaCRT) {
        if (freshVisual)
            m_frmMetaCRT->freshToolBarVisual();
        m_frmMetaCRT->update();
    }
    // Iterating over a copy lets a tool-bar update change the set.
    const QSet<TToolBar*> fixed = m_fixedToolBars;
    for (TToolBar* toolBar : fixed) {
        if (toolBar->isVisible())
            toolBar->update();
    }
}

void TMainFrame::insertMenu(QMenu* menu)
{
    menuBar()->addMenu(menu);
}

void TMainFrame::removeAllMenu()
{
    menuBar()->clear();
}

QString TMainFrame::getWndTitleOfOriginal() const
{
    return QCoreApplication::applicationName();
}

QMenu* TMainFrame::menuOfGlobal(int) const
{
    return nullptr;
}

QString TMainFrame::workPath() const
{
    return QCoreApplication::applicationDirPath();
}

QString TMainFrame::getAbsFilePath(QString const& path) const
{
    const QString unified = QDir::fromNativeSeparators(path);
    // Absolute paths are returned with forward slashes; relative ones are based on the work path,
    // so "data\a.txt" under "/opt/app" becomes "/opt/app/data/a.txt" and ".." parts are folded
    // away.
    if (!QDir::isRelativePath(unified))
        return unified;
    return QDir::cleanPath(QDir(workPath()).absoluteFilePath(unified));
}

QString TMainFrame::getRlvFilePath(QString const& path) const
{
    // The result is relative to the program directory, the reverse of getAbsFilePath.
    return QDir(workPath()).relativeFilePath(QDir::fromNativeSeparators(path));
}

void TMainFrame::statusMsghint(QString const& text)
{
    // The status bar is made on the first message even when shouldVslCstatusbar says no.
    if (!m_statusBar)
        installStatusBar();
    m_statusBar->showMessage(text);
}

void TMainFrame::installStatusBar()
{
    m_statusBar = new TStatusBar(nullptr);
    // setStatusBar makes the window the status bar's owner.
    setStatusBar(m_statusBar);
}

void TMainFrame::startPrgDisplay(int minimum, int maximum, QString const& text)
{
    if (m_statusBar)
        m_statusBar->startPrgDisplay(minimum, maximum, text);
}

void TMainFrame::updatePrgDisplay(int value, bool processEvents)
{
    if (m_statusBar)
        m_statusBar->updatePrgDisplay(value);
    // Excluding user input lets the bar repaint during a long job without clicks or keys arriving
    // in the middle of it.
    if (processEvents)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TMainFrame::finishPrgDisplay()
{
    if (m_statusBar)
        m_statusBar->finishPrgDisplay();
}

int TMainFrame::getPrgDisplayMaxminDiff() const
{
    // Both counters read 0 while there is no status bar.
    return m_statusBar ? m_statusBar->getPrgDisplayMaxminDiff() : 0;
}

int TMainFrame::getPrgDisplayCount() const
{
    return m_statusBar ? m_statusBar->getPrgDisplayCount() : 0;
}

void TMainFrame::defaultMessageHandler(TAction* action)
{
    qCDebug(lcDebug) << "CMD NO HANDLED: " << action->getCmdID();
}

void TMainFrame::hasReady()
{
    // Order matters: scale and status bar first, then the kind is made, adopted as the frame's
    // own, made current, and the tool bars are refreshed with a fresh visual.
    adjustScaleVal();
    if (shouldVslCstatusbar())
        installStatusBar();
    TCFrmMeta* const kind = makeCFrmMeta();
    kind->setMsgTarget(this);
    setFrmMeta(kind);
    setFrmMetaCRT(kind);
    updateToolFactors(true);
}

bool TMainFrame::shouldVslCstatusbar() const
{
    return true;
}

bool TMainFrame::isCssMdfyPermitted() const
{
    return true;
}

void TMainFrame::styleNotify(NS_UTLib::ECssColor color)
{
    // Values outside the range CSS_NONE to CSS_GRAY are moved to the nearer end, so a bad stored
    // number still gives a valid style.
    const auto clamped =
        static_cast<NS_UTLib::ECssColor>(qBound(int(NS_UTLib::CSS_NONE), int(color), int(NS_UTLib::CSS_GRAY)));
    const QString name = NS_UTLib::TColor::styleColorDesc(clamped);
    QString sheet;
    // An empty colour name leaves the sheet empty, which clears the application style.
    if (!name.isEmpty()) {
        QFile file(QStringLiteral(":style/style/%1.css").arg(name));
        // If the sheet cannot be opened, the error is shown and both the style and the stored
        // option stay as they were.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            if (TApplication* app = TApplication::inst())
                app->showErrMsg(file.fileName(), NS_UTLib::TMsgBox::MSG_OPEN_FAILED);
            return;
        }
        QTextStream in(&file);
        in.setCodec("UTF-8");
        sheet = in.readAll();
    }
    // The sheet is set only when the running application is a QApplication.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyleSheet(sheet);
    m_cssColor = clamped;
    // The clamped value is stored, so the next applyStoredStyle applies the same style.
    if (TApplication* app = TApplication::inst())
        app->setOpt(kGroup, kKeyStyle, int(clamped));
}

void TMainFrame::setCssColor(NS_UTLib::ECssColor color)
{
    styleNotify(color);
}

void TMainFrame::applyStoredStyle()
{
    TApplication* app = TApplication::inst();
    // CSS_BLUE is used when there is no application object or nothing is stored.
    const int stored = app ? app->option(kGroup, kKeyStyle, int(NS_UTLib::CSS_BLUE)).toInt() : int(NS_UTLib::CSS_BLUE);
    styleNotify(static_cast<NS_UTLib::ECssColor>(stored));
}

void TMainFrame::setOwnKindCurrent()
{
    TCFrmMeta* const kind = getFrmMeta();
    if (!kind)
        return;
    kind->setMsgTarget(this);
    setFrmMetaCRT(kind);
}

void TMainFrame::installStyleMenu(TMenu* menu, QString const& blueText)
{
    QAction* blue = menu->insertAction(TAction::CMD_CSS_BLUE, blueText);
    blue->setIcon(QIcon(QStringLiteral(":menu/res/png/action_16.png")));
    m_styleMenu = menu;
}

void TMainFrame::adjustScaleVal()
{
    // A screen at 144 logical dots per inch gives a scale of 1.5; without a screen the old scale
    // is kept.
    if (QScreen* s = screen())
        m_scale = s->logicalDotsPerInch() / 96.0;
}

void TMainFrame::registerFixedToolFactor(Qt::ToolBarArea area, TToolBar* toolBar)
{
    // Registered tool bars start hidden, and updateToolFactors refreshes only the visible ones.
    m_fixedToolBars.insert(toolBar);
    addToolBar(area, toolBar);
    toolBar->hide();
}

QMenu* TMainFrame::createPopupMenu()
{
    // Returning null means the window shows no context menu listing its tool bars and docks.
    return nullptr;
}

void TMainFrame::OnClose(TAction*)
{
    close();
}

void TMainFrame::OnCssNone(TAction*)
{
    styleNotify(NS_UTLib::CSS_NONE);
}

void TMainFrame::OnCssGreen(TAction*)
{
    styleNotify(NS_UTLib::CSS_GREEN);
}

void TMainFrame::OnCssGray(TAction*)
{
    styleNotify(NS_UTLib::CSS_GRAY);
}

void TMainFrame::OnCssBlue(TAction*)
{
    styleNotify(NS_UTLib::CSS_BLUE);
}

void TMainFrame::OnCssPurple(TAction*)
{
    styleNotify(NS_UTLib::CSS_PURPLE);
}

void TMainFrame::OnCss_update(TAction* action)
{
    // Style entries are greyed out whenever isCssMdfyPermitted returns false.
    action->setEnabled(isCssMdfyPermitted());
}

} // namespace NS_GvxClass
