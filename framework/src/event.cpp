/*
 * Defines the application's event kinds as QEvent subclasses, each fixing its own type code and
 * carrying a text, an error kind or a command. The two command events build a TAction holding only
 * the command id, own it, and delete it in their destructors.
 */
#include <gvxclass/event.h>

#include <gvxclass/action.h>

namespace NS_GvxClass {

TEvent::TEvent(int type)
    : QEvent(static_cast<QEvent::Type>(type))
{
}

TEvent::~TEvent() = default;

TEvtMsg::TEvtMsg(QString const& text)
    : TEvent(EVT_MSG)
    , m_text(text)
{
}

TEvtErr::TEvtErr(QString const& text, NS_UTLib::TMsgBox::EMsgType type)
    : TEvent(EVT_ERR)
    , m_kind(type)
    , m_hasText(true)
    , m_text(text)
{
}

// m_hasText set to false marks that m_kind holds an error code and that there is no text.
TEvtErr::TEvtErr(NS_UTLib::TMsgBox::EErrType error)
    : TEvent(EVT_ERR)
    , m_kind(error)
    , m_hasText(false)
{
}

TEvtCmd::TEvtCmd(unsigned int cmdID)
    : TEvent(EVT_CMD)
    , m_action(new TAction(cmdID, QString(), QKeySequence()))
{
}

TEvtCmd::~TEvtCmd()
{
    delete m_action;
}

TEvtMainFrmReadyNotify::TEvtMainFrmReadyNotify()
    : TEvent(EVT_MAINFRM_READY)
{
}

TEvtDebug::TEvtDebug(QString const& text)
    : TEvent(EVT_DEBUG)
    , m_text(text)
{
}

TEvtCmdPostToTarget::TEvtCmdPostToTarget(TMsgTarget* target, void* userObject, unsigned int cmdID)
    : TEvent(EVT_CMD_TO_TARGET)
    , m_action(new TAction(cmdID, QString(), QKeySequence()))
    , m_target(target)
{
    // userObject is stored on the action, not in the event, so receivers read it through the
    // action.
    m_action->setUserObject(userObject);
}

TEvtCmdPostToTarget::~TEvtCmdPostToTarget()
{
    delete m_action;
}

} // namespace NS_GvxClass
