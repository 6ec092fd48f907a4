#pragma once

// Collects the warnings logged while it lives, for a test to compare,
// instead of printing them; other messages go on to the handler that was
// there before, which comes back when the catcher goes. One catcher at a
// time, on the thread that logs.

#include <QStringList>
#include <QtGlobal>

class TWarningCatcher
{
public:
    TWarningCatcher()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&take);
    }
    ~TWarningCatcher()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    TWarningCatcher(TWarningCatcher const&) = delete;
    TWarningCatcher& operator=(TWarningCatcher const&) = delete;

    QStringList warnings;

private:
    static void take(QtMsgType type, QMessageLogContext const& context, QString const& text)
    {
        if (type == QtWarningMsg && s_current)
            s_current->warnings << text;
        else if (s_current && s_current->m_previous)
            s_current->m_previous(type, context, text);
    }

    inline static TWarningCatcher* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
};
