#include <gvxclass/mainframe.h>

#include <gvxclass/action.h>
#include <gvxclass/application.h>
#include <gvxclass/cfrmmeta.h>
#include <gvxclass/event.h>
#include <gvxclass/statusbar.h>
#include <gvxclass/toolbar.h>

#include <QDebug>
#include <QMenuBar>
#include <QScreen>

namespace NS_GvxClass {

GVX_IMPLEMENT_MSGMAP(TMainFrame, TMsgTarget)

TMainFrame::TMsgHandlerTable const& TMainFrame::_init_msg_handlers()
{
    mapMsg(TAction::CMD_QUIT, &TMainFrame::OnClose, nullptr);
    return msgHandlers();
}

TMainFrame::TMainFrame(TApplication* app)
    : QMainWindow(nullptr), TMsgTarget(nullptr)
{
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
    TMsgTarget* target = m_frmMetaCRT ? m_frmMetaCRT->getMsgTarget() : nullptr;
    return target ? target : const_cast<TMainFrame*>(this);
}

void TMainFrame::setFrmMetaCRT(TCFrmMeta* kind)
{
    if (!kind) {
        setActvNextTarget();
        return;
    }
    if (m_frmMetaCRT && m_frmMetaCRT != kind)
        m_frmMetaCRT->release(this);
    m_frmMetaCRT = kind;
    kind->setup(this);
}

void TMainFrame::dispatch(TAction* action)
{
    // The handler may close windows and delete the action: nothing touches
    // the action after the first step that handled it.
    TMsgTarget* const target = currentTarget();
    TMsgTarget* const self = this;
    if (target->handleMessage(action))
        return;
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
        QCoreApplication::postEvent(TApplication::inst(), new TEvtCmd(cmdID));
        return;
    }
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

void TMainFrame::statusMsghint(QString const& text)
{
    if (!m_statusBar)
        installStatusBar();
    m_statusBar->showMessage(text);
}

void TMainFrame::installStatusBar()
{
    m_statusBar = new TStatusBar(nullptr);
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
    return m_statusBar ? m_statusBar->getPrgDisplayMaxminDiff() : 0;
}

int TMainFrame::getPrgDisplayCount() const
{
    return m_statusBar ? m_statusBar->getPrgDisplayCount() : 0;
}

void TMainFrame::defaultMessageHandler(TAction* action)
{
    qDebug() << "CMD NO HANDLED: " << action->getCmdID();
}

void TMainFrame::hasReady()
{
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

void TMainFrame::adjustScaleVal()
{
    if (QScreen* s = screen())
        m_scale = s->logicalDotsPerInch() / 96.0;
}

void TMainFrame::registerFixedToolFactor(Qt::ToolBarArea area, TToolBar* toolBar)
{
    m_fixedToolBars.insert(toolBar);
    addToolBar(area, toolBar);
    toolBar->hide();
}

QMenu* TMainFrame::createPopupMenu()
{
    return nullptr;
}

void TMainFrame::OnClose(TAction*)
{
    close();
}

} // namespace NS_GvxClass
