/*
 * Accepts local connections, gathers each one's bytes until the request head is complete, records
 * the parsed request and passes it to the responder. The responder then replies through the static
 * writers or its own code. Everything runs on signals, so the event loop must turn for requests to
 * arrive. Sockets are children of the server, and their buffers live in a hash keyed by the
 * socket.
 */
#include "ScriptedHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

ScriptedHttpServer::ScriptedHttpServer(Responder responder)
    : m_responder(std::move(responder))
{
    // Port 0 lets the system pick a free port, which base() reads back, so parallel tests do not
    // collide.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++connections;
            // Taken over from m_server so that openConnections finds the sockets among this
            // object's children.
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(
                socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
        }
    });
}

QUrl ScriptedHttpServer::base() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void ScriptedHttpServer::setResponder(Responder responder)
{
    m_responder = std::move(responder);
}

int ScriptedHttpServer::openConnections() const
{
    int open = 0;
    for (const QObject *child : children()) {
        const auto *socket = qobject_cast<const QTcpSocket *>(child);
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            ++open;
    }
    return open;
}

void ScriptedHttpServer::read(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    // Bytes after the first request head are drained and dropped, so the responder runs once per
    // connection.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    buffer += socket->readAll();
    // A head may come in pieces; the buffer keeps them until the blank line arrives.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    socket->setProperty("answered", true);

    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    Request request;
    request.method = start.value(0);
    request.url = QUrl::fromEncoded(start.value(1), QUrl::StrictMode);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(
                lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    requests.append(request);
    if (m_responder)
        m_responder(socket, request);
}

void ScriptedHttpServer::answer(QTcpSocket *socket, const QByteArray &status,
    const QByteArray &type, const QByteArray &body, const QByteArray &extraHeaders)
{
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n"
        + extraHeaders + "\r\n" + body);
    // Closes after the pending bytes have been written, so the body is not cut short.
    socket->disconnectFromHost();
}

std::shared_ptr<const qint64> ScriptedHttpServer::stream(
    QTcpSocket *socket, const QByteArray &type, const QByteArray &head, qint64 total)
{
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: "
        + QByteArray::number(total) + "\r\nConnection: close\r\n\r\n" + head);
    auto sent = std::make_shared<qint64>(head.size());
    auto feed = [socket, sent, total] {
        static const QByteArray block(64 * 1024, ' ');
        // Refills while under 256 KiB is queued, so the count follows the client's reading. With a
        // 1000-byte head and a total of 100000, the blocks are 65536 and 33464 bytes.
        while (socket->bytesToWrite() < 4 * block.size() && *sent < total) {
            const qint64 n = std::min<qint64>(block.size(), total - *sent);
            socket->write(block.left(n));
            *sent += n;
        }
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, feed);
    feed();
    return sent;
}

void ScriptedHttpServer::trickle(QTcpSocket *socket, int intervalMs)
{
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                  "Content-Length: 1000000\r\n\r\n");
    // Owned by the socket, so the ticks stop when it is deleted.
    auto *timer = new QTimer(socket);
    QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write(" "); });
    timer->start(intervalMs);
}
