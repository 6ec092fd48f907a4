// Local-socket frames: their bytes, taking them out of a buffer, receiving
// them in any number of pieces, resynchronising after damage, and refusing
// a peer that runs as another user.

#include <quillon/localsocket.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace NS_UTLib;

namespace {

QByteArray hex(char const* text)
{
    return QByteArray::fromHex(text);
}

// A connected pair: the test writes raw bytes into `sender`; `receiver`
// wraps the accepted end.
struct RPair
{
    // Members are destroyed in reverse order, so receiver goes before the server, which as the Qt
    // parent of accepted sockets deletes accepted.
    QLocalServer server;
    QLocalSocket sender;
    QLocalSocket* accepted = nullptr;
    std::unique_ptr<TLocalClient> receiver;

    // Returns false at the first step that fails, waiting up to 2000 ms each time; removeServer
    // first deletes a stale socket file that would make listen fail.
    bool open(QString const& name)
    {
        QLocalServer::removeServer(name);
        if (!server.listen(name))
            return false;
        sender.connectToServer(name);
        if (!sender.waitForConnected(2000) || !server.waitForNewConnection(2000))
            return false;
        accepted = server.nextPendingConnection();
        receiver.reset(new TLocalClient(accepted, nullptr));
        return true;
    }
    // One piece, read by the receiver in one notification.
    bool send(QByteArray const& piece)
    {
        // Qt emits readyRead inside waitForReadyRead, so handlers connected to the accepted socket
        // have run by the time send returns.
        sender.write(piece);
        if (!sender.waitForBytesWritten(2000))
            return false;
        return accepted->waitForReadyRead(2000);
    }
};

} // namespace

