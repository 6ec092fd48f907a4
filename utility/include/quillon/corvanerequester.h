#pragma once

// The connection to the assistant program Corvane, which shows help pages
// and links: a thread of its own that starts the assistant when needed,
// connects to its local socket "CORVANE", tells it the program's home
// directories (message type 72) and asks it to show links (type 79, empty:
// its window). Requests may come from any thread; they reach the requester's
// thread through queued signals, so the caller never blocks.
//
// When the assistant does not answer after the attempts, one error message
// is posted through the message-box interface; requests made while
// unconnected are dropped, home directories are kept and sent on the next
// connection, before any link. Destroying the requester ends an attempt
// series at once and waits at most kStopWaitMs for the thread.

#include <quillon/quillon_global.h>

#include <QObject>
#include <QSemaphore>
#include <QString>
#include <QStringList>
#include <QThread>

namespace NS_UTLib {

class TLocalClient;

class QUILLON_EXPORT TCorvaneRequester : public QThread
{
    Q_OBJECT

public:
    static constexpr int kStopWaitMs = 1000;

    // Connects sgnlCnntedNotify() to `slot` of `receiver` when both are
    // given, then starts the thread.
    TCorvaneRequester(char const* slot, QObject* receiver);
    ~TCorvaneRequester() override;

    void insertHomeDirectory(QString const& directory);
    void showLink(QString const& link);
    void showWnd();
    static void delay(int seconds);

    // How requesters made after the call try to reach the assistant:
    // attempts (default 30) and the pause between two (default 1000 ms).
    static void setAttempts(int attempts, int pauseMs);

signals:
    void sgnlCnntRequest();
    // Ready: 2000 ms after the first connection attempt finished.
    void sgnlCnntedNotify();
    void sgnlInsHomeDirectory(QString const& directory);
    void sgnlVslLinkRequest(QString const& link);

protected:
    void run() override;

private:
    int m_attempts;
    int m_pauseMs;
    QSemaphore m_started; // released once the adapter takes requests
};

namespace N_CorvaneRequester {

// Lives in the requester's thread and does its socket work.
class QUILLON_EXPORT TAdapter : public QObject
{
    Q_OBJECT

public:
    TAdapter(int attempts, int pauseMs, QObject* parent = nullptr);
    ~TAdapter() override;

    QByteArray toByteArray(QString const& text) const;

public slots:
    void tryCnnt();
    void insertHomeDirectory(QString const& directory);
    void showLink(QString const& link);
    void disCnnt();

private:
    bool doCnnt();
    void sendHomes();

    QStringList m_homes; // each once, in the order announced
    TLocalClient* m_client;
    int m_attempts;
    int m_pauseMs;
};

} // namespace N_CorvaneRequester

} // namespace NS_UTLib
