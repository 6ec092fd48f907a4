/*
 * Exchanges framed messages over local sockets and accepts only peers that run under the same
 * effective user. A frame is a 2-byte start marker, a 4-byte little-endian payload length, one
 * type byte, the payload and a 2-byte end marker. TLocalClient buffers incoming bytes, emits one
 * signal per complete frame and skips damaged data up to the next start marker. TLocalServer wraps
 * each accepted connection in a TLocalClient, keeps it in a set and deletes it later once it
 * disconnects.
 */
#include <quillon/localsocket.h>

#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <unistd.h>

namespace NS_UTLib {

namespace {

char const sc_start[2] = {'\x55', '\x66'};
char const sc_end[2] = {'\x22', '\x58'};
// 2 start bytes + 4 length bytes + 1 type byte + 2 end bytes = 9 bytes around the payload.
constexpr int kFrameOverhead = 9;

enum EFrame { FRAME_COMPLETE, FRAME_INCOMPLETE, FRAME_DAMAGED };

// What the front of the buffer holds; for a complete frame its payload size.
EFrame inspect(QByteArray const& buffer, quint32* length)
{
    // Each marker byte is checked as soon as it arrives, so a wrong first byte is DAMAGED even in
    // a one-byte buffer, while an empty buffer is INCOMPLETE.
    if (buffer.size() >= 1 && buffer.at(0) != sc_start[0])
        return FRAME_DAMAGED;
    if (buffer.size() >= 2 && buffer.at(1) != sc_start[1])
        return FRAME_DAMAGED;
    if (buffer.size() < 6)
        return FRAME_INCOMPLETE;
    auto const* const b = reinterpret_cast<unsigned char const*>(buffer.constData());
    quint32 const n = quint32(b[2]) | quint32(b[3]) << 8 | quint32(b[4]) << 16 | quint32(b[5]) << 24;
    // The limit is checked before the overhead is added, so an oversized length is rejected at
    // once instead of waiting for bytes that will never arrive.
    if (n > TLocalClient::kMaxFramePayload)
        return FRAME_DAMAGED;
    qint64 const total = qint64(n) + kFrameOverhead;
    if (buffer.size() < total)
        return FRAME_INCOMPLETE;
    // The end marker sits at 7+n and 8+n; for a 3-byte payload the frame is 12 bytes long and the
    // marker sits at bytes 10 and 11.
    if (buffer.at(int(7 + n)) != sc_end[0] || buffer.at(int(8 + n)) != sc_end[1])
        return FRAME_DAMAGED;
    *length = n;
    return FRAME_COMPLETE;
}

int registerTypes()
{
    return qRegisterMetaType<NS_UTLib::TLocalClient*>("NS_UTLib::TLocalClient*");
}
// Runs during static initialisation so that TLocalClient* is already a known metatype, for example
// for queued signal connections.
int const sc_registered = registerTypes();

} // namespace

// Uses the Linux SO_PEERCRED query. A negative descriptor or a failed or short query refuses the
// peer.
bool isOwnUserPeer(qintptr socketDescriptor)
{
    if (socketDescriptor < 0)
        return false;
    struct ucred credentials;
    socklen_t size = sizeof credentials;
    if (getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials)
        return false;
    return credentials.uid == geteuid();
}

// ------------------------------------------------------------ TLocalClient

TLocalClient::TLocalClient(QObject* parent)
    : QObject(parent)
    , m_socket(new QLocalSocket(this))
{
    hook();
}

TLocalClient::TLocalClient(QLocalSocket* socket, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
{
    // Reparenting makes this client own the socket, which the destructor then deletes.
    m_socket->setParent(this);
    hook();
}

TLocalClient::~TLocalClient()
{
    // Disconnecting while being destroyed notifies nobody.
    m_socket->disconnect(this);
    delete m_socket;
}

void TLocalClient::hook()
{
    connect(m_socket, &QLocalSocket::readyRead, this, &TLocalClient::slotNewData);
    connect(m_socket, &QLocalSocket::connected, this, &TLocalClient::slotCnnted);
    connect(m_socket, &QLocalSocket::disconnected, this, &TLocalClient::slotDisCnnted);
}

bool TLocalClient::acceptPeer()
{
    if (isOwnUserPeer(m_socket->socketDescriptor()))
        return true;
    m_socket->abort();
    return false;
}

bool TLocalClient::tryCnnt(QString const& serverName, int waitMs)
{
    m_pending.clear();
    m_socket->connectToServer(serverName, QIODevice::ReadWrite);
    // When waitMs is below 1 the call returns at once, and the outcome arrives later through the
    // connected and disconnected signals.
    if (waitMs < 1)
        return true;
    if (!m_socket->waitForConnected(waitMs))
        return false;
    return m_socket->state() == QLocalSocket::ConnectedState;
}

void TLocalClient::disCnnt(int waitMs)
{
    m_socket->disconnectFromServer();
    if (waitMs > 0 && m_socket->state() != QLocalSocket::UnconnectedState)
        m_socket->waitForDisconnected(waitMs);
}

bool TLocalClient::isCnnted() const
{
    return m_socket->state() != QLocalSocket::UnconnectedState;
}

// For example, type 5 with payload "ab" gives 11 bytes: the start marker, 02 00 00 00, 05, 'a',
// 'b' and the end marker. An oversized payload gives an empty array, which write treats as a
// failure.
QByteArray TLocalClient::frame(unsigned char type, QByteArray const& payload)
{
    if (quint64(payload.size()) > kMaxFramePayload)
        return QByteArray();
    quint32 const n = quint32(payload.size());
    QByteArray bytes;
    bytes.reserve(payload.size() + kFrameOverhead);
    bytes.append(sc_start, 2);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((n >> shift) & 0xFF));
    bytes.append(char(type));
    bytes.append(payload);
    bytes.append(sc_end, 2);
    return bytes;
}

bool TLocalClient::write(unsigned char type, QByteArray const& payload, int waitMs)
{
    if (m_socket->state() != QLocalSocket::ConnectedState)
        return false;
    QByteArray const bytes = frame(type, payload);
    if (bytes.isEmpty() || m_socket->write(bytes) != bytes.size())
        return false;
    if (waitMs > 0) {
        // The loop repeats because a single wait may write only part of the pending bytes.
        while (m_socket->bytesToWrite() > 0) {
            if (!m_socket->waitForBytesWritten(waitMs))
                return false;
        }
    }
    return true;
}

bool TLocalClient::takeOut(QByteArray& payload, unsigned char& type, QByteArray& buffer)
{
    // Fewer than 9 bytes cannot hold even an empty frame.
    if (buffer.size() < kFrameOverhead)
        return false;
    quint32 n = 0;
    if (inspect(buffer, &n) != FRAME_COMPLETE)
        return false;
    type = static_cast<unsigned char>(buffer.at(6));
    payload = buffer.mid(7, int(n));
    buffer.remove(0, int(n) + kFrameOverhead);
    return true;
}

void TLocalClient::flush()
{
    m_socket->flush();
}

QString TLocalClient::lastError() const
{
    return m_socket->errorString();
}

void TLocalClient::slotNewData()
{
    m_pending.append(m_socket->readAll());
    for (;;) {
        QByteArray payload;
        unsigned char type = 0;
        if (takeOut(payload, type, m_pending)) {
            emit sgnlDataReadyNotify(type, payload);
            continue;
        }
        quint32 n = 0;
        // An empty or incomplete buffer waits for more data; only a damaged frame falls through to
        // resynchronise.
        if (m_pending.isEmpty() || inspect(m_pending, &n) == FRAME_INCOMPLETE)
            break;
        // A damaged frame: go on from the next start marker.
        int const next = m_pending.indexOf(QByteArray(sc_start, 2), 1);
        if (next < 0) {
            // Keep a last byte that may begin the next marker.
            bool const keepLast = m_pending.endsWith(sc_start[0]);
            m_pending = keepLast ? QByteArray(1, sc_start[0]) : QByteArray();
            break;
        }
        m_pending.remove(0, next);
    }
}

void TLocalClient::slotCnnted()
{
    // A connected peer of another user is aborted, and no connected signal is emitted for it.
    if (!acceptPeer())
        return;
    emit sgnlCnntedNotify();
}

void TLocalClient::slotDisCnnted()
{
    m_pending.clear();
    emit sgnlDisCnntedNotify();
}

// ------------------------------------------------------------ TLocalServer

TLocalServer::TLocalServer(QObject* parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
{
    m_server->setMaxPendingConnections(128);
    // Limits access to the socket file to the current user; each peer is also checked when its
    // connection arrives.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TLocalServer::slotNewConnection);
}

TLocalServer::~TLocalServer()
{
    m_server->disconnect(this);
    // The set is copied and emptied first, so nothing that runs while a client is deleted can find
    // it in m_clients.
    QSet<TLocalClient*> const clients = m_clients;
    m_clients.clear();
    for (TLocalClient* const client : clients) {
        client->disconnect(this);
        delete client;
    }
    delete m_server;
}

bool TLocalServer::listen(QString const& name)
{
    return m_server->listen(name);
}

void TLocalServer::close()
{
    m_server->close();
}

void TLocalServer::slotNewConnection()
{
    QLocalSocket* const socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    if (!isOwnUserPeer(socket->socketDescriptor())) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // The client has no parent; it lives in m_clients until it disconnects or the server is
    // destroyed.
    auto* const client = new TLocalClient(socket, nullptr);
    m_clients.insert(client);
    connect(client, &TLocalClient::sgnlDisCnntedNotify, this, &TLocalServer::slotClientDisCnnted);
    emit sgnlNewCnntNotify(client);
}

void TLocalServer::slotClientDisCnnted()
{
    auto* const client = qobject_cast<TLocalClient*>(sender());
    // remove returns false for a client that is not in the set, so each client is scheduled for
    // deletion at most once.
    if (!client || !m_clients.remove(client))
        return;
    client->deleteLater();
}

} // namespace NS_UTLib