class TestLocalSocket : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests; QDir::tempPath follows TMPDIR and QLocalServer puts short socket
    // names there, so every later socket lands in m_tmp.
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Socket names live in the temporary folder: the test's own.
        qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
    }

    // Pins the bytes frame() builds for a two-byte payload and for an empty one; the data rows
    // below reuse both frames.
    void frameBytes()
    {
        QCOMPARE(TLocalClient::frame(72, "ab"), hex("55660200000048616222 58"));
        QCOMPARE(TLocalClient::frame(79, QByteArray()), hex("5566000000004F2258"));
    }

    // Each row gives a buffer and what takeOut must report: whether a frame came out, its payload
    // and the bytes left over.
    void takeOut_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("rest");
        QTest::newRow("empty payload, 9 bytes") << hex("5566000000004F2258") << true << QByteArray() << QByteArray();
        QTest::newRow("8 bytes") << hex("5566000000004F22") << false << QByteArray() << QByteArray();
        QTest::newRow("frame and more") << hex("556602000000486162225801") << true << QByteArray("ab") << hex("01");
        QTest::newRow("wrong end marker") << hex("556602000000486162225900") << false << QByteArray() << QByteArray();
        QTest::newRow("wrong start") << hex("556702000000486162225800") << false << QByteArray() << QByteArray();
        QTest::newRow("length 0xFFFFFFFF")
            << hex("5566FFFFFFFF48616222580000") << false << QByteArray() << QByteArray();
        QTest::newRow("length past the buffer")
            << hex("55660300000048616222 58") << false << QByteArray() << QByteArray();
    }
    void takeOut()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(bool, taken);
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, rest);
        QByteArray const before = buffer;
        // Both outputs start at marker values, so the failure branch can show that takeOut wrote
        // neither.
        QByteArray got = "unchanged";
        unsigned char type = 1;
        QCOMPARE(TLocalClient::takeOut(got, type, buffer), taken);
        // On success the type written is not checked.
        if (taken) {
            QCOMPARE(got, payload);
            QCOMPARE(buffer, rest);
        } else {
            QCOMPARE(buffer, before);
            QCOMPARE(got, QByteArray("unchanged"));
            QCOMPARE(type, (unsigned char)1);
        }
    }

    // The damaged rows check that bad bytes are skipped and the next good frame is still found.
    void receivedInPieces_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QStringList>("frames"); // type:payload
        QByteArray const ab = hex("5566020000004861622258");
        QByteArray const empty = hex("5566000000004F2258");
        QTest::newRow("two frames at once") << QList<QByteArray>{ab + empty} << QStringList{"72:ab", "79:"};
        // ab is 11 bytes, so cuts 1 to 10 split it at every place.
        for (int cut = 1; cut < ab.size(); ++cut)
            QTest::newRow(qPrintable(QStringLiteral("split at %1").arg(cut)))
                << QList<QByteArray>{ab.left(cut), ab.mid(cut)} << QStringList{"72:ab"};
        QTest::newRow("byte by byte") << [&] {
            QList<QByteArray> bytes;
            for (char const c : ab + empty)
                bytes.append(QByteArray(1, c));
            return bytes;
        }() << QStringList{"72:ab", "79:"};
        QTest::newRow("bad frame then good")
            << QList<QByteArray>{hex("556602000000486162FFFF") + ab} << QStringList{"72:ab"};
        // The first piece ends with ab's first byte and the second is ab without it, so that byte
        // must survive as a possible frame start.
        QTest::newRow("garbage then good, split in its marker")
            << QList<QByteArray>{hex("01020355"), ab.mid(1)} << QStringList{"72:ab"};
        // The good frame in the next piece must still come out rather than be held as the huge
        // frame's body.
        QTest::newRow("length 0xFFFFFFFF then good")
            << QList<QByteArray>{hex("5566FFFFFFFF48"), ab} << QStringList{"72:ab"};
    }
    // Because send waits for each read, got is complete once the loop ends.
    void receivedInPieces()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QStringList, frames);
        RPair pair;
        QVERIFY(pair.open(QStringLiteral("tst_pieces")));
        QStringList got;
        connect(pair.receiver.get(), &TLocalClient::sgnlDataReadyNotify, this,
                [&got](unsigned char type, QByteArray const& payload) {
                    // Type as a decimal number and payload as Latin-1, as in the data rows.
                    got.append(QStringLiteral("%1:%2").arg(type).arg(QString::fromLatin1(payload)));
                });
        for (QByteArray const& piece : pieces)
            QVERIFY(pair.send(piece));
        QCOMPARE(got, frames);
    }

    void clientAndServer()
    {
        TLocalServer server(nullptr);
        QVERIFY(server.listen(QStringLiteral("tst_pair")));
        QSignalSpy accepted(&server, &TLocalServer::sgnlNewCnntNotify);
        TLocalClient client(nullptr);
        QVERIFY(!client.isCnnted());
        QVERIFY(!client.write(72, "x", 100));
        QSignalSpy connected(&client, &TLocalClient::sgnlCnntedNotify);
        // Even with timeout 0 the connection is made within the call; the signals arrive through
        // the event loop, hence QTRY_COMPARE.
        QVERIFY(client.tryCnnt(QStringLiteral("tst_pair"), 0));
        QVERIFY(client.isCnnted());
        QTRY_COMPARE(accepted.count(), 1);
        QTRY_COMPARE(connected.count(), 1);
        // The new-connection signal's first argument is the accepted peer, taken out of the spy's
        // QVariant.
        auto* const peer = accepted.first().first().value<TLocalClient*>();
        QSignalSpy data(peer, &TLocalClient::sgnlDataReadyNotify);
        QVERIFY(client.write(72, "home", 2000));
        QVERIFY(client.write(79, QByteArray(), 2000));
        QTRY_COMPARE(data.count(), 2);
        QCOMPARE(data.at(0).at(1).toByteArray(), QByteArray("home"));
        QCOMPARE(data.at(1).at(0).value<unsigned char>(), (unsigned char)79);
        client.disCnnt(2000);
        QVERIFY(!client.isCnnted());
    }

    // CI runs as root: a child that turns into "nobody" plays the other user.
    void otherUsersRefused()
    {
        if (geteuid() != 0)
            QSKIP("needs root to act as another user");
        // Outside the test's own temporary folder, which only we may enter.
        QTemporaryDir open(QStringLiteral("/tmp/tst_localsocket_XXXXXX"));
        // QTemporaryDir removes this folder and the socket file in it when the test ends.
        QVERIFY(open.isValid());
        // In Qt's permission flags 0x7777 grants read, write and execute to owner, user, group and
        // others, so the child can bind here.
        QVERIFY(QFile::setPermissions(open.path(), QFileDevice::Permissions(0x7777)));
        QString const path = open.filePath(QStringLiteral("foreign"));
        QByteArray const native = QFile::encodeName(path);

        // Our client refuses a server of another user.
        pid_t const child = fork();
        if (child == 0) {
            // Group first, since after setuid a non-root process can no longer change it; exit
            // codes 2 and 3 name the setup step that failed.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(2);
            int const fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            strncpy(address.sun_path, native.constData(), sizeof address.sun_path - 1);
            if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0)
                _exit(3);
            // accept blocks until our client connects and read until it closes, so in a normal run
            // the child exits only after our client connected and hung up.
            int const peer = accept(fd, nullptr, nullptr);
            char byte;
            (void)!read(peer, &byte, 1); // until the other end closes
            _exit(0);
        }
        QVERIFY(child > 0);
        // Waits for the child's bind to create the socket file.
        QTRY_VERIFY(QFileInfo::exists(path));
        TLocalClient client(nullptr);
        QSignalSpy connected(&client, &TLocalClient::sgnlCnntedNotify);
        QVERIFY(!client.tryCnnt(path, 2000));
        QVERIFY(!client.isCnnted());
        QCOMPARE(connected.count(), 0);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        // Another user cannot reach our server.
        TLocalServer server(nullptr);
        QVERIFY(server.listen(QStringLiteral("tst_own")));
        QSignalSpy accepted(&server, &TLocalServer::sgnlNewCnntNotify);
        // The path QLocalServer resolves for "tst_own" under the redirected temporary folder.
        QByteArray const ours = QFile::encodeName(QDir(QDir::tempPath()).filePath(QStringLiteral("tst_own")));
        pid_t const intruder = fork();
        if (intruder == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(2);
            int const fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            strncpy(address.sun_path, ours.constData(), sizeof address.sun_path - 1);
            // Exit 1 on a successful connect and 0 on refusal, so the parent's check for 0 means
            // the intruder was kept out.
            _exit(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 1 : 0);
        }
        QVERIFY(intruder > 0);
        QCOMPARE(waitpid(intruder, &status, 0), intruder);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        // Lets any late accept notification arrive before the count is checked.
        QTest::qWait(50);
        QCOMPARE(accepted.count(), 0);
    }

private:
    QTemporaryDir m_tmp;
};

// QCoreApplication supplies the event loop that QTRY and the signal spies need.
QTEST_GUILESS_MAIN(TestLocalSocket)
#include "tst_localsocket.moc"
