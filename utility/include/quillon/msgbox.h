#pragma once

// The process-wide message-box interface through which every library reports
// to the user without knowing which program it runs in, and the utility
// library's exception family.

#include <quillon/quillon_global.h>

#include <QString>

class QWidget;

namespace NS_UTLib {

class QUILLON_EXPORT TMsgBox
{
public:
    // Kind of an error message: a prefix put in front of the message, which
    // is then a file path shown with native separators.
    enum EMsgType {
        MSG_PLAIN = 0,
        MSG_OPEN_FAILED = 1,
        MSG_SAVE_FAILED = 2,
        MSG_NO_FILE = 3,
        MSG_FILE_EXISTS = 4,
        MSG_NAME_OVERLAP = 5,
        MSG_VERSION_UNMATCH = 6,
    };

    enum EErrType {
        ERR_UNKNOWN = 0,
        ERR_DATA_INVALID = 1,
        ERR_VERSION_UNMATCH = 2,
    };

    // Answer of a three-way question; passed in, it names the default button.
    enum ECfmResult {
        CFM_YES = 0,
        CFM_NO = 1,
        CFM_CANCEL = 2,
    };

    // Exit status of a program ended by a fatal error.
    static constexpr int kFatalExitStatus = 1;

    // The most recently constructed implementation; never cleared.
    static TMsgBox* s_inst;

    TMsgBox();
    virtual ~TMsgBox();

    virtual void showErrMsg(QString const& message, EMsgType type) = 0;
    virtual void showErrMsg(QString const& message, QWidget* parent, EMsgType type) = 0;
    virtual void showErrMsg(EErrType error, QWidget* parent) = 0;
    virtual void showFatalMsg(QString const& message, bool closeProgram) = 0;
    virtual void postErrMsg(QString const& message, EMsgType type) = 0;
    virtual void postErrMsg(EErrType error) = 0;
    virtual void showInfMsg(QString const& message, QWidget* parent) = 0;
    virtual bool showCfmMsg(QString const& message, QWidget* parent) = 0;
    virtual void postInfMsg(QString const& message) = 0;

    // The text an implementation shows for an error message of a kind.
    static QString errMsgText(QString const& message, EMsgType type);
    // The same for the file `path`, with why on a line of its own after it
    // (nothing more when `reason` is empty): the one way a failure that
    // knows its reason words it. Shown as a plain message.
    static QString errMsgText(QString const& path, EMsgType type, QString const& reason);
    // The text of a predefined error.
    static QString errTypeText(EErrType error);
    // The second message shown after a fatal error.
    static QString fatalFollowUpText(bool closeProgram);

protected:
    // Ends the program after a fatal error the user has read, with a
    // non-zero exit status.
    [[noreturn]] static void exitAfterFatal();

    TMsgBox(TMsgBox const&) = delete;
    TMsgBox& operator=(TMsgBox const&) = delete;
};

class QUILLON_EXPORT TException
{
public:
    explicit TException(QString const& message);
    virtual ~TException();

    QString const& message() const { return m_message; }

private:
    QString m_message;
};

// An error after which the current load cannot continue.
class QUILLON_EXPORT TEptFatal : public TException
{
public:
    explicit TEptFatal(QString const& message);
};

// An ordinary error.
class QUILLON_EXPORT TEptError : public TException
{
public:
    explicit TEptError(QString const& message);
};

} // namespace NS_UTLib
