/*
 * Builds translated message texts for file and data errors and ends the process after a fatal
 * error. Every text is looked up in the one translation context kContext; the file-error prefixes
 * are only marked for extraction by QT_TRANSLATE_NOOP and are translated when the text is
 * returned. The static instance pointer is set by each TMsgBox constructor. TEptFatal and
 * TEptError both carry their message through TException.
 */
#include <quillon/msgbox.h>

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>

namespace NS_UTLib {

namespace {
const char* const kContext = "NS_GvxClass::TApplication";
}

// Points at the most recently constructed TMsgBox.
TMsgBox* TMsgBox::s_inst = nullptr;

TMsgBox::TMsgBox()
{
    s_inst = this;
}

TMsgBox::~TMsgBox() = default;

// A type outside the listed cases returns the message unchanged, with no prefix and no separator
// conversion. Example: MSG_OPEN_FAILED with "C:/a/b.txt" on Windows yields the translated "Failed
// to open file: " followed by "C:\a\b.txt".
QString TMsgBox::errMsgText(QString const& message, EMsgType type)
{
    const char* prefix = nullptr;
    switch (type) {
    // The context given to QT_TRANSLATE_NOOP must equal kContext, or the translate call below
    // finds no translation for the prefix.
    case MSG_OPEN_FAILED: prefix = QT_TRANSLATE_NOOP("NS_GvxClass::TApplication", "Failed to open file: "); break;
    case MSG_SAVE_FAILED: prefix = QT_TRANSLATE_NOOP("NS_GvxClass::TApplication", "Failed to save file: "); break;
    case MSG_NO_FILE: prefix = QT_TRANSLATE_NOOP("NS_GvxClass::TApplication", "No file existed: "); break;
    case MSG_FILE_EXISTS: prefix = QT_TRANSLATE_NOOP("NS_GvxClass::TApplication", "File has existed: "); break;
    case MSG_NAME_OVERLAP: prefix = QT_TRANSLATE_NOOP("NS_GvxClass::TApplication", "File name overlap: "); break;
    case MSG_VERSION_UNMATCH: prefix = QT_TRANSLATE_NOOP("NS_GvxClass::TApplication", "File version unmatch: "); break;
    default: return message;
    }
    return QCoreApplication::translate(kContext, prefix) + QDir::toNativeSeparators(message);
}

QString TMsgBox::errMsgText(QString const& path, EMsgType type, QString const& reason)
{
    QString const text = errMsgText(path, type);
    // An empty reason leaves the text alone; any other reason goes on a line of its own below it.
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

QString TMsgBox::errTypeText(EErrType error)
{
    switch (error) {
    case ERR_UNKNOWN: return QCoreApplication::translate(kContext, "Unkown error!");
    case ERR_DATA_INVALID: return QCoreApplication::translate(kContext, "Data invalid!");
    case ERR_VERSION_UNMATCH: return QCoreApplication::translate(kContext, "Data version unmatch!");
    }
    // Reached only for values outside the three listed enumerators.
    return QCoreApplication::translate(kContext, "Error");
}

QString TMsgBox::fatalFollowUpText(bool closeProgram)
{
    return closeProgram ? QCoreApplication::translate(kContext, "for the fatal error,the program must be closed!")
                        : QCoreApplication::translate(
                              kContext, "for the fatal error,please close the program,and restart again!");
}

void TMsgBox::exitAfterFatal()
{
    // Flushes every open C output stream so buffered output is written before exit skips normal
    // shutdown.
    std::fflush(nullptr);
    std::exit(kFatalExitStatus);
}

TException::TException(QString const& message)
    : m_message(message)
{
}

TException::~TException() = default;

TEptFatal::TEptFatal(QString const& message)
    : TException(message)
{
}

TEptError::TEptError(QString const& message)
    : TException(message)
{
}

} // namespace NS_UTLib
