/*
 * Reads the file into memory once, at construction, then answers a request with those bytes,
 * whatever its method or path, and closes the connection.
 */
#include "FileServer.h"

#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>

FileServer::FileServer(const QString &path)
    : m_name(QFileInfo(path).fileName())
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        m_body = file.readAll();
    const QString suffix = QFileInfo(path).suffix().toLower();
    m_type = suffix == QLatin1String("mp3") ? "audio/mpeg"
        : suffix == QLatin1String("wav")    ? "audio/wav"
                                            : "application/octet-stream";
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
        }
    });
}

QUrl FileServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(serverPort()) + m_name);
}

void FileServer::serve(QTcpSocket *socket)
{
    QByteArray &pending = m_pending[socket];
    pending += socket->readAll();
    // A request may arrive over several reads; until the blank line that ends its headers is
    // there, the bytes wait in m_pending.
    if (!pending.contains("\r\n\r\n"))
        return;
    ++requests;
    pending.clear();
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + m_type
        + "\r\nAccept-Ranges: none\r\nConnection: close\r\nContent-Length: "
        + QByteArray::number(m_body.size()) + "\r\n\r\n");
    socket->write(m_body);
    // The writes above are only buffered; disconnectFromHost closes the socket once they have been
    // sent.
    socket->disconnectFromHost();
}
