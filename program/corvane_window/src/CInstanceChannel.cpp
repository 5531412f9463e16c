/*
 * Passes a file path from a second start of the program to the one already running, over a local
 * socket. The sender writes one UTF-8 line and waits for the answer "ok"; the receiver answers
 * first and then hands the path to its callback. The receiving side works from signals, so it
 * needs Listen to have succeeded and an event loop to be running.
 */
#include "corvane_window/CInstanceChannel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

namespace {
// A path and its line end; anything longer is not a path a user chose.
constexpr qint64 kMaxMessage = 64 * 1024;
} // namespace

CInstanceChannel::CInstanceChannel(const QString& name, std::function<void(const QString&)> opened)
    : m_name(name), m_opened(std::move(opened)), m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &CInstanceChannel::ReadConnection);
}

CInstanceChannel::~CInstanceChannel() = default;

bool CInstanceChannel::Listen() {
    // A socket file left behind by a crashed run would make listen fail.
    QLocalServer::removeServer(m_name);
    return m_server->listen(m_name);
}

void CInstanceChannel::ReadConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        QPointer<QLocalSocket> guard(socket);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that never finishes its line is dropped.
        QTimer::singleShot(5000, socket, [guard] {
            if (guard) guard->abort();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, guard] {
            if (!guard) return;
            // readyRead may come with half a line; the bytes stay buffered until the rest arrives.
            if (!guard->canReadLine()) {
                if (guard->bytesAvailable() > kMaxMessage) guard->abort();
                return;
            }
            const QString path = QString::fromUtf8(guard->readLine(kMaxMessage)).trimmed();
            guard->write("ok\n");
            guard->flush();
            guard->disconnectFromServer();
            if (!path.isEmpty() && m_opened) m_opened(path);
        });
    }
}

bool CInstanceChannel::Send(const QString& name, const QString& path, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs)) return false;
    QByteArray line = path.toUtf8();
    // A line break inside the path would end the message early.
    line.replace('\n', ' ');
    socket.write(line + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    if (!socket.waitForReadyRead(timeoutMs)) return false;
    return socket.readLine().startsWith("ok");
}
