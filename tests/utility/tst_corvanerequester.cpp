// The assistant requester against a stand-in assistant: each home directory
// sent once, home directories before a link, one error when nobody answers,
// and destruction during the attempts without waiting for them.

#include <quillon/corvanerequester.h>
#include <quillon/localsocket.h>
#include <quillon/msgbox.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

using namespace NS_UTLib;

namespace {

// Counts the errors posted from the requester's thread.
class TPostRecorder : public TMsgBox
{
public:
    void showErrMsg(QString const&, EMsgType) override {}
    void showErrMsg(QString const&, QWidget*, EMsgType) override {}
    void showErrMsg(EErrType, QWidget*) override {}
    void showFatalMsg(QString const&, bool) override {}
    // posted() is read from the test thread while postErrMsg can run on the requester's thread, so
    // both take m_mutex and posted() hands back a copy. Every other override discards its input,
    // so only string error posts are counted.
    void postErrMsg(QString const& message, EMsgType) override
    {
        QMutexLocker lock(&m_mutex);
        m_posted.append(message);
    }
    void postErrMsg(EErrType) override {}
    void showInfMsg(QString const&, QWidget*) override {}
    bool showCfmMsg(QString const&, QWidget*) override { return true; }
    void postInfMsg(QString const&) override {}

    QStringList posted() const
    {
        QMutexLocker lock(&m_mutex);
        return m_posted;
    }

private:
    // mutable so the const posted() can lock it.
    mutable QMutex m_mutex;
    QStringList m_posted;
};

// The stand-in assistant: listens on "CORVANE" and notes every message.
class TAssistant : public QObject
{
public:
    bool start()
    {
        // Each new client gets a handler that records its messages as "type:payload", e.g. type
        // 'H' with payload "/home/a" becomes "H:/home/a"; decoding as UTF-8 lets non-ASCII paths
        // compare equal. Both lambdas use this as context, so they are disconnected when the
        // assistant is destroyed.
        connect(&m_server, &TLocalServer::sgnlNewCnntNotify, this, [this](TLocalClient* client) {
            connect(client, &TLocalClient::sgnlDataReadyNotify, this,
                    [this](unsigned char type, QByteArray const& payload) {
                        messages.append(QStringLiteral("%1:%2").arg(QChar(type)).arg(QString::fromUtf8(payload)));
                    });
        });
        // Callers QVERIFY the result, since a failed listen would otherwise surface only as a
        // timed-out comparison.
        return m_server.listen(QStringLiteral("CORVANE"));
    }
    QStringList messages;

private:
    TLocalServer m_server{nullptr};
};

} // namespace

class TestCorvaneRequester : public QObject
{
    Q_OBJECT

public slots:
    void countReady() { ++m_ready; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Redirecting TMPDIR sends the process's temporary path to a private directory, so socket
        // names resolved under it belong to this run. The small attempt settings keep failing
        // series short; destructionDuringAttempts raises them and restores these values.
        qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
        TCorvaneRequester::setAttempts(3, 20);
    }

    void homesOnceThenLinks()
    {
        TPostRecorder recorder;
        TAssistant assistant;
        QVERIFY(assistant.start());
        TCorvaneRequester requester(nullptr, nullptr);
        requester.insertHomeDirectory(QStringLiteral("/home/a"));
        requester.insertHomeDirectory(QStringLiteral("/home/a"));
        requester.insertHomeDirectory(QStringLiteral("/home/\u00e9"));
        requester.showLink(QStringLiteral("page.html#2"));
        requester.showWnd();
        // QTRY_COMPARE runs the event loop until the list matches: the duplicate "/home/a" arrives
        // once, homes come before the link, and showWnd sends "O" with an empty payload. The
        // QStringList is parenthesised because its commas would otherwise split the macro
        // arguments.
        QTRY_COMPARE(assistant.messages, (QStringList{"H:/home/a", "H:/home/\u00e9", "O:page.html#2", "O:"}));
        QVERIFY(recorder.posted().isEmpty());
    }

    void homesBeforeLinkOnceTheAssistantRuns()
    {
        TPostRecorder recorder;
        TCorvaneRequester requester(nullptr, nullptr);
        requester.insertHomeDirectory(QStringLiteral("/home/one"));
        requester.insertHomeDirectory(QStringLiteral("/home/two"));
        // Nobody answers: the first series and each announcement's series fail.
        QTRY_COMPARE(recorder.posted().size(), 3);
        TAssistant assistant;
        QVERIFY(assistant.start());
        requester.showLink(QStringLiteral("help"));
        // Once the assistant listens, the single showLink must deliver both remembered homes ahead
        // of the link.
        QTRY_COMPARE(assistant.messages, (QStringList{"H:/home/one", "H:/home/two", "O:help"}));
    }

    void oneErrorWhenNobodyAnswers()
    {
        TPostRecorder recorder;
        m_ready = 0;
        // SLOT(countReady()) names the slot by string, which is why countReady is a public slot;
        // m_ready is reset because the same test object runs every test function.
        TCorvaneRequester requester(SLOT(countReady()), this);
        QTRY_COMPARE(recorder.posted(), QStringList{"Failed to connect to the Corvane server!"});
        // Ready 2 s after the attempts ended, whether or not they succeeded.
        QTRY_COMPARE_WITH_TIMEOUT(m_ready, 1, 4000);
        // After the ready call the count is still one, so no second error was posted.
        QCOMPARE(recorder.posted().size(), 1);
    }

    void destructionDuringAttempts()
    {
        TPostRecorder recorder;
        // Long attempt settings make a series last far beyond the one-second bound checked below.
        TCorvaneRequester::setAttempts(1000, 1000);
        QElapsedTimer timer;
        {
            TCorvaneRequester requester(nullptr, nullptr);
            QTest::qWait(100);
            // The timer starts just before the scope closes, so it measures only the destructor.
            timer.start();
        }
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(recorder.posted().isEmpty());
        TCorvaneRequester::setAttempts(3, 20);
    }

private:
    QTemporaryDir m_tmp;
    int m_ready = 0;
};

// A QCoreApplication without GUI is created, giving the event loop that the sockets and QTRY
// macros need.
QTEST_GUILESS_MAIN(TestCorvaneRequester)
#include "tst_corvanerequester.moc"
