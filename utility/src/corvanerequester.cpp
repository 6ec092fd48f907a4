/*
 * Runs a worker thread that starts the Corvane helper program and talks to it over a local socket,
 * sending it home directories and links. The constructor wires the notify signal, starts the
 * thread and blocks until run() has built a TAdapter on the worker's stack and connected the
 * requester's signals to it. The public methods only emit those signals, so the adapter's work
 * runs in the worker's event loop. The retry count and pause come from process-wide atomics read
 * at construction, so setAttempts affects only requesters created afterwards.
 */
#include <quillon/corvanerequester.h>

#include <quillon/localsocket.h>
#include <quillon/msgbox.h>

#include <platformlauncher/launcher.h>

#include <QAtomicInt>
#include <QDebug>
#include <QElapsedTimer>
#include <QTimer>

namespace NS_UTLib {

namespace {

QAtomicInt s_attempts(30);
QAtomicInt s_pauseMs(1000);

constexpr unsigned char kHomeDirectory = 72;
constexpr unsigned char kLink = 79;
constexpr int kWaitMs = 30000;

bool stopRequested()
{
    // Called from adapter code on the worker thread, so it reads this requester's interruption
    // flag.
    return QThread::currentThread()->isInterruptionRequested();
}

// Sleeps, waking early when the thread is asked to stop.
void pause(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!stopRequested() && timer.elapsed() < ms)
        QThread::msleep(qMin<qint64>(20, ms - timer.elapsed()));
}

} // namespace

// ------------------------------------------------------- TCorvaneRequester

TCorvaneRequester::TCorvaneRequester(char const* slot, QObject* receiver)
    : QThread(nullptr)
    , m_attempts(s_attempts.loadAcquire())
    , m_pauseMs(s_pauseMs.loadAcquire())
{
    if (slot && receiver)
        connect(this, SIGNAL(sgnlCnntedNotify()), receiver, slot);
    start(QThread::InheritPriority);
    // Requests made from here on must find the adapter connected.
    m_started.acquire();
}

TCorvaneRequester::~TCorvaneRequester()
{
    requestInterruption();
    quit();
    // Interruption ends the retry loops and quit() ends exec(); if the bounded wait expires, the
    // destructor still waits rather than destroy the object under a running run().
    if (!wait(kStopWaitMs)) {
        qWarning() << "TCorvaneRequester: the thread did not stop in time; waiting for it";
        wait();
    }
}

void TCorvaneRequester::insertHomeDirectory(QString const& directory)
{
    emit sgnlInsHomeDirectory(directory);
}

void TCorvaneRequester::showLink(QString const& link)
{
    emit sgnlVslLinkRequest(link);
}

void TCorvaneRequester::showWnd()
{
    emit sgnlVslLinkRequest(QString());
}

void TCorvaneRequester::delay(int seconds)
{
    // Blocks the calling thread; negative seconds count as zero.
    QThread::sleep(static_cast<unsigned long>(qMax(0, seconds)));
}

void TCorvaneRequester::setAttempts(int attempts, int pauseMs)
{
    s_attempts.storeRelease(qMax(1, attempts));
    s_pauseMs.storeRelease(qMax(0, pauseMs));
}

void TCorvaneRequester::run()
{
    N_CorvaneRequester::TAdapter adapter(m_attempts, m_pauseMs);
    connect(this, &TCorvaneRequester::sgnlCnntRequest, &adapter, &N_CorvaneRequester::TAdapter::tryCnnt);
    connect(this, &TCorvaneRequester::sgnlInsHomeDirectory, &adapter,
            &N_CorvaneRequester::TAdapter::insertHomeDirectory);
    connect(this, &TCorvaneRequester::sgnlVslLinkRequest, &adapter, &N_CorvaneRequester::TAdapter::showLink);
    m_started.release();
    adapter.tryCnnt();
    if (isInterruptionRequested())
        return;
    // Fires two seconds after the first connection attempt returns, whether or not it succeeded.
    QTimer::singleShot(2000, &adapter, [this] { emit sgnlCnntedNotify(); });
    exec();
    // Runs after the event loop exits, still on the worker thread that owns the client.
    adapter.disCnnt();
}

// -------------------------------------------------------------- TAdapter

namespace N_CorvaneRequester {

TAdapter::TAdapter(int attempts, int pauseMs, QObject* parent)
    : QObject(parent)
    , m_client(new TLocalClient(this))
    , m_attempts(attempts)
    , m_pauseMs(pauseMs)
{
}

TAdapter::~TAdapter() = default;

QByteArray TAdapter::toByteArray(QString const& text) const
{
    return text.toUtf8();
}

void TAdapter::tryCnnt()
{
    if (m_client->isCnnted())
        return;
    // Whether the assistant started is told by the connection.
    NS_Launcher::startDetached(NS_Launcher::programPath(QStringLiteral("Corvane/Corvane")));
    // Up to m_attempts tries, with a pause after each failed one; an interruption ends the loop
    // silently, and only running out of tries posts the error box.
    for (int attempt = 0; attempt < m_attempts; ++attempt) {
        if (stopRequested())
            return;
        if (doCnnt())
            return;
        pause(m_pauseMs);
    }
    if (stopRequested())
        return;
    if (TMsgBox::s_inst)
        TMsgBox::s_inst->postErrMsg(tr("Failed to connect to the Corvane server!"), TMsgBox::MSG_PLAIN);
}

bool TAdapter::doCnnt()
{
    // After every successful connect all remembered homes are resent, so the peer has them even
    // after a reconnect.
    if (m_client->tryCnnt(QStringLiteral("CORVANE"), kWaitMs))
        sendHomes();
    return m_client->isCnnted();
}

void TAdapter::sendHomes()
{
    for (QString const& home : qAsConst(m_homes))
        m_client->write(kHomeDirectory, toByteArray(home), kWaitMs);
}

void TAdapter::insertHomeDirectory(QString const& directory)
{
    // Duplicates are dropped; when disconnected, a successful tryCnnt sends this directory along
    // with the others through sendHomes.
    if (m_homes.contains(directory))
        return;
    m_homes.append(directory);
    if (m_client->isCnnted())
        m_client->write(kHomeDirectory, toByteArray(directory), kWaitMs);
    else
        tryCnnt();
}

void TAdapter::showLink(QString const& link)
{
    tryCnnt();
    // The write follows whether or not the connection attempt succeeded.
    m_client->write(kLink, toByteArray(link), kWaitMs);
}

void TAdapter::disCnnt()
{
    m_client->disCnnt(0);
}

} // namespace N_CorvaneRequester

} // namespace NS_UTLib
