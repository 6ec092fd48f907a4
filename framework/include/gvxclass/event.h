#pragma once

// The framework's own posted events. Workers report to the user and commands
// are run later through these; all of them are received by the application
// object in the GUI thread.

#include <quillon/msgbox.h>

#include <QEvent>
#include <QString>

namespace NS_GvxClass {

class TAction;
class TMsgTarget;

// Type numbers 1001 to 1006 belong to the framework; the adapter data
// records use 1101 and above.
enum EEventType {
    EVT_MSG = 1001,
    EVT_ERR = 1002,
    EVT_CMD = 1003,
    EVT_MAINFRM_READY = 1004,
    EVT_DEBUG = 1005,
    EVT_CMD_TO_TARGET = 1006,
};

class TEvent : public QEvent
{
public:
    explicit TEvent(int type);
    ~TEvent() override;
};

// An information text to show in a box.
class TEvtMsg : public TEvent
{
public:
    explicit TEvtMsg(QString const& text);

    QString const& text() const { return m_text; }

private:
    QString m_text;
};

// An error to show in a warning box: a message of a kind (with text) or a
// predefined error (without text).
class TEvtErr : public TEvent
{
public:
    TEvtErr(QString const& text, NS_UTLib::TMsgBox::EMsgType type);
    explicit TEvtErr(NS_UTLib::TMsgBox::EErrType error);

    int kind() const { return m_kind; }
    bool hasText() const { return m_hasText; }
    QString const& text() const { return m_text; }

private:
    int m_kind;
    bool m_hasText;
    QString m_text;
};

// A command to run through the main frame's route later. Owns its action,
// which is registered under the command id while the event is pending.
// Created in the GUI thread only.
class TEvtCmd : public TEvent
{
public:
    explicit TEvtCmd(unsigned int cmdID);
    ~TEvtCmd() override;

    TAction* action() const { return m_action; }

private:
    TEvtCmd(TEvtCmd const&) = delete;
    TEvtCmd& operator=(TEvtCmd const&) = delete;

    TAction* m_action;
};

// The main frame is constructed; it gets ready on delivery.
class TEvtMainFrmReadyNotify : public TEvent
{
public:
    TEvtMainFrmReadyNotify();
};

// A debug text to be handled in the GUI thread.
class TEvtDebug : public TEvent
{
public:
    explicit TEvtDebug(QString const& text);

    QString const& text() const { return m_text; }

private:
    QString m_text;
};

// A command for one command target, delivered only while that target is
// registered with the application. Owns its action. GUI thread only.
class TEvtCmdPostToTarget : public TEvent
{
public:
    TEvtCmdPostToTarget(TMsgTarget* target, void* userObject, unsigned int cmdID);
    ~TEvtCmdPostToTarget() override;

    TAction* action() const { return m_action; }
    TMsgTarget* target() const { return m_target; }

private:
    TEvtCmdPostToTarget(TEvtCmdPostToTarget const&) = delete;
    TEvtCmdPostToTarget& operator=(TEvtCmdPostToTarget const&) = delete;

    TAction* m_action;
    TMsgTarget* m_target;
};

} // namespace NS_GvxClass
