#pragma once

// Messages between processes of one user on this machine, over local
// sockets. Every message is one frame:
//   0x55 0x66, payload length N (unsigned 32-bit, least significant byte
//   first), a type byte, the N payload bytes, 0x22 0x58.
// N is at most kMaxFramePayload; a longer claim counts as a damaged frame.
//
// Received bytes are kept until their frame is complete, so a frame may
// arrive in any number of pieces. After a damaged frame the receiver skips
// to the next start marker.
//
// Both ends accept only a peer that runs as the same user: the server
// listens with user-only access, and each end checks the peer's user id
// (SO_PEERCRED); a connection from or to another user is closed at once and
// never reported as connected.

#include <quillon/quillon_global.h>

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace NS_UTLib {

class QUILLON_EXPORT TLocalClient : public QObject
{
    Q_OBJECT

public:
    static constexpr quint32 kMaxFramePayload = 16 * 1024 * 1024;

    explicit TLocalClient(QObject* parent);
    // Wraps a connected socket and takes it over.
    TLocalClient(QLocalSocket* socket, QObject* parent);
    ~TLocalClient() override;

    // Starts connecting; with a wait below 1 returns true at once (the
    // outcome comes as sgnlCnntedNotify), else waits and returns whether the
    // connection stands.
    bool tryCnnt(QString const& serverName, int waitMs);
    void disCnnt(int waitMs);
    // True in every socket state but unconnected.
    bool isCnnted() const;
    // Sends one frame while connected; with a wait above 0 returns whether
    // every byte was written within it.
    bool write(unsigned char type, QByteArray const& payload, int waitMs);
    // Cuts the first frame off the front of `buffer`. False when the buffer
    // does not start with a complete, well-marked frame; the buffer and the
    // outputs are then unchanged.
    static bool takeOut(QByteArray& payload, unsigned char& type, QByteArray& buffer);
    // The frame bytes of one message; empty for a payload over the maximum.
    static QByteArray frame(unsigned char type, QByteArray const& payload);
    void flush();
    QString lastError() const;

signals:
    void sgnlCnntedNotify();
    void sgnlDisCnntedNotify();
    void sgnlDataReadyNotify(unsigned char type, QByteArray const& payload);

public slots:
    void slotNewData();
    void slotCnnted();
    void slotDisCnnted();

private:
    void hook();
    // Closes a connection whose peer is another user; false then.
    bool acceptPeer();

    QLocalSocket* m_socket;
    QByteArray m_pending; // received bytes not yet a whole frame
};

class QUILLON_EXPORT TLocalServer : public QObject
{
    Q_OBJECT

public:
    explicit TLocalServer(QObject* parent);
    // Closes and deletes the clients it accepted that are still connected.
    ~TLocalServer() override;

    bool listen(QString const& name);
    void close();

signals:
    void sgnlNewCnntNotify(NS_UTLib::TLocalClient* client);

public slots:
    void slotNewConnection();
    void slotClientDisCnnted();

private:
    QLocalServer* m_server;
    QSet<TLocalClient*> m_clients;
};

// Whether the peer of a connected local socket runs as this process's user.
QUILLON_EXPORT bool isOwnUserPeer(qintptr socketDescriptor);

} // namespace NS_UTLib

Q_DECLARE_METATYPE(NS_UTLib::TLocalClient*)
